// One end of a messaging link over a connected TCP socket (the socket layer's, net/Socket.h).
//
// Frames written from any thread go out whole and in the order written (queued): at once as far as the
// socket takes them without waiting, the rest through a writer thread of the link's own, so no writer ever
// waits for the peer to read.  No lock is held while the socket is written: a frame queued while another
// thread writes goes out with that thread's write, or the writer thread's once the socket is full.  Frames
// read come to the frame handler one at a time on a reader thread of the link's own, each checked before it
// is handed on: its header before its payload is read, its payload against its kind's layout, its sequence
// number one above the one before, its length within kMaxFramePayload.  A link may wait for
// a frame to begin without end, but a frame begun must be whole within kStallTimeoutMs.  Before the reader
// sleeps on the socket it watches it briefly (ticklonnet/BriefSpin.h).
//
// While the reader thread is inside the frame handler, frames may be read aside (ReadAside): by the handler
// itself, on the reader thread, when it waits for a frame to come, or by another thread standing in for a
// handler that takes long.  The owner lets one thread at a time read aside, and lets the handler return only
// once no aside read is under way.
//
// The link ends when the peer closes it, a frame fails its checks or stalls, the socket fails, the peer leaves
// more than kMaxQueuedBytes unread, the link's threads can't start, or the owner closes it.  Unless the owner closed it, the end handler then runs once
// with the reason, after the last frame, on the thread that read it (the reader thread, or one reading aside);
// no frame follows it.  The destructor closes the link and joins both threads: it must not run on either of
// them.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/Socket.h"
#include "ticklonnet/NetFrame.h"

namespace kivnet {

class FramedLink {
 public:
  using FrameHandler = std::function<void(Frame& frame)>;
  using EndHandler = std::function<void(const std::string& why)>;

  // The most a peer may leave unread before the link ends.
  static constexpr std::size_t kMaxQueuedBytes = 64 * 1024 * 1024;
  // The reason the end handler hears when the peer closed the link between frames.
  static constexpr const char* kPeerClosed = "the peer closed the link";
  // How long a write may wait for room, unless the link is given its own.
  static constexpr DWORD kWriteTimeoutMs = 10000;
  // How long a frame may take to come whole once it began.
  static constexpr DWORD kStallTimeoutMs = 10000;
  // How long a frame queued lazily waits for another to go out with.
  static constexpr std::chrono::microseconds kLinger{1000};

  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  enum class AsideRead {
    Frame,       // the next frame
    NothingYet,  // no frame began before the time given, or the aside reads were woken
    Ended,       // the link ended: the end handler has run on this thread, unless the owner closed the link
  };

  // Takes the socket; nothing runs before Start.  A write that finds no room for `writeTimeoutMs` ends the link.
  explicit FramedLink(SOCKET socket, DWORD writeTimeoutMs = kWriteTimeoutMs);
  ~FramedLink();
  FramedLink(const FramedLink&) = delete;
  FramedLink& operator=(const FramedLink&) = delete;

  // Starts the link's threads; when they can't start, the link ends at once (the end handler runs on the
  // calling thread).
  void Start(FrameHandler onFrame, EndHandler onEnded);
  // For a link whose first frames another reader and writer exchanged (a server's login): the numbers of the
  // frames read and written so far, so the sequence goes on from them.  Before Start.
  void ContinueAfter(std::uint32_t framesRead, std::uint32_t framesWritten);
  // Queues the frame and flushes; the sequence number it goes with, or 0 when the link has ended or the frame
  // is invalid.
  std::uint32_t Write(const FrameWriter& frame);
  // Write in two steps, for a caller that orders its frames under a lock of its own and writes the socket
  // outside it: Queue fixes the frame's place and sequence number (as Write answers), Flush sends what is
  // queued as far as the socket takes it without waiting and leaves the rest to the writer thread.
  std::uint32_t Queue(const FrameWriter& frame);
  void Flush();
  // Queues a frame that may wait, such as a receipt: it goes out with the next frame written, or by the
  // writer thread once it has waited kLinger, so it mostly costs its peer no read of its own.  Its sequence
  // number as Queue answers.
  std::uint32_t QueueLazily(const FrameWriter& frame);
  // Ends the link quietly once the frames written before have gone out (waiting no longer than a write may):
  // no handler call starts after it returns (one in progress may still finish; the destructor waits for it).
  void Close();
  // Ends the link quietly at once, dropping what still waits to go out: for a peer that is dropped.
  void CloseNow();
  bool IsOpen() const;
  // From now on the link keeps since when more than `bytes` have waited to go out without a break (BehindSince),
  // and calls onCaughtUp (when given) each time they came down to `bytes` again: on the thread that wrote them
  // out, with no lock of the link's held.  Before Start.
  void WatchBacklog(std::size_t bytes, std::function<void()> onCaughtUp = {});
  // The bytes waiting to go out.
  std::size_t Backlog() const;
  // Since when more than the watched bytes have waited to go out; none while no more wait.
  std::optional<std::chrono::steady_clock::time_point> BehindSince() const;
  // The next frame, read while the reader thread is inside the frame handler (see above); NothingYet when none
  // began by `until` (none: no limit) or WakeAsideReads was called meanwhile.
  AsideRead ReadAside(Frame& frame, Deadline until);
  // The aside read that waits for a frame to begin returns NothingYet at once, or the next one if none waits.
  void WakeAsideReads();
  bool OnReaderThread() const { return std::this_thread::get_id() == m_reader.get_id(); }
  // Waits for both threads to end (after Close, or once the link ended); not from either of them.
  void Join();
  // Whether the reader thread is done with every handler call: once true, the link may be destroyed on any
  // thread but its writer's.
  bool IsFinished() const { return m_finished.load(); }

 private:
  enum class Got { Frame, NothingYet, Ended };

  void ReadFrames();
  void ReadUntilEnd();
  // Reads the next frame and checks it: Frame, NothingYet when an aside read's wait for it to begin ended (see
  // ReadAside), Ended with the reason otherwise.
  Got ReadFrame(Frame& frame, std::string& why, const Deadline* aside);
  // The link ends for the reading side's reason; the end handler hears it unless the owner closed the link.
  void EndReading(std::string why);
  void WriteFrames();
  // Sends the frames in one call as far as the socket takes them at once, and drops what went out from the
  // front; the bytes sent (none after a failure).  Outside m_lock, by the thread that set m_writing.
  std::size_t SendWithoutWaiting(std::deque<std::string>& frames);
  // Queue's and QueueLazily's work: a frame queued at once takes the lingering ones with it, in their place.
  std::uint32_t Enqueue(const FrameWriter& frame, bool lazily);
  // The frames queued lazily join the queue, in their place.  Under m_lock.
  void EndLingering();
  // Notes whether more than the watched bytes wait now; true when they just came down to the bound.  Under
  // m_lock.
  bool NoteBacklog();
  // Waits until there is something for the writer thread to write; false once the link ended.
  bool AwaitWriting(std::unique_lock<std::mutex>& guard);
  // Reads exactly size bytes by the deadline (none: without end); false when the link ended first, or the
  // deadline passed (why says so).
  bool ReadExactly(std::uint8_t* into, std::size_t size, const Deadline& until, std::string& why);
  // A socket wait's time-out until the deadline (none: INFINITE).
  static DWORD WaitFor(const Deadline& until);
  // Waits until the socket has bytes for an aside read; false when the deadline passed or the aside reads were
  // woken first.
  bool AwaitFrameAside(const Deadline& until);
  // Ends the link with the reason; the end handler hears it unless the owner closed the link.
  void End(const std::string& why);

  const SOCKET m_socket;
  const DWORD m_writeTimeoutMs;
  FrameHandler m_onFrame;
  EndHandler m_onEnded;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::string> m_queue;  // whole frames not yet written
  std::deque<std::string> m_lingering;  // frames queued lazily, after m_queue's in sequence
  // When the writer thread sends them; none while it has no lingering frames to wait for.
  std::optional<std::chrono::steady_clock::time_point> m_lingerUntil;
  std::size_t m_queuedBytes = 0;
  std::optional<std::size_t> m_backlogBound;  // WatchBacklog's
  std::optional<std::chrono::steady_clock::time_point> m_behindSince;
  std::function<void()> m_onCaughtUp;  // WatchBacklog's
  std::uint32_t m_lastWritten = 0;  // the sequence number of the last frame queued
  bool m_writing = false;  // a thread is writing the socket outside the lock: the others leave it their frames
  bool m_ended = false;
  bool m_closedByOwner = false;  // no frame is queued once set
  std::condition_variable m_drained;
  std::string m_why;  // why it ended, for the end handler
  // What the reader thread received and has not read yet.
  std::array<char, 64 * 1024> m_readBuffer;
  std::size_t m_readFrom = 0;
  std::size_t m_readTo = 0;
  std::uint32_t m_expectedSequence = 1;
  std::atomic<bool> m_readingEnded{false};  // the reading side found the end (on the reader thread or aside)
  const int m_asideWake;  // an event descriptor, readable after WakeAsideReads until an aside read takes it
  std::atomic<bool> m_finished{false};
  std::thread m_reader;
  std::thread m_writer;
};

}  // namespace kivnet
