// The request and answer records of the trading road, as both ends read them: the plug-in builds the requests
// and reads the answers through "ZylTradCtrl"; the trading server stand-in reads the requests and builds the
// answers.  Every record is packed and goes over the wire byte for byte: integers 32-bit little-endian,
// doubles IEEE 754 little-endian, texts GBK, NUL-padded inside their field (a text that fills its field has
// no NUL).  Bytes no comment names are zero.
#pragma once

#include <cstddef>

#include "tradectrl/TradeCtrl.h"

namespace tradectrl {

// Request codes the trading server answers.
enum RequestCode : int {
  kBranchQuery = 1001,
  kLogin = 1002,
  kAfterLogin = 1004,
  kChangePassword = 1006,
  kLedgerTransfer = 1007,
  kLedgerCollection = 1008,
  kOrder = 1010,
  kCancel = 1011,
  kOtherOrder = 1013,
  kAvailable = 1015,
  kHoldersQuery = 1020,
  kHoldingsQuery = 1023,
  kOrdersQuery = 1024,
  kCancellableQuery = 1025,
  kFillsQuery = 1026,
  kBanksQuery = 1040,
  kBankTransfer = 1042,
  kBankBalance = 1043,
  kTransfersQuery = 1044,
  kMarginOrder = 1820,
  kMarginRepay = 1821,
  kEtfQuery = 2510,
  kEtfComponents = 2511,
  kEtfCreation = 2512,
  kAnnounceAccounts = 1260,
  kWithdrawAccounts = 1261,
  kLogoutRequest = 8999,
};

// Board bytes (the shareholder record's cBoard, the order's board).
enum Board : char { kBoardShenzhen = 0, kBoardShanghai = 1, kBoardSpecial = 2 };

}  // namespace tradectrl

#pragma pack(push, 1)

// The account block: bytes 4 to 148 of a tagAns_Fun1020_Ext, unchanged.  It is also the whole request 8999.
struct tagTradeAccount {
  char cMarket;
  char szCustomer[16];
  char szFundAccount[104];
  char szPassword[24];
};
static_assert(sizeof(tagTradeAccount) == 145);
static_assert(offsetof(tagTradeAccount, szFundAccount) == offsetof(tagAns_Fun1020_Ext, szFundAccount) - 4);
static_assert(offsetof(tagTradeAccount, szPassword) == offsetof(tagAns_Fun1020_Ext, szPassword) - 4);

// 1001, set 0: the market entries (at most 20); set 1: the branch rows (at most 200).
struct tagAns_Fun1001_Market {
  char cBoard;
  char cMarket;  // 11, 12 or 13
  char reserved2[2];
  char szName[16];
};
static_assert(sizeof(tagAns_Fun1001_Market) == 20);

struct tagAns_Fun1001_Branch {
  char szBranchCode[8];
  char szName[32];
  unsigned char cMarketBits;  // +40: 0x80 market entry 0, down to 0x01 entry 7
  char reserved41[3];
  unsigned char cAccountTypeBits;  // +44: 0x80 account type 0, 0x40 type 1, 0x20 type 2
  char reserved45[3];
};
static_assert(sizeof(tagAns_Fun1001_Branch) == 48);
static_assert(offsetof(tagAns_Fun1001_Branch, cMarketBits) == 40 &&
              offsetof(tagAns_Fun1001_Branch, cAccountTypeBits) == 44);

// 1002, the login: an account and its password.  The two verification codes must be equal.
struct tagReq_Fun1002 {
  char cLoginKind;  // 'S' shareholder code, 'A' fund account, 'B' operator (customer) number
  char cMarket;
  char cBoard;
  char szAccount[32];
  char szPassword[24];
  char szCodeShown[4];  // no NUL
  char szCodeTyped[4];  // no NUL
  char reserved67[16];
};
static_assert(sizeof(tagReq_Fun1002) == 83);
static_assert(offsetof(tagReq_Fun1002, szAccount) == 3 && offsetof(tagReq_Fun1002, szPassword) == 35);
static_assert(offsetof(tagReq_Fun1002, szCodeShown) == 59 && offsetof(tagReq_Fun1002, szCodeTyped) == 63);

// 1002, set 0: the login record.
struct tagAns_Fun1002 {
  char identity[64];  // handed back unchanged in 1020 and 1004
  char szRoute[8];
  char szCustomer[16];     // +72
  char szFundAccount[16];  // +88
  char szBranchId[16];     // +104
  char cKind;              // +120
  char reserved121[2];
  char cFollowUp;  // +123: 1 when the login asks for 1004
  char szText124[8];
  char szText132[8];
  char szName[44];  // +140, the name shown on the tab
};
static_assert(sizeof(tagAns_Fun1002) == 184);
static_assert(offsetof(tagAns_Fun1002, szCustomer) == 72 && offsetof(tagAns_Fun1002, cFollowUp) == 123);
static_assert(offsetof(tagAns_Fun1002, szName) == 140);

// 1002, set 1: the accounts of the login (at most 12).
struct tagAns_Fun1002_Account {
  char cMarket;
  char cBoard;
  char szHolder[16];
  char szFundAccount[16];
  char reserved34[58];
};
static_assert(sizeof(tagAns_Fun1002_Account) == 92);

// 1002, set 2: the functions the server offers, one int each.
inline constexpr int kLoginFunctionSize = 4;
inline constexpr int kMostLoginAccounts = 12;

// 1020, the shareholder query.
struct tagReq_Fun1020 {
  char cKind;              // login +120
  char szFundAccount[16];  // login +88
  char szBranchId[16];     // login +104
  char szCustomer[16];     // login +72
  char szText132[8];       // login +132
  char identity[64];       // login +0
  char szPassword[24];     // +121
  char cOne;               // '1'
  int nZero;
  char cZero;
  char reserved151[31];
};
static_assert(sizeof(tagReq_Fun1020) == 182);
static_assert(offsetof(tagReq_Fun1020, identity) == 57 && offsetof(tagReq_Fun1020, szPassword) == 121);
static_assert(offsetof(tagReq_Fun1020, cOne) == 145);

// 1020, set 0: one shareholder account; the control turns each into a tagAns_Fun1020_Ext (code 42).
struct tagAns_Fun1020 {
  char cMarket;
  char cBoard;
  char cAccountKind;  // '2': a credit account
  char reserved3;
  char szCustomer[16];
  char szFundAccount[16];
  char szHolder[16];
  char szRoute[8];
  char szCustomerName[31];
  char reserved91[33];
};
static_assert(sizeof(tagAns_Fun1020) == 124);
static_assert(offsetof(tagAns_Fun1020, szHolder) == 36 && offsetof(tagAns_Fun1020, szCustomerName) == 60);

// 1004, the follow-up after a login: bytes 0 to 144 as in 1020 (+121 the connection's text, code 17).
struct tagReq_Fun1004 {
  char cKind;
  char szFundAccount[16];
  char szBranchId[16];
  char szCustomer[16];
  char szText132[8];
  char identity[64];
  char szPassword[24];
  char szText124[8];  // +145, login +124
  char reserved153[83];
};
static_assert(sizeof(tagReq_Fun1004) == 236);
static_assert(offsetof(tagReq_Fun1004, szPassword) == offsetof(tagReq_Fun1020, szPassword));
static_assert(offsetof(tagReq_Fun1004, szText124) == 145);

// 1260, the account announcement; 1261, the withdrawal (the first four bytes of the account block).
struct tagTradeAnnouncedAccount {
  char cMarket;
  char cBoard;
  char szHolder[16];
};
static_assert(sizeof(tagTradeAnnouncedAccount) == 18);

struct tagReq_Fun1260 {
  tagTradeAccount account;
  int nCount;
  tagTradeAnnouncedAccount entries[12];
  char reserved365[16];
};
static_assert(sizeof(tagReq_Fun1260) == 381);

inline constexpr int kWithdrawRequestSize = 4;

// 1010, an order; 1820, an order of a credit account, in the same layout.
struct tagReq_Fun1010 {
  tagTradeAccount account;
  char cSideCopy;
  char cBatchKind;
  char szOrderTime[6];  // hhmmss, no NUL
  char reserved153[4];
  char cBoard;        // +157
  char szHolder[16];  // +158
  char szStock[8];    // +174
  int nQuantity;      // +182
  int nPrice;         // +186, 1/10000 of the currency unit
  char cSide;         // +190: 'B' buy, 'S' sell
  char cCreditKind;   // +191: 1820 (a credit account's order) only, tradectrl::MarginKind
  char reserved192[46];
};
static_assert(sizeof(tagReq_Fun1010) == 238);
static_assert(offsetof(tagReq_Fun1010, cSideCopy) == 145 && offsetof(tagReq_Fun1010, cBatchKind) == 146);
static_assert(offsetof(tagReq_Fun1010, szOrderTime) == 147 && offsetof(tagReq_Fun1010, reserved153) == 153);
static_assert(offsetof(tagReq_Fun1010, cBoard) == 157 && offsetof(tagReq_Fun1010, szHolder) == 158);
static_assert(offsetof(tagReq_Fun1010, szStock) == 174 && offsetof(tagReq_Fun1010, nQuantity) == 182);
static_assert(offsetof(tagReq_Fun1010, nPrice) == 186 && offsetof(tagReq_Fun1010, cSide) == 190);
static_assert(offsetof(tagReq_Fun1010, cCreditKind) == 191);

struct tagAns_Fun1010 {
  char szContract[32];  // the contract number
  char reserved32[55];
};
static_assert(sizeof(tagAns_Fun1010) == 87);

// 1015, the available amount.
struct tagReq_Fun1015 {
  tagTradeAccount account;
  char cBoard;
  char szHolder[16];
  char szStock[8];
};
static_assert(sizeof(tagReq_Fun1015) == 170);
static_assert(offsetof(tagReq_Fun1015, cBoard) == 145 && offsetof(tagReq_Fun1015, szHolder) == 146);
static_assert(offsetof(tagReq_Fun1015, szStock) == 162);

struct tagAns_Fun1015 {
  char reserved0[57];
  int nShares;  // +57
  char reserved61[4];
  double dAvailable;  // +65
  char reserved73[24];
  int nBondInterest;  // +97, 1/10000
  char reserved101[48];
};
static_assert(sizeof(tagAns_Fun1015) == 149);
static_assert(offsetof(tagAns_Fun1015, nShares) == 57 && offsetof(tagAns_Fun1015, dAvailable) == 65);
static_assert(offsetof(tagAns_Fun1015, nBondInterest) == 97);

// 1023, the holdings query: set 1 the holdings, set 0 the money records.
struct tagReq_Fun1023 {
  tagTradeAccount account;
  char reserved145[63];
};
static_assert(sizeof(tagReq_Fun1023) == 208);

struct tagAns_Fun1023 {
  char reserved0[48];
  char szFundAccount[16];  // +48
  char cBoard;             // +64
  char szHolder[16];       // +65
  char szStock[8];         // +81
  char szStockName[16];    // +89
  char reserved105[29];
  int nShares;  // +134
  char reserved138[104];
};
static_assert(sizeof(tagAns_Fun1023) == 242);
static_assert(offsetof(tagAns_Fun1023, szFundAccount) == 48 && offsetof(tagAns_Fun1023, cBoard) == 64);
static_assert(offsetof(tagAns_Fun1023, szHolder) == 65 && offsetof(tagAns_Fun1023, szStock) == 81);
static_assert(offsetof(tagAns_Fun1023, szStockName) == 89 && offsetof(tagAns_Fun1023, nShares) == 134);

struct tagAns_Fun1023_Money {
  char reserved0[16];
  char szFundAccount[16];  // +16
  char reserved32[8];
  char cCurrency;  // +40: '0' renminbi
  char reserved41[17];
  double dAvailable;  // +58
  char reserved66[24];
  double dTotal;   // +90
  double dProfit;  // +98
  double dFrozen;  // +106
  char reserved114[25];
};
static_assert(sizeof(tagAns_Fun1023_Money) == 139);
static_assert(offsetof(tagAns_Fun1023_Money, szFundAccount) == 16 && offsetof(tagAns_Fun1023_Money, cCurrency) == 40);
static_assert(offsetof(tagAns_Fun1023_Money, dAvailable) == 58 && offsetof(tagAns_Fun1023_Money, dTotal) == 90);
static_assert(offsetof(tagAns_Fun1023_Money, dProfit) == 98 && offsetof(tagAns_Fun1023_Money, dFrozen) == 106);

// 1024 (the day's orders) and 1025 (the cancellable ones), answer set 1: one order.  The request of these
// queries and of 1026 is the account block followed by zero bytes, as tagReq_Fun1023.
struct tagOrdwinOrderRow {
  char szFundAccount[16];  // +0
  char szContract[16];     // +16: the contract number the order was placed under
  char cBoard;             // +32
  char szHolder[16];       // +33
  char szStock[8];         // +49
  char szStockName[16];    // +57
  char cSide;              // +73: 'B' buy, 'S' sell
  char cState;             // +74: tradectrl::OrderState
  char reserved75;
  int nTime;               // +76: hhmmss
  int nQuantity;           // +80
  int nFilled;             // +84
  double dPrice;           // +88, currency units
  double dFillPrice;       // +96
  char reserved104[24];
};
static_assert(sizeof(tagOrdwinOrderRow) == 128);
static_assert(offsetof(tagOrdwinOrderRow, szContract) == 16 && offsetof(tagOrdwinOrderRow, szStock) == 49);
static_assert(offsetof(tagOrdwinOrderRow, cSide) == 73 && offsetof(tagOrdwinOrderRow, nTime) == 76);
static_assert(offsetof(tagOrdwinOrderRow, nQuantity) == 80 && offsetof(tagOrdwinOrderRow, dPrice) == 88);

// 1026, answer set 1: one fill.
struct tagOrdwinFillRow {
  char szFundAccount[16];  // +0
  char szContract[16];     // +16
  char cBoard;             // +32
  char szHolder[16];       // +33
  char szStock[8];         // +49
  char szStockName[16];    // +57
  char cSide;              // +73
  char reserved74[2];
  int nTime;               // +76
  int nQuantity;           // +80
  double dPrice;           // +84
  double dAmount;          // +92
  char reserved100[28];
};
static_assert(sizeof(tagOrdwinFillRow) == 128);
static_assert(offsetof(tagOrdwinFillRow, nQuantity) == 80 && offsetof(tagOrdwinFillRow, dAmount) == 92);

// 1011, a cancel: the account block, then the order's contract number and stock.
struct tagReq_Fun1011 {
  tagTradeAccount account;
  char cBoard;          // +145
  char szContract[16];  // +146
  char szStock[8];      // +162
  char reserved170[30];
};
static_assert(sizeof(tagReq_Fun1011) == 200);
static_assert(offsetof(tagReq_Fun1011, szContract) == 146 && offsetof(tagReq_Fun1011, szStock) == 162);

// 1013, an order that is not a plain buy or sell: the layout of 1010 with the kind bytes in place of the side.
// The answer is a tagAns_Fun1010 (the contract number).
struct tagReq_Fun1013 {
  tagTradeAccount account;
  char reserved145[12];
  char cBoard;        // +157
  char szHolder[16];  // +158
  char szStock[8];    // +174
  int nQuantity;      // +182
  int nPrice;         // +186, 1/10000
  char cFundKind;     // +190: 'G' subscription, 'H' redemption of a listed open-end fund; 0 otherwise
  char cKind;         // +191: tradectrl::OtherOrderKind
  char reserved192[2];
  char szHolderText[8];  // +194
  char reserved202[36];
};
static_assert(sizeof(tagReq_Fun1013) == 238);
static_assert(offsetof(tagReq_Fun1013, cBoard) == 157 && offsetof(tagReq_Fun1013, szHolder) == 158);
static_assert(offsetof(tagReq_Fun1013, szStock) == 174 && offsetof(tagReq_Fun1013, nQuantity) == 182);
static_assert(offsetof(tagReq_Fun1013, nPrice) == 186 && offsetof(tagReq_Fun1013, cFundKind) == 190);
static_assert(offsetof(tagReq_Fun1013, cKind) == 191 && offsetof(tagReq_Fun1013, szHolderText) == 194);

// 1006, the password change: the account block carries the old password.
struct tagReq_Fun1006 {
  tagTradeAccount account;
  char szNewPassword[24];  // +145
};
static_assert(sizeof(tagReq_Fun1006) == 169);
static_assert(offsetof(tagReq_Fun1006, szNewPassword) == 145);

// 1007, a transfer between two fund accounts of one customer: the paying account's block and its typed
// password, the receiving account's fund account, route and stored password.
struct tagReq_Fun1007 {
  tagTradeAccount account;          // the paying account
  char cKind;                       // +145: 'O'
  char cCurrency;                   // +146: tradectrl::LedgerCurrency
  char reserved147[2];
  char szPassword[24];              // +149: typed for the paying account, at most 23 characters
  char szToFundAccount[16];         // +173
  char szToRoute[8];                // +189
  char szToStoredPassword[24];      // +197: the receiving account's own, from its shareholder record
  char szToTypedPassword[24];       // +221: typed for the receiving account (empty: the form hides it)
  char szMemo[16];                  // +245
  double dAmount;                   // +261
};
static_assert(sizeof(tagReq_Fun1007) == 269);
static_assert(offsetof(tagReq_Fun1007, cKind) == 145 && offsetof(tagReq_Fun1007, cCurrency) == 146);
static_assert(offsetof(tagReq_Fun1007, szPassword) == 149 && offsetof(tagReq_Fun1007, szToFundAccount) == 173);
static_assert(offsetof(tagReq_Fun1007, szToRoute) == 189 && offsetof(tagReq_Fun1007, szToStoredPassword) == 197);
static_assert(offsetof(tagReq_Fun1007, szToTypedPassword) == 221 && offsetof(tagReq_Fun1007, szMemo) == 245);
static_assert(offsetof(tagReq_Fun1007, dAmount) == 261);

// 1008, the collection: the money of the customer's other fund accounts gathered into the chosen one.
struct tagReq_Fun1008 {
  tagTradeAccount account;  // the chosen account
  char cCurrency;           // +145: tradectrl::LedgerCurrency
  char reserved146[3];
  char szPassword[24];  // +149: typed for the account, at most 23 characters
  char reserved173[24];
  char szMemo[16];  // +197
};
static_assert(sizeof(tagReq_Fun1008) == 213);
static_assert(offsetof(tagReq_Fun1008, cCurrency) == 145 && offsetof(tagReq_Fun1008, szPassword) == 149);
static_assert(offsetof(tagReq_Fun1008, szMemo) == 197);

// 1007 and 1008, answer set 0: the number the back office gives the transfer.
struct tagAns_Fun1007 {
  char szSerial[32];  // +0, NUL-terminated
  char reserved32[56];
};
static_assert(sizeof(tagAns_Fun1007) == 88);

// 1040 (the banks of the fund account; the request is the account block), answer set 0: one bank.
struct tagAns_Fun1040 {
  char szBank[8];          // +0: the bank's code
  char szBankName[32];     // +8
  char cCurrency;          // +40: '0' renminbi
  char szFundAccount[16];  // +41
};
static_assert(sizeof(tagAns_Fun1040) == 57);
static_assert(offsetof(tagAns_Fun1040, szBankName) == 8 && offsetof(tagAns_Fun1040, cCurrency) == 40);
static_assert(offsetof(tagAns_Fun1040, szFundAccount) == 41);

// 1042 (a transfer) and 1043 (the bank balance; cDirection and llAmount zero): checked with the bank password.
struct tagReq_Fun1042 {
  tagTradeAccount account;
  char szBank[8];           // +145
  char szBankPassword[24];  // +153
  char cDirection;          // +177: tradectrl::TransferDirection
  long long llAmount;       // +178, 1/10000
};
static_assert(sizeof(tagReq_Fun1042) == 186);
static_assert(offsetof(tagReq_Fun1042, szBank) == 145 && offsetof(tagReq_Fun1042, szBankPassword) == 153);
static_assert(offsetof(tagReq_Fun1042, cDirection) == 177 && offsetof(tagReq_Fun1042, llAmount) == 178);

// 1042 and 1043, answer set 0: the transfer's number (none for 1043) and both balances after it.
struct tagAns_Fun1042 {
  char szSerial[16];    // +0
  double dAvailable;    // +16: the fund account's money available
  double dBankBalance;  // +24
};
static_assert(sizeof(tagAns_Fun1042) == 32);
static_assert(offsetof(tagAns_Fun1042, dAvailable) == 16 && offsetof(tagAns_Fun1042, dBankBalance) == 24);

// 1044 (the request is the account block), answer set 0 the money record, set 1: one transfer of the day.
struct tagAns_Fun1044 {
  char szSerial[16];  // +0
  char szBank[8];     // +16
  char cDirection;    // +24
  char cState;        // +25: '0' done
  char reserved26[2];
  double dAmount;  // +28
};
static_assert(sizeof(tagAns_Fun1044) == 36);
static_assert(offsetof(tagAns_Fun1044, cDirection) == 24 && offsetof(tagAns_Fun1044, dAmount) == 28);

// 2510 (the exchange-traded funds; the request is the account block), answer set 0: one fund.
struct tagAns_Fun2510 {
  char szEtf[8];        // +0: the fund's trading code
  char szEtfName[16];   // +8
  char cBoard;          // +24
  int nUnit;            // +25: shares of one creation unit
  double dCash;         // +29: the cash component of one unit
  double dUnitValue;    // +37: the net value of one unit
  int nComponents;      // +45
  char reserved49[15];
};
static_assert(sizeof(tagAns_Fun2510) == 64);
static_assert(offsetof(tagAns_Fun2510, cBoard) == 24 && offsetof(tagAns_Fun2510, nUnit) == 25);
static_assert(offsetof(tagAns_Fun2510, dCash) == 29 && offsetof(tagAns_Fun2510, nComponents) == 45);

// 2511 (the components of one fund) and 2512 (a creation or redemption).
struct tagReq_Fun2511 {
  tagTradeAccount account;
  char szEtf[8];   // +145
  char cKind;      // +153, 2512: 'G' creation, 'H' redemption
  int nUnits;      // +154, 2512: creation units
  char reserved158[10];
};
static_assert(sizeof(tagReq_Fun2511) == 168);
static_assert(offsetof(tagReq_Fun2511, szEtf) == 145 && offsetof(tagReq_Fun2511, cKind) == 153);
static_assert(offsetof(tagReq_Fun2511, nUnits) == 154);

// 2511, answer set 0: one component of the basket.
struct tagAns_Fun2511 {
  char szStock[8];       // +0
  char szStockName[16];  // +8
  char cBoard;           // +24
  int nShares;           // +25: shares in one creation unit
  char cCashFlag;        // +29: '0' delivered, '1' may be cash, '2' must be cash
  double dPrice;         // +30: the component's last price
  char reserved38[26];
};
static_assert(sizeof(tagAns_Fun2511) == 64);
static_assert(offsetof(tagAns_Fun2511, nShares) == 25 && offsetof(tagAns_Fun2511, cCashFlag) == 29);
static_assert(offsetof(tagAns_Fun2511, dPrice) == 30);

// 1821, a direct repayment of a credit account's debt in money.
struct tagReq_Fun1821 {
  tagTradeAccount account;
  long long llAmount;  // +145, 1/10000
  char reserved153[17];
};
static_assert(sizeof(tagReq_Fun1821) == 170);
static_assert(offsetof(tagReq_Fun1821, llAmount) == 145);

// The records the basket forms hand their hosts (never on the wire): one component of an ETF basket, and the
// fund's creation and redemption figures.
struct tag_ETFMuster {
  char szCode[8];
  char szName[16];     // +8
  char cBoard;         // +24
  char cCashFlag;      // +25: '0' delivered, '1' may be cash, '2' must be cash
  char reserved26[2];
  int nQuantity;       // +28: shares in one creation unit
  double dPremiumRatio;  // +32: the premium of a cash substitution
  double dCashAmount;    // +40: the cash of a cash-only component per unit
  double dPrices[6];     // +48: tradectrl::MusterPrice
  char reserved96[208];
};
static_assert(sizeof(tag_ETFMuster) == 304);
static_assert(offsetof(tag_ETFMuster, nQuantity) == 28 && offsetof(tag_ETFMuster, dPrices) == 48);

struct ZylETFCreationRedemptionList {
  char szCode[8];            // the fund's trading code
  char szCreationCode[8];    // +8: the code creation and redemption go under
  int nUnit;                 // +16: shares of one creation unit
  int nComponents;           // +20
  int nTDate;                // +24: yyyymmdd
  int nT1Date;               // +28
  double dEstimatedCash;     // +32: the estimated cash balance of day T
  double dCashRatioLimit;    // +40
  double dT1CashPerUnit;     // +48
  double dT1NavPerUnit;      // +56
  double dT1Nav;             // +64: the fund's unit net value of T-1
  char cPublishIopv;         // +72: 1 published
  char cControl;             // +73: 1 creation and redemption open
  char reserved74[6];
};
static_assert(sizeof(ZylETFCreationRedemptionList) == 80);
static_assert(offsetof(ZylETFCreationRedemptionList, dEstimatedCash) == 32 &&
              offsetof(ZylETFCreationRedemptionList, cControl) == 73);

namespace tradectrl {

// tagReq_Fun1013::cKind.
enum OtherOrderKind : char { kExercise = '1', kFundOrder = '2', kConversion = '4' };
// tagReq_Fun1007::cCurrency and tagReq_Fun1008::cCurrency.
enum LedgerCurrency : char { kRenminbi = '0', kHongKongDollar = '1', kUsDollar = '2' };
// The fixed bytes of 1007 and 1008.
inline constexpr char kLedgerTransferKind = 'O';
// tagReq_Fun1042::cDirection.
enum TransferDirection : char { kTransferIn = '1', kTransferOut = '2' };
// tag_ETFMuster::dPrices.
enum MusterPrice : int {
  kMusterLast = 0,
  kMusterBid1 = 1,
  kMusterAsk1 = 2,
  kMusterLimitUp = 3,
  kMusterLimitDown = 4,
  kMusterReference = 5,
  kMusterPriceCount = 6,
};
// tagReq_Fun1010::cCreditKind of request 1820.
enum MarginKind : char {
  kMarginBuy = '0',
  kShortSell = '1',
  kBuyToReturn = '2',
  kSellToRepay = '3',
  kReturnHeld = '4',
};

}  // namespace tradectrl

namespace tradectrl {

// tagOrdwinOrderRow::cState.
enum OrderState : char {
  kOrderStateOpen = '0',
  kOrderStatePartFilled = '1',
  kOrderStateFilled = '2',
  kOrderStateCancelled = '3',
  kOrderStateRefused = '4',
};

}  // namespace tradectrl

// The quote record of one stock (8,288 bytes): filled by "ZylVandData" (codes 0x10000003 and 0x10000004) and
// handed over by the quote board and the price chart with their pick.  Prices are doubles in currency units,
// indexed by item: dPrices[item] is byte 192 + 8 * item.
struct VandQuote {
  char reserved0[24];
  int nBoardWord;  // +24: the board (0, 1, 2) in the high 16 bits
  int nKind;       // +28: the stock kind
  char szCode[8];  // +32
  char reserved40;
  char szName[16];  // +41
  char reserved57;
  char szMarket[4];  // +58: "SZ", "SH" or "PT"
  char reserved62;
  signed char cDecimals;  // +63: decimals of the prices
  char reserved64[128];
  double dPrices[100];  // +192
  char reserved992[7296];
};
static_assert(sizeof(VandQuote) == 8288);
static_assert(offsetof(VandQuote, nBoardWord) == 24 && offsetof(VandQuote, nKind) == 28);
static_assert(offsetof(VandQuote, szCode) == 32 && offsetof(VandQuote, szName) == 41);
static_assert(offsetof(VandQuote, szMarket) == 58 && offsetof(VandQuote, cDecimals) == 63);
static_assert(offsetof(VandQuote, dPrices) == 192);

namespace tradectrl {

// The price items of VandQuote::dPrices the trading windows read.
enum QuoteItem : int {
  kQuoteTickReference = 2,  // +208: the reference price of the pushed quote
  kQuoteTickLast = 6,       // +240: the last price of the pushed quote
  kQuoteReference = 13,  // +296
  kQuoteLast = 17,       // +328
  kQuoteBid1 = 40,       // +512, bids 1 to 5 up to +544
  kQuoteAsk1 = 45,       // +552, asks 1 to 5 up to +584
  kQuoteLimitUp = 91,    // +920
  kQuoteLimitDown = 92,  // +928
};
inline constexpr int kQuoteLevels = 5;

inline constexpr int QuoteBoard(const VandQuote& quote) { return quote.nBoardWord >> 16; }

}  // namespace tradectrl

static_assert(offsetof(VandQuote, dPrices) + 8 * tradectrl::kQuoteTickReference == 208);
static_assert(offsetof(VandQuote, dPrices) + 8 * tradectrl::kQuoteTickLast == 240);
static_assert(offsetof(VandQuote, dPrices) + 8 * tradectrl::kQuoteLast == 328);
static_assert(offsetof(VandQuote, dPrices) + 8 * (tradectrl::kQuoteAsk1 + tradectrl::kQuoteLevels - 1) == 584);
static_assert(offsetof(VandQuote, dPrices) + 8 * tradectrl::kQuoteLimitDown == 928);

#pragma pack(pop)
