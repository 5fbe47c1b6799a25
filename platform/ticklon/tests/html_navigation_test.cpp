// The page control's navigation: pages loaded by HTTP GET from a loopback server, from local files and from
// the module, the view's history with its events, failures that keep the page, and the page's script and
// external object, which are native tables.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hook_recording_view.h"
#include "loopback_port.h"
#include "ticklon/HtmlResources.h"
#include "ticklon/HttpPage.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/window.h"
#include "zylfc/ZylResourceApp.h"
#include "zyltest/TempRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using ticklon::PageLoadError;
using ticklon_test::LoopbackPort;

// A view that writes down its navigation hooks and its history's command states, one line each.
class NavigationView : public ticklon_test::HookRecordingView {
 public:
  // Browser mode's events: the event, the document's identity and the address.
  struct Event {
    std::string what;
    // Ties an event to its document: the browser-mode tests compare these values to tell a frame's
    // pair of events from the page's own.
    DocumentId document;
    std::string url;
  };
  // Kept apart from calls, so the browser-mode events and the hook lines can be checked and
  // cleared independently of each other.
  std::vector<Event> events;
  void NavigateComplete2(DocumentId document, LPCSTR url) override { events.push_back({"navigated", document, url}); }
  void DocumentComplete(DocumentId document, LPCSTR url) override { events.push_back({"completed", document, url}); }
  // Adds its line to the inherited calls, so command states appear in sequence with the navigate
  // and complete lines. Enabling forward gives "forward 1"; a command other than kForwardCommand
  // is written as "back".
  void OnCommandStateChange(long command, BOOL enable) override {
    calls.push_back((command == kForwardCommand ? "forward " : "back ") + std::to_string(enable));
  }
};

// Narrow literals are GBK in this code base; a page that is UTF-8 on the wire is written with u8 literals.
std::string Utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

// The pages the tests load, served on loopback by a cpp-httplib server.
class PageServer {
 public:
  // Registers the handlers first, then binds, then starts the listening thread, and returns once
  // the server runs, so a test can load a page straight away.
  PageServer() {
    // The body is moved into the handler, but contentType is kept as a bare pointer, so it has to
    // be a string literal or something else that outlives the server.
    const auto page = [this](const char* path, std::string body, const char* contentType) {
      server_.Get(path, [this, body = std::move(body), contentType](const httplib::Request&, httplib::Response& res) {
        // Counts the requests for pages registered through this helper. The held page and the
        // redirects below leave the counter alone, while "/count.html" shares it.
        ++hits_;
        res.set_content(body, contentType);
      });
    };
    page("/gbk.html", "<html><body><p id=text>中文页面</p></body></html>", "text/html; charset=gbk");
    page("/plain.html", "<p id=text>中文页面</p>", "text/html");
    page("/utf8.html", Utf8(u8"<p id=text>中文页面</p>"), "text/html; charset=UTF-8");
    page("/meta.html", Utf8(u8"<html><head><meta charset='utf-8'></head><body><p id=text>中文页面</p></body></html>"),
         "text/html");
    page("/bom.html", Utf8(u8"\uFEFF<p id=text>中文页面</p>"), "text/html");
    // The bytes are GBK and the meta tag claims UTF-8, so the text reads correctly only if the
    // charset in the HTTP header outranks the one in the page.
    page("/header-wins.html", "<meta charset=utf-8><p id=text>中文页面</p>", "text/html; charset=GB2312");
    page("/a.html", "<p id=text>A</p>", "text/html");
    page("/b.html", "<p id=text>B</p>", "text/html");
    page("/dir/c.html", "<p id=text>C</p><a id=up href=\"../a.html\">up</a>", "text/html");
    // Twice the 1000 bytes that the fixture sets as maxPageBytes.
    page("/big.html", std::string(2000, 'x'), "text/html");
    // One frame names a page that exists, the other a path with no handler, which the server
    // answers with 404. Both are relative, so they also show that a frame's address is resolved
    // against its page.
    page("/frames.html", "<p id=text>F</p><iframe src=\"a.html\"></iframe><frameset><frame src=\"gone.html\">"
         "</frameset>", "text/html");
    page("/notes.txt", "a <b>&c</b>\r\n二", "text/plain; charset=gbk");
    page("/local.html", "<p id=text>remote</p><a id=local href=\"C:\\secret.htm\">s</a>", "text/html");
    // Holds the request on a server thread until Release, which lets a test look at the view while
    // a load is certain to be unfinished. Because released_ is never set back, later requests for
    // this page are answered at once.
    server_.Get("/held.html", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(heldMutex_);
      heldReleased_.wait(lock, [this] { return released_; });
      res.set_content("<p id=text>held</p>", "text/html");
    });
    // Each answer differs from the one before, which shows whether a page was really fetched
    // again. Since the counter is shared with the other pages, tests should compare two readings
    // and not expect a fixed number.
    server_.Get("/count.html", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p id=text>" + std::to_string(++hits_) + "</p>", "text/html");
    });
    // The target is relative: from "/moved" it leads to "/dir/c.html".
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("dir/c.html"); });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/elsewhere",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    // The system picks a free port, so no fixed number can clash with another process. Binding
    // here, before the thread starts, means port_ is already known when Address is first used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop is called, hence a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    if (port_ <= 0 || !zyltest::WaitUntil([this] { return server_.is_running(); }))
      throw std::runtime_error("the page server does not run");
  }
  ~PageServer() {
    // Must come first: a handler still waiting in "/held.html" would keep its server thread busy,
    // and the join below would not return.
    Release();
    server_.stop();
    thread_.join();
  }

  // Joins the parts as they are, so path has to begin with "/".
  std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Hits() const { return hits_; }
  // "/held.html" answers once this is called.
  void Release() {
    {
      // The flag changes under the mutex that the waiting handler holds while testing it. Without
      // that, the notification could fall between the handler's test and its wait, and be lost.
      std::lock_guard lock(heldMutex_);
      released_ = true;
    }
    heldReleased_.notify_all();
  }

 private:
  std::mutex heldMutex_;
  std::condition_variable heldReleased_;
  bool released_ = false;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the server's threads increment it while the test thread reads it.
  std::atomic<int> hits_ = 0;
};

// GoogleTest builds a new fixture for each test, so each one has its own server with the hit
// counter at zero, its own windows and an empty history. Files that a test writes under root_ /
// "c" are what the view finds under "C:\".
class HtmlNavigationTest : public zyltest::TempRootTest {
 protected:
  HtmlNavigationTest() : zyltest::TempRootTest("ticklon_navigation") {}

  void SetUp() override {
    // The base class goes first, as the tests write their local pages under the root it prepares.
    zyltest::TempRootTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(view_.Create(RECT{0, 0, 400, 300}, &parent_, 4102));
    ticklon::HttpLimits limits;
    limits.connectTimeout = 2s;
    limits.readTimeout = 200ms;  // the server that never answers is given up after this
    // Bounds local pages as well as those from the server: the 2000-byte pages in the failure test
    // are refused from either source.
    limits.maxPageBytes = 1000;
    view_.SetHttpLimits(limits);
  }
  void TearDown() override {
    // The view is a child of parent_, so it is destroyed before its parent.
    view_.DestroyWindow();
    parent_.DestroyWindow();
  }

  // Reads the element whose id is "text", which most test pages carry. The fallback string keeps a
  // page without that element apart from one whose element is empty.
  std::string Text() const {
    HtmlElementInfo text;
    return view_.GetElement("text", text) ? text.inner : std::string("(no text)");
  }

  // Loads url, which must load, and forgets the hook calls.
  void Load(const std::string& url) {
    // A failed assertion here leaves Load but not the calling test. In browser mode a TRUE answer
    // means just that the load has started, so those tests have to wait for the page afterwards.
    ASSERT_TRUE(view_.Navigate(url.c_str()))
        << url << ": " << ticklon::PageLoadErrorName(view_.GetLastNavigateError().error);
    view_.calls.clear();
  }

  // The hook calls of one load of address with the history allowing forward and back as told.
  static std::vector<std::string> LoadCalls(const std::string& address, bool forward, bool back) {
    // The order is part of what is checked: the question to the hook, the completion, then the
    // forward state before the back state. A redirected load needs its own list, because its first
    // two lines carry different addresses.
    return {"navigate " + address, "complete " + address, std::string("forward ") + (forward ? "1" : "0"),
            std::string("back ") + (back ? "1" : "0")};
  }

  PageServer server_;
  CWnd parent_;
  NavigationView view_;
};

TEST_F(HtmlNavigationTest, LoadsAPageByHttpGet) {
  const std::string address = server_.Address("/gbk.html");
  EXPECT_TRUE(view_.Navigate(address.c_str()));
  // The first page is the sole history entry, so neither direction is enabled.
  EXPECT_EQ(view_.calls, LoadCalls(address, false, false));
  EXPECT_EQ(Text(), std::string("中文页面"));
  EXPECT_STREQ(view_.GetLocationURL(), address.c_str());
  EXPECT_EQ(view_.GetLastNavigateError().error, PageLoadError::None);
}

// Whatever way a page says it is UTF-8, the view shows it in GBK; a page that says nothing is GBK.
TEST_F(HtmlNavigationTest, ReadsEachPageInItsCharset) {
  for (const char* path : {"/gbk.html", "/plain.html", "/utf8.html", "/meta.html", "/bom.html", "/header-wins.html"}) {
    Load(server_.Address(path));
    EXPECT_EQ(Text(), std::string("中文页面")) << path;
  }
}

// A redirect is followed, relative to the address redirected; the page's address is the one it came from.
TEST_F(HtmlNavigationTest, FollowsARedirect) {
  const std::string address = server_.Address("/dir/c.html");
  EXPECT_TRUE(view_.Navigate(server_.Address("/moved").c_str()));
  // The hook is asked about the address requested, and the completion reports the address finally
  // reached. The step between them brings no second question.
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"navigate " + server_.Address("/moved"), "complete " + address,
                                                   "forward 0", "back 0"}));
  EXPECT_STREQ(view_.GetLocationURL(), address.c_str());
  EXPECT_EQ(Text(), "C");
}

// The cases run in order on one view. The first two have no base, so each depends on the page left
// by the step before: "c.html" stays in "/dir/", and "../b.html" then leads from "/dir/c.html" to
// "/b.html". The later cases set a base, which takes precedence over the page shown.
TEST_F(HtmlNavigationTest, ResolvesAddressesAgainstTheBaseOrThePageShown) {
  Load(server_.Address("/dir/c.html"));
  const struct {
    const char* what;
    std::string base;
    std::string url;
    std::string loaded;
  } cases[] = {
      {"a sibling of the page shown", "", "c.html", server_.Address("/dir/c.html")},
      {"up from the page shown", "", "../b.html", server_.Address("/b.html")},
      {"a path against the base", server_.Address("/dir/"), "/a.html", server_.Address("/a.html")},
      {"a name against the base", server_.Address("/"), "b.html", server_.Address("/b.html")},
      {"an address of its own", server_.Address("/dir/"), server_.Address("/a.html"), server_.Address("/a.html")},
  };
  for (const auto& c : cases) {
    view_.SetBaseAddress(c.base.c_str());
    view_.calls.clear();
    EXPECT_TRUE(view_.Navigate(c.url.c_str())) << c.what;
    // Stops the test before front() is called on an empty vector.
    ASSERT_FALSE(view_.calls.empty()) << c.what;
    EXPECT_EQ(view_.calls.front(), "navigate " + c.loaded) << c.what << ": the hook sees the resolved address";
    EXPECT_STREQ(view_.GetLocationURL(), c.loaded.c_str()) << c.what;
  }
}

// Works on strings alone, without view or server. Surplus ".." steps stop at the root, so four of
// them from "/a/b/" still give "/d.html". A lone "?y=2" replaces the query and keeps the path,
// while an empty reference keeps the query and loses the fragment. References with a scheme or a
// drive letter stand as they are. A drive path works as a base, but a "res:" address or an empty
// base leaves the reference unchanged.
TEST(ResolveAddress, ResolvesAsABrowserDoes) {
  const struct {
    const char* base;
    const char* reference;
    const char* resolved;
  } cases[] = {
      {"http://h:81/a/b/c.aspx?x=1#top", "d.html?y=2", "http://h:81/a/b/d.html?y=2"},
      {"http://h/a/b/c.html", "../../../../d.html", "http://h/d.html"},
      {"http://h/a/b/c.html", "./e/../f/.", "http://h/a/b/f/"},
      {"http://h/a/b/c.html", "/root.html#part", "http://h/root.html#part"},
      {"http://h/a/b/c.html?x=1", "?y=2", "http://h/a/b/c.html?y=2"},
      {"http://h/a/b/c.html?x=1#top", "", "http://h/a/b/c.html?x=1"},
      {"http://h/a/b/c.html", "//other:8080/p", "http://other:8080/p"},
      {"http://h", "Info.html", "http://h/Info.html"},
      {"HTTP://h/a/", "b", "HTTP://h/a/b"},
      {"http://h/a/", "javascript:alert(1)", "javascript:alert(1)"},
      {"http://h/a/", "C:\\Pages\\x.htm", "C:\\Pages\\x.htm"},
      {"C:\\Pages\\index.htm", "next.htm", "C:\\Pages\\next.htm"},
      {"res://Ticklon.dll/view.htm", "x.htm", "x.htm"},
      {"", "x.htm", "x.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ticklon::ResolveAddress(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
}

TEST(HttpTargetOf, SendsOnlyWhatARequestLineCarries) {
  const struct {
    const char* address;
    std::optional<ticklon::HttpTarget> target;
  } cases[] = {
      {"http://127.0.0.1:8080/a b?n=\xD6\xD0\"<>#frag",
       ticklon::HttpTarget{"127.0.0.1", 8080, "/a%20b?n=%D6%D0%22%3C%3E"}},
      {"http://forum.example", ticklon::HttpTarget{"forum.example", 80, "/"}},
      {"http://h?x=1", ticklon::HttpTarget{"h", 80, "/?x=1"}},
      {"http://user@h/", std::nullopt},
      {"http://h:0/", std::nullopt},
      {"http://h:65536/", std::nullopt},
      {"http://h:/", std::nullopt},
      {"http:///path", std::nullopt},
      {"http://[::1]/", std::nullopt},
      {"ftp://h/", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ticklon::HttpTarget> target = ticklon::HttpTargetOf(c.address);
    // Has to be an assertion that ends the test: past the next line both optionals are
    // dereferenced.
    ASSERT_EQ(target.has_value(), c.target.has_value()) << c.address;
    if (!target) continue;
    EXPECT_EQ(target->host, c.target->host) << c.address;
    EXPECT_EQ(target->port, c.target->port) << c.address;
    EXPECT_EQ(target->pathAndQuery, c.target->pathAndQuery) << c.address;
  }
}

// Back, forward and refresh walk the view's own history, each load announced as a navigation is.
TEST_F(HtmlNavigationTest, WalksItsHistory) {
  const std::string a = server_.Address("/a.html");
  const std::string b = server_.Address("/b.html");
  const std::string count = server_.Address("/count.html");
  Load(a);
  EXPECT_TRUE(view_.Navigate(b.c_str()));
  EXPECT_EQ(view_.calls, LoadCalls(b, false, true));
  Load(count);
  // Taken from the page and not written as a constant, because the earlier loads moved the shared
  // counter too. With one request for each of a and b, this reads 3, and the refresh below then
  // shows 4.
  const std::string firstCount = Text();

  // The steps build on each other, starting from the history a, b, count with count shown. Refresh
  // stays on its entry, two steps back reach a, and the last step forward ends on b. A step with
  // nowhere to go answers FALSE with no calls at all, so the hook is not even asked.
  const struct {
    const char* what;
    // A member pointer lets one table drive all three commands, which share this signature.
    BOOL (CTicklonHtmlViewCtrl::*step)();
    BOOL answer;
    std::vector<std::string> calls;
    std::string text;
  } steps[] = {
      {"refresh", &CTicklonHtmlViewCtrl::Refresh, TRUE, LoadCalls(count, false, true),
       std::to_string(std::stoi(firstCount) + 1)},
      {"forward at the end", &CTicklonHtmlViewCtrl::GoForward, FALSE, {}, std::to_string(std::stoi(firstCount) + 1)},
      {"back", &CTicklonHtmlViewCtrl::GoBack, TRUE, LoadCalls(b, true, true), "B"},
      {"back to the start", &CTicklonHtmlViewCtrl::GoBack, TRUE, LoadCalls(a, true, false), "A"},
      {"back at the start", &CTicklonHtmlViewCtrl::GoBack, FALSE, {}, "A"},
      {"forward", &CTicklonHtmlViewCtrl::GoForward, TRUE, LoadCalls(b, true, true), "B"},
  };
  for (const auto& s : steps) {
    view_.calls.clear();
    EXPECT_EQ((view_.*s.step)(), s.answer) << s.what;
    EXPECT_EQ(view_.calls, s.calls) << s.what;
    EXPECT_EQ(Text(), s.text) << s.what;
  }

  // A new page drops the entries after the current one.
  view_.calls.clear();
  // The history stands at b with count ahead of it. This load puts "/dir/c.html" in the place of
  // count, so forward has nowhere to go and back returns to b.
  EXPECT_TRUE(view_.Navigate(server_.Address("/dir/c.html").c_str()));
  EXPECT_EQ(view_.calls, LoadCalls(server_.Address("/dir/c.html"), false, true));
  EXPECT_FALSE(view_.GoForward());
  EXPECT_TRUE(view_.GoBack());
  EXPECT_STREQ(view_.GetLocationURL(), b.c_str());
}

TEST_F(HtmlNavigationTest, TheHookCancelsBeforeAnythingLoads) {
  Load(server_.Address("/a.html"));
  // The page "/b.html" would raise this count if it were fetched, so an unchanged number at the
  // end proves that no request for it was sent.
  const int hits = server_.Hits();
  view_.cancelNavigation = TRUE;
  const std::string b = server_.Address("/b.html");
  EXPECT_FALSE(view_.Navigate(b.c_str()));
  // Refresh passes through the same hook as Navigate, with the address of the page shown.
  EXPECT_FALSE(view_.Refresh());
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"navigate " + b, "navigate " + server_.Address("/a.html")}));
  EXPECT_EQ(view_.GetLastNavigateError().error, PageLoadError::Cancelled);
  EXPECT_EQ(server_.Hits(), hits);
  EXPECT_EQ(Text(), "A");
}

// A page that can't be loaded leaves the page, its address and the history as they were, and says why.
TEST_F(HtmlNavigationTest, AFailedLoadKeepsThePage) {
  // The flag selects the behaviour: false gives a port that refuses connections, true one that
  // takes them and sends no answer, so the load there ends by the 200 ms read timeout.
  const LoopbackPort refusing(false);
  const LoopbackPort silent(true);
  std::filesystem::create_directories(root_ / "c");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the view reads it.
  std::ofstream(root_ / "c" / "big.htm") << std::string(2000, 'x');
  const std::string a = server_.Address("/a.html");
  // Loading b before a leaves one entry behind the current page. The last checks use it to show
  // that the failures in between did not move or extend the history.
  Load(server_.Address("/b.html"));
  Load(a);
  const struct {
    const char* what;
    std::string url;
    PageLoadError error;
    // The HTTP status for failures that come from a status or a redirect, and 0 for the rest. That
    // includes the oversized page, although the server did answer it.
    int status;
  } cases[] = {
      {"a refused port", refusing.Address("/x.html"), PageLoadError::Refused, 0},
      {"a server that never answers", silent.Address("/x.html"), PageLoadError::TimedOut, 0},
      {"a missing page", server_.Address("/missing.html"), PageLoadError::HttpStatus, 404},
      {"a page past the bound", server_.Address("/big.html"), PageLoadError::TooLarge, 0},
      {"endless redirects", server_.Address("/loop"), PageLoadError::TooManyRedirects, 302},
      {"a redirect off http", server_.Address("/elsewhere"), PageLoadError::BadAddress, 302},
      {"a malformed address", "http://user@127.0.0.1/", PageLoadError::BadAddress, 0},
      {"a script address", "javascript:alert(1)", PageLoadError::BadAddress, 0},
      {"a missing file", "C:\\页面\\没有.htm", PageLoadError::Unreadable, 0},
      {"a folder", "C:\\", PageLoadError::Unreadable, 0},
      {"a local page past the bound", "C:\\big.htm", PageLoadError::TooLarge, 0},
      {"an unknown module page", "res://Ticklon.dll/other.htm", PageLoadError::Unreadable, 0},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    EXPECT_FALSE(view_.Navigate(c.url.c_str())) << c.what;
    // The hook is asked even about an address that turns out malformed. With no completion there
    // are no command states either, so the question is the single line.
    EXPECT_EQ(view_.calls, std::vector<std::string>{"navigate " + c.url}) << c.what << ": no completion";
    EXPECT_EQ(view_.GetLastNavigateError().error, c.error)
        << c.what << ": " << ticklon::PageLoadErrorName(view_.GetLastNavigateError().error);
    EXPECT_EQ(view_.GetLastNavigateError().httpStatus, c.status) << c.what;
    EXPECT_EQ(Text(), "A") << c.what;
    EXPECT_STREQ(view_.GetLocationURL(), a.c_str()) << c.what;
  }
  EXPECT_FALSE(view_.GoForward()) << "no failed page entered the history";
  EXPECT_TRUE(view_.GoBack());
  EXPECT_EQ(Text(), "B");
}

// Local pages by their Windows path (GBK), links on them relative to their folder; the module's own pages.
TEST_F(HtmlNavigationTest, LoadsLocalAndModulePages) {
  // The names are given as u8 literals so that the file system gets them as Unicode, whereas the
  // view is handed the same path in GBK.
  const std::filesystem::path folder = root_ / "c" / u8"页面";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / u8"首页.htm") << Utf8(
      u8"<meta charset=\"utf-8\"><p id=text>本地</p><a id=next href=\"下页.htm\">n</a>");
  std::ofstream(folder / u8"下页.htm") << "<p id=text>下页</p>";
  Load("C:\\页面\\首页.htm");
  EXPECT_EQ(Text(), "本地");
  // The link stands in a UTF-8 page, so its file name has to be converted to GBK as well as
  // resolved against the folder of the page shown.
  EXPECT_TRUE(view_.ClickElement("next"));
  EXPECT_EQ(view_.calls, LoadCalls("C:\\页面\\下页.htm", false, true));
  EXPECT_EQ(Text(), "下页");

  // Module pages can be named by a full "res:" address or by a bare file name. The bare name is
  // reported as given, not resolved against the local page shown before it.
  for (const char* page : {"res://Ticklon.dll/view.htm", "SCRIPT.HTM"}) {
    view_.calls.clear();
    EXPECT_TRUE(view_.Navigate(page)) << page;
    EXPECT_EQ(view_.calls, LoadCalls(page, false, true)) << page;
    EXPECT_STREQ(view_.GetLocationURL(), page);
  }
}

// A plain link navigates when the hook lets it; a form's post data goes to the hook and nowhere else.
TEST_F(HtmlNavigationTest, LinksNavigateAndFormsOnlyAsk) {
  Load(server_.Address("/dir/c.html"));
  EXPECT_TRUE(view_.ClickElement("up"));
  EXPECT_EQ(view_.calls, LoadCalls(server_.Address("/a.html"), false, true));
  EXPECT_EQ(Text(), "A");

  // Replaces the content but not the address: the location checked at the end is still that of
  // "/a.html".
  view_.SetHtmlStr(
      "<form action=\"b.html\" method=\"POST\" name=\"Post\"><input type=checkbox name=Del_1 checked>"
      "</form>");
  view_.calls.clear();
  const int hits = server_.Hits();
  EXPECT_TRUE(view_.SubmitForm("Post"));
  // The action reaches the hook as written, not resolved. A checked box without a value attribute
  // is submitted as "on".
  EXPECT_EQ(view_.calls, std::vector<std::string>{"navigate b.html post Del_1=on"});
  EXPECT_EQ(server_.Hits(), hits);
  EXPECT_STREQ(view_.GetLocationURL(), server_.Address("/a.html").c_str());
}

// Page functions without a native handler are recorded, in order, with their arguments.
TEST_F(HtmlNavigationTest, RecordsScriptCallsWithoutAHandler) {
  // The handler answers with the number of its arguments, so the "2" below shows that it ran and
  // received both.
  view_.RegisterScriptFunction(
      "OnQryInfo", [](const std::vector<CString>& args) { return CString(std::to_string(args.size()).c_str()); });
  EXPECT_STREQ(view_.CallJScript("ChangeUrl", {CString("-1")}), "");
  EXPECT_STREQ(view_.CallJScript("OnQryInfo", {CString("1"), CString("2")}), "2");
  EXPECT_STREQ(view_.CallJScript("ChangeUrl", {CString("1")}), "");
  // The handled call between the two others is absent, so the third call made is found at index 1.
  const auto& calls = view_.GetScriptCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[0].name, "ChangeUrl");
  EXPECT_EQ(calls[0].args, std::vector<CString>{CString("-1")});
  EXPECT_EQ(calls[1].args, std::vector<CString>{CString("1")});
  view_.ClearScriptCalls();
  EXPECT_TRUE(view_.GetScriptCalls().empty());
}

TEST_F(HtmlNavigationTest, CallsExternalMethodsByName) {
  // Ending each argument with ";" makes both their order and their number visible in the answer.
  view_.RegisterExternalMethod("GetValue", [](const std::vector<CString>& args) {
    CString joined;
    for (const CString& arg : args) joined += arg + CString(";");
    return joined;
  });
  view_.RegisterExternalMethod("SetStyle", [](const std::vector<CString>&) { return CString(); });
  const struct {
    const char* name;
    std::vector<CString> args;
    const char* answer;
    BOOL found;
  } cases[] = {
      {"GetValue", {CString("1"), CString("ShortContent")}, "1;ShortContent;", TRUE},
      {"SetStyle", {}, "", TRUE},
      {"getvalue", {CString("1")}, "", FALSE},
      {"Missing", {}, "", FALSE},
      {"", {}, "", FALSE},
  };
  for (const auto& c : cases) {
    // Starts as neither TRUE nor FALSE, so the check also fails if CallExternal leaves the
    // variable untouched. The flag matters because "SetStyle" answers with an empty string, just
    // as an unknown name does. Names match by exact case.
    BOOL found = -1;
    EXPECT_STREQ(view_.CallExternal(c.name, c.args, &found), c.answer) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
  EXPECT_STREQ(view_.CallExternal("Missing", {}), "") << "found may be left out";
}


// ---- Browser mode ------------------------------------------------------------------------------------------

class HtmlBrowserModeTest : public HtmlNavigationTest {
 protected:
  void SetUp() override {
    HtmlNavigationTest::SetUp();
    // Has to follow the base SetUp, which creates the view.
    view_.SetBrowserMode(TRUE);
  }
  // The events posted so far, once the view's messages have run.
  std::vector<NavigationView::Event> Events(std::size_t expected) {
    // The result of the wait is not checked here, so a caller should test the size before
    // indexing. The second pump lets surplus events arrive too, which makes that size check catch
    // extra events as well as missing ones.
    zyltest::PumpUntil([&] { return view_.events.size() >= expected; });
    win::PumpMessages();
    // Empties the list as it is returned, so the next call sees new events alone.
    return std::exchange(view_.events, {});
  }
  // Runs the view's messages until no load is under way and the posts that followed have been handled.
  void Settle() {
    // Handling the remaining messages may start another load, hence the repeated test. If the wait
    // times out, the assertion leaves the function and so ends the loop.
    do {
      ASSERT_TRUE(zyltest::PumpUntil([&] { return !view_.IsLoading(); }));
      win::PumpMessages();
    } while (view_.IsLoading());
  }
};

// The page loads on a worker: Navigate answers while the server still holds the page, the page shown stays
// until the new one arrives, and a newer navigation drops an older load that has not arrived.
TEST_F(HtmlBrowserModeTest, LoadsOnAWorkerAndShowsThePageWhenItArrives) {
  Load(server_.Address("/a.html"));
  // Load has merely started the page in this mode; the checks below need it to have arrived.
  Settle();
  const std::string held = server_.Address("/held.html");
  ASSERT_TRUE(view_.Navigate(held.c_str()));
  EXPECT_TRUE(view_.IsLoading());
  EXPECT_EQ(Text(), "A") << "the page shown stays while the next one loads";
  server_.Release();
  Settle();
  EXPECT_EQ(Text(), "held");
  EXPECT_STREQ(view_.GetLocationURL(), held.c_str());
  view_.events.clear();

  // No messages are run between the two calls, so the first load is still pending when the second
  // replaces it.
  ASSERT_TRUE(view_.Navigate(server_.Address("/count.html").c_str()));
  ASSERT_TRUE(view_.Navigate(server_.Address("/b.html").c_str()));
  Settle();
  EXPECT_EQ(Text(), "B") << "the newest load shows";
  std::vector<std::string> completed;
  // std::exchange returns the old list by value, and the loop keeps that temporary alive until it
  // ends.
  for (const NavigationView::Event& event : std::exchange(view_.events, {}))
    if (event.what == "completed") completed.push_back(event.url);
  EXPECT_EQ(completed, std::vector<std::string>{server_.Address("/b.html")}) << "the dropped load is not announced";
  // The entry before b must be the held page. Had the dropped load been entered, a number would
  // show instead. The server answers without another Release.
  EXPECT_TRUE(view_.GoBack());
  Settle();
  EXPECT_EQ(Text(), "held") << "only loads that arrived entered the history";
}

// The page's navigation first, each frame's pair (a failed one too) before the page's completion, each
// document with an identity of its own; the events come from the message loop, after Navigate returned.
TEST_F(HtmlBrowserModeTest, AnnouncesThePageAndItsFramesInTheBrowsersOrder) {
  const std::string page = server_.Address("/frames.html");
  ASSERT_TRUE(view_.Navigate(page.c_str()));
  // Checked before any messages run, which proves that Navigate itself delivers no event.
  EXPECT_TRUE(view_.events.empty());
  // Six events: one pair for the page and one for each of its two frames.
  const std::vector<NavigationView::Event> events = Events(6);
  ASSERT_EQ(events.size(), 6u);
  const std::pair<std::string, std::string> expected[] = {
      {"navigated", page}, {"navigated", server_.Address("/a.html")}, {"completed", server_.Address("/a.html")},
      {"navigated", server_.Address("/gone.html")}, {"completed", server_.Address("/gone.html")},
      {"completed", page}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].what, expected[i].first) << i;
    EXPECT_EQ(events[i].url, expected[i].second) << i;
    EXPECT_NE(events[i].document, 0u) << i;
  }
  // The two events of one document carry the same identity, which is how a listener can match the
  // page's completion to its navigation despite the frame events between them.
  EXPECT_EQ(events[0].document, events[5].document);
  EXPECT_EQ(events[1].document, events[2].document);
  EXPECT_NE(events[1].document, events[0].document);
  EXPECT_NE(events[3].document, events[1].document);
  EXPECT_EQ(Text(), "F") << "frames are loaded, not shown";
  EXPECT_EQ(view_.GetLastNavigateError().error, PageLoadError::None) << "a frame's failure is not the page's";
}

// A failed load shows the not-found page at the address and announces it; the history and the answer stay.
TEST_F(HtmlBrowserModeTest, AFailedLoadShowsTheNotFoundPage) {
  Load(server_.Address("/a.html"));
  // Takes the first page's pair out of the list, so the events read later belong to the missing
  // page.
  Events(2);
  const std::string missing = server_.Address("/missing.html");
  // TRUE says nothing about the outcome here; the 404 is known once the events have arrived, and
  // is read from GetLastNavigateError.
  EXPECT_TRUE(view_.Navigate(missing.c_str())) << "the load started";
  const std::vector<NavigationView::Event> events = Events(2);
  EXPECT_NE(std::string(view_.GetDocumentSource()).find("<TITLE>无法找到该页</TITLE>"), std::string::npos);
  EXPECT_STREQ(view_.GetLocationURL(), missing.c_str());
  EXPECT_EQ(view_.GetLastNavigateError().error, PageLoadError::HttpStatus);
  EXPECT_EQ(view_.GetLastNavigateError().httpStatus, 404);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].what + " " + events[0].url, "navigated " + missing);
  EXPECT_EQ(events[1].what + " " + events[1].url, "completed " + missing);
  EXPECT_FALSE(view_.GoForward());

  view_.cancelNavigation = TRUE;
  EXPECT_FALSE(view_.Navigate(server_.Address("/b.html").c_str()));
  win::PumpMessages();
  EXPECT_TRUE(view_.events.empty()) << "a cancelled navigation shows nothing";
}

// A page that came over the network opens no local file through its links.
TEST_F(HtmlNavigationTest, ARemotePageOpensNoLocalFile) {
  std::filesystem::create_directories(root_ / "c");
  std::ofstream(root_ / "c" / "secret.htm") << "<p id=text>secret</p>";
  Load(server_.Address("/local.html"));
  // The click answers TRUE although the link is refused; the refusal is seen in the error and in
  // the unchanged text.
  EXPECT_TRUE(view_.ClickElement("local"));
  EXPECT_TRUE(view_.calls.empty()) << "not even asked";
  EXPECT_EQ(view_.GetLastNavigateError().error, PageLoadError::LocalFromRemote);
  EXPECT_EQ(Text(), "remote");

  // The same address loads when passed to Navigate, so the refusal depends on the link's origin
  // and not on the path.
  Load("C:\\secret.htm");
  EXPECT_EQ(Text(), "secret") << "the program itself still opens local pages";
}

// A plain-text document is its text escaped inside <PRE>, over HTTP and from a local ".txt" file; its markup
// never becomes elements.
TEST_F(HtmlNavigationTest, PlainTextIsShownEscapedInsidePre) {
  std::filesystem::create_directories(root_ / "c");
  std::ofstream(root_ / "c" / "note.txt") << "x<i>y</i>";
  const struct {
    const char* what;
    std::string url;
    std::string source;
  } cases[] = {
      {"text/plain over http", server_.Address("/notes.txt"), "<PRE>a &lt;b&gt;&amp;c&lt;/b&gt;\r\n二</PRE>"},
      {"a local .txt file", "C:\\note.txt", "<PRE>x&lt;i&gt;y&lt;/i&gt;</PRE>"},
  };
  for (const auto& c : cases) {
    Load(c.url);
    // Markup characters become entities, the ampersand included, while the line break stays as it
    // came. The "二" shows that the charset of a plain-text answer is honoured too.
    EXPECT_EQ(std::string(view_.GetDocumentSource()), c.source) << c.what;
    EXPECT_EQ(std::string(view_.GetHtmlStr()).find("<b>"), std::string::npos) << c.what;
    EXPECT_EQ(std::string(view_.GetHtmlStr()).find("<i>"), std::string::npos) << c.what;
  }
  Load(server_.Address("/a.html"));
  EXPECT_EQ(std::string(view_.GetDocumentSource()), "<p id=text>A</p>") << "an HTML page's source as it came";
  // Content set directly becomes the document source as well, replacing that of the loaded page.
  view_.SetHtmlStr("<p>new</p>");
  EXPECT_NE(std::string(view_.GetDocumentSource()).find("<p>new</p>"), std::string::npos);
}

// A module's HTML resource, UTF-8, from the module whose resources are current.
TEST_F(HtmlBrowserModeTest, LoadsTheCurrentModulesHtmlResource) {
  // The address of this static serves as a module handle that is distinct within the process, so
  // no real module has to be loaded.
  static const int module = 0;
  const auto instance = reinterpret_cast<HINSTANCE>(const_cast<int*>(&module));
  ticklon::RegisterHtmlResource(instance, "VIEW.HTM", Utf8(u8"<p id=text>暂时还没有资讯。</p>"));
  {
    // Makes the instance's resources current until the block ends, which is why the same kind of
    // lookup fails after it.
    const CZylResourceApp resources(instance);
    // Registered in upper case and found in lower case, so the lookup ignores case. The page shows
    // at once, without running messages, even in browser mode.
    EXPECT_TRUE(view_.LoadFromResource("view.htm"));
    EXPECT_EQ(Text(), "暂时还没有资讯。");
    EXPECT_FALSE(view_.LoadFromResource("OTHER.HTM"));
  }
  EXPECT_FALSE(view_.LoadFromResource("VIEW.HTM")) << "another module's resources are current";
  // The registration outlives the view's use of it, so each test removes its own.
  ticklon::UnregisterHtmlResources(instance);
  const std::vector<NavigationView::Event> events = Events(2);
  ASSERT_EQ(events.size(), 2u);
  // The events still come through the message loop, and the address keeps the spelling used in the
  // request, not the registered one.
  EXPECT_EQ(events[1].what + " " + events[1].url, "completed res://view.htm");
  // A resource page reports its completion without asking the hook first, and no command states
  // follow.
  EXPECT_EQ(view_.calls, std::vector<std::string>{"complete view.htm"});
}

// A module's page shown while a page loads takes its place: the page that arrives later is not shown.
TEST_F(HtmlBrowserModeTest, AModulePageTakesThePlaceOfAPageStillLoading) {
  static const int module = 0;
  const auto instance = reinterpret_cast<HINSTANCE>(const_cast<int*>(&module));
  ticklon::RegisterHtmlResource(instance, "VIEW.HTM", "<p id=text>empty</p>");
  // The held page keeps this load pending for as long as the test needs.
  ASSERT_TRUE(view_.Navigate(server_.Address("/held.html").c_str()));
  {
    const CZylResourceApp resources(instance);
    EXPECT_TRUE(view_.LoadFromResource("VIEW.HTM"));
  }
  // Released after the module's page is shown, so the network page is certain to be the late one.
  server_.Release();
  Settle();
  EXPECT_EQ(Text(), "empty");
  ticklon::UnregisterHtmlResources(instance);
}

}  // namespace
