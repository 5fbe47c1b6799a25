// Marquee texts other users wrote, as the ticker shows them: whatever the text, nothing crashes, the bar
// scrolls something, and its link is either none or a safe web address taken from the text, announced by
// the link mark.
#include <string_view>

#include "ticker/LinkStatic.h"
#include "ticker/TickerText.h"
#include "ticker/ZylQorRollWnd.h"
#include "win/window.h"
#include "zyltest/FuzzSupport.h"

namespace {

CZylQorRollWnd& Ticker() {
  static CWnd parent;
  static CZylQorRollWnd ticker;
  if (!ticker.GetSafeHwnd()) {
    parent.CreateEx(0, nullptr, "task bar", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 40}, nullptr, 0);
    ticker.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &parent, 0);
  }
  return ticker;
}

}  // namespace

ZYL_FUZZ_TARGET(marquee_ticker_text)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const CString marquee(input);
  const TickerText shown = MakeTickerText(marquee);
  zyltest::FuzzRequire(shown.link.IsEmpty() || IsSafeWebLink(shown.link), "only a safe link is kept");
  zyltest::FuzzRequire(shown.link.IsEmpty() || input.find(shown.link.GetString()) != std::string_view::npos,
                       "the link comes from the text");
  zyltest::FuzzRequire(shown.link.IsEmpty() || std::string_view(shown.text).starts_with("【链接】"),
                       "a link is announced");

  CZylQorRollWnd& ticker = Ticker();
  ticker.ShowText(marquee);
  zyltest::FuzzRequire(ticker.Bar().GetLink() == shown.link, "the bar holds the shown link");
  zyltest::FuzzRequire(ticker.Bar().GetOneText() == shown.text, "the bar scrolls the shown text");
  return 0;
}
