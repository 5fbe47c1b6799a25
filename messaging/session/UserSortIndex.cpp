/*
 * Keeps a sorted list of row numbers over a table it does not own, so that all rows of one user
 * lie side by side and two binary searches bracket them. Index builds the list, Search finds the
 * bracket within a range of positions, and Find turns its start into a row of the table. Only a
 * view of the rows is kept, so the table must stay in place between Index and the searches.
 */
#include "session/UserSortIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace {

// The user id of a row or a key compared as the fixed field compares: the bytes up to the first NUL,
// never beyond the field.
std::string_view IdOf(const FRIEND_INFO& row) { return {row.szUserID, ::strnlen(row.szUserID, kUserIdFieldSize)}; }

std::string_view KeyOf(LPCSTR userId) { return {userId, ::strnlen(userId, kUserIdFieldSize)}; }

// Byte order, as unsigned bytes, so double-byte ids sort after ASCII ones.
int CompareIds(std::string_view a, std::string_view b) {
  const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (order != 0) return order;
  // Equal over the shorter length means that one id begins with the other; the shorter goes first,
  // so "u1" sorts before "u10".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

void CUserSortIndex::Index(std::span<const FRIEND_INFO> rows) {
  m_rows = rows;
  m_sorted.resize(rows.size());
  std::iota(m_sorted.begin(), m_sorted.end(), 0);
  std::ranges::stable_sort(m_sorted, [rows](int a, int b) { return CompareIds(IdOf(rows[a]), IdOf(rows[b])) < 0; });
}

void CUserSortIndex::Clear() {
  m_rows = {};
  m_sorted.clear();
  m_hits.clear();
}

int CUserSortIndex::Find(LPCSTR userId, int collect) {
  if (m_sorted.empty() || !userId) return -1;
  const int position = Search(0, static_cast<int>(m_sorted.size()) - 1, userId, collect);
  // For the ids b, a, b the list is 1, 0, 2: "b" is found at position 1, which is row 0.
  return position < 0 ? -1 : m_sorted[static_cast<std::size_t>(position)];
}

int CUserSortIndex::Search(int low, int high, LPCSTR userId, int collect) {
  if (m_sorted.empty() || !userId) return -1;
  low = std::max(low, 0);
  high = std::min(high, static_cast<int>(m_sorted.size()) - 1);
  if (low > high) return -1;
  const std::string_view key = KeyOf(userId);
  const auto first = m_sorted.begin() + low;
  const auto last = m_sorted.begin() + high + 1;
  const auto from = std::lower_bound(first, last, key, [this](int row, std::string_view id) {
    return CompareIds(IdOf(m_rows[static_cast<std::size_t>(row)]), id) < 0;
  });
  const auto to = std::upper_bound(from, last, key, [this](std::string_view id, int row) {
    return CompareIds(id, IdOf(m_rows[static_cast<std::size_t>(row)])) < 0;
  });
  if (from == to) return -1;
  if (collect) m_hits.insert(m_hits.end(), from, to);
  return static_cast<int>(from - m_sorted.begin());
}
