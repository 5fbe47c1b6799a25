// The compose documents and windows inside the module's own frame, logged in, with the user's store on real
// files: opening compose windows of each kind, drafts, the send rules with a mail sender of the test's own,
// attachments and their links, the notice to recipients, the sent copy and quick replies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compose/MailRecipients.h"
#include "compose/ZudMail.h"
#include "compose/ZylMailEditCtrl.h"
#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/PostwickResource.h"
#include "core/ZFtMail.h"
#include "frame/ZylMailBaseWnd.h"
#include "postwick_test_support.h"
#include "store/MailQuery.h"
#include "views/ZylMailInfoView.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zyltest/Texts.h"

namespace {

using postwick_test::Contact;
using postwick_test::kBob;
using postwick_test::kLisa;
using postwick_test::kLisaAddress;
using zyltest::NoticeTexts;

constexpr char kAddress[] = "someone@example.com";
constexpr char kTooLarge[] = "附件（包括图片）的总大小必须小于10M：提示";
constexpr char kNotSent[] = "邮件未发送！";
constexpr char kSentCopyNotStored[] = "邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。";

// Two ids share the nickname Twin, which makes that name ambiguous, whereas Again is one id listed
// twice and still resolves. Lisa alone is given an address, so she is the one recipient who can be
// told of new mail.
std::vector<FRIEND_INFO> ContactRows() {
  return {Contact(kLisa, "Lisa", kLisaAddress), Contact(kBob, "Bob"),
          Contact("001000000004", "Twin"),      Contact("001000000005", "Twin"),
          Contact("001000000006", "Again"),     Contact("001000000006", "Again")};
}

// The messaging module as the mail module sees it: the test's tables, and the peers told of new mail.
class CMessagingRecorder : public postwick_test::CMessagingStandIn {
 public:
  static constexpr int kTellPeer = 0x30003041;

  struct Told {
    std::string address;
    LPARAM command;
  };

  explicit CMessagingRecorder(const postwick_test::MessagingTables* tables) : CMessagingStandIn(tables) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code == kTellPeer) told.push_back({reinterpret_cast<const char*>(wParam), lParam});
    return CMessagingStandIn::ResourceData(code, wParam, lParam, buffer, length, out);
  }

  std::vector<Told> told;
};

// Keeps what the compose window hands over and answers as the test says.
class RecordingSender : public postwick::MailSender {
 public:
  // Lives in the fixture, not in the sender: the compose window owns its sender and takes it along
  // when it closes, while the log can still be read. The vectors hold what was handed over; the
  // other fields are inputs the test sets.
  struct Log {
    std::vector<CString> uploads;
    std::vector<postwick::OutgoingMail> bodies;
    bool takeFiles = true;
    bool takeBody = true;
    int nameBytes = 0;  // the server names' length; 0: "DT<six digits>.bin"
  };

  explicit RecordingSender(Log& log) : m_log(log) {}

  std::optional<postwick::UploadedFile> UploadFile(CWnd*, const CString& path) override {
    // The path is logged before the refusal, so uploads counts attempts, taken or not. The count
    // also numbers the server names: the first file becomes DT000001.bin.
    m_log.uploads.push_back(path);
    if (!m_log.takeFiles) return std::nullopt;
    CString serverName;
    serverName.Format("DT%06d.bin", static_cast<int>(m_log.uploads.size()));
    // The plain name has 12 characters, so a nameBytes of 100 adds 88 more. A nonzero value must
    // not be below 12, or the fill count turns negative.
    if (m_log.nameBytes > 0) serverName += CString('x', m_log.nameBytes - serverName.GetLength());
    // The second name is what follows the last backslash; without one, ReverseFind gives -1 and
    // Mid(0) takes the whole path.
    return postwick::UploadedFile{serverName, path.Mid(path.ReverseFind('\\') + 1)};
  }
  postwick::BodySent SendBody(CWnd*, const postwick::OutgoingMail& mail) override {
    m_log.bodies.push_back(mail);
    return m_log.takeBody ? postwick::BodySent::Yes : postwick::BodySent::No;
  }

 private:
  Log& m_log;
};

// One logged-in module per test, with the messaging module replaced by the recorder and, in
// windows opened by NewMail, the mail sender by RecordingSender. A test works the compose windows
// through view_ and mailType_ and then checks three places: sent_ for what left, messaging_ for
// who was told, and store_ for what was kept.
class MailComposeTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    tables_.contacts = ContactRows();
    module_ = std::make_unique<PostwickUnderHost>();
    auto messaging = std::make_unique<CMessagingRecorder>(&tables_);
    // Taken before the move hands the recorder to the host, which owns it from then on; the
    // pointer is good until module_ is reset.
    messaging_ = messaging.get();
    ASSERT_TRUE(module_->host.AddHostResource(PostwickUnderHost::kMessagingId, "Murmelo", "", std::move(messaging)));
    ASSERT_TRUE(module_->LogIn());
    module_->Resource()->InitMailFolders();  // the frame fetched the tables before the recorder came
    frame_ = module_->Frame();
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    view_ = frame_->m_pInfoView;
    win::PumpMessages();
    mailType_ = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
    ASSERT_NE(mailType_, nullptr);
    store_.SetPassword(postwick_test::kUserId);
    zylfc::ClearNotices();
    win::UiDriver::Instance().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    // Ends the module while sent_ and tables_, which the senders and the recorder refer to, still
    // exist, and before the base class takes its own set-up down.
    module_.reset();
    PostwickRootTest::TearDown();
  }

  // The compose view of a new mail, sending through the test's sender.
  CZylMailEditView* NewMail() {
    view_->ComposeMail(CZylMailInfoView::kComposeNew, "", "", "", "");
    CZylMailEditView* compose = LastComposeView();
    // The sender is replaced right after opening, before SendMail can run, so these mails do not
    // go to the real service. Each window gets a sender of its own, all writing to the one sent_.
    if (compose && compose->GetEditWnd())
      compose->GetEditWnd()->SetMailSender(std::make_unique<RecordingSender>(sent_));
    return compose;
  }
  // Relies on the newest document standing last in the type's list. Gives null when none is open
  // or the view is of another class.
  CZylMailEditView* LastComposeView() const {
    const int count = mailType_->GetDocumentCount();
    return count ? dynamic_cast<CZylMailEditView*>(mailType_->GetDocument(count - 1)->GetFirstView()) : nullptr;
  }
  // Closes every compose document without storing it.
  void CloseComposeWindows() {
    while (mailType_->GetDocumentCount()) {
      CZylDocument* document = mailType_->GetDocument(0);
      // Closing a modified document stores it as a draft, so the flag is cleared first; otherwise
      // such rows would turn up in later StoredOfType checks.
      document->SetDocumentModify(FALSE);
      mailType_->CloseZylDocument(document);
    }
  }

  // NewMail filled with the texts.  What earlier mails sent and the notices raised before are forgotten, so
  // that each case of a table starts afresh.
  CZylMailEditView* ComposeMail(LPCSTR subject, LPCSTR to, LPCSTR body, LPCSTR bcc = "") {
    // Resets the log in place, so senders of earlier windows still refer to a live object. The
    // reset also puts takeFiles, takeBody and nameBytes back to their defaults: a test must set
    // them after this call, not before.
    sent_ = {};
    zylfc::ClearNotices();
    CZylMailEditView* compose = NewMail();
    if (!compose) return nullptr;
    compose->GetTitleWnd()->SetSubject(subject);
    compose->GetTitleWnd()->SetTo(to);
    compose->GetTitleWnd()->SetBcc(bcc);
    compose->GetEditWnd()->SetHtml(body);
    return compose;
  }

  // A sparse file of the size at a Windows path under the test's root.
  static CString SparseFile(const std::string& name, std::uintmax_t size) {
    const std::string path = "C:\\Files\\" + name;
    const std::filesystem::path file = win::MapPathForCreate(path);
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream creates an empty file and closes it at once, because resize_file needs
    // an existing file. The length is then set without writing data, which keeps the case of
    // 4294967296 bytes cheap.
    std::ofstream{file};
    std::filesystem::resize_file(file, size);
    return path.c_str();
  }

  // Reads the store itself, not the list the frame shows, in the order of the ids. Bodies take a
  // second read: call LoadContent before looking at strContent.
  std::vector<MailRecord> StoredOfType(int type) {
    return store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_TYPE = ? ORDER BY MAIL_ID", {type});
  }

  postwick_test::MessagingTables tables_;
  std::unique_ptr<PostwickUnderHost> module_;
  CMessagingRecorder* messaging_ = nullptr;
  CZylMailBaseWnd* frame_ = nullptr;
  CZylMailInfoView* view_ = nullptr;
  CZylRegistZylFileType* mailType_ = nullptr;
  MailDatabase store_;
  RecordingSender::Log sent_;
};

// ---- Recipients ---------------------------------------------------------------------------------------------

TEST(MailRecipientsTest, PiecesResolveToContactIdsOrStayAsTyped) {
  CMailContactIndex contacts;
  const std::vector<FRIEND_INFO> rows = ContactRows();
  contacts.Rebuild(rows.data(), static_cast<int>(rows.size()));
  // No value and an empty one differ: nullopt means that an ambiguous nickname stops the list, an
  // empty string that nothing was left after dropping. In ",,Lisa,,Bob," the empty pieces vanish
  // and two ids remain.
  const struct {
    const char* field;
    std::optional<std::string> sent;
  } cases[] = {
      {"Lisa", kLisa},
      {",,Lisa,,Bob,", "001000000002,001000000003"},
      {"001000000999", ""},           // an id of nobody known is dropped
      {kAddress, kAddress},           // anything else passes as typed
      {"Li", "Li"},                   // a nickname is never matched by its beginning
      {"Again", "001000000006"},      // one contact listed in two groups
      {"Bob,Twin", std::nullopt},     // two contacts share it: not guessed
      {"001000000004", "001000000004"},
  };
  for (const auto& c : cases) {
    const std::optional<CString> sent = postwick::RecipientsForSending(c.field, contacts);
    ASSERT_EQ(sent.has_value(), c.sent.has_value()) << c.field;
    if (sent) {
      EXPECT_STREQ(sent->GetString(), c.sent->c_str()) << c.field;
    }
  }
}

TEST(MailRecipientsTest, EntriesJoinCcAndToThenBccEachOnce) {
  CMailContactIndex contacts;
  const std::vector<FRIEND_INFO> rows = ContactRows();
  contacts.Rebuild(rows.data(), static_cast<int>(rows.size()));
  // The T entries and the S entries are free of duplicates each on their own. Lisa stands in the
  // first two fields and gives one T entry, yet her place in the Bcc field gives an S entry as
  // well. She comes ahead of Bob although the first field names him first.
  const postwick::RecipientEntries recipients =
      postwick::CollectRecipientEntries("Bob,Lisa", kLisa, "Lisa,someone@example.com", contacts);
  const std::vector<CString> expected = {"T:001000000002", "T:001000000003", "S:001000000002", "S:someone@example.com"};
  EXPECT_EQ(recipients.entries, expected);
  EXPECT_TRUE(recipients.ambiguousName.IsEmpty());
  EXPECT_NE(postwick::ContactOfEntry(recipients.entries[0], contacts), nullptr);
  EXPECT_EQ(postwick::ContactOfEntry(recipients.entries[3], contacts), nullptr);
  EXPECT_STREQ(postwick::CollectRecipientEntries("Twin", "", "", contacts).ambiguousName.GetString(), "Twin");
}

// ---- Compose windows ----------------------------------------------------------------------------------------

TEST_F(MailComposeTest, NewMailsOpenDocumentsWithGrowingZeros) {
  CZylMailEditView* first = NewMail();
  CZylMailEditView* second = NewMail();
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);
  // A further unsaved mail adds a zero to the file name, which keeps the paths distinct while both
  // still read as mail id 0, meaning no row in the store yet.
  EXPECT_TRUE(std::string(first->GetDocument()->GetDocumentPath()).ends_with("\\Mail_0.msl"));
  EXPECT_TRUE(std::string(second->GetDocument()->GetDocumentPath()).ends_with("\\Mail_00.msl"));
  EXPECT_TRUE(first->GetDocument()->IsModified());
  EXPECT_EQ(first->GetDocument()->GetMailId(), 0);
  EXPECT_EQ(CZud_Mail::MailIdOfPath("C:\\Docs\\Mail_37.msl"), 37);
  EXPECT_EQ(CZud_Mail::MailIdOfPath("C:\\Docs\\Mail_00.msl"), 0);
  // SYSTEMTIME has the weekday, 1 here, before the day. The stamp strings the numbers together
  // without padding and without the weekday: 2010, 5, 3, 9, 5, 7 gives 201053957.
  const SYSTEMTIME may3{2010, 5, 1, 3, 9, 5, 7, 0};
  EXPECT_STREQ(CZylMailEditView::FormatComposeStamp(may3).GetString(), "201053957");
  CloseComposeWindows();
}

TEST_F(MailComposeTest, TheModuleCodeForNewMailOpensAComposeWindow) {
  // The code passes pointers to CStrings through WPARAM and LPARAM, so both strings must live
  // until the call returns.
  const CString to = kLisa;
  const CString paths = "C:\\Files\\a.txt;";
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Postwick", CPostwickResource::kCodeCompose,
                                                 reinterpret_cast<WPARAM>(&to), reinterpret_cast<LPARAM>(&paths),
                                                 nullptr, 0, nullptr),
            1);
  CZylMailEditView* compose = LastComposeView();
  ASSERT_NE(compose, nullptr);
  EXPECT_STREQ(compose->GetZylViewTitle().GetString(), "发送新邮件");
  // The id handed in comes back as the contact's nickname. The links expected next are made by the
  // frame's own builder, so that check covers the paths arriving, not the form of a link.
  EXPECT_STREQ(compose->GetTitleWnd()->GetTo().GetString(), "Lisa");
  EXPECT_STREQ(compose->GetEditor()->GetSrcMsg().GetString(), CZylMailBaseWnd::BuildAttachmentLinks(paths).GetString());
  CloseComposeWindows();
}

TEST_F(MailComposeTest, ClosingTheWindowOfANewMailKeepsItAsADraft) {
  CZylMailEditView* compose = ComposeMail("未完", "Lisa", "<p>待续</p>");
  ASSERT_NE(compose, nullptr);
  // SendMessage returns after the window has closed its document, so compose must not be used past
  // this line.
  compose->SendMessage(WM_CLOSE);
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  const std::vector<MailRecord> drafts = StoredOfType(kMailTypeDraft);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_STREQ(drafts[0].strSubject.GetString(), "未完");
  EXPECT_STREQ(drafts[0].strTo.GetString(), "Lisa");
}

TEST_F(MailComposeTest, EachKindFillsTheHeaderPaneAndTheEditor) {
  MailRecord stored;
  stored.strSubject = "周报";
  stored.strOwner = "张三";
  // The angle brackets check that the forwarded header escapes the account; unescaped, the part in
  // brackets would be read as a tag.
  stored.strAccount = "zhang<s>";
  stored.strDate = "2026-01-01 09:00:00";
  stored.strTo = kLisa;
  stored.strCc = kBob;
  stored.strBcc = kLisa;
  stored.nPriority = 0;
  stored.strContent = "<p>正文</p>";
  // The kind decides which fields of the record count. A new mail takes recipient and body but not
  // the subject. A forward puts a header block before the body and leaves the recipients empty. A
  // reply goes to the owner and starts with no body. A draft brings everything back, shows the Bcc
  // row and has the local copy off. Ids appear as nicknames, so kBob in strCc reads Bob.
  const struct {
    int kind;
    const char* title;
    const char* subject;
    const char* to;
    const char* cc;
    const char* bcc;
    const char* body;
    BOOL bccRow;
    BOOL localCopy;
  } cases[] = {
      {CZylMailInfoView::kComposeNew, "发送新邮件", "", "Lisa", "", "", "<p>正文</p>", FALSE, TRUE},
      {CZylMailInfoView::kComposeForward, "转发邮件", "转发：周报", "", "", "",
       "<p><b>发件人：</b>zhang&lt;s&gt;</p><b>发送时间：</b>2026-01-01 09:00:00</p><b>主题：</b>周报</p><br><p>正文</p>",
       FALSE, TRUE},
      {CZylMailInfoView::kComposeReply, "回复邮件", "Re:周报", "张三", "", "", "", FALSE, TRUE},
      {CZylMailInfoView::kComposeDraft, "草稿", "周报", "Lisa", "Bob", "Lisa", "<p>正文</p>", TRUE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MailRecord record = stored;
    view_->OpenComposeWindow(c.kind, record, "");
    CZylMailEditView* compose = LastComposeView();
    ASSERT_NE(compose, nullptr);
    const CZylMailTitleWnd& header = *compose->GetTitleWnd();
    EXPECT_STREQ(compose->GetZylViewTitle().GetString(), c.title);
    EXPECT_STREQ(header.GetSubject().GetString(), c.subject);
    EXPECT_STREQ(header.GetTo().GetString(), c.to);
    EXPECT_STREQ(header.GetCc().GetString(), c.cc);
    EXPECT_STREQ(header.GetBcc().GetString(), c.bcc);
    EXPECT_EQ(header.IsBccRowShown(), c.bccRow);
    EXPECT_EQ(compose->GetEditWnd()->IsLocalCopyOn(), c.localCopy);
    EXPECT_STREQ(compose->GetEditor()->GetSrcMsg().GetString(), c.body);
    CloseComposeWindows();
  }
}

TEST_F(MailComposeTest, AReplyToAStoredMailIsANewMail) {
  MailRecord received;
  received.strSubject = "问题";
  received.strOwner = "张三";
  // SaveMails writes the new row's id into received.nMailId, which the query at the end needs.
  ASSERT_TRUE(store_.SaveMails(&received, 1, true));
  view_->OpenComposeWindow(CZylMailInfoView::kComposeReply, received, "");
  CZylMailEditView* reply = LastComposeView();
  ASSERT_NE(reply, nullptr);
  // Id 0 makes the later save insert a row; under the received mail's id, closing the reply would
  // write over that mail.
  EXPECT_EQ(reply->GetDocument()->GetMailId(), 0);
  // Closing stores the reply as a new draft; the mail it answers stays as it was.
  EXPECT_TRUE(mailType_->CloseZylDocument(reply->GetDocument()));
  EXPECT_EQ(StoredOfType(kMailTypeDraft).size(), 1u);
  const std::vector<MailRecord> answered = store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_ID = ?",
                                                             {received.nMailId});
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_STREQ(answered[0].strSubject.GetString(), "问题");
}

// ---- Drafts -------------------------------------------------------------------------------------------------

TEST_F(MailComposeTest, ANewDraftSavedTwiceLeavesOneRow) {
  // The drafts folder is put on show first because the list is checked too: the saved draft has to
  // appear there, and once only.
  frame_->m_nCurrentFolder = postwick::kFolderDrafts;
  view_->LoadMailList(FolderQuery(postwick::kFolderDrafts));
  CZylMailEditView* compose = ComposeMail("草稿一", "Lisa", "<p>第一稿</p>");
  ASSERT_NE(compose, nullptr);
  CZud_Mail& document = *compose->GetDocument();
  // The first save inserts the row and gives the document its id; the second, after the change of
  // subject, must update that same row.
  ASSERT_TRUE(document.OnSaveZylDocument(document.GetDocumentPath()));
  compose->GetTitleWnd()->SetSubject("草稿二");
  ASSERT_TRUE(document.OnSaveZylDocument(document.GetDocumentPath()));

  const std::vector<MailRecord> drafts = StoredOfType(kMailTypeDraft);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_STREQ(drafts[0].strSubject.GetString(), "草稿二");
  EXPECT_EQ(drafts[0].nGroup, postwick::kFolderDrafts);
  EXPECT_EQ(drafts[0].nPriority, 1);
  EXPECT_EQ(document.GetMailId(), drafts[0].nMailId);
  EXPECT_EQ(view_->m_MailList.GetItemCount(), 1);
  ASSERT_NE(view_->FindMail(drafts[0].nMailId), nullptr);
  EXPECT_STREQ(view_->FindMail(drafts[0].nMailId)->strSubject.GetString(), "草稿二");
  CloseComposeWindows();
}

TEST_F(MailComposeTest, ADraftThatCannotBeStoredKeepsTheDocumentOpenAndModifiedAndSaysSo) {
  CZylMailEditView* compose = ComposeMail("草稿", "Lisa", "<p>正文</p>");
  ASSERT_NE(compose, nullptr);
  {
    AdoConnection holder;  // the store refuses every write while another connection holds its file
    // MapPath turns the store's Windows path into the real file. The hold ends with this block, so
    // the checks and the second close below find a writable store.
    ASSERT_TRUE(holder.Open(win::MapPath(std::string(store_.Path()))));
    EXPECT_FALSE(mailType_->CloseZylDocument(compose->GetDocument()));
  }
  ASSERT_EQ(mailType_->GetDocumentCount(), 1);
  // Staying modified is what makes the next close try the save again; with the flag lost, the text
  // would go without being stored.
  EXPECT_TRUE(compose->GetDocument()->IsModified());
  EXPECT_TRUE(StoredOfType(kMailTypeDraft).empty());
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"邮件未能保存为草稿！"});

  EXPECT_TRUE(mailType_->CloseZylDocument(compose->GetDocument()));
  EXPECT_EQ(StoredOfType(kMailTypeDraft).size(), 1u);
}

TEST_F(MailComposeTest, ClosingAStoredDraftMarksItModifiedOnlyWhenChanged) {
  MailRecord draft;
  draft.nType = kMailTypeDraft;
  draft.strSubject = "草稿";
  draft.strTo = "Lisa";
  draft.strContent = "<p>正文</p>";
  // Has to come before SaveContents: it assigns the id under which the body is filed.
  ASSERT_TRUE(store_.SaveMails(&draft, 1, true));
  ASSERT_TRUE(store_.SaveContents(&draft, 1, false));
  frame_->m_nCurrentFolder = postwick::kFolderDrafts;
  view_->LoadMailList(FolderQuery(postwick::kFolderDrafts));
  ASSERT_NE(view_->FindMail(draft.nMailId), nullptr);
  // Copied by value, because LoadMailList below refills the list that FindMail points into.
  const MailRecord listed = *view_->FindMail(draft.nMailId);

  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    MailRecord record = listed;
    view_->OpenComposeWindow(CZylMailInfoView::kComposeDraft, record, "");
    CZylMailEditView* compose = LastComposeView();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->GetDocument()->GetMailId(), draft.nMailId);
    if (change) compose->GetEditor()->InsertHtmlIn("<p>又一行</p>");
    view_->LoadMailList(FolderQuery(postwick::kFolderInbox));  // the list no longer shows the draft
    // Called directly, so that the document stays open and its flag can be read;
    // CloseComposeWindows then discards it without storing.
    compose->OnCloseZylView();
    EXPECT_EQ(compose->GetDocument()->IsModified(), change);
    CloseComposeWindows();
  }
}

// ---- Sending ------------------------------------------------------------------------------------------------

TEST_F(MailComposeTest, TheSendRulesStopAMailWithTheirNotice) {
  // The subject is checked before the recipient: with both missing, the subject's notice appears
  // alone. Unknown ids are dropped first, so 001000000999 by itself counts as no recipient, and
  // beside 001000000003 it vanishes from the sent list. A typed address may go along but needs a
  // known contact beside it.
  const struct {
    const char* name;
    const char* subject;
    const char* to;
    const char* body;
    std::vector<std::string> notices;
    const char* sentTo;  // null: nothing sent
  } cases[] = {
      {"nothing", "", "", "<p>x</p>", {"主题不能为空！"}, nullptr},
      {"unknown id", "s", "001000000999", "<p>x</p>", {"收件人不能为空！"}, nullptr},
      {"address only", "s", kAddress, "<p>x</p>", {"输入用户全部非法，请不要向查询范围外的用户发送邮件！"}, nullptr},
      {"shared nickname", "s", "Twin", "<p>x</p>", {"收件人“Twin”是多个联系人的昵称，请改用其用户ID！"}, nullptr},
      {"no body", "s", "Lisa", "", {"邮件内容不能为空！"}, nullptr},
      {"nickname", "s", "Lisa", "<p>x</p>", {}, kLisa},
      {"nickname and address", "s", "Lisa,someone@example.com", "<p>x</p>", {}, "001000000002,someone@example.com"},
      {"unknown id beside a contact", "s", "001000000999,001000000003", "<p>x</p>", {}, kBob},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZylMailEditView* compose = ComposeMail(c.subject, c.to, c.body);
    ASSERT_NE(compose, nullptr);
    compose->GetEditWnd()->SendMail();
    EXPECT_EQ(NoticeTexts(), c.notices);
    ASSERT_EQ(sent_.bodies.size(), c.sentTo ? 1u : 0u);
    if (c.sentTo) {
      EXPECT_STREQ(sent_.bodies[0].to.GetString(), c.sentTo);
    }
    // A sent mail's window sends nothing more until its copy is stored, and then it closes.
    EXPECT_EQ(compose->GetEditWnd()->IsSending(), c.sentTo != nullptr);
    // SendMail leaves the window of a sent mail open and marked as sending; storing the copy and
    // closing happen while messages are pumped. A refused mail's window stays through this.
    win::PumpMessages();
    EXPECT_EQ(mailType_->GetDocumentCount(), c.sentTo ? 0 : 1);
    CloseComposeWindows();
  }
}

// A recipient list of exactly that many bytes: the contact Lisa, then typed addresses.
std::string RecipientsOfLength(std::size_t bytes) {
  // Counts the list as it is sent, where Lisa has become her 12-character id: 2999 bytes are 12 +
  // 1 + 2974 + 12. The typed text is 8 bytes shorter. Below 25 the unsigned subtraction would
  // wrap.
  const std::string address = "@example.com";
  return std::string("Lisa,") + std::string(bytes - std::strlen(kLisa) - 1 - address.size(), 'a') + address;
}

TEST_F(MailComposeTest, ARecipientListBeyondItsFieldIsRefusedNamingTheField) {
  // All eighty share one nickname, so only their ids can address them. Twelve digits and the
  // terminator fill id exactly.
  for (int i = 0; i < 80; ++i) {
    char id[13];
    std::snprintf(id, sizeof id, "0010020000%02d", i);
    tables_.contacts.push_back(Contact(id, "同事"));
  }
  // Makes the frame read the contact tables again; without it the new ids are unknown and would be
  // dropped from the Cc list instead of filling it.
  module_->Resource()->InitMailFolders();
  // Must write the ids as the loop above does. A list of n takes 12n digits and n - 1 commas: 78
  // ids give 1013 bytes, while 79 would give 1026 and exceed the limit of 1023.
  const auto ids = [](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::string("0010020000") + (i < 10 ? "0" : "") +
                                            std::to_string(i);
    return list;
  };
  const struct {
    const char* name;
    std::string to, cc, bcc;
    const char* notice;  // null: sent
  } cases[] = {
      {"To of 2999 bytes", RecipientsOfLength(2999), "", "", nullptr},
      {"To of 3000 bytes", RecipientsOfLength(3000), "", "",
       "“收件人”中的收件人太多（超过2999个字符），邮件未发送，请分几封发送！"},
      {"78 ids in Cc (1013 bytes)", "Lisa", ids(78), "", nullptr},
      {"80 ids in Cc (1039 bytes)", "Lisa", ids(80), "",
       "“抄送”中的收件人太多（超过1023个字符），邮件未发送，请分几封发送！"},
      {"Bcc of 1024 bytes", "Lisa", "", RecipientsOfLength(1024),
       "“密送”中的收件人太多（超过1023个字符），邮件未发送，请分几封发送！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZylMailEditView* compose = ComposeMail("s", c.to.c_str(), "<p>附件</p>", c.bcc.c_str());
    ASSERT_NE(compose, nullptr);
    compose->GetTitleWnd()->SetCc(c.cc.c_str());
    // The attachment makes the order of steps visible: the field lengths are checked first, so a
    // refused mail has uploaded nothing.
    ASSERT_EQ(compose->GetEditor()->DropFiles({SparseFile("a.bin", 10)}), 1);
    compose->GetEditWnd()->SendMail();
    EXPECT_EQ(NoticeTexts(), c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    EXPECT_EQ(sent_.uploads.size(), c.notice ? 0u : 1u) << "refused before any upload";
    ASSERT_EQ(sent_.bodies.size(), c.notice ? 0u : 1u);
    if (!c.notice) {
      EXPECT_EQ(std::string(sent_.bodies[0].cc), c.cc) << "every id whole";
    }
    win::PumpMessages();
    EXPECT_EQ(mailType_->GetDocumentCount(), c.notice ? 1 : 0) << "a refused mail stays open";
    CloseComposeWindows();
  }
}

TEST_F(MailComposeTest, MoreAttachmentsThanTheBodyRecordListsAreRefused) {
  // The files are counted before any upload, while overlong names show only once the service has
  // answered, hence three uploads without a body. A name is listed with a comma after it: fifteen
  // of 12 characters take 195 and fit, three of 100 take 303 and do not.
  const struct {
    const char* name;
    int files;
    int nameBytes;
    std::size_t uploads;
    const char* notice;  // null: sent
  } cases[] = {
      {"fifteen", 15, 0, 15, nullptr},
      {"sixteen: refused before uploading", 16, 0, 0, "一封邮件最多带15个附件（包括图片），邮件未发送！"},
      {"names the service made too long to list", 3, 100, 3,
       "邮件服务给出的附件名太长，无法全部随邮件发送，邮件未发送！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>附件</p>");
    ASSERT_NE(compose, nullptr);
    sent_.nameBytes = c.nameBytes;
    std::vector<CString> files;
    for (int i = 0; i < c.files; ++i) files.push_back(SparseFile("f" + std::to_string(i) + ".bin", 10));
    ASSERT_EQ(compose->GetEditor()->DropFiles(files), c.files);
    compose->GetEditWnd()->SendMail();
    EXPECT_EQ(NoticeTexts(), c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    EXPECT_EQ(sent_.uploads.size(), c.uploads);
    EXPECT_EQ(sent_.bodies.size(), c.notice ? 0u : 1u);
    win::PumpMessages();
    CloseComposeWindows();
  }
}

TEST_F(MailComposeTest, AttachmentsMustStayBelowTenMegabytesTogether) {
  // The limit of 10485760 bytes is itself refused: 5242880 + 5242879 stays one below, twice
  // 5242880 reaches it. In 32-bit arithmetic 4294967296 + 1 would wrap to 1 and pass, so the sum
  // has to be kept wider.
  const struct {
    const char* name;
    std::uintmax_t first, second;
    bool passes;
  } cases[] = {
      {"one byte below", 5242880, 5242879, true},
      {"the limit", 5242880, 5242880, false},
      {"beyond 32 bits", 4294967296, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>附件</p>");
    ASSERT_NE(compose, nullptr);
    ASSERT_EQ(compose->GetEditor()->DropFiles({SparseFile("a.bin", c.first), SparseFile("b.bin", c.second)}), 2);
    // A refused total is a failed upload: the user is asked whether to send without the files.
    if (!c.passes) win::UiDriver::Instance().ExpectMessageBox(IDCANCEL);
    compose->GetEditWnd()->SendMail();
    EXPECT_EQ(sent_.uploads.size(), c.passes ? 2u : 0u);
    EXPECT_EQ(sent_.bodies.size(), c.passes ? 1u : 0u);
    // Two notices in this order: the refused size comes first, the unsent mail second, because the
    // box was cancelled.
    const std::vector<std::string> notices = c.passes ? std::vector<std::string>{}
                                                      : std::vector<std::string>{kTooLarge, kNotSent};
    EXPECT_EQ(NoticeTexts(), notices);
    win::PumpMessages();
    CloseComposeWindows();
  }
}

TEST_F(MailComposeTest, UploadedFilesAreLinkedAtTheServiceAndTheSentCopyKeepsLocalLinks) {
  CZylMailEditView* compose = ComposeMail("报告", "Lisa", "<p>见附件</p>", "Bob");
  ASSERT_NE(compose, nullptr);
  const CString file = SparseFile("报告 1.bin", 1000);
  ASSERT_EQ(compose->GetEditor()->DropFiles({file}), 1);
  compose->GetEditWnd()->SendMail();

  ASSERT_EQ(sent_.uploads, std::vector<CString>{file});
  ASSERT_EQ(sent_.bodies.size(), 1u);
  const postwick::OutgoingMail& mail = sent_.bodies[0];
  EXPECT_STREQ(mail.fileIds.GetString(), "DT000001.bin,");
  // Find gives -1 for no match. The link carries the server's name for the file and the sender's
  // id. The editor's own app:hfile link must be gone from the body, since it refers to a file on
  // the sender's side.
  EXPECT_NE(mail.body.Find("http://127.0.0.1:8790/EmailWebService/show.aspx?InfoDtID=DT000001.bin&UserID=001001000001"),
            -1)
      << mail.body.GetString();
  EXPECT_EQ(mail.body.Find("app:hfile["), -1);
  EXPECT_STREQ(mail.to.GetString(), kLisa);
  EXPECT_STREQ(mail.bcc.GetString(), kBob);
  EXPECT_STREQ(mail.subject.GetString(), "报告");
  EXPECT_STREQ(mail.userId.GetString(), postwick_test::kUserId);
  EXPECT_STREQ(mail.account.GetString(), postwick_test::kAccount);
  // Compared before messages are pumped; after that the window has closed and compose must not be
  // used.
  EXPECT_STREQ(mail.stamp.GetString(), compose->GetComposeStamp().GetString());
  // Only Lisa has a session to tell.
  ASSERT_EQ(messaging_->told.size(), 1u);
  EXPECT_EQ(messaging_->told[0].address, kLisaAddress);
  EXPECT_EQ(messaging_->told[0].command, 263);

  win::PumpMessages();
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  EXPECT_TRUE(StoredOfType(kMailTypeDraft).empty());
  const std::vector<MailRecord> copies = StoredOfType(kMailTypeSent);
  ASSERT_EQ(copies.size(), 1u);
  MailRecord copy = copies[0];
  store_.LoadContent(copy);
  // The stored copy refers to the file with app:lfile, not through the service address as the body
  // that went out does.
  EXPECT_NE(copy.strContent.Find("app:lfile(UserID:001000000000)["), -1) << copy.strContent.GetString();
  EXPECT_EQ(copy.nAttachCount, 1);
  EXPECT_EQ(copy.nGroup, postwick::kFolderSent);
  EXPECT_STREQ(copy.strTo.GetString(), "Lisa");
  EXPECT_STREQ(copy.strBcc.GetString(), "Bob");
  EXPECT_STREQ(copy.strSender.GetString(), postwick_test::kUserId);
  EXPECT_STREQ(copy.strStatus.GetString(), "邮件");
}

TEST_F(MailComposeTest, AnUploadedPictureShowsFromTheService) {
  CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>图</p>");
  ASSERT_NE(compose, nullptr);
  ASSERT_EQ(compose->GetEditor()->DropFiles({SparseFile("pic.png", 64)}), 1);
  const std::vector<CString> pictures = compose->GetEditor()->GetPictureList();
  ASSERT_EQ(pictures.size(), 1u);
  compose->GetEditWnd()->SendMail();
  ASSERT_EQ(sent_.uploads, pictures);
  ASSERT_EQ(sent_.bodies.size(), 1u);
  EXPECT_NE(sent_.bodies[0].body.Find("app:nfile[http://127.0.0.1:8790/EmailWebService/show.aspx/pic.png"
                                      "?InfoDtID=DT000001.bin&UserID=001001000001]"),
            -1)
      << sent_.bodies[0].body.GetString();
  EXPECT_EQ(sent_.bodies[0].body.Find("file:///"), -1);
  win::PumpMessages();
}

TEST_F(MailComposeTest, WithTheLocalCopySwitchOffNoCopyIsStored) {
  CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>x</p>");
  ASSERT_NE(compose, nullptr);
  // With the switch off nothing is stored at all: closing the window after sending must not turn
  // the mail into a draft either.
  compose->GetEditWnd()->SetLocalCopy(FALSE);
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_EQ(sent_.bodies.size(), 1u);
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  EXPECT_TRUE(StoredOfType(kMailTypeSent).empty());
  EXPECT_TRUE(StoredOfType(kMailTypeDraft).empty());
}

TEST_F(MailComposeTest, ASentMailWhoseCopyCannotBeStoredKeepsItsWindowAndTellsTheUser) {
  CZylMailEditView* compose = ComposeMail("备份", "Lisa", "<p>唯一的副本</p>");
  ASSERT_NE(compose, nullptr);
  {
    AdoConnection holder;  // the store refuses every write while another connection holds its file
    ASSERT_TRUE(holder.Open(win::MapPath(std::string(store_.Path()))));
    compose->GetEditWnd()->SendMail();
    // The pump has to run inside this block: the copy is stored while it runs, not in SendMail,
    // and after the block the store would accept the write.
    win::PumpMessages();
  }
  EXPECT_EQ(sent_.bodies.size(), 1u);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kSentCopyNotStored});
  ASSERT_EQ(mailType_->GetDocumentCount(), 1) << "the window stays with the mail's text";
  EXPECT_STREQ(compose->GetEditor()->GetSrcMsg().GetString(), "<p>唯一的副本</p>");
  EXPECT_TRUE(StoredOfType(kMailTypeSent).empty());
  // Closing it keeps the text as a draft, as any open mail.
  compose->SendMessage(WM_CLOSE);
  EXPECT_EQ(mailType_->GetDocumentCount(), 0);
  ASSERT_EQ(StoredOfType(kMailTypeDraft).size(), 1u);
}

TEST_F(MailComposeTest, AFileTheServiceRefusedKeepsItsLinkWhenTheUserSendsAnyway) {
  CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>x</p>");
  ASSERT_NE(compose, nullptr);
  ASSERT_EQ(compose->GetEditor()->DropFiles({SparseFile("a.bin", 10)}), 1);
  sent_.takeFiles = false;
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  compose->GetEditWnd()->SendMail();
  ASSERT_EQ(sent_.bodies.size(), 1u);
  // A refused file has no server name to link to, so the editor's app:hfile link stays in the body
  // and fileIds is empty.
  EXPECT_NE(sent_.bodies[0].body.Find("app:hfile["), -1);
  EXPECT_TRUE(sent_.bodies[0].fileIds.IsEmpty());
  const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "有附件未发送成功，是否继续发送邮件");
  EXPECT_EQ(boxes[0].caption, "Kiv提示");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(0x21));
  win::PumpMessages();
}

TEST_F(MailComposeTest, ABodyTheServiceRefusedLeavesTheWindowOpen) {
  CZylMailEditView* compose = ComposeMail("s", "Lisa", "<p>x</p>");
  ASSERT_NE(compose, nullptr);
  sent_.takeBody = false;
  compose->GetEditWnd()->SendMail();
  win::PumpMessages();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kNotSent});
  // What follows a taken body must not happen here: the window stays, nobody is told and no sent
  // copy is stored.
  EXPECT_EQ(mailType_->GetDocumentCount(), 1);
  EXPECT_TRUE(messaging_->told.empty());
  EXPECT_TRUE(StoredOfType(kMailTypeSent).empty());
  CloseComposeWindows();
}

// ---- Quick replies ------------------------------------------------------------------------------------------

TEST_F(MailComposeTest, QuickRepliesOfferTheFirstFourButNeverTheLast) {
  CZylMailEditView* compose = NewMail();
  ASSERT_NE(compose, nullptr);
  const std::vector<QQ_REPLY_RECORD>& replies = frame_->QuickReplies();
  ASSERT_EQ(replies.size(), 5u);  // the defaults
  // Scripted before the call that opens the menu, and dismissed, so that the items can be read
  // without a reply being chosen.
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
  EXPECT_EQ(compose->GetEditWnd()->OnZylProcessor(CTicklonWndSendMsg::kQuickReplyDrop, 0), 1);
  const std::vector<win::UiRecord> menus = win::UiDriver::Instance().Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 5u);  // four replies and a separator
  // Reply n, counted from 1, has the command kQuickReplyFirst + n, so the first has 50001 and
  // kQuickReplyFirst itself stands for no reply.
  for (UINT i = 0; i < 4; ++i) EXPECT_EQ(menus[0].items[i].id, 50001u + i);
  EXPECT_TRUE(menus[0].items[4].separator);

  compose->GetEditor()->SetHtmlStr("");
  compose->GetEditWnd()->OnQuickReplyCommand(CTicklonWndSendMsg::kQuickReplyFirst);  // no reply's command
  compose->GetEditWnd()->OnQuickReplyCommand(CTicklonWndSendMsg::kQuickReplyFirst + 2);
  // kQuickReplyFirst + 2 picks replies[1]. The exact match also shows that the command before it
  // put nothing into the emptied editor.
  EXPECT_STREQ(compose->GetEditor()->GetSrcMsg().GetString(), replies[1].strText.GetString());
  CloseComposeWindows();
}

}  // namespace
