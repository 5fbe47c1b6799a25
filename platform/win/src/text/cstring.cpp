/*
 * Implements a string of bytes in GBK and an array of such strings, with std::string and a
 * vector-like member as storage. Indexes, counts and lengths are in bytes, but searching,
 * replacing, trimming and changing case walk the text from a character boundary with
 * GbkCharLength, so half of a double-byte character is not matched or altered. Null text counts as
 * empty. Most sizes out of range are clamped, while single-element access throws
 * std::out_of_range.
 */
#include "win/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "win/gbk.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::size_t npos = std::string_view::npos;

std::string_view View(LPCSTR text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

// Negative counts and positions become 0 here, before the cast could turn them into huge sizes.
std::size_t ClampedSize(int value) { return value > 0 ? static_cast<std::size_t>(value) : 0; }

int Position(std::size_t pos) { return pos == npos ? -1 : static_cast<int>(pos); }

// Changes only A to Z and, unlike tolower, does not depend on the locale.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Applies `change` to every single-byte character; double-byte characters stay as they are.
template <typename Change>
void ChangeSingleBytes(std::string& text, Change change) {
  // The step measures the character again after the change, so the change must turn a single byte
  // into another single byte, as the ASCII case functions do.
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    if (win::GbkCharLength(text, pos) == 1) text[pos] = change(text[pos]);
  }
}

std::string AsciiLowerCopy(std::string_view text) {
  std::string lower(text);
  ChangeSingleBytes(lower, AsciiLower);
  return lower;
}

// Position of the single-byte character c at or after `from`; neither byte of a double-byte character is
// taken for it.
std::size_t FindSingleByte(std::string_view text, char c, std::size_t from = 0) {
  // A start inside a double-byte character would put every later step out of line.
  for (std::size_t pos = from; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    if (text[pos] == c && win::GbkCharLength(text, pos) == 1) return pos;
  }
  return npos;
}

// Tells whether stepping by whole characters from pos lands exactly on end. From 0 with end 1, a
// double-byte character jumps to 2, so the answer is false.
bool EndsAtBoundary(std::string_view text, std::size_t pos, std::size_t end) {
  while (pos < end) pos += win::GbkCharLength(text, pos);
  return pos == end;
}

// Position of the first occurrence of `needle` that covers whole characters only, at or after `from`.
std::size_t FindAtBoundary(std::string_view text, std::string_view needle, std::size_t from) {
  // An empty needle finds nothing. Replace relies on this: a match of length 0 would never move it
  // forward.
  if (needle.empty()) return npos;
  for (std::size_t pos = from; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    // The equal bytes alone do not suffice, as the needle's last byte may be the first half of a
    // character in the text.
    if (text.substr(pos, needle.size()) == needle && EndsAtBoundary(text, pos, pos + needle.size())) return pos;
  }
  return npos;
}

bool IsSingleByteIn(std::string_view text, std::size_t pos, std::string_view set) {
  return win::GbkCharLength(text, pos) == 1 && set.find(text[pos]) != npos;
}

// Only single bytes are skipped, so advancing by one stays on character boundaries; the first
// double-byte character ends the trim.
void TrimLeftOf(std::string& text, std::string_view set) {
  std::size_t end = 0;
  while (end < text.size() && IsSingleByteIn(text, end, set)) ++end;
  text.erase(0, end);
}

// Walks from the front, since a byte seen from the end could be the second half of a character. It
// remembers where the last character to keep ends: for "ab" and two spaces, kept goes 1, 2 and
// stays 2.
void TrimRightOf(std::string& text, std::string_view set) {
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos)) {
    if (!IsSingleByteIn(text, pos, set)) kept = pos + win::GbkCharLength(text, pos);
  }
  text.resize(kept);
}

std::string FormatV(LPCSTR format, va_list args) {
  if (format == nullptr) return {};
  va_list measuring;
  // The measuring pass uses up its argument list, so it gets a copy and args is left for the
  // writing pass.
  va_copy(measuring, args);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // Covers a formatting error (negative) as well as empty output.
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  // The size + 1 makes room for the terminator, which lands on the one the string already has.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

CString::CString(LPCSTR text) : m_data(View(text)) {}

CString::CString(LPCSTR text, int length) {
  // strnlen stops at the terminator or after length bytes, so the text need not be terminated
  // within that length.
  if (text != nullptr) m_data.assign(text, strnlen(text, ClampedSize(length)));
}

CString::CString(char c, int repeat) : m_data(ClampedSize(repeat), c) {}

CString::CString(std::string_view text) : m_data(text) {}

CString::CString(const std::string& text) : m_data(text) {}

char CString::GetAt(int index) const {
  // An index equal to the length is allowed and reads the terminating zero; SetAt refuses it.
  if (index < 0 || index > GetLength()) throw std::out_of_range("CString index " + std::to_string(index));
  return m_data[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char c) {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString index " + std::to_string(index));
  m_data[static_cast<std::size_t>(index)] = c;
}

int CString::Compare(LPCSTR other) const { return std::string_view(m_data).compare(View(other)); }

// Letters are ordered as lower case: "_" (0x5F) sorts before "A", which counts as 0x61, whereas
// Compare puts "A" (0x41) first.
int CString::CompareNoCase(LPCSTR other) const { return AsciiLowerCopy(m_data).compare(AsciiLowerCopy(View(other))); }

CString& CString::operator+=(const CString& text) {
  m_data += text.m_data;
  return *this;
}

CString& CString::operator+=(LPCSTR text) {
  m_data += View(text);
  return *this;
}

CString& CString::operator+=(char c) {
  m_data += c;
  return *this;
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is complete before it is assigned, so an argument may point into this string.
  m_data = FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_data += FormatV(format, args);
  va_end(args);
}

CString CString::Left(int count) const { return CString(std::string_view(m_data).substr(0, ClampedSize(count))); }

// Asks for more than can remain; substr cuts the count to what is there.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // Clamped because substr throws for a start beyond the end. Mid(3, 10) of "hello" gives "lo",
  // and Mid(9, 1) gives an empty string.
  const std::size_t start = std::min(ClampedSize(first), m_data.size());
  return CString(std::string_view(m_data).substr(start, ClampedSize(count)));
}

CString CString::Right(int count) const {
  const std::size_t length = std::min(ClampedSize(count), m_data.size());
  return CString(std::string_view(m_data).substr(m_data.size() - length));
}

int CString::Find(char c, int start) const { return Position(FindSingleByte(m_data, c, ClampedSize(start))); }

int CString::Find(LPCSTR text, int start) const {
  return Position(FindAtBoundary(m_data, View(text), ClampedSize(start)));
}

// Searches forward and keeps the last hit, because character boundaries can only be told from the
// front.
int CString::ReverseFind(char c) const {
  std::size_t last = npos;
  for (std::size_t pos = FindSingleByte(m_data, c); pos != npos; pos = FindSingleByte(m_data, c, pos + 1)) {
    last = pos;
  }
  return Position(last);
}

int CString::Replace(char oldChar, char newChar) {
  int count = 0;
  // Going on at pos + 1 is correct because the match was a single byte, and it ends the loop even
  // when both characters are equal.
  for (std::size_t pos = FindSingleByte(m_data, oldChar); pos != npos; pos = FindSingleByte(m_data, oldChar, pos + 1)) {
    m_data[pos] = newChar;
    ++count;
  }
  return count;
}

// Builds the result apart and leaves m_data alone until the end, so both arguments may point into
// this string. With "aXbX", X to YY: the match at 1 appends "a" and "YY" and sets copied to 2, the
// match at 3 appends "b" and "YY", giving "aYYbYY" and 2. Inserted text is not searched again.
int CString::Replace(LPCSTR oldText, LPCSTR newText) {
  const std::string_view oldPart = View(oldText);
  const std::string_view newPart = View(newText);
  std::string result;
  int count = 0;
  std::size_t copied = 0;
  for (std::size_t pos = FindAtBoundary(m_data, oldPart, 0); pos != npos;
       pos = FindAtBoundary(m_data, oldPart, copied)) {
    result.append(m_data, copied, pos - copied).append(newPart);
    copied = pos + oldPart.size();
    ++count;
  }
  if (count > 0) m_data = result.append(m_data, copied);
  return count;
}

int CString::Remove(char c) {
  std::string kept;
  kept.reserve(m_data.size());
  for (std::size_t pos = 0; pos < m_data.size();) {
    const std::size_t length = win::GbkCharLength(m_data, pos);
    if (length > 1 || m_data[pos] != c) kept.append(m_data, pos, length);
    pos += length;
  }
  // Only single bytes are dropped, so the difference in bytes is also the number of characters. It
  // must be taken before m_data is replaced.
  const int removed = GetLength() - static_cast<int>(kept.size());
  m_data = std::move(kept);
  return removed;
}

int CString::Insert(int index, char c) {
  // A negative index inserts at the front and one beyond the end appends; std::string::insert
  // would throw for the latter.
  m_data.insert(std::min(ClampedSize(index), m_data.size()), 1, c);
  return GetLength();
}

int CString::Insert(int index, LPCSTR text) {
  const std::string inserted(View(text));  // a copy: text may point into this string
  m_data.insert(std::min(ClampedSize(index), m_data.size()), inserted);
  return GetLength();
}

int CString::Delete(int index, int count) {
  const std::size_t start = ClampedSize(index);
  // Erasing from beyond the end would throw, so such an index changes nothing. A count that is too
  // large removes the rest.
  if (start < m_data.size()) m_data.erase(start, ClampedSize(count));
  return GetLength();
}

// Trimming the right side first leaves fewer bytes to move when the front is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }

CString& CString::Trim(LPCSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  TrimLeftOf(m_data, kWhiteSpace);
  return *this;
}

CString& CString::TrimLeft(char c) {
  TrimLeftOf(m_data, std::string_view(&c, 1));
  return *this;
}

CString& CString::TrimLeft(LPCSTR chars) {
  TrimLeftOf(m_data, View(chars));
  return *this;
}

CString& CString::TrimRight() {
  TrimRightOf(m_data, kWhiteSpace);
  return *this;
}

CString& CString::TrimRight(char c) {
  TrimRightOf(m_data, std::string_view(&c, 1));
  return *this;
}

CString& CString::TrimRight(LPCSTR chars) {
  TrimRightOf(m_data, View(chars));
  return *this;
}

CString& CString::MakeUpper() {
  ChangeSingleBytes(m_data, AsciiUpper);
  return *this;
}

CString& CString::MakeLower() {
  ChangeSingleBytes(m_data, AsciiLower);
  return *this;
}

// Grows the string to minLength with zero bytes but never shrinks it. The length stays that large
// until ReleaseBuffer is called, and the pointer holds only until the string is next changed.
LPSTR CString::GetBuffer(int minLength) {
  if (ClampedSize(minLength) > m_data.size()) m_data.resize(ClampedSize(minLength));
  return m_data.data();
}

LPSTR CString::GetBufferSetLength(int length) {
  m_data.resize(ClampedSize(length));
  return m_data.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means up to the first zero byte: after GetBuffer(260) and writing "abc" with
  // its terminator, the length becomes 3. The clamp below means this can shorten the string but
  // not extend it.
  const std::size_t length = newLength < 0 ? strnlen(m_data.data(), m_data.size()) : ClampedSize(newLength);
  m_data.resize(std::min(length, m_data.size()));
}

INT_PTR CStringArray::Add(const CString& text) {
  m_items.push_back(text);
  return GetSize() - 1;
}

// The caller sets the limit: the item count for existing items, one more for insertion. The sign
// is tested before the cast, which would make -1 a huge number.
std::size_t CStringArray::CheckedIndex(INT_PTR index, std::size_t limit) const {
  if (index < 0 || static_cast<std::size_t>(index) >= limit) {
    throw std::out_of_range("CStringArray index " + std::to_string(index) + " of " + std::to_string(m_items.size()));
  }
  return static_cast<std::size_t>(index);
}

const CString& CStringArray::GetAt(INT_PTR index) const { return m_items[CheckedIndex(index, m_items.size())]; }

CString& CStringArray::operator[](INT_PTR index) { return m_items[CheckedIndex(index, m_items.size())]; }

void CStringArray::SetAt(INT_PTR index, const CString& text) { m_items[CheckedIndex(index, m_items.size())] = text; }

void CStringArray::InsertAt(INT_PTR index, const CString& text, INT_PTR count) {
  // The extra position lets an index equal to the size append. A count of 0 or less inserts
  // nothing, but the index is still checked.
  const std::size_t at = CheckedIndex(index, m_items.size() + 1);
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(std::max<INT_PTR>(count, 0)),
                text);
}

void CStringArray::RemoveAt(INT_PTR index, INT_PTR count) {
  const std::size_t first = CheckedIndex(index, m_items.size());
  // Cuts the count to the items that remain: with 5 items, index 3 and count 10, it removes 2 and
  // last is 5. The subtraction cannot wrap, because first is below the size.
  const std::size_t last = first + std::min(static_cast<std::size_t>(std::max<INT_PTR>(count, 0)), m_items.size() - first);
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first), m_items.begin() + static_cast<std::ptrdiff_t>(last));
}
