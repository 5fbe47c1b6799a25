// The article view on the manual clock: the queue of quick selections, the burst timer, the top document's
// completion, plain-text articles and the entry of other modules.
#include "newsmere_test_support.h"
#include "win/clock.h"

namespace newsmere_test {
namespace {

// An article view whose completion of one page can be held back, as a page that is slow to finish.
class HeldView : public CKivHtmlViewCtrl_Tyrnex {
 public:
  std::string holdUrl;
  void DocumentComplete(DocumentId document, LPCSTR url) override {
    if (!holdUrl.empty() && holdUrl == url)
      held_.emplace_back(document, url);
    else
      CKivHtmlViewCtrl_Tyrnex::DocumentComplete(document, url);
  }
  void Release() {
    holdUrl.clear();
    for (const auto& [document, url] : std::exchange(held_, {}))
      CKivHtmlViewCtrl_Tyrnex::DocumentComplete(document, url.c_str());
  }

 private:
  std::vector<std::pair<DocumentId, std::string>> held_;
};

class ArticleViewTest : public zyltest::TempRootTest {
 protected:
  ArticleViewTest() : TempRootTest("newsmere-article") {}

  void SetUp() override {
    TempRootTest::SetUp();
    clock_ = &win::UseManualClock();
    for (const char* page : {"/a.htm", "/b.htm", "/c.htm"})
      site_.Put(page, std::string("<p id=text>") + page + "</p>", "text/html");
    site_.Put("/frames.htm", "<p id=text>F</p><iframe src=\"b.htm\"></iframe>", "text/html");
    site_.Put("/a.txt", "one two\r\n<b>three</b>&", "text/plain");
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(view_.Create(RECT{0, 0, 400, 300}, &parent_, 3));
  }
  void TearDown() override {
    view_.DestroyWindow();
    parent_.DestroyWindow();
    win::UseRealClock();
  }

  void Open(const char* path) { view_.OpenUrl(site_.Url(path).c_str(), CZylTyrnListWnd::kOpener); }
  std::vector<std::string> Loaded() { return site_.Requests(); }
  void Advance(int ms) {
    clock_->Advance(ms);
    win::PumpMessages();
  }
  // Runs the view's messages until no page loads and the posts that followed have been handled.
  void Settle() {
    do {
      ASSERT_TRUE(zyltest::PumpUntil([this] { return !view_.IsLoading(); }));
      win::PumpMessages();
    } while (view_.IsLoading());
  }

  NewsSite site_;
  win::ManualClock* clock_ = nullptr;
  CWnd parent_;
  HeldView view_;
};

// The first loads at once, the second never, the third when the first completes.
TEST_F(ArticleViewTest, ABurstLoadsTheFirstAndTheNewestWhenTheFirstCompletes) {
  Open("/a.htm");
  Open("/b.htm");
  Open("/c.htm");
  Settle();
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/a.htm", "/c.htm"}));
  EXPECT_EQ(view_.QueuedCount(), 0);
  Advance(CKivHtmlViewCtrl_Tyrnex::kBurstMs);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/a.htm", "/c.htm"})) << "the completion stopped the timer";
  EXPECT_EQ(view_.CurrentAddress(), CString(site_.Url("/c.htm").c_str()));
}

// While the first page is slow, the timer's end loads the newest; the same article twice keeps the timer.
TEST_F(ArticleViewTest, ABurstEndsWithTheTimerWhileThePageIsSlow) {
  view_.holdUrl = site_.Url("/a.htm");
  Open("/a.htm");
  Settle();
  Open("/b.htm");
  Advance(600);
  Open("/b.htm");
  Advance(399);
  EXPECT_EQ(Loaded(), std::vector<std::string>{"/a.htm"});
  Advance(1);
  Settle();
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/a.htm", "/b.htm"}));

  Open("/c.htm");
  Settle();
  Advance(CKivHtmlViewCtrl_Tyrnex::kBurstMs);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/a.htm", "/b.htm", "/c.htm"})) << "a lone entry loads at once";
  view_.Release();
}

// Only the top document's completion ends a burst, not a frame's.
TEST_F(ArticleViewTest, FramesDoNotEndABurst) {
  view_.holdUrl = site_.Url("/frames.htm");
  Open("/frames.htm");
  Open("/a.htm");
  Open("/c.htm");
  Settle();
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/frames.htm", "/b.htm"}));
  EXPECT_EQ(view_.QueuedCount(), 3);
  view_.Release();
  Settle();
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"/frames.htm", "/b.htm", "/c.htm"}));
}

// A ".txt" article is shown as a table of its text: blanks and line ends kept, its markup inert, whatever
// type the server gives it.
TEST_F(ArticleViewTest, APlainTextArticleIsShownAsATable) {
  const std::string shown = "<table border=\"0\" width=\"100%\"><tr><td><font size=\"2\"> one&nbsp;two<br>"
                            "&lt;b&gt;three&lt;/b&gt;&amp;   </font></td></tr></table>";
  site_.Put("/html.txt", "one two\r\n<b>three</b>&", "text/html");
  for (const char* article : {"/a.txt", "/html.txt"}) {
    Open(article);
    Settle();
    EXPECT_EQ(std::string(view_.GetHtmlStr()), shown) << article;
  }
  site_.Put("/title.txt", "<TITLE>无法找到该页</TITLE>", "text/html");
  Open("/title.txt");
  Settle();
  EXPECT_NE(std::string(view_.GetHtmlStr()).find("&lt;TITLE&gt;"), std::string::npos)
      << "an article that holds the not-found page's title is an article";

  Open("/missing.txt");
  Settle();
  EXPECT_NE(std::string(view_.GetDocumentSource()).find("<TITLE>无法找到该页</TITLE>"), std::string::npos);
  EXPECT_EQ(std::string(view_.GetHtmlStr()).find("<table"), std::string::npos) << "the not-found page stays";
}

// Message 0x3523: another module's address, freed by the view; an empty one navigates nowhere.
TEST_F(ArticleViewTest, AnotherModulesAddressIsOpenedAndFreed) {
  auto give = [this](const std::string& address) {
    char* text = new char[address.size() + 1];
    std::memcpy(text, address.c_str(), address.size() + 1);
    return view_.SendMessage(CKivHtmlViewCtrl_Tyrnex::kMsgOpenAddress, reinterpret_cast<WPARAM>(text));
  };
  EXPECT_EQ(give(""), 0);
  EXPECT_TRUE(Loaded().empty());
  EXPECT_EQ(give(site_.Url("/b.htm")), 0);
  Settle();
  EXPECT_EQ(Loaded(), std::vector<std::string>{"/b.htm"});
  EXPECT_EQ(view_.SendMessage(CKivHtmlViewCtrl_Tyrnex::kMsgLoadNewest), 1) << "an empty queue";
}

}  // namespace
}  // namespace newsmere_test
