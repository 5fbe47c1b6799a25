// A session's link to a messaging server over TCP (see ticklonnet/KivNetServer.h for what it keeps of the
// library's rules).  Private to the library.
//
// Threads: the framed link's reader thread takes the server's frames (answers, deliveries, file chunks,
// notices) and takes the deliveries itself, one at a time and in order, calling the session's slots.  While a
// slot runs, what it waits for from the server (its send's answer) it reads itself, aside
// (FramedLink::ReadAside); a delivery read meanwhile waits for the slot to return.  A slot that waits for
// anything else would leave the link unread, so a stand-in thread reads it once no slot has read it for the
// stand-in time, and reads on while frames keep coming.  What is held read ahead while a slot runs is bounded
// (kMaxReadAheadBytes): beyond it a delivery is given back at once (its sender hears it refused), so the link is
// always read and the server never waits on this session.
//
// A file offer takes a slot only for the session's consent; its bytes are taken beside the deliveries, by
// whichever thread reads them, so a file that comes slowly holds no line behind it.  The buffer grows with the
// bytes that came (never more than offered, at most ServerLinkTimings::maxOfferBytes), and each chunk comes
// within ServerLinkTimings::chunkWait or the stand-in thread ends the transfer as given up by its sender.  A file
// sent is ended by the stand-in thread likewise when its receiver's answer to the offer or its receipt of a chunk
// does not come within ServerLinkTimings::receiptWait.
// Every frame the server sends is checked against the state it names before anything is copied, queued or
// shown (docs/platform-messaging.md has the table): a frame no server sends in that state (a second offer under
// a delivery number, bytes for a file not consented, a second leave for a file, a login frame after the login)
// ends the link as a fault of the server's, and what only names something this session no longer has (a
// transfer it stopped, a send whose answer came too late) is passed over.  Until the server proved itself with
// its Welcome (ticklonnet/UserProof.h) nothing but the login's frames is taken.
//
// The threads that send wait for the server's answer to their frame.  All state is guarded by m_lock.  The
// stand-in thread keeps the link alive until it ends, so a slot may disconnect its own session.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileTransfer.h"
#include "NetLink.h"
#include "ticklonnet/FramedLink.h"
#include "ticklonnet/KivNetServer.h"

class CKivNet_Send;

namespace kivnet {

class TcpLink final : public NetLink, public std::enable_shared_from_this<TcpLink> {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a connect, the proof of the user or the answer to a send may take.
  static constexpr DWORD kAnswerTimeoutMs = 10000;

  // Connects the session under the address to the server and proves its user with the password set for its
  // account: Ok with the link, NoNetwork when the server can't be reached or the link ends first,
  // NotAuthorized or AddressInUse as the server answers.
  static KivNetResult Open(const ServerSetting& server, CKivNet_Send* session, const std::string& address,
                           const Sender& sender, HWND window, std::shared_ptr<NetLink>& link);
  // Lets the transfers that wait for a hold to end go on (HoldServerTransfers).
  static void ResumeHeldTransfers();

  ~TcpLink() override;

  KivNetResult SendHeadCmd(const Sender& sender, const std::string& to, std::vector<BYTE> packet) override;
  KivNetResult SendPackage(const std::string& to, std::unique_ptr<FILE_EVENT> package) override;
  KivNetResult SendFile(const std::string& to, std::string path, SourceFile file) override;
  std::vector<StoppedTransfer> StopTransfers(bool bSender, std::string_view file) override;
  bool IsConnected(const std::string& address) override;
  bool HasUndelivered() override;
  bool IsUp() override;
  void Disconnect() override;

 private:
  // Something this session sent that its receiver has not taken yet.
  struct Pending {
    std::string strTo;
    std::vector<BYTE> packet;                // a head command
    std::unique_ptr<FILE_EVENT> package;     // a package
    std::string strFilePath;                 // a file: the sender's path
  };
  // A file this session sends, by the sequence number of its offer.
  struct Outgoing {
    std::string strTo;
    std::string strPath;
    SourceFile source;
    bool bGoing = false;   // the receiver let the bytes come
    int nSent = 0;         // bytes sent
    bool bWaiting = false; // held after a chunk the receiver took
    // While the receiver's answer to the offer or its receipt of the chunk sent is awaited: when it is due.
    std::optional<Clock::time_point> receiptBy = std::nullopt;
  };
  // The login's steps: the hello went out, the challenge was answered with the proof, the Welcome proved the
  // server.
  enum class LoginStep { Hello, Proved, Welcomed };
  // A file this session receives, by delivery: offered, then once the session consented, taking its bytes.
  struct Incoming {
    std::string strFrom;
    std::string strPath;
    std::uint32_t nSize = 0;
    std::uint32_t nDate = 0;
    std::uint32_t nTime = 0;
    std::string strLocalPath;  // once named
    bool bClaimed = false;     // the local path was claimed for it, and is given back unless it arrives
    std::optional<std::uint32_t> endedBySender;  // the reason the sender gave, before the consent
    bool bStopped = false;     // this side stopped it before the consent
    bool bTaking = false;      // consented: its bytes come
    std::unique_ptr<BYTE[]> bytes;  // what came, in a buffer grown as it came
    std::uint32_t nCapacity = 0;
    std::uint32_t nDone = 0;
    Clock::time_point nextChunkBy;  // while taking
    int nShownPercent = -1;         // the progress last posted, in whole percent
    // The rate's window, on the platform clock: since when, and how many bytes had come by then.
    std::uint64_t nRateSinceMs = 0;
    std::uint32_t nRateFrom = 0;
  };

  TcpLink(CKivNet_Send* session, std::string address, HWND window, std::string account, SOCKET socket);

  KivNetResult LogIn();
  // Writes a frame and waits for the server's answer to it; Ok or why not.  register runs under the lock with
  // the frame's sequence number, before any answer can come.
  template <class Register>
  KivNetResult SendAndAwait(const FrameWriter& frame, Register record);
  void Write(const FrameWriter& frame);

  // Reader thread.
  void OnFrame(Frame& frame);
  void OnEnded(const std::string& why);
  void OnAnswer(std::uint32_t send, KivNetResult result);
  // Takes what the send sent off the ones not confirmed yet; nullopt when it is no longer there.
  std::optional<Pending> TakePending(std::uint32_t send);
  void OnRefused(std::uint32_t send);
  void OnUnconfirmed(std::uint32_t send);
  void OnReceiverStopped(std::uint32_t send);
  void TellUnconfirmed();
  static std::unique_ptr<FILE_EVENT> EventOf(Pending sent);
  // The login's frames: the proof of the user for the challenge, and the Welcome with the proof of the server.
  void OnChallenge(const std::string& nonce, const std::string& salt, std::uint32_t iterations);
  void OnWelcome(KivNetResult result, const std::string& userID, const std::string& signature);
  // What answered at the server's address did not prove itself the server: the login fails as ServerUnproved.
  void RefuseServer(const std::string& why);
  // A delivery (a file's offer included): queued for the slot, or given back.
  void OnDelivery(Frame& frame);
  void OnFileEnded(std::uint32_t delivery, std::uint32_t why);
  void OnDelivered(std::uint32_t send);
  void OnFileGo(std::uint32_t send);
  void OnFileProgress(std::uint32_t send, std::uint32_t taken);
  // Ends the link for a fault of the server's: as if the server had gone.
  void Break(const std::string& why);
  // Reports the link down to the monitor window, once, when it was up.
  void ReportDown();
  // A delivery this session will never take goes back to its sender.
  void GiveBack(const Frame& delivery);
  // Closes the link to the server once the frames written before have gone out, tells what is not confirmed,
  // and reports it down.
  void CloseLink();
  void SendNextChunk(std::uint32_t send, Outgoing& outgoing);  // under the lock
  // The receiver's answer or receipt is awaited from now on, for ServerLinkTimings::receiptWait.  Under the lock.
  void AwaitReceipt(Outgoing& outgoing);
  // Ends the files sent whose receiver's answer or receipt is overdue; the time the next one is due, if any.
  // Under the lock.
  std::optional<Clock::time_point> EndUnansweredTransfers();
  void PostPeerGone(const std::string& address) const;
  void PostNotice(const std::string& userId) const;

  // A thread that waits for an answer watches briefly before it sleeps (ticklonnet/BriefSpin.h): until
  // something is announced, with the lock released meanwhile.
  void WatchBriefly(std::unique_lock<std::mutex>& guard);
  void Announce() { m_announced.fetch_add(1, std::memory_order_release); }
  // Reads the next frame aside and handles it, holding the turn to read meanwhile; under the lock.
  FramedLink::AsideRead ReadAside(std::unique_lock<std::mutex>& guard, FramedLink::Deadline until);
  // Within a slot: reads aside (or waits while the stand-in reads) until done()
  // holds under the lock, the deadline passes, the link ended or the session leaves.
  template <class Done>
  void ReadWithinSlot(std::unique_lock<std::mutex>& guard, Done done, Clock::time_point deadline);
  // What is read ahead while a slot runs (deliveries) is held until taken.  Under the lock.
  void Hold(std::size_t bytes);
  void Release(std::size_t bytes);

  // Reader thread: takes the deliveries queued, in order: the one it read, and what was read while its slot ran.
  void TakeDeliveries();
  void StartSlot();  // under the lock
  void Deliver(const Frame& frame);
  // Asks the session to take the offered file, answers the offer and, consented, lets its bytes come.
  void ReceiveFile(const Frame& offer);
  // A chunk of a file being taken: into its buffer, with the events and the receipt.
  void TakeChunk(std::uint32_t delivery, const std::string& chunk);
  // Whether the transfer, `done` bytes in, came slower than the least rate over the window that ends now (which
  // starts the next window).  Under the lock.
  bool TooSlow(Incoming& incoming, std::uint32_t done) const;
  // Ends the file's transfer before it arrived whole: the event, if any, is posted and a claimed path given back.
  // Under the lock, which it releases.
  void EndIncoming(std::unique_lock<std::mutex>& guard, std::map<std::uint32_t, Incoming>::iterator place,
                   std::optional<int> event);
  // Ends the transfers whose next chunk, or (files sent) whose receiver's answer or receipt, is overdue; the time
  // the next one is due, if any, taken after the lock was last released.  Under the lock, which it may release
  // for a while.
  std::optional<Clock::time_point> EndStalledTransfers(std::unique_lock<std::mutex>& guard);
  // The link ended: no file on its way arrives.
  void AbandonIncoming();

  // Stand-in thread.
  void StandIn();
  // Sleeps until the slot in progress has left the link unread for the stand-in time (ServerLinkTimings), or
  // the session leaves; while another thread reads it looks again after that time; while slots keep starting
  // it looks within that time, and once none started for as long it sleeps until one does.
  // Wakes by `chunkDue` at the latest, for the transfers' chunk deadlines.
  void AwaitSlot(std::unique_lock<std::mutex>& guard, std::optional<Clock::time_point> chunkDue);

  CKivNet_Send* const m_session;
  const std::string m_address;
  const HWND m_window;
  const std::string m_account;
  const ServerLinkTimings m_timings;
  // The hello's nonce, fresh for this link: the Welcome's proof of the server covers it, so none of an earlier
  // session's Welcomes passes.
  const std::string m_sessionNonce;
  FramedLink m_framed;

  std::mutex m_lock;
  // Each wakes only its own waiters: a frame read wakes no thread it means nothing to.
  std::condition_variable m_answered;  // the login's or a send's answer, the end: for the threads that send
  std::condition_variable m_turn;      // a slot returned, an aside read ended, a transfer stopped, the end
  // A slot started, a file sent awaits its receiver, the session leaves, the end: for the stand-in.
  std::condition_variable m_slotStarted;
  std::optional<KivNetResult> m_login;
  std::atomic<LoginStep> m_loginStep{LoginStep::Hello};  // written by the reader thread
  // The challenge answered, for the Welcome's proof of the server; taken by the reader thread only.
  std::string m_nonce;
  std::string m_salt;
  std::uint32_t m_iterations = 0;
  std::string m_serverKey;
  std::map<std::uint32_t, std::optional<KivNetResult>> m_answers;  // sends awaiting the server's answer
  std::map<std::uint32_t, Pending> m_pending;
  std::map<std::uint32_t, Outgoing> m_outgoing;
  std::map<std::uint32_t, Incoming> m_incoming;
  std::deque<Frame> m_deliveries;
  std::size_t m_heldBytes = 0;  // of the deliveries read and not yet taken
  bool m_up = false;        // logged in and reported up
  bool m_ended = false;     // the link to the server ended unasked
  bool m_stopping = false;  // the session disconnects
  bool m_closeWhenDelivered = false;  // it did so from a slot: the stand-in closes the link
  bool m_inSlot = false;        // the reader thread is taking a delivery
  Clock::time_point m_slotStart;    // when the last slot started
  Clock::time_point m_unreadSince;  // in a slot: since when nobody has read the link
  bool m_reading = false;       // a thread reads the link aside
  bool m_standInIdle = false;   // the stand-in sleeps with no time set: a slot that starts wakes it
  std::thread m_standIn;
  // Counts what m_answered announces, for the threads that watch before they sleep.
  std::atomic<unsigned> m_announced{0};
};

}  // namespace kivnet
