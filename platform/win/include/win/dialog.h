// Dialogs: numbered dialog templates that modules register, the dialog manager's functions, and the class
// library's CDialog.
//
// Templates.  No resource files of the modules exist, so a module describes each dialog in code (a
// win::DialogTemplate: caption, styles, place and size, font, controls) and registers it under its instance
// handle and number, as it registers its menus and bitmaps.  Numbers are per module: a dialog is looked up
// under the module given (the class library: the module AfxGetResourceHandle names when the dialog is made),
// then under the null module.  An unregistered number fails with an error of the UI driver naming it, and
// the dialog is not made (DoModal and DialogBoxParam return -1).
//
// Dialog units.  Places and sizes in a template are dialog units, turned into pixels with the base units of
// the template's font: a quarter of the average character width across, an eighth of the character height
// down.  Text has a fixed metric on this platform (win/gdi.h), so the base units and every dialog's layout are
// the same everywhere: the default 9-point font gives base units of 6 x 12 pixels, one dialog unit 1.5 pixels.
//
// A dialog is a window of the class "#32770".  It is made hidden with its controls (template order is z-order
// and Tab order), gets WM_SETFONT and WM_INITDIALOG (a TRUE answer puts the focus on the first tab stop), and a
// modal dialog then runs in a modal loop (win/modal.h) through the UI driver (win/uidriver.h): a script acts on
// its controls by id, and an unscripted dialog is cancelled.  EndDialog ends the loop.
//
// The dialog manager's keys (IsDialogMessage; CDialog calls it from PreTranslateMessage): Tab and Shift+Tab move
// the focus between the visible, enabled WS_TABSTOP controls (into child dialogs of DS_CONTROL style, such as
// property pages), Enter presses the focused push button, else the default button (DM_GETDEFID: the one set with
// DM_SETDEFID or a BS_DEFPUSHBUTTON), else sends IDOK; Esc sends IDCANCEL.  A control that wants a key takes it
// instead: it says so in its WM_GETDLGCODE answer.  Controls that answer 0 get the answer of their Windows class
// (an edit wants characters, a multi-line edit with ES_WANTRETURN also Enter, a drop-down list Enter and Esc
// while it is dropped, ...).
//
// Owner thread only, as for every window (win/window.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/dialog_items.h"
#include "win/msgbox.h"
#include "win/wnd.h"

class CDataExchange;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog manager's messages.  WM_NEXTDLGCTL: lParam 0 moves the focus to the next tab stop (wParam 0) or the
// previous one (wParam 1); lParam 1 moves it to the control wParam.  DM_GETDEFID answers MAKELONG(id,
// DC_HASDEFID), or 0 without a default button.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers: what a control wants of the keys the dialog manager handles, and what kind it is.
// lParam of WM_GETDLGCODE is the key message being asked about (or 0).
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

namespace win {

// One control of a dialog template; place and size in dialog units.
struct DialogItem {
  std::string className;  // the Windows class name: "Button", "Edit", "Static", "ComboBox", "SysTreeView32", ...
  int id = -1;            // -1 for labels nobody asks for
  std::string text{};     // GBK
  DWORD style = 0;        // WS_CHILD is added
  DWORD exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  // Entries of a combo box or list box, added in order when the dialog is made (as CB_ADDSTRING /
  // LB_ADDSTRING, so a sorted control sorts them); other controls ignore them.
  std::vector<std::string> entries{};
};

struct DialogTemplate {
  std::string caption{};  // GBK
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  // A top-level dialog's place is relative to its owner's client area (DS_ABSALIGN: to the screen), a child
  // dialog's to its parent's; DS_CENTER centres it over its owner.
  int x = 0;
  int y = 0;
  int cx = 0;  // the client area
  int cy = 0;
  std::string fontName = "宋体";
  int pointSize = 9;
  std::vector<DialogItem> items{};
};

// Registers (or replaces) a module's numbered dialog template.
void RegisterDialogTemplate(HINSTANCE module, UINT id, DialogTemplate dialogTemplate);
// The template of a module (else of the null module); nothing, and no error, when there is none.
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE module, UINT id);
// The base units of a template's font, in pixels: {average character width, character height}.
SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate);

// The statements of a resource script: controls with the styles the resource compiler gives each statement
// (WS_CHILD | WS_VISIBLE and the statement's own), or-ed with `style`.
namespace dlg {
DialogItem Control(std::string className, int id, std::string text, DWORD style, int x, int y, int cx, int cy,
                   DWORD exStyle = 0);

// A statement that makes a control with a text: LText("名称：", -1, 7, 9, 40, 8).
struct TextStatement {
  LPCSTR className;
  DWORD ownStyle;
  DialogItem operator()(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0) const;
};
// Labels: SS_LEFT / SS_CENTER / SS_RIGHT and WS_GROUP.
extern const TextStatement LText;
extern const TextStatement CText;
extern const TextStatement RText;
// Buttons: push buttons and check boxes are tab stops; radio buttons and group boxes are not.
extern const TextStatement PushButton;
extern const TextStatement DefPushButton;
extern const TextStatement CheckBox;
extern const TextStatement AutoCheckBox;
extern const TextStatement RadioButton;
extern const TextStatement AutoRadioButton;
extern const TextStatement GroupBox;

// An edit: ES_LEFT, WS_BORDER and WS_TABSTOP.
DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style = 0);
// A combo box (CBS_SIMPLE unless the style gives a kind) and a list box (LBS_NOTIFY, WS_BORDER), both tab stops.
DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0, std::vector<std::string> entries = {});
DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0, std::vector<std::string> entries = {});
}  // namespace dlg

}  // namespace win

// Makes a modeless dialog from template lpTemplateName (MAKEINTRESOURCE) of the module: WM_INITDIALOG gets
// dwInitParam, and the window is shown if the template has WS_VISIBLE.  Messages go to lpDialogFunc first (it
// answers TRUE for those it handled; the dialog manager handles the others); a handled message answers 0, or the
// function's answer for WM_INITDIALOG and WM_CTLCOLOR* (DWLP_MSGRESULT is not modelled).  Null when the
// template is not registered or a control cannot be made (an error of the UI driver names it).
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// The same dialog run modally (owner hWndParent's top-level window, disabled meanwhile); returns EndDialog's
// result, or -1 when it cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Ends a modal dialog with the result (also from WM_INITDIALOG: the dialog is then never shown); hides a
// modeless one.  FALSE for a window that is not a dialog.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The dialog manager's own handling of a dialog's messages (what a dialog procedure leaves to it).
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Handles lpMsg if it is a message of hDlg or of one of its controls: the keys above are carried out, every
// other message is translated and dispatched; TRUE when the message was handled so.  FALSE for a message of
// another window (a message box the dialog owns, say), which the caller handles.
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
// The next (or previous) visible, enabled WS_TABSTOP control after hCtl in Tab order, going round; hCtl null:
// the first (or last).  Controls of DS_CONTROL child dialogs take part.  Null when there is none.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Dialog units to pixels with the base units of the dialog's font.  FALSE for a window that is not a dialog.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// MAKELONG(x, y) of the base units of the default dialog font.
LONG GetDialogBaseUnits();

inline HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateDialogParamA(instance, name, parent, proc, param);
}
inline HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return CreateDialogParamA(instance, name, parent, proc, 0);
}
inline INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return DialogBoxParamA(instance, name, parent, proc, param);
}
inline INT_PTR DialogBox(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return DialogBoxParamA(instance, name, parent, proc, 0);
}
inline LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcA(dialog, message, wParam, lParam);
}
inline BOOL IsDialogMessage(HWND dialog, LPMSG msg) { return IsDialogMessageA(dialog, msg); }

// The class library's dialog.  A dialog made from a numbered template takes the template of the module that
// AfxGetResourceHandle names when it is made; one made from a template in code (InitModalIndirect,
// CreateIndirect) is recorded by the UI driver under number 0.
//
// DoModal: owned by the parent's top-level window (no parent: the thread's active window), centred over it
// unless OnInitDialog moved the dialog, run through the UI driver; the owner is enabled and active again when
// it returns.  OnOK exchanges the data (UpdateData) and ends the dialog with IDOK only when that succeeds;
// OnCancel ends it with IDCANCEL.
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // IDOK, IDCANCEL or what EndDialog was given; -1 when the dialog cannot be made.
  virtual INT_PTR DoModal();
  // A template of the dialog's own, used by the next DoModal instead of the numbered one.
  BOOL InitModalIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
  // Modeless: made as a child of pParentWnd when the template says WS_CHILD, else owned by it; shown when
  // the template has WS_VISIBLE.  The object must outlive the window (DestroyWindow ends it).
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);

  // The number of the dialog's template (0 for one given in code).
  UINT GetTemplateID() const { return m_nIDTemplate; }

  void EndDialog(int nResult);
  // TRUE: controls to members, with validation; FALSE: members to controls.  FALSE when a validation failed:
  // the user was told in a message box and the focus is on the control at fault.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  DWORD GetDefID() const;
  void SetDefID(UINT nID);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void MapDialogRect(LPRECT lpRect) const;
  BOOL IsDialogMessage(LPMSG lpMsg);
  // Hands key messages of the dialog and its controls to IsDialogMessage.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Exchanges the data (UpdateData(FALSE)) and answers TRUE: the focus goes to the first tab stop.  FALSE
  // tells the dialog manager that the function has put the focus where it belongs.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  // The members bound to controls (DDX_ and DDV_ functions, win/ddx.h).
  virtual void DoDataExchange(CDataExchange* pDX);
  // WM_INITDIALOG goes to OnInitDialog.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  // The template the dialog is made from: the one given in code, else the numbered one (an error of the UI
  // driver when it is not registered).
  std::optional<win::DialogTemplate> TemplateToMake(HINSTANCE module) const;
  BOOL CreateFromTemplate(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd);

  std::optional<win::DialogTemplate> m_indirectTemplate;
};
