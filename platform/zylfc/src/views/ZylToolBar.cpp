/*
 * Runs a tool bar whose buttons are records that the bar itself measures, places and paints. The
 * setters go through ChangeButton, which finds the record by id and then lays the bar out again or
 * only repaints it. Every painting first asks the target window for the buttons' enabled and
 * checked states, and a click sends that target a command or a drop-down notification. Controls
 * inserted in a button's place become children of the bar, and their messages are passed to the
 * same target. Animations run on window timers that use the button's id.
 */
#include "zylfc/ZylToolBar.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "win/gdi_classes.h"
#include "win/uidriver.h"
#include "zylfc/ZylDockCtrl.h"

namespace {

constexpr int kButtonPadding = 4;   // around the image
constexpr int kTextGap = 4;         // between image and text
constexpr int kDropArrowWidth = 12;
constexpr int kSeparatorWidth = 8;  // along the bar
constexpr int kBarMargin = 2;
// Strip pixels of exactly this colour become the mask of an animation's image list and are not
// drawn.
constexpr COLORREF kStripTransparent = RGB(255, 0, 255);

struct ImageListDeleter {
  void operator()(HIMAGELIST images) const { ImageList_Destroy(images); }
};
using OwnedImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// The bitmap strip cut into frames equal slices; null when it isn't registered or is too narrow to cut.
OwnedImageList LoadFrames(UINT bitmapId, int frames) {
  CBitmap strip;
  BITMAP size{};
  // Fewer pixels than frames would make slices of width zero; a strip 64 wide with 4 frames is cut
  // into slices of 16.
  if (!strip.LoadBitmap(bitmapId) || !strip.GetBitmap(&size) || size.bmWidth < frames) return nullptr;
  OwnedImageList list(ImageList_Create(size.bmWidth / frames, size.bmHeight, ILC_COLOR24 | ILC_MASK, frames, 0));
  if (!list || ImageList_AddMasked(list.get(), strip, kStripTransparent) < 0) return nullptr;
  return list;
}

// The state of a button as an ON_UPDATE_COMMAND_UI handler sets it.
class ToolButtonCmdUI : public CCmdUI {
 public:
  // The references point at the button's own fields, so a handler's answer lands there directly.
  ToolButtonCmdUI(bool& enabled, bool& checked) : m_enabled(enabled), m_checked(checked) {}
  // The base version is not called, so the flag that CCmdUI keeps for a changed enable state is
  // set by hand.
  void Enable(BOOL bOn) override { m_enabled = bOn != FALSE; m_bEnableChanged = TRUE; }
  // Any value but 0, the indeterminate 2 included, shows as checked.
  void SetCheck(int nCheck) override { m_checked = nCheck != 0; }
  void SetRadio(BOOL bOn) override { m_checked = bOn != FALSE; }
  void SetText(LPCSTR) override {}

 private:
  bool& m_enabled;
  bool& m_checked;
};

}  // namespace

// While running, frame goes from 0 to frameCount - 1 and the window timer named after the button
// is on.
struct CZylToolBar::Animation {
  OwnedImageList frames;
  int frameCount;
  UINT periodMs;
  int frame = -1;  // -1 while stopped
};

// Entry of the bar, held through a unique_ptr so its address stays the same. It owns stripIcon and
// animation; icon and control are borrowed and are not freed here.
struct CZylToolBar::Button {
  UINT id;
  int image;  // index in the strip
  CString text{};
  CString text2{};
  CString tip{};
  DWORD style = 0;
  UINT dropCommand = 0;
  HICON icon = nullptr;
  OwnedIcon stripIcon{};  // GetButtonICON's icon of the strip image, made on first use
  CWnd* control = nullptr;
  CSize controlSize{};
  bool label = false;  // the text labels the control, left of it (SetButtonText's option 1)
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  CRect rect{};  // empty while hidden
  std::unique_ptr<Animation> animation{};
};

IMPLEMENT_DYNAMIC(CZylToolBar, CWnd)

BEGIN_MESSAGE_MAP(CZylToolBar, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CZylToolBar::CZylToolBar(std::string name, std::vector<UINT> ids, int imageWidth, int imageHeight, CWnd* target)
    : m_name(std::move(name)), m_cxImage(imageWidth), m_cyImage(imageHeight), m_pTarget(target) {
  // A separator (id 0) takes no image of the strip.
  int image = 0;
  // Ids 10, 0, 11 get the images 0, -1, 1, so the strip must hold its pictures without gaps for
  // separators.
  for (UINT id : ids) m_buttons.push_back(std::make_unique<Button>(Button{id, id == kSeparator ? -1 : image++}));
}

CZylToolBar::~CZylToolBar() {
  if (m_hImages) ImageList_Destroy(m_hImages);
}

BOOL CZylToolBar::Create(CWnd* host, HIMAGELIST images) {
  // The bar takes over the image list before the window exists, so the destructor frees it even
  // when CreateEx fails.
  m_hImages = images;
  const CSize size = CalcBarSize();
  if (!CreateEx(0, nullptr, m_name.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, size.cx, size.cy),
                host, 0))
    return FALSE;
  // The tip window has to exist before LayoutButtons, which registers the buttons' tips only if it
  // does.
  m_tip.Create(this);
  LayoutButtons();
  return TRUE;
}

CZylToolBar::Button* CZylToolBar::Find(UINT id) {
  // Separators share one id, so it cannot pick out one of them; the calls that take an id
  // therefore refuse it.
  if (id == kSeparator) return nullptr;
  auto found = std::ranges::find(m_buttons, id, [](const auto& button) { return button->id; });
  return found == m_buttons.end() ? nullptr : found->get();
}

// The other overload changes nothing itself, so the cast only reuses its search.
const CZylToolBar::Button* CZylToolBar::Find(UINT id) const { return const_cast<CZylToolBar*>(this)->Find(id); }

CZylToolBar::Button* CZylToolBar::ButtonAt(CPoint point) {
  // Disabled buttons are found as well; the mouse handlers test for that themselves.
  for (auto& button : m_buttons)
    if (button->id != kSeparator && button->visible && button->rect.PtInRect(point)) return button.get();
  return nullptr;
}

CWnd* CZylToolBar::Target() const {
  // An associated window takes precedence over the target given at construction, and the parent
  // serves when neither is set.
  if (m_pAssociated) return m_pAssociated;
  return m_pTarget ? m_pTarget : GetParent();
}

void CZylToolBar::SetAssociatedWnd(CWnd* window) {
  m_pAssociated = window;
  if (GetSafeHwnd()) Invalidate();  // the new target answers the buttons' states at the next painting
}

// Shared path of the setters: an unknown id gives FALSE and leaves the bar alone. Pass relayout
// for a change that can alter a size, a place or a tip, since LayoutButtons computes these; it
// asks for the repaint as well.
template <class Change>
BOOL CZylToolBar::ChangeButton(UINT id, bool relayout, Change change) {
  Button* button = Find(id);
  if (!button) return FALSE;
  change(*button);
  if (relayout)
    LayoutButtons();
  else
    Invalidate();
  return TRUE;
}

BOOL CZylToolBar::SetButtonText(UINT id, LPCSTR text, LPCSTR text2, LPCSTR tip, int option) {
  return ChangeButton(id, true, [&](Button& button) {
    // The label flag matters only for a button with an inserted control, as LabelWidth returns 0
    // for the others.
    button.label = option == 1;
    button.text = text ? text : "";
    button.text2 = text2 ? text2 : "";
    button.tip = tip ? tip : "";
  });
}

BOOL CZylToolBar::ShowToolBarButton(UINT id, BOOL show) {
  return ChangeButton(id, true, [show](Button& button) {
    button.visible = show != FALSE;
    // The control is a window of its own and would stay on screen if only the record were marked
    // hidden.
    if (button.control) button.control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  });
}

BOOL CZylToolBar::EnableButton(UINT id, BOOL enable) {
  return ChangeButton(id, false, [enable](Button& button) {
    // An update handler of the target for this id overwrites the value at the next painting, so it
    // lasts only where there is none.
    button.enabled = enable != FALSE;
    if (button.control) button.control->EnableWindow(enable);
  });
}

BOOL CZylToolBar::CheckButton(UINT id, BOOL check) {
  return ChangeButton(id, false, [check](Button& button) { button.checked = check != FALSE; });
}

BOOL CZylToolBar::SetButtonStyle(UINT id, DWORD style, UINT dropCommand) {
  // Both the text and the drop style change the button's width, hence the new layout.
  return ChangeButton(id, true, [=](Button& button) {
    button.style = style;
    button.dropCommand = dropCommand;
  });
}

BOOL CZylToolBar::SetButtonIcon(UINT id, HICON icon) {
  // Only the handle is kept; the caller must keep the icon alive while the button can draw it.
  return ChangeButton(id, false, [icon](Button& button) { button.icon = icon; });
}

HICON CZylToolBar::GetButtonICON(UINT id) {
  Button* button = Find(id);
  if (!button) return nullptr;
  if (button->icon) return button->icon;
  // ImageList_GetIcon creates a new icon that has to be destroyed, so it is made once and held by
  // the button. The caller must not destroy what it gets.
  if (!button->stripIcon && m_hImages) button->stripIcon.reset(ImageList_GetIcon(m_hImages, button->image, ILD_NORMAL));
  return button->stripIcon.get();
}

int CZylToolBar::GetButtonImage(UINT id) const {
  const Button* button = Find(id);
  return button ? button->image : -1;
}

BOOL CZylToolBar::InsertControl(UINT id, CWnd* control, const RECT& rect, DWORD) {
  Button* button = Find(id);
  if (!button || !control || !control->GetSafeHwnd()) return FALSE;
  button->control = control;
  // A drop-down's rectangle includes its list; on the bar it takes only the height its window has.
  CRect window;
  control->GetWindowRect(&window);
  // A rectangle of 120 by 200 for a drop-down whose window is 24 high gives 120 by 24.
  button->controlSize = CSize(rect.right - rect.left, std::min<int>(rect.bottom - rect.top, window.Height()));
  // The new parent comes before the layout, because MoveWindow places a child in its parent's
  // client coordinates.
  control->SetParent(this);
  LayoutButtons();
  return TRUE;
}

BOOL CZylToolBar::SetAnimateButtonInfo(UINT id, UINT bitmapId, int frames, LPCSTR tip, int, int, int periodMs) {
  if (!Find(id) || frames < 1 || periodMs < 1) return FALSE;
  // Loaded before the old animation is touched, so a failure leaves the button as it was.
  OwnedImageList images = LoadFrames(bitmapId, frames);
  if (!images) {
    win::UiDriver::Instance().ReportError("tool bar \"" + m_name + "\": animation bitmap " + std::to_string(bitmapId) +
                                          " is not registered or narrower than " + std::to_string(frames) + " frames");
    return FALSE;
  }
  // Ends the timer of an animation about to be replaced; the FALSE for a button without one is of
  // no interest. The new animation starts out stopped.
  StopAnimateButton(id);
  return ChangeButton(id, true, [&](Button& button) {
    button.animation = std::make_unique<Animation>(
        Animation{std::move(images), frames, static_cast<UINT>(periodMs)});
    button.tip = tip ? tip : "";
  });
}

BOOL CZylToolBar::StartAnimateButton(UINT id) {
  Button* button = Find(id);
  if (!button || !button->animation || !GetSafeHwnd()) return FALSE;
  button->animation->frame = 0;
  // The button's id serves as timer id, which is how OnTimer finds the button. Starting again
  // resets the same timer instead of adding a second.
  SetTimer(id, button->animation->periodMs);
  Invalidate();
  return TRUE;
}

BOOL CZylToolBar::StopAnimateButton(UINT id) {
  Button* button = Find(id);
  if (!button || !button->animation) return FALSE;
  if (GetSafeHwnd()) KillTimer(id);
  // A negative frame sends PaintButton back to the icon or the strip image.
  button->animation->frame = -1;
  Invalidate();
  return TRUE;
}

int CZylToolBar::GetAnimateFrame(UINT id) const {
  const Button* button = Find(id);
  return button && button->animation ? button->animation->frame : -1;
}

void CZylToolBar::OnTimer(UINT_PTR nIDEvent) {
  Button* button = Find(static_cast<UINT>(nIDEvent));
  // A WM_TIMER already queued when KillTimer ran can still arrive; the negative frame drops it.
  if (!button || !button->animation || button->animation->frame < 0) return;
  Animation& animation = *button->animation;
  // Wraps around: with 4 frames, 3 is followed by 0.
  animation.frame = (animation.frame + 1) % animation.frameCount;
  Invalidate();
}

BOOL CZylToolBar::PopupZylToolBarMenu(CMenu* menu, UINT id) {
  RECT button{};
  CWnd* target = Target();
  if (!menu || !target || !GetButtonRect(id, &button)) return FALSE;
  // Menus are placed in screen coordinates, while GetButtonRect answers in those of the bar. The
  // menu opens at the button's lower left corner.
  ClientToScreen(&button);
  return menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, target);
}

void CZylToolBar::RegisterLanguageKeyID(int group, UINT bitmapId, LPCSTR name) {
  m_nLngGroup = group;
  m_nLngKeyId = bitmapId;
  m_strLngName = name ? name : "";
}

BOOL CZylToolBar::IsButtonVisible(UINT id) const {
  const Button* button = Find(id);
  return button && button->visible;
}

BOOL CZylToolBar::IsButtonEnabled(UINT id) const {
  const Button* button = Find(id);
  return button && button->enabled;
}

BOOL CZylToolBar::IsButtonChecked(UINT id) const {
  const Button* button = Find(id);
  return button && button->checked;
}

BOOL CZylToolBar::GetButtonRect(UINT id, LPRECT rect) const {
  const Button* button = Find(id);
  // On FALSE the caller's rectangle is left as it was.
  if (!button || !button->visible || !rect) return FALSE;
  *rect = button->rect;
  return TRUE;
}

CString CZylToolBar::GetButtonText(UINT id) const {
  const Button* button = Find(id);
  return button ? button->text : CString();
}

CString CZylToolBar::GetButtonTip(UINT id) const {
  const Button* button = Find(id);
  return button ? button->tip : CString();
}

DWORD CZylToolBar::GetButtonStyle(UINT id) const {
  const Button* button = Find(id);
  return button ? button->style : 0;
}

UINT CZylToolBar::GetButtonDropCommand(UINT id) const {
  const Button* button = Find(id);
  return button ? button->dropCommand : 0;
}

void CZylToolBar::SetToolBarAlign(int align) {
  // A value outside the side constants falls back to the top. The host is asked for a layout
  // afterwards, since the side decides which way the buttons run.
  m_nAlign = align >= kZylSideLeft && align <= kZylSideBottom ? align : kZylSideTop;
  LayoutButtons();
  zylfc::RequestHostLayout(GetParent());
}

void CZylToolBar::SetDockBeside(BOOL beside) {
  m_bDockBeside = beside != FALSE;
  zylfc::RequestHostLayout(GetParent());
}

void CZylToolBar::EnableShowTextInfo(int mode) {
  m_nTextMode = mode;
  LayoutButtons();
  zylfc::RequestHostLayout(GetParent());
}

void CZylToolBar::ShowToolBar(BOOL show) {
  ShowWindow(show ? SW_SHOW : SW_HIDE);
  zylfc::RequestHostLayout(GetParent());
}

int CZylToolBar::TextModeOf(const Button& button) const {
  // The button's own text style counts only while the bar shows no texts; otherwise the mode of
  // the bar applies to all.
  if (m_nTextMode == kZylToolTextNone && (button.style & kZylButtonText)) return kZylToolTextRight;
  return m_nTextMode;
}

int CZylToolBar::LabelWidth(const Button& button) const {
  if (!button.control || !button.label || button.text.IsEmpty()) return 0;
  CClientDC dc(const_cast<CZylToolBar*>(this));
  return dc.GetTextExtent(static_cast<LPCSTR>(button.text)).cx + kTextGap;
}

CSize CZylToolBar::ButtonSize(const Button& button) const {
  // For a control neither the text mode nor the drop style adds anything, only its label does.
  if (button.control) return CSize(button.controlSize.cx + LabelWidth(button), button.controlSize.cy);
  if (button.id == kSeparator)
    return IsVertical() ? CSize(m_cxImage + 2 * kButtonPadding, kSeparatorWidth)
                        : CSize(kSeparatorWidth, m_cyImage + 2 * kButtonPadding);
  // With a 16 by 16 image this is 24 by 24. A text of 30 by 13 makes it 38 by 37 when below the
  // image, or 58 by 24 when to its right; a drop arrow adds 12 to the width.
  CSize size(m_cxImage + 2 * kButtonPadding, m_cyImage + 2 * kButtonPadding);
  const int textMode = TextModeOf(button);
  if (textMode != kZylToolTextNone && !button.text.IsEmpty()) {
    CClientDC dc(const_cast<CZylToolBar*>(this));
    const SIZE text = dc.GetTextExtent(static_cast<LPCSTR>(button.text));
    if (textMode == kZylToolTextBelow) {
      size.cx = std::max<int>(size.cx, text.cx + 2 * kButtonPadding);
      size.cy += text.cy;
    } else {
      size.cx += text.cx + kTextGap;
    }
  }
  if (button.style & kZylButtonDrop) size.cx += kDropArrowWidth;
  return size;
}

// The result is length along the bar, then thickness, whichever way the bar runs. Three buttons of
// 24 by 24 and a separator on a horizontal bar give 4 + 72 + 8 = 84 and 24 + 4 = 28.
CSize CZylToolBar::CalcBarSize() const {
  int along = 2 * kBarMargin;
  int across = 0;
  for (const auto& button : m_buttons) {
    if (!button->visible) continue;
    const CSize size = ButtonSize(*button);
    along += IsVertical() ? size.cy : size.cx;
    across = std::max<int>(across, IsVertical() ? size.cx : size.cy);
  }
  // Keeps the thickness of an image button when the bar is empty, has all buttons hidden or holds
  // only low controls.
  across = std::max(across, IsVertical() ? m_cxImage + 2 * kButtonPadding : m_cyImage + 2 * kButtonPadding);
  return CSize(along, across + 2 * kBarMargin);
}

void CZylToolBar::LayoutButtons() {
  CPoint at(kBarMargin, kBarMargin);
  for (auto& button : m_buttons) {
    // Cleared before the visibility test, so a button hidden since the last layout keeps no stale
    // area.
    button->rect = CRect();
    if (!button->visible) continue;
    const CSize size = ButtonSize(*button);
    button->rect = CRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
    (IsVertical() ? at.y : at.x) += IsVertical() ? size.cy : size.cx;
    if (button->control) {
      CRect place = button->rect;
      // The label is painted in the strip left free here, which OnPaint measures with the same
      // LabelWidth.
      place.left += LabelWidth(*button);
      button->control->MoveWindow(&place);
    }
    if (m_tip.GetSafeHwnd() && !button->tip.IsEmpty()) {
      // The tip control keeps its own copy of the rectangle, so the tool is removed and added
      // again to follow the button.
      m_tip.DelTool(this, button->id);
      m_tip.AddTool(this, button->tip, &button->rect, button->id);
    }
  }
  if (GetSafeHwnd()) Invalidate();
}

void CZylToolBar::UpdateFromTarget() {
  CWnd* target = Target();
  if (!target) return;
  for (auto& button : m_buttons) {
    if (button->id == kSeparator) continue;
    ToolButtonCmdUI state(button->enabled, button->checked);
    state.m_nID = button->id;
    // FALSE leaves a button without an update handler as it is instead of disabling it.
    state.DoUpdate(target, FALSE);
  }
}

void CZylToolBar::OnPaint() {
  // Done before CPaintDC validates the window: an Invalidate caused by an update handler is then
  // covered by this painting and does not start another.
  UpdateFromTarget();
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  dc.SetBkMode(TRANSPARENT);
  for (const auto& button : m_buttons) {
    if (!button->visible) continue;
    if (!button->control)
      PaintButton(dc, *button);
    else if (const int width = LabelWidth(*button)) {
      CRect label = button->rect;
      label.right = label.left + width;
      dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
      dc.DrawText(static_cast<LPCSTR>(button->text), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

void CZylToolBar::PaintSeparator(CDC& dc, const Button& separator) const {
  const CRect& rect = separator.rect;
  const CPoint middle = rect.CenterPoint();
  // The line runs across the bar, so it is upright on a horizontal bar and lies flat on a vertical
  // one.
  const CRect line = IsVertical() ? CRect(rect.left + 2, middle.y, rect.right - 2, middle.y + 2)
                                  : CRect(middle.x, rect.top + 2, middle.x + 2, rect.bottom - 2);
  dc.Draw3dRect(&line, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

void CZylToolBar::PaintButton(CDC& dc, const Button& button) {
  if (button.id == kSeparator) {
    PaintSeparator(dc, button);
    return;
  }
  CRect rect = button.rect;
  // m_nPressed is 0 while nothing is pressed; separators, which have that id, have already
  // returned above.
  const bool down = button.checked || button.id == m_nPressed;
  if (down) {
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  const int textMode = TextModeOf(button);
  const int imageLeft = textMode == kZylToolTextBelow ? rect.left + (rect.Width() - m_cxImage) / 2
                                                      : rect.left + kButtonPadding;
  // A running animation goes before an icon set by SetButtonIcon, and that before the strip image.
  if (button.animation && button.animation->frame >= 0)
    ImageList_Draw(button.animation->frames.get(), button.animation->frame, dc, imageLeft, rect.top + kButtonPadding,
                   ILD_NORMAL);
  else if (button.icon)
    ::DrawIconEx(dc, imageLeft, rect.top + kButtonPadding, button.icon, m_cxImage, m_cyImage, 0, nullptr, DI_NORMAL);
  else if (m_hImages)
    ImageList_Draw(m_hImages, button.image, dc, imageLeft, rect.top + kButtonPadding, ILD_NORMAL);
  if (button.style & kZylButtonDrop) {
    const int x = rect.right - kDropArrowWidth / 2 - 1;
    const int y = rect.top + rect.Height() / 2;
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide and form an arrow
    // pointing down.
    for (int row = 0; row < 3; ++row) {
      dc.MoveTo(x - 2 + row, y - 1 + row);
      dc.LineTo(x + 3 - row, y - 1 + row);
    }
  }
  if (textMode == kZylToolTextNone || button.text.IsEmpty()) return;
  // Only the text turns grey on a disabled button; the image and arrow above are drawn the same
  // way in both states.
  dc.SetTextColor(::GetSysColor(button.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  CRect textRect = rect;
  if (textMode == kZylToolTextBelow)
    textRect.top += m_cyImage + kButtonPadding;
  else
    textRect.left += m_cxImage + kButtonPadding + kTextGap;
  // Keeps the text off the arrow's part of the button.
  if (button.style & kZylButtonDrop) textRect.right -= kDropArrowWidth;
  const UINT format = (textMode == kZylToolTextBelow ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE;
  dc.DrawText(static_cast<LPCSTR>(button.text), &textRect, format);
}

void CZylToolBar::OnSize(UINT, int, int) { LayoutButtons(); }

void CZylToolBar::OnLButtonDown(UINT, CPoint point) {
  Button* button = ButtonAt(point);
  // A press on a disabled button or beside the buttons stores 0, which the release cannot match.
  m_nPressed = button && button->enabled ? button->id : 0;
  Invalidate();
}

void CZylToolBar::OnLButtonUp(UINT, CPoint point) {
  const UINT pressed = m_nPressed;
  // Cleared before the command is sent, so the button does not stay drawn as pressed while a
  // handler runs, for example with a dialog open.
  m_nPressed = 0;
  Invalidate();
  Button* button = ButtonAt(point);
  // Press and release must hit the same button, and enabled is tested again because a painting in
  // between may have changed it.
  if (button && button->id == pressed && button->enabled) RunButton(*button, point);
}

void CZylToolBar::OnMouseMove(UINT, CPoint point) {
  if (!m_tip.GetSafeHwnd()) return;
  // The tip control sees only the mouse messages relayed to it, so one is rebuilt from the
  // handler's arguments.
  MSG msg{};
  msg.hwnd = m_hWnd;
  msg.message = WM_MOUSEMOVE;
  msg.lParam = MAKELPARAM(point.x, point.y);
  m_tip.RelayEvent(&msg);
}

// A click let go over the button: its command, or its drop part.
void CZylToolBar::RunButton(Button& button, CPoint point) {
  CWnd* target = Target();
  if (!target) return;
  // The drop part is the rightmost 12 pixels: with the right edge at 70 it starts at x = 58.
  if ((button.style & kZylButtonDrop) && point.x >= button.rect.right - kDropArrowWidth) {
    if (button.dropCommand) {
      target->SendMessage(WM_COMMAND, button.dropCommand, 0);
    } else {
      // Without a drop command the target gets the TBN_DROPDOWN a standard tool bar sends, with
      // the rectangle in the bar's client coordinates. The record lives on the stack, which
      // SendMessage allows as it returns only after handling.
      NMTOOLBARA record{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), TBN_DROPDOWN}, static_cast<int>(button.id),
                        button.rect};
      target->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
    }
    // The drop part neither toggles a check button nor sends the button's own command.
    return;
  }
  if (button.style & kZylButtonCheck) {
    // Toggled before the command goes out, so a handler that calls IsButtonChecked sees the new
    // state.
    button.checked = !button.checked;
    Invalidate();
  }
  target->SendMessage(WM_COMMAND, button.id, 0);
}

// The inserted controls' commands and notifications are the target's.
BOOL CZylToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Without a target the command is dropped, yet still reported as handled.
  if (CWnd* target = Target()) target->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL CZylToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* target = Target();
  // With no target the notification counts as unhandled and the result is not written.
  if (!target) return FALSE;
  *pResult = target->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}
