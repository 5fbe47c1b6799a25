// Frames from another process on a cross-process connection: read one after the other as the listener
// reads them, each payload decoded by its kind.  A payload that decodes must encode back to itself.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_socket.h"
#include "zyltest/FuzzSupport.h"

namespace {

namespace copydata = win::detail::copydata;

// The input bytes are fed through a socket, and frames are read from it until the reader returns
// none. Reencoded picks the decoder and encoder by frame kind and gives nothing when the payload
// does not decode, which is a valid outcome for arbitrary input. When it does give a frame,
// SamePayload skips that frame's header and compares the rest with the payload received, so the
// encoded frame must hold at least kHeaderBytes.
bool SamePayload(const std::vector<std::byte>& encodedFrame, std::span<const std::byte> payload) {
  return std::ranges::equal(std::span(encodedFrame).subspan(copydata::kHeaderBytes), payload);
}

// The encoding of the payload's decoded form, when it has one.
std::optional<std::vector<std::byte>> Reencoded(copydata::Frame& frame) {
  switch (frame.kind) {
    case copydata::FrameKind::Find:
      if (const auto find = copydata::DecodeFind(frame.payload)) {
        // Class name and caption are each optional; an absent one is passed as a null pointer,
        // which keeps it distinct from an empty string.
        return copydata::EncodeFind(find->className ? find->className->c_str() : nullptr,
                                    find->caption ? find->caption->c_str() : nullptr);
      }
      break;
    case copydata::FrameKind::Found:
      if (const auto window = copydata::DecodeFound(frame.payload)) return copydata::EncodeFound(*window);
      break;
    case copydata::FrameKind::SendCopyData:
      if (const auto send = copydata::DecodeSendCopyData(frame.payload)) {
        return copydata::EncodeSendCopyData(send->target, send->sender, send->dwData, send->data);
      }
      break;
    case copydata::FrameKind::Result:
      if (const auto result = copydata::DecodeResult(frame.payload)) return copydata::EncodeResult(*result);
      break;
    case copydata::FrameKind::ListWindows:
      // Only the success of decoding matters here, since the encoder takes no arguments.
      if (copydata::DecodeListWindows(frame.payload)) return copydata::EncodeListWindows();
      break;
    case copydata::FrameKind::WindowList:
      if (const auto windows = copydata::DecodeWindowList(frame.payload)) return copydata::EncodeWindowList(*windows);
      break;
    case copydata::FrameKind::WindowCall:
      if (const auto call = copydata::DecodeWindowCall(frame.payload)) {
        return copydata::EncodeWindowCall(call->window, call->call, call->argument);
      }
      break;
  }
  // Reached when a decoder refuses the payload or the kind matches no case; the caller then checks
  // nothing for this frame.
  return std::nullopt;
}

}  // namespace

ZYL_FUZZ_TARGET(copydata_frame)(const std::uint8_t* data, std::size_t size) {
  zyltest::FuzzSocketFeed peer(zyltest::FuzzText({data, size}));
  // A refused payload does not stop the loop, so later frames in the same input are still tested.
  while (std::optional<copydata::Frame> frame = copydata::ReadFrameBlocking(peer.Descriptor())) {
    if (const auto encoded = Reencoded(*frame)) {
      zyltest::FuzzRequire(SamePayload(*encoded, frame->payload), "a decoded payload encodes back to itself");
    }
  }
  return 0;
}
