// A table of fixed-size rows that other modules read in place (the contact and group tables).
//
// A row set changes only as a whole: appending makes a new array with the old rows first, so a pointer
// handed out before stays valid until the next change (and readers hold the display lock across their
// read).  The table never grows to kMaxRows rows: row indexes of kMaxRows and above stand for other entries
// in the main panel's tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

template <class Row>
class CRowTable {
 public:
  static constexpr int kMaxRows = 20000;

  Row* GetData() { return m_rows.empty() ? nullptr : m_rows.data(); }
  const Row* GetData() const { return m_rows.empty() ? nullptr : m_rows.data(); }
  int GetCount() const { return static_cast<int>(m_rows.size()); }
  bool IsEmpty() const { return m_rows.empty(); }
  // The row at index; null when there is none.
  Row* GetAt(int index) {
    return index >= 0 && index < GetCount() ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
  }
  std::span<Row> Rows() { return m_rows; }
  std::span<const Row> Rows() const { return m_rows; }
  // Rows that may still be added.
  int Room() const { return kMaxRows - 1 - GetCount(); }

  // Appends as many of rows as there is room for, in order, and answers how many were appended.
  int Append(std::span<const Row> rows) {
    const std::size_t taken = std::min(rows.size(), static_cast<std::size_t>(std::max(Room(), 0)));
    if (taken == 0) return 0;
    std::vector<Row> grown;
    grown.reserve(m_rows.size() + taken);
    grown.insert(grown.end(), m_rows.begin(), m_rows.end());
    grown.insert(grown.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(taken));
    m_rows = std::move(grown);
    return static_cast<int>(taken);
  }
  // Replaces the whole table; rows beyond the cap are dropped.  Answers how many rows it holds.
  int Replace(std::vector<Row> rows) {
    if (rows.size() > static_cast<std::size_t>(kMaxRows - 1)) rows.resize(static_cast<std::size_t>(kMaxRows - 1));
    m_rows = std::move(rows);
    return GetCount();
  }
  void RemoveAll() { m_rows.clear(); }

 private:
  std::vector<Row> m_rows;
};
