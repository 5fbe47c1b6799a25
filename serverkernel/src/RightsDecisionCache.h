// The rights decisions one thread has already worked out on one state of a rights model.
//
// Threading: each thread has its own caches (ForThread), one per kind of right, so a look-up takes no lock
// and writes nothing another thread reads.  A cache belongs to one state of the parts its kind of right is
// decided on, named by a stamp: every load that swaps in one of those parts gives them a new stamp, and a
// thread asking with another stamp than its cache's finds the cache emptied first, so a decision of an older
// model is never served once the swap is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keelbrin {

// Stamps of model states, unique across every rights model of the process (never 0).
std::uint64_t NewModelStamp();

enum class RightKind { Information, Operation };

// Everything a check's decision depends on besides the model and the kind of right.
struct RightsQuestion {
  char opType;  // operations only
  std::uint32_t mask;
  std::string_view userID;
  std::string_view code;  // the category, or the operation's target (empty: any)
  const std::vector<std::string>& groupIDs;
};

class RightsDecisionCache {
 public:
  // The calling thread's cache of the kind, emptied when it holds the decisions of another model state.
  static RightsDecisionCache& ForThread(RightKind kind, std::uint64_t modelStamp);

  // The remembered decision of the question, or decide()'s, which is then remembered.
  template <typename Decide>
  int Decision(const RightsQuestion& question, Decide decide) {
    const std::string_view key = KeyOf(question);
    const std::size_t hash = HashOf(key);
    Slot& slot = SlotOf(key, hash);
    if (slot.used) return slot.decision;
    const int decision = decide();
    Remember(slot, key, hash, decision);
    return decision;
  }

 private:
  // Enough for the questions a busy request thread repeats; past it the cache starts again empty.
  static constexpr std::size_t kMaxDecisions = 16384;
  static constexpr std::size_t kMaxKeyBytes = std::size_t{1} << 22;
  static constexpr std::size_t kFirstSlots = 1024;

  // An open-addressed table of decisions whose keys lie one after another in m_keys.
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t keyAt = 0;
    std::uint32_t keyLength = 0;
    int decision = 0;
    bool used = false;
  };

  // The question as one text of whole 64-bit words: every part length-prefixed, so different questions never
  // give the same key.
  std::string_view KeyOf(const RightsQuestion& question);
  static std::size_t HashOf(std::string_view key);
  // The key's slot, or the free slot where it goes.
  Slot& SlotOf(std::string_view key, std::size_t hash);
  void Remember(Slot& slot, std::string_view key, std::size_t hash, int decision);
  void Clear();
  void Grow();

  std::uint64_t m_modelStamp = 0;
  std::string m_key;  // the key of the last question, reused to spare an allocation per look-up
  std::vector<Slot> m_slots = std::vector<Slot>(kFirstSlots);
  std::size_t m_count = 0;
  std::string m_keys;
};

}  // namespace keelbrin
