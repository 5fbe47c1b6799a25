// The file-transfer list window of the main panel's receive tab (child id 4) and send tab (child id 5): one
// row per transfer, each a FILE_LIST_ITEM the list keeps a copy of, under four columns (progress, local
// path, size, state), sortable by any of them.
//
// The panel adds and updates the rows as transfers start, advance and end; this window adds the context menu
// of a row and its commands (open, save as, delete the received file; abort; remove the row), the double
// click that opens a row's file, and the send-list file in which the send list keeps its unfinished rows
// between sessions: closing drops the finished rows of either list, and the send list saves the rest.
// Commands act on the row last clicked and do nothing when that row has gone or now holds another transfer,
// or when the command is not one its menu offers.  A file is opened through the host, which records the
// request and never runs the file.
//
// Rows are records: their indexes stay as they are whatever order the list shows them in.
//
// User-interface thread only.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "win/cstring.h"
#include "zylfc/ZylSelectList.h"

// One transfer, as a row shows it and the send-list file stores it.  Texts are GBK, NUL-terminated within
// their fields.
struct FILE_LIST_ITEM {
  float fProgress = 0;          // percent, 0 to 100; 100: complete
  char szSenderFolder[128] = {};  // the folder of the file at its sender: with the file name, the transfer's key
  char szLocalPath[252] = {};   // the file here: the file offered, or where the received file is written
  char szSize[20] = {};         // size text
  char szState[16] = {};        // state text ("等待接收", "正在接收", "接收完成", ...)
  char szPeer[40] = {};         // a send row's receiving account; a receive row's sender (its net address)
  char szFileName[252] = {};    // the last component of the file's path
};
inline constexpr std::size_t kFileRecordProgressOffset = 0;
inline constexpr std::size_t kFileRecordLocalPathOffset = 132;
inline constexpr std::size_t kFileRecordSizeOffset = 384;
inline constexpr std::size_t kFileRecordStateOffset = 404;
inline constexpr std::size_t kFileRecordPeerOffset = 420;
inline constexpr std::size_t kFileRecordFileNameOffset = 460;
static_assert(sizeof(FILE_LIST_ITEM) == 712, "the send-list file holds records of this size");
static_assert(offsetof(FILE_LIST_ITEM, fProgress) == kFileRecordProgressOffset &&
              offsetof(FILE_LIST_ITEM, szLocalPath) == kFileRecordLocalPathOffset &&
              offsetof(FILE_LIST_ITEM, szSize) == kFileRecordSizeOffset &&
              offsetof(FILE_LIST_ITEM, szState) == kFileRecordStateOffset &&
              offsetof(FILE_LIST_ITEM, szPeer) == kFileRecordPeerOffset &&
              offsetof(FILE_LIST_ITEM, szFileName) == kFileRecordFileNameOffset);

class CZylWndFileDataList : public CZylSelectList {
  DECLARE_DYNCREATE(CZylWndFileDataList)

 public:
  // The child ids the panel gives its two lists.
  static constexpr UINT kReceiveListId = 4;
  static constexpr UINT kSendListId = 5;

  // Commands of the context menu.
  static constexpr UINT kCmdRemoveFromList = 3546;
  static constexpr UINT kCmdOpenFile = 3556;
  static constexpr UINT kCmdSaveAs = 42869;
  static constexpr UINT kCmdDeleteFile = 42870;
  static constexpr UINT kCmdAbortReceive = 3547;
  static constexpr UINT kCmdAbortSend = 3548;

  // Rows the send-list file holds; a list of more keeps its newest (last) rows there.
  static constexpr int kMaxSavedRows = 128;
  // The send-list file in the user settings folder.
  static constexpr char kListFileName[] = "Orvik\\文件发送列表.lst";

  CZylWndFileDataList();

  // The row's record, valid until the rows change; null outside the list.
  FILE_LIST_ITEM* GetItemData(int index);
  // Appends a copy of the record; answers its index.
  int InsertItem(const FILE_LIST_ITEM& record);
  // The row takes a copy of the record and the window is repainted; 1, or 0 outside the list.
  int SetItemData(int index, const FILE_LIST_ITEM& record);

  // The row the last mouse click hit, -1 when none.
  int GetClickedRow() const { return m_nClickedRow; }

  // At log-off: the send list keeps its unfinished rows in the leaving user's send-list file, then both lists
  // are emptied, so the next user sees none of his transfers.
  void ClearForNextUser();

  // On the send list (child id 5) only: 1, the rows become those of the send-list file of the logged-in
  // user; 0, they are saved there.  A missing, damaged or foreign file changes no row.
  void SerializeSendList(int load);
  // The same with the file named (a Windows path), on any list.  TRUE when the rows were read or written.
  BOOL LoadSendListFile(LPCSTR path);
  BOOL SaveSendListFile(LPCSTR path) const;

  // The rows of a send-list file's bytes; false when they are damaged: not one whole saved-data file, its two
  // entries missing or of other sizes, more rows than kMaxSavedRows, a text without its NUL or a progress
  // outside 0 to 100.
  static bool DecodeSendList(std::span<const char> bytes, std::vector<FILE_LIST_ITEM>& rows);

  int OnLButtonDblClkOnListRecord(int line) override;

 protected:
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnDestroy();
  void OnRemoveFromList();
  void OnOpenFile();
  void OnSaveAs();
  void OnDeleteFile();
  void OnAbortReceive();
  void OnAbortSend();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsReceiveList() const;
  bool IsSendList() const;
  static CString UserListFile();
  // The menu commands the row offers, in menu order.
  std::vector<UINT> MenuCommands(const FILE_LIST_ITEM& row) const;
  // Remembers the row a click hit (-1: none).
  void SetClickedRow(int index);
  // The row last clicked when it is still that transfer's row and its menu offers the command; null otherwise.
  FILE_LIST_ITEM* ClickedRowOffering(UINT command);
  // Asks the session to stop the transfer the text names (kind: CKivNet_Send::CancelSendFile's).
  static void CancelTransfer(int kind, LPCSTR name);
  // Stops the transfer of the row clicked, when it is under way, and shows the row stopped with the state.
  void AbortRow(int kind, LPCSTR state);
  void OpenRowFile(const FILE_LIST_ITEM& row);
  void RemoveRow(int index);
  // Drops the finished rows and saves the send list's others in the user's send-list file.
  void KeepUnfinishedRows();

  int m_nClickedRow = -1;
  // The transfer of the row clicked, as it was then: a row index that has come to hold another is stale.
  FILE_LIST_ITEM m_clicked;
};
