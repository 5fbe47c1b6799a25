// The server connection's link to the workroom's server program qorserver (docs/qorserver.md): a
// handler for "ZylQorClient" (CZylQorClientResource::SetRouteHandler) that sends each request over the
// program's Unix socket and makes its answer the request's.
//
// The link connects at its first request and logs in as the connection's user (the user id of the server-list
// entry), answering the server's challenge with a proof keyed by the MD5 text of his password; a refused
// login fails the request with the server's text, and a link that failed connects again at the next request.  A request's body goes
// out as "<Request>" + the "Business" tree + "</Request>"; an answer whose code is negative is a failure with
// the answer's message, another one succeeds with its "Business" tree.  A handler runs on the thread of the
// call, one request at a time.  Its wait for the server ends as soon as the calling thread's request is given up
// (host/QorClientResource.h); the link then closes, and connects again at the next request.
#pragma once

#include <filesystem>
#include <string>

#include "host/QorClientResource.h"

namespace zylhost {

QorRequestHandler LinkToQorServer(std::filesystem::path socketPath, std::string userId, const std::string& password);

// A kernel answer's XML text (GBK) as the answer of a request.
QorAnswer AnswerOfKernelText(const std::string& text);

}  // namespace zylhost
