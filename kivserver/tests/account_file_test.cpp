#include <gtest/gtest.h>

#include <string>

#include "kivserver/AccountFile.h"
#include "ticklonnet/UserProof.h"

namespace {

constexpr char kForm[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(AccountFileTest, LinesThatAreNoAccountAreRefused) {
  struct Case {
    const char* what;
    std::string line;
    bool account;
  };
  const std::string good = std::string("alice\tU1\t0011\t10\t") + kForm;
  const Case cases[] = {
      {"an account", good, true},
      {"a field missing", std::string("alice\tU1\t0011\t") + kForm, false},
      {"a field too many", good + "\tx", false},
      {"odd hex", std::string("alice\tU1\t011\t10\t") + kForm, false},
      {"no salt", std::string("alice\tU1\t\t10\t") + kForm, false},
      {"a short stored form", "alice\tU1\t0011\t10\t0001", false},
      {"no iterations", std::string("alice\tU1\t0011\t0\t") + kForm, false},
      {"too many iterations", std::string("alice\tU1\t0011\t1000001\t") + kForm, false},
      {"a number with more", std::string("alice\tU1\t0011\t10x\t") + kForm, false},
      {"an empty account", std::string("\tU1\t0011\t10\t") + kForm, false},
      {"a user id too long", std::string("alice\tU1234567890123456\t0011\t10\t") + kForm, false},
      {"a control character", std::string("al\x01ice\tU1\t0011\t10\t") + kForm, false},
  };
  for (const Case& c : cases) EXPECT_EQ(kivserver::ParseAccountLine(c.line).has_value(), c.account) << c.what;

  int badLine = 0;
  EXPECT_TRUE(kivserver::ParseAccounts("# accounts\n\n" + good + "\r\n", badLine));
  EXPECT_FALSE(kivserver::ParseAccounts(good + "\nnot an account\n", badLine));
  EXPECT_EQ(badLine, 2);
}

TEST(AccountFileTest, AMadeAccountKeepsNoPasswordAndReadsBack) {
  const kivserver::Account made = kivserver::MakeAccount("bob", "U2", "secret");
  const std::string line = kivserver::AccountLine(made);
  EXPECT_EQ(line.find("secret"), std::string::npos);
  const auto read = kivserver::ParseAccountLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->strStoredForm, kivnet::StoredPasswordForm("secret", made.strSalt, made.nIterations));
  EXPECT_NE(kivserver::MakeAccount("bob", "U2", "secret").strSalt, made.strSalt) << "a fresh salt each time";
}

}  // namespace
