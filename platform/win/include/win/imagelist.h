// Image lists: numbered images of one size, each with an optional transparency mask, and the class
// library's CImageList over them.
//
// - A list made with ILC_MASK keeps a mask for each image; without it images are opaque and mask colours or
//   mask bitmaps are ignored.  Colour-depth flags are accepted; images keep their colours as they are.
// - Adding a bitmap adds width / cx images, taken left to right from its top cy rows (rows or columns the
//   bitmap lacks are black, and transparent in a masked list); a bitmap narrower than cx adds none and fails.
//   A mask colour makes the pixels of exactly that colour transparent; a mask bitmap makes its white pixels
//   transparent.
// - An icon added or replaced is stretched to the list's size when it has another.
// - The initial size and growth are accepted; a list grows as needed.
// - Overlays: ImageList_SetOverlayImage makes an image overlay n (1 to 15); drawing with
//   INDEXTOOVERLAYMASK(n) in the style draws that image over the one drawn.
// - Dragging: one drag image for the process at a time.  ImageList_BeginDrag copies an image into a list of
//   its own (ImageList_GetDragImage hands it out); DragEnter shows it over a window at a point of the
//   window's rectangle, DragMove moves it, DragShowNolock hides or shows it, DragLeave takes it off the
//   window and EndDrag ends the drag.  The image's top left lies at the drag point less the hot spot.  There
//   is no screen, so nothing is drawn; win::CurrentDragImage tells where the image is.
#pragma once

#include <optional>

#include "win/bitmap.h"
#include "win/gdi_classes.h"

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// Drawing styles: an image is drawn through its mask unless ILD_IMAGE; ILD_MASK draws the mask itself
// (black where the image shows, white where it is transparent).
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;
constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }
// The state image bits of the tree and list views' item states.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// Null when cx or cy is not positive or too large.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// The index of the first image added, -1 on failure.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// i -1 appends.  Returns the index of the image, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) { return ImageList_ReplaceIcon(himl, -1, hicon); }
// Replaces image i by the first cx x cy of the bitmap.
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// i -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
// A new icon of image i (the caller destroys it); null for an index outside the list.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// iOverlay 1 to 15.
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);

// FALSE when a drag is already going on or the image is missing.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
// The following are FALSE when no drag is going on.  hwndLock null: the screen; DragEnter is also FALSE for a
// handle that is no window.
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL fShow);
BOOL ImageList_DragLeave(HWND hwndLock);
void ImageList_EndDrag();
// The drag's image list (owned by the drag) and its point and hot spot; null when no drag is going on.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot);

namespace win {

struct DragImageView {
  HIMAGELIST images;
  HWND lockWindow;  // null outside DragEnter ... DragLeave
  POINT point;      // in lockWindow's rectangle
  POINT hotspot;
  bool shown;
};
// The drag going on, if any.
std::optional<DragImageView> CurrentDragImage();

}  // namespace win

class CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;

  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }
  // The object of a list: a wrapper kept for the calling thread; null for a handle that is no list.
  static CImageList* FromHandle(HIMAGELIST hImageList);
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
  }
  // A masked list of cx-wide images cut from resource bitmap nBitmapID (of AfxGetResourceHandle), with
  // crMask transparent; CLR_NONE gives an unmasked list.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, pDC ? pDC->m_hDC : nullptr, pt.x, pt.y, nStyle);
  }
  BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }

  BOOL BeginDrag(int nImage, POINT ptHotSpot) {
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
  }
  static BOOL DragEnter(CWnd* pWndLock, POINT point) {
    return ImageList_DragEnter(pWndLock ? pWndLock->m_hWnd : nullptr, point.x, point.y);
  }
  static BOOL DragMove(POINT pt) { return ImageList_DragMove(pt.x, pt.y); }
  static BOOL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
  static BOOL DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(pWndLock ? pWndLock->m_hWnd : nullptr); }
  static void EndDrag() { ImageList_EndDrag(); }
  static CImageList* GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot) {
    return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot));
  }
};
