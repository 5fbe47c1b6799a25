// Lines of the messaging server's accounts file: a line that reads as an account is written back the same.
#include <string>
#include <string_view>

#include "kivserver/AccountFile.h"
#include "zyltest/FuzzSupport.h"

// Feeds arbitrary bytes to the accounts parser, first as a whole file's text, where the result is
// dropped and the run itself is the test, then as one line, whose fields must survive being
// written and read again.
ZYL_FUZZ_TARGET(account_line)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kivserver::AccountsError error;
  kivserver::ParseAccounts(text, error);
  if (const std::optional<kivserver::Account> account = kivserver::ParseAccountLine(text)) {
    // Fields are compared rather than text, since hex digits read in either case but are written
    // lowercase: 4A comes back as 4a.
    const std::optional<kivserver::Account> again = kivserver::ParseAccountLine(kivserver::AccountLine(*account));
    zyltest::FuzzRequire(again && again->strAccount == account->strAccount && again->strUserID == account->strUserID &&
                             again->strAddress == account->strAddress &&
                             again->strSalt == account->strSalt && again->nIterations == account->nIterations &&
                             again->strStoredKey == account->strStoredKey &&
                             again->strServerKey == account->strServerKey,
                         "an account line reads back as written");
  }
  return 0;
}
