/*
 * Turns the login window's inputs into request records and works out what the window shows: the
 * code and its image, the positions of its parts and the items of its lists. The branch's bit
 * masks decide which items are listed, and the picked index or the item's closing characters are
 * turned back into a LoginChoice, which BuildLoginRequest puts into the request. A successful
 * answer then supplies the fields of the shareholder query. The code and the image draw from one
 * random sequence, so the order of draws affects both. PendingRequests tracks separately which
 * requests still wait for an answer.
 */
#include "RegisterForm.h"

#include <algorithm>
#include <cstring>

#include "win/clock.h"
#include "windows/Wnd_PassworkKey.h"

namespace kestro::login {
namespace {

constexpr int kSavedAccountsOffset = 688;
constexpr char kFundAccountItem[] = "资金账号                      00";
// Ordered like the market flags that LoginModeItems scans. LoginModeChoice matches the last two
// characters, so each text must keep its code at the very end.
constexpr const char* kShareholderItems[] = {
    "深圳Ａ股股东                  01", "上海Ａ股股东                  11", "深圳Ｂ股股东                  02",
    "上海Ｂ股股东                  13", "特转Ａ股股东                  21", "特转Ｂ股股东                  23",
};
// The last character is data: MarketChoice takes it as the login kind.
constexpr const char* kAccountTypeItems[] = {
    "0) 股东代码                   S",
    "1) 资金帐号                   A",
    "2) 操作员号                   B",
};

// Copies text into a NUL-padded field, cut to the field's width.
void CopyField(char* field, size_t width, std::string_view text) {
  // A text as long as the field or longer fills it completely and leaves no terminator, so readers
  // must bound their reads by the width.
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

// i must be 0 to kSavedAccounts - 1; place 2 starts at byte 688 + 32 = 720.
char* SavedAccount(tagTradeConnect& connect, int i) {
  return reinterpret_cast<char*>(&connect) + kSavedAccountsOffset + i * kSavedAccountSize;
}

}  // namespace

int CodeRandom::Next() {
  // Relies on unsigned arithmetic wrapping. Seed 1 gives the state 2745024, and its upper bits
  // give the draw 41.
  m_state = m_state * 214013u + 2531011u;
  return static_cast<int>((m_state >> 16) & 0x7fff);
}

CodeRandom& CodeRandom::Process() {
  static CodeRandom random;
  return random;
}

std::string NewVerifyCode(CodeRandom& random, unsigned tickMs) {
  for (unsigned skip = tickMs % 500; skip > 0; --skip) random.Next();
  static constexpr int kInsteadOfFour[] = {8, 6, 9, 2};
  std::string code;
  for (int position = 0; position < 4; ++position) {
    if (position > 0) {
      // The number of draws to throw away is itself a draw, so the distance between two digits
      // varies from 1 to 100 draws.
      for (int skip = random.Next() % 100; skip > 0; --skip) random.Next();
    }
    int digit = random.Next() % 10;
    // Four drawn 4s would come out as 8692.
    if (digit == 4) digit = kInsteadOfFour[position];
    code += static_cast<char>('0' + digit);
  }
  return code;
}

// Each step adds half of cw, rounded down, and a fixed gap: cw 16 gives 4, 27, 50 and 73.
std::vector<int> DigitPositions(int cw) {
  const int second = cw / 2 + 19;
  const int third = second + cw / 2 + 15;
  return {4, second, third, third + cw / 2 + 15};
}

CodeImagePlan PlanCodeImage(CodeRandom& random) {
  static constexpr int kStrokeRows = 15;
  static constexpr int kStrokeStartRange = 103;
  static constexpr int kStrokeLengthRange = 5;
  static constexpr const char* kFaces[] = {"MS Sans Serif", "Arial", "宋体", "黑体"};
  CodeImagePlan plan;
  for (int row = 0; row < kStrokeRows; ++row) {
    const int from = random.Next() % kStrokeStartRange;
    // The start is at most 102 and the length adds at most 4, so a stroke ends by pixel 106,
    // inside the image width of 108. An added length of 0 still marks one pixel.
    plan.strokes.push_back({row, from, from + random.Next() % kStrokeLengthRange});
  }
  // The same seed gives the same image only while the draws keep this order; adding or moving one
  // changes everything after it.
  for (int digit = 0; digit < 4; ++digit) {
    for (int skip = random.Next() % 100; skip > 0; --skip) random.Next();
    CodeDigitFont font{};
    font.face = kFaces[random.Next() % 4];
    font.height = random.Next() % 18 + 20;
    font.weight = random.Next() % 2 == 1 ? 800 : 600;
    font.italic = random.Next() % 2 == 1;
    font.underline = random.Next() % 2 == 1;
    plan.fonts.push_back(font);
  }
  return plan;
}

RECT FormLayout::CheckButton() const {
  const int top = RowTop(CheckRow());
  return {CompanionX(), top, CompanionX() + 2 * m_w + 10, top + ControlHeight() + 1};
}

RECT FormLayout::SaveCheck() const {
  const int top = RowTop(4) + 4;
  return {CompanionX(), top, CompanionX() + m_w, top + 14};
}

RECT FormLayout::KeyboardButton() const {
  const int top = RowTop(5);
  return {CompanionX(), top, CompanionX() + 3 * m_w, top + ControlHeight()};
}

RECT FormLayout::Keyboard(const RECT& client) const {
  static constexpr int kGap = 10;
  const RECT frame = GroupFrame();
  return PlaceKeyboard(client, {{frame.right + kGap, RowTop(5)}, {ControlX(), frame.bottom + kGap}});
}

RECT FormLayout::CodeBox() const {
  const int top = RowTop(6);
  return {ControlX(), top, ControlX() + 10 * m_w, top + ControlHeight()};
}

RECT FormLayout::LoginButton() const {
  const int left = 6 * m_w + 60, top = RowTop(6) + m_h + 30;
  return {left, top, left + 5 * m_w, top + ControlHeight()};
}

// With w and h both 16 the right edge is 458, and the bottom is 374 in the normal layout and 335
// in the login-mode layout.
RECT FormLayout::GroupFrame() const { return {30, m_h + 50, 23 * m_w + 90, 9 * m_h + Extra() + 150}; }

POINT FormLayout::CodeImage() const { return {16 * m_w + 60, 6 * m_h + Extra() + 98}; }

std::vector<std::string> LoginModeItems(std::string_view sysTradeMarket) {
  std::vector<std::string> items{kFundAccountItem};
  // Without a NUL, find returns the largest size, which the limit of six cuts down; the loop also
  // stops at the text's own length. "101" adds the items ending in 01 and 02.
  const size_t scanned = std::min(sysTradeMarket.find('\0'), std::size_t{6});
  for (size_t i = 0; i < std::min(scanned, sysTradeMarket.size()); ++i) {
    if (sysTradeMarket[i] == '1') items.emplace_back(kShareholderItems[i]);
  }
  return items;
}

std::vector<std::string> AccountTypeItems(unsigned char accountTypeBits) {
  std::vector<std::string> items;
  for (int type = 0; type < 3; ++type) {
    // Bits count from the top: 0xA0 offers types 0 and 2, which then stand at list places 0 and 1.
    if (accountTypeBits & (0x80 >> type)) items.emplace_back(kAccountTypeItems[type]);
  }
  return items;
}

std::vector<int> OfferedMarkets(unsigned char marketBits, int marketCount) {
  std::vector<int> offered;
  // One byte holds eight flags, so later entries can't be offered. With bits 0x50 and three
  // markets only entry 1 is, because entry 3 doesn't exist.
  for (int entry = 0; entry < std::min(marketCount, 8); ++entry) {
    if (marketBits & (0x80 >> entry)) offered.push_back(entry);
  }
  return offered;
}

LoginChoice LoginModeChoice(int index, std::string_view item) {
  if (index == 0) return {'A', 11, 0, 1};
  struct ModeCode {
    std::string_view code;
    char cMarket;
    char cBoard;
  };
  static constexpr ModeCode kModes[] = {{"01", 11, 0}, {"11", 11, 1}, {"02", 12, 0},
                                        {"13", 13, 1}, {"21", 11, 2}, {"23", 13, 2}};
  // An item shorter than two characters gives an empty code, which matches no mode and ends in the
  // same choice as "01".
  const std::string_view code = item.size() >= 2 ? item.substr(item.size() - 2) : std::string_view{};
  for (const ModeCode& mode : kModes) {
    if (mode.code == code) return {'S', mode.cMarket, mode.cBoard, 0};
  }
  return {'S', 11, 0, 0};
}

LoginChoice MarketChoice(const tagAns_Fun1001_Market* markets, int marketCount, unsigned char marketBits,
                         int marketIndex, int accountTypeIndex, std::string_view accountTypeItem,
                         LoginChoice previous) {
  LoginChoice choice = previous;
  const std::vector<int> offered = OfferedMarkets(marketBits, marketCount);
  // marketIndex counts offered markets, not all entries: with bits 0xA0 and at least three
  // markets, index 1 means entry 2.
  if (marketIndex >= 0 && marketIndex < static_cast<int>(offered.size())) {
    choice.cMarket = markets[offered[marketIndex]].cMarket;
    choice.cBoard = markets[offered[marketIndex]].cBoard;
  }
  choice.nAccountType = accountTypeIndex;
  if (!accountTypeItem.empty()) choice.cLoginKind = accountTypeItem.back();
  return choice;
}

// A count of 0 also gives 0, so the caller of an empty list can't take the result as an existing
// item.
int ClampIndex(int stored, int count) { return stored < 0 || stored >= count ? 0 : stored; }

std::vector<std::string> SavedAccounts(const tagTradeConnect& connect) {
  std::vector<std::string> accounts;
  for (int i = 0; i < kSavedAccounts; ++i) {
    // The const_cast only lets the shared helper be used; nothing is written here.
    const char* entry = SavedAccount(const_cast<tagTradeConnect&>(connect), i);
    if (entry[0] == '\0' || entry[0] == ' ') continue;
    // An account that fills all 16 bytes has no terminator, hence the bounded length.
    accounts.emplace_back(entry, strnlen(entry, kSavedAccountSize));
  }
  return accounts;
}

void RememberAccount(tagTradeConnect& connect, std::string_view account) {
  // The areas overlap, so this must be memmove; the oldest account is overwritten. account must
  // not point into the saved places, since they change before it is copied.
  std::memmove(SavedAccount(connect, 1), SavedAccount(connect, 0), (kSavedAccounts - 1) * kSavedAccountSize);
  CopyField(SavedAccount(connect, 0), kSavedAccountSize, account);
}

tagReq_Fun1002 BuildLoginRequest(const LoginChoice& choice, std::string_view account, std::string_view password,
                                 std::string_view codeShown, std::string_view codeTyped) {
  tagReq_Fun1002 request{};
  request.cLoginKind = choice.cLoginKind;
  request.cMarket = choice.cMarket;
  request.cBoard = choice.cBoard;
  CopyField(request.szAccount, sizeof request.szAccount, account);
  CopyField(request.szPassword, sizeof request.szPassword, password);
  CopyField(request.szCodeShown, sizeof request.szCodeShown, codeShown);
  CopyField(request.szCodeTyped, sizeof request.szCodeTyped, codeTyped);
  return request;
}

bool LoginSucceeded(const tagTradeAnsHead& head, int records) {
  // Comparing four bytes includes the terminator, so "0001" is not taken for success.
  return std::memcmp(head.szCode, "000", 4) == 0 && records == 1;
}

tagReq_Fun1020 BuildHoldersQuery(const tagAns_Fun1002& answer, std::string_view password) {
  tagReq_Fun1020 query{};
  query.cKind = answer.cKind;
  // The sizes are those of the query's fields, so the answer's fields must be at least as wide.
  std::memcpy(query.szFundAccount, answer.szFundAccount, sizeof query.szFundAccount);
  std::memcpy(query.szBranchId, answer.szBranchId, sizeof query.szBranchId);
  std::memcpy(query.szCustomer, answer.szCustomer, sizeof query.szCustomer);
  std::memcpy(query.szText132, answer.szText132, sizeof query.szText132);
  std::memcpy(query.identity, answer.identity, sizeof query.identity);
  CopyField(query.szPassword, sizeof query.szPassword, password);
  query.cOne = '1';
  return query;
}

std::string LoginFailureText(const tagTradeAnsHead& head) {
  // The length is bounded because the message may fill its field without a NUL.
  return std::string(head.szMessage, strnlen(head.szMessage, sizeof head.szMessage)) + "\r\n" +
         std::string(37, '_');
}

void WipeSecret(void* data, size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// Null for a code that isn't one of the two, which makes Sent and Answered ignore it. A time of 0
// means nothing is pending.
std::time_t* PendingRequests::SendTime(int requestCode) {
  for (int i = 0; i < 2; ++i)
    if (requestCode == m_codes[i]) return &m_sent[i];
  return nullptr;
}

void PendingRequests::Sent(int requestCode) {
  // Sending the same request again replaces the time, so its time-out starts over.
  if (std::time_t* sent = SendTime(requestCode)) *sent = win::CurrentClock().TimeOfDay();
}

void PendingRequests::Answered(int requestCode) {
  if (std::time_t* sent = SendTime(requestCode)) *sent = 0;
}

bool PendingRequests::IsPending(int requestCode) const {
  for (int i = 0; i < 2; ++i)
    if (requestCode == m_codes[i]) return m_sent[i] != 0;
  return false;
}

std::vector<int> PendingRequests::Expire(int timeoutSeconds) {
  const std::time_t now = win::CurrentClock().TimeOfDay();
  std::vector<int> expired;
  for (int i = 0; i < 2; ++i) {
    // Exactly the time-out is not yet late: with 30 seconds, a request sent at 100 is still
    // pending at 130 and expires at 131.
    if (m_sent[i] != 0 && now - m_sent[i] > timeoutSeconds) {
      m_sent[i] = 0;
      expired.push_back(m_codes[i]);
    }
  }
  return expired;
}

}  // namespace kestro::login
