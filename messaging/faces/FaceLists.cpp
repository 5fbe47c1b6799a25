/*
 * Builds the large and the small face list side by side, one picture to each per step, so that an
 * index means the same face in both. BuildFaceLists empties the lists, loads the default pictures,
 * creates the lists and then adds the two icons and the built-in faces. Each face comes from its
 * file through LoadFacePictures, or else from the default bitmaps, which stay loaded for the whole
 * build.
 */
#include "faces/FaceLists.h"

#include <array>

#include "core/ResourceIds.h"
#include "faces/FaceNumbering.h"

namespace murmelo {
namespace {

constexpr UINT kFaceListFlags = ILC_MASK | ILC_COLORDDB;
constexpr int kFaceListInitialSize = 255;

struct DefaultFaces {
  std::array<CBitmap, kFaceStateCount> large;
  std::array<CBitmap, kFaceStateCount> small;
};

bool LoadDefaultFaces(HINSTANCE module, DefaultFaces& faces) {
  for (int state = 0; state < kFaceStateCount; ++state) {
    const auto s = static_cast<std::size_t>(state);
    if (!faces.large[s].Attach(::LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(kBitmapLargeDefaultFace[s])))) ||
        !faces.small[s].Attach(::LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(kBitmapSmallDefaultFace[s])))))
      return false;
  }
  return true;
}

bool AddIcon(HINSTANCE module, UINT id, CImageList& large, CImageList& small) {
  // Size 0 by 0 without LR_DEFAULTSIZE takes the icon at its resource's own size; without
  // LR_SHARED the handle must be destroyed here, whether or not the lists took it.
  HICON icon = static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)), IMAGE_ICON, 0, 0,
                                               LR_DEFAULTCOLOR));
  if (!icon) return false;
  const bool added = large.Add(icon) >= 0 && small.Add(icon) >= 0;
  ::DestroyIcon(icon);
  return added;
}

void AddBuiltInFace(const CString& configFolder, int face, int state, DefaultFaces& defaults, CImageList& large,
                    CImageList& small) {
  CBitmap picture;
  CBitmap copy;
  if (LoadFacePictures(FaceFilePath(configFolder, face, state), picture, copy)) {
    large.Add(&picture, kFaceFileMask);
    small.Add(&copy, kFaceFileMask);
    return;
  }
  const auto s = static_cast<std::size_t>(state);
  large.Add(&defaults.large[s], kDefaultFaceMask);
  small.Add(&defaults.small[s], kDefaultFaceMask);
}

}  // namespace

HBITMAP LoadLargeFacePicture(LPCSTR path) {
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, kLargeFaceSize, kLargeFaceSize, LR_LOADFROMFILE));
}

HBITMAP SmallFaceCopy(HBITMAP large) {
  return static_cast<HBITMAP>(::CopyImage(large, IMAGE_BITMAP, kSmallFaceSize, kSmallFaceSize, 0));
}

bool LoadFacePictures(LPCSTR path, CBitmap& large, CBitmap& small) {
  HBITMAP picture = LoadLargeFacePicture(path);
  if (!picture) return false;
  HBITMAP copy = SmallFaceCopy(picture);
  // Neither handle is attached until both exist, so a failed copy leaves the caller's bitmaps
  // untouched, and the picture, which nothing owns yet, is deleted.
  if (!copy) {
    ::DeleteObject(picture);
    return false;
  }
  large.Attach(picture);
  small.Attach(copy);
  return true;
}

CString FaceFilePath(const CString& configFolder, int face, int state) {
  CString path;
  // File numbers count from 1: face 4 in state 2 is "face\5-3.bmp".
  path.Format("%sface\\%d-%d.bmp", configFolder.GetString(), face + 1, state + 1);
  return path;
}

bool BuildFaceLists(HINSTANCE module, const CString& configFolder, CImageList& large, CImageList& small) {
  DefaultFaces defaults;
  large.DeleteImageList();
  small.DeleteImageList();
  if (!LoadDefaultFaces(module, defaults) ||
      !large.Create(kLargeFaceSize, kLargeFaceSize, kFaceListFlags, kFaceListInitialSize, 0) ||
      !small.Create(kSmallFaceSize, kSmallFaceSize, kFaceListFlags, kFaceListInitialSize, 0) ||
      !AddIcon(module, kIconFaceListFirst, large, small) || !AddIcon(module, kIconFaceListSecond, large, small))
    return false;
  // State is the outer loop because FaceListIndex counts that way: face 3 in state 1 has to land
  // at 2 + 1 * 85 + 3 = 90.
  for (int state = 0; state < kFaceStateCount; ++state)
    for (int face = 0; face < kBuiltInFaceCount; ++face) AddBuiltInFace(configFolder, face, state, defaults, large, small);
  return true;
}

}  // namespace murmelo
