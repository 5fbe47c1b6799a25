// Packed dates and times in the dialogs' pickers: a packed time is that time of the class library's zero date
// (30 December 1899), a packed date that date at 00:00:00.
#pragma once

#include "win/clock.h"

namespace sifterra {

SYSTEMTIME PickerTimeOf(int packedTime);
SYSTEMTIME PickerDateOf(int packedDate);
int PackedTimeOf(const SYSTEMTIME& time);
int PackedDateOf(const SYSTEMTIME& date);

}  // namespace sifterra
