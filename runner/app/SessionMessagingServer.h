// The messaging server kivserver for a runner's session: kivserver from this program's folder, on an accounts
// file of its own in a temporary folder, made from the fixtures' accounts ("messaging_accounts.txt") before the
// modules start and stopped after them.  The messaging sessions of the processes that choose it (the messaging
// module's, the peer process's) reach it over TCP; after the session it tells what it routed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "win/types.h"

namespace zylqor {

// An account of the fixtures' messaging accounts, which logs in at its own net address only; the password is
// fixture data, set in memory only.
struct MessagingAccount {
  std::string account;
  std::string userId;
  std::string address;
  std::string password;
};

// The accounts of the fixtures' file, or nullopt with the reason (a line that is no account names its number).
std::optional<std::vector<MessagingAccount>> ReadMessagingAccounts(const std::filesystem::path& fixtures,
                                                                   std::string& reason);

// This process's messaging sessions go to the server at the port and prove their users with the accounts'
// passwords.
void UseSessionMessagingServer(WORD port, const std::vector<MessagingAccount>& accounts);

class SessionMessagingServer {
 public:
  // Starts the server; this process's sessions then go to it, proving the user of userId only.
  SessionMessagingServer(const std::filesystem::path& fixtures, const std::string& userId);
  // Stops it (without a report) unless stopped.
  ~SessionMessagingServer();
  SessionMessagingServer(const SessionMessagingServer&) = delete;
  SessionMessagingServer& operator=(const SessionMessagingServer&) = delete;

  // 0 when it did not start.
  WORD Port() const { return m_port; }
  // Stops the server and prints what it routed between the sessions ("messaging server routed ...").
  void StopAndReport();
  // Another user logs in on the workbench: this process's sessions prove him too.  His account's net address,
  // the one he connects under; nullopt when the server did not start or the fixtures give him no account.
  std::optional<std::string> ServeUser(const std::string& userId);

 private:
  // The accounts file's lines made by the server program, written into the folder: its path, or nullopt.
  std::optional<std::filesystem::path> WriteAccountsFile(const std::vector<MessagingAccount>& accounts) const;

  std::filesystem::path m_folder;
  std::unique_ptr<ChildProgram> m_program;
  std::vector<MessagingAccount> m_accounts;
  WORD m_port = 0;
};

}  // namespace zylqor
