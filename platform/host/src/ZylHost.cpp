/*
 * Runs the life of the workbench's modules: it opens their libraries, calls their entry functions,
 * makes objects for the classes they register, and leads those objects through start, user
 * document and release. A library passes from OpenLibrary through Bind into m_modules, and its
 * objects go into m_objects in the order they are made. Objects added once m_started is set are
 * started at once. Shutdown closes the document first, then deletes the objects, then drops the
 * libraries, because the objects' code lives in those libraries.
 */
#include "host/ZylHost.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <type_traits>

#include "ModuleLibrary.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/shell.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylMainMenuBar.h"
#include "zylfc/ZylModule.h"
#include "zylfc/ZylResource.h"

namespace zylhost {
namespace {

constexpr std::string_view kLibraryPrefix = "lib";
constexpr std::string_view kLibrarySuffix = ".so";
// What the user of a second copy of the workbench is told when his folder is held by the first.
constexpr char kUserFolderHeldCaption[] = "登录";
constexpr char kUserFolderHeldText[] = "该用户已在本机登录工作台，不能同时再次登录！";

// A snapshot of the registry. It is taken before a module's code runs and compared afterwards,
// which shows the names that code added.
std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources()) names.push_back(entry.name);
  return names;
}

// Walks a copied list of names, so unregistering inside the loop doesn't disturb it.
void UnregisterAllBut(const std::vector<std::string>& known) {
  for (const std::string& name : RegisteredNames())
    if (std::ranges::find(known, name) == known.end()) zylfc::UnregisterResource(name);
}

// The size test is strict: "lib.so" has 6 characters, not more than 3 + 3, and is turned away, so
// an accepted name has at least one character between prefix and suffix.
bool IsModuleLibraryName(const std::string& fileName) {
  return fileName.size() > kLibraryPrefix.size() + kLibrarySuffix.size() && fileName.starts_with(kLibraryPrefix) &&
         fileName.ends_with(kLibrarySuffix);
}

// "libMurmelo.so" -> "Murmelo", as GBK text.
std::string ModuleNameOfFile(const std::filesystem::path& library) {
  const std::string fileName = library.filename().string();
  // "libMurmelo.so" has 13 characters, so this takes 13 - 3 - 3 = 7 of them from position 3.
  return win::Utf8ToGbk(
      fileName.substr(kLibraryPrefix.size(), fileName.size() - kLibraryPrefix.size() - kLibrarySuffix.size()));
}

std::string FileLabel(const std::filesystem::path& library) { return win::Utf8ToGbk(library.filename().string()); }

// The cast shows a negative answer as its bit pattern: -1 becomes 0xFFFFFFFF. That is 10
// characters and the terminator, which fit into the 16.
std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// A module may leave a view class unset, so null gets a text of its own for the log.
std::string ClassName(const CRuntimeClass* runtimeClass) {
  return runtimeClass ? runtimeClass->m_lpszClassName : "none";
}

// "open \"explorer\" with \"http://...\"": the program and its one argument as the module gave them.
std::string ShellRequestText(const win::ShellRequest& request) {
  std::string text = request.verb + " \"" + request.target + "\"";
  if (!request.parameters.empty()) text += " with \"" + request.parameters + "\"";
  return text + " (recorded, not run)";
}

}  // namespace

// What the host keeps of one bound library. The release function and the view classes come out of
// that library, so they may be used only while it is held here.
struct ZylHost::Module {
  std::filesystem::path path;
  std::unique_ptr<ModuleLibrary> library;
  std::string name;
  // Stays null for an extension library, which is bound without entry functions.
  ReleaseResourceFunction release = nullptr;
  bool initialised = false;  // an Initilize entry function ran, so ReleaseResource_DLL is due
  // The workbench's view classes InitilizeStartPage_DLL handed back, made into views once the objects run.
  CRuntimeClass* startViewClass = nullptr;
  CRuntimeClass* studioViewClass = nullptr;
  // A plug-in's own start page (it exports both initialisers): its view class and product text.
  CRuntimeClass* pageViewClass = nullptr;
  std::string pageName;
  // Set at the first call of MakeWorkbenchViews, whether or not the views could be made.
  bool workbenchViewsMade = false;
};

// A library that is opened but not yet bound. Keeping the two steps apart lets LoadModuleFolder
// look at the exports of a whole folder before it runs the first entry function.
struct ZylHost::OpenedLibrary {
  std::filesystem::path path;
  std::unique_ptr<ModuleLibrary> library;  // null when it can't be loaded
  std::string loaderError;

  // A plug-in that exports both initialisers is not a start module, and neither is a library that
  // failed to load.
  bool IsStartModule() const {
    return library && library->Symbol("InitilizeStartPage_DLL") && !library->Symbol("InitilizeResource_DLL");
  }
};

// The host owns the object; the registry is given just a plain pointer to it. The name is kept
// because the registration is withdrawn by name before the object is deleted.
struct ZylHost::ResourceObject {
  std::string name;
  std::unique_ptr<CZylResource> object;
};

// The listeners capture this, so they must not outlive the host; the destructor clears each of
// them.
ZylHost::ZylHost() {
  zylfc::SetNoticeListener([this](const zylfc::HostNotice& notice) {
    m_log.Add(HostEvent::Kind::Notice, notice.kind == zylfc::HostNotice::Kind::Tray ? "tray" : "system message",
              notice.text);
  });
  zylfc::SetSystemMessageListener([this](const std::string& name, const std::string& event) {
    m_log.Add(HostEvent::Kind::SystemMessage, name, event);
  });
  zylfc::SetFileOpenListener([this](const zylfc::FileOpenRequest& request) {
    m_log.Add(HostEvent::Kind::Request, "OpenZylFile",
              "path \"" + request.path + "\", title \"" + request.title + "\" (recorded, not opened)");
  });
  win::SetShellListener([this](const win::ShellRequest& request) {
    m_log.Add(HostEvent::Kind::Request, "ShellExecute", ShellRequestText(request));
  });
  zylfc::SetHostCallListener([this](const zylfc::HostCall& call) {
    m_log.Add(HostEvent::Kind::Request, call.name, call.arguments + std::string(kRecordedHostCallNote));
  });
}

ZylHost::~ZylHost() {
  // Comes before the listeners are cleared, so that notices and requests raised by modules during
  // shutdown still reach the log.
  Shutdown();
  zylfc::SetNoticeListener(nullptr);
  zylfc::SetSystemMessageListener(nullptr);
  zylfc::SetFileOpenListener(nullptr);
  win::SetShellListener(nullptr);
  zylfc::SetHostCallListener(nullptr);
}

// Returns how many libraries were bound, which can be fewer than were found. A folder that can't
// be read gives 0 and a log line.
int ZylHost::LoadModuleFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> libraries;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (IsModuleLibraryName(entry.path().filename().string()) && !ModuleLibrary::IsLoaded(entry.path()))
      libraries.push_back(entry.path());
  if (error) {
    m_log.Add(HostEvent::Kind::Session, win::Utf8ToGbk(folder.string()), "module folder can't be read");
    return 0;
  }
  // The order in which a directory lists its entries is unspecified; sorting makes modules bind,
  // and so register, in the same order each time.
  std::ranges::sort(libraries);
  if (libraries.empty()) m_log.Add(HostEvent::Kind::Session, win::Utf8ToGbk(folder.string()), "no module libraries");
  std::vector<OpenedLibrary> opened;
  for (const std::filesystem::path& path : libraries) opened.push_back(OpenLibrary(path));
  // The workbench start module is bound first: its entry functions brand the workbench and register the
  // analysis modules the others may ask for.
  std::ranges::stable_partition(opened, &OpenedLibrary::IsStartModule);
  // The binding happens inside the count: Bind runs once for each library and returns true for
  // those to be counted.
  return static_cast<int>(std::ranges::count_if(opened, [this](OpenedLibrary& library) { return Bind(library); }));
}

bool ZylHost::LoadModule(const std::filesystem::path& libraryPath) {
  OpenedLibrary library = OpenLibrary(libraryPath);
  return Bind(library);
}

ZylHost::OpenedLibrary ZylHost::OpenLibrary(const std::filesystem::path& path) {
  OpenedLibrary opened{path, nullptr, ""};
  // A failure isn't reported here. It travels in loaderError to Bind, which logs the refusal.
  opened.library = ModuleLibrary::Open(path, opened.loaderError);
  return opened;
}

// Takes the library out of opened and either keeps it in m_modules or undoes what its entry
// functions did. On failure the local module goes out of scope on return, and the library with it.
bool ZylHost::Bind(OpenedLibrary& opened) {
  const std::filesystem::path& libraryPath = opened.path;
  if (!opened.library) {
    Refuse(libraryPath, "can't be loaded: " + win::Utf8ToGbk(opened.loaderError));
    return false;
  }
  auto module = std::make_unique<Module>();
  module->path = libraryPath;
  module->library = std::move(opened.library);
  // Taken before the module's code runs, so that a failed binding can withdraw exactly the names
  // added since.
  const std::vector<std::string> known = RegisteredNames();
  bool bound = false;
  // GetResourceName_DLL decides first: a library that also exports ZylExtensionResourceClass is
  // still bound through its entry functions.
  if (module->library->Symbol("GetResourceName_DLL"))
    bound = BindEntryFunctions(*module);
  else if (module->library->Symbol("ZylExtensionResourceClass"))
    bound = BindExtension(*module);
  else
    Refuse(libraryPath, "not a module library: exports neither GetResourceName_DLL nor ZylExtensionResourceClass");
  // The ways to fail all come before an object is made from the module's classes, so there are no
  // objects to delete here. The names are withdrawn while the library is still held, and
  // ReleaseResource_DLL is called only if an initialiser ran.
  if (!bound) {
    UnregisterAllBut(known);
    if (module->initialised && module->release) module->release();
    return false;
  }
  m_log.Add(HostEvent::Kind::Loaded, FileLabel(libraryPath), "module \"" + module->name + "\"");
  m_modules.push_back(std::move(module));
  // Start has already gone through the modules by then, so one that is bound later gets its views
  // here.
  if (m_started) MakeWorkbenchViews(*m_modules.back());
  return true;
}

bool ZylHost::BindEntryFunctions(Module& module) {
  const ModuleLibrary& library = *module.library;
  const auto getName = library.EntryFunction<GetResourceNameFunction>("GetResourceName_DLL");
  // Fetched before the initialisers run, because Bind needs it to clean up when one of them fails.
  module.release = library.EntryFunction<ReleaseResourceFunction>("ReleaseResource_DLL");
  if (!library.Symbol("InitilizeResource_DLL") && !library.Symbol("InitilizeStartPage_DLL")) {
    Refuse(module.path, "exports neither InitilizeResource_DLL nor InitilizeStartPage_DLL");
    return false;
  }
  char name[ZYL_MODULE_NAME_BUFFER_SIZE] = {};
  int flag = 0;
  const int check = getName(name, 0, &flag);
  // The name buffer is read only after the check value is right; another answer refuses the module
  // before its initialisers are called.
  if (check != ZYL_MODULE_CHECK_VALUE) {
    Refuse(module.path, "GetResourceName_DLL answered the check value " + Hex(check));
    return false;
  }
  module.name = win::FieldText(name);
  if (module.name.empty()) {
    Refuse(module.path, "GetResourceName_DLL gave no name");
    return false;
  }
  return RunInitialisers(module);
}

// InitilizeResource_DLL, then InitilizeStartPage_DLL (the workbench start module has only this one; a plug-in
// with both gets its own start page); then StartPageLoadResource_DLL.  Objects are made after each step, as
// the next step may already call them.
bool ZylHost::RunInitialisers(Module& module) {
  const ModuleLibrary& library = *module.library;
  const HINSTANCE instance = library.Instance();
  std::vector<std::string> known = RegisteredNames();
  HICON icon = nullptr;
  // Begins as the accepted value, so that a module without InitilizeResource_DLL still goes on to
  // its start page. If InitilizeResource_DLL answers something else, the start page call is
  // skipped.
  int check = ZYL_MODULE_CHECK_VALUE;
  // Set before the calls, not after them: an initialiser that fails halfway is still followed by
  // ReleaseResource_DLL.
  module.initialised = true;
  const auto initResource = library.EntryFunction<InitilizeResourceFunction>("InitilizeResource_DLL");
  if (initResource) check = initResource(instance, &icon);
  const auto initStartPage = library.EntryFunction<InitilizeStartPageFunction>("InitilizeStartPage_DLL");
  if (initStartPage && check == ZYL_MODULE_CHECK_VALUE) {
    void* bitmap = nullptr;
    char productText[ZYL_PRODUCT_TEXT_BUFFER_SIZE] = {};
    CRuntimeClass* startView = nullptr;
    CRuntimeClass* studioView = nullptr;
    check = initStartPage(instance, &icon, &bitmap, productText, &startView, &studioView, nullptr);
    // The same out parameters are kept in different places. With InitilizeResource_DLL present,
    // the start view is the plug-in's own page and the studio view is merely logged; without it,
    // both become the workbench's views.
    if (initResource) {
      module.pageViewClass = startView;
      module.pageName = win::FieldText(productText);
    } else {
      module.startViewClass = startView;
      module.studioViewClass = studioView;
    }
    m_log.Add(HostEvent::Kind::Session, module.name,
              "start page \"" + win::FieldText(productText) + "\", start view " + ClassName(startView) +
                  ", studio view " + ClassName(studioView));
  }
  if (check != ZYL_MODULE_CHECK_VALUE) {
    Refuse(module.path, "its initialisation answered the check value " + Hex(check));
    return false;
  }
  CreateObjectsForNewRegistrations(known, &module);
  if (const auto loadStartPage = library.EntryFunction<StartPageLoadResourceFunction>("StartPageLoadResource_DLL")) {
    // A new snapshot, so that the second pass looks just at what StartPageLoadResource_DLL
    // registers.
    known = RegisteredNames();
    loadStartPage();
    CreateObjectsForNewRegistrations(known, &module);
  }
  return true;
}

bool ZylHost::BindExtension(Module& module) {
  // The exported symbol is a variable that holds the class pointer, so its address is read through
  // once to get the class.
  CRuntimeClass* runtimeClass = *static_cast<CRuntimeClass**>(module.library->Symbol("ZylExtensionResourceClass"));
  module.name = ModuleNameOfFile(module.path);
  const std::vector<std::string> known = RegisteredNames();
  // The module's name serves as both resource name and caption, since an extension library is
  // asked for neither.
  if (!CZylDataChannelCtrl::RegistZylExtResource(m_nextExtensionId, module.name.c_str(), module.name.c_str(),
                                                 runtimeClass)) {
    Refuse(module.path,
           "its resource class " + ClassName(runtimeClass) + " can't be registered as \"" + module.name + "\"");
    return false;
  }
  // Moves on only after a successful registration, so a refused extension uses up no id.
  ++m_nextExtensionId;
  CreateObjectsForNewRegistrations(known, &module);
  return true;
}

// Takes over the object in either case: it is destroyed on return when the registration is
// refused. The null test comes first because the registration asks the object for its class.
bool ZylHost::AddHostResource(int id, std::string_view name, std::string_view caption,
                              std::unique_ptr<CZylResource> object) {
  const std::string nameText(name);
  if (!object || !CZylDataChannelCtrl::RegistZylExtResource(id, nameText.c_str(), std::string(caption).c_str(),
                                                            object->GetRuntimeClass())) {
    m_log.Add(HostEvent::Kind::Refused, nameText, "host resource can't be registered");
    return false;
  }
  // The registry gets the address before ownership moves into m_objects; moving a unique_ptr
  // doesn't move the object, so the address stays good.
  zylfc::AttachResourceObject(nameText, object.get());
  m_log.Add(HostEvent::Kind::Registered, nameText, "host resource, id " + std::to_string(id));
  m_objects.push_back({nameText, std::move(object)});
  if (m_started) StartObject(m_objects.back());
  return true;
}

// Makes one object for each name that is neither in known nor already has an object. The second
// test leaves alone resources that came with an object, as those of AddHostResource do.
void ZylHost::CreateObjectsForNewRegistrations(const std::vector<std::string>& known, Module* module) {
  for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources()) {
    if (entry.object || std::ranges::find(known, entry.name) != known.end()) continue;
    CObject* created = entry.runtimeClass->CreateObject();
    if (!created) {
      m_log.Add(HostEvent::Kind::Refused, entry.name, "class " + ClassName(entry.runtimeClass) + " can't be created");
      // A name without an object behind it is withdrawn, and the loop goes on with the remaining
      // registrations.
      zylfc::UnregisterResource(entry.name);
      continue;
    }
    // The cast is unchecked: a registered class must derive from CZylResource.
    std::unique_ptr<CZylResource> object(static_cast<CZylResource*>(created));
    zylfc::AttachResourceObject(entry.name, object.get());
    m_log.Add(HostEvent::Kind::Registered, entry.name,
              "id " + std::to_string(entry.id) + ", \"" + entry.caption + "\", class " + ClassName(entry.runtimeClass) +
                  (module ? ", from " + FileLabel(module->path) : ""));
    m_objects.push_back({entry.name, std::move(object)});
    if (m_started) StartObject(m_objects.back());
  }
}

// Runs one step on the objects in the order they were made. The operation's return type decides at
// compile time what is logged: a void step gives its name alone, another gives its name and
// result, such as "OnCreate -> 1".
template <class Operation>
void ZylHost::CallEach(std::string_view step, Operation operation) {
  for (ResourceObject& resource : m_objects) {
    if constexpr (std::is_void_v<std::invoke_result_t<Operation, CZylResource&>>) {
      operation(*resource.object);
      m_log.Add(HostEvent::Kind::Lifecycle, resource.name, step);
    } else {
      NoteResult(resource.name, step, operation(*resource.object));
    }
  }
}

// Results are recorded and not judged: whatever an object answers, the step goes on to the next
// one.
void ZylHost::NoteResult(const std::string& name, std::string_view step, int result) {
  m_log.Add(HostEvent::Kind::Lifecycle, name, std::string(step) + " -> " + std::to_string(result));
}

// For objects that join after Start. They get both calls back to back, whereas in Start every
// object has had OnCreate before the first gets OnInitResource.
void ZylHost::StartObject(ResourceObject& resource) {
  NoteResult(resource.name, "OnCreate", resource.object->OnCreate());
  NoteResult(resource.name, "OnInitResource", resource.object->OnInitResource());
}

namespace {

// The main frame's menu bar, filled by the studio view as the workbench stands now.
void BuildMenuBar(HostLog& log) {
  if (!zylfc::BuildMainMenuBar()) return;
  std::string captions;
  for (const std::string& caption : zylfc::MainMenuCaptions()) captions += (captions.empty() ? "" : " ") + caption;
  log.Add(HostEvent::Kind::Session, "menu bar", captions);
}

// The workbench's studio view, once the start module's views are made; null without one.
CZylAppStudioView* StudioView() {
  // The cast also gives null when the view under this id is of another class, so callers must test
  // the result.
  return dynamic_cast<CZylAppStudioView*>(CZylDataChannelCtrl::GetZylView(zylfc::kStudioViewId));
}

}  // namespace

void ZylHost::Start() {
  // Makes repeated calls harmless; OpenUserDocument relies on this and calls Start each time.
  if (m_started) return;
  m_started = true;
  CallEach("OnCreate", [](CZylResource& r) { return r.OnCreate(); });
  CallEach("OnInitResource", [](CZylResource& r) { return r.OnInitResource(); });
  for (const auto& module : m_modules) MakeWorkbenchViews(*module);
  // Comes last because the studio view, which fills the menu bar, may not exist until the modules'
  // views are made.
  BuildMenuBar(m_log);
}

// The start view and the studio view from the classes the start module handed back, once; a plug-in's own
// start page becomes a host view under the further id its start-page call registered its name with.
void ZylHost::MakeWorkbenchViews(Module& module) {
  if (module.workbenchViewsMade) return;
  // Set before the work, so a view that is refused is logged once and not tried again.
  module.workbenchViewsMade = true;
  if (module.pageViewClass) MakeStartPageView(module);
  const struct {
    CRuntimeClass* viewClass;
    int id;
    const char* name;
  } views[] = {{module.startViewClass, zylfc::kStartViewId, zylfc::kStartViewName},
               {module.studioViewClass, zylfc::kStudioViewId, zylfc::kStudioViewName}};
  for (const auto& view : views) {
    // A module that handed back no such class has null here, and the row is passed over without a
    // log line.
    if (!view.viewClass) continue;
    const std::string what = "view " + std::to_string(view.id) + " \"" + view.name + "\", class " +
                             ClassName(view.viewClass);
    if (zylfc::AddHostView(view.id, view.name, view.viewClass, module.name))
      m_log.Add(HostEvent::Kind::Registered, module.name, what);
    else
      m_log.Add(HostEvent::Kind::Refused, module.name, what + " can't be made");
  }
}

void ZylHost::MakeStartPageView(const Module& module) {
  const std::vector<zylfc::RegisteredResource> registered = zylfc::RegisteredResources();
  // The page's id hangs on the resource registered under the module's own name; without that
  // entry, or without a further id on it, the page is refused.
  const auto entry = std::ranges::find(registered, module.name, &zylfc::RegisteredResource::name);
  const std::string what = "start page view \"" + module.pageName + "\", class " + ClassName(module.pageViewClass);
  if (entry == registered.end() || entry->furtherIds.empty()) {
    m_log.Add(HostEvent::Kind::Refused, module.name, what + ": no id of its own");
    return;
  }
  // The id added last is the one used: with further ids 7 and 9, the page gets 9.
  const int id = entry->furtherIds.back();
  if (zylfc::AddHostView(id, module.pageName.c_str(), module.pageViewClass, module.name))
    m_log.Add(HostEvent::Kind::Registered, module.name, what + ", id " + std::to_string(id));
  else
    m_log.Add(HostEvent::Kind::Refused, module.name, what + " can't be made");
}

// Starts the objects if needed and closes the previous user's document before the folders change.
// A refusal therefore leaves no document open. loginAnswer may be null: the own user is then not
// set here, and the modules and the studio view are handed the null.
bool ZylHost::OpenUserDocument(CQorNode* loginAnswer, std::string_view route, std::string_view userId) {
  Start();
  CloseUserDocument();
  if (!zylfc::SetUserFolders(route, userId)) {
    m_log.Add(HostEvent::Kind::Refused, "login", "route or user id doesn't name a folder of its own");
    return false;
  }
  // Needs the folders set just above, as the lock file lies in the user's folder. When the lock is
  // refused, the folders are cleared again.
  if (!LockUserFolder()) {
    zylfc::ClearUserFolders();
    return false;
  }
  if (loginAnswer) zylfc::SetOwnUser(zylfc::OwnUserOfLoginAnswer(*loginAnswer));
  zylfc::BeginUserSession();
  std::error_code ignored;  // a folder that can't be made shows when the modules use it
  std::filesystem::create_directories(
      win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)), ignored);
  m_log.Add(HostEvent::Kind::Session, "login",
            "user document " + std::string(CZylDataChannelCtrl::GetUserDocumentPath()));
  // Three separate passes: every object has the server data before the first opens its document,
  // and every object has opened before the first OnAfterOpenUserDocument. The views follow, with
  // the studio view last.
  CallEach("OnZylQorServerSet", [loginAnswer](CZylResource& r) { r.OnZylQorServerSet(loginAnswer, 0); });
  CallEach("OnOpenUserDocument", [](CZylResource& r) { return r.OnOpenUserDocument(); });
  CallEach("OnAfterOpenUserDocument", [](CZylResource& r) { return r.OnAfterOpenUserDocument(); });
  zylfc::OpenUserDocumentInViews();
  if (CZylAppStudioView* studio = StudioView()) {
    NoteResult(zylfc::kStudioViewName, "OnOpenUserDocument", studio->OnOpenUserDocument(0, 0));
    NoteResult(zylfc::kStudioViewName, "DrawMenuBarButtons", studio->DrawMenuBarButtons(loginAnswer, 0));
  }
  // Set after the hooks have run; until then CloseUserDocument does nothing.
  m_documentOpen = true;
  BuildMenuBar(m_log);  // the workbench registers its menus at document open
  return true;
}

// False when another copy of the workbench has the user logged in.
bool ZylHost::LockUserFolder() {
  const std::string folder = win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath());
  std::error_code ignored;  // a folder that can't be made is not locked, and shows when the modules use it
  std::filesystem::create_directories(folder, ignored);
  // Only a lock held by another copy refuses the login. A folder that can't be locked at all lets
  // the user in and leaves a line in the log.
  switch (m_userFolderLock.Take(folder)) {
    case UserFolderLock::Outcome::Locked: return true;
    case UserFolderLock::Outcome::HeldByAnother:
      m_log.Add(HostEvent::Kind::Refused, "login", "the user is already working on this machine");
      MessageBoxA(nullptr, kUserFolderHeldText, kUserFolderHeldCaption, MB_OK | MB_ICONWARNING);
      return false;
    case UserFolderLock::Outcome::Unlocked: break;
  }
  m_log.Add(HostEvent::Kind::Session, "login",
            "the user's folder can't be locked: a second copy of the workbench for this user is not kept out");
  return true;
}

void ZylHost::CloseUserDocument() {
  // Both OpenUserDocument and Shutdown call this without knowing whether a document is open.
  if (!m_documentOpen) return;
  zylfc::CloseUserDocumentInViews();
  CallEach("OnBeforeCloseUserDocument", [](CZylResource& r) { return r.OnBeforeCloseUserDocument(); });
  CallEach("OnCloseUserDocument", [](CZylResource& r) { return r.OnCloseUserDocument(); });
  if (CZylAppStudioView* studio = StudioView()) {
    NoteResult(zylfc::kStudioViewName, "OnCloseUserDocument",
               studio->OnCloseUserDocument(CZylDataChannelCtrl::GetUserDocumentPath(),
                                           CZylDataChannelCtrl::GetUserDocumentName()));
  }
  // What waits for the user (a contact's line, new mail) and the tip over his contact name his contacts and
  // mail: none of it is the next user's, nor is what a module raises for him from now on.
  zylfc::EndUserSession();
  m_userFolderLock.Release();  // every save of the user's files is done
  // Has to follow the close hooks, since the studio view is handed the user's document path there.
  zylfc::ClearUserFolders();
  m_documentOpen = false;
}

// The destructor calls this too, so it may run a second time. The document, the start flag and
// both lists are then already cleared, and their steps find nothing to do.
void ZylHost::Shutdown() {
  // The user's work is saved while the user and the user's folders are still there: the open documents first
  // (a mail being written becomes the writer's draft), then the modules' own log-off hooks.
  if (m_documentOpen) zylfc::CloseAllDocuments();
  CloseUserDocument();
  // Objects that were never started get no OnReleaseResource; they are simply deleted below.
  if (m_started) CallEach("OnReleaseResource", [](CZylResource& r) { return r.OnReleaseResource(); });
  m_started = false;
  zylfc::ReleaseMainMenuBar();
  zylfc::ReleaseHostRegistrations();
  // Deletes from the last object made to the first. The name is unregistered before the object
  // goes, so that a lookup during its destructor doesn't find it, and the entry stays until its
  // name has been logged.
  while (!m_objects.empty()) {
    ResourceObject& last = m_objects.back();
    zylfc::UnregisterResource(last.name);
    last.object.reset();
    m_log.Add(HostEvent::Kind::Lifecycle, last.name, "deleted");
    m_objects.pop_back();
  }
  // After the loop above, because the deleted objects' destructors may be code in these libraries.
  UnloadModules();
}

void ZylHost::UnloadModules() {
  while (!m_modules.empty()) {
    Module& last = *m_modules.back();
    // No test of initialised is needed: a module in this list that has a release function got
    // there through its initialisers.
    if (last.release) NoteResult(last.name, "ReleaseResource_DLL", last.release());
    // Copied first, because last refers to the module that pop_back destroys.
    const std::string label = FileLabel(last.path);
    m_modules.pop_back();
    m_log.Add(HostEvent::Kind::Unloaded, label, "unloaded");
  }
}

int ZylHost::ProcessSystemMessage(LPCSTR name, int number, LPCSTR text, int flags, HICON icon, WPARAM wParam,
                                  LPARAM lParam) {
  const zylfc::SystemMessageAnswer answer =
      zylfc::DeliverSystemMessage(flags, name, number, text, icon, wParam, lParam);
  // An answer of 0 means that no handler took the message. The name may be null, and is then
  // logged as empty text.
  if (answer.answer)
    m_log.Add(HostEvent::Kind::SystemMessage, answer.handler,
              std::string(name ? name : "") + " handled -> " + std::to_string(answer.answer));
  else
    m_log.Add(HostEvent::Kind::SystemMessage, name ? name : "", "not handled");
  return answer.answer;
}

void ZylHost::ReleaseSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam) {
  zylfc::DeliverSystemMessageRelease(name, number, text, icon, wParam, lParam);
  m_log.Add(HostEvent::Kind::SystemMessage, name ? name : "", "released");
}

// Only writes the log line; undoing the binding and returning false is left to the callers.
void ZylHost::Refuse(const std::filesystem::path& library, std::string_view reason) {
  m_log.Add(HostEvent::Kind::Refused, FileLabel(library), reason);
}

std::vector<std::string> ZylHost::ResourceNames() const {
  std::vector<std::string> names;
  for (const ResourceObject& resource : m_objects) names.push_back(resource.name);
  return names;
}

std::size_t ZylHost::ModuleCount() const { return m_modules.size(); }

// Returns the start picture, if written, plus the counts the modules report: one start picture and
// a module answering 3 give 4.
int ZylHost::WriteSessionPictures(const std::filesystem::path& folder) {
  int written = 0;
  if (zylfc::StartPictureArguments() && zylfc::WriteStartPicture((folder / kStartPictureFile).string())) {
    m_log.Add(HostEvent::Kind::Session, "start picture", std::string(kStartPictureFile) + " in " + folder.string());
    ++written;
  }
  for (const auto& module : m_modules) {
    // An optional export; modules without it are passed over without a log line.
    auto write = module->library->EntryFunction<WriteSessionPicturesFunction>("ZylWriteSessionPictures");
    if (!write) continue;
    const int pictures = write(folder.c_str());
    m_log.Add(HostEvent::Kind::Session, module->name, std::to_string(pictures) + " picture(s) in " + folder.string());
    written += pictures;
  }
  return written;
}

// Gives the same seed to each module that exports the function and skips the others. Modules
// loaded later are not seeded by this call.
void ZylHost::SeedSessionRandom(unsigned seed) {
  for (const auto& module : m_modules) {
    auto seedRandom = module->library->EntryFunction<SeedSessionRandomFunction>("ZylSeedSessionRandom");
    if (!seedRandom) continue;
    seedRandom(seed);
    m_log.Add(HostEvent::Kind::Session, module->name, "session generators seeded with " + std::to_string(seed));
  }
}

}  // namespace zylhost
