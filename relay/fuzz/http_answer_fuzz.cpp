// Answers of web services to the relay's SOAP posts: the input is what the server sends back.
#include "LoopbackAnswer.h"
#include "soap/HttpExchange.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::string_view kRequest =
    "POST /svc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 7\r\n\r\n"
    "<Ask/>\n";

}  // namespace

ZYL_FUZZ_TARGET(http_answer)(const std::uint8_t* data, std::size_t size) {
  static LoopbackAnswer server;
  server.Set(zyltest::FuzzText({data, size}));
  const SoapEndpoint endpoint{"127.0.0.1", server.Port(), "/svc"};
  HttpExchange(endpoint, kRequest, {.timeoutMs = 2000, .maxBodyBytes = 1 << 20});
  return 0;
}
