// Pages from outside as the page control reads them: the first line is the HTTP Content-Type, the rest the
// page.  A page read as GBK comes through unchanged; any page's text is GBK the page model takes.
#include <algorithm>
#include <string>

#include "ticklon/HtmlDocument.h"
#include "ticklon/PageText.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(page_charset)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string_view contentType = input.substr(0, lineEnd);
  const std::string_view page = input.substr(std::min(lineEnd + 1, input.size()));
  const std::string text = ticklon::PageTextAsGbk(contentType, page);
  if (ticklon::DeclaredPageCharset(contentType, page) == ticklon::PageCharset::Gbk)
    zyltest::FuzzRequire(text == page, "a GBK page is taken as it is");
  ticklon::HtmlDocument document;
  document.LoadPage(text);
  return 0;
}
