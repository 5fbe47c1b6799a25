// The category tree: the category file's address from the server, the download into the user's folder, the
// categories under the root, choosing one, and what a missing or hostile file leads to.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "HoldingServer.h"
#include "newsmere_test_support.h"
#include "tree/CategoryFile.h"
#include "win/profile.h"

namespace newsmere_test {
namespace {

using CategoryTreeTest = NewsViewTest;

TEST_F(CategoryTreeTest, ShowsTheCategoriesAndLoadsTheFirstOnesIndex) {
  PutCategories({{"要闻", "yw/", "yw.idx"}, {"股市", "gs/", "gs.idx"}, {"基金", "jj/", "jj.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(2, Records(2)));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(serviceTypes_, std::vector<std::string>{"指定资讯"});
  EXPECT_EQ(TreeItems(), (std::vector<std::string>{"Tyrn -1", "要闻 0", "股市 1", "基金 2"}));
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), CString("要闻"));
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"r2", "r1"}));
  EXPECT_EQ(List().BaseAddress(), CString(site_.Url("/news/").c_str()));
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/news/Tyrn_NEWS.ini", "/news/yw/yw.idx"}));
  EXPECT_TRUE(std::filesystem::exists(LocalFile("Tyrn_NEWS.ini")));
  EXPECT_TRUE(std::filesystem::exists(LocalFile("yw.idx")));
  EXPECT_TRUE(NoticeTexts().empty());
}

// A view made before the login builds its tree into the user's folder when it is first shown.
TEST_F(CategoryTreeTest, AViewMadeBeforeTheLoginBuildsItsTreeWhenShown) {
  PutCategories({{"要闻", "", ""}});
  zylfc::ClearUserFolders();
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(TreeItems().empty());
  EXPECT_TRUE(site_.Requests().empty());
  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserId));
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(newsmere::kDockViewId));
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  EXPECT_EQ(TreeItems(), (std::vector<std::string>{"Tyrn -1", "要闻 0"}));
  EXPECT_TRUE(std::filesystem::exists(LocalFile("Tyrn_NEWS.ini")));
  view_->ShowWindow(SW_HIDE);
  view_->ShowWindow(SW_SHOW);
  EXPECT_EQ(site_.Requests().size(), 1u) << "built once";
}

// The workbench is shared: at log-off the categories and the list go from every news view, the dock view and a
// template window another module opened alike, and the next user's tree is fetched into his own folder.
TEST_F(CategoryTreeTest, LoggingOffEmptiesEveryViewAndTheNextUserBuildsHisOwn) {
  PutCategories({{"要闻", "yw/", "yw.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(2, Records(2)));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kUserId));
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(newsmere::kDockViewId));
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  CZylTyrnBaseView* const templateView = OpenTemplateView();
  ASSERT_NE(templateView, nullptr);
  const struct {
    const char* name;
    CZylTyrnBaseView* view;
  } views[] = {{"dock view", view_}, {"template window", templateView}};
  for (const auto& v : views) ASSERT_GT(v.view->GetListWnd()->GetLineCount(), 0) << v.name;

  host_.CloseUserDocument();

  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    EXPECT_TRUE(TreeItems(v.view->GetTreeWnd().GetTreeCtrl()).empty());
    EXPECT_EQ(v.view->GetListWnd()->GetLineCount(), 0);
    EXPECT_NE(std::string(v.view->GetHtmlView()->GetDocumentSource()).find("暂时还没有资讯。"), std::string::npos);
  }

  constexpr char kNextUser[] = "R0000100002";
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kNextUser));
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    ASSERT_NO_FATAL_FAILURE(Settle(*v.view));
    EXPECT_EQ(TreeItems(v.view->GetTreeWnd().GetTreeCtrl()), (std::vector<std::string>{"Tyrn -1", "要闻 0"}));
  }
  EXPECT_TRUE(std::filesystem::exists(win::MapPath(std::string("C:\\ZylQor\\users\\R00001\\") + kNextUser +
                                                   "\\ChatSet\\Tyrn_NEWS.ini")));
}

// A category without an index, or whose index name could leave the folder, shows the empty-category page and
// an empty list without any download; the root changes nothing.
TEST_F(CategoryTreeTest, ACategoryWithoutAPlainIndexShowsTheEmptyPage) {
  PutCategories({{"要闻", "yw/", "yw.idx"},
                 {"无目录", "", "a.idx"},
                 {"无文件", "x/", ""},
                 {"上级", "x/", "..\\up.idx"},
                 {"子目录", "x/", "sub\\a.idx"},
                 {"盘符", "x/", "C:a.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(2, Records(2)));
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int category = 1; category <= 5; ++category) {
    List().LoadNewsIndex(LocalFile("yw.idx").c_str(), site_.Url("/news/").c_str());
    site_.ClearRequests();
    view_->GetTreeWnd().OnSelectCategory(category);
    EXPECT_FALSE(view_->GetTreeWnd().IsDownloading()) << category;
    EXPECT_EQ(List().GetItemCount(), 0) << category;
    EXPECT_TRUE(ShowsEmptyCategoryPage()) << category;
    EXPECT_TRUE(site_.Requests().empty()) << category;
  }
  EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\ZylQor\\users\\R00001\\up.idx")));

  view_->GetTreeWnd().OnSelectCategory(0);
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  ASSERT_EQ(List().GetItemCount(), 2);
  Tree().SelectItem(Tree().GetRootItem());
  EXPECT_EQ(List().GetItemCount(), 2) << "the root is no category";
  for (const int outside : {-1, 6}) view_->GetTreeWnd().OnSelectCategory(outside);
  EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(CategoryTreeTest, AFailedIndexDownloadShowsTheEmptyPage) {
  PutCategories({{"要闻", "yw/", "missing.idx"}});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_TRUE(ShowsEmptyCategoryPage());
  EXPECT_TRUE(NoticeTexts().empty()) << "only the category file's failure is told";
}

// A server that sends more than it announces: the local index holds exactly the announced bytes.
TEST_F(CategoryTreeTest, TheIndexHoldsOnlyTheAnnouncedBytes) {
  const std::string ini = "[NewsConfigInfo]\r\nUrlItem=1\r\nNAME_1=a\r\nDIR_1=x/\r\nFILE_1=x.idx\r\n";
  const std::string index = IndexFile(1, Records(1));
  nettest::RawServer server([&](nettest::Peer& peer) {
    const std::string request = peer.ReadUntil("\r\n\r\n");
    const bool wantsIndex = request.find("GET /news/x/x.idx ") == 0;
    const std::string& body = wantsIndex ? index : ini;
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
               (wantsIndex ? std::string(500, 'X') : std::string()));
  });
  categoryAddress_ = "http://127.0.0.1:" + std::to_string(server.Port()) + "/news/Tyrn_NEWS.ini";
  ASSERT_NO_FATAL_FAILURE(Start());
  server.Stop();
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"r1"});
  EXPECT_EQ(std::filesystem::file_size(LocalFile("x.idx")), index.size());
}

// An index larger than the largest index file, or one that comes too slowly, is refused: the list stays empty
// and the empty-category page shows.
TEST_F(CategoryTreeTest, AnIndexPastItsSizeOrItsDeadlineIsRefused) {
  const std::string ini = "[NewsConfigInfo]\r\nUrlItem=2\r\nNAME_1=big\r\nDIR_1=x/\r\nFILE_1=big.idx\r\n"
                          "NAME_2=slow\r\nDIR_2=x/\r\nFILE_2=slow.idx\r\n";
  const std::string index = IndexFile(1, Records(1));
  nettest::RawServer server([&](nettest::Peer& peer) {
    const std::string request = peer.ReadUntil("\r\n\r\n");
    if (request.find("GET /news/x/big.idx ") == 0) {
      const std::size_t announced = newsmere::kMaxIndexFileBytes + 1;
      peer.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + index +
                 std::string(announced - index.size(), '\0'));
    } else if (request.find("GET /news/x/slow.idx ") == 0) {
      for (const char c : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(index.size()) + "\r\n\r\n") {
        peer.Write(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the server's pace
      }
    } else {
      peer.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(ini.size()) + "\r\n\r\n" + ini);
    }
  });
  categoryAddress_ = "http://127.0.0.1:" + std::to_string(server.Port()) + "/news/Tyrn_NEWS.ini";
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(view_->GetTreeWnd().LastDownload().limit, CHttpDownload::Limit::Size);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_TRUE(ShowsEmptyCategoryPage());

  g_pNewsmereResource->DownloadSettings().totalTimeout = 150;
  view_->GetTreeWnd().OnSelectCategory(1);
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  EXPECT_EQ(view_->GetTreeWnd().LastDownload().limit, CHttpDownload::Limit::Deadline);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_TRUE(ShowsEmptyCategoryPage());
  server.Stop();
}

// The category file and the indexes download on workers: while the server holds an answer back, the
// interface thread goes on, and the tree and the list show when the files arrive.  Choosing another category
// drops the index under way.
TEST_F(CategoryTreeTest, FilesArriveWhileTheInterfaceThreadGoesOn) {
  const std::string ini = "[NewsConfigInfo]\r\nUrlItem=2\r\nNAME_1=a\r\nDIR_1=x/\r\nFILE_1=a.idx\r\n"
                          "NAME_2=b\r\nDIR_2=x/\r\nFILE_2=b.idx\r\n";
  std::atomic<int> asked = 0;
  std::atomic<int> released = 0;  // answers the server may give
  nettest::RawServer server([&](nettest::Peer& peer) {
    const std::string request = peer.ReadUntil("\r\n\r\n");
    const int answer = ++asked;
    zyltest::WaitUntil([&] { return released >= answer; });
    const std::string body = request.starts_with("GET /news/x/a.idx ")   ? IndexFile(1, Records(1))
                             : request.starts_with("GET /news/x/b.idx ") ? IndexFile(2, Records(2))
                                                                          : ini;
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  categoryAddress_ = "http://127.0.0.1:" + std::to_string(server.Port()) + "/news/Tyrn_NEWS.ini";
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_TRUE(zyltest::PumpUntil([&] { return asked == 1; }));
  EXPECT_TRUE(TreeItems().empty()) << "the category file is held back";
  EXPECT_TRUE(view_->GetTreeWnd().IsDownloading());

  released = 1;
  ASSERT_TRUE(zyltest::PumpUntil([&] { return asked == 2; })) << "the first category's index is asked";
  EXPECT_EQ(TreeItems(), (std::vector<std::string>{"Tyrn -1", "a 0", "b 1"}));
  EXPECT_EQ(List().GetItemCount(), 0) << "its index is held back";

  view_->GetTreeWnd().OnSelectCategory(1);
  released = 3;
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"r2", "r1"})) << "the chosen category's index, not the first";
  server.Stop();
}

// Closing the workbench while a server holds the category file back does not wait for the server: the
// download under way ends at once.  Its waits and its deadline are a minute long: a close that took less did
// not wait for them, however slow the machine.
TEST_F(CategoryTreeTest, ClosingWhileAServerHoldsTheFileBackEndsTheDownloadAtOnce) {
  constexpr DWORD kMinute = 60000;
  nettest::HoldingServer server;
  categoryAddress_ = server.Url("/news/Tyrn_NEWS.ini");
  ASSERT_NO_FATAL_FAILURE(StartHost([](CNewsmereResource& resource) {
    HttpDownloadSettings& settings = resource.DownloadSettings();
    settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.totalTimeout = kMinute;
  }));
  ASSERT_TRUE(zyltest::PumpUntil([&] { return server.Asked(); }));

  const auto closing = std::chrono::steady_clock::now();
  host_.Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(kMinute));
}

// Each view asks again: the server's address, an empty one (nothing is downloaded) or one that fails.
TEST_F(CategoryTreeTest, TheServersAnswerChoosesTheCategoryFile) {
  PutCategories({{"要闻", "", ""}});
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    const char* what;
    std::string reserved;
    std::vector<std::string> tree;
    std::vector<std::string> notices;
  } cases[] = {
      {"the server's address", categoryAddress_, {"Tyrn -1", "要闻 0"}, {}},
      {"an empty address", "", {}, {}},
      {"a failed download", site_.Url("/none/Tyrn_NEWS.ini"), {}, {"分类文件下载失败！重新下载或致电网站管理员。"}},
  };
  for (const auto& c : cases) {
    zylfc::ClearNotices();
    site_.ClearRequests();
    categoryAddress_ = c.reserved;
    CZylTyrnBaseView* view = OpenTemplateView();
    ASSERT_NE(view, nullptr) << c.what;
    EXPECT_EQ(TreeItems(view->GetTreeWnd().GetTreeCtrl()), c.tree) << c.what;
    EXPECT_EQ(NoticeTexts(), c.notices) << c.what;
    if (c.reserved.empty()) {
      EXPECT_TRUE(site_.Requests().empty()) << c.what;
    }
  }
}

// Without a current branch the default address of the user's setting is used, after the notice.
class NoBranchTest : public NewsViewTest {
 protected:
  bool WithBranch() const override { return false; }
};

TEST_F(NoBranchTest, UsesTheDefaultAddress) {
  site_.Put("/Tyrn_NEWS/Tyrn_NEWS.ini", "[NewsConfigInfo]\r\nUrlItem=1\r\nNAME_1=默认\r\n");
  ASSERT_TRUE(::WritePrivateProfileStringA("ZylQor", CNewsmereResource::kCategoryAddressKey,
                                           site_.Url("/Tyrn_NEWS/Tyrn_NEWS.ini").c_str(),
                                           "C:\\ZylQor\\zylconfig\\UserDef.ini"));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"不能得到指定资讯的信息"});
  EXPECT_EQ(TreeItems(), (std::vector<std::string>{"Tyrn -1", "默认 0"}));
  EXPECT_TRUE(serviceTypes_.empty());
}

// Without a current branch and without the setting there is no address: nothing is fetched from anywhere.
TEST_F(NoBranchTest, WithoutTheSettingNothingIsFetched) {
  ASSERT_TRUE(CNewsmereResource::DefaultCategoryAddress().IsEmpty()) << "no built-in address";
  PutCategories({{"要闻", "", ""}});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"不能得到指定资讯的信息"});
  EXPECT_TRUE(TreeItems().empty());
  EXPECT_TRUE(site_.Requests().empty());
}

// The file's own rules: keys read in file order, missing ones empty, the count bounded by the file's lines,
// the base address cut by 13 characters whatever the name.
class CategoryFileTest : public zyltest::TempRootTest {
 protected:
  CategoryFileTest() : TempRootTest("newsmere-categories") {}
};

TEST_F(CategoryFileTest, ReadsTheCategoriesAsTheFileHoldsThem) {
  std::filesystem::create_directories(root_ / "c");
  const struct {
    const char* what;
    std::string ini;
    std::string address;
    std::vector<std::string> categories;  // "name|base|dir|file"
  } cases[] = {
      {"three in file order", "[NewsConfigInfo]\nUrlItem=3\nNAME_2=b\nNAME_1=a\nNAME_3=c\nDIR_1=d/\nFILE_1=f.idx\n",
       "http://h/Tyrn_NEWS/Tyrn_NEWS.ini",
       {"a|http://h/Tyrn_NEWS/|d/|f.idx", "b|http://h/Tyrn_NEWS/||", "c|http://h/Tyrn_NEWS/||"}},
      {"any 13-character name is cut", "[NewsConfigInfo]\nUrlItem=1\nNAME_1=a\n", "http://h/x/abcdefghi.txt",
       {"a|http://h/x/||"}},
      {"a short address leaves nothing", "[NewsConfigInfo]\nUrlItem=1\nNAME_1=a\n", "short", {"a|||"}},
      {"no UrlItem", "[NewsConfigInfo]\nNAME_1=a\n", "http://h/Tyrn_NEWS.ini", {}},
      {"a negative UrlItem", "[NewsConfigInfo]\nUrlItem=-4\nNAME_1=a\n", "http://h/Tyrn_NEWS.ini", {}},
      {"a count past the file's lines", "[NewsConfigInfo]\nUrlItem=2000000000\nNAME_1=a\n", "http://h/Tyrn_NEWS.ini",
       {"a|http://h/||", "|http://h/||", "|http://h/||", "|http://h/||"}},
      {"no file", "", "http://h/Tyrn_NEWS.ini", {}},
  };
  for (const auto& c : cases) {
    if (!c.ini.empty()) std::ofstream(win::MapPathForCreate("C:\\cat.ini"), std::ios::binary | std::ios::trunc) << c.ini;
    else std::filesystem::remove(win::MapPath("C:\\cat.ini"));
    std::vector<std::string> read;
    for (const newsmere::TyrnCategory& category : newsmere::ReadCategoryFile("C:\\cat.ini", c.address.c_str()))
      read.push_back(std::string(category.name) + "|" + std::string(category.baseAddress) + "|" +
                     std::string(category.directory) + "|" + std::string(category.fileName));
    EXPECT_EQ(read, c.categories) << c.what;
  }
}

}  // namespace
}  // namespace newsmere_test
