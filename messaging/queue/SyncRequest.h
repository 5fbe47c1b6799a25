// Server requests that the caller waits for (wait mode), for user actions that must finish before the caller
// goes on.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

class CClntRequest;

// The room for the failure reason "ZylQorClient" writes back for a sent request.
inline constexpr int kReasonBufferSize = 256;

// Sends the request (operation, route and body filled by the caller) in wait mode through "ZylQorClient".
// True when it was answered and the answer, if any, succeeded; otherwise false with the reason: the
// connection's text, or the answer's error text.  The answer stays with the request.
bool SendWaitRequest(CClntRequest& request, CString& reason);

// Shows the host notice "%s：\n%s！" with the operation's failure text and the reason, "Kiv提示" standing in
// for an empty reason.
void ShowRequestFailure(LPCSTR failureText, const CString& reason);
