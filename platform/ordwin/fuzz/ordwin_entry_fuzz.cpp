// Outside input of the trading library: the order form's typed price (with the entry's decimals, the first
// byte) and quantity, the lines of the input, and the same bytes as a saved column table of a query list.  A
// price read shows as its own text again; a table is taken whole or not at all, the list keeping its columns.
#include <cstring>
#include <string>
#include <vector>

#include "ordwin/OrderEntry.h"
#include "ordwin/ZylQueryList.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(ordwin_entry)(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int decimals = data[0] % 6;
  const std::string_view text = zyltest::FuzzText({data + 1, size - 1});
  const std::size_t newline = text.find('\n');
  const std::string_view price = text.substr(0, newline);
  const std::string_view quantity = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

  if (const auto scaled = ordwin::ParsePrice(price, decimals)) {
    zyltest::FuzzRequire(*scaled > 0, "a price read is above 0");
    const int shown = decimals > ordwin::kMaxPriceDecimals ? ordwin::kMaxPriceDecimals : decimals;
    zyltest::FuzzRequire(ordwin::ParsePrice(ordwin::FormatPrice(*scaled, shown), shown) == scaled,
                         "a price read reads back from its text");
  }
  if (const auto typed = ordwin::ParseQuantity(quantity)) zyltest::FuzzRequire(*typed > 0, "a quantity is above 0");

  CZylList_Made list;
  const int columns = list.GetHeadCount();
  std::vector<ZylLISTCTRL_HEAD> table(size / sizeof(ZylLISTCTRL_HEAD) + 1);
  std::memcpy(table.data(), data, size / sizeof(ZylLISTCTRL_HEAD) * sizeof(ZylLISTCTRL_HEAD));
  const BOOL taken = list.ApplySavedColumns(table.data(), static_cast<int>(size / sizeof(ZylLISTCTRL_HEAD)));
  zyltest::FuzzRequire(list.GetHeadCount() == columns, "the list keeps its number of columns");
  for (int i = 0; taken && i < columns; ++i) {
    const ZylLISTCTRL_HEAD* head = list.GetHeadDef(i);
    zyltest::FuzzRequire(head->nOffset >= 0 && head->nOffset + head->nSize <= list.GetRowSize(),
                         "a column taken reads inside the row");
  }
  return 0;
}
