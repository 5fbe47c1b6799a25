// The language library: the user-interface texts of the modules by text group and id.
//
// Every look-up gives the caller's default text unless a translation of the group was loaded.  A text with
// an id is found by its id; texts looked up with id 0 are found by their default text.
//
// A group's translations (LoadLngGroupTexts) are a GBK file of lines "key=text": the key is a decimal id, or
// for texts looked up with id 0 the default text itself (up to the first '='); blank lines and lines
// starting with ';' are skipped.  "\n" in a text stands for a line break.
//
// Safe to call from any thread.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/types.h"

// Registers a text group of a product (3006, "Pyxtalk", "菜单", 1).  FALSE for an empty product or group name
// or a group id registered already under another product.
BOOL RegisterLngGroup(int groupId, LPCSTR productName, LPCSTR groupName, int number);

// The text of group groupId and id textId, or defaultText (null is the empty text) when there is none.
CString GetLngText(int groupId, int textId, LPCSTR defaultText);

// Loads the translations of a registered group from the file at path (a Windows path), replacing those
// loaded before.  FALSE, with the group's texts unchanged, when the group isn't registered or the file can't
// be read.
BOOL LoadLngGroupTexts(int groupId, LPCSTR path);

// The user-interface language setting: the code page of the host's language (936 simplified Chinese, 950
// traditional Chinese, 1252 English), or 0 while no host has told one (simplified Chinese).  The host keeps
// it (zylfc::SetHostLanguage); modules read it here.
int GetLngLanguage();

namespace zylfclng {
// For the host: its language changed to codePage.
void SetLngLanguage(int codePage);

struct LngGroup {
  int groupId;
  CString productName;
  CString groupName;
  int number;
  int loadedTexts;
};
// The registered groups in order of registration.
std::vector<LngGroup> RegisteredLngGroups();
// Forgets every group and text (host shutdown, tests).
void ResetLanguage();
}  // namespace zylfclng
