// The socket layer: TCP sockets whose connect, send and receive each wait no longer than a time-out in
// milliseconds, and a host lookup with a time-out of its own that a stop ends at once.
//
// Every function reports failure by its result and stores an error code in the calling thread's last error
// (SockGetLastError): the WinSock code below for the socket errors the layer knows, otherwise the system's
// errno value.  Nothing is shown or logged.  A time-out fails like any other error, with WSAETIMEDOUT.
//
// The layer keeps no shared state apart from the per-thread last error and the resolver, so different threads
// may use different sockets at once; one socket is used by one thread at a time.  Time-outs run on the real
// clock (they are waits in the kernel), not on the platform clock.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "win/types.h"

using SOCKET = int;
// Macros, as the socket libraries that also define them spell them.
#ifndef INVALID_SOCKET
#define INVALID_SOCKET (-1)
#endif
#ifndef SOCKET_ERROR
#define SOCKET_ERROR (-1)
#endif

// Error codes of the layer's last error.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The lookup time-out SockConnectHost uses unless told otherwise.
constexpr DWORD kSockDefaultLookupTimeout = 10000;

// Prepares the layer for the process; 0, or -1 with the last error.  Calling it more than once does no harm.
int SockStartup();
// The counterpart of SockStartup, kept for the callers that end the socket library; nothing to release here.
inline int WSACleanup() { return 0; }

// The calling thread's last error.
int SockGetLastError();

// A socket of the given family, type and protocol (AF_INET, SOCK_STREAM, 0 for TCP; AF_IPX, SOCK_DGRAM,
// NSPROTO_IPX for an IPX datagram socket, carried on UDP as net/Ipx.h says) with address reuse on, or
// INVALID_SOCKET.  The socket never blocks: every wait of the layer is bounded by the caller's time-out.
SOCKET SockCreate(int addressFamily, int type, int protocol);

// Connects within the time-out; 0, or -1.
int SockConnect(SOCKET socket, const sockaddr* address, socklen_t addressLength, DWORD timeout);

// Looks the host up (SockResolveHost, bounded by lookupTimeout and stopLookup) and connects to its IPv4 address
// and port within the time-out; 0, or -1.  The connect itself is woken by shutting the socket down.
int SockConnectHost(SOCKET socket, std::string_view host, WORD port, DWORD timeout,
                    DWORD lookupTimeout = kSockDefaultLookupTimeout, std::stop_token stopLookup = {});

// The IPv4 address (network byte order) of a host name or dotted address.  A dotted address is converted
// without a lookup.  A name is looked up on a thread of its own that the caller waits for no longer than the
// time-out, and not at all once a stop is requested, from any thread; a lookup still running then is left to
// end by itself and its answer is dropped.  nullopt with WSAHOST_NOT_FOUND when there is no address,
// WSAETIMEDOUT when the time-out passed, WSAEINTR when the stop came first.
std::optional<std::uint32_t> SockResolveHost(std::string_view host, DWORD timeout, std::stop_token stop = {});

// How host names become IPv4 addresses (network byte order); nullopt when a name has none.  It may be called
// on a lookup thread after its caller has given up, so it must keep alive whatever it uses.
using SockResolver = std::function<std::optional<std::uint32_t>(const std::string& host)>;
// Replaces the system's resolver for the whole process (tests); an empty resolver brings the system's back.
void SockSetResolver(SockResolver resolver);

// Sends once, waiting up to the time-out for room; the count sent (possibly less than asked), or -1.
int SockSend(SOCKET socket, std::span<const char> bytes, DWORD timeout);
// Calls SockSend for the rest until everything is sent or a call fails; the total sent.
std::size_t SockSendAll(SOCKET socket, std::span<const char> bytes, DWORD timeout);
// Receives once, waiting up to the time-out for data; the count received, 0 when the peer has closed, or -1.
int SockRecv(SOCKET socket, std::span<char> buffer, DWORD timeout);

// hard: closes at once.  Otherwise shuts sending down, reads and drops what the peer still sends (waiting up
// to 4000 ms each time) until it closes, then closes.  The result of the final close (0, or -1).
int SockClose(SOCKET socket, bool hard);
