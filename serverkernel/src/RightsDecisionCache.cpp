#include "RightsDecisionCache.h"

#include <atomic>
#include <cstring>

namespace keelbrin {

namespace {

// A count or length below kLongLength takes one byte; a longer one the marker and four bytes.
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::size_t kHalf = sizeof(std::uint32_t);

std::size_t LengthBytes(std::size_t length) { return length < kLongLength ? 1 : 1 + kHalf; }

// memcpy for the short texts of a key, without a call for the lengths ids have: two overlapping loads read
// exactly the source's bytes.
void CopyBytes(char* to, const char* from, std::size_t size) {
  if (size > 2 * kWord) {
    std::memcpy(to, from, size);
  } else if (size >= kWord) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, kWord);
    std::memcpy(&tail, from + size - kWord, kWord);
    std::memcpy(to, &head, kWord);
    std::memcpy(to + size - kWord, &tail, kWord);
  } else if (size >= kHalf) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, kHalf);
    std::memcpy(&tail, from + size - kHalf, kHalf);
    std::memcpy(to, &head, kHalf);
    std::memcpy(to + size - kHalf, &tail, kHalf);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

char* PutLength(char* at, std::size_t length) {
  if (length < kLongLength) {
    *at = static_cast<char>(length);
    return at + 1;
  }
  const auto longLength = static_cast<std::uint32_t>(length);
  *at = static_cast<char>(kLongLength);
  std::memcpy(at + 1, &longLength, sizeof longLength);
  return at + 1 + sizeof longLength;
}

char* PutPart(char* at, std::string_view part) {
  at = PutLength(at, part.size());
  CopyBytes(at, part.data(), part.size());
  return at + part.size();
}

// The two halves of the 128-bit product folded together: every bit of both factors reaches the low bits.
std::uint64_t MultiplyFolded(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t kOddA = 0xA0761D6478BD642FULL;
constexpr std::uint64_t kOddB = 0xE7037ED1A0B428DBULL;
constexpr std::uint64_t kOddC = 0x8EBC6AF09C88C6E3ULL;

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

RightsDecisionCache::Slot& RightsDecisionCache::LookUp(const RightsQuestion& question) {
  const Key key = KeyOf(question);
  m_hash = HashOf(key);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t n = m_hash & mask;; n = (n + 1) & mask) {
    Slot& slot = m_slots[n];
    if (!slot.Used() || Holds(slot, key, m_hash)) return slot;
  }
}

// The group count leads, so the texts and the zeros that fill the last word are never read as groups.
RightsDecisionCache::Key RightsDecisionCache::KeyOf(const RightsQuestion& question) {
  const std::size_t groupCount = question.groupIDs.size();
  std::size_t size = 1 + sizeof question.mask + LengthBytes(groupCount) + LengthBytes(question.userID.size()) +
                     question.userID.size() + LengthBytes(question.code.size()) + question.code.size();
  for (const std::string& group : question.groupIDs) size += LengthBytes(group.size()) + group.size();
  m_key.resize((size + kWord - 1) / kWord);
  m_key.back() = 0;
  char* at = reinterpret_cast<char*>(m_key.data());
  *at++ = question.opType;
  std::memcpy(at, &question.mask, sizeof question.mask);
  at = PutLength(at + sizeof question.mask, groupCount);
  at = PutPart(at, question.userID);
  at = PutPart(at, question.code);
  for (const std::string& group : question.groupIDs) at = PutPart(at, group);
  return m_key;
}

// Two words at a time, each pair folded into the running hash by one multiplication.
std::uint64_t RightsDecisionCache::HashOf(Key key) {
  std::uint64_t hash = key.size();
  std::size_t at = 0;
  for (; at + 1 < key.size(); at += 2) hash = MultiplyFolded(key[at] ^ kOddA, key[at + 1] ^ hash ^ kOddB);
  if (at < key.size()) hash = MultiplyFolded(key[at] ^ kOddA, hash ^ kOddB);
  return MultiplyFolded(hash ^ kOddC, kOddA);
}

bool RightsDecisionCache::Holds(const Slot& slot, Key key, std::uint64_t hash) const {
  if (slot.hashCheck != static_cast<std::uint32_t>(hash >> 32) || slot.keyWords != key.size()) return false;
  const std::uint64_t* stored = m_keys.data() + slot.keyAt;
  for (std::size_t n = 0; n < key.size(); ++n) {
    if (stored[n] != key[n]) return false;
  }
  return true;
}

void RightsDecisionCache::Remember(Slot& slot, int decision) {
  if (m_key.size() > kMaxKeyWords) return;
  Slot* free = &slot;
  if (m_count >= kMaxDecisions || m_keys.size() + m_key.size() > kMaxKeyWords) {
    Clear();
    free = &FreeSlotOf(m_hash);
  } else if (2 * (m_count + 1) > m_slots.size()) {
    Grow();
    free = &FreeSlotOf(m_hash);
  }
  *free = {static_cast<std::uint32_t>(m_hash >> 32), static_cast<std::uint32_t>(m_keys.size()),
           static_cast<std::uint32_t>(m_key.size()), decision};
  m_keys.insert(m_keys.end(), m_key.begin(), m_key.end());
  ++m_count;
}

RightsDecisionCache::Slot& RightsDecisionCache::FreeSlotOf(std::uint64_t hash) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t n = hash & mask;
  while (m_slots[n].Used()) n = (n + 1) & mask;
  return m_slots[n];
}

void RightsDecisionCache::Clear() {
  if (m_count == 0) return;
  m_slots.assign(kFirstSlots, Slot());
  m_keys.clear();
  m_count = 0;
}

// The slots keep the hash's high half only, so each key's hash is worked out again from its stored words.
void RightsDecisionCache::Grow() {
  std::vector<Slot> old(2 * m_slots.size());
  std::swap(old, m_slots);
  for (const Slot& slot : old) {
    if (slot.Used()) FreeSlotOf(HashOf(Key(m_keys.data() + slot.keyAt, slot.keyWords))) = slot;
  }
}

}  // namespace keelbrin
