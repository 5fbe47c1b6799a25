// The framed link's writes: frames from several threads at once, more than the socket takes, go out whole,
// in each thread's order and under unbroken sequence numbers, whether the writing thread or the link's writer
// thread sends them and whether they were queued lazily; a frame queued lazily goes out on its own in time and
// before the link closes; a peer that leaves too much unread is dropped.  Reading aside while the handler
// holds on: the next frame, nothing by a deadline or once woken, the end; the reader thread reads on in
// sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loopback.h"
#include "ticklonnet/FramedLink.h"
#include "ticklonnet/NetFrame.h"
#include "zyltest/WaitUntil.h"

namespace {

using kivnet::Frame;
using kivnet::FrameKind;
using kivnet::FramedLink;
using kivnet::FrameWriter;

// A chunk frame: the writing thread's number, and its count in that thread's order as the bytes' first word.
FrameWriter Chunk(std::uint32_t thread, std::uint32_t count, std::size_t size) {
  std::string bytes(size, static_cast<char>('a' + thread));
  bytes.replace(0, sizeof count, reinterpret_cast<const char*>(&count), sizeof count);
  return FrameWriter(FrameKind::FileChunk).Number(thread).Text(bytes);
}

std::uint32_t CountOf(const Frame& chunk) {
  std::uint32_t count = 0;
  std::memcpy(&count, chunk.texts[0].data(), sizeof count);
  return count;
}

TEST(FramedLinkTest, FramesFromManyThreadsArriveWholeInEachThreadsOrder) {
  constexpr std::uint32_t kThreads = 4;
  constexpr std::uint32_t kFrames = 150;
  nettest::SocketPair pair;
  FramedLink writing(pair.ReleaseOurs());
  FramedLink reading(std::exchange(pair.other, -1));

  std::mutex lock;
  std::vector<std::vector<std::uint32_t>> counts(kThreads);
  std::size_t arrived = 0;
  std::string ended;
  reading.Start(
      [&](Frame& frame) {
        std::lock_guard guard(lock);
        const std::string& bytes = frame.texts[0];
        std::uint32_t count = 0;
        std::memcpy(&count, bytes.data(), sizeof count);
        const bool whole = bytes.find_first_not_of(static_cast<char>('a' + frame.numbers[0]), sizeof count) ==
                           std::string::npos;
        counts.at(frame.numbers[0]).push_back(whole ? count : UINT32_MAX);
        ++arrived;
      },
      [&](const std::string& why) {
        std::lock_guard guard(lock);
        ended = why;
      });
  writing.Start([](Frame&) {}, [](const std::string&) {});

  std::vector<std::thread> writers;
  for (std::uint32_t thread = 0; thread < kThreads; ++thread) {
    writers.emplace_back([&, thread] {
      for (std::uint32_t count = 0; count < kFrames; ++count) {
        // Small frames between ones larger than the socket takes at once: some go out with the writing thread's
        // own call, some behind a frame another thread is writing, some by the link's writer thread; some are
        // queued lazily and go with a later frame, or alone.
        const FrameWriter frame = Chunk(thread, count, count % 10 == 0 ? 300'000 : 40 + count);
        EXPECT_NE(count % 3 == 1 ? writing.QueueLazily(frame) : writing.Write(frame), 0u);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  EXPECT_TRUE(zyltest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return arrived == kThreads * kFrames || !ended.empty();
  }));
  std::lock_guard guard(lock);
  EXPECT_EQ(ended, "") << "a frame out of sequence or cut ends the link";
  std::vector<std::uint32_t> inOrder;
  for (std::uint32_t count = 0; count < kFrames; ++count) inOrder.push_back(count);
  for (std::uint32_t thread = 0; thread < kThreads; ++thread) EXPECT_EQ(counts[thread], inOrder) << thread;
}

TEST(FramedLinkTest, AFrameQueuedLazilyGoesOutAloneAndBeforeTheLinkCloses) {
  nettest::SocketPair pair;
  auto writing = std::make_unique<FramedLink>(pair.ReleaseOurs());
  FramedLink reading(std::exchange(pair.other, -1));
  std::mutex lock;
  std::vector<std::uint32_t> counts;
  std::string ended;
  reading.Start(
      [&](Frame& frame) {
        std::lock_guard guard(lock);
        std::uint32_t count = 0;
        std::memcpy(&count, frame.texts[0].data(), sizeof count);
        counts.push_back(count);
      },
      [&](const std::string& why) {
        std::lock_guard guard(lock);
        ended = why;
      });
  writing->Start([](Frame&) {}, [](const std::string&) {});
  auto Counts = [&] {
    std::lock_guard guard(lock);
    return counts;
  };

  ASSERT_NE(writing->QueueLazily(Chunk(0, 1, 8)), 0u);  // nothing written after it
  EXPECT_TRUE(zyltest::WaitUntil([&] { return Counts().size() == 1; }));
  ASSERT_NE(writing->QueueLazily(Chunk(0, 2, 8)), 0u);
  writing.reset();  // closes at once
  EXPECT_TRUE(zyltest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return !ended.empty();
  }));
  EXPECT_EQ(Counts(), (std::vector<std::uint32_t>{1, 2}));
}

struct AsideCase {
  const char* name;
  enum { kNextFrame, kNothing, kWake, kPeerCloses } meanwhile;  // what happens while the handler holds on
  std::chrono::milliseconds limit;                              // zero: none
  FramedLink::AsideRead expected;
};

TEST(FramedLinkTest, AnotherThreadReadsAsideWhileTheHandlerHoldsOn) {
  using Read = FramedLink::AsideRead;
  const AsideCase cases[] = {
      {"the next frame", AsideCase::kNextFrame, {}, Read::Frame},
      {"nothing by the deadline", AsideCase::kNothing, std::chrono::milliseconds(20), Read::NothingYet},
      {"woken before it waits", AsideCase::kWake, {}, Read::NothingYet},
      {"the peer closes", AsideCase::kPeerCloses, {}, Read::Ended},
  };
  for (const AsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::SocketPair pair;
    auto writing = std::make_unique<FramedLink>(pair.ReleaseOurs());
    FramedLink reading(std::exchange(pair.other, -1));
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::uint32_t> handled;
    bool released = false;
    std::string ended;
    std::thread::id endedOn;
    reading.Start(
        [&](Frame& frame) {
          std::unique_lock guard(lock);
          handled.push_back(CountOf(frame));
          changed.notify_all();
          changed.wait(guard, [&] { return released; });
        },
        [&](const std::string& why) {
          std::lock_guard guard(lock);
          ended = why;
          endedOn = std::this_thread::get_id();
        });
    writing->Start([](Frame&) {}, [](const std::string&) {});
    ASSERT_NE(writing->Write(Chunk(0, 1, 8)), 0u);
    {
      std::unique_lock guard(lock);
      changed.wait(guard, [&] { return !handled.empty(); });
    }

    if (c.meanwhile == AsideCase::kNextFrame) writing->Write(Chunk(0, 2, 8));
    if (c.meanwhile == AsideCase::kWake) reading.WakeAsideReads();
    if (c.meanwhile == AsideCase::kPeerCloses) writing.reset();
    FramedLink::Deadline until;
    if (c.limit.count() > 0) until = std::chrono::steady_clock::now() + c.limit;
    Frame frame;
    ASSERT_EQ(reading.ReadAside(frame, until), c.expected);
    if (c.expected == Read::Frame) {
      EXPECT_EQ(CountOf(frame), 2u);
    }
    {
      std::lock_guard guard(lock);
      released = true;
    }
    changed.notify_all();

    if (c.expected == Read::Ended) {
      std::lock_guard guard(lock);
      EXPECT_EQ(ended, FramedLink::kPeerClosed);
      EXPECT_EQ(endedOn, std::this_thread::get_id()) << "the end handler runs on the thread that found the end";
      continue;
    }
    const std::uint32_t next = c.expected == Read::Frame ? 3 : 2;
    ASSERT_NE(writing->Write(Chunk(0, next, 8)), 0u);
    std::unique_lock guard(lock);
    EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (std::vector<std::uint32_t>{1, next})) << "the reader thread reads on in sequence";
    EXPECT_EQ(ended, "");
  }
}

TEST(FramedLinkTest, APeerThatLeavesTooMuchUnreadIsDropped) {
  nettest::SocketPair pair;  // its other end reads nothing
  FramedLink writing(pair.ReleaseOurs());
  std::mutex lock;
  std::string ended;
  writing.Start([](Frame&) {}, [&](const std::string& why) {
    std::lock_guard guard(lock);
    ended = why;
  });
  constexpr std::size_t kFrameBytes = 1024 * 1024;
  std::size_t written = 0;
  while (writing.Write(Chunk(0, 0, kFrameBytes)) != 0) ++written;
  EXPECT_GE(written, FramedLink::kMaxQueuedBytes / kFrameBytes);
  EXPECT_FALSE(writing.IsOpen());
  EXPECT_TRUE(zyltest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return ended == "the peer leaves too much unread";
  }));
}

}  // namespace
