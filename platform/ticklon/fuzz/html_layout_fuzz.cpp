// Pages from peers laid out and painted: whatever the markup, every box lies on the page inside its margins,
// the hit test answers, and the first screen paints.  The first two bytes choose the page width.
#include <libxml/tree.h>

#include <cstdint>
#include <string_view>

#include "ticklon/HtmlDocument.h"
#include "ticklon/HtmlLayout.h"
#include "win/gdi.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr int kScreenHeight = 120;

void PaintFirstScreen(const ticklon::HtmlLayout& layout) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, layout.Width(), kScreenHeight);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  ticklon::PaintHtmlLayout(dc, layout, RECT{0, 0, layout.Width(), kScreenHeight}, 0);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = 40 + (data[0] | (data[1] << 8)) % 960;
  const std::string_view html = zyltest::FuzzText({data + 2, size - 2});

  ticklon::HtmlDocument page;
  page.SetBodyHtml(html);
  const ticklon::HtmlLayout layout =
      ticklon::HtmlLayout::Build(xmlDocGetRootElement(page.Raw()), width, ticklon::HtmlLayoutOptions{});
  constexpr int kMargin = ticklon::HtmlLayout::kMargin;
  for (const ticklon::HtmlBox& box : layout.Boxes()) {
    const CRect& rect = box.rect;
    zyltest::FuzzRequire(rect.left >= kMargin && rect.top >= kMargin, "a box starts inside the margins");
    zyltest::FuzzRequire(rect.right > rect.left && rect.bottom <= layout.Height() - kMargin, "a box ends on the page");
    zyltest::FuzzRequire(box.element != nullptr, "a box comes from an element");
    zyltest::FuzzRequire(layout.HitTest(rect.TopLeft()).element == box.element, "a box is hit at its corner");
  }
  PaintFirstScreen(layout);
  return 0;
}
