/*
 * Lists the chosen account's fund pacts from request 1084 and adds, changes or deletes them with
 * request 1085. Query sends the list request and OnZylProcessor passes its answer to ShowRows.
 * Add, Modify and Delete each prepare a 1085 record, take a token from m_confirmed, ask the user
 * through the dialog or a yes/no box, and hand both to Send, which joins the account and sends.
 * The edit's answer reaches OnEditAnswer, which on success queries the list again. Both kinds of
 * request wait in m_awaited; m_query tells the last list query from earlier ones.
 */
#include "windows/ZylList_OpenFundPactWH.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/KestroModule.h"
#include "ordwin/FundPactForm.h"
#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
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

// Copies the row's pact into an edit record, field by field because the two structs differ. The
// account block stays zero until Send fills it, and row fields such as the customer, the pay date
// and the failed debits are not carried over.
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
  // Everything but kDelete becomes a modify here, kAdd included; Send sets the byte again from its
  // own operation before sending.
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

constexpr int kTitleHeight = 24;
constexpr CKestro_FundList::BarShape kPactBarShape = {
    .height = kTitleHeight + 6, .listTop = kTitleHeight + 8, .separatorFromRight = 255, .accountHeight = 19};
constexpr int kPactButtonLeft = 5;
constexpr int kPactButtonWidth = 58;
constexpr int kPactButtonHeight = 23;
constexpr int kButtonGap = 5;
// The dialog's client area: 340 x 156 dialog units of its 9-point font.
constexpr int kDialogWidth = 510;
// With base units of 6 by 13, 340 x 6/4 gives 510 and 156 x 13/8 gives 253.5, rounded up to 254.
constexpr int kDialogHeight = 254;

// Indexed by Operation, like kOperationIds below, so both must keep the enum's order; the words
// serve the buttons and the answer's message.
constexpr const char* kOperationWords[pact::kOperationCount] = {"增加", "修改", "删除"};
constexpr UINT kOperationIds[pact::kOperationCount] = {CZylList_OpenFundPactWH::kAddId,
                                                        CZylList_OpenFundPactWH::kModifyId,
                                                        CZylList_OpenFundPactWH::kDeleteId};

using Row = tagAns_Fun1084;
#define PACT_TEXT(title, field, width) {title, kZylColText, offsetof(Row, field), sizeof(Row::field), 0, width}
// The size is fixed at 4, so the field must be a four-byte integer.
#define PACT_NUMBER(title, field) {title, kZylColNumber, offsetof(Row, field), 4, 0, 70}
const ListColumn kPactColumns[CZylList_OpenFundPactWH::kColumnCount] = {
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
  // The template carries no controls: OnInitDialog creates the form that fills the client area.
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
  // Registered only when the lookup finds nothing, so a second dialog uses the first one's
  // template. The constructor's body is early enough, as CDialog looks the template up in DoModal.
  if (!win::FindDialogTemplate(module, kTemplateId))
    win::RegisterDialogTemplate(module, kTemplateId, PactDialogTemplate());
}

// explicit_bzero is not dropped by the optimiser, as a memset on an object about to die may be.
CDialog_FundPactWH::~CDialog_FundPactWH() { explicit_bzero(&m_record, sizeof m_record); }

BOOL CDialog_FundPactWH::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_form->Create("基金定投", this, kFormId, client);
  // The form gets the address of the dialog's own record, which RunDialog reads back after the
  // dialog closes.
  m_form->SetRecord(&m_record);
  return FALSE;
}

BOOL CDialog_FundPactWH::PreTranslateMessage(MSG* pMsg) {
  // PreTranslateMessage sees queued messages only, so the leave command has to be posted, not
  // sent. OnCancel then ends DoModal with IDCANCEL and RunDialog returns false.
  if (pMsg->message == WM_COMMAND && pMsg->wParam == CZylWnd_OpenFundPactWH::kLeaveCommand) {
    OnCancel();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CDialog_FundPactWH::OnWindowPosChanged(WINDOWPOS* pos) {
  CDialog::OnWindowPosChanged(pos);
  // Position changes can also come while the dialog is being created, before OnInitDialog has made
  // the form.
  if (!m_form->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_form->MoveWindow(&client);
}

// ---- The list --------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundPactWH, CKestro_FundList)

BEGIN_MESSAGE_MAP(CZylList_OpenFundPactWH, CKestro_FundList)
ON_WM_CREATE()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylList_OpenFundPactWH::OnBarCommand)
END_MESSAGE_MAP()

CZylList_OpenFundPactWH::CZylList_OpenFundPactWH() : CKestro_FundList("基金协议", kPactBarShape) {}

CZylList_OpenFundPactWH::~CZylList_OpenFundPactWH() = default;

int CZylList_OpenFundPactWH::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FundList::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterAccelerator(VK_ESCAPE, 0x8000, kProcessorEscBack, 0, 0, "", "退出", 0);
  return 0;
}

void CZylList_OpenFundPactWH::AddBarItems() {
  // The pointers are kept because LayOutBar places these three buttons itself, from the left edge.
  for (int op = 0; op < pact::kOperationCount; ++op)
    m_buttons[op] = AddBarButton(Lng(kOperationWords[op]).c_str(), kOperationIds[op]);
  AddRefreshButton();
  AddAccountChoice();
  AddTitleLabels(Lng("基金协议维护").c_str(), "基金协议");
}

void CZylList_OpenFundPactWH::SetColumns() {
  const std::vector<ZylLISTCTRL_HEAD> heads = ListHeads(kPactColumns);
  SetHeadDef(heads.data(), kColumnCount, sizeof(tagAns_Fun1084));
}

void CZylList_OpenFundPactWH::Query() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  if (!account || !view) return;
  WipedRecord<tagReq_Fun1084> request;
  pact::FillPactQuery(*account, request.value);
  // The new key replaces the old one, so when two queries are under way only the later one's
  // answer fills the rows.
  m_query =
      SendTradeRequest(*view, m_awaited, *account, 0, tradectrl::kFundPactQuery, &request.value, sizeof request.value);
}

void CZylList_OpenFundPactWH::FillRows() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  // Only the connection and the request code are filled in and the rest is zero, since no
  // particular query of this window is meant. Without an account the connection 0 goes unused:
  // ShowRows then reads nothing.
  ShowRows({0, account ? account->nConnectID : 0, 0, tradectrl::kFundPactQuery, 0});
}

void CZylList_OpenFundPactWH::ShowRows(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = FunViewOf(this);
  std::vector<tagAns_Fun1084> rows;
  if (ChosenAccount() && view) {
    // A first call with no buffer returns the number of rows; the second fills a buffer of that
    // size.
    const int count = ordwin::ReadAnswerOf(*view, request, 0, nullptr, sizeof(tagAns_Fun1084), nullptr, 0);
    rows.resize(static_cast<std::size_t>(count));
    const int read = rows.empty() ? 0
                                  : ordwin::ReadAnswerOf(*view, request, 0, nullptr, sizeof(tagAns_Fun1084),
                                                         rows.data(), count);
    // The second read may deliver fewer rows or fail: with a count of 5, a result of 3 keeps three
    // rows and -1 keeps none.
    rows.resize(static_cast<std::size_t>(std::clamp(read, 0, count)));
  }
  SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  ShowCount(rows.size());
}

// The result points into the list's own data, so callers take what they need before a dialog or
// box runs its message loop, in which a new answer can replace the rows.
const tagAns_Fun1084* CZylList_OpenFundPactWH::CursorRow() const {
  const int line = GetCursorLine();
  const int record = line >= 0 ? GetDataBufferRecord(line) : -1;
  return record >= 0 ? reinterpret_cast<const tagAns_Fun1084*>(GetItemData(record)) : nullptr;
}

bool CZylList_OpenFundPactWH::RunDialog(tagReq_Fun1085& record) {
  // Opened before the dialog is built, because the dialog's constructor already looks up and
  // registers the template.
  const ModuleResourceScope resources;
  CDialog_FundPactWH dialog;
  dialog.Record() = record;
  m_pDialog = &dialog;
  const INT_PTR result = dialog.DoModal();
  // The dialog lives on this stack frame, so the pointer must not outlast it.
  m_pDialog = nullptr;
  if (result != IDOK) return false;
  record = dialog.Record();
  return true;
}

void CZylList_OpenFundPactWH::Add() {
  if (!ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  record.value.cOne = 1;
  // The token is taken before the dialog opens and given to Send, which sends only if Take accepts
  // it; without a token no dialog opens.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (asked && RunDialog(record.value)) Send(pact::kAdd, record.value, *asked);
}

void CZylList_OpenFundPactWH::Modify() {
  const tagAns_Fun1084* row = CursorRow();
  if (!row || !ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  pact::FillPactEdit(*row, pact::kModify, record.value);
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (asked && RunDialog(record.value)) Send(pact::kModify, record.value, *asked);
}

void CZylList_OpenFundPactWH::Delete() {
  const tagAns_Fun1084* row = CursorRow();
  if (!row || !ChosenAccount()) return;
  WipedRecord<tagReq_Fun1085> record;
  pact::FillPactEdit(*row, pact::kDelete, record.value);
  char question[256];
  std::snprintf(question, sizeof question, "%s%s\n_______________________________\n%s\n", Lng("协议代码:").c_str(),
                win::FieldText(row->szPact).c_str(), Lng("删除基金协议,请确认?").c_str());
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (asked && CZylResource::ZylMessageBox(this, question, "", MB_YESNO | MB_ICONQUESTION) == IDYES)
    Send(pact::kDelete, record.value, *asked);
}

void CZylList_OpenFundPactWH::Send(Operation operation, tagReq_Fun1085& record,
                                   const ordwin::ConfirmedSends::Question& asked) {
  // Account and view are looked up again here, since the choice may have changed while the user
  // was answering.
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = FunViewOf(this);
  // Take stands last, so it is not called when the account or view is missing.
  if (!account || !view || !m_confirmed.Take(asked)) return;
  // The account's block joins the record only now: the dialog never holds it.
  CopyAccountBlock(*account, record.head.account);
  record.cOperation = operation == pact::kAdd      ? tradectrl::kPactAdd
                      : operation == pact::kModify ? tradectrl::kPactModify
                                                   : tradectrl::kPactDelete;
  // The operation travels in the place of the account index, from which OnEditAnswer reads it back
  // to choose its wording. The returned key is not kept: edit answers are told by their request
  // code.
  SendTradeRequest(*view, m_awaited, *account, static_cast<short>(operation), tradectrl::kFundPactEdit, &record,
                   sizeof record);
}

void CZylList_OpenFundPactWH::OnEditAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = FunViewOf(this);
  const int operation = request.accountIndex;
  if (operation < 0 || operation >= pact::kOperationCount || !view) return;
  // Zeroed, so an answer that delivers nothing leaves empty texts rather than stray bytes.
  tagTradeAnsHead head{};
  tagAns_Fun1085 answer{};
  ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof answer, &answer, 1);
  if (!IsAnswerSucceeded(head)) {
    CZylResource::ZylMessageBox(this, win::FieldText(head.szMessage).c_str(), nullptr, MB_OK);
    return;
  }
  char text[256];
  std::snprintf(text, sizeof text, "%s协议请求指令已发\r\n合同号为:%s", Lng(kOperationWords[operation]).c_str(),
                win::FieldText(answer.szContract).c_str());
  CZylResource::ZylMessageBox(this, text, Lng("提示信息").c_str(), MB_OK);
  // Sent once the user has closed the box, so that the list picks up the edit.
  Query();
}

void CZylList_OpenFundPactWH::CheckTimeOuts() {
  if (CKestro_FunView* view = FunViewOf(this)) GiveUpOverdue(*view, m_awaited);
}

int CZylList_OpenFundPactWH::OnZylProcessor(int code, LPARAM value) {
  if (code != static_cast<int>(kProcessorAnswer)) return CKestro_FundList::OnZylProcessor(code, value);
  const ordwin::AwaitedRequest request = m_awaited.Answered(value);
  // Answers this list did not ask for return 0; unlike the fund list, it does not refill its rows
  // from them.
  if (!request) return 0;
  if (CKestro_FunView* view = FunViewOf(this)) view->SetRequestStatus(kStatusDone, request.requestCode, nullptr);
  if (request.requestCode == tradectrl::kFundPactEdit) {
    OnEditAnswer(request);
  } else if (request.Key() == m_query) {  // not a query sent before it
    m_query = {};
    ShowRows(request);
  }
  return 1;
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

void CZylList_OpenFundPactWH::LayOutBar() {
  if (!IsBarReady()) return;
  CRect client;
  GetClientRect(&client);
  const int top = client.top;
  int left = client.left + kPactButtonLeft;
  // With the client's left edge at 0 the buttons start at 5, 68 and 131: each step is the width 58
  // plus the gap 5.
  for (ZylCtrlGroup_Item* button : m_buttons) {
    button->rect = CRect(left, top + 1, left + kPactButtonWidth, top + 1 + kPactButtonHeight);
    button->visible = true;
    left += kPactButtonWidth + kButtonGap;
  }
  // A narrower client is laid out as if it were kLeastBarWidth wide, so items may run past its
  // right edge.
  PlaceBarItems(std::max(static_cast<int>(client.right), kLeastBarWidth), top);
  m_bar.UpdateData(FALSE);
  Invalidate();
}

// ---- The docked window ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_OpenFundPactWHHost, CKestro_FundListHostWnd)

CZylList_OpenFundPactWH* CZylList_OpenFundPactWHHost::GetPactList() const {
  // Null when the window has no view or its view is not a pact list.
  return dynamic_cast<CZylList_OpenFundPactWH*>(GetZylWndView());
}

namespace kestro {

void RegisterPactWndTemplate(CKestro_FunView& view) {
  view.AddZylWndTemplate(21, "PactWH", RUNTIME_CLASS(CZylList_OpenFundPactWHHost), 65, 0, "", nullptr,
                         RUNTIME_CLASS(CZylList_OpenFundPactWH));
}

}  // namespace kestro
