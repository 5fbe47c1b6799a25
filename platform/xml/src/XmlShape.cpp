#include "zylxml/XmlShape.h"

namespace zylxml {
namespace {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool IsQuote(char c) { return c == '"' || c == '\''; }

// Names are read wider than XML's, up to the first byte that can't be in one, so that a name libxml2 reads is
// never cut short here.
constexpr bool EndsName(char c) { return IsSpace(c) || IsQuote(c) || c == '=' || c == '>' || c == '/' || c == '<'; }

// "xmlns" or "xmlns:prefix".
bool IsNamespaceDeclaration(std::string_view name) {
  return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

class ShapeScan {
 public:
  explicit ShapeScan(std::string_view text) : m_text(text) {}

  std::optional<std::string> Run() {
    while ((m_pos = m_text.find('<', m_pos)) != std::string_view::npos) {
      ++m_pos;
      // End tags, comments, CDATA sections, declarations, processing instructions and a stray '<'.
      if (AtEnd() || EndsName(Current()) || Current() == '!' || Current() == '?') continue;
      if (++m_elements > kMaxElements) return "more than " + std::to_string(kMaxElements) + " elements";
      ReadName();  // the element's own
      if (std::optional<std::string> fault = ReadAttributes()) return fault;
    }
    return std::nullopt;
  }

 private:
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Current() const { return m_text[m_pos]; }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(Current())) ++m_pos;
  }

  std::string_view ReadName() {
    const std::size_t start = m_pos;
    while (!AtEnd() && !EndsName(Current())) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

  // Reads name="value" pairs up to where the tag ends, counting them.
  std::optional<std::string> ReadAttributes() {
    for (std::size_t attributes = 1;; ++attributes) {
      SkipSpace();
      const std::string_view name = ReadName();
      if (name.empty()) return std::nullopt;
      SkipSpace();
      if (AtEnd() || Current() != '=') return std::nullopt;
      ++m_pos;
      SkipSpace();
      if (AtEnd() || !IsQuote(Current())) return std::nullopt;
      if (attributes > kMaxAttributesPerElement) {
        return "an element with more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
      }
      if (IsNamespaceDeclaration(name) && ++m_namespaceDeclarations > kMaxNamespaceDeclarations) {
        return "more than " + std::to_string(kMaxNamespaceDeclarations) + " namespace declarations";
      }
      const char quote = Current();
      m_pos = m_text.find_first_of(quote == '"' ? "\"<" : "'<", m_pos + 1);
      if (AtEnd() || Current() == '<') return std::nullopt;
      ++m_pos;
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_elements = 0;
  std::size_t m_namespaceDeclarations = 0;
};

}  // namespace

std::optional<std::string> XmlShapeFault(std::string_view text) { return ShapeScan(text).Run(); }

}  // namespace zylxml
