/*
 * Draws the images of a list into the cells of one bitmap and saves it as a PNG.
 */
#include "faces/FaceSheets.h"

namespace murmelo {

bool SaveFaceSheet(CImageList& list, const std::string& linuxPath) {
  const int count = list.GetImageCount();
  int cx = 0;
  int cy = 0;
  if (count <= 0 || !ImageList_GetIconSize(list, &cx, &cy)) return false;
  // Rounds up so that a part-filled last row gets its space: 257 images need (257 + 15) / 16 = 17
  // rows.
  const int rows = (count + kSheetColumns - 1) / kSheetColumns;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP sheet = ::CreateCompatibleBitmap(dc, cx * kSheetColumns, cy * rows);
  HGDIOBJ previous = ::SelectObject(dc, sheet);
  for (int i = 0; i < count; ++i)
    ::ImageList_Draw(list, i, dc, (i % kSheetColumns) * cx, (i / kSheetColumns) * cy, ILD_NORMAL);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  const bool saved = win::SaveBitmapAsPng(sheet, linuxPath);
  ::DeleteObject(sheet);
  return saved;
}

}  // namespace murmelo
