/*
 * Holds the texts that describe a node: several fixed-size fields, a list of paths split at "/",
 * and a raw body with its length. The simple setters go through StoreText and report whether the
 * text fitted, while AddMultiLevelNode adds a path entry only after SplitPath has accepted the
 * whole path.
 */
#include "ticklon/ZuZavuNode.h"

#include <string_view>

#include "TextHelpers.h"
#include "win/textfield.h"

namespace {

using ticklon::TextOf;

// Copies text into a field; TRUE when the whole text fitted.
BOOL StoreText(char* field, std::size_t fieldSize, LPCSTR text) {
  const std::string_view whole = TextOf(text);
  return win::CopyToField(field, fieldSize, whole) == whole.size() ? TRUE : FALSE;
}

// The names of a "/"-joined path; empty when a name is empty or there are more than `maxParts`.
std::vector<std::string_view> SplitPath(std::string_view path, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  // The loop may collect one part more than allowed, which is how the check after it tells too
  // many parts from just enough. With maxParts 2, "a/b" stops at the missing slash, while "a/b/c"
  // collects three and is refused.
  while (parts.size() <= maxParts) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // This refuses "", "/a", "a//b" and "a/" alike.
    if (part.empty()) return {};
    parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (parts.size() > maxParts) return {};
  return parts;
}

}  // namespace

int ZUZAVU_PATH_ENTRY::GetPartCount() const {
  // SplitPath lets no empty part through, so the first empty one marks the end of the path.
  int count = 0;
  while (count < kMaxParts && szParts[count][0] != '\0') ++count;
  return count;
}

BOOL CZuZavuNode::AddMultiLevelNode(LPCSTR path, LPCSTR value) {
  const std::vector<std::string_view> parts = SplitPath(TextOf(path), ZUZAVU_PATH_ENTRY::kMaxParts);
  // Checked before emplace_back, so a refused path leaves no empty entry behind.
  if (parts.empty()) return FALSE;
  ZUZAVU_PATH_ENTRY& entry = m_arrPaths.emplace_back();
  for (std::size_t i = 0; i < parts.size(); ++i) win::CopyToField(entry.szParts[i], parts[i]);
  win::CopyToField(entry.szValue, TextOf(value));
  return TRUE;
}

BOOL CZuZavuNode::SetName(LPCSTR name) { return StoreText(m_szName, sizeof m_szName, name); }
BOOL CZuZavuNode::SetRoute(LPCSTR route) { return StoreText(m_szRoute, sizeof m_szRoute, route); }
BOOL CZuZavuNode::SetErrorPrefix(LPCSTR text) { return StoreText(m_szErrorPrefix, sizeof m_szErrorPrefix, text); }
BOOL CZuZavuNode::SetBoxTitle(LPCSTR text) { return StoreText(m_szBoxTitle, sizeof m_szBoxTitle, text); }
BOOL CZuZavuNode::SetFailureText(LPCSTR text) { return StoreText(m_szFailureText, sizeof m_szFailureText, text); }

void CZuZavuNode::SetRawBody(LPCSTR text, int length) {
  const std::string_view whole = TextOf(text);
  // A negative length counts as 0, and substr stops at the end of the text: "abc" with length 10
  // stores 3 bytes.
  const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
  m_strRawBody.assign(whole.substr(0, wanted));
  m_nRawLength = static_cast<int>(m_strRawBody.size());
}
