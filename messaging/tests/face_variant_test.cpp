// Grey and marked variants of custom face pictures, and reloading a user's custom face.
#include "core/ZylQorQQResource.h"
#include "faces/FaceVariant.h"
#include "murmelo_test_support.h"
#include "panel/KivCtrlView.h"

namespace {

using murmelo::FaceVariant;
using murmelo::GreyOf;

constexpr COLORREF kKey = murmelo::kFaceKeyColour;

TEST(FaceVariantGrey, GreyFormulaPerPixel) {
  const struct {
    // The expected values follow the usual weights 0.299 red, 0.587 green and 0.114 blue, rounded.
    // Pure green gives 149.7 and so 150, where cutting off would give 149; 0x010203 has red 3,
    // green 2, blue 1 and gives 2.2, so 2.
    COLORREF colour;
    int grey;
  } cases[] = {{0x0000FF, 76}, {0xFF0000, 29}, {0x00FF00, 150}, {0xFFFFFF, 255}, {0x808080, 128}, {0x010203, 2}};
  for (const auto& c : cases) EXPECT_EQ(GreyOf(c.colour), RGB(c.grey, c.grey, c.grey)) << std::hex << c.colour;
}

// The panel is never handed the resource object, yet its calls change that object's lists, so
// CreateResource must run before a variant can be stored. As panel_ is declared last, it is
// destroyed before resource_.
class FaceVariantTest : public MurmeloRootTest {
 protected:
  // A picture file whose top row holds black, the key colour, red, blue and white, the rest cyan.
  std::filesystem::path WritePicture(const char* name, COLORREF fill = 0xFFFF00) {
    // The folder "c" under root_ stands for drive C, so "face.bmp" written here is what the tests
    // open as "C:\face.bmp".
    const auto file = root_ / "c" / name;
    WriteBmp(file, 32, 32, [fill](int x, int y) {
      constexpr COLORREF kTopRow[] = {0x000000, kKey, 0x0000FF, 0xFF0000, 0xFFFFFF};
      // The test for x < 5 comes before the lookup and keeps the index inside the five colours of
      // kTopRow.
      return y == 0 && x < 5 ? kTopRow[x] : fill;
    });
    return file;
  }
  void CreateResource() {
    resource_ = std::make_unique<CZylQorQQResource>();
    ASSERT_EQ(resource_->OnCreate(), 1);
  }
  int LargeCount() { return resource_->GetLargeFaceList().GetImageCount(); }

  std::unique_ptr<CZylQorQQResource> resource_;
  CKivCtrlView panel_;
};

TEST_F(FaceVariantTest, GreyVariantKeepsBlackAndTheKeyColour) {
  WritePicture("face.bmp");
  CreateResource();
  // The second argument picks the variant: 0 plain, 1 grey, 2 marked. With 0 for the last two
  // arguments the picture is appended, here at index 257, after the 257 images already there.
  ASSERT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 1, 0, 0), 1);
  ASSERT_EQ(LargeCount(), 258);
  const win::Picture grey = ImageOf(resource_->GetLargeFaceList(), 257);
  // The key colour must come through as it is, while red becomes 76 and blue 29. Black and white
  // have the same value in grey anyway.
  const COLORREF expected[] = {0x000000, kKey, RGB(76, 76, 76), RGB(29, 29, 29), 0xFFFFFF};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(grey.Pixel(x, 0), expected[x]) << x;
  EXPECT_EQ(grey.Pixel(20, 20), GreyOf(0xFFFF00));
  EXPECT_EQ(ImageOf(resource_->GetSmallFaceList(), 257).Width(), 16);
}

TEST_F(FaceVariantTest, MarkedVariantDrawsTheBandAndTheMark) {
  WritePicture("face.bmp");
  CreateResource();
  ASSERT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 2, 0, 0), 1);
  const win::Picture marked = ImageOf(resource_->GetLargeFaceList(), 257);
  EXPECT_EQ(marked.Pixel(2, 0), 0x0000FFu) << "above the band nothing changes";
  // Row 19 still shows the cyan fill; the band starts at row 20, with a white frame around the
  // yellow.
  EXPECT_EQ(marked.Pixel(16, 19), 0xFFFF00u);
  EXPECT_EQ(marked.Pixel(0, 20), 0xFFFFFFu) << "white frame";
  EXPECT_EQ(marked.Pixel(31, 31), 0xFFFFFFu) << "white frame";
  EXPECT_EQ(marked.Pixel(1, 21), 0x00FFFFu) << "yellow band";
  EXPECT_EQ(marked.Pixel(3, 25), 0xFF0000u) << "blue stroke";
  EXPECT_EQ(marked.Pixel(10, 25), 0xFF0000u) << "blue stroke";
}

TEST_F(FaceVariantTest, UnreadableFileOrNoResourceObjectStoresNothing) {
  WritePicture("face.bmp");
  // This call must come before CreateResource, since it checks the panel with no resource object
  // alive.
  EXPECT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 1, 0, 0), 0) << "no resource object";
  CreateResource();
  EXPECT_EQ(panel_.MakeFaceVariant("C:\\missing.bmp", 1, 0, 0), 0);
  // With 1 as the last argument the call replaces the image at the given index, and 999 is past
  // the end of the list.
  EXPECT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 1, 999, 1), 0) << "no image to replace";
  EXPECT_EQ(LargeCount(), 257);
}

// A user's three images are replaced where they are, and the cached icon follows.
TEST_F(FaceVariantTest, ReloadKeepsTheThreePositions) {
  WritePicture("face.bmp", 0x00FFFF);
  CreateResource();
  // The three calls put the plain, grey and marked images at 257, 258 and 259. The reload below is
  // given only the first index and relies on this order.
  ASSERT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 0, 0, 0), 1);
  ASSERT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 1, 0, 0), 1);
  ASSERT_EQ(panel_.MakeFaceVariant("C:\\face.bmp", 2, 0, 0), 1);
  ASSERT_EQ(LargeCount(), 260);
  // Face 85 in state 2 is index 257. Asking for it now also puts its icon in the cache, so the
  // same question after the reload shows whether the old icon was dropped.
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(85, 2)), 0x00FFFFu);

  ASSERT_TRUE(zylfc::SetUserFolders("R01", "10001"));
  std::filesystem::create_directories(root_ / "c/zylqor/users/R01/10001");
  // The reload takes the picture from face1.bmp in the user's own folder, not from the file the
  // variants were first made of.
  WriteSolidBmp(root_ / "c/zylqor/users/R01/10001/face1.bmp", 32, 0x0000FF);
  panel_.ReloadFaceImages(257, "10001");

  EXPECT_EQ(LargeCount(), 260);
  EXPECT_EQ(CentreOf(ImageOf(resource_->GetLargeFaceList(), 257)), 0x0000FFu);
  EXPECT_EQ(CentreOf(ImageOf(resource_->GetLargeFaceList(), 258)), RGB(76, 76, 76));
  EXPECT_EQ(ImageOf(resource_->GetLargeFaceList(), 259).Pixel(1, 21), 0x00FFFFu);
  EXPECT_EQ(CentreOf(ImageOf(resource_->GetSmallFaceList(), 257)), 0x0000FFu);
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(85, 2)), 0x0000FFu);
}

TEST_F(FaceVariantTest, ReloadRefusesUserIdsThatLeaveTheUsersFolder) {
  CreateResource();
  ASSERT_TRUE(zylfc::SetUserFolders("R01", "10001"));
  std::filesystem::create_directories(root_ / "c/zylqor/users/evil");
  // From the folder users\R01, "..\evil" leads to users\evil. A good red picture lies there, so a
  // path that was followed would show up as a changed image 2.
  WriteSolidBmp(root_ / "c/zylqor/users/evil/face1.bmp", 32, 0x0000FF);
  const COLORREF before = CentreOf(ImageOf(resource_->GetLargeFaceList(), 2));
  panel_.ReloadFaceImages(2, "..\\evil");
  EXPECT_EQ(CentreOf(ImageOf(resource_->GetLargeFaceList(), 2)), before);
}

}  // namespace
