// The rows of the main panel's two file-transfer lists (the receive and send tabs, CZylWndFileDataList), as
// the file lists and the transfer events both use them.
//
// A row is a FILE_LIST_ITEM.  A send row's peer is the receiving user's account and its local path the
// file's full path, which is also the path the receiver asks for it by.  A receive row's peer is the sender's
// net address as the network names it, and its file name the last component of the file's path at the sender:
// the record keeps no room for that whole path, so a receive row is found by the name.  Paths and names are
// Windows names and compare as Windows compares them: ASCII letters without regard to case, every other byte
// exactly.  Peers compare exactly.
//
// User-interface thread only, as the list windows.
#pragma once

#include <cstddef>
#include <string_view>

#include "conversation/FileDataList.h"
#include "win/textfield.h"
#include "win/types.h"

class CWnd;

namespace murmelo {

// The list window of a file tab (the panel's m_pWndRecv or m_pWndSend); null when the tab is missing.
CZylWndFileDataList* TransferList(CWnd* tab);

// Whether two Windows paths (or names) name the same file.
bool SameTransferPath(std::string_view a, std::string_view b);

// The index of the first send row at or after `from` offering the file at `path` to `peer`; -1 when none.
int FindSendRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from = 0);
// The index of the first receive row at or after `from` of the file `peer` sends from `peerPath`; -1 when none.
int FindReceiveRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR peerPath, int from = 0);

// The name part of a Windows path: the text after its last backslash (the whole text when it has none).  A
// second byte of a double-byte character is never taken for a backslash.
std::string_view FileNamePart(std::string_view path);

// Writes a text into a text field of a row, cut at a GBK character boundary so the field keeps its NUL.
template <std::size_t N>
void SetRowText(char (&field)[N], std::string_view text) {
  win::CopyToField(field, text);
}

}  // namespace murmelo
