/*
 * An answer reaches the handler in two steps, a copy posted by OnCopyData and taken from the queue
 * by OnRelayReply, so the sender of WM_COPYDATA doesn't wait while the answer is handled.
 */
#include "frame/MailReplyWindow.h"

#include "ticklon/RelayPacket.h"
#include "win/copydata.h"

BEGIN_MESSAGE_MAP(CMailReplyWindow, CWnd)
  ON_WM_COPYDATA()
  ON_WM_DESTROY()
  ON_MESSAGE(kMsgRelayAnswer, &CMailReplyWindow::OnRelayReply)
END_MESSAGE_MAP()

CMailReplyWindow::CMailReplyWindow(AnswerHandler handler) : m_handler(std::move(handler)) {}

CMailReplyWindow::~CMailReplyWindow() {
  if (GetSafeHwnd()) DestroyWindow();  // here, so that OnDestroy drops what is queued
}

bool CMailReplyWindow::Create(CWnd* parent) {
  return CreateEx(0, nullptr, "", WS_CHILD, RECT{}, parent, 0) != FALSE;
}

BOOL CMailReplyWindow::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct) {
  PostRelayAnswerCopy(*this, pCopyDataStruct);
  return TRUE;
}

LRESULT CMailReplyWindow::OnRelayReply(WPARAM wParam, LPARAM lParam) {
  if (const auto answer = TakeRelayAnswerCopy(wParam, lParam)) m_handler(*answer);
  return 1;
}

void CMailReplyWindow::OnDestroy() {
  // Done while the window still exists: messages left in its queue would never be handled, and
  // their copies never freed.
  DropQueuedRelayAnswers(*this);
  CWnd::OnDestroy();
}
