/*
 * Keeps the last socket error of each thread and translates errno values into WinSock codes.
 * Nothing here resets the error on success or on reading, so it means something only right after a
 * call that failed.
 */
#include "SocketError.h"

#include <cerrno>
#include <utility>

#include "net/Socket.h"

namespace {

thread_local int t_lastError = 0;

// Several errno values may share a code: EPIPE becomes WSAECONNRESET like ECONNRESET. The first
// match ends the search.
constexpr std::pair<int, int> kErrnoToWinSock[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {ENOTSOCK, WSAENOTSOCK},
    {EMSGSIZE, WSAEMSGSIZE},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

}  // namespace

void SetSockError(int code) { t_lastError = code; }

void SetSockErrorFromErrno(int errnoValue) {
  for (const auto& [systemCode, winSockCode] : kErrnoToWinSock) {
    if (systemCode == errnoValue) {
      t_lastError = winSockCode;
      return;
    }
  }
  t_lastError = errnoValue;
}

int SockGetLastError() { return t_lastError; }
