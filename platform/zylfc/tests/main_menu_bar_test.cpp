// The main frame's menu bar: its layout with the workbench's application menus, the studio view's builders,
// where chosen commands and pressed keys go, and the menu item pictures of CMenuXP.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "win/gdi.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylMainMenuBar.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

// Tests in which a scripted driver stands in for the user and a stub studio view records what the
// host asks of it. Building the bar calls the stub's menu builders; a chosen command then goes to
// the stub's processor, its hot-key mode or the host itself, and a pressed key is offered to the
// stub before it is dispatched. The bar, the registrations and the driver are shared by the whole
// process, so the fixture resets the driver before each test and releases the other two after it.
// The CMenuXP tests work on a small nested menu and check both the recorded picture of an item and
// the painted pixels.
constexpr UINT kQuoteCommand = 52771;
constexpr UINT kTradeCommand = 52800;
// The low word of a WM_COMMAND's wParam ends at 0xFFFF, and 0x400001 would be cut to 1 there, so
// this id shows whether the whole number arrives.
constexpr UINT kModuleCommand = 0x400001;  // a module's item: more than a WM_COMMAND carries
// The stub's mode is the distance from this first id: enhanced is 0, traditional is 1.
constexpr UINT kEnhancedMode = zylfc::kHotKeyModeCommandFirst;
constexpr UINT kTraditionalMode = zylfc::kHotKeyModeCommandLast;

// A studio view that fills "系统" (with pictures) and the view menu, and records what the host asks of it.
class MenuStudioView : public CZylAppStudioView {
  // AddHostView is given the run-time class and not an object, so the class must be creatable by
  // name of its type with no arguments.
  DECLARE_DYNCREATE(MenuStudioView)

 public:
  int BuildMainMenu(CMenu* menu, CString caption) override {
    // Recorded before the caption is looked at, so the list also holds the menus this builder
    // declines.
    built.emplace_back(caption.GetString());
    if (caption != "系统") return 0;
    while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
    // The menu has been emptied first, so the host's own items do not stay among the workbench's.
    menu->AppendMenu(MF_STRING, kQuoteCommand, "动态行情\tF2");
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, kTradeCommand, "交易和转账\tF8");
    // Chosen before the menu has a tool bar: the number waits, and the later SetXPToolBar must
    // leave it alone.
    CMenuXP::SetMenuItemImage(menu, kTradeCommand, 7);
    // A bar without a window or a picture strip, gone when this method returns. The menu's
    // descriptions are read after that, so they must not depend on the bar still being there.
    CZylToolBar common("常用功能", {kQuoteCommand}, 16, 16, nullptr);
    CMenuXP::SetXPToolBar(menu, &common);
    return 1;
  }
  int BuildMainMenuEx(CMenu*, CString caption) override {
    builtEx.emplace_back(caption.GetString());
    return 0;
  }
  // Takes the frame-colour and frame-display menus, leaves the tool-bar menu, and adds the hot-key modes.
  int BuildViewMenu(CMenu* viewMenu, CMenu* colour, CMenu* display, CMenu*, int) override {
    viewMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(colour->GetSafeHmenu()), "框架颜色风格");
    viewMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(display->GetSafeHmenu()), "框架显示控制");
    // The view menu is built anew each time it is shown, and a CMenu holds one handle, so the old
    // popup goes before a new one is created. It is a member because a local CMenu would destroy
    // the popup on return, before the menu is shown.
    hotKeyModes.DestroyMenu();
    hotKeyModes.CreatePopupMenu();
    hotKeyModes.AppendMenu(MF_STRING, kTraditionalMode, "传统模式");
    hotKeyModes.AppendMenu(MF_STRING, kEnhancedMode, "Zylmar增强模式");
    // The range goes by command id, not by position, since the traditional item stands first but
    // has the higher id. With mode 1 the mark goes to 9660 + 1 = 9661, the traditional item.
    hotKeyModes.CheckMenuRadioItem(kEnhancedMode, kTraditionalMode, kEnhancedMode + mode, MF_BYCOMMAND);
    viewMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(hotKeyModes.GetSafeHmenu()), "热键操作模式");
    return 0;
  }
  int OnModifyFrameMenu(CMenu* bar, int, int, int, int, int) override {
    modifiedBars.push_back(bar->GetSafeHmenu());
    return 0;
  }
  // The traditional command 9661 less 9660 gives mode 1, which the next BuildViewMenu turns back
  // into the radio mark.
  void OnHotKeyModeCommand(UINT command) override { mode = static_cast<int>(command - kEnhancedMode); }
  // Takes F5 and '/'.
  int OnTraditionalHotKey(UINT key, UINT isCharacter, UINT modifiers) override {
    // Every offer is recorded, taken or not, so a test can tell a key that was never offered from
    // one that was declined.
    keys.emplace_back(key, isCharacter, modifiers);
    // isCharacter must be part of the test because key codes and characters overlap: VK_F5 is
    // 0x74, which is also the character 't', and '/' is 0x2F, which is also VK_HELP.
    return (!isCharacter && key == VK_F5) || (isCharacter && key == '/');
  }
  LRESULT OnZylProcessor(UINT code, LPARAM) override {
    commands.push_back(code);
    return 1;
  }

  std::vector<std::string> built;
  std::vector<std::string> builtEx;
  std::vector<HMENU> modifiedBars;
  std::vector<std::tuple<UINT, UINT, UINT>> keys;
  std::vector<UINT> commands;
  CMenu hotKeyModes;
  int mode = 0;
};
IMPLEMENT_DYNCREATE(MenuStudioView, CZylAppStudioView)

class MainMenuBarTest : public zyltest::ClientHomeRootTest {
 protected:
  MainMenuBarTest() : ClientHomeRootTest("zylfc_main_menu_bar") {}

  void SetUp() override {
    // A fatal failure in the base SetUp only leaves that function; the wrapper makes this one stop
    // too.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    win::UiDriver::Instance().Reset();
  }
  void TearDown() override {
    // The bar goes before the registrations, as its menus were filled by a registered view.
    zylfc::ReleaseMainMenuBar();
    zylfc::ReleaseHostRegistrations();
    // Anything the driver still reports at the end fails the test, even if its own checks passed.
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    ClientHomeRootTest::TearDown();
  }

  MenuStudioView& MakeStudioView() {
    // The host creates the view from its run-time class and hands back a plain CWnd, hence the
    // cast to reach the recorded fields.
    CWnd* view = zylfc::AddHostView(zylfc::kStudioViewId, zylfc::kStudioViewName, RUNTIME_CLASS(MenuStudioView), "test");
    return *dynamic_cast<MenuStudioView*>(view);
  }
  // Builds the bar and chooses command from the menu of caption.
  UINT Choose(std::string_view caption, UINT command) {
    // The answer is queued before the menu is shown, because ShowMainMenu returns only once a
    // choice has been made. BuildMainMenuBar must have run already.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(command));
    return zylfc::ShowMainMenu(caption);
  }
};

// Registered out of order on purpose. Positions 1, 2 and 3 come out ascending between the system
// and view menus, while -2 lands between the view and help menus.
TEST_F(MainMenuBarTest, TheWorkbenchMenusGoAmongTheHostsOwnAndEachIsFilledByTheStudioView) {
  MenuStudioView& studio = MakeStudioView();
  studio.RegistAppMenu("交流", 3);
  studio.RegistAppMenu("报价", 1);
  studio.RegistAppMenu("工具", -2);
  studio.RegistAppMenu("走势", 2);
  ASSERT_TRUE(zylfc::BuildMainMenuBar());

  EXPECT_EQ(zylfc::MainMenuCaptions(),
            (std::vector<std::string>{"系统", "报价", "走势", "交流", "视图", "工具", "帮助"}));
  // The view menu is missing here because it is filled through BuildViewMenu.
  EXPECT_EQ(studio.built, (std::vector<std::string>{"系统", "报价", "走势", "交流", "工具", "帮助"}));
  // BuildMainMenuEx is the second try, where BuildMainMenu took nothing.
  EXPECT_EQ(studio.builtEx, (std::vector<std::string>{"报价", "走势", "交流", "工具", "帮助"}));
  EXPECT_EQ(studio.modifiedBars, std::vector<HMENU>{zylfc::MainMenuBar()});
  // Neither picture is "drawn", since the bar had no strip to draw from. The item with its own
  // choice keeps number 7; the other takes the button of its id.
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu("系统")),
            "\"动态行情\\tF2\" 52771 button 52771\n"
            "----\n"
            "\"交易和转账\\tF8\" 52800 toolbar image 7\n");
  // Both builders returned 0 for this menu, so the host's own item stays.
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu("帮助")), "\"关于ZylQor\" 57664\n");
}

TEST_F(MainMenuBarTest, TheViewMenuHoldsTheHostsFrameMenusAndIsNotDoubledWhenShownAgain) {
  MakeStudioView();
  ASSERT_TRUE(zylfc::BuildMainMenuBar());
  // The tool-bar menu does not appear, because the stub never appends it.
  const std::string expected =
      "\"框架颜色风格\" popup\n"
      "  \"经典蓝\" 59456 radio\n"
      "  \"银灰\" 59457\n"
      "  \"墨绿\" 59458\n"
      "\"框架显示控制\" popup\n"
      "  \"任务状态栏\" 59472 checked\n"
      "  \"工具栏文字\" 59473 checked\n"
      "\"热键操作模式\" popup\n"
      "  \"传统模式\" 9661\n"
      "  \"Zylmar增强模式\" 9660 radio\n";
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu(zylfc::kViewMenuCaption)), expected);

  win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
  EXPECT_EQ(zylfc::ShowMainMenu(zylfc::kViewMenuCaption), 0u);
  // Showing the menu fills it again, so the same text proves that the second filling replaced the
  // first.
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu(zylfc::kViewMenuCaption)), expected);
  EXPECT_EQ(zylfc::ShowMainMenu("交易"), 0u) << "a caption the bar lacks shows nothing";
}

TEST_F(MainMenuBarTest, ChosenCommandsGoWhereTheyBelong) {
  struct Case {
    const char* name;
    UINT command;
    std::vector<UINT> processorCommands;  // what reached the studio view's OnZylProcessor
    int mode;                             // the studio view's hot-key mode afterwards
  };
  // The last two cases leave the processor's list empty although RouteMainMenuCommand returns
  // true: the command was handled without reaching the studio view.
  const Case cases[] = {
      {"a workbench command as a WM_COMMAND", kQuoteCommand, {kQuoteCommand}, 0},
      {"a module's command whole", kModuleCommand, {kModuleCommand}, 0},
      {"the traditional hot-key mode", kTraditionalMode, {}, 1},
      {"a frame colour is the host's", zylfc::kFrameColourCommandFirst + 2, {}, 0},
      {"exit is the main frame's", zylfc::kHostExitCommand, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view for each case, so that commands starts empty and mode starts at 0.
    MenuStudioView& studio = MakeStudioView();
    ASSERT_TRUE(zylfc::BuildMainMenuBar());
    EXPECT_TRUE(zylfc::RouteMainMenuCommand(c.command));
    EXPECT_EQ(studio.commands, c.processorCommands);
    EXPECT_EQ(studio.mode, c.mode);
    zylfc::ReleaseMainMenuBar();
    zylfc::ReleaseHostRegistrations();
  }
}

TEST_F(MainMenuBarTest, AChoiceInTheViewMenuMovesTheMarksShownNextTime) {
  MenuStudioView& studio = MakeStudioView();
  ASSERT_TRUE(zylfc::BuildMainMenuBar());
  // ShowMainMenu routes the choice itself: mode becomes 1 without a call to RouteMainMenuCommand.
  EXPECT_EQ(Choose(zylfc::kViewMenuCaption, kTraditionalMode), kTraditionalMode);
  EXPECT_EQ(Choose(zylfc::kViewMenuCaption, zylfc::kFrameColourCommandFirst + 1), zylfc::kFrameColourCommandFirst + 1);
  EXPECT_EQ(Choose(zylfc::kViewMenuCaption, zylfc::kFrameDisplayCommandFirst), zylfc::kFrameDisplayCommandFirst);
  EXPECT_EQ(studio.mode, 1);

  win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
  zylfc::ShowMainMenu(zylfc::kViewMenuCaption);
  const std::vector<win::UiRecord> shown = win::UiDriver::Instance().Records(win::UiKind::Menu);
  // Three choices and one dismissal make four menus; the last one was built after all the choices.
  ASSERT_EQ(shown.size(), 4u);
  const auto& view = shown.back().items;
  ASSERT_EQ(view.size(), 3u);
  EXPECT_TRUE(view[0].items[1].radio && view[0].items[1].checked) << "银灰";
  EXPECT_FALSE(view[0].items[0].checked);
  EXPECT_FALSE(view[1].items[0].checked) << "任务状态栏 turned off";
  EXPECT_TRUE(view[2].items[0].radio && view[2].items[0].checked) << "传统模式";
  // Hot-key mode, frame colour and frame display are all settled without OnZylProcessor.
  EXPECT_TRUE(studio.commands.empty());
}

// A window of the main frame as the frame treats its keys: offered to the studio view first.
class FrameChild : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* message) override {
    // TRUE ends the handling of the message, so a key the studio view takes never reaches
    // WindowProc below.
    return zylfc::OfferKeyToStudioView(*message) ? TRUE : CWnd::PreTranslateMessage(message);
  }
  std::vector<UINT> dispatchedKeys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A key pressed with Alt arrives as WM_SYSKEYDOWN, so both messages are needed to see Alt+Q.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) dispatchedKeys.push_back(static_cast<UINT>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(MainMenuBarTest, KeysGoToTheTraditionalHotKeysFirstAndATakenKeyIsNotDispatched) {
  MenuStudioView& studio = MakeStudioView();
  FrameChild child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "chart", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100},
                             CZylDataChannelCtrl::GetZylMainWnd(), 1));
  ASSERT_TRUE(win::PressKey(child.m_hWnd, VK_F5));
  ASSERT_TRUE(win::PressKey(child.m_hWnd, VK_F4, win::kShift));
  ASSERT_TRUE(win::PressKey(child.m_hWnd, 'Q', win::kAlt));
  ASSERT_TRUE(win::TypeText(child.m_hWnd, "/"));

  const auto offered = [&](UINT key, UINT isCharacter, UINT modifiers) {
    // A search rather than a comparison of the whole list, so other offers made along the way do
    // not matter.
    return std::ranges::find(studio.keys, std::make_tuple(key, isCharacter, modifiers)) != studio.keys.end();
  };
  EXPECT_TRUE(offered(VK_F5, 0, 0));
  EXPECT_TRUE(offered(VK_F4, 0, kZylAccelShift));
  EXPECT_TRUE(offered('Q', 0, kZylAccelAlt));
  EXPECT_TRUE(offered('/', 1, 0));
  EXPECT_EQ(std::ranges::count(child.dispatchedKeys, VK_F5), 0) << "taken";
  // The stub declined this key, so it was both offered and dispatched, exactly once.
  EXPECT_EQ(std::ranges::count(child.dispatchedKeys, VK_F4), 1);
  EXPECT_EQ(std::ranges::count(child.dispatchedKeys, 'Q'), 1);
  child.DestroyWindow();
}

TEST_F(MainMenuBarTest, WithoutAStudioViewTheBarHasTheHostsMenusAndTakesNoWorkbenchCommandOrKey) {
  ASSERT_TRUE(zylfc::BuildMainMenuBar());
  EXPECT_EQ(zylfc::MainMenuCaptions(), (std::vector<std::string>{"系统", "视图", "帮助"}));
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu("系统")), "\"退出\" 9134\n");
  // The frame menus get into the view menu only through BuildViewMenu, so without a studio view it
  // stays empty.
  EXPECT_EQ(zylfc::DescribeMenu(zylfc::MainMenu(zylfc::kViewMenuCaption)), "");
  EXPECT_FALSE(zylfc::RouteMainMenuCommand(kQuoteCommand));
  EXPECT_FALSE(zylfc::OfferKeyToStudioView(MSG{nullptr, WM_KEYDOWN, VK_F5, 0, 0, {}}));
  EXPECT_EQ(zylfc::DescribeMenu(nullptr), "");
}

// ---- CMenuXP ---------------------------------------------------------------------------------------------

// Three 16 x 16 pictures: red, green, blue.
HIMAGELIST ColourStrip() {
  HIMAGELIST strip = ImageList_Create(16, 16, ILC_COLOR24, 3, 0);
  for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, 16, 16};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    // The bitmap has been deselected by now, as a bitmap still selected in a device context cannot
    // be added. The list keeps a copy, so the original can be deleted. Order gives the index: red
    // 0, green 1, blue 2.
    ImageList_Add(strip, bitmap, nullptr);
    ::DeleteObject(bitmap);
  }
  return strip;
}

// A menu with item 101, a sub-menu "more" with item 102, and item 104.
class MenuXPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 101, "new");
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 102, "delete");
    // Detach hands the sub-menu to its parent, which destroys it along with itself; otherwise both
    // CMenu objects would destroy the same handle. It sits at position 1, where the tests look for
    // it.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "more");
    menu.AppendMenu(MF_STRING, 104, "modify");
    images.Attach(ColourStrip());
  }
  void TearDown() override { zylfc::ReleaseMenuImages(); }

  static HBITMAP ItemBitmap(HMENU holder, UINT id) {
    // Zeroed, so an item that is not found gives a null bitmap.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    ::GetMenuItemInfoA(holder, id, FALSE, &info);
    return info.hbmpItem;
  }

  CMenu menu;
  CMenu sub;
  CImageList images;
};

TEST_F(MenuXPTest, AnImageListGivesTheItemsOfTheThreeIdsTheirPicturesWhichTheMenusPictureShows) {
  // The place in the array is the picture's index: 101 gets picture 0 and 102 picture 1. No item
  // has id 999, and the call succeeds all the same.
  const UINT ids[3] = {101, 102, 999};
  ASSERT_TRUE(CMenuXP::SetXPImageList(&menu, &images, ids));
  HMENU more = menu.GetSubMenu(1)->GetSafeHmenu();
  ASSERT_TRUE(zylfc::MenuItemImageOf(more, 102));
  EXPECT_EQ(zylfc::DescribeMenuItemImage(*zylfc::MenuItemImageOf(more, 102)), "image 1 drawn");
  EXPECT_FALSE(zylfc::MenuItemImageOf(menu, 102)) << "kept with the menu that holds the item";
  EXPECT_FALSE(zylfc::MenuItemImageOf(menu, 999));
  ASSERT_NE(ItemBitmap(menu, 101), nullptr);

  const std::optional<win::Picture> picture = win::PaintMenu(menu);
  ASSERT_TRUE(picture);
  // The middle of the gutter in the first row, where item 101 shows picture 0, red.
  EXPECT_EQ(picture->Pixel(win::kMenuGutterWidth / 2, win::kMenuBorder + win::kMenuRowHeight / 2), RGB(255, 0, 0));
}

TEST_F(MenuXPTest, TheToolBarDrawsItsButtonsPicturesAndTheStripPicturesTheItemsChose) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, RECT{0, 0, 200, 40}, nullptr, 0));
  CZylToolBar bar("常用功能", {101, 102}, 16, 16, &host);
  ASSERT_TRUE(bar.Create(&host, ColourStrip()));
  // The item is named through the outer menu, yet the choice is found under the sub-menu that
  // holds it.
  ASSERT_TRUE(CMenuXP::SetMenuItemImage(&menu, 102, 2));
  HMENU more = menu.GetSubMenu(1)->GetSafeHmenu();
  EXPECT_EQ(zylfc::DescribeMenuItemImage(*zylfc::MenuItemImageOf(more, 102)), "toolbar image 2")
      << "waits for the menu's tool bar";
  ASSERT_TRUE(CMenuXP::SetXPToolBar(&menu, &bar));

  EXPECT_EQ(zylfc::DescribeMenuItemImage(*zylfc::MenuItemImageOf(menu, 101)), "button 101 drawn");
  EXPECT_EQ(zylfc::DescribeMenuItemImage(*zylfc::MenuItemImageOf(more, 102)), "toolbar image 2 drawn")
      << "the item's own choice stays";
  EXPECT_FALSE(zylfc::MenuItemImageOf(menu, 104)) << "no button of that id";
  const std::optional<win::Picture> picture = win::PaintMenu(more);
  ASSERT_TRUE(picture);
  // Blue is strip picture 2, the item's own choice; the button of 102 is the second one and would
  // have given green.
  EXPECT_EQ(picture->Pixel(win::kMenuGutterWidth / 2, win::kMenuBorder + win::kMenuRowHeight / 2), RGB(0, 0, 255));

  // The menu emptied and filled again, as the workbench does at every build: the new item gets its picture.
  menu.DeleteMenu(0, MF_BYPOSITION);
  menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 101, "new");
  // The picture went with the deleted item; the same id on a new item does not bring it back until
  // SetXPToolBar runs again.
  EXPECT_FALSE(zylfc::MenuItemImageOf(menu, 101));
  ASSERT_TRUE(CMenuXP::SetXPToolBar(&menu, &bar));
  EXPECT_EQ(zylfc::DescribeMenuItemImage(*zylfc::MenuItemImageOf(menu, 101)), "button 101 drawn");
  EXPECT_NE(ItemBitmap(menu, 101), nullptr);
  bar.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(MenuXPTest, RefusedArguments) {
  CZylToolBar bar("常用功能", {101}, 16, 16, nullptr);
  const UINT ids[3] = {101, 102, 104};
  EXPECT_FALSE(CMenuXP::SetMenuItemImage(&menu, 555, 1)) << "no such item";
  EXPECT_FALSE(CMenuXP::SetMenuItemImage(&menu, 101, -1));
  EXPECT_FALSE(CMenuXP::SetMenuItemImage(nullptr, 101, 1));
  EXPECT_FALSE(CMenuXP::SetXPToolBar(nullptr, &bar));
  EXPECT_FALSE(CMenuXP::SetXPToolBar(&menu, nullptr));
  EXPECT_FALSE(CMenuXP::SetXPImageList(&menu, nullptr, ids));
  EXPECT_FALSE(CMenuXP::SetXPImageList(&menu, &images, nullptr));
  // None of the refused calls left a picture behind, even those that named an existing item.
  EXPECT_FALSE(zylfc::MenuItemImageOf(menu, 101));
}

TEST_F(MenuXPTest, ThePicturesOfAMenuThatIsGoneAreForgotten) {
  const UINT ids[3] = {101, 0, 0};
  ASSERT_TRUE(CMenuXP::SetXPImageList(&menu, &images, ids));
  // Saved first, since DestroyMenu clears the handle in the CMenu. Windows may give the same
  // handle value to a later menu, which must not inherit these pictures.
  HMENU gone = menu.GetSafeHmenu();
  menu.DestroyMenu();
  EXPECT_FALSE(zylfc::MenuItemImageOf(gone, 101));
}

}  // namespace
