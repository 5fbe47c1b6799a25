// Bytes as the trading server stand-in reads them from a connection: arrivals of any size.  A frame read is
// written again to the same bytes, and nothing is read after the stream broke.
#include <string>

#include "tradesvc/TradeFrame.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(trade_request_frame)(const std::uint8_t* data, std::size_t size) {
  tradesvc::FrameReader reader;
  bool broken = false;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes arrival) {
    reader.Append(arrival);
    tradesvc::Frame frame;
    std::string reason;
    for (tradesvc::FrameReader::Status status;
         (status = reader.Next(frame, reason)) != tradesvc::FrameReader::Status::NeedMore;) {
      if (status == tradesvc::FrameReader::Status::Broken) {
        broken = true;
        break;
      }
      zyltest::FuzzRequire(!broken, "nothing is read after the stream broke");
      zyltest::FuzzRequire(status == tradesvc::FrameReader::Status::Read || !reason.empty(),
                           "a dropped frame has a reason");
      if (status != tradesvc::FrameReader::Status::Read) continue;
      const tradesvc::WipedBytes written = tradesvc::WriteFrame(frame);
      tradesvc::Frame again;
      zyltest::FuzzRequire(written.size() >= tradesvc::kFrameLengthBytes &&
                               tradesvc::ReadFrameBody({written.data() + 4, written.size() - 4}, again, reason) &&
                               tradesvc::WriteFrame(again) == written,
                           "a frame read is written back to bytes that read the same");
    }
  });
  return 0;
}
