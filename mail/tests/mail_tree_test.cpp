// The folder pane of the mail frame: the tab "常用功能" with the folder tree, over the user's store on real
// files.  The user clicks and right-clicks the tree, answers the folder-name form and the question through
// the UI driver; the frame's and the list's folder menus and moving a mail go through the real tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ado/AdoDatabase.h"
#include "folders/MailGroupInfoDlg.h"
#include "folders/ZylMailTreeWnd.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailOutlookView.h"
#include "reading_frame_support.h"
#include "store/MailQuery.h"
#include "views/ZylMailInfoView.h"
#include "views/ZylMailListWnd.h"
#include "win/input.h"
#include "win/textfield.h"
#include "win/uidriver.h"

namespace {

namespace ui = win::ui;
using postwick::kFolderDrafts;
using postwick::kFolderInbox;
using postwick::kFolderSent;
using postwick::kFolderUnread;

constexpr UINT kNew = CZylMailTreeWnd::kNewFolderCommand;
constexpr UINT kRename = CZylMailTreeWnd::kRenameFolderCommand;
constexpr UINT kDelete = CZylMailTreeWnd::kDeleteFolderCommand;
constexpr UINT kForm = CMailGroupInfoDlg::kTemplateId;
constexpr int kNameEdit = CMailGroupInfoDlg::kNameEditId;

// A stored folder as the test makes it: its chain's parent part (the id is appended by the store).
struct FolderSpec {
  // Both pointers are borrowed and must stay valid until StoreFolders returns. A
  // Chain(...).c_str() written directly in the call does, since the temporary lives to the end of
  // the full expression.
  const char* parentChain;
  const char* name;
};

// The defaults describe a received mail in no user folder. Mails with equal dates can still be
// told apart by their ids, which follow the order they are stored in.
struct FolderMailSpec {
  const char* subject;
  int group = 0;
  int type = 0;
  const char* date = "2026-01-01 10:00:00";
};

// The chain of a folder: the inbox's segment "00001", then a five-digit segment for each id from
// the top down. Chain({1, 2}) is "000010000100002", the folder with id 2 inside the one with id 1.
std::string Chain(std::initializer_list<int> ids) {
  std::string chain = "00001";
  for (const int id : ids) {
    char segment[8];
    std::snprintf(segment, sizeof segment, "%05d", id);
    chain += segment;
  }
  return chain;
}

// Works on the running frame's folder pane and, beside it, on a second MailDatabase over the same
// file. A test can so prepare the store without the pane, and check what the pane really wrote and
// not just what it shows.
class MailTreeTest : public ReadingFrameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ReadingFrameTest::SetUp());
    ASSERT_NE(frame_->m_pOutlookView, nullptr);
    tree_ = frame_->m_pOutlookView->m_pTreeWnd;
    // Fatal, since every helper below goes through this pointer.
    ASSERT_NE(tree_, nullptr);
    // The second database object needs its own password before it can read the file the frame
    // uses.
    store_.SetPassword(postwick_test::kUserId);
  }

  CTreeCtrl& Tree() { return tree_->m_TreeCtrl; }

  // The first item showing the text, parents before children; null when none does.
  HTREEITEM Item(const std::string& text) {
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item)) pending.push_back(item);
    // Goes by index because the loop appends to the vector, which may move its elements. Children
    // are added behind all items already waiting, so of two items with the same text the one
    // nearer the root is found.
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (std::string(Tree().GetItemText(pending[i])) == text) return pending[i];
      for (HTREEITEM child = Tree().GetChildItem(pending[i]); child; child = Tree().GetNextSiblingItem(child))
        pending.push_back(child);
    }
    return nullptr;
  }
  // Direct children only, in the order the tree shows them.
  std::vector<std::string> ChildrenOf(HTREEITEM parent) {
    std::vector<std::string> names;
    for (HTREEITEM child = Tree().GetChildItem(parent); child; child = Tree().GetNextSiblingItem(child))
      names.emplace_back(Tree().GetItemText(child));
    return names;
  }

  // The user's click on the item's label.
  void Click(const std::string& text, win::MouseButton button = win::MouseButton::Left) {
    const HTREEITEM item = Item(text);
    ASSERT_NE(item, nullptr) << text;
    // Scrolls, and opens collapsed parents if need be. It has to come before the rectangle is
    // read, which would otherwise be missing or out of date.
    Tree().EnsureVisible(item);
    CRect label;
    // TRUE asks for the rectangle of the text alone, so the click lands on the label and not in
    // the empty part of the row.
    ASSERT_TRUE(Tree().GetItemRect(item, &label, TRUE));
    ASSERT_TRUE(win::ClickAt(Tree().GetSafeHwnd(), label.CenterPoint(), button));
    Pump();
  }
  // A right click on the item, choosing the command from its context menu, then acting on the folder-name
  // form with the steps, or answering the question with the button.
  void ChooseAndFill(const std::string& text, UINT command, std::vector<win::UiStep> form) {
    // Both answers are queued before the click: the right click opens the menu, and the chosen
    // command opens the form, before the click's messages are done.
    driver_.ExpectMenu(ui::MenuCommand(command));
    driver_.ExpectDialog(kForm, std::move(form));
    Click(text, win::MouseButton::Right);
  }
  void ChooseAndAnswer(const std::string& text, UINT command, int button) {
    // The question follows the menu in the same way, so its answer has to be waiting as well.
    driver_.ExpectMenu(ui::MenuCommand(command));
    driver_.ExpectMessageBox(button);
    Click(text, win::MouseButton::Right);
  }
  // "新建文件夹" on the item, answering the form with the name.
  void NewFolder(const std::string& under, const std::string& name) {
    ChooseAndFill(under, kNew, {ui::Type(kNameEdit, name), ui::Press(IDOK)});
  }

  // All message boxes since the test began, in order. A test that loops over cases compares the
  // count before and after, or looks at the last one.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : driver_.Records(win::UiKind::MessageBox)) texts.push_back(box.text);
    return texts;
  }

  // Stores the folders (ids 1, 2, ... in this order) and, unless told not to, lets the tree load them.
  void StoreFolders(const std::vector<FolderSpec>& specs, bool load = true) {
    // Folders are saved one by one, so that ids follow the order of the specs and a spec can name
    // the id of a folder listed before it.
    for (const FolderSpec& spec : specs) {
      MailGroupRecord folder;
      folder.strParentId = spec.parentChain;
      folder.strName = spec.name;
      ASSERT_TRUE(store_.SaveGroups(&folder, 1, true));
    }
    // Skipped by a test that wants to see the pane load the folders by itself.
    if (load) tree_->BuildFolderTree();
  }
  void StoreMails(const std::vector<FolderMailSpec>& specs) {
    std::vector<MailRecord> mails;
    for (const FolderMailSpec& spec : specs) {
      MailRecord mail;
      mail.strSubject = spec.subject;
      mail.nGroup = spec.group;
      mail.nType = spec.type;
      mail.strDate = spec.date;
      mail.strOwner = "sender@zylmar";
      mails.push_back(mail);
    }
    // All in one batch: the mail ids, which the lists are ordered by, follow the order of the
    // specs.
    ASSERT_TRUE(store_.SaveMails(mails.data(), static_cast<int>(mails.size()), true));
  }

  std::vector<MailGroupRecord> StoredFolders() { return store_.LoadGroups(); }
  // The subjects of the stored mails of a folder (MAIL_GROUP), by MAIL_ID.
  std::vector<std::string> StoredMailsOf(int group) {
    // Read from the file, so a change made only in the pane's memory does not pass. Folder 0
    // stands for mails in no user folder, whatever their type.
    std::vector<std::string> subjects;
    for (const MailRecord& mail :
         store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_GROUP = ? ORDER BY MAIL_ID", {static_cast<long long>(group)}))
      subjects.emplace_back(mail.strSubject);
    return subjects;
  }
  // The pane's own folder table, not the store. A deleted folder keeps its entry there, with an
  // empty name.
  std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const MailGroupRecord& folder : tree_->Folders()) names.emplace_back(folder.strName);
    return names;
  }

  // Opens another connection to the store's file. While the returned pointer lives, the pane's
  // writes fail; the file is free again once it goes out of scope.
  AdoConnectionPtr HoldStore() {
    AdoConnectionPtr holder;
    // Not an ASSERT, which can only be used in a function returning void.
    EXPECT_EQ(AdoOpenDatabase(holder, store_.Path(), ""), 1);
    return holder;
  }

  // Taken from the frame in SetUp; the test does not own it.
  CZylMailTreeWnd* tree_ = nullptr;
  MailDatabase store_;  // the same file, reached as the test's own
};

// ---- The pane and its tree ---------------------------------------------------------------------------------------

TEST_F(MailTreeTest, ThePaneHoldsOneTabWithTheFourSystemFolders) {
  CZylMailOutlookView& pane = *frame_->m_pOutlookView;
  EXPECT_EQ(pane.GetArchivesWndsCount(), 1);
  EXPECT_EQ(pane.GetActiveArchivesWnd(), tree_);
  EXPECT_EQ(Tree().GetDlgCtrlID(), static_cast<int>(CZylMailTreeWnd::kTreeCtrlId));

  const std::vector<std::string> names = {"收件箱", "未读邮件", "已发送邮件", "草稿"};
  HTREEITEM item = Tree().GetRootItem();
  for (int i = 0; i < 4; ++i, item = Tree().GetNextSiblingItem(item)) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(Tree().GetItemText(item)), names[static_cast<std::size_t>(i)]);
    // The item data tells the two kinds of folder apart: system folders hold -1 to -4, user
    // folders their index in the folder table, from 0.
    EXPECT_EQ(static_cast<int>(Tree().GetItemData(item)), -1 - i);
    int image = -1, selected = -1;
    Tree().GetItemImage(item, image, selected);
    EXPECT_EQ(image, i);
    EXPECT_EQ(selected, i);
  }
  // After four steps there must be no fifth item at the top level.
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(tree_->m_hInboxItem, Tree().GetRootItem());
  ASSERT_NE(Tree().GetImageList(TVSIL_NORMAL), nullptr);
  EXPECT_EQ(Tree().GetImageList(TVSIL_NORMAL)->GetImageCount(), 4);
  // Without this style a label cannot be edited in place, so a rename has to go through the form
  // and its checks.
  EXPECT_EQ(Tree().GetStyle() & TVS_EDITLABELS, 0U);
}

TEST_F(MailTreeTest, TheStartUpLoadsTheStoredFoldersUnderTheirParentsAndAgainReplacesThem) {
  // The ids become 1 工作, 2 项目 below it, 3 私人 and 4 周报 below 项目. The tree is not loaded here, so
  // what it shows later comes from the start-up message.
  StoreFolders({{"00001", "工作"}, {Chain({1}).c_str(), "项目"}, {"00001", "私人"}, {Chain({1, 2}).c_str(), "周报"}},
               false);
  // The start-up of the next login, twice: the folders are loaded, and loaded again without doubling.
  for (int login = 0; login < 2; ++login) {
    view_->PostMessage(kMsgInitMailStore);
    Pump();
  }

  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), (std::vector<std::string>{"工作", "私人"}));
  EXPECT_EQ(ChildrenOf(Item("工作")), (std::vector<std::string>{"项目"}));
  EXPECT_EQ(ChildrenOf(Item("项目")), (std::vector<std::string>{"周报"}));
  // The table in the store's order: parents before their subfolders.
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"工作", "项目", "周报", "私人"}));
  // User folders carry their table index. Since the table goes down each branch first, 周报 with id
  // 4 has index 2 and 私人 with id 3 has index 3: index and id must not be mixed up.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int>(Tree().GetItemData(tree_->FolderItem(i))), i);
}

// ---- Showing folders ---------------------------------------------------------------------------------------------

TEST_F(MailTreeTest, ShowingAFolderListsItsFirstPageNewestIdFirstWithItsColumnsAndScope) {
  // This folder gets id 1 in the store but index 0 in the table. The mails use the id, ShowFolder
  // the index.
  StoreFolders({{"00001", "工作"}});
  // Dates run against the ids: the list follows the ids.
  StoreMails({{"in 1", 0, 0, "2026-01-03 00:00:00"},
              {"in 2", 0, 0, "2026-01-02 00:00:00"},
              {"sent", 0, kMailTypeSent},
              {"draft", 0, kMailTypeDraft},
              {"work 1", 1, 0, "2026-01-09 00:00:00"},
              {"work 2", 1, 0, "2026-01-01 00:00:00"}});
  // The inbox lists received mails of user folders too, but no sent mails or drafts. The unread
  // folder lists every mail here, since none has been marked read. Scopes 1 to 4 are the system
  // folders, and user folders follow from 5, so index 0 is scope 5.
  const struct {
    const char* name;
    int code;
    int scope;
    const char* nameColumn;
    std::vector<std::string> listed;
  } cases[] = {
      {"inbox", kFolderInbox, 1, "发件人", {"work 2", "work 1", "in 2", "in 1"}},
      {"unread", kFolderUnread, 2, "发件人", {"work 2", "work 1", "draft", "sent", "in 2", "in 1"}},
      {"sent", kFolderSent, 3, "收件人", {"sent"}},
      {"drafts", kFolderDrafts, 4, "发件人", {"draft"}},
      {"a user folder", 0, 5, "发件人", {"work 2", "work 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The code is a system folder's constant or, as in the last case, the index of a user folder.
    tree_->ShowFolder(c.code);

    EXPECT_EQ(frame_->m_nCurrentFolder, c.code);
    EXPECT_EQ(list_->m_nSearchScope, c.scope);
    EXPECT_EQ(win::FieldText(list_->GetHeadDef(2)->szTitle), c.nameColumn);
    EXPECT_EQ(ListedSubjects(), c.listed);
  }

  // A code that names no folder lists nothing new and searches all local mail.
  tree_->ShowFolder(1);
  EXPECT_EQ(frame_->m_nCurrentFolder, 1);
  EXPECT_EQ(list_->m_nSearchScope, CZylMailListWnd::kScopeAll);
  // Still the list of the last case: a code without a folder does not clear what was shown.
  EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"work 2", "work 1"}));
}

TEST_F(MailTreeTest, AClickListsTheFolderAndTheKeyboardOnlyMovesTheSelection) {
  StoreMails({{"in"}, {"sent", 0, kMailTypeSent}});
  Click("已发送邮件");
  EXPECT_EQ(frame_->m_nCurrentFolder, kFolderSent);
  EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"sent"});
  // The view takes over the name of the clicked folder as its title.
  EXPECT_EQ(std::string(view_->GetZylViewTitle()), "已发送邮件");

  // Up goes from the sent mail to the unread mail right above it. From here on the selected item
  // and the listed folder differ, and the frame's current folder keeps naming the listed one.
  ASSERT_TRUE(win::PressKey(Tree().GetSafeHwnd(), VK_UP));
  Pump();

  EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), "未读邮件");
  EXPECT_EQ(frame_->m_nCurrentFolder, kFolderSent);
  EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"sent"});
}

TEST_F(MailTreeTest, SelectingByNameFindsSystemAndUserFoldersAndListsThemEvenWhenSelected) {
  StoreFolders({{"00001", "工作"}});
  StoreMails({{"in"}, {"draft", 0, kMailTypeDraft}, {"work", 1}});
  const struct {
    const char* name;
    int folder;
    std::vector<std::string> listed;
  } cases[] = {
      {"未读邮件", kFolderUnread, {"work", "draft", "in"}},
      {"草稿", kFolderDrafts, {"draft"}},
      {"工作", 0, {"work"}},
      {"收件箱", kFolderInbox, {"work", "in"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The current folder and the list are put in a state that no case expects, so the checks below
    // pass only if the selection really listed the folder.
    frame_->m_nCurrentFolder = postwick::kFolderSearch;
    list_->SetListData(nullptr, 0);

    EXPECT_TRUE(frame_->m_pOutlookView->SelectFolderByName(c.name));

    EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), c.name);
    EXPECT_EQ(frame_->m_nCurrentFolder, c.folder);
    EXPECT_EQ(ListedSubjects(), c.listed);
  }

  EXPECT_FALSE(frame_->m_pOutlookView->SelectFolderByName("没有"));
  // An unknown name leaves the selection of the last case alone.
  EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), "收件箱");
}

TEST_F(MailTreeTest, StartingToReceiveSelectsTheUnreadMail) {
  StoreMails({{"unread"}});
  frame_->ToggleReceive();
  Pump();

  EXPECT_EQ(frame_->m_nCurrentFolder, kFolderUnread);
  EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), "未读邮件");
  // Receiving may have ended by itself while messages were pumped. If not, it is switched off so
  // that it does not run on into the teardown.
  if (frame_->m_bReceiving) frame_->ToggleReceive();
}

// ---- The context menu and the folder-name form -------------------------------------------------------------------

TEST_F(MailTreeTest, TheMenuOffersNewOnTheInboxAllThreeOnAUserFolderAndNothingElsewhere) {
  StoreFolders({{"00001", "工作"}});
  const struct {
    const char* item;
    std::vector<std::string> menu;
  } cases[] = {
      {"收件箱", {"3568 新建文件夹"}},
      {"工作", {"3568 新建文件夹", "3569 修改文件夹", "3570 删除文件夹"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Dismissing the menu runs no command, so the folders are the same for the next case.
    driver_.ExpectMenu(ui::MenuDismissed());
    Click(c.item, win::MouseButton::Right);
    EXPECT_EQ(LastMenu(), c.menu);
    // The right click selects the folder and lists it.
    EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), c.item);
  }
  // The records grow over the whole test, so the count before the clicks is what shows that no
  // further menu came up.
  const std::size_t menus = driver_.Records(win::UiKind::Menu).size();
  for (const char* system : {"未读邮件", "已发送邮件", "草稿"}) Click(system, win::MouseButton::Right);
  EXPECT_EQ(driver_.Records(win::UiKind::Menu).size(), menus);
}

TEST_F(MailTreeTest, ANewFolderOnTheInboxAndOneBelowItGetTheirChainsAndLevels) {
  NewFolder("收件箱", "项目");
  NewFolder("项目", "周报");

  const std::vector<MailGroupRecord> stored = StoredFolders();
  // Fatal, because the entries are read by index below.
  ASSERT_EQ(stored.size(), 2U);
  EXPECT_EQ(std::string(stored[0].strName), "项目");
  EXPECT_EQ(std::string(stored[0].strParentId), Chain({stored[0].nGroupId}));
  EXPECT_EQ(std::string(stored[1].strName), "周报");
  // The expected chain is built from the ids the store gave out. With ids 1 and 2 it is
  // "000010000100002": the parent's whole chain, then the folder's own segment.
  EXPECT_EQ(std::string(stored[1].strParentId), Chain({stored[0].nGroupId, stored[1].nGroupId}));

  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"项目"});
  EXPECT_EQ(ChildrenOf(Item("项目")), std::vector<std::string>{"周报"});
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"项目", "周报"}));
  // The new table entry must carry the stored id, because moving mails and making subfolders
  // depend on it.
  EXPECT_EQ(tree_->Folders()[1].nGroupId, stored[1].nGroupId);
  const auto forms = driver_.Records(win::UiKind::Dialog);
  ASSERT_EQ(forms.size(), 2U);
  EXPECT_EQ(forms[0].caption, "添加一个新文件夹");
}

TEST_F(MailTreeTest, TheFormRefusesEmptyLongSystemAndTakenNamesAndStaysOpen) {
  StoreFolders({{"00001", "工作"}});
  // Too long for the form. It is set as window text and not typed, because an edit control's
  // length limit holds back typing but not text set this way.
  const std::string longName(61, 'x');
  const struct {
    const char* name;
    std::vector<win::UiStep> fill;
    const char* refusal;  // null: the engine's own text for a name over its length
  } cases[] = {
      {"empty", {ui::Type(kNameEdit, "")}, "文件夹名称不能为空！"},
      {"the inbox", {ui::Type(kNameEdit, "收件箱")}, "和系统文件夹重名！"},
      {"the drafts", {ui::Type(kNameEdit, "草稿")}, "和系统文件夹重名！"},
      {"a folder's name", {ui::Type(kNameEdit, "工作")}, "和已有文件夹名称重名！"},
      {"61 characters",
       {ui::Call([&longName] { ::SetWindowTextA(::GetFocus(), longName.c_str()); })},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<win::UiStep> steps = c.fill;
    steps.push_back(ui::Press(IDOK));
    // The form is still up after the refusal: the user backs out.
    steps.push_back(ui::Press(IDCANCEL));
    // Counted before the form opens, so that each case is held to exactly one new refusal.
    const std::size_t boxes = MessageTexts().size();

    ChooseAndFill("收件箱", kNew, steps);

    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), boxes + 1);
    if (c.refusal) {
      EXPECT_EQ(texts.back(), c.refusal);
    }
    // The form ended by Cancel, so the OK before it was refused and did not close it.
    EXPECT_EQ(driver_.Records(win::UiKind::Dialog).back().answer, IDCANCEL);
    EXPECT_EQ(StoredFolders().size(), 1U);
  }
}

TEST_F(MailTreeTest, RenamingWritesTheNewNameAndRefusesTheFoldersOwn) {
  StoreFolders({{"00001", "工作"}});
  bool prefilled = false;
  // Reads the control that has the focus, which shows both that the name field gets the focus and
  // that it is filled with the present name.
  const auto readName = ui::Call([&prefilled] {
    char text[64] = {};
    ::GetWindowTextA(::GetFocus(), text, sizeof text);
    prefilled = std::string(text) == "工作";
  });

  // The first OK leaves the name as it is and is refused, because the folder's own name counts as
  // taken. The form stays open, and the second OK saves the new name.
  ChooseAndFill("工作", kRename, {readName, ui::Press(IDOK), ui::Type(kNameEdit, "公司"), ui::Press(IDOK)});

  EXPECT_TRUE(prefilled);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"和已有文件夹名称重名！"});
  EXPECT_EQ(driver_.Records(win::UiKind::Dialog).back().caption, "修改文件夹名称");
  EXPECT_EQ(std::string(StoredFolders().at(0).strName), "公司");
  EXPECT_EQ(TableNames(), std::vector<std::string>{"公司"});
  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"公司"});
}

// ---- Deleting ----------------------------------------------------------------------------------------------------

TEST_F(MailTreeTest, DeletingAFolderTakesItsSubfoldersAndMovesTheirMailsOut) {
  // 1 工作, 2 项目 and 3 周报 under it, 4 私人 beside it.
  StoreFolders({{"00001", "工作"}, {Chain({1}).c_str(), "项目"}, {Chain({1}).c_str(), "周报"}, {"00001", "私人"}});
  StoreMails({{"work", 1}, {"project", 2}, {"report", 3}, {"private", 4}, {"inbox"}});
  // The inbox also lists mails of user folders, so the view now holds the mail of folder 1 in
  // memory, which the check of m_Mails below depends on.
  tree_->ShowFolder(kFolderInbox);

  ChooseAndAnswer("工作", kDelete, IDOK);

  const auto asked = driver_.Records(win::UiKind::MessageBox);
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].text, "是否要删除所选的文件夹");
  EXPECT_EQ(asked[0].caption, "Kiv提示");
  EXPECT_EQ(asked[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));

  // The mails of folders 1, 2 and 3 now have folder 0. None is deleted, and the mail in 私人 stays
  // where it was.
  EXPECT_EQ(StoredMailsOf(0), (std::vector<std::string>{"work", "project", "report", "inbox"}));
  EXPECT_EQ(StoredMailsOf(4), std::vector<std::string>{"private"});
  ASSERT_EQ(StoredFolders().size(), 1U);
  EXPECT_EQ(std::string(StoredFolders()[0].strName), "私人");
  // The three deleted entries stay with empty names, so 私人 keeps index 3 and the item data of its
  // tree item remains right.
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"", "", "", "私人"}));
  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"私人"});
  // The mails already loaded must change with the store, or the open list would go on naming a
  // folder that is gone.
  for (const MailRecord& mail : view_->m_Mails) EXPECT_NE(mail.nGroup, 1) << mail.strSubject;
  // The inbox is selected and listed afterwards.
  EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), "收件箱");
  EXPECT_EQ(frame_->m_nCurrentFolder, kFolderInbox);
}

TEST_F(MailTreeTest, DeletingTheFolderWithId1LeavesTheOtherFoldersUnderTheInbox) {
  // 1 甲 with 3 甲一 below it; 2 乙 with 4 乙一: every chain starts with the inbox's "00001".
  StoreFolders({{"00001", "甲"}, {"00001", "乙"}, {Chain({1}).c_str(), "甲一"}, {Chain({2}).c_str(), "乙一"}});

  // 甲's chain is "0000100001", and 甲一 with "000010000100003" starts with it. 乙 with "0000100002"
  // does not, though it contains "00001" as well. Looking for the id's segment alone would take
  // every folder.
  ChooseAndAnswer("甲", kDelete, IDOK);

  std::vector<std::string> left;
  for (const MailGroupRecord& folder : StoredFolders()) left.emplace_back(folder.strName);
  EXPECT_EQ(left, (std::vector<std::string>{"乙", "乙一"}));
  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"乙"});
  EXPECT_EQ(ChildrenOf(Item("乙")), std::vector<std::string>{"乙一"});
}

TEST_F(MailTreeTest, CancellingTheQuestionDeletesNothing) {
  StoreFolders({{"00001", "工作"}});
  ChooseAndAnswer("工作", kDelete, IDCANCEL);

  // The store and the tree are both checked, as either could change without the other.
  EXPECT_EQ(StoredFolders().size(), 1U);
  EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"工作"});
}

TEST_F(MailTreeTest, WhatTheStoreRefusesLeavesTheTreeAsItWasAndIsShown) {
  StoreFolders({{"00001", "工作"}});
  const struct {
    const char* name;
    const char* item;
    UINT command;
    std::vector<win::UiStep> form;  // empty: the question, answered OK
    const char* failure;
  } cases[] = {
      {"new", "收件箱", kNew, {ui::Type(kNameEdit, "项目"), ui::Press(IDOK)}, "新建文件夹失败：邮件数据库无法写入。"},
      {"rename", "工作", kRename, {ui::Type(kNameEdit, "公司"), ui::Press(IDOK)}, "修改文件夹失败：邮件数据库无法写入。"},
      {"delete", "工作", kDelete, {}, "删除文件夹失败：邮件数据库无法写入，未删除的文件夹仍留在列表中。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.item);
    // Held for one case only; the connection closes at the end of each pass, so the next case
    // starts with a free store.
    const AdoConnectionPtr holder = HoldStore();

    if (c.form.empty())
      ChooseAndAnswer(c.item, c.command, IDOK);
    else
      ChooseAndFill(c.item, c.command, c.form);

    // The last text, because the boxes of earlier cases are still recorded, and so is the question
    // that comes before the failed delete.
    EXPECT_EQ(MessageTexts().back(), c.failure);
    // A refused write must not reach the table or the tree: no new entry, no new name, and no name
    // emptied as a delete does.
    EXPECT_EQ(TableNames(), std::vector<std::string>{"工作"});
    EXPECT_EQ(ChildrenOf(tree_->m_hInboxItem), std::vector<std::string>{"工作"});
  }
}

// ---- The folder menus and moving mails through the tree ----------------------------------------------------------

TEST_F(MailTreeTest, MoreThanNineteenFoldersGiveNineteenItemsAndMoreInBothFolderMenus) {
  std::vector<FolderSpec> folders;
  std::vector<std::string> names;
  // All names are made before any pointer to them is taken. Adding a name may move the strings,
  // short ones with their characters, and the pointers in folders would then dangle.
  for (int i = 0; i < 20; ++i) names.push_back("f" + std::to_string(i));
  for (const std::string& name : names) folders.push_back({"00001", name.c_str()});
  StoreFolders(folders);
  StoreMails({{"in"}});
  tree_->ShowFolder(kFolderInbox);

  std::vector<std::string> frameMenu;
  // The menu starts with the newest folder: visit 0 is f19 with command 52000 and visit 18 is f1
  // with 52018. f0, the twentieth, has no item of its own and is left to "更多...".
  for (int visit = 0; visit < 19; ++visit)
    frameMenu.push_back(std::to_string(52000 + visit) + " " + names[static_cast<std::size_t>(19 - visit)]);
  frameMenu.insert(frameMenu.end(), {"-", "52019 更多..."});
  driver_.ExpectMenu(ui::MenuDismissed());
  // Sent and not posted, so the menu has been shown and dismissed when the call returns.
  EXPECT_EQ(frame_->SendMessage(WM_USER + 1, postwick::kFolderMenuCode, 0), 1);
  EXPECT_EQ(LastMenu(), frameMenu);

  driver_.ExpectMenu(ui::MenuDismissed());
  std::string error;
  ASSERT_TRUE(list_->PerformUserAction(ui::RightClick(0, win::UiItem::Row(0)), &error)) << error;
  Pump();
  const auto menus = driver_.Records(win::UiKind::Menu);
  ASSERT_FALSE(menus.empty());
  ASSERT_EQ(postwick_test::MenuItems(menus.back().items).back(), "移至文件夹>");
  // The list's submenu holds the same items in reverse: "更多..." first, then the separator, then f1
  // up to f19.
  const std::vector<std::string> listMenu(frameMenu.rbegin(), frameMenu.rend());
  EXPECT_EQ(postwick_test::MenuItems(menus.back().items.back().items), listMenu);
}

TEST_F(MailTreeTest, MovingAMailStoresItsFolderAndListsThatFolder) {
  StoreFolders({{"00001", "工作"}, {"00001", "私人"}});
  StoreMails({{"mail"}});
  tree_->ShowFolder(kFolderInbox);
  ASSERT_EQ(ListedSubjects(), std::vector<std::string>{"mail"});
  // The move acts on the mail at the cursor, so the cursor has to be set first.
  list_->SetCursorLine(0);

  // The frame's "转移" menu: the last folder is visit 0, "工作" visit 1.
  driver_.ExpectMenu(ui::MenuItem("工作"));
  frame_->SendMessage(WM_USER + 1, postwick::kFolderMenuCode, 0);
  Pump();

  // The store keeps the folder's id, 1, while the frame's current folder below is its table index,
  // 0.
  EXPECT_EQ(StoredMailsOf(1), std::vector<std::string>{"mail"});
  EXPECT_EQ(std::string(Tree().GetItemText(Tree().GetSelectedItem())), "工作");
  EXPECT_EQ(frame_->m_nCurrentFolder, 0);
  EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"mail"});
}

TEST_F(MailTreeTest, TheScopeMenuOffersTheTreesFoldersAndASearchStaysInTheChosenOne) {
  // The ids are 1, 2 and 3 and the table indexes 0, 1 and 2. After 旧 is deleted, 私人 keeps index 2,
  // and with it command 51505 + 2 = 51507.
  StoreFolders({{"00001", "工作"}, {"00001", "旧"}, {"00001", "私人"}});
  ChooseAndAnswer("旧", kDelete, IDOK);
  // The word searched for is in every subject, so the scope alone decides which mail is found. The
  // mail in 私人 carries the folder's id, 3.
  StoreMails({{"report in"}, {"report work", 1}, {"report private", 3}});

  driver_.ExpectMenu(ui::MenuCommand(51507));
  list_->SendMessage(WM_COMMAND, CZylMailListWnd::kSearchScopeMenuCode);
  Pump();
  list_->m_pSearchEdit->SetWindowText("report");
  // The search runs in the scope chosen from the menu before, so the two commands have to come in
  // this order.
  list_->SendMessage(WM_COMMAND, CZylMailListWnd::kSearchCommand);
  Pump();

  // The deleted folder keeps its place in the numbering and is not offered.
  EXPECT_EQ(LastMenu(), (std::vector<std::string>{"51500 本地所有", "51501 收件箱", "51502 未读邮件", "51503 已发送邮件",
                                                  "51504 草稿", "51505 工作", "51507 私人"}));
  EXPECT_EQ(list_->m_pSearchBar->GetButtonText(CZylMailListWnd::kSearchScopeButton), "所在（私人）");
  EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"report private"});
}

TEST_F(MailTreeTest, TheListOffersNoMoveInTheDrafts) {
  StoreFolders({{"00001", "工作"}});
  StoreMails({{"in"}, {"draft", 0, kMailTypeDraft}});
  // Each folder lists a single mail, so row 0 is the received mail in the first case and the draft
  // in the second. The draft can be opened or deleted, but not answered, forwarded or moved.
  const struct {
    int folder;
    std::vector<std::string> menu;
  } cases[] = {
      {kFolderInbox, {"32781 回复", "32782 转发", "-", "32780 删除", "移至文件夹>"}},
      {kFolderDrafts, {"3571 打开", "-", "32780 删除"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The folder has to be listed before the right click, since the menu depends on the folder
    // shown.
    tree_->ShowFolder(c.folder);
    driver_.ExpectMenu(ui::MenuDismissed());
    std::string error;
    ASSERT_TRUE(list_->PerformUserAction(ui::RightClick(0, win::UiItem::Row(0)), &error)) << error;
    Pump();
    EXPECT_EQ(LastMenu(), c.menu);
  }
}

}  // namespace
