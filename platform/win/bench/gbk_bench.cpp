// A 200-character Chinese text converted GBK to UTF-8 and back, by the public converter (tables) and by
// iconv alone, the path every text took before the tables.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "text/gbk_iconv.h"
#include "win/gbk.h"

namespace {

// Each benchmark pairs a text builder with one converter, passed as a template argument so the
// call target is fixed at compile time. The input is built before the timed loop, and the rate
// counts characters, not bytes.
constexpr int kCharacters = 200;

std::string ChineseGbkText() {
  const std::string_view sentence = "委托交易已成交，请查收最新行情与账户消息。";
  std::string text;
  while (text.size() < 2 * kCharacters) text += sentence;
  // With the literal in GBK, its 21 characters take 42 bytes; ten copies make 420, cut to 400
  // between two characters.
  return text.substr(0, 2 * kCharacters);
}

template <std::string (*Convert)(std::string_view)>
void ConvertGbk(benchmark::State& state) {
  const std::string gbk = ChineseGbkText();
  for (auto _ : state) benchmark::DoNotOptimize(Convert(gbk));
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

template <std::string (*Convert)(std::string_view)>
void ConvertUtf8(benchmark::State& state) {
  // Both reverse converters get their input from the public converter, so they work on the same
  // bytes.
  const std::string utf8 = win::GbkToUtf8(ChineseGbkText());
  for (auto _ : state) benchmark::DoNotOptimize(Convert(utf8));
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_GbkToUtf8(benchmark::State& state) { ConvertGbk<win::GbkToUtf8>(state); }
void BM_GbkToUtf8ByIconv(benchmark::State& state) { ConvertGbk<win::gbk_internal::GbkToUtf8ByIconv>(state); }
void BM_Utf8ToGbk(benchmark::State& state) { ConvertUtf8<win::Utf8ToGbk>(state); }
void BM_Utf8ToGbkByIconv(benchmark::State& state) { ConvertUtf8<win::gbk_internal::Utf8ToGbkByIconv>(state); }

BENCHMARK(BM_GbkToUtf8);
BENCHMARK(BM_GbkToUtf8ByIconv);
BENCHMARK(BM_Utf8ToGbk);
BENCHMARK(BM_Utf8ToGbkByIconv);

}  // namespace
