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
  kChangePassword = 1098,  // the trading password (the hosted form's own code)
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

// kChangePassword, the password change: the account block carries the old password.
struct tagReq_ChangePassword {
  tagTradeAccount account;
  char szNewPassword[24];  // +145
};
static_assert(sizeof(tagReq_ChangePassword) == 169);
static_assert(offsetof(tagReq_ChangePassword, szNewPassword) == 145);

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

namespace tradectrl {

// The open-end fund and customer data requests.
enum FundRequestCode : int {
  kCustomerDataQuery = 1005,
  kCustomerDataChange = 1006,
  kFundBuy = 1070,              // subscription or purchase
  kFundRedeem = 1071,
  kFundConvert = 1073,
  kFundDividendMode = 1074,
  kFundOrdersQuery = 1075,      // the fund orders of the day
  kFundCancellableQuery = 1076,
  kFundOrderHistory = 1077,
  kFundFillHistory = 1078,
  kFundInfoQuery = 1079,
  kFundBookBuy = 1080,          // appointment subscription or purchase
  kFundBookRedeem = 1081,
  kFundQuote = 1082,
  kFundSharesQuery = 1083,
  kFundPactQuery = 1084,
  kFundPactEdit = 1085,
  kFundAccountOpen = 1086,
  kFundRiskCheck = 1087,
};

}  // namespace tradectrl

// 1079, set 0: a fund company at which the customer holds a fund account.
struct tagAns_Fun1079_Company {
  char szCustomer[16];
  char szFundAccount[16];    // +16: the funds account (资金账号)
  char szCompany[8];         // +32: the fund company code
  char szCompanyName[24];    // +40
  char szTaAccount[16];      // +64: the fund account at the company (基金账号)
  char szTradeAccount[24];   // +80
  char szAttribute[16];      // +104
  char reserved120[17];
};
static_assert(sizeof(tagAns_Fun1079_Company) == 137);
static_assert(offsetof(tagAns_Fun1079_Company, szCompany) == 32 && offsetof(tagAns_Fun1079_Company, szTaAccount) == 64);
static_assert(offsetof(tagAns_Fun1079_Company, szTradeAccount) == 80 &&
              offsetof(tagAns_Fun1079_Company, szAttribute) == 104);

// 1079, set 1: a fund; szCompany joins it to its company.
struct tagAns_Fun1079_Fund {
  char reserved0[32];
  char szCompany[8];       // +32
  char szFund[8];          // +40: the fund code
  char szFundInner[16];    // +48: the fund's internal code
  char szFundName[24];     // +64
  char cCurrency;          // +88: '0' renminbi, '1' Hong Kong dollars
  char cCharge;            // +89: '0' front-end, '1' back-end, '2' class C
  char cDividend;          // +90: FundDividend
  char cSubscribeMode;     // +91: '0' by amount, '1' by shares
  char cStatus;            // +92
  char szStatusText[16];   // +93
  int nIssuePrice;         // +109: 1/10000
  int nNetValue;           // +113: the previous day's, 1/10000
  double dTotalShares;     // +117
  char szRemark[16];       // +125
};
static_assert(sizeof(tagAns_Fun1079_Fund) == 141);
static_assert(offsetof(tagAns_Fun1079_Fund, szFund) == 40 && offsetof(tagAns_Fun1079_Fund, szFundName) == 64);
static_assert(offsetof(tagAns_Fun1079_Fund, cCurrency) == 88 && offsetof(tagAns_Fun1079_Fund, szStatusText) == 93);
static_assert(offsetof(tagAns_Fun1079_Fund, nIssuePrice) == 109 && offsetof(tagAns_Fun1079_Fund, nNetValue) == 113);
static_assert(offsetof(tagAns_Fun1079_Fund, dTotalShares) == 117 && offsetof(tagAns_Fun1079_Fund, szRemark) == 125);

// 1079, the fund information query: the account block and two fixed kind bytes.
struct tagReq_Fun1079 {
  tagTradeAccount account;
  char reserved145[32];
  char cKind4;  // +177: '4'
  char cKind1;  // +178: '1'
  char reserved179[36];
};
static_assert(sizeof(tagReq_Fun1079) == 215);
static_assert(offsetof(tagReq_Fun1079, cKind4) == 177 && offsetof(tagReq_Fun1079, cKind1) == 178);

// The company and fund a fund request is about; the head of the orders (1070 to 1081) and of 1085.
struct tagFundOrderHead {
  tagTradeAccount account;
  char szCompany[8];        // +145: company +32
  char szTaAccount[16];     // +153: company +64
  char szTradeAccount[24];  // +169: company +80
  char szFund[8];           // +193: fund +40
  char szFundInner[16];     // +201: fund +48
};
static_assert(sizeof(tagFundOrderHead) == 217);
static_assert(offsetof(tagFundOrderHead, szCompany) == 145 && offsetof(tagFundOrderHead, szTaAccount) == 153);
static_assert(offsetof(tagFundOrderHead, szTradeAccount) == 169 && offsetof(tagFundOrderHead, szFund) == 193);
static_assert(offsetof(tagFundOrderHead, szFundInner) == 201);

// 1082, the fund quote: money available, shares redeemable and the risk match.
struct tagReq_Fun1082 {
  tagTradeAccount account;
  char cQuoteKind;          // +145: FundOrderKind of the function, 0 for 1704 and 1705
  char reserved146[17];
  char szCompany[8];        // +163
  char szTaAccount[16];     // +171
  char szTradeAccount[24];  // +187
  char szFund[8];           // +211
  char szFundInner[16];     // +219
};
static_assert(sizeof(tagReq_Fun1082) == 235);
static_assert(offsetof(tagReq_Fun1082, szCompany) == 163 && offsetof(tagReq_Fun1082, szTaAccount) == 171);
static_assert(offsetof(tagReq_Fun1082, szTradeAccount) == 187 && offsetof(tagReq_Fun1082, szFund) == 211);
static_assert(offsetof(tagReq_Fun1082, szFundInner) == 219);

struct tagAns_Fun1082 {
  char reserved0[153];
  char cRiskMatch;        // +153: FundRiskMatch
  double dRedeemable;     // +154
  char reserved162[8];
  double dAvailable;      // +170
  char reserved178[40];
};
static_assert(sizeof(tagAns_Fun1082) == 218);
static_assert(offsetof(tagAns_Fun1082, cRiskMatch) == 153 && offsetof(tagAns_Fun1082, dRedeemable) == 154);
static_assert(offsetof(tagAns_Fun1082, dAvailable) == 170);

// 1070, subscription (kind 1) or purchase (kind 2).
struct tagReq_Fun1070 {
  tagFundOrderHead head;
  char cCharge;  // +217: fund +89
  int nKind;     // +218
  double dAmount;  // +222
  char reserved230[8];
};
static_assert(sizeof(tagReq_Fun1070) == 238);
static_assert(offsetof(tagReq_Fun1070, nKind) == 218 && offsetof(tagReq_Fun1070, dAmount) == 222);

// 1071, redemption (kind 3).
struct tagReq_Fun1071 {
  tagFundOrderHead head;
  char cCharge;  // +217
  int nKind;     // +218
  char reserved222[8];
  double dShares;  // +230
  char reserved238[33];
};
static_assert(sizeof(tagReq_Fun1071) == 271);
static_assert(offsetof(tagReq_Fun1071, nKind) == 218 && offsetof(tagReq_Fun1071, dShares) == 230);

// 1073, conversion (kind 4) into another fund of the same company.
struct tagReq_Fun1073 {
  tagFundOrderHead head;
  char szTargetFund[8];    // +217
  char szTargetInner[16];  // +225
  char cCharge;            // +241: the source fund's
  char cDividend;          // +242: the source fund's
  int nKind;               // +243
  char reserved247[8];
  double dShares;          // +255
  char cLargeRedemption;   // +263: LargeRedemption
  char reserved264[32];
};
static_assert(sizeof(tagReq_Fun1073) == 296);
static_assert(offsetof(tagReq_Fun1073, szTargetInner) == 225 && offsetof(tagReq_Fun1073, cCharge) == 241);
static_assert(offsetof(tagReq_Fun1073, nKind) == 243 && offsetof(tagReq_Fun1073, dShares) == 255);
static_assert(offsetof(tagReq_Fun1073, cLargeRedemption) == 263);

// 1074, the dividend mode (kind 5).
struct tagReq_Fun1074 {
  tagFundOrderHead head;
  char cCharge;          // +217
  char cDividendChoice;  // +218: FundDividend, '0' or '1'
  int nKind;             // +219
  int nZero;             // +223
};
static_assert(sizeof(tagReq_Fun1074) == 227);
static_assert(offsetof(tagReq_Fun1074, cDividendChoice) == 218 && offsetof(tagReq_Fun1074, nKind) == 219);

// 1080, appointment subscription (kind 11) or purchase (kind 12).
struct tagReq_Fun1080 {
  tagFundOrderHead head;
  char cCharge;    // +217
  int nBookDate;   // +218: yyyymmdd
  int nKind;       // +222
  double dAmount;  // +226
  char reserved234[8];
};
static_assert(sizeof(tagReq_Fun1080) == 242);
static_assert(offsetof(tagReq_Fun1080, nBookDate) == 218 && offsetof(tagReq_Fun1080, dAmount) == 226);

// 1081, appointment redemption (kind 13).
struct tagReq_Fun1081 {
  tagFundOrderHead head;
  char cCharge;   // +217
  int nBookDate;  // +218
  int nKind;      // +222
  char reserved226[8];
  double dShares;  // +234
  char reserved242[33];
};
static_assert(sizeof(tagReq_Fun1081) == 275);
static_assert(offsetof(tagReq_Fun1081, nKind) == 222 && offsetof(tagReq_Fun1081, dShares) == 234);

// 1084, the agreements of an account.
struct tagReq_Fun1084 {
  tagTradeAccount account;
  char reserved145[108];
  char cKind4;  // +253: '4'
  char cKind1;  // +254: '1'
  char reserved255[36];
};
static_assert(sizeof(tagReq_Fun1084) == 291);
static_assert(offsetof(tagReq_Fun1084, cKind4) == 253 && offsetof(tagReq_Fun1084, cKind1) == 254);

// 1084, set 0: one agreement (a standing plan of periodic purchases).
struct tagAns_Fun1084 {
  char reserved0[40];
  char szPact[36];          // +40: the agreement code
  char szOrderNo[28];       // +76
  char szApplyNo[36];       // +104
  char szCustomer[16];      // +140
  char szFundAccount[16];   // +156
  char szCompany[8];        // +172
  char szCompanyName[24];   // +180
  char szTaAccount[16];     // +204
  char szTradeAccount[24];  // +220
  char szFund[8];           // +244
  char szFundInner[16];     // +252
  char szFundName[24];      // +268
  char szAgency[16];        // +292: the outside institution
  char szBroker[16];        // +308
  char cPactKind;           // +324
  char cCurrency;           // +325
  char cCharge;             // +326
  char szRemark[16];        // +327
  char szOtherRemark[16];   // +343
  char cPeriodType;         // +359
  int nPeriodCount;         // +360
  int nPayDate;             // +364: yyyymmdd
  int nNextDebitDate;       // +368: yyyymmdd
  int nDebitFailures;       // +372
  int nTerm;                // +376
  int nAllowedFailures;     // +380
  int nValidYears;          // +384
  int nTradeKind;           // +388
  double dAmount;           // +392
  double dDiscount;         // +400: the share discount ratio
};
static_assert(sizeof(tagAns_Fun1084) == 408);
static_assert(offsetof(tagAns_Fun1084, szPact) == 40 && offsetof(tagAns_Fun1084, szCompany) == 172);
static_assert(offsetof(tagAns_Fun1084, szTaAccount) == 204 && offsetof(tagAns_Fun1084, szFund) == 244);
static_assert(offsetof(tagAns_Fun1084, szAgency) == 292 && offsetof(tagAns_Fun1084, cPactKind) == 324);
static_assert(offsetof(tagAns_Fun1084, szOtherRemark) == 343 && offsetof(tagAns_Fun1084, nPeriodCount) == 360);
static_assert(offsetof(tagAns_Fun1084, nNextDebitDate) == 368 && offsetof(tagAns_Fun1084, nTradeKind) == 388);
static_assert(offsetof(tagAns_Fun1084, dAmount) == 392 && offsetof(tagAns_Fun1084, dDiscount) == 400);

// 1085, adds, modifies or deletes one agreement.
struct tagReq_Fun1085 {
  tagFundOrderHead head;
  char szPact[36];       // +217
  char szOrderNo[28];    // +253
  char szApplyNo[36];    // +281
  char szBroker[16];     // +317
  char szAgency[16];     // +333
  char reserved349[84];
  char cOperation;       // +433: PactOperation
  char cPactKind;        // +434
  char cCurrency;        // +435
  char cCharge;          // +436
  char cOne;             // +437: 1
  char szRemark[16];     // +438
  char cPeriodType;      // +454
  int nPeriodCount;      // +455
  int nNextDebitDate;    // +459
  int nTerm;             // +463
  int nAllowedFailures;  // +467
  int nValidYears;       // +471
  int nTradeKind;        // +475
  double dAmount;        // +479
  double dDiscount;      // +487
};
static_assert(sizeof(tagReq_Fun1085) == 495);
static_assert(offsetof(tagReq_Fun1085, szPact) == 217 && offsetof(tagReq_Fun1085, szBroker) == 317);
static_assert(offsetof(tagReq_Fun1085, szAgency) == 333 && offsetof(tagReq_Fun1085, cOperation) == 433);
static_assert(offsetof(tagReq_Fun1085, cOne) == 437 && offsetof(tagReq_Fun1085, szRemark) == 438);
static_assert(offsetof(tagReq_Fun1085, cPeriodType) == 454 && offsetof(tagReq_Fun1085, nNextDebitDate) == 459);
static_assert(offsetof(tagReq_Fun1085, nTradeKind) == 475 && offsetof(tagReq_Fun1085, dAmount) == 479);
static_assert(offsetof(tagReq_Fun1085, dDiscount) == 487);

// 1085, set 0: the contract number of the agreement request.
struct tagAns_Fun1085 {
  char reserved0[36];
  char szContract[64];  // +36
};
static_assert(sizeof(tagAns_Fun1085) == 100);

// The answers of the fund orders: one record whose leading text is the contract number.
template <std::size_t Size>
struct tagAns_FundOrder {
  char szContract[24];
  char reserved24[Size - 24];
};
using tagAns_Fun1070 = tagAns_FundOrder<133>;
using tagAns_Fun1071 = tagAns_FundOrder<134>;
using tagAns_Fun1073 = tagAns_FundOrder<159>;
using tagAns_Fun1074 = tagAns_FundOrder<122>;
using tagAns_Fun1080 = tagAns_FundOrder<137>;
using tagAns_Fun1081 = tagAns_FundOrder<138>;
static_assert(sizeof(tagAns_Fun1070) == 133 && sizeof(tagAns_Fun1081) == 138);

// 1087, the risk evaluation check of the account.
struct tagReq_Fun1087 {
  tagTradeAccount account;
  char reserved145[17];
};
static_assert(sizeof(tagReq_Fun1087) == 162);

struct tagAns_Fun1087 {
  char cNotEvaluated;  // +0: '0' evaluated, '1' not
  char reserved1[154];
};
static_assert(sizeof(tagAns_Fun1087) == 155);

// 1086, opens a fund account at a fund company.  Texts keep a NUL inside their field except szTaAccount.
struct tagReq_Fun1086 {
  tagTradeAccount account;
  char szCompany[8];           // +145
  char szTaAccount[16];        // +153: empty for a first account at the company
  char szTradeAccount[24];     // +169
  char szName[26];             // +193
  char szIdNumber[97];         // +219
  char szShanghaiHolder[16];   // +316: of the last board-1 shareholder record
  char szShenzhenHolder[16];   // +332: of the last board-0 shareholder record
  char cSex;                   // +348: '0' male, '1' female
  char szAddress[96];          // +349
  char szPostcode[8];          // +445
  char szPhone[16];            // +453
  char szHomePhone[16];        // +469
  char szOfficePhone[16];      // +485
  char szMobile[16];           // +501
  char szPager[16];            // +517
  char szFax[16];              // +533
  char szEmail[56];            // +549
};
static_assert(sizeof(tagReq_Fun1086) == 605);
static_assert(offsetof(tagReq_Fun1086, szName) == 193 && offsetof(tagReq_Fun1086, szIdNumber) == 219);
static_assert(offsetof(tagReq_Fun1086, szShanghaiHolder) == 316 && offsetof(tagReq_Fun1086, cSex) == 348);
static_assert(offsetof(tagReq_Fun1086, szAddress) == 349 && offsetof(tagReq_Fun1086, szPostcode) == 445);
static_assert(offsetof(tagReq_Fun1086, szMobile) == 501 && offsetof(tagReq_Fun1086, szPager) == 517);
static_assert(offsetof(tagReq_Fun1086, szEmail) == 549);

// 1005, the customer data of an account.
struct tagReq_Fun1005 {
  tagTradeAccount account;
  char reserved145[288];
};
static_assert(sizeof(tagReq_Fun1005) == 433);

// 1005, set 0: the customer data record.  The document address's field is 97 bytes; its last byte (+198) is
// read as the sex by the fund account opening, so the address keeps at most 95 characters.
struct tagAns_Fun1005 {
  char reserved0[65];
  char cIdKind;               // +65: '0' identity card, '1' passport, '2' business licence, '3' other
  char szIdNumber[36];        // +66
  char szIdAddress[96];       // +102
  char cSex;                  // +198: '0' male
  char cContactMethod;        // +199: '0' to '6'
  char cContactFrequency;     // +200: '0' to '3'
  char szAddress[96];         // +201: the contact address
  char szPostcode[8];         // +297
  char szPhone[16];           // +305
  char szMobile[16];          // +321
  char szPager[16];           // +337
  char szFax[16];             // +353
  char szEmail[64];           // +369
};
static_assert(sizeof(tagAns_Fun1005) == 433);
static_assert(offsetof(tagAns_Fun1005, cIdKind) == 65 && offsetof(tagAns_Fun1005, szIdAddress) == 102);
static_assert(offsetof(tagAns_Fun1005, cSex) == 198 && offsetof(tagAns_Fun1005, cContactMethod) == 199);
static_assert(offsetof(tagAns_Fun1005, szAddress) == 201 && offsetof(tagAns_Fun1005, szPostcode) == 297);
static_assert(offsetof(tagAns_Fun1005, szPhone) == 305 && offsetof(tagAns_Fun1005, szPager) == 337);
static_assert(offsetof(tagAns_Fun1005, szEmail) == 369);

// 1006, changes the customer data; the document kind and number are handed back as 1005 gave them.
struct tagReq_Fun1006 {
  tagTradeAccount account;
  char cIdKind;             // +145
  char szIdNumber[36];      // +146
  char szIdAddress[96];     // +182
  char cContactMethod;      // +278
  char cContactFrequency;   // +279
  char szAddress[96];       // +280
  char szPostcode[8];       // +376
  char szPhone[16];         // +384
  char szMobile[16];        // +400
  char szPager[16];         // +416
  char szFax[16];           // +432
  char szEmail[36];         // +448
};
static_assert(sizeof(tagReq_Fun1006) == 484);
static_assert(offsetof(tagReq_Fun1006, szIdNumber) == 146 && offsetof(tagReq_Fun1006, szIdAddress) == 182);
static_assert(offsetof(tagReq_Fun1006, cContactMethod) == 278 && offsetof(tagReq_Fun1006, szAddress) == 280);
static_assert(offsetof(tagReq_Fun1006, szPostcode) == 376 && offsetof(tagReq_Fun1006, szPhone) == 384);
static_assert(offsetof(tagReq_Fun1006, szFax) == 432 && offsetof(tagReq_Fun1006, szEmail) == 448);

namespace tradectrl {

// Records of a size only: nothing in them is read but the answer header.
inline constexpr int kFundAccountOpenAnswerSize = 84;
inline constexpr int kCustomerDataChangeAnswerSize = 28;

// The kind value of the fund orders and quotes, by function.
enum FundOrderKind : int {
  kFundKindSubscribe = 1,
  kFundKindPurchase = 2,
  kFundKindRedeem = 3,
  kFundKindConvert = 4,
  kFundKindDividend = 5,
  kFundKindBookSubscribe = 11,
  kFundKindBookPurchase = 12,
  kFundKindBookRedeem = 13,
};
// tagAns_Fun1082::cRiskMatch.
enum FundRiskMatch : char { kRiskUnmatched = '1', kRiskMatched = '2', kRiskNotEvaluated = '3' };
// tagReq_Fun1073::cLargeRedemption.
enum LargeRedemption : char { kLargeRedemptionCancel = '0', kLargeRedemptionDefer = '1' };
// tagAns_Fun1079_Fund::cDividend, tagReq_Fun1074::cDividendChoice.
enum FundDividend : char { kDividendReinvest = '0', kDividendCash = '1', kDividendAtOpening = '2' };
// tagReq_Fun1085::cOperation.
enum PactOperation : char { kPactAdd = '0', kPactModify = '1', kPactDelete = '2' };
// tagAns_Fun1087::cNotEvaluated.
enum RiskEvaluation : char { kRiskEvaluated = '0', kRiskUnevaluated = '1' };
// tagReq_Fun1079 and tagReq_Fun1084's fixed kind bytes.
inline constexpr char kFundQueryKind4 = '4';
inline constexpr char kFundQueryKind1 = '1';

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
