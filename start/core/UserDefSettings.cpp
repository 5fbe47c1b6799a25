/*
 * Reads workbench settings through the host's data channel and builds paths below the client home.
 * For a picture, the key's text is read, checked as a file name and then joined to the picture
 * folder; an empty path means the name was refused.
 */
#include "core/UserDefSettings.h"

#include <string>
#include <vector>

#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace dawnpad::userdef {

CString ReadText(LPCSTR key, int size) {
  // Must precede the cast: a negative size would become a huge unsigned buffer length.
  if (size <= 0) return CString();
  std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(key, "", buffer.data(), static_cast<DWORD>(size));
  return CString(win::FieldText(buffer.data(), buffer.size()).c_str());
}

int ReadInt(LPCSTR key, int defaultValue) {
  return CZylDataChannelCtrl::GetPrivateProfileInt_UserDef(key, defaultValue);
}

CString ConfigFile(LPCSTR name) {
  CString path;
  path.Format("%s\\zylconfig\\%s", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome),
              name);
  return path;
}

CString PictureFolder() { return ConfigFile("ZylQorICO\\FACE"); }

CString PicturePath(const CString& pictureName) {
  // Checked before joining, while the name still stands without its folder.
  if (!win::IsPlainFileName(pictureName.GetString())) return CString();
  return PictureFolder() + "\\" + pictureName;
}

CString PicturePathOfKey(LPCSTR key) { return PicturePath(ReadText(key, 64)); }

}  // namespace dawnpad::userdef
