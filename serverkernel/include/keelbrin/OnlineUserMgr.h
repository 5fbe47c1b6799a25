// The table of users who have logged in since the server started.
//
// A record is never removed while the server runs: a user who logs in again gets the same record back, and
// a logout only marks it offline.  Records are looked up by user id through an index kept in id order.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keelbrin/OnlineUser.h"
#include "keelbrin/ReaderWriter.h"

class CQorProcessor;

class COnlineUserMgr {
 public:
  COnlineUserMgr() = default;
  COnlineUserMgr(const COnlineUserMgr&) = delete;
  COnlineUserMgr& operator=(const COnlineUserMgr&) = delete;
  virtual ~COnlineUserMgr();

  // Logs a user in over processor and returns the record.  The record is reuse when given (a record of this
  // table), else the table's record of userID when there is one, else a new one.  Texts are cut to their
  // fields.  With queryGroups the user's groups are read from the database (spQryUserBelong).  The online
  // count grows only when the record was offline.
  tagOnlineUser* AddOnlineUser(const char* userID, const char* info1, const char* info2, CQorProcessor* processor,
                               const char* userKey, tagOnlineUser* reuse, int queryGroups);
  // The record of userID, online or offline; null when none.  The pointer stays valid until RemoveAll.
  tagOnlineUser* FindOnlineUser(const char* userID);
  // Copies the record of userID into *copy (with a copy of its group list); 1 found, 0 not.
  int FindOnlineUser(const char* userID, tagOnlineUser* copy);
  // Logs a user out: offline, no processor, no user key.  The record and its group list stay.  The online
  // count shrinks only when the record was online.  1 found, 0 not.
  int RemoveOnlineUser(const char* userID);
  int RemoveOnlineUser(tagOnlineUser* user);
  // Frees every record.  No other call on the table may run at the same time.
  void RemoveAll();
  // The online records as a new array (new tagOnlineUser[n], the caller's; null when the table is empty),
  // with copies of their group lists when withGroups is set.  Returns n.
  int GetOnlineUsers(tagOnlineUser*& out, int withGroups);
  int GetOnlineUserCount() const { return m_nOnlineCount.load(); }
  // The user's group list; with reduce, only the deepest groups: a group that is an ancestor of a group
  // listed before it is dropped.  1 found, 0 not.
  int GetUserBelong(const char* userID, std::string& groups, int reduce);
  // Reads the group list of userID's record again from the database; an unknown id does nothing.
  void QryUserBelong(const char* userID);

 protected:
  // Reads one record's group list from the database and completes it with the ancestor groups of the rights
  // model.  A failure keeps the previous list and is logged.
  void QryUserBelongImpl(tagOnlineUser* user);

 private:
  struct IndexEntry {
    std::string userID;
    tagOnlineUser* user;
  };

  // The caller holds m_lock.
  tagOnlineUser* FindLocked(const std::string& userID) const;
  void SetOnline(tagOnlineUser& user, bool online);
  void Publish(std::unique_ptr<tagOnlineUser> user);
  static std::optional<std::string> ReadGroupList(const std::string& userID);
  void StoreGroupList(tagOnlineUser& user, const std::string& groups);

  std::list<std::unique_ptr<tagOnlineUser>> m_users;  // in the order of their first login
  mutable CReaderWriter m_lock;  // guards the list, the index and the records' fields
  std::atomic<int> m_nOnlineCount{0};
  std::vector<IndexEntry> m_index;  // one entry per record, ascending by user id
};
