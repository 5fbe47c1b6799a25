// The RTF reader of the rich edit control (win/richedit.h): a single pass over the input with a stack of
// group states, bounded in depth, word length and number length, so no input makes it run long or grow
// beyond its output.  A hyperlink field's result is noted as a link range of the text; the address in its
// instruction is not kept, since a link's receiver reads the text of the range.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/gbk.h"
#include "win/richedit.h"

namespace win {
namespace {

constexpr std::size_t kMaxGroupDepth = 1024;
constexpr std::size_t kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 10;
constexpr int kMaxUnicodeSkip = 16;
// Enough of a field instruction to tell a hyperlink from another field.
constexpr std::size_t kMaxInstructionLength = 64;

// Destinations whose text is not part of the document.
constexpr std::string_view kHiddenDestinations[] = {
    "annotation", "atnauthor", "atnid",   "author",  "blipuid",      "bkmkend",           "bkmkstart", "colortbl",
    "comment",    "datastore", "docvar",  "falt",    "fldinst",      "filetbl",           "fontemb",   "fontfile",
    "fonttbl",    "footer",    "footerf", "footerl", "footerr",      "footnote",          "generator", "header",
    "headerf",    "headerl",   "headerr", "info",    "latentstyles", "listoverridetable", "listtable", "object",
    "pict",       "pn",        "private", "revtbl",  "rsidtbl",      "stylesheet",        "themedata", "xmlnstbl"};

// Control words that stand for text (GBK, as every literal here).
struct WordText {
  std::string_view word;
  std::string_view text;
};
constexpr WordText kWordTexts[] = {
    {"par", "\r\n"},    {"line", "\r\n"},   {"sect", "\r\n"}, {"page", "\r\n"}, {"row", "\r\n"}, {"tab", "\t"},
    {"cell", "\t"},     {"emdash", "—"},    {"endash", "–"},  {"bullet", "•"},  {"lquote", "‘"}, {"rquote", "’"},
    {"ldblquote", "“"}, {"rdblquote", "”"}, {"emspace", " "}, {"enspace", " "}, {"qmspace", " "}};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Utf8Of(char32_t code) {
  std::string utf8;
  if (code < 0x80) {
    utf8 += static_cast<char>(code);
  } else if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code >> 6));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (code >> 12));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (code >> 18));
    utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  }
  return utf8;
}

bool IsHyperlinkInstruction(std::string_view instruction) {
  constexpr std::string_view kHyperlink = "HYPERLINK";
  const std::size_t start = instruction.find_first_not_of(' ');
  if (start == std::string_view::npos || instruction.size() - start < kHyperlink.size()) return false;
  const std::string_view word = instruction.substr(start, kHyperlink.size());
  return std::ranges::equal(word, kHyperlink, [](char a, char b) { return (a & ~0x20) == b; }) &&
         (instruction.size() == start + kHyperlink.size() || !IsLetter(instruction[start + kHyperlink.size()]));
}

struct GroupState {
  bool hidden = false;       // inside a destination whose text is passed over
  bool instruction = false;  // inside a field instruction, whose text is read apart
  int unicodeSkip = 1;       // \ucN
};

// A hyperlink field's result being read: where its text began, and the depth of its group.
struct OpenLink {
  std::size_t start;
  std::size_t depth;
};

class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : m_in(rtf) {}

  RtfDocument Read() {
    while (m_pos < m_in.size() && !m_done) {
      const char c = m_in[m_pos++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': Escape(); break;
        case '\r':
        case '\n':
        case '\0': break;
        default: Character(c); break;
      }
    }
    while (!m_openLinks.empty()) CloseLink();  // input that ends inside a link: it holds what was read
    return RtfDocument{std::move(m_out), std::move(m_links)};
  }

 private:
  GroupState& State() { return m_states.back(); }

  void OpenGroup() {
    ++m_depth;
    if (m_states.size() < kMaxGroupDepth) m_states.push_back(m_states.back());
    m_pendingSkip = 0;
  }

  void CloseGroup() {
    if (m_depth == 0) return;
    if (!m_openLinks.empty() && m_openLinks.back().depth == m_depth) CloseLink();
    if (m_depth-- < kMaxGroupDepth) m_states.pop_back();
    m_pendingSkip = 0;
    if (m_depth == 0) m_done = true;  // the document's group has ended
  }

  void Escape() {
    if (m_pos >= m_in.size()) return;
    if (IsLetter(m_in[m_pos])) return ControlWord();
    ControlSymbol(m_in[m_pos++]);
  }

  void ControlWord() {
    const std::size_t start = m_pos;
    while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) ++m_pos;
    const std::string_view word = m_in.substr(start, std::min(m_pos - start, kMaxWordLength));
    const std::optional<long long> parameter = Parameter();
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
    Word(word, parameter);
  }

  // An optional signed number after a control word; digits past the tenth are read and dropped.
  std::optional<long long> Parameter() {
    const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && IsDigit(m_in[m_pos + 1]);
    if (negative) ++m_pos;
    if (m_pos >= m_in.size() || !IsDigit(m_in[m_pos])) return std::nullopt;
    long long value = 0;
    for (int digits = 0; m_pos < m_in.size() && IsDigit(m_in[m_pos]); ++m_pos, ++digits)
      if (digits < kMaxParameterDigits) value = value * 10 + (m_in[m_pos] - '0');
    return negative ? -value : value;
  }

  void Word(std::string_view word, std::optional<long long> parameter) {
    if (word == "fldinst") return OpenInstruction();
    if (word == "fldrslt") return OpenFieldResult();
    if (std::ranges::find(kHiddenDestinations, word) != std::end(kHiddenDestinations)) return Hide();
    if (word == "u" && parameter) return Unicode(*parameter);
    if (word == "uc") {
      State().unicodeSkip = static_cast<int>(std::clamp<long long>(parameter.value_or(1), 0, kMaxUnicodeSkip));
      return;
    }
    if (word == "bin" && parameter) {
      m_pos +=
          static_cast<std::size_t>(std::clamp<long long>(*parameter, 0, static_cast<long long>(m_in.size() - m_pos)));
      return;
    }
    for (const WordText& entry : kWordTexts)
      if (entry.word == word) return Emit(entry.text);
  }

  void ControlSymbol(char symbol) {
    switch (symbol) {
      case '\'': return HexByte();
      case '\\':
      case '{':
      case '}': return Character(symbol);
      case '~': return Character(' ');
      case '_': return Character('-');
      case '*': return Hide();  // an optional destination: none of them holds shown text
      case '\r':
      case '\n': return Emit("\r\n");
      default: return;  // \- (optional hyphen), \| and \: hold no text
    }
  }

  void HexByte() {
    if (m_pos + 1 >= m_in.size()) {
      m_pos = m_in.size();
      return;
    }
    const int high = HexValue(m_in[m_pos]);
    const int low = HexValue(m_in[m_pos + 1]);
    if (high < 0 || low < 0) return;
    m_pos += 2;
    Character(static_cast<char>(high * 16 + low));
  }

  void Unicode(long long parameter) {
    const long long unit = parameter < 0 ? parameter + 0x10000 : parameter;
    const bool hidden = State().hidden;
    m_pendingSkip = State().unicodeSkip;
    if (hidden || unit < 0 || unit > 0xFFFF) return;
    const auto code = static_cast<char32_t>(unit);
    if (code >= 0xD800 && code <= 0xDBFF) {
      m_highSurrogate = code;
      return;
    }
    char32_t character = code;
    if (code >= 0xDC00 && code <= 0xDFFF) {
      if (!m_highSurrogate) return;
      character = 0x10000 + ((*m_highSurrogate - 0xD800) << 10) + (code - 0xDC00);
    }
    m_highSurrogate.reset();
    m_out += Utf8ToGbk(Utf8Of(character));
  }

  void Hide() {
    State().hidden = true;
    State().instruction = false;
  }

  void OpenInstruction() {
    State().hidden = true;
    State().instruction = true;
    m_instruction.clear();
  }

  // A field's result: a link when the field's instruction is a hyperlink.
  void OpenFieldResult() {
    if (IsHyperlinkInstruction(m_instruction) && m_openLinks.size() < kMaxGroupDepth)
      m_openLinks.push_back(OpenLink{m_out.size(), m_depth});
    m_instruction.clear();
  }

  void CloseLink() {
    const std::size_t start = m_openLinks.back().start;
    m_openLinks.pop_back();
    if (m_out.size() > start) m_links.push_back(TextRange{start, m_out.size()});
  }

  // One character of text, or one stand-in character of the last \uN to pass over.
  void Character(char c) {
    if (m_pendingSkip > 0) {
      --m_pendingSkip;
      return;
    }
    if (State().instruction) {
      if (m_instruction.size() < kMaxInstructionLength) m_instruction += c;
      return;
    }
    if (State().hidden) return;
    m_highSurrogate.reset();
    m_out += c;
  }

  void Emit(std::string_view text) {
    if (State().hidden) return;
    m_highSurrogate.reset();
    m_out += text;
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::vector<GroupState> m_states{GroupState{}};  // the bottom one stands outside every group
  std::size_t m_depth = 0;                         // the real nesting, which may pass kMaxGroupDepth
  int m_pendingSkip = 0;
  std::optional<char32_t> m_highSurrogate;
  bool m_done = false;
  std::string m_out;
  std::string m_instruction;  // the last field instruction's first characters
  std::vector<OpenLink> m_openLinks;
  std::vector<TextRange> m_links;
};

}  // namespace

RtfDocument ReadRtf(std::string_view rtf) {
  if (!rtf.starts_with("{\\rtf")) return RtfDocument{std::string(rtf), {}};
  return RtfReader(rtf).Read();
}

std::string RtfToText(std::string_view rtf) { return ReadRtf(rtf).text; }


std::string TextToRtf(std::string_view text) {
  // The font table names the GBK font "宋体" by escapes, so the header itself is plain ASCII.
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n\\f0 ";
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      rtf += "\\par\r\n";
    } else if (c == '\t') {
      rtf += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += c;
    } else if (byte < 0x20 || byte >= 0x80) {
      char escape[5];
      std::snprintf(escape, sizeof(escape), "\\'%02x", byte);
      rtf += escape;
    } else {
      rtf += c;
    }
  }
  rtf += '}';
  return rtf;
}

}  // namespace win
