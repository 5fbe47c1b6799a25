// The relay's answers to the offline queries (commands 513 and 514) as they arrive at the publishing view:
// whatever the bytes, reading never goes past them, a text too short, no XML or without "NewDataSet" gives
// no rows, and every time taken from a row is either refused or in the ticker's form.
#include <optional>
#include <string_view>

#include "publish/MarqueeRecords.h"
#include "ticklon/TransmitPacket.h"
#include "zyltest/FuzzSupport.h"

namespace {

// "YYYY-MM-DD hh:mm:ss.000"
bool IsTickerTime(const CString& time) {
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.000";
  if (time.GetLength() != static_cast<int>(kShape.size())) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = time[static_cast<int>(i)];
    if (kShape[i] == 'd' ? c < '0' || c > '9' : c != kShape[i]) return false;
  }
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(marquee_offline_answer)(const std::uint8_t* data, std::size_t size) {
  const std::optional<RelayAnswer> answer = ReadRelayAnswer({data, size});
  if (!answer) return 0;
  zyltest::FuzzRequire(answer->strText.size() <= size, "the text lies within what arrived");
  const CString text(answer->strText);
  const auto rows = tickerra::ReadOutlineAnswer(text);
  zyltest::FuzzRequire(!rows || text.GetLength() > tickerra::kMinAnswerChars, "short answers give no rows");
  if (!rows) return 0;
  for (const tickerra::OutlineRow& row : *rows) {
    const CString time = tickerra::NormaliseInputTime(row.inputTime);
    zyltest::FuzzRequire(time.IsEmpty() || IsTickerTime(time), "a row's time is refused or in the ticker's form");
  }
  return 0;
}
