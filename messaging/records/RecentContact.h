// One entry of the recent-contacts list: the people the user last exchanged messages with, most recent first.
// The main panel holds the array and keeps it in the per-user settings file "QUList.Qik", whose record the
// messaging library defines (face, user id, name as last known — it may carry a server part, removed for
// display — and the time of the last exchange, "%Y-%m-%d %H:%M:%S").
#pragma once

#include "ticklon/ZylQQRecords.h"

using RECENT_CONTACT = QQ_REC_USER;
