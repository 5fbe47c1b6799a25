// The index of the contact table by user id: row indexes sorted by the bytes of the 16-byte user id field,
// and the hit list, which receives every row found for one id (a user listed in several groups has several
// rows).
//
// The index names rows of the table it was built over; whoever changes the table's row set rebuilds it
// (CKivNetSession::RebuildUserIndex).  Callers hold the display lock.
#pragma once

#include <span>
#include <vector>

#include "records/FriendInfo.h"
#include "win/types.h"

class CUserSortIndex {
 public:
  // Sorts the rows by user id; equal ids keep their table order.
  void Index(std::span<const FRIEND_INFO> rows);
  void Clear();
  bool IsBuilt() const { return !m_sorted.empty(); }

  // The row index of the first row (in table order) with the id, -1 when no row has it.  collect non-zero:
  // the hit list receives every row with the id, in table order.  The hit list is not emptied here.
  int Find(LPCSTR userId, int collect);

  // Position in the sorted index of a row with the id, -1 when none.  Only positions low..high (both
  // counted, clipped to the index) are searched.  collect non-zero: every row with the id inside that range
  // goes to the hit list.
  int Search(int low, int high, LPCSTR userId, int collect);

  const std::vector<int>& Hits() const { return m_hits; }
  void ClearHits() { m_hits.clear(); }
  void AddHit(int row) { m_hits.push_back(row); }

 private:
  std::span<const FRIEND_INFO> m_rows;
  std::vector<int> m_sorted;  // row indexes ordered by user id
  std::vector<int> m_hits;
};
