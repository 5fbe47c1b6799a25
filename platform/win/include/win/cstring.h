// The class library's ANSI string and string array.
//
// A CString holds GBK bytes (see win/gbk.h).  Lengths and indexes count bytes, as the class library's do,
// so Left, Mid, Right, Insert and Delete take the byte offsets that Find answers.  The searches and edits
// that look at single characters (Find, ReverseFind, Replace, Remove, Trim*, MakeUpper/MakeLower,
// CompareNoCase) walk the text character by character: the second byte of a double-byte character is
// never taken for the ASCII byte of the same value ('\\', '|', 'A'...), and only ASCII letters change case.
//
// Indexes out of range: Left, Mid, Right, Insert and Delete clamp them as the class library does; GetAt,
// operator[] and SetAt throw std::out_of_range (GetAt(GetLength()) reads the terminating NUL).
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

class CString {
 public:
  CString() = default;
  CString(LPCSTR text);  // a null pointer is the empty text
  // The first `length` bytes of text, or fewer when a NUL comes first.
  CString(LPCSTR text, int length);
  explicit CString(char c, int repeat = 1);
  CString(std::string_view text);
  CString(const std::string& text);

  int GetLength() const { return static_cast<int>(m_data.size()); }
  bool IsEmpty() const { return m_data.empty(); }
  void Empty() { m_data.clear(); }
  operator LPCSTR() const { return m_data.c_str(); }
  LPCSTR GetString() const { return m_data.c_str(); }

  char GetAt(int index) const;
  char operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char c);

  // Byte-wise comparisons: <0, 0 or >0 as the text sorts before, with or after `other`.
  int Compare(LPCSTR other) const;
  // As Compare with ASCII letters taken as lower case.
  int CompareNoCase(LPCSTR other) const;

  friend bool operator==(const CString& a, const CString& b) { return a.m_data == b.m_data; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_data <=> b.m_data; }
  friend std::strong_ordering operator<=>(const CString& a, LPCSTR b) { return a.Compare(b) <=> 0; }

  friend CString operator+(CString a, const CString& b) {
    a += b;
    return a;
  }
  friend CString operator+(CString a, LPCSTR b) {
    a += b;
    return a;
  }
  friend CString operator+(CString a, char b) {
    a += b;
    return a;
  }
  friend CString operator+(LPCSTR a, const CString& b) { return CString(a) + b; }
  friend CString operator+(char a, const CString& b) { return CString(a) + b; }
  CString& operator+=(const CString& text);
  CString& operator+=(LPCSTR text);
  CString& operator+=(char c);

  // printf-style formatting into this string (Format) or onto its end (AppendFormat); any length.  A
  // CString argument is passed as LPCSTR (a cast or GetString()), as with any class through "...".
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;

  // Byte index of the first match at or after `start`, found only at character boundaries; -1 when none
  // (and for an empty `text`).
  int Find(char c, int start = 0) const;
  int Find(LPCSTR text, int start = 0) const;
  int ReverseFind(char c) const;

  // Each answers the number of replacements or removals.
  int Replace(char oldChar, char newChar);
  int Replace(LPCSTR oldText, LPCSTR newText);
  int Remove(char c);

  // Each answers the new length.
  int Insert(int index, char c);
  int Insert(int index, LPCSTR text);
  int Delete(int index, int count = 1);

  // Without an argument, white space (space, \t, \n, \v, \f, \r) goes; otherwise the given byte or bytes.
  // Only single-byte characters are trimmed.
  CString& Trim();
  CString& Trim(char c);
  CString& Trim(LPCSTR chars);
  CString& TrimLeft();
  CString& TrimLeft(char c);
  CString& TrimLeft(LPCSTR chars);
  CString& TrimRight();
  CString& TrimRight(char c);
  CString& TrimRight(LPCSTR chars);

  CString& MakeUpper();
  CString& MakeLower();

  // Direct writing.  GetBuffer(n) answers the text's bytes, grown with NULs to at least n bytes; the caller
  // may write those bytes and a NUL after them.  Until ReleaseBuffer the length is the buffer's.
  // ReleaseBuffer(-1) takes the length up to the first NUL (at most the buffer's length); ReleaseBuffer(n)
  // keeps the first n bytes.  GetBufferSetLength(n) makes the length exactly n first.
  LPSTR GetBuffer(int minLength = 0);
  LPSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_data;
};

class CStringArray {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }

  // Answers the index of the new element.
  INT_PTR Add(const CString& text);
  // Indexes must name an element (InsertAt: or the end); others throw std::out_of_range.
  const CString& GetAt(INT_PTR index) const;
  CString& operator[](INT_PTR index);
  const CString& operator[](INT_PTR index) const { return GetAt(index); }
  void SetAt(INT_PTR index, const CString& text);
  void InsertAt(INT_PTR index, const CString& text, INT_PTR count = 1);
  void RemoveAt(INT_PTR index, INT_PTR count = 1);
  void RemoveAll() { m_items.clear(); }

 private:
  std::size_t CheckedIndex(INT_PTR index, std::size_t limit) const;

  std::vector<CString> m_items;
};
