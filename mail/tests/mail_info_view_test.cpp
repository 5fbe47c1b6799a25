// The mail reading view inside the module's own frame, logged in, with the user's store on real files: lists
// and their pages, received mails, the preview and the new-mail notice.
#include "views/ZylMailInfoView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/AdoDatabase.h"
#include "frame/MailCommandIds.h"
#include "postwick_test_support.h"
#include "store/MailQuery.h"
#include "views/MailListRows.h"
#include "views/ZylMailHtmlView.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"

namespace {

using postwick::kFolderDrafts;
using postwick::kFolderInbox;
using postwick::kFolderSearch;

// Builds a record in memory only: its MAIL_ID is left for the store to give. strStatus follows
// read, so 1 gives "已读" and 0 gives "未读". strContent stays empty unless the test fills it, which
// AMailWithoutContentKeepsThePreviewAndStaysUnread relies on.
MailRecord Mail(int type, const CString& subject, const CString& msgId = "", int read = 0) {
  MailRecord mail;
  mail.nType = type;
  mail.nRead = read;
  mail.strSubject = subject;
  mail.strMsgId = msgId;
  mail.strOwner = "张三";
  mail.strDate = "2026-01-01 10:00:00";
  mail.strStatus = read ? "已读" : "未读";
  return mail;
}

constexpr int kReceived = 0;

// Gives the tests a module of their own, logged in and past its start-up. They act on view_
// directly and check the outcome twice where it matters: in the view's list and records, and in
// the file through store_.
class MailInfoViewTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    // A fatal assertion leaves only the function it stands in. Without this wrapper a failed base
    // set-up would not stop SetUp here, and the login would run on a half-made root.
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    module_ = std::make_unique<PostwickUnderHost>();
    ASSERT_TRUE(module_->LogIn());
    frame_ = module_->Frame();
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    view_ = frame_->m_pInfoView;
    // The view's start-up, posted at the login: the user's store made, the inbox listed.
    win::PumpMessages();
    // Proves that the pumped start-up really made the file. The tests write through store_ behind
    // the view's back, so the view's store has to exist before they begin.
    ASSERT_TRUE(std::filesystem::exists(win::MapPath(view_->m_MailDb.Path().GetString())));
    // The user id is all that store_ is given before Seed writes through it.
    store_.SetPassword(postwick_test::kUserId);
  }
  // Takes things down in the reverse order of SetUp: the module goes while the base's set-up still
  // stands. frame_ and view_ point into the module and must not be used after the reset.
  void TearDown() override {
    module_.reset();
    PostwickRootTest::TearDown();
  }

  // Adds the mails to the store as new rows (their MAIL_IDs in order), contents included.
  void Seed(std::vector<MailRecord> mails) {
    // The rows are saved before their contents, from the same array. A failed assertion here
    // leaves Seed only: the test is marked as failed but goes on with what the store holds.
    ASSERT_TRUE(store_.SaveMails(mails.data(), static_cast<int>(mails.size()), true));
    ASSERT_TRUE(store_.SaveContents(mails.data(), static_cast<int>(mails.size()), true));
  }
  // subjectFormat needs exactly one %d, which counts from 0. The mails all carry the same date and
  // no server id, so only their MAIL_IDs tell which is newer.
  void SeedMany(int type, int count, const char* subjectFormat = "邮件 %d") {
    std::vector<MailRecord> mails;
    for (int i = 0; i < count; ++i) {
      CString subject;
      subject.Format(subjectFormat, i);
      mails.push_back(Mail(type, subject));
    }
    Seed(std::move(mails));
  }

  // LoadMailList is handed just the query, so the frame's current folder has to be set separately,
  // and it is set first. The search test does the same two steps with a query of its own.
  void ShowFolder(int folder) {
    frame_->m_nCurrentFolder = folder;
    view_->LoadMailList(FolderQuery(folder));
  }

  // Goes from the line on screen to the record in the list's buffer, whose item data holds the
  // row. The two numbers are not interchangeable. The reference points at the list's own data, so
  // read it before the list changes.
  const MAIL_LIST_ROW& Row(int line) {
    const int record = view_->m_MailList.GetDataBufferRecord(line);
    return *reinterpret_cast<const MAIL_LIST_ROW*>(view_->m_MailList.GetItemData(record));
  }
  int RowCount() const { return view_->m_MailList.GetItemCount(); }

  // The MAIL_IDs of the rows, top to bottom, checked against the view's records behind them.
  std::vector<int> ListedIds() {
    std::vector<int> ids;
    for (int line = 0; line < RowCount(); ++line) {
      ids.push_back(Row(line).nMailId);
      // Together with the size check below this ties rows and records to each other: a row without
      // a record fails here, a record without a row fails there.
      EXPECT_NE(view_->FindMail(ids.back()), nullptr) << "row " << line;
    }
    EXPECT_EQ(view_->m_Mails.size(), ids.size());
    return ids;
  }

  // Reads the file through the test's own handle, so it shows what was written and not what the
  // view remembers. The mail's content is not to be expected in these records; it takes a
  // LoadContent.
  std::vector<MailRecord> StoredWithServerId(const char* msgId) {
    return store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_MSGID = ?", {std::string(msgId)});
  }

  std::unique_ptr<PostwickUnderHost> module_;
  CZylMailBaseWnd* frame_ = nullptr;
  CZylMailInfoView* view_ = nullptr;
  MailDatabase store_;  // the same file, reached as the test's own
};

// Looks for a neighbouring pair whose first id is less than or equal to the second; finding none
// means strictly falling. {5, 3, 3} fails on 3 <= 3, so a mail listed twice in a row is caught
// too. An empty list passes.
bool StrictlyDescending(const std::vector<int>& ids) {
  return std::ranges::adjacent_find(ids, std::less_equal<>()) == ids.end();
}

TEST_F(MailInfoViewTest, PagesOfTheInboxFollowEachOtherAndStop) {
  // The drafts go in first and take MAIL_IDs 1 to 3, so the 250 inbox mails get 4 to 253.
  SeedMany(kMailTypeDraft, 3);
  SeedMany(kReceived, 250);
  ShowFolder(kFolderDrafts);
  EXPECT_EQ(RowCount(), 3);
  // Three rows do not fill a page of 100, so the first load already knows that nothing follows.
  EXPECT_EQ(view_->m_bNoMorePages, 1);

  ShowFolder(kFolderInbox);
  // What is expected before each further load. 250 mails come as 100, 100 and 50; the short third
  // page sets the flag. The repeated last entry shows that one more load then adds nothing.
  const struct {
    int rows;
    int noMorePages;
  } pages[] = {{100, 0}, {200, 0}, {250, 1}, {250, 1}};
  for (const auto& page : pages) {
    EXPECT_EQ(RowCount(), page.rows);
    EXPECT_EQ(view_->m_bNoMorePages, page.noMorePages) << "after " << page.rows << " rows";
    view_->LoadMoreMails();
  }
  const std::vector<int> ids = ListedIds();
  EXPECT_TRUE(StrictlyDescending(ids));
  // Newest first: 3 drafts and 250 received make 253 the top id, and 4 is the oldest mail that is
  // no draft.
  EXPECT_EQ(ids.front(), 253);
  EXPECT_EQ(ids.back(), 4);
  EXPECT_STREQ(Row(0).szFolder, "收件箱");
}

// The first page holds ids 150 to 51, then 151 arrives on top. A next page fetched by position 100
// would start at 51 again, because the arrival pushed the older mails down by one. It has to go on
// at 50.
TEST_F(MailInfoViewTest, AMailReceivedBetweenPagesIsNotListedAgain) {
  SeedMany(kReceived, 150);
  ShowFolder(kFolderInbox);
  MailRecord received = Mail(kReceived, "新到", "900");
  ASSERT_TRUE(view_->StoreReceivedMail(received, 0));
  view_->LoadMoreMails();

  std::vector<int> ids = ListedIds();
  // 100 from the first page, 1 received and 50 from the second page.
  EXPECT_EQ(ids.size(), 151u);
  EXPECT_EQ(ids.front(), received.nMailId);
  // adjacent_find sees only neighbours, so the ids are sorted to bring equal ones together.
  std::ranges::sort(ids);
  EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end()) << "a mail listed twice";
}

TEST_F(MailInfoViewTest, ANextPageOfASearchRepeatsTheSearch) {
  // Matching mails get ids 1 to 250 and 281 to 305, with 30 others between them. The first page
  // therefore has to skip a gap: it takes 305 to 281, then 250 to 176.
  SeedMany(kReceived, 250, "周报 %d");
  SeedMany(kReceived, 30, "闲聊 %d");
  SeedMany(kReceived, 25, "周报 %d");
  frame_->m_nCurrentFolder = kFolderSearch;
  view_->LoadMailList(MailQuery{"MailInfo", "MailInfo.MAIL_SUBJECT LIKE ?", {std::string("%周报%")}});
  EXPECT_EQ(RowCount(), 100);
  view_->LoadMoreMails();
  view_->LoadMoreMails();
  view_->LoadMoreMails();

  // The 250 and 25 matches arrive as 100, 100 and 75. The third further load finds nothing left
  // and must not change the list.
  EXPECT_EQ(RowCount(), 275);
  EXPECT_EQ(view_->m_bNoMorePages, 1);
  const std::vector<int> ids = ListedIds();
  EXPECT_TRUE(StrictlyDescending(ids));
  // rfind with position 0 tests only the start of the subject, so a result of 0 means that it
  // begins with the word.
  for (int line = 0; line < RowCount(); ++line)
    ASSERT_EQ(std::string(Row(line).szSubject).rfind("周报", 0), 0u) << "line " << line;
}

TEST_F(MailInfoViewTest, AReceivedMailIsStoredAndListedOnceAtTheTop) {
  Seed({Mail(kReceived, "旧的", "501"), Mail(kReceived, "别的", "502")});
  ShowFolder(kFolderInbox);
  view_->m_MailList.SetCursorLine(1);
  const int cursorMail = Row(1).nMailId;

  // The same server id with another subject: the stored row takes the new subject, and neither the
  // file nor the list gets a second one.
  MailRecord again = Mail(kReceived, "又来", "501");
  EXPECT_TRUE(view_->StoreReceivedMail(again, 0));
  EXPECT_EQ(RowCount(), 2) << "a listed server id is not listed twice";
  const std::vector<MailRecord> stored = StoredWithServerId("501");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].strSubject, "又来");

  MailRecord fresh = Mail(kReceived, "新来", "503");
  fresh.strStatus = "未读";
  // The second argument decides the read state over the record's own: fresh says unread, yet the
  // row and the stored mail both come out read. The call also writes the new MAIL_ID back into the
  // record.
  EXPECT_TRUE(view_->StoreReceivedMail(fresh, 1));
  ASSERT_EQ(RowCount(), 3);
  EXPECT_EQ(Row(0).nMailId, fresh.nMailId);
  EXPECT_STREQ(Row(0).szStatus, "已读");
  EXPECT_EQ(Row(view_->m_MailList.GetCursorLine()).nMailId, cursorMail) << "the cursor stays on its mail";
  EXPECT_EQ(StoredWithServerId("503").at(0).nRead, 1);
  // The header shows the mail just received, although the cursor still stands on an older one.
  EXPECT_EQ(view_->m_TitlePane.m_strLine1, "主题：新来（2026-01-01 10:00:00）");
}

TEST_F(MailInfoViewTest, AStoreThatCannotWriteKeepsTheMailOffTheList) {
  ShowFolder(kFolderInbox);
  MailRecord mail = Mail(kReceived, "等待", "601");
  {
    // While this second connection to the file is open, the view's write fails. The block ends its
    // life, so the second attempt below can succeed.
    AdoConnectionPtr holder;
    ASSERT_EQ(AdoOpenDatabase(holder, view_->m_MailDb.Path(), ""), 1);
    EXPECT_FALSE(view_->StoreReceivedMail(mail, 0));
    EXPECT_EQ(RowCount(), 0);
  }
  // The same record is offered again after the failure, and it must end up as one row in the list
  // and one in the file.
  EXPECT_TRUE(view_->StoreReceivedMail(mail, 0));
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(StoredWithServerId("601").size(), 1u);
}

TEST_F(MailInfoViewTest, ShowingAMailCleansItsContentAndMarksItRead) {
  MailRecord mail = Mail(kReceived, "链接", "701");
  mail.strContent = "<p onclick=\"steal()\">看<script>alert(1)</script><a href=\"http://example.com/a\">这里</a></p>";
  Seed({mail});
  ShowFolder(kFolderInbox);
  const int mailId = Row(0).nMailId;

  // The message carries the MAIL_ID, not the line. SendMessage returns after the view has handled
  // it, so the checks need no pumping.
  view_->SendMessage(kMsgShowMailContent, mailId);
  const std::string shown = view_->PreviewView()->GetHtmlStr().GetString();
  // The onclick attribute and the script element with its text are gone, while the paragraph, the
  // text and the link stay.
  EXPECT_EQ(shown, "<p>看<a href=\"http://example.com/a\">这里</a></p>");
  ASSERT_NE(view_->FindMail(mailId), nullptr);
  EXPECT_EQ(view_->FindMail(mailId)->nRead, 1);
  const std::vector<MailRecord> stored = StoredWithServerId("701");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].nRead, 1);
  MailRecord kept = stored[0];
  // The query's record is copied because LoadContent fills in the record it is given. Its content
  // must equal what was seeded: the filtering applies to what is shown, not to what is stored.
  store_.LoadContent(kept);
  EXPECT_EQ(kept.strContent, mail.strContent) << "the store keeps what arrived";
}

TEST_F(MailInfoViewTest, AMailWithoutContentKeepsThePreviewAndStaysUnread) {
  Seed({Mail(kReceived, "空的", "702")});
  ShowFolder(kFolderInbox);
  CZylMailHtmlView* preview = view_->PreviewView();
  ASSERT_NE(preview, nullptr);
  const CString before = preview->GetHtmlStr();

  view_->SendMessage(kMsgShowMailContent, Row(0).nMailId);
  // An id that no mail has must leave the preview alone as well.
  view_->SendMessage(kMsgShowMailContent, 99999);
  EXPECT_EQ(preview->GetHtmlStr(), before);
  EXPECT_EQ(StoredWithServerId("702").at(0).nRead, 0);
}

TEST_F(MailInfoViewTest, TheNewMailNoticeCanBeSkippedForOneCycle) {
  // Picks the mailbox's notices by name out of what the host has waiting, so messages under other
  // names do not count.
  const auto notices = [] {
    std::vector<std::string> texts;
    for (const zylfc::WaitingSystemMessage& message : zylfc::WaitingSystemMessages())
      if (message.name == "我的邮箱") texts.push_back(message.text);
    return texts;
  };
  // Zero holds back one notice only: the call with 3 mails raises none but sets the flag back to
  // 1, and the same call raises one further down.
  view_->m_bNewMailNotice = 0;
  view_->ShowMailboxCount(3, 4096);
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(view_->m_bNewMailNotice, 1);

  // The flag is on again here, so it is the count of zero that keeps the notice away.
  view_->ShowMailboxCount(0, 0);
  EXPECT_TRUE(notices().empty());

  view_->ShowMailboxCount(3, 4096);
  EXPECT_EQ(notices(), std::vector<std::string>{"您的邮箱里有3个新邮件！"});
  const zylfc::WaitingSystemMessage raised = zylfc::WaitingSystemMessages().at(0);
  EXPECT_EQ(raised.number, 1001000001);
  EXPECT_EQ(raised.icon, g_hModuleIcon);
}

TEST_F(MailInfoViewTest, TheFramesMailButtonsFollowTheList) {
  SeedMany(kReceived, 2);
  // The order matches the enabled arrays below, which are read by the same index. Moving is off in
  // the inbox because the user has no folder to move to; the empty drafts list turns all four off.
  const UINT buttons[] = {postwick::kMoveCommand, postwick::kDeleteMailCommand, postwick::kReplyMailCommand,
                          postwick::kForwardMailCommand};
  const struct {
    const char* name;
    int folder;
    bool enabled[4];
  } cases[] = {
      {"inbox without user folders", kFolderInbox, {false, true, true, true}},
      {"empty drafts", kFolderDrafts, {false, false, false, false}},
  };
  ASSERT_NE(frame_->m_pMainToolBar, nullptr);
  for (const auto& c : cases) {
    ShowFolder(c.folder);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(frame_->m_pMainToolBar->IsButtonEnabled(buttons[i]) != FALSE, c.enabled[i]) << c.name << " " << buttons[i];
  }
}

TEST_F(MailInfoViewTest, TheStartUpListsTheInbox) {
  SeedMany(kMailTypeSent, 2);
  SeedMany(kReceived, 3);
  // SetUp has already run the start-up on an empty store. The recipient columns are set here so
  // that the mode of 0 at the end proves that the start-up puts the sender column back.
  view_->m_MailList.SetListColumns(1);
  view_->SendMessage(kMsgInitMailStore);
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(view_->m_MailList.m_nColumnMode, 0) << "the sender column";
}

TEST_F(MailInfoViewTest, ThePreviewLiesBelowTheListWithTheHeaderAboveIt) {
  // A fixed size, so that the preview's lower edge can be checked against 400.
  view_->MoveWindow(0, 0, 600, 400);
  // Window rectangles come in screen coordinates; turned into the view's own, they can be compared
  // with each other and with 0.
  const auto placeOf = [this](CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    view_->ScreenToClient(&rect);
    return rect;
  };
  CWnd* listPane = view_->m_MailList.GetParent();
  ASSERT_NE(listPane, nullptr);
  const CRect list = placeOf(*listPane);
  const CRect title = placeOf(view_->m_TitlePane);
  const CRect preview = placeOf(view_->m_PreviewPane);
  EXPECT_EQ(list.top, 0);
  EXPECT_LE(list.bottom, title.top);
  EXPECT_LE(title.bottom, preview.top);
  EXPECT_EQ(preview.bottom, 400);
  EXPECT_LT(title.Height(), preview.Height());
  EXPECT_EQ(placeOf(view_->m_MailList), list) << "the list fills its pane";
  // The style bit is tested because IsWindowVisible also asks the parents, and would be false for
  // any pane in a hidden frame.
  for (CWnd* pane : {listPane, static_cast<CWnd*>(&view_->m_TitlePane), static_cast<CWnd*>(&view_->m_PreviewPane)})
    EXPECT_TRUE(pane->GetStyle() & WS_VISIBLE) << "shown (the frame itself is still hidden)";
}

TEST_F(MailInfoViewTest, RowsShowWhatTheListColumnsNeed) {
  const auto sent = [](const char* to, const char* cc, const char* bcc, int read) {
    MailRecord mail = Mail(kMailTypeSent, "主题", "", read);
    mail.strTo = to;
    mail.strCc = cc;
    mail.strBcc = bcc;
    return mail;
  };
  MailRecord own = Mail(kReceived, "主题");
  own.strOwner = postwick_test::kUserId;
  // For a sent mail the status names the recipient fields in use, joined by "+", and falls back to
  // the read text when all are empty. In names the own id becomes the login name and a trailing
  // comma is dropped: "001001000001,李四," gives "mailuser,李四".
  const struct {
    const char* name;
    MailRecord mail;
    const char* displayName;
    const char* status;
  } cases[] = {
      {"received, the own id as sender", own, "mailuser", "未读"},
      {"received and read", Mail(kReceived, "主题", "", 1), "张三", "已读"},
      {"sent to all three", sent("001001000001,李四,", "王五", "赵六", 0), "mailuser,李四", "发送+抄送+密送"},
      {"sent to a copy only", sent("", "王五", "", 0), "", "抄送"},
      {"sent without recipients", sent("", "", "", 1), "", "已读"},
  };
  for (const auto& c : cases) {
    const MAIL_LIST_ROW row = postwick::ListedMailRow(c.mail, "收件箱");
    EXPECT_STREQ(row.szName, c.displayName) << c.name;
    EXPECT_STREQ(row.szStatus, c.status) << c.name;
    EXPECT_STREQ(row.szFolder, "收件箱") << c.name;
  }

  // The same mail through the other function: AddedMailRow copies the texts, where ListedMailRow
  // would turn the id into "mailuser".
  MailRecord added = own;
  added.strStatus = "邮件";
  const MAIL_LIST_ROW addedRow = postwick::AddedMailRow(added, "草稿箱");
  EXPECT_STREQ(addedRow.szName, postwick_test::kUserId) << "an added row shows the record's own texts";
  EXPECT_STREQ(addedRow.szStatus, "邮件");

  // 150 two-byte characters: the 255-byte field holds 127 of them and its NUL.
  std::string subject;
  for (int i = 0; i < 150; ++i) subject += "邮";
  MailRecord longSubject = own;
  longSubject.strSubject = CString(subject);
  EXPECT_EQ(std::string(postwick::ListedMailRow(longSubject, "").szSubject), subject.substr(0, 254));
}

// The type is looked at before the group: a sent mail in group 7 is still "发件箱", although folder 7
// exists. A received mail whose group matches no folder, as 9 here, falls back to the inbox.
TEST(MailFolderTextTest, AMailIsListedInItsFolder) {
  std::vector<MailGroupRecord> folders(2);
  folders[0].nGroupId = 7;
  folders[0].strName = "项目";
  folders[1].nGroupId = 8;
  folders[1].strName = "家人";
  const auto mail = [](int type, int group) {
    MailRecord record;
    record.nType = type;
    record.nGroup = group;
    return record;
  };
  const struct {
    const char* name;
    MailRecord mail;
    const char* folder;
  } cases[] = {
      {"sent", mail(kMailTypeSent, 7), "发件箱"},
      {"draft", mail(kMailTypeDraft, 7), "草稿箱"},
      {"in a user folder", mail(kReceived, 8), "家人"},
      {"in a folder no longer there", mail(kReceived, 9), "收件箱"},
      {"in no folder", mail(kReceived, 0), "收件箱"},
  };
  for (const auto& c : cases) EXPECT_EQ(postwick::FolderTextOf(c.mail, folders), c.folder) << c.name;
}

}  // namespace
