/*
 * Tests the values a module hands to the host through static functions of CZylAppStudioView:
 * numbered strings and integers, information values and the start picture. The fixture registers a
 * small bitmap under a made-up module handle and makes that module the current one, so loading by
 * number finds it. The values live in state shared by the whole process, not in a view, so
 * TearDown releases them to keep one test from seeing another's. Refused input is checked to leave
 * the earlier value in place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host_services_test_support.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"

namespace {

// A module's instance handle for the numbered pictures of the test (any distinct non-null value).
const HINSTANCE kSlotsModule = reinterpret_cast<HINSTANCE>(0x5170);
constexpr int kStartBitmap = 2012;
// Four different values, so that an argument lost or moved on the way would show. The last one is
// read back in the start picture test.
constexpr int kLayout[4] = {5, 3, 25, 30604};
constexpr COLORREF kFieldColour = RGB(10, 120, 200);
constexpr COLORREF kTextColour = RGB(255, 128, 0);

class ApplicationSlotsTest : public HostServicesTest {
 protected:
  void SetUp() override {
    HostServicesTest::SetUp();
    win::RegisterBitmapResource(kSlotsModule, kStartBitmap, win::Picture(50, 30, kFieldColour));
    // Saved so that TearDown can put back whatever module was current before, which may be none.
    previousResources_ = AfxGetResourceHandle();
    AfxSetResourceHandle(kSlotsModule);
  }
  void TearDown() override {
    AfxSetResourceHandle(previousResources_);
    win::UnregisterResources(kSlotsModule);
    zylfc::ReleaseHostRegistrations();
    HostServicesTest::TearDown();
  }

  // A picture file under the client home; its Windows path.
  std::string PictureFile(const char* name, int width, int height) const {
    const std::string windowsPath = std::string("C:\\ZylQor\\zylconfig\\") + name;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(win::SavePictureAsPng(win::Picture(width, height, kFieldColour), win::MapPathForCreate(windowsPath)));
    return windowsPath;
  }

  // The tray text, layout and text colour are the same in every call, so the cases differ only in
  // source, size and text position. A resourceId of -1 takes the picture from the path.
  static int Load(int resourceId, const std::string& path, SIZE size, POINT textAt) {
    return CZylAppStudioView::LoadStartApplicationBitmap(resourceId, path.c_str(), size, "托盘文字", nullptr, nullptr,
                                                         kLayout, textAt.x, textAt.y, kTextColour);
  }

  HINSTANCE previousResources_ = nullptr;
};

TEST_F(ApplicationSlotsTest, StringsAndIntegersAreKeptUntilTheHostShutsDown) {
  ASSERT_TRUE(CZylAppStudioView::SetApplicationString(54, "关于"));
  ASSERT_TRUE(CZylAppStudioView::SetApplicationInt(80, 2));
  char text[16];
  // The result is the length in bytes without the terminator: two characters of two bytes each
  // give 4.
  EXPECT_EQ(CZylAppStudioView::GetApplicationString(54, text, sizeof text), 4);
  EXPECT_STREQ(text, "关于");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(80), 2);
  zylfc::ReleaseHostRegistrations();
  // After the release an unset string reads as length 0 and an unset integer as 0, the same as a
  // slot that was never filled.
  EXPECT_EQ(CZylAppStudioView::GetApplicationString(54, text, sizeof text), 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(80), 0);
}

// Numbers and handles are kept as given; texts are copied; a bitmap file must load as a picture.
TEST_F(ApplicationSlotsTest, InformationValuesKeepNumbersCopyTextsAndRefuseBadBitmapFiles) {
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1003), 0);
  EXPECT_EQ(CZylAppStudioView::SetApplicationInformation(1003, 1), 1);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1003), 1);

  char tray[] = "托盘";
  EXPECT_EQ(CZylAppStudioView::SetApplicationInformation(zylfc::kInformationTrayText, reinterpret_cast<LPARAM>(tray)),
            1);
  // Changing the caller's buffer after the call must not show in the stored text, which proves
  // that it was copied. A caller may therefore pass a temporary string.
  tray[0] = 'x';
  EXPECT_STREQ(reinterpret_cast<LPCSTR>(CZylAppStudioView::GetApplicationInformation(zylfc::kInformationTrayText)),
               "托盘");

  const std::string login = PictureFile("login.png", 20, 10);
  EXPECT_EQ(CZylAppStudioView::SetApplicationInformation(zylfc::kInformationLoginBitmapFile,
                                                         reinterpret_cast<LPARAM>(login.c_str())),
            1);
  // The content starts like a bitmap file but holds no picture, so the refusal must come from the
  // attempt to load it and not from a missing file.
  WriteDisk("c/zylqor/zylconfig/broken.bmp", "BM not a picture");
  for (const char* refused : {"C:\\ZylQor\\zylconfig\\missing.bmp", "C:\\ZylQor\\zylconfig\\broken.bmp", ""})
    EXPECT_EQ(CZylAppStudioView::SetApplicationInformation(zylfc::kInformationLoginBitmapFile,
                                                           reinterpret_cast<LPARAM>(refused)),
              0)
        << refused;
  // A null value is refused too, so it cannot serve to clear a bitmap path.
  EXPECT_EQ(CZylAppStudioView::SetApplicationInformation(zylfc::kInformationMessageBitmapFile, 0), 0) << "no path";
  EXPECT_EQ(reinterpret_cast<LPCSTR>(CZylAppStudioView::GetApplicationInformation(zylfc::kInformationLoginBitmapFile)),
            login)
      << "a refused file leaves the value as it was";
}

// The start picture: the module's bitmap or a file, refused when it can't be loaded (the one asked for before
// stays), and kept with every argument.
TEST_F(ApplicationSlotsTest, StartPictureKeepsItsArgumentsAndRefusesWhatCannotLoad) {
  EXPECT_FALSE(zylfc::StartPictureArguments());
  // A valid picture comes first, so the refusals that follow have something they could wrongly
  // replace.
  ASSERT_EQ(Load(kStartBitmap, "", SIZE{500, 300}, POINT{8, 267}), 1);
  const std::string face = PictureFile("face.png", 64, 48);
  const struct {
    const char* label;
    int resourceId;
    std::string path;
    SIZE size;
  } refused[] = {
      {"missing file", -1, "C:\\ZylQor\\zylconfig\\ZylQorICO\\FACE\\none.bmp", SIZE{640, 300}},
      {"no path", -1, "", SIZE{500, 300}},
      {"unknown bitmap", 2099, "", SIZE{500, 300}},
      {"empty size", -1, face, SIZE{0, 300}},
      {"size too large", -1, face, SIZE{40000, 300}},
  };
  // These calls use the text position (1, 1). The 267 expected below would change if a refused
  // call had stored even part of its arguments.
  for (const auto& c : refused) EXPECT_EQ(Load(c.resourceId, c.path, c.size, POINT{1, 1}), 0) << c.label;

  std::optional<zylfc::StartPicture> kept = zylfc::StartPictureArguments();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->resourceId, kStartBitmap);
  EXPECT_EQ(kept->size.cx, 500);
  EXPECT_EQ(kept->textAt.y, 267);
  EXPECT_EQ(kept->trayText, "托盘文字");
  EXPECT_EQ(kept->textColour, kTextColour);
  EXPECT_EQ(kept->values[3], 30604);

  ASSERT_EQ(Load(-1, face, SIZE{640, 300}, POINT{8, 267}), 1);
  kept = zylfc::StartPictureArguments();
  ASSERT_TRUE(kept);
  // A successful load replaces the earlier picture as a whole, including its source: the bitmap
  // number gives way to -1 and the path.
  EXPECT_EQ(kept->resourceId, -1);
  EXPECT_EQ(kept->path, face);
}

// Drawn: the picture stretched to the size, the tray text in its colour at its place and nowhere else.
TEST_F(ApplicationSlotsTest, StartPictureIsDrawnAtItsSizeWithTheTrayText) {
  // Without a start picture there is nothing to draw, and the empty result tells the caller so.
  EXPECT_FALSE(zylfc::DrawStartPicture());
  ASSERT_EQ(Load(kStartBitmap, "", SIZE{500, 300}, POINT{8, 267}), 1);
  const std::optional<win::Picture> picture = zylfc::DrawStartPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 500);
  EXPECT_EQ(picture->Height(), 300);
  // The source bitmap is only 50 by 30, so the field colour at x = 499 shows that it was stretched
  // and not just copied into the corner.
  EXPECT_EQ(picture->Pixel(499, 0), kFieldColour);
  // Counts the pixels of exactly the text colour in a rectangle whose right and bottom edges are
  // excluded.
  const auto textPixels = [&](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += picture->Pixel(x, y) == kTextColour;
    return count;
  };
  EXPECT_GT(textPixels(8, 267, 200, 300), 0);
  // The text starts at row 267, so rows 0 to 259 must be free of its colour. The few rows between
  // are left out of both counts.
  EXPECT_EQ(textPixels(0, 0, 500, 260), 0);

  const std::string png = (root_ / "start.png").string();
  ASSERT_TRUE(zylfc::WriteStartPicture(png));
  const std::optional<std::string> bytes = win::ReadWholeFile(png);
  ASSERT_TRUE(bytes);
  const std::optional<win::Picture> written = win::DecodePng(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(written);
  ASSERT_EQ(written->Width(), 500);
  // PNG is lossless, so all 500 x 300 = 150000 pixels must match. Counting the differences gives
  // one failure with a number in place of one for each pixel.
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 500; ++x) differing += written->Pixel(x, y) != picture->Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
