/*
 * Runs the text handling of CHttpDownload, and Base64Encode beside it, against tables of inputs
 * and expected results. Neither a server nor a download is started here. A new CHttpDownload is
 * built for each row that needs one, so nothing a row parsed can leak into the next. The tests of
 * response headers call ParseUrl first, because a relative Location is resolved against the URL
 * already held. A failing row names itself where its input is streamed into the expectation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "loopback.h"
#include "net/HttpDownload.h"

namespace {

TEST(HttpParseTest, UrlsSplitIntoHostPortAndObject) {
  struct Case {
    std::string url;
    bool parsed;
    std::string host;
    WORD port;
    std::string object;
  };
  // The accepted rows show that blanks around the URL are dropped, that the scheme matches in
  // either case and that a missing port becomes 80, while the host keeps its case. A host with no
  // path after it is refused. Ports 0 and 65536 lie just outside the accepted range, and a line
  // break in the path is refused because it could otherwise end the request line early.
  const std::vector<Case> cases = {
      {"  http://example.com/a/b.zip ", true, "example.com", 80, "/a/b.zip"},
      {"HTTP://Example.com:8080/X?y=1", true, "Example.com", 8080, "/X?y=1"},
      {"http://example.com", false, "", 0, ""},
      {"ftp://example.com/a", false, "", 0, ""},
      {"example.com/a", false, "", 0, ""},
      {"http://:80/a", false, "", 0, ""},
      {"http://h:0/a", false, "", 0, ""},
      {"http://h:65536/a", false, "", 0, ""},
      {"http://h:8x/a", false, "", 0, ""},
      {"http://h/a\r\nX-Injected: 1", false, "", 0, ""},
  };
  for (const auto& item : cases) {
    CHttpDownload download;
    EXPECT_EQ(download.ParseUrl(item.url), item.parsed) << item.url;
    EXPECT_EQ(download.Host(), item.host) << item.url;
    EXPECT_EQ(download.Port(), item.port) << item.url;
    EXPECT_EQ(download.Object(), item.object) << item.url;
  }
}

TEST(HttpParseTest, RedirectsKeepTheTargetsCaseAndStayOnTheServer) {
  struct Case {
    std::string location;
    int result;
    std::string url;
  };
  const std::string from = "http://h:8080/a/x/y.zip";
  const std::vector<Case> cases = {
      {"/New/File.zip", CHttpDownload::kHeaderRedirect, "http://h:8080/New/File.zip"},
      {"../b/c.zip", CHttpDownload::kHeaderRedirect, "http://h:8080/a/b/c.zip"},
      {"C.zip", CHttpDownload::kHeaderRedirect, "http://h:8080/a/x/C.zip"},
      {"../../../../up.zip", CHttpDownload::kHeaderRedirect, "http://h:8080/up.zip"},
      {"\\Dir\\f.zip", CHttpDownload::kHeaderRedirect, "http://h:8080/Dir/f.zip"},
      {"http://Other.Example/Path/F.zip", CHttpDownload::kHeaderRedirect, "http://Other.Example/Path/F.zip"},
      {"go?to=http://elsewhere/", CHttpDownload::kHeaderRedirect, "http://h:8080/a/x/go?to=http://elsewhere/"},
      {"https://h/secure.zip", CHttpDownload::kHeaderUnusable, ""},
      {"", CHttpDownload::kHeaderUnusable, ""},
  };
  for (const auto& item : cases) {
    CHttpDownload download;
    ASSERT_TRUE(download.ParseUrl(from));
    const std::string header = "HTTP/1.1 302 Found\r\nLocation: " + item.location + "\r\n";
    EXPECT_EQ(download.ParseResponseHeader(header), item.result) << item.location;
    if (item.result != CHttpDownload::kHeaderRedirect) continue;
    EXPECT_EQ(download.Url(), item.url);
    EXPECT_EQ(download.Referer(), from);
  }
}

TEST(HttpParseTest, StatusAndContentLengthDecideTheAnswer) {
  struct Case {
    std::string header;
    int result;
    std::int64_t contentLength;
  };
  // Header names must match as a whole and in either case, so the first row yields 12 and not the
  // 9 of X-Content-Length. The 404 row expects length 0 although its header says 5.
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\ncontent-LENGTH: 12\r\n", CHttpDownload::kHeaderContent, 12},
      {"HTTP/1.1 206\r\nContent-Length: 3\r\n", CHttpDownload::kHeaderContent, 3},
      {"HTTP/1.1 200 OK\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 301 Moved\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 503 Busy\r\n", CHttpDownload::kHeaderServerError, 0},
      {"HTTP/1.1 abc\r\nContent-Length: 3\r\n", CHttpDownload::kHeaderUnusable, 0},
      {"HTTP/1.1 200 OK", CHttpDownload::kHeaderUnusable, 0},
  };
  for (const auto& item : cases) {
    CHttpDownload download;
    ASSERT_TRUE(download.ParseUrl("http://h/f"));
    EXPECT_EQ(download.ParseResponseHeader(item.header), item.result) << item.header;
    EXPECT_EQ(download.ContentLength(), item.contentLength) << item.header;
  }
}

TEST(HttpParseTest, HttpDatesAreLocalTimePlusEightHours) {
  // The expected numbers hold only with local time at UTC+8. 06:00 on 2 March read as local time
  // is 1267480800, and the added 28800 seconds give 1267509600, which is 06:00 GMT.
  nettest::UseChinaTimeZone();
  struct Case {
    std::string text;
    std::optional<std::int64_t> time;
  };
  const std::vector<Case> cases = {
      {"Tue, 02 Mar 2010 06:00:00 GMT", 1267509600},
      {"tue, 02 mar 2010 06:00:00 gmt", 1267509600},
      {"Wed,   29 Feb 2012 23:59:59", 1330559999},
      {"Sat, 02 Xyz 2010 06:00:00 GMT", 1262412000},  // an unknown month is January
      {"Tuesday 02 Mar 2010 06:00:00 GMT", std::nullopt},
      {"Tue, 31 Feb 2010 06:00:00 GMT", std::nullopt},
      {"Tue, 02 Mar 2010 25:00:00 GMT", std::nullopt},
      {"Tue, 02 Mar 2010", std::nullopt},
      {"Tue, 0", std::nullopt},
  };
  for (const auto& item : cases) EXPECT_EQ(CHttpDownload::ParseHttpDate(item.text), item.time) << item.text;
}

TEST(HttpParseTest, TemporaryNameSwapsOnlyTheFinalExtension) {
  struct Case {
    std::string local;
    std::string temporary;
  };
  // The dot counts only after the last separator and not as the first character of the name. A
  // name already ending in .dow, in either case, gets a second one, so the temporary file can't
  // coincide with its target. In the last row the extension therefore starts at ".b"; its literal
  // is split because "c" would otherwise be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"C:\\inbox\\report.doc", "C:\\inbox\\report.dow"},
      {"C:\\x.doc\\y.doc", "C:\\x.doc\\y.dow"},
      {"C:\\a.doc.doc", "C:\\a.doc.dow"},
      {"C:\\inbox\\page.html", "C:\\inbox\\page.dow"},
      {"C:\\inbox\\README", "C:\\inbox\\README.dow"},
      {"C:\\my.dir\\file", "C:\\my.dir\\file.dow"},
      {"C:\\inbox\\.profile", "C:\\inbox\\.profile.dow"},
      {"C:\\inbox\\x.dow", "C:\\inbox\\x.dow.dow"},
      {"C:\\inbox\\x.DOW", "C:\\inbox\\x.DOW.dow"},
      // 0x81 0x5C is one double-byte character, not a separator.
      {"C:\\d\\a.b\x81\x5C"
       "c",
       "C:\\d\\a.dow"},
  };
  for (const auto& item : cases) EXPECT_EQ(CHttpDownload::TemporaryFileName(item.local), item.temporary);
}

TEST(HttpParseTest, Base64PadsToFourCharacters) {
  // One leftover byte gives two characters and "==", two give three and "=". The 0xFF 0xFE row
  // fails if bytes are sign-extended: its bits split into 63, 63 and 56, which are "/", "/" and
  // "4".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"user:pass", "dXNlcjpwYXNz"},
      {"\xFF\xFE", "//4="},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(Base64Encode(text), encoded);
}

}  // namespace
