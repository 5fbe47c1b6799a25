// The order of the workroom's requests towards the changes that may take a right from someone (CQorServer says
// which).  A request checks the rights it needs on the rights model and then writes; such a change checks,
// writes and reloads the model.  A change runs alone: it waits for the requests already running, and requests
// that arrive while it runs wait for it (as do those that arrive while it waits, unless another change ends
// first, see below).  So no request allowed by a right writes after the revocation of that right has been
// answered, and two changes never decide on the model before each other's reload.  Other requests run side by
// side.
//
// A user has at most one change claimed (ChangeClaim: from before its checks until it ends); another of his is
// refused at once, so no user keeps a change always waiting, which would hold back every other user's requests.
// Whether a change is worth its wait is the server's to decide before it asks for the turn (CQorServer::Serve).
// The requests waiting when a change ends go before the next change: however many users' changes follow one
// another, a request waits for one change at most (the one running or draining the requests before it).
//
// A turn is waited for up to a bound on the platform clock: a request stuck in the database holds its turn until
// the database gives it up, and a change waiting behind it, and the requests behind that change, give up at
// their bound instead of stalling the server with it.
//
// A request holds one turn at a time and never waits for a turn while holding another (a change checked in a
// turn beside the others lets it go before it waits for its own): a request that waited for its own turn inside
// another's would wait for ever behind a change waiting for the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "keelbrin/ClockWaiters.h"
#include "win/types.h"

namespace qorserver {

class RequestOrder {
 public:
  enum class Kind { kRequest, kRightsChange };

  // A request's or a change's turn, held for the scope once taken: waited for up to `milliseconds` on the
  // platform clock (INFINITE: no limit).
  class Turn {
   public:
    Turn(RequestOrder& order, Kind kind, DWORD milliseconds);
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn();

    // False when the bound passed first: the request must not run.
    bool Taken() const { return m_taken; }

   private:
    RequestOrder& m_order;
    Kind m_kind;
    bool m_taken = false;
  };

  // A user's claim on his one change at a time, held for the scope once taken.
  class ChangeClaim {
   public:
    ChangeClaim(RequestOrder& order, std::string user);
    ChangeClaim(const ChangeClaim&) = delete;
    ChangeClaim& operator=(const ChangeClaim&) = delete;
    ~ChangeClaim();

    // False when the user's change was claimed already: this one must not run.
    bool Held() const { return m_held; }

   private:
    RequestOrder& m_order;
    std::string m_user;
    bool m_held = false;
  };

  // The changes, and the other requests, waiting for their turn (tests wait for them).
  std::size_t ChangesWaiting() const;
  std::size_t RequestsWaiting() const;

 private:
  mutable std::mutex m_mutex;
  keelbrin::CClockWaiters m_turns;
  std::size_t m_requests = 0;        // requests running
  bool m_changing = false;           // a change running
  std::size_t m_changesWaiting = 0;  // changes waiting for their turn
  std::size_t m_requestsWaiting = 0;  // other requests waiting for theirs
  std::uint64_t m_arrivals = 0;       // the requests that have asked for a turn
  std::uint64_t m_admittedBefore = 0;  // those that arrived before go ahead of the waiting changes
  std::size_t m_admittedWaiting = 0;  // of those, the ones still waiting: no change starts before them
  std::set<std::string, std::less<>> m_claimedChanges;  // the users whose change is claimed
};

}  // namespace qorserver
