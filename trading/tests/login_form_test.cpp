/*
 * Checks the login form's logic through plain functions and value types, without creating a
 * window. For the code and its image, a second generator with the same seed replays the expected
 * draws, so their number and order are part of what the tests fix. List items lead to a login
 * choice, a choice to a request compared byte by byte, and the answer's head to success or a
 * failure text. The waits for answers run on a manual clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/clock.h"
#include "windows/RegisterForm.h"

namespace kestro::login {
namespace {

TEST(LoginFormTest, CodesNeverHoldAFour) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    CodeRandom random(seed);
    for (unsigned tick : {0u, 1u, 499u, 500u, 12345u}) {
      const std::string code = NewVerifyCode(random, tick);
      ASSERT_EQ(code.size(), 4u);
      EXPECT_EQ(code.find('4'), std::string::npos) << "seed " << seed << " tick " << tick;
      EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    }
  }
}

TEST(LoginFormTest, ASeededGeneratorRepeatsItsCodes) {
  CodeRandom first(7), second(7);
  EXPECT_EQ(NewVerifyCode(first, 42), NewVerifyCode(second, 42));
  EXPECT_EQ(NewVerifyCode(first, 3), NewVerifyCode(second, 3));
}

TEST(LoginFormTest, AFourIsReplacedByPosition) {
  // Search the seeds for a code whose raw draw held a 4 at each position; the replacement must stand there.
  const char kInstead[] = {'8', '6', '9', '2'};
  // Records which positions had a 4, since otherwise a replacement might never be exercised. Raw
  // digits 4471, for example, have to become 8671: 8 at the first position, 6 at the second.
  bool seen[4] = {};
  for (unsigned seed = 0; seed < 2000; ++seed) {
    CodeRandom raw(seed), replaced(seed);
    // Replay the draws without replacement.
    std::string digits;
    for (int position = 0; position < 4; ++position) {
      if (position > 0) {
        // From the second digit on, a draw modulo 100 says how many further draws are thrown away
        // before the digit. For the first nothing is skipped, which goes with the tick 0 given
        // below.
        for (int skip = raw.Next() % 100; skip > 0; --skip) raw.Next();
      }
      digits += static_cast<char>('0' + raw.Next() % 10);
    }
    const std::string code = NewVerifyCode(replaced, 0);
    for (int position = 0; position < 4; ++position) {
      if (digits[position] == '4') {
        EXPECT_EQ(code[position], kInstead[position]);
        seen[position] = true;
      } else {
        EXPECT_EQ(code[position], digits[position]);
      }
    }
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

// Positions start at 4 with a step of 21 for widths 12 and 13 and 23 for 16; all three fit 15 plus
// half the width in whole numbers, as 13 / 2 is 6.
TEST(LoginFormTest, DigitPositionsFollowTheCharacterWidth) {
  struct Case {
    int cw;
    std::vector<int> positions;
  } cases[] = {{12, {4, 25, 46, 67}}, {13, {4, 25, 46, 67}}, {16, {4, 27, 50, 73}}};
  for (const Case& c : cases) EXPECT_EQ(DigitPositions(c.cw), c.positions) << c.cw;
  EXPECT_EQ(kCodeImageWidth, 108);
  EXPECT_EQ(kCodeImageHeight, 36);
}

TEST(LoginFormTest, TheCodeImageDrawsItsNoiseThenEachDigitsFont) {
  CodeRandom random(5), replay(5);
  const CodeImagePlan plan = PlanCodeImage(random);
  ASSERT_EQ(plan.strokes.size(), 15u);
  for (int row = 0; row < 15; ++row) {
    // Declarators in one declaration are evaluated in order, so a is the earlier draw. With a =
    // 250 and b = 7 the stroke runs from 250 % 103 = 44 to 44 + 2 = 46.
    const int a = replay.Next(), b = replay.Next();
    EXPECT_EQ(plan.strokes[row].row, row);
    EXPECT_EQ(plan.strokes[row].from, a % 103);
    EXPECT_EQ(plan.strokes[row].to, a % 103 + b % 5);
  }
  const char* faces[] = {"MS Sans Serif", "Arial", "宋体", "黑体"};
  ASSERT_EQ(plan.fonts.size(), 4u);
  for (const CodeDigitFont& font : plan.fonts) {
    // The order of these lines is the order of the draws: skip count, skipped draws, face, height,
    // weight, italic, underline. Swapping two would compare the wrong draws.
    for (int skip = replay.Next() % 100; skip > 0; --skip) replay.Next();
    EXPECT_STREQ(font.face, faces[replay.Next() % 4]);
    EXPECT_EQ(font.height, replay.Next() % 18 + 20);
    EXPECT_EQ(font.weight, replay.Next() % 2 == 1 ? 800 : 600);
    EXPECT_EQ(font.italic, replay.Next() % 2 == 1);
    EXPECT_EQ(font.underline, replay.Next() % 2 == 1);
  }
  EXPECT_EQ(random.Next(), replay.Next()) << "no draw more or less than the image takes";
}

// Login mode lifts the rows by 40, and the code box and login button with them. The check button
// drops from row 1 to row 3 instead: 47 + 2 * 32 = 111. The code image rises by 39, since the
// label's offset in its row grows from 3 to 4.
TEST(LoginFormTest, TheLayoutFollowsTheCharacterSize) {
  struct Case {
    const char* name;
    bool loginMode;
    int row1Top, row6Top, row6Label;
    RECT check, codeBox, loginButton, frame;
    POINT codeImage;
  } cases[] = {
      // w = h = 12: H = 20, rows 32 apart.
      {"normal", false, 87, 247, 250, {305, 87, 339, 108}, {120, 247, 240, 267}, {132, 289, 192, 309},
       {30, 62, 366, 336}, {252, 248}},
      {"login mode", true, 47, 207, 211, {305, 111, 339, 132}, {120, 207, 240, 227}, {132, 249, 192, 269},
       {30, 62, 366, 297}, {252, 209}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormLayout layout(12, 12, c.loginMode);
    const auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_EQ(layout.ControlX(), 120);
    EXPECT_EQ(layout.ControlWidth(), 180);
    EXPECT_EQ(layout.RowTop(1), c.row1Top);
    EXPECT_EQ(layout.RowTop(6), c.row6Top);
    EXPECT_EQ(layout.LabelTop(6), c.row6Label);
    EXPECT_TRUE(same(layout.CheckButton(), c.check));
    EXPECT_TRUE(same(layout.CodeBox(), c.codeBox));
    EXPECT_TRUE(same(layout.LoginButton(), c.loginButton));
    EXPECT_TRUE(same(layout.GroupFrame(), c.frame));
    EXPECT_EQ(layout.CodeImage().x, c.codeImage.x);
    EXPECT_EQ(layout.CodeImage().y, c.codeImage.y);
    EXPECT_EQ(layout.CodeImage().y, layout.LabelTop(6) - 2) << "two pixels above the code's label line";
  }
}

// Each character switches one item by its position, in the order 01, 11, 02, 13, 21, 23, with 00
// in front; "01" therefore gives 00 and 11. The NUL case has its literal in two pieces because
// \011 would be read as one octal escape.
TEST(LoginFormTest, LoginModeItemsFollowTheMarketText) {
  struct Case {
    const char* name;
    std::string market;
    std::vector<std::string> codes;
  } cases[] = {
      {"default", "11110000", {"00", "01", "11", "02", "13"}},
      {"none", "000000", {"00"}},
      {"short", "01", {"00", "11"}},
      {"special boards", "000011", {"00", "21", "23"}},
      {"ends at NUL", std::string("1\0" "11", 4), {"00", "01"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> codes;
    for (const std::string& item : LoginModeItems(c.market)) codes.push_back(item.substr(item.size() - 2));
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

// The code at an item's end carries the choice: the first digit is the board, the second plus 10
// the market, so 21 gives market 11, board 2. Index 0 is the one of kind A. An item without such a
// code falls back to market 11, board 0.
TEST(LoginFormTest, LoginModeChoosesTypeMarketAndBoard) {
  const std::vector<std::string> items = LoginModeItems("111111");
  struct Case {
    int index;
    char kind, market, board;
    int accountType;
  } cases[] = {{0, 'A', 11, 0, 1}, {1, 'S', 11, 0, 0}, {2, 'S', 11, 1, 0}, {3, 'S', 12, 0, 0},
               {4, 'S', 13, 1, 0}, {5, 'S', 11, 2, 0}, {6, 'S', 13, 2, 0}};
  for (const Case& c : cases) {
    const LoginChoice choice = LoginModeChoice(c.index, items[c.index]);
    EXPECT_EQ(choice.cLoginKind, c.kind) << c.index;
    EXPECT_EQ(choice.cMarket, c.market) << c.index;
    EXPECT_EQ(choice.cBoard, c.board) << c.index;
    EXPECT_EQ(choice.nAccountType, c.accountType) << c.index;
  }
  const LoginChoice unknown = LoginModeChoice(3, "x");
  EXPECT_EQ(unknown.cMarket, 11);
  EXPECT_EQ(unknown.cBoard, 0);
}

// Bits count from the highest: 0xA0 is 10100000, so entries 0 and 2 are offered. OfferedMarkets
// returns indices into the market array, not market numbers.
TEST(LoginFormTest, BranchBitsChooseTheOfferedTypesAndMarkets) {
  const std::vector<std::string> types = AccountTypeItems(0xA0);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].back(), 'S');
  EXPECT_EQ(types[1].back(), 'B');

  tagAns_Fun1001_Market markets[3]{};
  markets[0] = {0, 11, {}, "A"};
  markets[1] = {1, 11, {}, "B"};
  markets[2] = {0, 12, {}, "C"};
  EXPECT_EQ(OfferedMarkets(0xA0, 3), (std::vector<int>{0, 2}));
  EXPECT_EQ(OfferedMarkets(0xFF, 3), (std::vector<int>{0, 1, 2}));

  const LoginChoice previous{'S', 13, 1, 0};
  // Selection 1 means the second offered market, which is markets[2], not markets[1]; hence market
  // 12. Selection 2 below lies past the two offered, and market and board stay those of previous.
  const LoginChoice second = MarketChoice(markets, 3, 0xA0, 1, 1, types[1], previous);
  EXPECT_EQ(second.cLoginKind, 'B');
  EXPECT_EQ(second.cMarket, 12);
  EXPECT_EQ(second.cBoard, 0);
  EXPECT_EQ(second.nAccountType, 1);
  const LoginChoice none = MarketChoice(markets, 3, 0xA0, 2, 0, types[0], previous);
  EXPECT_EQ(none.cMarket, 13);
  EXPECT_EQ(none.cBoard, 1);
}

// An index out of range goes to 0, not to the nearest end: 3 of 3 gives 0, not 2. An empty list
// gives 0 as well.
TEST(LoginFormTest, StoredIndicesOutsideTheListResetToZero) {
  struct Case {
    int stored, count, expected;
  } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampIndex(c.stored, c.count), c.expected) << c.stored;
}

TEST(LoginFormTest, SavedAccountsRotateAndMayRepeat) {
  tagTradeConnect connect{};
  for (const char* account : {"a1", "a2", "a3", "a4", "a5"}) RememberAccount(connect, account);
  EXPECT_EQ(SavedAccounts(connect), (std::vector<std::string>{"a5", "a4", "a3", "a2", "a1"}));
  RememberAccount(connect, "new");
  RememberAccount(connect, "new");
  EXPECT_EQ(SavedAccounts(connect), (std::vector<std::string>{"new", "new", "a5", "a4", "a3"}));
  RememberAccount(connect, "1234567890123456789");  // a full field keeps its 16 bytes
  EXPECT_EQ(SavedAccounts(connect)[0], "1234567890123456");
  EXPECT_EQ(connect.szBranchName[0], '\0');  // the branch name beyond the accounts is untouched
}

TEST(LoginFormTest, EmptyOrBlankSavedEntriesAreSkipped) {
  tagTradeConnect connect{};
  RememberAccount(connect, "kept");
  RememberAccount(connect, " blank");
  RememberAccount(connect, "");
  EXPECT_EQ(SavedAccounts(connect), (std::vector<std::string>{"kept"}));
}

TEST(LoginFormTest, LoginRequestIsByteExact) {
  const tagReq_Fun1002 request = BuildLoginRequest({'S', 12, 0, 0}, "1001", "secret", "1235", "1235");
  unsigned char expected[sizeof(tagReq_Fun1002)] = {};
  expected[0] = 'S';
  expected[1] = 12;
  expected[2] = 0;
  // The fields lie without gaps: account at 3 for 32 bytes, password at 35 for 24, the codes at 59
  // and 63 for 4 each. Bytes that a text does not fill have to be zero, as the whole struct is
  // compared.
  std::memcpy(expected + 3, "1001", 4);
  std::memcpy(expected + 35, "secret", 6);
  std::memcpy(expected + 59, "1235", 4);
  std::memcpy(expected + 63, "1235", 4);
  EXPECT_EQ(std::memcmp(&request, expected, sizeof expected), 0);

  const tagReq_Fun1002 full = BuildLoginRequest({}, std::string(40, 'x'), std::string(30, 'p'), "12345", "1");
  EXPECT_EQ(std::string(full.szAccount, 32), std::string(32, 'x'));
  EXPECT_EQ(std::string(full.szPassword, 24), std::string(24, 'p'));
  EXPECT_EQ(std::string(full.szCodeShown, 4), "1234");
  EXPECT_EQ(std::string(full.szCodeTyped, 4), std::string("1\0\0\0", 4));
  EXPECT_EQ(full.reserved67[0], 0);
}

TEST(LoginFormTest, HoldersQueryIsByteExact) {
  tagAns_Fun1002 answer{};
  std::memset(answer.identity, 'I', sizeof answer.identity);
  // The route is filled in although it appears nowhere in the expected bytes: the query must not
  // carry it.
  std::memcpy(answer.szRoute, "route", 5);
  std::memcpy(answer.szCustomer, "cust", 4);
  std::memcpy(answer.szFundAccount, "fund", 4);
  std::memcpy(answer.szBranchId, "br", 2);
  answer.cKind = 7;
  std::memcpy(answer.szText132, "t132", 4);
  const tagReq_Fun1020 query = BuildHoldersQuery(answer, "pw");

  unsigned char expected[sizeof(tagReq_Fun1020)] = {};
  expected[0] = 7;
  std::memcpy(expected + 1, "fund", 4);
  std::memcpy(expected + 17, "br", 2);
  std::memcpy(expected + 33, "cust", 4);
  std::memcpy(expected + 49, "t132", 4);
  std::memset(expected + 57, 'I', 64);
  std::memcpy(expected + 121, "pw", 2);
  expected[145] = '1';
  EXPECT_EQ(std::memcmp(&query, expected, sizeof expected), 0);
}

TEST(LoginFormTest, SuccessNeedsTheCodeAndARecord) {
  struct Case {
    const char* name;
    // All four bytes count: "000" brings its NUL along, and the same digits followed by a blank
    // are a failure.
    const char code[4];
    int records;
    bool succeeded;
  } cases[] = {{"ok", "000", 1, true},
               {"no record", "000", 0, false},
               {"code", "001", 1, false},
               {"blank after code", {'0', '0', '0', ' '}, 1, false}};
  for (const Case& c : cases) {
    tagTradeAnsHead head{};
    std::memcpy(head.szCode, c.code, 4);
    EXPECT_EQ(LoginSucceeded(head, c.records), c.succeeded) << c.name;
  }
}

TEST(LoginFormTest, FailureTextEndsWithARule) {
  tagTradeAnsHead head{};
  std::memcpy(head.szMessage, "密码错误", sizeof("密码错误"));
  EXPECT_EQ(LoginFailureText(head), "密码错误\r\n_____________________________________");
  std::memset(head.szMessage, 'm', sizeof head.szMessage);  // a full field has no NUL
  EXPECT_EQ(LoginFailureText(head).substr(0, 61), std::string(60, 'm') + "\r");
}

}  // namespace
}  // namespace kestro::login

namespace kestro::login {
namespace {

class PendingRequestsTest : public testing::Test {
 protected:
  void TearDown() override { win::UseRealClock(); }
  win::ManualClock& clock_ = win::UseManualClock();
  PendingRequests pending_;
};

// Each request has its own start: the branch query at 0 s, the login at 5 s. At 21 s the query is
// over the limit and the login is 16 s old; at 26 s the login follows. Expire() also drops what it
// reports, so the last call returns nothing.
TEST_F(PendingRequestsTest, BothRequestsTimeOutAfterTheTimeOut) {
  pending_.Sent(tradectrl::kBranchQuery);
  clock_.Advance(5000);
  pending_.Sent(tradectrl::kLogin);
  clock_.Advance(15000);
  EXPECT_TRUE(pending_.Expire(20).empty());  // 20 s is not yet over
  clock_.Advance(1000);
  EXPECT_EQ(pending_.Expire(20), std::vector<int>{tradectrl::kBranchQuery});
  EXPECT_FALSE(pending_.IsPending(tradectrl::kBranchQuery));
  EXPECT_TRUE(pending_.IsPending(tradectrl::kLogin));
  clock_.Advance(5000);
  EXPECT_EQ(pending_.Expire(20), std::vector<int>{tradectrl::kLogin});
  EXPECT_TRUE(pending_.Expire(20).empty());
}

TEST_F(PendingRequestsTest, AnAnswerEndsTheWait) {
  pending_.Sent(tradectrl::kLogin);
  pending_.Sent(tradectrl::kBranchQuery);
  pending_.Answered(tradectrl::kLogin);
  pending_.Sent(tradectrl::kOrder);  // not one of the window's requests
  // 60 s would end both waits, so the login missing from the result shows that its answer removed
  // it, and the missing order that it was not taken in.
  clock_.Advance(60000);
  EXPECT_EQ(pending_.Expire(20), std::vector<int>{tradectrl::kBranchQuery});
  EXPECT_FALSE(pending_.IsPending(tradectrl::kOrder));
}

}  // namespace
}  // namespace kestro::login
