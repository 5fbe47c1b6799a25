// Users' custom face pictures: the file each user's picture is kept in, and its three images in the face
// lists (the picture, its grey and its marked variant).
#pragma once

#include "win/cstring.h"
#include "win/gdi_picture.h"

class CZylQorQQResource;

namespace murmelo::panel {

// The user's picture file "<users' data>\<route>\<user id>\face1.bmp"; its folders are made when missing.
// Empty when the route or the user id is no plain file name: both come from outside.
CString CustomFacePicturePath(const CString& route, const CString& userId);

// Writes the picture of the Base64 text (as far as it decodes) to the file; nothing when nothing decodes or the
// picture is larger than kMaxCustomFaceBytes (a face is a small picture).  True when written.
constexpr int kMaxCustomFaceBytes = 1 << 20;
bool WriteCustomFacePicture(const CString& path, const CString& base64);

// Appends the picture of the file and its grey and marked variants to both face lists, the small list's
// picture with smallMask as its transparent colour; the large list's index of the picture, 0 when the file
// can't be read (the lists are unchanged then).
int AddCustomFacePictures(CZylQorQQResource& resource, const CString& path, COLORREF smallMask);

}  // namespace murmelo::panel
