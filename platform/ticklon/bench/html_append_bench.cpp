// A message appended to a conversation pane and laid out for the next paint (scrolled to the page's end, as the
// pane does after each message), in a pane of 20,000 lines beside a pane that was empty, in the same run.  Only
// the added message is laid out, so the aim is within 2 times of the empty pane.
#include <benchmark/benchmark.h>

#include <string>

#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/wnd.h"

namespace {

constexpr int kLinesOfAMessage = 2;  // its heading and its text
constexpr RECT kPaneRect{0, 0, 600, 400};

// One message as the conversation panes write it; GBK, as the sources' literals are.
std::string Message(int id) {
  const std::string heading = id % 2 == 0 ? "<div class=mine>张三" : "<div class=other>李四";
  return heading + " (2026-12-01 10:00:00):<p>消息 " + std::to_string(id) +
         "：今天的行情<font color=red>不错</font>，请看<b>附件</b>里的报表。</p></div>";
}

// A conversation pane in a window of its own.
class Pane {
 public:
  Pane() {
    parent_.CreateEx(0, nullptr, "pane", WS_OVERLAPPEDWINDOW, kPaneRect, nullptr, 0);
    view_.Create(kPaneRect, &parent_, 1);
  }
  ~Pane() {
    view_.DestroyWindow();
    parent_.DestroyWindow();
  }
  CTicklonHtmlViewCtrl& View() { return view_; }

 private:
  CWnd parent_;
  CTicklonHtmlViewCtrl view_;
};

// range(0): the lines in the pane before the message.
void AppendMessage(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string page;
  for (int id = 0; id < lines / kLinesOfAMessage; ++id) page += Message(id);
  Pane pane;
  pane.View().SetHtmlStr(page.c_str());
  pane.View().ScrollToEnd();
  const std::string message = Message(1);
  for (auto _ : state) {
    if (lines == 0) {  // empty again
      state.PauseTiming();
      pane.View().SetHtmlStr("");
      pane.View().ScrollToEnd();
      state.ResumeTiming();
    }
    pane.View().InsertHtmlStr(message.c_str());
    pane.View().ScrollToEnd();
  }
}
BENCHMARK(AppendMessage)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
