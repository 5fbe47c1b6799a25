/*
 * Describes the tables of the five database files and translates between peer ids and the names of
 * their history tables. One flat column list is cut into slices, KivDatabaseFiles groups the
 * slices by file and table, and TableStatement turns a slice into a CREATE TABLE statement. The
 * history tables are not in that list, as they are made one by one from MessageColumns under a
 * PeerTableName. AdoListUserTables goes the other way, from table names back to peer ids.
 */
#include "db/KivDBSchema.h"

#include <cctype>

#include "ado/AdoDatabase.h"

namespace murmelo {

namespace {

// The order matters: the slices below address this list by position, so a column added or removed
// here shifts each slice after it.
constexpr KivColumn kColumns[] = {
    // QuickType
    {"QUICK_TYPEID", "TINYINT"},
    {"QUICK_TYPENAME", "TEXT(255)"},
    // QuickInfo
    {"QUICK_TYPEID", "TINYINT"},
    {"QUICKINFO_COUNT", "INTEGER"},
    {"QUICKINFO_TIME", "INTEGER"},
    {"QUICKINFO", "TEXT"},
    // UserInfo
    {"USER_ID", "TEXT(16)"},
    {"USER_QORACCOUNT", "TEXT(255)"},
    {"USER_NICKNAME", "TEXT(255)"},
    {"USER_FACE", "TINYINT"},
    {"USER_GROUP", "SMALLINT"},
    {"USER_OPTION", "INTEGER"},
    {"USER_OLHELLO", "TEXT(255)"},
    {"USER_FLHELLO", "TEXT(255)"},
    {"USER_OLMUSIC", "TEXT(255)"},
    {"USER_FLMUSIC", "TEXT(255)"},
    {"USER_MSGMUSIC", "TEXT(255)"},
    {"USER_JOB", "TEXT(255)"},
    {"USER_BIRTHDAY", "TEXT(22)"},
    {"USER_SEX", "TEXT(2)"},
    // GroupInfo
    {"GROUP_INDEX", "SMALLINT"},
    {"GROUP_ID", "TEXT(16)"},
    {"GROUP_NAME", "TEXT(64)"},
    {"GROUP_SORT", "TEXT(255)"},
    // a per-peer history table
    {"MSG_ID", "AUTOINCREMENT"},
    {"MSG_BMINE", "BIT"},
    {"MSG_TIME", "INTEGER"},
    {"MSG_INFO", "TEXT"},
    // MailInfo and SysMailInfo
    {"MAIL_ID", "TEXT(24)"},
    {"USER_ID", "TEXT(16)"},
    {"USER_NAME", "TEXT(255)"},
    {"MAIL_CLICKCOUNT", "INTEGER"},
    {"MAIL_SIZE", "INTEGER"},
    {"MAIL_DTCOUNT", "INTEGER"},
    {"MAIL_CREATETIME", "TEXT(20)"},
    {"MAIL_MODIFYTIME", "TEXT(20)"},
    {"MAIL_TITLE", "TEXT(255)"},
    {"MAIL_TYPE", "TEXT(24)"},
    {"MAIL_STATUS", "TEXT(64)"},
    {"MAIL_RESERVED", "TEXT(64)"},
    {"MAIL_SENDTO", "TEXT(255)"},
    // MailContent and SysMailContent
    {"MAIL_ID", "TEXT(24)"},
    {"MAIL_CREATETIME", "TEXT(20)"},
    {"MAIL_CONTENT", "TEXT"},
    // AddContent
    {"ADD_ID", "TEXT(24)"},
    {"USER_ID", "TEXT(16)"},
    {"ADD_CONTENT", "TEXT"},
    // MyReciveFile
    {"FILE_ID", "TEXT(24)"},
    {"FILE_TIME", "INTEGER"},
    {"FILE_CONTENT", "IMAGE"},
    {"FILE_PATH", "TEXT(255)"},
};
// Catches a changed total only; a column moved from one table's block to another's passes, so the
// slices have to be checked by hand.
static_assert(std::size(kColumns) == 51);

constexpr std::span<const KivColumn> kAllColumns(kColumns);
// Each slice is given as offset and count, and starts where the one before ends: 0+2=2, 2+4=6,
// 6+14=20, and so on up to 47+4=51.
constexpr auto kQuickTypeColumns = kAllColumns.subspan(0, 2);
constexpr auto kQuickInfoColumns = kAllColumns.subspan(2, 4);
constexpr auto kUserInfoColumns = kAllColumns.subspan(6, 14);
constexpr auto kGroupInfoColumns = kAllColumns.subspan(20, 4);
constexpr auto kMessageColumns = kAllColumns.subspan(24, 4);
constexpr auto kMailInfoColumns = kAllColumns.subspan(28, 13);
constexpr auto kMailContentColumns = kAllColumns.subspan(41, 3);
constexpr auto kAddContentColumns = kAllColumns.subspan(44, 3);
constexpr auto kReceivedFileColumns = kAllColumns.subspan(47, 4);

constexpr std::string_view kPeerTablePrefix = "peer_";
// A valid peer id holds only letters and digits, so an underscore after the prefix can only be
// this mark.
constexpr char kCapitalMark = '_';

// The column name must come already quoted. A null passes the check, since a CHECK refuses a row
// only when its condition is false.
std::string IntegerRange(const std::string& column, const char* low, const char* high) {
  return " CHECK(" + column + " BETWEEN " + low + " AND " + high + ")";
}

// The engine's declaration of a column of the given type.
std::string ColumnDeclaration(const KivColumn& column) {
  const std::string name = QuoteSqlIdentifier(column.name);
  const std::string_view type = column.type;
  // Each new row gets a higher number than the rows before it, which lets the history pages sort
  // and continue by MSG_ID.
  if (type == "AUTOINCREMENT") return name + " INTEGER PRIMARY KEY AUTOINCREMENT";
  if (type == "TINYINT") return name + " TINYINT" + IntegerRange(name, "0", "255");
  if (type == "SMALLINT") return name + " SMALLINT" + IntegerRange(name, "-32768", "32767");
  if (type == "INTEGER") return name + " INTEGER" + IntegerRange(name, "-2147483648", "2147483647");
  if (type == "IMAGE") return name + " BLOB";
  // TEXT, TEXT(n) and BIT go in as they are, without a range check.
  return name + " " + column.type;
}

}  // namespace

// Built on the first call and shared afterwards; the spans stay valid because kColumns is static.
// The msg.mdb entry must remain, as IsHistoryFileTable uses the result of its search for it
// without testing for a miss.
const std::vector<KivDatabaseFile>& KivDatabaseFiles() {
  static const std::vector<KivDatabaseFile> files = {
      {"user.mdb", {{"UserInfo", kUserInfoColumns}, {"GroupInfo", kGroupInfoColumns}}},
      {"quick.mdb",
       {{"AddContent", kAddContentColumns}, {"QuickType", kQuickTypeColumns}, {"QuickInfo", kQuickInfoColumns}}},
      {"msg.mdb", {{"AddContent", kAddContentColumns}}},
      {"mail.mdb",
       {{"AddContent", kAddContentColumns},
        {"MailInfo", kMailInfoColumns},
        {"MailContent", kMailContentColumns},
        {"SysMailInfo", kMailInfoColumns},
        {"SysMailContent", kMailContentColumns}}},
      {"file.mdb", {{"MyReciveFile", kReceivedFileColumns}}},
  };
  return files;
}

std::span<const KivColumn> MessageColumns() { return kMessageColumns; }

// For QuickType this gives, quoting aside, CREATE TABLE QuickType(QUICK_TYPEID TINYINT
// CHECK(QUICK_TYPEID BETWEEN 0 AND 255),QUICK_TYPENAME TEXT(255)). There is no IF NOT EXISTS, so
// callers look first whether the file or table is there.
std::string TableStatement(std::string_view tableName, std::span<const KivColumn> columns) {
  std::string statement = "CREATE TABLE " + QuoteSqlIdentifier(tableName) + "(";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) statement += ",";
    statement += ColumnDeclaration(columns[i]);
  }
  return statement + ")";
}

bool IsValidPeerId(const CString& peerId) {
  if (peerId.IsEmpty() || peerId.GetLength() > 15) return false;
  for (int i = 0; i < peerId.GetLength(); ++i) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // have where char is signed.
    if (std::isalnum(static_cast<unsigned char>(peerId[i])) == 0) return false;
  }
  return true;
}

// The engine ignores case in table names, so capitals are spelled out: "ab" becomes "peer_ab" and
// "aB" becomes "peer_a_b", two separate tables. The prefix keeps an id such as "AddContent" away
// from the table of that name. An invalid id gives an empty name.
std::string PeerTableName(const CString& peerId) {
  if (!IsValidPeerId(peerId)) return {};
  std::string name(kPeerTablePrefix);
  for (const char c : std::string_view(peerId.GetString(), peerId.GetLength())) {
    if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      name += kCapitalMark;
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      name += c;
    }
  }
  return name;
}

CString PeerIdOfTable(std::string_view tableName) {
  if (!tableName.starts_with(kPeerTablePrefix)) return {};
  std::string id;
  for (std::size_t pos = kPeerTablePrefix.size(); pos < tableName.size(); ++pos) {
    const bool capital = tableName[pos] == kCapitalMark && pos + 1 < tableName.size();
    // The ++pos consumes the marked letter together with its mark: "peer__a1" gives "A1". A mark
    // at the very end is copied as it is, and the comparison below then rejects the name.
    id += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(tableName[++pos]))) : tableName[pos];
  }
  // Only the names PeerTableName makes are read back ("peer_A", "peer__1" and "peer_a b" are none).
  const CString peerId(id);
  return PeerTableName(peerId) == tableName ? peerId : CString();
}

}  // namespace murmelo

// The W is a capital, so this test needs the id and not the table name: "peer_001001_w00012" is
// read back as "001001W00012" and left out, while "001001000123" is listed.
bool IsListedPeerId(const CString& peerId) {
  return peerId.GetLength() == 12 && peerId.Find("001001") >= 0 && peerId.Find("001001W") < 0;
}

void AdoListUserTables(const AdoConnectionPtr& connection, CStringArray& peerIds) {
  CStringArray tables;
  AdoListTables(connection, tables);
  for (int i = 0; i < tables.GetSize(); ++i) {
    const CString peerId = murmelo::PeerIdOfTable(std::string_view(tables[i].GetString(), tables[i].GetLength()));
    // Tables that belong to no peer, such as AddContent, come back as an empty id and fail the
    // length test.
    if (IsListedPeerId(peerId)) peerIds.Add(peerId);
  }
}
