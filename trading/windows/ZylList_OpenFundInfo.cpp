#include "windows/ZylList_OpenFundInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "windows/ZylWnd_OpenFundBS.h"
#include "zylfc/ZylDraw.h"

using namespace kestro;
using namespace kestro::fund;

namespace {

constexpr UINT kTimeOutCheckMs = 3000;
constexpr int kProcessorEscBack = 32212;
constexpr int kProcessorShowNext = 20995;
constexpr int kProcessorRefreshKey = 32773;
constexpr int kListStyle = 0x11;
constexpr COLORREF kTitleColour = 0xFF0000;
constexpr COLORREF kHiddenLabelColour = 200;
constexpr COLORREF kCountFrame = RGB(100, 100, 100);
constexpr int kBarHeight = 24;
constexpr int kLeastBarWidth = 800;
constexpr int kSeparatorFromRight = 272;
constexpr int kCountBoxWidth = 65;
constexpr char kTextFace[] = "宋体";
constexpr char kTitleFace[] = "楷体_GB2312";
constexpr char kSaveKind[] = "FundInfo";

// The offsets of the row's company and fund.
constexpr int kFundAt = offsetof(tagOpenFundRow, fund);
constexpr int CompanyField(std::size_t offset) { return static_cast<int>(offset); }
constexpr int FundField(std::size_t offset) { return kFundAt + static_cast<int>(offset); }

struct Column {
  const char* title;
  int kind;
  int offset;
  int size;
  int decimals;
  int width;
};
using Company = tagAns_Fun1079_Company;
using Fund = tagAns_Fun1079_Fund;
const Column kColumns[CZylList_OpenFundInfo::kColumnCount] = {
    {"公司代码", kZylColText, CompanyField(offsetof(Company, szCompany)), 8, 0, 60},
    {"公司名称", kZylColText, CompanyField(offsetof(Company, szCompanyName)), 24, 0, 80},
    {"基金内码", kZylColText, FundField(offsetof(Fund, szFundInner)), 16, 0, 60},
    {"基金代码", kZylColText, FundField(offsetof(Fund, szFund)), 8, 0, 60},
    {"基金名称", kZylColText, FundField(offsetof(Fund, szFundName)), 24, 0, 100},
    {"币种", kZylColText, FundField(offsetof(Fund, cCurrency)), 1, 0, 60},
    {"收费方式", kZylColText, FundField(offsetof(Fund, cCharge)), 1, 0, 60},
    {"分红方式", kZylColText, FundField(offsetof(Fund, cDividend)), 1, 0, 60},
    {"认购申购方式", kZylColText, FundField(offsetof(Fund, cSubscribeMode)), 1, 0, 60},
    {"基金状态", kZylColText, FundField(offsetof(Fund, cStatus)), 1, 0, 60},
    {"状态说明", kZylColText, FundField(offsetof(Fund, szStatusText)), 16, 0, 60},
    {"发行价格", kZylColNumber, FundField(offsetof(Fund, nIssuePrice)), 4, 0, 60},
    {"净值", kZylColNumber, FundField(offsetof(Fund, nNetValue)), 4, 0, 60},
    {"总份额", kZylColDouble, FundField(offsetof(Fund, dTotalShares)), 8, 2, 90},
    {"说明", kZylColText, FundField(offsetof(Fund, szRemark)), 16, 0, 80},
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

std::vector<ZylLISTCTRL_HEAD> HeadDefinitions() {
  std::vector<ZylLISTCTRL_HEAD> heads(std::size(kColumns));
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const Column& column = kColumns[i];
    heads[i].nKind = column.kind;
    heads[i].bColumn = static_cast<BYTE>(i);
    heads[i].nOffset = column.offset;
    heads[i].nSize = column.size;
    heads[i].nDecimals = column.decimals;
    win::CopyToField(heads[i].szTitle, column.title);
    heads[i].nWidth = column.width;
  }
  return heads;
}

// Whether a saved table holds exactly the list's columns (each once, where the defaults read them).
bool HoldsTheColumns(const ZylLISTCTRL_HEAD* saved, const std::vector<ZylLISTCTRL_HEAD>& defaults) {
  std::vector<bool> seen(defaults.size());
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const ZylLISTCTRL_HEAD& head = saved[i];
    if (head.bColumn >= defaults.size() || seen[head.bColumn]) return false;
    const ZylLISTCTRL_HEAD& own = defaults[head.bColumn];
    if (head.nKind != own.nKind || head.nOffset != own.nOffset || head.nSize != own.nSize ||
        std::memcmp(head.szTitle, own.szTitle, sizeof own.szTitle) != 0)
      return false;
    seen[head.bColumn] = true;
  }
  return true;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_OpenFundInfo, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_OpenFundInfo, CZylSelectList)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylList_OpenFundInfo::OnBarCommand)
ON_MESSAGE(tradectrl::kAnswerMessage, &CZylList_OpenFundInfo::OnTradeAnswer)
END_MESSAGE_MAP()

CZylList_OpenFundInfo::CZylList_OpenFundInfo() {
  ApplyAppearance(*this);
  ZylLISTSET_FONT fonts = GetListFonts();
  ZylLISTFONT_ITEM& title = fonts.font[ZylLISTSET_FONT::kTitle];
  title.nHeight = 18;
  title.bBold = 1;
  win::CopyToField(title.szFace, kTitleFace);
  SetListSet(fonts, GetListColors(), GetListOptions());
}

CZylList_OpenFundInfo::~CZylList_OpenFundInfo() = default;

int CZylList_OpenFundInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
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
  const ZylLISTFONT_ITEM& listFont = GetListFonts().font[ZylLISTSET_FONT::kTitle];
  m_fontText.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kTextFace);
  m_fontTitle.CreateFont(listFont.nHeight + 8, 0, 0, 0, FW_BOLD, listFont.bItalic, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                         kTitleFace);
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  RegisterSaveData(1, m_savedHeads, sizeof(ZylLISTCTRL_HEAD), kColumnCount, kSaveDataKind);
  RegisterSaveData(2, &m_nSavedValid, 1, kSaveDataKind);
  SetListTopMargin(kBarHeight);
  m_account = m_bar.AddCtrl("", this, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccountIndex, 0, &m_fontText);
  m_refresh = m_bar.AddCtrl("刷新[F5]", this, kRefreshId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_fontText);
  m_title = m_bar.AddCtrl("基金净值信息", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontTitle);
  m_title->textColor = kTitleColour;
  m_count = m_bar.AddCtrl("共0条", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  m_accountLabel = m_bar.AddCtrl("资金账号:", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  ZylCtrlGroup_Item* hidden = m_bar.AddCtrl("基金信息", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  hidden->textColor = kHiddenLabelColour;
  for (const auto& item : m_bar.Items()) item->visible = false;  // until the first layout
  m_bCreated = true;
  return 0;
}

int CZylList_OpenFundInfo::InitListHead(int kind) {
  if (kind != 0) return 0;
  SetListStyle(kListStyle);
  EnableCheck(FALSE);
  SetColumns();
  SetListTitle("基金代码列表");
  EnableSort(TRUE);
  FillRows();
  return 1;
}

void CZylList_OpenFundInfo::SetColumns() {
  if (!m_bSavedDataRead) {
    m_bSavedDataRead = true;
    ReadRegistSaveDataFromFrame(*this, kSaveKind);
  }
  const std::vector<ZylLISTCTRL_HEAD> heads = HeadDefinitions();
  const bool saved = m_nSavedValid == 1 && HoldsTheColumns(m_savedHeads, heads);
  SetHeadDef(saved ? m_savedHeads : heads.data(), kColumnCount, sizeof(tagOpenFundRow));
  m_nSavedValid = 1;
  CollectColumns();
}

void CZylList_OpenFundInfo::CollectColumns() {
  if (GetHeadCount() != kColumnCount) return;
  int order[kColumnCount];
  GetHeadOrder(order);
  for (int i = 0; i < kColumnCount; ++i) m_savedHeads[i] = *GetHeadDef(order[i]);
}

int CZylList_OpenFundInfo::OnSetListHeadColumeWidth(int col, int width) {
  const int result = CZylSelectList::OnSetListHeadColumeWidth(col, width);
  CollectColumns();
  return result;
}

int CZylList_OpenFundInfo::OnAdjustHeadOrder(int from, int to) {
  const int result = CZylSelectList::OnAdjustHeadOrder(from, to);
  CollectColumns();
  return result;
}

void CZylList_OpenFundInfo::OnBeforeSaveRegistSaveData() {
  if (!m_bSavedDataRead) return;
  CollectColumns();
  SaveRegistSaveDataToFrame(*this, kSaveKind);
}

void CZylList_OpenFundInfo::OnDestroy() {
  OnBeforeSaveRegistSaveData();
  CZylSelectList::OnDestroy();
}

const tagAns_Fun1020_Ext* CZylList_OpenFundInfo::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccountIndex) : nullptr;
}

void CZylList_OpenFundInfo::ResetFromSession() {
  CKestro_FunView* view = FunViewOf(this);
  CZylWnd_TreeGroup* session = view ? view->m_pCurSession : nullptr;
  if (!session) return;
  m_accounts = FundAccounts(*session);
  m_nAccountIndex = 0;
  if (m_account) {
    m_account->text = AccountEntries(*m_accounts);
    m_bar.RefreshItem(m_account);
    m_bar.UpdateData(FALSE);
  }
  Query();
  if (GetSafeHwnd()) SetFocus();
}

void CZylList_OpenFundInfo::Query() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (!account || !view) return;
  const auto index = static_cast<short>(m_nAccountIndex);
  if (m_bQuerySent && CachedCompanyCount(*view, *account, index) > 0) {
    FillRows();
    return;
  }
  m_bQuerySent = SendFundInfoQuery(*view, *account, index);
  if (m_bQuerySent) m_query.Set();
}

void CZylList_OpenFundInfo::FillRows() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  m_info = account && view ? ReadFundInfo(*view, *account, static_cast<short>(m_nAccountIndex)) : FundInfo{};
  const std::vector<tagOpenFundRow> rows = JoinFundRows(m_info);
  SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  ShowCount(static_cast<int>(rows.size()));
}

void CZylList_OpenFundInfo::ShowCount(int rows) {
  if (!m_count) return;
  m_count->text = FillPlaceholder(Lng("共%d条"), "%d", std::to_string(rows));
  m_bar.UpdateData(FALSE);
  LayOutBar();
}

void CZylList_OpenFundInfo::OnFundInfoAnswer() {
  if (CKestro_FunView* view = FunViewOf(this)) view->SetRequestStatus(kStatusDone, tradectrl::kFundInfoQuery, nullptr);
  m_query.Clear();
  FillRows();
}

void CZylList_OpenFundInfo::CheckTimeOut() {
  CKestro_FunView* view = FunViewOf(this);
  if (view && m_query.Expire(CurrentSettings().m_nTimeOut)) ShowTimeOut(*view);
}

void CZylList_OpenFundInfo::Back() {
  CKestro_FunView* view = FunViewOf(this);
  CZylWnd_TreeGroup* session = view ? view->m_pCurSession : nullptr;
  if (!session) return;
  session->m_nNextWndType = kFundPanelWndType;
  view->PostProcessor(kProcessorShowNext, reinterpret_cast<LPARAM>(session));
}

int CZylList_OpenFundInfo::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case static_cast<int>(kProcessorAnswer):
      if (HIWORD(value) != tradectrl::kFundInfoQuery) return 0;
      OnFundInfoAnswer();
      return 1;
    case kProcessorEscBack: Back(); return 1;
    case kProcessorRefreshKey: Query(); return 1;
    default: return CZylSelectList::OnZylProcessor(code, value);
  }
}

LRESULT CZylList_OpenFundInfo::OnTradeAnswer(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 1;
  if (HIWORD(lParam) != tradectrl::kFundInfoQuery) return 0;
  OnFundInfoAnswer();
  return 1;
}

LRESULT CZylList_OpenFundInfo::OnBarCommand(WPARAM wParam, LPARAM /*lParam*/) {
  if (wParam == kRefreshId) {
    m_bQuerySent = false;
    Query();
  }
  return 1;
}

BOOL CZylList_OpenFundInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const ZylCtrlGroup_Item* focus = m_bar.GetFocusItem();
  if (LOWORD(wParam) == kZylCtrlGroupChoiceId && HIWORD(wParam) == CBN_SELCHANGE && focus == m_account) {
    m_bar.UpdateData(TRUE);
    Query();
    return TRUE;
  }
  return CZylSelectList::OnCommand(wParam, lParam);
}

int CZylList_OpenFundInfo::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                             COLORREF* background1, COLORREF* background2, int* icon,
                                             COLORREF* iconColor) {
  const int drawn = CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2,
                                                      icon, iconColor);
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const BYTE* row = GetItemData(GetDataBufferRecord(line));
  if (!head || !row || !text || head->bColumn >= std::size(kColumns)) return drawn;
  const std::string_view title = kColumns[head->bColumn].title;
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
  CZylSelectList::OnChangedSelectItem(oldLine, newLine);
  if (oldLine == newLine || !GetSafeHwnd()) return;
  CClientDC dc(this);
  OnUpdateNoListRect(&dc);
}

void CZylList_OpenFundInfo::OnUpdateNoListRect(CDC* pDC) {
  CZylSelectList::OnUpdateNoListRect(pDC);
  CRect client;
  GetClientRect(&client);
  const ZylLISTSET_COLOR& colours = GetListColors();
  const COLORREF top = colours.clr[ZylLISTSET_COLOR::kOuterTop];
  const COLORREF bottom = colours.clr[ZylLISTSET_COLOR::kOuterBottom];
  const int right = std::max(static_cast<int>(client.right), kLeastBarWidth);
  const CRect band(client.left, client.top, right, client.top + kBarHeight);
  CZylDraw::draw_GradientFillNS(pDC, band, -1, top, bottom);
  pDC->SetBkMode(TRANSPARENT);
  CPen separator(PS_SOLID, 1, kCountFrame);
  CPen* old = pDC->SelectObject(&separator);
  pDC->MoveTo(right - kSeparatorFromRight, band.top + 4);
  pDC->LineTo(right - kSeparatorFromRight, band.bottom - 4);
  pDC->SelectObject(old);
  const CRect box(right - kCountBoxWidth, band.top + 1, right - 2, band.bottom - 1);
  CZylDraw::draw_GradientFillNS(pDC, box, -1, bottom, top);
  pDC->Draw3dRect(&box, ::GetSysColor(COLOR_BTNFACE), kCountFrame);
  m_bar.SetCtrlGroupPos(0, 0);
  m_bar.OnDraw(pDC);
}

void CZylList_OpenFundInfo::LayOutBar() {
  if (!m_bCreated || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int r = client.right;
  const int t = client.top;
  const int b = client.top + kBarHeight;
  m_account->rect = CRect(r - 192, t + 2, r - 70, t + 19);
  m_refresh->rect = CRect(r - 305, t + 2, r - 262, b - 2);
  m_title->rect = CRect(r / 2 - 150, t, r / 2 + 50, b - 2);
  m_accountLabel->rect = CRect(r - 250, t + 4, r - 192, b - 2);
  const int length = static_cast<int>(m_count->text.size());
  m_count->rect = CRect((kCountBoxWidth - 12 * length) / 2 + r - kCountBoxWidth, t + 4, r - 2, b - 2);
  for (ZylCtrlGroup_Item* item : {m_account, m_refresh, m_title, m_accountLabel, m_count}) item->visible = true;
  Invalidate();
}

void CZylList_OpenFundInfo::OnWindowPosChanged(WINDOWPOS* pos) {
  CZylSelectList::OnWindowPosChanged(pos);
  LayOutBar();
}

void CZylList_OpenFundInfo::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOut();
  CZylSelectList::OnTimer(id);
}

void CZylList_OpenFundInfo::OnMouseMove(UINT flags, CPoint point) {
  HWND capture = ::GetCapture();
  if (!capture || capture == GetSafeHwnd()) m_bar.OnMouseMove(flags, point);
  CZylSelectList::OnMouseMove(flags, point);
}

void CZylList_OpenFundInfo::OnLButtonDown(UINT flags, CPoint point) {
  CZylSelectList::OnLButtonDown(flags, point);
  if (point.y >= GetListTopMargin()) {
    m_bar.KillFocusItem();
  } else {
    m_bar.OnLButtonDown(flags, point);
  }
}

// ---- The docked window ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundInfoHost, CKestro_ListHostWnd)

CZylList_OpenFundInfo* CZylList_OpenFundInfoHost::GetFundList() const {
  return dynamic_cast<CZylList_OpenFundInfo*>(GetZylWndView());
}

void CZylList_OpenFundInfoHost::ResetFromSession() {
  CZylList_OpenFundInfo* list = GetFundList();
  if (!list) return;
  list->InitListHead(0);
  list->ResetFromSession();
}

LRESULT CZylList_OpenFundInfoHost::OnZylProcessor(UINT code, LPARAM param) {
  CZylList_OpenFundInfo* list = GetFundList();
  return list && list->GetSafeHwnd() ? list->SendMessage(kZylListProcessorMessage, code, param) : 0;
}

namespace kestro {

void RegisterFundWndTemplates(CKestro_FunView& view) {
  view.AddZylWndTemplate(9, "OpenFundBS", RUNTIME_CLASS(CZylWnd_OpenFundBS), 64, 0, "", nullptr, nullptr);
  view.AddZylWndTemplate(22, "FundInfo", RUNTIME_CLASS(CZylList_OpenFundInfoHost), 66, 0, "", nullptr,
                         RUNTIME_CLASS(CZylList_OpenFundInfo));
}

}  // namespace kestro
