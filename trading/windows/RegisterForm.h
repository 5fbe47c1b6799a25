// The login window's rules that need no window: the verification code, the login-mode and account-type
// items, the choice of login type, market and board, the saved accounts and the records of the login.
// CZylWnd_Register draws and asks with them; all of it runs on the user-interface thread.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tradectrl/TradeRecords.h"

namespace kestro::login {

// The generator the verification code and its image draw from: the 15-bit linear congruential generator of
// the run-time library's rand.  A window takes the process-wide one; tests seed their own.
class CodeRandom {
 public:
  explicit CodeRandom(unsigned seed = 1) : m_state(seed) {}
  int Next();
  void Seed(unsigned seed) { m_state = seed; }

  static CodeRandom& Process();

 private:
  unsigned m_state;
};

// Four digits, never a 4 (replaced by 8, 6, 9 and 2 by position); tickMs decides how many draws are skipped.
std::string NewVerifyCode(CodeRandom& random, unsigned tickMs);

// The code image's size and the x of each digit, given cw, the width of "字" in the window font.
inline constexpr int kCodeImageWidth = 108;
inline constexpr int kCodeImageHeight = 36;
std::vector<int> DigitPositions(int cw);

// The image's noise, one stroke per row from the top: pixels from..to (both inclusive) of row.
struct CodeStroke {
  int row;
  int from;
  int to;
};
// The font of one digit: face, pixel height, weight, italic and underline.
struct CodeDigitFont {
  const char* face;
  int height;
  int weight;
  bool italic;
  bool underline;
};
struct CodeImagePlan {
  std::vector<CodeStroke> strokes;
  std::vector<CodeDigitFont> fonts;  // one per digit
};
// Draws the strokes and the digits' fonts from random, in the order the image takes them: 15 strokes, then
// for each digit skipped draws, face, height, weight, italic and underline.
CodeImagePlan PlanCodeImage(CodeRandom& random);

// Where the window's parts stand, from w and h, the width and height of "字" in the window font.  Rows 1
// to 6 are branch, market, account type (or login mode), account, password and code; rows 1 and 2 are
// shown in the normal layout only.
class FormLayout {
 public:
  FormLayout(int w, int h, bool loginMode) : m_w(w), m_h(h), m_bLoginMode(loginMode) {}

  int ControlHeight() const { return m_h + 8; }
  int ControlX() const { return 5 * m_w + 60; }
  int ControlWidth() const { return 15 * m_w; }
  int CompanionX() const { return 20 * m_w + 65; }
  int RowTop(int row) const { return row * (m_h + 20) + (m_bLoginMode ? 15 : 55); }
  int LabelTop(int row) const { return row * (m_h + 20) + m_h / 2 + (m_bLoginMode ? 13 : 52); }
  static constexpr int kLabelX = 60;
  // The row of the list the "检测" button stands beside.
  int CheckRow() const { return m_bLoginMode ? 3 : 1; }
  RECT CheckButton() const;
  RECT SaveCheck() const;
  int SaveLabelX() const { return 21 * m_w + 70; }
  RECT KeyboardButton() const;
  // The keyboard in a window of that client area: right of the group frame beside the password when it fits,
  // else under the frame; never over the code image while the window has room for it.
  RECT Keyboard(const RECT& client) const;
  RECT CodeBox() const;
  RECT LoginButton() const;
  // The group frame around the inputs; its bottom grows with the layout's extra height c.
  RECT GroupFrame() const;
  POINT CodeImage() const;

 private:
  int Extra() const { return m_h / 2 + (m_bLoginMode ? 33 : 72); }

  int m_w;
  int m_h;
  bool m_bLoginMode;
};

// The items of the login-mode list: the fund-account item, then one per '1' among the first six characters
// of SysTradeMarket (the scan ends at the first NUL).  Each item ends with its two-digit code.
std::vector<std::string> LoginModeItems(std::string_view sysTradeMarket);

// The items of the account-type list a branch offers by its account-type bits (0x80, 0x40, 0x20); each ends
// with its login type letter.
std::vector<std::string> AccountTypeItems(unsigned char accountTypeBits);

// Market entries 0 to 7 whose bit is set in a branch's market bits, in order (indices into the entries).
std::vector<int> OfferedMarkets(unsigned char marketBits, int marketCount);

// What a login sends besides the account: login type, market code, board and the account-type index.
struct LoginChoice {
  char cLoginKind = 'S';
  char cMarket = 11;
  char cBoard = 0;
  int nAccountType = 0;
};

// The login-mode layout: index 0 is the fund account; another item's code decides market and board.
LoginChoice LoginModeChoice(int index, std::string_view item);

// The normal layout: the offered market at marketIndex gives market and board (previous ones kept when
// none matches); the account-type item's last letter is the login type.
LoginChoice MarketChoice(const tagAns_Fun1001_Market* markets, int marketCount, unsigned char marketBits,
                         int marketIndex, int accountTypeIndex, std::string_view accountTypeItem,
                         LoginChoice previous);

// A stored list index that is negative or not below count becomes 0.
int ClampIndex(int stored, int count);

// The five saved accounts of a connection record (16 bytes each at +688, newest first).
inline constexpr int kSavedAccounts = 5;
inline constexpr int kSavedAccountSize = 16;
std::vector<std::string> SavedAccounts(const tagTradeConnect& connect);
// Moves the saved accounts down one place and puts account (its first 16 bytes) first.
void RememberAccount(tagTradeConnect& connect, std::string_view account);

// The login request; the codes are the shown and the typed one (four bytes each, no NUL).
tagReq_Fun1002 BuildLoginRequest(const LoginChoice& choice, std::string_view account, std::string_view password,
                                 std::string_view codeShown, std::string_view codeTyped);
// A login succeeded when the answer code is "000" and one login record came back.
bool LoginSucceeded(const tagTradeAnsHead& head, int records);
// The shareholder query built from the login record and the password as typed.
tagReq_Fun1020 BuildHoldersQuery(const tagAns_Fun1002& answer, std::string_view password);
// The failure box's text for the answer's message.
std::string LoginFailureText(const tagTradeAnsHead& head);

// Overwrites memory that held a password so the compiler cannot drop the writes.
void WipeSecret(void* data, size_t size);

// The send times of a window's two requests (the login window's: the branch list, 1001, and the login, 1002),
// on the platform clock's time of day.  Both time out alike: a request left unanswered longer than the
// resource's request time-out is reported once.
class PendingRequests {
 public:
  PendingRequests(int firstCode = tradectrl::kBranchQuery, int secondCode = tradectrl::kLogin)
      : m_codes{firstCode, secondCode} {}
  void Sent(int requestCode);
  void Answered(int requestCode);
  void Clear() { m_sent[0] = m_sent[1] = 0; }
  bool IsPending(int requestCode) const;
  // The requests pending for more than timeoutSeconds, first code first; they are no longer pending.
  std::vector<int> Expire(int timeoutSeconds);

 private:
  std::time_t* SendTime(int requestCode);

  int m_codes[2];
  std::time_t m_sent[2] = {};
};

}  // namespace kestro::login
