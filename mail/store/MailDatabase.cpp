#include "store/MailDatabase.h"

#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "ado/AdoDatabase.h"
#include "core/MailSettings.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr char kStoreFileName[] = "pmail.mdb";

// A column as the tables are made: its name and its type text.  AUTOINCREMENT is the engine's rising
// counter, BIT a flag, INTEGER a signed 32-bit number, TEXT(n) a text of at most n bytes (cut by
// AdoPutFieldString), TEXT a long text.
struct MailFieldDef {
  const char* name;
  const char* type;
};

constexpr MailFieldDef kMailInfoFields[] = {
    {"MAIL_ID", "AUTOINCREMENT"},  {"MAIL_BREAD", "BIT"},         {"MAIL_TYPE", "INTEGER"},
    {"POP3_ID", "INTEGER"},        {"MAIL_MSGID", "TEXT(255)"},   {"MAIL_OWNER", "TEXT(255)"},
    {"MAIL_ACCOUNT", "TEXT(255)"}, {"MAIL_SUBJECT", "TEXT(255)"}, {"MAIL_DATE", "TEXT(20)"},
    {"MAIL_RETO", "TEXT(255)"},    {"MAIL_RECC", "TEXT(255)"},    {"MAIL_RESC", "TEXT(255)"},
    {"MAIL_REPLY", "TEXT(255)"},   {"MAIL_SENDER", "TEXT(255)"},  {"MAIL_PRIORITY", "INTEGER"},
    {"MAIL_SIZE", "INTEGER"},      {"MAIL_STATUS", "TEXT(64)"},   {"MAIL_GROUP", "INTEGER"},
    {"MAIL_DTCOUNT", "INTEGER"},   {"RESERVED1", "TEXT(255)"},    {"RESERVED2", "TEXT(255)"},
    {"RESERVED3", "TEXT(255)"},
};
constexpr MailFieldDef kMailContentFields[] = {
    {"MAIL_ID", "INTEGER"}, {"MAIL_DATE", "TEXT(20)"},    {"MAIL_CONTENT", "TEXT"},
    {"MAIL_TXT", "TEXT"},   {"RESERVED1", "TEXT(255)"}, {"RESERVED2", "TEXT(255)"},
};
constexpr MailFieldDef kMailGroupFields[] = {
    {"GROUP_ID", "AUTOINCREMENT"},
    {"GROUP_NAME", "TEXT(64)"},
    {"GROUP_PARENTID", "TEXT(255)"},
    {"GROUP_ABOUT", "TEXT(255)"},
};

// The look-ups every received mail makes: its header by server id, its body by mail id.  Stores made before
// them get them when they are opened.
constexpr const char* kIndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS MailInfo_MsgId ON MailInfo(MAIL_MSGID)",
    "CREATE INDEX IF NOT EXISTS MailContent_MailId ON MailContent(MAIL_ID)",
};

struct MailTable {
  const char* name;
  std::span<const MailFieldDef> fields;
};
constexpr MailTable kMailTables[] = {
    {"MailInfo", kMailInfoFields},
    {"MailContent", kMailContentFields},
    {"MailGroup", kMailGroupFields},
};

// The mail fields a row of MailInfo holds, read and written alike (MAIL_ID is read only: the engine gives it).
struct MailTextField {
  const char* column;
  CString MailRecord::*member;
};
constexpr MailTextField kMailTextFields[] = {
    {"MAIL_OWNER", &MailRecord::strOwner},     {"MAIL_MSGID", &MailRecord::strMsgId},
    {"MAIL_SENDER", &MailRecord::strSender},   {"MAIL_ACCOUNT", &MailRecord::strAccount},
    {"MAIL_SUBJECT", &MailRecord::strSubject}, {"MAIL_DATE", &MailRecord::strDate},
    {"MAIL_RETO", &MailRecord::strTo},         {"MAIL_RECC", &MailRecord::strCc},
    {"MAIL_RESC", &MailRecord::strBcc},        {"MAIL_STATUS", &MailRecord::strStatus},
};
struct MailNumberField {
  const char* column;
  int MailRecord::*member;
};
constexpr MailNumberField kMailNumberFields[] = {
    {"MAIL_GROUP", &MailRecord::nGroup}, {"POP3_ID", &MailRecord::nPop3Id},
    {"MAIL_BREAD", &MailRecord::nRead},  {"MAIL_TYPE", &MailRecord::nType},
    {"MAIL_SIZE", &MailRecord::nSize},   {"MAIL_PRIORITY", &MailRecord::nPriority},
    {"MAIL_DTCOUNT", &MailRecord::nAttachCount},
};

constexpr char kMailIdColumn[] = "MAIL_ID";
constexpr char kReplyToColumn[] = "MAIL_REPLY";
constexpr char kGroupIdColumn[] = "GROUP_ID";

// Row sets that only add rows read none.
constexpr char kNoMailRows[] = "SELECT * FROM MailInfo LIMIT 0";
constexpr char kNoContentRows[] = "SELECT * FROM MailContent LIMIT 0";
constexpr char kNoGroupRows[] = "SELECT * FROM MailGroup LIMIT 0";
constexpr char kMailById[] = "SELECT * FROM MailInfo WHERE MAIL_ID = ?";
constexpr char kMailByIdOrServerId[] = "SELECT * FROM MailInfo WHERE MAIL_ID = ? OR MAIL_MSGID = ?";
constexpr char kContentById[] = "SELECT * FROM MailContent WHERE MAIL_ID = ?";
constexpr char kContentTextsById[] = "SELECT MAIL_CONTENT, MAIL_TXT FROM MailContent WHERE MAIL_ID = ?";
constexpr char kGroupById[] = "SELECT * FROM MailGroup WHERE GROUP_ID = ?";
constexpr char kGroupsParentsFirst[] = "SELECT * FROM MailGroup ORDER BY GROUP_PARENTID";
constexpr char kGroupNameCount[] = "SELECT COUNT(*) FROM MailGroup WHERE GROUP_NAME = ?";
constexpr char kServerIdCount[] = "SELECT COUNT(*) FROM MailInfo WHERE MAIL_MSGID = ?";
constexpr char kLocalStateByServerId[] =
    "SELECT MAIL_ID, MAIL_GROUP, MAIL_BREAD, MAIL_STATUS FROM MailInfo WHERE MAIL_MSGID = ? ORDER BY MAIL_ID LIMIT 1";
constexpr char kDeleteContent[] = "DELETE FROM MailContent WHERE MAIL_ID = ?";
constexpr char kDeleteMail[] = "DELETE FROM MailInfo WHERE MAIL_ID = ?";

// The engine's declaration of a column.
std::string FieldDeclaration(const MailFieldDef& field) {
  const std::string name = field.name;
  const std::string_view type = field.type;
  if (type == "AUTOINCREMENT") return name + " INTEGER PRIMARY KEY AUTOINCREMENT";
  if (type == "INTEGER") return name + " INTEGER CHECK(" + name + " BETWEEN -2147483648 AND 2147483647)";
  return name + " " + field.type;
}

// "CREATE TABLE <name>(<column> <declaration>,...)".
std::string CreateTableStatement(const MailTable& table) {
  std::string statement = std::string("CREATE TABLE ") + table.name + "(";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (i > 0) statement += ",";
    statement += FieldDeclaration(table.fields[i]);
  }
  return statement + ")";
}

bool CreateIndexes(const AdoConnectionPtr& connection) {
  for (const char* statement : kIndexStatements)
    if (AdoExecute(connection, statement) != 1) return false;
  return true;
}

// Makes the tables and indexes of a new, empty file, all or none.
bool CreateTables(const CString& path) {
  AdoConnectionPtr connection;
  if (AdoOpenDatabase(connection, path, "") != 1 || !connection->BeginTrans()) return false;
  for (const MailTable& table : kMailTables) {
    if (AdoExecute(connection, CreateTableStatement(table)) != 1) {
      connection->RollbackTrans();
      return false;
    }
  }
  if (!CreateIndexes(connection)) {
    connection->RollbackTrans();
    return false;
  }
  return connection->CommitTrans();
}

AdoValue NumberValue(int number) { return static_cast<long long>(number); }
AdoValue TextValue(const CString& text) { return std::string(text.GetString(), text.GetLength()); }

// Writes one row of a row set: a new row, or the row set's first row.  After the first field that can't be
// set the others are skipped and Save fails, so a half-set row is never written.
class RowWrite {
 public:
  RowWrite(AdoRecordsetPtr recordset, bool newRow) : recordset_(std::move(recordset)) {
    if (newRow) {
      ok_ = recordset_->AddNew();
    } else {
      recordset_->MoveFirst();
      ok_ = !recordset_->IsEOF();
    }
  }

  // The text may be cut to the column's size, in the caller's variable too.
  RowWrite& Text(LPCSTR column, CString& text) {
    ok_ = ok_ && AdoPutFieldString(recordset_, column, text) == 0;
    return *this;
  }
  RowWrite& Number(LPCSTR column, int number) {
    ok_ = ok_ && recordset_->PutCollect(column, NumberValue(number));
    return *this;
  }
  bool Save() { return ok_ && recordset_->Update(); }
  // A field of the row as saved (for a new row: the counter the engine gave it).
  int SavedNumber(LPCSTR column) const { return AdoGetFieldInt(recordset_, column); }

 private:
  AdoRecordsetPtr recordset_;
  bool ok_ = false;
};

bool WriteMailRow(const AdoRecordsetPtr& recordset, bool newRow, MailRecord& record) {
  RowWrite row(recordset, newRow);
  row.Text(kReplyToColumn, record.strReplyTo);
  for (const MailTextField& field : kMailTextFields) row.Text(field.column, record.*field.member);
  for (const MailNumberField& field : kMailNumberFields) row.Number(field.column, record.*field.member);
  if (!row.Save()) return false;
  record.nMailId = row.SavedNumber(kMailIdColumn);
  return true;
}

bool WriteContentRow(const AdoRecordsetPtr& recordset, bool newRow, MailRecord& record) {
  RowWrite row(recordset, newRow);
  row.Text("MAIL_DATE", record.strDate).Text("MAIL_TXT", record.strText).Text("MAIL_CONTENT", record.strContent);
  return row.Number(kMailIdColumn, record.nMailId).Save();
}

// A new folder's row is saved twice: its id, given by the engine on the first save, ends its chain.
bool WriteGroupRow(const AdoRecordsetPtr& recordset, bool newRow, MailGroupRecord& group) {
  RowWrite row(recordset, newRow);
  row.Text("GROUP_NAME", group.strName).Text("GROUP_ABOUT", group.strAbout);
  if (newRow) {
    if (!row.Save()) return false;
    group.nGroupId = row.SavedNumber(kGroupIdColumn);
    group.strParentId.AppendFormat("%05d", group.nGroupId);
  }
  return row.Text("GROUP_PARENTID", group.strParentId).Save();
}

// How the save family finds the row of a record, and writes it.
template <typename Record>
struct RowKind {
  const char* noRows;  // a row set to add rows to
  AdoRecordsetPtr (*keyRows)(const AdoConnectionPtr&, const Record&);
  bool (*write)(const AdoRecordsetPtr&, bool, Record&);
};

AdoRecordsetPtr MailKeyRows(const AdoConnectionPtr& connection, const MailRecord& record) {
  if (record.strMsgId.IsEmpty()) return AdoOpenRecordset(connection, kMailById, {NumberValue(record.nMailId)});
  return AdoOpenRecordset(connection, kMailByIdOrServerId, {NumberValue(record.nMailId), TextValue(record.strMsgId)});
}
AdoRecordsetPtr ContentKeyRows(const AdoConnectionPtr& connection, const MailRecord& record) {
  return AdoOpenRecordset(connection, kContentById, {NumberValue(record.nMailId)});
}
AdoRecordsetPtr GroupKeyRows(const AdoConnectionPtr& connection, const MailGroupRecord& group) {
  return AdoOpenRecordset(connection, kGroupById, {NumberValue(group.nGroupId)});
}

constexpr RowKind<MailRecord> kMailRows{kNoMailRows, MailKeyRows, WriteMailRow};
constexpr RowKind<MailRecord> kContentRows{kNoContentRows, ContentKeyRows, WriteContentRow};
constexpr RowKind<MailGroupRecord> kGroupRows{kNoGroupRows, GroupKeyRows, WriteGroupRow};

// Writes every record (append: each as a new row; otherwise into the row its key finds, or a new one), in the
// caller's transaction; a record that fails is not written, the others are.  True when every record was written.
template <typename Record>
bool WriteRows(const AdoConnectionPtr& connection, const RowKind<Record>& kind, Record* records, int count,
               bool append) {
  bool allWritten = true;
  const AdoRecordsetPtr appendRows = append ? AdoOpenRecordset(connection, kind.noRows) : nullptr;
  for (int i = 0; i < count; ++i) {
    const AdoRecordsetPtr rows = append ? appendRows : kind.keyRows(connection, records[i]);
    const bool written = rows != nullptr && kind.write(rows, append || rows->RecordCount() < 1, records[i]);
    allWritten = allWritten && written;
  }
  return allWritten;
}

// WriteRows in a transaction of its own.
template <typename Record>
bool SaveRows(const AdoConnectionPtr& connection, const RowKind<Record>& kind, Record* records, int count,
              bool append) {
  if (connection == nullptr || (count > 0 && records == nullptr) || !connection->BeginTrans()) return false;
  const bool allWritten = WriteRows(connection, kind, records, count, append);
  return connection->CommitTrans() && allWritten;
}

// A mail's header and body in one transaction: both are stored, or neither (and the record keeps its id).
bool SaveHeaderAndBody(const AdoConnectionPtr& connection, MailRecord& record) {
  const int mailId = record.nMailId;
  if (connection == nullptr || !connection->BeginTrans()) return false;
  if (WriteRows(connection, kMailRows, &record, 1, false) && WriteRows(connection, kContentRows, &record, 1, false) &&
      connection->CommitTrans())
    return true;
  connection->RollbackTrans();
  record.nMailId = mailId;
  return false;
}

// The first field of the first row a query answers, as a number; 0 when there is none.
int FirstNumber(const AdoConnectionPtr& connection, LPCSTR query, const AdoParams& params) {
  if (connection == nullptr) return 0;
  AdoRowReader reader(connection, query, params);
  return reader.MoveNext() ? reader.GetInt(0) : 0;
}

CString ServerIdText(int serverId) {
  CString text;
  text.Format("%d", serverId);
  return text;
}

// A mail the service hands again (its delete was lost) keeps what the user made of its stored copy: the row,
// the folder, and the read mark with its status text (a mark either side gave stays).
void KeepLocalState(const AdoConnectionPtr& connection, MailRecord& record) {
  if (record.strMsgId.IsEmpty()) return;
  AdoRowReader reader(connection, kLocalStateByServerId, {TextValue(record.strMsgId)});
  if (!reader.MoveNext()) return;
  record.nMailId = reader.GetInt(0);
  record.nGroup = reader.GetInt(1);
  if (reader.GetInt(2) == 0 && record.nRead != 0) return;
  record.nRead = reader.GetInt(2);
  record.strStatus = reader.GetString(3);
}

// Where the mail fields are in a reader's rows.
struct MailFieldPositions {
  explicit MailFieldPositions(const AdoRowReader& reader) : mailId(reader.Field(kMailIdColumn)) {
    for (std::size_t i = 0; i < std::size(kMailTextFields); ++i) texts[i] = reader.Field(kMailTextFields[i].column);
    for (std::size_t i = 0; i < std::size(kMailNumberFields); ++i) {
      numbers[i] = reader.Field(kMailNumberFields[i].column);
    }
  }

  MailRecord Read(const AdoRowReader& reader) const {
    MailRecord record;
    record.nMailId = reader.GetInt(mailId);
    for (std::size_t i = 0; i < std::size(kMailTextFields); ++i) {
      record.*kMailTextFields[i].member = reader.GetString(texts[i]);
    }
    for (std::size_t i = 0; i < std::size(kMailNumberFields); ++i) {
      record.*kMailNumberFields[i].member = reader.GetInt(numbers[i]);
    }
    return record;
  }

  std::optional<int> mailId;
  std::optional<int> texts[std::size(kMailTextFields)];
  std::optional<int> numbers[std::size(kMailNumberFields)];
};

}  // namespace

void MailDatabase::SetPassword(const CString& userId) {
  if (!userId.IsEmpty()) m_strPassword = userId + postwick::MailPasswordSuffix();
}

MailDatabase MailDatabase::OfUserFolder(const CString& userFolder, const CString& userId) {
  MailDatabase store;
  store.m_strUserFolder = userFolder;
  store.SetPassword(userId);
  return store;
}

CString MailDatabase::LoggedInUserFolder() {
  return CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
}

CString MailDatabase::Path() const {
  const CString folder = m_strUserFolder.value_or(LoggedInUserFolder());
  if (folder.IsEmpty()) return {};
  CString path;
  path.Format("%s\\%s", folder.GetString(), kStoreFileName);
  return path;
}

AdoConnectionPtr MailDatabase::Connect() const {
  const CString path = Path();
  AdoConnectionPtr connection;
  if (path.IsEmpty() || AdoOpenDatabase(connection, path, m_strPassword) != 1) return nullptr;
  return connection;
}

bool MailDatabase::Open() {
  const CString path = Path();
  if (path.IsEmpty()) return false;
  if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
    // A store made before the indexes gets them; a file that is busy or no store is left as it is.
    if (const AdoConnectionPtr connection = Connect()) CreateIndexes(connection);
    return true;
  }
  if (AdoCreateDatabase(path) != 1) return false;
  const bool tablesMade = CreateTables(path);
  AdoSetDatabasePassword(path, "", m_strPassword);
  return tablesMade;
}

bool MailDatabase::SaveMails(MailRecord* records, int count, bool append) {
  return SaveRows(Connect(), kMailRows, records, count, append);
}

bool MailDatabase::SaveReceivedMail(MailRecord& record) {
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return false;
  KeepLocalState(connection, record);
  return SaveHeaderAndBody(connection, record);
}

bool MailDatabase::SaveMail(MailRecord& record) { return SaveHeaderAndBody(Connect(), record); }

bool MailDatabase::SaveContents(MailRecord* records, int count, bool append) {
  return SaveRows(Connect(), kContentRows, records, count, append);
}

bool MailDatabase::SaveGroups(MailGroupRecord* groups, int count, bool append) {
  return SaveRows(Connect(), kGroupRows, groups, count, append);
}

std::vector<MailRecord> MailDatabase::QueryMails(const CString& select, const AdoParams& params) {
  if (select.IsEmpty()) return {};
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return {};
  AdoRowReader reader(connection, select, params);
  const MailFieldPositions positions(reader);
  std::vector<MailRecord> mails;
  while (reader.MoveNext()) mails.push_back(positions.Read(reader));
  if (reader.Failed()) return {};
  return mails;
}

void MailDatabase::LoadContent(MailRecord& record) {
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return;
  AdoRowReader reader(connection, kContentTextsById, {NumberValue(record.nMailId)});
  if (!reader.MoveNext()) return;
  record.strContent = reader.GetString(0);
  record.strText = reader.GetString(1);
}

std::vector<MailGroupRecord> MailDatabase::LoadGroups() {
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return {};
  AdoRowReader reader(connection, kGroupsParentsFirst);
  const auto id = reader.Field(kGroupIdColumn);
  const auto parentId = reader.Field("GROUP_PARENTID");
  const auto name = reader.Field("GROUP_NAME");
  const auto about = reader.Field("GROUP_ABOUT");
  std::vector<MailGroupRecord> groups;
  while (reader.MoveNext()) {
    groups.push_back({reader.GetInt(id), reader.GetString(parentId), reader.GetString(name), reader.GetString(about)});
  }
  if (reader.Failed()) return {};
  return groups;
}

bool MailDatabase::GroupNameExists(const CString& name) {
  return FirstNumber(Connect(), kGroupNameCount, {TextValue(name)}) > 0;
}

bool MailDatabase::MailExists(int serverId) { return StoredServerIds({serverId}).contains(serverId); }

std::set<int> MailDatabase::StoredServerIds(const std::vector<int>& serverIds) {
  std::set<int> stored;
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return stored;
  for (const int serverId : serverIds)
    if (FirstNumber(connection, kServerIdCount, {TextValue(ServerIdText(serverId))}) > 0) stored.insert(serverId);
  return stored;
}

bool MailDatabase::DeleteMails(const std::vector<int>& mailIds) {
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr || !connection->BeginTrans()) return false;
  for (const int mailId : mailIds) {
    const AdoParams key = {NumberValue(mailId)};
    if (!connection->Execute(kDeleteContent, key) || !connection->Execute(kDeleteMail, key)) {
      connection->RollbackTrans();
      return false;
    }
  }
  return connection->CommitTrans();
}

bool MailDatabase::DeleteRows(const CString& select, const AdoParams& params) {
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return false;
  const AdoRecordsetPtr rows = AdoOpenRecordset(connection, select, params);
  if (rows == nullptr || !connection->BeginTrans()) return false;
  bool allDeleted = true;
  for (rows->MoveFirst(); allDeleted && !rows->IsEOF(); rows->MoveNext()) allDeleted = rows->Delete();
  return connection->CommitTrans() && allDeleted;
}

bool MailDatabase::ExecuteSql(const CString& statement, const AdoParams& params) {
  if (statement.IsEmpty()) return false;
  const AdoConnectionPtr connection = Connect();
  if (connection == nullptr) return false;
  if (AdoExecute(connection, statement, params) == 1) return true;
  CString message;
  message.Format("执行SQL操作错误：%s", connection->ErrorText().c_str());
  AfxMessageBox(message);
  return false;
}
