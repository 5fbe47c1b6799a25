// The process's global atom table and hot-key table (win/hotkey.h).

#include "win/hotkey.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/copydata.h"
#include "win/window.h"

namespace {

// String atoms take 0xC000 to 0xFFFF; numbers below are integer atoms, which need no table entry.
constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxAtomName = 255;

struct AtomEntry {
  std::string name;
  int references = 0;
};

struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers;
  UINT virtualKey;
};

// One mutex guards both tables; the helpers below that take a Tables expect the caller to hold it.
struct Tables {
  std::mutex lock;
  std::map<ATOM, AtomEntry> atoms;
  std::vector<HotKey> hotKeys;
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: GBK bytes may be negative as char, which std::tolower does not
           // accept.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "#n" with n below 0xC000 names the integer atom n; 0 otherwise.
ATOM IntegerAtom(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return 0;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), value);
  // The number must fill the rest of the name and fit the range. "#12" gives 12, while "#12a",
  // "#0" and "#49152" give 0 and are then treated as ordinary names.
  if (error != std::errc{} || end != name.data() + name.size() || value == 0 || value >= kFirstStringAtom) return 0;
  return static_cast<ATOM>(value);
}

ATOM FindLocked(const Tables& tables, std::string_view name) {
  for (const auto& [atom, entry] : tables.atoms)
    if (SameName(entry.name, name)) return atom;
  return 0;
}

// Finds the lowest free number by walking the ordered map until a gap shows: with 0xC000, 0xC001
// and 0xC003 in use it returns 0xC002. 0 means the range is full.
ATOM FreeStringAtom(const Tables& tables) {
  ATOM atom = kFirstStringAtom;
  for (const auto& [used, entry] : tables.atoms) {
    if (used != atom) break;
    // Must come before the increment, which would wrap the 16-bit atom to 0.
    if (atom == 0xFFFF) return 0;
    ++atom;
  }
  return atom;
}

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// Entries of dead windows are not removed when the window goes, but here, before the table is
// searched for a combination.
void DropDestroyedWindows(Tables& tables) {
  std::erase_if(tables.hotKeys, [](const HotKey& key) { return !IsWindow(key.hwnd); });
}

}  // namespace

ATOM GlobalAddAtomA(LPCSTR name) {
  if (!name || !*name || std::strlen(name) > kMaxAtomName) return 0;
  if (const ATOM integer = IntegerAtom(name)) return integer;
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  // A name that differs only in case shares the atom and its count; the spelling added first is
  // kept.
  ATOM atom = FindLocked(tables, name);
  if (!atom) {
    atom = FreeStringAtom(tables);
    if (!atom) return 0;
    tables.atoms[atom].name = name;
  }
  ++tables.atoms[atom].references;
  return atom;
}

// Success is 0 and an unknown atom is returned as it came. Integer atoms have no count, so
// deleting one succeeds without effect.
ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < kFirstStringAtom) return 0;
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  const auto found = tables.atoms.find(atom);
  if (found == tables.atoms.end()) return atom;
  if (--found->second.references == 0) tables.atoms.erase(found);
  return 0;
}

ATOM GlobalFindAtomA(LPCSTR name) {
  if (!name || !*name) return 0;
  if (const ATOM integer = IntegerAtom(name)) return integer;
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  return FindLocked(tables, name);
}

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::string name;
  if (atom != 0 && atom < kFirstStringAtom) {
    name = "#" + std::to_string(atom);
  } else {
    Tables& tables = TheTables();
    const std::lock_guard guard(tables.lock);
    const auto found = tables.atoms.find(atom);
    if (found == tables.atoms.end()) return 0;
    name = found->second.name;
  }
  // A long name is cut to leave room for the NUL: a size of 4 keeps 3 bytes, and 3 is returned.
  const std::size_t length = std::min(name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return static_cast<UINT>(length);
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  if (!IsWindow(hwnd) || virtualKey == 0 || virtualKey > 0xFE || (modifiers & ~kModifierMask)) return FALSE;
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  DropDestroyedWindows(tables);
  // A combination belongs to one entry in the whole process; asking again with the same window and
  // id is refused too.
  const bool taken = std::any_of(tables.hotKeys.begin(), tables.hotKeys.end(), [&](const HotKey& key) {
    return key.modifiers == modifiers && key.virtualKey == virtualKey;
  });
  if (taken) {
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  tables.hotKeys.push_back({hwnd, id, modifiers, virtualKey});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  // One id may stand for several combinations of a window, and they all go together.
  const auto removed =
      std::erase_if(tables.hotKeys, [&](const HotKey& key) { return key.hwnd == hwnd && key.id == id; });
  if (removed == 0) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  return TRUE;
}

namespace win {

// Modifiers must match exactly: a key registered with Ctrl is not found for Ctrl+Shift.
HotKeyTarget FindHotKey(UINT modifiers, UINT virtualKey) {
  Tables& tables = TheTables();
  const std::lock_guard guard(tables.lock);
  DropDestroyedWindows(tables);
  for (const HotKey& key : tables.hotKeys)
    if (key.modifiers == modifiers && key.virtualKey == virtualKey) return {key.hwnd, key.id};
  return {};
}

}  // namespace win
