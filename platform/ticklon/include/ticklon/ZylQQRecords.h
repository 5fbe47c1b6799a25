// The per-user record files the messaging plug-in keeps through the messaging library: the quick replies
// ("QReply.Qik") and the recent contacts ("QUList.Qik").  Layout and failures: ticklon/QikFile.h.
//
// Paths are Windows paths.  A read fills the vector only when the whole file was read (Ok); on any other
// answer the vector is left empty.  The functions keep no state and may run on any thread; two threads
// writing one file at once end with one of the two files whole.
#pragma once

#include <span>
#include <vector>

#include "ticklon/QikFile.h"
#include "win/cstring.h"

// One quick reply: its number and its (HTML) text.
struct QQ_REPLY_RECORD {
  int nID = 0;
  CString strText;

  bool operator==(const QQ_REPLY_RECORD&) const = default;
};

// One recent contact, most recent first in the file as in the list.
struct QQ_REC_USER {
  int nFace = 0;
  CString strUserID;
  CString strName;
  CString strTime;  // "%Y-%m-%d %H:%M:%S" of the last exchange

  bool operator==(const QQ_REC_USER&) const = default;
};

class CZylQQReplyRecord {
 public:
  static constexpr int kMaxRecords = 1000;
  static constexpr int kMaxTextBytes = 16 * 1024;

  static QikFileResult OpenHistoryRecord(LPCSTR path, std::vector<QQ_REPLY_RECORD>& records);
  static QikFileResult SaveHistoryRecord(LPCSTR path, std::span<const QQ_REPLY_RECORD> records);
};

class CZylQQRecUserList {
 public:
  static constexpr int kMaxRecords = 1000;
  static constexpr int kMaxTextBytes = 1024;  // each of user id, name and time

  static QikFileResult OpenUserListRecord(LPCSTR path, std::vector<QQ_REC_USER>& users);
  static QikFileResult SaveRecUserList(LPCSTR path, std::span<const QQ_REC_USER> users);
};
