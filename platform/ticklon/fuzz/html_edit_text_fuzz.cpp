// Any text the editor is given (a pending compose text, a stored phrase, a quoted selection of a peer's page)
// edited as the keys do: every caret stop lies on a unit boundary inside the text, Backspace always shortens
// the text until it is empty, and the links and pictures are found without reading past it.
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/HtmlEditText.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(html_edit_text)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  ticklon::HtmlEditText text;
  text.Set(bytes);
  text.PictureList();
  text.AttachmentList();
  text.ShowsNothing();
  const std::string unchecked = text.WithCheckedFileLinks([](std::string&) {});
  if (bytes.find("app:hfile") == std::string_view::npos)
    zyltest::FuzzRequire(unchecked == text.Html(), "a text without file links is sent as it is");

  std::size_t stops = 0;
  for (text.MoveHome(); text.Caret() < text.Html().size(); text.MoveRight()) {
    const std::size_t caret = text.Caret();
    text.SetCaret(caret);
    zyltest::FuzzRequire(text.Caret() == caret, "a caret stop is a unit boundary");
    zyltest::FuzzRequire(++stops <= bytes.size(), "each stop moves on");
  }
  while (!text.Html().empty()) {
    const std::size_t before = text.Html().size();
    text.Backspace();
    zyltest::FuzzRequire(text.Html().size() < before && text.Caret() <= text.Html().size(),
                         "Backspace shortens the text and keeps the caret in it");
  }
  return 0;
}
