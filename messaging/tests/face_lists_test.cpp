// The face image lists, their icon caches and the custom-face table of the resource object.
#include "core/ResourceIds.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "faces/FaceSheets.h"
#include "murmelo_test_support.h"

namespace {

using murmelo::FaceListIndex;
using murmelo::kBuiltInFaceImageCount;

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kPureRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// Any size other than kLargeFaceSize takes the small table. The state indexes the table unchecked,
// so it must be one of the three states, 0 to 2.
COLORREF DefaultFaceCentre(int state, int size) {
  const UINT id = size == murmelo::kLargeFaceSize ? murmelo::kBitmapLargeDefaultFace[state]
                                                  : murmelo::kBitmapSmallDefaultFace[state];
  return CentreOf(win::PlaceholderPicture(id, size, size));
}

COLORREF IconCentre(UINT id) { return CentreOf(win::PlaceholderPicture(id, 32, 32)); }

// The resource object is made by the test body and not in SetUp, because a test must first put its
// face files in the folder: the lists are filled while the object is created.
class FaceListsTest : public MurmeloRootTest {
 protected:
  // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper, not
  // the test that called it.
  void CreateResource() {
    resource_ = std::make_unique<CZylQorQQResource>();
    ASSERT_EQ(resource_->OnCreate(), 1);
  }
  // File names count from 1 while faces and states count from 0: face 84 in state 2 is "85-3.bmp".
  std::filesystem::path FaceFile(int face, int state) const {
    return faceFolder_ / (std::to_string(face + 1) + "-" + std::to_string(state + 1) + ".bmp");
  }

  std::unique_ptr<CZylQorQQResource> resource_;
};

TEST_F(FaceListsTest, EmptyFaceFolderGivesEveryFaceTheDefaultOfItsState) {
  CreateResource();
  CImageList& large = resource_->GetLargeFaceList();
  CImageList& small = resource_->GetSmallFaceList();
  // Two leading icons and 3 states of 85 faces: 2 + 3 * 85 = 257, so the valid indices are 0 to
  // 256.
  ASSERT_EQ(large.GetImageCount(), 257);
  ASSERT_EQ(small.GetImageCount(), 257);
  EXPECT_EQ(CentreOf(ImageOf(large, 0)), IconCentre(murmelo::kIconFaceListFirst));
  EXPECT_EQ(CentreOf(ImageOf(large, 1)), IconCentre(murmelo::kIconFaceListSecond));
  // The first, a middle and the last of the 85 faces. Face 84 in state 2 is index 2 + 170 + 84 =
  // 256, the last image.
  for (int state = 0; state < 3; ++state)
    for (int face : {0, 41, 84}) {
      EXPECT_EQ(CentreOf(ImageOf(large, FaceListIndex(face, state))), DefaultFaceCentre(state, 32)) << face << "," << state;
      EXPECT_EQ(CentreOf(ImageOf(small, FaceListIndex(face, state))), DefaultFaceCentre(state, 16)) << face << "," << state;
    }
  EXPECT_EQ(resource_->m_strConfigPath, "C:\\ZylQor\\zylconfig\\qqconfig\\");
  EXPECT_EQ(resource_->m_nChatToolbarCommandCount, 9);
}

// Files present land at 2 + state * 85 + face; a file of another size is stretched to one image, and a
// damaged file leaves the default in its place, so no later face moves.
TEST_F(FaceListsTest, FaceFilesLandAtTheirIndices) {
  WriteSolidBmp(FaceFile(0, 0), 32, kPureRed);
  WriteSolidBmp(FaceFile(9, 1), 64, kBlue);
  WriteSolidBmp(FaceFile(84, 2), 32, kGreen);
  WriteSolidBmp(FaceFile(5, 0), 32, kBlue);
  // Even at one bit a pixel, 32 x 32 pixels take 128 bytes, so 100 bytes can't hold the whole
  // picture.
  std::filesystem::resize_file(FaceFile(5, 0), 100);
  CreateResource();
  CImageList& large = resource_->GetLargeFaceList();
  CImageList& small = resource_->GetSmallFaceList();
  ASSERT_EQ(large.GetImageCount(), kBuiltInFaceImageCount);
  ASSERT_EQ(small.GetImageCount(), kBuiltInFaceImageCount);

  // The expected indices are 2, 2 + 85 + 9 = 96 and 256: the first face, one in the middle and the
  // last.
  const struct {
    int face, state;
    COLORREF colour;
  } cases[] = {{0, 0, kPureRed}, {9, 1, kBlue}, {84, 2, kGreen}};
  for (const auto& c : cases) {
    const int index = FaceListIndex(c.face, c.state);
    EXPECT_EQ(CentreOf(ImageOf(large, index)), c.colour) << index;
    EXPECT_EQ(CentreOf(ImageOf(small, index)), c.colour) << index;
    // One file feeds both lists, so the 32 and 64 pixel pictures must be shrunk here.
    EXPECT_EQ(ImageOf(small, index).Width(), 16);
  }
  EXPECT_EQ(CentreOf(ImageOf(large, FaceListIndex(5, 0))), DefaultFaceCentre(0, 32));
  // This is index 97, right after the 64 pixel picture. An image list counts a double-width bitmap
  // as two images, so without the stretch the blue would spill over to here.
  EXPECT_EQ(CentreOf(ImageOf(large, FaceListIndex(10, 1))), DefaultFaceCentre(1, 32));
}

// The caches cover the whole list: the two highest away faces are no longer the default icon, and only an
// index past the list is.
TEST_F(FaceListsTest, FaceLookupsReachEveryImageOfTheList) {
  WriteSolidBmp(FaceFile(84, 2), 32, kGreen);
  WriteSolidBmp(FaceFile(83, 2), 32, kBlue);
  WriteSolidBmp(FaceFile(0, 0), 32, kPureRed);
  CreateResource();
  const COLORREF defaultIcon = IconCentre(murmelo::kIconMainPanelView);
  EXPECT_EQ(CentreOfIcon(resource_->GetDefaultIcon()), defaultIcon);

  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(84, 2)), kGreen);
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(83, 2)), kBlue);
  EXPECT_EQ(CentreOfIcon(resource_->GetSmallFace(84, 2)), kGreen);
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(0, 0)), kPureRed);
  // Compares the returned icons themselves and not their colours, so a second icon made from the
  // same image would fail.
  EXPECT_EQ(resource_->GetLargeFace(0, 0), resource_->GetLargeFace(0, 0)) << "icons are cached";
  // Face -2 in state 0 is index 2 + 0 - 2 = 0: a negative face is valid as long as the index stays
  // in the list.
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(-2, 0)), IconCentre(murmelo::kIconFaceListFirst));

  // These give the indices 257, 257 and -1, just outside the range 0 to 256 on either side.
  for (auto [face, state] : {std::pair{85, 2}, {0, 3}, {-3, 0}}) {
    EXPECT_EQ(resource_->GetLargeFace(face, state), resource_->GetDefaultIcon()) << face << "," << state;
    EXPECT_EQ(resource_->GetSmallFace(face, state), resource_->GetDefaultIcon()) << face << "," << state;
  }

  // A custom face appended to the lists becomes reachable.
  CBitmap large;
  CBitmap small;
  // Attach hands the bitmap to the CBitmap, which deletes it at the end of the test.
  large.Attach(win::CreateBitmapFromPicture(win::Picture(32, 32, kPureRed)));
  small.Attach(win::CreateBitmapFromPicture(win::Picture(16, 16, kPureRed)));
  // The result is the index of the new image, the first one after 0 to 256.
  ASSERT_EQ(resource_->AddFaceImages(large, small, 0x808000, 0x868400), 257);
  // The loop above asked for this same face and got the default icon. That answer must not stick
  // in the cache once the list has grown.
  EXPECT_EQ(CentreOfIcon(resource_->GetLargeFace(85, 2)), kPureRed);
  EXPECT_EQ(CentreOfIcon(resource_->GetSmallFace(85, 2)), kPureRed);
}

TEST_F(FaceListsTest, FaceIndexWithoutTheLeadingIcons) {
  // 2 * 85 + 84 = 254, two less than the list index 256 of the same face.
  EXPECT_EQ(CZylQorQQResource::GetFaceIndex(84, 2), 254);
  EXPECT_EQ(CZylQorQQResource::GetFaceIndex(3, 1), 88);
}

TEST_F(FaceListsTest, FaceByUserIdComparesExactly) {
  CreateResource();
  EXPECT_EQ(resource_->GetFaceByUserID("10001"), 0);
  // "10001" stands in the table twice and the first entry wins, 257 and not 263. Before a table is
  // set, and for an id not in it, the answer is 0.
  resource_->SetCustomFaceTable({{"10001", 257}, {"10002", 260}, {"10001", 263}});
  const struct {
    const char* userId;
    // "1000" is only the start of "10001", so a comparison by prefix would wrongly find 257.
    int index;
  } cases[] = {{"10001", 257}, {"10002", 260}, {"10003", 0}, {"1000", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(resource_->GetFaceByUserID(c.userId), c.index) << c.userId;
}

TEST_F(FaceListsTest, ResourceObjectIsKnownWhileItLives) {
  EXPECT_EQ(CZylQorQQResource::GetResource(), nullptr);
  CreateResource();
  EXPECT_EQ(CZylQorQQResource::GetResource(), resource_.get());
  resource_.reset();
  EXPECT_EQ(CZylQorQQResource::GetResource(), nullptr);
}

}  // namespace

namespace {

TEST_F(FaceListsTest, ListsAreWrittenAsSheets) {
  WriteSolidBmp(FaceFile(84, 2), 32, kGreen);
  CreateResource();
  const std::string sheet = (root_ / "large.png").string();
  ASSERT_TRUE(murmelo::SaveFaceSheet(resource_->GetLargeFaceList(), sheet));
  const auto bytes = win::ReadWholeFile(sheet);
  ASSERT_TRUE(bytes);
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(bytes->substr(1, 3), "PNG");
  // A list that was never created has no images to draw, so saving it must report failure.
  CImageList empty;
  EXPECT_FALSE(murmelo::SaveFaceSheet(empty, (root_ / "empty.png").string()));
}

}  // namespace
