// The workroom log-in: code 1 of "ZylQorWM", CQorWMFrame::Login with its record and tabs, and the saved
// workroom id of the user's document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atelion_test_support.h"
#include "services/ServiceListView.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "zylfc/ZylModule.h"

namespace {

using namespace atelion_test;

constexpr char kLoginOperation[] = "Workroom!Login";
// The message is a fixed head, the reason and a closing "！". This reason ends in "！" itself, hence
// the two at the end.
constexpr char kNotAdministrator[] =
    "登录证券营业部或工作室失败：\n您不是该证券营业部或工作室的管理员，不能使用管理模块！！";

// Starts with a module whose frame exists but where nobody has logged in. Tests log in through
// code 1, as another module would, and use Remake to stand for a restart of the workbench.
class LoginTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    module_ = std::make_unique<AtelionUnderHost>();
    ASSERT_NE(module_->Frame(), nullptr);
  }
  void TearDown() override {
    module_.reset();
    AtelionRootTest::TearDown();
  }

  // A new host and module in place of the old one (which goes first: the resource objects are one per name).
  void Remake(bool servers = true) {
    // The explicit reset is needed: make_unique builds the new object before the assignment would
    // destroy the old one, so for a moment both would exist.
    module_.reset();
    module_ = std::make_unique<AtelionUnderHost>(servers);
  }
  LONG CodeOne(const char* workroom = kWorkroom, const char* user = kAdmin) {
    // The ids travel as plain pointers in the two message parameters, so they have to stay valid
    // for the call. The result is ZYL_MODULE_CHECK_VALUE after a log-in and -1 otherwise.
    return CZylDataChannelCtrl::GetResourceData("ZylQorWM", 1, reinterpret_cast<WPARAM>(workroom),
                                                reinterpret_cast<LPARAM>(user), nullptr, 0, nullptr);
  }
  // Opens the user's document and notes where its saved workroom file lies.
  void OpenDocument() {
    // Fatal, so callers wrap this method in ASSERT_NO_FATAL_FAILURE; without that they would go on
    // with an empty savedFile_.
    ASSERT_TRUE(module_->OpenDocument());
    // Read after the document is open and kept in the fixture, so that the tests can still look at
    // the file once the document is closed.
    savedFile_ = win::MapPath(std::string(CZylDataChannelCtrl::GetUserDocumentPath()) + "\\ZylQorWM.cfg");
  }
  const std::filesystem::path& SavedFile() const { return savedFile_; }

  std::unique_ptr<AtelionUnderHost> module_;
  std::filesystem::path savedFile_;
};

TEST_F(LoginTest, TheAdministratorFillsTheRecordAndGetsTheTabsItsFlagsGive) {
  const struct {
    const char* name;
    const char* join;
    const char* apply;
    const char* infoSort;
    int edition;
    // The tabs in their expected order. Joining adds tab 2, and the special edition loses tab 4,
    // the services. A flag counts for "Tr" alone: "tr", "TRUE" and "1" give the same tabs as "Fa".
    std::vector<int> tabs;
  } cases[] = {
      {"all flags", "Tr", "Tr", "Tr", 0, {0, 4, 2, 1, 3}},
      {"join only", "Tr", "Fa", "Fa", 0, {0, 4, 2}},
      {"flags false", "Fa", "Fa", "Fa", 0, {0, 4}},
      {"a flag is Tr exactly", "tr", "TRUE", "1", 0, {0, 4}},
      {"special edition", "Fa", "Fa", "Fa", CQorWMFrame::kSpecialEdition, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Remake, because the new module has to be built under the edition of the case.
    zylfc::SetOemEdition(c.edition);
    Remake();
    module_->Answer(kLoginOperation, LoginAnswer(c.join, c.apply, c.infoSort));
    EXPECT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
    const bool services = c.edition != CQorWMFrame::kSpecialEdition;
    // Built in the order of sending: the log-in, then the services' list unless the edition lacks
    // it, then the user categories if joining is allowed. With all flags that makes three calls,
    // in the special edition one.
    std::vector<std::string> operations = {kLoginOperation};
    if (services) operations.push_back("Service!QueryList");
    if (std::string(c.join) == "Tr") operations.push_back("QryAllGroup");
    ASSERT_EQ(module_->Operations(), operations) << "the services' tab lists the workroom's services, the join "
                                                    "list the user categories";
    // Without the services' tab there is no second call of that kind, so sent[1] may not be read.
    if (services) {
      EXPECT_EQ(module_->sent[1].body, "<Business><Service><WorkroomID>001001W00001</WorkroomID></Service></Business>");
    }
    EXPECT_EQ(module_->sent[0].route, kRoute);
    EXPECT_EQ(module_->sent[0].body,
              "<Business><Workroom><WorkroomID>001001W00001</WorkroomID><UserID>001001000001</UserID></Workroom></Business>");
    EXPECT_EQ(module_->Tabs(), c.tabs);
    EXPECT_FALSE(module_->Frame()->GetArchivesViewStyle() & kZylArchivesNoTabs) << "the tabs are the way to them";
    EXPECT_EQ(win::FieldText(g_WorkroomRecord.WorkroomID), kWorkroom);
    EXPECT_EQ(win::FieldText(g_WorkroomRecord.Name), "第一工作室");
    EXPECT_EQ(win::FieldText(g_WorkroomRecord.MemberGroupID), "001001G00003");
    EXPECT_EQ(win::FieldText(g_WorkroomRecord.TableName), "Info_W1");
    EXPECT_EQ(g_WorkroomRecord.AllowJoin, std::string(c.join) == "Tr" ? 1 : 0);
    EXPECT_EQ(module_->Frame()->GetZylViewTitle(), "营业部或工作室管理: 第一工作室");
    EXPECT_EQ(module_->Frame()->SavedWorkroomId(), kWorkroom);
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(LoginTest, AFailedLogInShowsItsReasonAndKeepsRecordSavedIdAndTabs) {
  // A successful log-in to workroom 001001W00001 comes first, to give the failures something to
  // damage. The failing ones mostly ask for 001001W00002, so a value taken over too early would
  // show.
  module_->Answer(kLoginOperation, LoginAnswer("Tr", "Fa", "Fa"));
  ASSERT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  // A copy by value, compared byte by byte after each failure, so even a change behind the end of
  // a text would be noticed.
  const tagWorkroomRecord before = g_WorkroomRecord;
  const struct {
    const char* name;
    // "other" isn't an answer but a mark for the branch below: it stands for a valid answer whose
    // administrator is 001001000002 and not the user logging in.
    const char* answer;  // null: the call fails with failure
    const char* failure;
    const char* workroom;
    const char* user;
    const char* message;
  } cases[] = {
      {"another administrator", "other", nullptr, "001001W00002", kAdmin, kNotAdministrator},
      {"no workroom element", "<Answer><Other/></Answer>", nullptr, "001001W00002", kAdmin,
       "登录证券营业部或工作室失败：\n无法找到工作室节点！！"},
      {"a failed call without a text", nullptr, "", "001001W00002", kAdmin, "登录证券营业部或工作室失败：\n未知的错误！"},
      {"the server's reason", nullptr, "您没有登录！", "001001W00002", kAdmin, "登录证券营业部或工作室失败：\n您没有登录！！"},
      // Another module can't log in as someone else: only the connection's user is taken.
      {"a user that is not the connection's", "<Answer/>", nullptr, "001001W00002", "001001000009", kNotAdministrator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    module_->sent.clear();
    if (!c.answer)
      module_->Fail(kLoginOperation, c.failure);
    else if (std::string(c.answer) == "other")
      module_->Answer(kLoginOperation, LoginAnswer("Tr", "Tr", "Tr", "001001000002"));
    else
      module_->Answer(kLoginOperation, c.answer);
    // Every case ends in exactly one message box, which opens during the call and so needs its
    // reply first.
    driver_.ExpectMessageBox(IDOK);
    EXPECT_EQ(CodeOne(c.workroom, c.user), -1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(std::memcmp(&before, &g_WorkroomRecord, sizeof before), 0);
    EXPECT_EQ(module_->Frame()->SavedWorkroomId(), kWorkroom);
    // Still the tabs of the first log-in, with joining as its one flag set; the "other" answer has
    // all three flags and would have added more.
    EXPECT_EQ(module_->Tabs(), (std::vector<int>{0, 4, 2}));
  }
  // Looks at the last case alone, since each round clears sent. The case with the foreign user
  // therefore has to stay at the end of the table.
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{}) << "the claimed user sends nothing";
}

TEST_F(LoginTest, OtherCodesAndNullIdsAnswerMinusOne) {
  // One reply is enough for the unknown code 2, the call whose message is checked below. The null
  // ids return -1 without anything being sent.
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylQorWM", 2, 0, 0, nullptr, 0, nullptr), -1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"非法的命令！"});
  EXPECT_EQ(CodeOne(nullptr, kAdmin), -1);
  EXPECT_EQ(CodeOne(kWorkroom, nullptr), -1);
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
}

TEST_F(LoginTest, TextsLongerThanTheirFieldsAreCutAtACharacterBoundary) {
  // The administrator's id has to be the user's own, or the log-in would be refused before the cut
  // could be seen. The 31 letters leave less room in the field than the next character needs.
  module_->Answer(kLoginOperation,
                  "<Answer><Workroom><AdminUserID>001001000001</AdminUserID><Name>" + std::string(31, 'x') +
                      "工作室</Name></Workroom></Answer>");
  EXPECT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  EXPECT_EQ(win::FieldText(g_WorkroomRecord.Name), std::string(31, 'x')) << "the first character doesn't fit whole";
  EXPECT_EQ(win::FieldText(g_WorkroomRecord.GroupID), "") << "a missing element reads as empty";
}

TEST_F(LoginTest, TheSavedWorkroomLogsInAgainWhenTheDocumentOpens) {
  module_->Answer(kLoginOperation, LoginAnswer());
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{}) << "nothing saved yet";
  ASSERT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  // The id is written when the document closes, not at the log-in, so the file can be checked from
  // here on.
  module_->CloseDocument();
  ASSERT_TRUE(std::filesystem::exists(SavedFile())) << "a log-in changed the saved id";

  // The new module remembers nothing, so the log-in sent while the document opens can have its
  // workroom id from the file alone.
  Remake();
  module_->Answer(kLoginOperation, LoginAnswer());
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{kLoginOperation, "Service!QueryList"}));
  EXPECT_NE(module_->sent[0].body.find("<WorkroomID>001001W00001</WorkroomID><UserID>001001000001</UserID>"),
            std::string::npos);
  EXPECT_FALSE(module_->Frame()->IsSavedWorkroomChanged()) << "the same workroom again";
  // Removing the file makes a write visible: were the unchanged id saved again on closing, the
  // file would be back.
  std::filesystem::remove(SavedFile());
  module_->CloseDocument();
  EXPECT_FALSE(std::filesystem::exists(SavedFile())) << "nothing written when no log-in changed the id";
}

// The next user of the workbench sees nothing of the workroom the one before logged in to.
TEST_F(LoginTest, LoggingOffForgetsTheWorkroom) {
  module_->Answer(kLoginOperation, LoginAnswer("Tr", "Tr", "Tr"));
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  const CString firstTitle = module_->Frame()->GetZylViewTitle();
  ASSERT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  CQorWMFrame& frame = *module_->Frame();
  // Makes sure the tree holds something before the close; otherwise the count of 0 afterwards
  // would prove nothing.
  ASSERT_NE(frame.UserListView()->GroupWnd().Tree().GetCount(), 0u);

  module_->CloseDocument();

  // The file exists although the id in memory is empty below, so saving has to come before
  // forgetting. The other way round the workroom would be lost.
  EXPECT_TRUE(std::filesystem::exists(SavedFile())) << "saved into the user's own document first";
  EXPECT_EQ(win::FieldText(g_WorkroomRecord.WorkroomID), "");
  EXPECT_EQ(frame.SavedWorkroomId(), "");
  EXPECT_EQ(frame.GetZylViewTitle(), firstTitle);
  // The same tabs as after a log-in with all flags false: those that depend on a flag are gone,
  // the basic two stay.
  EXPECT_EQ(module_->Tabs(), (std::vector<int>{0, 4}));
  EXPECT_EQ(frame.UserListView()->GroupWnd().Tree().GetCount(), 0u);
  EXPECT_EQ(frame.UserListView()->UserListWnd().List().GetItemCount(), 0);
  auto* services = dynamic_cast<CServiceListView*>(frame.GetArchivesWnd(CQorWMFrame::kTabServices));
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->List().GetItemCount(), 0);
}

TEST_F(LoginTest, ASavedWorkroomThatCannotBeWrittenIsToldWhenTheDocumentCloses) {
  module_->Answer(kLoginOperation, LoginAnswer());
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  ASSERT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  // Puts a folder with something in it where the file belongs, so it can neither be opened for
  // writing nor simply replaced.
  std::filesystem::create_directories(SavedFile() / "in the way");
  driver_.Reset();
  driver_.ExpectMessageBox(IDOK);
  module_->CloseDocument();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"工作室窗口设置保存失败！"});
}

TEST_F(LoginTest, ADamagedSavedFileReadsAsNoSavedWorkroom) {
  module_->Answer(kLoginOperation, LoginAnswer());
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  // Opened and closed without a log-in, just to learn the path; the damaged file is then put there
  // for the second opening.
  module_->CloseDocument();
  std::filesystem::create_directories(SavedFile().parent_path());
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // document opens again.
  std::ofstream(SavedFile(), std::ios::binary) << "damaged";
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
  EXPECT_EQ(module_->Frame()->SavedWorkroomId(), "");
}

TEST_F(LoginTest, WithoutAServerConnectionTheSavedWorkroomIsOnlyWarnedAbout) {
  module_->Answer(kLoginOperation, LoginAnswer());
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  ASSERT_EQ(CodeOne(), ZYL_MODULE_CHECK_VALUE);
  module_->CloseDocument();

  // The first module has left a saved id; this one has no servers. Opening the document still
  // succeeds, with one message and no log-in sent.
  Remake(false);
  module_->Answer(kLoginOperation, LoginAnswer());
  driver_.ExpectMessageBox(IDOK);
  ASSERT_NO_FATAL_FAILURE(OpenDocument());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"加载QOR客户端内核失败，或者没有登陆QOR服务器！"});
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
}

}  // namespace
