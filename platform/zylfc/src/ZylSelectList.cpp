// The select list's model, input and clipboard; its painting and geometry are in ZylSelectListPaint.cpp.
#include "zylfc/ZylSelectList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/messages.h"

namespace {

// A decimals count beyond this is taken as this.
constexpr int kMaxDecimals = 10;
constexpr int kWheelLines = 3;
// How near a title's right border a press starts a width drag, pixels.
constexpr int kBorderGrip = 3;

bool FieldInRow(const ZylLISTCTRL_HEAD& head, int rowSize) {
  // The size is compared with what is left of the row, so no sum of offset and size can overflow.
  // In a row of 20 bytes, offset 16 with size 4 fits, while offset 18 with size 4 does not.
  return head.nOffset >= 0 && head.nSize > 0 && head.nOffset <= rowSize && head.nSize <= rowSize - head.nOffset;
}

// The bytes of a column's field in a record; empty when the definition reaches outside the row.
std::string_view FieldBytes(const ZylLISTCTRL_HEAD& head, const BYTE* record, int rowSize) {
  if (record == nullptr || !FieldInRow(head, rowSize)) return {};
  return {reinterpret_cast<const char*>(record) + head.nOffset, static_cast<std::size_t>(head.nSize)};
}

template <class T>
std::optional<T> ReadField(std::string_view bytes, std::size_t at = 0) {
  if (bytes.size() < at + sizeof(T)) return std::nullopt;
  T value;
  // Copied rather than cast, since a field may lie at an address that is not aligned for T.
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

// Without a NUL the find gives npos, which the min turns into the full size, so a field filled to
// its end is taken whole.
std::string_view TextOf(std::string_view bytes) { return bytes.substr(0, std::min(bytes.find('\0'), bytes.size())); }

std::optional<double> FloatingField(std::string_view bytes) {
  // The field's size decides the type, not the column's kind: eight bytes or more are read as a
  // double, four to seven as a float.
  if (bytes.size() >= sizeof(double)) return ReadField<double>(bytes);
  if (const auto value = ReadField<float>(bytes)) return *value;
  return std::nullopt;
}

std::string Printf(const char* format, auto... values) {
  char text[64];
  // The result is cut at 63 characters when the values need more.
  std::snprintf(text, sizeof(text), format, values...);
  return text;
}

std::string DateText(std::int32_t date) {
  if (date <= 0) return {};
  // 20240315 splits into 2024, 03 and 15. Zero and negative dates give an empty text.
  return Printf("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
}

// 93005 splits into 09, 30 and 05.
std::string TimeText(std::int32_t time) { return Printf("%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100); }

// The six fields of a 16-byte stamp, or nullopt when it is too short.
std::optional<std::array<std::uint16_t, 6>> StampFields(std::string_view bytes) {
  // Twelve bytes are enough, since only the six leading 16-bit fields are read.
  if (bytes.size() < 12) return std::nullopt;
  std::array<std::uint16_t, 6> fields{};
  std::memcpy(fields.data(), bytes.data(), sizeof(fields));
  return fields;
}

bool IsNumericKind(int kind) {
  switch (kind) {
    case kZylColDouble: case kZylColFloat: case kZylColLong: case kZylColMapped: case kZylColNumber:
    case kZylColRowNumber: case kZylColProgress: case kZylColDate: case kZylColDateTime: case kZylColStamp:
      return true;
    default:
      return false;
  }
}

// A number standing for the field, for sorting by the numeric kinds.
std::optional<double> SortNumber(const ZylLISTCTRL_HEAD& head, std::string_view bytes) {
  switch (head.nKind) {
    case kZylColDouble: case kZylColFloat:
      return FloatingField(bytes);
    case kZylColProgress:
      if (const auto percent = ReadField<float>(bytes)) return *percent;
      return std::nullopt;
    case kZylColDateTime: {
      const auto date = ReadField<std::int32_t>(bytes);
      const auto time = ReadField<std::int32_t>(bytes, 4);
      if (!date) return std::nullopt;
      // Puts the date above the six digits of the time: 20240315 and 93005 give 20240315093005,
      // which a double holds exactly. A field too short for a time counts as time 0.
      return static_cast<double>(*date) * 1e6 + time.value_or(0);
    }
    case kZylColStamp: {
      const auto fields = StampFields(bytes);
      if (!fields) return std::nullopt;
      double key = 0;
      // Shifts by two digits for each field, so that earlier fields outweigh later ones: 2024, 3,
      // 15, 9, 30, 5 give 20240315093005.
      for (const std::uint16_t field : *fields) key = key * 100 + field;
      return key;
    }
    default:
      if (const auto value = ReadField<std::int32_t>(bytes)) return *value;
      return std::nullopt;
  }
}

template <class T>
int Compare(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A missing number sorts as 0, one that is not a number first.
double Orderable(std::optional<double> number) {
  if (!number) return 0;
  // NaN compares false with everything, which would break the ordering that std::sort requires, so
  // it becomes minus infinity.
  return std::isnan(*number) ? -std::numeric_limits<double>::infinity() : *number;
}

// The first of the lines [first, last) that is not passed, when passed holds for the lines from first up to
// some line and for none after it.  Looked for near first, where an updated record mostly stays, in steps that
// double, then by halves.
template <class Lines, class Passed>
Lines PassedLines(Lines first, Lines last, Passed passed) {
  // Suppose the first 5 of 100 lines are passed. The probes at index 0 and 2 succeed and move
  // first to 3, the probe at 6 fails, and the halving search over 3 to 6 returns index 5.
  std::ptrdiff_t step = 1;
  while (last - first > step && passed(*(first + step - 1))) {
    first += step;
    step *= 2;
  }
  return std::partition_point(first, first + std::min(step, last - first), passed);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylSelectList, CWnd)

BEGIN_MESSAGE_MAP(CZylSelectList, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_MESSAGE(kZylListProcessorMessage, &CZylSelectList::OnProcessorMessage)
END_MESSAGE_MAP()

CZylSelectList::CZylSelectList() = default;
CZylSelectList::~CZylSelectList() = default;

BOOL CZylSelectList::Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CreateEx(0, nullptr, title ? title : "", style, rect, parent, id);
}

int CZylSelectList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  MakeFonts();
  return 0;
}

// ---- Columns -------------------------------------------------------------------------------------------------

BOOL CZylSelectList::SetHeadDef(const ZylLISTCTRL_HEAD* heads, int count, int rowSize) {
  if (count < 0 || (heads == nullptr && count > 0) || rowSize < 1) return FALSE;
  m_heads.assign(heads, heads + count);
  // Forces a NUL, because OnGetListHeadColumeInfo later takes the title's length with strlen.
  for (ZylLISTCTRL_HEAD& head : m_heads) head.szTitle[sizeof(head.szTitle) - 1] = '\0';
  m_order.resize(m_heads.size());
  std::iota(m_order.begin(), m_order.end(), 0);
  // The sort column is kept as an index into the heads, which means nothing for the new set.
  m_nSortHead = -1;
  m_nSortDirection = 0;
  // Records of another size cannot be read with the new row size, so they are dropped. With the
  // same size they stay and are only put back into unsorted order.
  if (rowSize != m_nRowSize) {
    m_nRowSize = rowSize;
    SetRecords(nullptr, 0, true);
  } else {
    RebuildDisplay();
  }
  Changed();
  return TRUE;
}

void CZylSelectList::SetHeadOrder(const int* order) {
  if (order == nullptr) return;
  // The caller must supply as many ints as there are heads, hidden ones included.
  std::vector<int> taken(order, order + m_heads.size());
  std::vector<int> sorted = taken;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Only a permutation of 0 to n - 1 is taken: {2, 0, 1} passes, while {0, 0, 2} is ignored and
    // the old order stays.
    if (sorted[i] != static_cast<int>(i)) return;
  }
  m_order = std::move(taken);
  Changed();
}

const ZylLISTCTRL_HEAD* CZylSelectList::GetHeadDef(int index) const {
  return index >= 0 && index < GetHeadCount() ? &m_heads[static_cast<std::size_t>(index)] : nullptr;
}

ZylLISTCTRL_HEAD* CZylSelectList::GetHeadDef(int index) {
  return index >= 0 && index < GetHeadCount() ? &m_heads[static_cast<std::size_t>(index)] : nullptr;
}

void CZylSelectList::GetHeadOrder(int* order) const {
  // The buffer must have room for one int per head, hidden ones included.
  if (order != nullptr) std::copy(m_order.begin(), m_order.end(), order);
}

std::vector<int> CZylSelectList::ShownHeads() const {
  std::vector<int> shown;
  for (const int index : m_order) {
    // With order {2, 0, 1} and head 0 hidden the result is {2, 1}, so display column 1 stands for
    // head 1. Display columns and head indexes must not be mixed.
    if (!m_heads[static_cast<std::size_t>(index)].bHidden) shown.push_back(index);
  }
  return shown;
}

int CZylSelectList::GetDisplayColumnHead(int col) const {
  const std::vector<int> shown = ShownHeads();
  // Gives -1 outside the shown columns, which GetHeadDef in turn answers with null.
  return col >= 0 && col < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(col)] : -1;
}

const ZylLISTCTRL_HEAD* CZylSelectList::DisplayHead(int col) const { return GetHeadDef(GetDisplayColumnHead(col)); }

void CZylSelectList::EnableCheck(BOOL enable) {
  m_bCheckEnabled = enable != FALSE;
  Changed();
}

void CZylSelectList::SetListItemOrder(BOOL show, int width) {
  m_nItemOrderWidth = show ? std::max(width, 0) : 0;
  Changed();
}

void CZylSelectList::SetListTitle(LPCSTR title) {
  m_strTitle = title ? title : "";
  Changed();
}

void CZylSelectList::SetListTopMargin(int pixels) {
  m_nTopMargin = std::max(pixels, 0);
  Changed();
}

// ---- Records -------------------------------------------------------------------------------------------------

BOOL CZylSelectList::SetListData(const void* records, int count) {
  const bool empty = count == 0;
  // Zero records are fine even with a null pointer. A refused call does not keep the old records
  // but empties the list.
  if (!empty && (count < 0 || records == nullptr || m_nRowSize < 1)) {
    SetRecords(nullptr, 0, true);
    return FALSE;
  }
  // The const is cast away only for the shared signature; in owned mode SetRecords just copies
  // from the pointer.
  SetRecords(static_cast<BYTE*>(const_cast<void*>(records)), count, true);
  return TRUE;
}

BOOL CZylSelectList::SetListDataPointer(void* records, int count) {
  const bool empty = count == 0;
  if (!empty && (count < 0 || records == nullptr || m_nRowSize < 1)) {
    SetRecords(nullptr, 0, true);
    return FALSE;
  }
  // The list reads the caller's memory directly, so it must stay in place until the records are
  // replaced or an insert, change or delete makes the list take its own copy.
  SetRecords(static_cast<BYTE*>(records), count, false);
  return TRUE;
}

void CZylSelectList::SetRecords(BYTE* data, int count, bool owned) {
  m_bOwnsData = owned;
  if (owned) {
    // Copied aside first: the records may be the list's own (SetListData(GetDataBuffer(), n)).
    const std::size_t bytes = data ? static_cast<std::size_t>(count) * static_cast<std::size_t>(m_nRowSize) : 0;
    std::vector<BYTE> copy(data, data + bytes);
    m_ownData.swap(copy);
    m_pData = m_ownData.data();
  } else {
    m_ownData.clear();
    m_pData = data;
  }
  // Null data means an empty list whatever count says.
  m_nCount = data ? count : 0;
  // The order matters: the marks get the new size first, because a sort by check marks reads them,
  // and the cursor is set last because the first line is known only from the new display order.
  ResetRecordState();
  RebuildDisplay();
  // The cursor starts on the first displayed line, which under a sort need not be record 0. An
  // empty list gives -1.
  m_nCursorRecord = GetDataBufferRecord(0);
  m_nAnchorRecord = m_nCursorRecord;
  if (m_nCursorRecord >= 0) m_selected[static_cast<std::size_t>(m_nCursorRecord)] = 1;
  Changed();
}

void CZylSelectList::ResetRecordState() {
  m_checks.assign(static_cast<std::size_t>(m_nCount), 0);
  m_selected.assign(static_cast<std::size_t>(m_nCount), 0);
  m_nCursorRecord = -1;
  m_nAnchorRecord = -1;
  m_nTopLine = 0;
}

void CZylSelectList::MakeOwnCopy() {
  // Called before an edit, so that a buffer handed in by SetListDataPointer is not written to.
  // From here on the list and that buffer go separate ways.
  if (m_bOwnsData) return;
  const std::size_t bytes = static_cast<std::size_t>(m_nCount) * static_cast<std::size_t>(m_nRowSize);
  m_ownData.assign(m_pData, m_pData + bytes);
  m_pData = m_ownData.data();
  m_bOwnsData = true;
}

int CZylSelectList::InsertItem(const void* record, int index) {
  if (record == nullptr || m_nRowSize < 1) return -1;
  // An index out of range appends the record instead of failing.
  if (index < 0 || index > m_nCount) index = m_nCount;
  MakeOwnCopy();
  // One of the list's own records is copied aside first: the insert moves it.
  const auto* bytes = static_cast<const BYTE*>(record);
  std::vector<BYTE> ownRecord;
  // std::less gives a valid order even for pointers into different arrays, where a plain < would
  // not.
  if (!std::less<const BYTE*>()(bytes, m_ownData.data()) &&
      std::less<const BYTE*>()(bytes, m_ownData.data() + m_ownData.size())) {
    ownRecord.assign(bytes, bytes + m_nRowSize);
    bytes = ownRecord.data();
  }
  const std::size_t at = static_cast<std::size_t>(index) * static_cast<std::size_t>(m_nRowSize);
  m_ownData.insert(m_ownData.begin() + static_cast<std::ptrdiff_t>(at), bytes, bytes + m_nRowSize);
  m_pData = m_ownData.data();
  m_checks.insert(m_checks.begin() + index, 0);
  m_selected.insert(m_selected.begin() + index, 0);
  // Done before the new line is added, so that the new record's own index is not shifted.
  if (index < m_nCount) RenumberDisplay(index, 1);
  // The line goes to the end, beyond m_nOrderedLines. The next call of Display sorts such waiting
  // lines together and merges them in, so a run of inserts costs one merge.
  m_display.push_back(index);
  // Must precede SortNumberOf, because GetItemData refuses an index that is not below the count.
  ++m_nCount;
  m_sortNumbers.insert(m_sortNumbers.begin() + index, SortNumberOf(index));
  for (int* kept : {&m_nCursorRecord, &m_nAnchorRecord}) {
    // Keeps the cursor and the anchor on the same records as before; -1 stays as it is.
    if (*kept >= index) ++*kept;
  }
  // No cursor means the list was empty, so the new record gets the cursor and the selection.
  if (m_nCursorRecord < 0) {
    m_nCursorRecord = m_nAnchorRecord = GetDataBufferRecord(0);
    m_selected[static_cast<std::size_t>(m_nCursorRecord)] = 1;
  }
  Changed();
  return index;
}

int CZylSelectList::SetItemData(int index, const void* record) {
  if (record == nullptr || index < 0 || index >= m_nCount) return 0;
  MakeOwnCopy();
  // Taken while the old bytes are still there: this may merge waiting lines, and the merge needs
  // the ordered lines to be still in order.
  const int line = LineOf(index);
  // The source may overlap the target when it lies in the list's own buffer, hence memmove.
  std::memmove(GetItemData(index), record, static_cast<std::size_t>(m_nRowSize));
  // The number must be fresh before MoveToItsLine compares by it.
  m_sortNumbers[static_cast<std::size_t>(index)] = SortNumberOf(index);
  MoveToItsLine(line);
  Changed();
  return 1;
}

BOOL CZylSelectList::DeleteItem(int index) {
  if (index < 0 || index >= m_nCount) return FALSE;
  MakeOwnCopy();
  // Noted before the removal, to find the line that takes the cursor over.
  const int cursorLine = GetCursorLine();
  const bool cursorGone = m_nCursorRecord == index;
  m_display.erase(m_display.begin() + LineOf(index));
  RenumberDisplay(index, -1);
  // Taking out one line leaves the others in order, so no new sort is needed, only a new index of
  // lines.
  m_nOrderedLines = m_display.size();
  IndexLines(0, static_cast<int>(m_display.size()));
  const std::size_t at = static_cast<std::size_t>(index) * static_cast<std::size_t>(m_nRowSize);
  m_ownData.erase(m_ownData.begin() + static_cast<std::ptrdiff_t>(at),
                  m_ownData.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(m_nRowSize)));
  m_pData = m_ownData.data();
  m_checks.erase(m_checks.begin() + index);
  m_selected.erase(m_selected.begin() + index);
  m_sortNumbers.erase(m_sortNumbers.begin() + index);
  --m_nCount;
  for (int* kept : {&m_nCursorRecord, &m_nAnchorRecord}) {
    // Records behind the removed one move down by one, and so do the indexes that refer to them.
    if (*kept > index) --*kept;
    else if (*kept == index) *kept = -1;
  }
  SetTopLine(m_nTopLine);
  if (cursorGone) {
    m_nCursorRecord = GetDataBufferRecord(std::min(cursorLine, m_nCount - 1));
    if (m_nCursorRecord >= 0) m_selected[static_cast<std::size_t>(m_nCursorRecord)] = 1;
  }
  if (m_nAnchorRecord < 0) m_nAnchorRecord = m_nCursorRecord;
  Changed();
  return TRUE;
}

void CZylSelectList::DeleteAllItems() { SetRecords(nullptr, 0, true); }

BYTE* CZylSelectList::GetItemData(int index) {
  if (index < 0 || index >= m_nCount) return nullptr;
  // The pointer leads into the current buffer, so inserting, deleting or replacing records can
  // invalidate it.
  return m_pData + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_nRowSize);
}

const BYTE* CZylSelectList::GetItemData(int index) const {
  return const_cast<CZylSelectList*>(this)->GetItemData(index);
}

int CZylSelectList::GetDataBufferRecord(int line) const {
  const std::vector<int>& display = Display();
  return line >= 0 && line < static_cast<int>(display.size()) ? display[static_cast<std::size_t>(line)] : -1;
}

int CZylSelectList::GetRecordLine(int index) const { return index >= 0 && index < m_nCount ? LineOf(index) : -1; }

void CZylSelectList::RebuildDisplay() {
  m_sortNumbers.assign(static_cast<std::size_t>(m_nCount), 0);
  if (HasSortKey()) {
    for (int index = 0; index < m_nCount; ++index) m_sortNumbers[static_cast<std::size_t>(index)] = SortNumberOf(index);
  }
  m_display.resize(static_cast<std::size_t>(m_nCount));
  std::iota(m_display.begin(), m_display.end(), 0);
  // Marks all lines as waiting; the sort itself is left to the next call of Display.
  m_nOrderedLines = 0;
  SetTopLine(m_nTopLine);
}

// Whether record a shows above record b, as a comparison made once for a sort or a search: by the sort column
// (numbers from m_sortNumbers), and records that sort alike (or all, without a sort) by their index.
auto CZylSelectList::LineOrder() const {
  const ZylLISTCTRL_HEAD* head = GetHeadDef(m_nSortHead);
  const bool byNumber = head != nullptr && SortsByNumber(*head);
  return [this, head, byNumber](int a, int b) {
    int order = 0;
    if (byNumber) {
      order = Compare(m_sortNumbers[static_cast<std::size_t>(a)], m_sortNumbers[static_cast<std::size_t>(b)]);
    } else if (head != nullptr) {
      order = CompareRecords(*head, a, b);
    }
    order *= m_nSortDirection;
    // Equal records fall back to the lower index in either direction, and without a sort order is
    // 0 throughout. No two records tie, so the display order is fully determined.
    return order < 0 || (order == 0 && a < b);
  };
}

// Sorts the lines from first on into display order; by numbers, the numbers are sorted beside their records.
void CZylSelectList::SortLines(std::vector<int>::iterator first) const {
  const ZylLISTCTRL_HEAD* head = GetHeadDef(m_nSortHead);
  if (head == nullptr || !SortsByNumber(*head)) {
    std::sort(first, m_display.end(), LineOrder());
    return;
  }
  std::vector<std::pair<double, int>> keyed;
  keyed.reserve(static_cast<std::size_t>(m_display.end() - first));
  // Multiplying by the direction sorts downwards while ties still go by rising index: numbers 5,
  // 7, 5 descending become (-5,0), (-7,1), (-5,2), giving records 1, 0, 2. The direction must not
  // be 0 here, which Display ensures through HasSortKey.
  for (auto line = first; line != m_display.end(); ++line)
    keyed.emplace_back(m_sortNumbers[static_cast<std::size_t>(*line)] * m_nSortDirection, *line);
  std::sort(keyed.begin(), keyed.end());
  for (const auto& [number, record] : keyed) *first++ = record;
}

bool CZylSelectList::HasSortKey() const { return GetHeadDef(m_nSortHead) != nullptr && m_nSortDirection != 0; }

const std::vector<int>& CZylSelectList::Display() const {
  // Lines before m_nOrderedLines are in display order and those after it wait. Readers of the
  // order go through here, so that the sort happens on first use.
  if (m_nOrderedLines < m_display.size()) {
    if (HasSortKey()) {
      const auto added = m_display.begin() + static_cast<std::ptrdiff_t>(m_nOrderedLines);
      SortLines(added);
      // Both parts are sorted by the same order, so merging them is cheaper than sorting
      // everything again.
      std::inplace_merge(m_display.begin(), added, m_display.end(), LineOrder());
    } else {
      // Unsorted lines show the records in their order.
      std::iota(m_display.begin(), m_display.end(), 0);
    }
    m_nOrderedLines = m_display.size();
    IndexLines(0, static_cast<int>(m_display.size()));
  }
  return m_display;
}

// Notes the record of each line from .. to - 1 in m_lines.
void CZylSelectList::IndexLines(int from, int to) const {
  m_lines.resize(m_display.size());
  for (int line = from; line < to; ++line) {
    // m_lines is the inverse of m_display: lines showing records {2, 0, 1} give {1, 2, 0}.
    m_lines[static_cast<std::size_t>(m_display[static_cast<std::size_t>(line)])] = line;
  }
}

// The line of record index (within the records).
int CZylSelectList::LineOf(int index) const {
  // Called for its effect: m_lines is valid only after the waiting lines have been placed.
  Display();
  return m_lines[static_cast<std::size_t>(index)];
}

// Moves the record on line, whose bytes changed, to where the order puts it now; the other lines keep their
// order.
void CZylSelectList::MoveToItsLine(int line) {
  // The line must come from LineOf, which leaves no waiting lines. The range from .. to ends up
  // covering just the lines that moved.
  const auto at = m_display.begin() + line;
  const int record = *at;
  const auto before = LineOrder();
  auto from = at;
  auto to = at + 1;
  if (at != m_display.begin() && before(record, *(at - 1))) {
    // Searches upwards with reversed iterators, whose base is the topmost line the record has to
    // pass.
    const auto place = PassedLines(std::make_reverse_iterator(at), m_display.rend(),
                                   [&](int shown) { return before(record, shown); });
    from = place.base();
    // Moves the record up to from and the passed lines down by one: of 10, 20, 30, 40 with the 30
    // changed to 5, the result is 5, 10, 20, 40.
    std::rotate(from, at, to);
  } else if (to != m_display.end() && before(*to, record)) {
    to = PassedLines(to, m_display.end(), [&](int shown) { return before(shown, record); });
    // Moves the record down behind the lines that now come before it, each of which goes up by
    // one.
    std::rotate(from, at + 1, to);
  }
  // Lines outside the rotated range kept their places, so their entries in m_lines still hold.
  IndexLines(static_cast<int>(from - m_display.begin()), static_cast<int>(to - m_display.begin()));
}

// Adds step to every record index from from on, after a record was inserted or removed there.
void CZylSelectList::RenumberDisplay(int from, int step) {
  for (int& record : m_display) {
    if (record >= from) record += step;
  }
}

int CZylSelectList::CompareRecords(const ZylLISTCTRL_HEAD& head, int a, int b) const {
  switch (head.nKind) {
    case kZylColRowNumber: return Compare(a, b);
    case kZylColCheck: return Compare(m_checks[static_cast<std::size_t>(a)], m_checks[static_cast<std::size_t>(b)]);
    default: break;
  }
  // A field that reaches outside the row gives empty bytes for both records, so they tie and go by
  // index.
  const std::string_view fieldA = FieldBytes(head, GetItemData(a), m_nRowSize);
  const std::string_view fieldB = FieldBytes(head, GetItemData(b), m_nRowSize);
  // Text is compared up to its NUL, so leftover bytes behind it do not affect the order; the
  // remaining kinds compare their whole field.
  if (head.nKind == kZylColText) return Compare(TextOf(fieldA), TextOf(fieldB));
  return Compare(fieldA, fieldB);
}

// Numeric kinds, and other fields of four bytes, sort by a number that stands for the field.
bool CZylSelectList::SortsByNumber(const ZylLISTCTRL_HEAD& head) const {
  // These kinds are ruled out first, because IsNumericKind also lists the row number, which sorts
  // by record index.
  if (head.nKind == kZylColText || head.nKind == kZylColRowNumber || head.nKind == kZylColCheck) return false;
  return IsNumericKind(head.nKind) || (FieldInRow(head, m_nRowSize) && head.nSize == sizeof(std::int32_t));
}

// The number record index sorts by (0 when the sort column sorts no numbers), kept in m_sortNumbers whenever
// the list takes the record's bytes, so that a comparison reads no field.
double CZylSelectList::SortNumberOf(int index) const {
  const ZylLISTCTRL_HEAD* head = GetHeadDef(m_nSortHead);
  if (head == nullptr || !SortsByNumber(*head)) return 0;
  return Orderable(SortNumber(*head, FieldBytes(*head, GetItemData(index), m_nRowSize)));
}

void CZylSelectList::SortByColumn(int col, BOOL ascending) {
  const int cursorRecord = m_nCursorRecord;
  // Keeps the head rather than the display column, so the sort survives moving columns. A column
  // that does not exist removes the sort.
  m_nSortHead = GetDisplayColumnHead(col);
  m_nSortDirection = m_nSortHead < 0 ? 0 : (ascending ? 1 : -1);
  RebuildDisplay();
  m_nCursorRecord = cursorRecord;
  // The cursor stays on its record, which may now be on a distant line.
  EnsureLineVisible(GetCursorLine());
  Changed();
}

int CZylSelectList::GetSortColumn() const {
  const std::vector<int> shown = ShownHeads();
  const auto found = std::find(shown.begin(), shown.end(), m_nSortHead);
  // A sort column that is hidden gives -1 as well, though the records stay sorted by it.
  return found == shown.end() || m_nSortDirection == 0 ? -1 : static_cast<int>(found - shown.begin());
}

// ---- Cursor, selection, check marks --------------------------------------------------------------------------

int CZylSelectList::GetCursorLine() const { return GetRecordLine(m_nCursorRecord); }

BOOL CZylSelectList::SetCursorLine(int line, int, BOOL ensureVisible) {
  const int record = GetDataBufferRecord(line);
  if (record < 0) return FALSE;
  // Drops any multiple selection. Unlike a move by the user, this does not call
  // OnChangedSelectItem.
  std::fill(m_selected.begin(), m_selected.end(), 0);
  m_selected[static_cast<std::size_t>(record)] = 1;
  m_nCursorRecord = m_nAnchorRecord = record;
  if (ensureVisible) EnsureLineVisible(line);
  Changed();
  return TRUE;
}

BOOL CZylSelectList::IsLineSelected(int line) const {
  const int record = GetDataBufferRecord(line);
  return record >= 0 && m_selected[static_cast<std::size_t>(record)];
}

std::vector<int> CZylSelectList::GetSelectedRecords() const {
  std::vector<int> records;
  // Goes through the lines, so the records come in display order rather than by index.
  for (const int record : Display()) {
    if (m_selected[static_cast<std::size_t>(record)]) records.push_back(record);
  }
  return records;
}

BOOL CZylSelectList::GetCheck(int line) const {
  const int record = GetDataBufferRecord(line);
  return record >= 0 && m_checks[static_cast<std::size_t>(record)];
}

BOOL CZylSelectList::SetCheck(int line, BOOL check) {
  const int record = GetDataBufferRecord(line);
  if (record < 0) return FALSE;
  const BYTE mark = check ? 1 : 0;
  BYTE& kept = m_checks[static_cast<std::size_t>(record)];
  // An unchanged mark counts as success but brings neither a repaint nor a call of the hook.
  if (kept == mark) return TRUE;
  kept = mark;
  Changed();
  // Called after the mark is stored, so GetCheck inside the hook gives the new state.
  OnCheckSelectItem(line, mark);
  return TRUE;
}

void CZylSelectList::SetTopLine(int line) {
  // With 100 records and 20 visible lines the top line goes up to 80. At least one line is counted
  // as visible, so a tiny window can still reach the last record.
  const int maxTop = std::max(0, m_nCount - std::max(1, VisibleLineCount()));
  const int top = std::clamp(line, 0, maxTop);
  if (top == m_nTopLine) return;
  m_nTopLine = top;
  Changed();
}

void CZylSelectList::EnsureLineVisible(int line) {
  if (line < 0 || line >= m_nCount) return;
  const int visible = std::max(1, VisibleLineCount());
  if (line < m_nTopLine) SetTopLine(line);
  else if (line >= m_nTopLine + visible) SetTopLine(line - visible + 1);
}

void CZylSelectList::Changed() {
  // The setters may run before the window exists, when there is nothing to repaint. FALSE leaves
  // out erasing the background.
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- Clipboard -----------------------------------------------------------------------------------------------

std::string CZylSelectList::GetLinesText(int from, int to) {
  // Both ends are included and clamped to the list, so a range wholly outside gives an empty text.
  from = std::max(from, 0);
  to = std::min(to, m_nCount - 1);
  std::string text;
  for (int line = from; line <= to; ++line) {
    bool first = true;
    for (int col = 0; col < GetDisplayColumnCount(); ++col) {
      const int kind = DisplayHead(col)->nKind;
      // Check and icon columns are left out together with their tab, so the text has fewer columns
      // than the screen.
      if (kind == kZylColCheck || kind == kZylColIcon) continue;
      if (!first) text += '\t';
      text += GetCellText(col, line);
      first = false;
    }
    text += "\r\n";
  }
  return text;
}

int CZylSelectList::CopyDataToClipboard(int from, int to) {
  const std::string text = GetLinesText(from, to);
  if (text.empty()) return 0;
  // The clipboard requires a movable block, and CF_TEXT ends with a NUL, hence the extra byte.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  auto* bytes = static_cast<char*>(::GlobalLock(block));
  if (bytes == nullptr) {
    ::GlobalFree(block);
    return 0;
  }
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  ::GlobalUnlock(block);
  if (!::OpenClipboard(GetSafeHwnd())) {
    ::GlobalFree(block);
    return 0;
  }
  ::EmptyClipboard();
  const bool placed = ::SetClipboardData(CF_TEXT, block) != nullptr;
  // Once placed, the block belongs to the system and must not be freed here; a refused one is
  // still ours.
  if (!placed) ::GlobalFree(block);
  ::CloseClipboard();
  return placed ? std::min(to, m_nCount - 1) - std::max(from, 0) + 1 : 0;
}

// ---- Appearance ----------------------------------------------------------------------------------------------

void CZylSelectList::SetListSet(const ZylLISTSET_FONT& fonts, const ZylLISTSET_COLOR& colors,
                                const ZylLISTSET_SET& options) {
  m_fonts = fonts;
  m_colors = colors;
  m_options = options;
  MakeFonts();
  // New settings can change how many lines fit, so the top line is brought back into range.
  SetTopLine(m_nTopLine);
  Changed();
}

void CZylSelectList::SetZylScrollColorSet(const ZylFC_ZylSCROLLCOLORSET& set) {
  m_scrollColors = set;
  Changed();
}

void CZylSelectList::SetListIcon(int number, HICON icon) {
  if (icon) m_icons[number] = icon;
  else m_icons.erase(number);
  Changed();
}

CZylSelectList::CellInfo CZylSelectList::QueryCell(int col, int line, int flags) {
  CellInfo cell;
  // Reset before the hook and taken out after it, so the flags that one cell's hook sets do not
  // reach the next cell.
  m_nCellDrawFlags = 0;
  cell.answer = OnGetListItemInfo(col, line, flags, cell.text, &cell.textColor, &cell.background1, &cell.background2,
                                  &cell.icon, &cell.iconColor);
  // Guarantees a NUL even when the hook fills the whole buffer.
  cell.text[sizeof(cell.text) - 1] = '\0';
  cell.drawFlags = std::exchange(m_nCellDrawFlags, 0);
  return cell;
}

std::string CZylSelectList::GetCellText(int col, int line) { return QueryCell(col, line, 0).text; }

// ---- Hooks ---------------------------------------------------------------------------------------------------

int CZylSelectList::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                      COLORREF* background1, COLORREF* background2, int* icon,
                                      COLORREF* iconColor) {
  const bool cursor = flags & kZylListCellCursor;
  const bool selected = flags & kZylListCellSelected;
  const bool oddStrip = m_options.bStrips && line % 2 == 1;
  // The cursor's colour outranks the selection's, which outranks the strip's. Lines count from 0,
  // so the second line is the first odd one.
  const COLORREF background = m_colors.clr[cursor     ? ZylLISTSET_COLOR::kCursorBackground
                                           : selected ? ZylLISTSET_COLOR::kSelected
                                           : oddStrip ? ZylLISTSET_COLOR::kStripOdd
                                                      : ZylLISTSET_COLOR::kStripEven];
  const COLORREF foreground = m_colors.clr[cursor ? ZylLISTSET_COLOR::kCursorText : ZylLISTSET_COLOR::kText];
  // The outputs are optional. Colours are set before the column is looked up, so a cell without a
  // column or record still gets its background.
  if (textColor) *textColor = foreground;
  if (background1) *background1 = background;
  if (background2) *background2 = background;
  if (icon) *icon = 0;
  if (iconColor) *iconColor = foreground;
  if (text == nullptr) return kZylListCellDrawn;
  text[0] = '\0';
  const ZylLISTCTRL_HEAD* head = DisplayHead(col);
  const int record = GetDataBufferRecord(line);
  if (head == nullptr || record < 0) return kZylListCellDrawn;

  const std::string_view field = FieldBytes(*head, GetItemData(record), m_nRowSize);
  std::string value;
  switch (head->nKind) {
    case kZylColText:
      value = TextOf(field);
      break;
    case kZylColDouble:
    case kZylColFloat:
      if (const auto number = FloatingField(field))
        value = Printf("%.*f", std::clamp(head->nDecimals, 0, kMaxDecimals), *number);
      break;
    case kZylColLong:
    case kZylColMapped:
    case kZylColNumber:
      if (const auto number = ReadField<std::int32_t>(field)) value = std::to_string(*number);
      break;
    case kZylColRowNumber:
      // Shows the line's place on screen, so the numbers run from 1 downwards under any sort.
      value = std::to_string(line + 1);
      break;
    case kZylColProgress:
      // A text behind the four-byte percentage takes precedence over the number. Without one, the
      // percentage is clamped, so that 105.2 shows as 100%.
      value = TextOf(field.substr(std::min<std::size_t>(field.size(), sizeof(float))));
      if (value.empty()) {
        if (const auto percent = ReadField<float>(field)) value = Printf("%.0f%%", std::clamp(*percent, 0.0f, 100.0f));
      }
      break;
    case kZylColDate:
      if (const auto date = ReadField<std::int32_t>(field)) value = DateText(*date);
      break;
    case kZylColDateTime:
      if (const auto date = ReadField<std::int32_t>(field); date && *date > 0)
        value = DateText(*date) + " " + TimeText(ReadField<std::int32_t>(field, 4).value_or(0));
      break;
    case kZylColStamp:
      // A stamp whose six fields are all zero shows as blank.
      if (const auto stamp = StampFields(field); stamp && *stamp != std::array<std::uint16_t, 6>{})
        value = Printf("%04u-%02u-%02u %02u:%02u:%02u", (*stamp)[0], (*stamp)[1], (*stamp)[2], (*stamp)[3],
                       (*stamp)[4], (*stamp)[5]);
      break;
    default:  // check boxes, icons, provided and owner-drawn cells have no text of their own
      break;
  }
  // The caller's buffer must hold kZylListCellTextSize bytes; longer text is cut to leave room for
  // the NUL.
  const std::size_t length = std::min(value.size(), static_cast<std::size_t>(kZylListCellTextSize - 1));
  std::memcpy(text, value.data(), length);
  text[length] = '\0';
  return kZylListCellDrawn;
}

void CZylSelectList::OnChangedSelectItem(int, int) {}

int CZylSelectList::OnLButtonDblClkOnListRecord(int line) { return GetDataBufferRecord(line); }

void CZylSelectList::OnCheckSelectItem(int, int) {}

int CZylSelectList::OnSetListHeadSort(int col) {
  const int head = GetDisplayColumnHead(col);
  if (head < 0) return 0;
  const bool again = head == m_nSortHead && m_nSortDirection != 0;
  // A click on the sorted column reverses its direction, while another column starts ascending.
  SortByColumn(col, again ? m_nSortDirection < 0 : TRUE);
  return 1;
}

int CZylSelectList::OnGetListHeadColumeInfo(int col, char* text, int* width, int* kind, int* sortMark) {
  const ZylLISTCTRL_HEAD* head = DisplayHead(col);
  if (head == nullptr) return -1;
  // The buffer must hold the full size of szTitle, since the whole array is copied, not just the
  // title.
  if (text) std::memcpy(text, head->szTitle, sizeof(head->szTitle));
  if (width) *width = head->nWidth;
  if (kind) *kind = head->nKind;
  // Gives 1 for ascending, -1 for descending and 0 for a column that is not sorted by.
  if (sortMark) *sortMark = GetSortColumn() == col ? m_nSortDirection : 0;
  return static_cast<int>(std::strlen(head->szTitle));
}

int CZylSelectList::OnSetListHeadColumeWidth(int col, int width) {
  ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  if (head == nullptr) return 0;
  head->nWidth = std::clamp(width, 0, kZylListMaxColumnWidth);
  SetTopLine(m_nTopLine);
  Changed();
  return 1;
}

int CZylSelectList::OnAdjustHeadOrder(int from, int to) {
  const int moved = GetDisplayColumnHead(from);
  const int target = GetDisplayColumnHead(to);
  if (moved < 0 || target < 0 || moved == target) return 0;
  // Works on heads rather than display columns, because m_order also holds the hidden ones.
  m_order.erase(std::find(m_order.begin(), m_order.end(), moved));
  auto at = std::find(m_order.begin(), m_order.end(), target);
  // A move to the right lands behind the target and one to the left before it: in A B C D, moving
  // 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
  if (from < to) ++at;
  m_order.insert(at, moved);
  Changed();
  return 1;
}

void CZylSelectList::OnGetListRectPos(CDC*, RECT&) {}

void CZylSelectList::OnUpdateNoListRect(CDC*) {}

int CZylSelectList::OnZylProcessor(int code, LPARAM value) {
  // The select code is handled here; other codes go to the parent, whose answer is returned, or 0
  // without a parent.
  if (code == kZylListSelectCode) {
    ToggleCheck(GetCursorLine());
    return 1;
  }
  CWnd* parent = GetParent();
  return parent ? static_cast<int>(parent->SendMessage(kZylListProcessorMessage, static_cast<WPARAM>(code), value)) : 0;
}

LRESULT CZylSelectList::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<int>(wParam), lParam);
}

// ---- Input ---------------------------------------------------------------------------------------------------

void CZylSelectList::MoveCursorByUser(int line) {
  const int record = GetDataBufferRecord(line);
  if (record < 0) return;
  // Read before the cursor changes, because the hook is told both lines. The selection is left to
  // the caller.
  const int oldLine = GetCursorLine();
  m_nCursorRecord = record;
  EnsureLineVisible(line);
  Changed();
  OnChangedSelectItem(oldLine, line);
}

void CZylSelectList::ClickLine(int line, UINT nFlags) {
  const int record = GetDataBufferRecord(line);
  if (record < 0) return;
  if (nFlags & MK_CONTROL) {
    // With Ctrl the line's selection flips and the others stay, so the cursor can end up on an
    // unselected line.
    m_selected[static_cast<std::size_t>(record)] ^= 1;
    m_nAnchorRecord = record;
  } else if ((nFlags & MK_SHIFT) && GetRecordLine(m_nAnchorRecord) >= 0) {
    // The anchor stays where it is, so a later Shift click spans from it again: with anchor 5, a
    // click on 2 selects 2 to 5 and then one on 8 selects 5 to 8.
    const int anchorLine = GetRecordLine(m_nAnchorRecord);
    std::fill(m_selected.begin(), m_selected.end(), 0);
    for (int each = std::min(anchorLine, line); each <= std::max(anchorLine, line); ++each)
      m_selected[static_cast<std::size_t>(GetDataBufferRecord(each))] = 1;
  } else {
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selected[static_cast<std::size_t>(record)] = 1;
    m_nAnchorRecord = record;
  }
  MoveCursorByUser(line);
}

void CZylSelectList::ToggleCheck(int line) {
  if (m_bCheckEnabled) SetCheck(line, !GetCheck(line));
}

void CZylSelectList::OnLButtonDown(UINT nFlags, CPoint point) {
  SetFocus();
  // The scroll bars and the header get the click first; only what they leave is looked up as a
  // line.
  if (ScrollBarClick(point) || ClickHeader(point)) return;
  const int line = LineAt(point);
  if (line < 0) return;
  ClickLine(line, nFlags);
  // The line is selected before its mark flips, so the check hook runs after the selection hook.
  if (CheckColumnAt(point) >= 0) ToggleCheck(line);
}

void CZylSelectList::OnLButtonUp(UINT, CPoint point) {
  // Ends what ClickHeader began: either a width drag or a pressed title is pending, not both.
  if (m_nResizeColumn >= 0) {
    const int col = m_nResizeColumn;
    m_nResizeColumn = -1;
    ::ReleaseCapture();
    // The new width is the old one plus the distance dragged: 80 pixels pulled from x 200 to 230
    // give 110. A press without movement changes nothing.
    if (point.x != m_nResizeStartX) OnSetListHeadColumeWidth(col, m_nResizeStartWidth + point.x - m_nResizeStartX);
    return;
  }
  if (m_nPressedColumn < 0) return;
  const int pressed = m_nPressedColumn;
  m_nPressedColumn = -1;
  ::ReleaseCapture();
  // Letting go outside the header cancels the press.
  if (!GetHeadRect().PtInRect(point)) return;
  const int released = DisplayColumnAt(point.x);
  // Released on its own title the press sorts, if sorting is enabled; on another title it moves
  // the column there.
  if (released == pressed) {
    if (m_bSortEnabled) OnSetListHeadSort(pressed);
  } else if (released >= 0) {
    OnAdjustHeadOrder(pressed, released);
  }
}

void CZylSelectList::OnLButtonDblClk(UINT, CPoint point) {
  if (GetHeadRect().PtInRect(point)) {
    const int border = HeaderBorderAt(point);
    if (border >= 0) OnSetListColWidthToMaxItemWidth(border);
    return;
  }
  const int line = LineAt(point);
  if (line >= 0) OnLButtonDblClkOnListRecord(line);
}

void CZylSelectList::OnRButtonDown(UINT, CPoint point) {
  SetFocus();
  const int line = LineAt(point);
  // A right click on a selected line keeps a multiple selection and only moves the cursor; on
  // another line it selects that line alone.
  if (line >= 0 && !IsLineSelected(line)) ClickLine(line, 0);
  else if (line >= 0) MoveCursorByUser(line);
}

BOOL CZylSelectList::OnMouseWheel(UINT, short zDelta, CPoint) {
  // A full notch scrolls three lines, so a delta of 240 goes up six. The division drops fractions,
  // so deltas below one notch do not scroll.
  SetTopLine(m_nTopLine - zDelta / WHEEL_DELTA * kWheelLines);
  return TRUE;
}

void CZylSelectList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const int cursor = GetCursorLine();
  // One less than the visible lines, so that a line of the old page stays in view.
  const int page = std::max(1, VisibleLineCount() - 1);
  int target = cursor;
  switch (static_cast<int>(nChar)) {
    case VK_UP: target = cursor - 1; break;
    case VK_DOWN: target = cursor + 1; break;
    case VK_PRIOR: target = cursor - page; break;
    case VK_NEXT: target = cursor + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = m_nCount - 1; break;
    case VK_SPACE:
      ToggleCheck(cursor);
      return;
    default:
      CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
      return;
  }
  target = std::clamp(target, 0, m_nCount - 1);
  // Passing no key flags makes keyboard moves select the one line, even with Shift or Ctrl held. A
  // key that leads nowhere new does not call the hook.
  if (target != cursor && target >= 0) ClickLine(target, 0);
}

// In a dialog the arrow keys would otherwise move the focus between controls instead of reaching
// OnKeyDown.
UINT CZylSelectList::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

bool CZylSelectList::ClickHeader(CPoint point) {
  if (!GetHeadRect().PtInRect(point)) return false;
  const int border = HeaderBorderAt(point);
  // A border outranks the title under it, so a press near the edge drags the width and does not
  // sort.
  if (border >= 0) {
    m_nResizeColumn = border;
    m_nResizeStartX = point.x;
    m_nResizeStartWidth = ComputeLayout().columnWidths[static_cast<std::size_t>(border)];
  } else {
    m_nPressedColumn = DisplayColumnAt(point.x);
    // The empty part of the header still uses up the click, but there is no press to follow.
    if (m_nPressedColumn < 0) return true;
  }
  // With the capture the button's release arrives here even when the mouse has left the window.
  SetCapture();
  return true;
}

int CZylSelectList::HeaderBorderAt(CPoint point) {
  const Layout layout = ComputeLayout();
  // Searched from the right, so when a column of width 0 shares its border with its left
  // neighbour, the narrow one is found and can be dragged open again.
  for (int col = static_cast<int>(layout.columnLefts.size()) - 1; col >= 0; --col) {
    const auto at = static_cast<std::size_t>(col);
    const int right = layout.columnLefts[at] + layout.columnWidths[at];
    if (std::abs(point.x - right) <= kBorderGrip) return col;
  }
  return -1;
}

int CZylSelectList::CheckColumnAt(CPoint point) {
  // With check marks disabled, a click in a check column only selects.
  if (!m_bCheckEnabled) return -1;
  const int col = DisplayColumnAt(point.x);
  const ZylLISTCTRL_HEAD* head = DisplayHead(col);
  return head != nullptr && head->nKind == kZylColCheck ? col : -1;
}

// ---- The UI driver -------------------------------------------------------------------------------------------

int CZylSelectList::FindLineNamed(const win::UiItem& item) {
  // An index of 0 or more is decisive; text is considered only without one.
  if (item.index >= 0) return item.index < m_nCount ? item.index : -1;
  for (int col = 0; col < GetDisplayColumnCount(); ++col) {
    if (DisplayHead(col)->nKind != kZylColText) continue;
    for (int line = 0; line < m_nCount; ++line) {
      if (GetCellText(col, line) == item.text) return line;
    }
    // Only the first shown text column is searched.
    break;
  }
  // Up to nine digits fit an int, so stoi cannot overflow. The number is a line counted from 0,
  // tried only after no text matched.
  const bool number = !item.text.empty() && item.text.size() < 10 &&
                      std::all_of(item.text.begin(), item.text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int line = number ? std::stoi(item.text) : -1;
  return line < m_nCount ? line : -1;
}

bool CZylSelectList::PerformUserAction(const win::UiStep& step, std::string* error) {
  using Action = win::UiStep::Action;
  const bool check = step.action == Action::Check || step.action == Action::Uncheck;
  const bool click = step.action == Action::Click || step.action == Action::DoubleClick ||
                     step.action == Action::RightClick || step.action == Action::Select;
  // A step of another kind, or one without an item, returns false and leaves error as it was.
  if ((!check && !click) || step.item.IsNone()) return false;
  const int line = FindLineNamed(step.item);
  if (line < 0) {
    *error = "the list has no line " + step.item.Describe();
    return false;
  }
  // Must come before the layout is used, since the line's rectangle depends on the top line.
  EnsureLineVisible(line);
  const Layout layout = ComputeLayout();
  const CRect lineRect = layout.LineRect(line, m_nTopLine);
  int spotColumn = -1;
  for (int col = 0; col < GetDisplayColumnCount() && spotColumn < 0; ++col) {
    const bool shown = layout.columnWidths[static_cast<std::size_t>(col)] > 0;
    // A check step looks for the first visible check column, and other clicks for the first
    // visible column that is not one, so that they do not flip a mark.
    if (shown && (DisplayHead(col)->nKind == kZylColCheck) == check) spotColumn = col;
  }
  if (check) {
    if (!m_bCheckEnabled || spotColumn < 0) {
      *error = "the list shows no check boxes";
      return false;
    }
    // A click would flip a mark that is already right, so nothing is done then.
    if ((GetCheck(line) != FALSE) == (step.action == Action::Check)) return true;
  }
  // Without a suitable column a click aims at the line as a whole.
  const CRect spotRect = spotColumn >= 0 ? layout.CellRect(spotColumn, lineRect) : lineRect;
  if (spotRect.IsRectEmpty()) {
    *error = step.item.Describe() + " is not shown";
    return false;
  }
  const CPoint spot = spotRect.CenterPoint();
  const auto button = step.action == Action::RightClick ? win::MouseButton::Right : win::MouseButton::Left;
  // Sends a click to the window instead of calling the methods, so selection, marks and hooks run
  // as they do for a user.
  if (win::ClickAt(GetSafeHwnd(), spot, button, step.action == Action::DoubleClick)) return true;
  *error = "the click on " + step.item.Describe() + " reached no window";
  return false;
}
