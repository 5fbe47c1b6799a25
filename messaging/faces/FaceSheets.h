// The face image lists as PNG sheets, for looking at them: images left to right, kSheetColumns a row.
#pragma once

#include <string>

#include "win/imagelist.h"

namespace murmelo {

constexpr int kSheetColumns = 16;

// Writes the list's images into a PNG file at linuxPath.  False for an empty list or a failed write.
bool SaveFaceSheet(CImageList& list, const std::string& linuxPath);

}  // namespace murmelo
