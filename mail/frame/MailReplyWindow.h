// Where the relay's answers to one user's receive requests arrive: a hidden child window of the mail frame,
// named as the reply window of every request the frame sends for the user logged in.  The frame makes a new
// one at each login and destroys it at log-off, so an answer to a request of the last user, which the relay
// brings to the window that request named, finds no window and is dropped; answers already queued go with it.
//
// Messages: WM_COPYDATA (an answer, copied and posted to itself as kMsgRelayAnswer) and kMsgRelayAnswer
// (wParam the copy, freed here; lParam its length), whose answer goes to the handler given at creation.
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <functional>

#include "ticklon/TransmitPacket.h"
#include "win/wnd.h"

struct COPYDATASTRUCT;

class CMailReplyWindow : public CWnd {
 public:
  using AnswerHandler = std::function<void(const RelayAnswer&)>;

  explicit CMailReplyWindow(AnswerHandler handler);
  ~CMailReplyWindow() override;

  // Makes the hidden window under parent; false when it can't be made.
  bool Create(CWnd* parent);

 protected:
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnRelayReply(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  AnswerHandler m_handler;
};
