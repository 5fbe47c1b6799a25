// The file-transfer list window of the main panel's receive and send tabs: one row per transfer, each a
// FILE_LIST_ITEM the list keeps a copy of, and the list file in which a list keeps its rows between sessions.
// It paints each row as one line of text (name, size, state, progress); the list with columns, sorting and
// its menu is the foundation's selection list, still to come.
//
// User-interface thread only.
#pragma once

#include <span>
#include <vector>

#include "win/cstring.h"
#include "win/wnd.h"

// One transfer.  Texts are GBK, NUL-terminated within their fields.
struct FILE_LIST_ITEM {
  float fProgress = 0;         // percent
  char szFileName[128] = {};   // the name part of the path
  char szLocalPath[252] = {};  // the file here
  char szSize[20] = {};        // size text
  char szState[16] = {};       // state text ("等待接收", "开始接收", ...)
  char szPeer[40] = {};        // the receiving user's account, or the sending peer
  char szPath[252] = {};       // the path a peer asks the file by
};
static_assert(sizeof(FILE_LIST_ITEM) == 712, "the list file holds records of this size");

class CZylWndFileDataList : public CWnd {
  DECLARE_DYNCREATE(CZylWndFileDataList)

 public:
  // Rows a list file holds; a list of more keeps its newest (last) rows there.
  static constexpr int kMaxSavedRows = 128;
  // The list file in the user settings folder.
  static constexpr char kListFileName[] = "Orvik\\文件发送列表.lst";

  int GetItemCount() const { return static_cast<int>(m_rows.size()); }
  // The row's record, valid until the rows change; null outside the list.
  FILE_LIST_ITEM* GetItemData(int index);
  // Appends a copy of the record; answers its index.
  int InsertItem(const FILE_LIST_ITEM& record);
  // The row takes a copy of the record and the window is repainted; 1, or 0 outside the list.
  int SetItemData(int index, const FILE_LIST_ITEM& record);

  // 1: the rows become those of the list file of the logged-in user; 0: they are saved there.  A missing,
  // damaged or foreign file changes no row.
  void SerializeSendList(int load);
  // The same with the file named (a Windows path).  TRUE when the rows were read or written.
  BOOL LoadSendListFile(LPCSTR path);
  BOOL SaveSendListFile(LPCSTR path) const;

  // The rows of a list file's bytes; false when they are damaged: not one whole saved-data file, its two
  // entries missing or of other sizes, more rows than kMaxSavedRows, a text without its NUL or a progress
  // outside 0 to 100.
  static bool DecodeSendList(std::span<const char> bytes, std::vector<FILE_LIST_ITEM>& rows);

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  static CString UserListFile();
  static CString RowLine(const FILE_LIST_ITEM& row);

  std::vector<FILE_LIST_ITEM> m_rows;
};
