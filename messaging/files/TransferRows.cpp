/*
 * Finds rows of a transfer list by linear search and splits a sender's path into a row's folder
 * and name. A receive search first writes the wanted path into a scratch row with SetSenderPath,
 * so an overlong folder is cut before it is compared. Passing the last hit plus one as `from`
 * finds the next match.
 */
#include "files/TransferRows.h"

#include "win/gbk.h"

namespace murmelo {

namespace {

// The first row at or after `from` whose peer is `peer` and for which matches(row) holds.
template <class Matches>
int FindRow(CZylWndFileDataList& list, std::string_view peer, int from, Matches matches) {
  for (int index = from < 0 ? 0 : from; index < list.GetItemCount(); ++index) {
    const FILE_LIST_ITEM& row = *list.GetItemData(index);
    if (win::FieldText(row.szPeer) == peer && matches(row)) return index;
  }
  return -1;
}

// Whether the two rows stand for the file at one path at its sender (the peers aside).
bool SameSenderPath(const FILE_LIST_ITEM& a, const FILE_LIST_ITEM& b) {
  return SameTransferPath(win::FieldText(a.szFileName), win::FieldText(b.szFileName)) &&
         SameTransferPath(win::FieldText(a.szSenderFolder), win::FieldText(b.szSenderFolder));
}

int FindReceiveRowFrom(CZylWndFileDataList& list, const FILE_LIST_ITEM& transfer, int from) {
  // A path ending in a backslash leaves an empty name, which matches no row.
  if (transfer.szFileName[0] == '\0') return -1;
  return FindRow(list, win::FieldText(transfer.szPeer), from,
                 [&](const FILE_LIST_ITEM& row) { return SameSenderPath(row, transfer); });
}

}  // namespace

CZylWndFileDataList* TransferList(CWnd* tab) { return dynamic_cast<CZylWndFileDataList*>(tab); }

bool SameTransferPath(std::string_view a, std::string_view b) { return win::GbkEqualsIgnoreCase(a, b); }

int FindSendRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from) {
  if (!peer || !path) return -1;
  return FindRow(list, peer, from,
                 [&](const FILE_LIST_ITEM& row) { return SameTransferPath(win::FieldText(row.szLocalPath), path); });
}

int FindReceiveRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR peerPath, int from) {
  if (!peer || !peerPath) return -1;
  FILE_LIST_ITEM transfer;
  SetRowText(transfer.szPeer, peer);
  SetSenderPath(transfer, peerPath);
  return FindReceiveRowFrom(list, transfer, from);
}

int FindSameReceiveRow(CZylWndFileDataList& list, const FILE_LIST_ITEM& row) {
  return FindReceiveRowFrom(list, row, 0);
}

std::string_view FileNamePart(std::string_view path) {
  std::size_t nameStart = 0;
  // Each search resumes one past the backslash just found: "C:\a\b.txt" moves nameStart to 3, then
  // 5, and the result is "b.txt".
  for (std::size_t separator = win::FindGbkChar(path, '\\'); separator != std::string_view::npos;
       separator = win::FindGbkChar(path, '\\', separator + 1))
    nameStart = separator + 1;
  return path.substr(nameStart);
}

void SetSenderPath(FILE_LIST_ITEM& row, std::string_view senderPath) {
  const std::string_view name = FileNamePart(senderPath);
  // The folder is whatever precedes the name: for "C:\a\b.txt", 10 - 5 = 5 characters, "C:\a\". A
  // path without a backslash gets an empty folder.
  SetRowText(row.szSenderFolder, senderPath.substr(0, senderPath.size() - name.size()));
  SetRowText(row.szFileName, name);
}

}  // namespace murmelo
