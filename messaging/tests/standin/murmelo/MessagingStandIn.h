// The messaging module as the other modules meet it in their tests: a stand-in registered as "Murmelo" that
// hands out contact and group tables of the test's own.  The rows are the module's own records, an interface
// between the modules of one process.
#pragma once

#include <string_view>
#include <vector>

#include "FriendInfo.h"
#include "GroupInfo.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

namespace murmelo_standin {

inline FRIEND_INFO Contact(std::string_view userId, std::string_view nickname, std::string_view netAddress = "") {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, userId);
  row.strNickname = CString(nickname);
  row.strNetAddress = CString(netAddress);
  return row;
}

// A group row with the rights bits (kGroupRight...).
inline GROUP_INFO Group(std::string_view groupId, std::string_view name, int rights = 0) {
  GROUP_INFO row;
  row.strGroupID = CString(groupId);
  row.strName = CString(name);
  row.nRights = rights;
  return row;
}

// The messaging module's contact and group tables as a test sets them; the stand-in hands them out in place,
// so a test may change them between calls.
struct MessagingTables {
  std::vector<FRIEND_INFO> contacts;
  std::vector<GROUP_INFO> groups;
};

// Answers the table codes from the test's tables (none: 0 rows, no pointer) and counts how often each table
// was asked for.  Register it as kResourceName under kResourceId; a test may derive to hear other codes.
class CMessagingStandIn : public CZylResource {
 public:
  static constexpr int kResourceId = 90000;
  static constexpr char kResourceName[] = "Murmelo";
  static constexpr int kContactTable = 0x30003040;
  static constexpr int kGroupTable = 0x30003050;

  explicit CMessagingStandIn(const MessagingTables* tables) : m_tables(tables) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code == kContactTable) {
      ++contactAsks;
      return HandOut(m_tables ? &m_tables->contacts : nullptr, out);
    }
    if (code == kGroupTable) {
      ++groupAsks;
      return HandOut(m_tables ? &m_tables->groups : nullptr, out);
    }
    return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
  }

  int contactAsks = 0;
  int groupAsks = 0;

 private:
  template <class Row>
  static LONG HandOut(const std::vector<Row>* rows, char** out) {
    const bool any = rows && !rows->empty();
    if (out) *out = any ? reinterpret_cast<char*>(const_cast<Row*>(rows->data())) : nullptr;
    return any ? static_cast<LONG>(rows->size()) : 0;
  }

  const MessagingTables* m_tables;
};

}  // namespace murmelo_standin
