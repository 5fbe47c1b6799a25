// The resource-data calls of the host's server-connection module, registered as "ZylQorClient".
//
// | code | wParam                  | lParam                          | buffer              | result              |
// |------|-------------------------|---------------------------------|---------------------|---------------------|
// | 12   | CClntRequest*           | 0, or DWORD* status word        | reason on failure   | >= 0 accepted       |
// | 9    | CBranchServerArray*     | int* current index, preset -1   | -                   | number of servers   |
// | 203  | route text              | 0                               | -                   | > 0 link up         |
// | 500  | route text              | 16-byte block, not used         | the address text    | its length, or < 0  |
// | 800  | CStringArray*           | not used                        | -                   | number of texts     |
// | 802  | route text              | 0                               | -                   | > 0 route known, up |
// | 900  | event HANDLE, or 0      | 0                               | -                   | 0                   |
//
// Code 12: wait mode (CClntRequest::kWaitMode) puts the response into the request before returning; the
// posted modes post WM_QOR_RESPONSE to the request's reply window, wParam the CResponse, which has
// CResponse::kDeletedByReceiver set.  A negative result is a failure with its reason in the buffer; the
// status word then tells a link that is down (CResponse::kLinkDownBits).
// Code 500 writes at most kMessagingServerBufferSize bytes when the caller passes a length of 0.
//
// Code 900, ours: the calling thread's give-up event (a manual-reset event; 0 names none).  From then on each
// code 12 of that thread is given up once the event is signalled: one sent while it is signalled, and one whose
// answer the thread is waiting for when it is, return at once with a negative result, the reason
// kQorClientGivenUp and status 0, and leave no response and post nothing.  A worker names its quit event, so its
// owner's wait for the thread's end is not held by a server that is slow to answer.  The thread keeps the event
// open while it is named.
#pragma once

#include <cstddef>
#include <vector>

#include "win/types.h"

inline constexpr char kZylQorClientName[] = "ZylQorClient";

constexpr int kQorClientSendRequest = 12;
constexpr int kQorClientServerList = 9;
constexpr int kQorClientLinkState = 203;
constexpr int kQorClientMessagingServer = 500;
constexpr int kQorClientAccessTypes = 800;
constexpr int kQorClientKeepAlive = 802;
constexpr int kQorClientGiveUpEvent = 900;

// The reason of a given-up request (GBK).
inline constexpr char kQorClientGivenUp[] = "请求已放弃";

constexpr int kMessagingServerBufferSize = 256;

// A posted answer of code 12; wParam is the CResponse*.
constexpr UINT WM_QOR_RESPONSE = 0x1401;

// One server connection of the user.
struct tagBranchServer {
  char szServerName[128];  // the server's caption
  char szRoute[48];        // the route text requests carry
  char szUserID[32];       // the user logged in on that server
  char reserved[220];
};
static_assert(sizeof(tagBranchServer) == 428);
static_assert(offsetof(tagBranchServer, szRoute) == 128);
static_assert(offsetof(tagBranchServer, szUserID) == 176);

// The array code 9 fills (emptied first); the caller owns it.
using CBranchServerArray = std::vector<tagBranchServer>;
