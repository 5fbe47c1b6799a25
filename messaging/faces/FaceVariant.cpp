/*
 * Repaints custom face pictures and hands them to the resource object's face lists.
 * MakeFaceVariant loads the file at the large size, paints on it through a memory DC and only then
 * makes the small copy, so both sizes show the variant. ReloadFaceImages replaces the plain
 * picture and then calls it for the grey and the marked one; each starts again from the file, so
 * no variant is painted over another.
 */
#include "faces/FaceVariant.h"

#include "core/ZylQorQQResource.h"
#include "faces/FaceLists.h"
#include "faces/FaceNumbering.h"

namespace murmelo {
namespace {

constexpr COLORREF kBlack = 0x000000;
// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// notation.
constexpr COLORREF kMarkBand = 0x00FFFF;       // yellow
constexpr COLORREF kMarkBandFrame = 0xFFFFFF;  // white
constexpr COLORREF kMarkStroke = 0xFF0000;     // blue
constexpr int kMarkStrokeWidth = 2;

void PaintGrey(HDC dc) {
  for (int y = 0; y < kLargeFaceSize; ++y)
    for (int x = 0; x < kLargeFaceSize; ++x) {
      const COLORREF colour = ::GetPixel(dc, x, y);
      // Without the exception the key colour 0x848608 would become the grey (96, 96, 96).
      if (colour != kBlack && colour != kFaceKeyColour) ::SetPixel(dc, x, y, GreyOf(colour));
    }
}

void PaintMark(HDC dc) {
  HBRUSH band = ::CreateSolidBrush(kMarkBand);
  HPEN frame = ::CreatePen(PS_SOLID, 1, kMarkBandFrame);
  HPEN stroke = ::CreatePen(PS_SOLID, kMarkStrokeWidth, kMarkStroke);
  ::SelectObject(dc, band);
  ::SelectObject(dc, frame);
  ::Rectangle(dc, 0, 20, 32, 32);
  ::SelectObject(dc, stroke);
  // Start and end point of each stroke; all lie within the band, whose rows run from 20 to 31 as
  // Rectangle leaves out its bottom edge.
  constexpr POINT kStrokes[][2] = {{{3, 22}, {3, 29}},   {{4, 22}, {9, 27}},   {{10, 22}, {10, 29}},
                                   {{14, 29}, {17, 22}}, {{19, 29}, {24, 22}}, {{28, 29}, {20, 27}}};
  for (const auto& line : kStrokes) {
    ::MoveToEx(dc, line[0].x, line[0].y, nullptr);
    ::LineTo(dc, line[1].x, line[1].y);
  }
  ::MoveToEx(dc, 27, 27, nullptr);
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  ::DeleteObject(stroke);
  ::DeleteObject(frame);
  ::DeleteObject(band);
}

// Paints the variant into a bitmap through a memory DC like the screen's.
void PaintInto(HBITMAP bitmap, FaceVariant variant) {
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Restoring this state takes the picture out of the DC again, before it is copied or handed on.
  const int saved = ::SaveDC(memory);
  ::SelectObject(memory, bitmap);
  PaintFaceVariant(memory, variant);
  ::RestoreDC(memory, saved);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace

COLORREF GreyOf(COLORREF colour) {
  // The weights add up to 1000, so a channel can't exceed 255, and the 500 rounds to nearest: pure
  // green gives (149685 + 500) / 1000 = 150.
  const int grey = (GetRValue(colour) * 299 + GetGValue(colour) * 587 + GetBValue(colour) * 114 + 500) / 1000;
  return RGB(grey, grey, grey);
}

void PaintFaceVariant(HDC dc, FaceVariant variant) {
  switch (variant) {
    case FaceVariant::Grey: PaintGrey(dc); break;
    case FaceVariant::Marked: PaintMark(dc); break;
    case FaceVariant::Unchanged: break;
  }
}

bool MakeFaceVariant(const CString& path, FaceVariant variant, int index, bool replace) {
  CBitmap picture;
  if (!picture.Attach(LoadLargeFacePicture(path))) return false;
  PaintInto(picture, variant);
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CBitmap copy;
  if (!resource || !copy.Attach(SmallFaceCopy(picture))) return false;
  if (replace) return resource->ReplaceFaceImages(index, picture, copy);
  return resource->AddFaceImages(picture, copy, kFaceFileMask, kSmallCustomFaceMask) >= 0;
}

bool ReloadFaceImages(int index, const CString& path) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CBitmap picture;
  CBitmap copy;
  if (!resource || !LoadFacePictures(path, picture, copy) || !resource->ReplaceFaceImages(index, picture, copy))
    return false;
  // With index 257 the grey variant goes to 258 and the marked one to 259; a failure stops here,
  // and images replaced before it stay replaced.
  return MakeFaceVariant(path, FaceVariant::Grey, index + 1, true) &&
         MakeFaceVariant(path, FaceVariant::Marked, index + 2, true);
}

}  // namespace murmelo
