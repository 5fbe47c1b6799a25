/*
 * Runs the kivserver child for a session and points this process's messaging sessions at it. The
 * constructor reads the fixtures' accounts, has kivserver turn each into a line of an accounts
 * file, starts the server on that file and takes the port from its first line. A port of 0 means
 * that a step failed, and ServeUser then serves nobody. StopAndReport has to run before
 * destruction if the routing line is wanted, because the destructor prints nothing.
 */
#include "SessionMessagingServer.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "RunnerOutput.h"
#include "ticklonnet/KivNetServer.h"
#include "win/path.h"

namespace zylqor {

namespace fs = std::filesystem;

namespace {

constexpr char kAccountsFixture[] = "messaging_accounts.txt";
constexpr char kReadyWord[] = "ready ";

// The fields of a line split at its tabs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // An empty field between two tabs is kept, but nothing is added after a final tab: "a\tb\t"
  // gives two fields. A line with an empty password thus has three fields and fails the count of
  // four.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// The port of the server's "ready PORT"; 0 for any other line.
WORD ReadyPort(const std::optional<std::string>& line) {
  if (!line || !line->starts_with(kReadyWord)) return 0;
  // sizeof counts the closing NUL, hence the minus one: six characters are cut, so "ready 5222"
  // leaves "5222".
  const std::string_view digits = std::string_view(*line).substr(sizeof kReadyWord - 1);
  WORD port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The digits must fill the rest of the line and fit a WORD: "ready 52x" stops early and "ready
  // 70000" overflows, so both give 0.
  return error == std::errc() && end == digits.data() + digits.size() ? port : 0;
}

}  // namespace

// All or nothing: the first bad line refuses the whole file. A file of blank and "#" lines alone
// succeeds with an empty list, and reason is written only on failure.
std::optional<std::vector<MessagingAccount>> ReadMessagingAccounts(const fs::path& fixtures, std::string& reason) {
  const fs::path file = fixtures / kAccountsFixture;
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    reason = file.string() + " can't be read";
    return std::nullopt;
  }
  std::vector<MessagingAccount> accounts;
  std::istringstream lines(*text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank and comment lines are skipped, so the reason names the line as an
    // editor numbers it.
    ++number;
    if (line.empty() || line.starts_with('#')) continue;
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() != 4 || std::ranges::any_of(fields, [](const std::string& field) { return field.empty(); })) {
      reason = "line " + std::to_string(number) + " of " + file.string() +
               " is no account, user id, net address and password";
      return std::nullopt;
    }
    accounts.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return accounts;
}

void UseSessionMessagingServer(WORD port, const std::vector<MessagingAccount>& accounts) {
  kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", port});
  for (const MessagingAccount& account : accounts) kivnet::SetAccountPassword(account.account, account.password);
}

SessionMessagingServer::SessionMessagingServer(const fs::path& fixtures, const std::string& userId) {
  std::string reason;
  const std::optional<std::vector<MessagingAccount>> accounts = ReadMessagingAccounts(fixtures, reason);
  // mkdtemp overwrites the six X's in place, so this string names a real folder only after that
  // call succeeds.
  std::string folder = (fs::temp_directory_path() / "zylqor-messaging-XXXXXX").string();
  const fs::path program = ProgramFolder() / "kivserver";
  if (!accounts) {
    Print("no messaging server: " + reason);
  } else if (!fs::exists(program)) {
    Print("no messaging server: " + program.string() + " is missing");
  } else if (::mkdtemp(folder.data()) == nullptr) {
    Print("no messaging server: no folder for its accounts file");
  } else {
    // Set before the accounts file is made: WriteAccountsFile writes there, and the destructor
    // removes the folder even if the server never starts.
    m_folder = folder;
    const std::optional<fs::path> accountsFile = WriteAccountsFile(*accounts);
    if (accountsFile) m_program = std::make_unique<ChildProgram>(program, std::vector<std::string>{"--accounts", accountsFile->string()}, m_folder);
    m_port = m_program ? ReadyPort(m_program->ReadLine(ChildProgram::kWaitMs)) : 0;
  }
  if (m_port == 0) return;
  m_accounts = *accounts;
  // The server knows all the accounts, but this process gets only the passwords of userId's own;
  // ServeUser adds another user's later.
  std::vector<MessagingAccount> own;
  for (const MessagingAccount& account : *accounts)
    if (account.userId == userId) own.push_back(account);
  UseSessionMessagingServer(m_port, own);
  Print("messaging server kivserver at 127.0.0.1:" + std::to_string(m_port) + ", " + std::to_string(accounts->size()) +
        " account(s) from " + (fixtures / kAccountsFixture).string());
}

std::optional<fs::path> SessionMessagingServer::WriteAccountsFile(const std::vector<MessagingAccount>& accounts) const {
  const fs::path file = m_folder / "accounts.txt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // The server serves an accounts file only when no other user may read or change it; the lines go in after.
  std::error_code denied;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, denied);
  if (denied) {
    Print("no messaging server: " + file.string() + " can't be kept from other users");
    return std::nullopt;
  }
  for (const MessagingAccount& account : accounts) {
    // One short kivserver run makes each line. The password goes in through stdin, since a
    // process's arguments can commonly be read by other processes.
    ChildProgram maker(ProgramFolder() / "kivserver", {"--account-line", account.account, account.userId, account.address},
                       m_folder, ChildProgram::Input::FromRunner);
    const bool written = maker.Write(account.password + "\n");
    maker.CloseInput();
    // After a failed write the read is skipped, which saves waiting out the time limit for a line.
    const std::optional<std::string> line = written ? maker.ReadLine(ChildProgram::kWaitMs) : std::nullopt;
    maker.Stop(ChildProgram::kWaitMs);
    // A line that begins with "kivserver:" counts as the program's complaint and is quoted in the
    // message, not stored as an account.
    if (!line || line->starts_with("kivserver:")) {
      Print("no messaging server: no account line for " + account.account + (line ? " (" + *line + ")" : ""));
      return std::nullopt;
    }
    out << *line << "\n";
  }
  // Closing flushes the stream, so the test below also catches a late write error, and the server
  // starts on a complete file.
  out.close();
  if (out) return file;
  Print("no messaging server: " + file.string() + " can't be written");
  return std::nullopt;
}

std::optional<std::string> SessionMessagingServer::ServeUser(const std::string& userId) {
  // Takes the first account in file order when a user has several, whereas the constructor sets
  // the passwords of all of them.
  const auto account = std::ranges::find(m_accounts, userId, &MessagingAccount::userId);
  if (m_port == 0 || account == m_accounts.end()) return std::nullopt;
  kivnet::SetAccountPassword(account->account, account->password);
  return account->address;
}

void SessionMessagingServer::StopAndReport() {
  if (!m_program || !m_program->IsRunning()) return;
  // Stop comes before the read because the routing line is expected as the server ends.
  m_program->Stop(0);
  const std::optional<std::string> routed = m_program->ReadLine(ChildProgram::kWaitMs);
  Print("messaging server " + (routed ? *routed : "ended without telling what it routed"));
}

SessionMessagingServer::~SessionMessagingServer() {
  // The setting is withdrawn before the child goes, and the folder is removed last, once no server
  // uses it.
  kivnet::UseMessagingServer(std::nullopt);
  m_program.reset();
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

}  // namespace zylqor
