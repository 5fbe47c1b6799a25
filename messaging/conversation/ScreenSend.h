// Screen sending between two peers of a conversation: the sender's grid of tiles over the screen, the capture
// of one tile as a packed device-independent bitmap, the tile packet (SCREEN_FRAME_HEAD and its data) and
// its reading on the receiving side, and the tiles of the previous frame, so that an unchanged tile is not
// sent again.
//
// A tile packet, little-endian, offsets in bytes:
//    0  u32      header size, 44
//    4  u32      length of the data that follows (packed, or the bitmap's own when it goes as it is)
//    8  u32      bitmap length
//   12  4 x i32  tile rectangle in screen pixels (left, top, right, bottom)
//   28  4 x i32  capture rectangle in screen pixels
//   44  bytes    the data, packed with CompressData when the two lengths differ
// The bitmap is a BITMAPINFOHEADER (40 bytes: planes 1, the depth as bit count, BI_RGB, size and resolution
// fields 0), a colour table of 2^depth 4-byte entries for depths up to 8, the rows bottom-up each padded to
// 4 bytes, then 28 spare bytes.  The session hands the receiver the whole head-command packet, whose first
// u32 is the offset of the frame head.
//
// User-interface thread only: the capture reads the screen's device context.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace murmelo::screen {

constexpr int kGridRows = 10;
constexpr int kGridColumns = 10;
constexpr DWORD kFrameHeadSize = 44;
constexpr std::size_t kHeadSizeOffset = 0;
constexpr std::size_t kSentLengthOffset = 4;
constexpr std::size_t kBitmapLengthOffset = 8;
constexpr std::size_t kTileRectOffset = 12;
constexpr std::size_t kCaptureRectOffset = 28;
// Bitmaps up to this length go as they are.
constexpr std::size_t kLargestUnpackedTile = 128;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kSpareBytes = 28;
// The capture frame's largest area in pixels (800 x 600).
constexpr int kMaxCaptureArea = 480000;
// The longest bitmap a peer may announce: the largest area at 16 bits with the widest row padding (within
// 4 bytes a pixel), the largest colour table and the spare bytes.
constexpr std::size_t kMaxTileBitmapLength =
    kBitmapInfoHeaderSize + 256 * 4 + std::size_t{kMaxCaptureArea} * 4 + kSpareBytes;
// The colour depths offered; 16 stands for every deeper display.
constexpr WORD kDepthMonochrome = 1;
constexpr WORD kDepth16Colours = 4;
constexpr WORD kDepth256Colours = 8;
constexpr WORD kDepthHighColour = 16;

struct SCREEN_FRAME_HEAD {
  DWORD nHeadSize = kFrameHeadSize;
  DWORD nSentLength = 0;
  DWORD nBitmapLength = 0;
  RECT rcTile{};
  RECT rcCapture{};
};

// The bitmap last sent for one tile.
struct SCREEN_TILE {
  RECT rcTile{};
  std::vector<BYTE> bits;
};

// One tile as the receiver reads it.
struct ReceivedTile {
  std::vector<BYTE> bitmap;
  RECT rcTile{};
  RECT rcCapture{};
};

// Tiles of row r and column c at index r * kGridColumns + c.
using TileGrid = std::array<RECT, kGridRows * kGridColumns>;

// The grid over a screen of width x height pixels: tenths of each side, the last row and column reaching the
// screen's edge, so that every pixel lies in a tile.
TileGrid BuildTileGrid(int width, int height);
// The parts of the capture rectangle in each tile it covers, row by row: from the tile of its top-left pixel
// to the tile of its bottom-right pixel (a corner off the grid counts in the nearest row and column).
std::vector<RECT> CoveredTileAreas(const TileGrid& grid, const RECT& capture);

// The screen's device context for a scope.  The screen is painted once, when it is first read, so the tiles
// of one frame read through one of these show the same moment and cost one painting.
class CScreenDC {
 public:
  CScreenDC();
  ~CScreenDC();
  CScreenDC(const CScreenDC&) = delete;
  CScreenDC& operator=(const CScreenDC&) = delete;

  HDC Get() const { return m_hDC; }

 private:
  HDC m_hDC;
};

// The display's depth (planes x bits a pixel) as one of the depths offered.
WORD DisplayDepth(const CScreenDC& screen);
// The area of the screen as a bitmap of the given depth, or of the display's when that is lower (a negative
// left or top counts as 0); none when the area is empty or the bitmap can't be made.
std::optional<std::vector<BYTE>> CaptureTile(const CScreenDC& screen, const RECT& area, WORD depth);

// The packet of one tile: bitmaps above kLargestUnpackedTile bytes are packed when that makes them shorter.
std::vector<BYTE> BuildTilePacket(const RECT& tile, const RECT& capture, std::span<const BYTE> bitmap);
// A packet as the session delivers it, the first u32 the offset of the frame head.  None when the offset,
// the header size or a length leaves the packet, the bitmap is empty or longer than kMaxTileBitmapLength,
// or packed data does not expand to exactly the bitmap's length.
std::optional<ReceivedTile> ReadTilePacket(std::span<const BYTE> packet);

// The sender's side: the grid, the colour depth and the tiles of the previous frame.
class CScreenTileSender {
 public:
  using TileCapture =
      std::function<std::optional<std::vector<BYTE>>(const CScreenDC& screen, const RECT& area, WORD depth)>;

  explicit CScreenTileSender(TileCapture capture = CaptureTile) : m_capture(std::move(capture)) {}

  // A new send over a screen of that size: the grid is built and no tile counts as sent.
  void Start(int screenWidth, int screenHeight);
  // Forgets the tiles sent.
  void Stop() { m_previous.clear(); }
  void SetDepth(WORD depth) { m_nDepth = depth; }
  WORD GetDepth() const { return m_nDepth; }

  // The packets of the tiles of the capture rectangle whose bitmaps differ from the previous frame's tile of
  // the same rectangle; the tiles captured become the previous frame.  A tile that can't be captured is
  // skipped in this frame.
  std::vector<std::vector<BYTE>> ChangedTilePackets(const RECT& capture);

 private:
  bool WasSent(const SCREEN_TILE& tile) const;

  TileCapture m_capture;
  TileGrid m_grid{};
  WORD m_nDepth = kDepth256Colours;
  std::vector<SCREEN_TILE> m_previous;
};

}  // namespace murmelo::screen
