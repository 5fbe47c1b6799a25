#include "websvc/WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "websvc/SoapAnswerWriter.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr char kPath[] = "outline/OutlineInfo.asmx";

// strXml holds its document escaped, so it is a parameter with text and without child elements.
std::string OutlineRequest(const std::string& operation) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + operation +
         " xmlns=\"http://tempuri.org/\"><strXml>&lt;Business/&gt;</strXml></" + operation +
         "></soap:Body></soap:Envelope>";
}

struct PostReply {
  // Status 0 means that no HTTP reply arrived at all.
  int status = 0;
  std::string body;
};

// A stand-in whose fixture folder holds InsertOutLineByXml.xml, started.
class WebServiceStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the server starts.
    std::ofstream(folder_.Path() / "InsertOutLineByXml.xml")
        << "<Outputs><InsertOutLineByXmlResult>true</InsertOutLineByXmlResult><InfoID>12</InfoID>"
           "<Error nil=\"true\"/></Outputs>";
    ASSERT_TRUE(standIn_.Start());
  }

  // The SOAPAction is made from operation alone and isn't compared with the body, so a test can
  // send two that disagree.
  PostReply Post(const std::string& operation, const std::string& body, const std::string& path = kPath) const {
    httplib::Client client("127.0.0.1", standIn_.Port());
    const httplib::Headers headers{{"SOAPAction", "\"http://tempuri.org/" + operation + "\""}};
    const httplib::Result result = client.Post("/" + path, headers, body, "text/xml; charset=utf-8");
    return result ? PostReply{result->status, result->body} : PostReply{};
  }

  // Repeats the outputs of the file that SetUp writes; the two must be changed together.
  static std::string Answer() {
    return zylwebsvc::AnswerBody("InsertOutLineByXml",
                                 {{"InsertOutLineByXmlResult", "true"}, {"InfoID", "12"}, {"Error", std::nullopt}});
  }

  zyltest::TempFolder folder_{"zylwebsvc"};
  zylwebsvc::WebServiceStandIn standIn_{folder_.Path()};
};

TEST_F(WebServiceStandInTest, AnswersFromTheFixtureAndRecordsTheCall) {
  EXPECT_EQ(standIn_.Address(kPath), "http://127.0.0.1:" + std::to_string(standIn_.Port()) + "/" + kPath);
  // The query ?x=1 is sent to show that it doesn't hinder the answer and is left out of the
  // recorded path.
  const PostReply reply =
      Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml"), "outline/OutlineInfo.asmx?x=1");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, Answer());
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "InsertOutLineByXml");
  EXPECT_EQ(calls[0].path, "/outline/OutlineInfo.asmx");
  EXPECT_EQ(calls[0].body, OutlineRequest("InsertOutLineByXml"));
  EXPECT_EQ(calls[0].status, 200);
}

// Failing an operation answers a fault until the owner stops it; other operations answer as before.
TEST_F(WebServiceStandInTest, FailsAnOperationWhenTold) {
  standIn_.FailOperation("InsertOutLineByXml", "the store is down");
  EXPECT_EQ(Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml")).status, 500);
  EXPECT_EQ(Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml")).body,
            zylwebsvc::FaultBody("the store is down"));
  standIn_.StopFailing("InsertOutLineByXml");
  EXPECT_EQ(Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml")).body, Answer());
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].status, 500);
  EXPECT_EQ(calls[0].operation, "InsertOutLineByXml");
  EXPECT_EQ(calls[2].status, 200);
}

// A parameter's value picks a fixture of its own when there is one; values that can't name a file never do.
TEST_F(WebServiceStandInTest, AParameterValuePicksItsOwnFixture) {
  // These files are written after SetUp has started the server and are still found, so fixtures
  // aren't fixed at the start. The name is the operation, then @, the parameter, = and the value.
  std::ofstream(folder_.Path() / "GetOutLineInfo.xml") << "<Outputs><R>all</R></Outputs>";
  std::ofstream(folder_.Path() / "GetOutLineInfo@UserID=001001000003.xml") << "<Outputs><R>lilei</R></Outputs>";
  const auto call = [](const std::string& parameters) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetOutLineInfo xmlns=\"http://tempuri.org/\">" +
           parameters + "</GetOutLineInfo></soap:Body></soap:Envelope>";
  };
  // In the first case InfoID comes before UserID and has no file of its own, so the search goes on
  // to the next parameter. The last three have no usable value: empty, a path with slashes, or
  // elements in place of text. They fall back to the operation's common file.
  const struct {
    const char* what;
    std::string parameters;
    std::string answer;
  } cases[] = {
      {"the user's own", "<InfoID>0</InfoID><UserID>001001000003</UserID>", "lilei"},
      {"another user", "<UserID>001001000005</UserID>", "all"},
      {"no user", "<UserID/>", "all"},
      {"a value naming another folder", "<UserID>../GetOutLineInfo</UserID>", "all"},
      {"a parameter holding elements", "<UserID><x>001001000003</x></UserID>", "all"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Post("GetOutLineInfo", call(c.parameters)).body, zylwebsvc::AnswerBody("GetOutLineInfo", {{"R", c.answer}}))
        << c.what;
}

TEST_F(WebServiceStandInTest, WhatCantBeAnsweredGetsAFaultAndIsRecorded) {
  std::ofstream(folder_.Path() / "Broken.xml") << "<Answer/>";
  // The fault is compared with the raw reply and is therefore written escaped. A malformed request
  // is recorded with an empty operation, even when its SOAPAction names one.
  const struct {
    const char* what;
    std::string operation;
    std::string body;
    std::string fault;
    std::string recordedOperation;
  } cases[] = {
      {"an operation without a fixture", "GetAllMonitorUser", OutlineRequest("GetAllMonitorUser"),
       "unknown operation GetAllMonitorUser", "GetAllMonitorUser"},
      {"a fixture that can't be read", "Broken", OutlineRequest("Broken"),
       "the answer of Broken can't be read: the root element is not &lt;Outputs&gt;", "Broken"},
      {"a body that is no XML", "InsertOutLineByXml", "<soap:Envelope><soap:Body>",
       "malformed request: the body is no XML", ""},
      {"an action naming another operation", "GetOutLineInfo", OutlineRequest("InsertOutLineByXml"),
       "malformed request: the SOAPAction", ""},
  };
  for (const auto& c : cases) {
    const PostReply reply = Post(c.operation, c.body);
    EXPECT_EQ(reply.status, 500) << c.what;
    EXPECT_NE(reply.body.find("<faultstring>" + c.fault), std::string::npos) << c.what << ": " << reply.body;
    const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().operation, c.recordedOperation) << c.what;
    EXPECT_EQ(calls.back().body, c.body) << c.what;
    EXPECT_EQ(calls.back().status, 500) << c.what;
  }
}

// A body past the bound is refused before it is answered or recorded.
TEST_F(WebServiceStandInTest, RefusesABodyPastTheBound) {
  const std::string request = OutlineRequest("InsertOutLineByXml");
  std::string tooLong = request;
  // Fills strXml with as many x as bring the body to the bound plus one: request.size() +
  // (kMaxRequestBytes - request.size() + 1) = kMaxRequestBytes + 1. Going in before the closing
  // tag, they leave the XML well-formed, so that the length is the one reason to refuse it.
  tooLong.insert(tooLong.find("</strXml>"), zylwebsvc::WebServiceStandIn::kMaxRequestBytes - request.size() + 1, 'x');
  EXPECT_EQ(Post("InsertOutLineByXml", tooLong).status, 413);
  EXPECT_TRUE(standIn_.Calls().empty());
}

// Stopping ends the server and keeps what it recorded; a new start listens again.
TEST_F(WebServiceStandInTest, StopsAndStartsAgain) {
  ASSERT_EQ(Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml")).status, 200);
  // Taken before Stop, after which Port gives 0; the client below needs the old port to see that
  // nothing listens there.
  const int port = standIn_.Port();
  standIn_.Stop();
  EXPECT_EQ(standIn_.Port(), 0);
  EXPECT_EQ(standIn_.Calls().size(), 1u);
  httplib::Client client("127.0.0.1", port);
  EXPECT_FALSE(client.Post("/x", OutlineRequest("InsertOutLineByXml"), "text/xml"));
  ASSERT_TRUE(standIn_.Start());
  EXPECT_EQ(Post("InsertOutLineByXml", OutlineRequest("InsertOutLineByXml")).status, 200);
  // The count goes on from before the stop, one call then and one now. With no time to wait, the
  // call must be recorded by the time its reply has arrived.
  EXPECT_TRUE(standIn_.WaitForCalls(2, 0ms));
}

}  // namespace

namespace {

struct Page {
  int status = 0;
  std::string contentType;
  std::string body;
};

Page Get(const zylwebsvc::WebServiceStandIn& standIn, const std::string& target) {
  httplib::Client client("127.0.0.1", standIn.Port());
  const httplib::Result result = client.Get(target);
  if (!result) return {};
  return {result->status, result->get_header_value("Content-Type"), result->body};
}

// A stand-in whose page folder holds a few pages, one picked per query parameter, and a file beside it.
class WebPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path pages = folder_.Path() / "Qor_BBS";
    std::filesystem::create_directories(pages / "sub");
    std::ofstream(pages / "Info.html") << "<meta charset=\"utf-8\">list";
    // The file for a query value is named by the full page name, then @PageNo=2 and the extension
    // once more. It declares no charset, unlike Info.html.
    std::ofstream(pages / "Info.html@PageNo=2.html") << "page 2";
    std::ofstream(pages / "close.html") << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">bye";
    std::ofstream(pages / "logo.gif") << "GIF89a";
    std::ofstream(pages / "style.css") << "p {}";
    std::ofstream(pages / "sub" / "inner.html") << "inner";
    std::ofstream(folder_.Path() / "Secret.xml") << "<Outputs/>";
    const std::filesystem::path news = folder_.Path() / "news";
    std::filesystem::create_directories(news / "Yw" / "2007");
    std::ofstream(news / "Tyrn_NEWS.ini") << "[NewsConfigInfo]";
    std::ofstream(news / "Yw" / "2007" / "a.txt") << "text";
    ASSERT_TRUE(standIn_.Start());
  }

  zyltest::TempFolder folder_{"zylwebsvc_pages"};
  zylwebsvc::WebServiceStandIn standIn_{folder_.Path()};
};

TEST_F(WebPagesTest, ServesPagesOfThePageFolder) {
  // The charset comes from the page's meta tag, and a page without one is sent as gbk, as page 2
  // is. Names match without regard to case, and Close.aspx is served from close.html. With
  // PageNo=9&PageNo=2 the first value has no file, so the second picks the page; ../2 is no plain
  // value and leaves Info.html itself.
  const struct {
    const char* target;
    const char* contentType;
    const char* body;
  } cases[] = {
      {"/Qor_BBS/Info.html", "text/html; charset=utf-8", "<meta charset=\"utf-8\">list"},
      {"/Qor_BBS/Info.html?InfoID=7&PageNo=2", "text/html; charset=gbk", "page 2"},
      {"/Qor_BBS/info.HTML?PageNo=9&PageNo=2", "text/html; charset=gbk", "page 2"},
      {"/Qor_BBS/Info.html?PageNo=../2", "text/html; charset=utf-8", "<meta charset=\"utf-8\">list"},
      {"/Qor_BBS/Close.aspx", "text/html; charset=gbk",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">bye"},
      {"/Qor_BBS/logo.gif", "image/gif", "GIF89a"},
      {"/Qor_BBS/style.css", "text/css", "p {}"},
  };
  for (const auto& c : cases) {
    const Page page = Get(standIn_, c.target);
    EXPECT_EQ(page.status, 200) << c.target;
    EXPECT_EQ(page.contentType, c.contentType) << c.target;
    EXPECT_EQ(page.body, c.body) << c.target;
  }
  EXPECT_TRUE(standIn_.Calls().empty()) << "pages are no calls";
  const std::vector<zylwebsvc::WebPageRequest> requests = standIn_.PageRequests();
  // Each page request is recorded, and its target keeps the query, whereas a recorded call drops
  // it from the path.
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests[1].target, "/Qor_BBS/Info.html?InfoID=7&PageNo=2");
  EXPECT_EQ(requests[1].status, 200);
}

// Only plain names of files directly in the page folder are served.
TEST_F(WebPagesTest, AnswersNotFoundOutsideThePageFolder) {
  // The percent escapes %2F and %2E%2E stand for a slash and two dots once decoded, and must be
  // refused just like the plain forms.
  for (const char* target : {"/Qor_BBS/missing.html", "/Qor_BBS/../Secret.xml", "/Qor_BBS/..%2FSecret.xml",
                             "/Qor_BBS/%2E%2E", "/Qor_BBS/sub/inner.html", "/Qor_BBS/sub", "/Qor_BBS/",
                             "/Secret.xml", "/other/Info.html"}) {
    const Page page = Get(standIn_, target);
    EXPECT_EQ(page.status, 404) << target;
    // Outputs is the element in Secret.xml, so finding it would mean that the file's text was
    // sent.
    EXPECT_EQ(page.body.find("Outputs"), std::string::npos) << target;
  }
  const std::vector<zylwebsvc::WebPageRequest> requests = standIn_.PageRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().status, 404);
}

// The news site: files below the news folder by their path, each segment a plain name.
TEST_F(WebPagesTest, ServesTheNewsSiteByPath) {
  // Unlike in the page folder, subfolders are served here, again without regard to case:
  // yw/2007/A.TXT finds Yw/2007/a.txt. A path that ends at a folder, climbs with two dots or has
  // an empty segment, from a double or a trailing slash, is not found.
  const struct {
    const char* target;
    int status;
    const char* contentType;
    const char* body;
  } cases[] = {
      {"/news/Tyrn_NEWS.ini", 200, "application/octet-stream", "[NewsConfigInfo]"},
      {"/news/yw/2007/A.TXT", 200, "text/plain; charset=gbk", "text"},
      {"/news/Yw/2007", 404, "", ""},
      {"/news/Yw/../../Secret.xml", 404, "", ""},
      {"/news/Yw//2007/a.txt", 404, "", ""},
      {"/news/", 404, "", ""},
      {"/news/Yw/2007/a.txt/", 404, "", ""},
  };
  for (const auto& c : cases) {
    const Page page = Get(standIn_, c.target);
    EXPECT_EQ(page.status, c.status) << c.target;
    if (c.status != 200) continue;
    EXPECT_EQ(page.contentType, c.contentType) << c.target;
    EXPECT_EQ(page.body, c.body) << c.target;
  }
}

// The runner's forum pages, at the addresses the forum view asks for.
TEST(RunnerForumPages, AreServedAsTheForumAsksForThem) {
  zylwebsvc::WebServiceStandIn standIn(zyltest::InBuildFolder(ZYL_WEBSERVICE_FIXTURES));
  ASSERT_TRUE(standIn.Start());
  // Each page is recognised by a marker it must hold, so its other content may change without
  // touching the test. Only close.aspx is expected as gbk.
  const struct {
    const char* target;
    const char* charset;
    const char* holds;
  } cases[] = {
      {"/Qor_BBS/QorLogin.aspx?ID=001001000001&Name=%E6%BC%94&GroupID=001G00000208&Face=12", "utf-8",
       "app:zylbbs(UserID:001001000001)[NewIndex:"},
      {"/Qor_BBS/Info.html?InfoID=x&InfoSortID=01&Manager=&SortName=&PageNo=1", "utf-8", "id=\"Info_1001\""},
      {"/Qor_BBS/show.html?InfoID=1001", "utf-8", "id=\"Content_1001\""},
      {"/Qor_BBS/Refresh.aspx?PostID=1001", "utf-8", "id=\"PostResult\""},
      {"/Qor_BBS/close.aspx", "gbk", "id=\"LogoutResult\""},
  };
  for (const auto& c : cases) {
    const Page page = Get(standIn, c.target);
    EXPECT_EQ(page.status, 200) << c.target;
    EXPECT_EQ(page.contentType, std::string("text/html; charset=") + c.charset) << c.target;
    EXPECT_NE(page.body.find(c.holds), std::string::npos) << c.target;
  }
}

}  // namespace
