#include "conversation/WndSendMsg.h"

namespace {

constexpr char kTypingText[] = "正在回复您的消息，已经写了";
constexpr char kTypingUnit[] = "个字";

}  // namespace

BEGIN_MESSAGE_MAP(CZylWndSendMsg, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CZylWndSendMsg::ShowTypingNotice(int count) {
  m_strTypingNotice.Format("%s%s%d%s", m_strPeerName.GetString(), kTypingText, count, kTypingUnit);
  if (GetSafeHwnd()) SetTimer(kTypingNoticeTimer, kTypingNoticeMs);
}

void CZylWndSendMsg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTypingNoticeTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kTypingNoticeTimer);
  m_strTypingNotice.Empty();
}
