/*
 * Shows one fund agreement request as a form of labels, values and two buttons, and writes the
 * edited values back into the same record. WM_CREATE builds the items, SetRecord stores the
 * pointer and fills them, and the OK command checks and stores the input through TakeRecord before
 * the parent gets IDOK. Text fields are copied by byte offset from one table, while amounts,
 * counts, choices and the date pass through members bound to their items. Cancel and Escape only
 * tell the parent to leave, so the record keeps what it had.
 */
#include "ordwin/FundPactForm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "win/offscreen_dc.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

namespace {

constexpr int kFirstTop = 6;
constexpr int kMostRowStep = 23;
constexpr int kLeastRowStep = 18;
constexpr int kRowGap = 3;
// Two columns of nine rows hold exactly the eighteen label and value pairs that BuildForm adds. A
// nineteenth pair would index past the end of kColumnLefts, so raise this or add a column first.
constexpr int kRowsPerColumn = 9;
// A row spans 96 + 4 + 134 = 234 pixels, so the first column ends at 244, six short of the second.
constexpr int kColumnLefts[] = {10, 250};
constexpr int kPactLabelWidth = 96;
constexpr int kValueGap = 4;
constexpr int kValueWidth = 134;
constexpr int kPactButtonWidth = 78;
constexpr int kPactButtonHeight = 24;
constexpr int kPactButtonGap = 20;
constexpr int kButtonMargin = 10;  // above and below the buttons
constexpr int kPactFrameItem = 50;
constexpr double kMostAmount = 9999999999900.0;
constexpr double kMostCount = 9999;
// An entry's position must equal its digit, because CodeIndex and TakeRecord convert between index
// and stored character by adding or subtracting '0'. The same holds for kCharges.
constexpr char kCurrencies[] = "0-人民币;1-港币;";
constexpr char kCharges[] = "0-前端收费;1-后端收费;2-C类收费;";
constexpr char kPactCaption[] = "基金定投";

}  // namespace

// A text field of the record and the edit that shows it.
struct CZylWnd_OpenFundPactWH::TextField {
  UINT id;
  const char* label;
  // Offset and size locate the field's bytes inside tagReq_Fun1085; the size is the full array,
  // terminator included.
  std::size_t offset;
  std::size_t size;
  const char* required;  // the message when it is left empty, or null
};

// Expands to two initializers, the offset and size of TextField, so both come from the same field
// name.
#define PACT_FIELD(field) offsetof(tagReq_Fun1085, field), sizeof(tagReq_Fun1085::field)
// The order here is the order of the rows on screen and of the checks for empty input, and the
// first entry receives the focus when a record is shown.
const CZylWnd_OpenFundPactWH::TextField CZylWnd_OpenFundPactWH::kTextFields[] = {
    {kCompanyId, "公司代码:", PACT_FIELD(head.szCompany), "请输入基金公司代码"},
    {kTaAccountId, "基金账号:", PACT_FIELD(head.szTaAccount), "请输入基金账号"},
    {kTradeAccountId, "交易账号:", PACT_FIELD(head.szTradeAccount), nullptr},
    {kFundId, "基金代码:", PACT_FIELD(head.szFund), "请输入基金代码"},
    {kFundInnerId, "基金内码:", PACT_FIELD(head.szFundInner), nullptr},
    {kPactId, "协议代码:", PACT_FIELD(szPact), nullptr},
    {kPeriodTypeId, "周期类型:", PACT_FIELD(cPeriodType), "请输入周期类型"},
    {kRemarkId, "说明:", PACT_FIELD(szRemark), nullptr},
    {kBrokerId, "经纪人代码:", PACT_FIELD(szBroker), nullptr},
    {kAgencyId, "外部机构:", PACT_FIELD(szAgency), nullptr},
};
#undef PACT_FIELD

CZylWnd_OpenFundPactWH::CZylWnd_OpenFundPactWH() : m_group(this) {}

CZylWnd_OpenFundPactWH::~CZylWnd_OpenFundPactWH() = default;

BOOL CZylWnd_OpenFundPactWH::Create(LPCSTR text, CWnd* parent, UINT id, const RECT& rect) {
  return CWnd::Create(nullptr, text ? text : "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

// Adds each row as a label directly followed by its value, and the buttons last; Layout walks the
// items in pairs and depends on that order. The items are created without a position, which Layout
// supplies at the end.
void CZylWnd_OpenFundPactWH::BuildForm() {
  const auto add = [&](const char* label, UINT id, DWORD style, int decimals = 0, void* data = nullptr) {
    m_group.AddCtrl(label, this, 0, 0, 0, kZylCtrlGroupLabel);
    return m_group.AddCtrl("", this, id, 0, 0, style, decimals, data);
  };
  // Room is kept for the terminator, so a 13 byte field takes 12 characters; a one byte field
  // holds a bare character and takes 1.
  for (const TextField& field : kTextFields)
    add(field.label, field.id, kZylCtrlGroupEdit)->limit = static_cast<int>(field.size == 1 ? 1 : field.size - 1);
  // Counts are bound as doubles without decimals and turned into int only in TakeRecord. The
  // period count starts at 1, the other counts at 0.
  const auto count = [&](const char* label, UINT id, double* data, double minimum) {
    ZylCtrlGroup_Item* item = add(label, id, kZylCtrlGroupNumber, 0, data);
    item->minValue = minimum;
    item->maxValue = kMostCount;
  };
  ZylCtrlGroup_Item* amount = add("委托金额:", kAmountId, kZylCtrlGroupNumber, 2, &m_dAmount);
  amount->maxValue = kMostAmount;
  add("币种:", kCurrencyId, kZylCtrlGroupChoice, 0, &m_nCurrency)->text = kCurrencies;
  add("收费方式:", kChargeId, kZylCtrlGroupChoice, 0, &m_nCharge)->text = kCharges;
  count("周期数量:", kPeriodCountId, &m_dPeriodCount, 1);
  add("下一扣款日:", kNextDebitDateId, kZylCtrlGroupDate, 0, &m_nNextDebitDate);
  count("协议期限:", kTermId, &m_dTerm, 0);
  count("有效失败次数:", kAllowedFailuresId, &m_dAllowedFailures, 0);
  count("有效年限:", kValidYearsId, &m_dValidYears, 0);
  m_group.AddCtrl("确定", this, kOkButtonId, 0, 0, kZylCtrlGroupButton);
  m_group.AddCtrl("取消", this, kCancelButtonId, 0, 0, kZylCtrlGroupButton);
  // The choice lists were assigned after AddCtrl returned, so these items are refreshed now that
  // their entries are in place.
  for (const auto& item : m_group.Items())
    if (item->IsChoice()) m_group.RefreshItem(item.get());
  Layout();
}

// Labels and values in two columns of rows, as tall as the client area allows, the buttons centred below them.
void CZylWnd_OpenFundPactWH::Layout() {
  CRect client;
  GetClientRect(&client);
  // What is left for the rows after the top margin, the button and the margins around it: a client
  // height of 240 leaves 240 - 6 - 24 - 20 = 190.
  const int rowsHeight = client.Height() - kFirstTop - kPactButtonHeight - 2 * kButtonMargin;
  // 190 / 9 gives a step of 21. Below a client height of 212 the step stays at 18 and the content
  // runs past the bottom edge; from 257 up it stays at 23.
  const int step = std::clamp(rowsHeight / kRowsPerColumn, kLeastRowStep, kMostRowStep);
  int row = 0;
  const auto& items = m_group.Items();
  // An empty group, as when WM_SIZE comes before the items exist, skips the loop because 0 + 1 < 0
  // is false.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i]->IsButton()) break;
    // Rows fill the first column before the second: row 10 gives 10 / 9 = 1, the column at 250,
    // and 10 % 9 = 1, its second line.
    const int left = kColumnLefts[row / kRowsPerColumn];
    const int top = kFirstTop + row % kRowsPerColumn * step;
    items[i]->rect = CRect(left, top, left + kPactLabelWidth, top + step - kRowGap);
    const int valueLeft = left + kPactLabelWidth + kValueGap;
    items[i + 1]->rect = CRect(valueLeft, top, valueLeft + kValueWidth, top + step - kRowGap);
    ++row;
  }
  // The last row's rectangle already ends kRowGap above the next step, so the gap is taken off to
  // keep the margin exact. With a step of 21 the buttons start at 6 + 189 + 10 - 3 = 202.
  const int buttonsTop = kFirstTop + kRowsPerColumn * step + kButtonMargin - kRowGap;
  int left = (client.Width() - 2 * kPactButtonWidth - kPactButtonGap) / 2;
  for (UINT id : {kOkButtonId, kCancelButtonId}) {
    if (ZylCtrlGroup_Item* button = m_group.FindItem(id))
      button->rect = CRect(left, buttonsTop, left + kPactButtonWidth, buttonsTop + kPactButtonHeight);
    left += kPactButtonWidth + kPactButtonGap;
  }
  m_group.SetCtrlGroupPos(0, 0);
}

// Keeps the pointer and not a copy, so the record must outlive its use here. Null detaches the
// form: nothing is shown and TakeRecord fails. Creating the window does not show a record set
// earlier, so call this after Create.
void CZylWnd_OpenFundPactWH::SetRecord(tagReq_Fun1085* record) {
  m_pRecord = record;
  ShowRecord();
}

namespace {

// With three entries '2' gives 2, while '3', a zero byte or any other character gives 0. An
// unknown code is therefore shown as the first entry and stored as '0' on OK.
int CodeIndex(char code, int entries) { return code > '0' && code < '0' + entries ? code - '0' : 0; }

}  // namespace

void CZylWnd_OpenFundPactWH::ShowRecord() {
  if (!m_pRecord || !GetSafeHwnd()) return;
  const char* bytes = reinterpret_cast<const char*>(m_pRecord);
  for (const TextField& field : kTextFields)
    if (ZylCtrlGroup_Item* item = m_group.FindItem(field.id))
      item->text = win::FieldText(bytes + field.offset, field.size);
  const tagReq_Fun1085& record = *m_pRecord;
  // NaN, infinite and negative amounts are shown as 0, which TakeRecord refuses until the user
  // enters an amount.
  m_dAmount = std::isfinite(record.dAmount) && record.dAmount > 0 ? record.dAmount : 0;
  m_nCurrency = CodeIndex(record.cCurrency, 2);
  m_nCharge = CodeIndex(record.cCharge, 3);
  m_dPeriodCount = record.nPeriodCount;
  m_nNextDebitDate = record.nNextDebitDate;
  m_dTerm = record.nTerm;
  m_dAllowedFailures = record.nAllowedFailures;
  m_dValidYears = record.nValidYears;
  // FALSE moves the bound members into their items. The text fields have no bound member, so they
  // are refreshed one by one below.
  m_group.UpdateData(FALSE);
  for (const TextField& field : kTextFields) m_group.RefreshItem(m_group.FindItem(field.id));
  m_group.SetFocusItem(m_group.FindItem(kTextFields[0].id), 1);
}

// Runs every check before the first write, so a refused form leaves the record as it was. It needs
// the items BuildForm adds, since the table's fields are looked up without a null test.
bool CZylWnd_OpenFundPactWH::TakeRecord() {
  if (!m_pRecord) return false;
  if (!m_group.UpdateData(TRUE)) {
    Refuse("请输入正确的金额、数量或日期", 0);
    return false;
  }
  for (const TextField& field : kTextFields) {
    if (field.required && m_group.FindItem(field.id)->text.empty()) {
      Refuse(field.required, field.id);
      return false;
    }
  }
  // The amount has two decimals, so the smallest real entry, 0.01, lies far above this bound,
  // which only catches zero and rounding residue.
  if (m_dAmount <= 0.0000005) {
    Refuse("金额不可为0", kAmountId);
    return false;
  }
  char* bytes = reinterpret_cast<char*>(m_pRecord);
  for (const TextField& field : kTextFields) {
    const std::string& text = m_group.FindItem(field.id)->text;
    // A one byte field has no room for a terminator, so its character is stored directly, or 0
    // when the text is empty.
    if (field.size == 1) bytes[field.offset] = text.empty() ? 0 : text[0];
    else win::CopyToField(bytes + field.offset, field.size, text);
  }
  tagReq_Fun1085& record = *m_pRecord;
  record.dAmount = m_dAmount;
  // The reverse of CodeIndex: choice 1 is stored as the character '1', not as the number 1.
  record.cCurrency = static_cast<char>('0' + m_nCurrency);
  record.cCharge = static_cast<char>('0' + m_nCharge);
  record.nPeriodCount = static_cast<int>(m_dPeriodCount);
  record.nNextDebitDate = m_nNextDebitDate;
  record.nTerm = static_cast<int>(m_dTerm);
  record.nAllowedFailures = static_cast<int>(m_dAllowedFailures);
  record.nValidYears = static_cast<int>(m_dValidYears);
  record.cOne = 1;
  return true;
}

// Keeps the message in m_strLastMessage and sets the focus only after the box has closed. An
// itemId of 0 means no single field is to blame, and the focus stays where it is.
void CZylWnd_OpenFundPactWH::Refuse(const char* text, UINT itemId) {
  m_strLastMessage = text;
  CZylResource::ZylMessageBox(this, text, kPactCaption, MB_OK | MB_ICONWARNING);
  if (ZylCtrlGroup_Item* item = itemId ? m_group.FindItem(itemId) : nullptr) m_group.SetFocusItem(item, 1);
}

void CZylWnd_OpenFundPactWH::Leave() {
  // Posted rather than sent, so the running key or command handler returns before the parent acts
  // on it and perhaps destroys this window.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kLeaveCommand, 0);
}

void CZylWnd_OpenFundPactWH::Paint() {
  CPaintDC paint(this);
  // Declared after the paint DC, so it is destroyed first, while the paint DC is still open.
  COffscreenDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, CZylResource::GetFrameColor(kPactFrameItem, 0));
  m_group.OnDraw(&dc);
}

BOOL CZylWnd_OpenFundPactWH::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    Leave();
    return TRUE;
  }
  const ZylCtrlGroup_Item* focus = m_group.GetFocusItem();
  // Enter in the last field acts as the OK button by sending the same command, so both go through
  // the same checks.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && focus && focus->id == kValidYearsId) {
    SendMessage(kZylCtrlGroupCommand, kOkButtonId, 0);
    return TRUE;
  }
  return m_group.PreTranslateMessage(pMsg) || CWnd::PreTranslateMessage(pMsg);
}

LRESULT CZylWnd_OpenFundPactWH::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      BuildForm();
      break;
    case WM_SIZE:
      Layout();
      break;
    case WM_PAINT:
      Paint();
      return 0;
    // Reports the background as erased, because Paint fills the whole client area itself; erasing
    // first would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      m_group.OnLButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_MOUSEMOVE:
      m_group.OnMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case kZylCtrlGroupCommand:
      // When TakeRecord fails, the else branch does not match the OK id either, so the form stays
      // open. On success IDOK is sent synchronously, and the parent can read the filled record
      // while handling it.
      if (wParam == kOkButtonId && TakeRecord()) {
        if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, IDOK, 0);
      } else if (wParam == kCancelButtonId) {
        Leave();
      }
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
