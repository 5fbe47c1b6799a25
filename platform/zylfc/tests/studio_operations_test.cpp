// The studio view's operations on the host's menu bar, file types and views (recorded and kept by the host),
// the language menu, view aliases, the studio box's saved-set names and the tool bar's button icons.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_studio_test_support.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioBox.h"
#include "zylfclng/ZylFCLng.h"

using apptest::StudioViewTest;
using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

namespace {

// Stands for no loaded module; it is only the key under which ButtonIconTest registers its
// resources and removes them again.
const HINSTANCE kOperationsModule = reinterpret_cast<HINSTANCE>(0x7E51);

std::vector<std::string> RecordedNames() {
  std::vector<std::string> names;
  for (const zylfc::HostCall& call : zylfc::RecordedHostCalls()) names.push_back(call.name);
  return names;
}

// The arguments of the newest call as the host wrote them down, or an empty string when there is
// no call yet. Refused calls are recorded as well, so a test can also see what a failed call was
// given.
std::string LastArguments() {
  const std::vector<zylfc::HostCall> calls = zylfc::RecordedHostCalls();
  return calls.empty() ? "" : calls.back().arguments;
}

// An icon of one colour, owned by the test.
HICON IconOf(COLORREF colour) { return win::CreateIconFromPicture(win::Picture(16, 16, colour)); }

// Samples (8, 8), which is enough for an icon of one colour. A handle without a picture gives
// CLR_INVALID, which no RGB value equals, so a bad handle cannot pass for a colour.
COLORREF IconColour(HICON icon) {
  const std::optional<win::Picture> picture = win::PictureOfIcon(icon);
  return picture ? picture->Pixel(8, 8) : CLR_INVALID;
}

// Gives each test an empty record of host calls, which lets it check exact counts and names.
class StudioOperationsTest : public StudioViewTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone; the macro makes this one
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(StudioViewTest::SetUp());
    // Comes after the base SetUp, so that calls recorded while the view was being prepared are
    // dropped too.
    zylfc::ClearHostCalls();
  }
};

// ---- Menu bar ----------------------------------------------------------------------------------------------

TEST_F(StudioOperationsTest, AppMenusKeepTheirOrderAndARegisteredNameMoves) {
  // The list follows the order of registration, not the position number. 报价 is entered first with
  // 1; registering it again with 5 takes it from the front and puts it at the end, behind 走势 and
  // 工具. A negative position is accepted, while zero is refused.
  EXPECT_TRUE(view.RegistAppMenu("报价", 1));
  EXPECT_TRUE(view.RegistAppMenu("走势", 2));
  EXPECT_TRUE(view.RegistAppMenu("工具", -2));
  EXPECT_TRUE(view.RegistAppMenu("报价", 5));
  EXPECT_FALSE(view.RegistAppMenu("", 3)) << "no name";
  EXPECT_FALSE(view.RegistAppMenu(nullptr, 3)) << "no name";
  EXPECT_FALSE(view.RegistAppMenu("交易", 0)) << "no position";

  EXPECT_THAT(zylfc::StudioRegistrations().appMenus,
              ElementsAre(AllOf(Field(&zylfc::StudioAppMenu::name, "走势"), Field(&zylfc::StudioAppMenu::position, 2)),
                          AllOf(Field(&zylfc::StudioAppMenu::name, "工具"), Field(&zylfc::StudioAppMenu::position, -2)),
                          AllOf(Field(&zylfc::StudioAppMenu::name, "报价"), Field(&zylfc::StudioAppMenu::position, 5))));
  EXPECT_EQ(RecordedNames().size(), 7u) << "refused calls are recorded too";
  EXPECT_EQ(LastArguments(), "name \"交易\", position 0");
}

// A button is known by its id: adding an id that is already there replaces the entry where it
// stands, and deleting goes by id too.
TEST_F(StudioOperationsTest, MenuBarButtonsAreKeptWithTheHostsOwnCopyOfTheirPicture) {
  CBitmap forum;
  {
    // The inner scope ends the life of both device contexts before the bitmap is handed to the
    // host.
    CClientDC screen(&view);
    ASSERT_TRUE(forum.CreateCompatibleBitmap(&screen, 49, 21));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    // Drawing on a bitmap needs it selected into a memory context. The old one is put back
    // afterwards, because GDI does not delete a bitmap that is still selected.
    CBitmap* old = dc.SelectObject(&forum);
    dc.FillSolidRect(CRect(0, 0, 49, 21), RGB(0, 128, 0));
    dc.SelectObject(old);
  }
  ASSERT_TRUE(view.AddAppMenuButton("Zylmar社区", 1, 0, forum, 0, 49, 21, 0xFFFFFF, 0x0000FF, 0));
  ASSERT_TRUE(view.AddAppMenuButton("客服中心", 99, 0, nullptr, 0, 200, 21, 0xFFFFFF, 0x0000FF, 0));
  ASSERT_TRUE(view.AddAppMenuButton("Zylmar商城", 1, 0, forum, 0, 49, 21, 0xFFFFFF, 0x0000FF, 0)) << "replaces";
  // The record reduces the bitmap to yes or none and writes colours without leading zeros, so
  // 0x0000FF appears as 0xFF.
  EXPECT_EQ(LastArguments(),
            "caption \"Zylmar商城\", id 1, bitmap yes, size 49x21, colours 0xFFFFFF 0xFF, numbers 0 0 0");
  // Has to happen before the pixel check below, which would otherwise pass even if the host had
  // kept the caller's handle.
  forum.DeleteObject();

  const std::vector<zylfc::StudioMenuButton> buttons = zylfc::StudioRegistrations().menuBarButtons;
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].id, 1) << "replaced in its place";
  EXPECT_EQ(buttons[0].caption, "Zylmar商城");
  EXPECT_EQ(buttons[0].colour2, 0x0000FFu);
  const std::optional<win::Picture> kept = win::PictureOfBitmap(buttons[0].bitmap);
  ASSERT_TRUE(kept) << "the host's copy outlives the caller's bitmap";
  EXPECT_EQ(kept->Pixel(10, 10), RGB(0, 128, 0));
  // 客服中心 was added without a picture, which is allowed, and its size is kept as it was passed.
  EXPECT_EQ(buttons[1].bitmap, nullptr);
  EXPECT_EQ(buttons[1].size.cx, 200);

  EXPECT_TRUE(view.DeleteAppMenuButton(1));
  EXPECT_FALSE(view.DeleteAppMenuButton(1)) << "gone already";
  EXPECT_THAT(zylfc::StudioRegistrations().menuBarButtons, ElementsAre(Field(&zylfc::StudioMenuButton::id, 99)));
}

TEST_F(StudioOperationsTest, AMenuBarButtonIsRefusedForABadIdSizeOrPicture) {
  // A non-null value that does not come from GDI. The host has to tell it from null, which is a
  // valid way to ask for a button without a picture.
  const HBITMAP notABitmap = reinterpret_cast<HBITMAP>(0x5A5A);
  struct Case {
    const char* name;
    int id;
    HBITMAP bitmap;
    int width;
    int height;
  };
  // Each case has a single bad value, so the refusal can be traced to it. Zero and negative sizes
  // are both refused.
  for (const Case& c : {Case{"negative id", -1, nullptr, 49, 21}, Case{"no width", 3, nullptr, 0, 21},
                        Case{"no height", 3, nullptr, 49, -4}, Case{"no bitmap", 3, notABitmap, 49, 21}}) {
    EXPECT_FALSE(view.AddAppMenuButton("按钮", c.id, 0, c.bitmap, 0, c.width, c.height, 0, 0, 0)) << c.name;
  }
  // A refused button must not leave a half-made entry behind.
  EXPECT_THAT(zylfc::StudioRegistrations().menuBarButtons, IsEmpty());
}

// ---- Styles --------------------------------------------------------------------------------------------

TEST_F(StudioOperationsTest, StylesTakeAwayThenAddAndKeepOneEntryPerTarget) {
  // The second argument is the bits to take away, the third the bits to add afterwards. 投资品种 first
  // gets 256, which is 0x100; the next call removes 0x100 and adds 0x37, so 0x37 is left.
  EXPECT_TRUE(view.ModifyZylRegistFileTypeStyle("投资品种", 0, 256));
  EXPECT_TRUE(view.ModifyZylRegistFileTypeStyle("投资品种", 0x100, 0x37));
  // These styles go by file type and sub-type together, so "" and "QQ" are two entries, and
  // neither changes the style of the file type itself.
  EXPECT_TRUE(view.ModifyZylRegistFileTypeDocumentViewStyle("投资品种", "", 0, 0x4000000));
  EXPECT_TRUE(view.ModifyZylRegistFileTypeDocumentViewStyle("投资品种", "QQ", 0, 0x10));
  // Taking bits from a view that has no entry yet is no error: the entry starts at 0 and ends at
  // 0x4000010. The next call removes 516, or 0x204, which shares no bit with that, so the style
  // stays the same.
  EXPECT_TRUE(view.ModifyZylViewStyle("ZylmarPyxtalk", 4, 0x4000010));
  EXPECT_TRUE(view.ModifyZylViewStyle("ZylmarPyxtalk", 516, 0));
  // A view can also be given by number. Such an entry has an empty name and the id, while an entry
  // made by name has id 0.
  EXPECT_TRUE(view.ModifyZylViewStyle(1112, 0, 0x10));
  EXPECT_FALSE(view.ModifyZylRegistFileTypeStyle("", 0, 1));
  EXPECT_FALSE(view.ModifyZylViewStyle(nullptr, 0, 1));
  // The null name of the last call is written down as an empty one.
  EXPECT_EQ(LastArguments(), "view \"\", remove 0x0, add 0x1");

  const zylfc::StudioRegistrationList kept = zylfc::StudioRegistrations();
  using Style = zylfc::StudioStyle;
  EXPECT_THAT(kept.fileTypeStyles, ElementsAre(AllOf(Field(&Style::name, "投资品种"), Field(&Style::style, 0x37u))));
  EXPECT_THAT(kept.documentViewStyles,
              ElementsAre(AllOf(Field(&Style::subType, ""), Field(&Style::style, 0x4000000u)),
                          AllOf(Field(&Style::subType, "QQ"), Field(&Style::style, 0x10u))));
  EXPECT_THAT(kept.viewStyles,
              ElementsAre(AllOf(Field(&Style::name, "ZylmarPyxtalk"), Field(&Style::id, 0),
                                Field(&Style::style, 0x4000010u & ~516u)),
                          AllOf(Field(&Style::name, ""), Field(&Style::id, 1112), Field(&Style::style, 0x10u))));
}

// There is one style word for the whole studio, with a count of layouts beside it. A call that
// changes no bits still adds to the count, so three calls give 3.
TEST_F(StudioOperationsTest, TheAppStudioStyleIsLaidOutOnEveryCall) {
  EXPECT_TRUE(view.ModifyAppStudioStyle(0, 0x40000007));
  EXPECT_TRUE(view.ModifyAppStudioStyle(0, 0));
  EXPECT_EQ(zylfc::StudioRegistrations().appStudioStyle, 0x40000007u) << "(0, 0) changes nothing";
  // Takes the three low bits from 0x40000007, which leaves 0x40000000.
  EXPECT_TRUE(view.ModifyAppStudioStyle(0x7, 0));
  const zylfc::StudioRegistrationList kept = zylfc::StudioRegistrations();
  EXPECT_EQ(kept.appStudioStyle, 0x40000000u);
  EXPECT_EQ(kept.appStudioLayouts, 3);
  EXPECT_THAT(RecordedNames(), ElementsAre("ModifyAppStudioStyle", "ModifyAppStudioStyle", "ModifyAppStudioStyle"));
}

// ---- Icons ---------------------------------------------------------------------------------------------

TEST_F(StudioOperationsTest, IconsAreTheHostsCopiesAndANullIconTakesOneAway) {
  // The test owns these two icons and destroys them once they are handed over, so the colours read
  // further down can only come from copies.
  HICON pyxtalk = IconOf(RGB(0, 0, 200));
  HICON qq = IconOf(RGB(200, 0, 0));
  EXPECT_TRUE(view.ModifyZylRegistFileTypeIcon("ZylmarPyxtalk", "", pyxtalk, 0));
  EXPECT_TRUE(view.ModifyZylRegistFileTypeIcon("ZylmarPyxtalk", "QQ", qq, 0));
  // File types and views have separate icon lists, so the name ZylmarPyxtalk gets an entry in
  // both.
  EXPECT_TRUE(view.ModifyZylViewIcon("ZylmarPyxtalk", pyxtalk));
  EXPECT_TRUE(view.ModifyZylViewIcon(3015, qq));
  EXPECT_EQ(LastArguments(), "view 3015, icon yes");
  ::DestroyIcon(pyxtalk);
  ::DestroyIcon(qq);

  // Null for a file type without an icon is accepted and still makes an entry, the third in the
  // list, with no icon in it.
  EXPECT_TRUE(view.ModifyZylRegistFileTypeIcon("个股论坛", "", nullptr, 0)) << "a missing tool bar's icon";
  EXPECT_EQ(LastArguments(), "file type \"个股论坛\", icon none, number 0");
  // Unlike null, which is a request to take the icon away, a handle that is not an icon is refused
  // and the earlier icon stays.
  EXPECT_FALSE(view.ModifyZylViewIcon("ZylmarPyxtalk", reinterpret_cast<HICON>(0x5A5A))) << "not an icon";

  zylfc::StudioRegistrationList kept = zylfc::StudioRegistrations();
  ASSERT_EQ(kept.fileTypeIcons.size(), 3u);
  EXPECT_EQ(IconColour(kept.fileTypeIcons[0].icon), RGB(0, 0, 200));
  EXPECT_EQ(kept.fileTypeIcons[1].subType, "QQ");
  EXPECT_EQ(IconColour(kept.fileTypeIcons[1].icon), RGB(200, 0, 0));
  EXPECT_EQ(kept.fileTypeIcons[2].icon, nullptr);
  ASSERT_EQ(kept.viewIcons.size(), 2u);
  EXPECT_EQ(IconColour(kept.viewIcons[0].icon), RGB(0, 0, 200)) << "the refused icon changed nothing";
  EXPECT_EQ(kept.viewIcons[1].id, 3015);

  // Clearing the icon keeps the entry, so index 1 can still be read on the next line.
  EXPECT_TRUE(view.ModifyZylViewIcon(3015, nullptr));
  EXPECT_EQ(zylfc::StudioRegistrations().viewIcons[1].icon, nullptr);
}

TEST_F(StudioOperationsTest, TheHostsShutdownForgetsEverythingTheOperationsSet) {
  HICON icon = IconOf(RGB(1, 2, 3));
  view.ModifyZylViewIcon("ZylmarPyxtalk", icon);
  ::DestroyIcon(icon);
  view.RegistAppMenu("报价", 1);
  view.AddAppMenuButton("网上交易", 2, 0, nullptr, 0, 49, 21, 0, 0, 0);
  view.ModifyZylViewStyle(1000, 0, 0x10);
  view.ModifyAppStudioStyle(0, 0x40000007);
  // Moves the language off its default, so that its return to simplified Chinese can be seen after
  // the release.
  ASSERT_TRUE(zylfc::SetHostLanguage(zylfc::kLanguageEnglish));

  zylfc::ReleaseHostRegistrations();
  const zylfc::StudioRegistrationList kept = zylfc::StudioRegistrations();
  EXPECT_THAT(kept.appMenus, IsEmpty());
  EXPECT_THAT(kept.menuBarButtons, IsEmpty());
  EXPECT_THAT(kept.viewStyles, IsEmpty());
  EXPECT_THAT(kept.viewIcons, IsEmpty());
  EXPECT_EQ(kept.appStudioStyle, 0u);
  EXPECT_EQ(kept.appStudioLayouts, 0);
  EXPECT_EQ(zylfc::HostLanguage(), zylfc::kLanguageSimplifiedChinese);
}

// ---- View aliases ----------------------------------------------------------------------------------------

TEST_F(StudioOperationsTest, AnAliasIsTheSameInTheRegistryTheLookUpAndTheList) {
  // An alias needs a view that the host knows, so one is added first. 无此视图 was not added, and
  // setting its alias fails.
  ASSERT_NE(zylfc::AddHostView(7201, "十大股东搜索", RUNTIME_CLASS(CZylView), "test"), nullptr);
  EXPECT_TRUE(view.SetZylViewAliasName("十大股东搜索", "股东查询"));
  EXPECT_EQ(LastArguments(), "view \"十大股东搜索\", alias \"股东查询\"");
  EXPECT_FALSE(view.SetZylViewAliasName("无此视图", "别名")) << "no such view";

  CString alias;
  ASSERT_TRUE(view.GetZylViewAliasName("十大股东搜索", alias));
  EXPECT_EQ(alias, "股东查询");
  // One step is enough here: the view added above is expected at the head of the list, with its
  // alias beside its name.
  POSITION position = CZylDataChannelCtrl::GetFirstZylViewPosition();
  CString name;
  CString listed;
  CZylDataChannelCtrl::GetNextZylView(position, nullptr, &name, &listed, nullptr);
  EXPECT_EQ(name, "十大股东搜索");
  EXPECT_EQ(listed, "股东查询");
  EXPECT_THAT(zylfc::StudioRegistrations().viewAliases,
              ElementsAre(AllOf(Field(&zylfc::StudioViewAlias::name, "十大股东搜索"),
                                Field(&zylfc::StudioViewAlias::alias, "股东查询"))));

  EXPECT_TRUE(view.SetZylViewAliasName("十大股东搜索", ""));
  EXPECT_THAT(zylfc::StudioRegistrations().viewAliases, IsEmpty()) << "an empty alias is none";
}

// ---- Language menu ---------------------------------------------------------------------------------------

// The items of a menu as (command, text, radio, checked).
struct LanguageItem {
  UINT command;
  std::string text;
  // Radio comes from the item's type and checked from its state. They are independent, so a
  // language that is not the current one reads as true, false.
  bool radio;
  bool checked;
  // Compares all four fields, which lets ElementsAre match whole items.
  bool operator==(const LanguageItem&) const = default;
};

std::vector<LanguageItem> ItemsOf(CMenu& menu) {
  std::vector<LanguageItem> items;
  for (UINT position = 0; position < menu.GetMenuItemCount(); ++position) {
    char text[64] = {};
    MENUITEMINFO info{};
    // Windows requires the size to be filled in before the call, and fMask says which fields it
    // should fetch.
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    // The room in text, counting the NUL, so a longer item would be cut to 63 bytes. The call
    // overwrites this with the text's length, so it has to be set afresh for each item.
    info.cch = sizeof text;
    ::GetMenuItemInfo(menu.GetSafeHmenu(), position, TRUE, &info);
    items.push_back({info.wID, text, (info.fType & MFT_RADIOCHECK) != 0, (info.fState & MFS_CHECKED) != 0});
  }
  return items;
}

TEST(StudioLanguageMenuTest, ListsTheHostsLanguagesAsRadioItemsWithTheCurrentOneChecked) {
  CZylAppStudioView studio;
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 100, "已有"));
  // The result counts the items added and not the whole menu: 3, although the menu then holds 4
  // with the one that was there before.
  EXPECT_EQ(studio.CreateLanguageMenu(&menu), 3);
  EXPECT_THAT(ItemsOf(menu), ElementsAre(LanguageItem{100, "已有", false, false},
                                         LanguageItem{kZylLanguageCommandFirst, "简体中文", true, true},
                                         LanguageItem{kZylLanguageCommandFirst + 1, "繁體中文", true, false},
                                         LanguageItem{kZylLanguageCommandFirst + 2, "English", true, false}));

  EXPECT_FALSE(zylfc::SetHostLanguage(437)) << "not one of the host's";
  // The second menu is built after this change and must carry the mark on its second item instead
  // of its first.
  ASSERT_TRUE(zylfc::SetHostLanguage(zylfc::kLanguageTraditionalChinese));
  CMenu again;
  ASSERT_TRUE(again.CreatePopupMenu());
  EXPECT_EQ(studio.CreateLanguageMenu(&again), 3);
  EXPECT_FALSE(ItemsOf(again)[0].checked);
  EXPECT_TRUE(ItemsOf(again)[1].checked);

  // An object without a menu behind it; like a null pointer it yields 0 items.
  CMenu unmade;
  EXPECT_EQ(studio.CreateLanguageMenu(&unmade), 0);
  EXPECT_EQ(studio.CreateLanguageMenu(nullptr), 0);
  // The language belongs to the host and outlives the test. There is no fixture here to put it
  // back, so without this call later tests would start in traditional Chinese.
  zylfc::ReleaseStudioRegistrations();
}

TEST(StudioLanguageMenuTest, TheLanguageLibraryFollowsTheHostsLanguage) {
  // Starts with a language other than the default, so even the first round needs a real change to
  // pass.
  for (const int codePage : {zylfc::kLanguageTraditionalChinese, zylfc::kLanguageEnglish,
                             zylfc::kLanguageSimplifiedChinese}) {
    ASSERT_TRUE(zylfc::SetHostLanguage(codePage));
    EXPECT_EQ(GetLngLanguage(), codePage);
  }
  // The loop ended on the default; this moves away from it, so that a refused 437 falling back to
  // the default would be noticed.
  ASSERT_TRUE(zylfc::SetHostLanguage(zylfc::kLanguageTraditionalChinese));
  EXPECT_FALSE(zylfc::SetHostLanguage(437));
  EXPECT_EQ(GetLngLanguage(), zylfc::kLanguageTraditionalChinese) << "a refused language changes nothing";
  zylfc::ReleaseStudioRegistrations();
  EXPECT_EQ(GetLngLanguage(), zylfc::kLanguageSimplifiedChinese);
}

// ---- The studio box's saved set ----------------------------------------------------------------------------

TEST_F(StudioOperationsTest, TheSavedSetIsReadOnlyFromAPlainNameInTheUsersFolder) {
  // The saved set lies in the current user's folder, so a user has to be set before a box can read
  // or write one.
  ASSERT_TRUE(zylfc::SetUserFolders("000001", "zhang"));
  const std::filesystem::path userFolder = root_ / "c/zylqor/users/000001/zhang";
  std::filesystem::create_directories(userFolder / "sub");
  CZylAppStudioBox box;
  ASSERT_TRUE(box.AddStudioFunction(0, 3, "分析图表", "", "", "分析图表", 1));
  // Running the function by its command, the base plus its number 3, makes it the last function.
  // That number goes into the saved set and is read back at the end of the test.
  box.OnZylProcessor(kZylStudioFunctionCommand + 3, 0);
  // The failed read is needed: it leaves the name in the box, and SaveAppStudioSaveSet, which
  // takes no name, writes under it.
  EXPECT_FALSE(box.ReadAppStudioSaveSet("QorStudi.set")) << "names the set; none saved yet";
  ASSERT_TRUE(box.SaveAppStudioSaveSet());
  // Puts a good set into the subfolder, so that a refusal of sub\QorStudi.set is due to the path
  // in the name and not to a missing file.
  std::filesystem::copy_file(userFolder / "QorStudi.set", userFolder / "sub/QorStudi.set");

  // Some of these names would lead to a real set, as ..\zhang\QorStudi.set does, but a name with a
  // path in it is refused wherever it ends up.
  for (const char* name : {"", "sub\\QorStudi.set", "sub/QorStudi.set", "..\\zhang\\QorStudi.set", "..",
                           "C:\\QorStudi.set", "\\QorStudi.set"}) {
    CZylAppStudioBox other;
    EXPECT_FALSE(other.ReadAppStudioSaveSet(name)) << name;
  }
  // A new box that has not run any function, so the 3 it reports must come from the file.
  CZylAppStudioBox other;
  ASSERT_TRUE(other.AddStudioFunction(0, 3, "分析图表", "", "", "分析图表", 1));
  EXPECT_TRUE(other.ReadAppStudioSaveSet("QorStudi.set"));
  EXPECT_EQ(other.GetLastFunction(), 3);
}

// ---- The tool bar's button icons ---------------------------------------------------------------------------

constexpr UINT kIconBarId = 2003;
constexpr int kIconImage = 16;
// The separator has a place in this list but no slice in the strip: 52814 takes image 0, 52817
// image 1 and 52820 image 2.
const std::vector<UINT> kIconButtons{52814, CZylToolBar::kSeparator, 52817, 52820};
constexpr COLORREF kSliceColours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};

// Registers a picture strip and a button list under the same module and id, where loading the tool
// bar looks for them.
class ButtonIconTest : public StudioViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StudioViewTest::SetUp());
    win::Picture strip(kIconImage * 3, kIconImage);
    // Dividing x by 16 picks the slice: columns 0 to 15 get the first colour, 16 to 31 the second
    // and 32 to 47 the third.
    for (int x = 0; x < strip.Width(); ++x)
      for (int y = 0; y < kIconImage; ++y) strip.SetPixel(x, y, kSliceColours[x / kIconImage]);
    win::RegisterBitmapResource(kOperationsModule, kIconBarId, strip);
    zylfc::RegisterToolBarResource(kOperationsModule, kIconBarId, kIconButtons);
    AfxSetResourceHandle(kOperationsModule);
  }
  // Undoes SetUp backwards: the resource handle goes first, so that nothing is looked up in a
  // module whose resources are being removed, and the base class comes last.
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    zylfc::UnregisterToolBarResources(kOperationsModule);
    win::UnregisterResources(kOperationsModule);
    StudioViewTest::TearDown();
  }
};

TEST_F(ButtonIconTest, AButtonsIconIsItsPictureMadeOnceOrTheIconItWasGiven) {
  CZylToolBar* bar = CZylToolBar::LoadToolBarToFrame(kIconBarId, "常用功能", 0, 0, 110);
  ASSERT_NE(bar, nullptr);
  // The bar makes this icon on the first request and hands out the same handle afterwards, so the
  // caller must not destroy it.
  HICON messaging = bar->GetButtonICON(52814);
  EXPECT_EQ(IconColour(messaging), kSliceColours[0]);
  EXPECT_EQ(IconColour(bar->GetButtonICON(52820)), kSliceColours[2]) << "the separator takes no image";
  EXPECT_EQ(bar->GetButtonICON(52814), messaging) << "the same icon again";
  EXPECT_EQ(bar->GetButtonImage(52817), 1);
  EXPECT_EQ(bar->GetButtonImage(CZylToolBar::kSeparator), -1);

  EXPECT_EQ(bar->GetButtonICON(CZylToolBar::kSeparator), nullptr);
  EXPECT_EQ(bar->GetButtonICON(4242), nullptr) << "no such button";

  // The bar uses a given icon as it is, without a copy, and returns the very same handle. The icon
  // therefore has to live for as long as the button has it.
  HICON given = IconOf(RGB(9, 9, 9));
  ASSERT_TRUE(bar->SetButtonIcon(52817, given));
  EXPECT_EQ(bar->GetButtonICON(52817), given);
  // Null returns the button to its own picture, the second slice. It has to come before the icon
  // is destroyed, or the bar would be left with a dead handle.
  ASSERT_TRUE(bar->SetButtonIcon(52817, nullptr));
  ::DestroyIcon(given);
  EXPECT_EQ(IconColour(bar->GetButtonICON(52817)), kSliceColours[1]);

  ASSERT_TRUE(view.ModifyZylRegistFileTypeIcon("ZylmarPyxtalk", "", messaging, 0));
  EXPECT_NE(zylfc::StudioRegistrations().fileTypeIcons[0].icon, messaging) << "the file type keeps its own copy";
}

}  // namespace
