// Pages from peers laid out and painted: whatever the markup, every box lies on the page inside its margins,
// the hit test answers (for a sample of boxes), and the first screen paints; the markup's second half added to
// a page of its first half lays out as the whole page does.  The first two bytes choose the page width.
#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ticklon/HtmlDocument.h"
#include "ticklon/HtmlLayout.h"
#include "win/gdi.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr int kScreenHeight = 120;
// Each hit test scans every box, so only this many boxes, spread over the page, are hit-tested.
constexpr std::size_t kHitTestedBoxes = 64;

void PaintFirstScreen(const ticklon::HtmlLayout& layout) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, layout.Width(), kScreenHeight);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  ticklon::PaintHtmlLayout(dc, layout, RECT{0, 0, layout.Width(), kScreenHeight}, 0);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

bool SameBox(const ticklon::HtmlBox& a, const ticklon::HtmlBox& b) {
  return a.kind == b.kind && a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
         a.rect.bottom == b.rect.bottom && a.text == b.text && a.element == b.element && a.link == b.link &&
         a.colour == b.colour && a.fontHeight == b.fontHeight;
}

void CheckAppendedHalf(std::string_view html, int width) {
  ticklon::HtmlDocument page;
  page.SetBodyHtml(html.substr(0, html.size() / 2));
  ticklon::HtmlLayout layout = ticklon::HtmlLayout::Build(page.Body(), width, ticklon::HtmlLayoutOptions{});
  page.AppendBodyHtml(html.substr(html.size() / 2));
  if (!layout.LayOutAppended(ticklon::HtmlLayoutOptions{})) return;  // a style element: laid out whole
  const ticklon::HtmlLayout whole = ticklon::HtmlLayout::Build(page.Body(), width, ticklon::HtmlLayoutOptions{});
  zyltest::FuzzRequire(layout.Height() == whole.Height(), "the added half gives the whole page's height");
  zyltest::FuzzRequire(std::equal(layout.Boxes().begin(), layout.Boxes().end(), whole.Boxes().begin(),
                                  whole.Boxes().end(), SameBox),
                       "the added half gives the whole page's boxes");
}

}  // namespace

ZYL_FUZZ_TARGET(html_layout)(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = 40 + (data[0] | (data[1] << 8)) % 960;
  const std::string_view html = zyltest::FuzzText({data + 2, size - 2});

  ticklon::HtmlDocument page;
  page.SetBodyHtml(html);
  const ticklon::HtmlLayout layout =
      ticklon::HtmlLayout::Build(xmlDocGetRootElement(page.Raw()), width, ticklon::HtmlLayoutOptions{});
  constexpr int kMargin = ticklon::HtmlLayout::kMargin;
  const std::size_t hitStride = std::max<std::size_t>(1, layout.Boxes().size() / kHitTestedBoxes);
  for (std::size_t index = 0; index < layout.Boxes().size(); ++index) {
    const ticklon::HtmlBox& box = layout.Boxes()[index];
    const CRect& rect = box.rect;
    zyltest::FuzzRequire(rect.left >= kMargin && rect.top >= kMargin, "a box starts inside the margins");
    zyltest::FuzzRequire(rect.right > rect.left && rect.bottom <= layout.Height() - kMargin, "a box ends on the page");
    zyltest::FuzzRequire(box.element != nullptr, "a box comes from an element");
    if (index % hitStride == 0) {
      zyltest::FuzzRequire(layout.HitTest(rect.TopLeft()).element == box.element, "a box is hit at its corner");
    }
  }
  PaintFirstScreen(layout);
  CheckAppendedHalf(html, width);
  return 0;
}
