// The server connection's link to the workroom's server program qorserver (docs/qorserver.md): a
// handler for "ZylQorClient" (CZylQorClientResource::SetRouteHandler) that sends each request over the
// program's Unix socket and makes its answer the request's.
//
// The link connects at its first request and logs in as the connection's user (the user id of the server-list
// entry), answering the server's challenge with a proof keyed by the MD5 text of his password; a refused
// login fails the request with the server's text, and a link that failed connects again at the next request.  A request's body goes
// out as "<Request>" + the "Business" tree + "</Request>"; an answer whose code is negative is a failure with
// the answer's message, another one succeeds with its "Business" tree.  A handler runs on the thread of the
// call, one request at a time.
//
// Every request ends by its time-out (m_nTimeOut seconds from the call, on the platform clock; the default time-out
// when it is not positive): one that is still waiting for the link, which another thread's request holds, fails
// with "等待服务器连接超时"; one whose server has not finished the login or the answer by then fails with
// "服务器应答超时".  Its waits also end as soon as the calling thread's request is given up (host/QorClientResource.h).
// A request that ends without its answer closes the link, so an answer still on its way is never taken for a later
// request's, and the link connects again at the next request.  Connecting and writing are bounded by the socket's
// send time-out, the rest of the request's time on the real clock.
#pragma once

#include <filesystem>
#include <string>

#include "host/QorClientResource.h"

namespace zylhost {

QorRequestHandler LinkToQorServer(std::filesystem::path socketPath, std::string userId, const std::string& password);

// A kernel answer's XML text (GBK) as the answer of a request.
QorAnswer AnswerOfKernelText(const std::string& text);

}  // namespace zylhost
