// Outside text read as the stand-ins' answer script (the trade extension polling its answer as the script says),
// the index module's stock menu list and categories, the market-data module's code table and its pairs and
// quotes tables.  Every line taken is a line of the text; reading the same text again takes the same lines.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "vandcore/PairTables.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylTrdExt.h"
#include "vandcore/ZylVandData.h"
#include "vandcore/ZylVandIndex.h"
#include "zyltest/FuzzSupport.h"

// Feeds one input to each text reader in turn and requires bounds that hold whatever the text
// says, mainly that no reader takes more entries than the text has lines. The answer script comes
// first, because the poll that follows it is answered from the process-wide table it fills. The
// index and market-data readers then work on objects local to the run, and the pairs read directly
// are compared with those the module keeps.
ZYL_FUZZ_TARGET(vandcore_answer_script)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zyltest::FuzzText({data, size});
  // An upper bound: "a\nb" gives 2, empty text gives 1, and a final newline counts one empty line
  // more.
  const int lines = static_cast<int>(std::ranges::count(text, '\n')) + 1;
  const int taken = vandcore::LoadAnswerText(text);
  zyltest::FuzzRequire(taken >= 0 && taken <= lines, "at most one answer a line");
  zyltest::FuzzRequire(vandcore::LoadAnswerText(text) == taken, "the same script takes the same lines again");
  vandcore::CZylTrdExt ext;
  // Zero-filled, so a poll that leaves the status byte alone reads as 0, pending.
  std::vector<char> answer(vandcore::CZylTrdExt::kAnswerSize);
  ext.ResourceData(vandcore::CZylTrdExt::kPollAnswer, reinterpret_cast<WPARAM>(answer.data()), 0, nullptr, 0, nullptr);
  const char status = answer[vandcore::CZylTrdExt::kStatusOffset];
  zyltest::FuzzRequire(status == 0 || status == '0' || status == '1', "a poll answers pending, '0' or '1'");
  // The recorded calls and the answer table outlive this call; left in place, they would carry
  // over into the next input.
  vandcore::ClearRecordedCalls();
  vandcore::ResetAnswers();

  vandcore::CZylVandIndex index;
  const int items = index.LoadMenuText(text);
  zyltest::FuzzRequire(items >= 0 && items <= lines, "at most one menu item a line");
  zyltest::FuzzRequire(items == 0 || static_cast<int>(index.GetMenuList().size()) == items, "the list is the text's");

  vandcore::CZylVandIndex categories;
  const int categoryLines = categories.LoadCategoryText(text);
  zyltest::FuzzRequire(categoryLines >= 0 && categoryLines <= lines, "at most one category or list a line");
  for (const vandcore::StockCategory& category : categories.GetCategories())
    zyltest::FuzzRequire(category.group >= 0 && category.group < vandcore::kCategoryGroups, "a known group");

  vandcore::CZylVandData marketData;
  const int securities = marketData.LoadCodeText(text);
  zyltest::FuzzRequire(securities >= 0 && securities <= lines, "at most one security a line");

  std::vector<std::string> problems;
  const vandcore::PairTable table = vandcore::ReadPairTable(text, problems);
  // A rate, market or serving line adds no pair, so the sum may fall short of the line count.
  zyltest::FuzzRequire(table.pairs.size() + problems.size() <= static_cast<std::size_t>(lines), "one pair a line");
  const int pairs = marketData.LoadPairText(text);
  zyltest::FuzzRequire(pairs == static_cast<int>(table.pairs.size()), "the module keeps the pairs read");
  // Starts at -1 so that a call that never writes the count fails the check below.
  std::int32_t count = -1;
  float rate = 0;
  char* records = nullptr;
  const LONG handed = marketData.ResourceData(vandcore::kVandDataPairs, reinterpret_cast<WPARAM>(&count),
                                              reinterpret_cast<LPARAM>(&rate), nullptr, 0, &records);
  // Fewer than the pairs loaded may come back, since a line put off with "@<ms>" may not be due
  // yet.
  zyltest::FuzzRequire(handed == count && count >= 0 && count <= pairs && (count == 0) == (records == nullptr),
                       "the pairs due are handed out");
  // The caller owns the array; freeing null, when no pair is due, does nothing.
  std::free(records);
  for (const vandcore::TimedQuote& row : vandcore::ReadPairQuotes(text, problems))
    zyltest::FuzzRequire(row.quote.decimals >= 0 && row.quote.decimals <= 6 && row.quote.name.size() < 16 &&
                             row.stock.size() <= 9,
                         "a quote fits the quote record");
  marketData.LoadPairQuoteText(text);
  return 0;
}
