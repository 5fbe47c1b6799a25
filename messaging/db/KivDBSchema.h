// The five local databases of a user, their tables and columns, and the names of the per-peer history tables.
//
// Column types are the system's SQL type texts: TINYINT (0 to 255), SMALLINT, INTEGER (signed 32-bit), BIT,
// AUTOINCREMENT (a counter the engine assigns, rising with every append), TEXT(n) (at most n bytes are kept,
// see AdoPutFieldString), TEXT (long text), IMAGE (long binary).  TableStatement turns them into the
// engine's declarations; a value out of an integer type's range is refused by the engine.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/AdoConnection.h"
#include "win/cstring.h"

namespace murmelo {

struct KivColumn {
  const char* name;
  const char* type;
};

struct KivTable {
  const char* name;
  std::span<const KivColumn> columns;
};

struct KivDatabaseFile {
  const char* fileName;
  std::vector<KivTable> tables;  // in the order they are made
};

// The files in the order they are made: user.mdb, quick.mdb, msg.mdb, mail.mdb, file.mdb.
const std::vector<KivDatabaseFile>& KivDatabaseFiles();
// MSG_ID AUTOINCREMENT, MSG_BMINE BIT, MSG_TIME INTEGER, MSG_INFO TEXT.
std::span<const KivColumn> MessageColumns();

// "CREATE TABLE <quoted name>(<column> <declaration>,...)".
std::string TableStatement(std::string_view tableName, std::span<const KivColumn> columns);

// Whether a peer's user id can have a history table: 1 to 15 ASCII letters and digits.  Any other text names
// no table.
bool IsValidPeerId(const CString& peerId);

// The name of a peer's history table in msg.mdb: "peer_" and the id with every capital letter written as "_"
// and its small letter ("Abc" -> "peer__abc").  The engine compares table names without regard to ASCII
// case; these names hold no capital letter, so distinct ids never share a table, and the underscore keeps
// them apart from every table the files are made with.  Empty for an invalid id.
std::string PeerTableName(const CString& peerId);
// The id whose history table has this name; empty when the name is not one PeerTableName makes.
CString PeerIdOfTable(std::string_view tableName);

}  // namespace murmelo

// Whether the peer list holds an id: 12 characters, with "001001" and without "001001W".
bool IsListedPeerId(const CString& peerId);
// Appends the ids of the peers whose history tables (murmelo::PeerTableName) the file has, in the order the
// tables were made, when the id is 12 characters long and contains "001001" but not "001001W".
void AdoListUserTables(const AdoConnectionPtr& connection, CStringArray& peerIds);
