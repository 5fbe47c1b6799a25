// Message HTML from peers turned into plain text and paths: whatever the bytes, the result is never longer
// than the text, and text without markup comes through unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(html_text)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::string html(bytes.substr(0, bytes.find('\0')));  // the callers pass NUL-terminated texts
  const CString text = CZylQorQQBaseFunction::ClearHtmTag(html.c_str());
  const CString path = CZylQorQQBaseFunction::ReplaceHtmlTag(html.c_str());
  const auto length = static_cast<int>(html.size());
  zyltest::FuzzRequire(text.GetLength() <= length && path.GetLength() <= length, "decoding never grows a text");
  if (html.find('&') == std::string::npos) {
    zyltest::FuzzRequire(path == CString(html), "a text without entities is its own path");
    if (html.find('<') == std::string::npos) zyltest::FuzzRequire(text == path, "plain text stays as it is");
  }
  return 0;
}
