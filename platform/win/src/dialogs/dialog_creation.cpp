// Making dialogs from templates, running them modally, and the dialog functions of the Windows API.
#include <strings.h>

#include <memory>

#include "dialogs/dialog_internal.h"
#include "ui/numbered_resources.h"
#include "win/combobox.h"
#include "win/gbk.h"
#include "win/listbox.h"
#include "win/modal.h"
#include "win/uidriver.h"

namespace win::detail {
namespace {

// Turns a dialog template into a window with font and controls, sends it WM_INITDIALOG, and hands
// it back modeless or runs it modally. Both ways go through MakeDialogWindow, which leaves the
// window hidden, and InitializeDialog, which tells whether the window outlived its handler.
// CreateDialogParamA and DialogBoxParamA wrap the caller's procedure in a PlainDialog, owned by
// the window for a modeless dialog and by the stack frame for a modal one. Font and result are
// kept in the dialog manager's table, so the dialog is entered there before its controls are made.
void EnsureDialogClass() {
  // The initialiser of a function-local static runs once, also when several threads arrive
  // together, so the class is not registered twice.
  static const bool registered = [] {
    const WNDCLASS dialogClass{0, &DefDlgProcA, kDialogClass};
    return RegisterClassA(&dialogClass) != FALSE;
  }();
  (void)registered;
}

std::string DialogName(const DialogMaking& making) {
  if (making.templateId) return "dialog " + std::to_string(making.templateId);
  return "dialog \"" + GbkToUtf8(making.source.caption) + "\"";
}

// Horizontal template units are quarters of the base width, vertical ones eighths of the base
// height. The size is scaled by itself and then added, so it does not vary with the position: at a
// base width of 7, x = 3 and cx = 3 give left 5 and right 10, where scaling the edge 6 directly
// would give 11.
RECT PixelRect(int x, int y, int cx, int cy, SIZE units) {
  const int left = Scale(x, units.cx, 4);
  const int top = Scale(y, units.cy, 8);
  return RECT{left, top, left + Scale(cx, units.cx, 4), top + Scale(cy, units.cy, 8)};
}

// A child dialog lies in its parent's client area; a top-level one relative to its owner's client area, or to
// the screen with DS_ABSALIGN or without an owner.
RECT DialogRect(const DialogTemplate& source, HWND parent, SIZE units) {
  RECT rect = PixelRect(source.x, source.y, source.cx, source.cy, units);
  if (!(source.style & (WS_CHILD | DS_ABSALIGN)) && parent) {
    // A top-level window is placed in screen coordinates: with the owner's client area at (200,
    // 150), a rectangle at (14, 20) moves to (214, 170).
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    OffsetRect(&rect, origin.x, origin.y);
  }
  return rect;
}

// For a class other than these two the template's entries are passed over.
void AddEntries(HWND control, const DialogItem& item) {
  UINT add = 0;
  if (strcasecmp(item.className.c_str(), WC_COMBOBOX) == 0) add = CB_ADDSTRING;
  if (strcasecmp(item.className.c_str(), WC_LISTBOX) == 0) add = LB_ADDSTRING;
  if (!add) return;
  for (const std::string& entry : item.entries) SendMessageA(control, add, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

bool MakeControl(HWND dialog, const DialogItem& item, SIZE units, HFONT font, const DialogMaking& making) {
  const RECT rect = PixelRect(item.x, item.y, item.cx, item.cy, units);
  HWND control = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                 item.style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, dialog, static_cast<UINT>(item.id), nullptr);
  if (!control) {
    UiDriver::Instance().ReportError(DialogName(making) + ": control " + std::to_string(item.id) + " of class \"" +
                                     GbkToUtf8(item.className) + "\" cannot be made");
    return false;
  }
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  AddEntries(control, item);
  return true;
}

// The dialog's window (hidden), its font and its controls, without WM_INITDIALOG.
HWND MakeDialogWindow(const DialogMaking& making) {
  EnsureDialogClass();
  const DialogTemplate& source = making.source;
  const SIZE units = DialogBaseUnits(source);
  // An owner has to be a top-level window, so a control or child window given as parent is
  // replaced by the root window it lies in.
  HWND parent = making.parent && !(source.style & WS_CHILD) ? GetAncestor(making.parent, GA_ROOT) : making.parent;
  // CollectControls descends only into windows with this extended style, so without it the child
  // dialog's controls would drop out of the outer Tab order.
  const DWORD exStyle = source.exStyle | ((source.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  if (!making.object->CreateEx(exStyle, kDialogClass, source.caption.c_str(), source.style & ~WS_VISIBLE,
                               DialogRect(source, parent, units), CWnd::FromHandle(parent), 0)) {
    UiDriver::Instance().ReportError(DialogName(making) + " cannot be made");
    return nullptr;
  }
  HWND dialog = making.object->m_hWnd;
  HFONT font = CreateFontA(FontHeightOfPoints(source.pointSize), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, 0, 0, 0, 0, source.fontName.c_str());
  // This has to come before WM_SETFONT: DefDlgProcA records the font in an existing entry and does
  // nothing without one. From here the entry also owns the font, so destroying the dialog deletes
  // it.
  AddDialog(dialog, DialogInfo{.baseUnits = units, .ownedFont = font});
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DialogItem& item : source.items) {
    if (!MakeControl(dialog, item, units, font, making) && !(source.style & DS_NOFAILCREATE)) {
      // The C++ object outlives this: DeleteWithWindow is called only after a dialog has been
      // made, so a PlainDialog still belongs to its creator here.
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  // Centred before WM_INITDIALOG, so a handler that moves the dialog has the last word.
  if (source.style & DS_CENTER) CWnd::FromHandle(dialog)->CenterWindow();
  return dialog;
}

// WM_INITDIALOG; a TRUE answer puts the focus on the first tab stop, unless the dialog is a hidden child dialog
// (a page made in the background).  False when the dialog was destroyed meanwhile.
bool InitializeDialog(HWND dialog, LPARAM initParam) {
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT wantsFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  // The handler may have destroyed its own dialog, and then neither style nor focus may be
  // touched.
  if (!IsWindow(dialog)) return false;
  const auto style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
  if (!wantsFocus || ((style & DS_CONTROL) && !(style & WS_VISIBLE))) return true;
  if (HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE)) FocusControl(focus);  // controls may have changed
  return true;
}

POINT TopLeftOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{rect.left, rect.top};
}

// A dialog made by the dialog functions: its procedure sees each message first.
class PlainDialog final : public CWnd {
 public:
  explicit PlainDialog(DLGPROC procedure) : m_procedure(procedure) {}
  // From now on the window owns the object.
  void DeleteWithWindow() { m_deleteWithWindow = true; }

  BOOL PreTranslateMessage(MSG* msg) override { return PreTranslateDialogKeys(m_hWnd, msg); }

 protected:
  // A nonzero answer means the procedure handled the message, and the window then returns 0.
  // WM_INITDIALOG and the WM_CTLCOLOR messages are different, as there the answer itself, such as
  // a brush, is the result. An answer of 0 leaves the message to the default handling.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (m_procedure) {
      const INT_PTR answer = m_procedure(m_hWnd, message, wParam, lParam);
      if (answer) return AnswersItself(message) ? answer : 0;
    }
    return DefWindowProc(message, wParam, lParam);
  }
  // A modal dialog's object lies on the stack and keeps the flag false, so it is not deleted here.
  void PostNcDestroy() override {
    if (m_deleteWithWindow) delete this;
  }

 private:
  static bool AnswersItself(UINT message) {
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
  }

  DLGPROC m_procedure;
  bool m_deleteWithWindow = false;
};

std::optional<DialogTemplate> TemplateNamed(HINSTANCE module, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadDialogTemplate(module, ResourceNumber(name));
  UiDriver::Instance().ReportError("dialog template \"" + GbkToUtf8(name ? name : "") +
                                   "\" is not registered: dialog templates are numbered");
  return std::nullopt;
}

}  // namespace

// Null also when the dialog was made but its WM_INITDIALOG handler destroyed it.
HWND MakeDialog(const DialogMaking& making) {
  HWND dialog = MakeDialogWindow(making);
  return dialog && InitializeDialog(dialog, making.initParam) ? dialog : nullptr;
}

HWND MakeModelessDialog(const DialogMaking& making) {
  HWND dialog = MakeDialog(making);
  // The window was made without WS_VISIBLE whatever the template says, so the template has to be
  // asked.
  if (dialog && (making.source.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

INT_PTR RunModalDialog(const DialogMaking& making, bool centre) {
  HWND dialog = MakeDialogWindow(making);
  if (!dialog) return -1;
  MarkModal(dialog);
  INT_PTR result = -1;
  {
    // The loop is made first, so the owner is disabled during WM_INITDIALOG and EndDialog works there too.
    ModalLoop loop(dialog, making.parent);
    const POINT placed = TopLeftOf(dialog);
    // The window is already gone here, so there is nothing left to destroy.
    if (!InitializeDialog(dialog, making.initParam)) return -1;
    if (loop.Ended()) {
      // EndDialog was called during WM_INITDIALOG: the dialog is not shown, the loop does not run,
      // and the number comes from the table entry.
      result = FindDialogInfo(dialog)->result;
    } else {
      const POINT now = TopLeftOf(dialog);
      // An unchanged corner means that the handler did not place the dialog itself.
      if (centre && now.x == placed.x && now.y == placed.y) CWnd::FromHandle(dialog)->CenterWindow();
      ShowWindow(dialog, SW_SHOW);
      UiDriver::Instance().OnModalShown(dialog, making.templateId);
      result = loop.Run();
    }
  }
  // The owner is enabled again, so it is active again when the dialog goes.
  DestroyWindow(dialog);
  // The table entry went with the window, which is why the result was copied out first.
  return result;
}

}  // namespace win::detail

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  const auto source = win::detail::TemplateNamed(hInstance, lpTemplateName);
  if (!source) return nullptr;
  auto object = std::make_unique<win::detail::PlainDialog>(lpDialogFunc);
  HWND dialog = win::detail::MakeModelessDialog({.source = *source,
                                                 .templateId = win::detail::ResourceNumber(lpTemplateName),
                                                 .parent = hWndParent,
                                                 .object = object.get(),
                                                 .initParam = dwInitParam});
  // Ownership passes to the window only on success; on failure the unique_ptr deletes the object.
  if (dialog) object.release()->DeleteWithWindow();
  return dialog;
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  const auto source = win::detail::TemplateNamed(hInstance, lpTemplateName);
  if (!source) return -1;
  // The object can live on the stack because the window is gone by the time RunModalDialog
  // returns.
  win::detail::PlainDialog object(lpDialogFunc);
  return win::detail::RunModalDialog({.source = *source,
                                      .templateId = win::detail::ResourceNumber(lpTemplateName),
                                      .parent = hWndParent,
                                      .object = &object,
                                      .initParam = dwInitParam},
                                     false);
}
