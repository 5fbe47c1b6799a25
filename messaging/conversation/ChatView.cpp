#include "conversation/ChatView.h"

#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"

namespace {

constexpr char kTitleOnline[] = "交谈中（在线）";
constexpr char kTitleOffline[] = "交谈中（离线）";
constexpr char kNoticeOnline[] = "已经上线了，转为即时交流状态";
constexpr char kNoticeOffline[] = "已经下线了，转为离线记录状态";

}  // namespace

// ---- Conversation window ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylChatView, CWnd)

BEGIN_MESSAGE_MAP(CZylChatView, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylChatView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;
  if (!m_viewPane.CreateEx(0, nullptr, "", kPaneStyle, RECT{}, this, kViewPaneId) ||
      !m_sendPane.CreateEx(0, nullptr, "", kPaneStyle, RECT{}, this, kSendPaneId))
    return -1;
  return 0;
}

void CZylChatView::SetChatUser(LPCSTR userId) {
  m_strChatUser = userId ? userId : "";
  CString name = m_strChatUser;
  bool online = false;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* row = lock.Session() ? lock.Session()->FindUser(m_strChatUser, 0) : nullptr;
    if (row) {
      name = row->strNickname;
      online = row->nStatus != kFriendOffline;
    }
  }
  m_sendPane.SetPeerName(name);
  ShowPresence(online);
}

void CZylChatView::AddMessage(const QQMsg& message, int received) { m_viewPane.AddMessage(message, received); }

void CZylChatView::OnPeerOnline() {
  ShowPresence(true);
  m_viewPane.AddNotice(kNoticeOnline);
}

void CZylChatView::OnPeerOffline() {
  ShowPresence(false);
  m_viewPane.AddNotice(kNoticeOffline);
}

void CZylChatView::ShowPresence(bool online) {
  m_bPeerOnline = online;
  if (GetSafeHwnd()) SetWindowText(online ? kTitleOnline : kTitleOffline);
}

void CZylChatView::OnScreenFrame(const BYTE* data, int length) {
  if (!data || length <= 0) return;
  m_lastScreenFrame.assign(data, data + length);
}

void CZylChatView::ForwardSynchChartCommand(WPARAM payload, LPARAM length) {
  const auto* data = reinterpret_cast<const BYTE*>(payload);
  if (!data || length <= 0) return;
  m_chartCommands.emplace_back(data, data + length);
}
