#include "kivserver/AccountFile.h"

#include <charconv>
#include <set>

#include "ticklonnet/UserProof.h"

namespace kivserver {
namespace {

constexpr std::size_t kFieldCount = 6;
constexpr std::size_t kStoredFormSize = 32;

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
    if (error != std::errc() || end != hex.data() + at + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    hex.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(byte) & 0xF]);
  }
  return hex;
}

// A name field: not empty, within its bound, no control characters.
bool IsName(std::string_view name, std::size_t bound) {
  if (name.empty() || name.size() > bound) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// A line of the earlier form: an account without its net address, which reads once an address is put in.
bool IsEarlierFormLine(std::string_view line) {
  const std::size_t first = line.find('\t');
  const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  std::string withAddress(line);
  withAddress.insert(second, "\tx");
  return ParseAccountLine(withAddress).has_value();
}

}  // namespace

std::optional<Account> ParseAccountLine(std::string_view line) {
  std::string_view fields[kFieldCount];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    if (count == kFieldCount) return std::nullopt;
    fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != kFieldCount || !IsName(fields[0], kMaxAccountSize) || !IsName(fields[1], kMaxUserIDSize) ||
      !IsName(fields[2], kMaxAddressSize)) {
    return std::nullopt;
  }
  Account account{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}, 0, {}};
  const std::optional<std::string> salt = FromHex(fields[3]);
  const std::optional<std::string> form = FromHex(fields[5]);
  const auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), account.nIterations);
  if (!salt || salt->empty() || !form || form->size() != kStoredFormSize || error != std::errc() ||
      end != fields[4].data() + fields[4].size() || account.nIterations == 0 ||
      account.nIterations > kivnet::kMaxProofIterations) {
    return std::nullopt;
  }
  account.strSalt = *salt;
  account.strStoredForm = *form;
  return account;
}

std::optional<std::vector<Account>> ParseAccounts(std::string_view text, AccountsError& error) {
  std::vector<Account> accounts;
  std::set<std::string, std::less<>> names;
  std::set<std::string, std::less<>> addresses;
  int number = 0;
  auto refuse = [&](std::string why) {
    error = AccountsError{number, std::move(why)};
    return std::nullopt;
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::optional<Account> account = ParseAccountLine(line);
    if (!account && IsEarlierFormLine(line)) {
      return refuse("has no net address (a line of the earlier form): make it again with --account-line");
    }
    if (!account) return refuse("is no account");
    if (!names.insert(account->strAccount).second) return refuse("names an account a line before it named");
    if (!addresses.insert(account->strAddress).second) return refuse("gives a net address another account owns");
    accounts.push_back(std::move(*account));
  }
  return accounts;
}

Account MakeAccount(std::string_view account, std::string_view userID, std::string_view address,
                    std::string_view password) {
  Account made{std::string(account), std::string(userID), std::string(address), kivnet::RandomBytes(kivnet::kSaltSize),
               kivnet::kProofIterations, {}};
  made.strStoredForm = kivnet::StoredPasswordForm(password, made.strSalt, made.nIterations);
  return made;
}

std::string AccountLine(const Account& account) {
  return account.strAccount + '\t' + account.strUserID + '\t' + account.strAddress + '\t' + ToHex(account.strSalt) +
         '\t' + std::to_string(account.nIterations) + '\t' + ToHex(account.strStoredForm);
}

}  // namespace kivserver
