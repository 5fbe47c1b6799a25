// Two users of one workbench: A works in the mail module, logs off, and B logs in on the same host.  Nothing of
// A's reaches B's store or B's view, A's unsent mail is kept as A's draft, and an answer the relay brings for A
// after the change lands nowhere.  Also the host's end with a mail being written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ado/AdoConnection.h"
#include "compose/SendDtDlg.h"
#include "compose/ZylMailEditCtrl.h"
#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/ZFtMail.h"
#include "frame/DownHistroryMailDlg.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailOutlookView.h"
#include "postwick_test_support.h"
#include "store/MailDatabase.h"
#include "store/MailQuery.h"
#include "ticklon/TransmitPacket.h"
#include "views/ZylMailHtmlView.h"
#include "views/ZylMailInfoView.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zyltest/Texts.h"

namespace {

using namespace postwick_test;

// A is the fixture's user; B another user of the same route.
constexpr char kUserA[] = "001001000001";
constexpr char kUserB[] = "001001000002";

std::string LoginOf(const char* userId, const char* account) {
  return LoginAnswer(Service("EmailSvr", kServiceBase), userId, account);
}

std::string Mailbox(const std::vector<int>& ids) {
  std::string infos;
  for (int id : ids) infos += Element("EmailInfo", Element("InfoID", std::to_string(id)));
  return Element("NewDataSet", Element("EmailBox", Element("Items", std::to_string(ids.size())) +
                                                       Element("InfoSize", "1024")) +
                                   infos);
}

std::string MailFor(const char* userId, int id, const std::string& title) {
  return Element("NewDataSet",
                 Element("EmailInfoList", Element("InfoID", std::to_string(id)) + Element("SendToID", userId) +
                                              Element("FromUserID", "001001000003") +
                                              Element("FromUserName", "lilei") +
                                              Element("InputTime", "2026-01-01T11:00:00") + Element("Title", title) +
                                              Element("InfoSize", "100") + Element("DtCount", "0") +
                                              Element("ShortContent", "&lt;p&gt;for " + std::string(userId) +
                                                                          "&lt;/p&gt;")));
}

// A mail sender inside whose first upload, or body send, the users change (the host's session changes while
// the send dialog runs); then the service takes what the log says.  What the window handed over is logged.
class UserChangeDuringSend : public postwick::MailSender {
 public:
  struct Log {
    std::function<void()> change;  // run once
    bool atUpload = false;         // else at the body
    bool takeFiles = true;
    bool takeBody = true;
    int uploads = 0;
    std::vector<postwick::OutgoingMail> bodies;
    bool dialogShownAfterTheChange = false;
  };

  explicit UserChangeDuringSend(Log& log) : m_log(log) {}
  std::optional<postwick::UploadedFile> UploadFile(CWnd*, const CString&) override {
    ++m_log.uploads;
    if (m_log.atUpload) Change();
    if (!m_log.takeFiles) return std::nullopt;
    return postwick::UploadedFile{"DT000001.bin", "a.bin"};
  }
  postwick::BodySent SendBody(CWnd* owner, const postwick::OutgoingMail& mail) override {
    m_log.bodies.push_back(mail);
    // Up over the pane while the body goes, as the send dialog is.
    CWnd dialog;
    if (!dialog.CreateEx(0, nullptr, "发送邮件", WS_POPUP | WS_VISIBLE, RECT{}, owner, 0))
      return postwick::BodySent::No;
    if (!m_log.atUpload) Change();
    m_log.dialogShownAfterTheChange = dialog.IsWindowVisible() != FALSE;
    dialog.DestroyWindow();
    return m_log.takeBody ? postwick::BodySent::Yes : postwick::BodySent::No;
  }

 private:
  void Change() {
    if (m_log.change) std::exchange(m_log.change, nullptr)();
  }
  Log& m_log;
};

class UserChangeTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    zylfc::ClearNotices();
    tables_.contacts = {Contact(kLisa, "Lisa", kLisaAddress)};
    ASSERT_NO_FATAL_FAILURE(StartWorkbench());
  }
  void StartWorkbench() {
    module_.reset();
    module_ = std::make_unique<PostwickUnderHost>(&tables_);
    frame_ = module_->Frame();
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    view_ = frame_->m_pInfoView;
    mailType_ = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
    ASSERT_NE(mailType_, nullptr);
  }
  void TearDown() override {
    module_.reset();
    zylfc::ClearNotices();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    PostwickRootTest::TearDown();
  }

  static void Pump() {
    while (win::PumpMessages() > 0) {
    }
  }
  void LogInAs(const char* userId, const char* account) {
    ASSERT_TRUE(module_->LogInAs(userId, LoginOf(userId, account)));
    Pump();
  }
  void LogInA() { ASSERT_NO_FATAL_FAILURE(LogInAs(kUserA, "usera@zylmar")); }
  void LogInB() { ASSERT_NO_FATAL_FAILURE(LogInAs(kUserB, "userb@zylmar")); }
  void LogOff() {
    module_->host.CloseUserDocument();
    Pump();
  }

  // A new mail's compose window with its header and body filled.
  CZylMailEditView* Compose(const char* subject, const char* body) {
    view_->ComposeMail(CZylMailInfoView::kComposeNew, "", "", "", "");
    const int count = mailType_->GetDocumentCount();
    auto* compose = count ? dynamic_cast<CZylMailEditView*>(mailType_->GetDocument(count - 1)->GetFirstView()) : nullptr;
    if (!compose) return nullptr;
    compose->GetTitleWnd()->SetSubject(subject);
    compose->GetTitleWnd()->SetTo("Lisa");
    compose->GetEditWnd()->SetHtml(body);
    return compose;
  }
  // A small file at a Windows path under the test's root.
  static CString SmallFile(const std::string& name) {
    const std::string path = "C:\\Files\\" + name;
    const std::filesystem::path file = win::MapPathForCreate(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream{file} << "data";
    return path.c_str();
  }
  void CloseComposeWindows() {
    while (mailType_->GetDocumentCount() > 0) mailType_->GetDocument(0)->GetFirstView()->SendMessage(WM_CLOSE);
    Pump();
  }

  // The subjects of the mails of a type in the store of the user logged in now, by the reading view.
  std::vector<std::string> StoredSubjects(int type) {
    std::vector<std::string> subjects;
    for (const MailRecord& mail :
         view_->m_MailDb.QueryMails("SELECT * FROM MailInfo WHERE MAIL_TYPE = ? ORDER BY MAIL_ID", {type}))
      subjects.emplace_back(mail.strSubject);
    return subjects;
  }
  std::vector<std::string> AllStoredSubjects() {
    std::vector<std::string> subjects;
    for (const MailRecord& mail : view_->m_MailDb.QueryMails("SELECT * FROM MailInfo ORDER BY MAIL_ID"))
      subjects.emplace_back(mail.strSubject);
    return subjects;
  }

  // The relay's answer to the window the last request of the command named, as the relay delivers it.
  void AnswerAsTheRelay(int command, const std::string& text, HWND window = nullptr) {
    if (!window) window = module_->relay.replyWindows.at(command);
    module_->relay.Deliver(window, CRelayStandIn::AnswerBytes(command, {false, text}));
    Pump();
  }
  std::vector<int> SentCommands() {
    std::vector<int> commands;
    for (const std::vector<BYTE>& packet : module_->relay.packets) commands.push_back(ReadTransmitHeader(packet).nCommand);
    module_->relay.packets.clear();
    return commands;
  }

  // Sends the mail through the send dialog and the relay: `change` runs while the body is out, then the service
  // answers (took it, or refused it).
  void SendThroughTheRelay(CZylMailEditView* compose, bool taken, const std::function<void()>& change) {
    const auto answerBody = [this, taken] {
      module_->relay.Deliver(module_->relay.replyWindows.at(kCmdInsertAllEmailInfo),
                             CRelayStandIn::AnswerBytes(kCmdInsertAllEmailInfo, {!taken, taken ? "成功" : "服务器忙"}));
    };
    win::UiDriver::Instance().ExpectDialog(
        CSendDtDlg::kTemplateId,
        {win::ui::Call(change), win::ui::Call(answerBody), win::ui::WaitUntil([] { return false; })});
    compose->GetEditWnd()->SendMail();
    Pump();
  }

  // A's sent mail, whose copy A's store refused after A left, waits for A when the workbench ends; the end
  // makes one last try, with B logged in or with nobody.  When A's store still refuses it, the copy is lost
  // with the end, and nobody but A may be told.
  void EndWithASentCopyKeptForA(bool bLoggedIn, bool refusedAtTheEnd = false) {
    ASSERT_NO_FATAL_FAILURE(LogInA());
    const std::string storeA(MailDatabase().Path());
    CZylMailEditView* compose = Compose("最后一试", "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    std::optional<AdoConnection> holder;
    SendThroughTheRelay(compose, true, [&] {
      LogOff();
      LogInB();
      ASSERT_TRUE(holder.emplace().Open(win::MapPath(storeA)));
    });
    ASSERT_EQ(mailType_->GetDocumentCount(), 1);
    if (!refusedAtTheEnd) holder.reset();  // room again
    if (!bLoggedIn) {
      ASSERT_NO_FATAL_FAILURE(LogOff());
    }
    module_->host.Shutdown();
    EXPECT_TRUE(zyltest::NoticeTexts().empty()) << "nobody is told of A's mail";
    holder.reset();

    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserA));
    MailDatabase store;
    const std::vector<MailRecord> kept = store.QueryMails("SELECT * FROM MailInfo");
    ASSERT_EQ(kept.size(), refusedAtTheEnd ? 0u : 1u);
    if (!refusedAtTheEnd) {
      EXPECT_EQ(kept[0].nType, kMailTypeSent);
    }
    zylfc::ClearUserFolders();
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserB));
    EXPECT_TRUE(MailDatabase().QueryMails("SELECT * FROM MailInfo").empty());
    zylfc::ClearUserFolders();
  }

  std::string Status() const {
    return std::string(frame_->m_pStatusToolBar->GetButtonText(postwick::kStatusButton));
  }

  MessagingTables tables_;
  std::unique_ptr<PostwickUnderHost> module_;
  CZylMailBaseWnd* frame_ = nullptr;
  CZylMailInfoView* view_ = nullptr;
  CZylRegistZylFileType* mailType_ = nullptr;
};

TEST_F(UserChangeTest, AMailBeingWrittenAtLogOffIsTheWritersDraftAndNeverTheNextUsers) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  ASSERT_NE(Compose("A的草稿", "<p>A写的</p>"), nullptr);
  ASSERT_NO_FATAL_FAILURE(LogOff());
  EXPECT_EQ(mailType_->GetDocumentCount(), 0) << "A's compose window closed with A's log-off";

  ASSERT_NO_FATAL_FAILURE(LogInB());
  CloseComposeWindows();  // whatever B finds open, B closes
  EXPECT_TRUE(AllStoredSubjects().empty()) << "nothing of A's in B's store";
  EXPECT_TRUE(view_->m_Mails.empty());

  ASSERT_NO_FATAL_FAILURE(LogOff());
  ASSERT_NO_FATAL_FAILURE(LogInA());
  EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{"A的草稿"});
}

TEST_F(UserChangeTest, ADraftTheStoreRefusesAtLogOffIsToldAndKeptHiddenForItsWriter) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  const std::string storeA(MailDatabase().Path());
  CZylMailEditView* compose = Compose("存不下", "<p>正文</p>");
  ASSERT_NE(compose, nullptr);
  {
    AdoConnection holder;  // the store refuses every write while another connection holds it
    ASSERT_TRUE(holder.Open(win::MapPath(storeA)));
    ASSERT_NO_FATAL_FAILURE(LogOff());
  }
  EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{"邮件未能保存为草稿！"});
  ASSERT_EQ(mailType_->GetDocumentCount(), 1) << "A's text is kept";
  EXPECT_FALSE(compose->IsWindowVisible()) << "but nobody sees it";
  zylfc::ClearNotices();

  ASSERT_NO_FATAL_FAILURE(LogInB());
  EXPECT_FALSE(compose->IsWindowVisible());
  EXPECT_TRUE(AllStoredSubjects().empty());
  ASSERT_NO_FATAL_FAILURE(LogOff());
  ASSERT_NO_FATAL_FAILURE(LogOff());  // a repeated log-off leaves it as it is
  EXPECT_EQ(mailType_->GetDocumentCount(), 1);

  ASSERT_NO_FATAL_FAILURE(LogInA());  // A's store takes it now
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{"存不下"});
  EXPECT_TRUE(zyltest::NoticeTexts().empty());
}

TEST_F(UserChangeTest, AMailTheWritersStoreRefusesAfterHeLeftIsKeptForHisNextLoginAndForHimAlone) {
  // A logs off while the body is out, B logs in, the service answers, and A's store refuses the sent copy or
  // the unsent mail's draft (a full disk): the mail waits, hidden, for A's next login on this workbench.
  const struct {
    const char* name;
    bool taken;             // the service took the body
    bool refusedAtReturn;   // A's store still refuses at A's next login
    int storedType;         // what A's store holds after A's return
    const char* notice;     // what A is told at his return
  } cases[] = {
      {"sent, stored at A's return", true, false, kMailTypeSent, nullptr},
      {"sent, refused again at A's return", true, true, 0, "邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。"},
      {"unsent, stored at A's return", false, false, kMailTypeDraft, nullptr},
      {"unsent, refused again at A's return", false, true, 0, "邮件未能保存为草稿！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::UiDriver::Instance().Reset();
    ASSERT_NO_FATAL_FAILURE(LogInA());
    const std::string storeA(MailDatabase().Path());
    CZylMailEditView* compose = Compose(c.name, "<p>唯一的一份</p>");
    ASSERT_NE(compose, nullptr);
    std::optional<AdoConnection> holder;  // the store refuses every write while another connection holds it
    SendThroughTheRelay(compose, c.taken, [&] {
      zylfc::ClearNotices();
      LogOff();
      LogInB();
      ASSERT_TRUE(holder.emplace().Open(win::MapPath(storeA)));
    });
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    ASSERT_EQ(mailType_->GetDocumentCount(), 1) << "A's mail is kept";
    EXPECT_FALSE(compose->IsWindowVisible()) << "but B never sees it";
    EXPECT_TRUE(zyltest::NoticeTexts().empty()) << "nor hears of it";
    EXPECT_TRUE(AllStoredSubjects().empty()) << "nor has it in his store";
    ASSERT_NO_FATAL_FAILURE(LogOff());
    EXPECT_EQ(mailType_->GetDocumentCount(), 1) << "B's log-off leaves it";

    if (!c.refusedAtReturn) holder.reset();
    ASSERT_NO_FATAL_FAILURE(LogInA());
    if (c.refusedAtReturn) {
      ASSERT_EQ(mailType_->GetDocumentCount(), 1);
      EXPECT_TRUE(compose->IsWindowVisible()) << "A gets his window back";
      EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{c.notice});
      EXPECT_STREQ(compose->GetEditor()->GetSrcMsg().GetString(), "<p>唯一的一份</p>");
      holder.reset();
      CloseComposeWindows();  // as any open mail: kept as a draft
      EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{c.name});
    } else {
      EXPECT_EQ(mailType_->GetDocumentCount(), 0);
      EXPECT_TRUE(zyltest::NoticeTexts().empty());
      EXPECT_EQ(AllStoredSubjects(), std::vector<std::string>{c.name}) << "kept once, as what it is";
      EXPECT_EQ(StoredSubjects(c.storedType), std::vector<std::string>{c.name});
    }
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
    zylfc::ClearNotices();
  }
}

TEST_F(UserChangeTest, ASentMailWhoseCopyTheStoreRefusesIsShownToTheWriterBackBeforeTheAnswer) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  const std::string storeA(MailDatabase().Path());
  CZylMailEditView* compose = Compose("回来了", "<p>正文</p>");
  ASSERT_NE(compose, nullptr);
  std::optional<AdoConnection> holder;
  SendThroughTheRelay(compose, true, [&] {
    LogOff();
    LogInA();
    ASSERT_TRUE(holder.emplace().Open(win::MapPath(storeA)));
  });
  ASSERT_EQ(mailType_->GetDocumentCount(), 1);
  EXPECT_TRUE(compose->IsWindowVisible()) << "the writer is here: his window, as if he had never left";
  EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{"邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。"});
}

// The writer logs off while the body is out, logs in again, and the service refuses the mail: he is here, so he
// gets his window and is told, as if he had never left.
TEST_F(UserChangeTest, AMailTheServiceRefusesWhenTheWriterIsBackIsShownToHimAndTold) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  CZylMailEditView* compose = Compose("没发出", "<p>正文</p>");
  ASSERT_NE(compose, nullptr);
  SendThroughTheRelay(compose, false, [&] {
    LogOff();
    LogInA();
    zylfc::ClearNotices();
  });
  ASSERT_EQ(mailType_->GetDocumentCount(), 1);
  EXPECT_TRUE(compose->IsWindowVisible());
  EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{"邮件未发送！"});
  EXPECT_TRUE(AllStoredSubjects().empty()) << "his window holds it, as any open mail";
  CloseComposeWindows();
  EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{"没发出"});
}

TEST_F(UserChangeTest, AWindowWhoseSendTheLogOffOvertookIsHiddenAndClosesIntoTheWritersStoreWhenTheSendEnds) {
  const struct {
    const char* name;
    bool taken;
    bool bLogsIn;    // B logs in while A's send still runs
    int storedType;  // what A finds
  } cases[] = {{"took it", true, false, kMailTypeSent},
               {"refused it", false, false, kMailTypeDraft},
               {"took it, B logged in", true, true, kMailTypeSent},
               {"refused it, B logged in", false, true, kMailTypeDraft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(LogInA());
    CZylMailEditView* compose = Compose(c.name, "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    UserChangeDuringSend::Log log;
    log.takeBody = c.taken;
    log.change = [&] {
      LogOff();
      EXPECT_FALSE(compose->IsWindowVisible()) << "nothing of A's on view after A's log-off";
      if (c.bLogsIn) LogInB();
    };
    compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
    compose->GetEditWnd()->SendMail();
    Pump();
    EXPECT_FALSE(log.dialogShownAfterTheChange) << "nor the send dialog over it";
    EXPECT_EQ(mailType_->GetDocumentCount(), 0) << "the window never stays for the next user";
    EXPECT_EQ(Status(), "点击接收，连接邮件服务器") << "nothing of A's mail on the frame";
    if (c.bLogsIn) {
      EXPECT_TRUE(AllStoredSubjects().empty()) << "nothing of A's in B's store";
      ASSERT_NO_FATAL_FAILURE(LogOff());
    }

    ASSERT_NO_FATAL_FAILURE(LogInA());
    const std::vector<std::string> expected{c.name};
    EXPECT_EQ(AllStoredSubjects(), expected) << "kept once, as what it is: a sent mail is never a draft to send again";
    EXPECT_EQ(StoredSubjects(c.storedType), expected);
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
    zylfc::ClearNotices();
  }
}

TEST_F(UserChangeTest, BWritingWhileAsSendStillRunsKeepsEachMailWithItsWriter) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  CZylMailEditView* composeA = Compose("A的信", "<p>A</p>");
  ASSERT_NE(composeA, nullptr);
  UserChangeDuringSend::Log log;
  log.takeBody = false;
  CZylMailEditView* composeB = nullptr;
  log.change = [&] {
    LogOff();
    LogInB();
    composeB = Compose("B的信", "<p>B</p>");
  };
  composeA->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
  composeA->GetEditWnd()->SendMail();
  Pump();
  ASSERT_NE(composeB, nullptr);
  ASSERT_EQ(mailType_->GetDocumentCount(), 1);
  EXPECT_EQ(mailType_->GetDocument(0)->GetFirstView(), composeB) << "A's send ended, B's window stays";
  EXPECT_TRUE(AllStoredSubjects().empty());

  ASSERT_NO_FATAL_FAILURE(LogOff());
  ASSERT_NO_FATAL_FAILURE(LogInB());
  EXPECT_EQ(AllStoredSubjects(), std::vector<std::string>{"B的信"});
  ASSERT_NO_FATAL_FAILURE(LogOff());
  ASSERT_NO_FATAL_FAILURE(LogInA());
  EXPECT_EQ(AllStoredSubjects(), std::vector<std::string>{"A的信"});
}

TEST_F(UserChangeTest, AUserChangeDuringAnUploadSendsNothingMoreAndAsksTheNextUserNothing) {
  // The uploads and the body after the change would go in the next user's name; what the service answered to
  // the upload under way does not matter.
  for (const bool fileTaken : {true, false}) {
    SCOPED_TRACE(fileTaken ? "the file under way was taken" : "the file under way was refused");
    ASSERT_NO_FATAL_FAILURE(LogInA());
    CZylMailEditView* compose = Compose("带附件", "<p>两个文件</p>");
    ASSERT_NE(compose, nullptr);
    ASSERT_EQ(compose->GetEditor()->DropFiles({SmallFile("a.bin"), SmallFile("b.bin")}), 2);
    UserChangeDuringSend::Log log;
    log.atUpload = true;
    log.takeFiles = fileTaken;
    log.change = [this] {
      LogOff();
      LogInB();
    };
    compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
    compose->GetEditWnd()->SendMail();
    Pump();
    EXPECT_EQ(log.uploads, 1);
    EXPECT_TRUE(log.bodies.empty());
    EXPECT_EQ(mailType_->GetDocumentCount(), 0);
    EXPECT_TRUE(AllStoredSubjects().empty()) << "nothing of A's in B's store";

    ASSERT_NO_FATAL_FAILURE(LogOff());
    ASSERT_NO_FATAL_FAILURE(LogInA());
    EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{"带附件"});
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
  }
}

TEST_F(UserChangeTest, TheSendDialogOfALeftWindowAsksNobodyAndSendsNothingMore) {
  // The real send dialog, its body refused by the service again and again: after A's log-off it neither sends
  // the body again nor asks B whether to go on; its question, if A was being asked, ends as A's "no".
  namespace ui = win::ui;
  const struct {
    const char* name;
    int failuresBefore;       // answers refused while A is logged in
    bool whileAsked;          // A logs off with the question up (after the ninth failure)
    bool takenAfter;          // the answer to the packet out at the log-off: taken, else refused
    std::size_t bodiesSent;
    int storedType;           // what A finds
  } cases[] = {
      {"refused once before, once after", 1, false, false, 2, kMailTypeDraft},
      {"the ninth refusal comes after the log-off", 8, false, false, 9, kMailTypeDraft},
      {"A logs off while asked", 9, true, false, 9, kMailTypeDraft},
      {"taken after the log-off", 3, false, true, 4, kMailTypeSent},
  };
  auto& driver = win::UiDriver::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    ASSERT_NO_FATAL_FAILURE(LogInA());
    CZylMailEditView* compose = Compose(c.name, "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    module_->relay.packets.clear();
    const auto answerBody = [this](bool failed) {
      module_->relay.Deliver(module_->relay.replyWindows.at(kCmdInsertAllEmailInfo),
                             CRelayStandIn::AnswerBytes(kCmdInsertAllEmailInfo, {failed, failed ? "服务器忙" : "成功"}));
    };
    const auto changeUsers = [this] {
      zylfc::ClearNotices();
      LogOff();
      LogInB();
    };
    std::vector<win::UiStep> steps;
    for (int i = 0; i < c.failuresBefore; ++i) steps.push_back(ui::Call([&] { answerBody(true); }));
    if (!c.whileAsked) {
      steps.push_back(ui::Call(changeUsers));
      steps.push_back(ui::Call([&] { answerBody(!c.takenAfter); }));
    }
    steps.push_back(ui::WaitUntil([] { return false; }));  // met only by the dialog's own end
    driver.ExpectDialog(CSendDtDlg::kTemplateId, steps);
    // A's question: ended by the log-off, not answered.
    if (c.whileAsked) driver.ExpectMessageBox({ui::Call(changeUsers), ui::WaitUntil([] { return false; })});
    compose->GetEditWnd()->SendMail();
    Pump();

    EXPECT_EQ(module_->relay.PacketsOf(kCmdInsertAllEmailInfo).size(), c.bodiesSent)
        << "nothing sent after the log-off";
    const std::vector<win::UiRecord> boxes = driver.Records(win::UiKind::MessageBox);
    EXPECT_EQ(boxes.size(), c.whileAsked ? 1u : 0u) << "B is asked nothing";
    for (const win::UiRecord& box : boxes) EXPECT_EQ(box.answer, IDCANCEL) << "A's question ended as a no";
    ASSERT_EQ(driver.Records(win::UiKind::Dialog).size(), 1u);
    EXPECT_EQ(driver.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(zyltest::NoticeTexts().empty()) << "B is told nothing of A's send";
    EXPECT_EQ(mailType_->GetDocumentCount(), 0);
    EXPECT_TRUE(AllStoredSubjects().empty()) << "nothing of A's in B's store";

    ASSERT_NO_FATAL_FAILURE(LogOff());
    ASSERT_NO_FATAL_FAILURE(LogInA());
    EXPECT_EQ(StoredSubjects(c.storedType), std::vector<std::string>{c.name});
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
    zylfc::ClearNotices();
  }
}

TEST_F(UserChangeTest, ALogOffWhileTheWriterIsAskedToSendWithoutAFileEndsTheQuestionAsANo) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  CZylMailEditView* compose = Compose("缺附件", "<p>一个文件</p>");
  ASSERT_NE(compose, nullptr);
  ASSERT_EQ(compose->GetEditor()->DropFiles({SmallFile("a.bin")}), 1);
  UserChangeDuringSend::Log log;
  log.takeFiles = false;
  auto& driver = win::UiDriver::Instance();
  // "有附件未发送成功，是否继续发送邮件" is up to A when A logs off; B logs in.
  driver.ExpectMessageBox({win::ui::Call([this] {
                             LogOff();
                             LogInB();
                           }),
                           win::ui::WaitUntil([] { return false; })});  // met only by the box's end
  compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
  compose->GetEditWnd()->SendMail();
  Pump();

  const std::vector<win::UiRecord> boxes = driver.Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].answer, IDCANCEL);
  EXPECT_EQ(driver.Finish(), std::vector<std::string>{});
  EXPECT_TRUE(log.bodies.empty()) << "nothing of A's sent after the log-off";
  EXPECT_TRUE(zyltest::NoticeTexts().empty()) << "B is told nothing of A's send";
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  EXPECT_TRUE(AllStoredSubjects().empty());
  ASSERT_NO_FATAL_FAILURE(LogOff());
  ASSERT_NO_FATAL_FAILURE(LogInA());
  EXPECT_EQ(StoredSubjects(kMailTypeDraft), std::vector<std::string>{"缺附件"});
}

TEST_F(UserChangeTest, ALogOffOrTheEndBeforeASentMailsCopyIsStoredKeepsItAsSentAndNotAsADraft) {
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "the workbench's end" : "log-off");
    ASSERT_NO_FATAL_FAILURE(LogInA());
    CZylMailEditView* compose = Compose("已发出", "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    UserChangeDuringSend::Log log;
    compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
    compose->GetEditWnd()->SendMail();  // the service took it; the copy is stored when the pane's message comes
    if (atTheEnd) {
      module_->host.Shutdown();  // the file type goes with it
    } else {
      ASSERT_NO_FATAL_FAILURE(LogOff());
      EXPECT_EQ(mailType_->GetDocumentCount(), 0);
    }

    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserA));
    MailDatabase storeA;
    const std::vector<MailRecord> kept = storeA.QueryMails("SELECT * FROM MailInfo");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].nType, kMailTypeSent);
    ASSERT_TRUE(storeA.DeleteRows("SELECT * FROM MailInfo"));
    zylfc::ClearUserFolders();
  }
}

// The workbench ends while A is here and his store refuses what the end saves (a full disk): nothing can be kept
// past the end, so A is told what is lost, the sent mail's copy as the draft.
TEST_F(UserChangeTest, TheEndTellsTheWriterWhatHisStoreRefused) {
  const struct {
    const char* name;
    bool sent;  // the service took the mail; its copy is still due
    const char* notice;
  } cases[] = {{"an unsent mail", false, "邮件未能保存为草稿！"},
               {"a sent mail's copy", true, "邮件已发送，但未能保存到本地已发邮件！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(LogInA());
    const std::string storeA(MailDatabase().Path());
    CZylMailEditView* compose = Compose(c.name, "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    UserChangeDuringSend::Log log;
    if (c.sent) {
      compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
      compose->GetEditWnd()->SendMail();  // the copy is stored when the pane's message comes, after the end
    }
    zylfc::ClearNotices();
    {
      AdoConnection holder;  // the store refuses every write while another connection holds it
      ASSERT_TRUE(holder.Open(win::MapPath(storeA)));
      module_->host.Shutdown();
    }
    EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{c.notice});
    ASSERT_NO_FATAL_FAILURE(StartWorkbench());  // for the next case
  }
}

// A full disk may take a mail's header and refuse its body: a mail goes into the store whole or not at all, so a
// refused save and a later good one leave one mail, never a second one without its body.
TEST_F(UserChangeTest, AMailWhoseBodyTheStoreRefusesLeavesNoBodilessMailBehind) {
  const auto refuseBodies = [](const std::string& store, bool refuse) {
    AdoConnection connection;
    ASSERT_TRUE(connection.Open(win::MapPath(store)));
    ASSERT_TRUE(connection.Execute(refuse ? "CREATE TRIGGER full BEFORE INSERT ON MailContent "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"
                                          : "DROP TRIGGER full"));
  };
  const struct {
    const char* name;
    bool sent;  // the sent copy is refused, else the draft of a window closed by hand
    const char* notice;
  } cases[] = {{"a draft", false, "邮件未能保存为草稿！"},
               {"a sent copy", true, "邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(LogInA());
    const std::string storeA(MailDatabase().Path());
    CZylMailEditView* compose = Compose(c.name, "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    ASSERT_NO_FATAL_FAILURE(refuseBodies(storeA, true));
    zylfc::ClearNotices();
    UserChangeDuringSend::Log log;
    if (c.sent) {
      compose->GetEditWnd()->SetMailSender(std::make_unique<UserChangeDuringSend>(log));
      compose->GetEditWnd()->SendMail();
    } else {
      compose->SendMessage(WM_CLOSE);
    }
    Pump();
    EXPECT_EQ(zyltest::NoticeTexts(), std::vector<std::string>{c.notice});
    ASSERT_EQ(mailType_->GetDocumentCount(), 1) << "the window stays";
    EXPECT_TRUE(AllStoredSubjects().empty()) << "no mail without its body";

    ASSERT_NO_FATAL_FAILURE(refuseBodies(storeA, false));
    CloseComposeWindows();
    EXPECT_EQ(AllStoredSubjects(), std::vector<std::string>{c.name}) << "stored once, whole";
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
  }
}

TEST_F(UserChangeTest, TheEndWithTheNextUserLoggedInMakesALastTryToStoreACopyKeptForItsWriter) {
  EndWithASentCopyKeptForA(true);
}

TEST_F(UserChangeTest, TheEndWithTheNextUserLoggedInTellsHimNothingOfACopyStillRefused) {
  EndWithASentCopyKeptForA(true, true);
}

TEST_F(UserChangeTest, TheEndWithNobodyLoggedInMakesALastTryToStoreACopyKeptForItsWriter) {
  EndWithASentCopyKeptForA(false);
}

TEST_F(UserChangeTest, ADraftSavedAfterTheUserChangedStillGoesToItsWritersStore) {
  // The host's order is not relied on: a compose window keeps the store of the user who wrote it.
  ASSERT_NO_FATAL_FAILURE(LogInA());
  CZylMailEditView* compose = Compose("A的信", "<p>A</p>");
  ASSERT_NE(compose, nullptr);
  zylfc::ClearUserFolders();
  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserB));
  EXPECT_TRUE(mailType_->CloseZylDocument(compose->GetDocument()));
  MailDatabase storeB;
  EXPECT_TRUE(storeB.QueryMails("SELECT * FROM MailInfo").empty());

  zylfc::ClearUserFolders();
  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserA));
  MailDatabase storeA;
  const std::vector<MailRecord> drafts = storeA.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_STREQ(drafts[0].strSubject.GetString(), "A的信");
  EXPECT_EQ(drafts[0].nType, kMailTypeDraft);
}

TEST_F(UserChangeTest, LogOffEmptiesTheListPreviewFoldersAndStatusAndDropsTheRecords) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  MailRecord mail;
  mail.strMsgId = "17";
  mail.strSubject = "A的来信";
  mail.strContent = "<p>A的内容</p>";
  ASSERT_TRUE(view_->StoreReceivedMail(mail, 1));
  MailGroupRecord folder;
  folder.strParentId = "00001";
  folder.strName = "A的文件夹";
  ASSERT_TRUE(view_->m_MailDb.SaveGroups(&folder, 1, true));
  frame_->m_pOutlookView->BuildFolderTree();
  frame_->m_pStatusToolBar->SetButtonText(postwick::kStatusButton, "邮件：A的信 已经成功发送", "", "", 0);
  ASSERT_EQ(view_->m_MailList.GetItemCount(), 1);
  ASSERT_EQ(frame_->m_pOutlookView->UserFolders().size(), 1u);

  ASSERT_NO_FATAL_FAILURE(LogOff());
  EXPECT_TRUE(view_->m_Mails.empty());
  EXPECT_EQ(view_->m_MailList.GetItemCount(), 0);
  EXPECT_TRUE(frame_->m_pOutlookView->UserFolders().empty());
  EXPECT_EQ(view_->m_TitlePane.m_strLine1.Find("A的来信"), -1);
  EXPECT_EQ(view_->PreviewView()->GetHtmlStr().Find("A的内容"), -1);
  EXPECT_EQ(Status(), "点击接收，连接邮件服务器");
  EXPECT_TRUE(frame_->QuickReplies().empty());
  EXPECT_TRUE(module_->Resource()->m_strUserID.IsEmpty());
  EXPECT_TRUE(module_->Resource()->MailToken().IsEmpty());

  ASSERT_NO_FATAL_FAILURE(LogInB());
  EXPECT_TRUE(view_->m_Mails.empty());
  EXPECT_TRUE(frame_->m_pOutlookView->UserFolders().empty());
}

TEST_F(UserChangeTest, LogOffEndsTheReceiveCycleAndALateAnswerForTheLastUserLandsNowhere) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  module_->relay.packets.clear();
  frame_->SendMessage(WM_COMMAND, postwick::kReceiveCommand, 0);
  AnswerAsTheRelay(kCmdChenkUserPwd, "登录成功");
  AnswerAsTheRelay(kCmdGetMailboxInfo, Mailbox({17, 18}));
  clock_->Advance(1000);
  Pump();
  ASSERT_EQ(SentCommands(), (std::vector<int>{kCmdChenkUserPwd, kCmdGetMailboxInfo, kCmdGetMailInfoList}));
  const HWND mailAnswerWindow = module_->relay.replyWindows.at(kCmdGetMailInfoList);

  ASSERT_NO_FATAL_FAILURE(LogOff());
  EXPECT_EQ(frame_->m_bReceiving, 0);
  EXPECT_TRUE(frame_->PendingMailIds().empty());
  EXPECT_EQ(std::string(frame_->m_pMainToolBar->GetButtonText(postwick::kReceiveCommand)), "接收");

  ASSERT_NO_FATAL_FAILURE(LogInB());
  module_->relay.packets.clear();
  // A's mail, on its way when A logged off, reaches the window its request named.
  AnswerAsTheRelay(kCmdGetMailInfoList, MailFor(kUserA, 17, "A的来信"), mailAnswerWindow);
  clock_->Advance(5000);
  Pump();
  EXPECT_TRUE(SentCommands().empty()) << "no delete in B's name, no further fetch";
  EXPECT_TRUE(AllStoredSubjects().empty()) << "nothing in B's store";
  EXPECT_TRUE(view_->m_Mails.empty());

  // B's own cycle is B's: its answers are taken.
  frame_->SendMessage(WM_COMMAND, postwick::kReceiveCommand, 0);
  AnswerAsTheRelay(kCmdChenkUserPwd, "登录成功");
  AnswerAsTheRelay(kCmdGetMailboxInfo, Mailbox({40}));
  clock_->Advance(1000);
  Pump();
  AnswerAsTheRelay(kCmdGetMailInfoList, MailFor(kUserB, 40, "B的来信"));
  EXPECT_EQ(AllStoredSubjects(), std::vector<std::string>{"B的来信"});
}

TEST_F(UserChangeTest, LogOffEndsAHistoryDownloadThatIsUp) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  win::UiDriver::Instance().ExpectDialog(
      CDownHistroryMailDlg::kTemplateId,
      {win::ui::Call([this] { module_->host.CloseUserDocument(); }),
       win::ui::WaitUntil([] { return false; })});  // met only by the dialog's end
  frame_->SendMessage(WM_COMMAND, postwick::kDownloadHistoryCommand, 0);
  const std::vector<win::UiRecord> dialogs = win::UiDriver::Instance().Records(win::UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].answer, IDCANCEL);
}

TEST_F(UserChangeTest, AStoredDraftChangedAgainIsKeptAtLogOffAndAtTheEnd) {
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "the workbench's end" : "log-off");
    ASSERT_NO_FATAL_FAILURE(LogInA());
    ASSERT_NE(Compose("草稿", "<p>第一稿</p>"), nullptr);
    CloseComposeWindows();  // A's draft, and its document's file
    const std::vector<MailRecord> drafts = view_->m_MailDb.QueryMails("SELECT * FROM MailInfo");
    ASSERT_EQ(drafts.size(), 1u);
    MailRecord draft = drafts[0];
    view_->OpenComposeWindow(CZylMailInfoView::kComposeDraft, draft, "");
    CloseComposeWindows();  // stored again, now under the document's file of that draft
    view_->OpenComposeWindow(CZylMailInfoView::kComposeDraft, draft, "");
    ASSERT_EQ(mailType_->GetDocumentCount(), 1);
    auto* compose = dynamic_cast<CZylMailEditView*>(mailType_->GetDocument(0)->GetFirstView());
    ASSERT_NE(compose, nullptr);
    compose->GetEditWnd()->SetHtml("<p>第二稿</p>");
    if (atTheEnd)
      module_->host.Shutdown();
    else
      ASSERT_NO_FATAL_FAILURE(LogOff());

    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserA));
    MailDatabase storeA;
    std::vector<MailRecord> kept = storeA.QueryMails("SELECT * FROM MailInfo");
    ASSERT_EQ(kept.size(), 1u);
    storeA.LoadContent(kept[0]);
    EXPECT_NE(kept[0].strContent.Find("第二稿"), -1) << "the change is kept";
    ASSERT_TRUE(storeA.DeleteRows("SELECT * FROM MailInfo"));
    zylfc::ClearUserFolders();
  }
}

TEST_F(UserChangeTest, TheWorkbenchsEndKeepsAMailBeingWrittenAsADraft) {
  ASSERT_NO_FATAL_FAILURE(LogInA());
  ASSERT_NE(Compose("退出前写的", "<p>未写完</p>"), nullptr);
  module_->host.Shutdown();
  EXPECT_TRUE(zyltest::NoticeTexts().empty()) << "nothing failed";

  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserA));
  MailDatabase storeA;
  const std::vector<MailRecord> drafts = storeA.QueryMails("SELECT * FROM MailInfo WHERE MAIL_TYPE = 3");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_STREQ(drafts[0].strSubject.GetString(), "退出前写的");
  zylfc::ClearUserFolders();
}

}  // namespace
