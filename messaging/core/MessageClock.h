// The time messages and records are stamped with.
#pragma once

#include "win/clock.h"

namespace murmelo {

// Seconds since 1970 by the platform clock.
inline int Now() { return static_cast<int>(win::CurrentClock().TimeOfDay()); }

}  // namespace murmelo
