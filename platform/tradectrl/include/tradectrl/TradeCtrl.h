// The interface of "ZylTradCtrl", the host module that carries all trading traffic.  A trading plug-in finds
// its resource object by name (CZylDataChannelCtrl::GetResourceClass) and makes every call as
// ResourceData(code, wParam, lParam, buffer, length, out = 0); the codes and what each passes are below.
//
// Answers are announced by posting kAnswerMessage to the reply window of the send block: the high word of
// wParam is the connection id; lParam is an AnswerAnnouncement (the high word the request code, the low word the
// account index, above them the request's number and whether the answer came late).
//
// Every request taken gets a number (1 to kMostRequestNumber, handed back in the send block's nOut): its answer
// is announced with that number exactly once, and a read that names the number reads that request's own answer,
// however many requests of the same account and code are in flight.  A caller that waits no more for a request
// says so (kGiveUp); its answer, when it comes, is logged and announced as late.  Answers are held, per
// connection, by request number (the latest kMostHeldAnswers) and, for reads without a number, the latest
// answer in time per account index and request code, until the connection is made ready for a new login.
//
// The blocks below pass between the plug-in and the control inside one process.  The send block and the
// registration keep their byte layout (their fields are 32-bit, window handles included); the read block
// holds a pointer, so its size is sizeof(tagTradeReadReq) here.  The connection record and the server row go
// to files and keep their bytes exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct CRuntimeClass;

namespace tradectrl {

// ResourceData codes.
enum Code : int {
  kPartners = -18,            // a list of 40-byte partner records
  kPasswordForm = -16,        // wParam 0: buffer's password text to its settings-file form; 1: back. 1 when
                              // converted; -1, the buffer emptied, when not (the log tells why)
  kSettingsRewritten = -15,   // told after the plug-in rewrote the "SYSTRADE" section
  kSettingsPath = -14,        // buffer of 256: the path of the settings file holding "SYSTRADE"
  kPluginTitle = -11,         // wParam 4504, buffer the plug-in's title (through GetResourceData)
  kLogout = 2,                // wParam connection id
  kReadyForLogin = 3,         // wParam connection id, lParam 1
  kConnectionRecord = 4,      // wParam connection id, buffer a zeroed tagTradeConnect: 1 when filled; with
                              // lParam 1 the buffer is written back as the connection's record
  kRegisterNotify = 5,        // wParam a tagTradeNotifyReg
  kUnregisterNotify = 6,      // wParam the registered window
  kScreenLock = 7,            // wParam connection id, lParam 1 locked, 2 unlocked
  kNewConnection = 8,         // wParam a tagTradeConnect: a new connection id, negative on failure
  kDeleteConnection = 9,      // wParam connection id
  kSend = 10,                 // wParam a tagTradeSendReq, lParam the request record: non-zero when taken, the
                              // block's nOut then holding the request's number
  kRead = 11,                 // wParam a tagTradeReadReq, buffer, length = most records: count or number copied
  kConnectionCount = 12,      // the number of connections (with a buffer of ints: their ids too)
  kLoggedIn = 13,             // wParam connection id, or -1 for any: 1 (for -1: positive) when logged in
  kDefaultConnection = 14,    // a new connection id to the default server, without a record
  kGiveUp = 15,               // wParam connection id, lParam a request's number: nobody waits for its answer
                              // any more (1 when it was in flight)
  kConnectionText = 17,       // wParam connection id, lParam 1 stores the buffer's text, 0 copies it back
  kBeforeBranchQuery = 22,    // wParam connection id, lParam 1, buffer an int 1
  kClientModules = 23,        // the number of attached client modules (1: the plug-in alone)
  kPassOnForeignTraffic = 25, // positive: kForeignTrafficMessage is passed on to the function view
  kClientTag = 26,            // wParam connection id, lParam 1, buffer the client tag ("HV11")
  kState = 41,                // wParam connection id: the connection state (ConnectionState)
  kHolders = 42,              // wParam connection id, lParam 241, buffer, length = most records: the
                              // tagAns_Fun1020_Ext records (count without a buffer, else the number copied)
};

// What kState answers.
enum ConnectionState : int {
  kStateNone = 0,
  kStateCreateFailed = 1,
  kStateConnecting = 2,
  kStateConnected = 3,
  kStateLoggingIn = 4,
  kStateLoggedIn = 5,
  kStateClosed = 6,
};

// Messages the control posts.
inline constexpr UINT kAnswerMessage = 0x5013;          // to the send block's reply window
inline constexpr UINT kForeignTrafficMessage = 0x5210;  // to the registered window: another program's traffic
inline constexpr UINT kAnswerOneMessage = 0x5211;       // to the registered window: answer set 1 arrived
inline constexpr UINT kConnectionNoticeMessage = 0x5212;  // to the registered window: lParam a NoticeKind

// What kConnectionNoticeMessage tells in its lParam.
enum NoticeKind : int { kLoggedInElsewhere = 1, kAccountsChanged = 3, kConnectionClosed = 6 };

// The answer header every read fills; "000" in the code text means success.
inline constexpr char kAnswerSucceeded[] = "000";

// Request numbers run from 1 to this and round again, skipping those still in flight; 0 names no request.
inline constexpr int kMostRequestNumber = 0x7FFF;
inline constexpr std::size_t kMostHeldAnswers = 1024;

// The lParam of kAnswerMessage: bits 0-15 the account index, 16-31 the request code, 32-47 the request's number,
// bit 48 set when nobody waited for the answer any more, bits 49-62 the connection's id (its low 14 bits): the
// control numbers each connection's requests on their own, so a number names a request only with its connection.
static_assert(sizeof(LPARAM) >= 8, "the announcement carries the request number above its 32 bits");
inline constexpr int kAnnouncedNumberShift = 32;
inline constexpr int kAnnouncedLateShift = 48;
inline constexpr int kAnnouncedConnectionShift = 49;
inline constexpr int kAnnouncedConnectionMask = 0x3FFF;

constexpr LPARAM AnswerAnnouncement(int accountIndex, int requestCode, int number, bool late, int connectId) {
  return static_cast<LPARAM>(static_cast<std::uint64_t>(static_cast<std::uint16_t>(accountIndex)) |
                             static_cast<std::uint64_t>(static_cast<std::uint16_t>(requestCode)) << 16 |
                             static_cast<std::uint64_t>(static_cast<std::uint16_t>(number)) << kAnnouncedNumberShift |
                             static_cast<std::uint64_t>(late ? 1 : 0) << kAnnouncedLateShift |
                             static_cast<std::uint64_t>(connectId & kAnnouncedConnectionMask)
                                 << kAnnouncedConnectionShift);
}
// The number of the request an announcement's answer belongs to; 0 when it names none.
constexpr short AnnouncedNumber(LPARAM announcement) {
  return static_cast<short>(static_cast<std::uint64_t>(announcement) >> kAnnouncedNumberShift & 0x7FFF);
}
// The connection of the request, as the announcement carries it (AnnouncedConnectionOf gives a connection's).
constexpr int AnnouncedConnection(LPARAM announcement) {
  return static_cast<int>(static_cast<std::uint64_t>(announcement) >> kAnnouncedConnectionShift &
                          kAnnouncedConnectionMask);
}
constexpr int AnnouncedConnectionOf(int connectId) { return connectId & kAnnouncedConnectionMask; }
constexpr bool IsLateAnnouncement(LPARAM announcement) {
  return (static_cast<std::uint64_t>(announcement) >> kAnnouncedLateShift & 1) != 0;
}

}  // namespace tradectrl

#pragma pack(push, 1)

// The send block (kSend), handed over by address.
struct tagTradeSendReq {
  int nSize;          // sizeof(tagTradeSendReq), 50
  int nReserved0;
  int nConnectID;
  int nAccountIndex;  // a 16-bit index widened with its sign
  int nRequestCode;
  int nReserved1;
  int nDataFlag;      // 1 when a request record follows in lParam, 0 without one
  int nDataSize;      // the request record's size in bytes
  char szRoute[8];    // the account's route text, not NUL-terminated when 8 long
  int nReplyMsg;      // always tradectrl::kAnswerMessage
  int nReplyWnd;      // the reply window's handle value
  short nOut;         // zeroed before the call; afterwards the request's number when it was taken
};
static_assert(sizeof(tagTradeSendReq) == 50);
static_assert(offsetof(tagTradeSendReq, szRoute) == 32 && offsetof(tagTradeSendReq, nOut) == 48);

// The answer header (96 bytes) a read fills when the read block points at one.
struct tagTradeAnsHead {
  int nSize;            // 96, written by the caller, who zeroes the rest
  char reserved4[16];
  char szCode[4];       // the answer code text; tradectrl::kAnswerSucceeded on success
  char szMessage[60];   // the answer's message text
  char reserved84[12];
};
static_assert(sizeof(tagTradeAnsHead) == 96);
static_assert(offsetof(tagTradeAnsHead, szCode) == 20 && offsetof(tagTradeAnsHead, szMessage) == 24);

// The registration for notifications (kRegisterNotify): zero but for the fields named here.
struct tagTradeNotifyReg {
  int nSize;              // 2472
  int nWindow;            // the window's handle value
  int nValue8;            // 16
  int nAnswerOneMsg;      // tradectrl::kAnswerOneMessage
  int nNoticeMsg;         // tradectrl::kConnectionNoticeMessage
  int nForeignMsg;        // tradectrl::kForeignTrafficMessage
  char reserved24[36];
  int nValue60;           // 300
  int nValue64;           // 5000
  int nValue68;           // 200
  char reserved72[2400];
};
static_assert(sizeof(tagTradeNotifyReg) == 2472);
static_assert(offsetof(tagTradeNotifyReg, nValue60) == 60 && offsetof(tagTradeNotifyReg, nValue68) == 68);

// One row of a server list answer (286 bytes).
struct tagTradeServerRow {
  char ServiceID[32];
  char Name[100];
  char DN[72];
  char IsOnline[10];
  char IP[32];
  int Port;
  char IsIntranet[4];  // "Tr" or "Fa"
  char Reserved[32];
};
static_assert(sizeof(tagTradeServerRow) == 286);
static_assert(offsetof(tagTradeServerRow, Port) == 246 && offsetof(tagTradeServerRow, IsIntranet) == 250);

// The connection record (956 bytes) the control fills (kConnectionRecord) and connects by (kNewConnection).
// Bytes not named here belong to the control; a plug-in copies them unchanged.
struct tagTradeConnect {
  char reserved0[2];
  char bSaveAccount;
  char bFilled;                 // 1 once the record holds a connection
  int nSelectKind;              // 1: the server row below was chosen
  tagTradeServerRow ServerRow;
  char szServerName[100];
  char szServerAddress[100];
  int nPort;
  char reserved498[174];
  int nBranchType;
  int nMarketType;
  int nLoginType;
  int nRegistrationType;
  char szSavedAccount[16];
  char reserved704[100];
  char szBranchName[36];
  char bSavePassword;
  char szPassword[115];         // clear text, in memory only
};
static_assert(sizeof(tagTradeConnect) == 956);
static_assert(offsetof(tagTradeConnect, ServerRow) == 8 && offsetof(tagTradeConnect, szServerName) == 294);
static_assert(offsetof(tagTradeConnect, szServerAddress) == 394 && offsetof(tagTradeConnect, nPort) == 494);
static_assert(offsetof(tagTradeConnect, nBranchType) == 672 && offsetof(tagTradeConnect, szSavedAccount) == 688);
static_assert(offsetof(tagTradeConnect, szBranchName) == 804 && offsetof(tagTradeConnect, bSavePassword) == 840);

// A shareholder account (241 bytes) as kHolders copies it.  Bytes 4 to 148 are the account part that the
// logout (8999) and account announcement (1260) requests carry.
struct tagAns_Fun1020_Ext {
  int nConnectID;
  char cMarket;             // 11 A shares; 12 and 13 B shares
  char szCustomer[16];      // customer number
  char szFundAccount[104];  // fund account
  char szPassword[24];
  char reserved149[32];
  char cAccountKind;        // '2': a credit (margin) account
  char reserved182;
  char cBoard;              // 0 Shenzhen, 1 Shanghai, 2 the Shenzhen special transfer board
  char reserved184;
  char szRoute[8];          // handed with the requests of this account
  char szHolder[16];        // shareholder code
  char szCustomerName[31];
  char cLast;
};
static_assert(sizeof(tagAns_Fun1020_Ext) == 241);
static_assert(offsetof(tagAns_Fun1020_Ext, szFundAccount) == 21 && offsetof(tagAns_Fun1020_Ext, szPassword) == 125);
static_assert(offsetof(tagAns_Fun1020_Ext, cAccountKind) == 181 && offsetof(tagAns_Fun1020_Ext, szRoute) == 185);
static_assert(offsetof(tagAns_Fun1020_Ext, szHolder) == 193 && offsetof(tagAns_Fun1020_Ext, szCustomerName) == 209);

#pragma pack(pop)

// A partner module's view (kPartners).  It stays in the process and holds the view's run-time class, so it
// has its natural layout; the list is walked by sizeof.
struct tagTradePartner {
  char reserved0[8];
  int nDockPosition;
  char szName[24];             // the module's registered name
  CRuntimeClass* pViewClass;   // the class of its view
};

// The read block (kRead).  It stays in the process and holds a pointer, so it has its natural layout.
struct tagTradeReadReq {
  int nSize;           // sizeof(tagTradeReadReq)
  int nConnectID;
  int nAccountIndex;   // widened with its sign
  int nSet;            // answer set: 0 the main set, 1, 2 further sets of the same answer
  int nRequestCode;
  int nRecordSize;     // the record size the caller expects
  tagTradeAnsHead* pHead;  // filled when not null
  int nHeadSize;       // sizeof(tagTradeAnsHead)
  int nNumber;         // the request's number (nOut of its send block): its own answer; 0: the latest answer of
                       // the account index and request code
};
