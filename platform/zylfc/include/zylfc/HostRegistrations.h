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

#include "win/types.h"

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
// Hears each system-message event (raised, opened, released) as "name number: what", on the calling thread.
void SetSystemMessageListener(std::function<void(const std::string& name, const std::string& event)> listener);

// The view made active last (CZylDataChannelCtrl::ActiveZylView); 0 when none.
int ActiveZylViewId();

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

// Application settings CZylAppStudioView answers (zylfc/ZylAppStudioView.h).
void SetApplicationInt(int slot, int value);
void SetApplicationString(int slot, std::string_view text);

// At the host's shutdown, after OnReleaseResource and before the resource objects are deleted: withdraws
// the waiting messages, closes the documents of the file types and deletes the file-type objects, destroys the
// windows the host made, task-status bar included (and deletes their objects), forgets every
// registration, file-open request and setting.
void ReleaseHostRegistrations();

}  // namespace zylfc
