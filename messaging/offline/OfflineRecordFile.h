// The offline-record store: a queue of messages for a contact who can't be reached directly, bound to a
// saved-data file ("DownRecord.rcd" in the user's data folder).  Load reads a queue back; Upload hands a
// queue to the offline-information service as one XML text through the relay (command 512), whose answer
// reaches the main panel.
//
// One object per use, on the user-interface thread: construct it, call Load or Upload, destroy it.  The
// records belong to whoever made them: the object never frees a queue it handed out or was given.
#pragma once

#include "db/KivDBRecords.h"
#include "win/types.h"
#include "zylfc/ZylDataChannelCtrl.h"

class COfflineRecordFile : public CZylDataChannelCtrl {
 public:
  // A queue holds 1 to kMaxRecords records.
  static constexpr int kMaxRecords = 200;

  COfflineRecordFile();

  // Reads the queue of the file (a Windows path).  The records, made with new[] and the caller's to free
  // (delete[]), with their count in count; null and 0 when the file can't be read, is damaged, holds no
  // queue or a queue of fewer than 1 or more than kMaxRecords records.
  MSG_RECORD* Load(LPCSTR path, int& count);
  // Binds the file (a Windows path) to the queue, the receiver and the own user, and sends the queue to the
  // offline-information service with the main panel (opened when absent) as the reply window.  Nothing is
  // sent for a queue addressed to the own user, while the session's offline-record option is off, without
  // the main panel, or while the relay is not running.  The records stay the caller's.  Answers 1 when the
  // queue was handed to the relay, else 0: only then may the caller forget it.
  int Upload(LPCSTR path, MSG_RECORD* records, int count, LPCSTR receiverId, LPCSTR ownUserId);

  // Room for a queue being read: count new records, kept as the queue.  Null for another item.
  void* NewRegisterSaveDataStruct(int id, int count) override;
  // Frees the queue made for a read that failed.
  int DeleteRegisterSaveDataStruct(int id) override;

 private:
  char m_szReceiverID[32] = {};
  char m_szSenderID[32] = {};
  MSG_RECORD* m_pRecords = nullptr;
  int m_nRecords = 0;
};
