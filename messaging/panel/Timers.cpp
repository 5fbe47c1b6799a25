// The panel's timers: the status icon's blinking, the notice queue, the reconnection probe, the jobs after the
// outer-system login, the network's send list, and the two cycles over the contact table (telling contacts
// that the own user is online, asking contacts for their presence).
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::kLngPrompts;

namespace {

// The status icons the blinking shows in turn: online, offline, away.
constexpr int kBlinkFrames = 3;

// Module jobs once the outer-system login has settled, in this order (kMsgModuleJob's wParam).
constexpr WPARAM kJobsAfterLogin[] = {CKivCtrlView::kJobClearOpRight, CKivCtrlView::kJobFindViews,
                                      CKivCtrlView::kJobSendMyInfo};

// The head command that asks a contact for its presence, and its value.
constexpr int kCmdPresenceProbe = 265;
constexpr int kPresenceProbeValue = 1;

}  // namespace

void CKivCtrlView::OnTimer(UINT_PTR nIDEvent) {
  // Timers may still fire while the module is being released.
  if (!CZylQorQQResource::GetResource()) return;
  switch (nIDEvent) {
    case kTimerStatusBlink: ShowNextBlinkFrame(); break;
    case kTimerNotices: ShowNextNotice(); break;
    case kTimerReconnect: ProbeReconnect(); break;
    case kTimerAfterLogin:
      KillTimer(kTimerAfterLogin);
      for (WPARAM job : kJobsAfterLogin) PostMessage(kMsgModuleJob, job);
      break;
    case kTimerSendPackets: fetchSendPacketList(); break;
    case kTimerStatusNotices: StepOnlineNotices(); break;
    case kTimerPresenceProbe: StepPresenceProbe(); break;
    default: break;
  }
  CZylArchivesView::OnTimer(nIDEvent);
}

void CKivCtrlView::ShowNextBlinkFrame() {
  CZylWndQorQQStatus* statusWnd = CZylQorQQResource::GetResource()->m_pStatusWnd;
  const HICON icon = m_hStatusIcons[static_cast<std::size_t>(m_nBlinkFrame)];
  if (statusWnd && icon) statusWnd->SetIcon(icon);
  m_nBlinkFrame = (m_nBlinkFrame + 1) % kBlinkFrames;
}

void CKivCtrlView::ShowNextNotice() {
  if (m_lstNotices.empty()) return;
  const CString text = m_lstNotices.front();
  m_lstNotices.pop_front();
  if (!text.IsEmpty()) CZylDataChannelCtrl::ShowSystemMessageInfo(text);
}

void CKivCtrlView::ProbeReconnect() {
  if (m_myInfo.nStatus != kFriendOffline) return;
  const LONG link = CZylDataChannelCtrl::GetResourceData(
      kZylQorClientName, kQorClientLinkState, reinterpret_cast<WPARAM>(m_strRoute.GetString()), 0, nullptr, 0, nullptr);
  if (link < 1) return;
  if (ConnectMessaging(0)) {
    KillTimer(kTimerReconnect);
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, "Kiv提示：\n直通车重新连接成功!"));
  } else if (GetLastSendResult() != KivNetResult::ServerUnproved) {  // that failure told the user its own way
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, "Kiv提示：\n直通车重新连接失败!"));
  }
}

void CKivCtrlView::StepOnlineNotices() {
  CQQDisplayLock lock;
  const int count = m_contacts.GetCount();
  while (m_nStatusCursor < count && GetUser(m_nStatusCursor)->strNetAddress.IsEmpty()) ++m_nStatusCursor;
  if (m_nStatusCursor < count) {
    const FRIEND_INFO& row = *GetUser(m_nStatusCursor);
    const bool quiet = row.dwOptions & (kFriendOptionBlocked | kFriendOptionGreetByMessage);
    // A user listed in several groups has a row in each, all at one address: it hears once.
    FindUserIndex(row.szUserID, 1);
    bool toldBefore = false;
    for (int earlier : m_userIndex.Hits())
      toldBefore |= earlier < m_nStatusCursor && GetUser(earlier)->strNetAddress == row.strNetAddress;
    if (!quiet && !toldBefore)
      userOnline(row.strNetAddress, 1,
                 row.dwOptions & kFriendOptionSendGreeting ? row.strOnlineGreeting.GetString() : "");
    ++m_nStatusCursor;
  }
  if (m_nStatusCursor >= count) KillTimer(kTimerStatusNotices);
}

void CKivCtrlView::StepPresenceProbe() {
  CQQDisplayLock lock;
  const int count = m_contacts.GetCount();
  while (m_nProbeCursor < count && GetUser(m_nProbeCursor)->strNetAddress.IsEmpty()) ++m_nProbeCursor;
  if (m_nProbeCursor < count)
    sendqqcmd(GetUser(m_nProbeCursor)->strNetAddress, kCmdPresenceProbe, kPresenceProbeValue);
  else
    m_nProbeCursor = 0;
  // After a scan past the end the cursor moves on from row 0 as after a send, so the next round starts at
  // row 1 (row 0 is asked in the rounds that find nobody after it).
  ++m_nProbeCursor;
  if (m_nProbeCursor >= count) m_nProbeCursor = 0;
}
