/*
 * Fills the client area with one flat system color on each paint and gives three commands an empty
 * handler.
 */
#include "views/ZylNQBaseWnd.h"

namespace {

constexpr UINT kInertCommands[] = {42909, 42911, 42919};

}  // namespace

IMPLEMENT_DYNCREATE(CZylNQBaseWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylNQBaseWnd, CZylWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_COMMAND(kInertCommands[0], &CZylNQBaseWnd::OnInertCommand)
  ON_COMMAND(kInertCommands[1], &CZylNQBaseWnd::OnInertCommand)
  ON_COMMAND(kInertCommands[2], &CZylNQBaseWnd::OnInertCommand)
END_MESSAGE_MAP()

int CZylNQBaseWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  return CZylWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CZylNQBaseWnd::OnPaint() {
  // Constructing the paint DC validates the update region; without it Windows would keep sending
  // WM_PAINT.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}
