/*
 * Hosts a movie-player control in a window and drives it through two messages. Creating the window
 * also tries to create the player, and both handlers use that player only if it exists. Loading,
 * playing and stopping are calls invoked on the control's window handle, so the control has to be
 * made first.
 */
#include "flash/ZylQorFlashWnd.h"

#include <string>

#include "core/ModuleResources.h"
#include "win/activex.h"

IMPLEMENT_DYNCREATE(CBaseFlashWnd, CWnd)
IMPLEMENT_DYNCREATE(CZylQorFlashWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylQorFlashWnd, CZylWnd)
  ON_WM_CREATE()
  ON_MESSAGE(CZylQorFlashWnd::kMsgPlayMovie, &CZylQorFlashWnd::OnPlayMovie)
  ON_MESSAGE(CZylQorFlashWnd::kMsgStopMovie, &CZylQorFlashWnd::OnStopMovie)
END_MESSAGE_MAP()

CBaseFlashWnd::CBaseFlashWnd() = default;
CBaseFlashWnd::~CBaseFlashWnd() = default;

BOOL CBaseFlashWnd::Create(LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return win::CreateControl(*this, win::kMoviePlayerClassId, name, style, rect, parent, id);
}

bool CBaseFlashWnd::LoadMovie(int layer, LPCSTR path) {
  // The path must not be null, because a std::string is built from it; OnPlayMovie checks this
  // before calling.
  return win::InvokeControl(GetSafeHwnd(), win::kMoviePlayerLoadMovie, {layer, std::string(path)});
}

bool CBaseFlashWnd::Play() { return win::InvokeControl(GetSafeHwnd(), win::kMoviePlayerPlay); }

bool CBaseFlashWnd::StopPlay() { return win::InvokeControl(GetSafeHwnd(), win::kMoviePlayerStopPlay); }

CZylQorFlashWnd::CZylQorFlashWnd() = default;
CZylQorFlashWnd::~CZylQorFlashWnd() = default;

int CZylQorFlashWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  const tickerra::ModuleResourceScope resources;
  CRect client;
  GetClientRect(&client);
  // Held locally until Create succeeds, so m_pPlayer is set only for a control that was made;
  // otherwise the object is destroyed on return.
  auto player = std::make_unique<CBaseFlashWnd>();
  // Without a player the window still stands; its two messages then do nothing.
  if (player->Create(nullptr, WS_CHILD | WS_VISIBLE, client, this, kPlayerId)) m_pPlayer = std::move(player);
  return 0;
}

LRESULT CZylQorFlashWnd::OnPlayMovie(WPARAM wParam, LPARAM) {
  const auto* path = reinterpret_cast<LPCSTR>(wParam);
  if (!path || !m_pPlayer) return 1;
  const CString movie(path);
  if (movie.IsEmpty()) return 1;
  CRect client;
  GetClientRect(&client);
  m_pPlayer->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
  // Play follows only a successful load. The result is 1 either way, so the sender can't tell a
  // refused movie from a playing one.
  if (m_pPlayer->LoadMovie(kMovieLayer, movie)) m_pPlayer->Play();
  return 1;
}

LRESULT CZylQorFlashWnd::OnStopMovie(WPARAM, LPARAM) {
  if (m_pPlayer) m_pPlayer->StopPlay();
  return 1;
}
