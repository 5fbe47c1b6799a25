// The studio view's chart hot-key modes.  In the enhanced mode the chart module reads the function keys itself
// and the view takes no key.  In the traditional mode the view maps function keys and a few Alt and Ctrl
// combinations through the key tables below: a request record for the active analysis chart ("分析图表"),
// a processor code for it, a view to open, or a command posted to the studio view or the host's main window.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/ModuleNames.h"
#include "core/StartModule.h"
#include "core/StudioRecords.h"
#include "studio/ZylQorStudioView.h"
#include "vandcore/VandChartView.h"
#include "vandcore/ZylVandIndex.h"
#include "win/clock.h"
#include "win/messages.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using dawnpad::ChartRequest;
using dawnpad::ChartRequestFields;
using Kind = ChartRequest::Kind;
using vandcore::CZylVandChartView;


// ---- The mode switch ------------------------------------------------------------------------------------

constexpr int kEnhancedMode = 0;
constexpr int kTraditionalMode = 1;
constexpr int kChartModeRegisterKey = 1;
constexpr int kChartModeChanging = static_cast<int>(0x80000004u);  // wParam 0 in both modes
constexpr int kChartModeCodes[] = {0x70000101, 0x70000102, 0x70000103, 8};  // wParam the mode
constexpr char kSavedModeKey[] = "VandChartHotKeyMode";
constexpr char kSavedEnhancedMode[] = "Zyl";
constexpr char kSavedTraditionalMode[] = "CT";

void AskChartModule(int code, WPARAM wParam) {
  CZylDataChannelCtrl::GetResourceData(dawnpad::names::kChartModule, code, wParam, 0, nullptr, 0, nullptr);
}

constexpr char kModeNotSavedText[] = "热键模式保存失败，下次启动时仍用原来的模式。";

void SaveMode(LPCSTR text) {
  if (!CZylDataChannelCtrl::WritePrivateProfileString_UserDef(kSavedModeKey, text))
    CZylDataChannelCtrl::ShowSystemMessageInfo(kModeNotSavedText);
}

// ---- The key tables -------------------------------------------------------------------------------------

// Modifiers as the host passes them: the bits of the workbench accelerators.
constexpr UINT kNoModifier = 0;
constexpr UINT kCtrlModifier = 2;
constexpr UINT kAltModifier = 4;

enum class KeyGroup { Plain, Ctrl, Alt, Character };

enum class KeyAction {
  Request,              // the request record, dispatched
  RepeatLimitedRequest, // as Request, unless the key came again too soon (TakeRepeatedKey)
  ChartOnlyRequest,     // as Request while the active view is the active analysis chart, else not taken
  ChartOrIndexRequest,  // as ChartOnlyRequest; on another chart view the index module gets the code instead
  PostToStudioView,     // the command posted to the studio view
  PostToMainWindow,     // the command posted to the host's main window
};

struct KeyEntry {
  KeyGroup group;
  UINT key;
  KeyAction action;
  ChartRequestFields request = {};
  UINT command = 0;  // the posted command
};

constexpr ChartRequestFields ProcessorCode(std::uint32_t code) { return {.kind = Kind::ProcessorCode, .code = code}; }

constexpr UINT kTechnicalAnalysis = 32320;
constexpr UINT kTrend = 32312;
constexpr UINT kBlockQuotes = 32304;
constexpr std::uint32_t kChartStockRequest = 0x70002013;
constexpr std::uint32_t kChartCommandRequest = 0x70002019;
constexpr std::uint32_t kChartIdentifiedRequest = 0x70002012;
constexpr ChartRequest::Identifier kSystemIdentifier = {0xBC, 0x47, 0x76, 0x73, 0xC5, 0x88, 0xA8, 0x4C,
                                                        0x2A, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6D, 0xFC};
constexpr std::uint32_t kIndexCode = 0x100030;

// Keys missing here (F10 among them) are not taken.
const KeyEntry kKeyTable[] = {
    {KeyGroup::Plain, VK_F1, KeyAction::Request,
     {.code = kChartCommandRequest, .command = kTechnicalAnalysis, .variant = 3}},
    {KeyGroup::Plain, VK_F2, KeyAction::Request,
     {.code = kChartCommandRequest, .command = kTechnicalAnalysis, .variant = 5}},
    {KeyGroup::Plain, VK_F3, KeyAction::Request,
     {.code = kChartStockRequest, .command = kTrend, .securityCode = "999999", .market = "SH"}},
    {KeyGroup::Plain, VK_F4, KeyAction::Request,
     {.code = kChartStockRequest, .command = kTrend, .securityCode = "399001", .market = "SZ"}},
    {KeyGroup::Plain, VK_F5, KeyAction::RepeatLimitedRequest,
     {.code = kChartCommandRequest, .command = kTechnicalAnalysis}},
    {KeyGroup::Plain, VK_F6, KeyAction::Request,
     {.code = kChartCommandRequest, .command = kBlockQuotes, .securityValue = 1, .blockName = "MyStock"}},
    {KeyGroup::Plain, VK_F7, KeyAction::Request, {.kind = Kind::OpenView, .code = 1901}},
    {KeyGroup::Plain, VK_F8, KeyAction::Request, ProcessorCode(36397)},
    {KeyGroup::Plain, VK_F9, KeyAction::Request, ProcessorCode(0x200898)},
    {KeyGroup::Plain, VK_F11, KeyAction::PostToStudioView, {}, 52785},
    {KeyGroup::Plain, VK_F12, KeyAction::PostToStudioView, {}, 52801},

    {KeyGroup::Alt, VK_F1, KeyAction::Request, {}},
    {KeyGroup::Alt, VK_F2, KeyAction::Request,
     {.code = kChartIdentifiedRequest, .identifier = kSystemIdentifier, .extra = -1, .firstPair = 11,
      .secondPair = 11}},
    {KeyGroup::Alt, VK_F7, KeyAction::Request, ProcessorCode(33600)},
    {KeyGroup::Alt, 'D', KeyAction::Request, ProcessorCode(32516)},
    {KeyGroup::Alt, 'I', KeyAction::Request, ProcessorCode(0x20098C)},
    {KeyGroup::Alt, 'M', KeyAction::Request, ProcessorCode(0x2009D2)},
    {KeyGroup::Alt, 'Q', KeyAction::PostToMainWindow, {}, 9134},  // exit
    {KeyGroup::Alt, 'X', KeyAction::PostToStudioView, {}, 52791},
    {KeyGroup::Alt, 'Z', KeyAction::ChartOrIndexRequest, ProcessorCode(kIndexCode)},

    {KeyGroup::Ctrl, 'D', KeyAction::Request, ProcessorCode(0x20089C)},
    {KeyGroup::Ctrl, 'P', KeyAction::Request, ProcessorCode(33601)},
    {KeyGroup::Ctrl, 'Q', KeyAction::Request, ProcessorCode(0x200A65)},
    {KeyGroup::Ctrl, 'R', KeyAction::Request, ProcessorCode(32516)},
    {KeyGroup::Ctrl, 'T', KeyAction::Request, ProcessorCode(0x20097C)},
    {KeyGroup::Ctrl, 'Z', KeyAction::PostToStudioView, {}, 52811},

    {KeyGroup::Character, '/', KeyAction::ChartOnlyRequest, ProcessorCode(32260)},
};

const KeyEntry* FindKey(UINT key, UINT isCharacter, UINT modifiers) {
  KeyGroup group = KeyGroup::Character;
  if (!isCharacter) {
    switch (modifiers) {
      case kNoModifier: group = KeyGroup::Plain; break;
      case kCtrlModifier: group = KeyGroup::Ctrl; break;
      case kAltModifier: group = KeyGroup::Alt; break;
      default: return nullptr;
    }
  }
  const auto entry = std::ranges::find_if(kKeyTable, [&](const KeyEntry& e) { return e.group == group && e.key == key; });
  return entry != std::end(kKeyTable) ? entry : nullptr;
}

// ---- The active analysis chart --------------------------------------------------------------------------

constexpr DWORD kKeyRepeatMs = 100;
constexpr int kStartActiveChart = 2;  // "StartPage": the identifiers of the active analysis chart

struct ActiveChart {
  CWnd* window = nullptr;
  DWORD first = 0;  // the two values that address it for SendMessageTo
  DWORD second = 0;
};

ActiveChart FindActiveChart() {
  ActiveChart chart;
  if (!CZylDataChannelCtrl::GetActiveZylDocumentView(dawnpad::names::kChartView, &chart.window, &chart.first, &chart.second, 1, 1,
                                                     1)) {
    return {};
  }
  return chart;
}

LRESULT SendToChart(DWORD first, DWORD second, const ChartRequest& request, LPARAM argument) {
  return CZylDataChannelCtrl::SendMessageTo(first, second, kZylProcessorMessage, request.RequestCode(), argument);
}

// Where the active view stands to the key's chart: the active analysis chart itself, another chart view of
// the chart library, or neither.
enum class ActiveViewKind { AnalysisChart, OtherChart, Other };

ActiveViewKind ActiveViewKindOf() {
  CWnd* active = CZylDataChannelCtrl::GetActiveZylView();
  if (active == nullptr) return ActiveViewKind::Other;
  if (active == FindActiveChart().window) return ActiveViewKind::AnalysisChart;
  return active->IsKindOf(RUNTIME_CLASS(CZylVandChartView)) ? ActiveViewKind::OtherChart
                                                                       : ActiveViewKind::Other;
}

// The index module's command for the security a chart view shows: one stock entry with its code.
void AskIndexForChartSecurity(CWnd* chartView) {
  dawnpad::StockDataRecord current;
  if (CZylDataChannelCtrl* channel = CZylDataChannelCtrl::GetZylDataChannelCtrl(chartView)) {
    channel->GetZylData(static_cast<int>(dawnpad::StockDataRecord::kDataId), current.data(), current.size());
  }
  vandcore::STOCK_CODE_ENTRY entry{};
  win::CopyToField(entry.szCode, sizeof entry.szCode, current.Code());
  CZylDataChannelCtrl::GetResourceData(dawnpad::names::kIndexModule, kIndexCode, reinterpret_cast<WPARAM>(&entry), 1, nullptr, 0,
                                       nullptr);
}

// The key is taken whether the post went or not: the host must not handle it again.
void PostCommand(CWnd* window, UINT command) {
  if (window != nullptr) window->PostMessage(kZylProcessorMessage, command, 0);
}

}  // namespace

// ---- The mode switch ------------------------------------------------------------------------------------

void CZylQorStudioView::OnHotKeyModeCommand(UINT command) {
  if (command != kEnhancedModeCommand && command != kTraditionalModeCommand) return;
  const int mode = command == kTraditionalModeCommand ? kTraditionalMode : kEnhancedMode;
  m_nHotKeyMode = mode;
  CZylDataChannelCtrl::SetRegisterInt(dawnpad::names::kChartModule, kChartModeRegisterKey, mode);
  AskChartModule(kChartModeChanging, 0);
  if (mode == kEnhancedMode) SaveMode(kSavedEnhancedMode);
  for (int code : kChartModeCodes) AskChartModule(code, static_cast<WPARAM>(mode));
  if (mode == kTraditionalMode) SaveMode(kSavedTraditionalMode);
}

void CZylQorStudioView::ApplySavedHotKeyMode(const char* savedMode) {
  if (savedMode != nullptr && std::strcmp(savedMode, kSavedTraditionalMode) == 0) {
    OnHotKeyModeCommand(kTraditionalModeCommand);
  }
}

// ---- The traditional mode's keys --------------------------------------------------------------------------

int CZylQorStudioView::OnTraditionalHotKey(UINT key, UINT isCharacter, UINT modifiers) {
  if (m_nHotKeyMode == kEnhancedMode) return 0;
  const KeyEntry* entry = FindKey(key, isCharacter, modifiers);
  if (entry == nullptr) return 0;
  switch (entry->action) {
    case KeyAction::PostToStudioView:
      PostCommand(this, entry->command);
      return 1;
    case KeyAction::PostToMainWindow:
      PostCommand(GetZylMainWnd(), entry->command);
      return 1;
    case KeyAction::RepeatLimitedRequest:
      if (!TakeRepeatedKey()) return 0;
      break;
    case KeyAction::ChartOnlyRequest:
    case KeyAction::ChartOrIndexRequest: {
      const ActiveViewKind active = ActiveViewKindOf();
      if (active == ActiveViewKind::OtherChart && entry->action == KeyAction::ChartOrIndexRequest) {
        AskIndexForChartSecurity(GetActiveZylView());
        return 1;
      }
      if (active != ActiveViewKind::AnalysisChart) return 0;
      break;
    }
    case KeyAction::Request:
      break;
  }
  dawnpad::EncodeChartRequest(entry->request, m_chartRequest);
  return DispatchChartRequest();
}

bool CZylQorStudioView::TakeRepeatedKey() {
  const DWORD now = GetTickCount();
  std::optional<DWORD>& last = dawnpad::g_module.lastF5Tick;
  if (last && now - *last < kKeyRepeatMs) return false;  // unsigned: right across the wrap
  last = now;
  return true;
}

int CZylQorStudioView::DispatchChartRequest() {
  IgnoreWindowTrack(1);
  if (m_chartRequest.GetKind() == Kind::OpenView) {
    ShowZylView(this, 0, -1, -1, 0, 1);
    ActiveZylView(static_cast<int>(m_chartRequest.RequestCode()), -1, 0, 1);
    return 1;
  }
  const ActiveChart chart = FindActiveChart();
  if (chart.window == nullptr) return 1;
  IgnoreWindowTrack(1);
  ActiveZylView(chart.window);
  if (m_chartRequest.GetKind() == Kind::ProcessorCode) {
    SendToChart(chart.first, chart.second, m_chartRequest, 0);
    return 1;
  }
  const auto record = reinterpret_cast<LPARAM>(m_chartRequest.data());
  if (SendToChart(chart.first, chart.second, m_chartRequest, record) == 0) {
    DWORD first = 0;
    DWORD second = 0;
    if (GetResourceData(dawnpad::names::kStartPage, kStartActiveChart, reinterpret_cast<WPARAM>(&first),
                        reinterpret_cast<LPARAM>(&second), nullptr, 0, nullptr) != 0) {
      SendToChart(first, second, m_chartRequest, record);
    }
  }
  return 1;
}
