// One HTTP/1.1 exchange on a connection of its own, through the relay's socket layer: connect, send the
// request, read the answer, close.  The whole exchange must end before one deadline.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "soap/SoapCode.h"
#include "soap/SoapEndpoint.h"
#include "win/types.h"

struct HttpAnswer {
  SoapCode code = kSoapOk;  // the failure of the exchange; kSoapOk when an answer was read
  int status = 0;
  std::string body;
  // The whole request went to the connection.  A failure with this set came while waiting for the answer or
  // reading it: the server may have acted on the request.  Without it, the server never had it whole.
  bool requestSent = false;
};

struct HttpExchangeLimits {
  DWORD timeoutMs = 10000;       // connect, send and receive together
  std::size_t maxBodyBytes = 0;  // a longer body fails the exchange with kSoapBadAnswer
};

// Sends `request` (request line, headers and body, as they go on the wire) to the endpoint's host and port
// and reads the answer: its status and its body, whether sized by Content-Length, chunked, or ended by the
// server closing the connection.  Interim 1xx answers are skipped.
HttpAnswer HttpExchange(const SoapEndpoint& endpoint, std::string_view request, const HttpExchangeLimits& limits);
