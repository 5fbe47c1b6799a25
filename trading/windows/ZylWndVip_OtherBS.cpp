/*
 * Turns one order form into four kinds of order, with the mode taken from the session's function
 * code. ResetFromSession sets the mode, labels, layout and accounts; the form's order command then
 * runs SendOtherOrder, which checks the entries, asks for confirmation, builds the request and
 * sends it. The reply is announced to the function view, comes back through OnZylProcessor and is
 * matched with m_awaited in ShowOtherOrderAnswer before it is read. Message boxes run their own
 * message loop, so m_confirmed guards the stretch between question and send.
 */
#include "windows/ZylWndVip_OtherBS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string.h>

#include "ordwin/OrderEntry.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr int kOtherOrderPanelWndType = 53;
constexpr int kOtherOrderTreeGroup = 14;
constexpr int kCodeEnterLength = 5;
// Makes up for decimals that binary doubles hold slightly low: 1.2345 times 10000 could truncate
// to 12344, while (1.2345 + 0.00005) * 10000 is about 12345.5 and gives 12345.
constexpr double kPriceRounding = 0.00005;
const CRect kOtherOrderChildRect(3, 3, 3, 3);

constexpr char kQuantityRefusal[] = "数量不能小于零";
constexpr char kBadQuantityText[] = "委托数量无效";
constexpr char kBadPriceText[] = "委托价格无效";
constexpr char kHintCaption[] = "提示";
constexpr char kOtherOrderConfirmCaption[] = "确认";
constexpr char kFailedCaption[] = "失败";
constexpr char kHandOverFailed[] = "买卖委托失败";
constexpr char kContractFormat[] = "委托合同号：%s";
constexpr UINT kOtherOrderConfirmType = MB_YESNO | MB_ICONINFORMATION;

// What each mode shows and sends.
struct ModeText {
  const char* title;
  const char* priceLabel;  // null: no price row
  const char* quantityLabel;
  const char* button;
  const char* question;
  char fundKind;
  char orderKind;
};
// Indexed by mode, so the order of the rows must match OtherOrderMode. The first two questions end
// in a price conversion; the LOF ones have none, in step with their null price label.
constexpr ModeText kOtherOrderModes[] = {
    {"权证行权", "行权价格:", "行权数量:", "行权", "股东代码: %s\n行权品种: %s %s\n行权数量: %d\n行权价格: %4.3f", 0,
     tradectrl::kExercise},
    {"债转股", "转股价格:", "转股数量:", "转债", "股东代码: %s\n转债品种: %s %s\n转股数量: %d\n转股价格: %4.3f", 0,
     tradectrl::kConversion},
    {"LOF申购", nullptr, "申购数量:", "申购", "股东代码: %s\n申购品种: %s %s\n申购数量:%d", 'G',
     tradectrl::kFundOrder},
    {"LOF赎回", nullptr, "赎回数量:", "赎回", "股东代码: %s\n赎回品种: %s %s\n赎回数量: %d", 'H',
     tradectrl::kFundOrder},
};

// Clamps the mode, so a value outside 0 to 3 gives the first or last row: -1 reads the exercise
// texts, 7 the redemption texts.
const ModeText& TextOf(int mode) {
  return kOtherOrderModes[std::clamp(mode, 0, static_cast<int>(std::size(kOtherOrderModes)) - 1)];
}

// Layout: the form at the left, the quote board beside it.
constexpr int kOtherOrderFormWidth = 270;
constexpr int kOtherOrderBoardLeft = 280;
constexpr int kOtherOrderBoardTop = 55;
const CRect kOwnItemRect(80, 176, 200, 196);

std::string ItemText(const CWnd* item) {
  if (!item) return {};
  std::string text(static_cast<std::size_t>(item->GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(item->GetWindowText(text.data(), static_cast<int>(text.size()))));
  return text;
}

// A typed quantity that is a whole number of 0 or less (or nothing) is refused with the text the user knows;
// anything else that is not a quantity as not one.
const char* QuantityRefusal(const std::string& text) {
  // Only one leading minus is dropped. "-5" and "0" count as whole, and so does an empty text,
  // because all_of is true on an empty range; "1.5" and "12a" do not.
  const std::string digits = text.starts_with('-') ? text.substr(1) : text;
  const bool whole = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  return whole ? kQuantityRefusal : kBadQuantityText;
}

// Copies at most size - 1 characters of source (read within sourceSize) into a zeroed field of size bytes,
// which keeps its NUL.
template <std::size_t size>
void CopyText(char (&field)[size], const char* source, std::size_t sourceSize) {
  std::memcpy(field, source, strnlen(source, std::min(sourceSize, size - 1)));
}

}  // namespace

namespace kestro {

std::optional<std::int32_t> ScaleOtherOrderPrice(double price) {
  const double scaled = std::trunc((price + kPriceRounding) * ordwin::kPriceScale);
  // Checked before the cast, since converting a NaN, an infinity or a value outside the int32
  // range is undefined behaviour. The highest price that fits is about 214748.3647.
  if (!std::isfinite(scaled) || scaled < std::numeric_limits<std::int32_t>::min() ||
      scaled > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(scaled);
}

tagReq_Fun1013 BuildOtherOrder(int mode, const tagAns_Fun1020_Ext& account, const VandQuote& quote, const char* code,
                               std::int32_t quantity, std::int32_t price) {
  tagReq_Fun1013 request{};
  request.account = ordwin::AccountBlock(account);
  request.cBoard = static_cast<char>(tradectrl::QuoteBoard(quote));
  CopyText(request.szHolder, account.szHolder, sizeof account.szHolder);
  CopyText(request.szStock, code ? code : "", sizeof request.szStock);
  request.nQuantity = quantity;
  request.nPrice = mode == kLofSubscription ? kSubscriptionPrice : price;
  request.cFundKind = TextOf(mode).fundKind;
  request.cKind = TextOf(mode).orderKind;
  // Taken by byte offset from the raw record, so a changed layout of tagAns_Fun1020_Ext would put
  // other bytes here without a compile error.
  CopyText(request.szHolderText, reinterpret_cast<const char*>(&account) + kHolderTextOffset, sizeof request.szHolderText);
  return request;
}

std::string OtherOrderQuestion(int mode, const std::string& account, const std::string& code, const std::string& name,
                               int quantity, double price) {
  char text[256];
  // One argument list serves all four formats: the LOF texts don't use the price, and printf
  // ignores surplus arguments. A question longer than 255 bytes is cut.
  std::snprintf(text, sizeof text, TextOf(mode).question, account.c_str(), code.c_str(), name.c_str(), quantity, price);
  return text;
}

}  // namespace kestro

IMPLEMENT_DYNCREATE(CZylWndVip_OtherBS, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_OtherBS, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWndVip_OtherBS::OnProcessorMessage)
ON_MESSAGE(tradectrl::kAnswerMessage, &CZylWndVip_OtherBS::OnAnswerMessage)
END_MESSAGE_MAP()

CZylWndVip_OtherBS::CZylWndVip_OtherBS() = default;
CZylWndVip_OtherBS::~CZylWndVip_OtherBS() = default;

int CZylWndVip_OtherBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterAccelerator(kKeyEscape, kAcceleratorFlags, kProcessorEscBack, 0, 0, "", kExitText, 0);
  m_form.Create("", this, kFormId, kOtherOrderChildRect);
  m_board.CreateEx(0, nullptr, "报价板", WS_CHILD | WS_VISIBLE, kOtherOrderChildRect, this, kBoardId);
  // Needs m_form's window as parent, so it comes after m_form.Create. Without WS_VISIBLE it stays
  // hidden until ApplyMode shows it in a priced mode.
  m_ownItem.Create(WS_CHILD | WS_BORDER | ES_READONLY, kOwnItemRect, &m_form, kOwnItemId);
  m_road.SetOwner(GetSafeHwnd());
  return 0;
}

void CZylWndVip_OtherBS::ResetFromSession() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session || !m_form.GetSafeHwnd()) return;
  m_form.SetOwnerWnd(view->GetSafeHwnd());
  // Function 1402 gives mode 2, the LOF subscription; codes outside 1400 to 1403 fall to the
  // nearest end.
  m_nMode =
      std::clamp(session->m_nFunctionCode - kFirstOtherFunction, 0, static_cast<int>(std::size(kOtherOrderModes)) - 1);
  m_form.CreateControl(m_form.m_cSide, 1);
  if (m_nMode == kBondConversion) m_form.m_cSide = 'S';
  ApplyMode();
  LayOut();
  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  if (kept.Count() > 0) m_form.OnSetStockHoldInfo(kept.Data(), kept.Count());
  m_form.UpdateData(FALSE);
  if (kestro::ItsWindowIsActive(*this)) m_form.SetFocusItem(CZylWnd_CreateBS::kItemCode);
}

// Puts the table row of m_nMode on the controls. The LOF modes hide the price edit and m_ownItem,
// so OrderPrice can't rely on a typed price there.
void CZylWndVip_OtherBS::ApplyMode() {
  const ModeText& text = TextOf(m_nMode);
  const bool priced = text.priceLabel != nullptr;
  m_form.SetWindowText(text.title);
  m_form.SetEntryLabels(priced ? text.priceLabel : "", text.quantityLabel);
  m_form.GetDlgItem(CZylWnd_CreateBS::kOrderButtonId)->SetWindowText(text.button);
  m_form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->ShowWindow(priced ? SW_SHOW : SW_HIDE);
  m_ownItem.ShowWindow(priced ? SW_SHOW : SW_HIDE);
  Invalidate();
}

LRESULT CZylWndVip_OtherBS::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CZylWndVip_OtherBS::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case kProcessorEscBack: Back(false); return 1;
    case ordwin::kProcessorOrderCommand: SendOtherOrder(); return 1;
    case ordwin::kProcessorAnswer:
      if (HIWORD(param) != tradectrl::kOtherOrder) return m_form.OnZylProcessor(code, param);
      // The 1 takes the place of the connection: for this request it is only tested for zero, and
      // the real id comes from the awaited request.
      ShowOtherOrderAnswer(1, param);  // the view passes only its current session's announcements on
      return 1;
    case ordwin::kProcessorStockChanged: {
      const std::string stock = win::FieldText(m_form.m_Quote.szCode);
      const std::string market = win::FieldText(m_form.m_Quote.szMarket);
      m_board.SetStockCode(stock.c_str(), market.c_str(), this, ordwin::kQuotePickMessage);
      return 1;
    }
    default: return m_form.OnZylProcessor(code, param);
  }
}

// The subscription price is fixed, the redemption price is the form's m_dPrice because its edit is
// hidden, and the other modes parse the edit's text. ParsePrice yields ten-thousandths, so a typed
// 5.25 is 52500, divided back to 5.25 and scaled to 52500 again.
std::optional<std::int32_t> CZylWndVip_OtherBS::OrderPrice() {
  if (m_nMode == kLofSubscription) return kSubscriptionPrice;
  std::optional<std::int32_t> price;
  if (m_nMode == kLofRedemption) {
    price = ScaleOtherOrderPrice(m_form.m_dPrice);
  } else if (const auto typed = ordwin::ParsePrice(ItemText(m_form.GetDlgItem(CZylWnd_CreateBS::kPriceId)),
                                                   ordwin::kMaxPriceDecimals)) {
    price = ScaleOtherOrderPrice(static_cast<double>(*typed) / ordwin::kPriceScale);
  }
  if (!price) {
    CZylResource::ZylMessageBox(this, kBadPriceText, kHintCaption, MB_OK | MB_ICONINFORMATION);
    m_form.SetFocusItem(CZylWnd_CreateBS::kItemPrice);
  }
  return price;
}

bool CZylWndVip_OtherBS::SendOtherOrder() {
  if (m_form.Holders().Empty()) return false;
  m_form.UpdateData(TRUE);
  const std::string quantityText = ItemText(m_form.GetDlgItem(CZylWnd_CreateBS::kQuantityId));
  const auto quantity = ordwin::ParseQuantity(quantityText);
  if (!quantity) {
    CZylResource::ZylMessageBox(this, QuantityRefusal(quantityText), kHintCaption, MB_OK | MB_ICONINFORMATION);
    m_form.SetFocusItem(CZylWnd_CreateBS::kItemQuantity);
    return false;
  }
  const auto price = OrderPrice();
  if (!price) return false;
  const tagAns_Fun1020_Ext* account = m_form.CurrentAccount();
  if (!account) return false;
  CString accountText;
  if (auto* chooser = dynamic_cast<CComboBox*>(m_form.GetDlgItem(CZylWnd_CreateBS::kAccountId)))
    if (chooser->GetCurSel() >= 0) chooser->GetLBText(chooser->GetCurSel(), accountText);
  const std::string question =
      OtherOrderQuestion(m_nMode, accountText.GetString(), win::FieldText(m_form.m_szCode),
                         win::FieldText(m_form.m_Quote.szName), *quantity, static_cast<double>(*price) / ordwin::kPriceScale);
  // Asked before the box opens, because its message loop can deliver another order command while
  // the user is deciding.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (!asked) return false;  // an order confirmed again while its question is up asks nothing
  if (CZylResource::ZylMessageBox(this, question.c_str(), kOtherOrderConfirmCaption, kOtherOrderConfirmType) != IDYES) {
    m_form.SetFocusItem(CZylWnd_CreateBS::kItemQuantity);
    return false;
  }
  // Yes alone isn't enough: the question must still be accepted here, and when Take refuses it
  // nothing is sent.
  if (!m_confirmed.Take(*asked)) return false;
  EnableOrderButton(false);
  tagReq_Fun1013 request = BuildOtherOrder(m_nMode, *account, m_form.m_Quote, m_form.m_szCode, *quantity, *price);
  const bool taken = SendToControl(*account, request);
  // Wiped before the failure box can open, so the password doesn't stay in this frame while the
  // user reads it.
  ordwin::WipeBytes(&request, sizeof request);
  if (!taken) CZylResource::ZylMessageBox(this, kHandOverFailed, kFailedCaption, MB_OK | MB_ICONERROR);
  // Runs after a failure too; otherwise the button disabled above would stay disabled.
  ReadyForNextOrder();
  return taken;
}

bool CZylWndVip_OtherBS::SendToControl(const tagAns_Fun1020_Ext& account, const tagReq_Fun1013& request) {
  CKestro_FunView* view = GetFunView();
  if (!view) return false;
  tagTradeSendReq block = m_road.SendBlock(account, 0, tradectrl::kOtherOrder, sizeof request);
  // The announcement goes to the view, whose window can outlive this one; OnDestroy relies on
  // that.
  block.nReplyWnd = static_cast<int>(HandleToUlong(view->GetSafeHwnd()));
  return m_awaited.Send(ordwin::TradeCtrlChannel(), block, &request) != 0;
}

// The view already is the reply window, so it only has to learn which requests are still open.
// TakeAll hands them over before the base class handles the destruction.
void CZylWndVip_OtherBS::OnDestroy() {
  KeepOrdersInFlight(GetFunView(), m_awaited.TakeAll());
  CKestro_TradeWnd::OnDestroy();
}

void CZylWndVip_OtherBS::ReadyForNextOrder() {
  m_form.m_nQuantity = 0;
  m_form.UpdateData(FALSE);
  m_form.SetFocusItem(CZylWnd_CreateBS::kItemQuantity);
  EnableOrderButton(true);
}

void CZylWndVip_OtherBS::EnableOrderButton(bool enable) {
  if (CWnd* button = m_form.GetDlgItem(CZylWnd_CreateBS::kOrderButtonId)) button->EnableWindow(enable ? TRUE : FALSE);
}

LRESULT CZylWndVip_OtherBS::OnAnswerMessage(WPARAM wParam, LPARAM lParam) {
  ShowOtherOrderAnswer(wParam, lParam);
  return 0;
}

// An lParam of 0x03F50002, for example, is request 1013 (0x3F5) for account index 2. Other request
// codes go to the form, and an announcement that matches no awaited request is dropped.
void CZylWndVip_OtherBS::ShowOtherOrderAnswer(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return;
  const int requestCode = HIWORD(lParam);
  if (requestCode != tradectrl::kOtherOrder) {
    m_form.OnMsgUserDataRespone(wParam, lParam);
    return;
  }
  const short accountIndex = static_cast<short>(LOWORD(lParam));
  const ordwin::AwaitedRequest request = m_awaited.Answered(lParam);
  if (!request) return;
  const int connectId = request.connectId;
  const short number = request.number;
  tagTradeAnsHead head{};
  // Reads the head alone: a null buffer and 0 records give the status and the count. connectId and
  // number come from the awaited request, so the reply belongs to this window's own send.
  const int count = m_road.Read(connectId, accountIndex, tradectrl::kOtherOrder, 0, &head, sizeof(tagAns_Fun1010), nullptr, 0,
                                number);
  if (count < 1 || !ordwin::AnswerSucceeded(head)) {
    CZylResource::ZylMessageBox(this, win::FieldText(head.szMessage).c_str(), kFailedCaption, MB_OK | MB_ICONERROR);
    return;
  }
  // Posted, not called, so this function goes on to the contract box; that box's message loop can
  // deliver the refresh while it is open.
  PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  tagAns_Fun1010 answer{};
  m_road.Read(connectId, accountIndex, tradectrl::kOtherOrder, 0, &head, sizeof answer, &answer, 1, number);
  char text[sizeof answer.szContract + 32];
  std::snprintf(text, sizeof text, kContractFormat, win::FieldText(answer.szContract).c_str());
  CZylResource::ZylMessageBox(this, text, kHintCaption, MB_OK | MB_ICONINFORMATION);
  m_form.OnRequeBSData();
  m_form.GetBSPrice();
}

// Both ways lead to the panel of type 53. The Escape key selects the group in the session's tree,
// with the type left in m_nNextWndType beforehand; the escape accelerator shows the panel
// directly.
void CZylWndVip_OtherBS::Back(bool selectInTree) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  session->m_nNextWndType = kOtherOrderPanelWndType;
  if (selectInTree) {
    SelectFunction(*session, kOtherOrderTreeGroup);
  } else if (CKestro_FunView* view = GetFunView()) {
    ShowNextWnd(*view, *session, kOtherOrderPanelWndType);
  }
}

bool CZylWndVip_OtherBS::EnterCode(const MSG& msg) {
  const bool lof = m_nMode == kLofSubscription || m_nMode == kLofRedemption;
  if (!lof || msg.hwnd != m_form.m_editCode.GetSafeHwnd()) return false;
  // Five characters or fewer are left to the form's own Enter handling; a six-character code goes
  // on.
  if (ItemText(&m_form.m_editCode).size() <= kCodeEnterLength) return false;
  m_form.UpdateData(TRUE);
  m_form.RequestStockKiv();
  m_form.SetFocusItem(CZylWnd_CreateBS::kItemQuantity);
  return true;
}

BOOL CZylWndVip_OtherBS::OrderForm::PreTranslateMessage(MSG* pMsg) {
  auto* host = dynamic_cast<CZylWndVip_OtherBS*>(GetParent());
  if (host && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && host->EnterCode(*pMsg)) return TRUE;
  return CZylWnd_CreateBS::PreTranslateMessage(pMsg);
}

BOOL CZylWndVip_OtherBS::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    Back(true);
    return TRUE;
  }
  return CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

void CZylWndVip_OtherBS::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  LayOut();
}

// Position messages can come before OnCreate has made the form, hence the first test. With the
// client at 0,0 the form covers x 0 to 270 and the board starts at 280,55. ResetCtrlPos runs once
// the form has its new size.
void CZylWndVip_OtherBS::LayOut() {
  if (!m_form.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_form.MoveWindow(CRect(client.left, client.top, client.left + kOtherOrderFormWidth, client.bottom));
  m_form.ResetCtrlPos();
  m_board.MoveWindow(CRect(CPoint(client.left + kOtherOrderBoardLeft, client.top + kOtherOrderBoardTop),
                           CSize(kBoardWidth, kBoardHeight)));
}

void CZylWndVip_OtherBS::OnSetFocus(CWnd*) {
  if (m_form.GetSafeHwnd()) m_form.SetFocusItem(m_form.GetFocusItem());
}

void CZylWndVip_OtherBS::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
}
