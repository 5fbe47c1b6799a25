// Two users of one workbench: A works in the mail module, logs off, and B logs in on the same host.  Nothing of
// A's reaches B's store or B's view, A's unsent mail is kept as A's draft, and an answer the relay brings for A
// after the change lands nowhere.  Also the host's end with a mail being written.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A mail sender during whose body send the user logs off (the host's session ends while the send dialog runs);
// the service takes the body or not.
class LogOffDuringSend : public postwick::MailSender {
 public:
  LogOffDuringSend(zylhost::ZylHost& host, bool takeBody) : m_host(host), m_takeBody(takeBody) {}
  std::optional<postwick::UploadedFile> UploadFile(CWnd*, const CString&) override { return std::nullopt; }
  bool SendBody(CWnd*, const postwick::OutgoingMail&) override {
    m_host.CloseUserDocument();
    return m_takeBody;
  }

 private:
  zylhost::ZylHost& m_host;
  bool m_takeBody;
};

class UserChangeTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    tables_.contacts = {Contact(kLisa, "Lisa", kLisaAddress)};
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

TEST_F(UserChangeTest, AWindowWhoseSendTheLogOffOvertookClosesIntoTheWritersStoreWhenTheSendEnds) {
  const struct {
    const char* name;
    bool taken;
    int storedType;
  } cases[] = {{"the service took it: the sent copy", true, kMailTypeSent},
               {"the service refused it: the draft", false, kMailTypeDraft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(LogInA());
    CZylMailEditView* compose = Compose(c.name, "<p>正文</p>");
    ASSERT_NE(compose, nullptr);
    compose->GetEditWnd()->SetMailSender(std::make_unique<LogOffDuringSend>(module_->host, c.taken));
    compose->GetEditWnd()->SendMail();
    Pump();
    EXPECT_EQ(mailType_->GetDocumentCount(), 0);
    EXPECT_EQ(Status(), "点击接收，连接邮件服务器") << "nothing of A's mail on the frame";

    ASSERT_NO_FATAL_FAILURE(LogInA());
    EXPECT_EQ(StoredSubjects(c.storedType), std::vector<std::string>{c.name});
    ASSERT_TRUE(view_->m_MailDb.DeleteRows("SELECT * FROM MailInfo"));
    ASSERT_NO_FATAL_FAILURE(LogOff());
  }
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
