// Everything of the Windows subset, for code that includes the platform as a whole.
#pragma once

#include "win/clock.h"
#include "win/messages.h"
#include "win/runtime_class.h"
#include "win/sync.h"
#include "win/types.h"
#include "win/window.h"
#include "win/wnd.h"
