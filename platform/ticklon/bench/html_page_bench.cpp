// A history page of 200 records, as the conversation panes render it (one block per record with its check
// box, inside the "HisDelete" form): writing the markup, setting it into a page and laying the page out,
// beside libxml2 parsing the finished markup alone in the same run.  The aim is within 3 times the parse.
// Painting the first screen of the laid-out page is measured on its own.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <string>

#include "ticklon/HtmlDocument.h"
#include "ticklon/HtmlLayout.h"
#include "win/gdi.h"

namespace {

constexpr int kRecords = 200;
constexpr int kPageWidth = 600;
constexpr int kScreenHeight = 400;

// The markup of the history page, GBK as the panes write it.
std::string HistoryPage() {
  std::string page = "<form action=\"\" method=\"POST\" name=\"HisDelete\">";
  for (int id = 1; id <= kRecords; ++id) {
    const bool mine = id % 2 == 0;
    page += mine ? "<div class=mine>" : "<div class=other>";
    page += "<input type=checkbox name=HisDel_" + std::to_string(id) + ">";
    page += mine ? "张三" : "李四";
    page += " (2026-12-01 10:00:00):<p>消息 " + std::to_string(id) +
            "：今天的行情<font color=red>不错</font>，请看<b>附件</b>里的报表，有问题随时联系。</p></div>";
  }
  return page + "</form>";
}

void ParseOnly(benchmark::State& state) {
  const std::string page = HistoryPage();
  for (auto _ : state) {
    xmlDoc* doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "GB18030",
                                 HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMicrosecond);

void RenderSetAndLayOut(benchmark::State& state) {
  ticklon::HtmlDocument document;
  for (auto _ : state) {
    const std::string page = HistoryPage();
    document.SetBodyHtml(page);
    const ticklon::HtmlLayout layout =
        ticklon::HtmlLayout::Build(xmlDocGetRootElement(document.Raw()), kPageWidth, ticklon::HtmlLayoutOptions{});
    benchmark::DoNotOptimize(layout.Height());
  }
}
BENCHMARK(RenderSetAndLayOut)->Unit(benchmark::kMicrosecond);

void PaintFirstScreen(benchmark::State& state) {
  ticklon::HtmlDocument document;
  document.SetBodyHtml(HistoryPage());
  const ticklon::HtmlLayout layout =
      ticklon::HtmlLayout::Build(xmlDocGetRootElement(document.Raw()), kPageWidth, ticklon::HtmlLayoutOptions{});
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, kPageWidth, kScreenHeight);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  for (auto _ : state) ticklon::PaintHtmlLayout(dc, layout, RECT{0, 0, kPageWidth, kScreenHeight}, 0);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}
BENCHMARK(PaintFirstScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
