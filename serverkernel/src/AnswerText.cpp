/*
 * Builds answer texts by plain string work, with no XML library behind it. A template is filled
 * from left to right, and because the filler inserts values untouched, callers escape free text
 * first and pass XML bodies as they are. The functions keep no state between calls.
 */
#include "AnswerText.h"

#include <array>
#include <cstdint>

namespace keelbrin {

// Values are matched by position alone: name, id, incdata, no, last, code, deal id, business.
// Moving an attribute here means reordering the caller's list too.
const char* const kSuccessAnswerTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response name=\"%s\" id=\"%d\" incdata=\"%s\" "
    "length=\"#->ThisIsXMLLengthPos<-#\" contentoffset=\"#->ThisIsContentOffsetPos<-#\" no=\"%d\" last=\"%s\">"
    "<Head><Code>%d</Code><DealID>%s</DealID></Head><Business>%s</Business></Response>";

const char* const kFailureAnswerTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response name=\"%s\" id=\"%d\" no=\"%d\" last=\"%s\">"
    "<Head><Code>%d</Code><Msg>%s</Msg><DealID>%s</DealID></Head><Business>%s</Business></Response>";

// "%d" and "%s" are treated alike, so numbers arrive as text. Inserted values are not scanned
// again: a "%s" inside a message stays literal. For example, "%s-%d" with the single value "a"
// gives "a-".
std::string FillTemplate(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(format.size() + 256);
  auto value = values.begin();
  for (std::size_t pos = 0; pos < format.size(); ++pos) {
    const char next = pos + 1 < format.size() ? format[pos + 1] : '\0';
    // A "%" before any other character, or at the very end, is ordinary text, so "50%" passes
    // unchanged.
    if (format[pos] != '%' || (next != 's' && next != 'd' && next != '%')) {
      text += format[pos];
      continue;
    }
    ++pos;
    if (next == '%')
      text += '%';
    else if (value != values.end())
      text += *value++;
  }
  return text;
}

std::string XmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: {
        // Where char is signed, GBK bytes from 0x80 up are negative and would pass the test below
        // 0x20; the unsigned value keeps them intact.
        const auto byte = static_cast<unsigned char>(c);
        const bool allowedControl = c == '\t' || c == '\n' || c == '\r';
        escaped += byte < 0x20 && !allowedControl ? '?' : c;
      }
    }
  }
  return escaped;
}

std::string RightsBody(long rights) {
  struct Right {
    const char* name;
    std::uint32_t bit;
  };
  // The table order is the order of the elements in the answer, not that of the bits: CanReply
  // comes second with bit 0x10000.
  static constexpr std::array<Right, 18> kRights{{{"CanCommit", 0x1},          {"CanReply", 0x10000},
                                                  {"CanDelete", 0x2},          {"CanModify", 0x4},
                                                  {"CanBrowse", 0x8},          {"CanRead", 0x10},
                                                  {"CanSee", 0x20},            {"CanCheckup", 0x40},
                                                  {"CanAssignRight", 0x80},    {"CanCreateChildSort", 0x100},
                                                  {"CanStat", 0x200},          {"CanManage", 0x20000},
                                                  {"Accessory", 0x400},        {"Reserved1", 0x800},
                                                  {"Reserved2", 0x1000},       {"CanModNoteStatus", 0x2000},
                                                  {"CanQryDraft", 0x4000},     {"CanQryChildList", 0x8000}}};
  // For example, 5 is 0x1 + 0x4, so CanCommit and CanModify read "Tr" and the other rights "Fa".
  const std::uint32_t bits = rights < 0 ? 0 : static_cast<std::uint32_t>(rights);
  std::string body = "<Rights>";
  for (const Right& right : kRights) {
    body += std::string("<") + right.name + ">" + ((bits & right.bit) ? "Tr" : "Fa") + "</" + right.name + ">";
  }
  return body + "</Rights>";
}

}  // namespace keelbrin
