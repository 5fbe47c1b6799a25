#include "conversation/FileDataList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/ZylQorQQResource.h"
#include "win/gdi_classes.h"
#include "win/geometry.h"
#include "zylfc/SaveData.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// The list file is a saved-data file of two entries: every row slot, and the number of rows used.
constexpr int kRowsEntry = 1;
constexpr int kCountEntry = 2;
constexpr std::size_t kRowsEntrySize = sizeof(FILE_LIST_ITEM) * CZylWndFileDataList::kMaxSavedRows;
// A list file is never larger than its two entries and their framing.
constexpr int kMaxListFileBytes = static_cast<int>(kRowsEntrySize) + 64;

constexpr char kSettingsFileKind[] = "设置文件";

// Rows are painted as lines of text.
constexpr int kRowHeight = 18;
constexpr int kRowPadding = 4;

template <std::size_t N>
bool HasTerminator(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

bool IsWholeRecord(const FILE_LIST_ITEM& row) {
  return std::isfinite(row.fProgress) && row.fProgress >= 0 && row.fProgress <= 100 && HasTerminator(row.szFileName) &&
         HasTerminator(row.szLocalPath) && HasTerminator(row.szSize) && HasTerminator(row.szState) &&
         HasTerminator(row.szPeer) && HasTerminator(row.szPath);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndFileDataList, CWnd)

BEGIN_MESSAGE_MAP(CZylWndFileDataList, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CString CZylWndFileDataList::RowLine(const FILE_LIST_ITEM& row) {
  CString line;
  line.Format("%s    %s    %s    %.0f%%", row.szFileName, row.szSize, row.szState, static_cast<double>(row.fProgress));
  return line;
}

void CZylWndFileDataList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  dc.SetBkMode(TRANSPARENT);
  int top = kRowPadding;
  for (const FILE_LIST_ITEM& row : m_rows) {
    const CString line = RowLine(row);
    dc.TextOut(kRowPadding, top, line, line.GetLength());
    top += kRowHeight;
  }
}

FILE_LIST_ITEM* CZylWndFileDataList::GetItemData(int index) {
  return index >= 0 && index < GetItemCount() ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
}

int CZylWndFileDataList::InsertItem(const FILE_LIST_ITEM& record) {
  m_rows.push_back(record);
  if (GetSafeHwnd()) Invalidate();
  return GetItemCount() - 1;
}

int CZylWndFileDataList::SetItemData(int index, const FILE_LIST_ITEM& record) {
  FILE_LIST_ITEM* row = GetItemData(index);
  if (!row) return 0;
  *row = record;
  if (GetSafeHwnd()) Invalidate();
  return 1;
}

// ---- The list file -------------------------------------------------------------------------------------------

CString CZylWndFileDataList::UserListFile() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || resource->m_strUserSetPath.IsEmpty()) return {};
  return resource->m_strUserSetPath + kListFileName;
}

void CZylWndFileDataList::SerializeSendList(int load) {
  const CString path = UserListFile();
  if (path.IsEmpty()) return;
  if (load)
    LoadSendListFile(path);
  else
    SaveSendListFile(path);
}

BOOL CZylWndFileDataList::SaveSendListFile(LPCSTR path) const {
  const std::size_t saved = std::min(m_rows.size(), static_cast<std::size_t>(kMaxSavedRows));
  std::string slots(kRowsEntrySize, '\0');
  if (saved > 0) std::memcpy(slots.data(), &m_rows[m_rows.size() - saved], saved * sizeof(FILE_LIST_ITEM));
  const std::string bytes =
      zylfc::EncodeSaveData({{kRowsEntry, std::move(slots)}, {kCountEntry, std::string(1, static_cast<char>(saved))}});
  return CZylDataChannelCtrl::write_ZfcFile(path, bytes.data(), -1, static_cast<int>(bytes.size()), -1, 0,
                                            kSettingsFileKind, 0) == 1;
}

BOOL CZylWndFileDataList::LoadSendListFile(LPCSTR path) {
  int length = 0;
  if (!CZylDataChannelCtrl::getinfo_ZfcFile(path, &length) || length > kMaxListFileBytes) return FALSE;
  const std::unique_ptr<char[]> data(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length));
  std::vector<FILE_LIST_ITEM> rows;
  if (!data || !DecodeSendList({data.get(), static_cast<std::size_t>(length)}, rows)) return FALSE;
  m_rows = std::move(rows);
  if (GetSafeHwnd()) Invalidate();
  return TRUE;
}

bool CZylWndFileDataList::DecodeSendList(std::span<const char> bytes, std::vector<FILE_LIST_ITEM>& rows) {
  const auto entries = zylfc::DecodeSaveData({bytes.data(), bytes.size()});
  if (!entries) return false;
  const auto slots = entries->find(kRowsEntry);
  const auto count = entries->find(kCountEntry);
  if (slots == entries->end() || count == entries->end() || slots->second.size() != kRowsEntrySize ||
      count->second.size() != 1)
    return false;
  const auto used = static_cast<unsigned char>(count->second[0]);
  if (used > kMaxSavedRows) return false;
  std::vector<FILE_LIST_ITEM> read(used);
  if (used > 0) std::memcpy(read.data(), slots->second.data(), used * sizeof(FILE_LIST_ITEM));
  if (!std::all_of(read.begin(), read.end(), IsWholeRecord)) return false;
  rows = std::move(read);
  return true;
}
