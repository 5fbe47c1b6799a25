/*
 * Shows message boxes as a window that lays out and paints its own text, icon and buttons. The
 * public functions turn their arguments into a BoxContent and pass it to RunMessageBox, which
 * opens the window, runs a modal loop and returns the id that ended it. Mouse, keyboard and close
 * messages all lead to Answer, which ends that loop. Buttons are plain rectangles, so the
 * content's button list and the layout's rectangles must keep the same order and length.
 */
#include "win/msgbox.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ui/driver_core.h"
#include "ui/ui_drawing.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/modal.h"
#include "win/wnd.h"

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 360;
constexpr int kButtonHeight = 23;
constexpr int kMinButtonWidth = 75;
constexpr int kButtonGap = 6;
constexpr int kButtonTextPadding = 16;

struct Button {
  int id;
  std::string text;  // GBK, with its '&' mark
};

struct BoxContent {
  std::string caption;
  std::string text;
  UINT type;  // MB_ flags
  std::vector<Button> buttons;
  std::size_t defaultButton;
  int escapeId;  // the button Esc presses; 0 for none
};

// Button texts as a Chinese system shows them.
const char* StandardButtonText(int id) {
  switch (id) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重试(&R)";
    case IDIGNORE: return "忽略(&I)";
    case IDYES: return "是(&Y)";
    case IDNO: return "否(&N)";
    case IDTRYAGAIN: return "重试(&T)";
    case IDCONTINUE: return "继续(&C)";
    default: return "";
  }
}

// The order is the order on screen, and the default button is counted in it. An unknown type gives
// an empty list, on which MessageBoxA returns 0 without showing a box.
std::vector<int> StandardButtonIds(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

// The MB_DEFBUTTON flags are 0x000, 0x100, 0x200 and 0x300, so the shift gives an index from 0 to
// 3. For MB_YESNO, MB_DEFBUTTON2 gives 1, the No button; MB_DEFBUTTON3 gives 2, which is past the
// end, and falls back to 0.
std::size_t DefaultButtonIndex(UINT type, std::size_t count) {
  const std::size_t requested = (type & MB_DEFMASK) >> 8;
  return requested < count ? requested : 0;
}

// The letter a '&' marks in a button text, upper case; 0 for none.
char MnemonicOf(const std::string& text) {
  const std::size_t mark = text.find('&');  // never part of a GBK character
  if (mark == std::string::npos || mark + 1 >= text.size()) return 0;
  const char letter = text[mark + 1];
  // The virtual-key codes of letters equal their upper-case ASCII codes, so OnKey can compare the
  // result with a key directly.
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// Rectangles are relative to the box's client area; buttons[i] belongs to the content's
// buttons[i].
struct BoxLayout {
  SIZE size;
  RECT icon;  // empty without an icon
  RECT text;
  std::vector<RECT> buttons;
};

int ButtonWidth(const Button& button) {
  // A text 40 wide needs 56 and gets the minimum of 75; one 80 wide gets 96.
  return std::max(kMinButtonWidth, win::detail::DisplayTextWidth(button.text) + kButtonTextPadding);
}

// Works from top to bottom: the measured text and the icon fix where the button row starts, and
// the wider of text and button row fixes the width.
BoxLayout LayOut(const BoxContent& box) {
  BoxLayout layout{};
  const bool hasIcon = (box.type & MB_ICONMASK) != 0;
  const int textLeft = kMargin + (hasIcon ? kIconSize + kMargin : 0);
  RECT text{textLeft, kMargin, textLeft + kMaxTextWidth, kMargin};
  {
    // The one-pixel canvas only supplies a device context to measure with. DT_CALCRECT draws
    // nothing and changes `text` to the size the wrapped text needs.
    win::detail::PictureCanvas measure(1, 1, 0);
    DrawTextA(measure.Dc(), box.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  if (hasIcon) {
    layout.icon = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    // With a short text the icon reaches lower, to 12 + 32 = 44, and the buttons must start below
    // it.
    text.bottom = std::max<LONG>(text.bottom, layout.icon.bottom);
  }
  // Starts one gap below zero because the loop adds a gap after every button, the last included:
  // two buttons of 75 give -6 + 81 + 81 = 156.
  int buttonsWidth = -kButtonGap;
  for (const Button& button : box.buttons) buttonsWidth += ButtonWidth(button) + kButtonGap;
  const int width = std::max<int>(text.right + kMargin, buttonsWidth + 2 * kMargin);
  const int buttonsTop = text.bottom + kMargin + 4;
  // Centres the row. If the two buttons of 156 decide the width, that is 156 + 24 = 180 and the
  // first button starts at 12, the margin.
  int x = (width - buttonsWidth) / 2;
  for (const Button& button : box.buttons) {
    layout.buttons.push_back(RECT{x, buttonsTop, x + ButtonWidth(button), buttonsTop + kButtonHeight});
    x += ButtonWidth(button) + kButtonGap;
  }
  layout.text = text;
  layout.size = SIZE{width, buttonsTop + kButtonHeight + kMargin};
  return layout;
}

// Called only when an icon flag is set, so the default case is an icon type not listed here, shown
// as a blue "i".
void PaintIcon(HDC dc, UINT type, const RECT& box) {
  const char* glyph = "i";
  COLORREF colour = RGB(0, 64, 192);
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: glyph = "X", colour = RGB(200, 0, 0); break;
    case MB_ICONQUESTION: glyph = "?"; break;
    case MB_ICONEXCLAMATION: glyph = "!", colour = RGB(224, 176, 0); break;
    default: break;
  }
  win::detail::FillBox(dc, box, colour);
  RECT text = box;
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, glyph, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintButton(HDC dc, const Button& button, const RECT& box, bool isDefault) {
  win::detail::FillBox(dc, box, GetSysColor(COLOR_BTNFACE));
  win::detail::FrameBox(dc, box, GetSysColor(COLOR_WINDOWFRAME));
  if (isDefault) {
    const RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    win::detail::FrameBox(dc, inner, GetSysColor(COLOR_WINDOWFRAME));
  }
  RECT text = box;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(dc, button.text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The box's window: it paints itself, ends its modal loop when a button is pressed, and carries out a script's
// presses of its buttons, which are not child windows.
class MessageBoxWnd final : public CWnd, public win::UserActionTarget {
 public:
  // m_content is declared before m_layout and so initialised first; LayOut depends on that order,
  // since it reads the content already moved in.
  explicit MessageBoxWnd(BoxContent content) : m_content(std::move(content)), m_layout(LayOut(m_content)) {}

  BOOL Open(HWND owner) {
    RECT area{0, 0, win::kScreenWidth, win::kScreenHeight};
    // Without an owner the area stays the whole screen; otherwise the box is centred over the
    // owner's top-level window, even if `owner` is a child.
    if (HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr) ::GetWindowRect(ownerTop, &area);
    const int left = (area.left + area.right - m_layout.size.cx) / 2;
    const int top = (area.top + area.bottom - m_layout.size.cy) / 2;
    const RECT rect{left, top, left + m_layout.size.cx, top + m_layout.size.cy};
    return CreateEx(WS_EX_DLGMODALFRAME, "zylwin.MessageBox", m_content.caption.c_str(),
                    WS_POPUP | WS_CAPTION | WS_SYSMENU, rect, CWnd::FromHandle(owner), 0);
  }

  const BoxContent& Content() const { return m_content; }

  // Returns false without an error text for a step that is not a plain click on a control, and
  // with one when the button is missing or the click does not arrive.
  bool PerformUserAction(const win::UiStep& step, std::string* error) override {
    if (step.action != win::UiStep::Action::Click || !step.item.IsNone()) return false;
    const auto index = IndexOf(step.control);
    if (!index) {
      *error = "the message box has no button " + std::to_string(step.control);
      return false;
    }
    const RECT& box = m_layout.buttons[*index];
    // Clicks the middle of the button instead of calling Answer, so a script's press takes the
    // mouse route.
    if (win::ClickAt(m_hWnd, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2})) return true;
    *error = "the click reached no window";
    return false;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      // A press outside the buttons leaves m_pressed empty.
      case WM_LBUTTONDOWN: m_pressed = ButtonAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
      case WM_LBUTTONUP: {
        const auto released = ButtonAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Press and release must hit the same button, so sliding off it before letting go cancels
        // the press. The first test matters because two empty optionals compare equal, and a click
        // beside the buttons would otherwise pass.
        if (released && released == m_pressed) Answer(m_content.buttons[*released].id);
        m_pressed.reset();
        return 0;
      }
      case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
      case WM_CLOSE:
        // Without an escape button, as with MB_YESNO, the message is swallowed and the box stays
        // open until a button is chosen.
        if (m_content.escapeId) Answer(m_content.escapeId);
        return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }

 private:
  std::optional<std::size_t> IndexOf(int id) const {
    for (std::size_t i = 0; i < m_content.buttons.size(); ++i)
      if (m_content.buttons[i].id == id) return i;
    return std::nullopt;
  }

  std::optional<std::size_t> ButtonAt(POINT point) const {
    for (std::size_t i = 0; i < m_layout.buttons.size(); ++i)
      if (PtInRect(&m_layout.buttons[i], point)) return i;
    return std::nullopt;
  }

  void OnKey(int key) {
    // There is no keyboard focus to move between buttons, so both keys press the default one.
    if (key == VK_RETURN || key == VK_SPACE) return Answer(m_content.buttons[m_content.defaultButton].id);
    if (key == VK_ESCAPE) {
      if (m_content.escapeId) Answer(m_content.escapeId);
      return;
    }
    for (const Button& button : m_content.buttons)
      if (MnemonicOf(button.text) == key) return Answer(button.id);
  }

  // Only ends the loop; the window stays until RunMessageBox destroys it.
  void Answer(int id) {
    if (win::ModalLoop* loop = win::ModalLoop::Of(m_hWnd)) loop->End(id);
  }

  void Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Keeps the text background from covering the icon colour and the button faces.
    SetBkMode(dc, TRANSPARENT);
    win::detail::FillBox(dc, RECT{0, 0, m_layout.size.cx, m_layout.size.cy}, GetSysColor(COLOR_BTNFACE));
    if (m_content.type & MB_ICONMASK) PaintIcon(dc, m_content.type, m_layout.icon);
    RECT text = m_layout.text;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The flags must match those LayOut measured with, apart from DT_CALCRECT, or the lines could
    // break elsewhere and no longer fit the rectangle.
    DrawTextA(dc, m_content.text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
    for (std::size_t i = 0; i < m_content.buttons.size(); ++i)
      PaintButton(dc, m_content.buttons[i], m_layout.buttons[i], i == m_content.defaultButton);
    EndPaint(m_hWnd, &paint);
  }

  BoxContent m_content;
  BoxLayout m_layout;
  // The button under the last mouse press, kept until the release.
  std::optional<std::size_t> m_pressed;
};

std::vector<std::string> ButtonTexts(const BoxContent& content) {
  std::vector<std::string> texts;
  for (const Button& button : content.buttons) texts.push_back(button.text);
  return texts;
}

// Shows the box modal to `owner` and returns the id of the button pressed, 0 when none was (the box could
// not be made, or WM_QUIT ended it).
int RunMessageBox(HWND owner, BoxContent content) {
  MessageBoxWnd box(std::move(content));
  if (!box.Open(owner)) return 0;
  const BoxContent& shown = box.Content();
  // Needs at least one button; both callers return early on an empty list, and DefaultButtonIndex
  // keeps the index in range.
  const int defaultId = shown.buttons[shown.defaultButton].id;
  INT_PTR answer = 0;
  {
    win::ModalLoop loop(box.m_hWnd, owner);
    // The handler refers to `loop` and `defaultId`, which both live until Run has returned.
    loop.SetCancel([&] { loop.End(defaultId); });
    ShowWindow(box.m_hWnd, SW_SHOW);
    win::UiRecord record{.kind = win::UiKind::MessageBox, .caption = shown.caption, .text = shown.text,
                         .type = shown.type, .options = ButtonTexts(shown)};
    auto session = win::detail::DriverCore::Instance().BeginModal(
        std::move(record), box.m_hWnd, [](const win::detail::Expectation& e) { return e.kind == win::UiKind::MessageBox; });
    // The session is handed to the loop before Run, because Run does not return until the box is
    // finished.
    win::detail::ModalLoopAccess::Attach(loop, std::move(session));
    answer = loop.Run();
  }
  // Gone only once the loop has enabled the owner again, so the owner becomes the active window again.
  box.DestroyWindow();
  // IDOK is 1, the lowest button id used here, so 0 is free to mean that no button was pressed.
  return answer > 0 ? static_cast<int>(answer) : 0;
}

struct AppName {
  std::mutex mutex;
  std::string name;
};

AppName& TheAppName() {
  static auto* name = new AppName;
  return *name;
}

}  // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  const std::vector<int> ids = StandardButtonIds(uType);
  if (ids.empty()) return 0;
  BoxContent content{lpCaption ? lpCaption : "错误", lpText ? lpText : "", uType, {}, DefaultButtonIndex(uType, ids.size()), 0};
  for (int id : ids) content.buttons.push_back({id, StandardButtonText(id)});
  const bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
  // Esc and closing the window choose Cancel where there is one, and OK in a box with only OK.
  // MB_YESNO and MB_ABORTRETRYIGNORE get 0, so neither has an effect there.
  content.escapeId = hasCancel ? IDCANCEL : ((uType & MB_TYPEMASK) == MB_OK ? IDOK : 0);
  return RunMessageBox(hWnd, std::move(content));
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  std::string caption;
  {
    std::lock_guard lock(TheAppName().mutex);
    // Copied so that the lock is released before the box opens. The modal loop runs other
    // handlers, and one that asked for the name would lock the same mutex again. An unset name
    // gives an empty caption, not the default used for null.
    caption = TheAppName().name;
  }
  return MessageBoxA(nullptr, lpszText, caption.c_str(), nType);
}

LPCSTR AfxGetAppName() {
  std::lock_guard lock(TheAppName().mutex);
  return TheAppName().name.c_str();
}

namespace win {

void SetAppName(std::string gbkName) {
  std::lock_guard lock(TheAppName().mutex);
  TheAppName().name = std::move(gbkName);
}

// Returns the index of the button pressed, or -1 for an empty list or no answer. The type bits are
// cleared because the caller's buttons replace the standard sets, and the escape id is 0, so Esc
// does not close such a box.
int MessageBoxWithButtons(HWND owner, LPCSTR text, LPCSTR caption, UINT uType, std::span<const std::string> buttons) {
  if (buttons.empty()) return -1;
  BoxContent content{caption ? caption : "错误", text ? text : "", uType & ~MB_TYPEMASK, {},
                     DefaultButtonIndex(uType, buttons.size()), 0};
  for (std::size_t i = 0; i < buttons.size(); ++i)
    content.buttons.push_back({kFirstCustomButton + static_cast<int>(i), buttons[i]});
  const int answer = RunMessageBox(owner, std::move(content));
  // The third button has the id kFirstCustomButton + 2 and comes back as 2. This needs
  // kFirstCustomButton above 0, or the first button would look like no answer.
  return answer ? answer - kFirstCustomButton : -1;
}

}  // namespace win
