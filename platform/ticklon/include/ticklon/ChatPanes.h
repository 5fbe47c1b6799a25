// The outside panes of a conversation window, each a window of the window's mini dock (CZylWnd):
//
//  - CZylUserStaticWnd: the peer's face and a line of text; a click tells the window that set them.
//  - CZylNetShareWnd:   the peer's screen as it arrives tile by tile.  Each tile is a packed device-independent
//                       bitmap (a 40-byte BITMAPINFOHEADER, a colour table for depths up to 8, rows bottom-up
//                       padded to four bytes) with its place in the peer's capture rectangle; the pane keeps a
//                       canvas of the capture rectangle and paints every tile received so far at its place.
//  - CZylWndTelnet:     hosts the chart view of the host's window template "CZylSynchChartView" and passes
//                       chart commands (message 0xA6F, wParam the command text, lParam its value) between that
//                       view and the conversation window, both ways.
//
// Threads: the user-interface thread only, like the windows they are.
#pragma once

#include <optional>

#include "win/cstring.h"
#include "win/gdi_picture.h"
#include "win/types.h"
#include "zylfc/ZylWnd.h"

// The chart command between a chart view and the conversation window: wParam the command text (LPCSTR),
// lParam its value.
constexpr UINT WM_ZYL_SYNCH_CHART_COMMAND = 0xA6F;
// The name of the host's window template whose view the commentary pane hosts.
inline constexpr char kSynchChartViewTemplate[] = "CZylSynchChartView";

class CZylUserStaticWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylUserStaticWnd)

 public:
  // Shows icon (kept, not owned: the caller destroys it after the pane is gone) and text (GBK); a left click
  // on the pane then sends clickMsg (wParam and lParam 0) to target.  A clickMsg of 0 or a null target: a
  // click sends nothing.
  void SetWndText(HWND target, HICON icon, LPCSTR text, UINT clickMsg);
  const CString& GetText() const { return m_strText; }
  HICON GetIcon() const { return m_hIcon; }

 protected:
  void OnDraw(CDC* pDC) override;
  void OnLButtonUp(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  HWND m_hTarget = nullptr;
  HICON m_hIcon = nullptr;
  CString m_strText;
  UINT m_nClickMsg = 0;
};

class CZylNetShareWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylNetShareWnd)

 public:
  // Takes the tile last received: bitmap (length bytes, a packed DIB as above), its rectangle on the peer's
  // screen and the capture rectangle it belongs to.  The bytes are checked before they are kept: the header,
  // the colour table and every row must lie within length, the depth be 1, 4, 8 or 16 bits, the size match
  // the tile and the tile lie in the capture rectangle.  A bad tile is dropped (FALSE) and the pane stays as it
  // was.  A tile of another capture rectangle starts a new canvas.
  BOOL SetScreenTile(const BYTE* bitmap, int length, const RECT& tile, const RECT& capture);
  // Paints the tile taken last into the canvas and repaints the pane.
  void OnUpdateScreen();

  // The canvas: the capture rectangle with every tile painted so far (black where none came yet); an empty
  // picture before the first tile.
  const win::Picture& GetScreenPicture() const { return m_canvas; }
  const CRect& GetCaptureRect() const { return m_rcCapture; }
  // How many tiles were painted into the canvas, and how many were dropped as malformed.
  int GetTileCount() const { return m_nTiles; }
  int GetDroppedTileCount() const { return m_nDropped; }

 protected:
  void OnDraw(CDC* pDC) override;

  DECLARE_MESSAGE_MAP()

 private:
  struct PendingTile {
    win::Picture picture;
    CRect rect;
  };

  void StartCanvas(const CRect& capture);

  win::Picture m_canvas;
  CRect m_rcCapture;
  std::optional<PendingTile> m_pending;  // taken by SetScreenTile, painted by OnUpdateScreen
  int m_nTiles = 0;
  int m_nDropped = 0;
};

class CZylWndTelnet : public CZylWnd {
  DECLARE_DYNCREATE(CZylWndTelnet)

 public:
  // The view class of the host's window template "CZylSynchChartView", or null when the host knows no such
  // template (the conversation window then makes no commentary pane).  Pass it to Create as the view class.
  static CRuntimeClass* GetChartViewClass();

  // The chart view the pane hosts, or null when the pane was made without one.
  CWnd* GetChartView() const { return GetZylWndView(); }
  // A chart command from the peer: sent to the chart view as 0xA6F.  The answer of the view, 0 without one.
  LRESULT SendChartCommand(LPCSTR command, LPARAM value);

 protected:
  // 0xA6F from the chart view: sent on to the view whose mini dock holds this pane; its answer, 0 without one.
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
