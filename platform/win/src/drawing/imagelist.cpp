/*
 * Keeps lists of equally sized pictures behind handles, draws them with optional overlays, and
 * tracks the one image being dragged. Bitmaps enter as strips that CutStrip divides into images,
 * icons are stretched to the list's size, and DrawImage puts a stored picture on a device context.
 * The drag state is shared by the whole process under a mutex: ImageList_BeginDrag must come
 * before the other drag calls, and ImageList_EndDrag frees the slot for the next drag. CImageList
 * wraps a handle and forwards to the same functions.
 */
#include "win/imagelist.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "win/window.h"

#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"

using namespace win::gdi;
using win::Picture;

namespace {

// Callers hold the list through the shared pointer while they work on it, and test it for null to
// reject a bad handle.
std::shared_ptr<ImageList> ListOf(HIMAGELIST himl) { return Find<ImageList>(himl); }

bool IsIndexIn(const ImageList& list, int i) { return i >= 0 && static_cast<std::size_t>(i) < list.images.size(); }

// Where transparency comes from when images are cut from a bitmap: a mask bitmap or a key colour.
struct MaskSource {
  // Callers set at most one of the two. With neither, only pixels beyond the edge of the strip
  // count as transparent.
  HBITMAP maskBitmap = nullptr;
  std::optional<COLORREF> keyColour;
};

// Image number `index` of a strip; what the strip lacks is black, and transparent in a masked list.
// Transparent pixels are black, as the list keeps them.
Picture CutImage(const ImageList& list, const Picture& strip, int index, const Picture* mask,
                 std::optional<COLORREF> keyColour) {
  Picture image(list.cx, list.cy);
  for (int y = 0; y < list.cy; ++y) {
    for (int x = 0; x < list.cx; ++x) {
      // With images 16 wide, column 3 of image 2 is strip column 2 * 16 + 3 = 35.
      const int stripX = index * list.cx + x;
      const bool covered = strip.Contains(stripX, y);
      const COLORREF pixel = strip.Pixel(stripX, y);
      // The key is compared by its low 24 bits, since the top byte of a COLORREF holds no colour.
      const bool transparent =
          !covered || (mask && IsMaskedOut(*mask, stripX, y)) || (keyColour && pixel == (*keyColour & 0xFFFFFF));
      // An unmasked list ignores mask and key here and stores the strip's pixel as it is. Pixels
      // set transparent get no colour and stay as the new picture had them.
      if (list.masked && transparent)
        image.SetTransparent(x, y, true);
      else if (covered)
        image.SetPixel(x, y, pixel);
    }
  }
  return image;
}

// The images a bitmap holds for the list (width / cx of them); nullopt when it holds none or a handle is
// unknown.
std::optional<std::vector<Picture>> CutStrip(const ImageList& list, HBITMAP hbmImage, const MaskSource& source) {
  const auto strip = Find<Bitmap>(hbmImage);
  const auto mask = Find<Bitmap>(source.maskBitmap);
  // A null mask handle means no mask, but a mask handle that cannot be found fails the whole call.
  if (!strip || (source.maskBitmap && !mask)) return std::nullopt;
  // The remainder is dropped: a strip 50 wide gives three images of 16, and one 15 wide gives
  // none. The division relies on ImageList_Create refusing a width of 0.
  const int count = strip->picture.Width() / list.cx;
  if (count == 0) return std::nullopt;
  std::vector<Picture> images;
  for (int index = 0; index < count; ++index)
    images.push_back(CutImage(list, strip->picture, index, mask ? &mask->picture : nullptr, source.keyColour));
  return images;
}

// Returns the index of the first new image, the others following it: adding three to a list of
// four returns 4. Everything is cut before the list is touched, so a failure returns -1 and leaves
// it unchanged.
int AddStrip(HIMAGELIST himl, HBITMAP hbmImage, const MaskSource& source) {
  const auto list = ListOf(himl);
  const auto images = list ? CutStrip(*list, hbmImage, source) : std::nullopt;
  if (!images) return -1;
  const auto first = static_cast<int>(list->images.size());
  list->images.insert(list->images.end(), images->begin(), images->end());
  return first;
}

// An icon's picture at the list's size: unmasked in an unmasked list, transparent pixels black otherwise.
Picture FittedIcon(const ImageList& list, const Picture& icon) {
  Picture image = Stretched(icon, list.cx, list.cy);
  if (!list.masked) {
    image.RemoveMask();
    return image;
  }
  // The colour under transparent pixels matters because ILD_IMAGE draws without regard to the mask
  // and would show it.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.IsTransparent(x, y)) image.SetPixel(x, y, RGB(0, 0, 0));
  return image;
}

void DrawImage(DeviceContext& dc, const ImageList& list, const Picture& image, int x, int y, UINT fStyle) {
  // Only the corner is mapped from logical to device coordinates; the size stays cx by cy pixels
  // whatever the mapping.
  const POINT corner = dc.ToDevice(POINT{x, y});
  const Area area = Limited(Area{corner.x, corner.y, list.cx, list.cy});
  // ILD_MASK wins when ILD_IMAGE is given as well.
  if (fStyle & ILD_MASK)
    DrawPicture(dc.Target().picture, area, MaskPicture(image));
  else
    DrawPicture(dc.Target().picture, area, image, fStyle & ILD_IMAGE);
}

// The image of overlay n (1 to 15) of a list, or null.
const Picture* OverlayImage(const ImageList& list, UINT n) {
  if (n < 1 || n > list.overlays.size()) return nullptr;
  // The table holds image indices, which are checked again at drawing time because images may have
  // been removed since the overlay was set.
  const int image = list.overlays[n - 1];
  return IsIndexIn(list, image) ? &list.images[static_cast<std::size_t>(image)] : nullptr;
}

// The one drag image of the process.
struct Drag {
  HIMAGELIST images = nullptr;  // a list of its own holding the dragged image
  HWND lockWindow = nullptr;
  POINT point{};
  POINT hotspot{};
  bool shown = false;
};

// The mutex guards `drag`, which is empty while nothing is being dragged.
struct DragSlot {
  std::mutex mutex;
  std::optional<Drag> drag;
};

DragSlot& TheDrag() {
  static auto* slot = new DragSlot;  // outlives drags still going on at exit
  return *slot;
}

// Runs `change` on the drag going on; FALSE when there is none.
template <typename Change>
BOOL ChangeDrag(Change change) {
  // `change` runs with the mutex held, so it must not call a function that locks the drag again:
  // std::mutex is not recursive.
  std::lock_guard lock(TheDrag().mutex);
  if (!TheDrag().drag) return FALSE;
  change(*TheDrag().drag);
  return TRUE;
}

}  // namespace

// Of the flags only ILC_MASK has an effect, and the last two arguments are ignored because the
// vector grows as needed. Refusing sizes below 1 here is what lets the cutting code divide by cx.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || !win::IsSupportedPictureSize(cx, cy)) return nullptr;
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->masked = flags & ILC_MASK;
  return AddHandle<HIMAGELIST>(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST himl) { return HandleTable::Instance().Remove<ImageList>(himl) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST himl) {
  const auto list = ListOf(himl);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  const auto list = ListOf(himl);
  // Both results are required; on failure neither is written.
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  return AddStrip(himl, hbmImage, {hbmMask, std::nullopt});
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  return AddStrip(himl, hbmImage, {nullptr, crMask});
}

// An index of -1 appends, any other must exist and is overwritten; the result is the index used,
// or -1. The icon may have any size, since it is fitted to the list first.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  const auto list = ListOf(himl);
  const auto icon = Find<Icon>(hicon);
  if (!list || !icon || (i != -1 && !IsIndexIn(*list, i))) return -1;
  Picture image = FittedIcon(*list, icon->picture);
  if (i != -1) {
    list->images[static_cast<std::size_t>(i)] = std::move(image);
    return i;
  }
  list->images.push_back(std::move(image));
  return static_cast<int>(list->images.size()) - 1;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  const auto list = ListOf(himl);
  if (!list || !IsIndexIn(*list, i)) return FALSE;
  auto images = CutStrip(*list, hbmImage, {hbmMask, std::nullopt});
  if (!images) return FALSE;
  // Only the first image of the strip is used, even if the bitmap is wide enough for several.
  list->images[static_cast<std::size_t>(i)] = std::move(images->front());
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  const auto list = ListOf(himl);
  if (!list || (i != -1 && !IsIndexIn(*list, i))) return FALSE;
  // Erasing one image moves the later ones down: after removing 2, the former image 3 is found at
  // 2. An index of -1 empties the list but keeps its handle valid.
  if (i == -1)
    list->images.clear();
  else
    list->images.erase(list->images.begin() + i);
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
  const auto list = ListOf(himl);
  if (!list || !IsIndexIn(*list, i)) return nullptr;
  return win::CreateIconFromPicture(list->images[static_cast<std::size_t>(i)]);
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  const auto list = ListOf(himl);
  const auto dc = Find<DeviceContext>(hdcDst);
  if (!list || !dc || !IsIndexIn(*list, i)) return FALSE;
  DrawImage(*dc, *list, list->images[static_cast<std::size_t>(i)], x, y, fStyle);
  // Bits 8 to 11 of the style carry the overlay number, so 0x200 selects overlay 2 and 0 selects
  // none. The overlay is drawn second, to lie on top, with the same style; a missing overlay does
  // not make the call fail.
  if (const Picture* overlay = OverlayImage(*list, (fStyle & ILD_OVERLAYMASK) >> 8))
    DrawImage(*dc, *list, *overlay, x, y, fStyle);
  return TRUE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
  const auto list = ListOf(himl);
  if (!list || !IsIndexIn(*list, iImage) || iOverlay < 1 || iOverlay > static_cast<int>(list->overlays.size()))
    return FALSE;
  // Overlay numbers start at 1 and table slots at 0, so overlay 1 is kept in slot 0.
  list->overlays[static_cast<std::size_t>(iOverlay - 1)] = iImage;
  return TRUE;
}

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
  const auto list = ListOf(himlTrack);
  if (!list || !IsIndexIn(*list, iTrack)) return FALSE;
  std::lock_guard lock(TheDrag().mutex);
  // A drag already going on is left alone; it has to be ended before another can begin.
  if (TheDrag().drag) return FALSE;
  // The image is copied into a list of its own, so changing or destroying the source list during
  // the drag does not affect it.
  auto copy = std::make_shared<ImageList>();
  copy->cx = list->cx;
  copy->cy = list->cy;
  copy->masked = list->masked;
  copy->images.push_back(list->images[static_cast<std::size_t>(iTrack)]);
  // The drag starts hidden and without a window; ImageList_DragEnter or ImageList_DragShowNolock
  // makes it visible.
  TheDrag().drag = Drag{AddHandle<HIMAGELIST>(std::move(copy)), nullptr, {}, {dxHotspot, dyHotspot}, false};
  return TRUE;
}

// A null window is accepted, but a handle that is no window is refused before the drag is touched.
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
  if (hwndLock && !IsWindow(hwndLock)) return FALSE;
  return ChangeDrag([&](Drag& drag) {
    drag.lockWindow = hwndLock;
    drag.point = {x, y};
    drag.shown = true;
  });
}

BOOL ImageList_DragMove(int x, int y) {
  return ChangeDrag([&](Drag& drag) { drag.point = {x, y}; });
}

// Only visibility changes; the position and the lock window are kept for when the image is shown
// again.
BOOL ImageList_DragShowNolock(BOOL fShow) {
  return ChangeDrag([&](Drag& drag) { drag.shown = fShow != FALSE; });
}

// Hides the image without ending the drag, so a later ImageList_DragEnter can show it over another
// window. The argument is ignored.
BOOL ImageList_DragLeave(HWND) {
  return ChangeDrag([](Drag& drag) {
    drag.lockWindow = nullptr;
    drag.shown = false;
  });
}

void ImageList_EndDrag() {
  std::lock_guard lock(TheDrag().mutex);
  if (!TheDrag().drag) return;
  // The list is destroyed and the slot cleared under one lock, so ImageList_GetDragImage cannot
  // hand out the handle of a list that is already gone.
  ImageList_Destroy(TheDrag().drag->images);
  TheDrag().drag.reset();
}

// The handle still belongs to the drag and dies with ImageList_EndDrag. It is returned even while
// the image is hidden; without a drag the two points are left unwritten.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot) {
  std::lock_guard lock(TheDrag().mutex);
  const std::optional<Drag>& drag = TheDrag().drag;
  if (!drag) return nullptr;
  if (ppt) *ppt = drag->point;
  if (pptHotspot) *pptHotspot = drag->hotspot;
  return drag->images;
}

// All fields are copied under one lock, so they describe the same moment of the drag.
std::optional<win::DragImageView> win::CurrentDragImage() {
  std::lock_guard lock(TheDrag().mutex);
  const std::optional<Drag>& drag = TheDrag().drag;
  if (!drag) return std::nullopt;
  return DragImageView{drag->images, drag->lockWindow, drag->point, drag->hotspot, drag->shown};
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
  // Wrappers let go of their handle before they go: the lists belong to someone else.
  struct Release {
    void operator()(CImageList* wrapper) const {
      wrapper->Detach();
      delete wrapper;
    }
  };
  // One wrapper is kept per handle and thread, so repeated calls on a thread return the same
  // pointer while the list lives.
  thread_local std::map<HIMAGELIST, std::unique_ptr<CImageList, Release>> wrappers;
  if (!ListOf(hImageList)) return nullptr;
  // Wrappers of destroyed lists are dropped on each call that gets this far, so a pointer returned
  // earlier must not be used once its list is gone.
  std::erase_if(wrappers, [](const auto& entry) { return !ListOf(entry.first); });
  auto& wrapper = wrappers[hImageList];
  if (!wrapper) {
    wrapper.reset(new CImageList);
    wrapper->Attach(hImageList);
  }
  return wrapper.get();
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // A wrapper that already holds a list refuses another, as overwriting the handle would lose the
  // first.
  if (m_hImageList || !hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  HBITMAP strip = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(static_cast<WORD>(nBitmapID)));
  if (!strip) return FALSE;
  BITMAP info{};
  GetObjectA(strip, sizeof(info), &info);
  // CLR_NONE stands for no key colour and gives an unmasked list.
  const bool masked = crMask != CLR_NONE;
  bool filled = Create(cx, info.bmHeight, masked ? ILC_MASK | ILC_COLOR : ILC_COLOR, 0, nGrow);
  // The image height is the bitmap's, and the number of images follows from its width divided by
  // cx.
  if (filled)
    filled =
        (masked ? ImageList_AddMasked(m_hImageList, strip, crMask) : ImageList_Add(m_hImageList, strip, nullptr)) >= 0;
  // The strip can go because the list holds its own copies of the pixels.
  DeleteObject(strip);
  if (!filled) DeleteImageList();
  return filled ? TRUE : FALSE;
}

// The handle is detached before it is destroyed, so the wrapper ends up empty and a second call
// returns FALSE.
BOOL CImageList::DeleteImageList() { return m_hImageList ? ImageList_Destroy(Detach()) : FALSE; }

// A null mask pointer adds the images without a mask.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, pbmImage ? HBITMAP(*pbmImage) : nullptr, pbmMask ? HBITMAP(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, pbmImage ? HBITMAP(*pbmImage) : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, pbmImage ? HBITMAP(*pbmImage) : nullptr,
                           pbmMask ? HBITMAP(*pbmMask) : nullptr);
}
