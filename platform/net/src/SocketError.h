// The calling thread's last error of the socket layer, as SockGetLastError reports it.
#pragma once

// Stores a code of the layer (a WinSock code from net/Socket.h).
void SetSockError(int code);
// Stores the WinSock code of a system errno value, or the value itself when it has none.
void SetSockErrorFromErrno(int errnoValue);
