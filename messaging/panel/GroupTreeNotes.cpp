/*
 * Parses the settings file once, on construction, into a map from folded user id to note, which
 * later look-ups read without touching the file. The map's values are views into the stored bytes,
 * so those bytes are set before parsing and must not change afterwards. Ids are folded the same
 * way when stored and when looked up, or they would not meet.
 */
#include "panel/GroupTreeNotes.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "panel/SettingsFiles.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"

using murmelo::panel::kNotesSection;

namespace murmelo::panel {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr auto npos = std::string_view::npos;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quote, which would otherwise match itself as both ends.
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// The name with the ASCII capitals of its single-byte characters made small, so equal names fold alike.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (std::size_t pos = 0; pos < folded.size();) {
    // The second byte of a GBK character can lie in A-Z, so the walk goes by whole characters and
    // leaves those bytes alone.
    const std::size_t length = win::GbkCharLength(folded, pos);
    if (length == 1 && folded[pos] >= 'A' && folded[pos] <= 'Z') folded[pos] = static_cast<char>(folded[pos] - 'A' + 'a');
    pos += length;
  }
  return folded;
}

// The section name of a "[name]" line; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view text) {
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::size_t close = win::FindGbkChar(text, ']', 1);
  // For "[ab]" close is 3 and two characters are taken; without a closing bracket the rest of the
  // line is the name.
  return Trim(text.substr(1, close == npos ? npos : close - 1));
}

}  // namespace

UserNotes::UserNotes(LPCSTR configFile) {
  std::optional<std::string> bytes = win::ReadWholeFile(win::MapPath(configFile ? configFile : ""));
  if (!bytes) return;
  m_file = std::move(*bytes);
  const std::string_view file(m_file);
  m_notes.reserve(static_cast<std::size_t>(std::ranges::count(file, '\n')) + 1);
  bool inside = false;
  for (std::size_t start = 0; start < file.size();) {
    // A last line without a newline ends at the file's size.
    const std::size_t end = std::min(file.find('\n', start), file.size());
    std::string_view line = file.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';') continue;
    if (const std::optional<std::string_view> section = SectionName(text)) {
      // A later section of the same name doesn't count.
      if (inside) break;
      inside = win::GbkEqualsIgnoreCase(*section, kNotesSection);
      continue;
    }
    const std::size_t equals = win::FindGbkChar(text, '=');
    if (!inside || equals == npos) continue;
    const std::string_view key = Trim(text.substr(0, equals));
    // Trimming comes before unquoting, so blanks inside quotes survive; try_emplace keeps the
    // first note of a repeated key.
    if (!key.empty()) m_notes.try_emplace(Folded(key), Unquote(Trim(text.substr(equals + 1))));
  }
}

CString UserNotes::NoteOf(LPCSTR userId) const {
  const auto found = m_notes.find(Folded(userId ? userId : ""));
  if (found == m_notes.end()) return {};
  // The view has no NUL at its end, hence the std::string in between.
  return CString(std::string(win::CutAtCharBoundary(found->second, kNoteBufferSize - 1)).c_str());
}

}  // namespace murmelo::panel
