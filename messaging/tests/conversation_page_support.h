// What a conversation's received page shows, read back from its markup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversation/TSHtmlViewCtrl.h"
#include "conversation/WndViewMsg.h"

// The message text of every line of the page ("<div class=...>name (time):tag<p>text</p></div>"), in order.
inline std::vector<std::string> PageLineTexts(CZylWndViewMsg& pane) {
  constexpr std::string_view kLineStart = "<div class=";
  constexpr std::string_view kTextStart = "<p>";
  constexpr std::string_view kTextEnd = "</p></div>";
  const CTSHtmlViewCtrl* view = pane.GetHtmlView();
  const std::string page = view ? view->GetHtmlStr().GetString() : "";
  std::vector<std::string> texts;
  for (std::size_t line = page.find(kLineStart); line != std::string::npos; line = page.find(kLineStart, line + 1)) {
    const std::size_t start = page.find(kTextStart, line);
    const std::size_t end = page.find(kTextEnd, start);
    if (start == std::string::npos || end == std::string::npos) break;
    texts.push_back(page.substr(start + kTextStart.size(), end - start - kTextStart.size()));
  }
  return texts;
}
