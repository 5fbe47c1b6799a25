#include "HtmlPages.h"

#include <array>
#include <utility>

#include "win/gbk.h"

namespace ticklon {
namespace {

// The styles every page shares: message lines of the own user (.mine) and of the peer (.other), marked text
// (.Jg) and link buttons (.btn).
#define TICKLON_PAGE_STYLE                                                                                      \
  "<style>\n"                                                                                                   \
  "p { margin-top: 0em; margin-bottom: 0em; font-size: 9pt; }\n"                                                \
  "td { font-size: 9pt; }\n"                                                                                    \
  ".mine { background: #e6e6fa; width: 100%; padding-top: 2px; padding-bottom: 2px; font-size: 9pt; }\n"       \
  ".other { font-size: 9pt; }\n"                                                                                \
  ".Jg { background-color: #FFFF00; }\n"                                                                        \
  ".btn { border: 1px solid #0099ff; padding: 2px; font-size: 12px; cursor: hand; color: black;"                \
  " background: linear-gradient(to bottom, #ffffff, #0099ff); }\n"                                              \
  "</style>\n"
// The conversation and editor pages also colour each message line's name and time heading, green for the
// own user and blue for the peer, while the message's paragraph stays black.
#define TICKLON_MESSAGE_COLOURS                                                                                 \
  "<style>\n"                                                                                                   \
  "p { color: #000000; }\n"                                                                                     \
  ".mine { color: #008000; }\n"                                                                                 \
  ".other { color: #0000FF; }\n"                                                                                \
  "</style>\n"

// The conversation page: empty until messages arrive.
constexpr std::string_view kViewPage =
    "<html><head>" TICKLON_PAGE_STYLE TICKLON_MESSAGE_COLOURS "</head><body></body></html>";
// The editor's page.
constexpr std::string_view kEditPage =
    "<html><head>" TICKLON_PAGE_STYLE TICKLON_MESSAGE_COLOURS "</head><body contenteditable=true></body></html>";
// The history page; doCheckBox(iType) (1 check, 2 uncheck, 3 invert all boxes) is the view's own function.
constexpr std::string_view kScriptPage =
    "<html><head>" TICKLON_PAGE_STYLE "</head><body><p>暂时还没有内容。</p></body></html>";

// A notice shown on its own (a marquee's popup): empty, the notice goes into its body.
constexpr std::string_view kNotePage =
    "<html><head>" TICKLON_PAGE_STYLE TICKLON_MESSAGE_COLOURS "</head><body></body></html>";

#undef TICKLON_MESSAGE_COLOURS
#undef TICKLON_PAGE_STYLE

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPages{{
    {"view.htm", kViewPage},
    {"edit.htm", kEditPage},
    {"script.htm", kScriptPage},
    {"note.htm", kNotePage},
}};

}  // namespace

std::optional<std::string_view> ResourcePage(std::string_view name) {
  for (const auto& [pageName, markup] : kPages) {
    if (win::GbkEqualsIgnoreCase(pageName, name)) return markup;
  }
  return std::nullopt;
}

}  // namespace ticklon
