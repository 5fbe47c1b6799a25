// The resource object of a module: one per registered resource class, created and owned by the host.
//
// The host calls the virtual operations in this order: OnCreate, OnInitResource (both once every module
// is registered), OnZylQorServerSet (at each login), OnOpenUserDocument, OnAfterOpenUserDocument, then, while
// the session runs, OnProcessSystemMessage / OnReleaseSystemMessage and ResourceData; at the end
// OnBeforeCloseUserDocument, OnCloseUserDocument, OnReleaseResource, and the object is deleted.  All calls
// come on the host's user-interface thread, except ResourceData, which any thread may reach through the
// resource-data channel.
#pragma once

#include <string_view>

#include "win/cstring.h"
#include "win/gdi.h"
#include "win/msgbox.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CMenu;
class CQorNode;

// What LoadDockView gives back: the host's record of a dock view, alive until the host shuts down.
struct ZylDockView {
  int nViewID;
  CString strCaption;
  CString strCaption2;
  DWORD dwStyle;
  int nIconID;
  RECT rect;
  CRuntimeClass* pViewClass;
  CRuntimeClass* pFrameClass;  // may be null
  CWnd* pView;                 // the view the host made; the host owns it
};

class CZylResource : public CCmdTarget, public CZylDataChannelCtrl {
  DECLARE_DYNAMIC(CZylResource)

 public:
  CZylResource() = default;
  ~CZylResource() override = default;

  virtual int OnCreate() { return 1; }
  virtual int OnInitResource() { return 1; }
  // The login answer: the user's record and the services with their base addresses; it lives for the call.
  virtual void OnZylQorServerSet(CQorNode* /*loginAnswer*/, int /*reserved*/) {}
  virtual int OnOpenUserDocument() { return 1; }
  virtual int OnAfterOpenUserDocument() { return 1; }
  // The host's main frame was shown.
  virtual void OnShowZylMainFrame() {}
  // The user pressed the workbench short-cut id (CZylDataChannelCtrl::AddShortCut); from is its rectangle
  // (screen coordinates).  The host tells every object (zylfc::PressShortCut); each acts on its own ids.
  virtual void OnShortCut(int /*id*/, RECT /*from*/) {}
  // A named system message; flags bit 0: act on it, bit 31: the user opened it.  Non-zero: handled.
  virtual int OnProcessSystemMessage(int flags, LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam,
                                     LPARAM lParam);
  // A named system message is withdrawn.
  virtual void OnReleaseSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam);
  virtual int OnBeforeCloseUserDocument() { return 1; }
  virtual int OnCloseUserDocument() { return 1; }
  virtual int OnReleaseResource() { return 1; }

  // Answers a resource-data call of another module (CZylDataChannelCtrl::GetResourceData).  A negative
  // result is a failure with its reason in buffer (cut to length bytes with its NUL).  The default answers
  // every code with -1, "not supported".
  virtual LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out);
  // A command of this module's part of the workbench menus (the module's own id ranges).  Non-zero when
  // handled; the base handles nothing.
  virtual int DoResourceAppStudioMenu(int /*reserved*/, int /*code*/) { return 0; }
  // Fills menu with the module's items of the workbench menu captioned caption.  Non-zero when it did; the
  // base adds nothing.
  virtual int GetResourceAppStudioMenu(int /*reserved*/, LPCSTR /*caption*/, CMenu* /*menu*/) { return 0; }

  // ---- Registrations with the host --------------------------------------------------------------------
  //
  // Made by a resource object (usually in OnInitResource); the host records each with the registering
  // object's name (zylfc/HostRegistrations.h) and keeps what it made until it shuts down.  Numbers whose
  // meaning is the host's are recorded as they come.

  // A dock view: the host makes an object of viewClass (dynamic-creatable, derived from CWnd) at once and
  // its window, a hidden child of the host's dock container (GetZylView with open shows it), captioned
  // caption, with the id viewId and rect; style is the host's dock style and is recorded.  The
  // host owns the view: it destroys the window and deletes the object at shutdown, so a view class must not
  // delete itself when its window goes.  Null, with nothing registered, for an empty caption, a view id
  // registered already, or a class that is not a creatable window or whose window can't be made.
  ZylDockView* LoadDockView(LPCSTR caption, LPCSTR caption2, DWORD style, int viewId, int iconId, const RECT& rect,
                            CRuntimeClass* viewClass, CRuntimeClass* frameClass, int n1, int n2, int n3, int n4, int n5,
                            int n6);
  // The same for a module that registers no resource class, from its InitilizeResource_DLL: recorded without
  // a registering object.
  static ZylDockView* LoadModuleDockView(LPCSTR caption, LPCSTR caption2, DWORD style, int viewId, int iconId,
                                         const RECT& rect, CRuntimeClass* viewClass, CRuntimeClass* frameClass, int n1,
                                         int n2, int n3, int n4, int n5, int n6);
  // A window of the host's status area, made from windowClass (dynamic-creatable, derived from CWnd) as a
  // hidden child of the host's dock container; the host owns it as it owns dock views.  Null when the class
  // can't be made.
  CWnd* AddTeleMonitorWnd(CRuntimeClass* windowClass, int n1, int width, int n3, int n4);
  // A window of the host's task-status bar, the strip along the bottom of the dock container: made from
  // windowClass (dynamic-creatable, derived from CWnd), width pixels wide and as high as the strip, to the
  // right of the bar's other windows, hidden until ShowTaskStatusWnd shows it.  The host owns it: a module
  // gives it back with RemoveTaskStatusWnd and never deletes it.  Null for a width below 1 or a class that
  // can't be made.  n1 and n2 are recorded as they come.
  CWnd* AddTaskStatusWnd(CRuntimeClass* windowClass, int width, int n1, int n2);
  // Shows (show non-zero) or hides a window of the task-status bar.  FALSE for a window that is not one.
  static BOOL ShowTaskStatusWnd(CWnd* window, int show);
  // Destroys a window of the task-status bar and deletes its object; the windows right of it move left.
  // FALSE, with nothing done, for a window that is not one.
  static BOOL RemoveTaskStatusWnd(CWnd* window);
  // The window that receives the host's tele-packets of the type name.  FALSE for an empty name, a null
  // window or a name registered already.
  BOOL RegistQorTelePacketType(LPCSTR name, CWnd* window);
  // A named system message that this object handles: SetSystemMessage raises it and the host then calls
  // this object's OnProcessSystemMessage and OnReleaseSystemMessage for it, and no other object's.  FALSE
  // for an empty name or one another object registered.
  BOOL RegistSystemMessage(LPCSTR name, LPCSTR actionText, int n1, int options, int n2, LPCSTR soundFile, int n3,
                           int n4, LPCSTR text, int n5);
  // A window template the host can make windows from.  FALSE for an id registered already, an empty name or
  // a null class.
  BOOL RegistZylWndTemplate(int id, int n1, LPCSTR name, LPCSTR templateName, LPCSTR text, CRuntimeClass* windowClass,
                            int n2);

  // The run-time class of the window template named name (RegistZylWndTemplate, by any module); null when
  // none is registered under that name (null and "" included).
  static CRuntimeClass* GetZylWndRuntimeClassFromTemplate(LPCSTR name);

  // ---- The host's state and look ------------------------------------------------------------------------

  // Whether the host's platform service is online: a user logged in with the server's answer
  // (zylfc::SetOwnUser) and the link not reported down since (zylfc::SetQorServiceOnline).
  static BOOL IsQorServiceOnline();
  // The platform user's login flag: set by each login answer that carries a user, cleared when the user is
  // logged out (zylfc::SetQorUserLogin); the trading screen lock takes orders only while it is set.
  static BOOL IsQorUserLogin();
  // A colour of the host's frame scheme: item kZylFrameGradient parts 0 and 1 the top and bottom of the
  // frames' vertical gradient, item kZylFrameBorder part 0 their border and part 1 its light edge, item
  // kZylFrameText part 0 the text on them and part 1 a note's.  Any other item or part: the button face.
  static COLORREF GetFrameColor(int item, int part);

  // ---- Named system messages ---------------------------------------------------------------------------

  // Raises a named system message: the host keeps it, with wParam and lParam, until it is opened or
  // withdrawn; either way OnReleaseSystemMessage then hears it (and frees what the raiser allocated).  The
  // calls go to the object that registered the name; for a name nobody registered, opening asks every object
  // until one answers and releasing tells every object.  A message of the same name and number replaces the
  // one waiting, which is released first.  FALSE, with nothing kept, for an empty name.
  static BOOL SetSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam, int n1,
                               LPCSTR soundFile);
  // The host's own processing of a waiting message: opens it as the user would (OnProcessSystemMessage with
  // flags kSystemMessageAct | kSystemMessageOpenedByUser), then releases it.  Non-zero when a message of that
  // name and number waited (the handler's answer, or 1 when it answered 0).
  static int ProcessSystemMessage(LPCSTR name, int number);

  // ---- Files -------------------------------------------------------------------------------------------

  // Asks the host to open a file for the user, under the title (the name of whom it came from).  The host
  // records the request (zylfc::FileOpenRequests) and never opens or runs the file.  FALSE, with nothing
  // recorded, for an empty path.  reserved is accepted and not used.
  static BOOL OpenZylFile(LPCSTR path, LPCSTR title, int reserved);

  // ---- Message boxes (through the UI driver, win/msgbox.h) ---------------------------------------------

  // A modal message box owned by parent (null: the active window); the answer is the button pressed
  // (IDOK 1, IDCANCEL 2, IDYES 6, ...).  With buttonTexts, the buttons are those texts, separated by ';'
  // ("发送(&Y);不发送(&S);取消(&N)"), and the answer is kZylFirstCustomButton for the first, one more for each
  // next one, or IDCANCEL when the box ended without a button.  type gives the icon and the default button;
  // icon is the host's and the type's icon is the one shown.  A parent destroyed while the box was up makes the
  // answer IDCANCEL, whatever was pressed: a question of a window that went starts nothing.
  static int ZylMessageBox(LPCSTR text, LPCSTR caption, UINT type = MB_OK);
  static int ZylMessageBox(CWnd* parent, LPCSTR text, LPCSTR caption, UINT type = MB_OK, HICON icon = nullptr,
                           LPCSTR buttonTexts = nullptr);
};

// The answer of ZylMessageBox's first custom button.
constexpr int kZylFirstCustomButton = win::kFirstCustomButton;

// Items of GetFrameColor.
constexpr int kZylFrameBorder = 20;
constexpr int kZylFrameText = 30;
constexpr int kZylFrameGradient = 50;

// Bits of the flags of OnProcessSystemMessage.
constexpr int kSystemMessageAct = 0x1;
constexpr int kSystemMessageOpenedByUser = static_cast<int>(0x80000000u);

namespace zylfc {

// Puts a reason into a caller's text buffer of length bytes: cut at a character boundary, NUL-terminated,
// never past the buffer.  A null buffer or a length below 1 receives nothing.
void PutReplyText(char* buffer, int length, std::string_view text);

}  // namespace zylfc
