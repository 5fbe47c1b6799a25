// The module's two face image lists (32 x 32 and 16 x 16) and the picture files they are built from.
//
// Layout of both lists: icons 3416 and 3417 at 0 and 1, then each built-in face at FaceListIndex(face,
// state), then the custom faces as they are added.  A built-in face comes from the file
// "<configuration folder>face\<face + 1>-<state + 1>.bmp" when it can be read, else it is the default
// picture of its state.
#pragma once

#include "win/cstring.h"
#include "win/imagelist.h"

namespace murmelo {

// Transparent colours of the pictures added to the lists.
constexpr COLORREF kFaceFileMask = 0x808000;
constexpr COLORREF kDefaultFaceMask = 0x848200;
constexpr COLORREF kSmallCustomFaceMask = 0x868400;

// Loads a face picture file at the large face size: a picture of another size is stretched, so it always
// makes exactly one image of a list.  Null when the file is missing or no readable BMP.
HBITMAP LoadLargeFacePicture(LPCSTR path);
// A copy of a large face picture at the small size; null when it can't be made.
HBITMAP SmallFaceCopy(HBITMAP large);

// Loads a face picture file at the large face size and a copy at the small size.  False, with both bitmaps
// left empty, when the file is missing or no readable BMP.
bool LoadFacePictures(LPCSTR path, CBitmap& large, CBitmap& small);

// Creates both lists (replacing what they held) and fills them with the icons and the built-in faces of the
// module's configuration folder (a Windows path ending in a backslash).  False when the module's pictures
// can't be loaded or a list can't be made.
bool BuildFaceLists(HINSTANCE module, const CString& configFolder, CImageList& large, CImageList& small);

// The file of a built-in face in the configuration folder; face and state count from 0.
CString FaceFilePath(const CString& configFolder, int face, int state);

}  // namespace murmelo
