// What the data-layer tests share: a private drive root with the manual clock, files as bytes, and bytes
// spelled out by hand (little-endian integers, hex, fixed text fields), never through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "win/clock.h"
#include "win/path.h"
#include "win/sound.h"
#include "zyltest/ClientHomeRoot.h"

namespace sifterra_test {

// 2010-08-13 12:00:00 UTC: the same day in every time zone a test machine may use.
constexpr std::time_t kAugust13th2010 = 1281700800;
// The same day as the files keep dates (year * 10000 + month * 100 + day).
constexpr int kAugust13th2010Date = 20100813;

// The client home "C:\ZylQor" with its "zylconfig" folder, its "bin" the current folder.
class SifterraFilesTest : public zyltest::ClientHomeRootTest {
 protected:
  SifterraFilesTest() : zyltest::ClientHomeRootTest("sifterra") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zyltest::ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock(kAugust13th2010);
    std::filesystem::create_directories(root_ / "c" / "data");
    win::ClearSounds();
  }
  void TearDown() override {
    win::UseRealClock();
    win::ClearSounds();
    zyltest::ClientHomeRootTest::TearDown();
  }

  static std::string Bytes(const char* windowsPath) {
    std::ifstream in(win::MapPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Writes the file, making its folders first.
  static void WriteBytes(const char* windowsPath, std::string_view bytes) {
    const std::filesystem::path path = win::MapPathForCreate(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
  }
  static bool Exists(const char* windowsPath) { return std::filesystem::exists(win::MapPath(windowsPath)); }

  win::ManualClock* clock_ = nullptr;
};

inline std::string Le32(std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

inline std::string Le16(int value) { return Le32(value).substr(0, 2); }

inline std::string Hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// text followed by NUL bytes up to width.
inline std::string Field(std::string_view text, std::size_t width) {
  std::string field(text);
  field.resize(width, '\0');
  return field;
}

inline std::string Zeros(std::size_t width) { return std::string(width, '\0'); }

// Little-endian doubles and floats, spelled out.
inline const std::string kD0 = Zeros(8);
inline const std::string kD1 = Hex("000000000000f03f");
inline const std::string kD2 = Hex("0000000000000040");
inline const std::string kD3 = Hex("0000000000000840");
inline const std::string kD4 = Hex("0000000000001040");
inline const std::string kD8 = Hex("0000000000002040");
inline const std::string kD10 = Hex("0000000000002440");
inline const std::string kD12_5 = Hex("0000000000002940");
inline const std::string kD25 = Hex("0000000000003940");
inline const std::string kD50 = Hex("0000000000004940");
inline const std::string kD100 = Hex("0000000000005940");
inline const std::string kD200 = Hex("0000000000006940");
inline const std::string kF0 = Zeros(4);
inline const std::string kF1 = Hex("0000803f");
inline const std::string kF2 = Hex("00000040");
inline const std::string kF25 = Hex("0000c841");
inline const std::string kF50 = Hex("00004842");
inline const std::string kF100 = Hex("0000c842");

inline std::int32_t ReadLe32(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return static_cast<std::int32_t>(v);
}

// The header bytes of a title file: "ZylmarQOR标题文件" cut to 16 bytes, 16 zero bytes and the signature
// 510213, 690609283, 700123, 981116, then the fields from kind on.
inline std::string TitleHeaderBytes(int kind, int recordSize, int count, std::string_view firstKey,
                                    std::string_view lastKey, int nameCount, int nameCapacity, int nameEntrySize) {
  return Hex("5a796c6d6172514f52b1eacce2cec4bc") + Zeros(16) +
         Hex("05c90700"
             "83dc2929"
             "dbae0a00"
             "7cf80e00") +
         Le32(kind) + Le32(108) + Le32(recordSize) + Le32(count) + Field(firstKey, 16) + Field(lastKey, 16) +
         Le32(nameCount) + Le32(nameCapacity) + Le32(nameEntrySize);
}

}  // namespace sifterra_test
