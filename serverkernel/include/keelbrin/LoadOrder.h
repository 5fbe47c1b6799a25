// The order of one part's loads from the database.  A load takes a ticket before it reads and swaps its
// content in (under the part's write lock) only when no load of a later ticket has been swapped in, so a read
// taken before a change committed never replaces the one that change's own reload took after it.
#pragma once

#include <atomic>
#include <cstdint>

namespace keelbrin {

class CLoadOrder {
 public:
  std::uint64_t Ticket() { return ++m_taken; }
  // The caller holds the part's write lock; true (and the ticket counts as swapped in) when it may swap.
  bool MaySwap(std::uint64_t ticket) {
    if (ticket < m_swapped) return false;
    m_swapped = ticket;
    return true;
  }

 private:
  std::atomic<std::uint64_t> m_taken{0};
  std::uint64_t m_swapped = 0;
};

}  // namespace keelbrin
