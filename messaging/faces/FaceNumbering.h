// Where a face's picture sits in the module's face image lists.
//
// A face is a face number 0-84 with a state (0 online, 1 offline, 2 away); face number 85 stands for a
// custom picture, whose images follow the built-in ones.  Both lists start with two icons, then hold the
// built-in faces state by state.
#pragma once

#include "core/LeadingNumber.h"
#include "win/cstring.h"

namespace murmelo {

constexpr int kBuiltInFaceCount = 85;
constexpr int kFaceStateCount = 3;
constexpr int kCustomFaceNumber = 85;
constexpr int kLeadingFaceIcons = 2;
// Images of a freshly built list: the two icons and every built-in face in every state.
constexpr int kBuiltInFaceImageCount = kLeadingFaceIcons + kFaceStateCount * kBuiltInFaceCount;

// Index of (face, state) in a face list.
constexpr int FaceListIndex(int face, int state) { return kLeadingFaceIcons + state * kBuiltInFaceCount + face; }

// A face number from outside (the server, a peer): one the face lists hold (0 to kCustomFaceNumber), else the
// default face 0.
constexpr int FaceOfNumber(int face) { return face >= 0 && face <= kCustomFaceNumber ? face : 0; }

// A face number as the server writes it, read as LeadingNumber reads numbers, then as FaceOfNumber.
inline int FaceOfText(const CString& text) { return FaceOfNumber(LeadingNumber(text)); }

// Sizes of the large and the small list's images.
constexpr int kLargeFaceSize = 32;
constexpr int kSmallFaceSize = 16;

}  // namespace murmelo
