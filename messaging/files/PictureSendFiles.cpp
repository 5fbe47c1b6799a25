#include "files/PictureSendFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "win/path.h"

namespace murmelo {

namespace {

constexpr char kPageName[] = "QQSendtemp.htm";
constexpr char kBundleName[] = "QQSendall.qtemp";
constexpr char kFolderPattern[] = "~send.XXXXXX";

}  // namespace

PictureSendFiles::PictureSendFiles(const CString& folder) {
  std::string pattern = (std::filesystem::path(win::MapPath(folder.GetString())) / kFolderPattern).string();
  // mkdtemp makes a folder of a fresh name that only this user may enter.
  if (::mkdtemp(pattern.data()))
    m_folder = folder + std::filesystem::path(pattern).filename().string().c_str() + "\\";
}

PictureSendFiles::~PictureSendFiles() {
  if (!Made()) return;
  ::DeleteFileA(Page());
  ::DeleteFileA(Bundle());
  std::error_code error;
  std::filesystem::remove(win::MapPath(m_folder.GetString()), error);  // only when empty
}

CString PictureSendFiles::Page() const { return m_folder + kPageName; }
CString PictureSendFiles::Bundle() const { return m_folder + kBundleName; }

}  // namespace murmelo
