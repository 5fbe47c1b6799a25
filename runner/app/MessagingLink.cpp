/*
 * Talks to the messaging module through CZylDataChannelCtrl alone, by module name and numeric
 * code. One call switches the connection on; the table codes hand back a row count and a pointer
 * to rows the module owns. LogTable fetches such a table and writes its count and then a line for
 * each row, worded by the function it is given, so contacts and groups share one path into the
 * host log.
 */
#include "MessagingLink.h"

#include <cstddef>
#include <string>

#include "host/HostLog.h"
#include "records/FriendInfo.h"
#include "records/GroupInfo.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylqor {
namespace {

constexpr char kMessagingModule[] = "Murmelo";
constexpr int kSwitchConnection = 0x30003042;
constexpr WPARAM kSwitchOnline = 2;
constexpr int kContactTable = 0x30003040;
constexpr int kGroupTable = 0x30003050;

// The table the module hands out for code: its row count and the first row (null for none).  The rows stay
// valid until the same code is asked again.
template <class Row>
LONG TableOf(int code, const Row*& rows) {
  char* out = nullptr;
  const LONG count = CZylDataChannelCtrl::GetResourceData(kMessagingModule, code, 0, 0, nullptr, 0, &out);
  rows = reinterpret_cast<const Row*>(out);
  // Without rows the count is taken as 0, whatever the module answered, so a caller's loop never
  // touches a null pointer.
  return rows ? count : 0;
}

std::string ContactLine(const FRIEND_INFO& row) {
  return std::string(row.strNickname.GetString()) + " (" + win::FieldText(row.szUserID) + ", group " +
         std::to_string(row.nGroup) +
         (row.strNetAddress.IsEmpty() ? ", offline)" : ", at " + std::string(row.strNetAddress.GetString()) + ")");
}

// For example "Sales (g1, layer 2)", with ", not shown" added when the row has no hItem.
std::string GroupLine(const GROUP_INFO& row) {
  return std::string(row.strName.GetString()) + " (" + row.strGroupID.GetString() + ", layer " +
         std::to_string(row.nLayer) + (row.hItem ? ")" : ", not shown)");
}

// Row must be the type the module uses for this code: the pointer is cast unchecked, and a wrong
// type would misread every row.
template <class Row, class Describe>
void LogTable(zylhost::HostLog& log, int code, const char* what, Describe describe) {
  const Row* rows = nullptr;
  const LONG count = TableOf(code, rows);
  log.Add(zylhost::HostEvent::Kind::Session, kMessagingModule, std::string(what) + " rows: " + std::to_string(count));
  // The rows belong to the module, so they are turned into text here, before the same code can be
  // asked again.
  for (LONG i = 0; i < count; ++i)
    log.Add(zylhost::HostEvent::Kind::Session, kMessagingModule,
            std::string(what) + " " + std::to_string(i) + ": " + describe(rows[static_cast<std::size_t>(i)]));
}

}  // namespace

void MarkMessagingEnabled() {
  // Without the module the flag is left as it is, not cleared.
  if (CZylDataChannelCtrl::GetResourceClass(kMessagingModule))
    zylfc::SetSystemInformation(zylfc::kSystemInfoMessagingEnabled, "1");
}

void SwitchMessagingOn(zylhost::HostLog& log) {
  // This code is sent for its effect; no buffer is passed, and the result is only logged.
  const LONG result =
      CZylDataChannelCtrl::GetResourceData(kMessagingModule, kSwitchConnection, kSwitchOnline, 0, nullptr, 0, nullptr);
  log.Add(zylhost::HostEvent::Kind::Session, kMessagingModule, "connection switched on -> " + std::to_string(result));
}

void LogMessagingTables(zylhost::HostLog& log) {
  LogTable<FRIEND_INFO>(log, kContactTable, "contact", ContactLine);
  LogTable<GROUP_INFO>(log, kGroupTable, "group", GroupLine);
}

}  // namespace zylqor
