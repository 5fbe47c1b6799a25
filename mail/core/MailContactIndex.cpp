/*
 * Rebuild copies the contact rows and sorts their row numbers by user id; Find then runs a binary
 * search over those numbers and reaches the rows through RowAt. A pointer from Find points into
 * the copy and is invalid after the next Rebuild.
 */
#include "core/MailContactIndex.h"

namespace {

// Measured on a real object because offsetof is not guaranteed for a type that is not
// standard-layout.
int UserIdOffset() {
  static const FRIEND_INFO row;
  return static_cast<int>(reinterpret_cast<const char*>(&row.szUserID) - reinterpret_cast<const char*>(&row));
}

}  // namespace

void CMailContactIndex::Rebuild(const FRIEND_INFO* table, int count) {
  m_Rows.clear();
  if (table && count > 0) m_Rows.assign(table, table + count);
  m_Index = Index(m_Rows.data(), UserIdOffset(), kUserIdFieldSize, Count(), static_cast<int>(sizeof(FRIEND_INFO)),
                  kKeyText, kAscending);
}

const FRIEND_INFO* CMailContactIndex::Find(const CString& key) const {
  if (m_Index.empty()) return nullptr;
  const int position = Search(0, static_cast<int>(m_Index.size()) - 1, key);
  return position < 0 ? nullptr : RowAt(position);
}

int CMailContactIndex::Search(int lo, int hi, const CString& key) const {
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const FRIEND_INFO* row = RowAt(mid);
    if (!row) return -1;
    // Must order texts as the ascending index does, or the halving would discard the wrong side.
    const int order = CompareText(row->szUserID, kUserIdFieldSize, key);
    if (order == 0) return mid;
    if (order > 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

const FRIEND_INFO* CMailContactIndex::RowAt(int position) const {
  if (position < 0 || position >= static_cast<int>(m_Index.size())) return nullptr;
  const int row = m_Index[static_cast<std::size_t>(position)];
  return row >= 0 && row < Count() ? &m_Rows[static_cast<std::size_t>(row)] : nullptr;
}
