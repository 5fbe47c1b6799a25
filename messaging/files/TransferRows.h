// The rows of the main panel's two file-transfer lists (the receive and send tabs, CZylWndFileDataList), as
// the file lists and the transfer events both use them.
//
// A row is a FILE_LIST_ITEM.  It keeps the file's path at its sender in two fields: the folder (up to and
// including the last backslash) and the file name.  A send row's peer is the receiving user's account and its
// local path the file's full path, which is also the path the receiver asks for it by.  A receive row's peer
// is the sender's net address as the network names it, and its transfer is the file at that path: two files
// of one name from two folders of one sender are two transfers with two rows.  A folder longer than its field
// is kept as far as it fits and compared so.  Paths and names are Windows names and compare as Windows
// compares them: ASCII letters without regard to case, every other byte exactly.  Peers compare exactly.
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

// A finished row's progress, and the state texts both the panel and the list set.
inline constexpr float kComplete = 100.0F;
inline constexpr char kStateSending[] = "正在发送";
inline constexpr char kStateReceived[] = "接收完成";

// The list window of a file tab (the panel's m_pWndRecv or m_pWndSend); null when the tab is missing.
CZylWndFileDataList* TransferList(CWnd* tab);

// Whether two Windows paths (or names) name the same file.
bool SameTransferPath(std::string_view a, std::string_view b);

// The index of the first send row at or after `from` offering the file at `path` to `peer`; -1 when none.
int FindSendRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR path, int from = 0);
// The index of the first receive row at or after `from` of the file `peer` sends from `peerPath`; -1 when none
// or when the path names no file.
int FindReceiveRow(CZylWndFileDataList& list, LPCSTR peer, LPCSTR peerPath, int from = 0);
// The index of the first receive row of the transfer the row stands for (its peer, folder and name).
int FindSameReceiveRow(CZylWndFileDataList& list, const FILE_LIST_ITEM& row);

// The name part of a Windows path: the text after its last backslash (the whole text when it has none).  A
// second byte of a double-byte character is never taken for a backslash.
std::string_view FileNamePart(std::string_view path);

// Writes a text into a text field of a row, cut at a GBK character boundary so the field keeps its NUL.
template <std::size_t N>
void SetRowText(char (&field)[N], std::string_view text) {
  win::CopyToField(field, text);
}

// Writes the file's path at its sender into the row: its folder and its name.
void SetSenderPath(FILE_LIST_ITEM& row, std::string_view senderPath);

}  // namespace murmelo
