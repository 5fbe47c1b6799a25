// Rich text from outside (a rich edit's SF_RTF stream): read as plain text; and plain text written as rich
// text reads back unchanged.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  win::RtfToText(input);
  if (HasOnlyWholeLineBreaks(input))
    zyltest::FuzzRequire(win::RtfToText(win::TextToRtf(input)) == input, "text written as rich text reads back");
  return 0;
}
