/*
 * Lists the funds open to the chosen account, one row per fund, from the answer to request 1079.
 * Query either refills the rows from the cached answer or sends a request; the answer comes back
 * through OnZylProcessor or OnTradeAnswer, is matched in OnFundInfoAnswer against m_awaited and
 * m_query, and reaches the list through ShowInfo. Painting swaps code bytes and scaled integers
 * for readable text in OnGetListItemInfo. The column layout lives in m_savedHeads: SetColumns
 * reads it once, each width or order change collects it again, and OnDestroy writes it out.
 */
#include "windows/ZylList_OpenFundInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "road/KestroFunView.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "windows/ZylWnd_OpenFundBS.h"

using namespace kestro;
using namespace kestro::fund;

namespace {

constexpr CKestro_FundList::BarShape kFundInfoBarShape = {
    .height = 24, .listTop = 24, .separatorFromRight = 272, .accountHeight = 17};
constexpr char kFundInfoSaveKind[] = "FundInfo";

// The offsets of the row's company and fund.
constexpr int kFundAt = offsetof(tagOpenFundRow, fund);
// Company offsets go into the table unshifted, so the company must stay the first member of
// tagOpenFundRow.
constexpr int CompanyField(std::size_t offset) { return static_cast<int>(offset); }
constexpr int FundField(std::size_t offset) { return kFundAt + static_cast<int>(offset); }

using Company = tagAns_Fun1079_Company;
using FundRecord = tagAns_Fun1079_Fund;
// A column's position here is its bColumn number, used to index this table when a cell is painted
// and the defaults when a saved table is checked. The titles are keys too: kCodeTexts and
// kScaledColumns match on them, so a renamed title has to be renamed there as well.
const ListColumn kFundInfoColumns[CZylList_OpenFundInfo::kColumnCount] = {
    {"公司代码", kZylColText, CompanyField(offsetof(Company, szCompany)), 8, 0, 60},
    {"公司名称", kZylColText, CompanyField(offsetof(Company, szCompanyName)), 24, 0, 80},
    {"基金内码", kZylColText, FundField(offsetof(FundRecord, szFundInner)), 16, 0, 60},
    {"基金代码", kZylColText, FundField(offsetof(FundRecord, szFund)), 8, 0, 60},
    {"基金名称", kZylColText, FundField(offsetof(FundRecord, szFundName)), 24, 0, 100},
    {"币种", kZylColText, FundField(offsetof(FundRecord, cCurrency)), 1, 0, 60},
    {"收费方式", kZylColText, FundField(offsetof(FundRecord, cCharge)), 1, 0, 60},
    {"分红方式", kZylColText, FundField(offsetof(FundRecord, cDividend)), 1, 0, 60},
    {"认购申购方式", kZylColText, FundField(offsetof(FundRecord, cSubscribeMode)), 1, 0, 60},
    {"基金状态", kZylColText, FundField(offsetof(FundRecord, cStatus)), 1, 0, 60},
    {"状态说明", kZylColText, FundField(offsetof(FundRecord, szStatusText)), 16, 0, 60},
    {"发行价格", kZylColNumber, FundField(offsetof(FundRecord, nIssuePrice)), 4, 0, 60},
    {"净值", kZylColNumber, FundField(offsetof(FundRecord, nNetValue)), 4, 0, 60},
    {"总份额", kZylColDouble, FundField(offsetof(FundRecord, dTotalShares)), 8, 2, 90},
    {"说明", kZylColText, FundField(offsetof(FundRecord, szRemark)), 16, 0, 80},
    {"基金账号", kZylColText, CompanyField(offsetof(Company, szTaAccount)), 16, 0, 60},
    {"账号属性", kZylColText, CompanyField(offsetof(Company, szAttribute)), 16, 0, 60},
    {"交易账号", kZylColText, CompanyField(offsetof(Company, szTradeAccount)), 24, 0, 60},
    {"客户号", kZylColText, CompanyField(offsetof(Company, szCustomer)), 16, 0, 60},
    {"资金账号", kZylColText, CompanyField(offsetof(Company, szFundAccount)), 16, 0, 60},
    {"序号", kZylColRowNumber, 0, 0, 0, 40},
};

// The texts of the code columns' bytes.
struct CodeText {
  const char* title;
  // A byte without an entry here, such as currency '2', keeps the text the base list wrote.
  char code;
  const char* text;
};
constexpr CodeText kCodeTexts[] = {
    {"币种", '0', "人民币"},         {"币种", '1', "港币"},           {"收费方式", '0', "前端收费"},
    {"收费方式", '1', "后端收费"},   {"收费方式", '2', "C类收费"},    {"分红方式", '0', "红利转投"},
    {"分红方式", '1', "现金分红"},   {"分红方式", '2', "开户时设置"}, {"认购申购方式", '0', "金额认购"},
    {"认购申购方式", '1', "份额认购"},
};
// The integer columns shown in currency units.
constexpr std::string_view kScaledColumns[] = {"发行价格", "净值"};

// Whether a saved table holds exactly the list's columns (each once, where the defaults read them).
bool HoldsTheColumns(const ZylLISTCTRL_HEAD* saved, const std::vector<ZylLISTCTRL_HEAD>& defaults) {
  // The loop reads as many saved entries as there are defaults, so in-range numbers without a
  // repeat make the table a reordering of them. Two entries numbered 3, for example, fail at the
  // second one.
  std::vector<bool> seen(defaults.size());
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const ZylLISTCTRL_HEAD& head = saved[i];
    if (head.bColumn >= defaults.size() || seen[head.bColumn]) return false;
    const ZylLISTCTRL_HEAD& own = defaults[head.bColumn];
    // Offset and size must agree because painting reads the row's bytes at the head's own offset;
    // a table saved for another row layout would show the wrong bytes. The width is not compared,
    // so a user's widths pass.
    if (head.nKind != own.nKind || head.nOffset != own.nOffset || head.nSize != own.nSize ||
        std::memcmp(head.szTitle, own.szTitle, sizeof own.szTitle) != 0)
      return false;
    seen[head.bColumn] = true;
  }
  return true;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_OpenFundInfo, CKestro_FundList)

BEGIN_MESSAGE_MAP(CZylList_OpenFundInfo, CKestro_FundList)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylList_OpenFundInfo::OnBarCommand)
ON_MESSAGE(tradectrl::kAnswerMessage, &CZylList_OpenFundInfo::OnTradeAnswer)
END_MESSAGE_MAP()

CZylList_OpenFundInfo::CZylList_OpenFundInfo() : CKestro_FundList("基金代码列表", kFundInfoBarShape) {}

CZylList_OpenFundInfo::~CZylList_OpenFundInfo() = default;

int CZylList_OpenFundInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FundList::OnCreate(lpCreateStruct) == -1) return -1;
  struct Key {
    UINT key;
    UINT flags;
    int code;
    const char* text;
  };
  constexpr Key kKeys[] = {{VK_SPACE, 0x8000, 32188, "选中"},  {VK_RETURN, 0x8000, 32180, "确认"},
                           {VK_RETURN, 0x8002, 32181, "批量撤单"}, {VK_DELETE, 0x8000, 32172, "撤单"},
                           {VK_ESCAPE, 0x8000, kProcessorEscBack, "退出"}};
  for (const Key& key : kKeys)
    RegisterAccelerator(key.key, key.flags, static_cast<UINT>(key.code), 0, 0, "", key.text, 0);
  constexpr struct {
    char upper;
    int code;
  } kLetters[] = {{'A', 32450}, {'D', 32462}, {'T', 32526}, {'H', 32478}, {'S', 32522}};
  for (const auto& letter : kLetters) {
    RegisterAccelerator(static_cast<UINT>(letter.upper), 0x8000, static_cast<UINT>(letter.code), 0, 0, "", "0", 1);
    RegisterAccelerator(static_cast<UINT>(letter.upper + ('a' - 'A')), 0x8000, static_cast<UINT>(letter.code), 0, 0,
                        "", "0", 1);
  }
  // SetColumns relies on both entries being registered by the time it reads the saved data: the
  // read names only the window and the save kind, not the members to fill.
  RegisterSaveData(1, m_savedHeads, sizeof(ZylLISTCTRL_HEAD), kColumnCount, kSaveDataKind);
  RegisterSaveData(2, &m_nSavedValid, 1, kSaveDataKind);
  return 0;
}

void CZylList_OpenFundInfo::AddBarItems() {
  AddAccountChoice();
  AddRefreshButton();
  AddTitleLabels("基金净值信息", "基金信息");
}

void CZylList_OpenFundInfo::SetColumns() {
  // Only the first set-up reads; a later read would replace widths and order changed since then
  // with the stored ones.
  if (!m_bSavedDataRead) {
    m_bSavedDataRead = true;
    ReadRegistSaveDataFromFrame(*this, kFundInfoSaveKind);
  }
  const std::vector<ZylLISTCTRL_HEAD> heads = ListHeads(kFundInfoColumns);
  // A stored table counts only with its flag at 1 and every column present; with nothing stored
  // the flag is still 0 and the defaults apply.
  const bool saved = m_nSavedValid == 1 && HoldsTheColumns(m_savedHeads, heads);
  SetHeadDef(saved ? m_savedHeads : heads.data(), kColumnCount, sizeof(tagOpenFundRow));
  m_nSavedValid = 1;
  CollectColumns();
}

void CZylList_OpenFundInfo::CollectColumns() {
  // The array below has room for exactly kColumnCount entries, so a list with another number of
  // heads is left alone.
  if (GetHeadCount() != kColumnCount) return;
  int order[kColumnCount];
  GetHeadOrder(order);
  // order[i] is the head shown at place i: if head 4 was dragged to the front, m_savedHeads[0]
  // becomes head 4. Handing the table back to SetHeadDef therefore restores the display order.
  for (int i = 0; i < kColumnCount; ++i) m_savedHeads[i] = *GetHeadDef(order[i]);
}

int CZylList_OpenFundInfo::OnSetListHeadColumeWidth(int col, int width) {
  const int result = CKestro_FundList::OnSetListHeadColumeWidth(col, width);
  CollectColumns();
  return result;
}

int CZylList_OpenFundInfo::OnAdjustHeadOrder(int from, int to) {
  const int result = CKestro_FundList::OnAdjustHeadOrder(from, to);
  CollectColumns();
  return result;
}

void CZylList_OpenFundInfo::OnBeforeSaveRegistSaveData() {
  // A window destroyed before its first set-up has not read the stored layout, and writing its
  // empty table would replace it.
  if (!m_bSavedDataRead) return;
  CollectColumns();
  SaveRegistSaveDataToFrame(*this, kFundInfoSaveKind);
}

void CZylList_OpenFundInfo::OnDestroy() {
  // Saving comes before the base's OnDestroy because it reads the live heads.
  OnBeforeSaveRegistSaveData();
  CKestro_FundList::OnDestroy();
}

void CZylList_OpenFundInfo::Query() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (!account || !view) return;
  const auto index = static_cast<short>(m_nAccountIndex);
  // m_bQuerySent is one flag for the window, not one per account: once a query has gone out,
  // changing to an account with cached companies shows them without asking.
  if (m_bQuerySent && CachedCompanyCount(*view, *account, index) > 0) {
    FillRows();
    return;
  }
  m_query = SendFundInfoQuery(*view, m_awaited, *account, index);
  // An empty key leaves the flag false, so the next call tries to send again whatever the cache
  // holds.
  m_bQuerySent = static_cast<bool>(m_query);
}

void CZylList_OpenFundInfo::FillRows() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  // Without an account or view, an empty FundInfo clears the rows instead of leaving those shown
  // before.
  ShowInfo(account && view ? CachedFundInfo(*view, *account, static_cast<short>(m_nAccountIndex)) : FundInfo{});
}

void CZylList_OpenFundInfo::ShowInfo(FundInfo info) {
  m_info = std::move(info);
  const std::vector<tagOpenFundRow> rows = JoinFundRows(m_info);
  SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  m_bar.UpdateData(FALSE);
  ShowCount(rows.size());
}

void CZylList_OpenFundInfo::OnFundInfoAnswer(LPARAM announcement) {
  CKestro_FunView* view = FunViewOf(this);
  if (!view) return;
  const ordwin::AwaitedRequest request = m_awaited.Answered(announcement);
  if (!request) {
    FillRows();  // another window's answer
    return;
  }
  // The status is finished for a superseded query too. If account A is asked and then B before A's
  // answer, A's answer gets as far as this line and the rows wait for B's.
  view->SetRequestStatus(kStatusDone, tradectrl::kFundInfoQuery, nullptr);
  if (request.Key() != m_query) return;  // an account chosen before
  m_query = {};
  ShowInfo(ReadFundInfo(*view, request));
}

void CZylList_OpenFundInfo::CheckTimeOuts() {
  if (CKestro_FunView* view = FunViewOf(this)) GiveUpOverdue(*view, m_awaited);
}

int CZylList_OpenFundInfo::OnZylProcessor(int code, LPARAM value) {
  if (code != static_cast<int>(kProcessorAnswer)) return CKestro_FundList::OnZylProcessor(code, value);
  // The announcement's high word is the request code; the result is 0 for answers to other
  // requests and 1 once the fund answer is handled.
  if (HIWORD(value) != tradectrl::kFundInfoQuery) return 0;
  OnFundInfoAnswer(value);
  return 1;
}

// The window message route to the same handler as the answer code in OnZylProcessor. A zero wParam
// returns 1 with nothing read.
LRESULT CZylList_OpenFundInfo::OnTradeAnswer(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 1;
  if (HIWORD(lParam) != tradectrl::kFundInfoQuery) return 0;
  OnFundInfoAnswer(lParam);
  return 1;
}

LRESULT CZylList_OpenFundInfo::OnBarCommand(WPARAM wParam, LPARAM /*lParam*/) {
  if (wParam == kRefreshId) {
    // Clearing the flag makes Query skip its cache branch, so the button asks even when the
    // account has a cached answer.
    m_bQuerySent = false;
    Query();
  }
  return 1;
}

int CZylList_OpenFundInfo::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                             COLORREF* background1, COLORREF* background2, int* icon,
                                             COLORREF* iconColor) {
  const int drawn =
      CKestro_FundList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  // col and line are places on the screen; the display order and the record mapping turn them into
  // a head and a row of tagOpenFundRow.
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const BYTE* row = GetItemData(GetDataBufferRecord(line));
  if (!head || !row || !text || head->bColumn >= std::size(kFundInfoColumns)) return drawn;
  const std::string_view title = kFundInfoColumns[head->bColumn].title;
  const BYTE* field = row + head->nOffset;
  for (const CodeText& code : kCodeTexts) {
    if (title == code.title && static_cast<char>(*field) == code.code) {
      win::CopyToField(text, kZylListCellTextSize, Lng(code.text));
      return drawn;
    }
  }
  if (std::find(std::begin(kScaledColumns), std::end(kScaledColumns), title) != std::end(kScaledColumns)) {
    int value = 0;
    std::memcpy(&value, field, sizeof value);
    win::CopyToField(text, kZylListCellTextSize, NetValueText(value));
  }
  return drawn;
}

void CZylList_OpenFundInfo::OnChangedSelectItem(int oldLine, int newLine) {
  CKestro_FundList::OnChangedSelectItem(oldLine, newLine);
  // CClientDC needs an existing window, and an unchanged selection needs no repaint.
  if (oldLine == newLine || !GetSafeHwnd()) return;
  CClientDC dc(this);
  OnUpdateNoListRect(&dc);
}

void CZylList_OpenFundInfo::LayOutBar() {
  if (!IsBarReady()) return;
  CRect client;
  GetClientRect(&client);
  PlaceBarItems(client.right, client.top);
  Invalidate();
}

// ---- The docked window ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundInfoHost, CKestro_FundListHostWnd)

CZylList_OpenFundInfo* CZylList_OpenFundInfoHost::GetFundList() const {
  // Null when the window has no view or its view is of another type.
  return dynamic_cast<CZylList_OpenFundInfo*>(GetZylWndView());
}

namespace kestro {

void RegisterFundWndTemplates(CKestro_FunView& view) {
  view.AddZylWndTemplate(9, "OpenFundBS", RUNTIME_CLASS(CZylWnd_OpenFundBS), 64, 0, "", nullptr, nullptr);
  view.AddZylWndTemplate(22, "FundInfo", RUNTIME_CLASS(CZylList_OpenFundInfoHost), 66, 0, "", nullptr,
                         RUNTIME_CLASS(CZylList_OpenFundInfo));
}

}  // namespace kestro
