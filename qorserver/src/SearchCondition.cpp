/*
 * Reads a search condition with a small hand-written reader and sorts its fields by who may read
 * them. ParseSearchCondition drives ConditionReader from left to right through field, comparison,
 * quoted value and optional group, and PrefixKeyword turns a LIKE pattern into a plain keyword.
 * Text that doesn't fit the grammar to its very end gives no condition at all.
 */
#include "SearchCondition.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qorserver {
namespace {

constexpr std::array<std::string_view, 7> kFields = {"UserAccount", "UserID", "Name", "CardID",
                                                     "Tel", "MobileTel", "Email"};
constexpr std::array<std::string_view, 2> kListedFields = {"UserAccount", "UserID"};
constexpr std::array<std::string_view, 3> kPrivateFields = {"CardID", "Tel", "MobileTel"};

// Reads the condition left to right; every step fails by returning false.
class ConditionReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit ConditionReader(std::string_view text) : m_text(text) {}

  bool AtEnd() {
    SkipBlanks();
    return m_pos == m_text.size();
  }
  // A word (letters, digits, "_" and ".") compared without regard to case.
  bool Word(std::string_view word) {
    // A failed match moves past blanks only, so the caller can try another word at the same place.
    SkipBlanks();
    const std::string_view next = m_text.substr(m_pos, word.size());
    if (next.size() != word.size() || !std::equal(next.begin(), next.end(), word.begin(), SameLetter)) return false;
    const std::size_t end = m_pos + word.size();
    // "LIKE" must not match the start of "LIKELY", but "U." and "=" may be followed directly by a
    // letter.
    if (end < m_text.size() && IsWordCharacter(m_text[end]) && IsWordCharacter(word.back())) return false;
    m_pos = end;
    return true;
  }
  // A field name, with or without the table's alias "U.".
  std::optional<std::string> Field() {
    Word("U.");
    for (const std::string_view field : kFields)
      if (Word(field)) return std::string(field);
    return std::nullopt;
  }
  // A quoted text, each doubled quote read as one.
  std::optional<std::string> Quoted() {
    SkipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != '\'') return std::nullopt;
    std::string value;
    // 'O''Neil' gives O'Neil. Going byte by byte is enough for GBK, whose second bytes start at
    // 0x40, above the quote's 0x27. Without a closing quote the position stays at the opening one.
    for (std::size_t i = m_pos + 1; i < m_text.size(); ++i) {
      if (m_text[i] != '\'') {
        value += m_text[i];
      } else if (i + 1 < m_text.size() && m_text[i + 1] == '\'') {
        value += '\'';
        ++i;
      } else {
        m_pos = i + 1;
        return value;
      }
    }
    return std::nullopt;
  }

 private:
  static bool SameLetter(char a, char b) {
    // GBK bytes may be negative as char, which tolower does not accept.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  }
  static bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  void SkipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

bool HasControlCharacter(std::string_view text) {
  // Without the cast, GBK bytes in a signed char would be below 0x20 and count as control
  // characters.
  return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The keyword of a LIKE pattern that ends in its one wildcard; nullopt for any other pattern.  The pattern is
// read a character at a time, a GBK lead byte taking its second byte with it: second bytes may be "_" or "\".
std::optional<std::string> PrefixKeyword(std::string_view pattern, std::optional<char> escape) {
  if (pattern.empty() || pattern.back() != '%') return std::nullopt;
  std::string keyword;
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    const char c = pattern[i];
    // Both bytes must lie before the final "%", or the wildcard would be swallowed as a second
    // byte.
    if (static_cast<unsigned char>(c) >= 0x81 && i + 2 < pattern.size()) {
      keyword += pattern.substr(i, 2);
      ++i;
    } else if (escape && c == *escape) {
      // An escape here would make the final "%" literal and leave no wildcard. With "\" as the
      // escape, 50\%% gives 50%, while 50\% is refused.
      if (i + 2 >= pattern.size()) return std::nullopt;
      keyword += pattern[++i];
    } else if (c == '%' || c == '_') {
      return std::nullopt;
    } else {
      keyword += c;
    }
  }
  // A lone "%" gives an empty keyword, which is not a failure.
  return keyword;
}

}  // namespace

// U.Name LIKE 'Li%' AND U.BelongGroupID = '12' gives the field Name, prefix set, the keyword Li
// and the group 12. The reason is set first, so each early return carries it.
std::optional<SearchCondition> ParseSearchCondition(std::string_view text, std::string& whyNot) {
  whyNot = "无效的查询条件";
  if (HasControlCharacter(text)) return std::nullopt;
  ConditionReader reader(text);
  SearchCondition condition;
  const std::optional<std::string> field = reader.Field();
  if (!field) return std::nullopt;
  condition.field = *field;
  condition.prefix = reader.Word("LIKE");
  if (!condition.prefix && !reader.Word("=")) return std::nullopt;
  const std::optional<std::string> value = reader.Quoted();
  if (!value) return std::nullopt;
  if (condition.prefix) {
    std::optional<char> escape;
    if (reader.Word("ESCAPE")) {
      const std::optional<std::string> escapeText = reader.Quoted();
      if (!escapeText || escapeText->size() != 1) return std::nullopt;
      escape = escapeText->front();
    }
    // The pattern can be read only now, since ESCAPE comes after it in the text.
    const std::optional<std::string> keyword = PrefixKeyword(*value, escape);
    if (!keyword) return std::nullopt;
    condition.keyword = *keyword;
  } else {
    condition.keyword = *value;
  }
  if (reader.Word("AND")) {
    reader.Word("U.");
    if (!reader.Word("BelongGroupID") || !reader.Word("=")) return std::nullopt;
    const std::optional<std::string> group = reader.Quoted();
    if (!group) return std::nullopt;
    condition.belongGroupID = *group;
  }
  if (!reader.AtEnd()) return std::nullopt;
  whyNot.clear();
  return condition;
}

// Expects the spelling of kFields, which Field returns whatever the case of the text. A field
// added there but to neither other list falls to kRecord.
FieldReaders ReadersOf(std::string_view field) {
  if (std::ranges::find(kListedFields, field) != kListedFields.end()) return FieldReaders::kList;
  if (std::ranges::find(kPrivateFields, field) != kPrivateFields.end()) return FieldReaders::kPrivate;
  return FieldReaders::kRecord;
}

}  // namespace qorserver
