// A host tool bar: a row (or column) of buttons with images from a bitmap strip, texts and tips, made by
// CZylDockCtrl::LoadToolBar.
//
// A left click on a visible, enabled button sends WM_COMMAND (the id, lParam 0) to the command target; a
// check button (kZylButtonCheck) toggles its check first.  A drop button (kZylButtonDrop) has an arrow part
// at its right: a click there sends the target WM_COMMAND with the button's drop command, or, without one,
// WM_NOTIFY TBN_DROPDOWN (NMTOOLBAR, iItem the button id) from the bar.  Before it paints, the bar asks the
// target for each button's state through ON_UPDATE_COMMAND_UI (CCmdUI: Enable, SetCheck); buttons without
// an update handler keep theirs.
//
// An animated button (SetAnimateButtonInfo, StartAnimateButton) shows the frames of its strip in turn, one a
// period, stepped by a window timer of the bar whose id is the button id; stopped, it shows its own image.
//
// Tool bars of the host's main frame (the dock container "ZylQor"): a module loads one of its tool bar
// resources there with LoadToolBarToFrame; the frame lays its bars out along its top.  Their commands go to the
// frame until SetAssociatedWnd names the window that takes them (the studio view).
//
// Owner thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/menu.h"
#include "win/tooltip.h"
#include "win/wnd.h"

// Button styles (SetButtonStyle).
constexpr DWORD kZylButtonTextOnly = 0x0080;
// The button shows its text right of its image even on a bar that shows no texts (a status button).
constexpr DWORD kZylButtonText = 0x0800;
constexpr DWORD kZylButtonCheck = 0x1000;
constexpr DWORD kZylButtonDrop = 0x4000;

// Sides of a host window: tool bar alignment and mini-dock sides.
constexpr int kZylSideLeft = 1;
constexpr int kZylSideTop = 2;
constexpr int kZylSideRight = 3;
constexpr int kZylSideBottom = 4;

// EnableShowTextInfo modes.
constexpr int kZylToolTextNone = 0;
constexpr int kZylToolTextRight = 1;  // small buttons: the text right of the image
constexpr int kZylToolTextBelow = 2;  // big buttons: the text below the image

constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
struct NMTOOLBARA {
  NMHDR hdr;
  int iItem;  // the button id
  RECT rcButton;
};

class CZylToolBar : public CWnd {
  DECLARE_DYNAMIC(CZylToolBar)

 public:
  // An id of 0 in the button list is a separator: a gap with an etched line that takes no image of the strip
  // and is never clicked or named.
  static constexpr UINT kSeparator = 0;

  CZylToolBar(std::string name, std::vector<UINT> ids, int imageWidth, int imageHeight, CWnd* target);
  ~CZylToolBar() override;

  // The bar's window, a child of host; images from the bitmap strip (null: none).
  BOOL Create(CWnd* host, HIMAGELIST images);
  const std::string& GetName() const { return m_name; }

  // Tool bar resource toolBarId of the module AfxGetResourceHandle names (RegisterToolBarResource), made a
  // bar of the host's main frame named caption, its images bitmap toolBarId of that module (magenta
  // transparent), shown at the frame's top; a bar of that caption there already is given back as it is.
  // n1, n2 and n3 are the host's and kept.  Null when the module has no such resource or the frame has no
  // window.
  static CZylToolBar* LoadToolBarToFrame(UINT toolBarId, LPCSTR caption, int n1, int n2, int n3);
  // The window the bar's commands (clicks, drop commands, update queries) go to from now on; null gives them
  // back to the target the bar was made with.
  void SetAssociatedWnd(CWnd* window);
  CWnd* GetAssociatedWnd() const { return m_pAssociated; }
  // The host's style word and option byte of the bar: kept as given, their meaning is the host's.
  DWORD GetBarStyle() const { return m_dwBarStyle; }
  void SetBarStyle(DWORD style) { m_dwBarStyle = style; }
  BYTE GetOptionByte() const { return m_nOptionByte; }
  void SetOptionByte(BYTE option) { m_nOptionByte = option; }

  // Texts of a button: text shown (with the text display on), text2 the host's second text, tip the tool
  // tip.  option 1 labels an inserted control: the text stands left of it, the control moved right to make
  // room.  FALSE for an id the bar doesn't have.
  BOOL SetButtonText(UINT id, LPCSTR text, LPCSTR text2, LPCSTR tip, int option);
  BOOL ShowToolBarButton(UINT id, BOOL show);
  BOOL EnableButton(UINT id, BOOL enable);
  BOOL CheckButton(UINT id, BOOL check);
  // Style bits (kZylButton*) of a button; dropCommand: the command of the arrow part of a drop button.
  BOOL SetButtonStyle(UINT id, DWORD style, UINT dropCommand);
  // An icon drawn instead of the strip's image (not owned; null: the strip's image again).
  BOOL SetButtonIcon(UINT id, HICON icon);
  // The button's picture as an icon: the icon set with SetButtonIcon (its owner's), or else an icon of its
  // image of the strip, made once and owned by the bar until it goes.  Null for a separator, an id the bar
  // doesn't have or a bar without images.
  HICON GetButtonICON(UINT id);
  // The bar's strip of button images (the bar's own; null when it has none) and the index of a button's image
  // in it: -1 for a separator or an id the bar doesn't have.
  HIMAGELIST GetImageList() const { return m_hImages; }
  int GetButtonImage(UINT id) const;
  // The control (already made) takes the button's place, rect's size, as a child of the bar; its commands
  // and notifications go on to the command target.
  BOOL InsertControl(UINT id, CWnd* control, const RECT& rect, DWORD style);

  // The button's animation: frames equal slices, left to right, of the bitmap strip bitmapId (a bitmap of
  // the resource module, magenta transparent like the bars' strips), periodMs each; tip becomes the button's
  // tool tip.  The two values after the tip are accepted and not used.  FALSE for an unknown id, frames or
  // periodMs below 1, or a bitmap that isn't registered or is narrower than frames pixels (an error of the
  // UI driver names the bitmap).
  BOOL SetAnimateButtonInfo(UINT id, UINT bitmapId, int frames, LPCSTR tip, int unused1, int unused2, int periodMs);
  // Starts the animation at its first frame; FALSE for a button without one or a bar without a window.
  BOOL StartAnimateButton(UINT id);
  // Stops it: the button shows its own image again.  FALSE for a button without an animation.
  BOOL StopAnimateButton(UINT id);
  // The frame the button shows, -1 while it isn't animating.
  int GetAnimateFrame(UINT id) const;

  // Pops the menu up under the button, its left edge at the button's; the chosen command goes to the command
  // target.  FALSE for a null menu or a hidden or unknown button.
  BOOL PopupZylToolBarMenu(CMenu* menu, UINT id);

  // The language key of the bar's texts: the group and the bitmap id they are kept under, and the name of the
  // bar there (null: none).
  void RegisterLanguageKeyID(int group, UINT bitmapId, LPCSTR name = nullptr);
  int GetLanguageGroup() const { return m_nLngGroup; }
  UINT GetLanguageKeyID() const { return m_nLngKeyId; }
  const std::string& GetLanguageKeyName() const { return m_strLngName; }

  BOOL IsButtonVisible(UINT id) const;
  BOOL IsButtonEnabled(UINT id) const;
  BOOL IsButtonChecked(UINT id) const;
  // The button's rectangle in the bar's client area; FALSE when hidden or unknown.
  BOOL GetButtonRect(UINT id, LPRECT rect) const;
  CString GetButtonText(UINT id) const;
  CString GetButtonTip(UINT id) const;
  // A button's style bits and drop command (SetButtonStyle); 0 for an unknown id.
  DWORD GetButtonStyle(UINT id) const;
  UINT GetButtonDropCommand(UINT id) const;

  // Docking: enable 1 lets the bar be docked; align is the side of the host it lies along (kZylSide*).
  void EnableDocking(int enable) { m_bDocking = enable != 0; }
  // A bar docked beside shares the line of the bar docked before it on the same side: that bar keeps its
  // own length and this one takes the rest of the line.  When the rest is shorter than this bar, or the line
  // is too thin for it, the bar takes a line of its own as any other.
  void SetDockBeside(BOOL beside);
  BOOL IsDockedBeside() const { return m_bDockBeside; }
  void SetToolBarAlign(int align);
  int GetToolBarAlign() const { return m_nAlign; }
  void EnableShowTextInfo(int mode);
  int GetShowTextInfo() const { return m_nTextMode; }
  void ShowToolBar(BOOL show);
  // The bar's size along its side (all visible buttons) and across it.
  CSize CalcBarSize() const;

 protected:
  struct Button;
  struct Animation;

  void OnPaint();
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  DECLARE_MESSAGE_MAP()

 private:
  Button* Find(UINT id);
  const Button* Find(UINT id) const;
  Button* ButtonAt(CPoint point);
  // Applies change to the button of id, then lays the buttons out again (relayout) or repaints.  FALSE for
  // an id the bar doesn't have.
  template <class Change>
  BOOL ChangeButton(UINT id, bool relayout, Change change);
  CSize ButtonSize(const Button& button) const;
  // The room of a control's label (text and gap), 0 when it has none.
  int LabelWidth(const Button& button) const;
  // The bar's text mode for this button: a kZylButtonText button shows its text on a bar without texts.
  int TextModeOf(const Button& button) const;
  bool IsVertical() const { return m_nAlign == 1 || m_nAlign == 3; }
  void LayoutButtons();
  void UpdateFromTarget();
  void PaintButton(CDC& dc, const Button& button);
  void PaintSeparator(CDC& dc, const Button& separator) const;
  void RunButton(Button& button, CPoint point);
  CWnd* Target() const;

  std::string m_name;
  std::vector<std::unique_ptr<Button>> m_buttons;
  int m_cxImage;
  int m_cyImage;
  CWnd* m_pTarget;
  CWnd* m_pAssociated = nullptr;
  DWORD m_dwBarStyle = 0;
  BYTE m_nOptionByte = 0;
  HIMAGELIST m_hImages = nullptr;
  CToolTipCtrl m_tip;
  int m_nAlign = 2;
  int m_nTextMode = kZylToolTextNone;
  bool m_bDocking = false;
  bool m_bDockBeside = false;
  UINT m_nPressed = 0;
  int m_nLngGroup = 0;
  UINT m_nLngKeyId = 0;
  std::string m_strLngName;
};

namespace zylfc {

// A module's tool bar resource: the command ids of its buttons in order, 0 for a separator (which takes no
// image of the strip), each image cx by cy, from the module's bitmap bitmapId (0: the bitmap of the resource's
// own id).  Registered (or replaced) under the module's instance before LoadToolBarToFrame or
// CZylDockCtrl::LoadToolBar loads it; UnregisterToolBarResources forgets a module's, for its unloading.
void RegisterToolBarResource(HINSTANCE module, UINT id, std::vector<UINT> buttons, int cx = 16, int cy = 16,
                             UINT bitmapId = 0);
void UnregisterToolBarResources(HINSTANCE module);

// The main frame's tool bar of a caption (LoadToolBarToFrame); null when none.
CZylToolBar* FrameToolBar(LPCSTR caption);
// Places the main frame's visible tool bars along the top of rect, the frame's client area, and gives back what
// is left for its views.  The frame calls it when its size changes.
CRect LayoutFrameToolBars(CRect rect);
// The main frame's tool bars destroyed, at the host's shutdown before the frame goes.
void ReleaseFrameToolBars();

}  // namespace zylfc
