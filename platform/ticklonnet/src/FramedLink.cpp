/*
 * Carries numbered frames both ways over one socket. Write queues a frame and tries to send it on
 * the calling thread; what the socket does not take at once, and frames left to linger, go out on
 * the writer thread, and m_writing lets only one thread send at a time. The reader thread checks
 * each frame's number and hands the frame to the handler, unless ReadAside takes it first. m_lock
 * guards the queues, the backlog and the end state; the read buffer has no lock. Whichever side
 * fails first calls End, which wakes both threads.
 */
#include "ticklonnet/FramedLink.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <iterator>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "ticklonnet/BriefSpin.h"

namespace kivnet {

FramedLink::FramedLink(SOCKET socket, DWORD writeTimeoutMs)
    : m_socket(socket), m_writeTimeoutMs(writeTimeoutMs), m_asideWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FramedLink::~FramedLink() {
  Close();
  // Both threads must be gone before the descriptors are closed: the system may reuse the numbers,
  // and a late read or write would then hit another file.
  Join();
  ::close(m_socket);
  if (m_asideWake >= 0) ::close(m_asideWake);
}

// A thread cannot join itself, so this must not run on the reader or the writer, for instance from
// a handler they call.
void FramedLink::Join() {
  if (m_reader.joinable()) m_reader.join();
  if (m_writer.joinable()) m_writer.join();
}

void FramedLink::Start(FrameHandler onFrame, EndHandler onEnded) {
  // Frames are small and answered at once: each goes out when written, not when the peer acknowledged the last.
  const int noDelay = 1;
  ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  // Set before the threads start, since the reader may need them at once.
  m_onFrame = std::move(onFrame);
  m_onEnded = std::move(onEnded);
  try {
    m_writer = std::thread([this] { WriteFrames(); });
    m_reader = std::thread([this] { ReadFrames(); });
  } catch (const std::system_error&) {
    m_finished = true;  // no reader calls a handler
    // If only the writer started, ending the link makes it return, so Join still works. The end
    // handler then runs on the caller's thread, before Start returns.
    EndReading("the link's threads could not start");
  }
}

std::uint32_t FramedLink::Write(const FrameWriter& frame) {
  const std::uint32_t sequence = Queue(frame);
  if (sequence != 0) Flush();
  return sequence;
}

std::uint32_t FramedLink::Queue(const FrameWriter& frame) { return Enqueue(frame, false); }

std::uint32_t FramedLink::QueueLazily(const FrameWriter& frame) { return Enqueue(frame, true); }

// Returns the frame's number, or 0 when it is refused. A number is used up only by an accepted
// frame, so a refusal leaves no gap in the sequence the peer checks. Passing kMaxQueuedBytes also
// ends the link.
std::uint32_t FramedLink::Enqueue(const FrameWriter& frame, bool lazily) {
  {
    std::lock_guard guard(m_lock);
    if (m_ended || m_closedByOwner) return 0;
    std::optional<std::string> bytes = frame.Finish(m_lastWritten + 1);
    if (!bytes) return 0;
    if (m_queuedBytes + bytes->size() <= kMaxQueuedBytes) {
      m_queuedBytes += bytes->size();
      NoteBacklog();
      if (!lazily) {
        // Lingering frames have lower numbers, so they must enter the queue ahead of this one.
        EndLingering();
        m_queue.push_back(std::move(*bytes));
      } else {
        m_lingering.push_back(std::move(*bytes));
        // Later lazy frames do not move the deadline, so a steady run of them cannot hold the
        // first back beyond kLinger.
        if (!m_lingerUntil) {
          m_lingerUntil = std::chrono::steady_clock::now() + kLinger;
          m_wake.notify_one();
        }
      }
      return ++m_lastWritten;
    }
  }
  // Called after the lock is released, because End takes m_lock itself.
  End("the peer leaves too much unread");
  return 0;
}

void FramedLink::EndLingering() {
  m_queue.insert(m_queue.end(), std::make_move_iterator(m_lingering.begin()),
                 std::make_move_iterator(m_lingering.end()));
  m_lingering.clear();
}

// Sends on the calling thread for as long as the socket takes whole batches. The batch is swapped
// out so others can queue during the send, and m_writing keeps them and the writer from sending
// out of order.
void FramedLink::Flush() {
  std::deque<std::string> batch;
  {
    std::lock_guard guard(m_lock);
    // Whoever is writing now sends what is queued after it too.
    if (m_ended || m_writing || m_queue.empty()) return;
    batch.swap(m_queue);
    m_writing = true;
  }
  bool caughtUp = false;
  for (;;) {
    const std::size_t sent = SendWithoutWaiting(batch);
    std::lock_guard guard(m_lock);
    m_queuedBytes -= sent;
    caughtUp = NoteBacklog() || caughtUp;
    if (batch.empty() && !m_queue.empty() && !m_ended) {
      batch.swap(m_queue);  // queued while this thread wrote, and the socket still takes bytes
      continue;
    }
    m_writing = false;
    // What the socket did not take goes out before what was queued meanwhile, by the writer thread.
    m_queue.insert(m_queue.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    if (!m_queue.empty()) m_wake.notify_one();
    break;
  }
  m_drained.notify_all();
  // Called without the lock, so the handler may queue frames itself.
  if (caughtUp && m_onCaughtUp) m_onCaughtUp();
}

// Removes what was sent from the front and returns its size. With frames of 100 and 50 bytes and
// 120 sent, the first is popped and the second loses 20 bytes, leaving 30. At most 64 frames go in
// one call; any beyond that stay for the writer.
std::size_t FramedLink::SendWithoutWaiting(std::deque<std::string>& frames) {
  std::array<iovec, 64> parts;
  const std::size_t count = std::min(frames.size(), parts.size());
  for (std::size_t i = 0; i < count; ++i) parts[i] = iovec{frames[i].data(), frames[i].size()};
  msghdr message{};
  message.msg_iov = parts.data();
  message.msg_iovlen = count;
  const ssize_t result = ::sendmsg(m_socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  // What is left, or a failure, is the writer's: it fails the same way and ends the link.
  const std::size_t sent = result > 0 ? static_cast<std::size_t>(result) : 0;
  for (std::size_t rest = sent; rest > 0;) {
    const std::size_t take = std::min(rest, frames.front().size());
    if (take == frames.front().size()) {
      frames.pop_front();
    } else {
      frames.front().erase(0, take);
    }
    rest -= take;
  }
  return sent;
}

void FramedLink::Close() {
  {
    std::unique_lock guard(m_lock);
    m_closedByOwner = true;
    EndLingering();
    if (!m_queue.empty()) m_wake.notify_one();
    // An empty queue is not enough: a frame already taken out may still be on its way, which
    // m_writing shows.
    m_drained.wait_for(guard, std::chrono::milliseconds(m_writeTimeoutMs),
                       [this] { return m_ended || (m_queue.empty() && !m_writing); });
  }
  End("closed");
}

bool FramedLink::IsOpen() const {
  std::lock_guard guard(m_lock);
  return !m_ended;
}

// Unlike Close, drops what is still queued. Setting m_closedByOwner first keeps the end handler
// from being called for an end the owner asked for.
void FramedLink::CloseNow() {
  {
    std::lock_guard guard(m_lock);
    m_closedByOwner = true;
  }
  End("closed");
}

void FramedLink::WatchBacklog(std::size_t bytes, std::function<void()> onCaughtUp) {
  std::lock_guard guard(m_lock);
  m_backlogBound = bytes;
  m_onCaughtUp = std::move(onCaughtUp);
  NoteBacklog();
}

std::size_t FramedLink::Backlog() const {
  std::lock_guard guard(m_lock);
  return m_queuedBytes;
}

std::optional<std::chrono::steady_clock::time_point> FramedLink::BehindSince() const {
  std::lock_guard guard(m_lock);
  return m_behindSince;
}

// Call with m_lock held. True only at the moment the backlog falls back to the bound: with a bound
// of 1000, 1200 queued bytes start the clock, a drop to 900 clears it and returns true, and a drop
// to 800 returns false.
bool FramedLink::NoteBacklog() {
  if (!m_backlogBound || m_queuedBytes <= *m_backlogBound) {
    return std::exchange(m_behindSince, std::nullopt).has_value();
  }
  if (!m_behindSince) m_behindSince = std::chrono::steady_clock::now();
  return false;
}

// Takes no lock, so call it before frames flow. After 12 read and 7 written, the next frame read
// must be number 13 and the next written is 8.
void FramedLink::ContinueAfter(std::uint32_t framesRead, std::uint32_t framesWritten) {
  m_expectedSequence = framesRead + 1;
  m_lastWritten = framesWritten;
}

// The first reason is kept and later calls do nothing. The end handler is not called here but in
// EndReading, once the reader notices the shutdown.
void FramedLink::End(const std::string& why) {
  {
    std::lock_guard guard(m_lock);
    if (m_ended) return;
    m_ended = true;
    m_why = why;
  }
  // Wakes the reader (its wait ends at once) and the writer.
  ::shutdown(m_socket, SHUT_RDWR);
  m_wake.notify_all();
  m_drained.notify_all();
}

void FramedLink::WriteFrames() {
  for (;;) {
    std::string frame;
    bool caughtUp = false;
    {
      std::unique_lock guard(m_lock);
      if (!AwaitWriting(guard)) return;
      frame = std::move(m_queue.front());
      m_queue.pop_front();
      // Bytes leave the backlog when the writer takes the frame, before they are sent; Flush
      // subtracts them after sending.
      m_queuedBytes -= frame.size();
      caughtUp = NoteBacklog();
      m_writing = true;
    }
    if (caughtUp && m_onCaughtUp) m_onCaughtUp();
    const bool written = SockSendAll(m_socket, frame, m_writeTimeoutMs) == frame.size();
    {
      std::lock_guard guard(m_lock);
      m_writing = false;
    }
    m_drained.notify_all();
    if (!written) {
      End("the link could not be written");
      return;
    }
  }
}

// Returns true with the lock held, a frame queued and nobody else sending. While Flush is sending
// this waits, and Flush wakes it if anything is left.
bool FramedLink::AwaitWriting(std::unique_lock<std::mutex>& guard) {
  for (;;) {
    if (m_ended) return false;
    if (m_lingerUntil && std::chrono::steady_clock::now() >= *m_lingerUntil) {
      m_lingerUntil.reset();
      EndLingering();
    }
    if (!m_queue.empty() && !m_writing) return true;
    if (m_lingerUntil) {
      m_wake.wait_until(guard, *m_lingerUntil);
    } else {
      m_wake.wait(guard);
    }
  }
}

// Sets why only for a timeout; after a close or another failure it stays as it was, so ReadFrame
// can fill in its own reason. A size of 0 succeeds without touching the socket.
bool FramedLink::ReadExactly(std::uint8_t* into, std::size_t size, const Deadline& until, std::string& why) {
  for (std::size_t got = 0; got < size;) {
    if (m_readFrom == m_readTo) {
      // Refills the buffer with what has come, so a run of small frames costs one read.  The socket is watched
      // with a poll that does not take it from the kernel's side, which would hold the bytes back meanwhile.
      SpinBriefly([&] {
        pollfd watched{m_socket, POLLIN, 0};
        return ::poll(&watched, 1, 0) != 0;
      });
      const int read = SockRecv(m_socket, std::span(m_readBuffer.data(), m_readBuffer.size()), WaitFor(until));
      if (read <= 0) {
        if (read < 0 && SockGetLastError() == WSAETIMEDOUT) why = "the peer stalled within a frame";
        return false;
      }
      m_readFrom = 0;
      m_readTo = static_cast<std::size_t>(read);
    }
    const std::size_t take = std::min(size - got, m_readTo - m_readFrom);
    std::memcpy(into + got, m_readBuffer.data() + m_readFrom, take);
    m_readFrom += take;
    got += take;
  }
  return true;
}

// Rounds up, so 0.3 ms left waits 1 ms rather than giving up early. A past deadline gives 0, and
// the cap below INFINITE keeps a far one from becoming an endless wait.
DWORD FramedLink::WaitFor(const Deadline& until) {
  if (!until) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now()).count();
  return static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, INFINITE - 1));
}

// True when the socket has something to read, false on a wake or at the deadline. A wake sent
// before the wait stays in the eventfd and ends the next one; reading it clears all wakes so far.
bool FramedLink::AwaitFrameAside(const Deadline& until) {
  pollfd watched[2] = {{m_socket, POLLIN, 0}, {m_asideWake, POLLIN, 0}};
  auto Look = [&](int timeoutMs) {
    watched[0].revents = watched[1].revents = 0;
    return ::poll(watched, 2, timeoutMs);
  };
  SpinBriefly([&] { return Look(0) != 0; });
  for (;;) {
    if (watched[1].revents != 0) {
      std::uint64_t wakes = 0;
      [[maybe_unused]] const ssize_t taken = ::read(m_asideWake, &wakes, sizeof wakes);
      return false;
    }
    if (watched[0].revents != 0) return true;
    int timeoutMs = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      timeoutMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
    }
    if (Look(timeoutMs) < 0 && errno != EINTR) return true;  // the read that follows reports the failure
  }
}

FramedLink::Got FramedLink::ReadFrame(Frame& frame, std::string& why, const Deadline* aside) {
  // Bytes already in the buffer would not show in a poll, so the wait is skipped when there are
  // any.
  if (aside != nullptr && m_readFrom == m_readTo && !AwaitFrameAside(*aside)) return Got::NothingYet;
  std::uint8_t head[kFrameHeaderSize];
  // The frame begins with its first byte, which may be long in coming.
  if (!ReadExactly(head, 1, std::nullopt, why)) {
    why = kPeerClosed;
    return Got::Ended;
  }
  const Deadline whole = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStallTimeoutMs);
  if (!ReadExactly(head + 1, sizeof head - 1, whole, why)) {
    if (why.empty()) why = "the peer closed the link within a frame";
    return Got::Ended;
  }
  FrameHeader header;
  if (DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize>(head), header) != FrameError::None) {
    why = "a frame with a bad header";
    return Got::Ended;
  }
  if (header.nSequence != m_expectedSequence++) {
    why = "a frame out of sequence";
    return Got::Ended;
  }
  std::vector<std::uint8_t> payload(header.nLength);
  if (!ReadExactly(payload.data(), payload.size(), whole, why)) {
    if (why.empty()) why = "the peer closed the link within a frame";
    return Got::Ended;
  }
  if (DecodeFrame(header, payload, frame) != FrameError::None) {
    why = "a frame whose fields do not match its kind";
    return Got::Ended;
  }
  return Got::Frame;
}

// Shares the read buffer and the expected number with the reader thread without a lock, so it must
// not run while that thread is reading. The deadline covers only the start of a frame; one that
// has begun is read whole, which may take up to kStallTimeoutMs more.
FramedLink::AsideRead FramedLink::ReadAside(Frame& frame, Deadline until) {
  if (m_readingEnded) return AsideRead::Ended;
  std::string why;
  const Got got = ReadFrame(frame, why, &until);
  if (got == Got::NothingYet) return AsideRead::NothingYet;
  if (got == Got::Frame && IsOpen()) return AsideRead::Frame;
  EndReading(why);
  return AsideRead::Ended;
}

void FramedLink::WakeAsideReads() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_asideWake, &one, sizeof one);
}

void FramedLink::ReadFrames() {
  ReadUntilEnd();
  m_finished = true;  // the thread touches nothing after this
}

void FramedLink::ReadUntilEnd() {
  for (;;) {
    if (m_readingEnded) return;  // an aside read found the end
    Frame frame;
    std::string why;
    if (ReadFrame(frame, why, nullptr) != Got::Frame || !IsOpen()) {
      EndReading(why);
      return;
    }
    m_onFrame(frame);
  }
}

void FramedLink::EndReading(std::string why) {
  m_readingEnded = true;
  End(why);
  bool tell = false;
  {
    std::lock_guard guard(m_lock);
    tell = !m_closedByOwner;
    // If the link had already ended, say by a failed write, the first reason is reported instead
    // of the closed socket the reader saw.
    why = m_why;
  }
  if (tell && m_onEnded) m_onEnded(why);
}

}  // namespace kivnet
