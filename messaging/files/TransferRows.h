// The rows of the main panel's two file-transfer lists (the receive and send tabs, CZylWndFileDataList), as
// the file lists and the transfer events both use them.
//
// A row is a FILE_LIST_ITEM.  A send row's peer is the receiving user's account and its path the file's full
// path; a receive row's peer is the sender's net address as the network names it and its path the file's path
// at the sender.  Paths are Windows paths and compare as Windows compares names: ASCII letters without regard
// to case, every other byte exactly.  Peers compare exactly.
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

// Whether two Windows paths name the same file.
bool SameTransferPath(std::string_view a, std::string_view b);

// The index of the first row at or after `from` whose peer is `peer` and whose path is `path`; -1 when none.
int FindTransferRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from = 0);

// The name part of a Windows path: the text after its last backslash (the whole text when it has none).  A
// second byte of a double-byte character is never taken for a backslash.
std::string_view FileNamePart(std::string_view path);

// Writes a text into a text field of a row, cut at a GBK character boundary so the field keeps its NUL.
template <std::size_t N>
void SetRowText(char (&field)[N], std::string_view text) {
  win::CopyToField(field, text);
}

}  // namespace murmelo
