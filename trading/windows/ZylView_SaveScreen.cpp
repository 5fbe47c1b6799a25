#include "windows/ZylView_SaveScreen.h"

#include <cstring>
#include <string>

#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/ZylView_Archives.h"

using namespace kestro;

namespace {

constexpr int kPasswordWidth = 160;
constexpr int kPasswordHeight = 22;
constexpr int kPasswordMost = 23;  // the account password field less its NUL

// Compares all bytes whatever matches first, so the time taken tells nothing of the password.
bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylView_SaveScreen, CZylView)

BEGIN_MESSAGE_MAP(CZylView_SaveScreen, CZylView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylView_SaveScreen::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_password.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL,
                         RECT{0, 0, kPasswordWidth, kPasswordHeight}, this, kLockPasswordId))
    return -1;
  m_password.LimitText(kPasswordMost);
  return 0;
}

void CZylView_SaveScreen::LayoutZylView(const CRect& rect) {
  const CPoint centre = rect.CenterPoint();
  m_password.MoveWindow(centre.x - kPasswordWidth / 2, centre.y - kPasswordHeight / 2, kPasswordWidth, kPasswordHeight);
}

BOOL CZylView_SaveScreen::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN || pMsg->hwnd != m_password.GetSafeHwnd())
    return CZylView::PreTranslateMessage(pMsg);
  char typed[kPasswordMost + 1] = {};
  m_password.GetWindowText(typed, sizeof typed);
  TryUnlock(typed);
  std::memset(typed, 0, sizeof typed);
  return TRUE;
}

void CZylView_SaveScreen::FocusPassword() {
  if (m_password.GetSafeHwnd()) m_password.SetFocus();
}

BOOL CZylView_SaveScreen::TryUnlock(LPCSTR password) {
  const bool unlocked = m_pSession && password && *password && IsAccountPassword(password);
  if (m_password.GetSafeHwnd()) m_password.SetWindowText("");
  if (!unlocked) return FALSE;
  Unlock();
  return TRUE;
}

bool CZylView_SaveScreen::IsAccountPassword(const char* password) const {
  m_pSession->m_csHolders.Lock();
  bool found = false;
  for (int i = 0; i < m_pSession->m_nHolderCount; ++i)
    found |= SameSecret(win::FieldText(m_pSession->m_pHolders[i].szPassword), password);
  m_pSession->m_csHolders.Unlock();
  return found;
}

void CZylView_SaveScreen::Unlock() {
  ShowWindow(SW_HIDE);
  CZylView_Archives* archives = ConnectionsView();
  if (g_pKestroFrame) {
    for (int i = 0; i < g_pKestroFrame->GetViewCount(); ++i) {
      CWnd* view = g_pKestroFrame->GetView(i);
      if (view == this) g_pKestroFrame->ShowView(view, FALSE);
      if (view && (view->IsKindOf(RUNTIME_CLASS(CKestro_FunView)) || view == archives))
        g_pKestroFrame->ShowView(view, TRUE);
    }
    if (g_pKestroFrame->GetSafeHwnd()) g_pKestroFrame->SetTimer(kFrameIdleTimer, 1000, nullptr);
  }
  if (archives) archives->SetButtonEnable(kCmdLock, TRUE);
  if (g_pKestroFrame) g_pKestroFrame->m_nIdleSeconds = 0;
  CKestro_TradeCtrl::Find().ScreenLock(m_pSession->GetConnectID(), false);
}
