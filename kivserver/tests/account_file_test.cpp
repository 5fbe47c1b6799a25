#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kivserver/AccountFile.h"
#include "ticklonnet/UserProof.h"
#include "zyltest/TempFolder.h"

namespace {

// A stored key as a line keeps it, and the same bytes as the earlier form kept the password's salted form.
constexpr char kForm[] = "stored-key:000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr char kServerKey[] = "server-key:202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f";
constexpr char kEarlierForm[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(AccountFileTest, LinesThatAreNoAccountAreRefused) {
  struct Case {
    const char* what;
    std::string line;
    bool account;
  };
  const std::string good = std::string("alice\tU1\t10.0.0.1:8000\t0011\t10000\t") + kForm;
  const Case cases[] = {
      {"an account", good + "\t" + kServerKey, true},
      {"an account made before the server key", good, true},
      {"a short server key", good + "\tserver-key:0001", false},
      {"a server key untagged", good + "\t" + std::string(kServerKey).substr(11), false},
      {"a field missing", std::string("alice\tU1\t10.0.0.1:8000\t0011\t") + kForm, false},
      {"a field too many", good + "\tx", false},
      {"odd hex", std::string("alice\tU1\ta:1\t011\t10000\t") + kForm, false},
      {"no salt", std::string("alice\tU1\ta:1\t\t10000\t") + kForm, false},
      {"a short stored key", "alice\tU1\ta:1\t0011\t10000\tstored-key:0001", false},
      {"a stored key untagged", std::string("alice\tU1\ta:1\t0011\t10000\t") + kEarlierForm, false},
      {"no iterations", std::string("alice\tU1\ta:1\t0011\t0\t") + kForm, false},
      {"fewer iterations than a line is made with", std::string("alice\tU1\ta:1\t0011\t9999\t") + kForm, false},
      {"too many iterations", std::string("alice\tU1\ta:1\t0011\t1000001\t") + kForm, false},
      {"a number with more", std::string("alice\tU1\ta:1\t0011\t10000x\t") + kForm, false},
      {"an empty account", std::string("\tU1\ta:1\t0011\t10000\t") + kForm, false},
      {"a user id too long", std::string("alice\tU1234567890123456\ta:1\t0011\t10000\t") + kForm, false},
      {"a control character", std::string("al\x01ice\tU1\ta:1\t0011\t10000\t") + kForm, false},
      {"no address", std::string("alice\tU1\t\t0011\t10000\t") + kForm, false},
      {"an address too long", "alice\tU1\t" + std::string(256, 'a') + "\t0011\t10000\t" + kForm, false},
  };
  for (const Case& c : cases) EXPECT_EQ(kivserver::ParseAccountLine(c.line).has_value(), c.account) << c.what;
}

constexpr char kEarlierFormWhy[] =
    "is of an earlier form (without the net address, or keeping what a login can be made from): make it again "
    "with --account-line";

// A file is read whole or refused at its first bad line, saying why: every account owns one net address.
TEST(AccountFileTest, AFileIsRefusedAtItsFirstBadLine) {
  const std::string alice = std::string("alice\tU1\t10.0.0.1:8000\t0011\t10000\t") + kForm;
  const std::string bob = std::string("bob\tU2\t10.0.0.2:8000\t0011\t10000\t") + kForm;
  struct Case {
    const char* what;
    std::string text;
    int badLine;  // 0: read
    const char* why;
  };
  const Case cases[] = {
      {"comments, empty lines and CRLF", "# accounts\n\n" + alice + "\r\n" + bob + "\n", 0, ""},
      {"a line that is no account", alice + "\nnot an account\n", 2, "is no account"},
      {"a line of the first form, without an address", std::string("alice\tU1\t0011\t10000\t") + kEarlierForm, 1,
       kEarlierFormWhy},
      {"a line keeping the salted password", std::string("alice\tU1\ta:1\t0011\t10000\t") + kEarlierForm, 1,
       kEarlierFormWhy},
      {"an account given twice", alice + "\n" + std::string("alice\tU2\t10.0.0.2:8000\t0011\t10000\t") + kForm, 2,
       "names an account a line before it named"},
      {"an address given twice", alice + "\n" + std::string("bob\tU2\t10.0.0.1:8000\t0011\t10000\t") + kForm, 2,
       "gives a net address another account owns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kivserver::AccountsError error;
    const auto accounts = kivserver::ParseAccounts(c.text, error);
    EXPECT_EQ(accounts.has_value(), c.badLine == 0);
    if (!accounts) {
      EXPECT_EQ(error.nLine, c.badLine);
      EXPECT_EQ(error.strWhy, c.why);
    }
  }
}

TEST(AccountFileTest, AMadeAccountKeepsNoPasswordAndReadsBack) {
  const kivserver::Account made = kivserver::MakeAccount("bob", "U2", "10.0.0.2:8000", "secret");
  const std::string line = kivserver::AccountLine(made);
  EXPECT_EQ(line.find("secret"), std::string::npos);
  const auto read = kivserver::ParseAccountLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->strAddress, "10.0.0.2:8000");
  const std::string salted = kivnet::SaltedPassword("secret", made.strSalt, made.nIterations);
  EXPECT_EQ(read->strStoredKey, kivnet::StoredKeyOf(salted));
  EXPECT_EQ(read->strServerKey, kivnet::ServerKeyOf(salted));
  EXPECT_NE(kivserver::MakeAccount("bob", "U2", "10.0.0.2:8000", "secret").strSalt, made.strSalt)
      << "a fresh salt each time";
  EXPECT_EQ(made.nIterations, kivnet::kProofIterations) << "unless asked for more";
}

// An account made with more iterations keeps its count in its line, and its user proves himself with it.
TEST(AccountFileTest, AnAccountOfAHigherIterationCountReadsBackAndLogsIn) {
  constexpr std::uint32_t kIterations = 4 * kivnet::kProofIterations;
  const kivserver::Account made = kivserver::MakeAccount("bob", "U2", "bob:1", "secret", kIterations);
  const auto read = kivserver::ParseAccountLine(kivserver::AccountLine(made));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->nIterations, kIterations);
  const std::string nonce = kivnet::RandomBytes(kivnet::kNonceSize);
  const std::string proof =
      kivnet::ProofOfUser(kivnet::SaltedPassword("secret", read->strSalt, kIterations), nonce, "bob", "bob:1");
  EXPECT_TRUE(kivnet::ProofMatches(read->strStoredKey, proof, nonce, "bob", "bob:1"));
  const std::string atTheOldCount = kivnet::ProofOfUser(
      kivnet::SaltedPassword("secret", read->strSalt, kivnet::kProofIterations), nonce, "bob", "bob:1");
  EXPECT_FALSE(kivnet::ProofMatches(read->strStoredKey, atTheOldCount, nonce, "bob", "bob:1"));
}

// The file holds what logins are checked against: one that other users may read or change is refused.
TEST(AccountFileTest, AFileOthersMayReadIsRefused) {
  const zyltest::TempFolder folder("kiv_accounts");
  const std::filesystem::path file = folder.Path() / "kiv_accounts.txt";
  std::ofstream(file) << kivserver::AccountLine(kivserver::MakeAccount("bob", "U2", "bob:1", "secret")) << "\n";
  struct Case {
    mode_t mode;
    bool read;
  };
  for (const Case& c : {Case{0600, true}, Case{0400, true}, Case{0640, false}, Case{0604, false}, Case{0620, false}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    std::string why;
    EXPECT_EQ(kivserver::ReadAccountsFile(file, why).has_value(), c.read) << why;
    if (!c.read) {
      EXPECT_NE(why.find("may be read or changed by other users"), std::string::npos) << why;
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
