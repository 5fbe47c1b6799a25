// The movie window (template 3006): a host window that plays a movie file in the platform's movie-player
// control (win/activex.h).  Nothing in the module sends its two messages; they are its interface for the host
// and other modules:
//
//   kMsgPlayMovie 0x3535  wParam the movie's path (LPCSTR; null or empty: nothing happens); the control is
//                         fitted to the window's client area, loads the movie in layer 0 and plays.  Returns 1.
//   kMsgStopMovie 0x3536  stops the movie.  Returns 1.
//
// Resizing the window leaves the control as it is: it is fitted again at the next kMsgPlayMovie.
//
// Threading: a window of the host's user-interface thread; every member is called on that thread.
#pragma once

#include <memory>

#include "win/wnd.h"
#include "zylfc/ZylWnd.h"

// The movie-player control as a child window (win::CreateControl with win::kMoviePlayerClassId).
class CBaseFlashWnd : public CWnd {
  DECLARE_DYNCREATE(CBaseFlashWnd)

 public:
  CBaseFlashWnd();
  ~CBaseFlashWnd() override;

  // Makes the control; FALSE when the platform has no movie player or the window can't be made.
  BOOL Create(LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The control's automation methods; false when the control refused the call.
  bool LoadMovie(int layer, LPCSTR path);
  bool Play();
  bool StopPlay();
};

class CZylQorFlashWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylQorFlashWnd)

 public:
  static constexpr UINT kMsgPlayMovie = 0x3535;
  static constexpr UINT kMsgStopMovie = 0x3536;
  static constexpr UINT kPlayerId = 2;
  static constexpr int kMovieLayer = 0;

  CZylQorFlashWnd();
  ~CZylQorFlashWnd() override;

  // The control; null before the window is made or when the control could not be made.
  CBaseFlashWnd* Player() const { return m_pPlayer.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnPlayMovie(WPARAM wParam, LPARAM lParam);
  LRESULT OnStopMovie(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CBaseFlashWnd> m_pPlayer;
};
