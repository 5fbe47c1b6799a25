/*
 * Downloads through SOCKS4, SOCKS4a, SOCKS5 and HTTP proxies, using a real dante process for the
 * plain SOCKS case and scripted peers for the rest. A scripted peer reads exact byte counts,
 * answers with fixed replies and records what it got, so the handshake can be compared byte for
 * byte. Once a SOCKS handshake succeeds, the same connection carries a plain HTTP exchange. The
 * tests stop the scripted proxy before they look at what its handler recorded.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "net/HttpDownload.h"
#include "resolver_hook.h"
#include "win/path.h"
#include "zyltest/Peers.h"

namespace {

using nettest::Bytes;

// Four timeouts of 5000 make a stalled handshake fail rather than hang the test. Both
// authorization switches keep their defaults, so tests that need them set them afterwards.
HttpDownloadSettings ProxySettings(ProxyType type, WORD port) {
  HttpDownloadSettings settings;
  settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.lookupTimeout = 5000;
  settings.proxyType = type;
  settings.proxyHost = "127.0.0.1";
  settings.proxyPort = port;
  return settings;
}

// Answers the request that follows a proxy handshake as an HTTP server would.
void ServeHello(nettest::Peer& peer) {
  peer.ReadUntil("\r\n\r\n");
  peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
}

// A SOCKS server of its own for the test: dante on a free loopback port, configured in the test's folder,
// with no authentication.  It runs in a process group of its own and is stopped with the object.
class DanteServer {
 public:
  // Start picks a new port on each of up to three attempts, since a port found free can be taken
  // before dante binds it. If none succeeds, Running() stays false and the caller has to check it.
  explicit DanteServer(const std::string& folder) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt) Start(folder);
    if (!Running()) return;
    // Keeps emptying dante's log, because a full pipe would block the server in the middle of a
    // test. The loop ends when the last write end is closed.
    m_drain = std::thread([this] {
      char discarded[512];
      while (::read(m_log, discarded, sizeof discarded) > 0) {
      }
    });
  }
  // The order matters: stopping the group closes the write ends of the pipe, which ends the read
  // in m_drain and lets join return. Only then is the descriptor closed, so it can't vanish under
  // the reading thread.
  ~DanteServer() {
    if (!Running()) return;
    StopGroup(m_pid);
    m_drain.join();
    ::close(m_log);
  }
  DanteServer(const DanteServer&) = delete;
  DanteServer& operator=(const DanteServer&) = delete;

  bool Running() const { return m_pid > 0; }
  WORD Port() const { return m_port; }

 private:
  void Start(const std::string& folder) {
    // Must come before WriteConfig, which writes this port into the file.
    m_port = nettest::FreeLoopbackPort();
    const std::string config = folder + "/danted.conf";
    const std::string pidFile = folder + "/danted.pid";
    WriteConfig(config);
    int pipeEnds[2];
    // Close-on-exec drops both pipe ends in dante, while the copy made by dup2 on stderr stays
    // open. With the parent's own write end closed as well, dante's exit, or a failed exec, shows
    // up as end of file.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      ::dup2(pipeEnds[1], STDERR_FILENO);
      ::execl(ZYL_DANTED, "danted", "-f", config.c_str(), "-p", pidFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (child > 0) ::setpgid(child, child);  // also here, so that the group exists whichever runs first
    // On success the read end passes to m_log and stays open for the drain thread. Otherwise it is
    // closed here, the group is stopped and m_pid stays -1, so the constructor can try again.
    if (child > 0 && WaitUntilRunning(pipeEnds[0])) {
      m_pid = child;
      m_log = pipeEnds[0];
      return;
    }
    ::close(pipeEnds[0]);
    if (child > 0) StopGroup(child);
  }

  // Dante's helpers come to this process when their parent is gone (it is a subreaper), so every process of
  // the group is waited for here.
  static void StopGroup(pid_t leader) {
    ::kill(-leader, SIGTERM);
    // One waitpid call reaps one process, so the loop goes on until the group has no child left to
    // wait for. An interrupted call is repeated.
    for (;;) {
      if (::waitpid(-leader, nullptr, 0) < 0 && errno != EINTR) return;
    }
  }

  void WriteConfig(const std::string& path) const {
    std::ofstream config(path);
    config << "logoutput: stderr\n"
           << "internal: 127.0.0.1 port = " << m_port << "\n"
           << "external: 127.0.0.1\n"
           << "clientmethod: none\n"
           << "socksmethod: none\n";
    // These two settings are written only when running as root, where dante can change between
    // users.
    if (::geteuid() == 0) config << "user.privileged: root\nuser.unprivileged: nobody\n";
    config << "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: error\n}\n"
           << "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n  log: error\n}\n";
  }

  // Dante announces that it is running once it listens; it stops with an error line when it can't.
  static bool WaitUntilRunning(int log) {
    // Collected over several reads, because the announcement may arrive split, for example as "
    // run" and "ning".
    std::string text;
    char chunk[256];
    ssize_t count = 0;
    while ((count = ::read(log, chunk, sizeof chunk)) > 0) {
      text.append(chunk, static_cast<std::size_t>(count));
      if (text.find(" running") != std::string::npos) return true;
    }
    return false;
  }

  WORD m_port = 0;
  pid_t m_pid = -1;
  int m_log = -1;
  std::thread m_drain;
};

class ProxyDownloadTest : public ::testing::Test {
 protected:
  // Reads back a download by its name on drive C: Local("a.txt") is the file saved as C:\a.txt.
  std::optional<std::string> Local(std::string_view name) const { return win::ReadWholeFile(folder.DriveC(name)); }

  nettest::TestFolder folder;
};

TEST_F(ProxyDownloadTest, DownloadsThroughASocksServer) {
  DanteServer dante(folder.Path());
  if (!dante.Running()) ZYLTEST_PEER_MISSING() << "dante did not start: " << ZYL_DANTED;
  nettest::HttpServer server;
  server.Routes().Get("/via/socks.txt", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("through the proxy", "text/plain");
  });
  server.Start();

  for (const ProxyType type : {ProxyType::Socks4, ProxyType::Socks5}) {
    SCOPED_TRACE(static_cast<int>(type));
    CHttpDownload download(ProxySettings(type, dante.Port()));
    ASSERT_EQ(download.Download(server.Url("/via/socks.txt"), "C:\\socks.txt", FALSE), CHttpDownload::kDownloadDone);
    EXPECT_EQ(Local("socks.txt"), "through the proxy");
  }
}

TEST_F(ProxyDownloadTest, Socks4aCarriesANameThatCannotBeLookedUpHere) {
  // No address is set up for files.example, so the name itself has to reach the proxy.
  nettest::FakeResolver resolver;
  std::string handshake;
  nettest::RawServer proxy([&](nettest::Peer& peer) {
    const std::string nul(1, '\0');
    // Eight fixed bytes hold version, command, port and address. The user name and then the host
    // name follow, each ended by a zero byte.
    handshake = peer.Read(8);
    handshake += peer.ReadUntil(nul);
    handshake += peer.ReadUntil(nul);
    peer.Write(Bytes({0, 90, 0, 0, 0, 0, 0, 0}));
    ServeHello(peer);
  });
  auto settings = ProxySettings(ProxyType::Socks4a, proxy.Port());
  settings.proxyUserName = "u";
  CHttpDownload download(settings);
  ASSERT_EQ(download.Download("http://files.example:8080/a.txt", "C:\\a.txt", FALSE), CHttpDownload::kDownloadDone);
  proxy.Stop();
  EXPECT_EQ(Local("a.txt"), "hello");
  EXPECT_EQ(handshake, Bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1}) + "u" + Bytes({0}) + "files.example" + Bytes({0}));
}

TEST_F(ProxyDownloadTest, Socks5SignsInAndConnectsByName) {
  nettest::FakeResolver resolver;
  std::vector<std::string> received;
  nettest::RawServer proxy([&](nettest::Peer& peer) {
    received.push_back(peer.Read(4));
    peer.Write(Bytes({5, 2}));
    // Version and length, "user", another length and "secret" make 13 bytes.
    received.push_back(peer.Read(2 + 4 + 1 + 6));
    peer.Write(Bytes({1, 0}));
    // Five leading bytes, the last being the name length 13, then the 13 characters and two port
    // bytes.
    received.push_back(peer.Read(5 + 13 + 2));
    // Address type 1 means four address bytes and two port bytes. The client has to consume the
    // whole ten-byte reply, or the rest would be taken for the start of the HTTP header.
    peer.Write(Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 0}));
    ServeHello(peer);
  });
  auto settings = ProxySettings(ProxyType::Socks5, proxy.Port());
  settings.proxyAuthorization = true;
  settings.proxyUserName = "user";
  settings.proxyPassword = "secret";
  CHttpDownload download(settings);
  ASSERT_EQ(download.Download("http://files.example/a.txt", "C:\\a.txt", FALSE), CHttpDownload::kDownloadDone);
  proxy.Stop();
  EXPECT_EQ(Local("a.txt"), "hello");
  const std::vector<std::string> expected = {
      Bytes({5, 2, 0, 2}),
      Bytes({1, 4}) + "user" + Bytes({6}) + "secret",
      Bytes({5, 1, 0, 3, 13}) + "files.example" + Bytes({0, 80}),
  };
  EXPECT_EQ(received, expected);
}

TEST_F(ProxyDownloadTest, AnHttpProxyGetsTheWholeUrlAndBothAuthorizations) {
  std::string request;
  nettest::RawServer proxy([&](nettest::Peer& peer) {
    // There is no handshake with an HTTP proxy: the first bytes it gets are already the request.
    request = peer.ReadUntil("\r\n\r\n");
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  });
  auto settings = ProxySettings(ProxyType::Http, proxy.Port());
  settings.proxyAuthorization = true;
  settings.proxyUserName = "proxy";
  settings.proxyPassword = "pw";
  settings.authorization = true;
  settings.userName = "user";
  settings.password = "pass";
  CHttpDownload download(settings);
  ASSERT_EQ(download.Download("http://files.example:8080/dir/a.bin", "C:\\a.bin", FALSE), CHttpDownload::kDownloadDone);
  proxy.Stop();
  // Compared as a whole, so the order of the header lines counts too. The proxy's credentials and
  // the server's travel in separate headers.
  EXPECT_EQ(request,
            "GET http://files.example:8080/dir/a.bin HTTP/1.1\r\n"
            "Proxy-Authorization: Basic cHJveHk6cHc=\r\n"
            "Authorization: Basic dXNlcjpwYXNz\r\n"
            "Host: files.example\r\n"
            "Accept: */*\r\n"
            "Pragma: no-cache\r\n"
            "Cache-Control: no-cache\r\n"
            "Connection: Keep-Alive\r\n\r\n");
}

// A proxy that reads what the client sends at each step and answers with the given bytes, then hangs up.
struct ProxyStep {
  // The exact length expected from the client at this step; a shorter read ends the script.
  std::size_t read;
  std::string reply;
};

TEST_F(ProxyDownloadTest, RefusingOrBrokenProxiesFailTheRequest) {
  struct Case {
    const char* name;
    ProxyType type;
    bool authorization;
    std::vector<ProxyStep> steps;
    int result;
  };
  // The lengths follow from user "u", password "p" and an IPv4 target. SOCKS4 sends 8 + 1 + 1 = 10
  // bytes. The SOCKS5 greeting takes 3 bytes, or 4 when the password method is offered too; the
  // sign-in takes 5 and the connect request 4 + 4 + 2 = 10. A chosen method the client can't carry
  // out gives kRequestFailed, while a refusal or a cut reply gives kRequestNetworkFailed.
  const std::vector<Case> cases = {
      {"SOCKS4 rejected",
       ProxyType::Socks4,
       false,
       {{10, Bytes({0, 91, 0, 0, 0, 0, 0, 0})}},
       CHttpDownload::kRequestNetworkFailed},
      {"SOCKS4 reply cut short",
       ProxyType::Socks4,
       false,
       {{10, Bytes({0, 90, 0})}},
       CHttpDownload::kRequestNetworkFailed},
      {"SOCKS5 accepts no method",
       ProxyType::Socks5,
       false,
       {{3, Bytes({5, 0xFF})}},
       CHttpDownload::kRequestNetworkFailed},
      {"SOCKS5 wants a password that is not set",
       ProxyType::Socks5,
       false,
       {{3, Bytes({5, 2})}},
       CHttpDownload::kRequestFailed},
      {"SOCKS5 chooses GSSAPI", ProxyType::Socks5, false, {{3, Bytes({5, 1})}}, CHttpDownload::kRequestFailed},
      {"SOCKS5 refuses the password",
       ProxyType::Socks5,
       true,
       {{4, Bytes({5, 2})}, {5, Bytes({1, 1})}},
       CHttpDownload::kRequestNetworkFailed},
      {"SOCKS5 refuses the connection",
       ProxyType::Socks5,
       false,
       {{3, Bytes({5, 0})}, {10, Bytes({5, 5, 0, 1})}},
       CHttpDownload::kRequestNetworkFailed},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::size_t stepsDone = 0;
    nettest::RawServer proxy([&](nettest::Peer& peer) {
      for (const auto& step : item.steps) {
        if (peer.Read(step.read).size() != step.read) return;
        peer.Write(step.reply);
        ++stepsDone;
      }
    });
    auto settings = ProxySettings(item.type, proxy.Port());
    settings.proxyAuthorization = item.authorization;
    // Set in the rows without authorization too: SOCKS4 still sends the name, while SOCKS5 must
    // not offer the password method because of it.
    settings.proxyUserName = "u";
    settings.proxyPassword = "p";
    CHttpDownload download(settings);
    ASSERT_TRUE(download.ParseUrl("http://127.0.0.1:9/x.bin"));
    // Called directly instead of through Download, so that the result of the request itself can be
    // compared.
    EXPECT_EQ(download.SendRequest(false), item.result);
    download.CloseSocket();
    proxy.Stop();
    // Guards against the right result for the wrong reason: a client that gave up before the
    // refusing step would leave this count short.
    EXPECT_EQ(stepsDone, item.steps.size());
  }
}

}  // namespace
