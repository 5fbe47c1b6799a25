// The start resource "StartPage": its codes, the analysis-picture styles of template.ini, the settings it
// reads from UserDef.ini, and the window list with its exclusion table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/StartModule.h"
#include "core/StudioRecords.h"
#include "dawnpad_test_support.h"
#include "resource/StartResourceSettings.h"
#include "resource/WindowListBuilder.h"
#include "resource/ZylStartResource.h"
#include "studio/ToolTips.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylView.h"

namespace {

using dawnpad::AnalysisStyle;
using dawnpad::RegisteredView;
using dawnpad::WindowListEntry;

constexpr char kTemplateFolder[] = "C:\\ZylQor\\zylconfig";
constexpr char kStylesSection[] = "[分析画面风格]\r\n";

// The installation's files under the test's root; template.ini in the template folder (system information 3).
class StartResourceRootTest : public DawnpadRootTest {
 protected:
  // The template folder is set after the base SetUp, so that it applies to the root this test runs
  // in.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    zylfc::SetSystemInformation(zylfc::kSystemInfoTemplateFolder, kTemplateFolder);
  }

  static void WriteTemplate(std::string_view text) { WriteFile(std::string(kTemplateFolder) + "\\template.ini", text); }

  // Built directly, without a host, for tests that need no frame or studio view. Each test gets a
  // new fixture, so each starts with no styles loaded.
  CZylStartResource resource_;
};

// The path expected for a StyleFile value: "a.vst" becomes C:\ZylQor\zylconfig\Files\a.vst.
std::string StyleFile(std::string_view value) { return std::string(kTemplateFolder) + "\\Files\\" + std::string(value); }

// ---- template.ini ----------------------------------------------------------------------------------------

struct StylesCase {
  // Also becomes the generated test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string ini;
  std::vector<AnalysisStyle> styles;
};

// One pair more than the eight that are read, so that the ninth shows whether the reader stops in
// time.
std::string NinePairs() {
  std::string ini = kStylesSection;
  for (int i = 1; i <= 9; ++i)
    ini += "StyleName" + std::to_string(i) + "=S" + std::to_string(i) + "\r\nStyleFile" + std::to_string(i) + "=f" +
           std::to_string(i) + ".vst\r\n";
  return ini;
}

std::vector<AnalysisStyle> FirstEight() {
  std::vector<AnalysisStyle> styles;
  for (int i = 1; i <= 8; ++i)
    styles.push_back({"S" + std::to_string(i), StyleFile("f" + std::to_string(i) + ".vst")});
  return styles;
}

class AnalysisStylesTest : public StartResourceRootTest, public testing::WithParamInterface<StylesCase> {};

// Compares the whole vector, so order, number and full paths all count.
TEST_P(AnalysisStylesTest, ReadsNonEmptyPairsCompacted) {
  WriteTemplate(GetParam().ini);
  EXPECT_EQ(dawnpad::ReadAnalysisStyles(kTemplateFolder), GetParam().styles);
}

// In the half-pairs row, pair 1 has no file and pair 2 no name, so pairs 3 and 8 become entries 0
// and 1: an entry's index is not its number in the ini file. The last row runs with an empty
// template.ini.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisStylesTest,
    testing::Values(
        StylesCase{"FirstPairEmpty",
                   std::string(kStylesSection) + "StyleName1=\r\nStyleFile1=\r\nStyleName2=经典\r\nStyleFile2=a.vst\r\n",
                   {{"经典", StyleFile("a.vst")}}},
        StylesCase{"HalfPairsSkippedWithoutGap",
                   std::string(kStylesSection) +
                       "StyleName1=只有名字\r\nStyleFile2=only.vst\r\nStyleName3=三\r\nStyleFile3=c.vst\r\n"
                       "StyleName8=八\r\nStyleFile8=h.vst\r\n",
                   {{"三", StyleFile("c.vst")}, {"八", StyleFile("h.vst")}}},
        StylesCase{"NinthPairNotRead", NinePairs(), FirstEight()},
        StylesCase{"OtherSection", "[其他]\r\nStyleName1=a\r\nStyleFile1=b\r\n", {}},
        StylesCase{"NoFile", "", {}}),
    [](const testing::TestParamInfo<StylesCase>& info) { return info.param.name; });

TEST_F(StartResourceRootTest, StylesLoadOnceAndAgainWhileNoneLoaded) {
  // An attempt that finds nothing leaves the list open, so a later call tries again. Once one
  // style is loaded, further calls change nothing, even though the file holds two by then.
  resource_.LoadAnalysisStyles();
  EXPECT_EQ(resource_.GetStyleCount(), 0);

  WriteTemplate(std::string(kStylesSection) + "StyleName1=一\r\nStyleFile1=a.vst\r\n");
  resource_.LoadAnalysisStyles();
  ASSERT_EQ(resource_.GetStyleCount(), 1);

  WriteTemplate(std::string(kStylesSection) + "StyleName1=一\r\nStyleFile1=a.vst\r\nStyleName2=二\r\nStyleFile2=b.vst\r\n");
  resource_.LoadAnalysisStyles();
  EXPECT_EQ(resource_.GetStyleCount(), 1);
  EXPECT_EQ(resource_.GetStyleName(0), "一");
  EXPECT_EQ(resource_.GetStyleFile(0), StyleFile("a.vst").c_str());
  // Index 1 is one past the only style and -1 lies before the first; both give an empty string.
  EXPECT_EQ(resource_.GetStyleName(1), "");
  EXPECT_EQ(resource_.GetStyleFile(-1), "");
}

// Codes 0x200003 to 0x20000A: the style's file, "" for a style that isn't loaded; the address goes to *out.
TEST_F(StartResourceRootTest, StyleFileCodesAnswerThroughOut) {
  WriteTemplate(std::string(kStylesSection) +
                "StyleName1=一\r\nStyleFile1=a.vst\r\nStyleName2=二\r\nStyleFile2=b.vst\r\n");
  struct Case {
    int code;
    std::string file;
  };
  // The code less 0x200003 is the style's index, so 0x20000A asks for index 7, the eighth and
  // last. With two styles loaded, 0x200005 and 0x20000A still answer 1 but hand out an empty
  // string.
  for (const Case& c : {Case{0x200003, StyleFile("a.vst")}, Case{0x200004, StyleFile("b.vst")},
                        Case{0x200005, ""}, Case{0x20000A, ""}}) {
    // Starts as null for each row, so the address found afterwards must come from this call. The
    // ASSERT below keeps a null from reaching std::string.
    char* out = nullptr;
    EXPECT_EQ(resource_.ResourceData(c.code, 0, 0, nullptr, 0, &out), 1) << std::hex << c.code;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), c.file) << std::hex << c.code;
  }
  // Without a place for the address the code answers 0, even though the style is loaded.
  EXPECT_EQ(resource_.ResourceData(0x200003, 0, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(resource_.ResourceData(0x20000B, 0, 0, nullptr, 0, nullptr), 0);
}

// ---- Code 0 --------------------------------------------------------------------------------------------

constexpr LONG kProductAnswer = CZylStartResource::kProductAnswer;

TEST_F(StartResourceRootTest, ProductCodeWithOnlyTheFlagWritesTheFlag) {
  dawnpad::g_module.vendorChart = 1;
  // Starts at a value that is neither 0 nor 1, so an untouched flag can't pass for a written one.
  int flag = -5;
  EXPECT_EQ(resource_.ResourceData(0, reinterpret_cast<WPARAM>(&flag), 0, nullptr, 0, nullptr), kProductAnswer);
  // The answer has to be negative to stay apart from the 0 and 1 the other codes give.
  EXPECT_LT(kProductAnswer, 0);
  EXPECT_EQ(flag, 1);
}

// The product text "ZylmarQOR客户端" (15 GBK bytes) into buffers of several lengths: never past length, always
// terminated, never half a character; the bytes after length stay as they were.
TEST_F(StartResourceRootTest, ProductTextHonoursTheBufferLength) {
  struct Case {
    int length;
    std::string text;
  };
  const std::string product = "ZylmarQOR客户端";
  // The text is 9 single-byte letters and three characters of two bytes. Length 11 leaves 10 bytes
  // before the terminator, enough for half of 客, so the text stops after 9; length 12 fits 客
  // whole, and 16 is the first length that holds all 15 bytes.
  for (const Case& c : {Case{0, ""}, Case{1, ""}, Case{10, "ZylmarQOR"}, Case{11, "ZylmarQOR"},
                        Case{12, "ZylmarQOR客"}, Case{16, product}, Case{40, product}}) {
    // The buffer is longer than the largest length passed, so a write past that length changes a
    // '#' and is seen.
    std::array<char, 48> buffer;
    buffer.fill('#');
    EXPECT_EQ(resource_.ResourceData(0, 0, 0, buffer.data(), c.length, nullptr), kProductAnswer);
    // With length 0 not even a terminator may be written, so there is no string to read and only
    // the first byte is checked.
    if (c.length == 0) {
      EXPECT_EQ(buffer[0], '#');
      continue;
    }
    EXPECT_EQ(std::string(buffer.data()), c.text) << c.length;
    EXPECT_TRUE(std::all_of(buffer.begin() + c.length, buffer.end(), [](char b) { return b == '#'; })) << c.length;
  }
}

TEST_F(StartResourceRootTest, ProductCodeHandsOutMarketsWithin64Bytes) {
  struct Case {
    const char* name;
    std::string value;  // of Markets; null: no key
    std::string markets;
  };
  const std::string longMarkets(70, 'M');
  for (const Case& c : {Case{"missing", "", ""}, Case{"set", "SH,SZ", "SH,SZ"},
                        Case{"long", longMarkets, longMarkets.substr(0, 63)}}) {
    // An empty value writes no key. That row has to come first, since the later rows leave their
    // value in UserDef.ini.
    if (!c.value.empty()) WriteUserDef("Markets", c.value.c_str());
    std::array<char, 80> markets;
    markets.fill('#');
    // The buffer's address travels in lParam without a length, so a caller must provide
    // kMarketsSize bytes. Of the 70 letters 63 arrive, followed by the terminator.
    EXPECT_EQ(resource_.ResourceData(0, 0, reinterpret_cast<LPARAM>(markets.data()), nullptr, 0, nullptr),
              kProductAnswer);
    EXPECT_EQ(std::string(markets.data()), c.markets) << c.name;
    EXPECT_TRUE(std::all_of(markets.begin() + CZylStartResource::kMarketsSize, markets.end(),
                            [](char b) { return b == '#'; }))
        << c.name;
  }
}

TEST_F(StartResourceRootTest, DownloadListsDefaultToOne) {
  // Only one key is written, so hbd shows a value that was read and dat the default.
  WriteUserDef("DownLoadList_HBD", "0");
  const dawnpad::DownloadLists lists = dawnpad::ReadDownloadLists();
  EXPECT_EQ(lists.hbd, 0);
  EXPECT_EQ(lists.dat, 1);
}

// Codes that write through a caller's pointer, or need the studio view, answer 0 without it.
TEST_F(StartResourceRootTest, MissingPointersOrViewAnswerZero) {
  // Holds because no host was started; the window list below needs the studio view to be missing.
  ASSERT_EQ(g_pStudioView, nullptr);
  char* out = nullptr;
  int value = 0;
  char point[8] = {};
  // First a null buffer with a sufficient length, then a real buffer whose length 4 is too short.
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeChartPopup, 0, 0, nullptr, 8, nullptr), 0);
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeChartPopup, 0, 0, point, 4, nullptr), 0);
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeWindowList, 0, 0, nullptr, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  // One of the two pointers is not enough: the second value has no address here.
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeActiveChart, reinterpret_cast<WPARAM>(&value), 0,
                                   nullptr, 0, nullptr),
            0);
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeAbout, 0, 0, nullptr, 0, nullptr), 0)
      << "no about box in the maker's editions";
  EXPECT_EQ(resource_.ResourceData(CZylStartResource::kCodeNothing, 0, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(resource_.ResourceData(99, 0, 0, nullptr, 0, nullptr), 0);
}

// ---- The window list ----------------------------------------------------------------------------------

std::vector<WindowListEntry> Entries(const std::vector<BYTE>& list) {
  std::vector<WindowListEntry> entries;
  EXPECT_EQ(list.size() % WindowListEntry::kSize, 0u);
  for (std::size_t offset = 0; offset + WindowListEntry::kSize <= list.size(); offset += WindowListEntry::kSize)
    entries.push_back(dawnpad::DecodeWindowListEntry(list.data() + offset));
  EXPECT_FALSE(entries.empty());
  if (!entries.empty()) {
    const BYTE* last = list.data() + list.size() - WindowListEntry::kSize;
    EXPECT_TRUE(std::all_of(last, last + WindowListEntry::kSize, [](BYTE b) { return b == 0; }))
        << "the list ends with a zero entry";
    entries.pop_back();
  }
  return entries;
}

// The ids stay in list order, so comparing them also checks that order.
std::vector<std::uint32_t> ListedIds(const std::vector<RegisteredView>& views, int edition) {
  std::vector<std::uint32_t> ids;
  for (const WindowListEntry& entry : Entries(dawnpad::BuildWindowList(views, edition))) ids.push_back(entry.viewId);
  return ids;
}

// Each row gives id, name, alias and second value. The row with id 0 and the one with an empty
// name are listed in no edition tested here. Some of the other rows are left out by edition, so a
// change to one of them can alter several expected lists.
const std::vector<RegisteredView> kViews = {
    {999, "工作台", "", 1},
    {108, "开始页", "", 2},
    {3001, "ZylmarPyxtalk", "", 3},
    {3002, "Zylmar消息接收器", "", 4},
    {1500, "十大股东搜索", "", 5},
    {1901, "改了名的图表", "", 6},   // excluded by its id
    {1200, "服务器项目管理", "", 7},
    {2001, "分析图表", "", 8},
    {0, "没有编号", "", 9},
    {1000, "数据交换", "", 10},
    {2002, "", "", 11},
};

TEST(WindowListTest, ExclusionRowsApplyByEdition) {
  struct Case {
    const char* name;
    int edition;
    std::vector<std::uint32_t> ids;
  };
  // View 2001 is listed in all four editions; 1500, 1901, 1200 and 1000 in none. View 999 appears
  // only in 0x3000001, which sets that edition apart from 0x300000C. The expected ids follow the
  // order of registration, not of the numbers.
  for (const Case& c : {Case{"maker's editions: every row", 0, {2001}},
                        Case{"0x300000C: rows of 0 and 0x300000C", 0x300000C, {108, 3001, 3002, 2001}},
                        Case{"0x2000002: messaging rows", 0x2000002, {2001}},
                        Case{"another edition: rows of 0 only", 0x3000001, {999, 108, 3001, 3002, 2001}}})
    EXPECT_EQ(ListedIds(kViews, c.edition), c.ids) << c.name;
}

TEST(WindowListTest, EntryCarriesCaptionPinyinAndSecondValue) {
  // The first view has no alias and keeps its name; the second shows its alias instead. Both get
  // "(窗口)" in the caption and "(CK)" in the pinyin, where Chinese characters give their initials
  // and Latin letters stay as they are.
  const std::vector<WindowListEntry> entries =
      Entries(dawnpad::BuildWindowList({{2001, "分析图表", "", 77}, {2003, "Chart", "Brev", 78}}, 0));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].viewId, 2001u);
  EXPECT_EQ(entries[0].caption, "分析图表(窗口)");
  EXPECT_EQ(entries[0].pinyin, "FXTB(CK)");
  EXPECT_EQ(entries[0].secondValue, 77u);
  EXPECT_EQ(entries[1].caption, "Brev(窗口)") << "the alias names the entry";
  EXPECT_EQ(entries[1].pinyin, "Brev(CK)");

  // Reads the encoded entry by offset, so a layout change shows even when encoder and decoder
  // change together and still agree.
  std::array<BYTE, WindowListEntry::kSize> bytes{};
  dawnpad::EncodeWindowListEntry(entries[0], bytes.data());
  EXPECT_EQ(bytes[24], 2);
  EXPECT_EQ(bytes[26], '.');
  EXPECT_EQ(bytes[27], 2);
  EXPECT_EQ(bytes[28], '.');
}

// The pinyin comes from the caption's first characters, counted as characters, never cut inside one, and
// ends with its NUL before the caption at offset 52.
TEST(WindowListTest, PinyinOfTheFirst22Characters) {
  // The single-byte "A" shifts each 图 to an odd offset, so a cut at an even byte count would split
  // one. The 22 characters counted are the "A" and 21 of the 30 that follow.
  std::string name = "A";
  for (int i = 0; i < 30; ++i) name += "图";
  const std::vector<WindowListEntry> entries = Entries(dawnpad::BuildWindowList({{2001, name, "", 0}}, 0));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].pinyin, "A" + std::string(21, 'T'));
  // One byte for the "A" and two for each character after it give an odd size as long as none is
  // halved; the suffix adds an even number of bytes.
  EXPECT_EQ(entries[0].caption.size() % 2, 1u) << "the caption is cut on whole characters";
}

// An unchanged list keeps its buffer; a list of other views with as many entries replaces it.
TEST(WindowListTest, KeptUntilTheListedViewsChange) {
  dawnpad::WindowList list;
  const std::vector<BYTE> first = dawnpad::BuildWindowList({{2001, "分析图表", "", 0}, {2002, "新闻", "", 0}}, 0);
  // KeepWindowList answers true when it took the new list and false when the old one stayed. In
  // that second case the address must stay too, since callers are handed the buffer itself.
  EXPECT_TRUE(dawnpad::KeepWindowList(list, first));
  const BYTE* buffer = list.Data();
  EXPECT_FALSE(dawnpad::KeepWindowList(list, first));
  EXPECT_EQ(list.Data(), buffer);

  const std::vector<BYTE> other = dawnpad::BuildWindowList({{2001, "分析图表", "", 0}, {2003, "资讯", "", 0}}, 0);
  // Makes sure the two lists differ in content only, so that a comparison by size alone would miss
  // the change.
  ASSERT_EQ(other.size(), first.size());
  EXPECT_TRUE(dawnpad::KeepWindowList(list, other)) << "a view closed and another opened";
  // Two views are counted; the closing zero entry is not.
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(std::equal(other.begin(), other.end(), list.Data()));
}

// ---- Under the host -----------------------------------------------------------------------------------

using dawnpad_test::HostCallsOf;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kChartViewName[] = "分析图表";

TEST_F(StartResourceRootTest, StartPutsUpTheCommonToolBarShortCutAndService) {
  // Starting the host starts the resource, so all that is checked below has already happened when
  // the constructor returns. Anything the start reads from settings must be set before this line.
  DawnpadUnderHost dawnpad;
  ASSERT_NE(dawnpad.Resource(), nullptr);
  CZylToolBar* bar = dawnpad.Resource()->CommonToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, zylfc::FrameToolBar("常用功能"));
  EXPECT_EQ(bar->GetLanguageGroup(), 4);
  EXPECT_EQ(bar->GetLanguageKeyID(), 2003u);
  struct Text {
    UINT id;
    const char* text;
  };
  // Button 52772 has no text in this edition, but its tip must still match the one for its
  // command.
  for (const Text& t : {Text{52771, "报价"}, Text{52777, "走势"}, Text{52778, "Ｋ线"}, Text{52785, "资讯"},
                        Text{52786, "Ｆ10"}, Text{52800, "委托"}, Text{52810, "易编程"}, Text{52811, "筛选"},
                        Text{52814, "Pyxtalk"}, Text{52772, ""}}) {
    EXPECT_EQ(bar->GetButtonText(t.id), t.text) << t.id;
    EXPECT_EQ(std::string(bar->GetButtonTip(t.id).GetString()), dawnpad::CommandToolTip(t.id)) << t.id;
  }
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1000), 1);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1001), 1);
  // ElementsAre with a single matcher also demands that the call was made exactly once.
  EXPECT_THAT(HostCallsOf("AddShortCut"), ElementsAre(HasSubstr("QOR工作台 (Ｆ１)")));
  EXPECT_THAT(HostCallsOf("ShowSystemTray"), ElementsAre(HasSubstr("1")));
  EXPECT_THAT(HostCallsOf("CreateP2PService_DN"), ElementsAre(AllOf(HasSubstr("8900"), HasSubstr("8932"))));
}

TEST_F(StartResourceRootTest, OpenUserDocumentRegistersTheDownloadLists) {
  WriteUserDef("DownLoadList_HBD", "0");
  DawnpadUnderHost dawnpad;
  ASSERT_NE(dawnpad.Resource(), nullptr);
  EXPECT_EQ(dawnpad.Resource()->OnOpenUserDocument(), 1);
  // The fallback -1 tells a value that was never registered from a registered 0. Only the first
  // list has a key in UserDef.ini; the other two register the default 1.
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandData", 0x50000010, -1), 0);
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandData", 0x50000011, -1), 1);
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandData", 0x50000012, -1), 1);
}

TEST_F(StartResourceRootTest, VendorChartEditionHidesTheToolBar) {
  // Set before the host starts, because information 1000 is checked straight after the start. The
  // bar itself is made all the same, and its style and visibility are checked once the user
  // document has been opened.
  dawnpad::g_module.vendorChart = 1;
  DawnpadUnderHost dawnpad;
  ASSERT_NE(dawnpad.Resource(), nullptr);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1000), 0);
  CZylToolBar* bar = dawnpad.Resource()->CommonToolBar();
  ASSERT_NE(bar, nullptr);
  dawnpad.Resource()->OnAfterOpenUserDocument();
  EXPECT_NE(bar->GetBarStyle() & 0x100u, 0u);
  EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(StartResourceRootTest, CompactEditionRetextsAndHidesButtons) {
  dawnpad::g_module.oemEdition = 0x300000F;
  DawnpadUnderHost dawnpad;
  ASSERT_NE(dawnpad.Resource(), nullptr);
  CZylToolBar* bar = dawnpad.Resource()->CommonToolBar();
  ASSERT_NE(bar, nullptr);
  // The new texts and the hiding are checked after this call, the step that follows opening the
  // user document.
  dawnpad.Resource()->OnAfterOpenUserDocument();
  EXPECT_EQ(bar->GetOptionByte(), 1);
  EXPECT_EQ(bar->GetButtonText(52772), "历史");
  EXPECT_EQ(bar->GetButtonText(52843), "系统消息");
  EXPECT_EQ(bar->GetButtonText(52771), "报价") << "texts it doesn't name stay";
  // Button 52843 is both given a new text and hidden, so the two changes must not depend on each
  // other. 52772, which has no text in the plain edition, gets one here and stays visible.
  for (UINT id : {52775u, 52776u, 52800u, 52843u}) EXPECT_FALSE(bar->IsButtonVisible(id)) << id;
  EXPECT_TRUE(bar->IsButtonVisible(52772));
}

// Style 516 (0x204) of the messaging view.
TEST_F(StartResourceRootTest, MessagingStyleEditionRestylesTheMessagingView) {
  dawnpad::g_module.oemEdition = 0x3000006;
  // The studio view is asked for explicitly; the host's default start leaves it out in the other
  // tests.
  DawnpadUnderHost dawnpad({.studioView = true});
  ASSERT_NE(dawnpad.Resource(), nullptr);
  ASSERT_NE(DawnpadUnderHost::StudioView(), nullptr);
  dawnpad.Resource()->OnAfterOpenUserDocument();
  EXPECT_THAT(HostCallsOf("ModifyZylViewStyle"), ElementsAre(AllOf(HasSubstr("ZylmarPyxtalk"), HasSubstr("0x204"))));
}

// Code 10 hands out the studio view's list: the same buffer while nothing changed, a new list when a view's
// caption changed though their number did not.
TEST_F(StartResourceRootTest, WindowListCodeKeepsItsBufferUntilTheViewsChange) {
  DawnpadUnderHost dawnpad({.studioView = true});
  ASSERT_NE(DawnpadUnderHost::StudioView(), nullptr);
  // The maker's editions leave the workbench out of the list, so this view is needed to give it a
  // first entry.
  ASSERT_NE(zylfc::AddHostView(2001, kChartViewName, RUNTIME_CLASS(CZylView), "test"), nullptr);

  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(dawnpad.Send(CZylStartResource::kCodeWindowList, 0, 0, nullptr, 0, &first), 1);
  ASSERT_EQ(dawnpad.Send(CZylStartResource::kCodeWindowList, 0, 0, nullptr, 0, &second), 1);
  EXPECT_EQ(first, second);
  WindowListEntry entry = dawnpad::DecodeWindowListEntry(reinterpret_cast<const BYTE*>(first));
  EXPECT_EQ(entry.viewId, 2001u) << "the workbench itself is not listed in the maker's editions";
  EXPECT_EQ(entry.caption, "分析图表(窗口)");

  // The alias changes the caption without adding or removing a view, so comparing the number of
  // views would miss it. The new caption is checked rather than the pointer, because a new buffer
  // could get the old address.
  ASSERT_TRUE(CZylDataChannelCtrl::SetZylViewAliasName(kChartViewName, "图表"));
  char* third = nullptr;
  ASSERT_EQ(dawnpad.Send(CZylStartResource::kCodeWindowList, 0, 0, nullptr, 0, &third), 1);
  entry = dawnpad::DecodeWindowListEntry(reinterpret_cast<const BYTE*>(third));
  EXPECT_EQ(entry.caption, "图表(窗口)");
}

TEST_F(StartResourceRootTest, ActiveChartCodeGivesTheViewsTwoValues) {
  DawnpadUnderHost dawnpad;
  // Both start at 7 to show whether the call wrote to them. Without a chart view the code answers
  // 0 and the first value stays 7.
  DWORD first = 7;
  DWORD second = 7;
  const auto wParam = reinterpret_cast<WPARAM>(&first);
  const auto lParam = reinterpret_cast<LPARAM>(&second);
  EXPECT_EQ(dawnpad.Send(CZylStartResource::kCodeActiveChart, wParam, lParam), 0);
  EXPECT_EQ(first, 7u);

  CWnd* chart = zylfc::AddHostView(2001, kChartViewName, RUNTIME_CLASS(CZylView), "test");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(dawnpad.Send(CZylStartResource::kCodeActiveChart, wParam, lParam), 1);
  // The first value is the chart window's handle as a 32-bit number; the second is overwritten
  // with 0.
  EXPECT_EQ(first, HandleToUlong(chart->GetSafeHwnd()));
  EXPECT_EQ(second, 0u);
}

// The short-cut toggles the studio view: a shown one goes with a window track, a hidden one comes back.
TEST_F(StartResourceRootTest, ShortCutTogglesTheStudioView) {
  DawnpadUnderHost dawnpad({.studioView = true});
  CZylQorStudioView* view = DawnpadUnderHost::StudioView();
  ASSERT_NE(view, nullptr);
  const RECT from = {1, 2, 30, 40};
  // Short-cut 2 draws no track here, while 1 is the one that toggles the view.
  zylfc::PressShortCut(2, from);
  EXPECT_TRUE(HostCallsOf("DrawWindowTrack").empty());

  // Shown explicitly, so that the next press starts from a known state and has to hide the view.
  view->ShowWindow(SW_SHOW);
  zylfc::PressShortCut(1, from);
  EXPECT_THAT(HostCallsOf("DrawWindowTrack"), ElementsAre(HasSubstr("1")));
  EXPECT_FALSE(view->IsWindowVisible());

  zylfc::PressShortCut(1, from);
  EXPECT_TRUE(view->IsWindowVisible());
  // Still one call: the track is drawn when the view goes, not when it comes back.
  EXPECT_EQ(HostCallsOf("DrawWindowTrack").size(), 1u);
}

}  // namespace
