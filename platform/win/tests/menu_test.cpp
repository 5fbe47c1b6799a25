/*
 * Exercises menus through the Win32 calls and CMenu: building, querying, owning, loading from
 * registered resources, tracking and painting. No user is present, so a test queues a choice with
 * driver.ExpectMenu before it tracks a menu, and the tracking call takes that choice. A posted
 * command reaches OwnerProc only when win::PumpMessages runs, and t_ownerLog carries it into the
 * fixture's log. The driver and the resource registrations outlive a single test, so the fixtures
 * reset them. Expected byte counts rest on GBK text, with two bytes for a Chinese character.
 */
#include "win/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/gbk.h"
#include "win/gdi.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

constexpr UINT kRename = 103;
constexpr UINT kOpen = 101;
constexpr UINT kCopy = 150;
constexpr UINT kDelete = 102;
constexpr UINT kByName = 201;
constexpr UINT kBySize = 203;
constexpr UINT kByDate = 202;
// An id that no menu built here uses, for lookups that have to fail.
constexpr UINT kMissing = 999;
// The unsigned -1 with which several calls answer that there is no such item; GetMenuItemID also
// gives it for an item that opens a sub-menu.
constexpr UINT kNoItem = static_cast<UINT>(-1);

// What the owner window of a tracked menu hears.
struct OwnerLog {
  std::vector<UINT> commands;
  // In the order in which the menus were opened.
  std::vector<HMENU> initialised;
  // May stay empty; OwnerProc tests it before calling.
  std::function<void(HMENU)> onInitMenuPopup;
};
// A window procedure is a plain function and cannot reach the fixture otherwise. SetUp points this
// at the fixture's log, and while it is null OwnerProc records nothing.
thread_local OwnerLog* t_ownerLog = nullptr;

// Logs and then passes messages on to the default handling. A menu is logged before the callback
// runs, so the callback may change the menu without disturbing the order noted.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (t_ownerLog && message == WM_COMMAND) t_ownerLog->commands.push_back(LOWORD(wParam));
  if (t_ownerLog && message == WM_INITMENUPOPUP) {
    t_ownerLog->initialised.push_back(reinterpret_cast<HMENU>(wParam));
    if (t_ownerLog->onInitMenuPopup) t_ownerLog->onInitMenuPopup(reinterpret_cast<HMENU>(wParam));
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeMenuOwner() {
  // The static initialiser registers the class once per run; a second registration under the same
  // name would fail, and the fixture makes an owner for each test.
  static const bool registered = [] {
    const WNDCLASS wc{0, &OwnerProc, "MenuTestOwner"};
    return RegisterClassA(&wc) != FALSE;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "MenuTestOwner", "owner", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, 0, nullptr);
}

std::string MenuString(HMENU menu, UINT item, UINT flags, int size = 64) {
  // The filler makes bytes that were counted but not written show up as X. Resizing to the
  // returned length then drops the NUL and whatever follows it.
  std::string text(static_cast<std::size_t>(size), 'X');
  text.resize(static_cast<std::size_t>(GetMenuStringA(menu, item, text.data(), size, flags)));
  return text;
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    driver.Reset();
    // Connected before the window is created, and cut in TearDown only after the window is
    // destroyed, so messages from both moments find a valid log.
    t_ownerLog = &log;
    owner = MakeMenuOwner();
  }
  void TearDown() override {
    DestroyWindow(owner);
    t_ownerLog = nullptr;
    driver.Reset();
  }

  // 打开, a separator, 删除 (grayed) and the sub-menu 排序 {按名称, 按日期}.
  static HMENU MakeContextMenu() {
    // The sub-menu has to exist before it can be attached. From then on it belongs to the outer
    // menu, so callers destroy just the one returned.
    HMENU sort = CreatePopupMenu();
    AppendMenuA(sort, MF_STRING, kByName, "按名称");
    AppendMenuA(sort, MF_STRING, kByDate, "按日期");
    HMENU menu = CreatePopupMenu();
    // The tab separates the label from the shortcut text; & marks the letter to underline.
    AppendMenuA(menu, MF_STRING, kOpen, "打开(&O)\tCtrl+O");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, kDelete, "删除");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), "排序");
    return menu;
  }

  win::UiDriver& driver = win::UiDriver::Instance();
  OwnerLog log;
  HWND owner = nullptr;
};

TEST_F(MenuTest, ItemsBuiltInCodeAnswerTheirPlaceTextAndState) {
  HMENU menu = MakeContextMenu();
  // Fetched while the sub-menu is at position 3. The handle stays good when the insertions below
  // push it to position 5.
  HMENU sort = GetSubMenu(menu, 3);
  ASSERT_TRUE(IsMenu(sort));
  ASSERT_TRUE(InsertMenuA(menu, 0, MF_BYPOSITION, kRename, "重命名"));
  ASSERT_TRUE(InsertMenuA(menu, kDelete, MF_BYCOMMAND, kCopy, "复制"));
  ASSERT_TRUE(InsertMenuA(menu, kByDate, MF_BYCOMMAND, kBySize, "按大小"));  // found in the sub-menu

  ASSERT_EQ(GetMenuItemCount(menu), 6);
  // A separator answers id 0, a sub-menu kNoItem. The new items stand where they were asked: one
  // at the front, one before kDelete.
  const std::vector<UINT> ids = {kRename, kOpen, 0, kCopy, kDelete, kNoItem};
  for (int position = 0; position < 6; ++position) EXPECT_EQ(GetMenuItemID(menu, position), ids[position]) << position;
  EXPECT_EQ(GetMenuItemID(sort, 1), kBySize);
  EXPECT_EQ(GetMenuState(menu, kDelete, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_SEPARATOR);
  // For a sub-menu the state carries its number of items in the second byte: two at first and one
  // inserted make 3, so 0x10 | 0x300 = 0x310.
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION), MF_POPUP | (3u << 8));
  EXPECT_EQ(MenuString(menu, kOpen, MF_BYCOMMAND), "打开(&O)\tCtrl+O");
  // Four bytes hold three and the NUL. The first character takes two, and half of the second must
  // not be copied, so two bytes remain.
  EXPECT_EQ(MenuString(menu, kOpen, MF_BYCOMMAND, 4), "打") << "cut at a character boundary";
  // Without a buffer the answer is the full length: 4 bytes of Chinese, 4 for "(&O)", the tab and
  // 6 for "Ctrl+O".
  EXPECT_EQ(GetMenuStringA(menu, kOpen, nullptr, 0, MF_BYCOMMAND), 15);
  EXPECT_EQ(MenuString(menu, 5, MF_BYPOSITION), "排序");

  ASSERT_TRUE(ModifyMenuA(menu, kCopy, MF_BYCOMMAND | MF_CHECKED, kCopy, "复制全部"));
  EXPECT_EQ(MenuString(menu, kCopy, MF_BYCOMMAND), "复制全部");
  EXPECT_EQ(GetMenuState(menu, kCopy, MF_BYCOMMAND), MF_CHECKED);
  DestroyMenu(menu);
}

TEST_F(MenuTest, CheckAndEnableAnswerThePreviousState) {
  HMENU menu = MakeContextMenu();
  // The old state comes back, not the new one. The next call finds the same item by position and
  // so answers the mark set here.
  EXPECT_EQ(CheckMenuItem(menu, kOpen, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, kMissing, MF_CHECKED), kNoItem);
  EXPECT_EQ(EnableMenuItem(menu, kDelete, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, kOpen, MF_BYCOMMAND | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu, kOpen, MF_BYCOMMAND), MF_DISABLED);
  // The result type is signed here, so a missing item gives -1 where CheckMenuItem gives the
  // unsigned kNoItem.
  EXPECT_EQ(EnableMenuItem(menu, kMissing, MF_GRAYED), -1);

  // Radio marks by command reach into the sub-menu; by position they stay in the menu given.
  HMENU sort = GetSubMenu(menu, 3);
  ASSERT_TRUE(CheckMenuRadioItem(menu, kByName, kByDate, kByDate, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(sort, kByDate, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(sort, kByName, MF_BYCOMMAND), MF_UNCHECKED);
  // Moves the mark from the second item to the first: choosing one item of the range clears the
  // others in it.
  ASSERT_TRUE(CheckMenuRadioItem(sort, 0, 1, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(sort, kByName, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(sort, kByDate, MF_BYCOMMAND), MF_UNCHECKED);
  EXPECT_FALSE(CheckMenuRadioItem(sort, 0, 1, 2, MF_BYPOSITION)) << "the item checked must be in the range";
  DestroyMenu(menu);
}

TEST_F(MenuTest, SubMenusGoWithDeleteAndDestroyButNotWithRemove) {
  HMENU menu = MakeContextMenu();
  HMENU sort = GetSubMenu(menu, 3);
  // Only detaches the sub-menu: its handle lives on and belongs to the caller, who may attach it
  // again, as happens next, or has to destroy it.
  ASSERT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sort));
  ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), "排序"));
  ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sort));

  HMENU inner = CreatePopupMenu();
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "更多");
  // Goes down into attached sub-menus, so inner becomes invalid without a call of its own.
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(inner));
}

TEST_F(MenuTest, MenuItemInfoCarriesTextIdsAndImages) {
  HMENU menu = CreatePopupMenu();
  HBITMAP image = CreateBitmap(16, 16, 1, 32, nullptr);
  // An array and not a literal, because dwTypeData points to writable characters.
  char text[] = "属性(&R)";
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // The mask says which fields count; a field filled in without its bit would be ignored.
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_BITMAP | MIIM_DATA;
  info.dwTypeData = text;
  info.wID = 42987;
  info.hbmpItem = image;
  info.dwItemData = 77;
  // TRUE makes the second argument a position; with FALSE, as in the query below, it is an item's
  // id.
  ASSERT_TRUE(InsertMenuItemA(menu, 0, TRUE, &info));

  char small[5];
  MENUITEMINFOA read{};
  read.cbSize = sizeof read;
  read.fMask = MIIM_STRING | MIIM_ID | MIIM_BITMAP | MIIM_DATA;
  read.dwTypeData = small;
  // Goes in as the size of the buffer and comes back as the length copied. The text has 8 bytes; 5
  // leave room for 4 and the NUL, which is two whole characters.
  read.cch = sizeof small;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 42987, FALSE, &read));
  EXPECT_EQ(std::string(small), "属性");
  EXPECT_EQ(read.cch, 4u);
  EXPECT_EQ(read.wID, 42987u);
  EXPECT_EQ(read.hbmpItem, image);
  EXPECT_EQ(read.dwItemData, 77u);

  HBITMAP checkedImage = CreateBitmap(16, 16, 1, 32, nullptr);
  ASSERT_TRUE(SetMenuItemBitmaps(menu, 0, MF_BYPOSITION, nullptr, checkedImage));
  // Asks for the check mark images alone; the record is otherwise reused.
  read.fMask = MIIM_CHECKMARKS;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 0, TRUE, &read));
  EXPECT_EQ(read.hbmpChecked, checkedImage);
  EXPECT_EQ(read.hbmpUnchecked, nullptr);
  DestroyMenu(menu);
  // A menu does not own the bitmaps it shows, so the test deletes them, after the menu that refers
  // to them is gone.
  DeleteObject(image);
  DeleteObject(checkedImage);
}

TEST_F(MenuTest, BadHandlesPositionsAndPointersGetTheWindowsResults) {
  HMENU menu = MakeContextMenu();
  HMENU sort = GetSubMenu(menu, 3);
  HMENU gone = CreatePopupMenu();
  // Leaves a handle that was once valid, which the cases tell apart from null.
  DestroyMenu(gone);
  const struct {
    const char* name;
    // The wide type keeps two kinds of failure apart: a signed -1 stays -1, while kNoItem widens
    // to 4294967295. Handles are cast to it and compare as 0 when null.
    std::function<long long()> call;
    long long expected;
  } cases[] = {
      {"count of a destroyed menu", [&] { return GetMenuItemCount(gone); }, -1},
      {"count of null", [&] { return GetMenuItemCount(nullptr); }, -1},
      {"id past the end", [&] { return GetMenuItemID(menu, 4); }, kNoItem},
      {"id at a negative position", [&] { return GetMenuItemID(menu, -1); }, kNoItem},
      {"sub-menu past the end", [&] { return reinterpret_cast<long long>(GetSubMenu(menu, 9)); }, 0},
      {"sub-menu of a plain item", [&] { return reinterpret_cast<long long>(GetSubMenu(menu, 0)); }, 0},
      {"text of no item", [&] { return GetMenuStringA(menu, kMissing, nullptr, 0, MF_BYCOMMAND); }, 0},
      {"state of no item", [&] { return GetMenuState(menu, 7, MF_BYPOSITION); }, kNoItem},
      {"insert before no command", [&] { return InsertMenuA(menu, kMissing, MF_BYCOMMAND, 1, "x"); }, FALSE},
      {"append to a destroyed menu", [&] { return AppendMenuA(gone, MF_STRING, 1, "x"); }, FALSE},
      {"a menu inside itself", [&] { return AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "x"); }, FALSE},
      {"a menu inside its own sub-menu",
       [&] { return AppendMenuA(sort, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "x"); }, FALSE},
      {"a sub-menu that is no menu", [&] { return AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "x"); },
       FALSE},
      {"modify no item", [&] { return ModifyMenuA(menu, 9, MF_BYPOSITION, 1, "x"); }, FALSE},
      {"remove no item", [&] { return RemoveMenu(menu, kMissing, MF_BYCOMMAND); }, FALSE},
      {"item info into null", [&] { return GetMenuItemInfoA(menu, 0, TRUE, nullptr); }, FALSE},
      {"insert item info from null", [&] { return InsertMenuItemA(menu, 0, TRUE, nullptr); }, FALSE},
      {"destroy a destroyed menu", [&] { return DestroyMenu(gone); }, FALSE},
      {"track with no owner", [&] { return TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr); }, FALSE},
      {"track a destroyed menu", [&] { return TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, owner, nullptr); }, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
  // The cases share one menu, so a refused insertion or removal that still took effect would show
  // in this count.
  EXPECT_EQ(GetMenuItemCount(menu), 4) << "nothing was added by the refused calls";
  DestroyMenu(menu);
}

class MenuResourceTest : public MenuTest {
 protected:
  void TearDown() override {
    // Registrations are kept outside the fixture; without this step the numbers of one test could
    // be found by the next. The null module is included because its resources serve the others
    // too.
    for (HINSTANCE module : {kMessaging, kMail, HINSTANCE{}}) win::UnregisterResources(module);
    AfxSetResourceHandle(nullptr);
    MenuTest::TearDown();
  }

  // Stand for two modules without loading any: the value serves as the key under which resources
  // are registered and looked up.
  static inline const HINSTANCE kMessaging = reinterpret_cast<HINSTANCE>(0x1000);
  static inline const HINSTANCE kMail = reinterpret_cast<HINSTANCE>(0x2000);
};

TEST_F(MenuResourceTest, NumbersAreLookedUpInTheScopeOfTheModuleThatLoads) {
  // An entry gives text, id, flags and, for a pop-up, its own entries. Both modules use 3179 on
  // purpose, so a lookup that ignored the module would find the wrong menu.
  win::RegisterMenuResource(kMessaging, 3179, {{"聊天", 0, MF_POPUP, {{"发送(&S)", 32771}, {"", 0, MF_SEPARATOR}, {"关闭", 32772, MF_GRAYED}}}});
  win::RegisterMenuResource(kMail, 3179, {{"邮件", 0, MF_POPUP, {{"回复", 40001, MF_CHECKED}}}});
  win::RegisterMenuResource(nullptr, 3242, {{"ChatUsers", 0, MF_POPUP, {}}});

  const struct {
    const char* name;
    HINSTANCE module;
    UINT id;
    // The empty pop-up in the last case has no first item, so its expected command is kNoItem.
    UINT firstCommand;
    int subMenuItems;
  } cases[] = {
      {"the messaging module's 3179", kMessaging, 3179, 32771, 3},
      {"the mail module's 3179", kMail, 3179, 40001, 1},
      {"3242 of no module serves every module", kMail, 3242, kNoItem, 0},
  };
  for (const auto& c : cases) {
    HMENU bar = LoadMenuA(c.module, MAKEINTRESOURCE(static_cast<WORD>(c.id)));
    ASSERT_TRUE(IsMenu(bar)) << c.name;
    // A loaded menu is a bar; the commands are in the pop-up at position 0, which goes with the
    // bar when that is destroyed.
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_TRUE(IsMenu(popup)) << c.name;
    EXPECT_EQ(GetMenuItemCount(popup), c.subMenuItems) << c.name;
    EXPECT_EQ(GetMenuItemID(popup, 0), c.firstCommand) << c.name;
    DestroyMenu(bar);
  }
  HMENU bar = LoadMenuA(kMessaging, MAKEINTRESOURCE(3179));
  EXPECT_EQ(GetMenuState(GetSubMenu(bar, 0), 32772, MF_BYCOMMAND), MF_GRAYED);
  DestroyMenu(bar);
  EXPECT_TRUE(driver.Errors().empty());
}

TEST_F(MenuResourceTest, StringsAreLookedUpLikeMenusAndCutToTheBuffer) {
  win::RegisterStringResource(kMessaging, 32774, "刷新");
  win::RegisterStringResource(nullptr, 32777, "邀请用户加入");
  // Starts non-empty, so that an untouched buffer could not pass for a result.
  char text[16] = "x";
  EXPECT_EQ(LoadStringA(kMessaging, 32774, text, sizeof text), 4);
  EXPECT_STREQ(text, "刷新");
  EXPECT_EQ(LoadStringA(kMail, 32777, text, sizeof text), 12) << "the null module's serves every module";
  // 32774 is registered for the messaging module alone. The failed load also empties the buffer,
  // which still held the previous string.
  EXPECT_EQ(LoadStringA(kMail, 32774, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  // Five bytes take two characters of two bytes and the NUL, out of the string's 12 bytes.
  EXPECT_EQ(LoadStringA(nullptr, 32777, text, 5), 4) << "cut to the buffer with its NUL";
  win::UnregisterResources(kMessaging);
  EXPECT_EQ(LoadStringA(kMessaging, 32774, text, sizeof text), 0);
}

TEST_F(MenuResourceTest, AnUnregisteredNumberFailsWithAnErrorNamingIt) {
  win::RegisterMenuResource(kMessaging, 3065, {{"状态", 0, MF_POPUP, {}}});
  EXPECT_EQ(LoadMenuA(kMail, MAKEINTRESOURCE(3065)), nullptr) << "registered for another module only";
  CMenu menu;
  EXPECT_FALSE(menu.LoadMenu(3057));
  const auto errors = driver.Errors();
  // One error per failed load and in the order of the calls, whether the load went through
  // LoadMenuA or through CMenu.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("menu resource 3065"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("menu resource 3057"), std::string::npos) << errors[1];
}

TEST_F(MenuResourceTest, CMenuLoadsFromTheResourceModuleAndOwnsItsMenu) {
  win::RegisterMenuResource(kMail, 136, {{"列表", 0, MF_POPUP, {{"刷新", 10012}, {"导出", 10013}}}});
  // CMenu::LoadMenu takes no module; it looks in the resource module set here. TearDown sets it
  // back to null.
  AfxSetResourceHandle(kMail);
  // Kept outside the block, so the handle can still be tested once the CMenu that owned it is
  // gone.
  HMENU loaded = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(136));
    loaded = menu.m_hMenu;
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, CMenu::FromHandle(popup->m_hMenu)) << "one temporary object per menu and thread";
    // The remaining entry moves to position 0, where its text is read next.
    ASSERT_TRUE(popup->RemoveMenu(10012, MF_BYCOMMAND));
    CString text;
    EXPECT_EQ(popup->GetMenuString(0, text, MF_BYPOSITION), 4);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "导出");
    // The choice has to be queued before tracking starts, because the tracking call takes it and
    // returns without waiting for input.
    driver.ExpectMenu(win::ui::MenuItem("导出"));
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 5, 5, CWnd::FromHandle(owner)));
    win::PumpMessages();
    EXPECT_EQ(log.commands, std::vector<UINT>{10013});
  }
  EXPECT_FALSE(IsMenu(loaded)) << "the owning object destroyed its menu";

  CMenu kept;
  ASSERT_TRUE(kept.CreatePopupMenu());
  // Detach gives up ownership: kept's destructor no longer destroys the menu, so the test has to.
  HMENU detached = kept.Detach();
  EXPECT_TRUE(IsMenu(detached));
  DestroyMenu(detached);
}

// Tracking through the driver.

TEST_F(MenuTest, TrackingTakesTheScriptedChoiceAndReturnsOrPostsIt) {
  const struct {
    const char* name;
    std::vector<win::MenuChoice> script;
    UINT flags;
    // With TPM_RETURNCMD this is the chosen id, or 0 when nothing was chosen. Without it the call
    // answers TRUE even when no command follows.
    BOOL returned;
    std::vector<UINT> posted;
  } cases[] = {
      {"by id, returned", {win::ui::MenuCommand(kOpen)}, TPM_RETURNCMD, static_cast<BOOL>(kOpen), {}},
      {"by id, posted to the owner", {win::ui::MenuCommand(kOpen)}, TPM_RIGHTBUTTON, TRUE, {kOpen}},
      {"by the text shown", {win::ui::MenuItem("打开(O)")}, TPM_RETURNCMD, static_cast<BOOL>(kOpen), {}},
      {"by the text as given", {win::ui::MenuItem("打开(&O)\tCtrl+O")}, TPM_BOTTOMALIGN, TRUE, {kOpen}},
      {"in a sub-menu", {win::ui::MenuItem("按日期")}, TPM_RETURNCMD, static_cast<BOOL>(kByDate), {}},
      {"no notification asked", {win::ui::MenuCommand(kOpen)}, TPM_NONOTIFY, TRUE, {}},
      {"dismissed", {win::ui::MenuDismissed()}, TPM_RETURNCMD, 0, {}},
      {"unscripted, returned", {}, TPM_RETURNCMD, 0, {}},
      {"unscripted, posted", {}, 0, TRUE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's record, so that exactly one menu is expected below.
    driver.Reset();
    log.commands.clear();
    for (const auto& choice : c.script) driver.ExpectMenu(choice);
    HMENU menu = MakeContextMenu();
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 10, 10, 0, owner, nullptr), c.returned);
    // Has to be checked before the messages are pumped, since only then can a sent command be told
    // from a posted one.
    EXPECT_TRUE(log.commands.empty()) << "WM_COMMAND is posted, not sent";
    win::PumpMessages();
    EXPECT_EQ(log.commands, c.posted);
    const auto menus = driver.Records(win::UiKind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    // An unscripted menu is recorded too, marked as such; it counts as dismissed and not as an
    // error.
    EXPECT_EQ(menus[0].scripted, !c.script.empty());
    EXPECT_TRUE(driver.Finish().empty());
    DestroyMenu(menu);
  }
}

TEST_F(MenuTest, TheOwnerPreparesEachMenuOpenedAndTheRecordShowsItsItems) {
  HMENU menu = MakeContextMenu();
  HMENU sort = GetSubMenu(menu, 3);
  // Changes the menus at the moment they open. The record read later shows these marks, so it must
  // have been taken after the owner was told.
  log.onInitMenuPopup = [&](HMENU opened) {
    if (opened == menu) CheckMenuItem(menu, kOpen, MF_CHECKED);
    if (opened == sort) CheckMenuRadioItem(sort, kByName, kByDate, kByName, MF_BYCOMMAND);
  };
  // The item lies in the sub-menu, so both menus open, the outer one first, and the owner hears of
  // each.
  driver.ExpectMenu(win::ui::MenuCommand(kByDate));
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, owner, nullptr), static_cast<BOOL>(kByDate));
  EXPECT_EQ(log.initialised, (std::vector<HMENU>{menu, sort}));

  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 1u);
  const win::UiRecord& shown = records[0];
  EXPECT_TRUE(shown.ended);
  EXPECT_EQ(shown.answer, static_cast<INT_PTR>(kByDate));
  EXPECT_EQ(shown.answerText, "按日期");
  ASSERT_EQ(shown.items.size(), 4u);
  EXPECT_EQ(shown.items[0].text, "打开(&O)\tCtrl+O");
  EXPECT_EQ(shown.items[0].id, kOpen);
  EXPECT_TRUE(shown.items[0].checked);
  EXPECT_TRUE(shown.items[1].separator);
  EXPECT_TRUE(shown.items[2].grayed);
  EXPECT_TRUE(shown.items[3].popup);
  ASSERT_EQ(shown.items[3].items.size(), 2u);
  EXPECT_TRUE(shown.items[3].items[0].checked && shown.items[3].items[0].radio);
  EXPECT_EQ(shown.items[3].items[1].text, "按日期");
  DestroyMenu(menu);
}

TEST_F(MenuTest, AChoiceAUserCouldNotMakeIsAnError) {
  const struct {
    const char* name;
    win::MenuChoice choice;
    // Compared as a part of the message, so its other wording may change without breaking the
    // test.
    const char* error;
  } cases[] = {
      {"a grayed item", win::ui::MenuCommand(kDelete), "item 102 is grayed"},
      {"an id not in the menu", win::ui::MenuCommand(kMissing), "no item 999"},
      {"a text not in the menu", win::ui::MenuItem("粘贴"), "no item \"粘贴\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    driver.ExpectMenu(c.choice);
    HMENU menu = MakeContextMenu();
    // A choice that cannot be made counts as none: the call answers 0 and the reason goes to the
    // driver's errors.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    const auto errors = driver.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The driver's errors are UTF-8 while the literals here are GBK, so the expected text is
    // converted first. The plain ASCII cases come through unchanged.
    EXPECT_NE(errors[0].find(win::GbkToUtf8(c.error)), std::string::npos) << errors[0];
    DestroyMenu(menu);
  }
}

TEST_F(MenuTest, CMenuTracksForItsWindow) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, kOpen, "打开"));
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, kDelete, "删除"));
  // Answers the former state, MF_ENABLED, which is 0.
  EXPECT_EQ(menu.EnableMenuItem(kDelete, MF_GRAYED), MF_ENABLED);
  driver.ExpectMenu(win::ui::MenuCommand(kOpen));
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 5, 5, CWnd::FromHandle(owner)));
  win::PumpMessages();
  // No TPM_RETURNCMD was given, so the id arrives at the window as a posted command. The CMenu
  // destroys its menu when the test ends.
  EXPECT_EQ(log.commands, std::vector<UINT>{kOpen});
}

// The picture of a pop-up menu, pixel by pixel where the layout is fixed.
TEST_F(MenuTest, PaintsRowsMarksSeparatorsArrowsAndImages) {
  HMENU sub = CreatePopupMenu();
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 1, "甲");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 2, "乙");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "丙");
  AppendMenuA(menu, MF_STRING, 3, "丁");
  HBITMAP red = win::CreateBitmapFromPicture(win::Picture(16, 16, RGB(255, 0, 0)));
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // Names the image alone, so the item keeps its text and id.
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = red;
  ASSERT_TRUE(SetMenuItemInfoA(menu, 3, FALSE, &info));

  const auto picture = win::PaintMenu(menu);
  ASSERT_TRUE(picture);
  // Border 1, gutter 24, gap 4, the narrowest text column 60, arrow column 20; rows of 20, a separator of 8.
  ASSERT_EQ(picture->Width(), 110);
  // Four rows of 20, the separator's 8 and two border lines make 90; across, 1 + 24 + 4 + 60 + 20
  // + 1 = 110. The rows start at y 1, 29, 49 and 69, with the separator from 21 to 28, and the
  // points below follow from that.
  ASSERT_EQ(picture->Height(), 90);
  const COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF background = GetSysColor(COLOR_MENU);
  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  const struct {
    const char* name;
    int x;
    int y;
    COLORREF colour;
  } pixels[] = {
      {"frame, top left", 0, 0, frame},
      {"frame, bottom right", 109, 89, frame},
      {"gutter of the checked row, off the mark", 4, 4, background},
      {"check mark, its bottom", 12, 13, text},
      {"check mark, its top right", 18, 7, text},
      {"separator line", 50, 25, frame},
      {"beside the separator line", 50, 23, background},
      {"sub-menu arrow, its base", 97, 56, text},
      {"sub-menu arrow, its point", 100, 59, text},
      {"above the arrow's point", 100, 58, background},
      {"item image", 13, 79, RGB(255, 0, 0)},
  };
  for (const auto& p : pixels) EXPECT_EQ(picture->Pixel(p.x, p.y), p.colour) << p.name;

  // Text is drawn smoothed, so rows are told apart by their ink: the grayed row's is never darker than the gray
  // text colour, a plain row's is black at the core of its strokes.
  auto countRowPixels = [&](int top, auto predicate) {
    int count = 0;
    // Covers one row's height. Starting at x = 30 leaves out the gutter with its check marks and
    // images, so only text is counted.
    for (int y = top; y < top + 20; ++y)
      for (int x = 30; x < 90; ++x) count += predicate(picture->Pixel(x, y));
    return count;
  };
  auto inked = [&](COLORREF pixel) { return pixel != background; };
  // Dark means that red, green and blue are each below 96, which leaves out the pale edges of
  // smoothed strokes.
  auto dark = [](COLORREF pixel) { return GetRValue(pixel) < 96 && GetGValue(pixel) < 96 && GetBValue(pixel) < 96; };
  // Needed beside the next check: a grayed row that was not drawn at all would have no dark pixels
  // either.
  EXPECT_GT(countRowPixels(29, inked), 10);
  EXPECT_EQ(countRowPixels(29, dark), 0);
  EXPECT_GT(countRowPixels(1, dark), 10);
  // Takes the attached sub-menu with it; the bitmap remains the test's to delete.
  DestroyMenu(menu);
  DeleteObject(red);
}

}  // namespace
