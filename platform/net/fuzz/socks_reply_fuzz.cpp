// Replies from SOCKS proxies, read from the connection byte by byte.  The input's first byte picks the kind
// of reply expected; the rest is what the proxy sends.
#include "net/LineReader.h"
#include "net/Socks.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr SocksReplyKind kKinds[] = {SocksReplyKind::Socks4, SocksReplyKind::Socks5Greeting,
                                     SocksReplyKind::Socks5Auth, SocksReplyKind::Socks5Connect};
constexpr DWORD kPatienceMs = 1000;

}  // namespace

ZYL_FUZZ_TARGET(socks_reply)(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const SocksReplyKind kind = kKinds[data[0] % std::size(kKinds)];
  zyltest::FuzzSocketFeed proxy(zyltest::FuzzText({data + 1, size - 1}));
  std::unique_ptr<LineReader> reader = LineReaderCreate(proxy.Descriptor(), 512);
  SocksReply reply;
  if (SocksParseReply(*reader, reply, kind, kPatienceMs) == 0) SocksCheckReply(reply, kind);
  LineReaderFree(std::move(reader), false);
  return 0;
}
