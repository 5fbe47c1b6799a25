/*
 * Implements the icon calls over the handle table. An icon is a single picture, whose mask marks
 * the pixels to leave alone when it is drawn. Creating and copying both end in
 * win::CreateIconFromPicture, which stores its own copy, so later changes to the source bitmaps do
 * not reach the icon. Drawing finds the DC and icon by handle, moves the corner to device
 * coordinates and leaves scaling and clipping to DrawPicture.
 */
#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"
#include "win/bitmap.h"

using namespace win::gdi;
using win::Picture;

namespace {

// A mask bitmap's white pixels are transparent; pixels it does not cover stay opaque.
void ApplyMaskBitmap(Picture& picture, const Picture& mask) {
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetTransparent(x, y, IsMaskedOut(mask, x, y));
}

int DrawnSize(int requested, UINT flags, int own) {
  // Zero asks for a default: the system icon size under DI_DEFAULTSIZE, otherwise the picture's
  // own side.
  if (requested) return requested;
  return (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : own;
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* piconinfo) {
  if (!piconinfo) return nullptr;
  const auto colour = Find<Bitmap>(piconinfo->hbmColor);
  const auto mask = Find<Bitmap>(piconinfo->hbmMask);
  // A null mask handle is allowed, but one that names no bitmap fails the call.
  if (!colour || (piconinfo->hbmMask && !mask)) return nullptr;
  Picture picture = colour->picture;
  if (mask) ApplyMaskBitmap(picture, mask->picture);
  return win::CreateIconFromPicture(picture);
}

HICON CopyIcon(HICON hIcon) {
  const auto icon = Find<Icon>(hIcon);
  return icon ? win::CreateIconFromPicture(icon->picture) : nullptr;
}

BOOL DestroyIcon(HICON hIcon) { return HandleTable::Instance().Remove<Icon>(hIcon) ? TRUE : FALSE; }

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  return DrawIconEx(hDC, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags) {
  const auto dc = Find<DeviceContext>(hdc);
  const auto icon = Find<Icon>(hIcon);
  const UINT parts = diFlags & DI_NORMAL;
  if (!dc || !icon || !parts || cxWidth < 0 || cyWidth < 0) return FALSE;
  const POINT corner = dc->ToDevice(POINT{xLeft, yTop});
  const Area area = Limited(Area{corner.x, corner.y, DrawnSize(cxWidth, diFlags, icon->picture.Width()),
                                 DrawnSize(cyWidth, diFlags, icon->picture.Height())});
  Picture& target = dc->Target().picture;
  // The mask alone is painted as a picture, the image alone overwrites the whole area, and both
  // together skip the transparent pixels.
  if (parts == DI_MASK)
    DrawPicture(target, area, MaskPicture(icon->picture));
  else
    DrawPicture(target, area, icon->picture, parts == DI_IMAGE);
  return TRUE;
}

namespace win {

HICON CreateIconFromPicture(const Picture& picture) {
  if (picture.Width() == 0 || picture.Height() == 0) return nullptr;
  auto icon = std::make_shared<gdi::Icon>();
  icon->picture = picture;
  return gdi::AddHandle<HICON>(std::move(icon));
}

std::optional<Picture> PictureOfIcon(HICON icon) {
  const auto object = gdi::Find<gdi::Icon>(icon);
  if (!object) return std::nullopt;
  return object->picture;
}

}  // namespace win
