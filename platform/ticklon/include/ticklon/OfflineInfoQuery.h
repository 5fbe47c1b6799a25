// The query for offline information that the relay passes to the offline-information service (relay command
// 514, service type 4): a record of offline_query::kSize bytes after the packet header, every byte 0 but the
// fields a query sets.  The relay answers the reply window with the command the record names; the answer's
// text is the service's "NewDataSet" XML.
//
//   offset  size  field
//   0       1     OrderAsc: 1 oldest first
//   1       1     IsAll: 1 read records too
//   4       4     InfoID
//   8       4     reply command
//   12      16    UserID (the sender)
//   28      16    InfoType
//   44      16    ReciverID
//   60      16    Level
//   76      256   Title
//   332     16    Status
//   348     32    InputStartTime
//   380     32    InputEndTime
//   412     16    CheckUserID
//   428     16    CheckStatus
//
// Integers are 32-bit little-endian; texts are GBK, cut to the field less one byte at a character boundary
// and NUL-terminated.
#pragma once

#include <cstddef>
#include <span>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/cstring.h"
#include "win/types.h"

namespace offline_query {
constexpr std::size_t kOrderAscOffset = 0;
constexpr std::size_t kIsAllOffset = 1;
constexpr std::size_t kInfoIdOffset = 4;
constexpr std::size_t kReplyCommandOffset = 8;
constexpr std::size_t kUserIdOffset = 12, kUserIdWidth = 16;
constexpr std::size_t kInfoTypeOffset = 28, kInfoTypeWidth = 16;
constexpr std::size_t kReceiverIdOffset = 44, kReceiverIdWidth = 16;
constexpr std::size_t kLevelOffset = 60, kLevelWidth = 16;
constexpr std::size_t kTitleOffset = 76, kTitleWidth = 256;
constexpr std::size_t kStatusOffset = 332, kStatusWidth = 16;
constexpr std::size_t kInputStartTimeOffset = 348, kInputStartTimeWidth = 32;
constexpr std::size_t kInputEndTimeOffset = 380, kInputEndTimeWidth = 32;
constexpr std::size_t kCheckUserIdOffset = 412, kCheckUserIdWidth = 16;
constexpr std::size_t kCheckStatusOffset = 428, kCheckStatusWidth = 16;
constexpr std::size_t kSize = 444;
}  // namespace offline_query

struct OfflineInfoQuery {
  bool bOrderAsc = true;
  bool bAll = false;
  int nInfoId = 0;
  int nReplyCommand = 0;  // the relay's answer comes as this command
  CString strUserId;      // only this sender's records; empty for every sender
  CString strInfoType;
  CString strReceiverId;
  CString strLevel;
  CString strTitle;
  CString strStatus;  // only records in this state; empty for any
  CString strInputStartTime;
  CString strInputEndTime;
  CString strCheckUserId;
  CString strCheckStatus;
};

// Writes the query into record, which holds at least offline_query::kSize bytes (zeroed by the caller).
void WriteOfflineInfoQuery(std::span<BYTE> record, const OfflineInfoQuery& query);

// Hands the query to the relay as command 514 (not urgent) for the offline-information service at
// serviceUrl, answered to replyWindow.
RelaySendResult SendOfflineInfoQuery(const OfflineInfoQuery& query, HWND replyWindow, LPCSTR serviceUrl);
