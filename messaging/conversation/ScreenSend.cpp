/*
 * Cuts the screen into a ten by ten grid, captures the parts that a capture rectangle covers, and
 * turns the changed ones into packets that the receiving side turns back into bitmaps. Start has
 * to run before ChangedTilePackets, because an unbuilt grid holds only empty rectangles, which
 * intersect nothing. For each frame CoveredTileAreas clips the grid to the capture, the capture
 * function yields one bitmap per area, WasSent compares it with m_previous, and BuildTilePacket
 * packs what is left. ReadTilePacket mirrors BuildTilePacket, except that it expects an offset in
 * front which the builder does not write.
 */
#include "conversation/ScreenSend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ticklonnet/HeadCmdPacket.h"
#include "win/gdi.h"
#include "win/geometry.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace murmelo::screen {

namespace {

// The first u32 of the packet the session delivers: the offset of the frame head.
constexpr std::size_t kSessionOffsetFieldSize = 4;

// Goes byte by byte, so neither the machine's byte order nor the alignment of the target matters:
// 44 is written as 2C 00 00 00.
void WriteLE32(BYTE* bytes, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

using kivnet::ReadLE32;

// The cast from unsigned to signed brings negative coordinates back: -1 travels as FFFFFFFF and is
// read as -1.
RECT ReadRect(const BYTE* bytes) {
  return {static_cast<LONG>(ReadLE32(bytes)), static_cast<LONG>(ReadLE32(bytes + 4)),
          static_cast<LONG>(ReadLE32(bytes + 8)), static_cast<LONG>(ReadLE32(bytes + 12))};
}

void WriteRect(BYTE* bytes, const RECT& rect) {
  WriteLE32(bytes, static_cast<DWORD>(rect.left));
  WriteLE32(bytes + 4, static_cast<DWORD>(rect.top));
  WriteLE32(bytes + 8, static_cast<DWORD>(rect.right));
  WriteLE32(bytes + 12, static_cast<DWORD>(rect.bottom));
}

// The row (column) of the grid whose span holds the coordinate; the first before the grid, the last after it.
// edges holds the far edge of each row (column).
int SpanOf(LONG coordinate, std::span<const LONG> edges) {
  // Edges are exclusive: with edges 60, 120 and so on, coordinate 59 is in span 0 and 60 in span
  // 1. A negative coordinate already passes the first test.
  for (int i = 0; i < static_cast<int>(edges.size()); ++i)
    if (coordinate < edges[i]) return i;
  return static_cast<int>(edges.size()) - 1;
}

// The packed data of a bitmap when packing shortens it; none otherwise.
std::optional<std::vector<BYTE>> Packed(std::span<const BYTE> bitmap) {
  if (bitmap.size() <= kLargestUnpackedTile) return std::nullopt;
  // One byte less than the bitmap, so packed data that fits is shorter than its source.
  // ReadTilePacket depends on this, since it takes equal lengths to mean unpacked data.
  std::vector<BYTE> packed(bitmap.size() - 1);
  const int length = CZylDataChannelCtrl::CompressData(bitmap.data(), static_cast<int>(bitmap.size()), packed.data(),
                                                       static_cast<int>(packed.size()));
  if (length < 0) return std::nullopt;
  packed.resize(static_cast<std::size_t>(length));
  return packed;
}

}  // namespace

// ---- The grid ------------------------------------------------------------------------------------------------

TileGrid BuildTileGrid(int width, int height) {
  // The division drops the remainder, which the last row and column take up: a width of 1366 gives
  // columns of 136, and the last runs from 1224 to 1366, 142 pixels wide.
  const int rowHeight = height / kGridRows;
  const int columnWidth = width / kGridColumns;
  TileGrid grid{};
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      const bool lastRow = r == kGridRows - 1;
      const bool lastColumn = c == kGridColumns - 1;
      grid[r * kGridColumns + c] = {c * columnWidth, r * rowHeight, lastColumn ? width : (c + 1) * columnWidth,
                                    lastRow ? height : (r + 1) * rowHeight};
    }
  }
  return grid;
}

std::vector<RECT> CoveredTileAreas(const TileGrid& grid, const RECT& capture) {
  std::array<LONG, kGridRows> rowEdges{};
  std::array<LONG, kGridColumns> columnEdges{};
  for (int i = 0; i < kGridRows; ++i) rowEdges[i] = grid[i * kGridColumns].bottom;
  for (int i = 0; i < kGridColumns; ++i) columnEdges[i] = grid[i].right;
  const int firstRow = SpanOf(capture.top, rowEdges);
  // The bottom edge is exclusive, hence the - 1: with rows of 60, a capture ending at 120 stops in
  // row 1, not row 2. The max keeps the range from running backwards for an empty capture, such as
  // top and bottom both 60.
  const int lastRow = std::max(firstRow, SpanOf(capture.bottom - 1, rowEdges));
  const int firstColumn = SpanOf(capture.left, columnEdges);
  const int lastColumn = std::max(firstColumn, SpanOf(capture.right - 1, columnEdges));

  std::vector<RECT> areas;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      RECT area{};
      // The intersection is false for an empty result, so no empty area is listed. What is kept is
      // the clipped part, and that part, not the whole grid cell, is the tile rectangle sent.
      if (::IntersectRect(&area, &grid[r * kGridColumns + c], &capture)) areas.push_back(area);
    }
  }
  return areas;
}

// ---- Capture -------------------------------------------------------------------------------------------------

namespace {

// A copy of one area of the screen, given back in every case.
class ScreenCopy {
 public:
  // The screen context is borrowed and must outlive the copy; the memory context and the bitmap
  // are owned. If either can't be made, m_bCopied stays false and the destructor frees the one
  // that was.
  ScreenCopy(HDC screen, int left, int top, int width, int height)
      : m_screen(screen), m_memory(::CreateCompatibleDC(screen)),
        m_bitmap(::CreateCompatibleBitmap(screen, width, height)) {
    if (!m_memory || !m_bitmap) return;
    // The earlier object is selected back after the copy, because GetDIBits needs a bitmap that is
    // not selected into a context.
    const HGDIOBJ previous = ::SelectObject(m_memory, m_bitmap);
    m_bCopied = ::BitBlt(m_memory, 0, 0, width, height, m_screen, left, top, SRCCOPY) != FALSE;
    ::SelectObject(m_memory, previous);
  }
  ~ScreenCopy() {
    if (m_bitmap) ::DeleteObject(m_bitmap);
    if (m_memory) ::DeleteDC(m_memory);
  }
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;

  bool IsCopied() const { return m_bCopied; }
  // The copy's rows as a DIB of the header's depth, with the default palette selected while they are read.
  bool ReadBits(BITMAPINFO* info, BYTE* rows, UINT height) const {
    const HPALETTE previous =
        ::SelectPalette(m_screen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
    // Besides the rows, this fills in the colour table behind the header for depths up to 8.
    const int read = ::GetDIBits(m_screen, m_bitmap, 0, height, rows, info, DIB_RGB_COLORS);
    ::SelectPalette(m_screen, previous, FALSE);
    return read == static_cast<int>(height);
  }

 private:
  HDC m_screen;
  HDC m_memory;
  HBITMAP m_bitmap;
  bool m_bCopied = false;
};

}  // namespace

CScreenDC::CScreenDC() : m_hDC(::GetDC(nullptr)) {}

CScreenDC::~CScreenDC() { ::ReleaseDC(nullptr, m_hDC); }

WORD DisplayDepth(const CScreenDC& screen) {
  // The product is rounded up to the next depth offered: 2 bits become 4, and 24 or 32 become 16.
  const int bits = ::GetDeviceCaps(screen.Get(), PLANES) * ::GetDeviceCaps(screen.Get(), BITSPIXEL);
  if (bits <= kDepthMonochrome) return kDepthMonochrome;
  if (bits <= kDepth16Colours) return kDepth16Colours;
  if (bits <= kDepth256Colours) return kDepth256Colours;
  return kDepthHighColour;
}

std::optional<std::vector<BYTE>> CaptureTile(const CScreenDC& screen, const RECT& area, WORD depth) {
  const LONG left = std::max<LONG>(area.left, 0);
  const LONG top = std::max<LONG>(area.top, 0);
  // Measured from the clamped corner, so an area from -10 to 50 gives a width of 50, not 60.
  const int width = area.right - left;
  const int height = area.bottom - top;
  if (width <= 0 || height <= 0) return std::nullopt;
  const ScreenCopy copy(screen.Get(), left, top, width, height);
  if (!copy.IsCopied()) return std::nullopt;

  const WORD bitCount = std::min(depth, DisplayDepth(screen));
  const std::size_t colours = bitCount <= kDepth256Colours ? std::size_t{1} << bitCount : 0;
  // Rows are rounded up to whole 32-bit units: 137 pixels at 8 bits are 1096 bits, (1096 + 31) /
  // 32 is 35, so 140 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
  const std::size_t bitsOffset = kBitmapInfoHeaderSize + colours * sizeof(RGBQUAD);
  std::vector<BYTE> dib;
  try {
    dib.resize(bitsOffset + rowBytes * static_cast<std::size_t>(height) + kSpareBytes);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  BITMAPINFOHEADER header{};
  header.biSize = kBitmapInfoHeaderSize;
  header.biWidth = width;
  // A positive height asks for the rows bottom-up.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  std::memcpy(dib.data(), &header, sizeof header);
  if (!copy.ReadBits(reinterpret_cast<BITMAPINFO*>(dib.data()), dib.data() + bitsOffset, static_cast<UINT>(height)))
    return std::nullopt;
  return dib;
}

// ---- Tile packets --------------------------------------------------------------------------------------------

std::vector<BYTE> BuildTilePacket(const RECT& tile, const RECT& capture, std::span<const BYTE> bitmap) {
  const std::optional<std::vector<BYTE>> packed = Packed(bitmap);
  const std::span<const BYTE> data = packed ? std::span<const BYTE>(*packed) : bitmap;
  std::vector<BYTE> packet(kFrameHeadSize + data.size());
  WriteLE32(&packet[kHeadSizeOffset], kFrameHeadSize);
  WriteLE32(&packet[kSentLengthOffset], static_cast<DWORD>(data.size()));
  WriteLE32(&packet[kBitmapLengthOffset], static_cast<DWORD>(bitmap.size()));
  WriteRect(&packet[kTileRectOffset], tile);
  WriteRect(&packet[kCaptureRectOffset], capture);
  std::copy(data.begin(), data.end(), packet.begin() + kFrameHeadSize);
  return packet;
}

std::optional<ReceivedTile> ReadTilePacket(std::span<const BYTE> packet) {
  if (packet.size() < kSessionOffsetFieldSize) return std::nullopt;
  const std::size_t headOffset = ReadLE32(packet.data());
  // The offset is checked first, so the subtraction can't wrap below zero; the header and data
  // lengths are checked in the same way below.
  if (headOffset > packet.size() || packet.size() - headOffset < kFrameHeadSize) return std::nullopt;
  const std::span<const BYTE> frame = packet.subspan(headOffset);
  const std::size_t headSize = ReadLE32(&frame[kHeadSizeOffset]);
  const std::size_t sentLength = ReadLE32(&frame[kSentLengthOffset]);
  const std::size_t bitmapLength = ReadLE32(&frame[kBitmapLengthOffset]);
  if (headSize < kFrameHeadSize || headSize > frame.size() || sentLength > frame.size() - headSize) return std::nullopt;
  // Checked before the resize, so a header alone can't ask for more than 1,921,092 bytes.
  if (bitmapLength == 0 || bitmapLength > kMaxTileBitmapLength) return std::nullopt;
  const std::span<const BYTE> data = frame.subspan(headSize, sentLength);

  ReceivedTile tile;
  tile.rcTile = ReadRect(&frame[kTileRectOffset]);
  tile.rcCapture = ReadRect(&frame[kCaptureRectOffset]);
  if (sentLength == bitmapLength) {
    tile.bitmap.assign(data.begin(), data.end());
    return tile;
  }
  tile.bitmap.resize(bitmapLength);
  if (CZylDataChannelCtrl::DecompressData(data.data(), static_cast<int>(data.size()), tile.bitmap.data(),
                                          static_cast<int>(bitmapLength)) != static_cast<int>(bitmapLength))
    return std::nullopt;
  return tile;
}

// ---- The sender ----------------------------------------------------------------------------------------------

void CScreenTileSender::Start(int screenWidth, int screenHeight) {
  m_grid = BuildTileGrid(screenWidth, screenHeight);
  // Tiles left from an earlier send could match the new one and be held back from it.
  m_previous.clear();
}

// Rectangle and bits must both match. When the capture moves, the clipped tiles at its border get
// new rectangles and so count as unsent, even if their pixels did not change.
bool CScreenTileSender::WasSent(const SCREEN_TILE& tile) const {
  return std::any_of(m_previous.begin(), m_previous.end(), [&](const SCREEN_TILE& sent) {
    return ::EqualRect(&sent.rcTile, &tile.rcTile) && sent.bits == tile.bits;
  });
}

std::vector<std::vector<BYTE>> CScreenTileSender::ChangedTilePackets(const RECT& capture) {
  const CScreenDC screen;
  std::vector<std::vector<BYTE>> packets;
  std::vector<SCREEN_TILE> frame;
  for (const RECT& area : CoveredTileAreas(m_grid, capture)) {
    std::optional<std::vector<BYTE>> bits = m_capture(screen, area, m_nDepth);
    // A skipped tile does not enter the new frame either, so it is sent again as soon as it can be
    // captured.
    if (!bits) continue;
    SCREEN_TILE tile{area, std::move(*bits)};
    // The packet has to be built before the tile is moved into the frame, which empties its bits.
    if (!WasSent(tile)) packets.push_back(BuildTilePacket(tile.rcTile, capture, tile.bits));
    frame.push_back(std::move(tile));
  }
  // Replaces the old frame instead of adding to it: a tile that leaves the capture is forgotten
  // and goes out again when it returns.
  m_previous = std::move(frame);
  return packets;
}

}  // namespace murmelo::screen
