// The processor of one client connection: a queue of answers that request threads fill and the network
// frame empties, the users logged in over the connection, and the end of the connection.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "netframe/NetFrameProcessor.h"
#include "win/types.h"

struct tagOnlineUser;

class CQorProcessor : public CZylNetFrameProcessor {
  DECLARE_DYNCREATE(CQorProcessor)

 public:
  static constexpr std::size_t kAnswerNameSize = 64;
  // Answers of at least this many bytes are sent with bit 0 of the frame's flags set.
  static constexpr int kFlaggedAnswerLength = 32;

  CQorProcessor() = default;
  ~CQorProcessor() override = default;

  // Queues one answer; the queue takes ownership of data (allocated with new char[]).  An urgent answer goes
  // before every queued one.  After SetSendNextTimeOffline(1, ...) the answer is freed and dropped.
  void SetAnsData(void* data, int len, const char* name, int id, int urgent);

  // Hands the head of the queue to the frame (see CZylNetFrameProcessor::OnSendData); once the connection
  // goes offline and the queue is empty, the next call asks the frame to delete this processor and returns -1.
  int OnSendData(std::string& name, char*& data, unsigned int& id, int& extra1, int& flags, int& extra2) override;
  // Signals the destroy event once, when one was given.
  int OnDestroy(int reason) override;

  // goOffline != 0: accept no more answers and finish when the queue is empty.  The second value is the
  // server program's and not used here.
  void SetSendNextTimeOffline(int goOffline, int value);

  // The users logged in over this connection, filed under their user key (AddOnlineUser) or the given text,
  // upper-cased and trimmed of blanks at both ends.
  void AddOnlineUser(tagOnlineUser* user);
  void RemoveOnlineUser(const char* text);
  tagOnlineUser* FindOnlineUser(const char* text);

  // The connection's user id, at most 12 characters.
  void SetID(const char* id);
  const char* GetID() const { return m_szID; }
  void SetReserved(DWORD reserved) { m_dwReserved = reserved; }
  DWORD GetReserved() const { return m_dwReserved; }
  void SetIsValid(int valid) { m_bValid = valid; }
  int IsValid() const { return m_bValid; }
  // The processor's place in a list of the server program.
  void SetPositionInProcessorList(void* position) { m_posInProcessorList = position; }
  void* GetPositionInProcessorList() const { return m_posInProcessorList; }
  // An event to signal when the frame destroys the processor.
  void SetDestroyEvent(HANDLE event) { m_hDestroyEvent.store(event); }

 private:
  struct Answer {
    int id;
    int length;
    std::unique_ptr<char[]> data;
    char name[kAnswerNameSize];  // not terminated when the name fills it
  };

  std::mutex m_queueLock;  // guards the queue and the two flags below
  std::deque<Answer> m_answers;
  bool m_bGoOffline = false;
  bool m_bDrained = false;

  char m_szID[13] = {};
  DWORD m_dwReserved = 0;

  std::mutex m_userMapLock;
  std::unordered_map<std::string, tagOnlineUser*> m_users;

  int m_bValid = 1;
  void* m_posInProcessorList = nullptr;
  std::atomic<HANDLE> m_hDestroyEvent{nullptr};
};

// Holds the processor registry's read lock for one processor while the processor is registered.
class CLockProcessorHelper {
 public:
  CLockProcessorHelper() = default;
  explicit CLockProcessorHelper(CQorProcessor* processor);
  CLockProcessorHelper(const CLockProcessorHelper&) = delete;
  CLockProcessorHelper& operator=(const CLockProcessorHelper&) = delete;
  virtual ~CLockProcessorHelper();

  // Releases a lock held, then locks for processor; returns the new state.
  int LockProcessor(CQorProcessor* processor);
  void UnlockProcessor();
  int IsLocked() const { return m_bLocked; }

 private:
  int m_bLocked = 0;
};
