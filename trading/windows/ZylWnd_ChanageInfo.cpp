/*
 * Reads one fund account's stored contact data into a form, lets the user edit it and sends it
 * back as a change. ResetFromSession builds and places the items, loads the account choice and
 * sends the query; the answer comes through OnZylProcessor, which matches it to an awaited request
 * before ShowAnswer fills the form. SendModify goes the other way: it reads the form, checks it,
 * asks its questions and sends, and OnChangeAnswer shows the outcome. m_query and m_nLoadedAccount
 * tie the shown record to the chosen account, so an answer for an earlier choice cannot fill the
 * form.
 */
#include "windows/ZylWnd_ChanageInfo.h"

#include <cstdio>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/CustomerData.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::customer;

namespace {

constexpr int kAssistPanelWndType = 50;
// A query carries its account index, which ShowAnswer reads back; this form looks at no index in a
// change's answer, so a fixed one will do.
constexpr int kChangeRequestIndex = 0;
constexpr std::size_t kCustomerAnswerTextMost = 60;
constexpr char kNoAddressText[] = "请填写联系地址";
constexpr char kNotLoadedText[] = "客户资料尚未查询成功,不能修改";
constexpr char kChangedText[] = "客户资料修改成功";
constexpr char kTooLongText[] = "以下资料超出可修改的长度，修改后将被截断:";
constexpr char kCutQuestion[] = "是否继续修改？";

// The form's geometry: the rows and the buttons (a: PromptHeight).
constexpr int kCustomerRowsTop = 35;
constexpr int kFirstColumnLeft = 16;
constexpr int kCustomerRowGap = 20;
constexpr int kCustomerButtonHeight = 24;
constexpr COLORREF kCustomerShadowColour = 0xB4B4B4;

// An input of the form: its label, id and kind; in the second column beside the input before it; wide; the
// room its text has in the change (its field less the NUL), 0 for an input the change carries no text of.
struct CustomerFormRow {
  const char* label;
  UINT id;
  DWORD style;
  bool secondColumn;
  bool wide;
  // Counted in bytes, as it comes from sizeof and is compared with std::string::size: a char field
  // of N bytes gives N - 1.
  std::size_t room;
};
using CustomerWnd = CZylWnd_ChanageInfo;
using Change = tagReq_Fun1006;
// BuildForm fills m_rows in this order, and LayoutForm and AgreeToCut walk both with one index, so
// rows may be moved but not skipped there. A second-column row must directly follow the row it
// stands beside, because it takes over that row's top. The two document rows share id 0 and are
// therefore reached by position, not by id.
constexpr CustomerFormRow kCustomerFormRows[] = {
    {"资金账号:", CustomerWnd::kAccountId, kZylCtrlGroupChoice, false, false, 0},
    {"证件类型:", 0, kZylCtrlGroupReadOnly, false, false, 0},
    {"证件号码:", 0, kZylCtrlGroupReadOnly, true, false, sizeof Change::szIdNumber - 1},
    {"证件地址:", CustomerWnd::kIdAddressId, kZylCtrlGroupEdit, false, true, sizeof Change::szIdAddress - 1},
    {"联系电话:", CustomerWnd::kPhoneId, kZylCtrlGroupEdit, false, false, sizeof Change::szPhone - 1},
    {"手机号码:", CustomerWnd::kMobileId, kZylCtrlGroupEdit, true, false, sizeof Change::szMobile - 1},
    {"传呼号码:", CustomerWnd::kPagerId, kZylCtrlGroupEdit, false, false, sizeof Change::szPager - 1},
    {"传真号码:", CustomerWnd::kFaxId, kZylCtrlGroupEdit, true, false, sizeof Change::szFax - 1},
    {"联络方式:", CustomerWnd::kContactMethodId, kZylCtrlGroupChoice, false, false, 0},
    {"联络频率:", CustomerWnd::kContactFrequencyId, kZylCtrlGroupChoice, true, false, 0},
    {"  E-Mail:", CustomerWnd::kEmailId, kZylCtrlGroupEdit, false, true, sizeof Change::szEmail - 1},
    {"邮政编码:", CustomerWnd::kPostcodeId, kZylCtrlGroupEdit, false, false, sizeof Change::szPostcode - 1},
    {"联系地址:", CustomerWnd::kAddressId, kZylCtrlGroupEdit, false, true, sizeof Change::szAddress - 1},
};
// Positions in kCustomerFormRows, counted from 0; they must follow when a row is inserted or moved
// above them.
constexpr std::size_t kIdKindRow = 1;
constexpr std::size_t kIdNumberRow = 2;
constexpr std::size_t kPostcodeRow = 11;

}  // namespace

namespace kestro::customer {

// Only the answer's head decides the result; the record is read into a buffer and not looked at.
// The text is cut to 60 bytes, and the stock success text stands in for an empty message only when
// the change was accepted, so a refusal without a message gives an empty text.
KeptAnswer ReadChangeAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request) {
  tagTradeAnsHead head{};
  char record[tradectrl::kCustomerDataChangeAnswerSize]{};
  ordwin::ReadAnswerOf(channel, request, 0, &head, sizeof record, record, 1);
  const bool changed = IsAnswerSucceeded(head);
  std::string text = win::FieldText(head.szMessage).substr(0, kCustomerAnswerTextMost);
  if (changed && text.empty()) text = Lng(kChangedText);
  return {changed, text};
}

// OnDestroy hands over every awaited request, so the test of the request code is what separates
// changes from queries.
const KeptKind kKeptChange{[](int requestCode) { return requestCode == tradectrl::kCustomerDataChange; },
                           ReadChangeAnswer, nullptr};

}  // namespace kestro::customer

IMPLEMENT_DYNCREATE(CZylWnd_ChanageInfo, CKestro_FormWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ChanageInfo, CKestro_FormWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylWnd_ChanageInfo::CZylWnd_ChanageInfo() : CKestro_FormWnd(kAssistPanelWndType, {kModifyId, kBackId}) {}

CZylWnd_ChanageInfo::~CZylWnd_ChanageInfo() = default;

// The fonts are made here because BuildForm later passes their addresses to the items it adds. A
// failure of the base class is returned as -1, which makes the window's creation fail.
int CZylWnd_ChanageInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  MakeTitleFont(m_fontTitle);
  MakeSettingsFont(m_fontPrompt, CurrentSettings().m_fontPrompt);
  return 0;
}

// Null until LoadAccounts has taken over a list, so callers test the result before using it.
const tagAns_Fun1020_Ext* CZylWnd_ChanageInfo::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccountIndex) : nullptr;
}

// The order matters: LayoutForm places the items BuildForm made, LoadAccounts fills the account
// choice among them, and SendQuery asks for the account that LoadAccounts selected.
void CZylWnd_ChanageInfo::ResetFromSession() {
  ShowBannerStatus();
  BuildForm();
  LayoutForm();
  if (CZylWnd_TreeGroup* session = GetCurSession()) LoadAccounts(*session);
  SendQuery();
  kestro::FocusIfActive(*this);
}

// Adds the label first, then the input, both at 0,0 since LayoutForm sets their rectangles. data
// is the variable a choice is bound to through UpdateData; it is null for the edits, whose text is
// read from the item itself.
ZylCtrlGroup_Item* CZylWnd_ChanageInfo::AddRow(const char* label, UINT id, DWORD style, void* data) {
  ZylCtrlGroup_Item* labelItem =
      m_form->AddCtrl(Lng(label).c_str(), this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontPrompt);
  ZylCtrlGroup_Item* input = m_form->AddCtrl("", this, id, 0, 0, style, 0, data, 0, &m_fontPrompt);
  m_rows.emplace_back(input, labelItem);
  return input;
}

void CZylWnd_ChanageInfo::BuildForm() {
  // The item pointers come from the group, so with a new group m_rows is emptied and m_idKind,
  // m_idNumber, m_modify and m_back are all taken anew below.
  m_form = std::make_unique<CZylCtrlGroup>(this);
  m_rows.clear();
  // The new form shows no record yet; until ShowAnswer sets an index again, SendModify refuses.
  m_nLoadedAccount = -1;
  const CZylWnd_TreeGroup* session = GetCurSession();
  const std::string title = Lng(CatalogueName(session ? session->m_nFunctionCode : 0).c_str());
  AddShadowedTitle(title, &m_fontTitle, CurrentSettings().m_clrTitleSystem, kCustomerShadowColour);
  for (const CustomerFormRow& row : kCustomerFormRows) {
    void* data = row.id == kAccountId           ? &m_nAccountIndex
                 : row.id == kContactMethodId    ? &m_nContactMethod
                 : row.id == kContactFrequencyId ? &m_nContactFrequency
                                                 : nullptr;
    ZylCtrlGroup_Item* input = AddRow(row.label, row.id, row.style, data);
    if (input->IsEdit()) input->limit = static_cast<int>(row.room);
  }
  m_idKind = m_rows[kIdKindRow].first;
  m_idNumber = m_rows[kIdNumberRow].first;
  Item(kContactMethodId)->text = kContactMethodEntries;
  Item(kContactFrequencyId)->text = kContactFrequencyEntries;
  m_modify = m_form->AddCtrl(Lng("修改").c_str(), this, kModifyId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0,
                             &m_fontPrompt);
  m_back = m_form->AddCtrl(Lng("返回").c_str(), this, kBackId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0,
                           &m_fontPrompt);
  // Without a session the button shows; with one, only a result of exactly 1 shows it. The cast is
  // there because the session is held as const here while IsFunctionOpen is called on a non-const
  // one.
  m_modify->visible = !session || const_cast<CZylWnd_TreeGroup*>(session)->IsFunctionOpen(
                                      tradectrl::kCustomerDataChange) == 1;
  // UpdateData(FALSE) carries the variables into the items, so the zeros must be set and the
  // choices' entries given before it; each choice then starts at its first entry.
  m_nAccountIndex = m_nContactMethod = m_nContactFrequency = 0;
  m_form->UpdateData(FALSE);
  m_form->SetFocusItem(m_rows.front().first, 0);
}

void CZylWnd_ChanageInfo::LayoutForm() {
  // May be called before BuildForm or before the window exists; there is nothing to place then.
  if (!m_form || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int a = PromptHeight();
  LayoutTitle(client);
  // With a = 12 the offset is 9 * 6 + 10 = 64 and the second column starts at 54 + 144 + 78 = 276.
  // A first-column input then runs from 80 to 224, its neighbour from 340 to 484, and a wide one
  // from 80 to 476, under both. a / 2 rounds down, so a = 13 gives the same offset of 64.
  const int inputOffset = 9 * (a / 2) + 10;
  const int secondColumn = 9 * (a / 2) + 12 * a + 78;
  int y = client.top + kCustomerRowsTop;
  int rowTop = y;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const CustomerFormRow& row = kCustomerFormRows[i];
    auto [input, label] = m_rows[i];
    // y is already the next row's top once a first-column row is placed; rowTop keeps the current
    // one for the second column. With a = 12 the step is 32: the account stands at 35, the
    // document kind and number both at 67, the document address at 99.
    if (!row.secondColumn) rowTop = y;
    const int left = client.left + (row.secondColumn ? secondColumn : kFirstColumnLeft);
    label->rect = CRect(left, rowTop, left + 4 * a, rowTop + a);
    const int inputLeft = left + inputOffset;
    input->rect = CRect(inputLeft, rowTop - 2, inputLeft + (row.wide ? 33 : 12) * a, rowTop - 2 + a + 8);
    label->visible = input->visible;
    if (!row.secondColumn && input->visible) y += a + kCustomerRowGap;
  }
  // The buttons line up with the right edge of the postcode input and stand below the last row,
  // where y has arrived. With a = 12 that edge is 224, so the first button spans 152 to 224 and
  // the second 248 to 320.
  const int right = m_rows[kPostcodeRow].first->rect.right;
  m_modify->rect = CRect(right - 6 * a, y, right, y + kCustomerButtonHeight);
  m_back->rect = CRect(right + 2 * a, y, right + 8 * a, y + kCustomerButtonHeight);
  Invalidate();
}

void CZylWnd_ChanageInfo::LoadAccounts(CZylWnd_TreeGroup& session) {
  // Built aside first, so that a session without accounts leaves the present list and index
  // untouched.
  auto accounts = std::make_unique<HolderHandOver>(session, HolderFilter::kAll, true);
  if (accounts->Count() == 0) return;
  // An index is meaningful only for the list it was chosen from, so it goes back to 0 together
  // with the new list.
  m_nAccountIndex = 0;
  m_accounts = std::move(accounts);
  if (!m_form) return;
  ZylCtrlGroup_Item* choice = Item(kAccountId);
  // The entries come before RefreshItem, and UpdateData(FALSE) after both, so that index 0 selects
  // an entry of the new list.
  choice->text = fund::AccountEntries(*m_accounts);
  m_form->RefreshItem(choice);
  m_form->UpdateData(FALSE);
  Invalidate();
}

void CZylWnd_ChanageInfo::SendQuery() {
  // Reset before anything can return: from the moment another account is chosen, the record in
  // m_customer no longer counts as that account's.
  m_nLoadedAccount = -1;
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  CKestro_FunView* view = GetFunView();
  if (!account || !view) return;
  WipedRecord<tagReq_Fun1005> request;
  FillCustomerQuery(*account, request.value);
  // The index travels with the request and returns in ShowAnswer. The new key replaces the former
  // one, so when account 0 and then account 2 is chosen quickly, the answer for 0 no longer
  // matches.
  m_query = SendTradeRequest(*view, m_awaited, *account, static_cast<short>(m_nAccountIndex),
                             tradectrl::kCustomerDataQuery, &request.value, sizeof request.value);
}

void CZylWnd_ChanageInfo::ShowAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (request.Key() != m_query || !view || !m_form) return;  // an account chosen before
  m_query = {};
  // The former customer's record is cleared before the read, so a failed or partial read cannot
  // leave it there. m_nLoadedAccount is still -1 from SendQuery, which keeps a change from going
  // out after a failure.
  explicit_bzero(&m_customer.value, sizeof m_customer.value);
  tagTradeAnsHead head{};
  const int read = ordwin::ReadAnswerOf(*view, request, 0, &head, sizeof m_customer.value, &m_customer.value, 1);
  if (read <= 0 || !IsAnswerSucceeded(head)) {
    const std::string message = win::FieldText(head.szMessage);
    Status(kStatusFailed, tradectrl::kCustomerDataQuery, message.empty() ? nullptr : message.c_str());
    return;
  }
  const tagAns_Fun1005& record = m_customer.value;
  // Taken from the request and not from the current choice, so it names the account the record was
  // asked for.
  m_nLoadedAccount = request.accountIndex;
  m_idKind->text = IdKindText(record.cIdKind);
  m_idNumber->text = win::FieldText(record.szIdNumber);
  SetText(kIdAddressId, win::FieldText(record.szIdAddress));
  // The two preferences reach the screen through their bound variables, hence the
  // UpdateData(FALSE) at the end.
  m_nContactMethod = ChoiceOfCode(record.cContactMethod, kContactMethodCount);
  m_nContactFrequency = ChoiceOfCode(record.cContactFrequency, kContactFrequencyCount);
  SetText(kAddressId, win::FieldText(record.szAddress));
  SetText(kPostcodeId, win::FieldText(record.szPostcode));
  SetText(kPhoneId, win::FieldText(record.szPhone));
  SetText(kMobileId, win::FieldText(record.szMobile));
  SetText(kPagerId, win::FieldText(record.szPager));
  SetText(kFaxId, win::FieldText(record.szFax));
  SetText(kEmailId, win::FieldText(record.szEmail));
  m_form->UpdateData(FALSE);
  Invalidate();
}

void CZylWnd_ChanageInfo::SendModify() {
  if (!m_form) return;
  // Brings the typed texts and the chosen entries up to date first; all checks and the edits below
  // rely on them.
  m_form->UpdateData(TRUE);
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!account) {
    CZylResource::ZylMessageBox(this, Lng(kNoAccountText).c_str(), "", MB_OK);
    return;
  }
  if (Text(kAddressId).empty()) {
    CZylResource::ZylMessageBox(this, Lng(kNoAddressText).c_str(), "", MB_OK);
    m_form->SetFocusItem(Item(kAddressId), 1);
    return;
  }
  // Covers both cases: nothing loaded (-1) and a record loaded for another index.
  if (m_nLoadedAccount != m_nAccountIndex) {
    CZylResource::ZylMessageBox(this, Lng(kNotLoadedText).c_str(), "", MB_OK);
    return;
  }
  // Asked before the first box opens and taken after the last one closes, because further messages
  // can reach this form while a box is up.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (!asked || !AgreeToCut()) return;  // a change confirmed again while its questions are up asks nothing
  // Copied before the confirmation, so the change carries the form as it stood then, whatever
  // happens to the items while the box is open.
  const CustomerEdits edits{Text(kIdAddressId), Text(kAddressId), Text(kPostcodeId), Text(kPhoneId),
                            Text(kMobileId),    Text(kPagerId),   Text(kFaxId),      Text(kEmailId),
                            m_nContactMethod,   m_nContactFrequency};
  WipedRecord<tagReq_Fun1006> change;
  FillCustomerChange(*account, m_customer.value, edits, change.value);
  char question[512];
  std::snprintf(question, sizeof question, "%s\n━━━━━━━━━━━━━━━━━\n %s %s\n━━━━━━━━━━━━━━━━━",
                Lng("请确信修改客户资料").c_str(), Lng("资金账号:").c_str(),
                win::FieldText(account->szFundAccount).c_str());
  if (CZylResource::ZylMessageBox(this, question, Lng("确信吗?").c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  // Settles the question asked above just before sending; when it can no longer be taken, this Yes
  // sends nothing.
  if (!m_confirmed.Take(*asked)) return;
  CKestro_FunView* view = GetFunView();
  if (view)
    SendTradeRequest(*view, m_awaited, *account, kChangeRequestIndex, tradectrl::kCustomerDataChange, &change.value,
                     sizeof change.value);
}

// Lists the label of each text that is longer than its room, and asks once for all of them. Rows
// with room 0 are passed over. With a room of 35 bytes, an e-mail address of 35 passes and one of
// 36 is listed. It shortens nothing itself, and any reply but Yes counts as a refusal.
bool CZylWnd_ChanageInfo::AgreeToCut() {
  std::string fields;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const std::size_t room = kCustomerFormRows[i].room;
    if (room > 0 && m_rows[i].first->text.size() > room) fields += "\n" + Lng(kCustomerFormRows[i].label);
  }
  if (fields.empty()) return true;
  const std::string question = Lng(kTooLongText) + fields + "\n" + Lng(kCutQuestion);
  return CZylResource::ZylMessageBox(this, question.c_str(), Lng(kNoticeCaption).c_str(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

// The data is not asked again after a success, so m_customer keeps the record as it was queried; a
// further change takes the form's fields from the form anyway.
void CZylWnd_ChanageInfo::OnChangeAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  const KeptAnswer answer = ReadChangeAnswer(*view, request);
  Status(answer.accepted ? kStatusDone : kStatusFailed, tradectrl::kCustomerDataChange, answer.text.c_str());
  CZylResource::ZylMessageBox(this, answer.text.c_str(), Lng("交易信息").c_str(),
                              MB_OK | (answer.accepted ? MB_ICONINFORMATION : MB_ICONERROR));
}

void CZylWnd_ChanageInfo::OnDestroy() {
  // TakeAll empties m_awaited, so the requests have one keeper at a time; this is done before the
  // base class handles the destruction.
  KeepOrdersInFlight(GetFunView(), m_awaited.TakeAll(), kKeptChange);
  CKestro_FormWnd::OnDestroy();
}

void CZylWnd_ChanageInfo::CheckTimeOuts() {
  if (CKestro_FunView* view = GetFunView()) fund::GiveUpOverdue(*view, m_awaited);
}

LRESULT CZylWnd_ChanageInfo::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case static_cast<int>(kProcessorAnswer): {
      // An answer that belongs to none of this form's awaited requests gives an empty request, and
      // 0 reports it as not taken.
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      if (!request) return 0;
      // Must come before the handlers: they may replace this status with a failure and its
      // message.
      Status(kStatusDone, request.requestCode, nullptr);
      if (request.requestCode == tradectrl::kCustomerDataQuery) ShowAnswer(request);
      if (request.requestCode == tradectrl::kCustomerDataChange) OnChangeAnswer(request);
      return 1;
    }
    case static_cast<int>(kModifyId): SendModify(); return 1;
    case static_cast<int>(kBackId): Back(); return 1;
    default: return CKestro_FormWnd::OnZylProcessor(code, param);
  }
}

BOOL CZylWnd_ChanageInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (m_form && id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    // The choices share one control id, so TakeChoice tells which item was changed. Only the
    // account needs a new query; the two preferences merely change their variables.
    if (TakeChoice() == kAccountId) SendQuery();
    return TRUE;
  }
  return CKestro_FormWnd::OnCommand(wParam, lParam);
}

bool CZylWnd_ChanageInfo::TakeKey(const MSG& msg) {
  const ZylCtrlGroup_Item* focus = m_form->GetFocusItem();
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && focus && focus->id == kAddressId) {
    m_form->UpdateData(TRUE);
    // Posted, not called, so the key is finished with before the change and its boxes begin.
    PostMessage(WM_COMMAND, kModifyId, 0);
    return true;
  }
  return CKestro_FormWnd::TakeKey(msg);
}
