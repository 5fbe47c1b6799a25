// The studio view's chart hot-key modes against what the chart module, the chart's stand-in view ("分析图表"),
// the index module and the host were told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dawnpad_test_support.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/VandChartView.h"
#include "vandcore/ZylVandChart.h"
#include "vandcore/ZylVandIndex.h"
#include "win/messages.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"

// A chart view of the test's own under the analysis chart's caption: records the processor requests it gets
// and answers 0 ("not taken").
class CRefusingChartView : public CZylView {
  // AddHostView is given only the run-time class, so the host needs this macro and its
  // IMPLEMENT_DYNCREATE partner to make the view by itself.
  DECLARE_DYNCREATE(CRefusingChartView)

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // WM_USER + 1 carries a processor request, with the code in wParam and the record pointer, or
    // 0, in lParam. Everything else must reach the base class, or the window would not behave as
    // an ordinary host view.
    if (message != WM_USER + 1) return CZylView::WindowProc(message, wParam, lParam);
    vandcore::AddRecordedCall({vandcore::kChartViewCaption, vandcore::CallKind::ViewRequest, static_cast<int>(wParam),
                               0, lParam, "", {}, 0});
    // The 0 is what sets off the second sending of a record request; see
    // ARequestTheChartRefusesGoesAgainToTheChartTheStartPageNames.
    return 0;
  }
};

IMPLEMENT_DYNCREATE(CRefusingChartView, CZylView)

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using vandcore::CallKind;
using vandcore::CZylVandChartView;

// The modifiers are bits and may be combined: kCtrl | kAlt is 6, which the key tables must treat
// as neither Ctrl nor Alt alone.
constexpr UINT kNone = 0;
constexpr UINT kCtrl = 2;
constexpr UINT kAlt = 4;
constexpr UINT kShift = 1;
constexpr UINT kEnhanced = 9660;
constexpr UINT kTraditional = 9661;
constexpr int kOtherViewId = 4999;
constexpr int kOtherChartId = 4998;
constexpr int kBrevChartId = 1901;

// A request as the chart should get it: code, command, the kind marker of a chart request, and the bytes
// given at their offsets; everything else zero.
std::vector<BYTE> RequestBytes(std::uint32_t code, std::uint32_t command,
                               std::vector<std::pair<std::size_t, std::vector<BYTE>>> parts = {}) {
  // The vector has the full size of the record, so comparing it with a recorded request also
  // proves that no stray byte is left over from an earlier key.
  std::vector<BYTE> bytes(144, 0);
  // The marker at offset 24 goes in front of the caller's parts, so a caller's part at the same
  // offset would be copied later and win. The empty parts at 0 and 4 copy nothing; the loop below
  // fills those eight bytes.
  parts.insert(parts.begin(), {{0, {}}, {4, {}}, {24, {1, 3, '.', 1}}});
  // Both numbers are laid out lowest byte first. Code 0x70002013 becomes 13 20 00 70 at offset 0,
  // and command 32312 (0x7E38) becomes 38 7E 00 00 at offset 4.
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<BYTE>(code >> (8 * i));
    bytes[4 + i] = static_cast<BYTE>(command >> (8 * i));
  }
  // Nothing checks the bounds, so offset plus length must stay within 144. The furthest part used
  // below is four bytes at 128, ending at 132.
  for (const auto& [offset, part] : parts) std::copy(part.begin(), part.end(), bytes.begin() + offset);
  return bytes;
}

// Reads back the code RequestBytes wrote, so a case states it once. The top byte is widened to
// unsigned before the shift by 24, because a value of 0x80 or more would otherwise move into the
// sign bit of an int.
std::uint32_t CodeOf(const std::vector<BYTE>& request) {
  return request[0] | request[1] << 8 | request[2] << 16 | static_cast<std::uint32_t>(request[3]) << 24;
}

// Gives a fixed-width text field padded with zeros: "999999" in width 8 is six digits and two zero
// bytes. The text must not be longer than width, since it is copied without a check.
std::vector<BYTE> Text(const char* text, std::size_t width) {
  std::vector<BYTE> field(width, 0);
  std::memcpy(field.data(), text, std::strlen(text));
  return field;
}

// Keeps just the two values the mode tests compare; the lParam and buffer of a module call are
// left out and so are not verified by them.
struct ChartCall {
  int code;
  WPARAM wParam;
  bool operator==(const ChartCall&) const = default;
};

// GoogleTest finds this by argument type and uses it in failure messages; hexadecimal matches the
// way most of the codes are written here.
void PrintTo(const ChartCall& call, std::ostream* out) { *out << std::hex << call.code << "/" << call.wParam; }

class HotKeyModesTest : public DawnpadRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    vandcore::ResetAnswers();
  }
  void TearDown() override {
    // The message queue belongs to the thread and outlives the test, so commands left in it could
    // turn up in the next test's drain.
    DrainPostedCommands();
    // The host goes before the base class tears down, because the root, the manual clock and the
    // module's globals must outlast the view and modules that use them. Clearing the records
    // afterwards also removes calls made during shutdown.
    m_host.reset();
    vandcore::ClearRecordedCalls();
    DawnpadRootTest::TearDown();
  }

  // The studio view, the index module and, when asked, the chart module with its view; another view is active
  // and every record is cleared.
  CZylQorStudioView& Start(bool withChart = true) {
    // The old host must be gone before the new one is built, since there is one start resource
    // object per process. Assignment alone would construct the second while the first is still
    // alive.
    m_host.reset();
    m_host = std::make_unique<DawnpadUnderHost>(DawnpadUnderHost::Options{.studioView = true});
    m_view = DawnpadUnderHost::StudioView();
    EXPECT_NE(m_view, nullptr);
    zylhost::ZylHost& host = m_host->host;
    EXPECT_TRUE(host.AddHostResource(1002, "ZylVandIndex", "", std::make_unique<vandcore::CZylVandIndex>()));
    if (withChart) {
      EXPECT_TRUE(host.AddHostResource(101, "ZylVandChart", "", std::make_unique<vandcore::CZylVandChart>()));
    }
    EXPECT_NE(zylfc::AddHostView(kOtherViewId, "other view", RUNTIME_CLASS(CZylView), "test"), nullptr);
    EXPECT_NE(zylfc::AddHostView(kBrevChartId, "view 1901", RUNTIME_CLASS(CZylView), "test"), nullptr);
    // With an unrelated view active, a test can tell whether a key brought the chart up, and keys
    // that depend on the active view start from a known state.
    CZylDataChannelCtrl::ActiveZylView(kOtherViewId);
    // This comes last so that the calls made while setting up the host and its views do not count
    // in a test's expectations.
    ClearRecords();
    return *m_view;
  }

  // Switching the mode itself calls the chart module and the host, so the records are cleared
  // again and a test sees just what its keys cause.
  CZylQorStudioView& StartTraditional(bool withChart = true) {
    CZylQorStudioView& view = Start(withChart);
    view.OnHotKeyModeCommand(kTraditional);
    ClearRecords();
    return view;
  }

  static void ClearRecords() {
    vandcore::ClearRecordedCalls();
    zylfc::ClearHostCalls();
  }

  // Other kinds of call can be recorded under the same caption, so just the view requests are
  // kept, in the order they arrived.
  static std::vector<vandcore::RecordedCall> ChartRequests() {
    std::vector<vandcore::RecordedCall> requests;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(vandcore::kChartViewCaption))
      if (call.kind == CallKind::ViewRequest) requests.push_back(call);
    return requests;
  }

  static std::vector<int> ChartRequestCodes() {
    std::vector<int> codes;
    for (const vandcore::RecordedCall& call : ChartRequests()) codes.push_back(call.code);
    return codes;
  }

  static std::vector<ChartCall> ChartModuleCalls() {
    std::vector<ChartCall> calls;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(vandcore::kZylVandChartName))
      if (call.kind == CallKind::ResourceData) calls.push_back({call.code, call.wParam});
    return calls;
  }

  // Reads through the host's own settings call rather than the view, so it shows what was really
  // stored. A missing key gives an empty text.
  static std::string SavedMode() {
    char text[16] = {};
    CZylDataChannelCtrl::GetPrivateProfileString_UserDef("VandChartHotKeyMode", "", text, sizeof text);
    return text;
  }

  // Null when Start was called without the chart module, because the resource lookup then has
  // nothing to cast.
  static vandcore::CZylVandChartView* ChartView() {
    auto* chart = dynamic_cast<vandcore::CZylVandChart*>(CZylDataChannelCtrl::GetResourceClass("ZylVandChart"));
    return chart != nullptr ? chart->GetChartView() : nullptr;
  }

  // The commands posted with the processor message, as (window, command), taken off the queue.
  static std::vector<std::pair<HWND, WPARAM>> DrainPostedCommands() {
    std::vector<std::pair<HWND, WPARAM>> posted;
    // The filter starts and ends at WM_USER + 1, so other messages stay queued. The null window
    // takes messages for any window of this thread, which is how commands to the main window and
    // to the studio view are both seen in posting order.
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE)) posted.emplace_back(msg.hwnd, msg.wParam);
    return posted;
  }

  CZylQorStudioView* m_view = nullptr;

 private:
  // Owns the host and, through it, the view m_view points to; that pointer is stale once this is
  // reset.
  std::unique_ptr<DawnpadUnderHost> m_host;
};

// ---- The mode switch ------------------------------------------------------------------------------------

const std::vector<ChartCall> kTraditionalCalls = {
    {static_cast<int>(0x80000004u), 0}, {0x70000101, 1}, {0x70000102, 1}, {0x70000103, 1}, {8, 1}};

TEST_F(HotKeyModesTest, EachModeIsToldToTheChartModuleAndSaved) {
  CZylQorStudioView& view = Start();

  view.OnHotKeyModeCommand(kTraditional);
  EXPECT_EQ(view.HotKeyMode(), 1);
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandChart", 1, -1), 1);
  EXPECT_THAT(ChartModuleCalls(), ElementsAreArray(kTraditionalCalls));
  EXPECT_EQ(SavedMode(), "CT");

  ClearRecords();
  view.OnHotKeyModeCommand(kEnhanced);
  EXPECT_EQ(view.HotKeyMode(), 0);
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandChart", 1, -1), 0);
  // Both modes make the same five calls in the same order. The first carries 0 either way, while
  // the other four carry the mode: 1 for traditional, 0 for enhanced.
  EXPECT_THAT(ChartModuleCalls(), ElementsAre(ChartCall{static_cast<int>(0x80000004u), 0}, ChartCall{0x70000101, 0},
                                              ChartCall{0x70000102, 0}, ChartCall{0x70000103, 0}, ChartCall{8, 0}));
  EXPECT_EQ(SavedMode(), "Zyl");
}

TEST_F(HotKeyModesTest, AModeThatCannotBeSavedIsToldAndStillTaken) {
  CZylQorStudioView& view = Start();
  const std::string home = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome);
  const std::string settings = home + "\\zylconfig\\UserDef.ini";
  std::filesystem::remove(win::MapPath(settings));
  // A folder with something in it takes the place of the settings file, so the mode cannot be
  // written there. The switch must still take effect for the running session.
  std::filesystem::create_directories(std::filesystem::path(win::MapPath(settings)) / "in the way");
  zylfc::ClearNotices();

  view.OnHotKeyModeCommand(kTraditional);

  EXPECT_EQ(view.HotKeyMode(), 1);
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "热键模式保存失败，下次启动时仍用原来的模式。");
}

TEST_F(HotKeyModesTest, ChoosingTheTraditionalModeAgainRepeatsEverything) {
  CZylQorStudioView& view = Start();
  view.OnHotKeyModeCommand(kTraditional);
  // Overwriting the saved text between the two commands makes the final "CT" proof of a second
  // write; otherwise the first one would satisfy the check.
  WriteUserDef("VandChartHotKeyMode", "changed meanwhile");
  view.OnHotKeyModeCommand(kTraditional);

  std::vector<ChartCall> twice = kTraditionalCalls;
  twice.insert(twice.end(), kTraditionalCalls.begin(), kTraditionalCalls.end());
  EXPECT_THAT(ChartModuleCalls(), ElementsAreArray(twice));
  EXPECT_EQ(SavedMode(), "CT");
  EXPECT_EQ(dawnpad_test::HostCallsOf("SetRegisterInt").size(), 2U);
}

TEST_F(HotKeyModesTest, OtherCommandsChangeNothing) {
  CZylQorStudioView& view = Start();
  // 9662 is the first id after the two mode commands, so it catches a mode computed as the command
  // minus 9660 without a range check.
  view.OnHotKeyModeCommand(9662);
  view.OnHotKeyModeCommand(0);
  EXPECT_EQ(view.HotKeyMode(), 0);
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
  EXPECT_EQ(SavedMode(), "");
}

TEST_F(HotKeyModesTest, OnlyASavedCtSwitchesToTheTraditionalMode) {
  struct Case {
    const char* saved;
    int mode;
  };
  CZylQorStudioView& view = Start();
  for (const Case& c : {Case{"CT", 1}, Case{"Zyl", 0}, Case{"", 0}, Case{nullptr, 0}, Case{"ct", 0},
                        Case{"1", 0}, Case{"CT ", 0}}) {
    // The null case needs its own label, because a null pointer must not be streamed as text.
    SCOPED_TRACE(c.saved ? c.saved : "(null)");
    // Each round starts from the enhanced mode; without this the first case, "CT", would leave
    // mode 1 behind and the cases expecting 0 would fail.
    view.OnHotKeyModeCommand(kEnhanced);
    ClearRecords();
    view.ApplySavedHotKeyMode(c.saved);
    EXPECT_EQ(view.HotKeyMode(), c.mode);
    // A text that does not switch the mode must not reach the chart module at all, not even to
    // repeat the present mode.
    EXPECT_EQ(ChartModuleCalls().size(), c.mode == 1 ? kTraditionalCalls.size() : 0U);
  }
}

// ---- The key tables -------------------------------------------------------------------------------------

TEST_F(HotKeyModesTest, TheEnhancedModeTakesNoKeyAndLeavesTheRecord) {
  CZylQorStudioView& view = StartTraditional();
  // Puts a real request into the record first, so that a key which wrongly cleared or refilled it
  // would show up in the comparison.
  ASSERT_EQ(view.OnTraditionalHotKey(VK_F3, 0, kNone), 1);
  view.OnHotKeyModeCommand(kEnhanced);
  // This has to be a copy: LastChartRequest returns a reference to the view's own record, which
  // would compare equal to itself whatever happened.
  const dawnpad::ChartRequest before = view.LastChartRequest();
  ClearRecords();

  for (UINT key : {VK_F1, VK_F4, VK_F6, VK_F7, VK_F11})
    EXPECT_EQ(view.OnTraditionalHotKey(key, 0, kNone), 0) << key;
  EXPECT_EQ(view.OnTraditionalHotKey('Q', 0, kAlt), 0);
  EXPECT_EQ(view.OnTraditionalHotKey('Z', 0, kCtrl), 0);
  EXPECT_EQ(view.OnTraditionalHotKey('/', 1, kNone), 0);

  EXPECT_EQ(view.LastChartRequest(), before);
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
  EXPECT_THAT(DrainPostedCommands(), IsEmpty());
}

struct RequestCase {
  const char* name;
  UINT key;
  UINT modifiers;
  std::vector<BYTE> bytes;
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture with the case table, so every case gets a fresh host and view and no record
// carries over from another key.
class ChartRequestKeyTest : public HotKeyModesTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(ChartRequestKeyTest, SendsTheRecordToTheActiveChart) {
  const RequestCase& c = GetParam();
  CZylQorStudioView& view = StartTraditional();
  ASSERT_NE(ChartView(), nullptr);

  EXPECT_EQ(view.OnTraditionalHotKey(c.key, 0, c.modifiers), 1);

  const std::vector<vandcore::RecordedCall> requests = ChartRequests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(static_cast<std::uint32_t>(requests[0].code), CodeOf(c.bytes));
  // The chart gets the address of the view's own record, not of a copy, so the record must stay
  // alive and unchanged while the chart handles the request.
  EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(view.LastChartRequest().data()));
  EXPECT_EQ(requests[0].bytes, c.bytes);
  EXPECT_EQ(CZylDataChannelCtrl::GetActiveZylView(), ChartView()) << "the chart is brought up";
  EXPECT_THAT(dawnpad_test::HostCallsOf("IgnoreWindowTrack"), ElementsAre("ignore 1", "ignore 1"));
}

const std::vector<BYTE> kSystemIdentifier = {0xBC, 0x47, 0x76, 0x73, 0xC5, 0x88, 0xA8, 0x4C,
                                             0x2A, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6D, 0xFC};

// F1, F2 and F5 share code and command and differ just in the number at 116: 3, 5 and 0. F3 and F4
// put a security code in eight bytes at 104 and its market in four at 112. The names become test
// names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChartRequestKeyTest,
    ::testing::Values(
        RequestCase{"F1", VK_F1, kNone, RequestBytes(0x70002019, 32320, {{116, {3, 0, 0, 0}}})},
        RequestCase{"F2", VK_F2, kNone, RequestBytes(0x70002019, 32320, {{116, {5, 0, 0, 0}}})},
        RequestCase{"F3", VK_F3, kNone, RequestBytes(0x70002013, 32312, {{104, Text("999999", 8)}, {112, Text("SH", 4)}})},
        RequestCase{"F4", VK_F4, kNone, RequestBytes(0x70002013, 32312, {{104, Text("399001", 8)}, {112, Text("SZ", 4)}})},
        RequestCase{"F5", VK_F5, kNone, RequestBytes(0x70002019, 32320)},
        RequestCase{"F6", VK_F6, kNone, RequestBytes(0x70002019, 32304, {{104, {1, 0, 0, 0}}, {112, Text("MyStock", 8)}})},
        RequestCase{"AltF1", VK_F1, kAlt, RequestBytes(0, 0)},
        RequestCase{"AltF2", VK_F2, kAlt,
                    RequestBytes(0x70002012, 0,
                                 {{104, kSystemIdentifier}, {120, {0xFF, 0xFF, 0xFF, 0xFF}}, {124, {11, 0, 0, 0}},
                                  {128, {11, 0, 0, 0}}})}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(HotKeyModesTest, ProcessorCodesGoWithoutARecord) {
  struct Case {
    UINT key;
    UINT modifiers;
    int code;
  };
  CZylQorStudioView& view = StartTraditional();
  for (const Case& c : {Case{VK_F8, kNone, 36397}, Case{VK_F9, kNone, 0x200898}, Case{VK_F7, kAlt, 33600},
                        Case{'D', kAlt, 32516}, Case{'I', kAlt, 0x20098C}, Case{'M', kAlt, 0x2009D2},
                        Case{'D', kCtrl, 0x20089C}, Case{'P', kCtrl, 33601}, Case{'Q', kCtrl, 0x200A65},
                        Case{'R', kCtrl, 32516}, Case{'T', kCtrl, 0x20097C}}) {
    SCOPED_TRACE(c.code);
    // Clearing in each round lets the size check below demand exactly one request per key.
    ClearRecords();
    EXPECT_EQ(view.OnTraditionalHotKey(c.key, 0, c.modifiers), 1);
    const std::vector<vandcore::RecordedCall> requests = ChartRequests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].code, c.code);
    // The message carries no record pointer, yet the view's own record still changes: its kind
    // becomes ProcessorCode, as checked next.
    EXPECT_EQ(requests[0].lParam, 0);
    EXPECT_EQ(view.LastChartRequest().GetKind(), dawnpad::ChartRequest::Kind::ProcessorCode);
  }
}

TEST_F(HotKeyModesTest, KeysOutsideTheTablesAreNotTakenAndLeaveTheRecord) {
  struct Case {
    const char* name;
    UINT key;
    UINT isCharacter;
    UINT modifiers;
  };
  CZylQorStudioView& view = StartTraditional();
  ASSERT_EQ(view.OnTraditionalHotKey(VK_F6, 0, kNone), 1);
  const dawnpad::ChartRequest before = view.LastChartRequest();
  CZylDataChannelCtrl::ActiveZylView(kOtherViewId);  // the chart came up with F6
  ClearRecords();

  // Several cases are one step away from a key that is taken: Alt+D is in the table, but not as a
  // character, without Alt, or with Ctrl added.
  for (const Case& c : {Case{"F10", VK_F10, 0, kNone}, Case{"ShiftF3", VK_F3, 0, kShift},
                        Case{"CtrlAltD", 'D', 0, kCtrl | kAlt}, Case{"AltA", 'A', 0, kAlt},
                        Case{"CtrlF1", VK_F1, 0, kCtrl}, Case{"PlainD", 'D', 0, kNone},
                        Case{"CharacterD", 'D', 1, kAlt}, Case{"SlashAwayFromTheChart", '/', 1, kNone},
                        Case{"AltZAwayFromCharts", 'Z', 0, kAlt}, Case{"Key0", 0, 0, kNone}}) {
    EXPECT_EQ(view.OnTraditionalHotKey(c.key, c.isCharacter, c.modifiers), 0) << c.name;
  }
  EXPECT_EQ(view.LastChartRequest(), before);
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
  EXPECT_THAT(DrainPostedCommands(), IsEmpty());
}

TEST_F(HotKeyModesTest, F5RepeatsWithin100MsAreNotTaken) {
  CZylQorStudioView& view = StartTraditional();
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F5, 0, kNone), 1) << "the first F5 at tick 0";
  // The 100 ms run from the last F5 taken, not from the last one pressed. The presses at 50 and 99
  // ms are refused and do not restart the wait, so the one at 120 ms is taken although it follows
  // a press by 21 ms. At exactly 100 ms the key is taken again.
  clock_->Advance(50);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F5, 0, kNone), 0);
  clock_->Advance(49);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F5, 0, kNone), 0) << "99 ms after the one taken";
  clock_->Advance(21);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F5, 0, kNone), 1) << "120 ms after the one taken";
  clock_->Advance(100);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F5, 0, kNone), 1) << "exactly 100 ms";
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F6, 0, kNone), 1) << "other keys are not limited";
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F6, 0, kNone), 1);

  // Three F5 presses and two F6 presses went through; both keys use the same code, hence five
  // equal entries.
  EXPECT_EQ(ChartRequestCodes(), (std::vector<int>{0x70002019, 0x70002019, 0x70002019, 0x70002019, 0x70002019}));
}

TEST_F(HotKeyModesTest, TheLastF5IsTheModulesNotTheViews) {
  EXPECT_EQ(StartTraditional().OnTraditionalHotKey(VK_F5, 0, kNone), 1);
  clock_->Advance(50);
  // Start destroys the first host and view before making these, so the refusal shows that the time
  // of the last F5 outlives the view that took it.
  EXPECT_EQ(StartTraditional().OnTraditionalHotKey(VK_F5, 0, kNone), 0) << "a new studio view 50 ms later";
}

TEST_F(HotKeyModesTest, CommandsArePostedEvenWithoutAChart) {
  CZylQorStudioView& view = StartTraditional(/*withChart=*/false);
  const HWND studio = view.GetSafeHwnd();
  // Alt+Q is addressed to the host's main window, the other four keys to the studio view, so both
  // handles are needed to check the targets.
  const HWND mainWindow = CZylDataChannelCtrl::GetZylMainWnd()->GetSafeHwnd();

  EXPECT_EQ(view.OnTraditionalHotKey('Q', 0, kAlt), 1);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F11, 0, kNone), 1);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F12, 0, kNone), 1);
  EXPECT_EQ(view.OnTraditionalHotKey('X', 0, kAlt), 1);
  EXPECT_EQ(view.OnTraditionalHotKey('Z', 0, kCtrl), 1);

  using Posted = std::pair<HWND, WPARAM>;
  EXPECT_THAT(DrainPostedCommands(), ElementsAre(Posted{mainWindow, 9134}, Posted{studio, 52785},
                                                 Posted{studio, 52801}, Posted{studio, 52791}, Posted{studio, 52811}));
}

TEST_F(HotKeyModesTest, WithoutAChartRequestsAreDroppedButTaken) {
  CZylQorStudioView& view = StartTraditional(/*withChart=*/false);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F3, 0, kNone), 1);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F8, 0, kNone), 1);
  EXPECT_THAT(vandcore::RecordedCalls(), IsEmpty());
  // The view Start made active is still the last one activated: a dropped request must not switch
  // views.
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), kOtherViewId);
}

TEST_F(HotKeyModesTest, F7OpensItsViewInsteadOfTheStudio) {
  CZylQorStudioView& view = StartTraditional();
  // The view is shown first, so that finding it hidden afterwards proves the key did it.
  view.ShowWindow(SW_SHOW);
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F7, 0, kNone), 1);
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), kBrevChartId);
  EXPECT_FALSE(view.IsWindowVisible());
  EXPECT_EQ(view.LastChartRequest().GetKind(), dawnpad::ChartRequest::Kind::OpenView);
  EXPECT_THAT(ChartRequests(), IsEmpty());
}

TEST_F(HotKeyModesTest, ARequestTheChartRefusesGoesAgainToTheChartTheStartPageNames) {
  CZylQorStudioView& view = StartTraditional(/*withChart=*/false);
  // The view must carry the analysis chart's caption to be found as the chart. The chart module is
  // left out so that no second view answers to that caption.
  ASSERT_NE(zylfc::AddHostView(7101, vandcore::kChartViewCaption, RUNTIME_CLASS(CRefusingChartView), "test"), nullptr);

  EXPECT_EQ(view.OnTraditionalHotKey(VK_F3, 0, kNone), 1);
  // A request with a record is sent a second time after the answer 0, and the key counts as taken
  // even though both attempts were refused.
  EXPECT_EQ(ChartRequestCodes(), (std::vector<int>{0x70002013, 0x70002013}));
  ClearRecords();
  EXPECT_EQ(view.OnTraditionalHotKey(VK_F8, 0, kNone), 1);
  EXPECT_EQ(ChartRequestCodes(), std::vector<int>{36397}) << "processor codes go once";
}

TEST_F(HotKeyModesTest, SlashAndAltZAskTheActiveChart) {
  CZylQorStudioView& view = StartTraditional();
  // The same two keys are not taken while an unrelated view is active, so the chart has to be
  // brought up first. '/' arrives as a character, Alt+Z as a key.
  CZylDataChannelCtrl::ActiveZylView(vandcore::kChartViewId);
  ClearRecords();

  EXPECT_EQ(view.OnTraditionalHotKey('/', 1, kNone), 1);
  EXPECT_EQ(view.OnTraditionalHotKey('Z', 0, kAlt), 1);
  EXPECT_EQ(ChartRequestCodes(), (std::vector<int>{32260, 0x100030}));
}

TEST_F(HotKeyModesTest, AltZOnAnotherChartViewAsksTheIndexModuleForItsSecurity) {
  CZylQorStudioView& view = StartTraditional();
  // The view has the chart's class but another id and caption, which separates "a chart view" from
  // "the analysis chart": Alt+Z accepts the first, '/' needs the second.
  auto* other = dynamic_cast<vandcore::CZylVandChartView*>(
      zylfc::AddHostView(kOtherChartId, "other chart", RUNTIME_CLASS(CZylVandChartView), "test"));
  ASSERT_NE(other, nullptr);
  other->SetSecurity({"600000", "SH"});
  CZylDataChannelCtrl::ActiveZylView(kOtherChartId);
  ClearRecords();
  auto* index = dynamic_cast<vandcore::CZylVandIndex*>(CZylDataChannelCtrl::GetResourceClass("ZylVandIndex"));
  ASSERT_NE(index, nullptr);
  // The index module keeps its own command list, which ClearRecords does not empty by name, so it
  // is cleared here before the key.
  index->ClearCommands();

  EXPECT_EQ(view.OnTraditionalHotKey('Z', 0, kAlt), 1);
  EXPECT_EQ(view.OnTraditionalHotKey('/', 1, kNone), 0) << "'/' only on the analysis chart";

  ASSERT_EQ(index->Commands().size(), 1U);
  EXPECT_EQ(index->Commands()[0].code, 0x100030);
  // The security was set with code and market, but just "600000" arrives in the entry; its second
  // text is empty.
  EXPECT_THAT(index->Commands()[0].entries, ElementsAre(std::pair<std::string, std::string>{"600000", ""}));
  EXPECT_THAT(ChartRequests(), IsEmpty());
}

}  // namespace
