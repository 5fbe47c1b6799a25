// The messaging server's accounts: one line per account, fields separated by tabs,
//
//   account <TAB> user id <TAB> salt (hex) <TAB> iterations <TAB> the password's stored form (hex)
//
// (ticklonnet/UserProof.h says what the stored form is).  Empty lines and lines starting with '#' are skipped.
// The password itself is kept nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivserver {

// Bounds of a line's fields.
constexpr std::size_t kMaxAccountSize = 39;  // as a head command's sender field holds it
constexpr std::size_t kMaxUserIDSize = 15;

struct Account {
  std::string strAccount;
  std::string strUserID;
  std::string strSalt;
  std::uint32_t nIterations = 0;
  std::string strStoredForm;
};

// One line; nullopt for a line that is not an account.
std::optional<Account> ParseAccountLine(std::string_view line);
// The accounts of a file's text; nullopt, with the number of the first bad line, when a line is no account.
std::optional<std::vector<Account>> ParseAccounts(std::string_view text, int& badLine);

// An account with a fresh salt and the stored form of the password, and its line.
Account MakeAccount(std::string_view account, std::string_view userID, std::string_view password);
std::string AccountLine(const Account& account);

}  // namespace kivserver
