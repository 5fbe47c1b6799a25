/*
 * Keeps a list of right records and one shared check list in step. When another row is selected,
 * the check boxes are stored into the row being left and then refilled from the new one, so the
 * current row's latest edits exist only in the check list until they are stored. StoredWord
 * decides whether a stored row counts as changed, and SendChanges passes the new and changed rows
 * to the caller's function.
 */
#include "rights/RightsRows.h"

#include <cstdlib>

#include "core/WorkroomRequest.h"
#include "win/msgbox.h"

namespace atelion {
namespace {

constexpr char kSendFailed[] = "%s信息权限失败:\n%s";

}  // namespace

DWORD FlagsOf(const CQorNode& row, std::span<const RightFlag> flags) {
  DWORD word = 0;
  for (const RightFlag& flag : flags)
    if (IsFlagTrue(row.GetValue(flag.element))) word |= flag.bit;
  return word;
}

void AddFlags(CQorNode& parent, std::span<const RightFlag> flags, DWORD word) {
  for (const RightFlag& flag : flags) parent.AddNode(flag.element, FlagText((word & flag.bit) != 0));
}

// Gives 0 unless the whole text is a number: "12" gives 12, while an empty text or "12a" gives 0.
int RightIdOf(const CString& text) {
  const char* begin = text.GetString();
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

// Hidden bits in keptBits survive from the old word. With 0x80 kept, a stored 0x98 and checks 0x18
// give 0x98 again, so the word is returned as it was; checks 0x8 give 0x88 and the changed mark. A
// new row stays new however it is edited, so it is inserted and not modified.
DWORD StoredWord(DWORD word, DWORD checked, DWORD keptBits) {
  const DWORD flags = checked | (word & keptBits);
  if (word & kNewRow) return flags | kNewRow;
  if (flags != (word & ~kRowMarks)) return flags | kChangedRow;
  return word;
}

LPCSTR HolderKind(bool isUser) { return isUser ? "用户" : "组"; }

CString HolderText(const CString& shown, bool isUser, const CString& id) {
  CString text;
  text.Format("%s(%s代码: %s)", shown.GetString(), HolderKind(isUser), id.GetString());
  return text;
}

RightsRows::RightsRows(CListCtrl& rows, CListCtrl& checks, std::span<const RightFlag> shown, DWORD keptBits)
    : m_rows(rows), m_checks(checks), m_shown(shown), m_keptBits(keptBits) {}

void RightsRows::FillCheckList() {
  m_checks.SetExtendedStyle(m_checks.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  int index = 0;
  for (const RightFlag& flag : m_shown) m_checks.InsertItem(index++, flag.title);
}

int RightsRows::Append(const CString& text, int image, std::unique_ptr<RightRowItem> item) {
  const int row = m_rows.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, Count(), text, 0, 0, image,
                                    reinterpret_cast<LPARAM>(item.get()));
  // Once inserted, the record belongs to the list item and OnDeleteItem frees it; if the insertion
  // fails, the pointer still owns it.
  if (row >= 0) item.release();
  return row;
}

RightRowItem* RightsRows::ItemAt(int row) const {
  return row >= 0 && row < Count() ? reinterpret_cast<RightRowItem*>(m_rows.GetItemData(row)) : nullptr;
}

bool RightsRows::HasHolder(const CString& holderId) const {
  for (int row = 0; row < Count(); ++row)
    if (const RightRowItem* item = ItemAt(row); item && holderId == item->szHolderID) return true;
  return false;
}

void RightsRows::Select(int row) {
  m_rows.SetSelectionMark(row);
  if (row >= 0) m_rows.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void RightsRows::OnItemChanged(const NMLISTVIEW& change) {
  // Only a row going from unselected to selected counts; focus changes and deselections would
  // otherwise store or refill the checks needlessly.
  if (!(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED))
    return;
  if (m_nCurrentRow != -1 && m_nCurrentRow != change.iItem) StoreChecks(m_nCurrentRow);
  ShowChecks(change.iItem);
  m_nCurrentRow = change.iItem;
}

void RightsRows::OnDeleteItem(const NMLISTVIEW& change) { delete reinterpret_cast<RightRowItem*>(change.lParam); }

void RightsRows::StoreChecks(int row) {
  RightRowItem* item = ItemAt(row);
  if (!item) return;
  DWORD checked = 0;
  for (int index = 0; index < static_cast<int>(m_shown.size()); ++index)
    if (m_checks.GetCheck(index)) checked |= m_shown[static_cast<std::size_t>(index)].bit;
  item->dwRights = StoredWord(item->dwRights, checked, m_keptBits);
}

void RightsRows::ShowChecks(int row) {
  const RightRowItem* item = ItemAt(row);
  if (!item) return;
  for (int index = 0; index < static_cast<int>(m_shown.size()); ++index)
    m_checks.SetCheck(index, (item->dwRights & m_shown[static_cast<std::size_t>(index)].bit) != 0);
}

void RightsRows::Remove(int row) {
  m_rows.DeleteItem(row);
  const int count = Count();
  const int next = count == 0 ? -1 : row < count ? row : count - 1;
  // Set before Select, so that OnItemChanged does not store the removed row's checks into another
  // row. Removing the last of three rows moves to index 1, removing the first stays at 0, and an
  // emptied list gives -1.
  m_nCurrentRow = next;
  Select(next);
}

void RightsRows::SendChanges(const std::function<bool(const RightRowItem&, bool, CString*)>& send) {
  // The marked row's edits may still be only in the check boxes, and would be missed without this.
  if (Marked() >= 0) StoreChecks(Marked());
  for (int row = 0; row < Count(); ++row) {
    const RightRowItem* item = ItemAt(row);
    if (!item || !(item->dwRights & kRowMarks)) continue;
    const bool inserting = (item->dwRights & kNewRow) != 0;
    CString error;
    if (!send(*item, inserting, &error)) {
      CString text;
      text.Format(kSendFailed, inserting ? "添加" : "修改", ReasonOrUnknown(error).GetString());
      ::MessageBoxA(nullptr, text, kPromptCaption, MB_OK | MB_ICONWARNING);
    }
  }
}

}  // namespace atelion
