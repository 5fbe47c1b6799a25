/*
 * Plays the host application towards its modules: it records what they register, makes and owns
 * their windows, passes system messages between them and keeps small stores of values.
 * Registration calls check their arguments, make the window or object, then file it in the one
 * shared HostState, where later calls look it up by id, name or window. Window creation, window
 * moves and listeners run with the lock released, because they may call back in here.
 * ReleaseHostRegistrations takes everything down again, children before their parents, and leaves
 * the state ready for another start.
 */
#include "CallerTexts.h"
#include "Position.h"
#include "WindowOfClass.h"
#include "zylfc/HostRegistrations.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "win/window.h"
#include "win/wnd.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylMainMenuBar.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylResource.h"

namespace zylfc {
namespace {

using Kind = HostRegistration::Kind;

// The width is kept beside the window because LayOutTaskStatusBar works out each position by
// adding up the widths to its left. Hiding a window doesn't change its slot.
struct TaskStatusSlot {
  std::unique_ptr<CWnd> window;
  int width;
};

struct HostState {
  // Not recursive: a function that holds it must not call another that takes it, such as Record,
  // FindDockView or TaskStatusBar, or the thread blocks itself.
  std::mutex mutex;
  // Filled through Record and emptied by ReleaseHostRegistrations. An entry outlives what it
  // describes: RemoveTaskStatusWnd drops the window but leaves its registration here.
  std::vector<HostRegistration> registrations;
  std::list<ZylDockView> dockViews;  // a list: the records' addresses go to the modules
  std::vector<std::unique_ptr<CWnd>> windows;  // views and status windows, in the order they were made
  std::unique_ptr<CWnd> dockContainer;
  std::unique_ptr<CWnd> taskStatusBar;
  std::vector<TaskStatusSlot> taskStatusSlots;  // left to right
  // The file-type objects of the registrations whose class is a CZylRegistZylFileType, by registered name.
  std::vector<std::pair<std::string, std::unique_ptr<CZylRegistZylFileType>>> fileTypes;
  std::optional<ZylToolTip> toolTip;
  // At most one message waits for a name and number: SetSystemMessage takes the old one out before
  // it adds the new one.
  std::vector<WaitingSystemMessage> waiting;
  bool userSessionEnded = false;  // from a log-off to the next login: no system message taken, no notice shown
  std::function<void(const std::string&, const std::string&)> messageListener;
  int activeViewId = 0;
  std::set<int> shownViewIds;  // the dock views the host shows, until it hides them
  std::map<std::string, std::string> viewAliases;  // by view name
  std::vector<HostCall> hostCalls;
  std::function<void(const HostCall&)> hostCallListener;
  std::map<std::pair<std::string, int>, int> registeredInts;  // by module name and key
  std::map<std::string, int> registryInts;                     // the host's own, by name
  std::map<int, std::string> registryStrings;                  // the host's own, by number
  std::vector<ZylAccelerator> accelerators;
  int windowsNT2000XP = 1;
  std::string hostProgramPath;
  std::vector<FileOpenRequest> fileOpenRequests;
  std::function<void(const FileOpenRequest&)> fileOpenListener;
  std::map<int, std::pair<std::string, CRuntimeClass*>> windowTemplates;  // by id: the name and the class

  // Whether a registration of the kind has the id or name already, as far as the kind's are unique.
  bool Has(Kind kind, int id, std::string_view name) const {
    // The two status-window kinds are in neither list, so they can be recorded any number of
    // times. For a file type either match is enough: once "abc" has id 5, both another name with
    // id 5 and "abc" with id 6 are refused. The caller holds the lock.
    const bool uniqueId = kind == Kind::DockView || kind == Kind::FileType || kind == Kind::WndTemplate;
    const bool uniqueName = kind == Kind::TelePacketType || kind == Kind::SystemMessage || kind == Kind::FileType;
    return std::ranges::any_of(registrations, [&](const HostRegistration& r) {
      return r.kind == kind && ((uniqueId && r.id == id) || (uniqueName && r.name == name));
    });
  }
};

HostState& TheHost() {
  // Allocated and not deleted, so no static destructor can take it away at process exit;
  // ReleaseHostRegistrations empties it instead. Initialising a local static is thread-safe, so
  // two first calls still share one object.
  static HostState* state = new HostState;  // reached from module libraries unloading at any time
  return *state;
}

// The strings may hold the host's trading password: their bytes are cleared before they are let go.
void WipeRegistryStrings(HostState& host) {
  // explicit_bzero because a compiler may drop a plain memset on memory that is about to be freed.
  // The caller holds the lock.
  for (auto& [id, text] : host.registryStrings) explicit_bzero(text.data(), text.size());
  host.registryStrings.clear();
}

std::string ClassName(const CRuntimeClass* runtimeClass) {
  return runtimeClass ? runtimeClass->m_lpszClassName : "none";
}

std::string Numbers(std::initializer_list<int> numbers) {
  std::string text;
  // The separator goes in only once there is text, so {0, -5, 7} gives "0 -5 7" with no blank at
  // either end.
  for (int number : numbers) text += (text.empty() ? "" : " ") + std::to_string(number);
  return text;
}

// Records a registration unless one of the same kind has its id or name already; false then.
bool Record(HostRegistration registration) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // The check and the insertion happen under one lock, so two threads registering the same id
  // can't both get through.
  if (host.Has(registration.kind, registration.id, registration.name)) return false;
  host.registrations.push_back(std::move(registration));
  return true;
}

CWnd* DockContainer();

// Where the workbench's views lie in the main frame: its client area less its tool bars along the top and the
// task-status strip along the bottom.
CRect WorkbenchArea(CWnd& frame) {
  CRect client;
  frame.GetClientRect(&client);
  CRect area = LayoutFrameToolBars(client);
  // TaskStatusBar takes the lock, so the caller must not hold it. The std::max keeps a small frame
  // from giving an inverted rectangle: if the strip were 20 high, an area from 60 to 70 would end
  // at 50, and is instead made empty at 60.
  if (TaskStatusBar()) area.bottom = std::max(area.top, area.bottom - kTaskStatusBarHeight);
  return area;
}

// The main frame's stand-in: a key pressed in any window below it goes to the studio view's traditional hot
// keys first, then to the workbench accelerators; the workbench's views fill what its tool bars leave.
class CHostMainFrame : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* message) override {
    // The first taker ends the search, and TRUE keeps the message from being dispatched to the
    // window as well.
    if (OfferKeyToStudioView(*message) || TranslateAppAccelerator(*message)) return TRUE;
    return CWnd::PreTranslateMessage(message);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // The views are moved after the base class has dealt with the resize; its result is what goes
    // back to the sender.
    if (message == WM_SIZE) PlaceWorkbenchViews();
    return result;
  }

 private:
  void PlaceWorkbenchViews() {
    // Works from this window and not from DockContainer(): a WM_SIZE can arrive while the frame is
    // still being created, when the host hasn't stored it yet and DockContainer() would start
    // making a second one. Only the start and studio views follow a resize; other views are fitted
    // to the area when they are activated.
    const CRect area = WorkbenchArea(*this);
    for (const int viewId : {kStartViewId, kStudioViewId})
      if (CWnd* view = CZylDataChannelCtrl::GetZylView(viewId))
        view->MoveWindow(area.left, area.top, area.Width(), area.Height(), TRUE);
  }
};

// The top-level window the host's views and status windows are children of (the main frame's stand-in).
CWnd* DockContainer() {
  HostState& host = TheHost();
  // Made on the first request. It is stored only after its window exists, so a failed creation
  // returns null, leaves the slot empty and lets the next call try again.
  if (!host.dockContainer) {
    auto container = std::make_unique<CHostMainFrame>();
    if (!container->CreateEx(0, nullptr, "ZylQor", WS_POPUP | WS_VISIBLE, RECT{0, 0, 1024, 768}, nullptr, 0)) return nullptr;
    host.dockContainer = std::move(container);
  }
  return host.dockContainer.get();
}

// The strip along the bottom of the dock container that holds the task-status windows.
CWnd* TaskStatusBarWindow() {
  HostState& host = TheHost();
  // Made on the first request, like the container it lies in. From the moment it is stored,
  // WorkbenchArea leaves room for it, so it should not be asked for unless a task-status window is
  // really going in.
  if (!host.taskStatusBar) {
    CWnd* container = DockContainer();
    if (!container) return nullptr;
    RECT area{};
    container->GetClientRect(&area);
    auto bar = std::make_unique<CWnd>();
    // Positions are relative to the container's client area: with a height of 768 and a strip 20
    // high, the strip would start at 748.
    const RECT place{0, area.bottom - kTaskStatusBarHeight, area.right, area.bottom};
    if (!bar->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, place, container, kTaskStatusBarId)) return nullptr;
    host.taskStatusBar = std::move(bar);
  }
  return host.taskStatusBar.get();
}

// Places the task-status windows side by side from the left of the bar, in the order they were added.  The
// windows are moved without the lock held: moving runs the module's code, which may call the host.
void LayOutTaskStatusBar() {
  std::vector<std::pair<CWnd*, int>> places;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    for (const TaskStatusSlot& slot : host.taskStatusSlots) places.emplace_back(slot.window.get(), slot.width);
  }
  // Widths of 80, 50 and 60 put the windows at 0, 80 and 130. Hidden windows are placed too and
  // keep their gap, so showing one later needs no new layout.
  int left = 0;
  for (const auto& [window, width] : places) {
    window->MoveWindow(left, 0, width, kTaskStatusBarHeight, TRUE);
    left += width;
  }
}

std::vector<TaskStatusSlot>::iterator FindTaskStatusSlot(HostState& host, const CWnd* window) {
  // Compares addresses and never looks inside the window passed in, so callers can use it to check
  // a pointer before they use it. A null pointer matches nothing. The caller holds the lock for as
  // long as it uses the iterator.
  return std::ranges::find_if(host.taskStatusSlots,
                              [window](const TaskStatusSlot& slot) { return window && slot.window.get() == window; });
}

// A window of windowClass made as a child of the dock container, kept by the host; null when it can't be.
// The window is made without the lock held: its creation runs the module's code, which may call the host.
CWnd* MakeHostWindow(CRuntimeClass* windowClass, LPCSTR caption, DWORD style, const RECT& rect, UINT id) {
  // The class is checked first, so a request that can't succeed doesn't bring the container into
  // being. The window starts hidden unless style has WS_VISIBLE, and the pointer returned is only
  // borrowed: the host deletes the object in ReleaseHostRegistrations.
  CWnd* container = IsCreatableWindowClass(windowClass) ? DockContainer() : nullptr;
  if (!container) return nullptr;
  std::unique_ptr<CWnd> window = CreateWindowOfClass(windowClass, caption, WS_CHILD | style, rect, container, id);
  if (!window) return nullptr;
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.windows.push_back(std::move(window));
  return host.windows.back().get();
}

// The file-type object of a class derived from CZylRegistZylFileType, its registration hook run; null for
// another class.  Made without the lock held: the hook is the module's code.
std::unique_ptr<CZylRegistZylFileType> MakeFileTypeObject(CRuntimeClass* fileTypeClass) {
  // Both tests are needed: a class without a creation function can't be made by CreateObject, and
  // the static_cast below is right only for a class derived from CZylRegistZylFileType.
  if (!fileTypeClass->m_pfnCreateObject || !fileTypeClass->IsDerivedFrom(RUNTIME_CLASS(CZylRegistZylFileType)))
    return nullptr;
  std::unique_ptr<CZylRegistZylFileType> fileType(static_cast<CZylRegistZylFileType*>(fileTypeClass->CreateObject()));
  if (fileType) fileType->OnRegistZylFileType();
  return fileType;
}

template <class Predicate>
CZylRegistZylFileType* FindFileType(Predicate matches) {
  // The earliest registered match wins. matches runs with the lock held, so neither it nor
  // anything it calls may use a function here that takes the lock. The object itself is used by
  // callers after the lock is gone, which works because the entries stay until the release.
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  for (auto& [name, fileType] : host.fileTypes)
    if (matches(name, *fileType)) return fileType.get();
  return nullptr;
}

// The view registry's record that matches, or null.  The records live until the host's shutdown.
template <class Predicate>
ZylDockView* FindView(Predicate matches) {
  // The predicate runs under the lock, but the record is read by callers after it is released.
  // That relies on std::list leaving its elements in place when others are added.
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  auto found = std::ranges::find_if(host.dockViews, matches);
  return found == host.dockViews.end() ? nullptr : &*found;
}

ZylDockView* FindDockView(int viewId) {
  return FindView([viewId](const ZylDockView& view) { return view.nViewID == viewId; });
}

ZylDockView* FindDockView(LPCSTR name) {
  if (!name) return nullptr;
  // AddDockView refuses a taken id but not a taken caption, so where captions repeat this finds
  // the view that was added first.
  return FindView([name](const ZylDockView& view) { return view.strCaption == name; });
}

ZylDockView* FindDockView(const CWnd* window) {
  if (!window) return nullptr;
  return FindView([window](const ZylDockView& view) { return view.pView == window; });
}

// Tells a dock view that it became (or stopped being) the active one, when it has tool bars to be told with.
void TellActivation(ZylDockView* view, bool activated) {
  // A null view and a window of another class are passed over quietly, so Activate can hand in
  // whatever FindDockView returned for the former id.
  if (auto* dock = view ? dynamic_cast<CZylDockCtrl*>(view->pView) : nullptr) dock->OnActivateZylView(activated);
}

// The host shows or hides a dock view, and keeps which it shows.
void ShowDockView(const ZylDockView& view, bool show) {
  // The window changes first and without the lock, as showing it can run the module's code.
  // shownViewIds then keeps what the host last asked for, which is what HostShowsView reports; it
  // isn't read back from the window's own state.
  view.pView->ShowWindow(show ? SW_SHOW : SW_HIDE);
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  if (show)
    host.shownViewIds.insert(view.nViewID);
  else
    host.shownViewIds.erase(view.nViewID);
}

// Shows a view and makes it the active one: it lies over the workbench's area, above the views shown before.
BOOL Activate(ZylDockView* view) {
  if (!view) return FALSE;
  if (CWnd* frame = DockContainer()) {
    const CRect area = WorkbenchArea(*frame);
    // Placed before it is shown, so it doesn't appear at its old position first. With no flags
    // set, the call moves, sizes and raises the window together.
    view->pView->SetWindowPos(&CWnd::wndTop, area.left, area.top, area.Width(), area.Height(), 0);
  }
  ShowDockView(*view, true);
  int before = 0;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    // The old id is read and the new one stored in one locked step; both views are told only after
    // the lock is gone, when their code may already ask for the active view and get the new one.
    before = host.activeViewId;
    host.activeViewId = view->nViewID;
  }
  // The view that loses its place hears of it before the new one does. Going from view 3 to view 5
  // tells 3 false, then 5 true; activating 5 again only tells 5 true once more.
  if (before != view->nViewID) TellActivation(FindDockView(before), false);
  TellActivation(view, true);
  return TRUE;
}

void Tell(const std::string& name, int number, std::string_view event) {
  HostState& host = TheHost();
  std::function<void(const std::string&, const std::string&)> listener;
  {
    std::lock_guard lock(host.mutex);
    // Copied out so that the listener runs without the lock and can itself call the host or be
    // replaced meanwhile. For number 7 and the event "released" it gets the text "7: released".
    listener = host.messageListener;
  }
  if (listener) listener(name, std::to_string(number) + ": " + std::string(event));
}

std::optional<WaitingSystemMessage> TakeWaiting(std::string_view name, int number) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // Finding and removing are one locked step, so when a message is opened and withdrawn at the
  // same time just one side gets it, and it is released once. The other side sees an empty result.
  auto found = std::ranges::find_if(host.waiting, [&](const WaitingSystemMessage& message) {
    return message.name == name && message.number == number;
  });
  if (found == host.waiting.end()) return std::nullopt;
  WaitingSystemMessage message = std::move(*found);
  host.waiting.erase(found);
  return message;
}

void Release(const WaitingSystemMessage& message) {
  // Expects a message already taken off the waiting list. The modules are told first, the listener
  // after them.
  DeliverSystemMessageRelease(message.name.c_str(), message.number, message.text.c_str(), message.icon,
                              message.wParam, message.lParam);
  Tell(message.name, message.number, "released");
}

// The objects a system message of name goes to: the registering one, or all of them in order.
std::vector<std::pair<std::string, CZylResource*>> Recipients(LPCSTR name) {
  // An empty owner, from a name that isn't registered or one registered without an owner, means
  // the message goes to every registered object. If there is an owner but its object is no longer
  // registered, nobody gets it. The result is a separate list, built before any module's code is
  // called.
  const std::string owner = SystemMessageOwner(Text(name));
  std::vector<std::pair<std::string, CZylResource*>> recipients;
  for (const RegisteredResource& entry : RegisteredResources())
    if (entry.object && (owner.empty() || entry.name == owner)) recipients.emplace_back(entry.name, entry.object);
  return recipients;
}

}  // namespace

std::string_view KindName(HostRegistration::Kind kind) {
  switch (kind) {
    case Kind::DockView: return "dock view";
    case Kind::TeleMonitorWnd: return "status window";
    case Kind::TaskStatusWnd: return "task-status window";
    case Kind::TelePacketType: return "tele-packet type";
    case Kind::SystemMessage: return "system message";
    case Kind::FileType: return "file type";
    case Kind::WndTemplate: return "window template";
  }
  return "?";
}

std::vector<HostRegistration> HostRegistrations() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.registrations;
}

std::string SystemMessageOwner(std::string_view name) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  auto found = std::ranges::find_if(host.registrations, [name](const HostRegistration& r) {
    return r.kind == Kind::SystemMessage && r.name == name;
  });
  return found == host.registrations.end() ? std::string() : found->owner;
}

std::vector<WaitingSystemMessage> WaitingSystemMessages() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.waiting;
}

SystemMessageAnswer DeliverSystemMessage(int flags, LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam,
                                         LPARAM lParam) {
  // The first answer other than 0 settles it: if three objects would answer 0, 2 and 1, the result
  // is 2 with the second object's name, and the third isn't asked.
  for (const auto& [handler, object] : Recipients(name))
    if (const int answer = object->OnProcessSystemMessage(flags, name, number, text, icon, wParam, lParam))
      return {answer, handler};
  return {0, ""};
}

void DeliverSystemMessageRelease(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam) {
  // Unlike the delivery, this doesn't stop at an answer: each recipient hears of the release,
  // including those that never handled the message.
  for (const auto& recipient : Recipients(name))
    recipient.second->OnReleaseSystemMessage(name, number, text, icon, wParam, lParam);
}

bool WithdrawSystemMessage(std::string_view name, int number) {
  // False when no such message waits, for instance because the user has opened it in the meantime.
  std::optional<WaitingSystemMessage> message = TakeWaiting(name, number);
  if (message) Release(*message);
  return message.has_value();
}

void WithdrawAllSystemMessages() {
  // Goes through a copy, since each withdrawal changes the list and runs module code. A message
  // that is opened or withdrawn during the loop is simply not found any more; one raised during
  // the loop isn't in the copy and stays.
  for (const WaitingSystemMessage& message : WaitingSystemMessages()) WithdrawSystemMessage(message.name, message.number);
}

void BeginUserSession() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.userSessionEnded = false;
}

void EndUserSession() {
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    // Set before the messages are withdrawn: the modules' release code runs then, and a message it
    // tries to raise is turned down by SetSystemMessage. The block ends first because
    // WithdrawAllSystemMessages takes the lock itself.
    host.userSessionEnded = true;
    host.toolTip.reset();
  }
  WithdrawAllSystemMessages();
}

bool UserSessionEnded() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.userSessionEnded;
}

void SetSystemMessageListener(std::function<void(const std::string&, const std::string&)> listener) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.messageListener = std::move(listener);
}

int ActiveZylViewId() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.activeViewId;
}

bool HostShowsView(int viewId) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.shownViewIds.contains(viewId);
}

CWnd* AddHostView(int viewId, LPCSTR name, CRuntimeClass* viewClass, std::string_view owner) {
  // Stricter than the modules' own registration, which checks only the id: a view made by the host
  // also needs a name no other view has.
  if (!name || !*name || FindDockView(viewId) || FindDockView(name)) return nullptr;
  CWnd* frame = DockContainer();
  if (!frame) return nullptr;
  CWnd* view = MakeHostWindow(viewClass, name, 0, WorkbenchArea(*frame), static_cast<UINT>(viewId));
  if (!view) return nullptr;
  Record({Kind::DockView, viewId, name, std::string(owner), "view " + ClassName(viewClass) + ", made by the host"});
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // Added once the window exists, so code that runs during its creation doesn't find the view by
  // id or name yet.
  host.dockViews.push_back({viewId, name, "", 0, 0, RECT{}, viewClass, nullptr, view});
  return view;
}

std::vector<HostCall> RecordedHostCalls() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.hostCalls;
}

void ClearHostCalls() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.hostCalls.clear();
}

void SetHostCallListener(std::function<void(const HostCall&)> listener) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.hostCallListener = std::move(listener);
}

void RecordHostCall(std::string_view name, std::string arguments) {
  // A copy of its own, so the listener can be given it after the lock is released; an element of
  // hostCalls could be moved or cleared by another call by then.
  const HostCall call{std::string(name), std::move(arguments)};
  std::function<void(const HostCall&)> listener;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    host.hostCalls.push_back(call);
    listener = host.hostCallListener;
  }
  if (listener) listener(call);
}

void SetWindowsNT2000XP(int value) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.windowsNT2000XP = value;
}

void SetHostProgramPath(std::string_view windowsPath) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.hostProgramPath = windowsPath;
}

void PressShortCut(int id, const RECT& from) {
  // Each registered object gets the key press, whatever the others did with it, and has to tell by
  // the id whether it is meant.
  for (const RegisteredResource& entry : RegisteredResources())
    if (entry.object) entry.object->OnShortCut(id, from);
}

std::vector<ZylAccelerator> RegisteredAccelerators() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.accelerators;
}

void ForgetAccelerators(const CZylDataChannelCtrl* owner) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // The entries hold their owner's bare address, so this has to be called before the owner is
  // deleted.
  std::erase_if(host.accelerators, [owner](const ZylAccelerator& accelerator) { return accelerator.owner == owner; });
}

std::optional<ZylToolTip> CurrentToolTip() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.toolTip;
}

void SetCurrentToolTip(ZylToolTip tip) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.toolTip = std::move(tip);
}

std::vector<FileOpenRequest> FileOpenRequests() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  return host.fileOpenRequests;
}

void ClearFileOpenRequests() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.fileOpenRequests.clear();
}

void SetFileOpenListener(std::function<void(const FileOpenRequest&)> listener) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.fileOpenListener = std::move(listener);
}

namespace {

// The data channels of the dock views, in the order they were made; taken under the lock, called without it.
std::vector<CZylDataChannelCtrl*> DockViewChannels() {
  std::vector<CWnd*> views;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    for (const ZylDockView& dockView : host.dockViews) views.push_back(dockView.pView);
  }
  std::vector<CZylDataChannelCtrl*> channels;
  // A view whose class isn't derived from CZylDataChannelCtrl has no channel and is left out.
  for (CWnd* view : views)
    if (CZylDataChannelCtrl* channel = CZylDataChannelCtrl::GetZylDataChannelCtrl(view)) channels.push_back(channel);
  return channels;
}

}  // namespace

void OpenUserDocumentInViews() {
  const CString documentName = CZylDataChannelCtrl::GetUserDocumentName();
  for (CZylDataChannelCtrl* channel : DockViewChannels())
    channel->OnOpenUserDocument(CZylDataChannelCtrl::GetUserDocumentPath(), documentName);
}

void CloseUserDocumentInViews() {
  // The channels are only told: their windows and records stay, and the next document can be
  // opened in the same views.
  for (CZylDataChannelCtrl* channel : DockViewChannels()) channel->OnCloseZylView();
}

void CloseAllDocuments() {
  std::vector<CZylRegistZylFileType*> fileTypes;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    for (auto& [name, fileType] : host.fileTypes) fileTypes.push_back(fileType.get());
  }
  // The objects live until ReleaseHostRegistrations; their documents' saves are the modules' code.
  for (CZylRegistZylFileType* fileType : fileTypes) fileType->CloseAllZylDocuments();
}

void ReleaseHostRegistrations() {
  // Comes first because it still needs the registrations: Recipients finds a message's owner in
  // them, and with them gone each release would go to all objects instead of the one concerned.
  WithdrawAllSystemMessages();
  ReleaseFrameToolBars();
  RemoveAppAccelerators(nullptr);
  ReleaseStudioRegistrations();
  HostState& host = TheHost();
  std::vector<std::unique_ptr<CWnd>> windows;
  std::unique_ptr<CWnd> container;
  std::vector<TaskStatusSlot> taskStatusSlots;
  std::unique_ptr<CWnd> taskStatusBar;
  decltype(host.fileTypes) fileTypes;
  {
    std::lock_guard lock(host.mutex);
    // Everything that owns module code is moved out under the lock and destroyed after it, since
    // destroying it can call back into the host. Such a call then finds the state already emptied.
    windows.swap(host.windows);
    container.swap(host.dockContainer);
    taskStatusSlots.swap(host.taskStatusSlots);
    taskStatusBar.swap(host.taskStatusBar);
    fileTypes.swap(host.fileTypes);
    // The listeners are not among the things cleared, so they go on working for whatever is
    // registered next.
    host.toolTip.reset();
    host.userSessionEnded = false;
    host.registrations.clear();
    host.dockViews.clear();
    host.activeViewId = 0;
    host.shownViewIds.clear();
    host.viewAliases.clear();
    host.hostCalls.clear();
    host.registeredInts.clear();
    host.registryInts.clear();
    WipeRegistryStrings(host);
    host.accelerators.clear();
    host.windowsNT2000XP = 1;
    host.hostProgramPath.clear();
    host.fileOpenRequests.clear();
    host.windowTemplates.clear();
  }
  // Goes before the windows, so the documents close while the views and the container still exist.
  fileTypes.clear();  // their documents close with them
  // Put at the end of the list, which is gone through backwards, so the task-status windows go
  // before the views.
  for (TaskStatusSlot& slot : taskStatusSlots) windows.push_back(std::move(slot.window));
  // Last made first; each object is deleted after its window is gone.
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    (*window)->DestroyWindow();
    window->reset();
  }
  // The strip and then the container go last: they are the parents of windows destroyed above, and
  // Windows destroys child windows together with their parent.
  if (taskStatusBar) taskStatusBar->DestroyWindow();
  if (container) container->DestroyWindow();
  ResetApplicationSlots();
}

}  // namespace zylfc

// ---- CZylResource -----------------------------------------------------------------------------------------

namespace {

// A dock view registered by owner (a registered name, or "" for a module without a resource object).
ZylDockView* AddDockView(const std::string& owner, LPCSTR caption, LPCSTR caption2, DWORD style, int viewId,
                         int iconId, const RECT& rect, CRuntimeClass* viewClass, CRuntimeClass* frameClass,
                         std::initializer_list<int> numbers) {
  // A taken caption is no obstacle here, a taken id is. The style, icon and frame class are kept
  // in the record but don't shape the window, which is made hidden at rect.
  if (!caption || !*caption || zylfc::FindDockView(viewId)) return nullptr;
  CWnd* view = zylfc::MakeHostWindow(viewClass, caption, 0, rect, static_cast<UINT>(viewId));
  if (!view) return nullptr;
  const std::string values = "style " + zylfc::Hex(style) + ", icon " + std::to_string(iconId) + ", rect " +
                             zylfc::Numbers({rect.left, rect.top, rect.right, rect.bottom}) + ", view " +
                             zylfc::ClassName(viewClass) + ", frame " + zylfc::ClassName(frameClass) + ", numbers " +
                             zylfc::Numbers(numbers);
  zylfc::Record({zylfc::Kind::DockView, viewId, caption, owner, values});
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  host.dockViews.push_back({viewId, caption, caption2, style, iconId, rect, viewClass, frameClass, view});
  // The record's address remains valid when further views are added and ends with
  // ReleaseHostRegistrations; the module must not keep it beyond that.
  return &host.dockViews.back();
}

}  // namespace

ZylDockView* CZylResource::LoadDockView(LPCSTR caption, LPCSTR caption2, DWORD style, int viewId, int iconId,
                                        const RECT& rect, CRuntimeClass* viewClass, CRuntimeClass* frameClass, int n1,
                                        int n2, int n3, int n4, int n5, int n6) {
  // The owner is looked up from this object, so it has to be registered before it loads its views
  // if they are to carry its name.
  return AddDockView(zylfc::RegisteredNameOf(this), caption, caption2, style, viewId, iconId, rect, viewClass,
                     frameClass, {n1, n2, n3, n4, n5, n6});
}

ZylDockView* CZylResource::LoadModuleDockView(LPCSTR caption, LPCSTR caption2, DWORD style, int viewId, int iconId,
                                              const RECT& rect, CRuntimeClass* viewClass, CRuntimeClass* frameClass,
                                              int n1, int n2, int n3, int n4, int n5, int n6) {
  return AddDockView({}, caption, caption2, style, viewId, iconId, rect, viewClass, frameClass,
                     {n1, n2, n3, n4, n5, n6});
}

CWnd* CZylResource::AddTeleMonitorWnd(CRuntimeClass* windowClass, int n1, int width, int n3, int n4) {
  // Made hidden, with the width asked for and no height. The same class can be added again, as
  // this kind isn't checked for duplicates; the registration carries the class name in place of a
  // name.
  CWnd* window = zylfc::MakeHostWindow(windowClass, "", 0, RECT{0, 0, width, 0}, 0);
  if (!window) return nullptr;
  zylfc::Record({zylfc::Kind::TeleMonitorWnd, 0, zylfc::ClassName(windowClass), zylfc::RegisteredNameOf(this),
                 "numbers " + zylfc::Numbers({n1, width, n3, n4})});
  return window;
}

CWnd* CZylResource::AddTaskStatusWnd(CRuntimeClass* windowClass, int width, int n1, int n2) {
  // Checked before the strip is asked for: asking makes it, and it would then take room from the
  // workbench without a window in it.
  if (width < 1 || !zylfc::IsCreatableWindowClass(windowClass)) return nullptr;
  CWnd* bar = zylfc::TaskStatusBarWindow();
  if (!bar) return nullptr;
  // Made without the lock held: its creation runs the module's code, which may call the host.
  std::unique_ptr<CWnd> window =
      zylfc::CreateWindowOfClass(windowClass, "", WS_CHILD, RECT{0, 0, width, zylfc::kTaskStatusBarHeight}, bar, 0);
  if (!window) return nullptr;
  CWnd* added = window.get();
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    host.taskStatusSlots.push_back({std::move(window), width});
  }
  // Outside the block above, because the layout takes the lock itself. The new window gets its
  // place at the right end but stays hidden until ShowTaskStatusWnd shows it.
  zylfc::LayOutTaskStatusBar();
  zylfc::Record({zylfc::Kind::TaskStatusWnd, 0, zylfc::ClassName(windowClass), zylfc::RegisteredNameOf(this),
                 "width " + std::to_string(width) + ", numbers " + zylfc::Numbers({n1, n2})});
  return added;
}

BOOL CZylResource::ShowTaskStatusWnd(CWnd* window, int show) {
  zylfc::HostState& host = zylfc::TheHost();
  {
    std::lock_guard lock(host.mutex);
    // Makes sure the pointer is one of the host's task-status windows before it is used. A window
    // added by other means, or already removed, gives FALSE.
    if (zylfc::FindTaskStatusSlot(host, window) == host.taskStatusSlots.end()) return FALSE;
  }
  window->ShowWindow(show ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL CZylResource::RemoveTaskStatusWnd(CWnd* window) {
  std::unique_ptr<CWnd> removed;
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    auto found = zylfc::FindTaskStatusSlot(host, window);
    if (found == host.taskStatusSlots.end()) return FALSE;
    // Ownership moves to the local pointer, so the slot can be erased under the lock while the
    // window lives on until its destruction below.
    removed = std::move(found->window);
    host.taskStatusSlots.erase(found);
  }
  // Destroyed without the lock held: the module's window code runs as it goes.
  removed->DestroyWindow();
  // The windows to the right close up: with widths 80, 50 and 60, removing the middle one moves
  // the last from 130 to 80.
  zylfc::LayOutTaskStatusBar();
  return TRUE;
}

HWND zylfc::TaskStatusBar() {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // Only reports the strip and never makes it, unlike TaskStatusBarWindow, so WorkbenchArea can
  // ask without taking room away by asking.
  return host.taskStatusBar ? host.taskStatusBar->GetSafeHwnd() : nullptr;
}

BOOL CZylResource::RegistQorTelePacketType(LPCSTR name, CWnd* window) {
  // The window is needed for its class name, which goes into the record; the pointer itself isn't
  // kept. A name that is already registered gives FALSE.
  if (!name || !*name || !window) return FALSE;
  return zylfc::Record({zylfc::Kind::TelePacketType, 0, name, zylfc::RegisteredNameOf(this),
                        "window " + zylfc::ClassName(window->GetRuntimeClass())})
             ? TRUE
             : FALSE;
}

BOOL CZylResource::RegistSystemMessage(LPCSTR name, LPCSTR actionText, int n1, int options, int n2, LPCSTR soundFile,
                                       int n3, int n4, LPCSTR text, int n5) {
  if (!name || !*name) return FALSE;
  const std::string values = "action \"" + zylfc::Text(actionText) + "\", options " + std::to_string(options) +
                             ", sound \"" + zylfc::Text(soundFile) + "\", text \"" + zylfc::Text(text) +
                             "\", numbers " + zylfc::Numbers({n1, n2, n3, n4, n5});
  // The owner stored here is what later steers delivery: Recipients sends messages of this name to
  // that object alone. A second registration of the name is refused, so the first owner keeps it.
  return zylfc::Record({zylfc::Kind::SystemMessage, 0, name, zylfc::RegisteredNameOf(this), values}) ? TRUE : FALSE;
}

BOOL CZylResource::RegistZylWndTemplate(int id, int n1, LPCSTR name, LPCSTR templateName, LPCSTR text,
                                        CRuntimeClass* windowClass, int n2) {
  if (!name || !*name || !windowClass) return FALSE;
  const std::string values = "template \"" + zylfc::Text(templateName) + "\", text \"" + zylfc::Text(text) +
                             "\", class " + zylfc::ClassName(windowClass) + ", numbers " + zylfc::Numbers({n1, n2});
  // Record refuses an id that is taken, so the assignment below adds an entry and doesn't replace
  // one.
  if (!zylfc::Record({zylfc::Kind::WndTemplate, id, name, zylfc::RegisteredNameOf(this), values})) return FALSE;
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  host.windowTemplates[id] = {name, windowClass};
  return TRUE;
}

CRuntimeClass* CZylResource::GetZylWndRuntimeClassFromTemplate(LPCSTR name) {
  if (!name || !*name) return nullptr;
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  // Template names may repeat, and the map is ordered by id, so a repeated name gives the class
  // with the lowest id.
  for (const auto& [id, entry] : host.windowTemplates)
    if (entry.first == name) return entry.second;
  return nullptr;
}

HWND zylfc::OpenTemplateWindow(int templateId) {
  std::pair<std::string, CRuntimeClass*> found;
  {
    HostState& host = TheHost();
    std::lock_guard lock(host.mutex);
    const auto entry = host.windowTemplates.find(templateId);
    if (entry == host.windowTemplates.end()) return nullptr;
    // Copied so that the lock can be released before the windows are made. Each call opens a new
    // window, even when one of the same template is open.
    found = entry->second;
  }
  const auto& [caption, windowClass] = found;
  if (!IsCreatableWindowClass(windowClass)) return nullptr;
  auto frame = std::make_unique<CWnd>();
  if (!frame->CreateEx(0, nullptr, caption.c_str(), WS_POPUP | WS_VISIBLE, kTemplateWindowRect, nullptr, 0))
    return nullptr;
  RECT client{};
  frame->GetClientRect(&client);
  // Made without the lock held: its creation runs the module's code, which may call the host.
  std::unique_ptr<CWnd> window =
      CreateWindowOfClass(windowClass, "", WS_CHILD | WS_VISIBLE, client, frame.get(), kTemplateWindowChildId);
  if (!window) {
    // The frame is already on the screen at this point, so it is taken down before the failure is
    // reported.
    frame->DestroyWindow();
    return nullptr;
  }
  const HWND opened = frame->GetSafeHwnd();
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  // The frame goes in ahead of its child; the release walks the list backwards and so destroys the
  // child first.
  host.windows.push_back(std::move(frame));
  host.windows.push_back(std::move(window));
  return opened;
}

BOOL CZylResource::SetSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam,
                                    int n1, LPCSTR soundFile) {
  if (!name || !*name || zylfc::UserSessionEnded()) return FALSE;
  // A message with the same name and number is replaced: the modules are told of the old one's
  // release before the new one starts to wait. A listener therefore hears "7: released" and then
  // "7: raised" for number 7.
  std::optional<zylfc::WaitingSystemMessage> replaced = zylfc::TakeWaiting(name, number);
  if (replaced) zylfc::Release(*replaced);
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    host.waiting.push_back({name, number, zylfc::Text(text), icon, wParam, lParam, n1, zylfc::Text(soundFile)});
  }
  zylfc::Tell(name, number, "raised, \"" + zylfc::Text(text) + "\"");
  return TRUE;
}

int CZylResource::ProcessSystemMessage(LPCSTR name, int number) {
  // Taken off the list before any module sees it, so a second attempt to open it, even from within
  // the handler, finds nothing and returns 0.
  std::optional<zylfc::WaitingSystemMessage> message = zylfc::TakeWaiting(zylfc::Text(name), number);
  if (!message) return 0;
  const zylfc::SystemMessageAnswer answer =
      zylfc::DeliverSystemMessage(kSystemMessageAct | kSystemMessageOpenedByUser, message->name.c_str(), number,
                                  message->text.c_str(), message->icon, message->wParam, message->lParam);
  zylfc::Tell(message->name, number,
              answer.handler.empty() ? "opened, not handled" : "opened by " + answer.handler);
  zylfc::Release(*message);
  // Tells three cases apart: 0 means no such message was waiting, a handler's own answer is passed
  // on, and 1 also stands for a message that was opened but handled by nobody. In both of the
  // latter cases it has been released.
  return answer.answer ? answer.answer : 1;
}

BOOL CZylResource::OpenZylFile(LPCSTR path, LPCSTR title, int) {
  if (!path || !*path) return FALSE;
  const zylfc::FileOpenRequest request{path, zylfc::Text(title)};
  std::function<void(const zylfc::FileOpenRequest&)> listener;
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    // Opens nothing itself: the request is kept for FileOpenRequests and handed to the listener,
    // if there is one. TRUE means the request was taken, not that a file was opened.
    host.fileOpenRequests.push_back(request);
    listener = host.fileOpenListener;
  }
  if (listener) listener(request);
  return TRUE;
}

namespace {
// Atomic because it lies outside HostState and its lock. It counts the calls with a value other
// than 0; a call with 0 is recorded as a host call but doesn't lower it.
std::atomic<int> g_ignoreWindowTrackRequests{0};
}  // namespace

void CZylDataChannelCtrl::IgnoreWindowTrack(int ignore) {
  if (ignore) ++g_ignoreWindowTrackRequests;
  zylfc::RecordHostCall("IgnoreWindowTrack", "ignore " + std::to_string(ignore));
}

int zylfc::IgnoreWindowTrackRequests() { return g_ignoreWindowTrackRequests; }

// ---- CZylDataChannelCtrl ----------------------------------------------------------------------------------

BOOL CZylDataChannelCtrl::RegistZylFileType(LPCSTR name, int id, int iconId, CRuntimeClass* fileTypeClass,
                                            DWORD style) {
  if (!name || !*name || !fileTypeClass) return FALSE;
  const std::string values = "icon " + std::to_string(iconId) + ", class " + zylfc::ClassName(fileTypeClass) +
                             ", style " + zylfc::Hex(style);
  // Recorded before the object is made, so a refused duplicate never runs the class's registration
  // hook. A class not derived from CZylRegistZylFileType still counts as registered, only without
  // an object for GetHft to find.
  if (!zylfc::Record({zylfc::Kind::FileType, id, name, "", values})) return FALSE;
  if (std::unique_ptr<CZylRegistZylFileType> fileType = zylfc::MakeFileTypeObject(fileTypeClass)) {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    // Added after its hook has run, so the hook can't find its own object through GetHft.
    host.fileTypes.emplace_back(name, std::move(fileType));
  }
  return TRUE;
}

CZylRegistZylFileType* CZylDataChannelCtrl::GetHft(LPCSTR name) {
  const std::string wanted = zylfc::Text(name);
  return zylfc::FindFileType([&](const std::string& registered, const CZylRegistZylFileType&) { return registered == wanted; });
}

CZylRegistZylFileType* CZylDataChannelCtrl::GetZylRegistFileType(LPCSTR path) {
  // The types are asked in the order they were registered and the first to claim the path gets it.
  // IsFileOfType is called with the lock held and so must not call back into the host's locked
  // functions.
  return zylfc::FindFileType([path](const std::string&, const CZylRegistZylFileType& fileType) {
    return fileType.IsFileOfType(path) != FALSE;
  });
}

CZylDocument* CZylDataChannelCtrl::OpenZylRegistFile(LPCSTR path, int show, int) {
  CZylRegistZylFileType* fileType = GetZylRegistFileType(path);
  // The document is opened after the search has released the lock. Null when no registered type
  // claims the path.
  return fileType ? fileType->OpenZylDocument(path, show) : nullptr;
}

CWnd* CZylDataChannelCtrl::GetZylView(int viewId, int, int open) {
  ZylDockView* dockView = zylfc::FindDockView(viewId);
  if (!dockView) return nullptr;
  // Shows the view without making it the active one: the active id stays as it is and no view is
  // told of an activation.
  if (open) zylfc::ShowDockView(*dockView, true);
  return dockView->pView;
}

CWnd* CZylDataChannelCtrl::GetZylView(LPCSTR name, int open) {
  ZylDockView* dockView = zylfc::FindDockView(name);
  if (!dockView) return nullptr;
  if (open) zylfc::ShowDockView(*dockView, true);
  return dockView->pView;
}

CWnd* CZylDataChannelCtrl::GetZylWnd(int viewId, int, int, CRuntimeClass* viewClass) {
  CWnd* view = GetZylView(viewId);
  // A view of another class is treated as not found, so a caller that names a class can cast the
  // result to it.
  return view && (!viewClass || view->IsKindOf(viewClass)) ? view : nullptr;
}

BOOL CZylDataChannelCtrl::ActiveZylView(int viewId, int, int, int) {
  return zylfc::Activate(zylfc::FindDockView(viewId));
}

BOOL CZylDataChannelCtrl::ActiveZylView(LPCSTR name, int) { return zylfc::Activate(zylfc::FindDockView(name)); }

BOOL CZylDataChannelCtrl::ActiveZylView(CWnd* view) { return zylfc::Activate(zylfc::FindDockView(view)); }

BOOL CZylDataChannelCtrl::ShowZylView(CWnd* view, int show, int, int, int, int) {
  const ZylDockView* dockView = zylfc::FindDockView(view);
  if (!dockView) return FALSE;
  // Hiding the active view doesn't clear the active id; GetActiveZylView goes on returning it
  // until another view is activated.
  zylfc::ShowDockView(*dockView, show != 0);
  return TRUE;
}

BOOL CZylDataChannelCtrl::HideZylView(int) { return ShowZylView(GetChannelWnd(), 0); }

CWnd* CZylDataChannelCtrl::GetActiveZylView(int) {
  const ZylDockView* active = zylfc::FindDockView(zylfc::ActiveZylViewId());
  return active ? active->pView : nullptr;
}

int CZylDataChannelCtrl::GetLastOnActiveZylViewID() { return zylfc::ActiveZylViewId(); }

int CZylDataChannelCtrl::GetZylViewCount() {
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  return static_cast<int>(host.dockViews.size());
}

POSITION CZylDataChannelCtrl::GetFirstZylViewPosition() {
  // A position carries an index, not an address, and null means the end, so with no views the walk
  // is over before it starts.
  return GetZylViewCount() > 0 ? zylfc::PositionOfIndex(0) : nullptr;
}

CWnd* CZylDataChannelCtrl::GetNextZylView(POSITION& pos, int* viewId, CString* name, CString* alias, int* second) {
  if (!pos) return nullptr;
  const std::size_t index = zylfc::IndexOfPosition(pos);
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  // Checked again on each call, because the views may have been released since the position was
  // given out.
  if (index >= host.dockViews.size()) {
    pos = nullptr;
    return nullptr;
  }
  const ZylDockView& view = *std::next(host.dockViews.begin(), static_cast<std::ptrdiff_t>(index));
  // Moves on before the view is returned: with two views the first call returns index 0 and leaves
  // the position at 1, the second returns index 1 and leaves null, which ends the caller's loop.
  // The output pointers are optional, and a view without an alias gives an empty one.
  pos = index + 1 < host.dockViews.size() ? zylfc::PositionOfIndex(index + 1) : nullptr;
  if (viewId) *viewId = view.nViewID;
  if (name) *name = view.strCaption;
  if (alias) {
    const auto found = host.viewAliases.find(view.strCaption.GetString());
    *alias = found == host.viewAliases.end() ? "" : found->second.c_str();
  }
  if (second) *second = 0;
  return view.pView;
}

BOOL CZylDataChannelCtrl::SetZylViewAliasName(LPCSTR name, LPCSTR alias) {
  // Recorded before the name is checked, so a call for an unknown view shows up among the host
  // calls too.
  zylfc::RecordHostCall("SetZylViewAliasName",
                        "view \"" + zylfc::Text(name) + "\", alias \"" + zylfc::Text(alias) + "\"");
  // Also stops a null name, for which FindDockView returns null, from being used as a key below.
  if (!zylfc::FindDockView(name)) return FALSE;
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  host.viewAliases[name] = zylfc::Text(alias);
  return TRUE;
}

BOOL CZylDataChannelCtrl::GetZylViewAliasName(LPCSTR name, CString& alias) {
  if (!zylfc::FindDockView(name)) return FALSE;
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  const auto found = host.viewAliases.find(name);
  // TRUE with an empty alias means the view exists but has none; for an unknown view the result is
  // FALSE and alias is left as it was.
  alias = found == host.viewAliases.end() ? "" : found->second.c_str();
  return TRUE;
}

BOOL CZylDataChannelCtrl::GetActiveZylDocumentView(LPCSTR name, CWnd** window, DWORD* first, DWORD* second, int, int,
                                                   int) {
  const ZylDockView* view = zylfc::FindDockView(name);
  if (!view) return FALSE;
  // The view is found by name alone and need not be the active one. The first number is its window
  // handle as a 32-bit value, the second is 0; outputs passed as null are skipped.
  if (window) *window = view->pView;
  if (first) *first = HandleToUlong(view->pView->GetSafeHwnd());
  if (second) *second = 0;
  return TRUE;
}

CZylDataChannelCtrl* CZylDataChannelCtrl::GetZylDataChannelCtrl(CWnd* window) {
  return dynamic_cast<CZylDataChannelCtrl*>(window);
}

BOOL CZylDataChannelCtrl::SetRegisterInt(LPCSTR moduleName, int key, int value) {
  if (!moduleName || !*moduleName) return FALSE;
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    host.registeredInts[{moduleName, key}] = value;
  }
  // Has to stay outside the block above, as RecordHostCall takes the same lock.
  zylfc::RecordHostCall("SetRegisterInt", "module \"" + std::string(moduleName) + "\", key " + zylfc::Hex(key) +
                                              ", value " + std::to_string(value));
  return TRUE;
}

int CZylDataChannelCtrl::GetRegisterInt(LPCSTR moduleName, int key, int defaultValue) {
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  const auto found = host.registeredInts.find({zylfc::Text(moduleName), key});
  return found == host.registeredInts.end() ? defaultValue : found->second;
}

int CZylDataChannelCtrl::GetRegistryInt(LPCSTR name, int defaultValue) {
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  // Looks among the host's own values, which SetRegistryInt sets; those the modules store with
  // SetRegisterInt are kept apart and aren't found here.
  const auto found = host.registryInts.find(zylfc::Text(name));
  return found == host.registryInts.end() ? defaultValue : found->second;
}

int CZylDataChannelCtrl::GetRegistryString(int id, LPSTR buffer, int size) {
  if (!buffer || size < 1) return 0;
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  // Clearing the buffer first ends a shorter text with NULs. A text as long as the buffer or
  // longer fills it without one, so callers go by the returned length: "abcdef" with size 4 gives
  // "abcd" and 4, with size 8 it gives all six characters, two NULs and 6. An unknown id and an
  // empty text both give 0.
  std::fill_n(buffer, size, '\0');
  const auto found = host.registryStrings.find(id);
  if (found == host.registryStrings.end()) return 0;
  const auto length = std::min(found->second.size(), static_cast<std::size_t>(size));
  std::copy_n(found->second.data(), length, buffer);
  return static_cast<int>(length);
}

void zylfc::SetRegistryString(int id, std::string_view text) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  std::string& kept = host.registryStrings[id];
  // The old bytes are cleared first: a longer text may move to new memory and free the old, and a
  // shorter one would leave the old tail behind.
  explicit_bzero(kept.data(), kept.size());
  kept.assign(text);
}

void zylfc::SetRegistryInt(std::string_view name, int value) {
  HostState& host = TheHost();
  std::lock_guard lock(host.mutex);
  host.registryInts[std::string(name)] = value;
}

int CZylDataChannelCtrl::IsWindowsNT2000XP() {
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  return host.windowsNT2000XP;
}

CString CZylDataChannelCtrl::GetHostProgramPath() {
  {
    zylfc::HostState& host = zylfc::TheHost();
    std::lock_guard lock(host.mutex);
    if (!host.hostProgramPath.empty()) return host.hostProgramPath.c_str();
  }
  // Used when no path has been set; a client home of "C:\Zyl" would give "C:\Zyl\bin\ZylQor.exe".
  // The temporary string lives until the CString has been built from it. The lookup runs after the
  // lock is released.
  return (std::string(GetZylQorSystemInformation(zylfc::kSystemInfoClientHome)) + "\\bin\\ZylQor.exe").c_str();
}

// Makes the frame if there is none yet, so asking for it can create a window; null only when that
// fails.
CWnd* CZylDataChannelCtrl::GetZylMainWnd() { return zylfc::DockContainer(); }

BOOL CZylDataChannelCtrl::TranslateFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, int, int) {
  CWnd* frame = GetZylMainWnd();
  if (!frame) return FALSE;
  // The message goes straight to the frame's PreTranslateMessage and is never queued, so its time
  // and point are left at zero. TRUE means a hot key or accelerator took it.
  MSG msg{frame->GetSafeHwnd(), message, wParam, lParam, 0, {}};
  return frame->PreTranslateMessage(&msg);
}

BOOL CZylDataChannelCtrl::RegisterAccelerator(UINT key, UINT flags, UINT code, int, int, LPCSTR text1, LPCSTR text2,
                                              int flag) {
  zylfc::HostState& host = zylfc::TheHost();
  std::lock_guard lock(host.mutex);
  // Only the same owner with the same key and flags counts as taken. Another owner may register
  // the same combination, and one owner may use a key again with different flags. The check and
  // the insertion share one lock, so a repeated call can't slip in between.
  const bool taken = std::ranges::any_of(host.accelerators, [&](const zylfc::ZylAccelerator& accelerator) {
    return accelerator.owner == this && accelerator.key == key && accelerator.flags == flags;
  });
  if (taken) return FALSE;
  host.accelerators.push_back({this, key, flags, code, zylfc::Text(text1), zylfc::Text(text2), flag});
  return TRUE;
}
