// The messaging module library: the host finds the resource class through this export and registers it
// under the library's name, "Murmelo".
#include <string>

#include "core/ZylQorQQResource.h"
#include "faces/FaceSheets.h"
#include "zylfc/ZylModule.h"

ZYL_EXTENSION_RESOURCE_CLASS(CZylQorQQResource);

// The face lists as "faces-large.png" and "faces-small.png", one sheet each.
int ZylWriteSessionPictures(const char* linuxFolder) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || !linuxFolder) return 0;
  const std::string folder = std::string(linuxFolder) + "/";
  return (murmelo::SaveFaceSheet(resource->GetLargeFaceList(), folder + "faces-large.png") ? 1 : 0) +
         (murmelo::SaveFaceSheet(resource->GetSmallFaceList(), folder + "faces-small.png") ? 1 : 0);
}
