// What the tree view and the list view share: the messages both handle alike (font, focus, the mouse's
// presses, drags and clicks, keys), their font and colours, the boxes of an item's row (state image, image,
// label) and how they are hit and painted, the check-box images, drag images, label editing, and text
// comparison without regard to case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "classic_paint.h"
#include "win/control.h"
#include "win/cstring.h"
#include "win/imagelist.h"

namespace win::views {

// Registers "SysTreeView32" and "SysListView32".
void RegisterItemViewClasses();

// The font (WM_SETFONT; the stock GUI font until one is set), its bold face, and the colours
// (CLR_NONE: the system's window and text colours) a view draws with.
class ViewLook {
 public:
  ViewLook() = default;
  ~ViewLook();
  ViewLook(const ViewLook&) = delete;
  ViewLook& operator=(const ViewLook&) = delete;

  // The font is not owned.
  void SetFont(HFONT font);
  HFONT Font() const { return m_font; }
  HFONT FontFor(bool bold);
  int TextHeight() const { return m_textHeight; }
  int TextWidth(std::string_view text) const;
  // A label's box: the text with its padding on both sides.
  int LabelWidth(std::string_view text) const;
  // The default row height: the text with 3 pixels above and below, or an image with 1.
  int RowHeight(HIMAGELIST images) const;

  // Answer the previous colour, as the colour messages do.
  COLORREF SetBackground(COLORREF colour) { return Exchange(m_background, colour); }
  COLORREF SetText(COLORREF colour) { return Exchange(m_text, colour); }
  COLORREF BackgroundSetting() const { return m_background; }
  COLORREF TextSetting() const { return m_text; }
  COLORREF Background() const;
  COLORREF Text() const;

 private:
  static COLORREF Exchange(COLORREF& slot, COLORREF colour);

  HFONT m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HFONT m_boldFont = nullptr;  // owned; made on first use
  int m_textHeight = 12;
  COLORREF m_background = CLR_NONE;
  COLORREF m_text = CLR_NONE;
};

// The boxes of an item across its row, left to right; a box the item lacks is empty (zero width) where it
// would start.
struct ItemBoxes {
  RECT state;
  RECT icon;
  RECT label;
};

// Lays the boxes out from `left` across a row from `top` to `bottom`.
ItemBoxes LayOutBoxes(int left, int top, int bottom, int stateWidth, int iconWidth, int labelRight);

enum class ItemPart { Before, StateIcon, Icon, Label, After };
ItemPart PartAt(const ItemBoxes& boxes, int x);

enum class Highlight {
  None,
  Focused,    // selected in a focused view, or a drop target
  Unfocused,  // selected in a view without focus that shows its selection always
};

// What an item shows.  An image index outside its list draws nothing.
struct ItemFace {
  std::string_view text;
  bool bold = false;
  HIMAGELIST images = nullptr;
  int image = -1;
  UINT overlay = 0;  // the overlay's number, 1 to 15
  HIMAGELIST states = nullptr;
  UINT stateImage = 0;  // state image n is image n - 1 of the state list; 0 none
  Highlight highlight = Highlight::None;
};

using classic::DrawLine;
using classic::FillBox;
// A horizontal or vertical line from `from` up to `to` of every other pixel, as tree lines are drawn.
void DrawDottedLine(HDC dc, POINT from, POINT to, COLORREF colour);
// Fills a rectangle with the highlight's colour (nothing for Highlight::None).
void FillHighlight(HDC dc, const RECT& box, Highlight highlight);
// Draws a single line of text in a box in the highlight's text colour, cut with an ellipsis when too long.
// `format` adds DT_LEFT, DT_CENTER or DT_RIGHT.
void PaintText(HDC dc, ViewLook& look, const RECT& box, std::string_view text, bool bold, Highlight highlight,
               UINT format = DT_LEFT);
// Draws the state image, the image with its overlay, and the label with its highlight.
void PaintItem(HDC dc, ViewLook& look, const ItemBoxes& boxes, const ItemFace& face);
// Draws one image of a list centred vertically in a box; nothing for a missing list or image.
void PaintImage(HDC dc, HIMAGELIST images, int image, const RECT& box, UINT overlay = 0);

// A new 16 x 16 state image list for check boxes: image 0 an empty box, image 1 a ticked one.
HIMAGELIST MakeCheckBoxImages();
// A new image list with one image: the item's image and its label on the view's background, as tall as a
// row; what the view hands out to drag an item.
HIMAGELIST MakeDragImage(ViewLook& look, const ItemFace& face, int rowHeight);

// Copies text into a caller's buffer of `size` bytes as the get-text messages do (cut at a character
// boundary, NUL-terminated); returns the bytes copied.  Nothing for a null buffer or a size below 1.
int CopyTextOut(std::string_view text, LPSTR buffer, int size);

// For the class library's wrappers: a text of unknown length read through a call that fills a buffer of a
// given size and answers the bytes copied, with the buffer grown until the text fits.
CString ReadGrowingText(const std::function<int(LPSTR buffer, int size)>& read);
// A new CImageList object owning `list` (null for a null list); the caller deletes it.
CImageList* AdoptImageList(HIMAGELIST list);
// The list a view answered as the thread's wrapper object, and a list object as a message parameter.
CImageList* ImageListAnswer(LRESULT answer);
LPARAM ImageListParam(const CImageList* list);

// Comparison of GBK texts with ASCII letters taken as lower case (double-byte characters compare by bytes).
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A mouse button held down over a view, from its press to its release.  Moving more than 2 pixels from the
// press point (the drag rectangle of the system metrics) turns the press into a drag.
class PressTracker {
 public:
  enum class Button { Left, Right };

  void Press(Button button, POINT at);
  // True once, on the first move that leaves the drag rectangle while the press lasts.
  bool BeginsDrag(POINT at);
  // True when the press of this button ends as a click (it never became a drag).
  bool Release(Button button);
  void Cancel() { m_active = false; }
  Button PressedButton() const { return m_button; }
  POINT PressPoint() const { return m_at; }

 private:
  bool m_active = false;
  bool m_dragging = false;
  Button m_button = Button::Left;
  POINT m_at{};
};

POINT PointOf(LPARAM lParam);

// The owner of a label edit: a view the edit window tells when the user ends or cancels it.
class LabelEditOwner {
 public:
  virtual void FinishLabelEdit(bool cancel) = 0;

 protected:
  ~LabelEditOwner() = default;
};

// The "Edit" child over a label while it is edited.  The owner control (the edit's parent) must be a
// LabelEditOwner: Enter and the loss of focus finish the edit, Esc cancels it.
class LabelEditor {
 public:
  LabelEditor() = default;
  ~LabelEditor() { Close(); }
  LabelEditor(const LabelEditor&) = delete;
  LabelEditor& operator=(const LabelEditor&) = delete;

  // False when no edit window could be made.
  bool Open(HWND owner, const RECT& box, std::string_view text, HFONT font);
  bool IsOpen() const { return m_edit != nullptr; }
  HWND Window() const { return m_edit; }
  std::string Text() const;
  void Close();

 private:
  HWND m_edit = nullptr;
};

// The common ground of the views.  A view answers its own messages first; the rest is handled here: the font,
// the focus notifications, the mouse (a press captures it; the view hears of the press, of a drag starting
// or of the click it ended as, and a right click the parent did not take, NM_RCLICK answered 0, sends
// WM_CONTEXTMENU, which the default handling passes on to the parent), double clicks, keys, and the deletion
// of every item when the window is destroyed.
class ItemView : public Control, public LabelEditOwner {
 public:
  using Control::Control;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

 protected:
  // The view's own messages; nullopt leaves a message to the common handling.
  virtual std::optional<LRESULT> OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // A button went down; the view calls StartPress when the press may become a click or a drag.
  virtual void OnPress(PressTracker::Button button, WPARAM keys, POINT point) = 0;
  virtual void OnDragStart() = 0;
  // The press ended as a click: answers the parent's answer to the click's notification.
  virtual LRESULT OnClick(PressTracker::Button button) = 0;
  virtual void OnDoubleClick(WPARAM keys, POINT point) = 0;
  virtual void OnKey(WPARAM key) = 0;
  // The window is going: the edit closes and the parent hears of every item while it still exists.
  virtual void DeleteEverything() = 0;

  void StartPress(PressTracker::Button button, POINT point);
  // The window's style as it is now (styles may change after creation) and its client area.
  DWORD Style() const;
  RECT Client() const;

  ViewLook m_look;
  PressTracker m_press;
  LabelEditor m_editor;

 private:
  void OnRelease(PressTracker::Button button);
  void ReleaseOwnCapture() const;
};

}  // namespace win::views
