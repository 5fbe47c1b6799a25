/*
 * Carries trading requests from the docked windows to the control and routes each announced answer
 * back. A send wraps the caller's record in a block, and the number the control writes into that
 * block later picks the matching answer on a read. OnTradeAnswer offers an announcement first to
 * the orders kept for closed windows, then checks it against the current session, and posts what
 * remains to the view's own window. The kept orders live in three members that change together:
 * the awaited requests, the kind of each by key, and the keys given up. Status changes are written
 * into the current session's record and announced by its address.
 */
#include "road/KestroFunView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ordwin/OrdwinRoad.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro {

std::string Lng(const char* text) { return LngText(text).GetString(); }

CString LngText(const char* text) { return GetLngText(kLngGroup, kLngId, text); }

namespace {

struct SendingTextEntry {
  int requestCode;
  const char* text;
};

constexpr SendingTextEntry kSendingTexts[] = {
    {1001, "正在营业部信息查询,请稍候..."},   {1002, "正在校验账号,请稍候..."},
    {1004, "正在获取信息,请稍候..."},         {1011, "正在撤单,请稍候..."},
    {1015, "正在请求可用金额,请稍候..."},     {1023, "正在进行持仓查询,请稍候..."},
    {1024, "正在进行委托查询,请稍候..."},     {1026, "正在进行成交查询,请稍候..."},
    {1027, "正在进行增量成交查询,请稍候..."}, {1030, "正在进行历史委托查询,请稍候..."},
    {1031, "正在进行历史成交查询,请稍候..."}, {1040, "正在进行银行信息查询,请稍候..."},
    {1041, "正在进行银行业务查询,请稍候..."}, {1042, "正在进行银证转账,请稍候..."},
    {1043, "正在进行银行余额查询,请稍候..."}, {1044, "正在进行转账查询,请稍候..."},
};
constexpr char kOtherRequestText[] = "正在进行[%d]请求,请稍候...";
constexpr char kLateAnswerText[] = "[%d]请求超时后才获应答,请查询确认结果";

// Takes bits 16 to 31, where both message parameters carry a value: an lParam of 0x03F20007 gives
// 0x03F2, request code 1010. Higher bits of a 64-bit parameter are masked off.
WORD HighWord(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }

}  // namespace

// Replaces the first occurrence only and never scans the inserted value again. A text without the
// placeholder, such as a translation that dropped it, comes back unchanged: "[%d]" with "1011"
// gives "[1011]".
std::string FillPlaceholder(std::string text, std::string_view placeholder, std::string_view value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

tagTradeSendReq MakeSendBlock(int connectId, short accountIndex, int requestCode, LPCSTR route, int dataFlag,
                              int dataSize, UINT replyMsg, HWND replyWnd) {
  tagTradeSendReq block{};
  block.nSize = sizeof block;
  block.nConnectID = connectId;
  block.nAccountIndex = accountIndex;
  block.nRequestCode = requestCode;
  block.nDataFlag = dataFlag;
  block.nDataSize = dataSize;
  // strnlen stops at the field's width, so a longer route is cut and one that fills the field has
  // no NUL. A shorter one stays padded with the zeros of the initialised block.
  if (route) std::memcpy(block.szRoute, route, strnlen(route, sizeof block.szRoute));
  block.nReplyMsg = static_cast<int>(replyMsg);
  // The block holds the window handle in 32 bits. Windows keeps the significant part of a window
  // handle within 32 bits, so nothing is lost in a 64-bit process.
  block.nReplyWnd = static_cast<int>(HandleToUlong(replyWnd));
  return block;
}

std::string LateAnswerText(int requestCode) {
  const CString format = GetLngText(kLngGroup, kLngId, kLateAnswerText);
  return FillPlaceholder(format.GetString(), "%d", std::to_string(requestCode));
}

CString SendingText(int requestCode) {
  // A code without an entry falls through to the numbered text: 1011 finds its own, while 1010
  // yields the general one with "[1010]" in it.
  for (const SendingTextEntry& entry : kSendingTexts)
    if (entry.requestCode == requestCode) return GetLngText(kLngGroup, kLngId, entry.text);
  const CString format = GetLngText(kLngGroup, kLngId, kOtherRequestText);
  return CString(FillPlaceholder(format.GetString(), "%d", std::to_string(requestCode)).c_str());
}

KeptAnswer ReadKeptOrder(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request) {
  tagTradeAnsHead head{};
  tagAns_Fun1010 record{};  // every kind of order (stock, margin) answers with its contract so
  // Reads at most one record of set 0. The count read goes into the decoding, because a success
  // code without a record is not an accepted order.
  const int read = ordwin::ReadAnswerOf(channel, request, 0, &head, sizeof record, &record, 1);
  const OrderAnswer answer = DecodeOrderAnswer(head, record, read);
  return {answer.accepted, answer.accepted ? Lng(kOrderPlacedText) + ":" + answer.contract : answer.message};
}

// The null covers lets every request code through in KeepOrders. The lambda captures nothing,
// which is what lets it convert to the plain function pointer.
const KeptKind kKeptOrder{nullptr, ReadKeptOrder, [](CZylWnd_TreeGroup& session, const ordwin::AwaitedRequest& request) {
                            MarkQueriesStale(session, request.accountIndex);
                          }};

}  // namespace kestro

using namespace kestro;

IMPLEMENT_DYNCREATE(CKestro_FunView, CZylView)

BEGIN_MESSAGE_MAP(CKestro_FunView, CZylView)
  ON_MESSAGE(tradectrl::kAnswerMessage, &CKestro_FunView::OnTradeAnswer)
  ON_MESSAGE(kMsgStatusText, &CKestro_FunView::OnStatusText)
  ON_MESSAGE(kMsgFunTreeNotify, &CKestro_FunView::OnFunTreeNotify)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_COMMAND(kCmdProperties, &CKestro_FunView::ShowOptions)
END_MESSAGE_MAP()

CKestro_FunView::CKestro_FunView() : m_pTradeCtrl(CKestro_TradeCtrl::Find()) { UuidCreate(&m_Identity); }
CKestro_FunView::~CKestro_FunView() = default;

int CKestro_FunView::SendRequest(HWND replyWnd, UINT replyMsg, int /*reserved*/, int connectId, short accountIndex,
                                 int requestCode, LPCSTR route, const void* request, int dataFlag, int dataSize,
                                 short* out) {
  if (!m_pTradeCtrl.IsPresent()) return 0;
  tagTradeSendReq block =
      MakeSendBlock(connectId, accountIndex, requestCode, route, dataFlag, dataSize, replyMsg, replyWnd);
  const int result = m_pTradeCtrl.Send(&block, request);
  // Copied whatever the result, so after a refused send the caller gets what the control left in
  // the zeroed field. Without a control, out is not written at all.
  if (out) *out = block.nOut;
  return result;
}

short CKestro_FunView::SendBlock(tagTradeSendReq& block, const void* record) {
  // The order of the conditions matters: nOut holds the request's number only after Send has run.
  // A failed send and a number that is not positive both come back as 0.
  return m_pTradeCtrl.IsPresent() && m_pTradeCtrl.Send(&block, record) && block.nOut > 0 ? block.nOut : 0;
}

int CKestro_FunView::ReadAnswer(int connectId, short accountIndex, int requestCode, int setNumber,
                                tagTradeAnsHead* head, int recordSize, void* destination, int most, short number) {
  tagTradeReadReq block =
      ordwin::MakeReadBlock(connectId, accountIndex, requestCode, setNumber, head, recordSize);
  block.nNumber = number;
  return ReadBlock(block, destination, most);
}

int CKestro_FunView::ReadBlock(tagTradeReadReq& block, void* destination, int most) {
  return m_pTradeCtrl.IsPresent() ? m_pTradeCtrl.Read(&block, destination, most) : 0;
}

bool CKestro_FunView::GiveUpRequest(int connectId, short number) {
  // Number 0 means "the latest answer" on a read and names no single request, so it is turned away
  // before the control is asked.
  return m_pTradeCtrl.IsPresent() && number > 0 && m_pTradeCtrl.GiveUp(connectId, number) == 1;
}

int CKestro_FunView::SetRequestStatus(int state, int requestCode, LPCSTR text) {
  if (!m_pCurSession) return 0;
  tagTradeStatus& status = m_pCurSession->m_Status;
  status.nState = state;
  if (text) {
    win::CopyToField(status.szText, text);
  } else if (state == kStatusSending) {
    win::CopyToField(status.szText, SendingText(requestCode).GetString());
  } else {
    win::CopyToField(status.szText, GetLngText(kLngGroup, kLngId, kBannerText).GetString());
  }
  // The message carries the address of the session's own record, not a copy. A handler sees the
  // record as it is when the message is taken from the queue, so two quick changes may both show
  // the later text.
  return PostProcessor(kProcessorStatusChanged, reinterpret_cast<LPARAM>(&status));
}

LRESULT CKestro_FunView::OnTradeAnswer(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 1;
  // Must come before the session checks: a kept order may belong to another session, or be
  // answered while none is current, and those checks would drop it.
  if (ShowKeptOrder(lParam)) return 1;  // of any session
  if (!m_pCurSession) return 1;
  const int connectId = HighWord(wParam);
  if (!m_pCurSession->HasConnectID(connectId)) return 1;
  const int requestCode = HighWord(static_cast<std::uintptr_t>(lParam));
  // Stands before the late-answer test, so a late holders answer refreshes the session's holders
  // too.
  if (requestCode == kHoldersQueryCode) m_pCurSession->RefreshHolders(connectId);
  if (tradectrl::IsLateAnnouncement(lParam)) {
    SetRequestStatus(kStatusFailed, requestCode, LateAnswerText(requestCode).c_str());
    return 1;
  }
  PostProcessor(kProcessorAnswer, lParam);
  return 1;
}

void CKestro_FunView::KeepOrders(std::vector<ordwin::AwaitedRequest> orders, int timeOutSeconds,
                                 const KeptKind& kind) {
  std::erase_if(orders, [&](const ordwin::AwaitedRequest& order) { return kind.covers && !kind.covers(order.requestCode); });
  if (orders.empty()) return;
  for (const ordwin::AwaitedRequest& order : orders) {
    m_keptOrders.Keep(order);
    // Only the address is stored, so the kind must outlive the kept orders; pass an object with
    // static storage such as kKeptOrder.
    m_keptKinds[order.Key()] = &kind;
  }
  // One time-out serves all kept orders: a later call's value also applies to those kept before.
  m_nKeptTimeOut = timeOutSeconds;
  if (GetSafeHwnd()) SetTimer(kKeptOrdersTimer, ordwin::kTimeOutCheckMs, nullptr);
}

void CKestro_FunView::CheckKeptOrders() {
  for (const ordwin::AwaitedRequest& order :
       m_keptOrders.GiveUpOverdue(*this, ordwin::NowSeconds(), m_nKeptTimeOut)) {
    SetRequestStatus(kStatusFailed, order.requestCode, Lng(ordwin::kTimedOutText).c_str());
    m_keptKinds.erase(order.Key());
    m_givenUpKept.push_back(order.Key());
    // One key goes in per pass, so dropping one is enough to hold the limit: the 65th pushes out
    // the oldest. A late answer to a dropped key is then handled like one of the current session's
    // requests.
    if (m_givenUpKept.size() > kMostGivenUpKept) m_givenUpKept.pop_front();
  }
  if (m_keptOrders.IsEmpty() && GetSafeHwnd()) KillTimer(kKeptOrdersTimer);
}

void CKestro_FunView::ForgetKeptOrders() {
  m_keptOrders.TakeAll();
  m_keptKinds.clear();
  m_givenUpKept.clear();
  if (GetSafeHwnd()) KillTimer(kKeptOrdersTimer);
}

void CKestro_FunView::OnTimer(UINT_PTR id) {
  if (id == kKeptOrdersTimer) CheckKeptOrders();
}

// True means the announcement is used up and OnTradeAnswer stops there; false leaves it to the
// current session's windows.
bool CKestro_FunView::ShowKeptOrder(LPARAM announcement) {
  if (tradectrl::IsLateAnnouncement(announcement)) {
    const auto givenUp = std::ranges::find(m_givenUpKept, ordwin::AnnouncedKey(announcement));
    if (givenUp == m_givenUpKept.end()) return false;
    // Removing the key makes the late answer count once.
    m_givenUpKept.erase(givenUp);
    const int requestCode = HighWord(static_cast<std::uintptr_t>(announcement));
    SetRequestStatus(kStatusFailed, requestCode, LateAnswerText(requestCode).c_str());
    return true;
  }
  const ordwin::AwaitedRequest order = m_keptOrders.Answered(announcement);
  if (!order) return false;
  // Takes the kind out of the map along with the order, so the two stay in step. The node keeps
  // the pointer until the end of the function.
  const auto kept = m_keptKinds.extract(order.Key());
  const KeptKind& kind = kept ? *kept.mapped() : kKeptOrder;
  const KeptAnswer answer = kind.read(*this, order);
  SetRequestStatus(kStatusDone, order.requestCode, answer.text.c_str());
  const int connectId = tradectrl::AnnouncedConnection(announcement);
  // The current session is preferred if it holds the connection; otherwise the others are
  // searched. The result may be null, in which case the order's fate is still shown but nothing is
  // marked stale.
  CZylWnd_TreeGroup* session = m_pCurSession && m_pCurSession->HasConnectID(connectId)
                                   ? m_pCurSession
                                   : SessionHoldingConnection(connectId);
  if (answer.accepted && session && kind.accepted) kind.accepted(*session, order);
  return true;
}

LRESULT CKestro_FunView::OnStatusText(WPARAM wParam, LPARAM lParam) {
  // The parameter is a bare pointer, so the sender must keep the text alive until this handler has
  // run.
  const auto* text = reinterpret_cast<LPCSTR>(wParam);
  if (!m_pCurSession || !text) return 1;
  tagTradeStatus& status = m_pCurSession->m_Status;
  status.nState = static_cast<int>(lParam);
  win::CopyToField(status.szText, text);
  PostProcessor(kProcessorStatusChanged, reinterpret_cast<LPARAM>(&status));
  return 1;
}

BOOL CKestro_FunView::PostProcessor(WPARAM code, LPARAM lParam) {
  const HWND window = GetSafeHwnd();
  // Posting returns before the code is handled, so whatever lParam points to must still exist when
  // the window gets to it.
  return window ? ::PostMessage(window, kMsgZylProcessor, code, lParam) : FALSE;
}
