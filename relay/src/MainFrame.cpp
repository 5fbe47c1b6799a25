/*
 * Takes packets arriving as WM_COPYDATA, copies each into a job and starts a worker on it, so the
 * sender is released before any service is called. A job can also arrive by message and then runs
 * on the window's own thread. Jobs point at the frame's transmitter, so the frame must outlive its
 * workers.
 */
#include "MainFrame.h"

#include <climits>
#include <cstring>

#include "RelayLog.h"
#include "net/Socket.h"

namespace {

constexpr UINT kChildViewId = 0xE900;

}  // namespace

BEGIN_MESSAGE_MAP(CChildView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

int CChildView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  SockStartup();
  return 0;
}

void CChildView::OnDestroy() {
  CWnd::OnDestroy();
  WSACleanup();
}

BEGIN_MESSAGE_MAP(CMainFrame, CWnd)
  ON_WM_CREATE()
  ON_WM_COPYDATA()
  ON_MESSAGE(WM_TRANSMIT_JOB, &CMainFrame::OnTransmitJob)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMainFrame::CMainFrame(RelaySettings settings)
    : m_transmitter(std::move(settings), [this] { ::SendMessageA(m_hFrame, WM_CLOSE, 0, 0); }) {}

// Waiting here, before the members are destroyed, keeps m_transmitter alive for running jobs.
CMainFrame::~CMainFrame() {
  m_transmitter.Close();
  m_workers.WaitForAll();
}

BOOL CMainFrame::LoadFrame() {
  if (!CreateEx(0, nullptr, kRelayWindowCaption, WS_OVERLAPPED, RECT{0, 0, 640, 480}, nullptr, 0)) return FALSE;
  // The constructor's callback sends WM_CLOSE to this handle.
  m_hFrame = m_hWnd;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Returning -1 makes window creation fail, and so LoadFrame.
  return m_wndView.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 640, 480}, this, kChildViewId) ? 0 : -1;
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  if (pCopyDataStruct == nullptr || pCopyDataStruct->lpData == nullptr || pCopyDataStruct->cbData == 0 ||
      pCopyDataStruct->cbData > static_cast<DWORD>(INT_MAX)) {
    return FALSE;
  }
  auto job = std::make_unique<TransmitJob>();
  job->hRequester = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
  job->nLength = static_cast<int>(pCopyDataStruct->cbData);
  job->pPacket = std::make_unique_for_overwrite<BYTE[]>(pCopyDataStruct->cbData);
  // The sender's data is valid only while this message is handled.
  std::memcpy(job->pPacket.get(), pCopyDataStruct->lpData, pCopyDataStruct->cbData);
  job->pProcessor = &m_transmitter;
  // Taken before the worker starts, so numbers follow arrival, not thread scheduling.
  job->nArrival = m_transmitter.TakeArrivalNumber();
  m_workers.Start(std::move(job));
  // The default answer, at once: the sender never waits for the service call.
  return FALSE;
}

LRESULT CMainFrame::OnTransmitJob(WPARAM wParam, LPARAM) {
  // Takes ownership of the job; whoever sent the message must not free it.
  TransmitThreadProc(std::unique_ptr<TransmitJob>(reinterpret_cast<TransmitJob*>(wParam)));
  return 1;
}

void CMainFrame::OnClose() {
  m_transmitter.Close();
  CWnd::OnClose();
}

void CMainFrame::OnDestroy() {
  CWnd::OnDestroy();
  // Ends the message loop that CFerrywellApp::Run waits in.
  PostQuitMessage(0);
}
