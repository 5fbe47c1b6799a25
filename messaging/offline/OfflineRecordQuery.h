// The query for offline records that the relay passes to the offline-information service: relay command
// 514 with the record of ticklon/OfflineInfoQuery.h, of type "离线记录".  The relay answers the reply
// window with the command the query names.
#pragma once

#include "ticklon/OfflineInfoQuery.h"
#include "win/cstring.h"
#include "win/types.h"

namespace murmelo {

struct OfflineRecordQuery {
  bool bAll = false;      // IsAll: read records too
  int nReplyCommand = 0;  // the relay's answer comes as this command
  CString strSenderId;    // UserID: only the records of this sender; empty for every sender
  CString strReceiverId;  // ReciverID
  CString strStatus;      // Status: only records in this state; empty for any
};

// The state of the records not read yet.
inline constexpr char kUnreadStatus[] = "未读";

// Hands the query to the relay (command 514, not urgent) for the resource object's offline-information
// service, answered to replyWindow.  Oldest records first; texts are cut to 15 bytes at a character boundary.
void SendOfflineRecordQuery(const OfflineRecordQuery& query, HWND replyWindow);

}  // namespace murmelo
