// The start resource: the common tool bar and its edition variants, the short-cut and tray entry, the
// peer-to-peer service, the download lists, the analysis-picture styles and the codes of "StartPage".
#include "resource/ZylStartResource.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ModuleNames.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/StartModule.h"
#include "core/StudioRecords.h"
#include "dialogs/Dialog_About.h"
#include "dialogs/Dialog_Agreement.h"
#include "resource/StartResourceSettings.h"
#include "resource/WindowListBuilder.h"
#include "studio/ToolTips.h"
#include "studio/ZylQorStudioView.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylToolBar.h"

IMPLEMENT_DYNCREATE(CZylStartResource, CZylResource)

static_assert(CZylStartResource::kMaxStyles == dawnpad::kMaxAnalysisStyles);

namespace {

constexpr char kProductText[] = "ZylmarQOR客户端";

// Information values of the host that the maker's own editions switch on (their meaning is the host's).
constexpr int kInformationFlags[] = {1000, 1001};

constexpr char kCommonToolBarName[] = "常用功能";
constexpr int kCommonToolBarNumbers[] = {0, 0, 110};
constexpr int kCommonToolBarLanguageGroup = 4;
// The tool bar's style bit and option byte that editions set (their meaning is the host's).
constexpr DWORD kToolBarStyleVendorChart = 1u << 8;
constexpr BYTE kToolBarOptionCompact = 1;

struct ButtonText {
  UINT id;
  const char* text;
};

// Id 0 in the bar's button list marks a separator, which takes neither text nor tip.
constexpr UINT kSeparatorButton = 0;

// Set in OnCreate for every edition; a button not listed here keeps the empty text from
// SetButtonTips and shows only its tip.
constexpr ButtonText kCommonButtonTexts[] = {
    {52771, "报价"}, {52777, "走势"}, {52778, "Ｋ线"},   {52785, "资讯"},   {52786, "Ｆ10"},
    {52800, "委托"}, {52810, "易编程"}, {52811, "筛选"}, {52814, "Pyxtalk"},
};

// The edition with its own tool bar texts and fewer buttons.
constexpr int kCompactToolBarEdition = 0x300000F;
// These come on top of the common texts and do not replace them: the two tables share no id, so
// the labels set in OnCreate stay.
constexpr ButtonText kCompactButtonTexts[] = {
    {52772, "历史"},     {52773, "排行"},     {52775, "星空图"}, {52776, "超级排行"}, {52780, "综合浏览"},
    {52832, "划线"},     {52770, "走势回放"}, {52847, "板块管理"}, {52813, "投资理财"}, {52861, "数据"},
    {52826, "计算器"},   {32132, "上页"},     {32140, "下页"},   {32196, "后退"},     {32199, "前进"},
    {52843, "系统消息"},
};
constexpr UINT kCompactHiddenButtons[] = {52775, 52776, 52800, 52843};

// The edition whose messaging view takes another style.
constexpr int kMessagingStyleEdition = 0x3000006;
constexpr char kMessagingViewName[] = "ZylmarPyxtalk";
constexpr int kMessagingViewStyle = 516;

constexpr int kWorkbenchShortCut = 1;
constexpr char kWorkbenchShortCutText[] = "QOR工作台 (Ｆ１)";

constexpr int kP2PFirstPort = 8900;
constexpr int kP2PLastPort = 8932;

constexpr int kRegisteredDownloadListHbd = 0x50000010;
constexpr int kRegisteredDownloadListDat = 0x50000011;
constexpr int kRegisteredDownloadListsSet = 0x50000012;


// The editions that have an about box, as inclusive ranges.
struct EditionRange {
  int first;
  int last;
};
// Both ends belong to a range. Edition 0x300000D falls between the second and the third and has no
// about box; 0x300000F lies inside the third and has one.
constexpr EditionRange kAboutEditions[] = {
    {0x3000002, 0x3000003}, {0x3000006, 0x300000C}, {0x300000E, 0x3000011}};

// A button's shown text, its tip the workbench's command text for it.
void SetButtonText(CZylToolBar& bar, UINT id, LPCSTR text) {
  const std::string tip(dawnpad::CommandToolTip(id));
  bar.SetButtonText(id, text, "", tip.c_str(), 0);
}

void SetButtonTexts(CZylToolBar& bar, std::span<const ButtonText> texts) {
  for (const ButtonText& button : texts) SetButtonText(bar, button.id, button.text);
}

// Every button's tip; no texts yet.
void SetButtonTips(CZylToolBar& bar) {
  // SetButtonText sets text and tip together, so this must run before SetButtonTexts; the other
  // way round it would blank the labels.
  for (UINT id : dawnpad::kCommonToolBarButtons)
    if (id != kSeparatorButton) SetButtonText(bar, id, "");
}

bool HasAboutBox(int edition) {
  return std::any_of(std::begin(kAboutEditions), std::end(kAboutEditions),
                     [edition](const EditionRange& range) { return edition >= range.first && edition <= range.last; });
}

// Builds the number byte by byte, so the bytes need no alignment and the machine's byte order does
// not matter.
std::int32_t ReadLittleEndian32(const char* bytes) {
  std::uint32_t value = 0;
  // Starts at the highest byte. The cast to unsigned char stops a byte of 0x80 or more from
  // spreading its sign over the others. Bytes 2C 01 00 00 give 300, four bytes of FF give -1.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int32_t>(value);
}

// The views of the host's registry in its order, at most the number it reports.
std::vector<dawnpad::RegisteredView> HostViews() {
  std::vector<dawnpad::RegisteredView> views;
  // The loop has no step of its own: GetNextZylView has to move the position on. The reported
  // count is a second limit, so the walk ends even if positions keep coming.
  const int count = CZylDataChannelCtrl::GetZylViewCount();
  for (POSITION position = CZylDataChannelCtrl::GetFirstZylViewPosition();
       position && static_cast<int>(views.size()) < count;) {
    int id = 0;
    int second = 0;
    CString name;
    CString alias;
    CZylDataChannelCtrl::GetNextZylView(position, &id, &name, &alias, &second);
    views.push_back({id, name.GetString(), alias.GetString(), static_cast<std::uint32_t>(second)});
  }
  return views;
}

}  // namespace

CZylStartResource::CZylStartResource() = default;
CZylStartResource::~CZylStartResource() = default;

// The cast gives null for null and for a resource of another class, so callers must test the
// result.
CZylStartResource* CZylStartResource::Find() {
  return dynamic_cast<CZylStartResource*>(GetResourceClass(kResourceName));
}

int CZylStartResource::OnCreate() {
  // With the vendor's chart the flags are left as the host has them; nothing is switched off here.
  if (!dawnpad::g_module.vendorChart)
    for (int code : kInformationFlags) CZylAppStudioView::SetApplicationInformation(code, 1);

  {
    dawnpad::ModuleResourceScope scope;
    const auto& n = kCommonToolBarNumbers;
    m_pCommonToolBar = CZylToolBar::LoadToolBarToFrame(dawnpad::kBitmapCommonToolBar, kCommonToolBarName, n[0], n[1], n[2]);
  }
  // Without a tool bar the module still starts: the short-cut and the tray entry follow, and later
  // steps test the pointer again.
  if (m_pCommonToolBar) {
    m_pCommonToolBar->RegisterLanguageKeyID(kCommonToolBarLanguageGroup, dawnpad::kBitmapCommonToolBar);
    SetButtonTips(*m_pCommonToolBar);
    SetButtonTexts(*m_pCommonToolBar, kCommonButtonTexts);
  }

  AddShortCut(kWorkbenchShortCut, dawnpad::g_module.trayIcon, kWorkbenchShortCutText);
  ShowSystemTray(1);
  return 1;
}

int CZylStartResource::OnInitResource() {
  dawnpad::ModuleResourceScope scope;
  CreateP2PService_DN(kP2PFirstPort, kP2PLastPort);
  return 1;
}

int CZylStartResource::OnOpenUserDocument() {
  const dawnpad::DownloadLists lists = dawnpad::ReadDownloadLists();
  SetRegisterInt(dawnpad::names::kMarketDataModule, kRegisteredDownloadListHbd, lists.hbd);
  SetRegisterInt(dawnpad::names::kMarketDataModule, kRegisteredDownloadListDat, lists.dat);
  // Written last, so that the first time it reads 1 both list values are already in place.
  SetRegisterInt(dawnpad::names::kMarketDataModule, kRegisteredDownloadListsSet, 1);
  return 1;
}

// Adapts what OnCreate built to the running edition, skipping steps whose tool bar or view is not
// there. The tests are independent of each other: with the vendor's chart in edition 0x300000F the
// bar is hidden and still gets the compact labels.
int CZylStartResource::OnAfterOpenUserDocument() {
  const int edition = dawnpad::g_module.oemEdition;
  if (dawnpad::g_module.vendorChart && m_pCommonToolBar) {
    // The bit is added to the style the bar already has, so its other style bits stay.
    m_pCommonToolBar->SetBarStyle(m_pCommonToolBar->GetBarStyle() | kToolBarStyleVendorChart);
    m_pCommonToolBar->ShowToolBar(FALSE);
  }
  if (edition == kMessagingStyleEdition && g_pStudioView)
    g_pStudioView->ModifyZylViewStyle(kMessagingViewName, kMessagingViewStyle, 0);
  if (edition == kCompactToolBarEdition && m_pCommonToolBar) {
    m_pCommonToolBar->SetOptionByte(kToolBarOptionCompact);
    SetButtonTexts(*m_pCommonToolBar, kCompactButtonTexts);
    for (UINT id : kCompactHiddenButtons) m_pCommonToolBar->ShowToolBarButton(id, FALSE);
  }
  return 1;
}

// Sends each code to its answer. What wParam, lParam, buffer and out mean depends on the code. A
// result of 0 is no sign of failure by itself: the about box, the chart pop-up and the disclaimer
// return it too, as does an unknown code.
LONG CZylStartResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  // The style files take a run of codes, one for each file, so they are tested as a range; the
  // first code asks for index 0.
  if (code >= kCodeStyleFileFirst && code <= kCodeStyleFileLast) return AnswerStyleFile(code - kCodeStyleFileFirst, out);
  switch (code) {
    case kCodeProduct:
      return AnswerProduct(wParam, lParam, buffer, length);
    case kCodeAbout:
      if (HasAboutBox(dawnpad::g_module.oemEdition)) {
        dawnpad::ModuleResourceScope scope;
        CDialog_About().DoModal();
      }
      return 0;
    case kCodeActiveChart:
      return AnswerActiveChart(wParam, lParam);
    case kCodeChartPopup:
      ShowChartPopup(wParam, lParam, buffer, length);
      return 0;
    case kCodeDisclaimer: {
      dawnpad::ModuleResourceScope scope;
      CDialog_Agreement().DoModal();
      return 0;
    }
    case kCodeWindowList:
      return AnswerWindowList(out);
    default:
      return 0;
  }
}

// Here wParam and lParam carry addresses, and either may be 0 to leave that part out. wParam must
// point to a whole int, lParam to a text field of kMarketsSize bytes.
LONG CZylStartResource::AnswerProduct(WPARAM wParam, LPARAM lParam, char* buffer, int length) const {
  zylfc::PutReplyText(buffer, length, kProductText);
  if (wParam) *reinterpret_cast<int*>(wParam) = dawnpad::g_module.vendorChart;
  if (lParam) win::CopyToField(reinterpret_cast<char*>(lParam), kMarketsSize, dawnpad::ReadMarkets());
  return kProductAnswer;
}

LONG CZylStartResource::AnswerActiveChart(WPARAM wParam, LPARAM lParam) const {
  auto* first = reinterpret_cast<DWORD*>(wParam);
  auto* second = reinterpret_cast<DWORD*>(lParam);
  // Both addresses are needed; with only one, nothing is looked up or written.
  if (!first || !second) return 0;
  // The lookup fills local values first, so the caller's two numbers stay untouched when no chart
  // view is active.
  CWnd* window = nullptr;
  DWORD viewFirst = 0;
  DWORD viewSecond = 0;
  if (!GetActiveZylDocumentView(dawnpad::names::kChartView, &window, &viewFirst, &viewSecond, 1, 1, 1) || !window) return 0;
  *first = viewFirst;
  *second = viewSecond;
  return 1;
}

void CZylStartResource::ShowChartPopup(WPARAM wParam, LPARAM lParam, const char* buffer, int length) const {
  // The length is tested before reading: the first coordinate takes bytes 0 to 3, the second bytes
  // 4 to 7. wParam and lParam go on to the view as they came.
  if (!buffer || length < kChartPointSize || !g_pStudioView) return;
  g_pStudioView->TrackChartPopup(ReadLittleEndian32(buffer), ReadLittleEndian32(buffer + 4), wParam, lParam);
}

// Hands out the address of the studio view's own list, not a copy, so the caller must not free it.
// It holds until a later request finds the views changed and the buffer is replaced.
LONG CZylStartResource::AnswerWindowList(char** out) const {
  if (!out || !g_pStudioView) return 0;
  dawnpad::WindowList& list = g_pStudioView->m_viewList;
  // The list is built anew for each request, and KeepWindowList drops the new bytes when they
  // equal the old ones.
  dawnpad::KeepWindowList(list, dawnpad::BuildWindowList(HostViews(), dawnpad::g_module.oemEdition));
  *out = reinterpret_cast<char*>(list.Entry(0));
  return 1;
}

// The index must lie within the style array; ResourceData gets it from the code range. The answer
// is 1 even when fewer styles were read, so the caller has to look at the text itself. The pointer
// leads into the member string and is for reading only.
LONG CZylStartResource::AnswerStyleFile(int index, char** out) {
  if (!out) return 0;
  LoadAnalysisStyles();
  *out = const_cast<char*>(m_strStyleFile[static_cast<std::size_t>(index)].GetString());
  return 1;
}

void CZylStartResource::OnShortCut(int id, RECT from) {
  CZylQorStudioView* view = g_pStudioView;
  // The view may exist without a window, so the handle is tested as well as the pointer.
  if (id != kWorkbenchShortCut || !view || !view->GetSafeHwnd()) return;
  if (!view->IsWindowVisible()) {
    ActiveZylView(view);
    return;
  }
  CRect to;
  // Measured before ShowZylView, which may change the window.
  view->GetWindowRect(&to);
  DrawWindowTrack(from, to, 1);
  ShowZylView(view, 0, -1, -1, 1, 1);
}

void CZylStartResource::LoadAnalysisStyles() {
  // Styles once found are kept, and later changes to the template file are not seen. While none
  // were found the count stays 0, so each request reads the file again.
  if (m_nStyleCount > 0) return;
  const std::vector<dawnpad::AnalysisStyle> styles =
      dawnpad::ReadAnalysisStyles(GetZylQorSystemInformation(zylfc::kSystemInfoTemplateFolder));
  // The reader returns at most kMaxAnalysisStyles entries, which the static_assert at the top ties
  // to kMaxStyles, so i stays within 0 to 7.
  for (std::size_t i = 0; i < styles.size(); ++i) {
    m_strStyleName[i] = styles[i].name.c_str();
    m_strStyleFile[i] = styles[i].file.c_str();
  }
  m_nStyleCount = static_cast<int>(styles.size());
}

// Does not load anything itself: it sees only what LoadAnalysisStyles has stored. With two styles,
// indexes 0 and 1 give a name and any other index an empty text.
CString CZylStartResource::GetStyleName(int index) const {
  return index >= 0 && index < m_nStyleCount ? m_strStyleName[static_cast<std::size_t>(index)] : CString();
}

// Unlike AnswerStyleFile this checks the index against the count and returns a string object, not
// a pointer into the member.
CString CZylStartResource::GetStyleFile(int index) const {
  return index >= 0 && index < m_nStyleCount ? m_strStyleFile[static_cast<std::size_t>(index)] : CString();
}
