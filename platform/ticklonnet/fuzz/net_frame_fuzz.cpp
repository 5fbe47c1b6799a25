// Frames from a messaging link: a header that checks out and a payload that matches its kind's layout are
// written again from what was read, and must come out as the same bytes.
#include <span>
#include <string>
#include <string_view>

#include "ticklonnet/NetFrame.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(net_frame)(const std::uint8_t* data, std::size_t size) {
  if (size < kivnet::kFrameHeaderSize) return 0;
  kivnet::FrameHeader header;
  const std::span<const std::uint8_t, kivnet::kFrameHeaderSize> head(data, kivnet::kFrameHeaderSize);
  if (kivnet::DecodeFrameHeader(head, header) != kivnet::FrameError::None) return 0;
  zyltest::FuzzRequire(header.nLength <= kivnet::kMaxFramePayload, "a checked header is bounded");
  const std::span<const std::uint8_t> rest(data + kivnet::kFrameHeaderSize, size - kivnet::kFrameHeaderSize);
  if (rest.size() < header.nLength) return 0;
  kivnet::Frame frame;
  if (kivnet::DecodeFrame(header, rest.first(header.nLength), frame) != kivnet::FrameError::None) return 0;
  kivnet::FrameWriter writer(frame.kind);
  std::size_t number = 0;
  std::size_t text = 0;
  const std::string_view layout = *kivnet::FrameLayout(frame.kind);
  for (const char field : layout) {
    if (field == 'i') writer.Number(frame.numbers.at(number++));
    else writer.Text(frame.texts.at(text++));
  }
  const std::optional<std::string> again = writer.Finish(frame.nSequence);
  zyltest::FuzzRequire(again.has_value(), "a frame read can be written");
  zyltest::FuzzRequire(*again == std::string(reinterpret_cast<const char*>(data), kivnet::kFrameHeaderSize + header.nLength),
                       "a frame reads back as written");
  return 0;
}
