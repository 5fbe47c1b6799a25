// The mail list of the reading view, in the mail frame the host makes, over the user's store on real files:
// paging near the end, deleting, searching, the search bar's menus, the context menu, the cells and the
// header of the mail under the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ado/AdoDatabase.h"
#include "frame/MailCommandIds.h"
#include "reading_frame_support.h"
#include "store/MailQuery.h"
#include "views/ZylMailInfoView.h"
#include "views/ZylMailListWnd.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "win/uidriver.h"

namespace {

namespace ui = win::ui;
using win::UiItem;

// The default account of a MailSpec. The search for "sender" and the expected header line depend
// on its text, so change them together.
constexpr char kOwner[] = "sender@zylmar";

// The tests fill this by position, as in {"b", 0, kMailTypeSent}, so the order of the fields is
// part of their meaning. A new field belongs at the end.
struct MailSpec {
  std::string subject;
  int read = 0;
  int type = 0;
  int attachments = 0;
  std::string account = kOwner;
  std::string to = "";
  std::string text = "";
};

// The account fills both strOwner and strAccount. The text is stored twice, plain in strText and
// wrapped in a paragraph in strContent, so even a mail without text has "<p></p>" as content. The
// joined string is a temporary, which is fine because CString copies it at once.
MailRecord Mail(const MailSpec& spec) {
  MailRecord mail;
  mail.nRead = spec.read;
  mail.nType = spec.type;
  mail.nAttachCount = spec.attachments;
  mail.strSubject = spec.subject.c_str();
  mail.strOwner = spec.account.c_str();
  mail.strAccount = spec.account.c_str();
  mail.strTo = spec.to.c_str();
  mail.strDate = "2026-01-01 10:00:00";
  mail.strStatus = spec.read ? "已读" : "未读";
  mail.strText = spec.text.c_str();
  mail.strContent = ("<p>" + spec.text + "</p>").c_str();
  return mail;
}

// The tests play the user: they send clicks and commands to list_ and let Pump finish what those
// set off. The outcome is read from the list, from the view's records and, for deletions, from the
// file. view_, frame_, list_ and driver_ come from the base fixture.
class MailListTest : public ReadingFrameTest {
 protected:
  // Stores the mails (ids in this order) with their contents.
  void Store(const std::vector<MailSpec>& specs) {
    std::vector<MailRecord> mails;
    for (const MailSpec& spec : specs) mails.push_back(Mail(spec));
    // Writes through the view's own database object. The list does not show the mails until
    // ShowFolder or a search loads them.
    ASSERT_TRUE(view_->m_MailDb.SaveMails(mails.data(), static_cast<int>(mails.size()), true));
    ASSERT_TRUE(view_->m_MailDb.SaveContents(mails.data(), static_cast<int>(mails.size()), true));
  }
  // Subjects count from 1, and a higher number means a newer mail.
  void StoreMany(int count) {
    std::vector<MailSpec> specs(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) specs[static_cast<std::size_t>(i)].subject = "mail " + std::to_string(i + 1);
    Store(specs);
  }

  void ShowFolder(int folder) {
    frame_->m_nCurrentFolder = folder;
    view_->LoadMailList(FolderQuery(folder));
  }

  // The user at the list: a click (with keys, as the mouse message's flags) or a right click on a line.
  void Click(int line, UINT keys = 0) {
    // A line scrolled out of view has no place to click, so it is brought into view before its
    // rectangle is asked for.
    list_->EnsureLineVisible(line);
    const CPoint at = list_->GetLineRect(line).CenterPoint();
    // The button's flag goes with the press but not with the release, as Windows sends them; keys
    // such as MK_CONTROL are held through both.
    list_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    list_->SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    Pump();
  }
  void RightClick(int line) {
    std::string error;
    EXPECT_TRUE(list_->PerformUserAction(ui::RightClick(0, UiItem::Row(line)), &error)) << error;
    Pump();
  }
  void Command(UINT id) {
    // The id alone in wParam means a notification code of 0, which is how a menu choice arrives.
    list_->SendMessage(WM_COMMAND, id);
    Pump();
  }
  // Runs with whatever field and scope were chosen last, so a test that cares about them sends
  // their commands first.
  void Search(const std::string& text) {
    list_->m_pSearchEdit->SetWindowText(text.c_str());
    Command(CZylMailListWnd::kSearchCommand);
  }

  // Counts in the file through a connection of its own, not in the view's records. -1 stands for a
  // failed read and can't be mistaken for an empty table.
  int StoredRows(const char* table) const {
    AdoRowReader reader(ConnectStore(), CString("SELECT COUNT(*) FROM ") + table);
    return reader.MoveNext() ? reader.GetInt(0) : -1;
  }
  // The caller should let go of the connection soon: an open one can keep the store from writing,
  // as AStoreThatCannotWriteKeepsTheMailOffTheList shows.
  AdoConnectionPtr ConnectStore() const {
    AdoConnectionPtr connection;
    EXPECT_EQ(AdoOpenDatabase(connection, view_->m_MailDb.Path(), ""), 1);
    return connection;
  }
};

// ---- Paging ------------------------------------------------------------------------------------------------------

TEST_F(MailListTest, TheNextPageIsAskedForWhenTheCursorComesNearTheEndOfALongList) {
  const struct {
    const char* name;
    int rows;
    int line;
    bool asks;
  } cases[] = {
      {"150 rows, the cursor on row 101", 150, 101, true},
      {"150 rows, the cursor on row 100", 150, 100, false},
      {"99 rows, the cursor on the last", 99, 98, false},
  };
  // 300 mails leave more to fetch after the first page, so a list that does not grow has not
  // asked.
  StoreMany(300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowFolder(postwick::kFolderInbox);
    ASSERT_EQ(list_->GetItemCount(), kMailPageSize);
    // The list's length as the case wants it; the rows added repeat the first.
    while (list_->GetItemCount() < c.rows) list_->InsertItem(list_->GetItemData(0));
    while (list_->GetItemCount() > c.rows) list_->DeleteItem(list_->GetItemCount() - 1);

    Click(c.line);

    // The view's records are counted, not the rows, because the rows were padded or cut by hand.
    // Asking once takes the records from one page to two.
    EXPECT_EQ(view_->m_Mails.size(), c.asks ? 2U * kMailPageSize : 1U * kMailPageSize);
  }
}

// ---- Deleting ----------------------------------------------------------------------------------------------------

TEST_F(MailListTest, DeletingTheSelectedMailsAsksOnceAndTakesTheirContentsAndRecordsWithThem) {
  const struct {
    const char* name;
    int answer;
    std::vector<std::string> listed;
  } cases[] = {
      {"OK", IDOK, {"e", "c", "a"}},
      {"Cancel", IDCANCEL, {"e", "d", "c", "b", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case really deletes two mails, so both tables are emptied to give the next case
    // the same five.
    view_->m_MailDb.ExecuteSql("DELETE FROM MailInfo");
    view_->m_MailDb.ExecuteSql("DELETE FROM MailContent");
    Store({{"a", 0, 0, 0, kOwner, "", "body a"},
           {"b", 0, 0, 0, kOwner, "", "body b"},
           {"c", 0, 0, 0, kOwner, "", "body c"},
           {"d", 0, 0, 0, kOwner, "", "body d"},
           {"e", 0, 0, 0, kOwner, "", "body e"}});
    ShowFolder(postwick::kFolderInbox);
    ASSERT_EQ(ListedSubjects(), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    Click(1);
    Click(3, MK_CONTROL);
    // The answer has to be waiting before the command is sent, because the box opens and closes
    // inside that SendMessage.
    driver_.ExpectMessageBox(c.answer);
    // The driver's records pile up over the cases, so the boxes are counted before and after. One
    // more for two selected mails shows that the question comes once, not per mail.
    const std::size_t boxes = driver_.Records(win::UiKind::MessageBox).size();

    // The frame's "删除" button reaches the list.
    frame_->SendMessage(WM_COMMAND, postwick::kDeleteMailCommand);
    Pump();

    const auto asked = driver_.Records(win::UiKind::MessageBox);
    ASSERT_EQ(asked.size(), boxes + 1);
    EXPECT_EQ(asked.back().text, "是否要删除所选的邮件");
    EXPECT_EQ(asked.back().caption, "提示");
    EXPECT_EQ(asked.back().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    // The rows, the view's records and both tables must agree: a content left behind would belong
    // to no mail, and Cancel must leave all four untouched.
    EXPECT_EQ(ListedSubjects(), c.listed);
    EXPECT_EQ(view_->m_Mails.size(), c.listed.size());
    EXPECT_EQ(StoredRows("MailInfo"), static_cast<int>(c.listed.size()));
    EXPECT_EQ(StoredRows("MailContent"), static_cast<int>(c.listed.size()));
  }
}

// ---- Searching ---------------------------------------------------------------------------------------------------

TEST_F(MailListTest, ASearchFindsTheTypedTextInItsFieldWithinItsScope) {
  // The subjects come with near misses: "1000 reasons" would also match "100%" if the percent sign
  // were a wildcard, and "O'Brien" stands in one mail's subject and in another's body.
  Store({{"O'Brien's report", 0},
         {"weekly report", 1},
         {"report on 100% growth", 0},
         {"1000 reasons", 0},
         {"draft report", 0, kMailTypeDraft, 0, "me", "li@zylmar"},
         {"sent report", 1, kMailTypeSent, 0, "me", "wang@zylmar"},
         {"plain", 1, 0, 0, "brien@zylmar", "", "the O'Brien case"},
         {"誠意", 1},
         {"a_b\\c", 1}});
  // Expected subjects run newest first. The unread scope goes by the read mark, not the folder, so
  // it includes the unread draft, while the inbox scope leaves out drafts and sent mails. For "誠"
  // the escaping must go by characters: done byte by byte it would alter the pattern and lose the
  // match.
  const struct {
    const char* name;
    UINT field;
    UINT scope;
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"subject with an apostrophe", 51003, 51500, "O'Brien", {"O'Brien's report"}},
      {"a percent sign is no wildcard", 51003, 51500, "100%", {"report on 100% growth"}},
      {"nor are the underscore and the escape character", 51003, 51500, "_b\\", {"a_b\\c"}},
      {"a character whose second byte is the escape character", 51003, 51500, "誠", {"誠意"}},
      {"unread subjects", 51003, 51502, "report", {"draft report", "report on 100% growth", "O'Brien's report"}},
      {"inbox subjects", 51003, 51501, "report", {"report on 100% growth", "weekly report", "O'Brien's report"}},
      {"sent subjects", 51003, 51503, "report", {"sent report"}},
      {"drafts by recipient", 51001, 51504, "li@", {"draft report"}},
      {"sender", 51000, 51500, "brien@", {"plain"}},
      {"body", 51002, 51500, "O'Brien", {"plain"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scope goes first because it decides which fields are on offer.
    Command(c.scope);
    Command(c.field);

    Search(c.text);

    EXPECT_EQ(frame_->m_nCurrentFolder, postwick::kFolderSearch);
    EXPECT_EQ(ListedSubjects(), c.found);
  }
}

TEST_F(MailListTest, TheTypedTextIsABoundValueNeverPartOfTheQuery) {
  Command(51003);
  // The quotes in the text would change the condition if it were pasted in. Instead the where text
  // must not contain it, and the single parameter holds it whole between two percent signs, which
  // make it match anywhere.
  const MailQuery query = list_->SearchQuery("x' OR '1'='1");

  EXPECT_EQ(std::string(query.where).find("OR '1'"), std::string::npos);
  ASSERT_EQ(query.params.size(), 1U);
  EXPECT_EQ(std::get<std::string>(query.params[0]), "%x' OR '1'='1%");
}

TEST_F(MailListTest, ASenderSearchShowsTheRecipientColumnsAndAnEmptyTextSearchesNothing) {
  Store({{"one"}});
  // A known folder to start from: the empty search must leave it as it is, where a real one
  // switches to kFolderSearch.
  frame_->m_nCurrentFolder = postwick::kFolderInbox;
  Search("");
  EXPECT_EQ(frame_->m_nCurrentFolder, postwick::kFolderInbox);

  // A search by sender puts "收件人" over column 2. The subject search afterwards shows that the
  // heading also goes back.
  Command(51000);
  Search("sender");
  EXPECT_EQ(win::FieldText(list_->GetHeadDef(2)->szTitle), "收件人");
  Command(51003);
  Search("one");
  EXPECT_EQ(win::FieldText(list_->GetHeadDef(2)->szTitle), "发件人");
}

// ---- The search bar's menus --------------------------------------------------------------------------------------

TEST_F(MailListTest, TheFieldMenuOffersTheFieldsOfTheScopeAndTheButtonNamesTheChoice) {
  // The inbox and unread scopes offer no recipient and the sent scope no sender; all local mail
  // and the drafts offer all four fields.
  const struct {
    UINT scope;
    std::vector<std::string> menu;
  } cases[] = {
      {51500, {"51000 发件人", "51001 收件人", "51002 正文", "51003 主题"}},
      {51501, {"51000 发件人", "51002 正文", "51003 主题"}},
      {51502, {"51000 发件人", "51002 正文", "51003 主题"}},
      {51503, {"51001 收件人", "51002 正文", "51003 主题"}},
      {51504, {"51000 发件人", "51001 收件人", "51002 正文", "51003 主题"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    Command(c.scope);
    // The choice is queued before the menu opens, since the menu is answered while the command
    // runs. 51002 is used because all five scopes offer it.
    driver_.ExpectMenu(ui::MenuCommand(51002));

    Command(CZylMailListWnd::kSearchFieldMenuCode);

    EXPECT_EQ(LastMenu(), c.menu);
    // One choice has to reach both the field that SearchQuery uses and the text on the button.
    EXPECT_EQ(list_->m_nSearchField, CZylMailListWnd::kFieldBody);
    EXPECT_EQ(list_->m_pSearchBar->GetButtonText(CZylMailListWnd::kSearchFieldButton), "范围（正文）");
  }
}

TEST_F(MailListTest, TheScopeMenuOffersTheLocalFoldersAndTheButtonNamesTheChoice) {
  // The scope is the command less 51500, so 51503 gives 3. 51500 comes last, which makes it a real
  // change back from the drafts.
  const struct {
    UINT choice;
    int scope;
    const char* button;
  } cases[] = {
      {51501, 1, "所在（收件箱）"}, {51502, 2, "所在（未读邮件）"}, {51503, 3, "所在（已发送邮件）"},
      {51504, 4, "所在（草稿）"},   {51500, 0, "所在（本地所有）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    driver_.ExpectMenu(ui::MenuCommand(c.choice));

    Command(CZylMailListWnd::kSearchScopeMenuCode);

    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"51500 本地所有", "51501 收件箱", "51502 未读邮件",
                                                    "51503 已发送邮件", "51504 草稿"}));
    EXPECT_EQ(list_->m_nSearchScope, c.scope);
    EXPECT_EQ(list_->m_pSearchBar->GetButtonText(CZylMailListWnd::kSearchScopeButton), c.button);
  }
  // A user folder that isn't there names all local mail and limits nothing.
  Command(51505);
  EXPECT_EQ(list_->m_pSearchBar->GetButtonText(CZylMailListWnd::kSearchScopeButton), "所在（本地所有）");
  // The first part of the result is the condition's text; empty, it adds no limit to the search.
  EXPECT_TRUE(list_->ScopeCondition().first.IsEmpty());
}

TEST_F(MailListTest, TheSearchBarLiesAboveTheColumnsWithItsTexts) {
  CZylToolBar* bar = list_->m_pSearchBar;
  ASSERT_NE(bar, nullptr);
  CRect place;
  bar->GetWindowRect(&place);
  list_->ScreenToClient(&place);
  EXPECT_EQ(place.top, 0);
  EXPECT_GT(place.Height(), 0);
  // The column headings begin exactly where the bar ends, so neither covers the other.
  EXPECT_EQ(list_->GetHeadRect().top, place.bottom);

  // These are the texts before any choice is made: the field starts as the subject, and the scope
  // button still reads "文件夹", which none of the five scope choices gives.
  EXPECT_EQ(bar->GetButtonText(CZylMailListWnd::kSearchEditId), "查找：");
  EXPECT_EQ(bar->GetButtonText(CZylMailListWnd::kSearchFieldButton), "范围（主题）");
  EXPECT_EQ(bar->GetButtonText(CZylMailListWnd::kSearchScopeButton), "所在（文件夹）");
  EXPECT_EQ(bar->GetButtonText(CZylMailListWnd::kSearchCommand), "立即搜索");
  EXPECT_EQ(bar->GetButtonTip(CZylMailListWnd::kSearchCommand), "马上开始搜索");
  EXPECT_EQ(list_->m_pSearchEdit->GetLimitText(), 250U);
}

// ---- The context menu --------------------------------------------------------------------------------------------

TEST_F(MailListTest, TheContextMenuFitsTheFolderAndOffersNoMoveWithoutUserFolders) {
  Store({{"a"}, {"b", 0, kMailTypeSent}, {"c", 0, kMailTypeDraft}});
  const struct {
    const char* name;
    int folder;
    std::vector<std::string> menu;
  } cases[] = {
      {"inbox", postwick::kFolderInbox, {"32781 回复", "32782 转发", "-", "32780 删除"}},
      {"sent", postwick::kFolderSent, {"32780 删除"}},
      {"drafts", postwick::kFolderDrafts, {"3571 打开", "-", "32780 删除"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowFolder(c.folder);

    // No choice is queued, as the test is about what the menu offers. Replying and forwarding
    // appear for the inbox only, opening for the drafts only.
    RightClick(0);

    EXPECT_EQ(LastMenu(), c.menu);
  }
}

// ---- Cells, columns and the header -------------------------------------------------------------------------------

TEST_F(MailListTest, TheIconColumnsShowTheReadMarkAndTheAttachments) {
  const struct {
    const char* name;
    int read;
    int attachments;
    int readIcon;
    int attachmentIcon;
  } cases[] = {
      {"unread, no attachment", 0, 0, 14002, 0},
      {"read, two attachments", 1, 2, 14001, 2010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is made by hand and given straight to the list, so the store plays no part here.
    MAIL_LIST_ROW row;
    row.nRead = c.read;
    row.nDtCount = c.attachments;
    win::CopyToField(row.szSubject, "subject");
    ASSERT_TRUE(list_->SetListData(&row, 1));
    // Starting from -1 shows that the 0 expected for a mail without attachments was really written
    // by the call.
    int icons[2] = {-1, -1};
    char text[kZylListCellTextSize] = {};
    for (int col = 0; col < 2; ++col)
      list_->OnGetListItemInfo(col, 0, 0, text, nullptr, nullptr, nullptr, &icons[col], nullptr);

    EXPECT_EQ(icons[0], c.readIcon);
    EXPECT_EQ(icons[1], c.attachmentIcon);
    EXPECT_EQ(list_->GetCellText(3, 0), "subject");
  }
}

TEST_F(MailListTest, TheColumnsTakeTheListsWidthAndTheNameColumnFollowsTheMode) {
  const std::vector<std::string> titles = {"", "@", "发件人", "主题", "时间", "大小", "状态", "所在文件夹"};
  CRect client;
  list_->GetClientRect(&client);
  ASSERT_EQ(list_->GetHeadCount(), CZylMailListWnd::kColumnCount);
  for (int i = 0; i < CZylMailListWnd::kColumnCount; ++i)
    EXPECT_EQ(win::FieldText(list_->GetHeadDef(i)->szTitle), titles[static_cast<std::size_t>(i)]);
  // The subject column takes what the list's width leaves after 414: a client width of 1014 would
  // give it 600.
  EXPECT_EQ(list_->GetHeadDef(3)->nWidth, client.Width() - 414);
  EXPECT_EQ(list_->GetHeadDef(5)->nKind, kZylColLong);

  list_->SetListColumns(CZylMailListWnd::kRecipientColumns);
  EXPECT_EQ(win::FieldText(list_->GetHeadDef(2)->szTitle), "收件人");
}

TEST_F(MailListTest, TheCursorRowsMailShowsItsHeaderAndTheRowTurnsRead) {
  Store({{"first", 0, 0, 0, kOwner, "wang@zylmar,li@zylmar", "one"}, {"second", 0, 0, 0, kOwner, "", "two"}});
  ShowFolder(postwick::kFolderInbox);

  Click(1);

  EXPECT_EQ(view_->m_TitlePane.m_strLine1, "主题：first（2026-01-01 10:00:00）");
  EXPECT_EQ(view_->m_TitlePane.m_strLine2, "发件人：sender@zylmar  收件人：wang@zylmar,li@zylmar  ");
  // The item data is looked up by the cursor's record, not its line. The row has to change in
  // place, both its read mark and its status text, without the folder being loaded again.
  const auto* row = reinterpret_cast<const MAIL_LIST_ROW*>(list_->GetItemData(list_->GetCursorRecord()));
  EXPECT_EQ(row->nRead, 1);
  EXPECT_EQ(win::FieldText(row->szStatus), "已读");
}

TEST_F(MailListTest, AMailReceivedThisSessionStaysReadOnceShown) {
  ShowFolder(postwick::kFolderInbox);
  MailRecord received;
  received.strMsgId = "801";
  received.strSubject = "新到";
  received.strStatus = "未读";
  // No load from the store is needed to show this mail, yet showing it must still write the read
  // mark there.
  received.strContent = "<p>正文</p>";  // listed with its content: shown from memory
  ASSERT_TRUE(view_->StoreReceivedMail(received, 0));

  Click(0);

  // Read back from the store, since the list alone could look right while the file still says
  // unread. Both the mark and the status text must have changed, and in the one row there is.
  const std::vector<MailRecord> stored = view_->m_MailDb.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].nRead, 0);
  EXPECT_EQ(std::string(stored[0].strStatus), "已读");
}

}  // namespace
