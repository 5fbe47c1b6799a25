/*
 * Feeds a LineReader through a connected socket pair and checks its ring buffer, line splitting,
 * end of stream and socket ownership. Bytes written to the other end wait in the socket until a
 * fill or read moves them into the ring.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback.h"
#include "net/LineReader.h"

namespace {

using nettest::kWait;

std::string Pattern(std::size_t count, char first) {
  std::string bytes(count, '\0');
  // Repeats after 26 letters; a different first letter keeps two blocks distinguishable.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(first + i % 26);
  return bytes;
}

TEST(LineReaderTest, FillTakesOnlyTheRoomLeftAndDeliversWrappedDataInOrder) {
  nettest::SocketPair pair;
  auto reader = LineReaderCreate(pair.ours, 10240);
  ASSERT_NE(reader, nullptr);

  const std::string first = Pattern(10000, 'a');
  pair.Write(first);
  ASSERT_EQ(LineReaderFill(*reader, kWait), 10000);

  const std::string second = Pattern(1000, 'A');
  pair.Write(second);
  // 10240 - 10000 leaves room for 240 bytes; the other 760 wait in the socket.
  EXPECT_EQ(LineReaderFill(*reader, kWait), 240);
  EXPECT_EQ(reader->bytesAvailable, 10240u);

  // Reading everything frees the ring; the rest of `second` then lands across its end.
  std::string delivered(10240, '\0');
  ASSERT_EQ(LineReaderRead(*reader, delivered, kWait), 10240);
  std::string rest(760, '\0');
  ASSERT_EQ(LineReaderRead(*reader, rest, kWait), 760);
  EXPECT_EQ(delivered + rest, first + second);
  // 11000 bytes went through a ring of 10240, so the position has wrapped to 760.
  EXPECT_EQ(reader->writePosition, 760u);
}

TEST(LineReaderTest, ReadsLinesPiecesAndEndOfStream) {
  nettest::SocketPair pair;
  // The first line with its CRLF takes 17 bytes, so it can't fit the ring of 16 at once.
  auto reader = LineReaderCreate(pair.ours, 16);
  pair.Write("HTTP/1.1 200 OK\r\nlone\n\r\nabcdefghij\r\ntail");
  pair.CloseOther();

  struct Expected {
    std::size_t capacity;
    int result;
    int state;
    std::string line;
  };
  // Capacity counts a terminator: 5 yields four characters a piece, and 1 yields an empty one. A
  // bare LF ends a line as CRLF does.
  const std::vector<Expected> expected = {
      {1024, 0, kLineComplete, "HTTP/1.1 200 OK"},
      {1024, 0, kLineComplete, "lone"},
      {1024, 0, kLineComplete, ""},
      {5, 0, kLinePartial, "abcd"},
      {5, 0, kLinePartial, "efgh"},
      {5, 0, kLineComplete, "ij"},
      {1, 0, kLinePartial, ""},
      {1024, -1, kLineFailed, "tail"},
  };
  for (const auto& step : expected) {
    std::string line;
    int state = 99;
    EXPECT_EQ(SockReadLine(*reader, line, step.capacity, state, kWait), step.result) << step.line;
    EXPECT_EQ(state, step.state) << step.line;
    // The text isn't compared after a failure, so "tail" merely labels the last row.
    if (step.result == 0) {
      EXPECT_EQ(line, step.line);
    }
  }
}

TEST(LineReaderTest, GetByteAndReadReportAClosedPeer) {
  nettest::SocketPair pair;
  auto reader = LineReaderCreate(pair.ours, 64);
  pair.Write("x");
  pair.CloseOther();
  EXPECT_EQ(LineReaderGetByte(*reader, kWait), 'x');
  EXPECT_EQ(LineReaderGetByte(*reader, kWait), kLineReaderNoByte);
  char block[8];
  EXPECT_EQ(LineReaderRead(*reader, block, kWait), 0);
}

TEST(LineReaderTest, FreeKeepsOrClosesTheSocket) {
  EXPECT_EQ(LineReaderCreate(INVALID_SOCKET, 64), nullptr);
  nettest::SocketPair pair;
  // With false the socket comes back open, so the pair can go on using it.
  EXPECT_EQ(LineReaderFree(LineReaderCreate(pair.ours, 64), false), pair.ours);

  pair.CloseOther();  // the graceful close sees the peer gone at once
  const SOCKET socket = pair.ReleaseOurs();
  EXPECT_EQ(LineReaderFree(LineReaderCreate(socket, 64), true), INVALID_SOCKET);
  // fcntl fails on a closed descriptor, which shows that the socket was really closed and not just
  // reported so.
  EXPECT_EQ(::fcntl(socket, F_GETFD), -1);
}

}  // namespace
