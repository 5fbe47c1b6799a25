// Records of a trading session that the windows exchange with it: the request status, an entry of the
// request table, a pre-set order and a multi-stock order row.  They keep their byte layout (the pre-set
// orders go to a file, the list's column definitions point into the rows by offset).
#pragma once

#include <cstddef>

#include "tradectrl/TradeRecords.h"

#pragma pack(push, 1)

// The request status of a session (140 bytes).
struct tagTradeStatus {
  int nState;       // kestro::StatusState
  char szText[128];
  int nDate;        // yyyymmdd, local time
  int nTime;        // hhmmss
};
static_assert(sizeof(tagTradeStatus) == 140);

// One entry of a session's request table (105 bytes); the key is account index and request code.
struct tagTradeReqItem {
  short nAccountIndex;
  int nRequestCode;
  char reserved6[4];
  char bAnswerValid;  // cleared so that the next visit asks again
  char reserved11[74];
  int nValue85;
  char reserved89[4];
  int nValue93;
  char reserved97[8];
};
static_assert(sizeof(tagTradeReqItem) == 105);
static_assert(offsetof(tagTradeReqItem, bAnswerValid) == 10 && offsetof(tagTradeReqItem, nValue85) == 85 &&
              offsetof(tagTradeReqItem, nValue93) == 93);

// A pre-set order (362 bytes): an order prepared for today and sent at a chosen time of day.
struct tagPreShotOrder {
  int nStatus;       // kestro::PreOrderStatus
  int nSendState;    // kestro::PreOrderSendState
  int nSendTime;     // hhmmss
  int nDate;
  int nIdentifier;   // with nOwner and the stock code, the key of an order in flight
  int nOwner;        // the id of the session window that owns the order (set on load)
  char reserved24[32];
  char szAnswerCode[4];  // "000" = success
  char szResult[48];
  char reserved108[190];
  char szStockCode[8];
  char reserved306[56];
};
static_assert(sizeof(tagPreShotOrder) == 362);
static_assert(offsetof(tagPreShotOrder, szAnswerCode) == 56 && offsetof(tagPreShotOrder, szResult) == 60 &&
              offsetof(tagPreShotOrder, szStockCode) == 298);

// A multi-stock order row (325 bytes): one stock of one account in a multi-stock batch.
struct tagMultiStockRow {
  int nConnectID;           // of the matched shareholder record
  char szRoute[8];          // +4: its route text, sent with every order
  tagTradeAccount account;  // +12: its account block
  char bSelected;           // +157: 1 when the row takes part in the next batch
  char cBoard;              // +158
  char reserved159[2];
  char szHolder[16];        // +161: shareholder code
  char szStock[8];          // +177
  char szStockName[16];     // +185
  int nHeld;                // +201: shares held
  int nOrderQuantity;       // +205
  char szContract[28];      // +209: contract number of the accepted order
  char szStatus[64];        // +237
  int nOrdered;             // +301: quantity handed to orders in this batch
  int nMaxBuy;              // +305
  int nSendCount;           // +309
  double dAvailable;        // +313
  float fPrice;             // +321
};
static_assert(sizeof(tagMultiStockRow) == 325);
static_assert(offsetof(tagMultiStockRow, szRoute) == 4 && offsetof(tagMultiStockRow, account) == 12);
static_assert(offsetof(tagMultiStockRow, account) + offsetof(tagTradeAccount, szCustomer) == 13);
static_assert(offsetof(tagMultiStockRow, account) + offsetof(tagTradeAccount, szFundAccount) == 29);
static_assert(offsetof(tagMultiStockRow, bSelected) == 157 && offsetof(tagMultiStockRow, szHolder) == 161);
static_assert(offsetof(tagMultiStockRow, szStock) == 177 && offsetof(tagMultiStockRow, szStockName) == 185);
static_assert(offsetof(tagMultiStockRow, nHeld) == 201 && offsetof(tagMultiStockRow, szContract) == 209);
static_assert(offsetof(tagMultiStockRow, szStatus) == 237 && offsetof(tagMultiStockRow, nOrdered) == 301);
static_assert(offsetof(tagMultiStockRow, nSendCount) == 309 && offsetof(tagMultiStockRow, dAvailable) == 313);
static_assert(offsetof(tagMultiStockRow, fPrice) == 321);

#pragma pack(pop)

namespace kestro {

// Request codes the session and the road act on themselves.
inline constexpr int kLoginCode = 1002;
inline constexpr int kOrderCode = 1010;
inline constexpr int kHoldersQueryCode = 1020;
inline constexpr int kAnnounceAccountsCode = 1260;
inline constexpr int kWithdrawAccountsCode = 1261;
inline constexpr int kLogoutCode = 8999;

enum StatusState : int { kStatusSending = 0, kStatusDone = 1, kStatusFailed = 2, kStatusBanner = 3 };

enum PreOrderStatus : int { kPreOrderActive = 1, kPreOrderInvalid = 2, kPreOrderSentByHand = 3 };
enum PreOrderSendState : int { kPreOrderNotSent = 0, kPreOrderSending = 1, kPreOrderSent = 2 };

}  // namespace kestro
