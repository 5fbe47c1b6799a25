// A view's window templates and dock modes: the mode's windows made again at every change, walked by the
// view's set-up, and handed the processor codes the view receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dock_test_support.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

namespace {

// What the windows and the view heard, in order.
std::vector<std::string> g_heard;

// Notes the codes it is handed in g_heard, in the same list as the strip and the view, so the
// tests can compare the order across all of them.
class CMainProbe : public CZylWnd {
  DECLARE_DYNCREATE(CMainProbe)
 public:
  // Code 30000 asks the dock for mode 20 from inside this window's own handling.
  LRESULT OnZylProcessor(UINT code, LPARAM) override {
    // The mode change destroys this very window while its handler is still running. The object has
    // to outlive the window until the handler returns, because the next line still reads its
    // handle.
    if (code == 30000 && GetMiniDock()) GetMiniDock()->SetZylWndDockMode(20);
    g_heard.push_back("main " + std::to_string(code) + (IsWindow(GetSafeHwnd()) ? "" : " (gone)"));
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CMainProbe, CZylWnd)

class CListProbe : public CMainProbe {
  // Adds nothing but its class name, which shows which template a window was made from. What it
  // hears is noted as "main", by the inherited handler.
  DECLARE_DYNCREATE(CListProbe)
};
IMPLEMENT_DYNCREATE(CListProbe, CMainProbe)

// The status strip: 26 pixels high wherever it is docked.
class CStripProbe : public CZylWnd {
  DECLARE_DYNCREATE(CStripProbe)
 public:
  // Docked at the top or bottom, the strip gets these 26 pixels instead of its placement's
  // proportion: 0.1 of a height of 300 would have been about 30.
  CStripProbe() { SetDockSize(-1, 26); }
  LRESULT OnZylProcessor(UINT code, LPARAM) override {
    g_heard.push_back("strip " + std::to_string(code));
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CStripProbe, CZylWnd)

class CNotAZylWnd : public CWnd {
  // Can be created dynamically but does not derive from CZylWnd, which is the reason
  // AddZylWndTemplate has to refuse it.
  DECLARE_DYNCREATE(CNotAZylWnd)
};
IMPLEMENT_DYNCREATE(CNotAZylWnd, CWnd)

constexpr int kStripType = 101;

// A view that notes every set-up with the windows it walked, and answers processor code 20995 by showing the
// mode it was told.
class CModeView : public CZylView {
 public:
  // One inner list for every call of the set-up, so its size also counts how often the windows
  // were made.
  std::vector<std::vector<std::string>> setUps;
  int nextMode = 0;

  void OnDynZylWndCreateAfter() override {
    std::vector<std::string> walked;
    POSITION pos = GetFirstZylMiniDockPosition();
    while (pos) {
      // GetNextZylMiniDock returns the entry at pos and moves pos on; pos becomes null after the
      // last entry and ends the loop. An entry without a template has neither class nor window and
      // is noted as "77 - none". The null checks come first because both pointers are followed.
      const ZylMINIDOCK_WND* entry = GetNextZylMiniDock(pos);
      walked.push_back(std::to_string(entry->nWndType) + " " +
                       (entry->pRuntimeClass ? entry->pRuntimeClass->m_lpszClassName : "-") +
                       (entry->pWnd && entry->pWnd->IsKindOf(entry->pRuntimeClass) ? " made" : " none"));
    }
    setUps.push_back(walked);
  }
  LRESULT OnZylProcessor(UINT code, LPARAM param) override {
    g_heard.push_back("view " + std::to_string(code));
    // Runs before the docked windows are handed the code, so a mode changed here decides which
    // windows hear it.
    if (code == 20995) SetZylWndDockMode(static_cast<int>(param));
    // Code 20993 answers 1 while the probes answer 0, so the sender can tell that the result is
    // the view's.
    return code == 20993 ? 1 : 0;
  }
};

// A mode record with one group of placements, as a view keeps them.
struct ModeRecord {
  ZylVIEW_MODEDEFINE mode{};
  ZylVIEW_GROUPDEFINE groups[2]{};
  ZylVIEW_WNDDEFINE windows[4]{};

  ModeRecord(const ModeRecord&) = delete;  // the record points into itself
  ModeRecord& operator=(const ModeRecord&) = delete;
  // Takes at most four placements, the length of the windows array. Without placements the group
  // count stays 0 and the group pointer null, which makes a mode that shows its main window alone.
  ModeRecord(int number, std::vector<ZylVIEW_WNDDEFINE> placements) {
    mode.nMode = mode.nMode2 = number;
    std::strcpy(mode.szName, "模式");
    if (placements.empty()) return;
    std::copy(placements.begin(), placements.end(), windows);
    groups[0] = {static_cast<int>(placements.size()), 0, 1, 73, 4, "信息列表", windows};
    mode.nGroupCount = 1;
    mode.pGroups = groups;
  }
};

// Nothing is checked here, so that the tests can also build placements with a side or proportion
// that the view must refuse.
ZylVIEW_WNDDEFINE Placement(int wndType, int side, float proportion) {
  ZylVIEW_WNDDEFINE placement{};
  placement.nWndType = wndType;
  placement.nLink = -1;
  placement.nFlags = 1;
  placement.bySide = static_cast<BYTE>(side);
  placement.byShow = 1;
  placement.fProportion = placement.fProportion2 = proportion;
  placement.nMargin[0] = placement.nMargin[1] = 8;
  placement.nSize[0] = 200;
  placement.nSize[1] = 300;
  return placement;
}

using dock_test::RectIn;

// A 400 x 300 view with main windows of types 3 and 20 (a list), the status strip, modes 3 and 20 with the
// strip at the bottom, and mode 1 without groups.
class DockModesTest : public testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(view_.AddZylWndTemplate(1, "MainFunction", RUNTIME_CLASS(CMainProbe), 3, 0, "", nullptr, nullptr));
    ASSERT_TRUE(view_.AddZylWndTemplate(2, "List_Order", RUNTIME_CLASS(CListProbe), 20, 0, "", nullptr, nullptr));
    // Repeats window type 20 with another class. The earlier template has to win, so mode 20 must
    // show a CListProbe.
    ASSERT_TRUE(view_.AddZylWndTemplate(2, "List_Order", RUNTIME_CLASS(CMainProbe), 20, 0, "", nullptr, nullptr))
        << "names and numbers may repeat";
    ASSERT_TRUE(
        view_.AddZylWndTemplate(-1, "交易信息", RUNTIME_CLASS(CStripProbe), kStripType, 0, "", nullptr, nullptr));
    // The record dies at the end of each pass, so the view must have copied it, groups and windows
    // included, by the time the call returns.
    for (int mode : {3, 20}) {
      ModeRecord record(mode, {Placement(kStripType, kZylSideBottom, 0.1f)});
      ASSERT_TRUE(view_.AddZylWndDockMode(&record.mode, nullptr));
    }
    ModeRecord start(1, {});
    ASSERT_TRUE(view_.AddZylWndDockMode(&start.mode, nullptr));
  }

  // The window of the mode shown at index in the walk.
  CZylWnd* ShownWnd(int index) {
    POSITION pos = view_.GetFirstZylMiniDockPosition();
    const ZylMINIDOCK_WND* entry = nullptr;
    // Takes index + 1 steps: index 0 is the mode's main window, index 1 its first placement. If
    // the walk ends sooner, the last entry reached is the one returned, so an index too high does
    // not give null.
    for (int i = 0; i <= index && pos; ++i) entry = view_.GetNextZylMiniDock(pos);
    return entry ? entry->pWnd : nullptr;
  }

  CModeView view_;
};

TEST_F(DockModesTest, AModeShowsItsMainWindowWithTheStatusStripAndCallsTheSetUp) {
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  EXPECT_EQ(view_.GetZylWndDockMode(), 3);
  ASSERT_EQ(view_.setUps.size(), 1u);
  EXPECT_EQ(view_.setUps[0], (std::vector<std::string>{"3 CMainProbe made", "101 CStripProbe made"}));
  CZylWnd* main = ShownWnd(0);
  CZylWnd* strip = ShownWnd(1);
  ASSERT_TRUE(main && strip);
  EXPECT_TRUE(main->IsWindowVisible());
  EXPECT_TRUE(strip->IsWindowVisible());
  EXPECT_TRUE(main->IsDockStatusLocked()) << "no caption strip";
  // The strip begins at 300 - 26 = 274. The main window ends at 270, which leaves 4 pixels between
  // the two.
  EXPECT_EQ(RectIn(*strip, view_), CRect(0, 274, 400, 300)) << "the strip asks for 26 pixels at the bottom";
  EXPECT_EQ(RectIn(*main, view_), CRect(0, 0, 400, 270));
  EXPECT_EQ(main->GetParentView(), &view_);

  ASSERT_TRUE(view_.SetZylWndDockMode(20));
  EXPECT_EQ(view_.setUps.back(), (std::vector<std::string>{"20 CListProbe made", "101 CStripProbe made"}))
      << "the first template of a window type serves it";
  // A mode takes its main window from the template whose window type equals the mode number. Mode
  // 1 has had its record since SetUp but can be shown only with this template.
  ASSERT_TRUE(view_.AddZylWndTemplate(9, "StartTrade", RUNTIME_CLASS(CMainProbe), 1, 0, "", nullptr, nullptr));
  ASSERT_TRUE(view_.SetZylWndDockMode(1));
  EXPECT_EQ(view_.setUps.back(), std::vector<std::string>{"1 CMainProbe made"}) << "a mode without groups";
  EXPECT_EQ(RectIn(*ShownWnd(0), view_), CRect(0, 0, 400, 300));
}

TEST_F(DockModesTest, EveryShowingMakesTheWindowsAgainAndDestroysTheOldOnes) {
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  // Handles are kept rather than object pointers, because IsWindow can still be asked about a
  // handle after its window is destroyed.
  const HWND firstMain = ShownWnd(0)->GetSafeHwnd();
  const HWND firstStrip = ShownWnd(1)->GetSafeHwnd();
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  EXPECT_EQ(view_.setUps.size(), 2u) << "the same mode again is a re-creation too";
  EXPECT_FALSE(IsWindow(firstMain));
  EXPECT_FALSE(IsWindow(firstStrip));
  ASSERT_NE(ShownWnd(0), nullptr);
  EXPECT_TRUE(IsWindow(ShownWnd(0)->GetSafeHwnd()));
  EXPECT_EQ(RectIn(*ShownWnd(0), view_), CRect(0, 0, 400, 270)) << "laid out as the first time";
}

TEST_F(DockModesTest, AModeThatCannotBeShownLeavesTheWindowsAsTheyWere) {
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  const HWND main = ShownWnd(0)->GetSafeHwnd();
  ModeRecord noTemplate(42, {});
  ASSERT_TRUE(view_.AddZylWndDockMode(&noTemplate.mode, nullptr));
  // 84, 85, 0 and -1 have no mode record. 42 has a record but no template of window type 42 for
  // its main window. Both kinds must fail before the old windows are touched.
  for (int mode : {84, 85, 42, 0, -1}) EXPECT_FALSE(view_.SetZylWndDockMode(mode)) << mode;
  EXPECT_EQ(view_.GetZylWndDockMode(), 3);
  EXPECT_EQ(view_.setUps.size(), 1u) << "no set-up without a re-creation";
  EXPECT_EQ(ShownWnd(0)->GetSafeHwnd(), main);
  EXPECT_TRUE(IsWindow(main));
}

TEST_F(DockModesTest, APlacementWithoutATemplateIsWalkedWithoutAWindow) {
  // Type 77 has no template. The mode is shown all the same, and the entry stays in the walk
  // without class or window, so code that walks the dock must expect a null pWnd.
  ModeRecord record(3, {Placement(kStripType, kZylSideBottom, 0.1f), Placement(77, kZylSideRight, 0.3f)});
  ASSERT_TRUE(view_.AddZylWndDockMode(&record.mode, nullptr)) << "replaces mode 3";
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  EXPECT_EQ(view_.setUps[0], (std::vector<std::string>{"3 CMainProbe made", "101 CStripProbe made", "77 - none"}));
}

TEST_F(DockModesTest, RecordsAreCopiedAndBadOnesRefused) {
  ModeRecord record(20, {Placement(kStripType, kZylSideTop, 0.2f)});
  ASSERT_TRUE(view_.AddZylWndDockMode(&record.mode, nullptr));
  record.windows[0] = Placement(77, kZylSideLeft, 0.9f);  // the caller's array changes after the call
  // Had the view kept the caller's pointers, it would now walk four placements, the first of type
  // 77. The copy still gives two entries, the main window and the strip.
  record.groups[0].nWndCount = 4;
  ASSERT_TRUE(view_.SetZylWndDockMode(20));
  EXPECT_EQ(view_.setUps[0].size(), 2u);
  // The strip's own 26 pixels count here too; the proportion 0.2 would have made it about 60 high.
  EXPECT_EQ(RectIn(*ShownWnd(1), view_), CRect(0, 0, 400, 26)) << "the copy: the strip at the top";

  using Spoil = void (*)(ModeRecord&);
  const ZylVIEW_WNDDEFINE strip = Placement(kStripType, kZylSideBottom, 0.1f);
  const struct {
    const char* name;
    ZylVIEW_WNDDEFINE placement;
    Spoil spoil;
  } cases[] = {
      {"negative group count", strip, [](ModeRecord& r) { r.mode.nGroupCount = -1; }},
      {"groups without an array", strip, [](ModeRecord& r) { r.mode.pGroups = nullptr; }},
      {"windows without an array", strip, [](ModeRecord& r) { r.groups[0].pWnds = nullptr; }},
      {"negative window count", strip, [](ModeRecord& r) { r.groups[0].nWndCount = -2; }},
      {"side 0", Placement(kStripType, 0, 0.1f), nullptr},
      {"side 5", Placement(kStripType, 5, 0.1f), nullptr},
      {"proportion 0", Placement(kStripType, kZylSideBottom, 0.0f), nullptr},
      {"proportion 1", Placement(kStripType, kZylSideBottom, 1.0f), nullptr},
  };
  for (const auto& c : cases) {
    // The record is sound apart from the one thing under test: either the placement is bad
    // already, and spoil is null, or spoil breaks one field afterwards.
    ModeRecord bad(5, {c.placement});
    if (c.spoil) c.spoil(bad);
    EXPECT_FALSE(view_.AddZylWndDockMode(&bad.mode, nullptr)) << c.name;
  }
  EXPECT_FALSE(view_.AddZylWndDockMode(nullptr, nullptr));
  EXPECT_FALSE(view_.SetZylWndDockMode(5)) << "nothing of the refused records was kept";

  EXPECT_FALSE(view_.AddZylWndTemplate(3, "x", nullptr, 5, 0, "", nullptr, nullptr));
  EXPECT_FALSE(view_.AddZylWndTemplate(3, "x", RUNTIME_CLASS(CNotAZylWnd), 5, 0, "", nullptr, nullptr));
  EXPECT_FALSE(view_.AddZylWndTemplate(3, "x", RUNTIME_CLASS(CZylWnd), 5, 0, "", nullptr, RUNTIME_CLASS(CObject)))
      << "a view class that is not a window";
}

TEST_F(DockModesTest, ProcessorCodesPostedToTheViewReachItAndEveryDockedWindow) {
  ASSERT_TRUE(view_.SetZylWndDockMode(3));
  EXPECT_EQ(view_.SendMessage(kZylProcessorMessage, 20993, 7), 1) << "the view's answer";
  EXPECT_EQ(g_heard, (std::vector<std::string>{"view 20993", "main 20993", "strip 20993"}));

  // The view's own handling changes the mode: the new windows hear the code, the old ones never again.
  g_heard.clear();
  // A posted message waits in the queue, so nothing is heard until the loop below dispatches it.
  // The view switches to mode 20 first, and the "main" noted after it is that mode's CListProbe.
  view_.PostMessage(kZylProcessorMessage, 20995, 20);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"view 20995", "main 20995", "strip 20995"}));
  EXPECT_EQ(view_.GetZylWndDockMode(), 20);

  // A docked window's own handling changes the mode: it finishes on its (destroyed) window's object.
  g_heard.clear();
  // The view hears the code first, then the main window, which switches to mode 20 and finds its
  // own handle gone. The old strip was destroyed before its turn, and the new windows came after
  // the hand-out had begun, so neither appears in the list.
  view_.SendMessage(kZylProcessorMessage, 30000, 0);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"view 30000", "main 30000 (gone)"}))
      << "the windows destroyed meanwhile and those made meanwhile are not handed the code";
}

}  // namespace
