// An order's answer as the order steps read it (the 96-byte answer header, the 87-byte record, the number of
// records delivered) and a price as the order form hands it over (8 bytes of a double).  Only "000" with its
// NUL and a record is an accepted order; texts are read within their fields; a price becomes a 32-bit value in
// 1/10000 or nothing, never a wrapped one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "road/OrderSteps.h"
#include "zyltest/FuzzSupport.h"

namespace {

template <class Record>
void Take(const std::uint8_t*& data, std::size_t& size, Record& record) {
  const std::size_t taken = std::min(size, sizeof record);
  std::memcpy(&record, data, taken);
  data += taken;
  size -= taken;
}

void CheckAnswer(const tagTradeAnsHead& head, const tagAns_Fun1010& record, int read) {
  const kestro::OrderAnswer answer = kestro::DecodeOrderAnswer(head, record, read);
  const bool success = std::memcmp(head.szCode, "000", 4) == 0;
  zyltest::FuzzRequire(answer.accepted == (success && read > 0), "accepted only with \"000\", its NUL and a record");
  zyltest::FuzzRequire(answer.contract.size() <= sizeof record.szContract, "the contract within its field");
  zyltest::FuzzRequire(answer.message.size() <= sizeof head.szMessage, "the message within its field");
  const bool noNul = answer.contract.find('\0') == std::string::npos && answer.message.find('\0') == std::string::npos;
  zyltest::FuzzRequire(noNul, "texts end at their NUL");
  zyltest::FuzzRequire(answer.accepted || answer.contract.empty(), "no contract for a refusal");
}

void CheckPrice(double price) {
  const std::optional<int> scaled = kestro::ScaledPrice(price);
  if (!scaled) return;
  zyltest::FuzzRequire(*scaled >= 0, "no negative price");
  zyltest::FuzzRequire(std::fabs(*scaled - (price + kestro::kPriceAddend) * kestro::kPriceScale) < 1.0,
                       "the scaled price is the price's, not a wrapped value");
}

}  // namespace

ZYL_FUZZ_TARGET(trading_order_answer)(const std::uint8_t* data, std::size_t size) {
  int read = 0;
  double price = 0;
  tagTradeAnsHead head{};
  tagAns_Fun1010 record{};
  Take(data, size, read);
  Take(data, size, price);
  Take(data, size, head);
  Take(data, size, record);
  CheckAnswer(head, record, read);
  CheckPrice(price);
  return 0;
}
