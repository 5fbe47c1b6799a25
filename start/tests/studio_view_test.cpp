/*
 * Tests of the studio view, which a host fixture creates afresh for each test and which is then
 * driven through window messages and direct calls. What the view does is read back from its own
 * state, from program-wide registries such as accelerators, application slots and recorded host
 * calls, and from recording modules that take the place of the chart, messaging and market data
 * modules. Settings that creation reads must be in place before the host and view are built, so
 * some tests destroy and rebuild the host between cases. Rectangles in the header are read after a
 * render, because painting sets them.
 */
#include "studio/ZylQorStudioView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dawnpad_test_support.h"
#include "core/EditionSettings.h"
#include "studio/StudioSettings.h"
#include "win/messages.h"
#include "win/window.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// An analysis or messaging module that records every resource-data call and gives one answer.
class RecordingModule : public CZylResource {
 public:
  // One recorded call, without the two output pointers, so tests compare just the values that went
  // in. The defaulted equality lets ElementsAre compare whole calls.
  struct Call {
    int code;
    WPARAM wParam;
    LPARAM lParam;
    int length;
    bool operator==(const Call&) const = default;
  };

  explicit RecordingModule(LONG answer) : m_answer(answer) {}

  // Leaves the buffer and the out pointer untouched, so a caller sees nothing but the fixed
  // answer.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* /*buffer*/, int length, char** /*out*/) override {
    calls.push_back({code, wParam, lParam, length});
    return m_answer;
  }

  // In order of arrival and not cleared by the module. A test that matches the full list therefore
  // also proves that creating the view made no further calls to this module.
  std::vector<Call> calls;

 private:
  LONG m_answer;
};

class StudioViewTest : public DawnpadRootTest {
 protected:
  StudioViewTest() : DawnpadRootTest("studio-view") {}

  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; the wrapper stops here
    // too, so no host is built on a half-prepared root.
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    m_host = std::make_unique<DawnpadUnderHost>();
  }
  void TearDown() override {
    // The reverse of SetUp: the host goes first and takes the view with it, and only then are the
    // application slots that the view filled reset and the root taken down.
    m_host.reset();
    zylfc::ResetApplicationSlots();
    DawnpadRootTest::TearDown();
  }

  // A recording module registered under name; the host owns it.
  RecordingModule* AddModule(int id, LPCSTR name, LONG answer = 0) {
    auto module = std::make_unique<RecordingModule>(answer);
    // Taken before the move, which leaves the unique_ptr empty. The pointer stays usable until
    // m_host is reset, and a refused registration gives nullptr instead.
    RecordingModule* kept = module.get();
    return m_host->host.AddHostResource(id, name, name, std::move(module)) ? kept : nullptr;
  }

  CZylQorStudioView* MakeView() {
    CZylQorStudioView* view = m_host->MakeStudioView();
    // ASSERT_NE needs a function returning void, so this check does not stop the test; callers
    // assert again before using the pointer.
    EXPECT_NE(view, nullptr);
    return view;
  }

  // Held by pointer so that a test can destroy the host midway and build another under changed
  // settings.
  std::unique_ptr<DawnpadUnderHost> m_host;
};

TEST_F(StudioViewTest, TheGlobalPointerNamesTheLiveView) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(g_pStudioView, view);
  // Destroying the host destroys the view, so from here on the old pointer must not be followed;
  // only the global is checked.
  m_host.reset();
  EXPECT_EQ(g_pStudioView, nullptr);
}

TEST_F(StudioViewTest, CreationAddsTheEightFunctionGroupsInOrder) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> functions;
  // Each function becomes one string of position, kind, caption and function name. The last two
  // are separate values: position 3 shows 自助交易 but names 委托交易, and position 4 is the only one of
  // kind 1.
  for (const CZylAppStudioBox::Function& function : view->StudioBox().GetFunctions())
    functions.push_back(std::to_string(function.position) + " " + std::to_string(function.kind) + " " +
                        function.caption + " " + function.functionName);
  EXPECT_THAT(functions, ElementsAre("0 0 分析图表 分析图表", "1 0 基本分析 基本分析", "2 0 新闻资讯 新闻资讯",
                                     "3 0 自助交易 委托交易", "4 1 即时交流 ZylmarPyxtalk", "5 0 投资管理 投资管理",
                                     "6 0 条件筛选 筛选方案", "7 0 易编程管理器 易编程管理器"));
  EXPECT_TRUE(view->StudioBox().GetStyle() & WS_VISIBLE);
}

TEST_F(StudioViewTest, CreationSetsTheApplicationSlotsOfTheEdition) {
  const auto text = [](int slot) {
    // Zeroed first, so a slot that writes nothing reads as an empty string.
    char buffer[1024] = {};
    CZylAppStudioView::GetApplicationString(slot, buffer, sizeof buffer);
    return std::string(buffer);
  };

  ASSERT_NE(MakeView(), nullptr);
  EXPECT_EQ(text(7), "x=342;y=108;addr=www.zylmar.com");

  m_host.reset();
  // Set between two hosts, since the slots are filled while the view is created. With the flag on,
  // string slot 7 is empty and slots 5 and 6 carry the vendor's texts.
  dawnpad::g_module.vendorChart = 1;
  m_host = std::make_unique<DawnpadUnderHost>();
  ASSERT_NE(MakeView(), nullptr);
  EXPECT_EQ(text(7), "");
  EXPECT_EQ(text(6), dawnpad::settings::kVendorChartRegistrationAddress);
  EXPECT_EQ(text(5), dawnpad::settings::kVendorChartDisclaimer);
  // Integer slots are apart from string slots of the same number: slot 5 holds the disclaimer as
  // text and 1 as a number.
  for (const int slot : {3, 4, 5}) EXPECT_EQ(CZylAppStudioView::GetApplicationInt(slot), 1) << slot;
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(2), 0);
}

// Code pages 0 and 936 give the text as stored, 950 gives it converted to Big5, and 1252 gives the
// separate English wording.
TEST(StudioDisclaimer, FollowsTheLanguagesCodePage) {
  EXPECT_STREQ(dawnpad::studio::VendorChartDisclaimer(0).GetString(), dawnpad::settings::kVendorChartDisclaimer);
  EXPECT_STREQ(dawnpad::studio::VendorChartDisclaimer(936).GetString(), dawnpad::settings::kVendorChartDisclaimer);
  EXPECT_STREQ(dawnpad::studio::VendorChartDisclaimer(950).GetString(),
               CZylDataChannelCtrl::ChnCode_GBKtoBIG5(dawnpad::settings::kVendorChartDisclaimer).GetString());
  EXPECT_STREQ(dawnpad::studio::VendorChartDisclaimer(1252).GetString(),
               dawnpad::settings::kVendorChartDisclaimerEnglish);
}

TEST_F(StudioViewTest, TheCallCentrePictureIsTakenOnlyFromTheStudiosIconFolder) {
  WritePicture("face.png", 20, 10);  // in the FACE folder below the icon folder
  struct Case {
    const char* setting;
    bool loaded;
  };
  const Case cases[] = {{"", false}, {"missing.png", false}, {"FACE\\face.png", false}, {"..\\zylqorico\\x.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // The setting takes effect when the view is created, so each case drops the old host, writes
    // the setting and only then builds a new one. FACE\face.png exists on disk and is still
    // refused, because it lies in a subfolder.
    m_host.reset();
    WriteUserDef("CallCenterBmp", c.setting);
    m_host = std::make_unique<DawnpadUnderHost>();
    CZylQorStudioView* view = MakeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CallCenterBitmap() != nullptr, c.loaded);
  }

  m_host.reset();
  // The accepted form: a picture directly in the icon folder, named in the setting by its bare
  // file name.
  WriteFile("C:\\ZylQor\\zylconfig\\zylqorico\\callcenter.png", *win::EncodePng(win::Picture(200, 21)));
  WriteUserDef("CallCenterBmp", "callcenter.png");
  m_host = std::make_unique<DawnpadUnderHost>();
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->CallCenterBitmap(), nullptr);
}

TEST_F(StudioViewTest, TheStudioBoxGoesWhereTheHeaderLeftItsPlaceAndBackThereOnResizing) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOZORDER);
  // GetWindowRect answers in screen coordinates; they are turned into the view's client
  // coordinates to be comparable with StudioBoxRect.
  const auto boxRect = [&] {
    CRect box;
    view->StudioBox().GetWindowRect(&box);
    view->ScreenToClient(&box);
    return box;
  };

  // Painting the header settles the box's place, so the render comes before the rectangles are
  // read. In the 800 by 500 view the box keeps 4 pixels at each side, 64 above and 20 below: 800 -
  // 4 = 796 and 500 - 20 = 480.
  ASSERT_TRUE(win::RenderWindow(view->GetSafeHwnd()).has_value());
  EXPECT_EQ(view->StudioBoxRect(), CRect(4, 64, 796, 480));
  EXPECT_EQ(boxRect(), view->StudioBoxRect());

  // Pushes the box out of place while the view keeps its size. WM_SIZE is then sent by hand with
  // the same 800 by 500, and must put the box back without another render.
  view->StudioBox().SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
  EXPECT_EQ(boxRect(), view->StudioBoxRect());
}

TEST_F(StudioViewTest, CreationRegistersEscAndTheTwentyThreeAcceleratorsInOrder) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);

  std::vector<std::string> own;
  // The registry is shared, so entries are filtered by owner. Key 27 is VK_ESCAPE.
  for (const zylfc::ZylAccelerator& accelerator : zylfc::RegisteredAccelerators())
    if (accelerator.owner == view)
      own.push_back(std::to_string(accelerator.key) + " " + std::to_string(accelerator.flags) + " " +
                    std::to_string(accelerator.code) + " " + accelerator.text2);
  EXPECT_THAT(own, ElementsAre("27 32768 32212 关闭"));

  std::vector<std::string> application;
  // These entries are tied to the view's window handle, not to the view object. Function keys have
  // consecutive codes, so VK_F10 - VK_F1 + 1 gives 10, and subtracting kZylAccelNone leaves the
  // bare modifier bits: "10 4 32338" is Alt+F10.
  for (const zylfc::AppAccelerator& accelerator : zylfc::AppAccelerators())
    if (accelerator.target == view->GetSafeHwnd())
      application.push_back(std::to_string(accelerator.key - VK_F1 + 1) + " " +
                            std::to_string(accelerator.modifiers - kZylAccelNone) + " " +
                            std::to_string(accelerator.command) + " " + accelerator.name);
  // F-key number, modifier bits (1 Shift, 2 Ctrl, 4 Alt), command, name.
  EXPECT_THAT(application,
              ElementsAre("1 1 32303 系统帮助", "1 0 32300 工作台", "2 0 32304 动态行情列表", "2 1 32307 历史行情列表",
                          "3 0 32308 行情排行列表", "2 2 32305 星空图", "2 4 32306 综合排行", "4 0 32312 分时走势图",
                          "6 0 32320 技术指标分析", "7 0 32324 成交公告", "9 0 32332 新闻信息", "12 0 32344 综合浏览",
                          "1 4 32302 个股文本资料", "1 2 32301 个股新闻信息", "10 4 32338 股海日志",
                          "4 1 52770 走势回放", "6 1 32847 Ｋ线回放", "10 0 32336 基本分析", "8 0 32328 交易和转账",
                          "8 2 52801 外挂网上交易", "9 1 52811 条件筛选", "11 2 52827 投资计算器",
                          "11 4 52828 利润计算器"));
}

TEST_F(StudioViewTest, TheCommonToolBarGetsItsDropDownsAndHidesTheButtonsTheyCarry) {
  for (const int windowsNt : {1, 0}) {
    SCOPED_TRACE(windowsNt);
    m_host.reset();
    // Must come after the old host is gone and before the new one exists, because the tool bar is
    // arranged while the view is created.
    zylfc::SetWindowsNT2000XP(windowsNt);
    m_host = std::make_unique<DawnpadUnderHost>();
    ASSERT_NE(MakeView(), nullptr);
    CZylToolBar* bar = m_host->Resource()->CommonToolBar();
    ASSERT_NE(bar, nullptr);

    // 52833 with 52834 too, where a bar carries the data-maintenance button (the common bar does not).
    for (const auto& [button, drop] : {std::pair{52780u, 52784u}, {52814u, 52815u}, {52826u, 52830u}}) {
      // The style is a set of bits, so only the drop-down bit is tested.
      EXPECT_TRUE(bar->GetButtonStyle(button) & kZylButtonDrop) << button;
      EXPECT_EQ(bar->GetButtonDropCommand(button), drop) << button;
    }
    for (const UINT hidden : {52781u, 52782u, 52783u, 52816u, 52817u, 52820u, 32838u, 32840u, 32841u, 52845u, 32843u,
                              32844u, 32845u, 52790u, 52812u, 52851u, 32847u, 32842u, 52827u, 52828u, 52829u, 52831u,
                              32850u, 32851u, 32854u, 32855u, 52864u})
      EXPECT_FALSE(bar->IsButtonVisible(hidden)) << hidden;
    // The drop-down buttons 52780, 52814 and 52826 themselves must stay visible.
    for (const UINT shown : {52771u, 52780u, 52814u, 52826u, 52785u})
      EXPECT_TRUE(bar->IsButtonVisible(shown)) << shown;
    EXPECT_EQ(bar->GetShowTextInfo(), kZylToolTextRight);
    EXPECT_EQ(bar->IsButtonVisible(52825), windowsNt != 0) << "the live Excel output needs the system's support";
  }
  // The last pass leaves the program-wide flag at 0; it is set back to 1 for the tests that
  // follow.
  zylfc::SetWindowsNT2000XP(1);
}

TEST_F(StudioViewTest, ChartModuleMenuCommandsGoBackToTheChartModuleWithTheirId) {
  RecordingModule* chart = AddModule(101, "ZylVandChart");
  ASSERT_NE(chart, nullptr);
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);

  // Both ends of two neighbouring ranges: 41700 and 41799 arrive with code 0x70002019, 41800 and
  // 41899 with 0x70002017. The command id travels unchanged as wParam, so 41799 and 41800 differ
  // by one but take different codes.
  for (const UINT command : {41700u, 41799u, 41800u, 41899u}) view->SendMessage(WM_COMMAND, command, 0);

  using Call = RecordingModule::Call;
  EXPECT_THAT(chart->calls, ElementsAre(Call{0x70002019, 41700, 0, 0}, Call{0x70002019, 41799, 0, 0},
                                        Call{0x70002017, 41800, 0, 0}, Call{0x70002017, 41899, 0, 0}));
}

TEST_F(StudioViewTest, ATypedCharacterOpensTheChartKeyboardWizardAndOtherKeysGoToTheBase) {
  RecordingModule* chart = AddModule(101, "ZylVandChart");
  ASSERT_NE(chart, nullptr);
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const LPARAM keyData = 0x00080001;  // repeat count 1, the key's scan code

  // 1 means the view handled the key, 0 that it is left to the base. Only a key-down of a
  // character with key data counts, so F5, zero key data and the key-up all give 0.
  EXPECT_EQ(view->OnZylLastAppProcessor(WM_KEYDOWN, '7', keyData), 1);
  EXPECT_EQ(view->OnZylLastAppProcessor(WM_KEYDOWN, VK_F5, keyData), 0);
  EXPECT_EQ(view->OnZylLastAppProcessor(WM_KEYDOWN, '7', 0), 0) << "no key data: not a typed key";
  EXPECT_EQ(view->OnZylLastAppProcessor(WM_KEYUP, '7', keyData), 0);

  // One call for four messages; the character is passed twice, as wParam and as the length.
  EXPECT_THAT(chart->calls, ElementsAre(RecordingModule::Call{1, '7', keyData, '7'}));
}

TEST_F(StudioViewTest, HeaderLinksInvalidateOnlyTheLinksWhoseHoverStateChanges) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOZORDER);
  // A hidden window gathers no update region, so the view must be shown before invalidation can be
  // measured.
  view->ShowWindow(SW_SHOW);
  ASSERT_TRUE(win::RenderWindow(view->GetSafeHwnd()).has_value());  // paints the header: the links' rectangles
  const CRect help = view->HelpLinkRect();
  const CRect user = view->UserLinkRect();
  ASSERT_FALSE(help.IsRectEmpty());
  ASSERT_FALSE(user.IsRectEmpty());

  // Moves the mouse to point; the part of the view that must be painted again then.
  const auto moveTo = [&](CPoint point) {
    // Clears what earlier steps left to repaint, so the rectangle read below comes from this move
    // alone.
    ValidateRect(view->GetSafeHwnd(), nullptr);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    CRect invalid;
    GetUpdateRect(view->GetSafeHwnd(), &invalid, FALSE);
    return invalid;
  };
  CRect both;
  // GetUpdateRect gives the bounding rectangle of the update region, so two invalidated links are
  // expected as their union.
  both.UnionRect(&help, &user);

  // The moves build on each other, as the result depends on the link hovered before. Going from
  // help to user repaints both, leaving user for empty space repaints user alone, and a move
  // inside one link repaints nothing.
  EXPECT_EQ(moveTo(CPoint(2, 200)), CRect()) << "empty space to empty space";
  EXPECT_EQ(moveTo(help.TopLeft()), help);
  EXPECT_EQ(view->HoverLink(), CZylQorStudioView::kHelpLink);
  EXPECT_EQ(moveTo(help.TopLeft() + CPoint(1, 1)), CRect()) << "within the help link";
  EXPECT_EQ(moveTo(user.TopLeft()), both);
  EXPECT_EQ(view->HoverLink(), CZylQorStudioView::kUserLink);
  EXPECT_EQ(moveTo(CPoint(2, 200)), user);
  EXPECT_EQ(view->HoverLink(), CZylQorStudioView::kNoLink);
}

TEST_F(StudioViewTest, HeaderLinkClicksOpenTheHelpOrTheMessagingUserDetails) {
  RecordingModule* messaging = AddModule(3000, "Murmelo", 1);
  ASSERT_NE(messaging, nullptr);
  zylfc::SetHostProgramPath("C:\\App\\host.exe");
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOZORDER);
  // The links have rectangles to click on only after the header has been painted.
  ASSERT_TRUE(win::RenderWindow(view->GetSafeHwnd()).has_value());
  const auto click = [&](CPoint point) { view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y)); };

  // Drops the calls recorded while the view was created, so the empty list below speaks for the
  // click alone.
  zylfc::ClearHostCalls();
  click(CPoint(2, 200));
  EXPECT_THAT(zylfc::RecordedHostCalls(), IsEmpty()) << "outside both links";
  EXPECT_THAT(messaging->calls, IsEmpty());

  click(view->HelpLinkRect().TopLeft());
  EXPECT_THAT(dawnpad_test::HostCallsOf("HtmlHelp"), ElementsAre(HasSubstr("C:\\App\\zylqor.chm")));

  click(view->UserLinkRect().TopLeft());
  // The user link does two things: it makes the host ignore window tracking and sends one request
  // to the messaging module.
  EXPECT_THAT(dawnpad_test::HostCallsOf("IgnoreWindowTrack"), ElementsAre("ignore 1"));
  EXPECT_THAT(messaging->calls, ElementsAre(RecordingModule::Call{0x30002034, 0, 0, 0}));
  // The path is program-wide, so it is emptied again for later tests.
  zylfc::SetHostProgramPath("");
}

TEST_F(StudioViewTest, HelpOpensTheHelpFileNextToTheHostProgramWithTheWorkbenchTopic) {
  zylfc::SetHostProgramPath("C:\\App\\host.exe");
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  zylfc::ClearHostCalls();

  view->OpenHelp();

  // The program's file name is replaced by the help file, and the topic follows after "::\". The
  // click test matches only the part up to zylqor.chm.
  EXPECT_THAT(dawnpad_test::HostCallsOf("HtmlHelp"),
              ElementsAre(HasSubstr("C:\\App\\zylqor.chm::\\mk:@MSITStore:zylqor.CHM::/工作台.htm")));
  zylfc::SetHostProgramPath("");
}

TEST(StudioHelpPath, JoinsTheProgramsFolderTheFileAndTheTopic) {
  struct Case {
    const char* program;
    const char* file;
    std::optional<std::string_view> topic;
    const char* path;
  };
  // An empty file name falls back to zylqor.chm, and no topic means no "::\" part. The last case
  // has the program in the drive's root, where the result must keep exactly one backslash.
  const Case cases[] = {
      {"C:\\App\\host.exe", "", std::nullopt, "C:\\App\\zylqor.chm"},
      {"C:\\App\\host.exe", "", "/a.htm", "C:\\App\\zylqor.chm::\\/a.htm"},
      {"C:\\App\\host.exe", "own.chm", std::nullopt, "C:\\App\\own.chm"},
      {"C:\\host.exe", "", std::nullopt, "C:\\zylqor.chm"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(dawnpad::studio::HelpPath(c.program, c.file, c.topic).GetString(), c.path) << c.program << c.file;
}

TEST_F(StudioViewTest, ServerCaptionsNameTheWorkbenchServerAndTellWhetherMarketDataHasItsOwn) {
  for (const LONG ownServer : {0, 1}) {
    SCOPED_TRACE(ownServer);
    m_host.reset();
    m_host = std::make_unique<DawnpadUnderHost>();
    // Registered anew on each pass, since the previous module died with its host. Its answer plays
    // the part of "has its own server".
    RecordingModule* marketData = AddModule(100, "ZylVandData", ownServer);
    ASSERT_NE(marketData, nullptr);
    CZylQorStudioView* view = MakeView();
    ASSERT_NE(view, nullptr);

    CString host, caption;
    int port = 0;
    // The answer only changes the return value, 31 for 1 and 2 for 0; caption and port stay those
    // of the workbench server. The module is asked exactly once.
    EXPECT_EQ(view->GetServerCaptionEx(caption, host, &port), ownServer ? 31 : 2);
    EXPECT_STREQ(caption.GetString(), "ZylmarQOR服务器");
    EXPECT_FALSE(host.IsEmpty());
    EXPECT_EQ(port, 708);
    EXPECT_THAT(marketData->calls, ElementsAre(RecordingModule::Call{0x1000301A, 0, 0, 0}));
  }
}

TEST_F(StudioViewTest, DataQueriesGoToTheMarketDataModuleAndGiveMinusOneWithoutIt) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  // No market data module is registered yet, so each query gives -1 instead of a module's answer.
  EXPECT_EQ(view->QueryDataDefault(), -1);
  EXPECT_EQ(view->QueryDataPair("a", "b"), -1);
  EXPECT_EQ(view->QueryDataPair2("a", "b"), -1);
  EXPECT_EQ(view->QueryDataTriple(3, "a", "b"), -1);

  // Added after the view was created and after queries had failed, yet the next queries reach it,
  // so the view must not settle on having no module.
  RecordingModule* marketData = AddModule(100, "ZylVandData", 7);
  ASSERT_NE(marketData, nullptr);
  EXPECT_EQ(view->QueryDataDefault(), 7);
  EXPECT_EQ(view->QueryDataPair2("a", "b"), 7);
  EXPECT_EQ(view->QueryDataTriple(3, "a", "b"), 7);
  // Fatal on a wrong count, because the lines below index into the list. Each kind of query has
  // its own code, and the triple's number 3 arrives as wParam.
  ASSERT_EQ(marketData->calls.size(), 3u);
  EXPECT_EQ(marketData->calls[0].code, 0x30001005);
  EXPECT_EQ(marketData->calls[1].code, 0x30001004);
  EXPECT_EQ(marketData->calls[2].code, 0x30001003);
  EXPECT_EQ(marketData->calls[2].wParam, 3u);
}

TEST_F(StudioViewTest, TheHideHotKeyTogglesTheHostsMainWindow) {
  CZylQorStudioView* view = MakeView();
  ASSERT_NE(view, nullptr);
  CWnd* mainWindow = CZylDataChannelCtrl::GetZylMainWnd();
  ASSERT_NE(mainWindow, nullptr);

  mainWindow->ShowWindow(SW_SHOW);
  // Cleared after showing the window, so only what the hot key causes is compared.
  zylfc::ClearHostCalls();
  view->SendMessage(WM_HOTKEY, 1, 0);
  // The test changes the visibility itself, because the hot key picks its request from the
  // window's current state: visible gives "show 0", which is SW_HIDE, and hidden gives "show 5",
  // which is SW_SHOW.
  mainWindow->ShowWindow(SW_HIDE);
  view->SendMessage(WM_HOTKEY, 1, 0);

  EXPECT_THAT(dawnpad_test::HostCallsOf("ShowApp"), ElementsAre("show 0", "show 5"));
}

}  // namespace
