// SaveBitmapToFile and BmpToPic: a bitmap written as BMP, converted to PNG, and what bad input leaves behind.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "zyltest/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// The code under test gets this drive path, while the assertions look under root_ at
// c/zylqor/chatset. Both must name one folder, and they differ in case, so the lookup has to
// ignore case.
constexpr char kChatSetFolder[] = "C:\\ZylQor\\ChatSet\\";

// 5 x 3 (an odd width, so BMP rows are padded) with a different colour in every pixel.
win::Picture Sample() {
  // Red grows by 40 per column and green by 80 per row, so flipped rows, swapped axes or exchanged
  // channels change the picture. The values stay within a byte: pixel (4, 2) is RGB(160, 160,
  // 140).
  win::Picture picture(5, 3);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, RGB(40 * x, 80 * y, 200 - 10 * (x + y)));
  return picture;
}

// The pixels of a PNG file as the drawing layer holds them.
std::optional<win::Picture> ReadPng(const fs::path& path) {
  // Cairo hands back a surface object even when loading fails, so the status decides, and the
  // surface is destroyed on both paths. A failure gives nullopt, which compares unequal to any
  // picture.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  std::optional<win::Picture> picture;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.emplace(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Cairo keeps a pixel as one 32-bit word in native byte order. Rows start at multiples of
        // stride, which may exceed width * 4, so the offset must not be computed from the width.
        const auto word = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        picture->SetPixel(x, y, win::ColourOfWord(word));
      }
  }
  cairo_surface_destroy(surface);
  return picture;
}

class PictureFilesTest : public zyltest::TempRootTest {
 protected:
  // folder_ can use root_ here because the base class is constructed before the members.
  PictureFilesTest() : TempRootTest("ticklon_pictures"), folder_(root_ / "c/zylqor/chatset") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    fs::create_directories(folder_);
    // Each test gets its own bitmap, and TearDown deletes it, so saving must leave the handle
    // usable; one test below saves it twice.
    bitmap_ = win::CreateBitmapFromPicture(Sample());
  }
  void TearDown() override { DeleteObject(bitmap_); }

  int FilesInFolder() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  const fs::path folder_;
  HBITMAP bitmap_ = nullptr;
};

TEST_F(PictureFilesTest, ABitmapGoesToBmpAndThenToAPngOfTheSamePixels) {
  // The path is a CString variable because BmpToPic rewrites it in place: on success it ends in
  // .png instead of .bmp.
  CString path = std::string(kChatSetFolder).append("Screen1.bmp").c_str();
  ASSERT_TRUE(SaveBitmapToFile(bitmap_, path));
  EXPECT_EQ(win::ReadBmpFile(path.GetString()), Sample()) << "the drawing layer reads what was written";

  ASSERT_TRUE(BmpToPic(path, kBmpToPng));
  EXPECT_EQ(std::string(path.GetString()), std::string(kChatSetFolder) + "Screen1.png");
  EXPECT_FALSE(fs::exists(folder_ / "Screen1.bmp")) << "the BMP is removed";
  EXPECT_EQ(ReadPng(folder_ / "Screen1.png"), Sample());
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(PictureFilesTest, SavingReplacesAnEarlierFile) {
  std::ofstream(folder_ / "Screen1.bmp") << "old";
  ASSERT_TRUE(SaveBitmapToFile(bitmap_, (std::string(kChatSetFolder) + "Screen1.bmp").c_str()));
  EXPECT_EQ(win::ReadBmpFile(std::string(kChatSetFolder) + "Screen1.bmp"), Sample());
}

TEST_F(PictureFilesTest, NothingIsWrittenForABadBitmapOrPath) {
  const std::string path = std::string(kChatSetFolder) + "Screen1.bmp";
  EXPECT_FALSE(SaveBitmapToFile(nullptr, path.c_str()));
  EXPECT_FALSE(SaveBitmapToFile(reinterpret_cast<HBITMAP>(0x7FFF0001), path.c_str())) << "an unknown handle";
  EXPECT_FALSE(SaveBitmapToFile(bitmap_, "C:\\ZylQor\\Missing\\Screen1.bmp"));
  EXPECT_FALSE(SaveBitmapToFile(bitmap_, ""));
  EXPECT_FALSE(SaveBitmapToFile(bitmap_, nullptr));
  EXPECT_EQ(FilesInFolder(), 0);
  // A failed save must not create the missing folder on its way.
  EXPECT_FALSE(fs::exists(root_ / "c/zylqor/missing"));
}

TEST_F(PictureFilesTest, AFailedConversionKeepsThePathAndTheFile) {
  // Three sources are prepared: a file that is no bitmap, a good bitmap whose PNG name is already
  // in use, and a good bitmap for the unknown mode.
  std::ofstream(folder_ / "text.bmp") << "not a picture";
  ASSERT_TRUE(SaveBitmapToFile(bitmap_, (std::string(kChatSetFolder) + "taken.bmp").c_str()));
  std::ofstream(folder_ / "taken.png") << "an earlier picture";
  ASSERT_TRUE(SaveBitmapToFile(bitmap_, (std::string(kChatSetFolder) + "picture.bmp").c_str()));
  struct Case {
    const char* name;
    std::string path;
    int mode;
  };
  const Case cases[] = {
      {"not a BMP", std::string(kChatSetFolder) + "text.bmp", kBmpToPng},
      {"missing file", std::string(kChatSetFolder) + "missing.bmp", kBmpToPng},
      {"a PNG of that name exists", std::string(kChatSetFolder) + "taken.bmp", kBmpToPng},
      {"unknown mode", std::string(kChatSetFolder) + "picture.bmp", 7},
  };
  for (const Case& c : cases) {
    // BmpToPic may change its argument, so each case passes a fresh copy and compares it with the
    // untouched c.path.
    CString path = c.path.c_str();
    EXPECT_FALSE(BmpToPic(path, c.mode)) << c.name;
    EXPECT_EQ(std::string(path.GetString()), c.path) << c.name;
  }
  // The count also catches a partly written text.png or picture.png left behind by a failed
  // conversion.
  EXPECT_EQ(FilesInFolder(), 4) << "text.bmp, taken.bmp, taken.png, picture.bmp and nothing else";
  std::string earlier;
  std::getline(std::ifstream(folder_ / "taken.png"), earlier);
  EXPECT_EQ(earlier, "an earlier picture");
}

}  // namespace
