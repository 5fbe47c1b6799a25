/*
 * Runs a ZylHost against small probe modules and checks what it loads or refuses, the order in
 * which modules, views and documents hear of things, and what a log-off leaves behind. The usual
 * path is LoadModule, Start, OpenUserDocument, CloseUserDocument, Shutdown. Two records serve as
 * evidence: the journal a probe module keeps of the calls it got, and the host's own log. The
 * journal is asked for by resource name, so it has to be read while the module is still loaded;
 * what happens at unloading is read from the log.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/ZylHost.h"
#include "host_test_support.h"
#include "probe_module.h"
#include "win/gdi.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylView.h"
#include "zyltest/BuildFolder.h"

namespace {

namespace fs = std::filesystem;

// The probe modules, built for these tests only.
const fs::path kTestModules = zyltest::InBuildFolder(ZYL_TEST_MODULE_DIR);
using zylhost::HostEvent;

class ModuleBindingTest : public HostRootTest {
 protected:
  // The host ends first, while what the base class set up still stands. Some tests have already
  // shut it down themselves, so Shutdown must bear a second call.
  void TearDown() override {
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  // Asks the module for the steps it has noted, joined by commas in the order they came. The
  // buffer is zeroed, so a call that writes nothing gives an empty string. A probe that notes many
  // more steps needs a larger buffer here and in the two classes below that read the journal
  // themselves.
  static std::string Journal(LPCSTR name) {
    char buffer[512] = {};
    CZylDataChannelCtrl::GetResourceData(name, kProbeJournal, 0, 0, buffer, sizeof buffer, nullptr);
    return buffer;
  }
  // The texts of the log's events of one kind about one subject.
  std::vector<std::string> Texts(HostEvent::Kind kind, std::string_view subject) {
    // The log's order is kept, so callers can compare whole lists. What the subject is depends on
    // the kind: a file name such as libHostProbe.so for Loaded and Unloaded, a resource name such
    // as HostProbe for Lifecycle, the called service for Request.
    std::vector<std::string> texts;
    for (const HostEvent& event : host_.Log().EventsOf(kind))
      if (event.subject == subject) texts.push_back(event.text);
    return texts;
  }

  // GoogleTest builds a new fixture object for each test, so every test starts with a host and a
  // log of its own.
  zylhost::ZylHost host_;
};

// A folder with good modules and bad files: the good ones load, each bad one is refused with its reason,
// and loading goes on past it.
TEST_F(ModuleBindingTest, FolderLoadsGoodModulesAndRefusesTheRest) {
  // The modules are copied into a folder of the test's own, so that it holds just the files named
  // here and the counts below are exact.
  const fs::path folder = root_ / "modules";
  fs::create_directories(folder);
  for (const char* module :
       {"libHostProbe.so", "libWrongCheck.so", "libStartProbe.so", "libExtProbe.so", "libPlainLibrary.so"})
    fs::copy_file(kTestModules / module, folder / module);
  // This one has a module's name but no library in it, so it is tried and refused. The text file
  // after it has no row in the table; only the count of 3 shows that it isn't loaded.
  std::ofstream(folder / "libJunk.so") << "not a library";
  std::ofstream(folder / "notes.txt") << "not a module name";

  // Counts modules, not resources: three files load, yet ResourceNames lists four names below,
  // because the start module brings two objects.
  EXPECT_EQ(host_.LoadModuleFolder(folder), 3);
  EXPECT_EQ(host_.ModuleCount(), 3u);

  const struct {
    const char* file;
    const char* reason;  // empty: loaded
  } expected[] = {
      {"libHostProbe.so", ""},
      {"libStartProbe.so", ""},
      {"libExtProbe.so", ""},
      {"libWrongCheck.so", "GetResourceName_DLL answered the check value 0x12345678"},
      {"libPlainLibrary.so", "not a module library: exports neither GetResourceName_DLL nor ZylExtensionResourceClass"},
      {"libJunk.so", "can't be loaded: "},
  };
  for (const auto& e : expected) {
    const auto refusals = Texts(HostEvent::Kind::Refused, e.file);
    if (*e.reason == '\0') {
      EXPECT_TRUE(refusals.empty()) << e.file;
      EXPECT_EQ(Texts(HostEvent::Kind::Loaded, e.file).size(), 1u) << e.file;
    } else {
      // Stops the test here if the list is empty, since the next line reads its first element.
      ASSERT_EQ(refusals.size(), 1u) << e.file;
      // rfind with position 0 matches only at the start, so this is a prefix test. It lets the
      // table leave out a varying tail, such as the loader's own message after "can't be loaded:
      // ".
      EXPECT_EQ(refusals[0].rfind(e.reason, 0), 0u) << e.file << ": " << refusals[0];
    }
  }
  EXPECT_EQ(host_.ResourceNames(),
            (std::vector<std::string>{"StartProbe", "StartProbeExtra", "ExtProbe", "HostProbe"}))
      << "the start module first, the others in name order";
  // A refused module must leave nothing registered under its name either.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("WrongCheck"), nullptr);
}

// Covers both kinds of module: one that registers itself with an id and a caption, and an
// extension that gets its id from the host's own range, here the first one because no other
// extension is loaded.
TEST_F(ModuleBindingTest, RegistrationByIdAndNameAndARoundTrip) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libExtProbe.so"));
  const auto registered = zylfc::RegisteredResources();
  auto find = [&](std::string_view name) {
    return *std::ranges::find(registered, name, &zylfc::RegisteredResource::name);
  };
  EXPECT_EQ(find("HostProbe").id, 7001);
  EXPECT_EQ(find("HostProbe").caption, "探针");
  EXPECT_EQ(find("ExtProbe").id, zylhost::kExtensionModuleFirstId) << "named after its file";
  for (LPCSTR name : {"HostProbe", "ExtProbe"}) {
    ASSERT_NE(CZylDataChannelCtrl::GetResourceClass(name), nullptr) << name;
    // The module adds the two numbers, 40 + 2 = 42, so the right answer shows that the call
    // reached its code and that the result came back. No buffer is needed, as the answer is the
    // return value.
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData(name, kProbeSum, 40, 2, nullptr, 0, nullptr), 42) << name;
  }
  // Nothing follows the initialiser yet: OnCreate comes only once the objects are started, and
  // this test doesn't start them.
  EXPECT_EQ(Journal("HostProbe"), "InitilizeResource_DLL") << "called with the module's handle";
}

TEST_F(ModuleBindingTest, LifecycleRunsInTheHostsOrder) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  host_.Start();
  CQorNode login("Answer");
  login.AddMultiLevelNode("User/UserID", "zhang");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "000001", "zhang"));
  EXPECT_EQ(host_.ProcessSystemMessage("探针消息", 1, "好友上线"), kProbeSystemMessage);
  // No resource answers to this name, so the result is 0. The journal below has a single
  // OnProcessSystemMessage, which shows that this second message didn't reach the probe.
  EXPECT_EQ(host_.ProcessSystemMessage("别的消息", 1, ""), 0);
  host_.CloseUserDocument();
  // Read before Shutdown, because afterwards the resource can't be asked any more. The release
  // steps can therefore only be seen in the host's log.
  EXPECT_EQ(Journal("HostProbe"),
            "InitilizeResource_DLL,OnCreate,OnInitResource,OnZylQorServerSet,OnOpenUserDocument,"
            "OnAfterOpenUserDocument,OnProcessSystemMessage,OnBeforeCloseUserDocument,OnCloseUserDocument");
  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("HostProbe"), nullptr);
  // The results the module's own operations answer prove each call reached it.
  EXPECT_EQ(Texts(HostEvent::Kind::Lifecycle, "HostProbe"),
            (std::vector<std::string>{"OnCreate -> 11", "OnInitResource -> 12", "OnZylQorServerSet",
                                      "OnOpenUserDocument -> 13", "OnAfterOpenUserDocument -> 14",
                                      "OnBeforeCloseUserDocument -> 15", "OnCloseUserDocument -> 16",
                                      "OnReleaseResource -> 17", "deleted", "ReleaseResource_DLL -> 77"}));
  // Lifecycle events are logged under the resource's name, the unloading under the file's.
  EXPECT_EQ(Texts(HostEvent::Kind::Unloaded, "libHostProbe.so").size(), 1u);
}

// A dock view that notes, at each hook of the user's document, how far the probe module's journal had come.
class CDocumentHookView : public CZylView {
  // LoadDockView is given only the runtime class, and the view is created from it; that needs the
  // dynamic creation declared here.
  DECLARE_DYNCREATE(CDocumentHookView)

 public:
  // Static, because the host makes the view and the test never holds the object. It outlasts a
  // test, so a test clears it before use.
  static inline std::vector<std::string> heard;
  int OnOpenUserDocument(LPCSTR documentPath, LPCSTR text) override {
    heard.push_back(std::string("open ") + documentPath + " " + text + " after " + LastStep());
    return 1;
  }
  int OnCloseZylView() override {
    // The path is asked for at the moment of closing, so the note also proves that the user's
    // folder is still set then.
    heard.push_back(std::string("close in ") + CZylDataChannelCtrl::GetUserDocumentPath() + " after " + LastStep());
    return 1;
  }

 private:
  static std::string LastStep() {
    char journal[512] = {};
    CZylDataChannelCtrl::GetResourceData("HostProbe", kProbeJournal, 0, 0, journal, sizeof journal, nullptr);
    const std::string steps = journal;
    // Keeps what follows the last comma: "OnCreate,OnInitResource" gives "OnInitResource". With no
    // comma rfind answers npos, and npos + 1 wraps to 0, so the whole text is kept.
    return steps.substr(steps.rfind(',') + 1);
  }
};
IMPLEMENT_DYNCREATE(CDocumentHookView, CZylView)

TEST_F(ModuleBindingTest, DockViewsHearTheUserDocumentAfterTheModulesOpenItAndBeforeTheyClose) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  host_.Start();
  CZylResource maker;
  ASSERT_NE(maker.LoadDockView("证券营业部或工作室管理", "", 0x40, 2402, 0, RECT{0, 0, 300, 300},
                               RUNTIME_CLASS(CDocumentHookView), nullptr, 3, 1, 1, 0, 1, 1),
            nullptr);
  // Drops anything noted while the view was made, so that the list holds the login and the log-off
  // alone.
  CDocumentHookView::heard.clear();
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  // Taken while the user is logged in, to compare with what the view noted.
  const std::string folder = CZylDataChannelCtrl::GetUserDocumentPath();
  host_.CloseUserDocument();
  // Both notes name the same last step. At the opening it shows that the modules were done with
  // the login; at the closing, that OnBeforeCloseUserDocument had not yet been called.
  EXPECT_EQ(CDocumentHookView::heard,
            (std::vector<std::string>{"open " + folder + " 001001000001 after OnAfterOpenUserDocument",
                                      "close in " + folder + " after OnAfterOpenUserDocument"}));
  host_.Shutdown();
}

// A document of the user's that notes, when it is saved, the user's data folder and the probe's last step.
class CUserWork : public CZylDocument {
  DECLARE_DYNCREATE(CUserWork)

 public:
  static inline std::vector<std::string> saves;
  BOOL OnSaveZylDocument(LPCSTR) override {
    char journal[512] = {};
    CZylDataChannelCtrl::GetResourceData("HostProbe", kProbeJournal, 0, 0, journal, sizeof journal, nullptr);
    const std::string steps = journal;
    // The folder is asked for during the save itself, so a save that came after the user's folder
    // was withdrawn would give another text. The last step is cut out as in LastStep above.
    saves.push_back(std::string("saved in ") + CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData) +
                    " after " + steps.substr(steps.rfind(',') + 1));
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CUserWork, CZylDocument)

class CUserWorkView : public CWnd {
  // An empty window, there because the registration of a file type below also names a view class.
  // The test looks only at the document.
  DECLARE_DYNCREATE(CUserWorkView)
};
IMPLEMENT_DYNCREATE(CUserWorkView, CWnd)

class CUserWorkType : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CUserWorkType)

 public:
  int OnRegistZylFileType() override {
    // Ties the ending .work to CUserWork, which is why creating a.work through this type gives a
    // document that notes its saves.
    RegistFileType(RUNTIME_CLASS(CUserWork), 3200, 0, nullptr, ".work", "Work", "", RUNTIME_CLASS(CUserWorkView),
                   nullptr, 0, 0, 0, nullptr, 0);
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CUserWorkType, CZylRegistZylFileType)

// At the host's end a document the user still has open is saved while the user's folders exist and before the
// modules hear the log-off, as closing it by hand would save it.
TEST_F(ModuleBindingTest, TheHostsEndSavesTheUsersOpenDocumentsWhileTheUsersFoldersExist) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  host_.Start();
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylFileType("工作", 3201, 0, RUNTIME_CLASS(CUserWorkType), 0));
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  // Asked for before the shutdown, while the user is logged in, as the text the save must match.
  const std::string userFolder = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft("工作");
  ASSERT_NE(type, nullptr);
  CZylDocument* work = type->CreateZylDocument((std::string(type->GetDocumentPath()) + "\\a.work").c_str(), 0);
  ASSERT_NE(work, nullptr);
  // The modified flag gives the document something to save at the end. The list is cleared after
  // it, so that only saves made by the shutdown count.
  work->SetDocumentModify(TRUE);
  CUserWork::saves.clear();

  // There is deliberately no CloseUserDocument before this: Shutdown has to log the user off
  // itself, and must save the document exactly once on the way.
  host_.Shutdown();
  EXPECT_EQ(CUserWork::saves, std::vector<std::string>{"saved in " + userFolder + " after OnAfterOpenUserDocument"});
}

TEST_F(ModuleBindingTest, WhatWaitsForAUserIsWithdrawnAtHisLogOffNotLeftForTheNext) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  host_.Start();
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  // Asserted, because without a message really waiting the checks after the log-off would pass
  // without showing anything.
  ASSERT_TRUE(CZylResource::SetSystemMessage("探针消息", 3, "王芳来信", nullptr, 0, 0, 1, ""));

  host_.CloseUserDocument();
  EXPECT_TRUE(zylfc::WaitingSystemMessages().empty());
  // Other events about the same message may be logged too, so one that mentions the release is
  // enough.
  EXPECT_THAT(Texts(HostEvent::Kind::SystemMessage, "探针消息"), testing::Contains(testing::HasSubstr("released")))
      << "the module that raised it hears it is gone";
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000009"));
  // The same name and number as the message raised above: 0 means that nothing was waiting under
  // them any more.
  EXPECT_EQ(CZylResource::ProcessSystemMessage("探针消息", 3), 0) << "the next user opens nothing of his";
}

TEST_F(ModuleBindingTest, AMessageRaisedAfterALogOffIsALateAnswerForTheLeaverAndIsRefused) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  // Start isn't called here; a login starts the modules' objects itself when that hasn't happened
  // yet.
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  host_.CloseUserDocument();

  // Raised between two users, when nobody is logged in. Unlike in the test before, the message is
  // refused at once and never waits.
  EXPECT_FALSE(CZylResource::SetSystemMessage("探针消息", 3, "王芳来信", nullptr, 0, 0, 1, ""));
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000009"));
  EXPECT_EQ(CZylResource::ProcessSystemMessage("探针消息", 3), 0) << "the next user opens nothing of his";
  // The refusal ends with the next login, so a message with a new number is accepted again.
  EXPECT_TRUE(CZylResource::SetSystemMessage("探针消息", 4, "李雷来信", nullptr, 0, 0, 1, ""))
      << "the next user's own messages are taken";
}

TEST_F(ModuleBindingTest, ANoticeShownAfterALogOffIsALateOneForTheLeaverAndIsNotShown) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  host_.CloseUserDocument();
  // Empties the record of whatever the login may have shown, so that it can only hold what comes
  // from the two calls below.
  zylfc::ClearNotices();

  CZylDataChannelCtrl::ShowTrayMessageInfo("王芳: 明天见");
  CZylDataChannelCtrl::ShowSystemMessageInfo("张三已经把你加为好友", nullptr, nullptr, 43003, "同意", 43004, "拒绝");
  EXPECT_THAT(zylfc::RecordedNotices(), testing::IsEmpty());
  // The log isn't cleared by ClearNotices, so this covers the host's whole life so far: neither
  // call may leave a trace there.
  EXPECT_THAT(host_.Log().EventsOf(HostEvent::Kind::Notice), testing::IsEmpty());

  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000009"));
  CZylDataChannelCtrl::ShowTrayMessageInfo("李雷: 你好");
  EXPECT_THAT(zylfc::RecordedNotices(), testing::SizeIs(1)) << "the next user's own notices are shown";
}

TEST_F(ModuleBindingTest, TheTipOverALeaversContactIsForgottenAtHisLogOff) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "001001", "001001000001"));
  // Set directly, as if the pointer were resting on the contact, so no window is needed.
  zylfc::SetCurrentToolTip({nullptr, {0, 0, 80, 16}, "王芳 001001000002", "在线", 1});

  host_.CloseUserDocument();
  EXPECT_FALSE(zylfc::CurrentToolTip().has_value());
}

TEST_F(ModuleBindingTest, LoginWithAnOutsideFolderNameCallsNothing) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  // The name would climb out of the users' folder by its ".." parts, so it must be refused before
  // any folder is made or any module hears of the user.
  EXPECT_FALSE(host_.OpenUserDocument(&login, "000001", "..\\..\\windows"));
  // The objects were started by the login attempt, as Start wasn't called, but no step of a user's
  // document follows: the refusal comes after the start and before the first such hook.
  EXPECT_EQ(Journal("HostProbe"), "InitilizeResource_DLL,OnCreate,OnInitResource");
  EXPECT_EQ(Texts(HostEvent::Kind::Refused, "login").size(), 1u);
}

// The user's folder is held by the copy of the workbench that has the user, from his login to his log-off: a
// copy that finds it held (here a descriptor of the test's own, as another process's would be) is refused the
// login before any module hears of it, and logs the user in once it is given back.
TEST_F(ModuleBindingTest, TheUsersFolderIsHeldFromHisLoginToHisLogOff) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "000001", "zhang"));
  // The host speaks in the client's own path form; MapPath turns it into a path that open() can
  // use.
  const std::string lockFile = win::MapPath(CZylDataChannelCtrl::GetUserDocumentPath()) + "/" +
                               zylhost::UserFolderLock::kFileName;
  // A flock belongs to the open file, not to the process. A second open() in this same process
  // therefore competes with the host's lock as a foreign copy's would.
  const int other = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the call fail at once instead of waiting for a lock that this same thread would
  // have to release.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "held while the user is logged in";
  host_.CloseUserDocument();
  // This call also takes the lock and keeps it, which sets up the refused login below.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "given back at his log-off";

  const std::string journal = Journal("HostProbe");
  // The driver is one object for the whole process and may hold earlier boxes, so the test
  // compares counts: exactly one more than before.
  const std::size_t boxesBefore = win::UiDriver::Instance().Records(win::UiKind::MessageBox).size();
  EXPECT_FALSE(host_.OpenUserDocument(&login, "000001", "zhang"));
  EXPECT_EQ(Journal("HostProbe"), journal) << "no module heard of the refused login";
  EXPECT_EQ(Texts(HostEvent::Kind::Refused, "login"),
            std::vector<std::string>{"the user is already working on this machine"});
  const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), boxesBefore + 1) << "the user himself is told, not only the log";
  EXPECT_EQ(boxes.back().text, "该用户已在本机登录工作台，不能同时再次登录！");
  // Each user's folder has a lock of its own, so the one held on zhang's doesn't matter here.
  EXPECT_TRUE(host_.OpenUserDocument(&login, "000001", "li")) << "another user's folder is free";
  ::close(other);
  // Closing the descriptor gave the lock back. The user li hasn't been logged off, so this also
  // shows that a login is accepted while another user is still in.
  EXPECT_TRUE(host_.OpenUserDocument(&login, "000001", "zhang"));
}

// The start module is bound by its start page; its second step already reaches the object of the first.  Its
// two views are made once the objects are started, kept by the host in its view registry and gone at shutdown.
TEST_F(ModuleBindingTest, StartPageModuleIsBoundThroughItsStartPageAndItsViewsComeAfterStart) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libStartProbe.so"));
  EXPECT_EQ(Journal("StartProbe"), "StartPageLoadResource:5");
  // One module, two names: the second object also comes from the start page step.
  EXPECT_EQ(host_.ResourceNames(), (std::vector<std::string>{"StartProbe", "StartProbeExtra"}));
  EXPECT_EQ(Texts(HostEvent::Kind::Session, "StartProbe"),
            (std::vector<std::string>{
                "start page \"探针起始页\", start view CProbeStartView, studio view CProbeStudioView"}));
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 0) << "no view before the objects run";

  host_.Start();
  // The hooks run in rounds: both objects get OnCreate before either gets OnInitResource, so an
  // object can count on the other's being created when it initialises. The views follow after both
  // rounds.
  EXPECT_EQ(Journal("StartProbe"), "StartPageLoadResource:5,OnCreate,OnCreate,OnInitResource,OnInitResource,"
                                   "start view made,studio view made");
  CWnd* start = CZylDataChannelCtrl::GetZylView(zylfc::kStartViewId);
  CWnd* studio = CZylDataChannelCtrl::GetZylView(zylfc::kStudioViewId);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(studio, nullptr);
  EXPECT_STREQ(studio->GetRuntimeClass()->m_lpszClassName, "CProbeStudioView");
  // The same view must be found by its name as by its id.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView("工作台", 0), studio);
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView("开始页", 0), start);
  EXPECT_FALSE(studio->IsWindowVisible());
  // Only these two entries are required; the log may hold other registrations for the module.
  EXPECT_THAT(Texts(HostEvent::Kind::Registered, "StartProbe"),
              testing::IsSupersetOf({"view 108 \"开始页\", class CProbeStartView",
                                     "view 999 \"工作台\", class CProbeStudioView"}));

  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 0);
}

// A plug-in with both initialisers is no start module: both are called, the name registered twice names one
// object, and its start view is a host view under the second id.
TEST_F(ModuleBindingTest, APluginsOwnStartPageIsCalledAfterItsResourceAndShownUnderItsSecondId) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libPageProbe.so"));
  EXPECT_EQ(Journal("PageProbe"), "InitilizeResource_DLL,InitilizeStartPage_DLL");
  // The name is listed once although both initialisers registered it, and below OnCreate is
  // journalled once for the same reason.
  EXPECT_EQ(host_.ResourceNames(), std::vector<std::string>{"PageProbe"});
  EXPECT_EQ(zylfc::RegisteredNameOfId(7033), "PageProbe");
  host_.Start();
  EXPECT_EQ(Journal("PageProbe"), "InitilizeResource_DLL,InitilizeStartPage_DLL,OnCreate,OnInitResource,start view made");
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView(zylfc::kStartViewId), nullptr) << "the workbench's start view is not its";
  // The id the resource is registered under also finds the page view, while kStartViewId stays
  // free for a real start module.
  CWnd* page = CZylDataChannelCtrl::GetZylView(7033);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView("探针插件页", 0), page);
  EXPECT_THAT(Texts(HostEvent::Kind::Registered, "PageProbe"),
              testing::Contains("start page view \"探针插件页\", class CProbeStartView, id 7033"));
  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 0);
}

// A start module loaded after the start has its views made at once.
TEST_F(ModuleBindingTest, StartModuleLoadedLateGetsItsViewsAtOnce) {
  host_.Start();
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libStartProbe.so"));
  // Since the host is already running, an object is started as soon as it is registered. The first
  // has had OnCreate and OnInitResource before StartPageLoadResource is noted, the second gets
  // them after it. Loaded before the start, the same module notes StartPageLoadResource first.
  EXPECT_EQ(Journal("StartProbe"), "OnCreate,OnInitResource,StartPageLoadResource:5,OnCreate,OnInitResource,"
                                   "start view made,studio view made");
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 2);
}

// What the start module published through the application slots stays with the host; the start picture is
// written with the session's pictures.
TEST_F(ModuleBindingTest, StartModulesSlotsAndStartPictureReachTheHost) {
  // Loading alone is enough here: the slots and the start picture are published without a Start.
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libStartProbe.so"));
  char text[16] = {};
  CZylAppStudioView::GetApplicationString(kProbeSlot, text, sizeof text);
  EXPECT_STREQ(text, "探针");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(kProbeInformation), 1);
  const std::optional<zylfc::StartPicture> kept = zylfc::StartPictureArguments();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->resourceId, kProbeStartPicture);
  EXPECT_EQ(kept->trayText, "探针托盘");

  const fs::path pictures = root_ / "pictures";
  fs::create_directories(pictures);
  // Answers how many pictures were written, here the start picture alone.
  EXPECT_EQ(host_.WriteSessionPictures(pictures), 1);
  const std::optional<std::string> png = win::ReadWholeFile((pictures / zylhost::kStartPictureFile).string());
  ASSERT_TRUE(png);
  // Decoding proves that the file is a real picture and not just present. The span points into the
  // string's memory, so png must live until the decoding is done.
  const std::optional<win::Picture> picture =
      win::DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 500);
  EXPECT_EQ(picture->Height(), 300);

  // What the module published about its picture must not outlive it, or the host would hold
  // arguments for a resource that is no longer loaded.
  host_.Shutdown();
  EXPECT_FALSE(zylfc::StartPictureArguments()) << "forgotten with the module";
}

// The services the host records reach its log as requests; nothing is run.
TEST_F(ModuleBindingTest, RecordedHostServicesReachTheLog) {
  // No module is loaded and the host isn't started: the fixture's host hears these static calls
  // merely by existing.
  CZylDataChannelCtrl::RunIE("http://www.example.com/", 0, 0);
  CZylDataChannelCtrl::ShowApp(0);
  EXPECT_EQ(Texts(HostEvent::Kind::Request, "RunIE"),
            (std::vector<std::string>{"address \"http://www.example.com/\", numbers 0 0 (recorded, not carried out)"}));
  EXPECT_EQ(Texts(HostEvent::Kind::Request, "ShowApp"),
            (std::vector<std::string>{"show 0 (recorded, not carried out)"}));
}

}  // namespace
