#include "files/TransferRows.h"

#include "win/gbk.h"

namespace murmelo {

CZylWndFileDataList* TransferList(CWnd* tab) { return dynamic_cast<CZylWndFileDataList*>(tab); }

bool SameTransferPath(std::string_view a, std::string_view b) { return win::GbkEqualsIgnoreCase(a, b); }

int FindTransferRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from) {
  if (!peer || !path) return -1;
  for (int index = from < 0 ? 0 : from; index < list.GetItemCount(); ++index) {
    const FILE_LIST_ITEM& row = *list.GetItemData(index);
    if (win::FieldText(row.szPeer) == peer && SameTransferPath(win::FieldText(row.szPath), path)) return index;
  }
  return -1;
}

std::string_view FileNamePart(std::string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t separator = win::FindGbkChar(path, '\\'); separator != std::string_view::npos;
       separator = win::FindGbkChar(path, '\\', separator + 1))
    nameStart = separator + 1;
  return path.substr(nameStart);
}

}  // namespace murmelo
