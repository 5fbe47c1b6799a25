// The runner's side of the messaging module ("Murmelo"): telling the workbench it is there, switching its
// connection on as the host does after a login, and reading its contact and group tables as the mail module does, into the host log.
#pragma once

namespace zylhost {
class HostLog;
}

namespace zylqor {

// The host's messaging flag (system information 18) is set while the messaging module is loaded, before the
// user's document opens, so the workbench offers its messaging menu.
void MarkMessagingEnabled();

// Code 0x30003042 with wParam 2: the module goes online and logs in to the outer system.
void SwitchMessagingOn(zylhost::HostLog& log);

// Codes 0x30003040 and 0x30003050: the tables' row counts and each row's name, as session events.
void LogMessagingTables(zylhost::HostLog& log);

}  // namespace zylqor
