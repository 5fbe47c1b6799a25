// A table file from outside, opened and walked as the base-data update walks it: every record, every field
// the header names, and a field it doesn't.
#include "zylfcex/ZylBDHBase.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(zylfcex_bdh_table)(const std::uint8_t* data, std::size_t size) {
  constexpr char kPath[] = "C:\\table.qor";
  zyltest::WriteFuzzFile(kPath, zyltest::FuzzText({data, size}));
  CZylBDHBase table;
  if (!table.OpenBDH(kPath, 0)) {
    zyltest::FuzzRequire(table.m_nRecordCount == 0 && table.m_nRecNo == 0, "a failed open leaves no table");
    return 0;
  }
  const char* names[] = {"COMCODE", "LEN_HC1", "DATE_HC1", "TIME_HC1", "F0", "A", "B"};
  int walked = table.m_nRecordCount > 0 ? 1 : 0;
  do {
    for (const char* name : names) {
      CString text;
      int width = 0, position = 0;
      const int length = table.Get_Field_Var(name, text, width, position);
      zyltest::FuzzRequire(length < 0 || (length == text.GetLength() && length <= width), "a text fits its field");
    }
  } while (table.Skip(1) == 0 && ++walked);
  zyltest::FuzzRequire(walked == table.m_nRecordCount, "the walk meets every record once");
  return 0;
}
