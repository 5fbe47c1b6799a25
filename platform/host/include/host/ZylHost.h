// The host program: loads module libraries, binds them (zylfc/ZylModule.h), makes one resource object per
// registered resource class and drives the objects through the host's lifecycle:
//
//   LoadModuleFolder / LoadModule    entry functions, registrations, objects created
//   Start                            OnCreate, then OnInitResource, of every object
//   OpenUserDocument                 the user's folders; OnZylQorServerSet with the login answer,
//                                    OnOpenUserDocument, OnAfterOpenUserDocument; then the dock views'
//                                    OnOpenUserDocument (zylfc::OpenUserDocumentInViews)
//   ... the session: ProcessSystemMessage / ReleaseSystemMessage, resource-data calls
//   CloseUserDocument                the dock views' OnCloseZylView, then OnBeforeCloseUserDocument,
//                                    OnCloseUserDocument
//   Shutdown (or the destructor)     with a user's document open: the documents of the file types closed
//                                    (each saved first when modified, zylfc::CloseAllDocuments), then
//                                    CloseUserDocument, all while the user's folders exist; then
//                                    OnReleaseResource, waiting system messages released, the windows
//                                    made for registrations destroyed and the registrations forgotten
//                                    (zylfc/HostRegistrations.h), objects deleted (last made first),
//                                    ReleaseResource_DLL, libraries unloaded (last loaded first)
//
// Each step calls the objects in the order they were made.  Modules loaded after Start are started as
// they come.  A library that can't be bound is refused with its reason in the log and loading goes on.
//
// An extension module (one that exports ZylExtensionResourceClass instead of entry functions) is registered
// under its file name without "lib" and ".so", with an id from kExtensionModuleFirstId on.
//
// The workbench start module (one that exports InitilizeStartPage_DLL and no InitilizeResource_DLL) is bound
// before the other modules of a folder.  The two view classes it hands back become the start view and the studio view
// (zylfc::AddHostView, ids zylfc::kStartViewId and kStudioViewId) once the resource objects are started; the
// host owns them and destroys them at Shutdown with the other views.  A plug-in that exports both
// InitilizeResource_DLL and InitilizeStartPage_DLL is no start module: the host calls both, in that order, and
// its start view becomes a host view named by its product text under the further id that its start-page call
// registered its name with (zylfc/ResourceRegistry.h).
//
// The host runs on one thread, the user-interface thread of the modules.  There is one host in a process: it
// hears every notice the modules show (zylfc/SystemInformation.h) and notes it in its log.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostLog.h"
#include "host/UserFolderLock.h"
#include "win/types.h"

class CQorNode;
class CZylResource;

namespace zylhost {

constexpr int kExtensionModuleFirstId = 90000;
// What the log adds to a host call that the host only records (a Request event named after the call).
inline constexpr std::string_view kRecordedHostCallNote = " (recorded, not carried out)";
// The start picture's file among the session pictures.
inline constexpr char kStartPictureFile[] = "start-picture.png";

class ZylHost {
 public:
  ZylHost();
  ~ZylHost();
  ZylHost(const ZylHost&) = delete;
  ZylHost& operator=(const ZylHost&) = delete;

  // Loads every "lib*.so" in folder, but those the process has loaded already (the host's own libraries):
  // the start module (it exports InitilizeStartPage_DLL alone) first, then the others in name order; returns
  // how many were loaded.  A missing folder loads none and says so in the log.
  int LoadModuleFolder(const std::filesystem::path& folder);
  bool LoadModule(const std::filesystem::path& library);
  // Registers one of the host's own resources with its object, which the host then owns and drives like
  // the modules' objects.  False (object deleted) when the registration is refused.
  bool AddHostResource(int id, std::string_view name, std::string_view caption, std::unique_ptr<CZylResource> object);

  void Start();
  // False, with nothing called, when route or user id would not name a folder inside the users' folder, or
  // when another copy of the workbench on this machine has the user logged in (UserFolderLock).
  bool OpenUserDocument(CQorNode* loginAnswer, std::string_view route, std::string_view userId);
  void CloseUserDocument();
  void Shutdown();

  // A named system message for the object that registered its name (CZylResource::RegistSystemMessage), or,
  // when none did, for every object until one answers non-zero; returns that answer or 0.
  int ProcessSystemMessage(LPCSTR name, int number, LPCSTR text, int flags = 1, HICON icon = nullptr, WPARAM wParam = 0,
                           LPARAM lParam = 0);
  // The message is gone: the registering object, or every object, hears it.
  void ReleaseSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon = nullptr, WPARAM wParam = 0,
                            LPARAM lParam = 0);

  // Asks every module that can to write pictures of what it shows into folder, and writes the start picture
  // the start module asked for (kStartPictureFile); returns how many were written.
  int WriteSessionPictures(const std::filesystem::path& folder);
  // Seeds the generators of every module that exports ZylSeedSessionRandom, so a session script knows their
  // draws; each seeded module is logged.
  void SeedSessionRandom(unsigned seed);

  // Registered names of the objects, in the order they were made.
  std::vector<std::string> ResourceNames() const;
  std::size_t ModuleCount() const;
  HostLog& Log() { return m_log; }

 private:
  struct Module;
  struct ResourceObject;
  struct OpenedLibrary;

  static OpenedLibrary OpenLibrary(const std::filesystem::path& path);
  bool Bind(OpenedLibrary& library);
  bool BindEntryFunctions(Module& module);
  bool BindExtension(Module& module);
  bool RunInitialisers(Module& module);
  // Objects for the registrations made since `known` names; their names go to module (if any).
  void CreateObjectsForNewRegistrations(const std::vector<std::string>& known, Module* module);
  void StartObject(ResourceObject& resource);
  void MakeWorkbenchViews(Module& module);
  void MakeStartPageView(const Module& module);
  void NoteResult(const std::string& name, std::string_view step, int result);
  bool LockUserFolder();
  void Refuse(const std::filesystem::path& library, std::string_view reason);
  template <class Operation>
  void CallEach(std::string_view step, Operation operation);
  void UnloadModules();

  HostLog m_log;
  std::vector<std::unique_ptr<Module>> m_modules;
  std::vector<ResourceObject> m_objects;
  int m_nextExtensionId = kExtensionModuleFirstId;
  bool m_started = false;
  bool m_documentOpen = false;
  UserFolderLock m_userFolderLock;  // from the login to the log-off
};

}  // namespace zylhost
