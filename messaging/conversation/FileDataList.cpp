/*
 * Shows file transfers as rows of fixed-size records and carries out the commands of their context
 * menu. One class serves both the receive list and the send list, and the window's control id
 * decides which rules apply. A click stores the row's index together with a copy of its record;
 * each command then checks both again, because rows can move or change before it runs. Cancelling
 * goes to the session under the display lock. When the window is destroyed or the user changes,
 * finished rows are dropped and the send list is written to the user's folder, from which it can
 * be loaded again after strict checks.
 */
#include "conversation/FileDataList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/LocalFiles.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "files/TransferRows.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/shell.h"
#include "win/textfield.h"
#include "zylfc/QorFileDialog.h"
#include "zylfc/SaveData.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kComplete;
using murmelo::kSettingsFileKind;
using murmelo::kStateReceived;
using murmelo::kStateSending;
using murmelo::Word;

namespace {

// The send-list file is a saved-data file of two entries: every row slot, and the number of rows used.
constexpr int kRowsEntry = 1;
// This entry is a single byte, so kMaxSavedRows must not exceed 255.
constexpr int kCountEntry = 2;
// The slots are raw memory images of the record. A change to the size of FILE_LIST_ITEM or to
// kMaxSavedRows changes this size, and files saved before it are then refused on loading.
constexpr std::size_t kRowsEntrySize = sizeof(FILE_LIST_ITEM) * CZylWndFileDataList::kMaxSavedRows;
// A send-list file is never larger than its two entries and their framing.
constexpr int kMaxListFileBytes = static_cast<int>(kRowsEntrySize) + 64;

// State texts a row shows, as the panel writes them (files/FileEvents.cpp) and this list sets them.
constexpr char kStateReceiveAborted[] = "接收中止";
constexpr char kStateSendAborted[] = "发送中止";

// The save dialog of "另存为...": any file, asking before it replaces one.
constexpr char kSaveAsExtension[] = "*.*";
constexpr DWORD kSaveAsFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
// Description and pattern alternate, separated by bars, and a double bar ends the list.
constexpr char kSaveAsFilter[] = "*.*|*.*||";
constexpr char kSaveAsFailed[] = "文件另存失败";

// The question before a file is deleted: OK and Cancel with the question icon.
constexpr UINT kQuestionBox = MB_OKCANCEL | MB_ICONQUESTION;

constexpr int kColumnCount = 4;
constexpr int kProgressWidth = 150;
constexpr int kTextWidth = 102;

// The menu item of each command.
constexpr std::pair<UINT, const char*> kMenuItems[] = {
    {CZylWndFileDataList::kCmdRemoveFromList, "从列表中删除"}, {CZylWndFileDataList::kCmdOpenFile, "打开文件"},
    {CZylWndFileDataList::kCmdSaveAs, "另存为..."},           {CZylWndFileDataList::kCmdDeleteFile, "删除文件"},
    {CZylWndFileDataList::kCmdAbortReceive, "中止接收"},       {CZylWndFileDataList::kCmdAbortSend, "中止发送"}};

CString CommandMenuText(UINT command) {
  const auto item = std::find_if(std::begin(kMenuItems), std::end(kMenuItems),
                                 [command](const auto& entry) { return entry.first == command; });
  return GetLngText(murmelo::kLngMenus, 0, item != std::end(kMenuItems) ? item->second : "");
}

// Offset and size tell the list where in a row's record the cell's value lies, so they must match
// the field's real place in FILE_LIST_ITEM.
ZylLISTCTRL_HEAD Column(int number, int kind, std::size_t offset, std::size_t size, LPCSTR title, int width) {
  ZylLISTCTRL_HEAD head;
  head.nKind = kind;
  head.bColumn = static_cast<BYTE>(number);
  head.nOffset = static_cast<std::int32_t>(offset);
  head.nSize = static_cast<std::int32_t>(size);
  win::CopyToField(head.szTitle, GetLngText(murmelo::kLngLists, 0, title).GetString());
  head.nWidth = width;
  return head;
}

std::array<ZylLISTCTRL_HEAD, kColumnCount> Columns() {
  return {
      Column(0, kZylColProgress, kFileRecordProgressOffset, sizeof FILE_LIST_ITEM::fProgress, "接收进程",
             kProgressWidth),
      Column(1, kZylColText, kFileRecordLocalPathOffset, sizeof FILE_LIST_ITEM::szLocalPath, "文件路径", kTextWidth),
      Column(2, kZylColText, kFileRecordSizeOffset, sizeof FILE_LIST_ITEM::szSize, "文件大小", kTextWidth),
      Column(3, kZylColText, kFileRecordStateOffset, sizeof FILE_LIST_ITEM::szState, "文件状态", kTextWidth)};
}

// A row at progress 0 is neither complete nor under way: it can be removed without anything being
// cancelled.
bool IsComplete(const FILE_LIST_ITEM& row) { return row.fProgress == kComplete; }
// A transfer under way: started and not finished.
bool IsUnderWay(const FILE_LIST_ITEM& row) { return row.fProgress > 0 && row.fProgress < kComplete; }
// States are recognised by their text alone, so whoever writes szState must use exactly the
// constants compared here.
bool HasState(const FILE_LIST_ITEM& row, LPCSTR state) { return win::FieldText(row.szState) == state; }

// Whether two records are rows of one transfer: the same file, peer and name, whatever their progress.
bool SameTransfer(const FILE_LIST_ITEM& a, const FILE_LIST_ITEM& b) {
  // Whole fields are compared, including the bytes after the terminator, so two records of one
  // transfer must have been filled in the same way.
  return std::memcmp(a.szLocalPath, b.szLocalPath, sizeof a.szLocalPath) == 0 &&
         std::memcmp(a.szPeer, b.szPeer, sizeof a.szPeer) == 0 &&
         std::memcmp(a.szFileName, b.szFileName, sizeof a.szFileName) == 0;
}

template <std::size_t N>
bool HasTerminator(const char (&field)[N]) {
  // The search is bounded by the field's own size, so it never runs past a field that has no
  // terminator.
  return std::memchr(field, '\0', N) != nullptr;
}

// Applied to records read from a file, whose bytes could be anything: progress must be a real
// number from 0 to kComplete, and the five text fields must end within their bounds, since later
// code reads them as strings.
bool IsWholeRecord(const FILE_LIST_ITEM& row) {
  return std::isfinite(row.fProgress) && row.fProgress >= 0 && row.fProgress <= kComplete &&
         HasTerminator(row.szLocalPath) && HasTerminator(row.szSize) && HasTerminator(row.szState) &&
         HasTerminator(row.szPeer) && HasTerminator(row.szFileName);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndFileDataList, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylWndFileDataList, CZylSelectList)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_DESTROY()
  ON_COMMAND(CZylWndFileDataList::kCmdRemoveFromList, &CZylWndFileDataList::OnRemoveFromList)
  ON_COMMAND(CZylWndFileDataList::kCmdOpenFile, &CZylWndFileDataList::OnOpenFile)
  ON_COMMAND(CZylWndFileDataList::kCmdSaveAs, &CZylWndFileDataList::OnSaveAs)
  ON_COMMAND(CZylWndFileDataList::kCmdDeleteFile, &CZylWndFileDataList::OnDeleteFile)
  ON_COMMAND(CZylWndFileDataList::kCmdAbortReceive, &CZylWndFileDataList::OnAbortReceive)
  ON_COMMAND(CZylWndFileDataList::kCmdAbortSend, &CZylWndFileDataList::OnAbortSend)
END_MESSAGE_MAP()

CZylWndFileDataList::CZylWndFileDataList() {
  // InsertItem and SetItemData hand the base class only a pointer, so the record size given here
  // is what tells it how long a row is.
  const auto columns = Columns();
  SetHeadDef(columns.data(), kColumnCount, sizeof(FILE_LIST_ITEM));
  EnableSort(TRUE);
}

// Without a window there is no control id, and the object then counts as neither list.
bool CZylWndFileDataList::IsReceiveList() const {
  return GetSafeHwnd() && static_cast<UINT>(GetDlgCtrlID()) == kReceiveListId;
}

bool CZylWndFileDataList::IsSendList() const {
  return GetSafeHwnd() && static_cast<UINT>(GetDlgCtrlID()) == kSendListId;
}

// ---- Rows ------------------------------------------------------------------------------------------------------

FILE_LIST_ITEM* CZylWndFileDataList::GetItemData(int index) {
  // The result points into the list's own row and is null for an index without one, such as -1; it
  // must not be kept across anything that may add or remove rows.
  return reinterpret_cast<FILE_LIST_ITEM*>(CZylSelectList::GetItemData(index));
}

int CZylWndFileDataList::InsertItem(const FILE_LIST_ITEM& record) { return CZylSelectList::InsertItem(&record); }

int CZylWndFileDataList::SetItemData(int index, const FILE_LIST_ITEM& record) {
  return CZylSelectList::SetItemData(index, &record);
}

// Deleting a row moves the later ones up: after row 2 goes, index 2 names the former row 3. The
// remembered click is therefore cleared.
void CZylWndFileDataList::RemoveRow(int index) {
  DeleteItem(index);
  SetClickedRow(-1);
}

// The copy of the record lets ClickedRowOffering notice later that the index has come to name
// another transfer. An index without a row clears both.
void CZylWndFileDataList::SetClickedRow(int index) {
  const FILE_LIST_ITEM* row = GetItemData(index);
  m_nClickedRow = row ? index : -1;
  m_clicked = row ? *row : FILE_LIST_ITEM{};
}

// ---- Mouse -----------------------------------------------------------------------------------------------------

void CZylWndFileDataList::OnLButtonDown(UINT nFlags, CPoint point) {
  CZylSelectList::OnLButtonDown(nFlags, point);
  // A line on the screen is not a row index once the list is sorted or scrolled, so it is
  // translated to the record's index first.
  SetClickedRow(GetDataBufferRecord(LineAt(point)));
}

int CZylWndFileDataList::OnLButtonDblClkOnListRecord(int line) {
  const int index = CZylSelectList::OnLButtonDblClkOnListRecord(line);
  SetClickedRow(index);
  const FILE_LIST_ITEM* row = GetItemData(index);
  if (!row) return index;
  // A received file is opened once it is complete; a file being sent is the user's own and opens any time
  // before its transfer is done.
  const bool opens = IsReceiveList() ? IsComplete(*row) : IsSendList() && !IsComplete(*row);
  if (opens) OpenRowFile(*row);
  return index;
}

// The row's list, progress and state decide the commands. In the receive list a complete row in
// state kStateReceived offers remove, open, save as and delete, and other rows offer remove and
// abort. The send list adds abort only to an unfinished row in state kStateSending.
// ClickedRowOffering asks again here, so the menu and the commands follow the same rules.
std::vector<UINT> CZylWndFileDataList::MenuCommands(const FILE_LIST_ITEM& row) const {
  std::vector<UINT> commands{kCmdRemoveFromList};
  if (IsReceiveList()) {
    if (IsComplete(row) && HasState(row, kStateReceived))
      commands.insert(commands.end(), {kCmdOpenFile, kCmdSaveAs, kCmdDeleteFile});
    else
      commands.push_back(kCmdAbortReceive);
  } else if (IsSendList() && !IsComplete(row) && HasState(row, kStateSending)) {
    commands.push_back(kCmdAbortSend);
  }
  return commands;
}

void CZylWndFileDataList::OnRButtonUp(UINT, CPoint point) {
  const int line = LineAt(point);
  // The click is recorded before the menu opens, because the chosen command finds its row through
  // it. On empty space it is cleared and no menu appears.
  SetClickedRow(GetDataBufferRecord(line));
  const FILE_LIST_ITEM* row = GetItemData(m_nClickedRow);
  if (!row) return;
  SetCursorLine(line);
  CMenu menu;
  menu.CreatePopupMenu();
  for (const UINT command : MenuCommands(*row)) menu.AppendMenu(MF_STRING, command, CommandMenuText(command));
  // TrackPopupMenu expects screen coordinates, while the mouse message gives them relative to the
  // window.
  ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- Commands --------------------------------------------------------------------------------------------------

FILE_LIST_ITEM* CZylWndFileDataList::ClickedRowOffering(UINT command) {
  FILE_LIST_ITEM* row = GetItemData(m_nClickedRow);
  // The row at the remembered index may be another one by now, or may have changed. A receive that
  // completes while its menu is open, for example, no longer offers abort, so that command finds
  // nothing to act on.
  if (!row || !SameTransfer(*row, m_clicked)) return nullptr;
  const std::vector<UINT> offered = MenuCommands(*row);
  return std::find(offered.begin(), offered.end(), command) != offered.end() ? row : nullptr;
}

void CZylWndFileDataList::CancelTransfer(int kind, LPCSTR name) {
  // The lock must be held before the session is fetched and until the cancel returns. With no
  // session nothing is cancelled.
  CQQDisplayLock lock;
  if (CKivNetSession* session = lock.Session()) session->CancelSendFile(kind, name);
}

void CZylWndFileDataList::OnRemoveFromList() {
  const FILE_LIST_ITEM* row = ClickedRowOffering(kCmdRemoveFromList);
  if (!row) return;
  // The send list names a transfer by the whole path of the file offered, the receive list by its name.
  if (IsUnderWay(*row)) {
    if (IsSendList())
      CancelTransfer(CKivNet_Send::kCancelSending, row->szLocalPath);
    else if (IsReceiveList())
      CancelTransfer(CKivNet_Send::kCancelReceiving, row->szFileName);
  }
  // Comes last, since row points into the list and is still read for the cancel above.
  RemoveRow(m_nClickedRow);
}

// Callers must first have had a row from ClickedRowOffering, as the index is used here without a
// check. The change is made on a copy and stored through SetItemData. A row not under way is left
// as it is.
void CZylWndFileDataList::AbortRow(int kind, LPCSTR state) {
  FILE_LIST_ITEM row = *GetItemData(m_nClickedRow);
  if (!IsUnderWay(row)) return;
  CancelTransfer(kind, row.szFileName);
  win::CopyToField(row.szState, state);
  // Progress 0 ends the under-way state, so a second abort does nothing; it also leaves the row
  // unfinished, so it survives KeepUnfinishedRows.
  row.fProgress = 0;
  SetItemData(m_nClickedRow, row);
}

void CZylWndFileDataList::OnAbortReceive() {
  if (ClickedRowOffering(kCmdAbortReceive)) AbortRow(CKivNet_Send::kCancelReceiving, kStateReceiveAborted);
}

void CZylWndFileDataList::OnAbortSend() {
  if (ClickedRowOffering(kCmdAbortSend)) AbortRow(CKivNet_Send::kCancelSending, kStateSendAborted);
}

void CZylWndFileDataList::OpenRowFile(const FILE_LIST_ITEM& row) {
  const CString path(win::FieldText(row.szLocalPath).c_str());
  if (path.IsEmpty()) return;
  // Both ways only record the request: the host shows a document of a type it knows, and the shell's "open"
  // is never carried out, so a received program is never started.
  if (GetZylRegistFileType(path))
    OpenZylRegistFile(path, 1, 0);
  else
    ::ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOW);
}

void CZylWndFileDataList::OnOpenFile() {
  if (const FILE_LIST_ITEM* row = ClickedRowOffering(kCmdOpenFile)) OpenRowFile(*row);
}

void CZylWndFileDataList::OnSaveAs() {
  const FILE_LIST_ITEM* row = ClickedRowOffering(kCmdSaveAs);
  if (!row) return;
  // The path is copied before the dialog runs its message loop, during which the row may go; row
  // is not read after DoModal.
  const CString source(win::FieldText(row->szLocalPath).c_str());
  CQorFileDialog dialog(FALSE, kSaveAsExtension, win::FieldText(row->szFileName).c_str(), kSaveAsFlags, kSaveAsFilter,
                        this);
  if (dialog.DoModal() != IDOK) return;
  int length = 0;
  int date = 0;
  int time = 0;
  // The date and time read with the content are passed on to the write, along with the length.
  const std::unique_ptr<char[]> data(read_ZfcFile(source, -1, &length, &date, &time));
  if (data && write_ZfcFile(dialog.GetPathName(), data.get(), -1, length, date, time, kSettingsFileKind, 0) == 1)
    return;
  // Reached when either the read or the write failed; cancelling the dialog has returned earlier
  // without a message.
  CString failure;
  failure.Format("%s：%s", Word(kSaveAsFailed).GetString(), dialog.GetPathName().GetString());
  CZylResource::ZylMessageBox(this, failure, Word("Kiv提示"), MB_OK | MB_ICONWARNING);
}

void CZylWndFileDataList::OnDeleteFile() {
  const FILE_LIST_ITEM* row = ClickedRowOffering(kCmdDeleteFile);
  if (!row) return;
  // Copied out of the row, because the pointer may no longer be valid once the question box
  // returns.
  const CString path(win::FieldText(row->szLocalPath).c_str());
  CString question;
  question.Format("%s：%s", Word("是否要删除文件").GetString(),
                  CZylQorQQBaseFunction::ReplaceHtmlTag(path).GetString());
  if (CZylResource::ZylMessageBox(this, question, Word("Kiv提示"), kQuestionBox) != IDOK) return;
  // The box ran a message loop: the row may have gone meanwhile.
  if (!ClickedRowOffering(kCmdDeleteFile)) return;
  // A file that is gone already still has its row removed.
  ::DeleteFileA(path);
  RemoveRow(m_nClickedRow);
}

// ---- Closing -------------------------------------------------------------------------------------------------

void CZylWndFileDataList::OnDestroy() {
  // The rows must be kept while the window still has its handle and its data: IsSendList reads the
  // control id, and the base class's OnDestroy comes after.
  KeepUnfinishedRows();
  CZylSelectList::OnDestroy();
}

// Call this while the settings folder is still the leaving user's, since the path is worked out at
// the moment of saving. Saving comes before emptying, or an empty list would be written.
void CZylWndFileDataList::ClearForNextUser() {
  KeepUnfinishedRows();
  DeleteAllItems();
  SetClickedRow(-1);
}

// The loop runs downwards so that a deletion moves only rows already visited. With rows 1 and 2 of
// 0 to 3 finished, it deletes 2, then 1; upwards, deleting 1 would move the other into its place
// and skip it. Both lists lose their finished rows, but only the send list is written, even when
// it is empty.
void CZylWndFileDataList::KeepUnfinishedRows() {
  // Finished transfers are not kept; the send list keeps the others for the user's next session.
  for (int index = GetItemCount() - 1; index >= 0; --index)
    if (GetItemData(index)->fProgress >= kComplete) DeleteItem(index);
  SetClickedRow(-1);
  SerializeSendList(0);
}

// ---- The send-list file --------------------------------------------------------------------------------------

CString CZylWndFileDataList::UserListFile() {
  // An empty path means that no user folder is set, and SerializeSendList then neither reads nor
  // writes. No separator is added between folder and name.
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || resource->m_strUserSetPath.IsEmpty()) return {};
  return resource->m_strUserSetPath + kListFileName;
}

// A nonzero load reads the file and 0 writes it. Failure is not reported; a load that fails leaves
// the present rows in place.
void CZylWndFileDataList::SerializeSendList(int load) {
  if (!IsSendList()) return;
  const CString path = UserListFile();
  if (path.IsEmpty()) return;
  if (load)
    LoadSendListFile(path);
  else
    SaveSendListFile(path);
}

BOOL CZylWndFileDataList::SaveSendListFile(LPCSTR path) const {
  const int count = GetItemCount();
  // When there are too many rows, the last ones are kept: with three more than kMaxSavedRows,
  // count - saved is 3, so slot 0 takes row 3 and the first three rows are left out.
  const int saved = std::min(count, kMaxSavedRows);
  // Unused slots stay zero, which keeps the entry at the one size that DecodeSendList accepts.
  std::string slots(kRowsEntrySize, '\0');
  for (int slot = 0; slot < saved; ++slot)
    std::memcpy(slots.data() + slot * sizeof(FILE_LIST_ITEM), CZylSelectList::GetItemData(count - saved + slot),
                sizeof(FILE_LIST_ITEM));
  const std::string bytes =
      zylfc::EncodeSaveData({{kRowsEntry, std::move(slots)}, {kCountEntry, std::string(1, static_cast<char>(saved))}});
  return write_ZfcFile(path, bytes.data(), -1, static_cast<int>(bytes.size()), -1, 0, kSettingsFileKind, 0) == 1;
}

BOOL CZylWndFileDataList::LoadSendListFile(LPCSTR path) {
  int length = 0;
  // The size is checked before the content is read, so an oversized file is never loaded into
  // memory.
  if (!getinfo_ZfcFile(path, &length) || length > kMaxListFileBytes) return FALSE;
  const std::unique_ptr<char[]> data(read_ZfcFile(path, -1, &length));
  std::vector<FILE_LIST_ITEM> rows;
  if (!data || !DecodeSendList({data.get(), static_cast<std::size_t>(length)}, rows)) return FALSE;
  // The list is touched only now that the whole file has been decoded and checked.
  SetListData(rows.data(), static_cast<int>(rows.size()));
  SetClickedRow(-1);
  return TRUE;
}

// Returns false at the first failed check and leaves rows as it was; only a list that passes every
// check is handed over.
bool CZylWndFileDataList::DecodeSendList(std::span<const char> bytes, std::vector<FILE_LIST_ITEM>& rows) {
  const auto entries = zylfc::DecodeSaveData({bytes.data(), bytes.size()});
  if (!entries) return false;
  const auto slots = entries->find(kRowsEntry);
  const auto count = entries->find(kCountEntry);
  // The exact sizes are required before anything is copied; together with the limit on used they
  // keep the memcpy below inside the entry.
  if (slots == entries->end() || count == entries->end() || slots->second.size() != kRowsEntrySize ||
      count->second.size() != 1)
    return false;
  // Read as unsigned, since a count of 200 would come out as -56 where char is signed.
  const auto used = static_cast<unsigned char>(count->second[0]);
  if (used > kMaxSavedRows) return false;
  std::vector<FILE_LIST_ITEM> read(used);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (used > 0) std::memcpy(read.data(), slots->second.data(), used * sizeof(FILE_LIST_ITEM));
  // One bad record rejects the whole list, rather than loading the others without it.
  if (!std::all_of(read.begin(), read.end(), IsWholeRecord)) return false;
  rows = std::move(read);
  return true;
}
