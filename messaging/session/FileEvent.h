// The file event record (FILE_EVENT) and its kinds (kFileEvent*), posted to the main panel as kMsgHeadCmdEvent
// (0x3404): they belong to the network library, which posts most of them.
#pragma once

#include "ticklonnet/KivNetRecords.h"
