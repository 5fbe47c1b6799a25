// The mail module's copy of the messaging module's contact table, indexed by user id.
//
// The messaging module hands out its table for reading at the moment of the call only (it may rebuild it at
// any time after), so the rows are copied at each fetch and the index is built over the copy.
#pragma once

#include <vector>

#include "FriendInfo.h"
#include "win/cstring.h"
#include "zylfc/ZylSortIndex.h"

class CMailContactIndex : public CZylSortIndex {
 public:
  // Replaces the copy with count rows of table (none for a null table or a count below 1) and indexes them.
  void Rebuild(const FRIEND_INFO* table, int count);

  // The row whose user id equals key, or null.  When a user has a row in several groups, any one of them.
  const FRIEND_INFO* Find(const CString& key) const;
  // The position in the index, from lo to hi, of a row whose user id equals key; -1 when there is none.
  int Search(int lo, int hi, const CString& key) const;

  const std::vector<FRIEND_INFO>& Rows() const { return m_Rows; }
  int Count() const { return static_cast<int>(m_Rows.size()); }

  // Row numbers of m_Rows in ascending order of the user id.
  std::vector<int> m_Index;

 private:
  // The row at an index position; null for a position or an entry out of range.
  const FRIEND_INFO* RowAt(int position) const;

  std::vector<FRIEND_INFO> m_Rows;
};
