// One entry of the recent-contacts list: the people the user last exchanged messages with, most recent first.
// The main panel holds the array and keeps it in the per-user settings file "QUList.Qik".
#pragma once

#include "win/cstring.h"

struct RECENT_CONTACT {
  int nFace = 0;       // face number of the contact (0-84; 85 = custom picture)
  CString strUserID;
  CString strName;     // as last known; may carry a server part, removed for display
  CString strTime;     // time of the last exchange, "%Y-%m-%d %H:%M:%S"
};
