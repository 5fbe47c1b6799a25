// Writes one record into a row of a row set: a new row, or the row set's first row.
//
// Fields are set in the order the caller gives them; after the first field that fails, the rest are not
// set.  Finish writes the row.  A text the row set refuses (AdoPutFieldString) ends the write quietly; any
// other failure shows the host's notice "<verb><kind words>：<engine message>", the verb being "添加"
// (append) or "修改" (overwrite).
#pragma once

#include <string>

#include "ado/AdoDatabase.h"
#include "win/cstring.h"

namespace murmelo {

// A text as a bound query value: its bytes as they are.
inline std::string Bound(const CString& text) { return std::string(text.GetString(), text.GetLength()); }

class RowWriter {
 public:
  // kindWords: the words for the record kind, such as "历史聊天记录错误" (language group 3007).
  RowWriter(AdoRecordsetPtr recordset, bool append, LPCSTR kindWords);

  RowWriter& Value(LPCSTR field, AdoValue value);
  // The text may be cut to the field's size, in the caller's variable too.
  RowWriter& Text(LPCSTR field, CString& text);
  // 1 when the row was written; 0 otherwise.
  int Finish();

 private:
  enum class State { Writing, TextRefused, Failed };
  void Fail();

  AdoRecordsetPtr recordset_;
  bool append_;
  LPCSTR kindWords_;
  State state_ = State::Writing;
};

}  // namespace murmelo
