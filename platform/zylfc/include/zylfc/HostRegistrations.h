// The host's side of what resource objects register with it (CZylResource and CZylDataChannelCtrl): the
// record of every registration, the windows the host made for them, the named system messages waiting, and
// the application settings the host answers.
//
// Registrations and waiting messages belong to the user-interface thread, like the windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi_picture.h"
#include "win/runtime_class.h"
#include "win/types.h"

class CWnd;
class CZylDataChannelCtrl;

namespace zylfc {

struct HostRegistration {
  enum class Kind { DockView, TeleMonitorWnd, TaskStatusWnd, TelePacketType, SystemMessage, FileType, WndTemplate };
  Kind kind;
  int id;              // view, file-type or template id; 0 for kinds without one
  std::string name;    // GBK: caption, packet type, message name, file-type or template name
  std::string owner;   // the registered name of the resource object that made it; "" when made by no object
  std::string values;  // the other arguments, "key value, key value" (GBK)
};

std::string_view KindName(HostRegistration::Kind kind);

// Every registration accepted, in order.
std::vector<HostRegistration> HostRegistrations();

// The registered name of the object that registered the system message name; "" when none did.
std::string SystemMessageOwner(std::string_view name);

// A named system message as raised (CZylResource::SetSystemMessage).
struct WaitingSystemMessage {
  std::string name;
  int number;
  std::string text;
  HICON icon;
  WPARAM wParam;
  LPARAM lParam;
  int n1;
  std::string soundFile;
};
std::vector<WaitingSystemMessage> WaitingSystemMessages();
// Hands a system message to the object that registered its name, or, for a name nobody registered, to every
// object until one answers non-zero.  The answer, with the name of the object that gave it ("" for 0).
struct SystemMessageAnswer {
  int answer;
  std::string handler;
};
SystemMessageAnswer DeliverSystemMessage(int flags, LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam,
                                         LPARAM lParam);
// Tells the registering object, or every object, that the message is gone.
void DeliverSystemMessageRelease(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam);
// Withdraws a waiting message: OnReleaseSystemMessage hears it.  False when none waits.
bool WithdrawSystemMessage(std::string_view name, int number);
// Withdraws every waiting message, as WithdrawSystemMessage does each.
void WithdrawAllSystemMessages();
// A logged-in user's share of the host's state.  EndUserSession, at his log-off, withdraws every waiting system
// message, has SetSystemMessage refuse until the next BeginUserSession (what a module raises then is a late
// answer for the user who left), has the host show no notice until then either (ShowSystemMessageInfo,
// ShowTrayMessageInfo: a contact's line, a friend request to accept) and forgets the tool tip (it named what
// lay under the mouse, a contact of his).  Before the first EndUserSession all is taken, as it is for a module
// on its own.
void BeginUserSession();
void EndUserSession();
bool UserSessionEnded();
// Hears each system-message event (raised, opened, released) as "name number: what", on the calling thread.
void SetSystemMessageListener(std::function<void(const std::string& name, const std::string& event)> listener);

// The view made active last (CZylDataChannelCtrl::ActiveZylView); 0 when none.
int ActiveZylViewId();
// Whether the host shows the dock view: it showed it (ActiveZylView, GetZylView with open, ShowZylView) and has
// not hidden it since (ShowZylView with 0, HideZylView).  A view that shows or hides its own window is not told.
bool HostShowsView(int viewId);

// The workbench's two views, which the host makes from the classes the start module hands back
// (InitilizeStartPage_DLL) once the resource objects are started.  They join the view registry under these
// ids and names (GBK), after the dock views made before them.
constexpr int kStartViewId = 108;
inline constexpr char kStartViewName[] = "开始页";
constexpr int kStudioViewId = 999;
inline constexpr char kStudioViewName[] = "工作台";
// Makes a view of viewClass (dynamic-creatable, derived from CWnd): a hidden child window of the host's
// dock container captioned name, in the view registry under viewId and name, recorded as a dock view made by
// owner (the module's registered name).  The host owns it like a dock view and destroys it at shutdown.  Null,
// with nothing registered, for an empty name, an id or name in the registry already, or a class that is not
// a creatable window or whose window can't be made.
CWnd* AddHostView(int viewId, LPCSTR name, CRuntimeClass* viewClass, std::string_view owner);

// The user's document opened or is about to close: every dock view with a data channel hears
// OnOpenUserDocument (the document folder and name) or OnCloseZylView, in the order the views were made.  The
// host calls them after the resource objects' OnOpenUserDocument and before their OnBeforeCloseUserDocument.
void OpenUserDocumentInViews();
void CloseUserDocumentInViews();
// Closes every document of the registered file types, a modified one saved first and closed whatever its save
// answers (CZylRegistZylFileType::CloseAllZylDocuments).  The host calls it at its end while the user's folders
// still exist, so that what a document saves reaches the user's own folder.
void CloseAllDocuments();

// A call of a host service that the host records and does not carry out (CZylDataChannelCtrl::AddShortCut,
// ShowSystemTray, CreateP2PService_DN, SetRegisterInt, DrawWindowTrack, ShowApp, RunIE, RunExternExe,
// UpgradeSoft, IgnoreWindowTrack, HtmlHelp): the service's name and its arguments as text, "key value, key
// value" (GBK; texts quoted).  Kept in order until ClearHostCalls or the host's shutdown.
struct HostCall {
  std::string name;
  std::string arguments;
};
std::vector<HostCall> RecordedHostCalls();
void ClearHostCalls();
// Hears each call as it is made, on the calling thread.
void SetHostCallListener(std::function<void(const HostCall&)> listener);
void RecordHostCall(std::string_view name, std::string arguments);

// An integer of the host's registry (CZylDataChannelCtrl::GetRegistryInt), kept until the host shuts down.
void SetRegistryInt(std::string_view name, int value);
inline constexpr char kRegistryStartPage[] = "StartPage";

// A string of the host's registry (CZylDataChannelCtrl::GetRegistryString), kept until the host shuts down;
// its bytes are cleared when it is replaced or let go.  The numbers of the host's own trading account, with the
// width of the field each is read into:
inline constexpr int kRegistryTradeAccount = 1000;    // 16 bytes
inline constexpr int kRegistryTradePassword = 1001;   // 32 bytes; never logged
inline constexpr int kRegistryTradeMarket = 1002;     // 4 bytes
inline constexpr int kRegistryTradeLoginKind = 1003;  // 4 bytes
inline constexpr int kRegistryTradeRoute = 1004;      // 8 bytes
void SetRegistryString(int id, std::string_view text);

// The host's answer to CZylDataChannelCtrl::IsWindowsNT2000XP; 1 until set.
void SetWindowsNT2000XP(int value);
// The host program's file (CZylDataChannelCtrl::GetHostProgramPath); empty: the default.
void SetHostProgramPath(std::string_view windowsPath);

// The user pressed the workbench short-cut id: every resource object hears OnShortCut(id, from), in the order
// they were registered.
void PressShortCut(int id, const RECT& from);

// An accelerator a data-channel object registered (CZylDataChannelCtrl::RegisterAccelerator), kept until the
// object is destroyed or the host shuts down.
struct ZylAccelerator {
  const CZylDataChannelCtrl* owner;
  UINT key;
  UINT flags;
  UINT code;
  std::string text1;  // GBK
  std::string text2;
  int flag;
};
std::vector<ZylAccelerator> RegisteredAccelerators();
// Forgets the accelerators of an object that goes.
void ForgetAccelerators(const CZylDataChannelCtrl* owner);

// The tool tip set last (CZylDataChannelCtrl::SetToolTipInfo), or none.
struct ZylToolTip {
  HWND window;
  RECT rect;          // client coordinates of window
  std::string title;  // GBK; "" without a "#Title#" part
  std::string body;
  int number;
};
std::optional<ZylToolTip> CurrentToolTip();
void SetCurrentToolTip(ZylToolTip tip);

// A file a module asked the host to open (CZylResource::OpenZylFile).  The host only records the request and
// tells its listener: it never opens or runs the file, as a file that came from a peer must not run itself.
// Requests are kept, in order, until ClearFileOpenRequests or the host's shutdown.
struct FileOpenRequest {
  std::string path;   // GBK, a Windows path as the module gave it
  std::string title;  // GBK
};
std::vector<FileOpenRequest> FileOpenRequests();
void ClearFileOpenRequests();
// Hears each request as it is made, on the requesting thread.
void SetFileOpenListener(std::function<void(const FileOpenRequest&)> listener);

// How many times modules asked the host not to track the next window (CZylResource::IgnoreWindowTrack with
// a non-zero argument) since the process started.
int IgnoreWindowTrackRequests();

// The task-status bar (CZylResource::AddTaskStatusWnd): the strip window, to be written as a picture; null
// until its first window is added.
HWND TaskStatusBar();
constexpr int kTaskStatusBarHeight = 24;
constexpr UINT kTaskStatusBarId = 59393;  // the strip's control id in the dock container "ZylQor"

// Opens a window of a registered window template (CZylResource::RegistZylWndTemplate) as the host does: a
// top-level window captioned with the template's name, holding a window of the template's class (control id
// kTemplateWindowChildId) over its client area.  The host keeps both until its shutdown.  Null for a template
// nobody registered or a class that can't be made.
HWND OpenTemplateWindow(int templateId);
constexpr UINT kTemplateWindowChildId = 1;
constexpr RECT kTemplateWindowRect{0, 0, 480, 360};

// Application settings CZylAppStudioView answers (zylfc/ZylAppStudioView.h), as the host sets them; the
// modules set them with CZylAppStudioView's own setters.  ResetApplicationSlots forgets every slot,
// information value and the start picture.
void SetApplicationInt(int slot, int value);
void SetApplicationString(int slot, std::string_view text);
void ResetApplicationSlots();

// Information values of the application slots (CZylAppStudioView::SetApplicationInformation) that are texts:
// the value is a pointer to a GBK text, which the host copies.  The bitmap files (login 11, message 14) are
// refused when they can't be loaded as pictures.
constexpr int kInformationLoginBitmapFile = 11;
constexpr int kInformationMessageBitmapFile = 14;
constexpr int kInformationTrayText = 506;

// The start picture as the start module asked for it (CZylAppStudioView::LoadStartApplicationBitmap), with the
// picture it named: the module's bitmap resource or the picture file, as loaded when it was asked for.
struct StartPicture {
  int resourceId;        // -1: from path
  std::string path;      // GBK, a Windows path
  SIZE size;             // the picture's size on the screen
  std::string trayText;  // GBK
  HICON logo;
  HICON icon;
  int values[4];
  POINT textAt;
  COLORREF textColour;
};
std::optional<StartPicture> StartPictureArguments();
// The start picture as the host shows it: the named picture stretched to the size, the tray text at its
// place in its colour on it.  nullopt when none was asked for.
std::optional<win::Picture> DrawStartPicture();
// Writes DrawStartPicture() as a PNG file at a Linux path; false when there is none or it can't be written.
bool WriteStartPicture(const std::string& linuxPath);

// At the host's shutdown, after OnReleaseResource and before the resource objects are deleted: withdraws
// the waiting messages, closes the documents of the file types and deletes the file-type objects, destroys the
// windows the host made, task-status bar and workbench views included (and deletes their objects), forgets
// every registration, file-open request, recorded host call, registered integer, accelerator and setting
// (the application slots of zylfc/ZylAppStudioView.h too).
void ReleaseHostRegistrations();

}  // namespace zylfc
