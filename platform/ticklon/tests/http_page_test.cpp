// Fetching a page within its bounds: servers of the test's own on loopback that pace their answers a byte at
// a time or never end them, and an https server with a certificate made here.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "loopback_port.h"
#include "ticklon/HttpPage.h"
#include "zyltest/SilentNameServer.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using ticklon::PageLoadError;

// A server on a loopback port that answers every connection with `answer`, one byte every `pace` (all at once
// for a pace of 0), then sends `endless` over and over until the client goes (nothing more when it is empty).
class PacedServer {
 public:
  PacedServer(std::string answer, std::chrono::milliseconds pace, std::string endless = {})
      : answer_(std::move(answer)), pace_(pace), endless_(std::move(endless)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~PacedServer() {
    stop_ = true;
    thread_.join();
  }
  PacedServer(const PacedServer&) = delete;
  PacedServer& operator=(const PacedServer&) = delete;

  std::string Address(const std::string& path) const { return listener_.Address(path); }
  int Connections() const { return connections_; }

 private:
  bool Readable(int descriptor) const {
    pollfd poll{descriptor, POLLIN, 0};
    return ::poll(&poll, 1, 20) > 0;
  }
  bool Send(int connection, std::string_view bytes) {
    return ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool SendPaced(int connection, std::string_view bytes) {
    if (pace_ == 0ms) return Send(connection, bytes);
    for (const char c : bytes) {
      if (stop_ || !Send(connection, std::string_view(&c, 1))) return false;
      std::this_thread::sleep_for(pace_);
    }
    return true;
  }
  void Answer(int connection) {
    char request[4096];
    // However late a busy machine lets the client send its request, it is waited for: a connection closed
    // before the answer would end the load as broken, not as the case under test.
    while (!stop_ && !Readable(connection)) {
    }
    if (stop_ || ::recv(connection, request, sizeof request, 0) <= 0) return;
    if (!SendPaced(connection, answer_) || endless_.empty()) return;
    std::string block = endless_;
    while (pace_ == 0ms && block.size() < 4096) block += endless_;
    while (!stop_ && SendPaced(connection, block)) {
    }
  }
  void Serve() {
    while (!stop_) {
      if (!Readable(listener_.Descriptor())) continue;
      const int connection = ::accept(listener_.Descriptor(), nullptr, nullptr);
      if (connection < 0) continue;
      ++connections_;
      Answer(connection);
      ::close(connection);
    }
  }

  std::string answer_;
  std::chrono::milliseconds pace_;
  std::string endless_;
  ticklon_test::LoopbackPort listener_{true};
  std::atomic<bool> stop_ = false;
  std::atomic<int> connections_ = 0;
  std::thread thread_;
};

ticklon::HttpLimits ShortLimits() {
  ticklon::HttpLimits limits;
  limits.connectTimeout = 2s;
  limits.readTimeout = 200ms;
  limits.totalTimeout = 300ms;
  limits.maxPageBytes = 1000;
  return limits;
}

// Whichever bound comes first ends the load, and the error says which: a header that never ends, in one line
// or in many, is as much too large as a body.  A load that must not reach the deadline gets a long one, so a
// busy machine does not end it first.
TEST(GetHttpPage, EndsAtItsDeadlineOrItsSizeBoundAndSaysWhich) {
  constexpr char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\nabcd";
  constexpr char kEndless[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
  const std::chrono::milliseconds kShort = ShortLimits().totalTimeout;
  constexpr std::chrono::milliseconds kLong = 60s;
  const struct {
    const char* what;
    std::string answer;
    std::chrono::milliseconds pace;
    std::string endless;
    std::chrono::milliseconds deadline;
    PageLoadError error;
  } cases[] = {
      {"a whole page at once", kPage, 0ms, "", kLong, PageLoadError::None},
      {"a page a byte at a time, each within the read time-out", kPage, 20ms, "", kShort,
       PageLoadError::DeadlinePassed},
      {"a body that never ends, sent quickly", kEndless, 0ms, "x", kLong, PageLoadError::TooLarge},
      {"a body that never ends, a byte at a time", kEndless, 20ms, "x", kShort, PageLoadError::DeadlinePassed},
      {"a header line that never ends", "HTTP/1.1 200 OK\r\nX-Endless: ", 0ms, "x", kLong, PageLoadError::TooLarge},
      {"header lines that never end", "HTTP/1.1 200 OK\r\n", 0ms, "X-Line: x\r\n", kLong, PageLoadError::TooLarge},
      {"a status line that never ends", "HTTP/1.1 200 ", 0ms, "x", kLong, PageLoadError::TooLarge},
  };
  for (const auto& c : cases) {
    const PacedServer server(c.answer, c.pace, c.endless);
    ticklon::HttpLimits limits = ShortLimits();
    limits.totalTimeout = c.deadline;
    const ticklon::HttpPage page = ticklon::GetHttpPage(server.Address("/page.html"), limits);
    EXPECT_EQ(page.error, c.error) << c.what << ": " << ticklon::PageLoadErrorName(page.error);
    if (c.error != PageLoadError::None) {
      EXPECT_TRUE(page.body.empty()) << c.what;
    }
  }
}

// A server that fails the load is told by how it failed it, not as a time-out.
TEST(GetHttpPage, SaysHowTheServerFailedTheLoad) {
  const struct {
    const char* what;
    std::string answer;
    PageLoadError error;
  } cases[] = {
      {"closed without answering", "", PageLoadError::Broken},
      {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", PageLoadError::Broken},
      {"answered no HTTP", "hello\r\n\r\n", PageLoadError::Malformed},
      {"answered a status line without a status", "HTTP/1.1 abc\r\n\r\n", PageLoadError::Malformed},
  };
  for (const auto& c : cases) {
    const PacedServer server(c.answer, 0ms);
    ticklon::HttpLimits limits = ShortLimits();
    limits.totalTimeout = 60s;
    limits.readTimeout = 60s;
    const ticklon::HttpPage page = ticklon::GetHttpPage(server.Address("/page.html"), limits);
    EXPECT_EQ(page.error, c.error) << c.what << ": " << ticklon::PageLoadErrorName(page.error);
  }
  const ticklon_test::LoopbackPort closed(false);
  EXPECT_EQ(ticklon::GetHttpPage(closed.Address("/page.html"), ShortLimits()).error, PageLoadError::Refused);
}

TEST(GetHttpPage, AStopEndsTheLoad) {
  const PacedServer server(std::string("HTTP/1.1 200 OK\r\n") + std::string(200, ' '), 20ms);
  ticklon::HttpLimits limits = ShortLimits();
  limits.totalTimeout = 60s;
  std::stop_source stop;
  std::thread stopper([&] {
    zyltest::WaitUntil([&] { return server.Connections() > 0; });
    stop.request_stop();
  });
  const ticklon::HttpPage page = ticklon::GetHttpPage(server.Address("/page.html"), limits, stop.get_token());
  stopper.join();
  EXPECT_EQ(page.error, PageLoadError::Cancelled) << ticklon::PageLoadErrorName(page.error);
}

// ---- host lookups ----------------------------------------------------------------------------------------

// Loads a page of a name the silent name server never answers, stopping the load once the name server is asked
// when stopWhenAsked.
std::string LoadOfUnansweredName(int nameServer, bool stopWhenAsked, std::chrono::milliseconds totalTimeout) {
  ticklon::HttpLimits limits;
  limits.connectTimeout = totalTimeout;
  limits.totalTimeout = totalTimeout;
  std::stop_source stop;
  const auto load = [&] {
    return ticklon::PageLoadErrorName(
        ticklon::GetHttpPage("http://page.unanswered.test/", limits, stop.get_token()).error);
  };
  return zyltest::EndOfUnansweredLookup(nameServer, totalTimeout, load,
                                        stopWhenAsked ? std::function<void()>([&] { stop.request_stop(); }) : nullptr);
}

// A stop or the deadline ends a load whose host lookup is never answered at once, not when the system's
// resolver gives up; the lookup left behind ends by itself.
TEST(GetHttpPage, AStopOrTheDeadlineEndsAnUnansweredLookupAtOnce) {
  const struct {
    const char* what;
    bool stop;
    std::chrono::milliseconds totalTimeout;
    const char* outcome;
  } cases[] = {
      {"a stop while the name is looked up", true, 60s, "cancelled at once; the lookup ended"},
      {"the deadline while the name is looked up", false, 300ms, "deadline passed at once; the lookup ended"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> outcome = zyltest::InNetworkWithSilentNameServer(
        [&](int nameServer) { return LoadOfUnansweredName(nameServer, c.stop, c.totalTimeout); });
    if (!outcome) GTEST_SKIP() << "this machine lets no user make a network of its own";
    EXPECT_EQ(*outcome, c.outcome) << c.what;
  }
}

// ---- https ---------------------------------------------------------------------------------------------------

// A certificate for 127.0.0.1 and localhost, signed by its own key, and the key, as PEM files in a folder of
// the test's own.
class TestCertificate {
 public:
  TestCertificate() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) throw std::runtime_error("no key or certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("not signed");
    Write(certFile_, [&](std::FILE* file) { return PEM_write_X509(file, cert.get()); });
    Write(keyFile_, [&](std::FILE* file) {
      return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
  }

  const std::string& CertFile() const { return certFile_; }
  const std::string& KeyFile() const { return keyFile_; }

 private:
  static void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) throw std::runtime_error("no extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  template <class Writer>
  static void Write(const std::string& path, Writer writer) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    const bool written = file != nullptr && writer(file) == 1;
    if (file != nullptr) std::fclose(file);
    if (!written) throw std::runtime_error("not written: " + path);
  }

  zyltest::TempFolder folder_{"ticklon_tls"};
  std::string certFile_ = (folder_.Path() / "cert.pem").string();
  std::string keyFile_ = (folder_.Path() / "key.pem").string();
};

class TlsPageServer {
 public:
  explicit TlsPageServer(const TestCertificate& certificate)
      : server_(certificate.CertFile().c_str(), certificate.KeyFile().c_str()) {
    server_.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p id=text>secure</p>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    if (port_ <= 0 || !zyltest::WaitUntil([this] { return server_.is_running(); }))
      throw std::runtime_error("the https server does not run");
  }
  ~TlsPageServer() {
    server_.stop();
    thread_.join();
  }
  std::string Address(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

 private:
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

// An https page loads from a server whose certificate is trusted and names the host; any other is refused.
TEST(GetHttpPage, LoadsHttpsOnlyFromATrustedServer) {
  const TestCertificate certificate;
  const TestCertificate stranger;
  const TlsPageServer server(certificate);
  const struct {
    const char* what;
    std::string trusted;
    std::string address;
    PageLoadError error;
  } cases[] = {
      {"trusted and named", certificate.CertFile(), server.Address("127.0.0.1", "/page.html"), PageLoadError::None},
      {"signed by an authority not trusted", stranger.CertFile(), server.Address("127.0.0.1", "/page.html"),
       PageLoadError::Untrusted},
      {"only the system's authorities", "", server.Address("127.0.0.1", "/page.html"), PageLoadError::Untrusted},
  };
  for (const auto& c : cases) {
    ticklon::HttpLimits limits = ShortLimits();
    limits.totalTimeout = 5s;
    limits.readTimeout = 5s;
    limits.caCertFile = c.trusted;
    const ticklon::HttpPage page = ticklon::GetHttpPage(c.address, limits);
    EXPECT_EQ(page.error, c.error) << c.what << ": " << ticklon::PageLoadErrorName(page.error);
    if (c.error == PageLoadError::None) {
      EXPECT_EQ(page.body, "<p id=text>secure</p>") << c.what;
    }
  }
}

TEST(HttpTargetOf, HttpsAddressesGoToPort443UnlessNamed) {
  const std::optional<ticklon::HttpTarget> plain = ticklon::HttpTargetOf("HTTPS://h/a?b");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->secure);
  EXPECT_EQ(plain->port, 443);
  EXPECT_EQ(plain->pathAndQuery, "/a?b");
  const std::optional<ticklon::HttpTarget> named = ticklon::HttpTargetOf("https://127.0.0.1:8443/");
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->port, 8443);
  EXPECT_EQ(ticklon::ResolveAddress("https://h/a/b.html", "//other/c"), "https://other/c");
  EXPECT_EQ(ticklon::ResolveAddress("https://h/a/b.html", "../c.html"), "https://h/c.html");
}

}  // namespace
