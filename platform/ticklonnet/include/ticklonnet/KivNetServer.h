// The setting that puts the sessions of a process on a messaging server over TCP instead of the in-process
// network, and what they prove their users with.
//
// Over the server a session keeps the library's interface and rules (one delivery thread per session, order
// kept per sender, the sender's identity written into every head command — here by the server, from the
// account the session proved).  Sends answer once the server has routed them or refused them; a send is
// delivered when the receiver's session has taken it; what a receiver gave back untaken comes back as
// kFileEventRefused (sent again, it is shown once), what its link held when the link ended as
// kFileEventUnconfirmed (it may have been shown: never sent again), files as kFileEventReceiverGone.  A send to
// a receiver the server holds nothing more for now answers ReceiverBusy.  Files travel through the server,
// chunk by chunk, each chunk sent once the receiver took the one before; a chunk that does not come in time
// ends the transfer as given up by its sender, and the sender hears kFileEventReceiverAborted, as when the
// receiver refuses the file.  When the link to the server ends unasked, the session's link is reported down to
// the network frame's monitor window and every later send answers NotConnected.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace kivnet {

struct ServerSetting {
  std::string strHost = "127.0.0.1";
  WORD nPort = 0;
};

// Sessions that connect from now on go to the messaging server of the setting; nullopt brings back the
// in-process network.  Sessions connected already keep their links.
void UseMessagingServer(std::optional<ServerSetting> setting);
std::optional<ServerSetting> MessagingServer();

// The password a session of the account proves its user with, held in this process's memory only (never
// written or logged); an empty password forgets it.  Once the server proved itself to a session of the account
// (ticklonnet/UserProof.h), the account's sessions refuse a server that asks another salt or fewer iterations
// than that proof's, so a program at the server's address gets no cheaper proof to guess the password from
// while the user stays logged in; setting the password (the user's next login) forgets them.
void SetAccountPassword(std::string_view account, std::string_view password);

// While held, every transfer over a server this process sends waits after each chunk the receiver took, until
// released or stopped (tests see a transfer midway).  Not held at first.
void HoldServerTransfers(bool held);

// The waits and bounds of a session's link to the server; a link takes them when it connects.  Tests shorten or
// lengthen them to see what happens at their end.
struct ServerLinkTimings {
  // How long a receiver waits for a file's next chunk: then the transfer ends as given up by its sender.
  std::chrono::milliseconds chunkWait{30000};
  // How long a sender waits for its receiver's answer to a file offer and for its receipt of each chunk: then the
  // transfer ends as given up by the receiver (or, past the last chunk, as not confirmed).
  std::chrono::milliseconds receiptWait{30000};
  // How long a slot may leave the link unread before a stand-in thread reads it in the slot's place.
  std::chrono::milliseconds standIn{5};
  // The largest file offer a session takes (offers come unasked): a larger one is refused before its session is
  // asked, so no peer has this process hold or write more for one offer.  As large as the messaging module lets
  // a user request.
  std::uint32_t maxOfferBytes = 512 * 1024 * 1024;
  // A file whose bytes come slower than minBytesPerSecond, averaged over each rateWindow on the platform clock,
  // ends as given up by its sender (a trickle would hold its buffer and the receiver's thread for hours).
  std::chrono::milliseconds rateWindow{30000};
  std::uint32_t minBytesPerSecond = 1024;
};
void SetServerLinkTimings(const ServerLinkTimings& timings);

// While a slot runs, a session reads ahead (deliveries) and holds them until it holds this many
// bytes, the frame that passes the mark included; a delivery beyond it is given back at once (its sender hears it
// refused), so the link is read on whatever a slot does.
constexpr std::size_t kMaxReadAheadBytes = 16 * 1024 * 1024;
// The most any session of this process has held read ahead so far.
std::size_t ReadAheadPeak();

}  // namespace kivnet
