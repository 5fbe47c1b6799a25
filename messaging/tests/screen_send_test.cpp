// Screen sending: the tile grid and the tiles a capture rectangle covers, tile packets both ways (and the
// malformed ones a peer may send), the previous frame that keeps unchanged tiles unsent, and the captured
// bitmap's layout on the platform's 32-bit screen.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "conversation/ScreenSend.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "win/gdi.h"
#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace murmelo::screen;

// Follows a screen tile from the grid to the receiver: BuildTileGrid cuts the screen,
// CoveredTileAreas picks the parts a capture touches, BuildTilePacket wraps one tile's bitmap and
// ReadTilePacket reads it back out of a head-command packet. The sender joins these steps and
// remembers the previous frame, so it is tested with a made-up screen whose tiles change or fail
// on request. The last test captures from the platform's own screen. Rectangles are compared field
// by field, as RECT has no equality operator.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<BYTE> Bitmap(std::size_t length, BYTE fill) { return std::vector<BYTE>(length, fill); }

std::vector<BYTE> RandomBytes(std::size_t length) {
  // The fixed seed gives the same bytes on each run, so whether packing can shorten them never
  // varies.
  std::mt19937 random(7);
  std::vector<BYTE> bytes(length);
  for (BYTE& byte : bytes) byte = static_cast<BYTE>(random());
  return bytes;
}

// The tile packet inside a head-command packet, as the session delivers it.
std::vector<BYTE> Delivered(const std::vector<BYTE>& tilePacket) {
  // ReadTilePacket expects the outer packet, so a packet fresh from BuildTilePacket has to pass
  // through here first.
  kivnet::HeadCmdHeader header;
  header.nCommand = kivnet::kCmdScreenFrame;
  return kivnet::EncodeHeadCmd(header, {reinterpret_cast<const char*>(tilePacket.data()), tilePacket.size()});
}

DWORD FieldAt(const std::vector<BYTE>& bytes, std::size_t offset) { return kivnet::ReadLE32(&bytes[offset]); }

// Low byte first, matching ReadLE32 in FieldAt. Four bytes from the offset on must exist, as
// neither helper checks the range.
void SetField(std::vector<BYTE>& bytes, std::size_t offset, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// ---- The grid ------------------------------------------------------------------------------------------------

TEST(ScreenGridTest, EveryPixelLiesInExactlyOneTileAndTheLastTilesReachTheEdges) {
  // Neither size divides by ten. At 1024 the tiles are 102 wide and the last runs from 918 to
  // 1024, which is 106; at 767 high they are 76 and the last one is 83.
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1005, 767}}) {
    SCOPED_TRACE(width);
    const TileGrid grid = BuildTileGrid(width, height);
    long long area = 0;
    // A gap would lower the sum and an overlap would raise it. The cast comes before the
    // multiplication so that the sum is kept in the wide type.
    for (const RECT& tile : grid) area += static_cast<long long>(tile.right - tile.left) * (tile.bottom - tile.top);
    EXPECT_EQ(area, static_cast<long long>(width) * height);
    EXPECT_TRUE(SameRect(grid[0], RECT{0, 0, width / 10, height / 10}));
    // The tiles are numbered row by row, so 99 is the bottom right one.
    EXPECT_TRUE(SameRect(grid[99], RECT{9 * (width / 10), 9 * (height / 10), width, height}));
  }
}

TEST(ScreenGridTest, ACaptureRectangleCoversTheTilesOfItsCorners) {
  const TileGrid grid = BuildTileGrid(1005, 767);  // tiles of 100 x 76, the last ones wider and taller
  // Right and bottom edges are exclusive: 100 to 200 by 76 to 152 is one tile, although the point
  // (200, 152) lies in the next.
  const struct {
    const char* name;
    RECT capture;
    std::vector<RECT> areas;
  } cases[] = {
      {"inside one tile", {110, 80, 190, 150}, {{110, 80, 190, 150}}},
      {"exactly one tile", {100, 76, 200, 152}, {{100, 76, 200, 152}}},
      {"across four tiles", {150, 100, 250, 160},
       {{150, 100, 200, 152}, {200, 100, 250, 152}, {150, 152, 200, 160}, {200, 152, 250, 160}}},
      {"at the right and bottom edges", {905, 690, 1005, 767}, {{905, 690, 1005, 767}}},
      {"past the screen's corner", {950, 700, 1100, 800}, {{950, 700, 1005, 767}}},
      {"before the screen's corner", {-20, -10, 40, 30}, {{0, 0, 40, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The areas come row by row and are cut to both the capture and the screen. A capture of 150
    // to 250 by 100 to 160 is split at x 200 and y 152 into four.
    const std::vector<RECT> areas = CoveredTileAreas(grid, c.capture);
    ASSERT_EQ(areas.size(), c.areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_TRUE(SameRect(areas[i], c.areas[i])) << i;
  }
}

// ---- Tile packets --------------------------------------------------------------------------------------------

TEST(ScreenPacketTest, TilesGoPackedOnlyWhenLargeAndShortenedAndReadBackWhole) {
  const RECT tile{100, 76, 200, 152};
  const RECT capture{50, 50, 450, 350};
  const struct {
    const char* name;
    std::vector<BYTE> bitmap;
    bool packed;
  } cases[] = {
      {"128 bytes go as they are", Bitmap(128, 0), false},
      {"a large even tile is packed", Bitmap(4000, 0x5A), true},
      {"noise that packing can't shorten goes as it is", RandomBytes(4000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> packet = BuildTilePacket(tile, capture, c.bitmap);
    EXPECT_EQ(FieldAt(packet, kHeadSizeOffset), kFrameHeadSize);
    EXPECT_EQ(FieldAt(packet, kBitmapLengthOffset), c.bitmap.size());
    // The sent length counts the bytes behind the frame head and leaves the head out.
    EXPECT_EQ(FieldAt(packet, kSentLengthOffset), packet.size() - kFrameHeadSize);
    // The two lengths differ exactly in the case where the bitmap went packed.
    EXPECT_EQ(FieldAt(packet, kSentLengthOffset) != c.bitmap.size(), c.packed);
    // A rectangle is left, top, right and bottom in four bytes each, so +8 is the tile's right
    // edge and +12 below is the capture's bottom.
    EXPECT_EQ(FieldAt(packet, kTileRectOffset + 8), 200u);
    EXPECT_EQ(FieldAt(packet, kCaptureRectOffset + 12), 350u);

    const auto received = ReadTilePacket(Delivered(packet));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->bitmap, c.bitmap);
    EXPECT_TRUE(SameRect(received->rcTile, tile));
    EXPECT_TRUE(SameRect(received->rcCapture, capture));
  }
}

TEST(ScreenPacketTest, AMalformedPacketIsDropped) {
  // 4000 equal bytes are sure to go packed, which the cases about expanding and damaged data rely
  // on.
  const std::vector<BYTE> packed = BuildTilePacket({0, 0, 10, 10}, {0, 0, 10, 10}, Bitmap(4000, 1));
  const std::vector<BYTE> good = Delivered(packed);
  // The tile packet starts behind the outer header, so its field offsets are counted from here.
  const std::size_t head = kivnet::kHeadCmdHeaderSize;
  // Works on a fresh copy each time, so a case differs from the good packet in this one field and
  // its refusal can be laid to that field.
  auto changed = [&](std::size_t offset, DWORD value) {
    std::vector<BYTE> packet = good;
    SetField(packet, offset, value);
    return packet;
  };
  std::vector<BYTE> damaged = good;
  // Flips one byte of the packed data and leaves the length fields right, so the data itself has
  // to give the damage away.
  damaged[head + kFrameHeadSize + 3] ^= 0xFF;
  // Sizes sit one off the limit where they can: an offset that leaves one byte less than a frame
  // head, or 4001 and 3999 for a bitmap of 4000. The huge offset guards against wrapping, since
  // 0xFFFFFFF0 + 44 in 32 bits is 28.
  const struct {
    const char* name;
    std::vector<BYTE> packet;
  } cases[] = {
      {"shorter than the offset field", {72, 0}},
      {"an offset past the packet", changed(0, static_cast<DWORD>(good.size() + 1))},
      {"no room for the frame head", changed(0, static_cast<DWORD>(good.size() - kFrameHeadSize + 1))},
      {"a huge offset", changed(0, 0xFFFFFFF0u)},
      {"a header size below 44", changed(head + kHeadSizeOffset, 40)},
      {"a header size past the packet", changed(head + kHeadSizeOffset, 0xFFFFFFFFu)},
      {"a sent length past the packet", changed(head + kSentLengthOffset, FieldAt(good, head + kSentLengthOffset) + 1)},
      {"no bitmap", changed(head + kBitmapLengthOffset, 0)},
      {"a bitmap above the largest capture", changed(head + kBitmapLengthOffset, kMaxTileBitmapLength + 1)},
      {"packed data that expands to fewer bytes", changed(head + kBitmapLengthOffset, 4001)},
      {"packed data that expands to more bytes", changed(head + kBitmapLengthOffset, 3999)},
      {"damaged packed data", damaged},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadTilePacket(c.packet).has_value()) << c.name;
  // The unchanged packet still reads, so the refusals above come from the changes and not from the
  // packet they were made of.
  EXPECT_TRUE(ReadTilePacket(good).has_value());
}

// ---- The sender ----------------------------------------------------------------------------------------------

// A screen whose tiles are their rectangles' bytes, with a change counter per tile and failures on demand.
class FakeScreen {
 public:
  std::optional<std::vector<BYTE>> Capture(const RECT& area, WORD depth) {
    ++captures;
    if (failing) return std::nullopt;
    std::vector<BYTE> bits(200, static_cast<BYTE>(depth));
    // The rectangle's bytes come first, so no two areas look alike even when nothing on the screen
    // has changed.
    std::memcpy(bits.data(), &area, sizeof area);
    // The counter sits directly behind the rectangle and applies to areas with the chosen left
    // edge. The bytes after it keep the depth, which lets the test read the depth from the last
    // byte.
    bits[sizeof area] = static_cast<BYTE>(area.left == changedLeft ? generation : 0);
    return bits;
  }

  int captures = 0;
  bool failing = false;
  // No area in these tests starts at -1, so at first nothing counts as changed.
  LONG changedLeft = -1;
  int generation = 0;
};

TEST(ScreenSenderTest, OnlyTilesThatChangedSinceTheLastFrameAreSent) {
  FakeScreen screen;
  // The screen is held by reference, so the test can alter it between frames. It is declared
  // before the sender and therefore outlives it.
  CScreenTileSender sender(
      [&](const CScreenDC&, const RECT& area, WORD depth) { return screen.Capture(area, depth); });
  sender.Start(1024, 768);
  sender.SetDepth(kDepth16Colours);

  const RECT insideOneTile{110, 80, 190, 150};
  const std::vector<std::vector<BYTE>> first = sender.ChangedTilePackets(insideOneTile);
  ASSERT_EQ(first.size(), 1u);
  const auto tile = ReadTilePacket(Delivered(first[0]));
  ASSERT_TRUE(tile.has_value());
  EXPECT_TRUE(SameRect(tile->rcTile, insideOneTile));
  EXPECT_EQ(tile->bitmap.back(), kDepth16Colours);
  EXPECT_TRUE(sender.ChangedTilePackets(insideOneTile).empty()) << "an unchanged frame";

  // With tiles of 102 by 76 this capture is split at x 204 and y 152. Its areas differ from the
  // first capture's, so all four are new.
  const RECT fourTiles{150, 100, 250, 160};
  EXPECT_EQ(sender.ChangedTilePackets(fourTiles).size(), 4u);
  // The third column starts at 2 * 102 = 204, the left edge of two of the four areas.
  screen.changedLeft = 204;  // the screen's third column of tiles
  screen.generation = 1;
  EXPECT_EQ(sender.ChangedTilePackets(fourTiles).size(), 2u) << "the two tiles of the right column changed";

  // Nothing on the screen changes from here on, so the tiles sent again below are due to the
  // sender having dropped its previous frame.
  screen.failing = true;
  EXPECT_TRUE(sender.ChangedTilePackets(fourTiles).empty());
  screen.failing = false;
  EXPECT_EQ(sender.ChangedTilePackets(fourTiles).size(), 4u) << "a frame that failed left no tiles behind";
  sender.Stop();
  EXPECT_EQ(sender.ChangedTilePackets(fourTiles).size(), 4u) << "a new send starts without tiles";
}

// ---- Capturing the screen ------------------------------------------------------------------------------------

TEST(ScreenCaptureTest, ATileIsAPackedBitmapOfTheChosenDepthAtMostTheDisplays) {
  const CScreenDC screen;
  // The sizes below assume the display can deliver each depth asked for, as a tile gets no more
  // depth than the display has.
  ASSERT_EQ(DisplayDepth(screen), kDepthHighColour) << "the platform's screen has 32 bits a pixel";
  const struct {
    WORD depth;
    std::size_t colours;
  } cases[] = {{kDepthMonochrome, 2}, {kDepth16Colours, 16}, {kDepth256Colours, 256}, {kDepthHighColour, 0}};
  // An odd width of five pixels makes the rows need padding at the low depths.
  const RECT area{10, 20, 15, 23};  // 5 x 3
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const auto bits = CaptureTile(screen, area, c.depth);
    ASSERT_TRUE(bits.has_value());
    // Rows are filled up to whole groups of 32 bits: five pixels of 8 bits are 40 bits, so (40 +
    // 31) / 32 = 2 groups, or 8 bytes.
    const std::size_t rowBytes = ((5 * c.depth + 31) / 32) * 4;
    // The header is followed by a colour table of four bytes an entry, then the three rows and the
    // spare bytes. The high colour depth has no table.
    ASSERT_EQ(bits->size(), kBitmapInfoHeaderSize + c.colours * 4 + rowBytes * 3 + kSpareBytes);
    const BYTE* header = bits->data();
    EXPECT_EQ(kivnet::ReadLE32(header), kBitmapInfoHeaderSize);
    EXPECT_EQ(kivnet::ReadLE32(header + 4), 5u);  // width
    EXPECT_EQ(kivnet::ReadLE32(header + 8), 3u);  // height: rows bottom-up
    // Planes and depth are 16-bit fields, put together here from their low and high bytes.
    EXPECT_EQ(header[12] | header[13] << 8, 1);   // planes
    EXPECT_EQ(header[14] | header[15] << 8, c.depth);
    EXPECT_EQ(kivnet::ReadLE32(header + 16), 0u);  // BI_RGB
  }
  EXPECT_FALSE(CaptureTile(screen, {30, 30, 30, 40}, kDepthHighColour).has_value()) << "an empty area";
  // The area from -5 to 5 keeps its part from 0 to 5, hence the width of 5 below.
  const auto clipped = CaptureTile(screen, {-5, -5, 5, 5}, kDepthHighColour);
  ASSERT_TRUE(clipped.has_value());
  EXPECT_EQ(kivnet::ReadLE32(clipped->data() + 4), 5u) << "a negative left counts as 0";
}

}  // namespace
