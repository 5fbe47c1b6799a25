// Screen frames from a peer as the conversation window reads them: the session's packet, whose first field is
// the offset of the frame head.  Whatever the offsets and lengths say, a frame is read only from inside the
// packet, and a bitmap comes out exactly as long as its header says and never longer than the largest capture.
#include "conversation/ScreenSend.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(screen_frame)(const std::uint8_t* data, std::size_t size) {
  const auto tile = murmelo::screen::ReadTilePacket({data, size});
  if (!tile) return 0;
  zyltest::FuzzRequire(!tile->bitmap.empty() && tile->bitmap.size() <= murmelo::screen::kMaxTileBitmapLength,
                       "a bitmap is never empty nor longer than the largest capture");
  return 0;
}
