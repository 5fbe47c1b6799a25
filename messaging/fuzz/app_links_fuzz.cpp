// Link texts of conversation pages, which come from peers and from stored messages: the "app:" link command,
// the local name of a linked file, the stock codes of a selection and the ids of a history delete form.
// Whatever the text, a link read has its parts inside the text, a local file name is a plain name, stock
// codes are not empty and deleted ids are positive.
#include <algorithm>
#include <string>
#include <string_view>

#include "conversation/AppLinks.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

void CheckLink(std::string_view text) {
  const auto link = murmelo::ParseAppLink(text);
  if (!link) return;
  zyltest::FuzzRequire(link->name == text.substr(0, 5), "the name is the text's first five characters");
  zyltest::FuzzRequire(text.ends_with(']'), "a link ends with its bracket");
  zyltest::FuzzRequire(text.find(link->argument) != std::string_view::npos, "the argument is part of the text");
  zyltest::FuzzRequire(link->idForm == !link->userId.empty(), "only the id form has a user id");
  zyltest::FuzzRequire(link->userId.size() <= 15, "a user id fits its field");
}

void CheckFileName(std::string_view path) {
  const std::string name = murmelo::LinkedFileName(path);
  if (name.empty()) return;
  zyltest::FuzzRequire(win::IsPlainFileName(name), "a linked file's name names an entry of its folder");
  zyltest::FuzzRequire(path.ends_with(name), "the name is the path's last part");
  zyltest::FuzzRequire(std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                       "no control character");
}

}  // namespace

ZYL_FUZZ_TARGET(app_links)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  CheckLink(input);
  CheckFileName(input);
  if (const auto link = murmelo::ParseAppLink(input)) CheckFileName(link->argument);
  for (const murmelo::StockCodeLink& stock : murmelo::FindStockCodeLinks(input))
    zyltest::FuzzRequire(!stock.code.empty() && stock.code.find(':') == std::string::npos, "a stock code is one");
  for (const int id : murmelo::CheckedHistoryIds(input)) zyltest::FuzzRequire(id > 0, "deleted ids are positive");
  return 0;
}
