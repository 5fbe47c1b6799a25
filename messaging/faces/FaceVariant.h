// The grey and the marked variant of a custom face picture.
//
// A custom face takes three neighbouring images in both face lists: the picture, its grey variant (shown
// while the user is offline) and its marked variant.
#pragma once

#include "win/cstring.h"
#include "win/gdi.h"

namespace murmelo {

enum class FaceVariant {
  Unchanged = 0,
  Grey = 1,    // every pixel but black and the key colour becomes its grey
  Marked = 2,  // a yellow band with a blue mark across the bottom
};

// Left as they are by the grey variant.
constexpr COLORREF kFaceKeyColour = 0x848608;

// The grey of a colour: (red * 299 + green * 587 + blue * 114 + 500) / 1000 in every channel.
COLORREF GreyOf(COLORREF colour);

// Paints the variant into the 32 x 32 picture of the bitmap selected into dc.
void PaintFaceVariant(HDC dc, FaceVariant variant);

// Loads the picture file, paints the variant into it and puts it into the resource object's face lists: at
// index (replace) or appended.  Without the resource object only the picture is made.  False when the file
// can't be read or the lists refused the pictures.
bool MakeFaceVariant(const CString& path, FaceVariant variant, int index, bool replace);

// Puts a user's new custom picture file and its two variants at index, index + 1 and index + 2 of both face
// lists.  False, with the lists unchanged, when there is no resource object or the file can't be read.
bool ReloadFaceImages(int index, const CString& path);

}  // namespace murmelo
