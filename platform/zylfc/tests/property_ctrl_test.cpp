// The property control: items bound to their owner's values, the edits each kind takes and refuses, and the
// sheet the UI driver edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/propsheet.h"
#include "win/uidriver.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylPropertyCtrl.h"
#include "zylfclng/ZylFCLng.h"
#include "zyltest/TempRoot.h"

namespace {

using win::UiItem;
namespace ui = win::ui;

// An owner with one value of every type, whose pages are set up by its test.
class PropertyOwner : public CZylDataChannelCtrl {
 public:
  // The starting values double as the expected texts of refused edits, such as 16, 1200 and 1.0.
  int rowHeight = 16;
  int lockSeconds = 1200;
  double feeRate = 1.0;
  int showTree = 1;
  // One byte wide, unlike the int behind the other check, so both widths of a check's value are
  // covered.
  BYTE toolFlag = 1;
  int lockMode = 1;
  COLORREF treeColor = 0;
  // Holds 29 bytes and the terminator, so a name of 30 characters must be refused.
  char face[30] = "宋体";
  int fontHeight = 12;
  std::vector<std::string> changes;  // "page caption"

  int OnSetPropertyInfo() override {
    // The numbers are the most characters, the decimals, the highest and the lowest value: row
    // spacing takes two characters from 0 to 30, the lock time five characters from 20 to 90000,
    // and the rate six characters with one decimal up to 1000.
    static const ZylPROPERTY_FORMAT rows{2, 0, 30, 0};
    static const ZylPROPERTY_FORMAT seconds{5, 0, 90000, 20};
    static const ZylPROPERTY_FORMAT rate{6, 1, 1000, 0};
    // Starts from no pages, so a repeated call gives the same items instead of a second set, and
    // the item numbers used by the tests keep their meaning.
    DeleteAllPropertyPages();
    // Ties the sheet's name to id 1 of language group 4003; the text given here is the name shown
    // while that group has no translation.
    RegisterPropertyLanguageKeyID(4003, 1, "委托交易");
    // The three positions after the caption narrow down the place, with -1 for a level not used:
    // all -1 names the page, 0, -1, -1 a group, 0, 0, -1 a row, and 0, 3, 0 a cell in the fourth
    // row.
    SetPropertyData(0, "框架", -1, -1, -1);
    SetPropertyData(0, "控制选项", 0, -1, -1);
    SetPropertyData(0, "功能树行距:", 0, 0, -1, kZylPropInteger, 0, &rowHeight, &rows, "行距");
    SetPropertyData(0, "自动锁屏:", 0, 1, -1, kZylPropInteger, 0, &lockSeconds, &seconds, "锁屏");
    SetPropertyData(0, "买股票费率(‰):", 0, 2, -1, kZylPropDecimal, 0, &feeRate, &rate, "费率");
    SetPropertyData(0, "显示功能树", 0, 3, -1, kZylPropCheck, 0, &showTree, nullptr, "");
    SetPropertyData(0, "锁屏", 0, 3, 0, kZylPropCheckCell, 0, &toolFlag, nullptr, "");
    SetPropertyData(0, "从别处已登录", 0, 4, -1, kZylPropLabel, 0, nullptr, nullptr, "");
    // This choice and the next share lockMode; the number before the pointer is the value a choice
    // stands for, 0 here and 1 for the next. A choice is checked while lockMode equals its value.
    SetPropertyData(0, "不锁屏", 0, 4, 0, kZylPropChoice, 0, &lockMode, nullptr, "");
    SetPropertyData(0, "锁屏", 0, 4, 1, kZylPropChoice, 1, &lockMode, nullptr, "");
    SetPropertyData(1, "列表设置", -1, -1, -1);
    SetPropertyData(1, "功能树前景", 0, 0, 0, kZylPropColor, 0, &treeColor, nullptr, "");
    SetPropertyData(1, "字体名称", 0, 1, 0, kZylPropFontFace, 0, face, nullptr, "");
    SetPropertyData(1, "字体大小", 0, 1, 1, kZylPropFontSize, 0, &fontHeight, nullptr, "");
    return 1;
  }
  int OnChangePropertyItemInfo(int page, LPCSTR caption) override {
    changes.push_back(std::to_string(page) + " " + caption);
    return 1;
  }

  // The editor's control id of the n-th item added.
  static int Editor(int number) { return kZylPropFirstEditorId + number; }
};

// Item numbers count from 0 in the order of the SetPropertyData calls, with page and group titles
// included: the page title is 0, the group 1 and the row spacing 2. The second page's title takes
// number 10, so its first colour is 11. Adding an item above shifts the numbers after it.
constexpr int kRowHeightItem = 2;
constexpr int kLockSecondsItem = 3;
constexpr int kShowTreeItem = 5;
constexpr int kToolFlagItem = 6;
constexpr int kLockChoiceItem = 9;
constexpr int kTreeColorItem = 11;

// The text of a control of the sheet's page shown.
std::string TextOf(HWND sheet, int id) {
  char text[128] = {};
  // A control that isn't found gives an empty text, the same as a control without text.
  if (HWND control = win::FindDescendant(sheet, id)) GetWindowTextA(control, text, sizeof text);
  return text;
}

// Captions have a control id range of their own, numbered by item just like the editors.
std::string CaptionOf(HWND sheet, int number) { return TextOf(sheet, kZylPropFirstCaptionId + number); }

// Gives each test an owner with its items already set up. The UI driver is one shared instance, so
// it is reset before a test, and a test fails at its end if the driver still has something to
// report.
class PropertyCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    owner.OnSetPropertyInfo();
  }
  void TearDown() override { EXPECT_TRUE(win::UiDriver::Instance().Finish().empty()); }

  zylfc::PropertyItem& Item(int page, const char* caption) {
    zylfc::PropertyItem* item = owner.GetPropertyPages().Find(page, caption);
    EXPECT_NE(item, nullptr) << caption;
    return *item;
  }

  PropertyOwner owner;
};

// One text typed into one item; for a refused text, shown is the owner's starting value.
struct TextCase {
  const char* name;
  int page;
  const char* caption;
  const char* typed;
  bool taken;
  const char* shown;  // the item's text afterwards
};

TEST_F(PropertyCtrlTest, NumbersAreTakenOnlyInTheirFormatAndLimits) {
  // The table below keeps a pointer into this string, so it must live as long as the table.
  const std::string longFace(30, 'x');
  // Several rows stay within the other rules so that just one can refuse them. "007" is 7, within
  // the limits, but has three characters where two are allowed; "1000.1" fits six characters and
  // one decimal but is above 1000; "120.5" fits five characters but has a point; "1e2" would be
  // 100 but is not plain digits.
  const TextCase cases[] = {
      {"highest row height", 0, "功能树行距:", "30", true, "30"},
      {"row height above the limit", 0, "功能树行距:", "31", false, "16"},
      {"below zero", 0, "功能树行距:", "-1", false, "16"},
      {"more characters than the format", 0, "功能树行距:", "007", false, "16"},
      {"lock below 20 seconds", 0, "自动锁屏:", "19", false, "1200"},
      {"lock at 90000 seconds", 0, "自动锁屏:", "90000", true, "90000"},
      {"not a number", 0, "自动锁屏:", "12a", false, "1200"},
      {"empty", 0, "自动锁屏:", "", false, "1200"},
      {"blank before", 0, "自动锁屏:", " 120", false, "1200"},
      {"point in a whole number", 0, "自动锁屏:", "120.5", false, "1200"},
      {"one decimal", 0, "买股票费率(‰):", "2.5", true, "2.5"},
      {"two decimals", 0, "买股票费率(‰):", "2.55", false, "1.0"},
      {"point without decimals", 0, "买股票费率(‰):", "2.", false, "1.0"},
      {"rate above 1000", 0, "买股票费率(‰):", "1000.1", false, "1.0"},
      {"exponent", 0, "买股票费率(‰):", "1e2", false, "1.0"},
      {"font size", 1, "字体大小", "16", true, "16"},
      {"font size too small", 1, "字体大小", "5", false, "12"},
      {"face", 1, "字体名称", "黑体", true, "黑体"},
      {"face longer than its field", 1, "字体名称", longFace.c_str(), false, "宋体"},
  };
  for (const TextCase& test : cases) {
    // A new owner for each row keeps a taken value out of the next one: after "30" is taken, the
    // refused "31" must still show 16.
    PropertyOwner fresh;
    fresh.OnSetPropertyInfo();
    zylfc::PropertyItem& item = *fresh.GetPropertyPages().Find(test.page, test.caption);
    std::string error;
    EXPECT_EQ(item.SetText(test.typed, &error), test.taken) << test.name;
    // The error text is filled exactly when the typed text is refused.
    EXPECT_EQ(error.empty(), test.taken) << test.name;
    EXPECT_EQ(item.Text(), test.shown) << test.name;
  }
}

TEST_F(PropertyCtrlTest, ItemsWhoseValueDoesNotFitTheirKindAreRefused) {
  double decimal = 0;
  int whole = 0;
  BYTE flag = 0;
  // The highest value, 10, lies below the lowest, 20, so no number could ever be taken.
  static const ZylPROPERTY_FORMAT upsideDown{4, 0, 10, 20};
  // The value's type has to fit the kind: a whole number can't be bound to a double, a decimal to
  // an int, or a colour or choice to a byte. A check without a value and the unknown kind 99 are
  // refused as well.
  EXPECT_FALSE(owner.SetPropertyData(0, "a", 0, 0, 0, kZylPropInteger, 0, &decimal, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "b", 0, 0, 0, kZylPropDecimal, 0, &whole, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "c", 0, 0, 0, kZylPropColor, 0, &flag, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "d", 0, 0, 0, kZylPropChoice, 1, &flag, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "e", 0, 0, 0, kZylPropCheck, 0, nullptr, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "f", 0, 0, 0, 99, 0, &whole, nullptr, ""));
  EXPECT_FALSE(owner.SetPropertyData(0, "g", 0, 0, 0, kZylPropInteger, 0, &whole, &upsideDown, ""));
  // A refused item is not added, so the page has no trace of it.
  EXPECT_EQ(owner.GetPropertyPages().Find(0, "a"), nullptr);

  // The shares add up to 1.2, more than the whole width of the row.
  const ZylPROPERTY_COLSPLITRATE tooWide{{0.5F, 0.5F, 0.2F, 0, 0}};
  EXPECT_FALSE(owner.SetPropertyListColSplit(0, 0, &tooWide));
  EXPECT_FALSE(owner.SetPropertyListColSplit(0, 0, nullptr));
}

TEST_F(PropertyCtrlTest, ChecksWriteOneOrZeroAndChoicesTheirValue) {
  zylfc::PropertyItem& tool = Item(0, "显示功能树");
  tool.SetChecked(false);
  EXPECT_EQ(owner.showTree, 0);
  // Reached by number because two items of this page have the same caption, the check cell and the
  // second choice.
  owner.GetPropertyPages().Items()[kToolFlagItem].SetChecked(false);
  EXPECT_EQ(owner.toolFlag, 0) << "a byte";

  zylfc::PropertyItem& noLock = Item(0, "不锁屏");
  // Checking this choice writes its value 0 into lockMode. The other choice is unchecked without
  // being touched, since its value 1 no longer matches; checking that one writes the 1 back.
  noLock.SetChecked(true);
  EXPECT_EQ(owner.lockMode, 0);
  EXPECT_TRUE(noLock.Checked());
  EXPECT_FALSE(owner.GetPropertyPages().Items()[kLockChoiceItem].Checked());
  owner.GetPropertyPages().Items()[kLockChoiceItem].SetChecked(true);
  EXPECT_EQ(owner.lockMode, 1);
}

TEST_F(PropertyCtrlTest, TheSheetEditsTheValuesAndTellsTheOwner) {
  std::string refusal;
  // The steps are handed over before the sheet is opened, because ActivePropertyPage returns only
  // once the sheet is closed. The help line is read from inside the steps, while its window still
  // exists. The second page is selected before its colour is edited, and the choice clicked is
  // item 8, which stands for 0.
  win::UiDriver::Instance().ExpectDialog(
      kZylPropertySheetId,
      {ui::Type(PropertyOwner::Editor(kLockSecondsItem), "19"), ui::Type(PropertyOwner::Editor(kRowHeightItem), "20"),
       ui::Call([&] { refusal = TextOf(::GetActiveWindow(), kZylPropHelpId); }),
       ui::Uncheck(PropertyOwner::Editor(kShowTreeItem)), ui::Click(PropertyOwner::Editor(kLockChoiceItem - 1)),
       ui::Select(AFX_IDC_TAB_CONTROL, UiItem::Row(1)),
       ui::Select(PropertyOwner::Editor(kTreeColorItem), UiItem::Row(2)), ui::Picture(), ui::Press(IDOK)});
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&owner, 1, 0), IDOK);
  EXPECT_EQ(owner.lockSeconds, 1200) << "19 is refused";
  EXPECT_EQ(refusal, "自动锁屏: 请输入20到90000之间的数") << "the help line says why";
  EXPECT_EQ(owner.rowHeight, 20);
  EXPECT_EQ(owner.showTree, 0);
  EXPECT_EQ(owner.lockMode, 0);
  EXPECT_EQ(owner.treeColor, 0x008000u) << "the third colour of the list";
  // The owner is told of the taken edits in the order they were made; the refused 19 leaves no
  // entry.
  EXPECT_EQ(owner.changes, (std::vector<std::string>{"0 功能树行距:", "0 显示功能树", "0 不锁屏", "1 功能树前景"}));
  const std::vector<win::UiRecord> records = win::UiDriver::Instance().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().caption, "属性 - 委托交易");
}

TEST_F(PropertyCtrlTest, CancelPutsBackWhatWasEdited) {
  win::UiDriver::Instance().ExpectDialog(kZylPropertySheetId,
                                         {ui::Type(PropertyOwner::Editor(kRowHeightItem), "3"),
                                          ui::Uncheck(PropertyOwner::Editor(kShowTreeItem)), ui::Press(IDCANCEL)});
  // Edits reach the owner's values while the sheet is open, so cancelling has to write the old
  // ones back.
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&owner, 1, 0), IDCANCEL);
  EXPECT_EQ(owner.rowHeight, 16);
  EXPECT_EQ(owner.showTree, 1);
  // The owner hears of four changes: the two edits, then the same two items again as their old
  // values return, so whatever it redrew for an edit can follow the way back.
  EXPECT_EQ(owner.changes,
            (std::vector<std::string>{"0 功能树行距:", "0 显示功能树", "0 功能树行距:", "0 显示功能树"}));
}

TEST_F(PropertyCtrlTest, NothingIsShownWithoutItemsOrOverAnotherSheet) {
  CZylDataChannelCtrl empty;
  // An owner that adds no items has nothing to show, so the answer is -1 and no sheet is recorded.
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&empty, 1, 0), -1);
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&owner, 0, 0), -1) << "show 0";
  EXPECT_TRUE(win::UiDriver::Instance().Records().empty());

  INT_PTR second = 0;
  win::UiDriver::Instance().ExpectDialog(
      kZylPropertySheetId,
      {ui::Call([&] { second = CZylDataChannelCtrl::ActivePropertyPage(&owner, 1, 0); }), ui::Press(IDOK)});
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&owner, 1, 0), IDOK);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(win::UiDriver::Instance().Records().size(), 1u);
}

// A table of colours by column and state: a row of six cells, each colour its own editor.
class ColorGridOwner : public CZylDataChannelCtrl {
 public:
  COLORREF foreground = 0x0000FF;
  int automatic = 1;
  COLORREF background1 = 0xFFFFFF;
  COLORREF background2 = 0xFFE6E6;

  int OnSetPropertyInfo() override {
    // Shares of the row's width for its six cells: 0.2 for the caption and five times 0.15,
    // together 0.95 and so within the whole.
    static const ZylPROPERTY_COLSPLITRATE split{{0.2F, 0.15F, 0.15F, 0.15F, 0.15F, 0.15F}};
    DeleteAllPropertyPages();
    SetPropertyData(0, "A+H行情", -1, -1, -1);
    SetPropertyData(0, "报价颜色", 0, -1, -1);
    SetPropertyListColSplit(0, 0, &split);
    // The row's own caption, at cell -1, is the first of the six cells; cells 0 to 4 follow it.
    SetPropertyData(0, " A股价格", 0, 0, -1);
    SetPropertyData(0, "上涨", 0, 0, 0);
    SetPropertyData(0, "前景", 0, 0, 1, kZylPropColor, 0, &foreground, nullptr, "");
    SetPropertyData(0, "自动背景", 0, 0, 2, kZylPropCheckCell, 0, &automatic, nullptr, "");
    SetPropertyData(0, "背景①", 0, 0, 3, kZylPropColor, 0, &background1, nullptr, "");
    SetPropertyData(0, "背景②", 0, 0, 4, kZylPropColor, 0, &background2, nullptr, "");
    return 1;
  }
};

TEST_F(PropertyCtrlTest, AGridRowOfSixCellsGivesEachColourItsOwnEditor) {
  ColorGridOwner grid;
  grid.OnSetPropertyInfo();
  // Counted like the other item numbers: page 0, group 1, row 2, then the cells from 3 on. The
  // column split is no item and takes no number.
  constexpr int kAutomatic = 5, kBackground1 = 6, kBackground2 = 7;
  CRect first, second;
  win::UiDriver::Instance().ExpectDialog(
      kZylPropertySheetId,
      {ui::Call([&] {
         // The rectangles are taken while the sheet is open, since its editors have no windows
         // after it closes.
         GetWindowRect(win::FindDescendant(::GetActiveWindow(), PropertyOwner::Editor(kBackground1)), &first);
         GetWindowRect(win::FindDescendant(::GetActiveWindow(), PropertyOwner::Editor(kBackground2)), &second);
       }),
       ui::Uncheck(PropertyOwner::Editor(kAutomatic)), ui::Select(PropertyOwner::Editor(kBackground2), UiItem::Row(2)),
       ui::Press(IDOK)});
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&grid, 1, 0), IDOK);
  // Two empty rectangles would pass the comparison below, so the first must be shown to have an
  // area.
  EXPECT_FALSE(first.IsRectEmpty());
  EXPECT_GE(second.left, first.right) << "the sixth cell is the second background's own";
  EXPECT_EQ(grid.background2, 0x008000u) << "the third colour of the list";
  // The neighbour keeps its white, which shows that the selection went to the sixth cell alone.
  EXPECT_EQ(grid.background1, 0xFFFFFFu);
  EXPECT_EQ(grid.automatic, 0);
}

// The language key's group translates the captions by their text and the sheet's name by the key's id.
class PropertyLanguageTest : public zyltest::TempRootTest {
 protected:
  PropertyLanguageTest() : TempRootTest("zylfc_property_language") {}
  void TearDown() override {
    // The loaded language is shared state; without this reset the translated captions would show
    // up in later tests. The base class's own TearDown comes last.
    zylfclng::ResetLanguage();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    TempRootTest::TearDown();
  }
};

TEST_F(PropertyLanguageTest, CaptionsAreTranslatedByTheirTextAndTheNameByTheKeysId) {
  ASSERT_TRUE(RegisterLngGroup(4003, "Kestro", "属性", 1));
  // The folder "c" under the test's root stands for drive C:, so the file written here is the one
  // loaded as C:\options.lng.
  std::filesystem::create_directories(root_ / "c");
  // The first line is found by the id 1 that the owner registers with its language key, the second
  // by the caption's own text.
  std::ofstream(root_ / "c" / "options.lng", std::ios::binary) << "1=Trading\n功能树行距:=Row spacing:\n";
  ASSERT_TRUE(LoadLngGroupTexts(4003, "C:\\options.lng"));
  win::UiDriver::Instance().Reset();
  // Its pages are not set up here: ActivePropertyPage has the owner do that before the sheet is
  // shown.
  PropertyOwner owner;
  std::string rowCaption, lockCaption;
  win::UiDriver::Instance().ExpectDialog(kZylPropertySheetId, {ui::Call([&] {
                                                                 HWND sheet = ::GetActiveWindow();
                                                                 rowCaption = CaptionOf(sheet, kRowHeightItem);
                                                                 lockCaption = CaptionOf(sheet, kLockSecondsItem);
                                                               }),
                                                               ui::Press(IDOK)});
  EXPECT_EQ(CZylDataChannelCtrl::ActivePropertyPage(&owner, 1, 0), IDOK);
  EXPECT_EQ(win::UiDriver::Instance().Records().back().caption, "属性 - Trading");
  EXPECT_EQ(rowCaption, "Row spacing:");
  EXPECT_EQ(lockCaption, "自动锁屏:") << "no translation: the caption as it is";
}

}  // namespace
