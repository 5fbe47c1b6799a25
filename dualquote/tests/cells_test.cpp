// Cell texts and sort keys of the A+H list, from quotes and rows made here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/PairCells.h"
#include "core/PairSettings.h"
#include "zylfclng/ZylFCLng.h"

namespace pairboard {
namespace {

// The fixture builders keep each case to one line: a case names just the quote values its column
// reads and leaves the rest at zero or empty, so every expected text or key can be worked out from
// the numbers beside it.
PairQuote Quote(double price, double prevClose, double volume = 0, double change = 0, const char* code = "",
                const char* name = "") {
  PairQuote q;
  q.price = price;
  q.prevClose = prevClose;
  q.volume = volume;
  q.change = change;
  // The price cases rest on these two decimals: a price of 7.25 is expected as "7.25" with leading
  // blanks. The premium texts are expected with three decimals all the same.
  q.decimals = 2;
  // The copy stops one byte short of the field, so the last byte keeps whatever PairQuote starts
  // with and a longer text is cut.
  std::strncpy(q.code, code, sizeof q.code - 1);
  std::strncpy(q.name, name, sizeof q.name - 1);
  return q;
}

PairRow Row(const char* a, const char* h, const char* name) {
  // Zeroed first, so that the fields not set here, such as the slots behind the name, start empty.
  PairRow row{};
  // Unlike the quote texts this may use the whole field: a text that fills it has no terminator,
  // which is the form the row readers are tested with further down.
  std::strncpy(row.a, a, sizeof row.a);
  std::strncpy(row.h, h, sizeof row.h);
  std::strncpy(row.name, name, sizeof row.name);
  return row;
}

struct CellCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and made of
  // letters, digits or underscores.
  const char* name;
  int column;
  PairQuote a;
  PairQuote h;
  float rate;
  const char* text;
  bool compared;
  // Checked for compared cells alone; in the other cases the value given here has no effect.
  int valueState;
};

class CellText : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellText, ShowsTheQuote) {
  const CellCase& c = GetParam();
  const PairRow row = Row("SH600011", "HK00902", "华能");
  // The three blanks are also the text expected of an empty cell, so those cases hold whether
  // FormatCell leaves the buffer alone or writes the same blanks.
  char text[256] = "   ";
  const PairCell cell = FormatCell(c.column, 4, row, c.a, c.h, c.rate, text, sizeof text);
  EXPECT_STREQ(text, c.text);
  EXPECT_EQ(cell.compared, c.compared);
  if (c.compared) {
    EXPECT_EQ(cell.valueState, c.valueState);
  }
}

// At rate 0.8 an A price of 8 is 8 / 0.8 = 10 HKD, so against an H price of 9.5 the premium is
// +0.500 and its rate 0.5 / 9.5 = +5.26 percent. Without an H price the H close stands in: 10 - 11
// = -1.000. A zero premium is blank and not compared, while a zero premium rate is shown. Likewise
// a zero change shows "0.00" if there was volume and stays blank if there was none.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellText,
    ::testing::Values(
        CellCase{"RowNumber", kColNumber, {}, {}, 1, "  5", true, kStateUnchanged},
        CellCase{"ACode", kColACode, {}, {}, 1, "600011", true, kStateUnchanged},
        CellCase{"HCodeWithMarket", kColHCode, {}, {}, 1, "00902(HK)", true, kStateUnchanged},
        CellCase{"NameFromRowWithoutQuoteName", kColName, {}, {}, 1, "华能", true, kStateUnchanged},
        CellCase{"NameFromHQuote", kColName, {}, Quote(0, 0, 0, 0, "", "华能国际"), 1, "华能国际", true,
                 kStateUnchanged},
        CellCase{"NoPriceNoCloseBlank", kColAPrice, Quote(0, 0), {}, 1, "   ", true, kStateUnchanged},
        CellCase{"OnlyCloseShowsCloseUnchanged", kColAPrice, Quote(0, 7.5), {}, 1, "    7.50", true, kStateUnchanged},
        CellCase{"PriceFalling", kColAPrice, Quote(7.25, 7.5), {}, 1, "    7.25", true, kStateFalling},
        CellCase{"PriceRising", kColHPrice, {}, Quote(9.5, 9), 1, "    9.50", true, kStateRising},
        CellCase{"ZeroChangeWithTrades", kColAChange, Quote(8, 8, 100, 0), {}, 1, "0.00", true, kStateUnchanged},
        CellCase{"ZeroChangeWithoutTrades", kColAChange, Quote(8, 8, 0, 0), {}, 1, "   ", true, kStateUnchanged},
        CellCase{"FallingChange", kColHChange, {}, Quote(8, 8, 10, -0.25), 1, "   -0.25", true, kStateFalling},
        CellCase{"RisingChange", kColAChange, Quote(8, 8, 10, 0.3), {}, 1, "   +0.30", true, kStateRising},
        CellCase{"VolumeShown", kColAVolume, Quote(8, 8, 12345, 0), {}, 1, "   12345", true, kStateUnchanged},
        CellCase{"NoVolumeNotCompared", kColHVolume, {}, Quote(8, 8, 0, 0), 1, "   ", false, kStateUnchanged},
        CellCase{"Premium", kColPremium, Quote(8, 8), Quote(9.5, 9.5), 0.8f, " +0.500", true, kStateRising},
        CellCase{"PremiumRate", kColPremiumRate, Quote(8, 8), Quote(9.5, 9.5), 0.8f, "  +5.26", true, kStateRising},
        CellCase{"ZeroPremiumBlank", kColPremium, Quote(8, 8), Quote(10, 10), 0.8f, "   ", false, kStateUnchanged},
        CellCase{"ZeroPremiumRateShown", kColPremiumRate, Quote(8, 8), Quote(10, 10), 0.8f, "   0.00", true,
                 kStateUnchanged},
        CellCase{"DiscountFromHClose", kColPremium, Quote(8, 8), Quote(0, 11), 0.8f, " -1.000", true, kStateFalling},
        CellCase{"NoHPriceNoPremium", kColPremiumRate, Quote(8, 8), Quote(0, 0), 0.8f, "   ", false,
                 kStateUnchanged},
        CellCase{"ZeroRateNoPremium", kColPremium, Quote(8, 8), Quote(9.5, 9.5), 0, "   ", false, kStateUnchanged},
        CellCase{"NegativeRateNoPremiumRate", kColPremiumRate, Quote(8, 8), Quote(9.5, 9.5), -1, "   ", false,
                 kStateUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  int column;
  PairQuote a;
  PairQuote h;
  std::int64_t key;
};

class SortKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SortKeys, KeyOfColumn) {
  const KeyCase& c = GetParam();
  // SortKey is given no HKD/RMB rate, so its premium keys come from the two prices as quoted.
  EXPECT_EQ(SortKey(c.column, 7, c.a, c.h), c.key);
}

// Values become whole numbers by taking them times 100 and cutting towards zero: a change of
// -0.256 gives -25, where rounding would give -26. The premium of 8 over 9.5 gives -150, and the
// rate of 10 over 8 is 25 percent, hence 2500. Codes sort as numbers, so "00902" is 902. A missing
// H price and close give key 0. A volume of 1e300 does not fit 64 bits and must end at the largest
// value, as converting it directly is undefined.
INSTANTIATE_TEST_SUITE_P(
    Sorting, SortKeys,
    ::testing::Values(KeyCase{"RowIndex", kColNumber, {}, {}, 7},
                      KeyCase{"ACodeAsNumber", kColACode, Quote(0, 0, 0, 0, "600011"), {}, 600011},
                      KeyCase{"HCodeAsNumber", kColHCode, {}, Quote(0, 0, 0, 0, "00902"), 902},
                      KeyCase{"APrice", kColAPrice, Quote(8.25, 8), {}, 825},
                      KeyCase{"ANoPriceUsesClose", kColAPrice, Quote(0, 7.5), {}, 750},
                      KeyCase{"AChange", kColAChange, Quote(8, 8, 0, -0.256), {}, -25},
                      KeyCase{"AVolume", kColAVolume, Quote(8, 8, 1234.5), {}, 123450},
                      KeyCase{"HNoPriceNoClose", kColHPrice, {}, Quote(0, 0), 0},
                      KeyCase{"HChange", kColHChange, {}, Quote(8, 8, 0, 0.5), 50},
                      KeyCase{"HVolume", kColHVolume, {}, Quote(8, 8, 10), 1000},
                      KeyCase{"PremiumWithoutRate", kColPremium, Quote(8, 8), Quote(9.5, 9.5), -150},
                      KeyCase{"PremiumNoHPrice", kColPremium, Quote(8, 8), Quote(0, 0), 0},
                      KeyCase{"PremiumRate", kColPremiumRate, Quote(10, 10), Quote(8, 8), 2500},
                      KeyCase{"PremiumRateNoHPrice", kColPremiumRate, Quote(8, 8), Quote(0, 0), 0},
                      KeyCase{"HugeVolumeClamped", kColAVolume, Quote(8, 8, 1e300), {}, INT64_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

// No field has a terminator here, so a reader that looked for one would run on into the next
// field; the sizes show that each stops at its own end.
TEST(PairRows, TextsThatFillTheirFieldsAreReadWithinThem) {
  PairRow row{};
  std::memset(row.a, 'A', sizeof row.a);
  std::memset(row.h, 'H', sizeof row.h);
  // The name may run on into the slots behind it, so the fill covers both and RowName is expected
  // to return their joint length.
  std::memset(row.name, 'N', sizeof row.name + sizeof row.slots);
  EXPECT_EQ(RowA(row).size(), sizeof row.a);
  EXPECT_EQ(RowH(row).size(), sizeof row.h);
  EXPECT_EQ(RowName(row).size(), sizeof row.name + sizeof row.slots);
}

TEST(PairSettingsDefaults, LightTextOnABlackListWithTheTitleFontOfTheLanguage) {
  struct Case {
    int codePage;
    const char* titleFace;
  };
  for (const Case c : {Case{936, "楷体_GB2312"}, Case{950, "Ms Sans Serif"}}) {
    // Set before the settings are constructed, because the title font is chosen from the language
    // at that moment.
    zylfclng::SetLngLanguage(c.codePage);
    const PairSettings settings;
    // Put back before the checks, so the language does not carry over into other tests.
    zylfclng::SetLngLanguage(0);
    EXPECT_STREQ(settings.fonts.font[0].szFace, c.titleFace) << c.codePage;
    for (int i : {1, 2, 4, 8, 17}) EXPECT_EQ(settings.colors.clr[i], 0x000000u) << i;
    for (int i : {3, 7, 16, 18}) EXPECT_EQ(settings.colors.clr[i], 0xFFFFFFu) << i;
    EXPECT_EQ(settings.scrollColors.value[ZylFC_ZylSCROLLCOLORSET::kWidth], 17);
  }
}

}  // namespace
}  // namespace pairboard
