#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using Channel = CZylDataChannelCtrl;

constexpr char kGuard = 'G';
constexpr int kGuardBytes = 16;

int Length(const std::string& bytes) { return static_cast<int>(bytes.size()); }

// The packed form of bytes, with room for zlib's few bytes of overhead.
std::string Packed(const std::string& bytes) {
  std::string packed(bytes.size() + 64, '\0');
  const int length = Channel::CompressData(bytes.data(), Length(bytes), packed.data(), Length(packed));
  EXPECT_GT(length, 0);
  packed.resize(static_cast<std::size_t>(std::max(length, 0)));
  return packed;
}

// Bytes a packer can't make shorter.
std::string NoiseBytes(std::size_t count) {
  std::mt19937 generator(20260101);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string RepeatedText(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// A destination of dstLength bytes followed by guard bytes, to see that nothing is written past it.
struct Destination {
  explicit Destination(int length) : bytes(static_cast<std::size_t>(std::max(length, 0)) + kGuardBytes, kGuard) {}
  char* data() { return bytes.data(); }
  std::string Written(int length) const { return bytes.substr(0, static_cast<std::size_t>(length)); }
  bool GuardIntact(int length) const {
    return std::all_of(bytes.begin() + std::max(length, 0), bytes.end(), [](char c) { return c == kGuard; });
  }
  std::string bytes;
};

TEST(PackedDataTest, PackedBytesExpandToThemselves) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"a short chat text", "你好，今天收盘后在三楼开会。"},
      {"a long page", RepeatedText("<p><font color=red>向你转交的此用户提出的问题</font></p>", 2000)},
      {"every byte value", RepeatedText(NoiseBytes(256), 40) + std::string("\0\xFF\x80", 3)},
      {"noise", NoiseBytes(5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Packed(c.bytes);
    Destination out(Length(c.bytes));
    EXPECT_EQ(Channel::DecompressData(packed.data(), Length(packed), out.data(), Length(c.bytes)), Length(c.bytes));
    EXPECT_EQ(out.Written(Length(c.bytes)), c.bytes);
    EXPECT_TRUE(out.GuardIntact(Length(c.bytes)));
  }
}

// A sender keeps the packed form only when it is shorter than the bytes: it packs into one byte less and
// sends the bytes as they are when that fails.
TEST(PackedDataTest, PackingIntoLessRoomThanItNeedsFails) {
  const struct {
    const char* name;
    std::string bytes;
    bool packs;
  } cases[] = {
      {"a repetitive picture", std::string(4096, '\x7F'), true},
      {"noise", NoiseBytes(4096), false},
      {"one byte", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int room = Length(c.bytes) - 1;
    Destination out(room);
    const int packed = Channel::CompressData(c.bytes.data(), Length(c.bytes), out.data(), room);
    if (c.packs)
      EXPECT_GT(packed, 0);
    else
      EXPECT_EQ(packed, -1);
    EXPECT_TRUE(out.GuardIntact(room));
  }
}

TEST(PackedDataTest, BadArgumentsFail) {
  const std::string text = "盘中提示";
  char out[64];
  EXPECT_EQ(Channel::CompressData(text.data(), -1, out, sizeof out), -1);
  EXPECT_EQ(Channel::CompressData(nullptr, 4, out, sizeof out), -1);
  EXPECT_EQ(Channel::CompressData(text.data(), Length(text), nullptr, 64), -1);
  EXPECT_EQ(Channel::CompressData(text.data(), Length(text), out, -1), -1);
  const std::string packed = Packed(text);
  EXPECT_EQ(Channel::DecompressData(nullptr, Length(packed), out, Length(text)), -1);
  EXPECT_EQ(Channel::DecompressData(packed.data(), Length(packed), nullptr, Length(text)), -1);
  EXPECT_EQ(Channel::DecompressData(packed.data(), Length(packed), out, -1), -1);
}

// What arrives from a peer is checked: a packed text that is not one whole stream of exactly the length
// named fails, leaves the destination cleared and writes nothing past it.
TEST(PackedDataTest, PackedTextsThatDoNotExpandToTheNamedLengthFail) {
  const std::string text = RepeatedText("有新的公告信息待审核！", 100);
  const std::string packed = Packed(text);
  std::string damaged = packed;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
  std::string damagedCheck = packed;
  damagedCheck.back() = static_cast<char>(damagedCheck.back() ^ 0x01);

  const struct {
    const char* name;
    std::string source;
    int named;
  } cases[] = {
      {"a length one short of the text", packed, Length(text) - 1},
      {"a length one past the text", packed, Length(text) + 1},
      {"a length of nothing", packed, 0},
      {"a damaged byte", damaged, Length(text)},
      {"a damaged check word", damagedCheck, Length(text)},
      {"the stream cut short", packed.substr(0, packed.size() - 1), Length(text)},
      {"bytes after the stream", packed + "x", Length(text)},
      {"two streams", packed + packed, Length(text)},
      {"the text as it is", text, Length(text)},
      {"nothing", "", Length(text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Destination out(c.named);
    EXPECT_EQ(Channel::DecompressData(c.source.data(), Length(c.source), out.data(), c.named), -1);
    EXPECT_EQ(out.Written(c.named), std::string(static_cast<std::size_t>(c.named), '\0'));
    EXPECT_TRUE(out.GuardIntact(c.named));
  }
}

}  // namespace
