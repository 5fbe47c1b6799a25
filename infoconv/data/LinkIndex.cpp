/*
 * Folds one new link of a stock code into that code's index entry.
 */
#include "data/LinkIndex.h"

#include <algorithm>

namespace sifterra {

bool UpdateLinkIndexEntry(tagLinkIndex& entry, std::int32_t date, std::int32_t time, std::uint8_t linkClass,
                          std::int32_t today) {
  if (date > entry.Date) {
    entry.Date = date;
    entry.Time = time;
    entry.Count = 1;
    entry.Class = linkClass;
    return true;
  }
  if (date == entry.Date) {
    // Links may arrive out of order: with 101500 stored, one of 93000 leaves the time but still
    // sets the class and counts.
    entry.Time = std::max(entry.Time, time);
    entry.Class = linkClass;
    ++entry.Count;
    return true;
  }
  if (date != today || linkClass == entry.Class) return false;
  entry.Date = date;
  entry.Time = time;
  entry.Class = linkClass;
  return true;
}

}  // namespace sifterra
