// The cross-process layer's frames as bytes meet them: assembled from a stream, read from a socket, and the
// listener's hold on the connections that carry them.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "crossprocess/copydata_listener.h"
#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_socket.h"
#include "peer/peer_process.h"
#include "win/copydata.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace win::detail::copydata;
using Payload = std::vector<std::byte>;

// Bounds every wait on a socket, so that a broken exchange fails instead of hanging.
constexpr int kSocketSafetyMs = 10000;

// The i / 256 term keeps blocks from being alike: i * 7 alone repeats every 256 bytes, so a lost
// or swapped block could go unnoticed. Byte 0 is 0, while byte 256 is 1.
Payload Pattern(std::size_t size) {
  Payload bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i * 7 + i / 256);
  return bytes;
}

Payload LargestCopyDataFrame() { return EncodeSendCopyData(1, 2, 3, Pattern(win::kMaxCrossProcessCopyDataBytes)); }

// A view into the frame, which must outlive it.
std::span<const std::byte> PayloadOf(const Payload& frame) { return std::span(frame).subspan(kHeaderBytes); }

TEST(CopyDataFrameAssembler, ReservesOnlyWhatHasArrivedOfTheAnnouncedPayload) {
  const Payload frame = LargestCopyDataFrame();
  FrameAssembler assembler;
  ASSERT_EQ(assembler.Append(std::span(frame).first(kHeaderBytes)), kHeaderBytes);
  EXPECT_EQ(assembler.PayloadCapacity(), 0u) << "a header alone reserves nothing";
  std::size_t arrived = 0;
  // The sizes mix tiny and large pieces, 102869 bytes in all, and the frame stays incomplete.
  for (const std::size_t piece : {1, 100, 16384, 16384, 70000}) {
    ASSERT_EQ(assembler.Append(PayloadOf(frame).subspan(arrived, piece)), piece);
    arrived += piece;
    // Capacity may at most double what has arrived, so a peer cannot make the assembler reserve
    // memory just by announcing a large size.
    EXPECT_LE(assembler.PayloadCapacity(), 2 * arrived) << "after " << arrived << " bytes";
  }
  EXPECT_EQ(assembler.Missing(), PayloadOf(frame).size() - arrived);
  EXPECT_FALSE(assembler.IsWhole());
}

TEST(CopyDataFrameAssembler, AssemblesFramesHoweverTheirBytesAreSplit) {
  const Payload find = EncodeFind("ZylClass", "行情");
  const Payload result = EncodeResult(-5);
  Payload stream = find;
  stream.insert(stream.end(), result.begin(), result.end());

  FrameAssembler assembler;
  // Append returns how many bytes it took and stops at the end of a frame. The caller must Take
  // that frame and then pass the rest again.
  ASSERT_EQ(assembler.Append(stream), find.size()) << "a frame takes no byte of the next";
  ASSERT_TRUE(assembler.IsWhole());
  const Frame first = assembler.Take();
  EXPECT_EQ(first.kind, FrameKind::Find);
  EXPECT_EQ(DecodeFind(first.payload)->caption, "行情");
  ASSERT_EQ(assembler.Append(std::span(stream).subspan(find.size())), result.size());
  EXPECT_EQ(DecodeResult(assembler.Take().payload), -5);

  // Byte by byte, the frame must become whole on the last byte and not sooner. It also shows that
  // the assembler starts afresh after Take.
  for (const std::byte& byte : find) {
    ASSERT_FALSE(assembler.IsWhole());
    ASSERT_EQ(assembler.Append(std::span(&byte, 1)), 1u);
  }
  ASSERT_TRUE(assembler.IsWhole());
  EXPECT_EQ(assembler.Take().payload, Payload(PayloadOf(find).begin(), PayloadOf(find).end()));
}

TEST(CopyDataFrameAssembler, AMalformedHeaderEndsTheStream) {
  Payload unknownKind = EncodeResult(1);
  // Bytes 0 to 3 hold the payload length, so byte 4 is the low byte of the kind.
  unknownKind[4] = std::byte{9};
  FrameAssembler assembler;
  EXPECT_EQ(assembler.Append(unknownKind), std::nullopt);
  EXPECT_EQ(assembler.Missing(), 0u);
  // The error stays: even a well-formed frame is refused afterwards, since the place where the
  // next frame starts is no longer known.
  EXPECT_EQ(assembler.Append(EncodeResult(1)), std::nullopt);
  EXPECT_FALSE(assembler.IsWhole());
}

TEST(CopyDataSocket, TheLargestFrameArrivesIntact) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const UniqueFd writing(ends[0]);
  const UniqueFd reading(ends[1]);
  const Payload frame = LargestCopyDataFrame();
  // Writes on a thread of its own, because a frame larger than the socket's buffers would block
  // the writer until somebody reads.
  std::thread writer([&] { EXPECT_TRUE(WriteAll(writing.Get(), frame)); });
  const auto read = ReadFrameBlocking(reading.Get());
  writer.join();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, FrameKind::SendCopyData);
  EXPECT_TRUE(read->payload == Payload(PayloadOf(frame).begin(), PayloadOf(frame).end()));
}

// Asks the listener for a window on `connection`; true when it answers.
bool IsServed(const UniqueFd& connection) {
  const int fd = connection.Get();
  // A null class name asks for a window of any class.
  if (!WriteAll(fd, EncodeFind(nullptr, "any"))) return false;
  const auto reply = ReadFrameWaiting(fd, [fd] { return copydata_peer::WaitReadable(fd, kSocketSafetyMs); });
  return reply && reply->kind == FrameKind::Found;
}

bool ClosedByListener(const UniqueFd& connection) {
  std::byte byte{};
  // A readable socket from which recv gets 0 bytes has been closed by the other end; a silent
  // listener fails in the wait instead.
  return copydata_peer::WaitReadable(connection.Get(), kSocketSafetyMs) && ::recv(connection.Get(), &byte, 1, 0) == 0;
}

TEST(CopyDataListener, ForgetsAClosedConnectionAndServesNoMoreThanItsLimit) {
  const zyltest::TempFolder folder{"zylwin_copydata"};
  const std::string socket = (folder.Path() / "listener.sock").string();
  // Answers any request with a made-up handle, the payload's size, so no window is needed. The
  // last argument, 2, is the limit of connections.
  Listener listener(
      [](Frame& request, pid_t) -> std::optional<Listener::Answer> {
        return Listener::Answer{EncodeFound(request.payload.size())};
      },
      2);
  ASSERT_TRUE(listener.Start(socket));

  const UniqueFd first = ConnectTo(socket);
  const UniqueFd second = ConnectTo(socket);
  // Waiting for both answers makes sure the listener has taken both connections before they are
  // counted.
  ASSERT_TRUE(IsServed(first));
  ASSERT_TRUE(IsServed(second));
  EXPECT_EQ(listener.ServedConnectionCount(), 2u);
  EXPECT_FALSE(IsServed(ConnectTo(socket))) << "one past the limit is closed at once";

  // A peer that announced the largest frame, sent a little of it and went away.
  const Payload announced = LargestCopyDataFrame();
  ASSERT_TRUE(WriteAll(first.Get(), std::span(announced).first(1000)));
  ::shutdown(first.Get(), SHUT_WR);
  // Waits for the close before counting again, as the listener gives up the place on its own
  // thread.
  EXPECT_TRUE(ClosedByListener(first));
  EXPECT_EQ(listener.ServedConnectionCount(), 1u);
  EXPECT_TRUE(IsServed(ConnectTo(socket))) << "its place is free again";
}

}  // namespace
