/*
 * Exercises the registry of views that modules and the host share: a chart dock view loaded by a
 * module, and the start and studio views added by the host. SetUp makes them in this order and the
 * listing test depends on it; TearDown releases the registrations. The tests walk the list by
 * position, look views up by id, name and window, activate them, and check how they lie in the
 * main window. Others send a message to a view through its two address values, read its data
 * channel, pass on document events and register accelerators.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/messages.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylView.h"

namespace {

constexpr UINT kChartRequest = WM_USER + 1;
constexpr int kChartRecordId = 1000;

// A chart view as an analysis module makes it: it keeps the requests it gets and hands out its record.
class CChartView : public CZylView {
  DECLARE_DYNCREATE(CChartView)

 public:
  // Gives the record "600" with its terminator, 4 bytes, and returns that count. An unknown id or
  // a buffer under 4 bytes gives 0 and writes nothing, so a caller never sees half a record.
  int GetZylData(int id, void* buffer, int size) override {
    if (id != kChartRecordId || size < 4) return 0;
    std::memcpy(buffer, "600", 4);
    return 4;
  }
  // Filled by WindowProc in order of arrival; the test compares it as a whole, so an extra message
  // would show too.
  std::vector<std::pair<WPARAM, LPARAM>> requests;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kChartRequest) {
      // Both parameters are kept, and the answer 1 is what SendMessageTo hands back to its caller.
      requests.emplace_back(wParam, lParam);
      return 1;
    }
    return CZylView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CChartView, CZylView)

class CNotAView : public CCmdTarget {
  // A dynamic class that is no window, for the refusals of AddHostView.
  DECLARE_DYNCREATE(CNotAView)
};
IMPLEMENT_DYNCREATE(CNotAView, CCmdTarget)

class ViewRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The chart is made first, so it stands first in the registry. Its rectangle of 400 x 300 is
    // the place the dock view keeps until it is shown.
    chart_ = module_.LoadDockView("分析图表", "", 0, 7101, 0, RECT{0, 0, 400, 300}, RUNTIME_CLASS(CChartView), nullptr,
                                  0, 0, 0, 0, 0, 0);
    ASSERT_NE(chart_, nullptr);
    start_ = zylfc::AddHostView(zylfc::kStartViewId, zylfc::kStartViewName, RUNTIME_CLASS(CZylView), "ZylDawnpad");
    studio_ = zylfc::AddHostView(zylfc::kStudioViewId, zylfc::kStudioViewName, RUNTIME_CLASS(CZylView), "ZylDawnpad");
    ASSERT_NE(start_, nullptr);
    ASSERT_NE(studio_, nullptr);
  }
  void TearDown() override { zylfc::ReleaseHostRegistrations(); }

  struct Entry {
    int id;
    std::string name;
    std::string alias;
    int second;
    CWnd* view;
    // Compares all the fields, which lets a whole walk be checked against one expected list.
    bool operator==(const Entry&) const = default;
  };
  // Goes through the registry the way a module does: GetNextZylView returns the view at pos and
  // moves pos on, and a null position ends the loop. With no views the first position is null
  // already and the list is empty.
  static std::vector<Entry> Walk() {
    std::vector<Entry> entries;
    for (POSITION pos = CZylDataChannelCtrl::GetFirstZylViewPosition(); pos;) {
      // The numbers start at -1, a value the test doesn't expect, so an output that wasn't written
      // shows up.
      Entry entry{-1, "", "", -1, nullptr};
      CString name, alias;
      entry.view = CZylDataChannelCtrl::GetNextZylView(pos, &entry.id, &name, &alias, &entry.second);
      entry.name = name.GetString();
      entry.alias = alias.GetString();
      entries.push_back(entry);
    }
    return entries;
  }

  CZylResource module_;
  // The dock view's record; the window itself is its pView member.
  ZylDockView* chart_ = nullptr;
  CWnd* start_ = nullptr;
  CWnd* studio_ = nullptr;
};

TEST_F(ViewRegistryTest, ListsEveryViewInTheOrderMadeWithItsAlias) {
  // The alias is set by the view's name. An unknown name is refused, and the walk below shows that
  // it added no entry.
  ASSERT_TRUE(CZylDataChannelCtrl::SetZylViewAliasName("开始页", "首页"));
  EXPECT_FALSE(CZylDataChannelCtrl::SetZylViewAliasName("无此视图", "别名"));
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 3);
  // The order is that of SetUp, not that of the ids: 7101, 108, 999.
  EXPECT_EQ(Walk(), (std::vector<Entry>{{7101, "分析图表", "", 0, chart_->pView},
                                        {108, "开始页", "首页", 0, start_},
                                        {999, "工作台", "", 0, studio_}}));
  CString alias;
  ASSERT_TRUE(CZylDataChannelCtrl::GetZylViewAliasName("开始页", alias));
  EXPECT_STREQ(alias.GetString(), "首页");

  // A null position is the end of the list: the call gives no view and leaves the id as it was.
  POSITION end = nullptr;
  int id = -1;
  EXPECT_EQ(CZylDataChannelCtrl::GetNextZylView(end, &id, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(id, -1) << "nothing written for the end position";

  // TearDown releases once more, so a release with nothing left must be harmless.
  zylfc::ReleaseHostRegistrations();
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 0);
  EXPECT_EQ(CZylDataChannelCtrl::GetFirstZylViewPosition(), nullptr);
}

// The host's views are hidden children of its main window; a taken id or name, an empty name or a class that
// is no window makes nothing.
TEST_F(ViewRegistryTest, HostViewsAreHiddenChildrenOfTheMainWindowAndRefuseClashes) {
  EXPECT_FALSE(studio_->IsWindowVisible());
  // The host's views are children of the main window, and the control id is the view's id.
  EXPECT_EQ(::GetParent(studio_->GetSafeHwnd()), CZylDataChannelCtrl::GetZylMainWnd()->GetSafeHwnd());
  EXPECT_EQ(studio_->GetDlgCtrlID(), zylfc::kStudioViewId);
  // A row breaks one rule and is otherwise acceptable: the taken id comes with a new name, the
  // taken name with the new id 4000.
  const struct {
    const char* label;
    int id;
    const char* name;
    CRuntimeClass* viewClass;
  } refused[] = {
      {"id taken", zylfc::kStudioViewId, "另一个", RUNTIME_CLASS(CZylView)},
      {"name taken", 4000, "分析图表", RUNTIME_CLASS(CZylView)},
      {"empty name", 4001, "", RUNTIME_CLASS(CZylView)},
      {"not a window", 4002, "类", RUNTIME_CLASS(CNotAView)},
  };
  for (const auto& c : refused)
    EXPECT_EQ(zylfc::AddHostView(c.id, c.name, c.viewClass, "ZylDawnpad"), nullptr) << c.label;
  // Still the three views of SetUp, so a refused one isn't left half registered.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylViewCount(), 3);
}

// The workbench's views fill the main window and follow its size; dock views keep their own place until the
// host shows one, which then lies over the same area, above the views shown before it.
TEST_F(ViewRegistryTest, WorkbenchViewsFillTheMainWindow) {
  CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
  // The size changes after the views were made, so the checks below show that they follow it and
  // weren't just created to fit.
  frame->MoveWindow(0, 0, 800, 500, TRUE);
  CRect client, placed, chart;
  frame->GetClientRect(&client);
  for (CWnd* view : {start_, studio_}) {
    view->GetWindowRect(&placed);
    frame->ScreenToClient(&placed);
    EXPECT_EQ(placed, client);
  }
  chart_->pView->GetWindowRect(&chart);
  frame->ScreenToClient(&chart);
  // The dock view hasn't been shown yet and keeps the rectangle given to LoadDockView, whatever
  // the size of the main window.
  EXPECT_EQ(chart, CRect(0, 0, 400, 300));

  // The chart is activated after the studio view. The order matters for the last check, which
  // expects the view shown later on top.
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(studio_));
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView("分析图表", 1));
  chart_->pView->GetWindowRect(&chart);
  frame->ScreenToClient(&chart);
  EXPECT_EQ(chart, client);
  // GetTopWindow gives the first child in the Z order, so this tests stacking and not just
  // visibility.
  EXPECT_EQ(::GetTopWindow(frame->GetSafeHwnd()), chart_->pView->GetSafeHwnd()) << "above the workbench";
}

TEST_F(ViewRegistryTest, ViewsAreFoundAndActivatedByIdNameAndWindow) {
  // Nothing has been activated yet: there is no active view, and the last active id is 0.
  EXPECT_EQ(CZylDataChannelCtrl::GetActiveZylView(0), nullptr);
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), 0);
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView("工作台", 0), studio_);
  // Looking a view up by name with 0 doesn't show it.
  EXPECT_FALSE(studio_->IsWindowVisible());
  // "工作" is the beginning of "工作台"; a comparison by prefix would find the studio view here.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView("工作", 1), nullptr) << "names compare whole";

  // Activating shows the view, makes it the active one and records its id; the four checks go
  // together.
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView("分析图表", 1));
  EXPECT_TRUE(chart_->pView->IsWindowVisible());
  EXPECT_EQ(CZylDataChannelCtrl::GetActiveZylView(0), chart_->pView);
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), 7101);

  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(studio_));
  EXPECT_TRUE(studio_->IsWindowVisible());
  EXPECT_EQ(CZylDataChannelCtrl::GetActiveZylView(0), studio_);
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), zylfc::kStudioViewId);

  // Neither the unregistered window nor the unknown name may disturb the state left by the studio
  // view's activation.
  CWnd stranger;
  EXPECT_FALSE(CZylDataChannelCtrl::ActiveZylView(&stranger));
  EXPECT_FALSE(CZylDataChannelCtrl::ActiveZylView("无此视图", 1));
  EXPECT_EQ(CZylDataChannelCtrl::GetLastOnActiveZylViewID(), zylfc::kStudioViewId) << "a refusal changes nothing";
  // Called with 0 this hides the view.
  EXPECT_TRUE(CZylDataChannelCtrl::ShowZylView(studio_, 0));
  EXPECT_FALSE(studio_->IsWindowVisible());
}

// The two values of the document view address it for SendMessageTo, and its data channel answers reads.
TEST_F(ViewRegistryTest, DocumentViewIsReachedThroughItsTwoValuesAndItsDataChannel) {
  CWnd* window = nullptr;
  // second starts at 7, so the 0 expected below shows that the call wrote it.
  DWORD first = 0, second = 7;
  ASSERT_TRUE(CZylDataChannelCtrl::GetActiveZylDocumentView("分析图表", &window, &first, &second, 1, 1, 1));
  EXPECT_EQ(window, chart_->pView);
  EXPECT_EQ(second, 0u);
  // The two values stand for the view: the message reaches its WindowProc, and the 1 returned
  // there comes back here.
  EXPECT_EQ(CZylDataChannelCtrl::SendMessageTo(first, second, kChartRequest, 0x70002000, 5), 1);
  EXPECT_EQ(static_cast<CChartView*>(window)->requests, (std::vector<std::pair<WPARAM, LPARAM>>{{0x70002000, 5}}));

  char record[200] = {};
  CZylDataChannelCtrl* channel = CZylDataChannelCtrl::GetZylDataChannelCtrl(window);
  ASSERT_NE(channel, nullptr);
  // 200 bytes are offered and 4 are used: three digits and the terminator.
  EXPECT_EQ(channel->GetZylData(kChartRecordId, record, sizeof record), 4);
  EXPECT_STREQ(record, "600");
  EXPECT_EQ(channel->SetZylData(kChartRecordId, record, sizeof record), 0) << "the base takes nothing";
  // The studio view is a plain CZylView, whose channel exists but has no record to give.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylDataChannelCtrl(studio_)->GetZylData(kChartRecordId, record, 200), 0);
  CWnd plain;
  // A CWnd that is no host view has no data channel, and neither has a null window.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylDataChannelCtrl(&plain), nullptr);
  EXPECT_EQ(CZylDataChannelCtrl::GetZylDataChannelCtrl(nullptr), nullptr);

  // Known values go in before the failing call, so a write to either output would be noticed.
  window = studio_;
  first = 9;
  EXPECT_FALSE(CZylDataChannelCtrl::GetActiveZylDocumentView("基本分析", &window, &first, &second, 1, 1, 1));
  EXPECT_EQ(window, studio_) << "nothing written without such a view";
  EXPECT_EQ(first, 9u);
  // Without a name there is no view to find, and the null outputs must not be touched.
  EXPECT_FALSE(CZylDataChannelCtrl::GetActiveZylDocumentView(nullptr, nullptr, nullptr, nullptr, 1, 0, 0));
}

TEST_F(ViewRegistryTest, GetZylWndFindsADockViewWithoutShowingIt) {
  EXPECT_EQ(CZylDataChannelCtrl::GetZylWnd(7101, -1, -1, nullptr), chart_->pView);
  // In contrast to activating, finding by id leaves the view hidden.
  EXPECT_FALSE(chart_->pView->IsWindowVisible());
  EXPECT_EQ(CZylDataChannelCtrl::GetZylWnd(7101, -1, -1, RUNTIME_CLASS(CChartView)), chart_->pView);
  // The id is registered, but a class given with it must fit: a CZylView is no CChartView, so the
  // result is null.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylWnd(zylfc::kStudioViewId, -1, -1, RUNTIME_CLASS(CChartView)), nullptr)
      << "a view of another class";
  EXPECT_EQ(CZylDataChannelCtrl::GetZylWnd(2402), nullptr);

  // Calls recorded earlier are dropped, so the count of 1 belongs to ShowFloatFrame alone.
  zylfc::ClearHostCalls();
  CZylDataChannelCtrl::ShowFloatFrame();
  ASSERT_EQ(zylfc::RecordedHostCalls().size(), 1u);
  EXPECT_EQ(zylfc::RecordedHostCalls()[0].name, "ShowFloatFrame");
}

// A dock view that notes what it hears of the user's document.
class CDocumentView : public CZylView {
  DECLARE_DYNCREATE(CDocumentView)

 public:
  std::vector<std::string> heard;
  // The arguments are written down as received, so the test sees the very path and text that were
  // passed.
  int OnOpenUserDocument(LPCSTR documentPath, LPCSTR text) override {
    heard.push_back(std::string("open ") + documentPath + " " + text);
    return 1;
  }
  int OnCloseZylView() override {
    // Nothing is passed on closing; the path is read at that moment, which shows whether the
    // folder is still set.
    heard.push_back(std::string("close ") + CZylDataChannelCtrl::GetUserDocumentPath());
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CDocumentView, CZylView)

TEST_F(ViewRegistryTest, DockViewsHearTheUserDocumentOpenAndCloseWhileItsFolderIsSet) {
  ZylDockView* dockView = module_.LoadDockView("证券营业部或工作室管理", "网上营业部", 0x40, 2402, 0,
                                               RECT{0, 0, 300, 300}, RUNTIME_CLASS(CDocumentView), nullptr, 3, 1, 1, 0,
                                               1, 1);
  ASSERT_NE(dockView, nullptr);
  auto* view = static_cast<CDocumentView*>(dockView->pView);
  zylfc::SetClientHome("C:\\ZylQor");
  ASSERT_TRUE(zylfc::SetUserFolders("001001", "001001000001"));
  // Copied while the folders are set, for comparison after they have been cleared.
  const std::string folder = CZylDataChannelCtrl::GetUserDocumentPath();
  zylfc::OpenUserDocumentInViews();
  // Closing has to come before ClearUserFolders, since the view asks for the document path while
  // it closes.
  zylfc::CloseUserDocumentInViews();
  zylfc::ClearUserFolders();
  zylfc::SetClientHome("");
  EXPECT_EQ(view->heard, (std::vector<std::string>{"open " + folder + " 001001000001", "close " + folder}));
}

TEST_F(ViewRegistryTest, AcceleratorsAreKeptPerObjectUntilItGoes) {
  // Held by a pointer so that the object can end in the middle of the test.
  auto view = std::make_unique<CZylView>();
  ASSERT_TRUE(view->RegisterAccelerator(27, 0x8000, 32212, 0, 0, "", "关闭", 0));
  // The command differs, 1 instead of 32212, yet key 27 with flags 0x8000 is taken for this
  // object. The pair decides, and the first entry stays.
  EXPECT_FALSE(view->RegisterAccelerator(27, 0x8000, 1, 0, 0, "", "again", 0)) << "same key and flags";
  CZylView other;
  EXPECT_TRUE(other.RegisterAccelerator(27, 0x8000, 7, 0, 0, "", "", 0)) << "another object's";
  const std::vector<zylfc::ZylAccelerator> kept = zylfc::RegisteredAccelerators();
  // Two entries: the refused one isn't among them, and those kept stand in the order they were
  // registered.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].owner, view.get());
  EXPECT_EQ(kept[0].code, 32212u);
  EXPECT_EQ(kept[0].text2, "关闭");
  // Destroying the owner removes its accelerators; the entry of the other object remains.
  view.reset();
  ASSERT_EQ(zylfc::RegisteredAccelerators().size(), 1u);
  EXPECT_EQ(zylfc::RegisteredAccelerators()[0].owner, &other);
}

}  // namespace
