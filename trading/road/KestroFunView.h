// The function view: the view every trading window is docked in.  It carries the request road of the plug-in:
// windows hand their request records to SendRequest, the control announces each answer with
// tradectrl::kAnswerMessage, the view passes the announcement on as processor code kProcessorAnswer, and each
// window reads its answer sets back through ReadAnswer.  It also keeps the status line of the current session
// (SetRequestStatus), which the status strip shows.
//
// Processor codes travel to the view's window as kMsgZylProcessor with the code as wParam; the view hands them
// to the windows docked in it.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <string>
#include <string_view>

#include "core/KestroTradeCtrl.h"
#include "session/TradeRecords.h"
#include "zylfc/ZylView.h"

class CZylWnd_TreeGroup;

namespace kestro {

inline constexpr UINT kMsgZylProcessor = WM_USER + 1;
inline constexpr UINT kMsgStatusText = 0x4f02;  // wParam a text, lParam the state

// Processor codes of the road.
inline constexpr WPARAM kProcessorAnswer = 20993;         // lParam: the answer message's lParam
inline constexpr WPARAM kProcessorStatusChanged = 20994;  // lParam: the address of a tagTradeStatus

// Language texts of the plug-in: group and id of every user-visible text, the quoted text as default.
inline constexpr int kLngGroup = 4500;
inline constexpr int kLngId = 0;
inline constexpr char kBannerText[] = "股市有风险 入市需谨慎";
inline constexpr char kSendFailedText[] = "发送失败...";

// A send block of the request (tagTradeSendReq): route is cut to its 8 bytes, the out value zeroed.
tagTradeSendReq MakeSendBlock(int connectId, short accountIndex, int requestCode, LPCSTR route, int dataFlag,
                              int dataSize, UINT replyMsg, HWND replyWnd);

// text with its first placeholder ("%d", "%s") replaced by value.  Texts may come from a translation file, so
// they are never used as printf formats.
std::string FillPlaceholder(std::string text, std::string_view placeholder, std::string_view value);

// The status line's text while request code is being sent.
CString SendingText(int requestCode);

}  // namespace kestro

class CKestro_FunView : public CZylView {
  DECLARE_DYNCREATE(CKestro_FunView)

 public:
  CKestro_FunView();
  ~CKestro_FunView() override;

  // Wraps request in a send block and hands it to the control.  0 when the request was not taken (or there is
  // no control), else the control's answer.  route: the account's route text, at most its 8 bytes are sent.
  // out, when given, receives the block's out value after the call.
  int SendRequest(HWND replyWnd, UINT replyMsg, int reserved, int connectId, short accountIndex, int requestCode,
                  LPCSTR route, const void* request, int dataFlag, int dataSize, short* out);
  // Reads answer set setNumber of the request.  With a null destination the number of records of the set,
  // else the number copied (at most most).  head, when given, must be zeroed with its first int 96.
  int ReadAnswer(int connectId, short accountIndex, int requestCode, int setNumber, tagTradeAnsHead* head,
                 int recordSize, void* destination, int most);
  // Sets the current session's status and posts kProcessorStatusChanged; 0, with nothing posted, without a
  // current session.  A null text shows the banner, or for state 0 the request's sending text.
  int SetRequestStatus(int state, int requestCode, LPCSTR text);

  // Handlers of tradectrl::kAnswerMessage and kMsgStatusText; both answer 1.
  LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);

  // Posts a processor code to this view's window; FALSE when the view has no window.
  BOOL PostProcessor(WPARAM code, LPARAM lParam);

  CZylWnd_TreeGroup* m_pCurSession = nullptr;
  CKestro_TradeCtrl m_pTradeCtrl;  // found by name when the view is made
  tagTradeStatus m_Status{};

 protected:
  DECLARE_MESSAGE_MAP()
};
