// The messaging server's accounts: one line per account, fields separated by tabs,
//
//   account <TAB> user id <TAB> net address <TAB> salt (hex) <TAB> iterations <TAB> "stored-key:" stored key (hex)
//   <TAB> "server-key:" server key (hex)
// (iterations from kivnet::kProofIterations to kivnet::kMaxProofIterations, as sessions derive their proofs)
//
// (ticklonnet/UserProof.h says what the keys are: nothing a login can be made from; the server key proves the
// server to the account's sessions).  A line made before the server key ends at the stored key: it is read as it
// stands (the server key can't be derived from what it keeps), and the account's sessions refuse the server's
// Welcome until the line is made again with the password (kivserver --account-line), which the server says at
// its start.  The net address is
// the account's own: its sessions log in there and nowhere else, and no other account may use it.  Empty lines
// and lines starting with '#' are skipped.  The password itself is kept nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ticklonnet/UserProof.h"

namespace kivserver {

// Bounds of a line's fields.
constexpr std::size_t kMaxAccountSize = 39;  // as a head command's sender field holds it
constexpr std::size_t kMaxUserIDSize = 15;
// The longest net address a session may connect under or send to.
constexpr std::size_t kMaxAddressSize = 255;

struct Account {
  std::string strAccount;
  std::string strUserID;
  std::string strAddress;
  std::string strSalt;
  std::uint32_t nIterations = 0;
  std::string strStoredKey;
  std::string strServerKey;  // empty on a line made before it
};

// One line; nullopt for a line that is not an account.
std::optional<Account> ParseAccountLine(std::string_view line);

// Why a file's text is refused: the number of its first bad line and what is wrong with it.
struct AccountsError {
  int nLine = 0;
  std::string strWhy;
};
// The accounts of a file's text; nullopt with the error when a line is no account, is a line of an earlier form
// (without the net address, or keeping the password's salted form, from which a login can be made: its account
// must be made again), or names an account or a net address a line before it named.
std::optional<std::vector<Account>> ParseAccounts(std::string_view text, AccountsError& error);

// The accounts of the file; nullopt with the reason when it can't be read, other users may read or change it, or
// its text is refused (the line's number and why).
std::optional<std::vector<Account>> ReadAccountsFile(const std::string& path, std::string& why);

// An account with a fresh salt and the stored key of the password derived with the iteration count (from
// kivnet::kProofIterations to kivnet::kMaxProofIterations; the line keeps it), and its line.
Account MakeAccount(std::string_view account, std::string_view userID, std::string_view address,
                    std::string_view password, std::uint32_t iterations = kivnet::kProofIterations);
std::string AccountLine(const Account& account);

}  // namespace kivserver
