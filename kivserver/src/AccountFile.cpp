/*
 * Turns the text of an accounts file into checked Account records, and an Account back into its
 * line. Reading goes from ReadAccountsFile through ReadOwnersFile, which checks the permissions
 * before it reads, to ParseAccounts, which splits the text and gives each line that is neither
 * empty nor a comment to ParseAccountLine. The first failure ends the reading, and the caller gets
 * a reason instead of a partial list. MakeAccount and AccountLine go the other way, so the field
 * order, tags and hex that AccountLine writes must stay in step with what ParseAccountLine takes.
 */
#include "kivserver/AccountFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

#include "ticklonnet/UserProof.h"

namespace kivserver {
namespace {

// A line of the form before the server key ends at the stored key.
constexpr std::size_t kFieldsWithoutServerKey = 6;
constexpr std::size_t kFieldCount = 7;
constexpr std::string_view kStoredKeyTag = "stored-key:";
constexpr std::string_view kServerKeyTag = "server-key:";
// The permission bits of group and others: an accounts file has none.
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// Takes two digits at a time, so "4a" gives the one byte 74. Empty input gives an empty string,
// not nullopt, so a caller that needs bytes must check for them.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
    // In a pair such as "4g" from_chars succeeds on the 4 alone; the end pointer shows that the
    // second character was not a digit.
    if (error != std::errc() || end != hex.data() + at + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    // Without the cast a byte from 0x80 up could be a negative char and index before the table;
    // 0xAF gives 10 and 15, so "af".
    hex.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(byte) & 0xF]);
  }
  return hex;
}

// A name field: not empty, within its bound, no control characters.
bool IsName(std::string_view name, std::size_t bound) {
  if (name.empty() || name.size() > bound) return false;
  // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
  // control characters. Refusing control characters also keeps tabs and newlines, which separate
  // fields and lines, out of a name.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// A line of an earlier form, which reads once it is brought to this one: the password's salted form kept where
// the stored key goes (untagged), with the net address or without it.
bool IsEarlierFormLine(std::string_view line) {
  const std::size_t last = line.rfind('\t');
  if (last == std::string_view::npos) return false;
  std::string tagged = std::string(line.substr(0, last + 1)) + std::string(kStoredKeyTag) + std::string(line.substr(last + 1));
  if (ParseAccountLine(tagged)) return true;
  const std::size_t first = tagged.find('\t');
  const std::size_t second = first == std::string::npos ? first : tagged.find('\t', first + 1);
  if (second == std::string::npos) return false;
  // Without the net address the third field is the salt, so a placeholder address goes in before
  // the second tab: account, user id, x, salt, iterations, key.
  tagged.insert(second, "\tx");
  return ParseAccountLine(tagged).has_value();
}

std::optional<std::string> ReadOwnersFile(const std::string& path, std::string& why) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
    // The reason is built before the descriptor is closed, as close may change errno.
    why = "can't read " + path + ": " + std::strerror(errno);
    if (descriptor >= 0) ::close(descriptor);
    return std::nullopt;
  }
  // The mode comes from the open descriptor, so it is that of the very file read below. Mode 0640
  // leaves 040 under the mask and is refused; 0600 leaves nothing.
  if ((status.st_mode & kOthersBits) != 0) {
    ::close(descriptor);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    why = "the accounts file " + path + " may be read or changed by other users (mode " + mode +
          "): make it readable by its owner only (chmod 600)";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
    // A read interrupted by a signal took nothing, and the loop's condition reads again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = "can't read " + path + ": " + std::strerror(errno);
      ::close(descriptor);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return text;
}

}  // namespace

std::optional<Account> ParseAccountLine(std::string_view line) {
  std::string_view fields[kFieldCount];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // Checked before the store, so an eighth field is refused instead of written past the array.
    if (count == kFieldCount) return std::nullopt;
    fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if ((count != kFieldCount && count != kFieldsWithoutServerKey) || !IsName(fields[0], kMaxAccountSize) || !IsName(fields[1], kMaxUserIDSize) ||
      !IsName(fields[2], kMaxAddressSize)) {
    return std::nullopt;
  }
  Account account{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}, 0, {}, {}};
  const std::optional<std::string> salt = FromHex(fields[3]);
  const std::optional<std::string> key =
      fields[5].starts_with(kStoredKeyTag) ? FromHex(fields[5].substr(kStoredKeyTag.size())) : std::nullopt;
  const auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), account.nIterations);
  // The number must fill its field: "5000x" stops early, and a value too large for 32 bits sets
  // the error. An empty salt field decodes without failing, hence its own check.
  if (!salt || salt->empty() || !key || key->size() != kivnet::kStoredKeySize || error != std::errc() ||
      end != fields[4].data() + fields[4].size() || account.nIterations < kivnet::kProofIterations ||
      account.nIterations > kivnet::kMaxProofIterations) {
    return std::nullopt;
  }
  // With six fields strServerKey stays empty. A seventh that is there must be valid; a bad one
  // refuses the line and is not treated as missing.
  if (count == kFieldCount) {
    const std::optional<std::string> serverKey =
        fields[6].starts_with(kServerKeyTag) ? FromHex(fields[6].substr(kServerKeyTag.size())) : std::nullopt;
    if (!serverKey || serverKey->size() != kivnet::kServerKeySize) return std::nullopt;
    account.strServerKey = *serverKey;
  }
  account.strSalt = *salt;
  account.strStoredKey = *key;
  return account;
}

std::optional<std::vector<Account>> ParseAccounts(std::string_view text, AccountsError& error) {
  std::vector<Account> accounts;
  std::set<std::string, std::less<>> names;
  std::set<std::string, std::less<>> addresses;
  int number = 0;
  // Takes the number of the line being read at the time of the call, and its nullopt becomes the
  // result of ParseAccounts.
  auto refuse = [&](std::string why) {
    error = AccountsError{number, std::move(why)};
    return std::nullopt;
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // After a last line without a newline this is one past the size, which ends the loop; a
    // newline at the very end starts no further line.
    start = end + 1;
    // Counted before any line is skipped, so the number matches the line's place in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::optional<Account> account = ParseAccountLine(line);
    if (!account && IsEarlierFormLine(line)) {
      return refuse(
          "is of an earlier form (without the net address, or keeping what a login can be made from): make it "
          "again with --account-line");
    }
    if (!account) return refuse("is no account");
    if (!names.insert(account->strAccount).second) return refuse("names an account a line before it named");
    if (!addresses.insert(account->strAddress).second) return refuse("gives a net address another account owns");
    accounts.push_back(std::move(*account));
  }
  return accounts;
}

std::optional<std::vector<Account>> ReadAccountsFile(const std::string& path, std::string& why) {
  const std::optional<std::string> text = ReadOwnersFile(path, why);
  if (!text) return std::nullopt;
  AccountsError error;
  std::optional<std::vector<Account>> accounts = ParseAccounts(*text, error);
  if (!accounts) why = "line " + std::to_string(error.nLine) + " of the accounts file " + error.strWhy;
  return accounts;
}

// Checks none of its arguments: the line reads back only if the names and the iteration count keep
// ParseAccountLine's bounds.
Account MakeAccount(std::string_view account, std::string_view userID, std::string_view address,
                    std::string_view password, std::uint32_t iterations) {
  Account made{std::string(account), std::string(userID), std::string(address), kivnet::RandomBytes(kivnet::kSaltSize),
               iterations, {}, {}};
  const std::string salted = kivnet::SaltedPassword(password, made.strSalt, made.nIterations);
  made.strStoredKey = kivnet::StoredKeyOf(salted);
  made.strServerKey = kivnet::ServerKeyOf(salted);
  return made;
}

// Without a server key the last tab is left out too, giving the six-field form; a seventh field
// left empty would be refused on reading.
std::string AccountLine(const Account& account) {
  return account.strAccount + '\t' + account.strUserID + '\t' + account.strAddress + '\t' + ToHex(account.strSalt) +
         '\t' + std::to_string(account.nIterations) + '\t' + std::string(kStoredKeyTag) + ToHex(account.strStoredKey) +
         (account.strServerKey.empty() ? std::string() : '\t' + std::string(kServerKeyTag) + ToHex(account.strServerKey));
}

}  // namespace kivserver
