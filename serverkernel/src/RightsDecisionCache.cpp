#include "RightsDecisionCache.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace keelbrin {

namespace {

constexpr std::size_t kPartPrefix = sizeof(std::uint32_t);

// Writes a part's length and bytes at `at`; returns the position after them.
char* PutPart(char* at, std::string_view part) {
  const auto length = static_cast<std::uint32_t>(part.size());
  std::memcpy(at, &length, kPartPrefix);
  std::memcpy(at + kPartPrefix, part.data(), part.size());
  return at + kPartPrefix + part.size();
}

std::uint64_t Mixed(std::uint64_t value) {
  value = (value ^ value >> 33) * 0xFF51AFD7ED558CCDULL;
  value = (value ^ value >> 33) * 0xC4CEB9FE1A85EC53ULL;
  return value ^ value >> 33;
}

}  // namespace

std::uint64_t NewModelStamp() {
  static std::atomic<std::uint64_t> lastStamp{0};
  return ++lastStamp;
}

RightsDecisionCache& RightsDecisionCache::ForThread(RightKind kind, std::uint64_t modelStamp) {
  thread_local RightsDecisionCache caches[2];
  RightsDecisionCache& cache = caches[kind == RightKind::Information ? 0 : 1];
  if (cache.m_modelStamp != modelStamp) {
    cache.Clear();
    cache.m_modelStamp = modelStamp;
  }
  return cache;
}

// The parts' count leads, so the zeros that fill the key up to whole words of the hash are never read as
// parts.
std::string_view RightsDecisionCache::KeyOf(const RightsQuestion& question) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const auto groupCount = static_cast<std::uint32_t>(question.groupIDs.size());
  std::size_t size = 1 + sizeof question.mask + sizeof groupCount + 2 * kPartPrefix + question.userID.size() +
                     question.code.size();
  for (const std::string& group : question.groupIDs) size += kPartPrefix + group.size();
  m_key.assign((size + kWord - 1) / kWord * kWord, '\0');
  char* at = m_key.data();
  *at++ = question.opType;
  std::memcpy(at, &question.mask, sizeof question.mask);
  at += sizeof question.mask;
  std::memcpy(at, &groupCount, sizeof groupCount);
  at = PutPart(at + sizeof groupCount, question.userID);
  at = PutPart(at, question.code);
  for (const std::string& group : question.groupIDs) at = PutPart(at, group);
  return m_key;
}

// A word at a time (keys are whole words), each folded in with one multiplication and a rotation, and the
// end mixed so that the low bits, which pick the slot, depend on every byte.
std::size_t RightsDecisionCache::HashOf(std::string_view key) {
  std::uint64_t hash = key.size();
  for (std::size_t at = 0; at < key.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + at, sizeof word);
    hash = std::rotl((hash ^ word) * 0x9E3779B97F4A7C15ULL, 29);
  }
  return static_cast<std::size_t>(Mixed(hash));
}

RightsDecisionCache::Slot& RightsDecisionCache::SlotOf(std::string_view key, std::size_t hash) {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t n = hash & mask;; n = (n + 1) & mask) {
    Slot& slot = m_slots[n];
    if (!slot.used || (slot.hash == hash && std::string_view(m_keys).substr(slot.keyAt, slot.keyLength) == key))
      return slot;
  }
}

void RightsDecisionCache::Remember(Slot& slot, std::string_view key, std::size_t hash, int decision) {
  if (key.size() > kMaxKeyBytes) return;
  Slot* free = &slot;
  if (m_count >= kMaxDecisions || m_keys.size() + key.size() > kMaxKeyBytes) {
    Clear();
    free = &SlotOf(key, hash);
  } else if (2 * (m_count + 1) > m_slots.size()) {
    Grow();
    free = &SlotOf(key, hash);
  }
  *free = {hash, static_cast<std::uint32_t>(m_keys.size()), static_cast<std::uint32_t>(key.size()), decision, true};
  m_keys.append(key);
  ++m_count;
}

void RightsDecisionCache::Clear() {
  if (m_count == 0) return;
  m_slots.assign(kFirstSlots, Slot());
  m_keys.clear();
  m_count = 0;
}

void RightsDecisionCache::Grow() {
  std::vector<Slot> old(2 * m_slots.size());
  std::swap(old, m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t n = slot.hash & mask;
    while (m_slots[n].used) n = (n + 1) & mask;
    m_slots[n] = slot;
  }
}

}  // namespace keelbrin
