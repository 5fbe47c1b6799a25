/*
 * Draws a black chart area for one current security and exchanges that security with callers as a
 * fixed-layout little-endian record. A security enters through SetSecurity, directly or from
 * SetZylData, is cut to what the record's fields can hold and appears at the next paint. Messages
 * leave the security alone: OnChartProcessor logs them and answers 1. The log is the shared
 * recorder, keyed by kChartViewCaption, and OnDraw reads the request list back from it, so the
 * view itself holds no history.
 */
#include "vandcore/VandChartView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "win/gdi_classes.h"
#include "win/textfield.h"

namespace vandcore {
namespace {

// StockDataRecord, little-endian.
constexpr std::size_t kRecordSizeOffset = 0;
constexpr std::size_t kDataIdOffset = 4;
constexpr std::size_t kFirstIdentifierOffset = 8;
constexpr std::size_t kSecondIdentifierOffset = 12;
constexpr std::size_t kCodeOffset = 16;
constexpr std::size_t kCodeSize = 8;
constexpr std::size_t kMarketOffset = 24;
constexpr std::size_t kMarketSize = 4;
constexpr std::size_t kTransferFlagOffset = 28;

constexpr int kMargin = 4;
constexpr int kLineHeight = 16;

// Writes the low byte first whatever the host's byte order or the offset's alignment: 0x0102
// becomes 02 01 00 00.
void PutInt32(std::uint8_t* record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24 as
// an int would reach the sign bit.
std::uint32_t Int32At(const std::uint8_t* record, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(record[offset + i]) << (8 * i);
  return value;
}

void EncodeStockDataRecord(std::uint8_t* record, std::uint32_t first, std::uint32_t second,
                           const ChartSecurity& security) {
  // Zeroing first gives every byte that no later line writes a defined value; the caller must
  // supply kStockDataRecordSize bytes.
  std::memset(record, 0, kStockDataRecordSize);
  PutInt32(record, kRecordSizeOffset, kStockDataRecordSize);
  PutInt32(record, kDataIdOffset, kCurrentSecurityDataId);
  PutInt32(record, kFirstIdentifierOffset, first);
  PutInt32(record, kSecondIdentifierOffset, second);
  win::CopyToField(reinterpret_cast<char*>(record + kCodeOffset), kCodeSize, security.code);
  win::CopyToField(reinterpret_cast<char*>(record + kMarketOffset), kMarketSize, security.market);
  PutInt32(record, kTransferFlagOffset, 0);
}

bool IsStockDataRecord(const std::uint8_t* record, int size) {
  // The length is tested first so that the identifier is read only from a buffer that holds a
  // whole record.
  return size >= kStockDataRecordSize && Int32At(record, kDataIdOffset) == kCurrentSecurityDataId;
}

// How many bytes lParam points at for the request code: 0 when the request carries no record.
int RecordSizeOfRequest(int code, LPARAM lParam) {
  // 0 and -1 are plain arguments here, not addresses, so nothing may be read through them.
  if (lParam == 0 || lParam == -1) return 0;
  switch (static_cast<unsigned>(code)) {
    case 0:
    case 0x70002012:
    case 0x70002013:
    case 0x70002019:
      return kChartRequestSize;
    case kSelectSecurityRequest:
      return kSecurityReferenceSize;
    default:
      return 0;
  }
}

std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylVandChartView, CZylView)

BEGIN_MESSAGE_MAP(CZylVandChartView, CZylView)
ON_MESSAGE(kChartProcessorMessage, &CZylVandChartView::OnChartProcessor)
END_MESSAGE_MAP()

CZylVandChartView::CZylVandChartView() { SetSecurity({"600000", "SH"}); }

void CZylVandChartView::SetSecurity(const ChartSecurity& security) {
  // One byte of each field is kept for the NUL, leaving 7 bytes of code and 3 of market, and the
  // cut never splits a multi-byte character.
  m_security = {std::string(win::CutAtCharBoundary(security.code, kCodeSize - 1)),
                std::string(win::CutAtCharBoundary(security.market, kMarketSize - 1))};
  // The constructor also comes through here, before a window exists to repaint.
  if (GetSafeHwnd()) Invalidate();
}

int CZylVandChartView::GetZylData(int id, void* buffer, int size) {
  int read = 0;
  if (id == kCurrentSecurityDataId && buffer && size >= kStockDataRecordSize) {
    EncodeStockDataRecord(static_cast<std::uint8_t*>(buffer), HandleToUlong(GetSafeHwnd()), 0, m_security);
    read = kStockDataRecordSize;
  }
  // A refused read is logged too, with 0 as its result.
  AddRecordedCall({kChartViewCaption, CallKind::DataRead, id, static_cast<WPARAM>(size), 0, {}, {}, read});
  return read;
}

int CZylVandChartView::SetZylData(int id, const void* buffer, int size) {
  if (!buffer || size < 1) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (id == kCurrentSecurityDataId && IsStockDataRecord(bytes, size)) {
    SetSecurity({win::FieldText(reinterpret_cast<const char*>(bytes + kCodeOffset), kCodeSize),
                 win::FieldText(reinterpret_cast<const char*>(bytes + kMarketOffset), kMarketSize)});
  }
  AddRecordedCall({kChartViewCaption, CallKind::DataWrite, id, static_cast<WPARAM>(size), 0, {},
                   std::vector<std::uint8_t>(bytes, bytes + size), size});
  // An identifier other than the current security's is logged and still reported as fully taken,
  // without changing the view.
  return size;
}

LRESULT CZylVandChartView::OnChartProcessor(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  const int recordSize = RecordSizeOfRequest(code, lParam);
  const auto* record = reinterpret_cast<const std::uint8_t*>(lParam);
  std::vector<std::uint8_t> bytes;
  // The bytes are copied while the message is being handled, so the log doesn't depend on the
  // sender's memory afterwards.
  if (recordSize > 0) bytes.assign(record, record + recordSize);
  AddRecordedCall({kChartViewCaption, CallKind::ViewRequest, code, wParam, lParam, {}, std::move(bytes), 1});
  Invalidate();
  return 1;
}

// A dark chart area: the current security on top, the requests received below it, newest at the bottom.
void CZylVandChartView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(0, 0, 0));
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 0));
  pDC->TextOut(kMargin, kMargin, std::string(kChartViewCaption) + " " + m_security.market + m_security.code);
  // Data reads and writes are logged under the same caption, so the list is filtered by kind.
  std::vector<RecordedCall> requests;
  for (RecordedCall& call : RecordedCallsOf(kChartViewCaption))
    if (call.kind == CallKind::ViewRequest) requests.push_back(std::move(call));
  pDC->SetTextColor(RGB(192, 192, 192));
  // One row goes to the title: a height of 100 gives 96 / 16 - 1 = 5 rows. A tiny window gives -1,
  // which max turns into 0 before the unsigned cast could make it huge.
  const std::size_t shown = static_cast<std::size_t>(std::max(0, (client.Height() - kMargin) / kLineHeight - 1));
  // With 8 requests and 5 rows drawing starts at index 3, dropping the oldest.
  const std::size_t first = requests.size() > shown ? requests.size() - shown : 0;
  int y = kMargin + kLineHeight;
  for (std::size_t i = first; i < requests.size(); ++i, y += kLineHeight)
    pDC->TextOut(kMargin, y, Hex(requests[i].code) + " " + std::to_string(static_cast<long long>(requests[i].lParam)));
}

}  // namespace vandcore
