// Screen tiles as a peer sends them to the screen pane: whatever the bytes and rectangles, a tile is taken
// only when its bitmap lies within its length and fits the rectangles, and painting it stays in the canvas.
#include <cstdint>
#include <cstring>

#include "ticklon/ChatPanes.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::size_t kRectanglesSize = 2 * sizeof(RECT);

}  // namespace

ZYL_FUZZ_TARGET(screen_tile)(const std::uint8_t* data, std::size_t size) {
  if (size < kRectanglesSize) return 0;
  RECT tile;
  RECT capture;
  std::memcpy(&tile, data, sizeof tile);
  std::memcpy(&capture, data + sizeof tile, sizeof capture);
  const BYTE* bitmap = data + kRectanglesSize;
  const int length = static_cast<int>(size - kRectanglesSize);

  CZylNetShareWnd pane;
  const BOOL taken = pane.SetScreenTile(bitmap, length, tile, capture);
  pane.OnUpdateScreen();
  zyltest::FuzzRequire(pane.GetTileCount() == (taken ? 1 : 0), "a taken tile is painted, a dropped one is not");
  if (taken) {
    const CRect shown = pane.GetCaptureRect();
    zyltest::FuzzRequire(
        pane.GetScreenPicture().Width() == shown.Width() && pane.GetScreenPicture().Height() == shown.Height(),
        "the canvas is the capture rectangle");
  }
  return 0;
}
