// The notes about contacts in the panel's settings file (section "UserConfigInfo" of kivconfig.ini, the user
// id as key), read in one pass for the labels of a whole tree: a look-up per contact would read the file
// again for each one while it is fresh (win/profile.h keeps a parsed file only once it has settled).
//
// The section is read by the rules of the profile functions: blanks around names and values dropped, quotes
// around a value dropped, names compared without regard to ASCII case, the first section and key of a name
// counting, comment lines and lines without "=" passed over.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "win/cstring.h"
#include "win/types.h"

namespace murmelo::panel {

class UserNotes {
 public:
  // A note is read into this many bytes with its NUL, as a single look-up reads it.
  static constexpr std::size_t kNoteBufferSize = 260;

  // The notes of the file (a Windows path); none when it is missing or unreadable.
  explicit UserNotes(LPCSTR configFile);

  // The user's note, cut to kNoteBufferSize - 1 bytes at a character boundary; empty when there is none.
  CString NoteOf(LPCSTR userId) const;

 private:
  std::string m_file;                                          // the file's bytes, which the notes point into
  std::unordered_map<std::string, std::string_view> m_notes;  // by folded user id
};

}  // namespace murmelo::panel
