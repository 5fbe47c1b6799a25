/*
 * Keeps the registered text groups and their translations in one shared Language object and
 * answers look-ups from it under its mutex. A group must be registered before LoadLngGroupTexts
 * can fill it, but a look-up may come at any time and then gets the default text. The language
 * setting is a separate atomic that needs no lock and that ResetLanguage leaves as it is.
 */
#include "zylfclng/ZylFCLng.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "win/gbk.h"
#include "win/path.h"

namespace {

struct Group {
  zylfclng::LngGroup info;
  std::map<int, std::string> byId;
  // std::less<> lets GetLngText search with a string_view without building a string first.
  std::map<std::string, std::string, std::less<>> byDefault;  // texts looked up with id 0
};

struct Language {
  std::mutex mutex;
  std::vector<Group> groups;

  // The caller must hold the mutex. The pointer is good only until a group is added or the groups
  // are cleared.
  Group* Find(int groupId) {
    auto found = std::ranges::find_if(groups, [groupId](const Group& g) { return g.info.groupId == groupId; });
    return found == groups.end() ? nullptr : &*found;
  }
};

std::atomic<int> g_languageSetting{0};

Language& TheLanguage() {
  static Language* language = new Language;  // reached from module libraries unloading at any time
  return *language;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash before another character, or at the end of the text, stays as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<int> DecimalId(std::string_view key) {
  int id = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  // "12" is an id, while "12a", "0" or a number too large for int is kept as a default text.
  if (error != std::errc{} || end != key.data() + key.size() || id == 0) return std::nullopt;
  return id;
}

// Fills a group's texts from the lines of a language file.
void ReadTexts(std::string_view file, Group& group) {
  while (!file.empty()) {
    const std::size_t end = std::min(file.find('\n'), file.size());
    std::string_view line = file.substr(0, end);
    // The limits here and above let the last line end without a '\n'.
    file.remove_prefix(std::min(end + 1, file.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t equals = win::FindGbkChar(line, '=');
    // The empty test comes first because front() needs a character. "5=" is accepted and gives id
    // 5 an empty text.
    if (line.empty() || line.front() == ';' || equals == std::string_view::npos || equals == 0) continue;
    const std::string_view key = line.substr(0, equals);
    std::string text = Unescaped(line.substr(equals + 1));
    if (std::optional<int> id = DecimalId(key))
      group.byId[*id] = std::move(text);
    else
      group.byDefault[Unescaped(key)] = std::move(text);
  }
  // Counts distinct keys, since a later line with the same key replaces the earlier one.
  group.info.loadedTexts = static_cast<int>(group.byId.size() + group.byDefault.size());
}

}  // namespace

BOOL RegisterLngGroup(int groupId, LPCSTR productName, LPCSTR groupName, int number) {
  if (!productName || !*productName || !groupName || !*groupName) return FALSE;
  Language& language = TheLanguage();
  std::lock_guard lock(language.mutex);
  // Registering again under the same product succeeds but keeps the first group name, number and
  // loaded texts.
  if (Group* known = language.Find(groupId)) return known->info.productName == productName ? TRUE : FALSE;
  language.groups.push_back({{groupId, productName, groupName, number, 0}, {}, {}});
  return TRUE;
}

CString GetLngText(int groupId, int textId, LPCSTR defaultText) {
  const std::string_view fallback = defaultText ? defaultText : "";
  Language& language = TheLanguage();
  std::lock_guard lock(language.mutex);
  const Group* group = language.Find(groupId);
  if (!group) return CString(fallback);
  // An id without a translation goes straight to the fallback; byDefault is not tried.
  if (textId != 0) {
    auto found = group->byId.find(textId);
    return CString(found == group->byId.end() ? fallback : std::string_view(found->second));
  }
  auto found = group->byDefault.find(fallback);
  return CString(found == group->byDefault.end() ? fallback : std::string_view(found->second));
}

BOOL LoadLngGroupTexts(int groupId, LPCSTR path) {
  // Read before the lock is taken, so look-ups don't wait for the disk and a failed read changes
  // nothing.
  std::optional<std::string> file = path ? win::ReadWholeFile(win::MapPath(path)) : std::nullopt;
  if (!file) return FALSE;
  Language& language = TheLanguage();
  std::lock_guard lock(language.mutex);
  Group* group = language.Find(groupId);
  if (!group) return FALSE;
  // Clearing and refilling happen under one lock, so no look-up meets a half-loaded group.
  group->byId.clear();
  group->byDefault.clear();
  ReadTexts(*file, *group);
  return TRUE;
}

int GetLngLanguage() { return g_languageSetting.load(); }

namespace zylfclng {

void SetLngLanguage(int codePage) { g_languageSetting.store(codePage); }

std::vector<LngGroup> RegisteredLngGroups() {
  Language& language = TheLanguage();
  std::lock_guard lock(language.mutex);
  std::vector<LngGroup> groups;
  // Copies the descriptions, so the caller can use them after the lock is released.
  for (const Group& group : language.groups) groups.push_back(group.info);
  return groups;
}

void ResetLanguage() {
  Language& language = TheLanguage();
  std::lock_guard lock(language.mutex);
  // Registrations go along with the texts, so a group must be registered again before it can be
  // loaded.
  language.groups.clear();
}

}  // namespace zylfclng
