// The message history store of CKivDBManager: one table per peer in msg.mdb.
#include "db/KivDBManager.h"

#include <algorithm>

#include "db/KivDBSchema.h"
#include "db/RowWriter.h"
#include "win/gbk.h"

using murmelo::Bound;

namespace {

constexpr char kHistoryFile[] = "msg.mdb";
constexpr char kHistoryWords[] = "历史聊天记录错误";
// msg.mdb's file version: 0 while its peer tables are named by the bare peer id, as earlier versions named
// them; kPeerTableNamesVersion once they carry murmelo::PeerTableName.
constexpr int kPeerTableNamesVersion = 1;

// A statement on a peer's table: format holds one %s for the table's quoted name; the id was checked.
CString PeerStatement(LPCSTR format, const CString& peerId) {
  CString statement;
  statement.Format(format, QuoteSqlIdentifier(murmelo::PeerTableName(peerId)).c_str());
  return statement;
}

int CountRows(const AdoConnectionPtr& connection, const CString& query, const AdoParams& params) {
  const AdoRecordsetPtr recordset = AdoOpenRecordset(connection, query, params);
  return recordset != nullptr ? AdoGetFieldInt(recordset, "N") : 0;
}

// Whether msg.mdb is made with a table of that name (compared as the engine compares table names).
bool IsHistoryFileTable(const CString& name) {
  const auto& files = murmelo::KivDatabaseFiles();
  const auto historyFile =
      std::ranges::find(files, std::string_view(kHistoryFile), &murmelo::KivDatabaseFile::fileName);
  return std::ranges::any_of(historyFile->tables, [&](const murmelo::KivTable& table) {
    return win::GbkEqualsIgnoreCase(table.name, std::string_view(name.GetString(), name.GetLength()));
  });
}

// Gives every table named by a bare peer id its PeerTableName, in one transaction: all are renamed or none.
// Such a table may hold the messages of several ids that differ in case only (the engine took their names
// for one); it stays whole, under the id its name spells.
bool RenameBarePeerTables(const AdoConnectionPtr& connection) {
  CStringArray tables;
  AdoListTables(connection, tables);
  if (!connection->BeginTrans()) return false;
  bool renamed = true;
  for (int i = 0; i < tables.GetSize() && renamed; ++i) {
    const CString& table = tables[i];
    if (!murmelo::IsValidPeerId(table) || IsHistoryFileTable(table)) continue;
    const std::string statement = "ALTER TABLE " + QuoteSqlIdentifier(table.GetString()) + " RENAME TO " +
                                  QuoteSqlIdentifier(murmelo::PeerTableName(table));
    renamed = AdoExecute(connection, statement) == 1;
  }
  if (renamed && AdoSetFileVersion(connection, kPeerTableNamesVersion) == 1 && connection->CommitTrans()) return true;
  connection->RollbackTrans();
  return false;
}

}  // namespace

void CKivDBManager::CreatePeerTable(const AdoConnectionPtr& connection, const CString& peerId) {
  if (!murmelo::IsValidPeerId(peerId)) return;
  AdoExecute(connection, murmelo::TableStatement(murmelo::PeerTableName(peerId), murmelo::MessageColumns()));
}

AdoConnectionPtr CKivDBManager::OpenHistoryFile(HistoryUse use) const {
  AdoConnectionPtr connection = OpenDatabase(kHistoryFile);
  if (connection != nullptr && use == HistoryUse::Reading) connection->HoldEngineLock();
  const bool named = connection != nullptr && (AdoGetFileVersion(connection) >= kPeerTableNamesVersion ||
                                                RenameBarePeerTables(connection));
  return named ? connection : nullptr;
}

AdoConnectionPtr CKivDBManager::OpenPeerHistory(const CString& peerId, bool makeMissing, HistoryUse use) {
  if (!murmelo::IsValidPeerId(peerId)) return nullptr;
  AdoConnectionPtr connection = OpenHistoryFile(use);
  if (connection == nullptr || AdoTableExists(connection, murmelo::PeerTableName(peerId).c_str())) return connection;
  if (makeMissing) CreatePeerTable(connection, peerId);
  return makeMissing ? connection : nullptr;
}

int CKivDBManager::SaveHistory(const CString& peerId, std::span<MSG_RECORD> records, int messageId) {
  const AdoConnectionPtr connection = OpenPeerHistory(peerId, true, HistoryUse::Writing);
  if (connection == nullptr) return 0;
  return InTransaction(connection, [&] {
    if (messageId == -1) {
      // Appending needs none of the stored rows.
      return AppendEach(connection, PeerStatement("SELECT * FROM %s WHERE 0", peerId), records.size(),
                        [&](const AdoRecordsetPtr& recordset, std::size_t i) {
                          return WriteHistoryRow(recordset, records[i], true);
                        });
    }
    int written = 1;
    for (MSG_RECORD& record : records) {
      written &= OverwriteOrAppend(connection, PeerStatement("SELECT * FROM %s WHERE MSG_ID=?", peerId),
                                   {static_cast<long long>(messageId)},
                                   [&](const AdoRecordsetPtr& recordset, bool append) {
                                     return WriteHistoryRow(recordset, record, append);
                                   });
    }
    return written;
  });
}

int CKivDBManager::WriteHistoryRow(const AdoRecordsetPtr& recordset, MSG_RECORD& record, bool append) {
  return murmelo::RowWriter(recordset, append, kHistoryWords)
      .Value("MSG_BMINE", record.nMine != 0 ? 1 : 0)
      .Value("MSG_TIME", record.nTime)
      .Text("MSG_INFO", record.strText)
      .Finish();
}

void CKivDBManager::ReadMessages(AdoRowReader& rows, std::vector<MSG_RECORD>& records) {
  records.clear();
  if (!rows.IsOpen()) return;
  const auto text = rows.Field("MSG_INFO");
  const auto mine = rows.Field("MSG_BMINE");
  const auto time = rows.Field("MSG_TIME");
  const auto id = rows.Field("MSG_ID");
  while (rows.MoveNext()) {
    MSG_RECORD& record = records.emplace_back();
    record.strText = rows.GetString(text);
    record.nMine = rows.GetInt(mine);
    record.nTime = rows.GetInt(time);
    record.nId = rows.GetInt(id);
  }
  // A page the engine could not read to its end is no page.
  if (rows.Failed()) records.clear();
}

void CKivDBManager::ReadHistoryPage(const CString& peerId, std::vector<MSG_RECORD>& records, int fromId, bool older,
                                    int maxCount) {
  const AdoConnectionPtr connection = OpenPeerHistory(peerId, true, HistoryUse::Reading);
  if (connection == nullptr) return;
  LPCSTR selection = "SELECT * FROM %s ORDER BY MSG_ID DESC LIMIT ?";
  AdoParams params;
  if (fromId > 0) {
    selection = older ? "SELECT * FROM %s WHERE MSG_ID<? ORDER BY MSG_ID DESC LIMIT ?"
                      : "SELECT * FROM %s WHERE MSG_ID>? ORDER BY MSG_ID ASC LIMIT ?";
    params.emplace_back(static_cast<long long>(fromId));
  }
  // The engine reads every row for a negative LIMIT; a negative maximum asks for none.
  params.emplace_back(static_cast<long long>(std::max(maxCount, 0)));
  AdoRowReader rows(connection, PeerStatement(selection, peerId), params);
  ReadMessages(rows, records);
}

int CKivDBManager::QueryHistory(const CString& peerId, HistoryQuery query, const CString& keyword,
                                std::vector<MSG_RECORD>& records, int pageSize) {
  if (pageSize <= 0) return 0;
  const AdoConnectionPtr connection = OpenPeerHistory(peerId, false, HistoryUse::Reading);
  if (connection == nullptr) return 0;
  const bool search = query == HistoryQuery::TextSearch;
  const AdoParams pattern = search ? AdoParams{"%" + Bound(keyword) + "%"} : AdoParams{};
  const int matching = CountRows(
      connection,
      PeerStatement(search ? "SELECT count(*) AS N FROM %s WHERE MSG_INFO LIKE ?" : "SELECT count(*) AS N FROM %s",
                    peerId),
      pattern);
  if (matching == 0) {
    records.clear();
    return 0;
  }
  AdoParams params = pattern;
  params.emplace_back(static_cast<long long>(pageSize));
  AdoRowReader rows(connection,
                    PeerStatement(search ? "SELECT * FROM %s WHERE MSG_INFO LIKE ? ORDER BY MSG_ID DESC LIMIT ?"
                                         : "SELECT * FROM %s ORDER BY MSG_ID ASC LIMIT ?",
                                  peerId),
                    params);
  ReadMessages(rows, records);
  // A full last page counts one page more (400 matches at 200 a page make 3); the history window relies on it.
  return matching / pageSize + 1;
}

void CKivDBManager::GetHistoryUserList(CStringArray& peerIds) {
  const AdoConnectionPtr connection = OpenHistoryFile(HistoryUse::Reading);
  if (connection != nullptr) AdoListUserTables(connection, peerIds);
}

int CKivDBManager::ReplaceFileLink(const CString& peerId, const CString& oldText, const CString& newText) {
  if (oldText.IsEmpty()) return 0;
  const AdoConnectionPtr connection = OpenPeerHistory(peerId, false, HistoryUse::Writing);
  if (connection == nullptr) return 0;
  const AdoRecordsetPtr recordset = AdoOpenRecordset(
      connection, PeerStatement("SELECT * FROM %s WHERE MSG_INFO LIKE '%%app:hfile%%' ORDER BY MSG_ID", peerId));
  if (recordset == nullptr) return 0;
  for (recordset->MoveLast(); !recordset->IsBOF(); recordset->MovePrevious()) {
    CString text = AdoGetFieldString(recordset, "MSG_INFO", false);
    if (text.Find(oldText) < 0) continue;
    text.Replace(oldText, newText);
    return AdoPutFieldString(recordset, "MSG_INFO", text) == 0 && recordset->Update() ? 1 : 0;
  }
  return 0;
}
