// A table of fixed-width text fields, walked record by record.
//
// The table's bytes (docs/platform-zylfcex.md):
//
//   ZYLBDH\n                  the signature line
//   COMCODE 24\n              one line per field: its name (1 to 31 letters, digits or '_', unique without
//   LEN_HC1 10\n              regard to case) and its width in bytes (1 to 254); 1 to 128 fields
//   \n                        an empty line ends the header
//   <record>\n ...            each record: the fields' bytes in header order, then '\n'
//
// A field's text is its bytes up to the first NUL, padding included (writers pad with spaces).  Bytes that
// are not all whole records, or a record not ended by '\n', make the bytes no table.
//
// Threads: one object per thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

class CZylFoxBase {
 public:
  static constexpr char kSignature[] = "ZYLBDH";
  static constexpr int kMaxFields = 128;
  static constexpr int kMaxFieldNameLength = 31;
  static constexpr int kMaxFieldWidth = 254;

  CZylFoxBase() = default;
  virtual ~CZylFoxBase() = default;
  CZylFoxBase(const CZylFoxBase&) = delete;
  CZylFoxBase& operator=(const CZylFoxBase&) = delete;

  // Takes a table from its bytes and moves to its first record: TRUE, or FALSE with no table (and the
  // reason in GetErrorText) when the bytes are no table.
  BOOL OpenTable(std::string_view bytes);
  void Close();

  // The current record's field: the length of its text, which goes to text, with the field's width and its
  // number (0 for the first field) in width and position.  -1 (text empty) when the table has no such field
  // (names compare without regard to ASCII case) or there is no current record.
  int Get_Field_Var(LPCSTR name, CString& text, int& width, int& position) const;
  // Moves count records (back when negative): 0, or -1 (staying) when that record does not exist.
  int Skip(int count = 1);
  // Why the last OpenTable failed; empty after one that succeeded.
  LPCSTR GetErrorText() const { return m_strError.c_str(); }

  // The number of records, and the current one's number from 1 (0 when the table has none or is closed).
  int m_nRecordCount = 0;
  int m_nRecNo = 0;

 protected:
  // Closes the table and keeps the reason of a failed open: FALSE.
  BOOL Fail(const std::string& reason);

 private:
  struct Field {
    std::string name;
    int width = 0;
    int offset = 0;  // within a record
  };

  // The header's fields; the offset of the first record in `end`.  False with m_strError set.
  bool ReadHeader(std::string_view bytes, std::size_t& end);

  std::string m_bytes;
  std::size_t m_nFirstRecord = 0;
  std::size_t m_nRecordSize = 0;  // the fields' widths and the '\n'
  std::vector<Field> m_fields;
  std::string m_strError;
};
