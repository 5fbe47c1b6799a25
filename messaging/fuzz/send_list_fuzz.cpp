// The send and receive lists' file from disk.  A file that loads holds at most the rows a list file holds,
// each with its texts ended within their fields, and saving the rows and loading them again gives the same
// rows.  The input is the file without its check word (SealedInput.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "SealedInput.h"
#include "conversation/FileDataList.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kFile[] = "C:\\send.lst";
constexpr char kSavedFile[] = "C:\\saved.lst";

bool SameRows(CZylWndFileDataList& first, CZylWndFileDataList& second) {
  if (first.GetItemCount() != second.GetItemCount()) return false;
  for (int i = 0; i < first.GetItemCount(); ++i)
    if (std::memcmp(first.GetItemData(i), second.GetItemData(i), sizeof(FILE_LIST_ITEM)) != 0) return false;
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(send_list)(const std::uint8_t* data, std::size_t size) {
  zyltest::WriteFuzzFile(kFile, SealedInput(zyltest::FuzzText({data, size})));
  CZylWndFileDataList list;
  if (!list.LoadSendListFile(kFile)) {
    zyltest::FuzzRequire(list.GetItemCount() == 0, "a refused file adds no row");
    return 0;
  }
  zyltest::FuzzRequire(list.GetItemCount() <= CZylWndFileDataList::kMaxSavedRows, "a list file holds at most 128 rows");
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const FILE_LIST_ITEM& row = *list.GetItemData(i);
    zyltest::FuzzRequire(std::memchr(row.szFileName, '\0', sizeof row.szFileName) != nullptr,
                         "a loaded text ends in its field");
  }
  zyltest::FuzzRequire(list.SaveSendListFile(kSavedFile), "loaded rows are saved");
  CZylWndFileDataList again;
  zyltest::FuzzRequire(again.LoadSendListFile(kSavedFile) && SameRows(list, again), "saved rows load as they were");
  return 0;
}
