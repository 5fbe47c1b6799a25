// The link index "news\ZylQorLink.Idx": one record per stock code with the date, time, class and number of
// the code's latest links (a title file of 24-byte records, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sifterra {

struct tagLinkIndex {
  char CodeType[4];  // market text, NUL-padded
  char Code[8];      // NUL-padded
  std::int32_t Date;  // packed date of the latest link
  std::int32_t Time;  // packed time of that link
  std::int16_t Count;  // links on that date
  std::uint8_t Class;  // link class of the latest link
  std::uint8_t zero;
};
static_assert(sizeof(tagLinkIndex) == 24);
static_assert(offsetof(tagLinkIndex, Code) == 4);
static_assert(offsetof(tagLinkIndex, Date) == 12);
static_assert(offsetof(tagLinkIndex, Time) == 16);
static_assert(offsetof(tagLinkIndex, Count) == 20);
static_assert(offsetof(tagLinkIndex, Class) == 22);

// Takes a new link of the entry's code: a later date starts the count anew, the same date counts it and keeps
// the later time; an earlier date replaces date, time and class only when it is today (a stored date in the
// future) and the class differs.  true when the entry changed.
bool UpdateLinkIndexEntry(tagLinkIndex& entry, std::int32_t date, std::int32_t time, std::uint8_t linkClass,
                          std::int32_t today);

}  // namespace sifterra
