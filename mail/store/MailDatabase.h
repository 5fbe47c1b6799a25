// The local mail store: the user's "pmail.mdb" in the user data folder (system information 8), with the
// tables MailInfo (mail headers), MailContent (mail bodies) and MailGroup (the user's own folders).  A store
// follows the user logged in at each operation, or stays with one user's folder (OfUserFolder), whoever logs
// in after: what a user wrote goes only into that user's store.
//
// Threads: only the module's user-interface thread calls a store.  Every operation opens the file, works and
// closes it before it returns; a connection holds the file exclusively, so two stores of the same user never
// overlap, and an operation finds the file busy while anything else holds it.
//
// Errors: an operation that can't open the file does nothing; saves, deletes and ExecuteSql then answer
// false, queries answer no rows and the existence checks false.  Only Open creates the file, so a missing or
// unreadable file never turns into an empty store by accident.  Statements are fixed texts with every value
// bound; texts longer than their column are cut at a character boundary, in the caller's records too.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "ado/AdoConnection.h"
#include "store/MailRecord.h"
#include "win/cstring.h"

class MailDatabase {
 public:
  // The store in this user data folder from now on (an empty folder names no store), its password the user's.
  static MailDatabase OfUserFolder(const CString& userFolder, const CString& userId);
  // The user data folder of the user logged in now; empty without one.
  static CString LoggedInUserFolder();

  // The password becomes the user id followed by the store's password suffix (a setting); an empty id leaves
  // it as it was.  The file holds no password: it is private to the user (mode 0600) instead.
  void SetPassword(const CString& userId);
  // Makes the file with its three tables when it is missing; an existing file is used as it is.  True when
  // the file exists afterwards and, when it was made now, its tables were made.
  bool Open();

  // append true adds every record as a new row; false writes each record into the row of its mail id or of
  // its server id (when that is not empty), or into a new row when there is none.  Each record's mail id
  // becomes the id of its row.  True when every record was written.
  bool SaveMails(MailRecord* records, int count, bool append);
  // Stores one mail, header (as SaveMails without append) and body, in one transaction: both or neither, so a
  // full disk never leaves a header without its body.  True when both were written.
  bool SaveMail(MailRecord& record);
  // Stores a mail the service handed, as SaveMail.  When its server id is stored already, that row is written,
  // keeping its folder and its read mark and status (a read mark of either stays); the record takes them and
  // the row's mail id.  True when both were written.
  bool SaveReceivedMail(MailRecord& record);
  // Writes date, content and plain text of each record into the MailContent row of its mail id; same rules.
  bool SaveContents(MailRecord* records, int count, bool append);
  // The mails a SELECT over MailInfo (or a join that yields its columns) answers, in its order; reply-to,
  // content and plain text stay empty.  No rows for an empty text or a failed query.
  std::vector<MailRecord> QueryMails(const CString& select, const AdoParams& params = {});
  // Fills content and plain text from the MailContent row of the record's mail id; unchanged without one.
  void LoadContent(MailRecord& record);

  // append true adds each folder as a new row, its id appended to its chain (strParentId) as five digits;
  // false writes name, about and chain into the row of its GROUP_ID (a new row when there is none).  True
  // when every folder was written.
  bool SaveGroups(MailGroupRecord* groups, int count, bool append);
  // Every folder, parents before their subfolders (ascending chains).
  std::vector<MailGroupRecord> LoadGroups();
  // Whether a folder has exactly this name.
  bool GroupNameExists(const CString& name);
  // Whether a mail with this server id is stored.
  bool MailExists(int serverId);
  // Those of the server ids that are stored, asked over one connection.
  std::set<int> StoredServerIds(const std::vector<int>& serverIds);

  // Deletes the MailInfo and MailContent rows of these mail ids, all or none.
  bool DeleteMails(const std::vector<int>& mailIds);
  // Deletes every row the SELECT text selects in the store's file; stops at the first row it can't delete,
  // keeping those deleted before.  True when every selected row was deleted.
  bool DeleteRows(const CString& select, const AdoParams& params = {});
  // Runs one statement that answers no rows.  When the engine refuses it the user is told
  // "执行SQL操作错误：<reason>"; false then and when the file can't be opened.
  bool ExecuteSql(const CString& statement, const AdoParams& params = {});

  // The store's one file: "<user data folder>\pmail.mdb"; empty while the host knows no user data folder (or
  // the folder kept is empty).
  CString Path() const;

 private:
  AdoConnectionPtr Connect() const;

  CString m_strPassword;
  std::optional<CString> m_strUserFolder;  // kept by OfUserFolder; none: the logged-in user's
};
