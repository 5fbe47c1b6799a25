// The profile functions: settings in INI files, with the Windows rules.
//
// File format: GBK bytes, lines ending in CRLF or LF (written with CRLF).  "[name]" starts a section;
// "key=value" is an entry of the section above it.  Blanks (spaces and tabs) around names and values are
// not part of them, neither in the file nor in the names the functions are given (a name is written without
// them), and a value in matching double or single quotes loses the quotes.  A name that ends in a GBK lead
// byte without its second byte is no name: reading with it finds nothing, writing with it fails.  Lines starting with
// ';', lines without '=' and lines above the first section are not settings: reading passes over them and
// writing keeps them where they are.  Section and key names compare without regard to ASCII case.  Where a
// name occurs twice, the first occurrence counts.
//
// lpFileName is a Windows path (see win/path.h); a bare file name is in the Windows folder, C:\windows.
// A file that is missing or can't be read reads as empty.
//
// Reads keep what they parsed of a file (for a few dozen files up to 1 MiB, the least recently read going
// first) and use it again while the file's modification time, size and inode stay the same, so that many
// look-ups in one file read it once; writes here drop it.  A file modified in the last two seconds is read
// again on every look-up, since a second change within its time stamp's resolution could leave the stamp as
// it was.
#pragma once

#include <span>
#include <string>

#include "win/types.h"

// Copies the value of lpKeyName in section lpAppName to lpReturnedString, or lpDefault (NULL meaning "",
// trailing blanks dropped) when the file, section or key is missing.  A value longer than nSize - 1 bytes is
// cut to fit, never inside a double-byte character.  Returns the number of bytes copied, without the NUL.
//
// With lpAppName NULL it copies the section names, with lpKeyName NULL the key names of the section: each
// name ends with a NUL and the list with one more.  When the list doesn't fit, it is cut to nSize - 2 bytes,
// ends with two NULs and the result is nSize - 2.
//
// Nothing is copied when lpReturnedString is NULL or nSize is 0; the result is then 0.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);

// The value's leading decimal number (a sign allowed; no digits reads as 0; digits beyond 32 bits wrap),
// or nDefault when the file, section or key is missing.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// Sets lpKeyName in section lpAppName to lpString: the entry's line is replaced where it is, a new key goes
// after the section's last entry, a new section is added at the end of the file, a missing file is created.
// lpString NULL deletes the key; lpKeyName NULL deletes the section with all its lines.  All other lines
// stay as they are.  The file is replaced in one step, so a crash midway leaves the old file or the new one.
// The file is locked (flock) from before it is read until it is replaced, so writers in two processes never undo
// each other's changes (the threads of one process write one at a time).
//
// Fails (FALSE, file untouched) when the file exists but can't be read, locked within 5 seconds (its holder
// is stopped) or written, or when a name or value would change the file's structure: a CR or LF anywhere, ']'
// in a section name, '=' in a key, a key empty or starting with '[' or ';', a name ending in a lone lead byte.
// With lpAppName, lpKeyName and lpString all NULL it does nothing and succeeds (Windows flushes its cache
// then; ours checks the file on every read).
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

namespace win {

// One key and the value WriteProfileEntries gives it.
struct ProfileEntry {
  const char* key;
  std::string value;
};

// Sets several keys of one section, each as WritePrivateProfileStringA sets one, in a single replacement of the
// file: a crash or a full disk leaves all of them written or none.  FALSE, the file untouched, when the file
// can't be read or written or any name or value is refused.
BOOL WriteProfileEntries(LPCSTR lpAppName, std::span<const ProfileEntry> entries, LPCSTR lpFileName);

}  // namespace win

inline DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                     DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
inline UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, lpFileName);
}
inline BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, lpFileName);
}
