#include "files/TransferRows.h"

#include "win/gbk.h"

namespace murmelo {

namespace {

// The first row at or after `from` whose peer is `peer` and whose key field (keyOf(row)) names `key`.
template <class KeyOf>
int FindRow(CZylWndFileDataList& list, LPCSTR peer, std::string_view key, int from, KeyOf keyOf) {
  for (int index = from < 0 ? 0 : from; index < list.GetItemCount(); ++index) {
    const FILE_LIST_ITEM& row = *list.GetItemData(index);
    if (win::FieldText(row.szPeer) == peer && SameTransferPath(keyOf(row), key)) return index;
  }
  return -1;
}

}  // namespace

CZylWndFileDataList* TransferList(CWnd* tab) { return dynamic_cast<CZylWndFileDataList*>(tab); }

bool SameTransferPath(std::string_view a, std::string_view b) { return win::GbkEqualsIgnoreCase(a, b); }

int FindSendRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from) {
  if (!peer || !path) return -1;
  return FindRow(list, peer, path, from, [](const FILE_LIST_ITEM& row) { return win::FieldText(row.szLocalPath); });
}

int FindReceiveRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR peerPath, int from) {
  if (!peer || !peerPath) return -1;
  const std::string_view name = FileNamePart(peerPath);
  if (name.empty()) return -1;
  return FindRow(list, peer, name, from, [](const FILE_LIST_ITEM& row) { return win::FieldText(row.szFileName); });
}

std::string_view FileNamePart(std::string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t separator = win::FindGbkChar(path, '\\'); separator != std::string_view::npos;
       separator = win::FindGbkChar(path, '\\', separator + 1))
    nameStart = separator + 1;
  return path.substr(nameStart);
}

}  // namespace murmelo
