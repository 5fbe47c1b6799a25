/*
 * Turns a bare file name into an open connection and supplies the write helpers that the record
 * savers build on. DatabasePath makes the full path and OpenDatabase opens it with the password
 * composed by SetPassword. A saver then runs InTransaction around AppendEach or a loop of
 * OverwriteOrAppend, and both of these pass a row set to a callback that answers 1 or 0.
 * CreateDatabases makes the missing files and their tables from the schema's list.
 */
#include "db/KivDBManager.h"

#include "db/KivDBSchema.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// Counts the terminating zero, so a suffix read from the ini file keeps at most 63 bytes.
constexpr DWORD kPasswordSuffixSize = 64;

CString PasswordSuffixSetting() {
  CString configFile;
  configFile.Format("%s\\zylconfig\\qqconfig\\config.ini",
                    CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  char suffix[kPasswordSuffixSize] = {};
  GetPrivateProfileString("ConfigInfo", "DBPasswordSuffix", kDefaultPasswordSuffix, suffix, sizeof suffix,
                          configFile);
  return suffix;
}

void CreateTables(const CString& path, const murmelo::KivDatabaseFile& file) {
  AdoConnectionPtr connection;
  if (AdoOpenDatabase(connection, path, "") != 1) return;
  for (const murmelo::KivTable& table : file.tables) {
    AdoExecute(connection, murmelo::TableStatement(table.name, table.columns));
  }
}

}  // namespace

void CKivDBManager::SetPassword(const CString& userId) { m_strPassword = userId + PasswordSuffixSetting(); }

CString CKivDBManager::DatabasePath(LPCSTR fileName) const {
  const CString folder = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  // Without a folder the path stays empty, which callers test for; joining anyway would name a
  // file in the root directory.
  return folder.IsEmpty() ? CString() : folder + "\\" + fileName;
}

AdoConnectionPtr CKivDBManager::OpenDatabase(LPCSTR fileName) const {
  const CString path = DatabasePath(fileName);
  AdoConnectionPtr connection;
  if (path.IsEmpty() || AdoOpenDatabase(connection, path, m_strPassword) != 1) return nullptr;
  return connection;
}

void CKivDBManager::CreateDatabases() {
  for (const murmelo::KivDatabaseFile& file : murmelo::KivDatabaseFiles()) {
    const CString path = DatabasePath(file.fileName);
    if (path.IsEmpty() || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES || AdoCreateDatabase(path) != 1) {
      continue;
    }
    // CreateTables opens the file with an empty password, so it has to run before the password is
    // set.
    CreateTables(path, file);
    AdoSetDatabasePassword(path, "", m_strPassword);
  }
}

void CKivDBManager::DeleteRecords(const CString& path, const CString& query, const AdoParams& params) {
  AdoConnectionPtr connection;
  if (AdoOpenDatabase(connection, path, m_strPassword) != 1) return;
  const AdoRecordsetPtr recordset = AdoOpenRecordset(connection, query, params);
  if (recordset == nullptr) return;
  for (recordset->MoveFirst(); !recordset->IsEOF(); recordset->MoveNext()) {
    if (!recordset->Delete()) return;
  }
}

int CKivDBManager::OverwriteOrAppend(const AdoConnectionPtr& connection, const CString& query, const AdoParams& key,
                                     const RowWrite& write) {
  const AdoRecordsetPtr recordset = AdoOpenRecordset(connection, query, key);
  if (recordset == nullptr) return 0;
  return write(recordset, recordset->RecordCount() == 0);
}

int CKivDBManager::AppendEach(const AdoConnectionPtr& connection, const CString& query, std::size_t count,
                              const std::function<int(const AdoRecordsetPtr&, std::size_t)>& write) {
  const AdoRecordsetPtr recordset = AdoOpenRecordset(connection, query);
  if (recordset == nullptr) return 0;
  int written = 1;
  // The &= keeps going after a failed row and remembers the failure; a count of 0 answers 1.
  for (std::size_t i = 0; i < count; ++i) written &= write(recordset, i);
  return written;
}

int CKivDBManager::InTransaction(const AdoConnectionPtr& connection, const std::function<int()>& write) {
  connection->BeginTrans();
  const int written = write();
  // The commit doesn't depend on written: when one row failed, the answer is 0 but the rows that
  // were written are still committed.
  return connection->CommitTrans() ? written : 0;
}
