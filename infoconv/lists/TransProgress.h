// The progress record converters send to the item list (window message WM_USER + 1, the code as wParam, the
// record's address as lParam), and the codes the lists take.
#pragma once

#include <cstddef>
#include <cstdint>

struct TransProgress {
  int32_t row;      // the item's row in the item list
  int32_t current;  // the record being handled, from 0; -1 when none was
  int32_t total;    // the records of the run; 0 or less counts as 1
  char text[64];    // the report, NUL-terminated
  int32_t date;     // packed date of the newest record handled (kProgressEndAtRecord)
  int32_t time;     // packed time of the same
};
static_assert(sizeof(TransProgress) == 84);
static_assert(offsetof(TransProgress, current) == 4);
static_assert(offsetof(TransProgress, total) == 8);
static_assert(offsetof(TransProgress, text) == 12);
static_assert(offsetof(TransProgress, date) == 76);
static_assert(offsetof(TransProgress, time) == 80);

namespace sifterra {

// Detail list: add the report as the newest line.
inline constexpr int kProgressDetail = 18005;
// Item list: progress of a running conversion.
inline constexpr int kProgressRunning = 18007;
// Item list: end of a run; the item's last run becomes now.
inline constexpr int kProgressEndNow = 18008;
// Item list: end of a run; the item's last run becomes the record's date and time.
inline constexpr int kProgressEndAtRecord = 18009;

}  // namespace sifterra
