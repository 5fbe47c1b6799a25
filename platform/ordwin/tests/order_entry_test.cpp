// The order form's strict reading of the typed price and quantity.
#include <gtest/gtest.h>

#include <optional>

#include "ordwin/OrderEntry.h"

namespace {

// Checks how typed text becomes the 32-bit integers of an order, and how a price turns back into
// text. Each table row pairs a text with the value it must give, or with nullopt where it must be
// refused. Prices are held in ten-thousandths whatever decimals the entry allows, so 10.07 with
// two decimals and 1.001 with three become 100700 and 10010.
struct PriceCase {
  const char* name;
  const char* text;
  int decimals;
  std::optional<std::int32_t> scaled;
};

TEST(OrderEntryTest, PricesAreDigitsAndOnePointWithinTheEntrysDecimalsAndTheRecordsField) {
  const PriceCase cases[] = {
      {"two decimals", "10.07", 2, 100700},
      {"not exact in binary", "1.001", 3, 10010},
      {"a cent", "0.01", 2, 100},
      {"whole units", "12", 2, 120000},
      {"the largest that fits", "214748.3647", 4, 2147483647},
      {"one more does not fit", "214748.3648", 4, std::nullopt},
      {"far too large", "99999999999", 2, std::nullopt},
      {"more decimals than the entry", "10.071", 2, std::nullopt},
      {"zero", "0.00", 2, std::nullopt},
      {"negative", "-1.00", 2, std::nullopt},
      {"plus sign", "+1.00", 2, std::nullopt},
      {"exponent", "1e3", 2, std::nullopt},
      {"blank before", " 1.00", 2, std::nullopt},
      {"two points", "1.0.0", 2, std::nullopt},
      {"point without decimals", "10.", 2, std::nullopt},
      {"point first", ".5", 2, std::nullopt},
      {"empty", "", 2, std::nullopt},
      {"decimals beyond four taken as four", "1.00001", 9, std::nullopt},
  };
  // Nine decimals are taken as four, the most that ten-thousandths can hold, so the five of
  // 1.00001 are refused rather than shortened.
  for (const PriceCase& c : cases) EXPECT_EQ(ordwin::ParsePrice(c.text, c.decimals), c.scaled) << c.name;
}

TEST(OrderEntryTest, QuantitiesArePositiveWholeNumbersThatFitTheRecord) {
  // 2147483647 is the largest signed 32-bit value; 5.0 is refused for its point although it is
  // whole.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"500", 500},         {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"0", std::nullopt},
      {"-5", std::nullopt}, {"5.0", std::nullopt},       {"", std::nullopt},           {"1 000", std::nullopt},
  };
  for (const auto& [text, quantity] : cases) EXPECT_EQ(ordwin::ParseQuantity(text), quantity) << text;
}

TEST(OrderEntryTest, PricesShowTheirDecimalsCut) {
  EXPECT_EQ(ordwin::FormatPrice(100700, 2), "10.07");
  EXPECT_EQ(ordwin::FormatPrice(10010, 3), "1.001");
  // 123456 stands for 12.3456, and with no decimals the point goes too.
  EXPECT_EQ(ordwin::FormatPrice(123456, 0), "12");
}

}  // namespace
