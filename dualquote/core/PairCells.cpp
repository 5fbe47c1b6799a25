/*
 * Decodes a raw quote record into a PairQuote, then turns the two quotes of a row into either an
 * integer sort key or a cell's text. Read replaces values that are not finite with 0, so the
 * arithmetic after it starts from finite numbers. SortKey and FormatCell keep no state and share
 * small helpers for the fallback to the previous close and for signs. FormatCell writes into the
 * caller's buffer and leaves it alone where there is nothing to show, so the caller fills in the
 * blank text first.
 */
#include "core/PairCells.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace pairboard {
namespace {

// Prices at or below this count as none.
constexpr double kNoPrice = 5e-7;
constexpr int kMaxDecimals = 6;
// 68 - 18 = 50 bytes: the 18 of name and the 32 of slots after it, since a long name runs on into
// them.
constexpr std::size_t kRowNameRoom = sizeof(PairRow) - offsetof(PairRow, name);

double ReadDouble(const char* record, int offset) {
  double value = 0;
  // Copied rather than cast, because the record is a plain char buffer with no promise of
  // alignment.
  std::memcpy(&value, record + offset, sizeof value);
  return std::isfinite(value) ? value : 0;
}

// N is one more than the field in the record, so N - 1 bytes are read whatever they hold and the
// NUL goes in the extra place: the code takes 9 bytes into 10.
template <std::size_t N>
void ReadText(char (&field)[N], const char* from) {
  std::memcpy(field, from, N - 1);
  field[N - 1] = '\0';
}

std::string_view Bounded(const char* field, std::size_t room) { return {field, ::strnlen(field, room)}; }

// A key from a product, truncated toward zero and kept within the key's range.
std::int64_t KeyOf(double value) {
  // Just under the 64-bit maximum of about 9.223e18, because converting a double outside the range
  // is undefined.
  constexpr double kLimit = 9.2e18;
  if (!std::isfinite(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Text that does not start with a number gives 0, as does the empty code of a zeroed quote.
std::int64_t CodeKey(const char* code) { return std::strtoll(code, nullptr, 10); }

double SortPrice(const PairQuote& q) { return q.price > kNoPrice ? q.price : q.prevClose; }

int SignState(double value) {
  if (value > 0) return kStateRising;
  if (value < 0) return kStateFalling;
  return kStateUnchanged;
}

// The price column: the price with the quote's decimals, else the previous close, else nothing.
void FormatPrice(const PairQuote& q, char* text, int size) {
  const double shown = q.price > kNoPrice ? q.price : q.prevClose;
  if (shown <= kNoPrice) return;
  const int decimals = q.decimals < 0 ? 0 : (q.decimals > kMaxDecimals ? kMaxDecimals : q.decimals);
  std::snprintf(text, size, "%8.*f", decimals, shown);
}

// A change of 0 shows as 0.00 once there is volume; with no volume either, the text stays as it
// was.
void FormatChange(double change, double volume, bool above, char* text, int size) {
  if (above)
    std::snprintf(text, size, "%+8.2f", change);
  else if (change != 0)
    std::snprintf(text, size, "%8.2f", change);
  else if (volume != 0)
    std::snprintf(text, size, "0.00");
}

// The result tells the caller whether to compare the cell: at volume 0 nothing is written, so
// there is no new text to hold against the last.
bool FormatVolume(double volume, char* text, int size) {
  if (volume > kNoPrice) std::snprintf(text, size, "%8.0f", volume);
  return volume != 0;
}

// The premium of the A price in HKD over the H price, as 32-bit floats.
struct Premium {
  float a = 0;
  float h = 0;
  float d = 0;
  bool valid = false;
};

Premium PremiumOf(const PairQuote& a, const PairQuote& h, float rate) {
  Premium p;
  // Written this way round so that a NaN rate is refused along with 0 and below.
  if (!(rate > 0)) return p;
  // An A price of 7.20 at a rate of 0.8 is about 9.00 HKD; against an H price of 6.00 the
  // difference is 3.00 and the premium rate 50%.
  p.a = static_cast<float>(a.Effective()) / rate;
  p.h = static_cast<float>(h.price < kNoPrice ? h.prevClose : h.price);
  p.d = p.a - p.h;
  p.valid = p.a != 0 && p.h != 0 && std::isfinite(p.d);
  return p;
}

}  // namespace

PairQuote PairQuote::Read(const char* record) {
  PairQuote q;
  ReadText(q.code, record + kQuoteCodeOffset);
  ReadText(q.name, record + kQuoteNameOffset);
  q.decimals = static_cast<signed char>(record[kQuoteDecimalsOffset]);
  q.direction = record[kQuoteDirectionOffset];
  q.prevClose = ReadDouble(record, kQuotePrevCloseOffset);
  q.price = ReadDouble(record, kQuotePriceOffset);
  q.volume = ReadDouble(record, kQuoteVolumeOffset);
  q.change = ReadDouble(record, kQuoteChangeOffset);
  return q;
}

std::string_view RowA(const PairRow& row) { return Bounded(row.a, sizeof row.a); }
std::string_view RowH(const PairRow& row) { return Bounded(row.h, sizeof row.h); }
std::string_view RowName(const PairRow& row) { return Bounded(row.name, kRowNameRoom); }

// The view points into h or row, so both must outlive it.
std::string_view ShownName(const PairRow& row, const PairQuote& h) {
  return h.name[0] ? std::string_view(h.name) : RowName(row);
}

// Prices are scaled by 100 and cut to whole numbers, so 6.001 and 6.009 both give 600 and tie.
std::int64_t SortKey(int column, int rowIndex, const PairQuote& a, const PairQuote& h) {
  const float aEffective = static_cast<float>(a.Effective());
  const float hEffective = static_cast<float>(h.Effective());
  switch (column) {
    case kColACode: return CodeKey(a.code);
    case kColHCode: return CodeKey(h.code);
    case kColAPrice: return KeyOf(SortPrice(a) * 100);
    case kColAChange: return KeyOf(a.change * 100);
    case kColAVolume: return KeyOf(a.volume * 100);
    case kColHPrice: return KeyOf(SortPrice(h) * 100);
    case kColHChange: return KeyOf(h.change * 100);
    case kColHVolume: return KeyOf(h.volume * 100);
    case kColPremium: return hEffective > 0 ? KeyOf((aEffective - hEffective) * 100.0f) : 0;
    case kColPremiumRate:
      return hEffective > 0 ? KeyOf((aEffective - hEffective) / hEffective * 10000.0f) : 0;
    default: return rowIndex;
  }
}

PairCell FormatCell(int column, int line, const PairRow& row, const PairQuote& a, const PairQuote& h, float rate,
                    char* text, int size) {
  PairCell cell;
  cell.compared = true;
  switch (column) {
    case kColNumber: std::snprintf(text, size, "%3d", line + 1); break;
    case kColACode: {
      const std::string_view code = CodeOf(RowA(row));
      std::snprintf(text, size, "%.*s", static_cast<int>(code.size()), code.data());
      break;
    }
    case kColHCode: {
      const std::string_view side = RowH(row);
      const std::string_view code = CodeOf(side), market = MarketOf(side);
      std::snprintf(text, size, "%.*s(%.*s)", static_cast<int>(code.size()), code.data(),
                    static_cast<int>(market.size()), market.data());
      break;
    }
    case kColName: {
      const std::string_view name = ShownName(row, h);
      std::snprintf(text, size, "%.*s", static_cast<int>(name.size()), name.data());
      break;
    }
    case kColAPrice:
    case kColHPrice: {
      const PairQuote& q = column == kColAPrice ? a : h;
      FormatPrice(q, text, size);
      // The price shown: a stock that has not traded shows its previous close, which is unchanged.
      const double shown = q.price > kNoPrice ? q.price : q.prevClose;
      cell.valueState = shown > q.prevClose ? kStateRising : (shown < q.prevClose ? kStateFalling : kStateUnchanged);
      break;
    }
    case kColAChange:
      FormatChange(a.change, a.volume, a.change > 0, text, size);
      cell.valueState = SignState(a.change);
      break;
    case kColHChange:
      FormatChange(h.change, h.volume, h.change > kNoPrice, text, size);
      cell.valueState = SignState(h.change);
      break;
    case kColAVolume: cell.compared = FormatVolume(a.volume, text, size); break;
    case kColHVolume: cell.compared = FormatVolume(h.volume, text, size); break;
    case kColPremium:
    case kColPremiumRate: {
      const Premium p = PremiumOf(a, h, rate);
      // A difference of 0 leaves the premium column blank but still shows 0.00 in the rate column.
      const bool shown = p.valid && (column == kColPremiumRate || p.d != 0);
      cell.compared = shown;
      if (!shown) break;
      cell.valueState = SignState(p.d);
      if (column == kColPremium)
        std::snprintf(text, size, p.d > 0 ? "%+7.3f" : "%7.3f", p.d);
      else
        std::snprintf(text, size, p.d > 0 ? "%+7.2f" : "%7.2f", p.d * 100 / p.h);
      break;
    }
    default: cell.compared = false; break;
  }
  return cell;
}

}  // namespace pairboard
