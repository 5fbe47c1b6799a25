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
#include <span>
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
    Slot& slot = LookUp(question);
    if (slot.Used()) return slot.decision;
    const int decision = decide();
    Remember(slot, decision);
    return decision;
  }

 private:
  // A question as whole words: the operation type, the mask and the group count, then each text after its
  // length, the rest of the last word zero.  Every part is delimited, so different questions never give the
  // same key.
  using Key = std::span<const std::uint64_t>;

  // Enough for the questions a busy request thread repeats; past it the cache starts again empty.
  static constexpr std::size_t kMaxDecisions = 16384;
  static constexpr std::size_t kMaxKeyWords = std::size_t{1} << 19;
  static constexpr std::size_t kFirstSlots = 1024;

  // An open-addressed table of decisions whose keys lie one after another in m_keys.
  struct Slot {
    std::uint32_t hashCheck = 0;  // the hash's high half, which the slot's position does not tell
    std::uint32_t keyAt = 0;
    std::uint32_t keyWords = 0;  // 0 for a free slot: no key is empty
    int decision = 0;

    bool Used() const { return keyWords != 0; }
  };

  // The question's slot, or the free slot where it goes; its key and hash are kept for Remember.
  Slot& LookUp(const RightsQuestion& question);
  // Remembers the decision of the question last looked up, in the slot LookUp gave.
  void Remember(Slot& slot, int decision);
  // Writes the question's key into m_key.
  Key KeyOf(const RightsQuestion& question);
  static std::uint64_t HashOf(Key key);
  // Whether the slot holds the key of the hash.
  bool Holds(const Slot& slot, Key key, std::uint64_t hash) const;
  Slot& FreeSlotOf(std::uint64_t hash);
  void Clear();
  void Grow();

  std::uint64_t m_modelStamp = 0;
  std::vector<std::uint64_t> m_key;  // the key of the last question, reused to spare an allocation per look-up
  std::uint64_t m_hash = 0;          // its hash
  std::vector<Slot> m_slots = std::vector<Slot>(kFirstSlots);
  std::size_t m_count = 0;
  std::vector<std::uint64_t> m_keys;
};

}  // namespace keelbrin
