/*
 * Checks image lists, icons and picture resources, mostly by drawing small images and comparing
 * the canvas with rows of letters or single pixels. The helpers build strips and icons from
 * win::Picture; the tests add these to a list by key colour, mask bitmap or icon, and get them
 * back by drawing or as a new icon. Resource registrations outlast the test that makes them, so
 * the resource tests use module handles of their own and unregister at the end.
 */
#include <gtest/gtest.h>

#include "gdi_test_canvas.h"
#include "win/bitmap.h"
#include "win/imagelist.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Rows;

using namespace gdi_test::colours;
constexpr COLORREF kKey = RGB(0, 128, 128);  // 0x808000, the key colour of the large face list

const std::map<COLORREF, char> kListLegend{{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}, {kBlack, 'k'}, {kKey, 'K'}};

// A 4 x 4 strip image: the key colour with a red square in the middle.
void DrawFramedSquare(win::Picture& strip, int left) {
  // The remainder by 3 is 0 for 0 and 3, so red falls on rows and columns 1 and 2.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) strip.SetPixel(left + x, y, x % 3 && y % 3 ? kRed : kKey);
}

// Two 4 x 4 images side by side: the red square in the key colour, then solid blue.
HBITMAP TwoImageStrip() {
  // The strip starts out blue, so drawing the square at column 0 leaves the second image solid.
  // The caller has to delete the returned bitmap.
  win::Picture strip(8, 4, kBlue);
  DrawFramedSquare(strip, 0);
  return win::CreateBitmapFromPicture(strip);
}

class GdiImageListTest : public testing::Test {
 protected:
  // Green shows through where an image is transparent; being in the legend, it can be told from
  // the white that a mask drawing leaves.
  GdiImageListTest() : canvas_(8, 4) {
    const RECT all{0, 0, 8, 4};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(canvas_.dc(), &all, green);
    DeleteObject(green);
  }
  Rows Drawn() const { return canvas_.Sketch({0, 0, 8, 4}, kListLegend); }

  Canvas canvas_;
};

TEST_F(GdiImageListTest, AKeyColourBecomesTransparent) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK | ILC_COLORDDB, 255, 0);
  HBITMAP strip = TwoImageStrip();
  // The result is the index of the first image added. A strip 8 pixels wide holds two images of
  // width 4, so the second call starts at 2.
  EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
  EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 2);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  EXPECT_TRUE(ImageList_Draw(list, 0, canvas_.dc(), 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Draw(list, 3, canvas_.dc(), 4, 0, ILD_TRANSPARENT));
  EXPECT_EQ(Drawn(), (Rows{"ggggbbbb", "grrgbbbb", "grrgbbbb", "ggggbbbb"}));

  EXPECT_TRUE(ImageList_Draw(list, 0, canvas_.dc(), 0, 0, ILD_IMAGE));  // transparent pixels are kept black
  // The mask is drawn with opaque pixels black and transparent ones white, which the legend lacks
  // and Sketch shows as dots.
  EXPECT_TRUE(ImageList_Draw(list, 0, canvas_.dc(), 4, 0, ILD_MASK));
  EXPECT_EQ(Drawn(), (Rows{"kkkk....", "krrk.kk.", "krrk.kk.", "kkkk...."}));
  EXPECT_FALSE(ImageList_Draw(list, 4, canvas_.dc(), 0, 0, ILD_NORMAL));
  DeleteObject(strip);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST_F(GdiImageListTest, AListWithoutMaskKeepsEveryPixel) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 0, 0);
  HBITMAP strip = TwoImageStrip();
  ImageList_AddMasked(list, strip, kKey);
  // Without ILC_MASK the list keeps no transparency, so the key colour is painted even with
  // ILD_TRANSPARENT.
  ImageList_Draw(list, 0, canvas_.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(Drawn()[0], "KKKKgggg");
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST_F(GdiImageListTest, AMaskBitmapMarksTransparentPixelsInWhite) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK, 0, 0);
  HBITMAP image = win::CreateBitmapFromPicture(win::Picture(4, 2, kRed));  // shorter than the list's images
  // Set bits are transparent: pixels 0 and 3 of the first row. The second row, in bytes 2 and 3,
  // is opaque. The image does not reach rows 2 and 3 of the list's format; they count as
  // transparent, and the canvas stays green there.
  const BYTE maskBits[] = {0b10010000, 0, 0, 0};
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, maskBits);
  EXPECT_EQ(ImageList_Add(list, image, mask), 0);
  ImageList_Draw(list, 0, canvas_.dc(), 2, 0, ILD_NORMAL);
  EXPECT_EQ(Drawn(), (Rows{"gggrrggg", "ggrrrrgg", "gggggggg", "gggggggg"}));
  DeleteObject(image);
  DeleteObject(mask);
  ImageList_Destroy(list);
}

TEST_F(GdiImageListTest, RefusesWhatItCannotAdd) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK, 0, 0);
  // Three pixels do not make one whole image of width 4, so nothing is added. The list therefore
  // stays empty, and index 0 is out of range for the replace and extract calls below.
  HBITMAP narrow = win::CreateBitmapFromPicture(win::Picture(3, 4, kRed));
  EXPECT_EQ(ImageList_AddMasked(list, narrow, kKey), -1);
  EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
  EXPECT_EQ(ImageList_AddMasked(nullptr, narrow, kKey), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, nullptr), -1);
  EXPECT_FALSE(ImageList_Replace(list, 0, narrow, nullptr));
  EXPECT_EQ(ImageList_GetIcon(list, 0, 0), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 0, 0), nullptr);
  DeleteObject(narrow);
  ImageList_Destroy(list);
}

// A 16 x 16 icon: red on the left, transparent on the right.
HICON HalfRedIcon() {
  win::Picture picture(16, 16, kRed);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) picture.SetTransparent(x, y, true);
  return win::CreateIconFromPicture(picture);
}

TEST(GdiIconTest, ExtractedIconsDrawAtSixteenAndThirtyTwo) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
  HICON source = HalfRedIcon();
  ASSERT_EQ(ImageList_AddIcon(list, source), 0);
  HICON extracted = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ASSERT_NE(extracted, nullptr);
  EXPECT_NE(extracted, source);

  // The second icon starts at row 2 and is 32 high, so it ends with the last of the 34 rows. Rows
  // 0 and 1 show the first icon alone.
  Canvas canvas(40, 34);
  EXPECT_TRUE(DrawIconEx(canvas.dc(), 0, 0, extracted, 16, 16, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DrawIcon(canvas.dc(), 0, 2, extracted));  // the default icon size: stretched to 32 x 32
  const auto picture = win::PictureOfDC(canvas.dc());
  EXPECT_EQ(picture->Pixel(7, 0), kRed);
  // At double size the red half ends at column 15, and the transparent half leaves columns 16 to
  // 31 white.
  EXPECT_EQ(picture->Pixel(15, 33), kRed);
  EXPECT_EQ(picture->Pixel(16, 33), kWhite);
  EXPECT_EQ(picture->Pixel(16, 1), kWhite);
  EXPECT_EQ(picture->Pixel(0, 34 - 1), kRed);
  EXPECT_EQ(picture->Pixel(32, 2), kWhite);

  EXPECT_TRUE(DestroyIcon(extracted));
  EXPECT_FALSE(DestroyIcon(extracted));
  EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, extracted));
  DestroyIcon(source);
  ImageList_Destroy(list);
}

TEST(GdiIconTest, IconsAreFittedToTheListAndReplaceInPlace) {
  HIMAGELIST list = ImageList_Create(8, 8, ILC_MASK, 0, 0);
  HICON half = HalfRedIcon();
  HICON blue = win::CreateIconFromPicture(win::Picture(32, 32, kBlue));
  ImageList_AddIcon(list, blue);
  ImageList_AddIcon(list, blue);
  // The result is the index written to. Index 2 equals the count and is refused, not taken as a
  // request to append.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 1, half), 1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 2, half), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HICON fitted = ImageList_GetIcon(list, 1, 0);
  const auto picture = win::PictureOfIcon(fitted);
  ASSERT_EQ(picture->Width(), 8);
  // Scaled from 16 to 8, the edge between red and transparent moves from column 8 to column 4.
  // Transparent pixels come back black, whatever colour they had in the icon.
  EXPECT_EQ(picture->Pixel(3, 7), kRed);
  EXPECT_TRUE(picture->IsTransparent(4, 0));
  EXPECT_EQ(picture->Pixel(4, 0), kBlack);

  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  // -1 empties the list, where another index removes one image.
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  for (HICON icon : {half, blue, fitted}) DestroyIcon(icon);
  ImageList_Destroy(list);
}

TEST(GdiIconTest, IconsFromBitmapsUseTheMaskAndItsSize) {
  HBITMAP colour = win::CreateBitmapFromPicture(win::Picture(2, 1, kBlue));
  // The set bit makes pixel 1 transparent. The icon does not take over the two bitmaps, so the
  // test deletes them itself.
  const BYTE maskBits[] = {0b01000000, 0};
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  const auto picture = win::PictureOfIcon(icon);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->IsTransparent(0, 0));
  EXPECT_TRUE(picture->IsTransparent(1, 0));
  info.hbmColor = nullptr;
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  DestroyIcon(icon);
  DeleteObject(colour);
  DeleteObject(mask);
}

// Each test registers under its own module handle, so registrations of other tests do not meet it.
HINSTANCE Module(std::uintptr_t number) { return reinterpret_cast<HINSTANCE>(number); }

TEST(GdiResourceTest, LoadsRegisteredPicturesByNumberOnly) {
  const HINSTANCE module = Module(0x7001);
  const win::Picture picture = win::PlaceholderPicture(3120, 32, 32);
  win::RegisterBitmapResource(module, 3120, picture);
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCE(3120));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(win::PictureOfBitmap(bitmap), picture);
  EXPECT_EQ(picture.Pixel(0, 0), RGB(64, 64, 64));
  EXPECT_NE(picture.Pixel(1, 1), picture.Pixel(0, 0));
  // The inside colour depends on the resource number, so two placeholders can be told apart on
  // screen.
  EXPECT_NE(win::PlaceholderPicture(3121, 4, 4).Pixel(1, 1), win::PlaceholderPicture(3120, 4, 4).Pixel(1, 1));

  // A lookup has to match the number, the module and the kind of picture; the next four calls each
  // miss in one way.
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCE(3121)), nullptr);
  EXPECT_EQ(LoadBitmapA(Module(0x7002), MAKEINTRESOURCE(3120)), nullptr);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(3120)), nullptr);  // a bitmap is not an icon
  EXPECT_EQ(LoadBitmapA(module, "IDB_FACE"), nullptr);
  win::UnregisterResources(module);
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCE(3120)), nullptr);
  DeleteObject(bitmap);
}

TEST(GdiResourceTest, APictureWithoutModuleServesModulesWithoutTheirOwn) {
  const HINSTANCE module = Module(0x7003);
  win::RegisterIconResource(nullptr, 3410, win::Picture(16, 16, kRed));
  win::RegisterIconResource(module, 3416, win::Picture(16, 16, kBlue));
  // The module's own blue picture must win over this one, although this one is registered later.
  win::RegisterIconResource(nullptr, 3416, win::Picture(16, 16, kGreen));

  HICON shared = LoadIconA(module, MAKEINTRESOURCE(3410));
  // Zero sizes keep the picture's own 16 x 16, while the request below scales to 8 x 8.
  HICON own = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCE(3416), IMAGE_ICON, 0, 0, 0));
  HICON small = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCE(3410), IMAGE_ICON, 8, 8, 0));
  EXPECT_EQ(win::PictureOfIcon(shared)->Width(), 32);  // LoadIcon gives the default icon size
  EXPECT_EQ(win::PictureOfIcon(shared)->Pixel(31, 31), kRed);
  EXPECT_EQ(win::PictureOfIcon(own)->Width(), 16);
  EXPECT_EQ(win::PictureOfIcon(own)->Pixel(0, 0), kBlue);
  EXPECT_EQ(win::PictureOfIcon(small)->Height(), 8);
  for (HICON icon : {shared, own, small}) DestroyIcon(icon);
  win::UnregisterResources(module);
  // Pictures under the null module would otherwise turn up in later tests, whatever module those
  // ask for.
  win::UnregisterResources(nullptr);
}

TEST(GdiResourceTest, ClassLibraryListsComeFromTheResourceModule) {
  const HINSTANCE module = Module(0x7004);
  win::Picture strip(8, 4, kBlue);
  DrawFramedSquare(strip, 0);
  win::RegisterBitmapResource(module, 3159, strip);
  // The class library calls below name no module and look in this one. The setting outlives the
  // test's objects, so it is reset at the end; later lookups would otherwise go to a module with
  // nothing registered.
  AfxSetResourceHandle(module);

  CImageList list;
  ASSERT_TRUE(list.Create(3159, 4, 0, kKey));
  EXPECT_EQ(list.GetImageCount(), 2);
  CBitmap more;
  ASSERT_TRUE(more.LoadBitmap(3159));
  EXPECT_EQ(list.Add(&more, kKey), 2);
  HICON icon = list.ExtractIcon(0);
  EXPECT_TRUE(win::PictureOfIcon(icon)->IsTransparent(0, 0));
  DestroyIcon(icon);

  Canvas canvas(4, 4);
  CDC* dc = CDC::FromHandle(canvas.dc());
  EXPECT_TRUE(list.Draw(dc, 0, POINT{0, 0}, ILD_TRANSPARENT));
  // Dots and not K around the square: Create already made the key colour transparent, and the
  // white canvas remains.
  EXPECT_EQ(canvas.Sketch({0, 0, 4, 4}, kListLegend), (Rows{"....", ".rr.", ".rr.", "...."}));

  CImageList missing;
  EXPECT_FALSE(missing.Create(3158, 4, 0, kKey));
  EXPECT_EQ(missing.GetSafeHandle(), nullptr);
  AfxSetResourceHandle(nullptr);
  win::UnregisterResources(module);
}

}  // namespace
