/*
 * Decodes a Base64 picture into a file in a per-user folder and loads that file into the face
 * lists. The path comes first, since writing and loading both take it; beyond the file the
 * functions share no state of their own. Failure shows in the return value: an empty path, false
 * or 0.
 */
#include "panel/CustomFacePictures.h"

#include <vector>

#include "core/Base64.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceLists.h"
#include "faces/FaceVariant.h"
#include "win/bitmap.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace murmelo::panel {

CString CustomFacePicturePath(const CString& route, const CString& userId) {
  if (!win::IsPlainFileName(route.GetString()) || !win::IsPlainFileName(userId.GetString())) return {};
  CString routeFolder;
  routeFolder.Format("%s\\%s", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
                     route.GetString());
  ::CreateDirectoryA(routeFolder, nullptr);
  // CreateDirectoryA makes one level only, so the route's folder has to exist before the user's.
  const CString folder = routeFolder + "\\" + userId;
  ::CreateDirectoryA(folder, nullptr);
  return folder + "\\face1.bmp";
}

bool WriteCustomFacePicture(const CString& path, const CString& base64) {
  const auto length = static_cast<unsigned>(base64.GetLength());
  int decoded = 0;
  // The pass without a buffer yields just the size, so the limit is checked before memory is
  // taken.
  Base64Decode(base64, length, nullptr, &decoded);
  if (decoded <= 0 || decoded > kMaxCustomFaceBytes) return false;
  std::vector<BYTE> picture(static_cast<std::size_t>(decoded));
  Base64Decode(base64, length, picture.data(), &decoded);
  return CZylDataChannelCtrl::write_ZfcFile(path, picture.data(), -1, decoded, -1, -1, "设置文件", 0) == 1;
}

int AddCustomFacePictures(CZylQorQQResource& resource, const CString& path, COLORREF smallMask) {
  CBitmap large;
  CBitmap small;
  if (!LoadFacePictures(path, large, small)) return 0;
  const int index = resource.AddFaceImages(large, small, kFaceFileMask, smallMask);
  // A picture that got no index gets no variants either.
  if (index < 0) return 0;
  MakeFaceVariant(path, FaceVariant::Grey, 0, false);
  MakeFaceVariant(path, FaceVariant::Marked, 0, false);
  return index;
}

}  // namespace murmelo::panel
