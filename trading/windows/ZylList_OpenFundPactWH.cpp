#include "windows/ZylList_OpenFundPactWH.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/KestroModule.h"
#include "ordwin/FundPactForm.h"
#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::fund;
using kestro::pact::Operation;

namespace kestro::pact {

void FillPactQuery(const tagAns_Fun1020_Ext& holder, tagReq_Fun1084& request) {
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(holder, request.account);
  request.cKind4 = tradectrl::kFundQueryKind4;
  request.cKind1 = tradectrl::kFundQueryKind1;
}

void FillPactEdit(const tagAns_Fun1084& row, Operation operation, tagReq_Fun1085& edit) {
  explicit_bzero(&edit, sizeof edit);
  win::CopyToField(edit.head.szCompany, win::FieldText(row.szCompany));
  win::CopyToField(edit.head.szTaAccount, win::FieldText(row.szTaAccount));
  win::CopyToField(edit.head.szTradeAccount, win::FieldText(row.szTradeAccount));
  win::CopyToField(edit.head.szFund, win::FieldText(row.szFund));
  win::CopyToField(edit.head.szFundInner, win::FieldText(row.szFundInner));
  win::CopyToField(edit.szPact, win::FieldText(row.szPact));
  win::CopyToField(edit.szOrderNo, win::FieldText(row.szOrderNo));
  win::CopyToField(edit.szApplyNo, win::FieldText(row.szApplyNo));
  win::CopyToField(edit.szBroker, win::FieldText(row.szBroker));
  win::CopyToField(edit.szAgency, win::FieldText(row.szAgency));
  edit.cOperation = operation == kDelete ? tradectrl::kPactDelete : tradectrl::kPactModify;
  edit.cPactKind = row.cPactKind;
  edit.cCurrency = row.cCurrency;
  edit.cCharge = row.cCharge;
  edit.cOne = 1;
  win::CopyToField(edit.szRemark, win::FieldText(row.szRemark));
  edit.cPeriodType = row.cPeriodType;
  edit.nPeriodCount = row.nPeriodCount;
  edit.nNextDebitDate = row.nNextDebitDate;
  edit.nTerm = row.nTerm;
  edit.nAllowedFailures = row.nAllowedFailures;
  edit.nValidYears = row.nValidYears;
  edit.nTradeKind = row.nTradeKind;
  edit.dAmount = row.dAmount;
  edit.dDiscount = row.dDiscount;
}

}  // namespace kestro::pact

namespace {

constexpr UINT kTimeOutCheckMs = 3000;
constexpr int kProcessorEscBack = 32212;
constexpr int kProcessorShowNext = 20995;
constexpr int kListStyle = 0x11;
constexpr COLORREF kTitleColour = 0xFF0000;
constexpr COLORREF kHiddenLabelColour = 200;
constexpr COLORREF kCountFrame = RGB(100, 100, 100);
constexpr int kTitleHeight = 24;
constexpr int kBarHeight = kTitleHeight + 6;
constexpr int kLeastBarWidth = 800;
constexpr int kSeparatorFromRight = 255;
constexpr int kCountBoxWidth = 65;
constexpr int kButtonLeft = 5;
constexpr int kButtonWidth = 58;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 5;
constexpr char kTextFace[] = "宋体";
constexpr char kTitleFace[] = "楷体_GB2312";
// The dialog's client area: 340 x 156 dialog units of its 9-point font.
constexpr int kDialogWidth = 510;
constexpr int kDialogHeight = 254;

constexpr const char* kOperationWords[pact::kOperationCount] = {"增加", "修改", "删除"};
constexpr UINT kOperationIds[pact::kOperationCount] = {CZylList_OpenFundPactWH::kAddId,
                                                        CZylList_OpenFundPactWH::kModifyId,
                                                        CZylList_OpenFundPactWH::kDeleteId};

struct Column {
  const char* title;
  int kind;
  int offset;
  int size;
  int decimals;
  int width;
};
using Row = tagAns_Fun1084;
#define PACT_TEXT(title, field, width) {title, kZylColText, offsetof(Row, field), sizeof(Row::field), 0, width}
#define PACT_NUMBER(title, field) {title, kZylColNumber, offsetof(Row, field), 4, 0, 70}
const Column kColumns[CZylList_OpenFundPactWH::kColumnCount] = {
    PACT_TEXT("协议代码", szPact, 60),
    PACT_TEXT("委托序号", szOrderNo, 60),
    PACT_TEXT("申请编号", szApplyNo, 60),
    PACT_TEXT("客户号", szCustomer, 60),
    PACT_TEXT("资金账号", szFundAccount, 60),
    PACT_TEXT("公司代码", szCompany, 60),
    PACT_TEXT("公司名称", szCompanyName, 80),
    PACT_TEXT("基金账号", szTaAccount, 60),
    PACT_TEXT("交易账号", szTradeAccount, 60),
    PACT_TEXT("基金代码", szFund, 60),
    PACT_TEXT("基金名称", szFundName, 100),
    PACT_TEXT("外部机构", szAgency, 60),
    PACT_TEXT("经纪人代码", szBroker, 60),
    PACT_TEXT("定时定额种类", cPactKind, 60),
    PACT_TEXT("币种", cCurrency, 60),
    PACT_TEXT("收费方式", cCharge, 60),
    PACT_TEXT("说明", szRemark, 60),
    PACT_TEXT("其他说明", szOtherRemark, 60),
    PACT_TEXT("周期类型", cPeriodType, 60),
    PACT_NUMBER("周期数量", nPeriodCount),
    PACT_NUMBER("付款日期", nPayDate),
    PACT_NUMBER("下一扣款日", nNextDebitDate),
    PACT_NUMBER("扣款失败次数", nDebitFailures),
    PACT_NUMBER("协议期限", nTerm),
    PACT_NUMBER("有效失败次数", nAllowedFailures),
    PACT_NUMBER("有效年限", nValidYears),
    PACT_NUMBER("交易类别", nTradeKind),
    {"委托金额", kZylColDouble, offsetof(Row, dAmount), 8, 2, 70},
    {"份额折扣比率", kZylColDouble, offsetof(Row, dDiscount), 8, 4, 70},
    {"序号", kZylColRowNumber, 0, 0, 0, 40},
};
#undef PACT_TEXT
#undef PACT_NUMBER

win::DialogTemplate PactDialogTemplate() {
  win::DialogTemplate dialogTemplate;
  dialogTemplate.caption = "基金协议编辑";
  dialogTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialogTemplate.cx = kDialogWidth;
  dialogTemplate.cy = kDialogHeight;
  return dialogTemplate;
}

}  // namespace

// ---- The dialog ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog_FundPactWH, CDialog)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CDialog_FundPactWH::CDialog_FundPactWH(CWnd* parent)
    : CDialog(kTemplateId, parent), m_form(std::make_unique<CZylWnd_OpenFundPactWH>()) {
  const HINSTANCE module = AfxGetResourceHandle();
  if (!win::FindDialogTemplate(module, kTemplateId))
    win::RegisterDialogTemplate(module, kTemplateId, PactDialogTemplate());
}

CDialog_FundPactWH::~CDialog_FundPactWH() { explicit_bzero(&m_record, sizeof m_record); }

BOOL CDialog_FundPactWH::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_form->Create("基金定投", this, kFormId, client);
  m_form->SetRecord(&m_record);
  return FALSE;
}

BOOL CDialog_FundPactWH::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_COMMAND && pMsg->wParam == CZylWnd_OpenFundPactWH::kLeaveCommand) {
    OnCancel();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CDialog_FundPactWH::OnWindowPosChanged(WINDOWPOS* pos) {
  CDialog::OnWindowPosChanged(pos);
  if (!m_form->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_form->MoveWindow(&client);
}

// ---- The list --------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundPactWH, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_OpenFundPactWH, CZylSelectList)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylList_OpenFundPactWH::OnBarCommand)
END_MESSAGE_MAP()

CZylList_OpenFundPactWH::CZylList_OpenFundPactWH() {
  ApplyAppearance(*this);
  ZylLISTSET_FONT fonts = GetListFonts();
  ZylLISTFONT_ITEM& title = fonts.font[ZylLISTSET_FONT::kTitle];
  title.nHeight = 18;
  title.bBold = 1;
  win::CopyToField(title.szFace, kTitleFace);
  SetListSet(fonts, GetListColors(), GetListOptions());
}

CZylList_OpenFundPactWH::~CZylList_OpenFundPactWH() = default;

int CZylList_OpenFundPactWH::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterAccelerator(VK_ESCAPE, 0x8000, kProcessorEscBack, 0, 0, "", "退出", 0);
  const ZylLISTFONT_ITEM& listFont = GetListFonts().font[ZylLISTSET_FONT::kTitle];
  m_fontText.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kTextFace);
  m_fontTitle.CreateFont(listFont.nHeight + 8, 0, 0, 0, FW_BOLD, listFont.bItalic, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                         kTitleFace);
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  SetListTopMargin(kTitleHeight + 8);
  for (int op = 0; op < pact::kOperationCount; ++op)
    m_buttons[op] = m_bar.AddCtrl(Lng(kOperationWords[op]).c_str(), this, kOperationIds[op], 0, 0,
                                  kZylCtrlGroupButton, 0, nullptr, 0, &m_fontText);
  m_refresh = m_bar.AddCtrl("刷新[F5]", this, kRefreshId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_fontText);
  m_account = m_bar.AddCtrl("", this, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccountIndex, 0, &m_fontText);
  m_title = m_bar.AddCtrl(Lng("基金协议维护").c_str(), this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontTitle);
  m_title->textColor = kTitleColour;
  m_count = m_bar.AddCtrl("共0条", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  m_accountLabel = m_bar.AddCtrl("资金账号:", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  ZylCtrlGroup_Item* hidden = m_bar.AddCtrl("基金协议", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  hidden->textColor = kHiddenLabelColour;
  for (const auto& item : m_bar.Items()) item->visible = false;  // until the first layout
  m_bCreated = true;
  return 0;
}

int CZylList_OpenFundPactWH::InitListHead(int kind) {
  if (kind != 0) return 0;
  SetListStyle(kListStyle);
  EnableCheck(FALSE);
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
  SetHeadDef(heads.data(), kColumnCount, sizeof(tagAns_Fun1084));
  SetListTitle("基金协议");
  EnableSort(TRUE);
  Fill();
  return 1;
}

const tagAns_Fun1020_Ext* CZylList_OpenFundPactWH::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccountIndex) : nullptr;
}

void CZylList_OpenFundPactWH::ResetFromSession() {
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

void CZylList_OpenFundPactWH::Query() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (!account || !view) return;
  WipedRecord<tagReq_Fun1084> request;
  pact::FillPactQuery(*account, request.value);
  if (SendTradeRequest(*view, *account, 0, tradectrl::kFundPactQuery, &request.value, sizeof request.value))
    m_query.Set();
}

void CZylList_OpenFundPactWH::Fill() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  std::vector<tagAns_Fun1084> rows;
  if (account && view) {
    const int count = view->ReadAnswer(account->nConnectID, 0, tradectrl::kFundPactQuery, 0, nullptr,
                                       sizeof(tagAns_Fun1084), nullptr, 0);
    rows.resize(static_cast<std::size_t>(std::max(count, 0)));
    const int read = rows.empty() ? 0
                                  : view->ReadAnswer(account->nConnectID, 0, tradectrl::kFundPactQuery, 0, nullptr,
                                                     sizeof(tagAns_Fun1084), rows.data(), count);
    rows.resize(static_cast<std::size_t>(std::clamp(read, 0, count)));
  }
  SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  if (!m_count) return;
  m_count->text = FillPlaceholder(Lng("共%d条"), "%d", std::to_string(rows.size()));
  LayOutBar();
}

const tagAns_Fun1084* CZylList_OpenFundPactWH::CursorRow() const {
  const int line = GetCursorLine();
  const int record = line >= 0 ? GetDataBufferRecord(line) : -1;
  return record >= 0 ? reinterpret_cast<const tagAns_Fun1084*>(GetItemData(record)) : nullptr;
}

bool CZylList_OpenFundPactWH::RunDialog(tagReq_Fun1085& record) {
  const ModuleResourceScope resources;
  CDialog_FundPactWH dialog;
  dialog.Record() = record;
  m_pDialog = &dialog;
  const INT_PTR result = dialog.DoModal();
  m_pDialog = nullptr;
  if (result != IDOK) return false;
  record = dialog.Record();
  return true;
}

void CZylList_OpenFundPactWH::Add() {
  if (!ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  record.value.cOne = 1;
  if (RunDialog(record.value)) Send(pact::kAdd, record.value);
}

void CZylList_OpenFundPactWH::Modify() {
  const tagAns_Fun1084* row = CursorRow();
  if (!row || !ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  pact::FillPactEdit(*row, pact::kModify, record.value);
  if (RunDialog(record.value)) Send(pact::kModify, record.value);
}

void CZylList_OpenFundPactWH::Delete() {
  const tagAns_Fun1084* row = CursorRow();
  if (!row || !ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  pact::FillPactEdit(*row, pact::kDelete, record.value);
  char question[256];
  std::snprintf(question, sizeof question, "%s%s\n_______________________________\n%s\n", Lng("协议代码:").c_str(),
                win::FieldText(row->szPact).c_str(), Lng("删除基金协议,请确认?").c_str());
  if (CZylResource::ZylMessageBox(this, question, "", MB_YESNO | MB_ICONQUESTION) == IDYES)
    Send(pact::kDelete, record.value);
}

void CZylList_OpenFundPactWH::Send(Operation operation, tagReq_Fun1085& record) {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (!account || !view) return;
  // The account's block joins the record only now: the dialog never holds it.
  CopyAccountBlock(*account, record.head.account);
  record.cOperation = operation == pact::kAdd      ? tradectrl::kPactAdd
                      : operation == pact::kModify ? tradectrl::kPactModify
                                                   : tradectrl::kPactDelete;
  if (SendTradeRequest(*view, *account, static_cast<short>(operation), tradectrl::kFundPactEdit, &record,
                       sizeof record))
    m_operations[operation].Set();
}

void CZylList_OpenFundPactWH::OnEditAnswer(int operation) {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (operation < 0 || operation >= pact::kOperationCount) return;
  m_operations[operation].Clear();
  if (!account || !view) return;
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  tagAns_Fun1085 answer{};
  view->ReadAnswer(account->nConnectID, static_cast<short>(operation), tradectrl::kFundPactEdit, 0, &head,
                   sizeof answer, &answer, 1);
  if (!IsAnswerSucceeded(head)) {
    CZylResource::ZylMessageBox(this, win::FieldText(head.szMessage).c_str(), nullptr, MB_OK);
    return;
  }
  char text[256];
  std::snprintf(text, sizeof text, "%s协议请求指令已发\r\n合同号为:%s", Lng(kOperationWords[operation]).c_str(),
                win::FieldText(answer.szContract).c_str());
  CZylResource::ZylMessageBox(this, text, Lng("提示信息").c_str(), MB_OK);
  Query();
}

void CZylList_OpenFundPactWH::CheckTimeOuts() {
  CKestro_FunView* view = FunViewOf(this);
  if (!view) return;
  const int timeout = CurrentSettings().m_nTimeOut;
  bool lost = m_query.Expire(timeout);
  for (auto& operation : m_operations) lost = operation.Expire(timeout) || lost;
  if (lost) ShowTimeOut(*view);
}

void CZylList_OpenFundPactWH::Back() {
  CKestro_FunView* view = FunViewOf(this);
  CZylWnd_TreeGroup* session = view ? view->m_pCurSession : nullptr;
  if (!session) return;
  session->m_nNextWndType = kFundPanelWndType;
  view->PostProcessor(kProcessorShowNext, reinterpret_cast<LPARAM>(session));
}

int CZylList_OpenFundPactWH::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case static_cast<int>(kProcessorAnswer): {
      CKestro_FunView* view = FunViewOf(this);
      const int request = HIWORD(value);
      if (request != tradectrl::kFundPactQuery && request != tradectrl::kFundPactEdit) return 0;
      if (view) view->SetRequestStatus(kStatusDone, request, nullptr);
      if (request == tradectrl::kFundPactQuery) {
        m_query.Clear();
        Fill();
      } else {
        OnEditAnswer(LOWORD(value));
      }
      return 1;
    }
    case kProcessorEscBack: Back(); return 1;
    case static_cast<int>(kRefreshId): Query(); return 1;
    default: return CZylSelectList::OnZylProcessor(code, value);
  }
}

LRESULT CZylList_OpenFundPactWH::OnBarCommand(WPARAM wParam, LPARAM /*lParam*/) {
  switch (wParam) {
    case kAddId: Add(); break;
    case kModifyId: Modify(); break;
    case kDeleteId: Delete(); break;
    case kRefreshId: Query(); break;
    default: break;
  }
  return 1;
}

BOOL CZylList_OpenFundPactWH::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kZylCtrlGroupChoiceId && HIWORD(wParam) == CBN_SELCHANGE &&
      m_bar.GetFocusItem() == m_account) {
    m_bar.UpdateData(TRUE);
    Query();
    return TRUE;
  }
  return CZylSelectList::OnCommand(wParam, lParam);
}

void CZylList_OpenFundPactWH::OnUpdateNoListRect(CDC* pDC) {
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

void CZylList_OpenFundPactWH::LayOutBar() {
  if (!m_bCreated || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int r = std::max(static_cast<int>(client.right), kLeastBarWidth);
  const int t = client.top;
  const int b = client.top + kBarHeight;
  int left = client.left + kButtonLeft;
  for (ZylCtrlGroup_Item* button : m_buttons) {
    button->rect = CRect(left, t + 1, left + kButtonWidth, t + 1 + kButtonHeight);
    left += kButtonWidth + kButtonGap;
  }
  m_account->rect = CRect(r - 192, t + 2, r - 70, t + 21);
  m_refresh->rect = CRect(r - 305, t + 2, r - 262, b - 2);
  m_title->rect = CRect(r / 2 - 150, t, r / 2 + 50, b - 2);
  m_accountLabel->rect = CRect(r - 250, t + 4, r - 192, b - 2);
  const int length = static_cast<int>(m_count->text.size());
  m_count->rect = CRect((kCountBoxWidth - 12 * length) / 2 + r - kCountBoxWidth, t + 4, r - 2, b - 2);
  for (ZylCtrlGroup_Item* item : {m_buttons[0], m_buttons[1], m_buttons[2], m_account, m_refresh, m_title,
                                  m_accountLabel, m_count})
    item->visible = true;
  m_bar.UpdateData(FALSE);
  Invalidate();
}

void CZylList_OpenFundPactWH::OnWindowPosChanged(WINDOWPOS* pos) {
  CZylSelectList::OnWindowPosChanged(pos);
  LayOutBar();
}

void CZylList_OpenFundPactWH::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
  CZylSelectList::OnTimer(id);
}

void CZylList_OpenFundPactWH::OnMouseMove(UINT flags, CPoint point) {
  HWND capture = ::GetCapture();
  if (!capture || capture == GetSafeHwnd()) m_bar.OnMouseMove(flags, point);
  CZylSelectList::OnMouseMove(flags, point);
}

void CZylList_OpenFundPactWH::OnLButtonDown(UINT flags, CPoint point) {
  CZylSelectList::OnLButtonDown(flags, point);
  if (point.y >= GetListTopMargin()) {
    m_bar.KillFocusItem();
  } else {
    m_bar.OnLButtonDown(flags, point);
  }
}

// ---- The docked window ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundPactWHHost, CKestro_ListHostWnd)

CZylList_OpenFundPactWH* CZylList_OpenFundPactWHHost::GetPactList() const {
  return dynamic_cast<CZylList_OpenFundPactWH*>(GetZylWndView());
}

void CZylList_OpenFundPactWHHost::ResetFromSession() {
  CZylList_OpenFundPactWH* list = GetPactList();
  if (!list) return;
  list->InitListHead(0);
  list->ResetFromSession();
}

LRESULT CZylList_OpenFundPactWHHost::OnZylProcessor(UINT code, LPARAM param) {
  CZylList_OpenFundPactWH* list = GetPactList();
  return list && list->GetSafeHwnd() ? list->SendMessage(kZylListProcessorMessage, code, param) : 0;
}

namespace kestro {

void RegisterPactWndTemplate(CKestro_FunView& view) {
  view.AddZylWndTemplate(21, "PactWH", RUNTIME_CLASS(CZylList_OpenFundPactWHHost), 65, 0, "", nullptr,
                         RUNTIME_CLASS(CZylList_OpenFundPactWH));
}

}  // namespace kestro
