/*
 * Keeps numbered bitmaps and icons in two separate tables and makes GDI handles from them or from
 * picture files. LoadImageA does the work for LoadBitmapA and LoadIconA: it finds the source
 * picture, settles the size, stretches if needed and creates the handle. CopyImage follows the
 * same sizing from an existing handle. Pictures have to be registered under the same module and
 * number before a load can find them.
 */
#include <atomic>

#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"
#include "ui/numbered_resources.h"
#include "win/bitmap.h"

using namespace win::gdi;
using win::Picture;

namespace {

using PictureResources = win::detail::NumberedResources<Picture>;

// Never deleted, so registrations during static initialisation and lookups during shutdown both
// find a live table.
PictureResources& Bitmaps() {
  static auto* bitmaps = new PictureResources;
  return *bitmaps;
}

PictureResources& Icons() {
  static auto* icons = new PictureResources;
  return *icons;
}

// Atomic, so threads may read and set the module without a lock.
std::atomic<HINSTANCE> g_resourceModule{nullptr};

std::optional<Picture> SourcePicture(HINSTANCE module, LPCSTR name, UINT type, UINT flags) {
  // With this flag the name is a path, so a number is refused; without it only a number is
  // accepted.
  if (flags & LR_LOADFROMFILE) return IS_INTRESOURCE(name) ? std::nullopt : win::ReadPictureFile(name);
  if (!IS_INTRESOURCE(name)) return std::nullopt;
  const UINT id = win::detail::ResourceNumber(name);
  return type == IMAGE_ICON ? Icons().Find(module, id) : Bitmaps().Find(module, id);
}

// A requested size wins. The default size uses the icon width for height as well, so it is square;
// without it the picture keeps its own measure.
int SizeFor(int requested, bool defaultSize, int own) {
  if (requested) return requested;
  return defaultSize ? GetSystemMetrics(SM_CXICON) : own;
}

std::optional<Picture> Resized(Picture picture, int width, int height) {
  // A picture already of the right size is passed on without stretching or a size check.
  if (width == picture.Width() && height == picture.Height()) return picture;
  if (!win::IsSupportedPictureSize(width, height)) return std::nullopt;
  return Stretched(picture, width, height);
}

// A copy at cx x cy, each 0 keeping the picture's own.
std::optional<Picture> CopySized(const Picture& picture, int cx, int cy) {
  return Resized(picture, cx ? cx : picture.Width(), cy ? cy : picture.Height());
}

}  // namespace

HINSTANCE AfxGetResourceHandle() { return g_resourceModule.load(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceModule.store(hInstResource); }

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  // Negative sizes are refused, while 0 means that SizeFor chooses.
  if ((type != IMAGE_BITMAP && type != IMAGE_ICON) || cx < 0 || cy < 0) return nullptr;
  auto picture = SourcePicture(hInst, name, type, fuLoad);
  if (!picture) return nullptr;
  const bool defaultSize = type == IMAGE_ICON && (fuLoad & LR_DEFAULTSIZE);
  const int width = SizeFor(cx, defaultSize, picture->Width());
  const int height = SizeFor(cy, defaultSize, picture->Height());
  picture = Resized(std::move(*picture), width, height);
  if (!picture) return nullptr;
  if (type == IMAGE_ICON) return win::CreateIconFromPicture(*picture);
  return win::CreateBitmapFromPicture(*picture);
}

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  return static_cast<HBITMAP>(LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  if (cx < 0 || cy < 0) return nullptr;
  HANDLE copy = nullptr;
  if (type == IMAGE_BITMAP) {
    const auto bitmap = Find<Bitmap>(h);
    auto picture = bitmap ? CopySized(bitmap->picture, cx, cy) : std::nullopt;
    if (picture) copy = AddHandle<HBITMAP>(NewBitmap(std::move(*picture), bitmap->monochrome));
    // The original is deleted only once a copy exists, so a failed copy leaves the caller's handle
    // valid. The icon branch keeps the same rule.
    if (copy && (flags & LR_COPYDELETEORG)) DeleteObject(h);
  } else if (type == IMAGE_ICON) {
    const auto icon = Find<Icon>(h);
    const auto picture = icon ? CopySized(icon->picture, cx, cy) : std::nullopt;
    if (picture) copy = win::CreateIconFromPicture(*picture);
    if (copy && (flags & LR_COPYDELETEORG)) DestroyIcon(static_cast<HICON>(h));
  }
  return copy;
}

namespace win {

void RegisterBitmapResource(HINSTANCE module, UINT id, Picture picture) {
  // Bitmaps are stored without a mask; icons, registered below, keep theirs.
  picture.RemoveMask();
  Bitmaps().Register(module, id, std::move(picture));
}

void RegisterIconResource(HINSTANCE module, UINT id, Picture picture) {
  Icons().Register(module, id, std::move(picture));
}

Picture PlaceholderPicture(UINT id, int width, int height) {
  // The number alone fixes the colour, each channel between 64 and 223: id 1 gives 117, 161, 93,
  // and id 4 has red 64 + 212 % 160 = 116.
  const COLORREF field = RGB(64 + id * 53 % 160, 64 + id * 97 % 160, 64 + id * 29 % 160);
  Picture picture(width, height, RGB(64, 64, 64));
  // The fill stops one pixel short on every side, leaving the dark grey as a border.
  FillArea(picture, {1, 1, width - 1, height - 1}, field);
  return picture;
}

}  // namespace win
