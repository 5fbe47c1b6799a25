// The local database manager: the user's five database files in the user data folder, the message history
// store (msg.mdb), the quick phrases (quick.mdb) and the contacts' local details (user.mdb).
//
// Every operation opens its own connection to one file and closes it before it returns; files are held
// exclusively while open, so operations on one file must not overlap.  The user data folder is the host's
// (system information 8).  Statements are fixed; every value is bound, and a peer's table is named only
// by murmelo::PeerTableName of an id that passed IsValidPeerId.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "ado/AdoDatabase.h"
#include "db/KivDBRecords.h"
#include "records/FriendInfo.h"
#include "win/cstring.h"

// The default of the setting that completes every database password (see SetPassword).
inline constexpr char kDefaultPasswordSuffix[] = "@qzv.$kw";

class CKivDBManager {
 public:
  enum class HistoryQuery {
    OldestPage,  // the oldest messages, oldest first
    TextSearch,  // the newest messages whose text contains the keyword, newest first
  };

  // password = userId + the suffix setting: key "DBPasswordSuffix" of section "ConfigInfo" in
  // "<client home>\zylconfig\qqconfig\config.ini", default kDefaultPasswordSuffix.  The files don't use it
  // (AdoDatabase.h); it is kept for the functions that take it.
  void SetPassword(const CString& userId);
  const CString& GetPassword() const { return m_strPassword; }

  // Makes each of the five files that is missing, with its tables.  Existing files are left as they are.
  void CreateDatabases();
  // Deletes the rows that query selects in the file at path (a full path).  Stops at the first row it can't
  // delete; rows deleted so far stay deleted.  The query is fixed text with its values in params; a peer's
  // table is named as QuoteSqlIdentifier(murmelo::PeerTableName(id)).
  void DeleteRecords(const CString& path, const CString& query, const AdoParams& params = {});
  // The path of one of the five files: the user data folder, a backslash and the name.
  CString DatabasePath(LPCSTR fileName) const;

  // ---- message history (msg.mdb) ----
  // Makes the peer's table on an open connection to msg.mdb; an empty or invalid id makes nothing.
  void CreatePeerTable(const AdoConnectionPtr& connection, const CString& peerId);
  // messageId -1 appends every record (MSG_ID is given by the store; the records' ids are not used).
  // messageId >= 0 overwrites that message with each record in turn, or appends when it is not there.
  // Texts longer than their field are cut in the records.  1 when every record was written; 0 otherwise.
  int SaveHistory(const CString& peerId, std::span<MSG_RECORD> records, int messageId);
  // fromId <= 0: the newest maxCount messages, newest first.  older: the maxCount messages just below
  // fromId, newest first.  Otherwise the maxCount messages just above fromId, oldest first.  A peer without
  // a table gets an empty one.  records is left untouched when msg.mdb can't be opened.
  void ReadHistoryPage(const CString& peerId, std::vector<MSG_RECORD>& records, int fromId, bool older,
                       int maxCount);
  // Fills records with at most pageSize messages (see HistoryQuery) and answers the number of pages: the
  // matching count divided by pageSize, plus one; 0 when nothing matches, the peer has no table or pageSize
  // is not positive.  The keyword is used by TextSearch only.
  int QueryHistory(const CString& peerId, HistoryQuery query, const CString& keyword, std::vector<MSG_RECORD>& records,
                   int pageSize);
  // Appends the ids of the peers that have a history table (AdoListUserTables).
  void GetHistoryUserList(CStringArray& peerIds);
  // In the newest message holding a file link ("app:hfile") and oldText, replaces every oldText by newText.
  // 1 when a message was rewritten; 0 otherwise.
  int ReplaceFileLink(const CString& peerId, const CString& oldText, const CString& newText);
  int WriteHistoryRow(const AdoRecordsetPtr& recordset, MSG_RECORD& record, bool append);

  // ---- quick phrases (quick.mdb) and contacts (user.mdb) ----
  // Every category, in stored order; records is left untouched when quick.mdb can't be opened.
  void ReadQuickTypes(std::vector<QUICK_TYPE>& types);
  // appendAll appends every category; otherwise each one overwrites the category of its id, or is appended.
  // 1 when quick.mdb opened and every category was written; 0 otherwise.
  int SaveQuickTypes(std::span<QUICK_TYPE> types, bool appendAll);
  // typeId > 0: the phrases of that category; otherwise the phrases used at least once, of any category.
  void ReadQuickInfos(std::vector<QUICK_INFO>& phrases, int typeId);
  // appendAll appends every phrase with its own time; otherwise a phrase whose time is stored overwrites the
  // first such row and gets the current time (in the record too), others are appended.  1 when quick.mdb
  // opened and every phrase was written; 0 otherwise.
  int SaveQuickInfos(std::span<QUICK_INFO> phrases, bool appendAll);
  // appendAll appends every contact; otherwise each one overwrites the row of its user id, or is appended.
  // 1 when user.mdb opened and every row was written; 0 otherwise.
  int SaveUserInfo(std::span<const FRIEND_INFO> contacts, bool appendAll);
  int WriteQuickTypeRow(const AdoRecordsetPtr& recordset, QUICK_TYPE& type, bool append);
  int WriteQuickInfoRow(const AdoRecordsetPtr& recordset, QUICK_INFO& phrase, bool append);
  int WriteUserInfoRow(const AdoRecordsetPtr& recordset, const FRIEND_INFO& contact, bool append);

 private:
  // Writes one record into the row set (a new row when append); 1 when written.
  using RowWrite = std::function<int(const AdoRecordsetPtr& recordset, bool append)>;

  // An open connection to one of the five files, or null.
  AdoConnectionPtr OpenDatabase(LPCSTR fileName) const;
  // Opens the rows selected by query: overwrites the first one, or appends when there is none.
  static int OverwriteOrAppend(const AdoConnectionPtr& connection, const CString& query, const AdoParams& key,
                               const RowWrite& write);
  // Runs write inside one transaction: 1 when it answered 1 and the transaction was committed.
  static int InTransaction(const AdoConnectionPtr& connection, const std::function<int()>& write);
  static int AppendEach(const AdoConnectionPtr& connection, const CString& query, std::size_t count,
                        const std::function<int(const AdoRecordsetPtr&, std::size_t)>& write);
  // What a history operation does with msg.mdb: a reading one holds the engine's lock while it is open
  // (AdoConnection::HoldEngineLock).
  enum class HistoryUse { Reading, Writing };
  // Opens msg.mdb, first renaming the peer tables of a file from earlier versions (see murmelo::PeerTableName).
  // Null when it can't be opened or renaming failed (the file is then left as it was).
  AdoConnectionPtr OpenHistoryFile(HistoryUse use) const;
  // Opens msg.mdb and the peer's table, making the table when makeMissing.  Null when either is missing or
  // the id is invalid.
  AdoConnectionPtr OpenPeerHistory(const CString& peerId, bool makeMissing, HistoryUse use);
  // Fills records with the rows read, in order; empty when the query or a read failed.
  static void ReadMessages(AdoRowReader& rows, std::vector<MSG_RECORD>& records);

  CString m_strPassword;
};
