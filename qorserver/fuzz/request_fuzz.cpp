// A request as a client sends it: the bytes read from a connection as a frame, which is the payload its length
// word names (none when the connection ends first or the length is more than a frame may hold); and the bytes
// decoded as a request frame, its text read as a search condition, which gives a keyword no longer than the text.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "SearchCondition.h"
#include "qorframes/QorFrames.h"
#include "zyltest/FuzzSupport.h"

namespace {

std::optional<std::string> ExpectedFrame(std::string_view stream) {
  if (stream.size() < 4) return std::nullopt;
  const std::uint32_t length = qorframes::DecodeWord(stream);
  if (length > qorframes::kMaxFrameBytes || length > stream.size() - 4) return std::nullopt;
  return std::string(stream.substr(4, length));
}

void ReadAsFrame(std::string_view stream) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  const bool sent = stream.empty() || ::send(ends[0], stream.data(), stream.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                          static_cast<ssize_t>(stream.size());
  ::shutdown(ends[0], SHUT_WR);
  const std::optional<std::string> frame = sent ? qorframes::ReadFrame(ends[1]) : std::nullopt;
  ::close(ends[0]);
  ::close(ends[1]);
  if (sent) zyltest::FuzzRequire(frame == ExpectedFrame(stream), "a frame is the payload its length names");
}

}  // namespace

ZYL_FUZZ_TARGET(qorserver_request)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAsFrame(bytes);
  const std::optional<qorframes::RequestFrame> request = qorframes::DecodeRequest(bytes);
  if (!request) return 0;
  zyltest::FuzzRequire(qorframes::DecodeRequest(qorframes::EncodeRequest(*request))->xml == request->xml,
                       "a request survives its encoding");
  std::string whyNot;
  if (const auto condition = qorserver::ParseSearchCondition(request->xml, whyNot))
    zyltest::FuzzRequire(condition->keyword.size() <= request->xml.size(), "the keyword lies within the text");
  return 0;
}
