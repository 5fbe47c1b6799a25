// The records the local database manager hands to and takes from its callers.
#pragma once

#include "win/cstring.h"

// One chat message of a per-peer history table.
struct MSG_RECORD {
  int nMine = 0;      // MSG_BMINE: non-zero when the local user wrote it
  int nTime = 0;      // MSG_TIME: seconds since 1970
  CString strText;    // MSG_INFO: HTML; may hold "app:hfile" and "app:lfile" links
  int nId = 0;        // MSG_ID: the counter in the peer's table; 0 for a record not read from the store
};

// One quick-phrase category.
struct QUICK_TYPE {
  int nTypeId = 0;    // QUICK_TYPEID: 0 to 255 when stored
  CString strName;    // QUICK_TYPENAME: up to 255 bytes
};

// One quick phrase.
struct QUICK_INFO {
  int nTypeId = 0;    // QUICK_TYPEID: its category
  int nCount = 0;     // QUICKINFO_COUNT: how often it was used
  int nTime = 0;      // QUICKINFO_TIME: seconds since 1970 of its creation or last update; its key
  CString strText;    // QUICKINFO
};
