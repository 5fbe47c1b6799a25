// JPEG pictures: baseline, progressive and grey files decode to their colours (near enough, JPEG being lossy),
// damaged, unsupported or oversized data is refused with a reason, and picture files are read by content.
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "gdi_test_canvas.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zyltest/TempRoot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using namespace gdi_test::colours;

// Half the width is 8, the side of a JPEG block. With no chroma subsampling the colour edge at x =
// 8 therefore falls between two blocks, and each block holds a single flat colour that survives
// compression nearly unchanged.
constexpr int kJpegWidth = 16;
constexpr int kJpegHeight = 8;

enum class Kind { Baseline, Progressive, Grey, Cmyk };

// A 16 x 8 JPEG file: red on the left half and blue on the right (a grey file: dark and light grey), at high
// quality without chroma subsampling, so that every pixel keeps close to its colour.
Bytes EncodeJpeg(Kind kind) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so nothing here tests for
  // failure.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size, the library allocates the output with malloc and stores its
  // address and length in these two variables. The caller has to free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kJpegWidth;
  info.image_height = kJpegHeight;
  info.input_components = kind == Kind::Grey ? 1 : kind == Kind::Cmyk ? 4 : 3;
  info.in_color_space = kind == Kind::Grey ? JCS_GRAYSCALE : kind == Kind::Cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults are derived from in_color_space, so that must be set first. Quality and sampling
  // factors come after, because this call would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 98, TRUE);
  // A factor of 1 for each component stores colour at full resolution. The library's default for
  // RGB input halves the chroma in both directions, which would smear red and blue across the
  // middle.
  for (int component = 0; component < info.num_components; ++component)
    info.comp_info[component].h_samp_factor = info.comp_info[component].v_samp_factor = 1;
  // This replaces the single sequential scan with a script of several scans built from the
  // components chosen above, so it has to run after the defaults and before compression starts.
  if (kind == Kind::Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const int components = info.input_components;
  // The picture is the same on each line, so one row is built once and handed over repeatedly.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(kJpegWidth * components));
  for (int x = 0; x < kJpegWidth; ++x) {
    const bool left = x < kJpegWidth / 2;
    JSAMPLE* pixel = row.data() + x * components;
    if (kind == Kind::Grey) pixel[0] = left ? 50 : 200;
    if (kind == Kind::Cmyk) pixel[0] = pixel[1] = pixel[2] = pixel[3] = left ? 0 : 255;
    if (kind == Kind::Baseline || kind == Kind::Progressive) {
      pixel[0] = left ? 255 : 0;
      pixel[1] = 0;
      pixel[2] = left ? 0 : 255;
    }
  }
  // The library advances next_scanline as it accepts rows, and that is what ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&info, &rows, 1);
  }
  // Finishing flushes the last bytes and settles buffer and size, so the copy into the vector must
  // wait until here. Destroying the compressor does not release the output buffer, hence the
  // separate free.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

bool IsNear(COLORREF colour, COLORREF wanted) {
  // The channels arrive as int, so a difference such as 0 - 5 gives -5 and then 5 instead of
  // wrapping round as a byte would.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
  return near(GetRValue(colour), GetRValue(wanted)) && near(GetGValue(colour), GetGValue(wanted)) &&
         near(GetBValue(colour), GetBValue(wanted));
}

TEST(GdiJpegTest, DecodesBaselineProgressiveAndGreyFiles) {
  const struct {
    const char* name;
    Kind kind;
    COLORREF left;
    COLORREF right;
  } cases[] = {
      {"baseline", Kind::Baseline, kRed, kBlue},
      {"progressive", Kind::Progressive, kRed, kBlue},
      {"grey", Kind::Grey, RGB(50, 50, 50), RGB(200, 200, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes jpeg = EncodeJpeg(c.kind);
    EXPECT_TRUE(win::IsJpegData(jpeg));
    std::string error;
    const auto picture = win::DecodeJpeg(jpeg, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->Width(), kJpegWidth);
    ASSERT_EQ(picture->Height(), kJpegHeight);
    EXPECT_FALSE(picture->HasMask());
    for (int y = 0; y < kJpegHeight; ++y) {
      for (int x = 0; x < kJpegWidth; ++x) {
        const COLORREF wanted = x < kJpegWidth / 2 ? c.left : c.right;
        ASSERT_TRUE(IsNear(picture->Pixel(x, y), wanted)) << x << "," << y << ": " << std::hex << picture->Pixel(x, y);
      }
    }
  }
}

// Overwrites two bytes in place, so offset + 1 must lie inside the data.
void PutBigEndian16(Bytes& bytes, std::size_t offset, unsigned value) {
  bytes[offset] = static_cast<std::uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The offset of the first byte after the marker (0xFF, code), or 0.
std::size_t AfterMarker(const Bytes& jpeg, std::uint8_t code) {
  // Comparing pos + 1 with the size keeps empty data out of the loop without an unsigned
  // underflow. A match gives at least 2, which leaves 0 free to mean that nothing was found.
  for (std::size_t pos = 0; pos + 1 < jpeg.size(); ++pos)
    if (jpeg[pos] == 0xFF && jpeg[pos + 1] == code) return pos + 2;
  return 0;
}

TEST(GdiJpegTest, RefusesDamagedUnsupportedOrOversizedDataWithAReason) {
  constexpr std::uint8_t kStartOfFrame = 0xC0;
  constexpr std::uint8_t kStartOfScan = 0xDA;
  // A frame header: length (2 bytes), precision, height (2), width (2), ...
  const auto withSize = [](unsigned width, unsigned height) {
    // The inner lambda copies width and height, since it runs long after withSize has returned.
    // Counted from the byte after the marker, height starts at 3 and width at 5.
    return [=](Bytes& jpeg) {
      const std::size_t frame = AfterMarker(jpeg, kStartOfFrame);
      ASSERT_NE(frame, 0u);
      PutBigEndian16(jpeg, frame + 3, height);
      PutBigEndian16(jpeg, frame + 5, width);
    };
  };
  // Each entry breaks one thing. 65000 x 65000 fits the 16-bit size fields but its area,
  // 4,225,000,000, is more than a signed 32-bit number holds; 40000 x 1 has a small area, so only
  // its side can be refused. The CMYK file is left intact, being unsupported and not damaged.
  const std::vector<std::tuple<std::string, Kind, std::function<void(Bytes&)>>> cases{
      {"empty", Kind::Baseline, [](Bytes& jpeg) { jpeg.clear(); }},
      {"no start of image", Kind::Baseline, [](Bytes& jpeg) { jpeg[1] = 0xD9; }},
      {"headers only", Kind::Baseline, [](Bytes& jpeg) { jpeg.resize(AfterMarker(jpeg, kStartOfFrame) - 2); }},
      {"zero width", Kind::Baseline, withSize(0, kJpegHeight)},
      {"area beyond the limit", Kind::Baseline, withSize(65000, 65000)},
      {"side beyond the limit", Kind::Baseline, withSize(40000, 1)},
      {"scan header damaged", Kind::Baseline,
       [](Bytes& jpeg) { jpeg[AfterMarker(jpeg, kStartOfScan) + 2] = 9; }},  // nine components
      {"cut inside the pixels", Kind::Progressive, [](Bytes& jpeg) { jpeg.resize(jpeg.size() - 40); }},
      {"CMYK", Kind::Cmyk, [](Bytes&) {}},
  };
  for (const auto& [name, kind, breakJpeg] : cases) {
    SCOPED_TRACE(name);
    Bytes jpeg = EncodeJpeg(kind);
    breakJpeg(jpeg);
    std::string error;
    EXPECT_FALSE(win::DecodeJpeg(jpeg, &error));
    EXPECT_FALSE(error.empty());
  }
}

class GdiJpegFileTest : public zyltest::TempRootTest {
 protected:
  GdiJpegFileTest() : TempRootTest("zylwin_gdi_jpeg") {}
};

TEST_F(GdiJpegFileTest, PictureFilesAreReadByTheirContent) {
  std::filesystem::create_directories(root_ / "c/pics");
  const Bytes jpeg = EncodeJpeg(Kind::Baseline);
  // The root's "c" directory plays drive C:, and the .dat ending gives no hint of the format, so
  // only the bytes can identify it.
  std::FILE* file = std::fopen((root_ / "c/pics/photo.dat").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(jpeg.data(), 1, jpeg.size(), file);
  std::fclose(file);

  std::string error;
  const auto picture = win::ReadPictureFile("C:\\pics\\photo.dat", &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_TRUE(IsNear(picture->Pixel(kJpegWidth - 1, 0), kBlue));
  auto* bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\pics\\photo.dat", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  // No tolerance is needed here: both pictures were decoded from the same file, and the loss
  // happened once, during encoding.
  EXPECT_EQ(win::PictureOfBitmap(bitmap), picture);
  DeleteObject(bitmap);
}

}  // namespace
