// The table of users who have logged in since the server started.
//
// A record is never removed while the server runs: a user who logs in again gets the same record back, and
// a logout only marks it offline.  Records are looked up by user id through an index kept in id order.
//
// The steps that change one user's record are ordered: a login (the admission check, the lookup, the group
// read and the filing), a logout or removal, and a new read of his groups each run whole before the next
// one of the same user begins.  So two logins of a new user make one record, a removal made once his
// account is gone is never followed by a login that was admitted before, and a group list read before a
// change is never stored after the list the change had read again.
//
// A group list that could not be read from the database (a login's or a new read's), or not completed since the
// group tree had failed to load, is stored empty, so the groups a change took him out of never count for him on
// the list read before it; such a user's list is stale until it is read again (RereadStaleGroupLists), and a
// check of his rights grants nothing meanwhile.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

  // Whether a user may be put online, asked in the step of his login (the server program's: for example that
  // his account still exists).  Set before the table is used; none admits everyone.
  using Admission = std::function<bool(const std::string& userID)>;
  void SetAdmission(Admission admission) { m_admission = std::move(admission); }

  // Logs a user in over processor and returns the record; null, and nothing changes, when the admission
  // refuses him.  The record is reuse when given (a record of this table), else the table's record of userID
  // when there is one, else a new one.  Texts are cut to their fields.  With queryGroups the user's groups are
  // read from the database (spQryUserBelong).  The online count grows only when the record was offline.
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
  // Whether a user's group list could not be read and is stored empty meanwhile: any user's, or userID's.
  // A check of a stale user's rights grants nothing (CDealBase): what his groups withhold is not known.
  bool HasStaleGroupLists() const;
  bool HasStaleGroupList(std::string_view userID) const;
  // Reads again the group lists that could not be read, up to the first read that fails again; true when none
  // is stale any more.
  bool RereadStaleGroupLists();

 protected:
  // Reads one record's group list from the database and completes it with the ancestor groups of the rights
  // model.  A failure stores an empty list, which is stale, and is logged.
  void QryUserBelongImpl(tagOnlineUser* user);

 private:
  struct IndexEntry {
    std::string userID;
    tagOnlineUser* user;
  };

  // The lock that orders the steps of one user (one of a few shared by all users).
  std::mutex& FilingOf(std::string_view userID);
  // Reads the user's group list (when readGroups) and calls store with it under the write lock: nullopt when
  // not read, an empty list, marked stale, when the read failed.  The caller holds the user's filing lock.
  template <typename Store>
  void StoreReadGroups(const std::string& userID, bool readGroups, Store store);
  // The caller holds m_lock.
  tagOnlineUser* FindLocked(const std::string& userID) const;
  void SetOnline(tagOnlineUser& user, bool online);
  void TakeOffline(tagOnlineUser& user);
  void Publish(std::unique_ptr<tagOnlineUser> user);
  // The list; nullopt with failed set when the database could not be read, without it when there is no rights
  // model to complete the list.
  static std::optional<std::string> ReadGroupList(const std::string& userID, bool& failed);
  void StoreGroupList(tagOnlineUser& user, const std::string& groups);

  std::list<std::unique_ptr<tagOnlineUser>> m_users;  // in the order of their first login
  mutable CReaderWriter m_lock;  // guards the list, the index and the records' fields
  std::atomic<int> m_nOnlineCount{0};
  std::vector<IndexEntry> m_index;  // one entry per record, ascending by user id
  std::set<std::string> m_staleLists;  // the users whose list could not be read; guarded by m_lock
  // Taken before m_lock and the rights model's locks; one at a time.
  std::array<std::mutex, 64> m_filing;
  Admission m_admission;
};
