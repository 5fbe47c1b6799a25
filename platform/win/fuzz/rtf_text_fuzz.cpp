// Rich text from outside (a rich edit's SF_RTF stream): read as plain text with its links, each a non-empty
// range inside the text; plain text written as rich text reads back unchanged; and the web addresses found
// in the text read lie inside it.
#include <string>
#include <string_view>

#include "win/richedit.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Whether every line break is "\r\n": TextToRtf writes a lone '\r' or '\n' as a whole line break.
bool HasOnlyWholeLineBreaks(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const bool carriageReturn = text[pos] == '\r';
    if (carriageReturn && (pos + 1 == text.size() || text[pos + 1] != '\n')) return false;
    if (text[pos] == '\n' && (pos == 0 || text[pos - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(rtf_text)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const win::RtfDocument document = win::ReadRtf(input);
  for (const win::TextRange& link : document.links)
    zyltest::FuzzRequire(link.first < link.last && link.last <= document.text.size(), "a link lies inside the text");
  for (const win::TextRange& address : win::FindWebAddresses(document.text))
    zyltest::FuzzRequire(address.first < address.last && address.last <= document.text.size(),
                         "an address lies inside the text");
  if (HasOnlyWholeLineBreaks(input))
    zyltest::FuzzRequire(win::RtfToText(win::TextToRtf(input)) == input, "text written as rich text reads back");
  return 0;
}
