// The quick phrases (quick.mdb) and the contacts' local details (user.mdb) of CKivDBManager.
#include "db/KivDBManager.h"

#include <cstdint>

#include "db/RowWriter.h"
#include "win/clock.h"
#include "win/textfield.h"

using murmelo::Bound;

namespace {

// OpenDatabase appends these names to the user data folder, so they must match the names in
// murmelo::KivDatabaseFiles, under which CreateDatabases makes the files.
constexpr char kQuickFile[] = "quick.mdb";
constexpr char kUserFile[] = "user.mdb";

// USER_OPTION is a signed 32-bit INTEGER: the word goes in with its bits as they are, so a word with bit 31
// set is stored negative and reads back as the same DWORD.
long long OptionColumnValue(DWORD options) { return static_cast<std::int32_t>(options); }

}  // namespace

void CKivDBManager::ReadQuickTypes(std::vector<QUICK_TYPE>& types) {
  const AdoConnectionPtr connection = OpenDatabase(kQuickFile);
  if (connection == nullptr) return;
  const AdoRecordsetPtr recordset = AdoOpenRecordset(connection, "SELECT * FROM QuickType");
  // Cleared only once the file is open, so a failed open keeps the caller's old list, while a
  // failed query leaves an empty one.
  types.clear();
  if (recordset == nullptr) return;
  for (recordset->MoveFirst(); !recordset->IsEOF(); recordset->MoveNext()) {
    QUICK_TYPE& type = types.emplace_back();
    type.nTypeId = AdoGetFieldInt(recordset, "QUICK_TYPEID");
    type.strName = AdoGetFieldString(recordset, "QUICK_TYPENAME", false);
  }
}

// Both ways of saving run inside one transaction. With appendAll no stored id is looked up, and
// the table has no unique key: appending category 3 twice leaves two rows with id 3, of which a
// later overwrite reaches only the first.
int CKivDBManager::SaveQuickTypes(std::span<QUICK_TYPE> types, bool appendAll) {
  const AdoConnectionPtr connection = OpenDatabase(kQuickFile);
  if (connection == nullptr) return 0;
  return InTransaction(connection, [&] {
    if (appendAll) {
      // WHERE 0 matches no row, so the row set serves only for adding and no stored category is
      // loaded.
      return AppendEach(connection, "SELECT * FROM QuickType WHERE 0", types.size(),
                        [&](const AdoRecordsetPtr& recordset, std::size_t i) {
                          return WriteQuickTypeRow(recordset, types[i], true);
                        });
    }
    int written = 1;
    for (QUICK_TYPE& type : types) {
      // Each category runs its own query, so it sees the rows written earlier in the same loop: if
      // id 3 is new and comes twice in types, the first is appended and the second overwrites it.
      written &= OverwriteOrAppend(connection, "SELECT * FROM QuickType WHERE QUICK_TYPEID=?",
                                   {static_cast<long long>(type.nTypeId)},
                                   [&](const AdoRecordsetPtr& recordset, bool append) {
                                     return WriteQuickTypeRow(recordset, type, append);
                                   });
    }
    return written;
  });
}

// The type is not const because Text cuts a name that is too long in the record itself, so the
// caller's copy then shows what was stored. The id has to fit the column's range check of 0 to
// 255.
int CKivDBManager::WriteQuickTypeRow(const AdoRecordsetPtr& recordset, QUICK_TYPE& type, bool append) {
  return murmelo::RowWriter(recordset, append, "快捷回复分组记录错误")
      .Value("QUICK_TYPEID", type.nTypeId)
      .Text("QUICK_TYPENAME", type.strName)
      .Finish();
}

// The rows come without an ORDER BY, so callers can't count on any order. A phrase whose count is
// 0 is found only through its own category; a negative typeId selects the same rows as 0.
void CKivDBManager::ReadQuickInfos(std::vector<QUICK_INFO>& phrases, int typeId) {
  const AdoConnectionPtr connection = OpenDatabase(kQuickFile);
  if (connection == nullptr) return;
  // Category 0 stands for the phrases in use, whatever their category.
  const AdoRecordsetPtr recordset =
      typeId > 0 ? AdoOpenRecordset(connection, "SELECT * FROM QuickInfo WHERE QUICK_TYPEID=?",
                                    {static_cast<long long>(typeId)})
                 : AdoOpenRecordset(connection, "SELECT * FROM QuickInfo WHERE QUICKINFO_COUNT > 0");
  // As in ReadQuickTypes, a failed query empties the list and a failed open does not.
  phrases.clear();
  if (recordset == nullptr) return;
  for (recordset->MoveFirst(); !recordset->IsEOF(); recordset->MoveNext()) {
    QUICK_INFO& phrase = phrases.emplace_back();
    phrase.nTypeId = AdoGetFieldInt(recordset, "QUICK_TYPEID");
    phrase.nCount = AdoGetFieldInt(recordset, "QUICKINFO_COUNT");
    phrase.nTime = AdoGetFieldInt(recordset, "QUICKINFO_TIME");
    phrase.strText = AdoGetFieldString(recordset, "QUICKINFO", false);
  }
}

// Phrases have no id column, so the time they carry is what finds their row again. With appendAll
// the times are stored as given and no existing row is looked for, so saving the same phrases
// twice this way doubles them.
int CKivDBManager::SaveQuickInfos(std::span<QUICK_INFO> phrases, bool appendAll) {
  const AdoConnectionPtr connection = OpenDatabase(kQuickFile);
  if (connection == nullptr) return 0;
  return InTransaction(connection, [&] {
    if (appendAll) {
      return AppendEach(connection, "SELECT * FROM QuickInfo WHERE 0", phrases.size(),
                        [&](const AdoRecordsetPtr& recordset, std::size_t i) {
                          return WriteQuickInfoRow(recordset, phrases[i], true);
                        });
    }
    int written = 1;
    for (QUICK_INFO& phrase : phrases) {
      // The old time is bound here, before the callback changes it. A phrase with time 1000 that
      // is saved at 5000 finds the row with 1000, then both the row and the caller's record get
      // 5000, so the next save of that record finds the row again. If only the row changed, the
      // next save would look for 1000 and append a duplicate.
      written &= OverwriteOrAppend(connection, "SELECT * FROM QuickInfo WHERE QUICKINFO_TIME=?",
                                   {static_cast<long long>(phrase.nTime)},
                                   [&](const AdoRecordsetPtr& recordset, bool append) {
                                     // The time is the phrase's key: an overwritten phrase is keyed by now.
                                     if (!append) phrase.nTime = static_cast<int>(win::CurrentClock().TimeOfDay());
                                     return WriteQuickInfoRow(recordset, phrase, append);
                                   });
    }
    return written;
  });
}

int CKivDBManager::WriteQuickInfoRow(const AdoRecordsetPtr& recordset, QUICK_INFO& phrase, bool append) {
  return murmelo::RowWriter(recordset, append, "快捷回复内容记录错误")
      .Value("QUICK_TYPEID", phrase.nTypeId)
      .Value("QUICKINFO_COUNT", phrase.nCount)
      .Value("QUICKINFO_TIME", phrase.nTime)
      .Text("QUICKINFO", phrase.strText)
      .Finish();
}

// Contacts are keyed by user id and are only read, unlike the quick records, which may be changed
// while they are saved.
int CKivDBManager::SaveUserInfo(std::span<const FRIEND_INFO> contacts, bool appendAll) {
  const AdoConnectionPtr connection = OpenDatabase(kUserFile);
  if (connection == nullptr) return 0;
  return InTransaction(connection, [&] {
    if (appendAll) {
      return AppendEach(connection, "SELECT * FROM UserInfo WHERE 0", contacts.size(),
                        [&](const AdoRecordsetPtr& recordset, std::size_t i) {
                          return WriteUserInfoRow(recordset, contacts[i], true);
                        });
    }
    int written = 1;
    for (const FRIEND_INFO& contact : contacts) {
      // The key goes through the same FieldText and Bound conversion as the USER_ID value in
      // WriteUserInfoRow; if the two differed, a stored contact would not be found and would be
      // appended again.
      written &= OverwriteOrAppend(connection, "SELECT * FROM UserInfo WHERE USER_ID=?",
                                   {Bound(win::FieldText(contact.szUserID))},
                                   [&](const AdoRecordsetPtr& recordset, bool append) {
                                     return WriteUserInfoRow(recordset, contact, append);
                                   });
    }
    return written;
  });
}

// The contact's texts are copied, so cutting them to their fields leaves the contact table as it is.
int CKivDBManager::WriteUserInfoRow(const AdoRecordsetPtr& recordset, const FRIEND_INFO& contact, bool append) {
  struct FieldText {
    LPCSTR field;
    CString text;
  } texts[] = {
      {"USER_QORACCOUNT", contact.strAccount},  {"USER_NICKNAME", contact.strNickname},
      {"USER_OLHELLO", contact.strOnlineGreeting}, {"USER_FLHELLO", contact.strOfflineGreeting},
      {"USER_OLMUSIC", contact.strOnlineSound},  {"USER_FLMUSIC", contact.strOfflineSound},
      {"USER_MSGMUSIC", contact.strMessageSound}, {"USER_JOB", contact.strJob},
      {"USER_BIRTHDAY", contact.strBirthday},    {"USER_SEX", contact.strSex},
  };
  murmelo::RowWriter writer(recordset, append, "用户记录错误");
  // Bound by reference because Text may shorten its argument; what it shortens is the local copy.
  for (auto& [field, text] : texts) writer.Text(field, text);
  // The numbers must fit the columns' range checks: USER_FACE 0 to 255, USER_GROUP -32768 to
  // 32767. The options pass through OptionColumnValue for the same reason: 0xFFFFFFFF is stored as
  // -1, while 4294967295 would exceed the INTEGER limit.
  return writer.Value("USER_ID", Bound(win::FieldText(contact.szUserID)))
      .Value("USER_FACE", contact.nFace)
      .Value("USER_GROUP", contact.nGroup)
      .Value("USER_OPTION", OptionColumnValue(contact.dwOptions))
      .Finish();
}
