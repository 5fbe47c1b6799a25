/*
 * Sends a fund request through the data channel, waits for the answer and turns its elements into
 * an array of fixed-size binary records. The query's field table drives the conversion: ReadRecord
 * fetches each field's text from an element, and StoreField converts it and writes it at the
 * field's offset. The number and date readers do not report errors; text they cannot read becomes
 * 0. Failures in RunFundQuery leave through Fail, so the caller gets null, a count of -1 and a
 * text.
 */
#include "core/FundQuery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/SifterraResource.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"

namespace sifterra {

namespace {

constexpr DWORD kFundRequestFlags = 0x80;
constexpr int kReasonSize = 256;
constexpr char kUnknownError[] = "未知的错误";

template <class Integer>
Integer Saturated(std::int64_t value) {
  // Out-of-range values stop at the type's limit instead of wrapping: 40000 for a kInt16 field is
  // stored as 32767.
  return static_cast<Integer>(std::clamp<std::int64_t>(value, std::numeric_limits<Integer>::min(),
                                                       std::numeric_limits<Integer>::max()));
}

template <class Value>
void Store(char* record, int offset, Value value) {
  // Copied bytewise because an offset need not be aligned for the type; the type of value alone
  // sets how many bytes are written.
  std::memcpy(record + offset, &value, sizeof value);
}

void StoreField(char* record, const AnswerField& field, std::string_view text) {
  switch (field.kind) {
    case FieldKind::kText: {
      const std::string_view cut = win::CutAtCharBoundary(text, static_cast<std::size_t>(field.width));
      // No terminator is written: shorter text is ended by the record's zero fill, and text of the
      // full width has none.
      std::memcpy(record + field.offset, cut.data(), cut.size());
      break;
    }
    case FieldKind::kDate: Store(record, field.offset, ReadPackedDate(text)); break;
    case FieldKind::kDateTime:
      // The field takes eight bytes, the date in the first four and the time in the next four,
      // both from the same text.
      Store(record, field.offset, ReadPackedDate(text));
      Store(record, field.offset + 4, ReadPackedTime(text));
      break;
    case FieldKind::kInt16: Store(record, field.offset, Saturated<std::int16_t>(ReadDecimal(text))); break;
    case FieldKind::kInt32: Store(record, field.offset, Saturated<std::int32_t>(ReadDecimal(text))); break;
    case FieldKind::kInt64: Store(record, field.offset, ReadDecimal(text)); break;
    case FieldKind::kDouble: Store(record, field.offset, ReadDouble(text)); break;
  }
}

// Fills one record from an answer element; the text of the first missing element, or null.
const char* ReadRecord(const CQorNode& element, const FundQuery& query, char* record) {
  for (const AnswerField& field : query.fields) {
    CString text;
    if (!element.GetValue(field.element, text)) return field.missingText;
    StoreField(record, field, std::string_view(text.GetString(), text.GetLength()));
  }
  return nullptr;
}

// The number at position of text, its leading digits as far as they go.
std::int32_t NumberAt(std::string_view text, std::size_t position) {
  return position < text.size() ? Saturated<std::int32_t>(ReadDecimal(text.substr(position))) : 0;
}

// Three numbers packed as first * 10000 + second * 100 + third, in 32 bits that wrap for numbers no date has.
std::int32_t Packed(std::int64_t first, std::int64_t second, std::int64_t third) {
  return static_cast<std::int32_t>(first * 10000 + second * 100 + third);
}

std::unique_ptr<char[]> Fail(int& count, CString& error, const char* text) {
  count = -1;
  // The assignment copies the text, which matters because reason is a local buffer of
  // RunFundQuery. A null or empty text becomes the general one.
  error = text && *text ? text : kUnknownError;
  return nullptr;
}

}  // namespace

std::unique_ptr<CQorNode> NewFundQueryBody() { return std::make_unique<CQorNode>("Business", "", CQorNode::kElement); }

std::unique_ptr<char[]> RunFundQuery(CZylResource_Sifterra& resource, const FundQuery& query, CQorNode& body,
                                     int& count, CString& error, DWORD* status) {
  CClntRequest request;
  request.SetOperation(query.operation);
  request.SetRoute(resource.Route());
  request.m_dwFlags |= kFundRequestFlags;
  request.m_pBody = &body;
  request.m_nTimeOut = query.timeOut;
  request.m_nMode = CClntRequest::kWaitMode;
  DWORD linkStatus = 0;
  char reason[kReasonSize] = {};
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request),
                                                           reinterpret_cast<LPARAM>(&linkStatus), reason,
                                                           kReasonSize, nullptr);
  // Set ahead of the exits so that failures report it too; an unsuccessful response overwrites it
  // below with its own status.
  if (status) *status = linkStatus;
  reason[kReasonSize - 1] = '\0';
  if (result < 0) {
    if (linkStatus & CResponse::kLinkDownBits) resource.OnLinkDown(kLinkDownNotice);
    return Fail(count, error, reason);
  }
  const CResponse* response = request.GetResponse();
  // A non-negative result alone is not success: the link status must be zero and a response
  // present.
  if (linkStatus != 0 || !response) return Fail(count, error, reason);
  if (!response->IsSucceeded()) {
    if (status) *status = response->m_dwStatus;
    if (response->IsLinkDown()) resource.OnLinkDown(kAnswerFailedNotice);
    return Fail(count, error, response->m_szError);
  }

  CNodeList elements;
  const int found = response->GetAnswer() ? response->GetAnswer()->SelectNodes(query.elementsPath, &elements) : 0;
  // make_unique zeroes the block, which short text and the two spare records at the end depend on.
  // With nothing found the pointer is still non-null, so an empty answer (count 0) differs from a
  // failure (null, count -1).
  auto records = std::make_unique<char[]>(static_cast<std::size_t>(found + 2) * query.recordSize);
  for (int i = 0; i < found; ++i) {
    // One missing element rejects the whole answer, and the records filled so far are freed on
    // return.
    if (const char* missing = ReadRecord(*elements.GetAt(i), query, records.get() + std::size_t(i) * query.recordSize))
      return Fail(count, error, missing);
  }
  count = found;
  return records;
}

std::int32_t ReadPackedDate(std::string_view text) {
  // Expects text laid out like 2024-01-15 09:30:05: positions 0, 5 and 8 give 2024, 1 and 15,
  // packed as 20240115. The separators are not checked.
  return Packed(NumberAt(text, 0), NumberAt(text, 5), NumberAt(text, 8));
}

std::int32_t ReadPackedTime(std::string_view text) {
  // In the same text, positions 11, 14 and 17 give 9, 30 and 5, packed as 93005; a text with only
  // the date gives 0.
  return Packed(NumberAt(text, 11), NumberAt(text, 14), NumberAt(text, 17));
}

// Reads the leading whole number: " -12.7" gives -12, and text without digits gives 0.
std::int64_t ReadDecimal(std::string_view text) {
  const std::size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
  text.remove_prefix(start);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before the multiplication, so value cannot overflow; a number too large returns the
    // limit on its side.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
      return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double ReadDouble(std::string_view text) {
  const std::size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text is ignored, so "1.25%" gives 1.25. from_chars accepts "inf" and "nan" without an
  // error, hence the separate isfinite test.
  return problem == std::errc() && std::isfinite(value) ? value : 0;
}

}  // namespace sifterra
