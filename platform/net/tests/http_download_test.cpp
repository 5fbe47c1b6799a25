#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HoldingServer.h"
#include "loopback.h"
#include "net/HttpDownload.h"
#include "request_log.h"
#include "resolver_hook.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/window.h"
#include "zyltest/SilentNameServer.h"
#include "zyltest/WaitUntil.h"

namespace {

constexpr const char* kOctets = "application/octet-stream";

// Steps through the alphabet by 7, which shares no factor with 26, so the text repeats after 26
// bytes: a, h, o, v, c and on. Bytes stored at a wrong offset therefore show up unless the shift
// is a multiple of 26; a resume at 10000 that got the bytes from 0 would differ, as 10000 % 26 is
// 16.
std::string Pattern(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

// Sends `count` bytes of the body (from where a range asks) and drops the connection before the rest.
void SendCutShort(httplib::Response& response, const std::string& body, std::size_t count) {
  // The provider announces the whole size as Content-Length but returns false after one write,
  // which makes httplib drop the connection, so the client sees a body that is too short. The body
  // is captured by reference and has to outlive the answer; offset + count must stay within it,
  // since the size is not checked.
  response.set_content_provider(body.size(), kOctets,
                                [&body, count](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                  sink.write(body.data() + offset, count);
                                  return false;
                                });
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  // Pins the zone before any date is handled, so results do not depend on the machine's. An hour
  // taken as local time instead of GMT would then be off by 8 hours in the modification times.
  void SetUp() override { nettest::UseChinaTimeZone(); }

  static HttpDownloadSettings Settings() {
    HttpDownloadSettings settings;
    settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.lookupTimeout = 5000;
    return settings;
  }
  std::optional<std::string> Local(std::string_view name) const { return win::ReadWholeFile(folder.DriveC(name)); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(folder.DriveC(name)); }
  std::int64_t ModificationTime(std::string_view name) const {
    struct stat info {};
    EXPECT_EQ(::stat(folder.DriveC(name).c_str(), &info), 0);
    return info.st_mtime;
  }
  // Starts the server with /big.bin, whose first answer breaks off after 10000 bytes of the body; every
  // request is logged.
  void ServeBigFileCutOnce() {
    server.Routes().Get("/big.bin", [this](const httplib::Request& request, httplib::Response& response) {
      log.Add(request);
      // The post-increment makes just the first request see 0. Later ones get the whole body
      // through set_content, from which httplib cuts the part itself when the request has a Range
      // field.
      if (bigFileRequests_++ == 0) return SendCutShort(response, body, 10000);
      response.set_content(body, kOctets);
    });
    server.Start();
  }

  nettest::TestFolder folder;
  nettest::HttpServer server;
  nettest::RequestLog log;
  const std::string body = Pattern(25000);

 private:
  std::atomic<int> bigFileRequests_ = 0;
};

TEST_F(HttpDownloadTest, StoresTheFileWithItsDateAndSendsTheFixedHeaders) {
  server.Routes().Get("/files/report.doc", [&](const httplib::Request& request, httplib::Response& response) {
    log.Add(request);
    response.set_header("Last-Modified", "Tue, 02 Mar 2010 06:00:00 GMT");
    response.set_content(body, kOctets);
  });
  server.Start();
  std::ofstream(folder.DriveC("report.doc")) << "old content";

  auto settings = Settings();
  settings.authorization = true;
  settings.userName = "user";
  settings.password = "pass";
  CHttpDownload download(settings);
  ASSERT_EQ(download.Download(server.Url("/files/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadDone);

  EXPECT_EQ(Local("report.doc"), body);
  EXPECT_FALSE(Exists("report.dow"));
  // This is 06:00 GMT of the header above in seconds since 1970. China is 8 hours ahead, so a date
  // read as local time would give 1267480800.
  EXPECT_EQ(ModificationTime("report.doc"), 1267509600);
  EXPECT_EQ(download.TotalSize(), 25000);
  const auto requests = log.Entries();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Field("Host"), "127.0.0.1");
  EXPECT_EQ(requests[0].Field("Accept"), "*/*");
  EXPECT_EQ(requests[0].Field("Pragma"), "no-cache");
  EXPECT_EQ(requests[0].Field("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[0].Field("Connection"), "Keep-Alive");
  EXPECT_EQ(requests[0].Field("Authorization"), "Basic dXNlcjpwYXNz");
  EXPECT_EQ(requests[0].Field("Range"), "(none)");
  EXPECT_EQ(requests[0].Field("Referer"), "(none)");
}

TEST_F(HttpDownloadTest, WithoutADateTheFileGetsTheRequestTime) {
  server.Routes().Get("/a.txt", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content("text", "text/plain");
  });
  server.Start();
  // Fixes the time that the download will take for the file. The real clock is put back before the
  // ASSERT, because a failed ASSERT returns from the test at once and would leave the manual clock
  // to the tests after it.
  win::UseManualClock(1700000000);
  CHttpDownload download(Settings());
  const int result = download.Download(server.Url("/a.txt"), "C:\\a.txt", FALSE);
  win::UseRealClock();
  ASSERT_EQ(result, CHttpDownload::kDownloadDone);
  EXPECT_EQ(ModificationTime("a.txt"), 1700000000);
}

TEST_F(HttpDownloadTest, ResumesACutTransferWhereItStopped) {
  ServeBigFileCutOnce();

  CHttpDownload download(Settings());
  ASSERT_EQ(download.Download(server.Url("/big.bin"), "C:\\big.bin", FALSE), CHttpDownload::kDownloadDone);
  EXPECT_EQ(Local("big.bin"), body);
  // One break leads to one more request. It asks from offset 10000, the count of bytes already
  // kept, and TotalSize stays the full 25000 rather than the 15000 that were still due.
  EXPECT_EQ(download.BrokenTransfers(), 1);
  EXPECT_TRUE(download.Ranged());
  EXPECT_EQ(download.TotalSize(), 25000);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Field("Range"), "bytes=10000-");
}

TEST_F(HttpDownloadTest, ResumeWithoutRangesStartsOver) {
  ServeBigFileCutOnce();

  CHttpDownload download(Settings());
  // TRUE as the last argument is what sets this apart from the test before: after the same break
  // at 10000 bytes the second request carries no Range, so the kept part has to be dropped and the
  // file written anew from its first byte.
  ASSERT_EQ(download.Download(server.Url("/big.bin"), "C:\\big.bin", TRUE), CHttpDownload::kDownloadDone);
  EXPECT_EQ(Local("big.bin"), body);
  EXPECT_EQ(log.Entries().at(1).Field("Range"), "(none)");
}

// The second answer to a resumed request, from a server that does ranges its own way.
TEST_F(HttpDownloadTest, ASecondAnswerMustFitTheKeptPart) {
  struct Case {
    const char* name;
    std::string secondHeader;
    int result;
  };
  // The kept part is 10000 bytes in each case. A 200 brings the file from its start, so the part
  // is discarded and the download succeeds. A 206 starting at 0 would be appended in the wrong
  // place. The last length is the largest signed 64-bit value, so adding the 10000 kept bytes to
  // it would overflow.
  const std::vector<Case> cases = {
      {"range ignored", "HTTP/1.1 200 OK\r\nContent-Length: 25000\r\n\r\n", CHttpDownload::kDownloadDone},
      {"range from the wrong place",
       "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-24999/25000\r\nContent-Length: 25000\r\n\r\n",
       CHttpDownload::kDownloadSourceFailed},
      {"a rest larger than any file",
       "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10000-24999/25000\r\n"
       "Content-Length: 9223372036854775807\r\n\r\n",
       CHttpDownload::kDownloadSourceFailed},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::vector<std::string> requests;
    nettest::RawServer raw([&](nettest::Peer& peer) {
      requests.push_back(peer.ReadUntil("\r\n\r\n"));
      // The count of requests picks the answer: the first is cut after 10000 of the announced
      // 25000 bytes, and the second sends the case's header followed by the body from its start,
      // whatever range was asked for.
      if (requests.size() == 1) {
        peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 25000\r\n\r\n" + body.substr(0, 10000));
      } else {
        peer.Write(item.secondHeader + body);
      }
    });
    CHttpDownload download(Settings());
    const std::string url = "http://127.0.0.1:" + std::to_string(raw.Port()) + "/big.bin";
    EXPECT_EQ(download.Download(url, "C:\\big.bin", FALSE), item.result);
    // Two connections also for the failing cases: an answer that does not fit ends the download
    // instead of being asked for again.
    EXPECT_EQ(raw.Connections(), 2);
    // Nothing here removes big.bin between the cases, so after the first one its presence says
    // nothing about a failure.
    if (item.result == CHttpDownload::kDownloadDone) {
      EXPECT_EQ(Local("big.bin"), body);
    }
  }
}

// The whole download ends at its deadline however the server paces its bytes, a transfer slower than the
// low-speed bound ends once it has been that slow for the bound's time, and an announced size past the bound
// is refused before anything is written; LimitReached says which bound ended it.  A download that must not
// reach the deadline gets a long one, so a busy machine does not end it first.
TEST_F(HttpDownloadTest, EndsAtItsDeadlineItsLowSpeedOrItsSizeBoundAndSaysWhich) {
  using Limit = CHttpDownload::Limit;
  // The header is 39 bytes and the content 40, so sending both at 10 ms a byte takes about 790 ms
  // and the content alone about 400 ms, well past kShort.
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n";
  const std::string content(40, 'n');
  constexpr DWORD kShort = 150;  // ms; the paced bytes take 400 ms and more
  constexpr DWORD kLong = 60000;
  // At least 1000 bytes a second over 150 ms: the paced 100 bytes a second fall short, the bytes sent at once
  // are all there before the first 150 ms end.
  constexpr DWORD kLowSpeedLimit = 1000, kLowSpeedTime = 150;
  struct Case {
    const char* name;
    std::string atOnce;
    std::string paced;  // a byte every 10 ms, each well within the receive time-out
    std::int64_t maxBytes;
    DWORD deadline;
    bool lowSpeedBound;
    int result;
    Limit limit;
  };
  // The size bound of 39 is one byte below the announced 40, so it tests the edge. In the paced
  // cases the low-speed bound is on just where the deadline is a minute away, and off where it is
  // 150 ms, so a single bound can be the one that ends the download.
  const std::vector<Case> cases = {
      {"within every bound", header + content, "", 1000, kLong, true, CHttpDownload::kDownloadDone, Limit::None},
      {"a header sent a byte at a time", "", header + content, 1000, kShort, false,
       CHttpDownload::kDownloadSourceFailed, Limit::Deadline},
      {"a body sent a byte at a time", header, content, 1000, kShort, false, CHttpDownload::kDownloadSourceFailed,
       Limit::Deadline},
      {"a header dripping below the low speed", "", header + content, 1000, kLong, true,
       CHttpDownload::kDownloadSourceFailed, Limit::LowSpeed},
      {"a body dripping below the low speed", header, content, 1000, kLong, true,
       CHttpDownload::kDownloadSourceFailed, Limit::LowSpeed},
      {"a file larger than the bound", header + content, "", 39, kLong, false, CHttpDownload::kDownloadSourceFailed,
       Limit::Size},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // The first case succeeds and leaves the file; without this the Exists check of the failing
    // ones would find it.
    std::filesystem::remove(folder.DriveC("index.dat"));
    nettest::RawServer raw([&](nettest::Peer& peer) {
      peer.ReadUntil("\r\n\r\n");
      peer.Write(item.atOnce);
      for (const char c : item.paced) {
        peer.Write(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the server's pace
      }
    });
    auto settings = Settings();
    // Twenty times the pause between bytes, so the receive time-out does not end the paced cases,
    // and longer than kShort, so it cannot pass before that deadline.
    settings.receiveTimeout = 200;
    settings.totalTimeout = item.deadline;
    settings.maxBytes = item.maxBytes;
    if (item.lowSpeedBound) {
      settings.lowSpeedLimit = kLowSpeedLimit;
      settings.lowSpeedTime = kLowSpeedTime;
    }
    CHttpDownload download(settings);
    const std::string url = "http://127.0.0.1:" + std::to_string(raw.Port()) + "/index.dat";
    EXPECT_EQ(download.Download(url, "C:\\index.dat", TRUE), item.result);
    EXPECT_EQ(download.LimitReached(), item.limit);
    EXPECT_EQ(Exists("index.dat"), item.result == CHttpDownload::kDownloadDone);
    EXPECT_FALSE(Exists("index.dow")) << "no temporary file is left";
  }
}

TEST_F(HttpDownloadTest, BrokenTransfersAreRepeatedOnlySoOften) {
  std::atomic<int> requests = 0;
  server.Routes().Get("/flaky.bin", [&](const httplib::Request&, httplib::Response& response) {
    ++requests;
    SendCutShort(response, body, 100);
  });
  server.Start();

  auto settings = Settings();
  // Two broken transfers are tolerated, so the first request is followed by two repeats and the
  // third break ends the download: 3 requests. Each answer brings 100 bytes before it breaks off,
  // so a transfer that moved forward still counts as broken.
  settings.maxBrokenTransfers = 2;
  CHttpDownload download(settings);
  EXPECT_EQ(download.Download(server.Url("/flaky.bin"), "C:\\flaky.bin", FALSE), CHttpDownload::kDownloadSourceFailed);
  EXPECT_EQ(requests, 3);
  EXPECT_FALSE(Exists("flaky.bin"));
  EXPECT_FALSE(Exists("flaky.dow")) << "a failed download leaves no part behind";
}

TEST_F(HttpDownloadTest, FollowsRedirectsWithTheirCaseAndTheReferer) {
  const auto redirect = [&](const std::string& location) {
    return [location](const httplib::Request&, httplib::Response& response) { response.set_redirect(location); };
  };
  const auto serve = [&](const httplib::Request& request, httplib::Response& response) {
    log.Add(request);
    response.set_content("content of " + request.path, "text/plain");
  };
  server.Routes().Get("/old", redirect("/New/File.zip"));
  // Resolved against the folder of the request path: /a/x/ with .. becomes /a/, which gives
  // /a/b/c.zip.
  server.Routes().Get("/a/x/y.zip", redirect("../b/c.zip"));
  server.Routes().Get("/abs", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server.Url("/Abs/Path.bin"));
  });
  server.Routes().Get("/New/File.zip", serve);
  server.Routes().Get("/a/b/c.zip", serve);
  server.Routes().Get("/Abs/Path.bin", serve);
  server.Start();

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/old", "/New/File.zip"}, {"/a/x/y.zip", "/a/b/c.zip"}, {"/abs", "/Abs/Path.bin"}};
  for (const auto& [start, target] : cases) {
    log.Clear();
    CHttpDownload download(Settings());
    ASSERT_EQ(download.Download(server.Url(start), "C:\\out.bin", FALSE), CHttpDownload::kDownloadDone) << start;
    EXPECT_EQ(Local("out.bin"), "content of " + target);
    // The redirecting routes do not log, so the one entry is the request that followed the
    // redirect; its Referer is the address first asked for.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].Field("Referer"), server.Url(start));
  }
}

TEST_F(HttpDownloadTest, RedirectLoopsEnd) {
  std::atomic<int> requests = 0;
  server.Routes().Get("/loop", [&](const httplib::Request&, httplib::Response& response) {
    ++requests;
    response.set_redirect("/loop");
  });
  server.Start();

  auto settings = Settings();
  // The first request plus three followed redirects make 4; the fourth redirect is not followed.
  settings.maxRedirects = 3;
  CHttpDownload download(settings);
  EXPECT_EQ(download.Download(server.Url("/loop"), "C:\\loop.bin", FALSE), CHttpDownload::kDownloadSourceFailed);
  EXPECT_EQ(requests, 4);
}

TEST_F(HttpDownloadTest, ServerErrorsAreRetriedByThePolicy) {
  std::atomic<int> failuresLeft = 0;
  std::atomic<int> requests = 0;
  server.Routes().Get("/busy", [&](const httplib::Request&, httplib::Response& response) {
    ++requests;
    if (failuresLeft-- > 0) {
      response.status = 503;
      return;
    }
    response.set_content("ok", "text/plain");
  });
  server.Start();

  struct Case {
    RetryPolicy policy;
    int limit;
    int failures;
    int result;
    int requests;
  };
  // Under Limited the expected counts show that a limit of n allows n + 1 retries: limit 0 gets
  // over one failure with 2 requests, and limit 1 gets over two with 3 but gives up on a third
  // failure after those same 3. None stops at the first 503, and Unlimited needs 5 requests for 4
  // failures.
  const std::vector<Case> cases = {
      {RetryPolicy::None, 0, 1, CHttpDownload::kDownloadSourceFailed, 1},
      {RetryPolicy::Limited, 0, 1, CHttpDownload::kDownloadDone, 2},
      {RetryPolicy::Limited, 1, 2, CHttpDownload::kDownloadDone, 3},
      {RetryPolicy::Limited, 1, 3, CHttpDownload::kDownloadSourceFailed, 3},
      {RetryPolicy::Unlimited, 0, 4, CHttpDownload::kDownloadDone, 5},
  };
  for (const auto& item : cases) {
    failuresLeft = item.failures;
    requests = 0;
    auto settings = Settings();
    settings.retryPolicy = item.policy;
    settings.retryLimit = item.limit;
    CHttpDownload download(settings);
    EXPECT_EQ(download.Download(server.Url("/busy"), "C:\\busy.txt", FALSE), item.result) << item.failures;
    EXPECT_EQ(requests, item.requests) << item.failures;
  }
}

TEST_F(HttpDownloadTest, AnswersWithoutUsableContentLeaveNoFile) {
  server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
  server.Routes().Get(
      "/empty", [](const httplib::Request&, httplib::Response& response) { response.set_content("", "text/plain"); });
  // Unlike /empty, which announces a length of 0, the chunked answer has no Content-Length; that
  // nothing came is known when the last chunk arrives.
  server.Routes().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
      sink.done();
      return true;
    });
  });
  server.Start();

  for (const char* path : {"/missing", "/empty", "/chunked"}) {
    CHttpDownload download(Settings());
    EXPECT_EQ(download.Download(server.Url(path), "C:\\got.txt", FALSE), CHttpDownload::kDownloadSourceFailed) << path;
    EXPECT_FALSE(Exists("got.txt")) << path;
  }
}

TEST_F(HttpDownloadTest, RequestsThatCannotStartFailAtOnce) {
  nettest::FakeResolver resolver({}, "slow.example");
  nettest::RawServer raw([](nettest::Peer&) {});
  const std::string reachable = "http://127.0.0.1:" + std::to_string(raw.Port()) + "/f.txt";
  struct Case {
    std::string url;
    std::string local;
    ProxyType proxy;
    int result;
  };
  // The first three have no usable http address and the fourth names a host that does not resolve
  // in time. The empty path and the one ending in a backslash name no file, which makes them local
  // failures although the server could be reached.
  const std::vector<Case> cases = {
      {"", "C:\\f.txt", ProxyType::None, CHttpDownload::kDownloadSourceFailed},
      {"  ", "C:\\f.txt", ProxyType::None, CHttpDownload::kDownloadSourceFailed},
      {"example.com", "C:\\f.txt", ProxyType::None, CHttpDownload::kDownloadSourceFailed},
      {"http://slow.example/f.txt", "C:\\f.txt", ProxyType::None, CHttpDownload::kDownloadSourceFailed},
      {reachable, "", ProxyType::None, CHttpDownload::kDownloadLocalFailed},
      {reachable, "C:\\inbox\\", ProxyType::None, CHttpDownload::kDownloadLocalFailed},
      {reachable, "C:\\f.txt", ProxyType::Unsupported, CHttpDownload::kDownloadSourceFailed},
  };
  for (const auto& item : cases) {
    auto settings = Settings();
    settings.lookupTimeout = 50;
    settings.proxyType = item.proxy;
    CHttpDownload download(settings);
    EXPECT_EQ(download.Download(item.url, item.local, FALSE), item.result) << item.url << " " << item.local;
  }
  // The server behind the reachable address got no connection: bad local paths and an unsupported
  // proxy are turned down before connecting.
  EXPECT_EQ(raw.Connections(), 0);
}

TEST_F(HttpDownloadTest, AFailedRenameIsALocalFailureAndKeepsTheTarget) {
  server.Routes().Get("/report.doc", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, kOctets);
  });
  server.Start();
  // A directory with a file in it cannot be replaced by renaming a plain file over it, so the
  // transfer succeeds and the last step fails. The temporary file has to be cleaned up on that
  // path too.
  std::filesystem::create_directory(folder.DriveC("report.doc"));
  std::ofstream(folder.DriveC("report.doc/keep.txt")) << "kept";

  CHttpDownload download(Settings());
  EXPECT_EQ(download.Download(server.Url("/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadLocalFailed);
  EXPECT_EQ(win::ReadWholeFile(folder.DriveC("report.doc/keep.txt")), "kept");
  EXPECT_FALSE(Exists("report.dow"));
}

// A file at the temporary name that no download made (the user's own) is neither emptied nor resumed: it keeps
// its bytes and the download is refused before it asks for anything.
TEST_F(HttpDownloadTest, AFileAtTheTemporaryNameIsNeverTaken) {
  server.Routes().Get(R"(/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
    log.Add(request);
    response.set_content(body, kOctets);
  });
  server.Start();
  std::ofstream(folder.DriveC("report.dow")) << "the user's own";
  // This one stands at the target of the second download, not at its temporary name, so it may be
  // overwritten.
  std::ofstream(folder.DriveC("x.dow")) << "old target";

  CHttpDownload download(Settings());
  EXPECT_EQ(download.Download(server.Url("/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadLocalFailed);
  EXPECT_EQ(Local("report.dow"), "the user's own");
  EXPECT_FALSE(Exists("report.doc"));
  EXPECT_TRUE(log.Entries().empty());
  // A target that itself ends in ".dow" gets a temporary name of its own, and is replaced.
  ASSERT_EQ(download.Download(server.Url("/x.dow"), "C:\\x.dow", FALSE), CHttpDownload::kDownloadDone);
  EXPECT_EQ(Local("x.dow"), body);
  EXPECT_FALSE(Exists("x.dow.dow"));
}

// The part a killed download left at the temporary name (the relay killed mid-transfer) is no one's: the next
// download of the name takes it, starts over without resuming it, and ends done.
TEST_F(HttpDownloadTest, APartAKilledDownloadLeftIsTakenByTheNext) {
  std::atomic<bool> release = false;
  nettest::RawServer held([&](nettest::Peer& peer) {
    peer.ReadUntil("\r\n\r\n");
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + std::string(15000, 'k'));
    // The minute is a ceiling: if the test returns early without setting release, the server's
    // handler still ends.
    zyltest::WaitUntil([&] { return release.load(); }, std::chrono::minutes(1));
  });
  server.Routes().Get(R"(/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
    log.Add(request);
    response.set_content(body, kOctets);
  });
  server.Start();

  // A real process is needed, because a SIGKILL runs no destructor and so leaves the temporary
  // file as a crash would. The child leaves by _exit, so it does not run the test framework's or
  // the parent's clean-up a second time.
  const pid_t killed = ::fork();
  if (killed == 0) {
    CHttpDownload download(Settings());
    download.Download("http://127.0.0.1:" + std::to_string(held.Port()) + "/report.doc", "C:\\report.doc", FALSE);
    ::_exit(0);
  }
  // Also guards the kill below: fork returns -1 on failure, and kill with -1 would signal each
  // process this user may signal.
  ASSERT_GT(killed, 0);
  // Waits for the bytes to be in the file, not merely sent, so the kill falls in mid-transfer with
  // 15000 of the 30000 bytes stored.
  EXPECT_TRUE(zyltest::WaitUntil([&] { return Local("report.dow").value_or("").size() == 15000; }));
  ::kill(killed, SIGKILL);
  // Once waitpid returns, the child is gone and the system has closed its descriptors, so the next
  // download does not compete with a live holder.
  ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
  release = true;
  ASSERT_TRUE(Exists("report.dow")) << "the killed download left its part";

  CHttpDownload download(Settings());
  ASSERT_EQ(download.Download(server.Url("/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadDone);
  EXPECT_TRUE(Local("report.doc") == body);
  EXPECT_EQ(log.Entries().at(0).Field("Range"), "(none)") << "a dead download's part is never resumed";
  EXPECT_FALSE(Exists("report.dow"));
  // Put in place, the file is no download's part: a download of its stem leaves it alone.
  ASSERT_EQ(download.Download(server.Url("/x.dow"), "C:\\report.dow", FALSE), CHttpDownload::kDownloadDone);
  EXPECT_EQ(download.Download(server.Url("/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadLocalFailed);
  EXPECT_TRUE(Local("report.dow") == body);
}

// Whatever stands at the temporary name and is not a plain file (left there by anyone who can write the
// folder) is taken away, never written through: a file a link leads to keeps its bytes, a link leading
// nowhere makes no file where it leads.
TEST_F(HttpDownloadTest, ATemporaryNameThatIsNoPlainFileIsReplacedNotWrittenThrough) {
  server.Routes().Get(R"(/(.*))", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, kOctets);
  });
  server.Start();
  const zyltest::TempFolder elsewhere{"ferrywell_elsewhere"};
  const std::string victim = elsewhere.Path() / "victim.txt";
  const std::string nowhere = elsewhere.Path() / "made.txt";
  // The pipe is a case apart: opening one for writing waits for a reader by default, so a download
  // that opened whatever it found could hang here.
  const struct {
    const char* name;
    std::function<void(const std::string& temporary)> plant;
  } cases[] = {
      {"a link to another file", [&](const std::string& temporary) { std::filesystem::create_symlink(victim, temporary); }},
      {"a link leading nowhere", [&](const std::string& temporary) { std::filesystem::create_symlink(nowhere, temporary); }},
      {"a pipe", [](const std::string& temporary) { ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0); }},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::ofstream(victim, std::ios::trunc) << "not yours";
    std::filesystem::remove(nowhere);
    item.plant(folder.DriveC("report.dow"));

    CHttpDownload download(Settings());
    EXPECT_EQ(download.Download(server.Url("/report.doc"), "C:\\report.doc", FALSE), CHttpDownload::kDownloadDone);
    EXPECT_TRUE(Local("report.doc") == body);
    // Had the download renamed the link into place, the target could read correctly through it and
    // still be a link.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.DriveC("report.doc")));
    EXPECT_EQ(win::ReadWholeFile(victim), "not yours");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // symlink_status looks at the link itself. A plain exists follows it, and would report a link
    // leading nowhere as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.DriveC("report.dow"))));
    std::filesystem::remove(folder.DriveC("report.doc"));
  }
}

// The temporary name is the stem's: "合同.doc" and "合同.pdf" both write "合同.dow", and so do two downloads of
// one name.  A download holds its temporary file from its start to its end, so one that comes meanwhile is
// refused rather than empty, write or rename the other's bytes; the first ends with its own bytes.
TEST_F(HttpDownloadTest, TwoDownloadsOfOneStemNeverShareATemporaryFile) {
  const std::string contract = Pattern(30000);
  std::atomic<bool> halfSent = false;
  std::atomic<bool> release = false;
  nettest::RawServer held([&](nettest::Peer& peer) {
    peer.ReadUntil("\r\n\r\n");
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + contract.substr(0, 15000));
    halfSent = true;
    zyltest::WaitUntil([&] { return release.load(); }, std::chrono::minutes(1));
    peer.Write(contract.substr(15000));
  });
  const std::string otherBytes(300000, 'p');
  server.Routes().Get(R"(/(.*))", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(otherBytes, kOctets);
  });
  server.Start();

  // The files' names here are GBK, as the callers give them; the folder's are UTF-8.
  const auto local = [&](const char* gbkName) { return Local(win::GbkToUtf8(gbkName)); };
  const auto exists = [&](const char* gbkName) { return Exists(win::GbkToUtf8(gbkName)); };
  int firstResult = -1;
  // A jthread joins on destruction, so leaving the test early cannot terminate the program. Being
  // declared after the server and the flags, it is joined before they go.
  std::jthread first([&] {
    CHttpDownload download(Settings());
    firstResult = download.Download("http://127.0.0.1:" + std::to_string(held.Port()) + "/合同.doc",
                                    "C:\\合同.doc", FALSE);
  });
  // Both conditions matter: halfSent alone does not show that the client has stored the bytes, and
  // the refusals below mean something just while the first download holds its file.
  EXPECT_TRUE(zyltest::WaitUntil([&] { return halfSent && local("合同.dow").value_or("").size() == 15000; }));

  for (const char* target : {"C:\\合同.pdf", "C:\\合同.doc"}) {
    SCOPED_TRACE(win::GbkToUtf8(target));
    CHttpDownload second(Settings());
    EXPECT_EQ(second.Download(server.Url("/other"), target, FALSE), CHttpDownload::kDownloadLocalFailed);
  }
  EXPECT_FALSE(exists("合同.pdf"));
  EXPECT_TRUE(local("合同.dow") == contract.substr(0, 15000)) << "the refused downloads left the first one's part";

  release = true;
  first.join();
  EXPECT_EQ(firstResult, CHttpDownload::kDownloadDone);
  EXPECT_TRUE(local("合同.doc") == contract) << "the first download holds its own bytes";
  EXPECT_FALSE(exists("合同.dow"));

  // The same request that was refused now succeeds, so the hold ended with the first download.
  CHttpDownload afterwards(Settings());
  EXPECT_EQ(afterwards.Download(server.Url("/other"), "C:\\合同.pdf", FALSE), CHttpDownload::kDownloadDone);
  EXPECT_TRUE(local("合同.pdf") == otherBytes);
}

// "合同.dow" is both the temporary name of "合同.doc" and a target of its own.  A download ends only on the file
// it made: it never takes a file already at its temporary name, never renames or removes its temporary name
// once that leads to another file, and a download whose target is a running download's temporary file is
// refused.  Each file is whole and each answer true, however the two meet.
TEST_F(HttpDownloadTest, ADownloadEndsOnlyOnTheFileItMade) {
  const std::string contract = Pattern(30000);
  const std::string otherBytes(300000, 'p');
  server.Routes().Get(R"(/(.*))", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(otherBytes, kOctets);
  });
  server.Start();
  const std::string doc = win::GbkToUtf8("合同.doc"), dow = win::GbkToUtf8("合同.dow");
  const auto downloadOther = [&] {
    CHttpDownload other(Settings());
    return other.Download(server.Url("/other"), "C:\\合同.dow", FALSE);
  };
  // Writes under another name first and renames in one step, so the running download keeps its
  // open file while the name now leads to a different one. A later rename or removal by name alone
  // would hit the wrong file.
  const auto renameOverTheTemporaryName = [&] {
    std::ofstream(folder.DriveC("theirs.tmp")) << otherBytes;
    std::filesystem::rename(folder.DriveC("theirs.tmp"), folder.DriveC(dow));
  };
  // An empty std::function, which tests false, so a case without that step skips it.
  const std::function<void()> none;
  const struct {
    const char* name;
    std::function<void()> before, whileHeld;
    bool breaksOff;
    int result;
    std::optional<std::string> docBytes, dowBytes;
  } cases[] = {
      {"the other download finishes while the first runs", none,
       [&] { EXPECT_EQ(downloadOther(), CHttpDownload::kDownloadLocalFailed) << "its target is held"; }, false,
       CHttpDownload::kDownloadDone, contract, std::nullopt},
      {"the other download finished before the first starts",
       [&] { EXPECT_EQ(downloadOther(), CHttpDownload::kDownloadDone); }, none, false,
       CHttpDownload::kDownloadLocalFailed, std::nullopt, otherBytes},
      {"another program renames a file over the temporary name", none, renameOverTheTemporaryName, false,
       CHttpDownload::kDownloadLocalFailed, std::nullopt, otherBytes},
      {"... and the server breaks off and refuses the resume", none, renameOverTheTemporaryName, true,
       CHttpDownload::kDownloadSourceFailed, std::nullopt, otherBytes},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // The end state of three of the four cases has a file at 合同.dow, which would make the next
    // first download be refused.
    for (const std::string& name : {doc, dow, dow + ".dow"}) std::filesystem::remove(folder.DriveC(name));
    std::atomic<bool> halfSent = false, release = false;
    nettest::RawServer held([&](nettest::Peer& peer) {
      peer.ReadUntil("\r\n\r\n");
      // exchange returns the old value, so the first connection gets half the body and a later
      // one, the attempt to resume, gets a 404.
      if (halfSent.exchange(true)) return peer.Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + contract.substr(0, 15000));
      zyltest::WaitUntil([&] { return release.load(); }, std::chrono::minutes(1));
      // With breaksOff the handler returns 15000 bytes short, which ends the connection and sends
      // the download back for the rest.
      if (!item.breaksOff) peer.Write(contract.substr(15000));
    });
    if (item.before) item.before();
    int result = -1;
    std::jthread first([&] {
      CHttpDownload download(Settings());
      const std::string url = "http://127.0.0.1:" + std::to_string(held.Port()) + "/合同.doc";
      result = download.Download(url, "C:\\合同.doc", FALSE);
    });
    // Without a step for this moment the test does not wait. In the second case it must not, as
    // the download is refused before the server sends anything and halfSent would not become true.
    if (item.whileHeld) {
      ASSERT_TRUE(zyltest::WaitUntil([&] { return halfSent && Local(dow).value_or("").size() == 15000; }));
      item.whileHeld();
    }
    release = true;
    first.join();
    EXPECT_EQ(result, item.result);
    EXPECT_TRUE(Local(doc) == item.docBytes) << "合同.doc holds the first download's bytes or is missing";
    EXPECT_TRUE(Local(dow) == item.dowBytes) << "合同.dow holds the other file's bytes or is missing";
    EXPECT_FALSE(Exists(dow + ".dow"));
  }
}

// Collects the progress messages of a download and can abort it at a chosen message.
struct ProgressRecorder {
  static constexpr UINT kMessage = WM_USER + 77;
  // The window procedure is a plain function without an object, so it finds the recorder through
  // this. Hence one recorder may exist at a time.
  static inline ProgressRecorder* current = nullptr;

  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kMessage || current == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    const auto& progress = *reinterpret_cast<const DownloadProgress*>(lParam);
    current->seen.push_back(progress);
    // names gets its own copy of the text, so the later checks do not rest on pszName still being
    // valid after the message.
    current->names.emplace_back(progress.pszName);
    // The size is at least 1 here, so an abortAt of 0 matches no message and the download runs to
    // its end.
    if (current->seen.size() == current->abortAt) current->download->Abort();
    return 0;
  }

  ProgressRecorder() {
    // A function-local static, so the class is registered once in the process; a second
    // RegisterClassA with the same name would fail.
    static const bool registered = [] {
      WNDCLASS windowClass{0, &Procedure, "NetProgressRecorder"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    window = CreateWindowExA(0, "NetProgressRecorder", "", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
    current = this;
  }
  ~ProgressRecorder() {
    // Cleared first, so a message that arrives while the window is being destroyed goes to
    // DefWindowProcA.
    current = nullptr;
    DestroyWindow(window);
  }

  HWND window = nullptr;
  CHttpDownload* download = nullptr;
  std::size_t abortAt = 0;
  std::vector<DownloadProgress> seen;
  std::vector<std::string> names;
};

TEST_F(HttpDownloadTest, ReportsProgressAndStopsWhenAborted) {
  server.Routes().Get("/files/report.doc", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, kOctets);
  });
  server.Start();

  for (const std::size_t abortAt : {0, 4}) {
    SCOPED_TRACE(abortAt);
    ProgressRecorder recorder;
    auto settings = Settings();
    settings.progressMessages = true;
    settings.progressWindow = recorder.window;
    settings.progressMessage = ProgressRecorder::kMessage;
    CHttpDownload download(settings);
    recorder.download = &download;
    recorder.abortAt = abortAt;
    const std::string local = "report" + std::to_string(abortAt) + ".doc";
    const int result = download.Download(server.Url("/files/report.doc"), "C:\\" + local, FALSE);

    ASSERT_GE(recorder.seen.size(), 4u);
    const std::vector<int> start = {recorder.seen[0].nKind, recorder.seen[1].nKind, recorder.seen[2].nKind};
    EXPECT_EQ(start, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(recorder.seen[0].nDownloaded, 0);
    for (std::size_t i = 3; i < recorder.seen.size(); ++i) {
      EXPECT_EQ(recorder.seen[i].nKind, 3);
      EXPECT_GT(recorder.seen[i].nDownloaded, recorder.seen[i - 1].nDownloaded);
    }
    for (const auto& progress : recorder.seen) EXPECT_EQ(progress.nTotalSize, 25000);
    // The name reported is the one in the address, not the local one, which is report0.doc or
    // report4.doc here.
    for (const auto& name : recorder.names) EXPECT_EQ(name, "report.doc");
    if (abortAt == 0) {
      EXPECT_EQ(result, CHttpDownload::kDownloadDone);
      EXPECT_EQ(recorder.seen.back().nDownloaded, 25000);
    } else {
      EXPECT_EQ(result, CHttpDownload::kDownloadAborted);
      // Exactly 4: the abort made during the fourth message lets no further message through.
      EXPECT_EQ(recorder.seen.size(), abortAt);
      EXPECT_FALSE(Exists(local));
      EXPECT_FALSE(Exists("report" + std::to_string(abortAt) + ".dow"));
    }
  }
}

// Abort ends a download that waits on a silent server at once, wherever it waits, rather than at the end of
// that wait.  Every wait and the deadline are a minute long: a download that ended before them ended on the
// abort, however slow the machine.
class AbortTest : public HttpDownloadTest {
 protected:
  static constexpr DWORD kMinute = 60000;
  static constexpr auto kBeforeAnyWaitEnded = std::chrono::milliseconds(kMinute);

  static HttpDownloadSettings MinuteLongWaits() {
    HttpDownloadSettings settings;
    settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.totalTimeout = kMinute;
    return settings;
  }
};

TEST_F(AbortTest, AnAbortFromAnotherThreadEndsTheWaitAtOnce) {
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n";
  // A SOCKS5 greeting with a single method is 3 bytes: the version, the number of methods and the
  // method.
  const auto readSocks5Greeting = [](nettest::Peer& peer) { peer.Read(3); };
  struct Case {
    const char* name;
    std::string sentFirst;
    ProxyType proxy;
    nettest::HoldingServer::RequestReader readRequest;
  };
  const std::vector<Case> cases = {
      {"waiting for the header", "", ProxyType::None, nettest::HoldingServer::ReadHttpHead},
      {"waiting for the rest of the body", header + "0123456789", ProxyType::None,
       nettest::HoldingServer::ReadHttpHead},
      {"waiting for the SOCKS5 proxy's choice", "", ProxyType::Socks5, readSocks5Greeting},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    nettest::HoldingServer server(item.sentFirst, item.readRequest);
    auto settings = MinuteLongWaits();
    settings.proxyType = item.proxy;
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = server.Port();
    CHttpDownload download(settings);
    // With the proxy the address is just a name to ask for: the download does not get past the
    // proxy's choice, so nothing has to listen on port 9.
    const std::string url = item.proxy == ProxyType::None ? server.Url("/file.bin") : "http://127.0.0.1:9/file.bin";
    std::atomic<int> result = -1;
    std::thread downloading([&] { result = download.Download(url, "C:\\file.bin", FALSE); });
    // The result is kept and checked after the join. An ASSERT here would return with the thread
    // still joinable, and destroying such a std::thread ends the program.
    const bool asked = zyltest::WaitUntil([&] { return server.Asked(); });

    const auto aborted = std::chrono::steady_clock::now();
    download.Abort();
    downloading.join();
    ASSERT_TRUE(asked);
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, kBeforeAnyWaitEnded);
    EXPECT_EQ(result, CHttpDownload::kDownloadAborted);
    EXPECT_FALSE(Exists("file.bin"));
  }
}

// How a download ended, as the lookup tests say it.
std::string Ending(const CHttpDownload& download, int result) {
  // The abort is asked about first, so a deadline that passed in the meantime does not hide it.
  if (result == CHttpDownload::kDownloadAborted) return "aborted";
  if (download.LimitReached() == CHttpDownload::Limit::Deadline) return "deadline passed";
  return "ended with " + std::to_string(result);
}

// An abort or the deadline ends a download whose host lookup a name server never answers at once, not when the
// lookup's time-out passes, whichever name is looked up: the file's host, a proxy's, or the target a SOCKS proxy
// is asked for.  The lookup left behind ends by itself.
TEST_F(AbortTest, AnAbortOrTheDeadlineEndsAnUnansweredLookupAtOnce) {
  constexpr const char* kUnansweredProxy = "proxy.unanswered.test";
  constexpr const char* kAnsweringProxy = "127.0.0.1";
  const auto readSocks5Greeting = [](nettest::Peer& peer) { peer.Read(3); };
  struct Case {
    const char* name;
    ProxyType proxy;
    const char* proxyHost;
    bool abort;
    DWORD deadline;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {"the file's host, aborted", ProxyType::None, "", true, kMinute, "aborted at once; the lookup ended"},
      {"the file's host at the deadline", ProxyType::None, "", false, 300,
       "deadline passed at once; the lookup ended"},
      {"an HTTP proxy named by name", ProxyType::Http, kUnansweredProxy, true, kMinute,
       "aborted at once; the lookup ended"},
      {"a SOCKS5 proxy named by name", ProxyType::Socks5, kUnansweredProxy, true, kMinute,
       "aborted at once; the lookup ended"},
      {"the target a SOCKS4a proxy is to be asked for", ProxyType::Socks4a, kAnsweringProxy, true, kMinute,
       "aborted at once; the lookup ended"},
      {"the target, after the SOCKS5 proxy's choice", ProxyType::Socks5, kAnsweringProxy, true, kMinute,
       "aborted at once; the lookup ended"},
  };
  for (const auto& item : cases) {
    const std::optional<std::string> outcome = zyltest::InNetworkWithSilentNameServer([&](int nameServer) {
      // The two bytes are the SOCKS5 choice of no authentication, which lets the download go on to
      // look up its target. The proxy is made in here, in the callback, so that it belongs to the
      // network the download runs in.
      nettest::HoldingServer proxy(nettest::Bytes({5, 0}), readSocks5Greeting);
      auto settings = MinuteLongWaits();
      settings.totalTimeout = item.deadline;
      settings.proxyType = item.proxy;
      settings.proxyHost = item.proxyHost;
      settings.proxyPort = proxy.Port();
      CHttpDownload download(settings);
      const auto load = [&] {
        return Ending(download, download.Download("http://files.unanswered.test/file.bin", "C:\\file.bin", FALSE));
      };
      // A null function means that nobody aborts, which leaves the 300 ms deadline to end the
      // download. The explicit std::function gives the two branches a common type, which a lambda
      // and nullptr lack.
      return zyltest::EndOfUnansweredLookup(nameServer, std::chrono::milliseconds(item.deadline), load,
                                            item.abort ? std::function<void()>([&] { download.Abort(); }) : nullptr);
    });
    if (!outcome) GTEST_SKIP() << "this machine lets no user make a network of its own";
    EXPECT_EQ(*outcome, item.outcome) << item.name;
  }
}

// An abort is final: one that comes before the download starts ends it at once, before it connects.
TEST_F(AbortTest, AnAbortBeforeTheStartEndsTheDownloadAtOnce) {
  nettest::HoldingServer server;
  CHttpDownload download(MinuteLongWaits());
  // Abort comes before Download, so it has to be remembered instead of being reset when the
  // download starts. Asked then shows that no request got out.
  download.Abort();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(download.Download(server.Url("/file.bin"), "C:\\file.bin", FALSE), CHttpDownload::kDownloadAborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kBeforeAnyWaitEnded);
  EXPECT_FALSE(server.Asked());
}

// The tests' own HTTP server listens once Start returns, so one stopped before any request still ends.
TEST(LoopbackHttpServer, StopsWhenNothingWasAsked) {
  // Start is followed at once by the destructor, and the many rounds give a race between the two
  // more chances to show as a hang.
  for (int round = 0; round < 50; ++round) {
    nettest::HttpServer server;
    server.Start();
  }
}

}  // namespace
