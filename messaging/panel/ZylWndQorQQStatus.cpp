/*
 * Shows an icon in a small window, passes mouse clicks on it to the main panel, and writes link
 * notices into the session's contact table. While it exists the window is registered with
 * CZylNetFrameProcessor. A link message carries a heap address in wParam, which its handler owns
 * from the first line. Contact rows are changed under the display lock.
 */
#include "panel/ZylWndQorQQStatus.h"

#include <memory>
#include <string>

#include "core/ModuleAttachment.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/imagelist.h"
#include "win/textfield.h"

namespace {

constexpr COLORREF kStatusBitmapMask = RGB(0xC0, 0xC0, 0xC0);
constexpr UINT kImageListFlags = ILC_MASK | ILC_COLOR8;
constexpr UINT WM_LBUTTONDBLCLK_ = 0x0203;
constexpr UINT WM_RBUTTONDOWN_ = 0x0204;

HICON LoadStatusIcon() {
  CBitmap bitmap;
  if (!bitmap.Attach(::LoadBitmapA(murmelo::ModuleInstance(), MAKEINTRESOURCEA(murmelo::kBitmapStatusIcon))))
    return nullptr;
  CImageList list;
  constexpr int size = CZylWndQorQQStatus::kIconSize;
  if (!list.Create(size, size, kImageListFlags, 4, 0) || list.Add(&bitmap, kStatusBitmapMask) < 0) return nullptr;
  // The extracted icon is a handle of its own that outlives the local image list, so the
  // destructor has to destroy it.
  return list.ExtractIcon(0);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndQorQQStatus, CWnd)

BEGIN_MESSAGE_MAP(CZylWndQorQQStatus, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_LBUTTONDBLCLK_, &CZylWndQorQQStatus::OnLButtonDblClk)
ON_MESSAGE(WM_RBUTTONDOWN_, &CZylWndQorQQStatus::OnRButtonDown)
ON_MESSAGE(CZylWndQorQQStatus::kMsgLinkUp, &CZylWndQorQQStatus::OnLinkUp)
ON_MESSAGE(CZylWndQorQQStatus::kMsgLinkDown, &CZylWndQorQQStatus::OnLinkDown)
END_MESSAGE_MAP()

CZylWndQorQQStatus::CZylWndQorQQStatus() : m_hIcon(LoadStatusIcon()), m_hOwnIcon(m_hIcon) {}

CZylWndQorQQStatus::~CZylWndQorQQStatus() {
  // Destroyed here, while this class still hears WM_DESTROY.
  DestroyWindow();
  // m_hIcon may by now be an icon given to SetIcon, so only the handle kept from construction is
  // destroyed.
  if (m_hOwnIcon) ::DestroyIcon(m_hOwnIcon);
}

int CZylWndQorQQStatus::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Registered only after the base class accepted the creation, so a failed one leaves no monitor
  // handle behind.
  CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(m_hWnd);
  return 0;
}

void CZylWndQorQQStatus::OnDestroy() {
  // Another window may have registered since, and its registration must stay.
  if (CZylNetFrameProcessor::GetNetProcessorMonitorWnd_UPDP2P() == m_hWnd)
    CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(nullptr);
  // Draining comes after the withdrawal; the other way round, a new address could be queued behind
  // the drain and leak.
  DropPendingLinkMessages();
  CWnd::OnDestroy();
}

void CZylWndQorQQStatus::DropPendingLinkMessages() {
  MSG message{};
  // The filter is a range from 4000 to 4001, so it relies on the two link messages having adjacent
  // numbers.
  while (::PeekMessageA(&message, m_hWnd, kMsgLinkUp, kMsgLinkDown, PM_REMOVE))
    delete[] reinterpret_cast<char*>(message.wParam);
}

void CZylWndQorQQStatus::SetIcon(HICON icon) { m_hIcon = icon; }

void CZylWndQorQQStatus::OnPaint() {
  CPaintDC dc(this);
  const RECT& client = dc.m_ps.rcPaint;
  ::FillRect(dc.GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
  if (m_hIcon)
    ::DrawIconEx(dc.GetSafeHdc(), client.left + kIconOffset, client.top + kIconOffset, m_hIcon, kIconSize, kIconSize,
                 0, nullptr, DI_NORMAL);
}

LRESULT CZylWndQorQQStatus::ForwardClick(WPARAM wParam) {
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource())
    if (CKivCtrlView* panel = resource->GetQQDisplay(1)) panel->SendMessage(kMsgStatusClick, wParam, 0);
  return Default();
}

LRESULT CZylWndQorQQStatus::OnLButtonDblClk(WPARAM, LPARAM) { return ForwardClick(kClickRestore); }

LRESULT CZylWndQorQQStatus::OnRButtonDown(WPARAM wParam, LPARAM) { return ForwardClick(wParam); }

// One row is found by address, then its user id fills the index's hit list, which leads to the
// user's other rows. The lock spans the whole search because the hit list is shared session state.
bool CZylWndQorQQStatus::SetDirectLink(LPCSTR netAddress, int linked) {
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  if (!session) return false;
  FRIEND_INFO* row = session->FindUserByAddress(netAddress);
  if (!row) return false;
  row->nDirectLink = linked;
  session->FindUserIndex(win::FieldText(row->szUserID).c_str(), 1);
  for (int hit : session->m_userIndex.Hits()) session->GetUser(hit)->nDirectLink = linked;
  return true;
}

LRESULT CZylWndQorQQStatus::OnLinkUp(WPARAM wParam, LPARAM) {
  const std::unique_ptr<char[]> address(reinterpret_cast<char*>(wParam));
  if (address) SetDirectLink(address.get(), 1);
  return 1;
}

LRESULT CZylWndQorQQStatus::OnLinkDown(WPARAM wParam, LPARAM) {
  const std::unique_ptr<char[]> address(reinterpret_cast<char*>(wParam));
  // When no contact row has the address, no command is sent.
  if (!address || !SetDirectLink(address.get(), 0)) return 1;
  // SetDirectLink has left its lock by now, so the session is asked for again and may be gone.
  // UnlockQQDisplay is due only when one was answered.
  if (CKivNetSession* session = LockQQDisplay()) {
    session->sendqqcmd(address.get(), kCmdLinkDown, 0);
    UnlockQQDisplay();
  }
  return 1;
}
