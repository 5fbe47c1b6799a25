/*
 * Runs the fund account opening form from its set-up to the answer of the opening. One table,
 * kValues, drives the form: BuildForm makes a label and an item of each entry, and LayoutForm
 * places the pairs by the same index. ResetFromSession takes the shareholder records first, builds
 * the items next and sends the queries last, since the answers are written into those items.
 * Requests are registered in m_awaited, and OnZylProcessor uses it to recognise an answer and hand
 * it on by request code. An opening takes two round trips: PlaceOpening sends the risk check, and
 * its answer leads through OnRiskAnswer to Open, which reads the entries and asks for
 * confirmation.
 */
#include "windows/ZylWnd_OpenFunAccount.h"

#include <algorithm>
#include <cstdio>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/shell.h"
#include "win/textfield.h"
#include "windows/CustomerData.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylUrl.h"

using namespace kestro;
using namespace kestro::customer;
using namespace kestro::fund;

namespace {

constexpr short kAccountIndex = 0;
constexpr char kEvaluationSetting[] = "FUNEVALUATEADDR";
// Longest address in bytes without the terminating zero; the buffer in OfferEvaluation is one byte
// larger, 257.
constexpr DWORD kEvaluationAddressMost = 256;
constexpr char kBrowser[] = "iexplore.exe";
constexpr char kEvaluationQuestion[] =
    "当前账号还没有进行风险承受能力，不允许进行开户操作,是否进行评估？";
constexpr char kNoEvaluationAddress[] = "没有设置风险评估网页地址";
constexpr char kNoTaAccount[] = "基金账号不能为空！";
constexpr char kNoCompany[] = "基金没有对应要开户的基金公司！";
constexpr char kOpenedText[] = "基金开户成功";
// A COLORREF keeps red in its lowest byte, so 255 is pure red.
constexpr COLORREF kFundAccountTitleColour = 255;

// Where a value stands: its row, its column and its width.
enum class Place {
  kFirst,       // first column, 90 wide
  kFirstWide,   // first column, to the customer name's right edge
  kPair,        // the second pair inside the first column
  kMiddle,      // middle column, 90 wide
  kMiddleWide,  // middle column, as wide as the first column's values
  kRight,       // right column
};

// One row of kValues. The label is the text handed to Lng, id is 0 for the read-only items, which
// are reached by pointer instead, and entries is null where there is no list to choose from.
struct FormValue {
  const char* label;
  UINT id;
  DWORD style;
  const char* entries;
  int row;
  Place place;
};
using AccountWnd = CZylWnd_OpenFunAccount;
// The order matters: BuildForm takes the first three entries by index as customer code, name and
// identity number, so a new value belongs after them. Each list entry ends with a semicolon, and
// its position from 0 is the number held in the bound member. The company list starts empty and is
// filled by FillCompanies.
constexpr FormValue kValues[] = {
    {"客户代码:", 0, kZylCtrlGroupReadOnly, nullptr, 0, Place::kFirst},
    {"客户名称:", 0, kZylCtrlGroupReadOnly, nullptr, 0, Place::kPair},
    {"证件号码:", 0, kZylCtrlGroupReadOnly, nullptr, 1, Place::kFirstWide},
    {"基金公司:", AccountWnd::kCompanyId, kZylCtrlGroupChoice, "", 2, Place::kFirstWide},
    {"账单方式:", AccountWnd::kBillModeId, kZylCtrlGroupChoice, "不寄送;按月寄送;按季寄送;按半年寄送;按一年寄送;", 3,
     Place::kFirst},
    {"性    别:", AccountWnd::kSexId, kZylCtrlGroupChoice, "男;女;", 3, Place::kPair},
    {"开户方式:", AccountWnd::kOpenModeId, kZylCtrlGroupChoice, "首次开设TA账号;已经通过其他渠道开户;", 4, Place::kFirstWide},
    {"基金账号:", AccountWnd::kTaAccountId, kZylCtrlGroupEdit, nullptr, 5, Place::kFirstWide},
    {"详细地址:", AccountWnd::kAddressId, kZylCtrlGroupEdit, nullptr, 1, Place::kMiddleWide},
    {"邮政编码:", AccountWnd::kPostcodeId, kZylCtrlGroupEdit, nullptr, 2, Place::kRight},
    {"联系电话:", AccountWnd::kPhoneId, kZylCtrlGroupEdit, nullptr, 3, Place::kMiddle},
    {"手机号码:", AccountWnd::kMobileId, kZylCtrlGroupEdit, nullptr, 2, Place::kMiddle},
    {"住宅电话:", AccountWnd::kHomePhoneId, kZylCtrlGroupEdit, nullptr, 4, Place::kMiddle},
    {"传真号码:", AccountWnd::kFaxId, kZylCtrlGroupEdit, nullptr, 4, Place::kRight},
    {"单位电话:", AccountWnd::kOfficePhoneId, kZylCtrlGroupEdit, nullptr, 3, Place::kRight},
    {"电子邮件:", AccountWnd::kEmailId, kZylCtrlGroupEdit, nullptr, 0, Place::kMiddleWide},
    {"职    业:", AccountWnd::kOccupationId, kZylCtrlGroupChoice, "01-工程师;02-公务员;03-学生;04-待业;05-其他;", 5,
     Place::kMiddle},
    {"教育程度:", AccountWnd::kEducationId, kZylCtrlGroupChoice,
     "01-研究生;02-本科;03-专科;04-高中;05-初中;06-小学;07-其他;", 5, Place::kRight},
};

// The form's geometry (pixels from the client area's left and top).
constexpr int kFundAccountRowsTop = 35;
constexpr int kRowPitch = 28;
constexpr int kLeft = 12;
constexpr int kFundAccountLabelWidth = 60;
constexpr int kFundAccountLabelHeight = 15;
constexpr int kNarrowValueLeft = 68;
constexpr int kWideValueLeft = 65;
constexpr int kValueWidth = 90;
constexpr int kPairGap = 10;
constexpr int kValueGap = 5;
constexpr int kMiddleLabelGap = 30;
// Counted from the customer name's right edge, as kMiddleLabelGap is, and not from the form's left
// side: 30 to the label, 60 for the label and 8 between label and value.
constexpr int kMiddleValueLeft = 98;
constexpr int kFundAccountButtonLeft = 500;
constexpr int kFundAccountButtonWidth = 105;
constexpr int kButtonRow = 6;

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_OpenFunAccount, CKestro_FormWnd)

BEGIN_MESSAGE_MAP(CZylWnd_OpenFunAccount, CKestro_FormWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CZylWnd_OpenFunAccount::CZylWnd_OpenFunAccount() : CKestro_FormWnd(kFundPanelWndType, {kOpenId, kBackId}) {}

// Defined here because the header only declares HolderHandOver, and the unique_ptr needs the
// complete type to delete it.
CZylWnd_OpenFunAccount::~CZylWnd_OpenFunAccount() = default;

// A result of -1 makes the window's creation fail, so a failure of the base class is passed on
// before a font is made. BuildForm hands the fonts to the items by address, which is why they are
// members and not locals.
int CZylWnd_OpenFunAccount::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_fontForm.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH,
                        "宋体");
  MakeTitleFont(m_fontTitle);
  return 0;
}

// Null when the last set-up found no session; callers test for that before they use the record.
const tagAns_Fun1020_Ext* CZylWnd_OpenFunAccount::FirstHolder() const {
  return m_holders ? m_holders->At(0) : nullptr;
}

// Clearing m_riskCheck makes OnRiskAnswer ignore a check sent before this set-up. Without a
// session m_holders stays empty: the form is still built, but SendQueries and PlaceOpening then
// send nothing.
void CZylWnd_OpenFunAccount::ResetFromSession() {
  ShowBannerStatus();
  m_riskCheck = {};
  m_holders.reset();
  if (CZylWnd_TreeGroup* session = GetCurSession())
    m_holders = std::make_unique<HolderHandOver>(*session, HolderFilter::kAll, false);
  BuildForm();
  LayoutForm();
  SendQueries();
  kestro::FocusIfActive(*this);
}

// Replaces the whole form, so m_rows and the single item pointers are set anew along with it;
// pointers from an earlier form must not be used after this.
void CZylWnd_OpenFunAccount::BuildForm() {
  m_form = std::make_unique<CZylCtrlGroup>(this);
  m_rows.clear();
  AddTitle(Lng("基金开户"), &m_fontTitle, kFundAccountTitleColour);
  for (const FormValue& value : kValues) {
    ZylCtrlGroup_Item* label =
        m_form->AddCtrl(Lng(value.label).c_str(), this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontForm);
    // Only choices have a member bound to them, which UpdateData carries to and from the form. The
    // edit entries get null and are read with Text by their id.
    int* bound = value.id == kCompanyId      ? &m_nCompanyIndex
                 : value.id == kBillModeId   ? &m_nBillMode
                 : value.id == kSexId        ? &m_nSex
                 : value.id == kOpenModeId   ? &m_nOpenMode
                 : value.id == kOccupationId ? &m_nOccupation
                 : value.id == kEducationId  ? &m_nEducation
                                             : nullptr;
    ZylCtrlGroup_Item* item = m_form->AddCtrl(value.entries ? value.entries : "", this, value.id, 0, 0, value.style,
                                              0, bound, 0, &m_fontForm);
    m_rows.emplace_back(item, label);
  }
  m_customerCode = m_rows[0].first;
  m_customerName = m_rows[1].first;
  m_idNumber = m_rows[2].first;
  m_open = m_form->AddCtrl(Lng("开户").c_str(), this, kOpenId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_fontForm);
  // With the companies cleared, Open refuses until FillCompanies has run, even though the index is
  // a valid-looking 0.
  m_nCompanyIndex = m_nBillMode = m_nSex = m_nOccupation = m_nEducation = 0;
  m_nOpenMode = kFirstAccount;
  m_companies.clear();
  // Must follow the loop and the resets: it looks up the fund account item, sets its state by the
  // mode, and its UpdateData brings the reset numbers into the items.
  OnOpenModeChanged();
  m_form->SetFocusItem(Item(kCompanyId), 0);
}

// Does nothing before the form and the window exist, so it may be called at either stage.
void CZylWnd_OpenFunAccount::LayoutForm() {
  if (!m_form || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutTitle(client);
  // With the client area starting at 0 the chain gives x0 12, pairLabel 180, pairValue 245, n 335,
  // middleLabel 365, middleValue 433, rightLabel 533, rightValue 598 and firstWidth 255. Each
  // column builds on the one before, so widening the first moves the others to the right.
  const int x0 = client.left + kLeft;
  const int pairLabel = x0 + kNarrowValueLeft + kValueWidth + kPairGap;
  const int pairValue = pairLabel + kFundAccountLabelWidth + kValueGap;
  const int n = pairValue + kValueWidth;  // the customer name's right edge
  const int middleLabel = n + kMiddleLabelGap;
  const int middleValue = n + kMiddleValueLeft;
  const int rightLabel = middleValue + kValueWidth + kPairGap;
  const int rightValue = rightLabel + kFundAccountLabelWidth + kValueGap;
  const int firstWidth = n - (x0 + kNarrowValueLeft);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const FormValue& value = kValues[i];
    const int y = client.top + kFundAccountRowsTop + kRowPitch * value.row;
    // These defaults are the kFirst position; the other cases replace what differs.
    int labelLeft = x0;
    int left = x0 + kNarrowValueLeft;
    int right = left + kValueWidth;
    switch (value.place) {
      case Place::kFirst: break;
      case Place::kFirstWide:
        left = x0 + kWideValueLeft;
        right = n;
        break;
      case Place::kPair:
        labelLeft = pairLabel;
        left = pairValue;
        right = n;
        break;
      case Place::kMiddle:
        labelLeft = middleLabel;
        left = middleValue;
        right = left + kValueWidth;
        break;
      case Place::kMiddleWide:
        labelLeft = middleLabel;
        // Starts right after the label, at 430 in the example above, and so 3 pixels left of the
        // narrow middle values at 433; it ends at 685.
        left = middleLabel + kFundAccountLabelWidth + kValueGap;
        right = left + firstWidth;
        break;
      case Place::kRight:
        labelLeft = rightLabel;
        left = rightValue;
        right = left + kValueWidth;
        break;
    }
    auto [item, label] = m_rows[i];
    label->rect = CRect(labelLeft, y, labelLeft + kFundAccountLabelWidth, y + kFundAccountLabelHeight);
    // The value reaches 2 pixels above and below its label, 19 in all, which leaves 9 pixels free
    // between rows at a pitch of 28.
    item->rect = CRect(left, y - 2, right, y + kFundAccountLabelHeight + 2);
  }
  // The values use rows 0 to 5, so row 6 is free for the button: y is 35 + 6 * 28 = 203, and the
  // button runs from 218 to 242.
  const int y = client.top + kFundAccountRowsTop + kRowPitch * kButtonRow;
  m_open->rect =
      CRect(x0 + kFundAccountButtonLeft, y + 15, x0 + kFundAccountButtonLeft + kFundAccountButtonWidth, y + 39);
  Invalidate();
}

// Both queries go out without waiting for each other. Their answers may come in either order,
// because each fills its own part of the form.
void CZylWnd_OpenFunAccount::SendQueries() {
  const tagAns_Fun1020_Ext* holder = FirstHolder();
  CKestro_FunView* view = GetFunView();
  if (!holder || !view) return;
  WipedRecord<tagReq_Fun1005> request;
  FillCustomerQuery(*holder, request.value);
  SendTradeRequest(*view, m_awaited, *holder, kAccountIndex, tradectrl::kCustomerDataQuery, &request.value,
                   sizeof request.value);
  SendFundInfoQuery(*view, m_awaited, *holder, kAccountIndex);
}

void CZylWnd_OpenFunAccount::ShowCustomerData(const ordwin::AwaitedRequest& request) {
  // Wiped ahead of the checks, so that an early return does not leave an earlier customer's record
  // for Open to send. Unlike a plain memset, explicit_bzero is not optimised away.
  explicit_bzero(&m_customer.value, sizeof m_customer.value);
  const tagAns_Fun1020_Ext* holder = FirstHolder();
  CKestro_FunView* view = GetFunView();
  if (!holder || !view || !m_form) return;
  tagTradeAnsHead head{};
  const int read =
      ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof m_customer.value, &m_customer.value, 1);
  // With no record or a refusal the entries stay as they are.
  if (read <= 0 || !IsAnswerSucceeded(head)) return;
  const tagAns_Fun1005& record = m_customer.value;
  // Code and name come from the shareholder record, the identity number from the answer. These
  // items have no id, so their text is set through the pointers and not with SetText.
  m_customerCode->text = win::FieldText(holder->szCustomer);
  m_customerName->text = win::FieldText(holder->szCustomerName);
  m_idNumber->text = win::FieldText(record.szIdNumber);
  // '0' selects the first list entry, 男; every other value, a zero byte included, selects 女. Open
  // reads the choice back as m_nSex == 1.
  m_nSex = record.cSex != '0' ? 1 : 0;
  SetText(kAddressId, win::FieldText(record.szAddress));
  SetText(kPostcodeId, win::FieldText(record.szPostcode));
  SetText(kPhoneId, win::FieldText(record.szPhone));
  SetText(kMobileId, win::FieldText(record.szMobile));
  SetText(kHomePhoneId, win::FieldText(record.szPager));
  SetText(kFaxId, win::FieldText(record.szFax));
  SetText(kEmailId, win::FieldText(record.szEmail));
  SetText(kOfficePhoneId, "");
  m_form->UpdateData(FALSE);
  Invalidate();
}

// The list is written in the order of m_companies, so the chosen position is also the index Open
// uses in that vector. Both must change together, and the choice returns to 0 because an old
// position may name another company in the new list.
void CZylWnd_OpenFunAccount::FillCompanies(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (!view || !m_form) return;
  m_companies = ReadFundInfo(*view, request).companies;
  std::string entries;
  for (const tagAns_Fun1079_Company& company : m_companies)
    entries += win::FieldText(company.szCompany) + "  " + win::FieldText(company.szCompanyName) + ";";
  m_nCompanyIndex = 0;
  SetText(kCompanyId, entries);
  m_form->UpdateData(FALSE);
  Invalidate();
}

void CZylWnd_OpenFunAccount::OnOpenModeChanged() {
  ZylCtrlGroup_Item* taAccount = Item(kTaAccountId);
  if (!taAccount) return;
  const bool elsewhere = m_nOpenMode == kOpenedElsewhere;
  taAccount->enabled = elsewhere;
  // Disabling alone would not do: Open passes this text on in either mode, so an account typed
  // earlier would go along with a first opening.
  if (!elsewhere) SetText(kTaAccountId, "");
  m_form->UpdateData(FALSE);
  Invalidate();
}

// Sends only the check. The entries are read in Open once the answer has come, so changes made
// during the wait still count.
void CZylWnd_OpenFunAccount::PlaceOpening() {
  const tagAns_Fun1020_Ext* holder = FirstHolder();
  CKestro_FunView* view = GetFunView();
  if (IsRiskCheckPending() || !holder || !view) return;
  WipedRecord<tagReq_Fun1087> request;
  CopyAccountBlock(*holder, request.value.account);
  m_riskCheck = SendTradeRequest(*view, m_awaited, *holder, kAccountIndex, tradectrl::kFundRiskCheck, &request.value,
                                 sizeof request.value);
}

void CZylWnd_OpenFunAccount::OnRiskAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (request.Key() != m_riskCheck || !view) return;  // one sent before the form was set up again
  // Cleared before a message box can open. A box keeps handling messages, so a new check may be
  // sent while it is up, and clearing afterwards would lose that one's number.
  m_riskCheck = {};
  tagTradeAnsHead head{};
  tagAns_Fun1087 answer{};
  if (ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof answer, &answer, 1) <= 0) return;
  if (answer.cNotEvaluated == tradectrl::kRiskUnevaluated) {
    if (CZylResource::ZylMessageBox(this, Lng(kEvaluationQuestion).c_str(), Lng("确信吗?").c_str(),
                                    MB_YESNO | MB_ICONINFORMATION) == IDYES)
      OfferEvaluation();
  } else if (answer.cNotEvaluated == tradectrl::kRiskEvaluated) {
    Open();
  }
}

void CZylWnd_OpenFunAccount::OfferEvaluation() {
  char address[kEvaluationAddressMost + 1]{};
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(kEvaluationSetting, "", address, sizeof address);
  if (!zylfc::IsPlainWebAddress(address)) {
    CZylResource::ZylMessageBox(this, Lng(kNoEvaluationAddress).c_str(), "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShellExecute(GetSafeHwnd(), nullptr, kBrowser, address, nullptr, SW_SHOWNORMAL);
}

void CZylWnd_OpenFunAccount::Open() {
  if (!m_form) return;
  // Brings the choices into their members first; the checks below and the edits depend on them.
  m_form->UpdateData(TRUE);
  if (m_nOpenMode == kOpenedElsewhere && Text(kTaAccountId).empty()) {
    CZylResource::ZylMessageBox(this, Lng(kNoTaAccount).c_str(), "", MB_OK);
    return;
  }
  // Refuses a negative index, meaning no choice, and one past the end: with three companies 0 to 2
  // pass, with none even 0 is refused.
  if (m_nCompanyIndex < 0 || m_nCompanyIndex >= static_cast<int>(m_companies.size())) {
    CZylResource::ZylMessageBox(this, Lng(kNoCompany).c_str(), "", MB_OK);
    return;
  }
  CZylWnd_TreeGroup* session = GetCurSession();
  CKestro_FunView* view = GetFunView();
  if (!session || !view || !m_holders || m_holders->Count() == 0) return;
  const tagAns_Fun1079_Company& company = m_companies[static_cast<std::size_t>(m_nCompanyIndex)];
  const OpeningEdits edits{Text(kTaAccountId),  m_nSex == 1,        Text(kAddressId),     Text(kPostcodeId),
                           Text(kPhoneId),      Text(kHomePhoneId), Text(kOfficePhoneId), Text(kMobileId),
                           Text(kFaxId),        Text(kEmailId)};
  const OpeningHolders holders = FindOpeningHolders(m_holders->Data(), m_holders->Count());
  WipedRecord<tagReq_Fun1086> request;
  // Filled before the question is put, so the values sent are those the form held at that moment,
  // even if a later answer replaces m_companies or m_customer while the box is open.
  FillFundAccountOpening(holders, company, m_customer.value, edits, request.value);
  char question[512];
  // A text too long for the buffer is cut at 511 bytes and still terminated; that shortens the
  // question only, not the request.
  std::snprintf(question, sizeof question, "%s。\n━━━━━━━━━━━━━━━━━\n%s: %s %s\n　　%s\n━━━━━━━━━━━━━━━━━",
                Lng("请确信您的委托").c_str(), Lng("基金公司").c_str(), win::FieldText(company.szCompany).c_str(),
                win::FieldText(company.szCompanyName).c_str(), Lng("开户").c_str());
  // The order of the tests below matters: asked must hold a value before it is dereferenced, the
  // box opens only then, and Take runs only after a Yes. If any of them fails, nothing is sent and
  // the request is wiped on return.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (!asked ||  // an opening confirmed again while its question is up asks nothing
      CZylResource::ZylMessageBox(this, question, Lng("确信吗?").c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES ||
      !m_confirmed.Take(*asked))
    return;
  SendTradeRequest(*view, m_awaited, *holders.first, kAccountIndex, tradectrl::kFundAccountOpen, &request.value,
                   sizeof request.value);
}

// The result shown depends on the head alone: a fixed text for success, otherwise the message that
// came with the answer. The record is read into a buffer of its full size but not evaluated.
void CZylWnd_OpenFunAccount::OnOpeningAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  tagTradeAnsHead head{};
  char record[tradectrl::kFundAccountOpenAnswerSize]{};
  ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof record, record, 1);
  const std::string text = IsAnswerSucceeded(head) ? Lng(kOpenedText) : win::FieldText(head.szMessage);
  CZylResource::ZylMessageBox(this, text.c_str(), Lng("交易信息").c_str(), MB_OK | MB_ICONINFORMATION);
}

// m_riskCheck keeps its number here; IsRiskCheckPending still turns false, because it asks
// m_awaited whether that number is awaited.
void CZylWnd_OpenFunAccount::CheckTimeOuts() {
  // A risk check given up is awaited no more: "开户" works again.
  if (CKestro_FunView* view = GetFunView()) GiveUpOverdue(*view, m_awaited);
}

LRESULT CZylWnd_OpenFunAccount::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case static_cast<int>(kProcessorAnswer): {
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      // Not an answer to one of this form's requests: 0 reports it as not handled.
      if (!request) return 0;
      // The answer was this form's, so it counts as handled, but without a session nothing is
      // shown.
      if (!GetCurSession()) return 1;
      // Set before the handlers run, since the risk and opening answers can stop in a message box
      // until the user closes it.
      Status(kStatusDone, request.requestCode, nullptr);
      switch (request.requestCode) {
        case tradectrl::kCustomerDataQuery: ShowCustomerData(request); break;
        case tradectrl::kFundInfoQuery: FillCompanies(request); break;
        case tradectrl::kFundRiskCheck: OnRiskAnswer(request); break;
        case tradectrl::kFundAccountOpen: OnOpeningAnswer(request); break;
        default: break;
      }
      return 1;
    }
    case static_cast<int>(kOpenId): PlaceOpening(); return 1;
    case static_cast<int>(kBackId): Back(); return 1;
    default: return CKestro_FormWnd::OnZylProcessor(code, param);
  }
}

BOOL CZylWnd_OpenFunAccount::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  // The choices share one control id, so the id in the message does not tell which was changed;
  // TakeChoice returns the item's own id. Only the opening mode affects another entry.
  if (m_form && id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    if (TakeChoice() == kOpenModeId) OnOpenModeChanged();
    return TRUE;
  }
  return CKestro_FormWnd::OnCommand(wParam, lParam);
}

bool CZylWnd_OpenFunAccount::TakeKey(const MSG& msg) {
  const ZylCtrlGroup_Item* focus = m_form->GetFocusItem();
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && focus && focus->id == kEducationId) {
    // Posted and not called directly, so the key is finished with before the opening starts. The
    // high word of wParam is 0, which is BN_CLICKED, so the command looks like a click on the
    // button.
    PostMessage(WM_COMMAND, kOpenId, 0);
    return true;
  }
  return CKestro_FormWnd::TakeKey(msg);
}
