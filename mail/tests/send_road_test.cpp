// The send road end to end: a compose window of the module under a host of the test's own sends through the
// send dialog, the built relay program (started as the runner starts it) and the web-service stand-in, which
// assembles the uploaded file and delivers the mail to its recipients' mailboxes.  The module runs on the
// manual clock, which the dialogs' loops move on as the relay's answers arrive in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HoldingServer.h"
#include "compose/SendDtDlg.h"
#include "compose/ZylMailEditCtrl.h"
#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/MailSettings.h"
#include "core/PostwickResource.h"
#include "core/ZFtMail.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "mail_road_support.h"
#include "views/ZylMailInfoView.h"
#include "websvc/WebServiceStandIn.h"
#include "win/copydata.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace postwick_test;

constexpr int kAttachmentSize = 250000;
constexpr int kTellPeer = 0x30003041;

// The messaging module: the test's contacts, and the peers told of new mail.
class CToldPeersRecorder : public CMessagingStandIn {
 public:
  explicit CToldPeersRecorder(const MessagingTables* tables) : CMessagingStandIn(tables) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code == kTellPeer) told.emplace_back(reinterpret_cast<const char*>(wParam));
    return CMessagingStandIn::ResourceData(code, wParam, lParam, buffer, length, out);
  }

  std::vector<std::string> told;
};

class SendRoadTest : public MailRoadTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MailRoadTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(LoadMailbox("<Mailbox/>"));
    tables_.contacts = {Contact(kLisa, "Lisa", kLisaAddress), Contact(kBob, "Bob")};
    auto messaging = std::make_unique<CToldPeersRecorder>(&tables_);
    messaging_ = messaging.get();
    ASSERT_TRUE(host_.AddHostResource(PostwickUnderHost::kMessagingId, "Murmelo", "", std::move(messaging)));
    ASSERT_NO_FATAL_FAILURE(StartModule());
    driver_.Reset();
  }

  CZylMailEditView* NewMail(LPCSTR subject, LPCSTR to, LPCSTR body) {
    frame_->m_pInfoView->ComposeMail(CZylMailInfoView::kComposeNew, "", "", "", "");
    CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
    if (!type || type->GetDocumentCount() != 1) return nullptr;
    auto* compose = dynamic_cast<CZylMailEditView*>(type->GetDocument(0)->GetFirstView());
    if (!compose) return nullptr;
    compose->GetTitleWnd()->SetSubject(subject);
    compose->GetTitleWnd()->SetTo(to);
    compose->GetEditWnd()->SetHtml(body);
    return compose;
  }

  // A file of size bytes (byte i is i % 251) and its Windows path.
  std::string File(const std::string& name, int size) {
    std::filesystem::create_directories(root_ / "c/files");
    std::ofstream out(root_ / "c/files" / name, std::ios::binary);
    for (int i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
    return "C:\\files\\" + name;
  }

  // Each send dialog runs until it ends by itself, the platform clock moving on a little with every message
  // its loop handles (the relay answers in real time, the next chunk waits for the platform clock).
  void ExpectSendDialogs(int count) {
    for (int i = 0; i < count; ++i)
      driver_.ExpectDialog(CSendDtDlg::kTemplateId, {win::ui::WaitUntil([this] {
                                                       clock_->Advance(CSendDtDlg::kChunkDelayMs);
                                                       return false;
                                                     })});
  }

  std::vector<MailRecord> SentCopies() const {
    return frame_->m_pInfoView->m_MailDb.QueryMails("SELECT * FROM MailInfo WHERE MAIL_TYPE = 2");
  }

  MessagingTables tables_;
  CToldPeersRecorder* messaging_ = nullptr;
};

TEST_F(SendRoadTest, AMailWithAnAttachmentReachesItsRecipientsAndLeavesASentCopy) {
  CZylMailEditView* compose = NewMail("Report", "Lisa,Bob", "<p>See the file.</p>");
  ASSERT_NE(compose, nullptr);
  const std::string path = File("report.bin", kAttachmentSize);
  ASSERT_EQ(compose->GetEditor()->DropFiles({CString(path.c_str())}), 1);
  ExpectSendDialogs(2);  // the attachment, then the body
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  const std::vector<zylwebsvc::ChunkCall> chunks = service_->ChunkCalls();
  ASSERT_EQ(chunks.size(), 3u);
  const std::int64_t offsets[] = {0, 102400, 204800};
  const std::size_t lengths[] = {102400, 102400, 45200};
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].offset, offsets[i]);
    EXPECT_EQ(chunks[i].length, lengths[i]);
  }
  const std::optional<zylwebsvc::UploadedFile> uploaded = service_->Upload("DT000001.bin");
  ASSERT_TRUE(uploaded.has_value());
  EXPECT_TRUE(uploaded->IsComplete());

  for (const char* recipient : {kLisa, kBob}) {
    SCOPED_TRACE(recipient);
    const std::vector<zylwebsvc::MailboxMail> delivered = service_->WaitingMails(recipient);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].title, "Report");
    EXPECT_EQ(delivered[0].dtIds, "DT000001.bin,");
    EXPECT_NE(delivered[0].shortContent.find(service_->Address(kServicePath) +
                                             "/show.aspx?InfoDtID=DT000001.bin&UserID=" + kUserId),
              std::string::npos)
        << delivered[0].shortContent;
    EXPECT_EQ(delivered[0].shortContent.find("app:hfile["), std::string::npos);
  }
  EXPECT_EQ(messaging_->told, std::vector<std::string>{kLisaAddress});

  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 0);
  std::vector<MailRecord> copies = SentCopies();
  ASSERT_EQ(copies.size(), 1u);
  frame_->m_pInfoView->m_MailDb.LoadContent(copies[0]);
  EXPECT_NE(copies[0].strContent.Find("app:lfile(UserID:001000000000)[C:\\files\\report.bin]"), -1)
      << copies[0].strContent.GetString();
  EXPECT_STREQ(frame_->m_pStatusToolBar->GetButtonText(postwick::kStatusButton).GetString(),
               "邮件：Report 已经成功发送");
}

// The service fails the attachment's second chunk nine times, so the send dialog gives the upload up after its
// first 102,400 bytes; the user sends no mail without it.  The client says so and the mail stays; the service
// drops the half-written part once it has waited ten minutes, and a second send stores the file whole.
TEST_F(SendRoadTest, AnAttachmentGivenUpMidwayLeavesNoPartAndTheMailIsNotSent) {
  CZylMailEditView* compose = NewMail("Report", "Lisa", "<p>See the file.</p>");
  ASSERT_NE(compose, nullptr);
  ASSERT_EQ(compose->GetEditor()->DropFiles({CString(File("report.bin", kAttachmentSize).c_str())}), 1);
  service_->FailChunk("report.bin", 1, CSendDtDlg::kMaxChunkFailures);
  zylfc::ClearNotices();
  ExpectSendDialogs(1);
  driver_.ExpectMessageBox(IDCANCEL);  // "有附件未发送成功，是否继续发送邮件"
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_NE(std::ranges::find(notices, "邮件未发送！"), notices.end()) << ::testing::PrintToString(notices);
  EXPECT_TRUE(service_->WaitingMails(kLisa).empty());
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 1) << "the mail stays open";
  const std::optional<zylwebsvc::UploadedFile> halfWritten = service_->Upload("DT000001.bin");
  ASSERT_TRUE(halfWritten.has_value());
  EXPECT_EQ(halfWritten->bytes.size(), 102400u);

  clock_->Advance(zylwebsvc::MailUploads::kAbandonedAfterSeconds * 1000);
  ExpectSendDialogs(2);
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_FALSE(service_->Upload("DT000001.bin").has_value()) << "the given-up part is dropped";
  const std::optional<zylwebsvc::UploadedFile> whole = service_->Upload("DT000002.bin");
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(whole->IsComplete());
  const std::vector<zylwebsvc::MailboxMail> delivered = service_->WaitingMails(kLisa);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].dtIds, "DT000002.bin,");
}

TEST_F(SendRoadTest, WithTheLocalCopySwitchOffNoCopyIsKept) {
  CZylMailEditView* compose = NewMail("Note", "Bob", "<p>Short.</p>");
  ASSERT_NE(compose, nullptr);
  compose->GetEditWnd()->SetLocalCopy(FALSE);
  ExpectSendDialogs(1);
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  EXPECT_EQ(service_->WaitingMails(kBob).size(), 1u);
  EXPECT_TRUE(messaging_->told.empty());  // Bob has no session
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 0);
  EXPECT_TRUE(SentCopies().empty());
}

// The relay is held by an attachment download whose server has not answered yet when the mail's body is
// sent, and it may take a web-service call and its answer 1.3 s (1000 ms and 300 ms): a body whose answer
// wait is a second can never be served in time, however soon its turn comes.  The dialog gives up on it and the user is told the mail is
// not sent; once the download ends, the relay drops the body unserved.  Sent again with a wait long enough,
// the mail reaches its recipient once.
class HeldRelayRoadTest : public SendRoadTest {
 protected:
  HeldRelayRoadTest() { relayOptions_ = {"--soap-timeout=1000", "--answer-timeout=300"}; }

  static void SetAnswerSeconds(LPCSTR seconds) {
    WritePrivateProfileStringA("Mail", "SendAnswerSeconds", seconds, postwick::MailSettingsFile());
  }

  // Holds the relay's one dispatch with a download from a server that has not answered yet.
  void HoldTheRelay(const nettest::HoldingServer& server) {
    constexpr int kTotal = 20 + 1024;
    BYTE* packet = MakeTransmitPacket(kCmdDownloadAttachment, kTotal, 0);
    const std::string url = server.Url("/files/a.doc?InfoDtID=1");
    std::memcpy(packet + 20, url.c_str(), url.size() + 1);
    std::memcpy(packet + 20 + 512, "C:\\files", 9);
    std::filesystem::create_directories(root_ / "c/files");
    ASSERT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(packet, kTotal, nullptr, 1, ""), RelaySendResult::Sent);
    ASSERT_TRUE(zyltest::WaitUntil([&] { return server.Asked(); }));
  }
};

TEST_F(HeldRelayRoadTest, AMailGivenUpWhileTheRelayHoldsItIsNeverSentLater) {
  CZylMailEditView* compose = NewMail("Report", "Lisa", "<p>Short.</p>");
  ASSERT_NE(compose, nullptr);
  auto held = std::make_unique<nettest::HoldingServer>();
  ASSERT_NO_FATAL_FAILURE(HoldTheRelay(*held));
  SetAnswerSeconds("1");
  zylfc::ClearNotices();
  // No answer comes: the dialog runs until it gives up, the platform clock moving on by its dots' pace.
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {win::ui::WaitUntil([this] {
                                                   clock_->Advance(CSendDtDlg::kDotsMs);
                                                   return false;
                                                 })});
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_NE(std::ranges::find(notices, "邮件服务长时间没有应答，发送已取消。"), notices.end())
      << ::testing::PrintToString(notices);
  EXPECT_NE(std::ranges::find(notices, "邮件未发送！"), notices.end()) << ::testing::PrintToString(notices);
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 1) << "the mail stays open";

  held.reset();  // the download ends, and the relay comes to the body it holds
  SetAnswerSeconds("60");
  ExpectSendDialogs(1);
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_EQ(service_->WaitingMails(kLisa).size(), 1u) << "the mail went once";
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 0);
}

// The service stores the body and holds its answer until the relay has given up on the call (one second):
// whether the mail went is unknown.  The dialog sends nothing more on its own and asks the writer; he says no,
// and is told the mail may have gone, not that it did not.  The mail stays open; sent again, with its
// compose stamp, the service takes it without a second copy.
class LateServiceRoadTest : public SendRoadTest {
 protected:
  LateServiceRoadTest() { relayOptions_ = {"--soap-timeout=1000"}; }

  // The send dialog runs until it ends by itself, on the relay's answers alone.
  void ExpectSendDialogOnAnswers() {
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, {win::ui::WaitUntil([] { return false; })});
  }
};

TEST_F(LateServiceRoadTest, AMailAnsweredLateIsStoredOnceAndTheWriterIsAskedNotToldItFailed) {
  CZylMailEditView* compose = NewMail("Report", "Lisa", "<p>Short.</p>");
  ASSERT_NE(compose, nullptr);
  service_->HoldAnswers("InsertAllEmailInfo");
  zylfc::ClearNotices();
  ExpectSendDialogOnAnswers();
  driver_.ExpectMessageBox(IDCANCEL);  // send it again? no
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  EXPECT_EQ(Operations(), std::vector<std::string>{"InsertAllEmailInfo"}) << "nothing was sent again unasked";
  EXPECT_EQ(service_->WaitingMails(kLisa).size(), 1u);
  const std::vector<win::UiRecord> questions = driver_.Records(win::UiKind::MessageBox);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "邮件服务没有及时应答，邮件可能已经发出。是否再发送一次？");
  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_EQ(notices, std::vector<std::string>{"邮件服务没有及时应答，邮件可能已经发出，请向收件人确认。"});
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 1) << "the mail stays open";
  EXPECT_TRUE(SentCopies().empty());

  service_->ReleaseAnswers("InsertAllEmailInfo");
  ExpectSendDialogOnAnswers();
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_EQ(service_->WaitingMails(kLisa).size(), 1u) << "the same stamp makes no second copy";
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName)->GetDocumentCount(), 0);
  EXPECT_EQ(SentCopies().size(), 1u);
}

// The host ends (WM_QUIT) while the question is up: the box closes with no answer, which is no OK, so the body
// is not sent again.  The relay serves packets in order, so the next send's call comes after any re-send.
TEST_F(LateServiceRoadTest, TheHostsEndWhileTheQuestionIsUpSendsTheMailNoMore) {
  CZylMailEditView* compose = NewMail("Report", "Lisa", "<p>Short.</p>");
  ASSERT_NE(compose, nullptr);
  service_->HoldAnswers("InsertAllEmailInfo");
  ExpectSendDialogOnAnswers();
  driver_.ExpectMessageBox({win::ui::Call([] { PostQuitMessage(0); })});
  compose->GetEditWnd()->SendMail();
  MSG quit;
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the test goes on past the host's end

  service_->ReleaseAnswers("InsertAllEmailInfo");
  ExpectSendDialogOnAnswers();
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_EQ(Operations(), std::vector<std::string>(2, "InsertAllEmailInfo")) << "the body went once unasked";
}

// A body of unknown fate, sent again at the writer's word and refused then until he gives up: the first one may
// still have been stored (it was), so he is told the mail may have gone, never that it was not sent.
TEST_F(LateServiceRoadTest, AMailRefusedAfterAnUnknownFateIsNeverToldNotSent) {
  CZylMailEditView* compose = NewMail("Report", "Lisa", "<p>Short.</p>");
  ASSERT_NE(compose, nullptr);
  service_->HoldAnswers("InsertAllEmailInfo");
  zylfc::ClearNotices();
  ExpectSendDialogOnAnswers();
  driver_.ExpectMessageBox({win::ui::Call([this] {
                              service_->ReleaseAnswers("InsertAllEmailInfo");
                              service_->FailOperation("InsertAllEmailInfo", "busy");
                            }),
                            win::ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDCANCEL);  // refused eight times in a row: go on? no
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();

  EXPECT_EQ(service_->WaitingMails(kLisa).size(), 1u);
  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_EQ(std::ranges::count(notices, "邮件未发送！"), 0) << ::testing::PrintToString(notices);
  EXPECT_EQ(std::ranges::count(notices, "邮件服务没有及时应答，邮件可能已经发出，请向收件人确认。"), 1)
      << ::testing::PrintToString(notices);
}

}  // namespace
