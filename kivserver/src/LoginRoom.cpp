/*
 * Holds connected sockets until a handler ends them or hands them over, under one cap for the room
 * and one per source address. Add lists a guest, may evict another to fit it, and wakes the room's
 * thread through an eventfd. That thread polls the sockets, reads frames without blocking and
 * passes whole ones to the handler. m_lock guards the arrivals, the lists and the eviction flag,
 * while m_guests belongs to the room's thread, and to Close once that thread is joined. Evict
 * merely marks a guest and shuts its socket down; the closing comes later, in Leave.
 */
#include "LoginRoom.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <span>
#include <system_error>
#include <utility>

namespace kivserver {
namespace {

// The most reads of 4 KiB a guest's unread bytes are read away with before its socket is closed.
constexpr int kDrainReads = 16;

// The peer's address without its port; empty when the socket can't tell.
std::string SourceOf(SOCKET socket) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  const void* address = peer.ss_family == AF_INET6
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr);
  return ::inet_ntop(peer.ss_family, address, text, sizeof text) != nullptr ? text : "";
}

}  // namespace

LoginRoom::LoginRoom(std::size_t maxGuests, std::size_t maxPerSource, std::chrono::milliseconds claimGrace,
                     Handler handler, ClaimOf claimOf)
    : m_maxGuests(maxGuests),
      m_maxPerSource(maxPerSource),
      m_claimGrace(claimGrace),
      m_handler(std::move(handler)),
      m_claimOf(std::move(claimOf)) {}

LoginRoom::~LoginRoom() { Close(); }

bool LoginRoom::Open(std::string& whyNot) {
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wake < 0) {
    whyNot = std::string("the login room cannot open: ") + std::strerror(errno);
    return false;
  }
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error& error) {
    whyNot = std::string("the login room's thread cannot start: ") + error.what();
    ::close(m_wake);
    // Back to -1, so that a later Close does not close the descriptor a second time.
    m_wake = -1;
    return false;
  }
  return true;
}

void LoginRoom::Close() {
  if (m_thread.joinable()) {
    {
      std::lock_guard guard(m_lock);
      // Set before the write below, so the thread finds it true once the eventfd wakes it.
      m_closing = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
  }
  // Guests added after the thread's last pass are still in m_arrivals and need closing too.
  TakeArrivals();
  for (const std::unique_ptr<Guest>& guest : m_guests) Leave(*guest, true);
  m_guests.clear();
  if (m_wake >= 0) ::close(m_wake);
  m_wake = -1;
}

bool LoginRoom::Add(SOCKET socket, net::FrontDoor::Ticket ticket) {
  auto guest = std::make_unique<Guest>();
  guest->socket = socket;
  guest->ticket = std::move(ticket);
  // Guests whose address can't be told share one group, and so one per-source cap.
  guest->strSource = SourceOf(socket);
  {
    std::lock_guard guard(m_lock);
    if (m_closing || m_maxGuests == 0 || m_maxPerSource == 0) {
      guest->socket = INVALID_SOCKET;  // the caller's again
      return false;
    }
    // Room is made before the newcomer is listed, so it can't be chosen for eviction itself.
    MakeRoom(guest->strSource);
    Enlist(*guest);
    guest->bListed = true;
    m_arrivals.push_back(std::move(guest));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
  return true;
}

// Runs twice for an evicted guest, from Evict and again from Leave. The flag lets Delist run once,
// since inRoom and inGroup no longer point into a list afterwards.
void LoginRoom::Unlist(Guest& guest) {
  guest.ticket.Release();
  if (std::exchange(guest.bListed, false)) Delist(guest);
}

// A guest is in two lists at a time: m_claimed and its account's group if strClaim is set,
// otherwise m_crowd and its source's group. Adding at the end keeps the longest listed in front,
// which the choice of whom to evict relies on.
void LoginRoom::Enlist(Guest& guest) {
  const bool claim = !guest.strClaim.empty();
  std::list<Guest*>& room = claim ? m_claimed : m_crowd;
  std::list<Guest*>& group = claim ? m_claims[guest.strClaim] : m_bySource[guest.strSource];
  guest.inRoom = room.insert(room.end(), &guest);
  guest.inGroup = group.insert(group.end(), &guest);
}

// Finds the lists by strClaim, so that must still be what it was when Enlist ran.
void LoginRoom::Delist(Guest& guest) {
  const bool claim = !guest.strClaim.empty();
  (claim ? m_claimed : m_crowd).erase(guest.inRoom);
  std::map<std::string, std::list<Guest*>>& groups = claim ? m_claims : m_bySource;
  const auto group = groups.find(claim ? guest.strClaim : guest.strSource);
  group->second.erase(guest.inGroup);
  if (group->second.empty()) groups.erase(group);
}

// Needs m_lock held. Claimed guests don't count towards the source's cap but do count towards the
// room's: with m_maxGuests 3, two in the crowd and one claimed leave no place.
void LoginRoom::MakeRoom(const std::string& source) {
  // Each list is looked up again after claims were filed, which may have left it short of its cap, or empty.
  if (const auto ofSource = m_bySource.find(source);
      ofSource != m_bySource.end() && ofSource->second.size() >= m_maxPerSource) {
    Guest* const next = NextToEnd(ofSource->second);
    const auto still = m_bySource.find(source);
    if (next != nullptr && still != m_bySource.end() && still->second.size() >= m_maxPerSource) Evict(*next);
  }
  if (m_crowd.size() + m_claimed.size() < m_maxGuests) return;
  Guest* const next = NextToEnd(m_crowd);
  // Filing a claim moves a guest between lists without changing the sum, but it may evict an older
  // claim of the same account, and then nobody else has to go.
  if (m_crowd.size() + m_claimed.size() < m_maxGuests) return;
  // With no candidate from the crowd, m_claimed can't be empty: Add has refused a cap of 0, so the
  // full room holds at least one guest.
  Evict(next != nullptr ? *next : *m_claimed.front());
}

// Picks whom to evict among the first kLookAhead guests, filing the claims it meets. The first
// that spoke without naming an account goes first, then the first silent one, then one whose claim
// must wait. Null means that everyone looked at was filed, or that the list was empty.
Guest* LoginRoom::NextToEnd(const std::list<Guest*>& crowd) {
  std::vector<std::pair<Guest*, std::string>> claiming;
  Guest* silent = nullptr;
  Guest* spoke = nullptr;
  std::size_t looked = 0;
  for (auto next = crowd.begin(); next != crowd.end() && spoke == nullptr && looked < kLookAhead; ++next, ++looked) {
    Guest* const guest = *next;
    Standing standing = Judge(*guest);
    if (!standing.strClaim.empty()) {
      claiming.emplace_back(guest, std::move(standing.strClaim));
    } else if (standing.bSpoke) {
      spoke = guest;
    } else if (silent == nullptr) {
      silent = guest;
    }
  }
  // Filed once the walk is over, since filing changes the list walked.  One whose claim must wait may be a
  // user's link working out its proof: it goes last.
  Guest* waits = nullptr;
  // Filing the last guest of a source erases that source's list, so crowd must not be used from
  // here on.
  for (const auto& [guest, account] : claiming) {
    if (!FileClaim(*guest, account) && waits == nullptr) waits = guest;
  }
  if (spoke != nullptr) return spoke;
  return silent != nullptr ? silent : waits;
}

// Peeks, so the bytes stay queued for ReadOn. Once reading has begun the queue may start in the
// middle of a frame, and the name kept by ReadFirst is used instead.
LoginRoom::Standing LoginRoom::Judge(const Guest& guest) const {
  if (guest.bBegun) return {.bSpoke = true, .strClaim = guest.strNamed};
  std::array<std::uint8_t, kivnet::kFrameHeaderSize + kMaxUnprovedPayload> waiting;
  const ssize_t got = ::recv(guest.socket, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
  if (got <= 0) return {};
  kivnet::FrameHeader header;
  kivnet::Frame frame;
  // The length is checked before the payload is sliced out, which keeps the slice inside the bytes
  // received. Part of a frame counts as having spoken, but names no account.
  const bool whole =
      got >= static_cast<ssize_t>(kivnet::kFrameHeaderSize) &&
      kivnet::DecodeFrameHeader(std::span(waiting).first<kivnet::kFrameHeaderSize>(), header) ==
          kivnet::FrameError::None &&
      header.nLength <= kMaxUnprovedPayload && header.nSequence == 1 &&
      static_cast<std::size_t>(got) >= kivnet::kFrameHeaderSize + header.nLength &&
      kivnet::DecodeFrame(header, std::span(waiting).subspan(kivnet::kFrameHeaderSize, header.nLength), frame) ==
          kivnet::FrameError::None;
  return {.bSpoke = true, .strClaim = whole ? m_claimOf(frame) : std::string()};
}

// Moves a guest from the crowd to the claimed. If the account already has kClaimsPerAccount
// claims, its oldest gives way once it has had m_claimGrace; until then the new claim is refused
// and the guest stays in the crowd.
bool LoginRoom::FileClaim(Guest& guest, const std::string& account) {
  const auto now = std::chrono::steady_clock::now();
  const auto claims = m_claims.find(account);
  if (claims != m_claims.end() && claims->second.size() >= kClaimsPerAccount) {
    Guest& oldest = *claims->second.front();
    if (now - oldest.claimedAt < m_claimGrace) return false;
    Evict(oldest);
  }
  // Must come before strClaim changes, or Delist would look in the wrong lists.
  Delist(guest);
  guest.strClaim = account;
  guest.claimedAt = now;
  Enlist(guest);
  return true;
}

void LoginRoom::Evict(Guest& guest) {
  Unlist(guest);
  guest.bEvicted = true;
  // The socket stays open until the room's thread closes it, so no descriptor handed out again is touched.
  ::shutdown(guest.socket, SHUT_RDWR);
}

// Takes the lock Evict runs under, so one of the two wins: a guest is either evicted or unlisted
// here, after which no eviction can pick it.
bool LoginRoom::HandOver(Guest& guest) {
  std::lock_guard guard(m_lock);
  if (guest.bEvicted) return false;
  Unlist(guest);
  return true;
}

// Never waits for the peer: a full send buffer or a partial send counts as failure. After a
// partial send the peer holds a broken frame, so the link can't carry another.
bool LoginRoom::Write(Guest& guest, const kivnet::FrameWriter& frame) {
  const std::optional<std::string> bytes = frame.Finish(guest.nFramesWritten + 1);
  if (!bytes) return false;
  const ssize_t sent = ::send(guest.socket, bytes->data(), bytes->size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent != static_cast<ssize_t>(bytes->size())) return false;
  ++guest.nFramesWritten;
  return true;
}

// Collects the evicted under the lock but lets them go after releasing it, because Leave takes the
// lock itself.
void LoginRoom::TakeArrivals() {
  std::vector<std::unique_ptr<Guest>> evicted;
  {
    std::lock_guard guard(m_lock);
    for (std::unique_ptr<Guest>& guest : m_arrivals) m_guests.push_back(std::move(guest));
    m_arrivals.clear();
    const auto gone = std::stable_partition(m_guests.begin(), m_guests.end(),
                                            [](const std::unique_ptr<Guest>& guest) { return !guest->bEvicted; });
    std::move(gone, m_guests.end(), std::back_inserter(evicted));
    m_guests.erase(gone, m_guests.end());
  }
  for (const std::unique_ptr<Guest>& guest : evicted) Leave(*guest, true);
}

void LoginRoom::Run() {
  std::vector<pollfd> watched;
  for (;;) {
    TakeArrivals();
    watched.assign(1, pollfd{m_wake, POLLIN, 0});
    // Guest number at is watched at at + 1, behind the eventfd. Add puts newcomers in m_arrivals,
    // so m_guests keeps matching this list until the pass is over.
    for (const std::unique_ptr<Guest>& guest : m_guests) watched.push_back({guest->socket, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;  // EINTR, or memory short for a moment
    if (watched[0].revents != 0) {
      std::uint64_t wakes = 0;
      // Reading sets the counter back to 0; otherwise poll would return at once every time. Three
      // Adds before this read are cleared by it together, and TakeArrivals then takes all three.
      [[maybe_unused]] const ssize_t taken = ::read(m_wake, &wakes, sizeof wakes);
      std::lock_guard guard(m_lock);
      if (m_closing) return;
    }
    std::size_t kept = 0;
    for (std::size_t at = 0; at < m_guests.size(); ++at) {
      // Any event counts, not just POLLIN, since poll also reports hang-ups and errors unasked;
      // the recv then finds out which it was.
      const Next next = watched[at + 1].revents != 0 ? Serve(*m_guests[at]) : Next::Stay;
      if (next == Next::Stay) {
        // Closes the gaps in order: if the second of three guests leaves, the third moves into its
        // slot, kept ends at 2 and the resize drops the rest.
        m_guests[kept++] = std::move(m_guests[at]);
      } else {
        Leave(*m_guests[at], next == Next::End);
      }
    }
    m_guests.resize(kept);
  }
}

LoginRoom::Next LoginRoom::Serve(Guest& guest) {
  for (;;) {
    kivnet::Frame frame;
    const Read read = guest.nFramesRead == 0 ? ReadFirst(guest, frame) : ReadOn(guest, frame);
    if (read == Read::More) return Next::Stay;
    if (read == Read::Bad) return Next::End;
    const Next next = m_handler(guest, frame);
    if (next != Next::Stay) return next;
  }
}

// Reads under the lock until the first frame is whole, so that Judge on an adding thread can't
// peek while bytes are being taken.
LoginRoom::Read LoginRoom::ReadFirst(Guest& guest, kivnet::Frame& frame) {
  std::lock_guard guard(m_lock);
  const Read read = ReadOn(guest, frame);
  // A whole frame sets nGot back to 0, so the count alone would miss it.
  if (read == Read::Frame || guest.nGot > 0) guest.bBegun = true;
  // An evicted guest is off the lists and must not be filed back onto them.
  if (read == Read::Frame && guest.bListed && guest.strClaim.empty()) {
    guest.strNamed = m_claimOf(frame);
    // If the claim has to wait, strNamed remains, and a later Judge offers it for filing again.
    if (!guest.strNamed.empty()) FileClaim(guest, guest.strNamed);
  }
  return read;
}

// Resumes wherever the last call stopped. nGot counts header and payload together, so a guest 3
// bytes past the header goes on at payload index 3.
LoginRoom::Read LoginRoom::ReadOn(Guest& guest, kivnet::Frame& frame) {
  for (;;) {
    const bool inHead = guest.nGot < guest.head.size();
    const std::span<std::uint8_t> into =
        inHead ? std::span(guest.head).subspan(guest.nGot)
               : std::span(guest.payload).subspan(guest.nGot - guest.head.size());
    if (into.empty()) break;
    const ssize_t read = ::recv(guest.socket, into.data(), into.size(), MSG_DONTWAIT);
    if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Read::More;
    if (read <= 0) return Read::Bad;
    guest.nGot += static_cast<std::size_t>(read);
    // A short read means nothing more is waiting now; poll reports the socket again when more
    // comes.
    if (static_cast<std::size_t>(read) < into.size()) return Read::More;
    if (inHead && !BeginFrame(guest)) return Read::Bad;
    if (!inHead || guest.payload.empty()) break;
  }
  kivnet::FrameHeader header;
  // Decoded again because the header may have arrived in an earlier call, and its decoded form
  // isn't kept.
  if (kivnet::DecodeFrameHeader(guest.head, header) != kivnet::FrameError::None ||
      kivnet::DecodeFrame(header, guest.payload, frame) != kivnet::FrameError::None) {
    return Read::Bad;
  }
  ++guest.nFramesRead;
  guest.nGot = 0;
  guest.payload.clear();
  return Read::Frame;
}

// Checks length and sequence before any payload memory is taken. After two frames read, the next
// must carry sequence 3.
bool LoginRoom::BeginFrame(Guest& guest) {
  kivnet::FrameHeader header;
  if (kivnet::DecodeFrameHeader(guest.head, header) != kivnet::FrameError::None) return false;
  if (header.nLength > kMaxUnprovedPayload || header.nSequence != guest.nFramesRead + 1) return false;
  guest.payload.resize(header.nLength);
  return true;
}

void LoginRoom::Leave(Guest& guest, bool bEnded) {
  {
    std::lock_guard guard(m_lock);
    Unlist(guest);  // before the socket closes, so the door never shuts a number handed out again
  }
  if (!bEnded) return;  // handed over: the socket is the server's
  // What the peer wrote and was not read would have the close reset the link, and the peer might lose the
  // answer written before: it is read away first, as far as it has come.
  char unread[4096];
  // The cap on reads keeps a peer that goes on sending from holding up the room's thread.
  for (int reads = 0; reads < kDrainReads && ::recv(guest.socket, unread, sizeof unread, MSG_DONTWAIT) > 0; ++reads) {
  }
  ::shutdown(guest.socket, SHUT_RDWR);
  ::close(guest.socket);
}

}  // namespace kivserver
