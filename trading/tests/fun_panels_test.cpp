// The numbered function panels: the grid's layout and font fitting, keys and the pointer, what a choice tells
// the session's tree, the main panel's items, Esc and the notice box after a login.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "session/FunctionTrees.h"
#include "support/TradeCtrlStandIn.h"
#include "win/gdi.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "windows/KestroNumberedPanel.h"

namespace {

using kestrotest::SessionTest;
using namespace kestro;

// "字" in the platform's fixed text metric: as wide as the font is high (rounded down to even), as high.
SIZE FixedGlyph(int height, bool /*fallback*/) { return SIZE{2 * std::max(1, height / 2), height}; }

// RECT is a plain platform struct without a comparison operator, so the four edges are compared
// one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PanelGridTest, FitsTheFontAndLaysTheCellsOutDownTheColumns) {
  struct Case {
    const char* name;
    int count;
    RECT client;
    int fontHeight;
    int longest;
    int fittedHeight;
    bool fallback;
    int rows;
    // The number of columns that fit the client, not the number in use: the first case has room
    // for four and fills two.
    int cols;
    // The distance between the left edges of neighbouring columns. It is the bare column width in
    // the two cases with 22 items; in the three short lists a gap of 50 is added, as in 124 + 50 =
    // 174.
    int colStep;
    RECT firstCell;
    // The frame begins 10 pixels left of and above the first cell. Its width is that of the
    // columns in use plus 12: 124 + 50 + 124 + 12 = 310 in the first case, from 121 to 431.
    RECT frame;
  };
  // The column widths here follow from half a glyph for each byte of the longest label, plus one
  // glyph and 28 pixels. Ten bytes at height 16 give 80 + 16 + 28 = 124; twelve bytes at 15, where
  // the glyph is 14 wide, give 84 + 14 + 28 = 126. In the fallback case 22 items in six rows need
  // four columns, so the frame is 4 * 98 + 12 = 404 wide and runs past the 200-pixel client.
  const Case cases[] = {
      // 580 x 380: 124-pixel columns, 13 rows of 28; five items split into two columns of three.
      {"five items, tall and wide", 5, {0, 0, 600, 400}, 16, 10, 16, false, 3, 4, 174, {131, 100, 245, 122},
       {121, 90, 431, 189}},
      // At 16 two columns of ten hold 20 of 22; at 15 three columns of ten fit.
      {"shrinks by one until it fits", 22, {0, 0, 400, 300}, 16, 12, 15, false, 10, 3, 126, {32, 19, 148, 40},
       {22, 9, 412, 294}},
      // Nothing fits down to 12: the 10-pixel font, rows counted with 10 pixels of spacing.
      {"falls back to 10 pixels", 22, {0, 0, 200, 150}, 16, 12, 10, true, 6, 1, 98, {10, 14, 98, 30},
       {0, 4, 404, 151}},
      {"a setting of 11 falls back at once", 3, {0, 0, 600, 400}, 11, 6, 10, true, 2, 8, 118, {159, 100, 217, 116},
       {149, 90, 347, 149}},
      {"the smallest label width is six bytes", 1, {0, 0, 300, 200}, 16, 2, 16, false, 1, 3, 142, {47, 100, 129, 122},
       {37, 90, 141, 133}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The glyph measure is passed in as a function, so the layout is worked out without a window
    // or a real font, and the expected pixels don't depend on the machine.
    const PanelGrid grid = LayOutPanelGrid(c.client, c.count, c.longest, c.fontHeight, FixedGlyph);
    EXPECT_EQ(grid.fontHeight, c.fittedHeight);
    EXPECT_EQ(grid.fallback, c.fallback);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(grid.cols, c.cols);
    EXPECT_EQ(grid.colStep, c.colStep);
    // The checks below read the first cell, so a wrong number of cells must end the test here.
    ASSERT_EQ(static_cast<int>(grid.cells.size()), c.count);
    EXPECT_TRUE(SameRect(grid.cells[0], c.firstCell))
        << grid.cells[0].left << "," << grid.cells[0].top << "," << grid.cells[0].right << "," << grid.cells[0].bottom;
    EXPECT_TRUE(SameRect(grid.frame, c.frame))
        << grid.frame.left << "," << grid.frame.top << "," << grid.frame.right << "," << grid.frame.bottom;
  }
}

// Cells are filled down a column before the next one starts. With three rows, index 3 is row 0 of
// the second column and index 4 is row 1.
TEST(PanelGridTest, SecondColumnOfFiveHoldsTheFourthAndFifthItems) {
  const PanelGrid grid = LayOutPanelGrid(RECT{0, 0, 600, 400}, 5, 10, 16, FixedGlyph);
  ASSERT_EQ(grid.cells.size(), 5u);
  EXPECT_EQ(grid.cells[3].left, grid.cells[0].left + grid.cellWidth + 50);
  EXPECT_EQ(grid.cells[3].top, grid.cells[0].top);
  EXPECT_EQ(grid.cells[4].top, grid.cells[1].top);
}

// With no cells to enclose, the frame is the client less 10 pixels on each side: 300 x 200 gives
// 10, 10, 290, 190.
TEST(PanelGridTest, APanelWithoutItemsHasOnlyItsFrame) {
  const PanelGrid grid = LayOutPanelGrid(RECT{0, 0, 300, 200}, 0, 0, 16, FixedGlyph);
  EXPECT_TRUE(grid.cells.empty());
  EXPECT_TRUE(SameRect(grid.frame, RECT{10, 10, 290, 190}));
}

// ---- Panels in the function view -----------------------------------------------------------------------------

constexpr int kEveryFunction[] = {1050, 1012, 1040, 1003, 1005, 1010, 1080, 1081};

class FunPanelTest : public SessionTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up returns only from that function; the macro makes this one
    // stop too, before it uses a session that isn't there.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    // The driver is shared by the whole process, so boxes and prepared answers of an earlier test
    // are dropped before this one starts.
    win::UiDriver::Instance().Reset();
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    g_pKestroResource = &resource_;
    // The login's functions are in place before a panel is shown. A test that wants fewer replaces
    // the list before it calls Show.
    control_.SetFunctions(kConnectId, {std::begin(kEveryFunction), std::end(kEveryFunction)});
  }
  void TearDown() override {
    // Only the tests that call CreateEx on the frame give it a window; for the others there is
    // nothing to destroy.
    if (frame_->GetSafeHwnd()) frame_->DestroyWindow();
    frame_.reset();
    // The global points at a member of this object, so it must be cleared before the object goes.
    g_pKestroResource = nullptr;
    win::UiDriver::Instance().Reset();
    SessionTest::TearDown();
  }

  // The panel of a window type, shown as the session's next window.
  CKestro_NumberedPanel* Show(int wndType) {
    session_->m_nNextWndType = wndType;
    EXPECT_TRUE(view_->SetZylWndDockMode(wndType));
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    // A missing dock, or a window that isn't a numbered panel, gives null. The failure is recorded
    // here, and the callers stop on the null themselves.
    auto* panel = pos ? dynamic_cast<CKestro_NumberedPanel*>(view_->GetNextZylMiniDock(pos)->pWnd) : nullptr;
    EXPECT_NE(panel, nullptr);
    // The panel is painted once before a test reads its grid or moves the pointer over it.
    if (panel) win::RenderWindow(panel->GetSafeHwnd());
    return panel;
  }
  void Hover(CKestro_NumberedPanel& panel, int cell) {
    // The pointer goes to the middle of the cell; an index past the grid throws from at() instead
    // of reading outside it.
    const RECT& r = panel.GetGrid().cells.at(static_cast<std::size_t>(cell));
    panel.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // The function code the frame was last asked to select (0: none since the last call).
  int TakeChosen() { return std::exchange(session_->m_nFunctionCode, 0); }

  CKestro_Resource resource_;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
};

// The processor codes of neighbouring keys are 4 apart: '3' is the digit base plus 12, 'C' the
// letter base plus 8.
constexpr UINT Digit(int d) { return kProcessorDigit0 + 4 * d; }
constexpr UINT Letter(char c) { return kProcessorLetterA + 4 * (c - 'A'); }

TEST_F(FunPanelTest, DigitAndLetterKeysPickTheirItems) {
  struct Case {
    const char* name;
    int wndType;
    UINT code;
    // A return of 1 means the key was consumed, not that a function opened: '7' in a panel of five
    // items returns 1 and selects nothing.
    LRESULT handled;
    int chosen;      // the function code selected, 0 none
    int remembered;  // the view's index afterwards
  };
  // Key '1' is index 0. In the sub-panels that take letters, 'A' follows '9' directly as index 9,
  // and '0' picks nothing. The function code is the panel's first code plus the index: margin 'C'
  // is 1800 + 11, appointment '3' is 171100 + 2. An index past the list selects nothing; whether
  // it is remembered differs, since the five-item panel keeps 6 and the assist panel leaves -1.
  const Case cases[] = {
      {"margin 'A'", 63, Letter('A'), 1, 1809, 9},
      {"margin 'C'", 63, Letter('C'), 1, 1811, 11},
      {"margin 'D' is past the list", 63, Letter('D'), 0, 0, -1},
      {"margin '0'", 63, Digit(0), 0, 0, -1},
      {"margin '7'", 63, Digit(7), 1, 1806, 6},
      {"'7' in five items keeps the index", 54, Digit(7), 1, 0, 6},
      {"strategy '7'", 55, Digit(7), 1, 1606, 6},
      {"multi-account 'B'", 56, Letter('B'), 1, 2210, 10},
      {"system combinations '4'", 57, Digit(4), 1, 2303, 3},
      {"open-end funds 'A' from index 9", 61, Letter('A'), 1, 1709, 9},
      {"open-end funds 'D'", 61, Letter('D'), 1, 1712, 12},
      {"history 'A' from index 10", 52, Letter('A'), 0, 0, -1},
      {"bank '0'", 51, Digit(0), 0, 0, -1},
      {"bank '6'", 51, Digit(6), 1, 1305, 5},
      {"ETF '8'", 59, Digit(8), 1, 2507, 7},
      {"appointment '3'", 62, Digit(3), 1, 171102, 2},
      {"assist '2'", 50, Digit(2), 1, 1901, 1},
      {"assist '5' past the list", 50, Digit(5), 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Show lets a panel start from the view's index, so the index left by the previous case has to
    // go first.
    view_->m_nPanelItem = -1;
    CKestro_NumberedPanel* panel = Show(c.wndType);
    ASSERT_NE(panel, nullptr);
    // Discards a function code left from before the key, so that the next call reports this key's
    // choice alone.
    TakeChosen();
    EXPECT_EQ(panel->OnZylProcessor(c.code, 0), c.handled);
    EXPECT_EQ(TakeChosen(), c.chosen);
    EXPECT_EQ(view_->m_nPanelItem, c.remembered);
  }
}

TEST_F(FunPanelTest, ArrowsMoveAndWrapLeftAndRightStayInTheRow) {
  CKestro_NumberedPanel* panel = Show(54);  // five items
  ASSERT_NE(panel, nullptr);
  // The table below holds only for three rows: cells 0 to 2 in the first column, 3 and 4 in the
  // second.
  ASSERT_EQ(panel->GetGrid().rows, 3);
  struct Case {
    int from;  // -1: no current cell
    UINT code;
    int to;
  };
  // Up and down run through the items as one ring, so 2 goes down to 3 in the next column and 0
  // goes up to 4. Left and right change the column within a row and stop at its ends: 1 goes right
  // to 4, while 3 has nothing to its right and stays.
  const Case cases[] = {
      {-1, kProcessorDown, 0}, {0, kProcessorUp, 4},   {4, kProcessorDown, 0}, {1, kProcessorLeft, 1},
      {1, kProcessorRight, 4}, {3, kProcessorRight, 3}, {4, kProcessorLeft, 1}, {2, kProcessorDown, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " code " << c.code);
    // The point (1, 1) lies outside the cells, and moving there is how a panel is brought to
    // having no current cell.
    if (c.from < 0) panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    else Hover(*panel, c.from);
    ASSERT_EQ(panel->GetSel(), c.from);
    EXPECT_EQ(panel->OnZylProcessor(c.code, 0), 1);
    EXPECT_EQ(panel->GetSel(), c.to);
  }
  EXPECT_EQ(TakeChosen(), 0) << "moving opens nothing";
  // The last case left cell 3 current, and 1500 + 3 is the code expected.
  panel->OnZylProcessor(kProcessorEnter, 0);
  EXPECT_EQ(TakeChosen(), 1503) << "Enter opens the current cell";
}

TEST_F(FunPanelTest, AssistPanelMovesUpAndDownOnly) {
  CKestro_NumberedPanel* panel = Show(50);
  ASSERT_NE(panel, nullptr);
  Hover(*panel, 0);
  panel->OnZylProcessor(kProcessorRight, 0);
  EXPECT_EQ(panel->GetSel(), 0);
  // Going up from the first item wraps to index 2, the last of the panel's three.
  panel->OnZylProcessor(kProcessorUp, 0);
  EXPECT_EQ(panel->GetSel(), 2);
}

TEST_F(FunPanelTest, PointerOffTheItemsClearsTheCurrentCellAndAClickThenOpensNothing) {
  CKestro_NumberedPanel* panel = Show(54);
  ASSERT_NE(panel, nullptr);
  Hover(*panel, 2);
  EXPECT_EQ(panel->GetSel(), 2);
  panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(panel->GetSel(), -1);
  // A value other than -1 is planted so that the check below can tell that the click cleared it.
  view_->m_nPanelItem = 4;
  panel->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(TakeChosen(), 0);
  EXPECT_EQ(view_->m_nPanelItem, -1);
  Hover(*panel, 1);
  // The click's own coordinates are (0, 0), outside the cells. Cell 1 still opens, because a click
  // acts on the cell made current by the last pointer move.
  panel->SendMessage(WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(TakeChosen(), 1501) << "a click opens the cell under the pointer";
}

TEST_F(FunPanelTest, TheNextPanelStartsWithTheIndexChosenLast) {
  CKestro_NumberedPanel* batch = Show(54);
  ASSERT_NE(batch, nullptr);
  // Key '3' stores index 2 in the view. The index outlives the panel, and the margin panel,
  // although of another type, begins on its own third item.
  batch->OnZylProcessor(Digit(3), 0);
  CKestro_NumberedPanel* margin = Show(63);
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(margin->GetSel(), 2);
}

TEST_F(FunPanelTest, WithoutASessionKeysAndThePointerDoNothing) {
  CKestro_NumberedPanel* panel = Show(63);
  ASSERT_NE(panel, nullptr);
  // The session is taken away only after the panel is up, because Show itself goes through the
  // session. The same 'A' that returns 1 in the key table must now return 0.
  view_->m_pCurSession = nullptr;
  view_->m_nPanelItem = -1;
  // Empties the record of posted processor calls, so that the check at the end sees only what the
  // keys and the pointer caused.
  TakeProcessors();
  EXPECT_EQ(panel->OnZylProcessor(Letter('A'), 0), 0);
  panel->OnZylProcessor(Digit(1), 0);
  panel->OnZylProcessor(kProcessorEsc, 0);
  panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
  panel->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(40, 40));
  EXPECT_EQ(TakeChosen(), 0);
  EXPECT_EQ(view_->m_nPanelItem, -1);
  EXPECT_TRUE(TakeProcessors().empty());
}

TEST_F(FunPanelTest, EscGoesBackToTheMainPanelOrTheFundPanel) {
  // Three of the panels return to window type 3, the main panel. Type 62 is one level deeper and
  // returns to the fund panel, 61.
  for (const auto& [type, back] : {std::pair{63, 3}, {51, 3}, {61, 3}, {62, 61}}) {
    SCOPED_TRACE(type);
    CKestro_NumberedPanel* panel = Show(type);
    ASSERT_NE(panel, nullptr);
    TakeProcessors();
    EXPECT_EQ(panel->OnZylProcessor(kProcessorEsc, 0), 1);
    // Esc doesn't swap the windows itself: it stores the type to show next in the session and then
    // posts a request to show that session.
    EXPECT_EQ(session_->m_nNextWndType, back);
    const auto posted = TakeProcessors();
    // back() on an empty vector is undefined, so the test must stop here if nothing was posted.
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), std::make_pair(kProcessorShowSession, reinterpret_cast<LPARAM>(session_.get())));
  }
}

TEST_F(FunPanelTest, BankPanelWithoutItsBackEndFunctionGreysEveryLabel) {
  // Replaces the full list from SetUp before the panel is shown, leaving a login that lacks what
  // the bank panel needs.
  control_.SetFunctions(kConnectId, {1003});
  CKestro_NumberedPanel* panel = Show(51);
  ASSERT_NE(panel, nullptr);
  const std::optional<win::Picture> picture = win::RenderWindow(panel->GetSafeHwnd());
  ASSERT_TRUE(picture);
  int grey = 0;
  int black = 0;
  // Colours are compared exactly and only inside the cells. One fully black pixel would mean that
  // a label was drawn in the normal colour; the grey count proves that the labels were drawn at
  // all.
  for (const RECT& cell : panel->GetGrid().cells)
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        grey += picture->Pixel(x, y) == 0x7F7F7F;
        black += picture->Pixel(x, y) == 0;
      }
  EXPECT_GT(grey, 0);
  EXPECT_EQ(black, 0);
  for (int cell = 0; cell < 6; ++cell) {
    Hover(*panel, cell);
    EXPECT_EQ(panel->GetSel(), -1) << "never highlighted";
  }
  // Greying affects the drawing and the highlight but not the keys: '1' still selects the panel's
  // first function, 1300.
  EXPECT_EQ(panel->OnZylProcessor(Digit(1), 0), 1) << "a key still asks the tree";
  EXPECT_EQ(TakeChosen(), 1300);
}

TEST_F(FunPanelTest, MarginPanelLeavesTheTreeSelectionOthersClearItFirst) {
  ASSERT_TRUE(session_->CreateEx(0, nullptr, "session", WS_POPUP, RECT{0, 0, 200, 400}, nullptr, 0));
  // The view's window is registered as the listener for the trees' selection notices, so they can
  // be read from its message queue.
  const HWND views[] = {view_->GetSafeHwnd()};
  session_->SetNotifyWnds(views, kMsgFunTreeNotify, 1);
  session_->RebuildFunctionTrees(true);
  // Takes the waiting notices off the queue and returns them in order. Calling it without using
  // the result discards what came earlier.
  const auto notices = [&] {
    std::vector<LPARAM> data;
    MSG msg{};
    // The window and the single message number limit what is removed; other messages stay queued.
    while (PeekMessage(&msg, view_->GetSafeHwnd(), kMsgFunTreeNotify, kMsgFunTreeNotify, PM_REMOVE))
      data.push_back(msg.lParam);
    return data;
  };
  struct Case {
    int wndType;
    UINT code;
    int function;
    std::vector<LPARAM> heard;
  };
  // The function is already selected when its key is pressed. The margin panel leaves that
  // selection alone, so nothing changes and nothing is heard. The batch panel clears it first, so
  // the view hears -1 and then 1500 again.
  const Case cases[] = {{63, Letter('A'), 1809, {}}, {54, Digit(1), 1500, {-1, 1500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wndType);
    CKestro_NumberedPanel* panel = Show(c.wndType);
    ASSERT_NE(panel, nullptr);
    session_->SelectFunction(nullptr, c.function);
    // Drops the notices raised by the preselection just above; otherwise they would be counted as
    // the key's.
    notices();
    panel->OnZylProcessor(c.code, 0);
    EXPECT_EQ(notices(), c.heard);
  }
}

// ---- The main panel ------------------------------------------------------------------------------------------

constexpr int kNewsTemplateId = 48000;

class MainPanelTest : public FunPanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FunPanelTest::SetUp());
    // The template has to be registered before the new view is created. The base class made its
    // view without it, which is why that view is destroyed and replaced.
    ASSERT_TRUE(host_.RegistZylWndTemplate(kNewsTemplateId, 0, "TyrnWnd", "窗口", "", RUNTIME_CLASS(CWnd), 0));
    view_->DestroyWindow();
    view_ = std::make_unique<CKestro_FunView>();
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "view", WS_POPUP, RECT{0, 0, 600, 400}, nullptr, 0));
    session_->SetFunView(view_.get());
    // The current session is a member of the view, so the replacement needs it set again before a
    // panel can act on keys.
    view_->m_pCurSession = session_.get();
  }
  // The host forgets the template (and every other registration) once the view is gone.
  void TearDown() override {
    FunPanelTest::TearDown();
    zylfc::ReleaseHostRegistrations();
  }
  // A null from Show passes through the cast unchanged, so callers need only one check.
  CZylWnd_MainFun* ShowMain() { return dynamic_cast<CZylWnd_MainFun*>(Show(3)); }

  CZylResource host_;
};

TEST_F(MainPanelTest, EverySettingOnShowsTwentyTwoCellsOneToL) {
  CZylWnd_MainFun* panel = ShowMain();
  ASSERT_NE(panel, nullptr);
  // The numbers are item codes in display order, not positions. Keys go by position: '1' to '9'
  // are cells 0 to 8, '0' is cell 9, and 'A' to 'L' are cells 10 to 21. So 'K' is cell 20 and
  // selects code 25.
  const std::vector<int> codes = {4, 5, 6, 26, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 20};
  EXPECT_EQ(panel->VisibleCodes(), codes);
  EXPECT_EQ(panel->ItemLabel(0), "1.买入(F1)");
  EXPECT_EQ(panel->ItemLabel(9), "0.历史查询");
  EXPECT_EQ(panel->ItemLabel(10), "A.银证转账");
  EXPECT_EQ(panel->ItemLabel(21), "L.Tyrn");
  EXPECT_EQ(panel->GetGrid().cells.size(), 22u);
  EXPECT_EQ(panel->OnZylProcessor(Digit(0), 0), 1);
  EXPECT_EQ(TakeChosen(), 12);
  EXPECT_EQ(view_->m_nMainPanelItem, 9);
  EXPECT_EQ(view_->m_nPanelItem, -1) << "the sub-panels' index is another";
  EXPECT_EQ(panel->OnZylProcessor(Letter('K'), 0), 1);
  EXPECT_EQ(TakeChosen(), 25);
}

TEST_F(MainPanelTest, SettingsAndTheLoginFilterTheItemsAndLaterCellsMoveUp) {
  resource_.m_Support[kSupportETF] = 0;
  // The list replaces the one from SetUp before the panel is shown, since the visible items depend
  // on it.
  control_.SetFunctions(kConnectId, {1040});  // neither margin (1050) nor market orders (1012)
  CZylWnd_MainFun* panel = ShowMain();
  ASSERT_NE(panel, nullptr);
  // Codes 7, 8, 18 and 25 are missing against the full list, which leaves 18 cells. Keys follow
  // the new positions: code 20 moves from cell 21, 'L', to cell 17, 'H', and 'I' has no cell.
  const std::vector<int> codes = {4, 5, 6, 26, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 22, 23, 24, 20};
  EXPECT_EQ(panel->VisibleCodes(), codes);
  EXPECT_EQ(panel->ItemLabel(17), "H.Tyrn");
  EXPECT_EQ(panel->OnZylProcessor(Letter('H'), 0), 1);
  EXPECT_EQ(TakeChosen(), 20);
  EXPECT_EQ(panel->OnZylProcessor(Letter('I'), 0), 0) << "no cell with that key";
  EXPECT_EQ(TakeChosen(), 0);
}

// Without a user document folder the orders can't be written: the user is asked whether to exit without them.
TEST_F(MainPanelTest, EscWritesThePreOrdersKeepsThemAndAsksTheFrameToExit) {
  // The frame needs a real window here, because the request to exit is a message posted to it and
  // read back from its queue.
  ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
  CZylWnd_MainFun* panel = ShowMain();
  ASSERT_NE(panel, nullptr);
  session_->m_strPreOrderKey = "ACC1";
  session_->m_nPreOrderMax = 4;
  // The array has as many entries as m_nPreOrderMax says. The session holds the pointer from here
  // on, and the test doesn't free it.
  session_->m_pPreOrders = new tagPreShotOrder[4]();
  session_->m_nPreOrderCount = 2;
  // The refusal comes first: the orders and their key must survive it for the second Esc to ask
  // about them again.
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "the user goes on" : "the user stays");
    MSG msg{};
    // Empties the frame's queue of processor messages, so that one found after Esc was posted by
    // this Esc.
    while (PeekMessage(&msg, frame_->GetSafeHwnd(), kMsgZylProcessor, kMsgZylProcessor, PM_REMOVE)) {
    }
    // The answer has to be prepared before the key is sent, because the box is opened and answered
    // inside that call.
    win::UiDriver::Instance().ExpectMessageBox(answer);
    EXPECT_EQ(panel->OnZylProcessor(kProcessorEsc, 0), 1);
    EXPECT_EQ(session_->m_nPreOrderCount, 2) << "kept for a refused exit";
    EXPECT_EQ(session_->m_strPreOrderKey, "ACC1");
    const bool posted = PeekMessage(&msg, frame_->GetSafeHwnd(), kMsgZylProcessor, kMsgZylProcessor, PM_REMOVE);
    // Only a yes may reach the frame; after a no, a close message would end the program against
    // the user's choice.
    EXPECT_EQ(posted, answer == IDYES);
    if (posted) {
      EXPECT_EQ(msg.wParam, kProcessorClose);
    }
  }
  win::UiDriver::Instance().Reset();
}

// A notice answer of records with the given texts; a text of 32772 bytes fills its field without a NUL.
zyltest::ScriptedAnswerSet Notices(const std::vector<std::string>& texts, const char* code = "000") {
  zyltest::ScriptedAnswerSet set;
  set.code = code;
  // A record is 8 bytes followed by the text field: 8 + 32772 = 32780.
  set.recordSize = 32780;
  for (const std::string& text : texts) {
    // The record starts out all zero, so a text shorter than the field is followed by a NUL
    // without one being written.
    std::string record(32780, '\0');
    std::memcpy(record.data() + 8, text.data(), std::min<std::size_t>(text.size(), 32772));
    set.records += record;
  }
  return set;
}

TEST_F(MainPanelTest, ANoticeAfterTheLoginShowsItsRecordsInOneBox) {
  CZylWnd_MainFun* panel = ShowMain();
  ASSERT_NE(panel, nullptr);
  // The high word is the function whose answer has come, 1004 for the notice; the low word is 0.
  // SetAnswer below files the answer under the same two numbers.
  const LPARAM noticeAnswer = MAKELPARAM(0, 1004);
  control_.SetAnswer(0, 1004, 0, Notices({"今日", "新股", "申购"}));
  EXPECT_EQ(panel->OnZylProcessor(kProcessorAnswer, noticeAnswer), 1);
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "提示信息");
  // The texts are joined in record order with nothing between them.
  EXPECT_EQ(boxes[0].text, "今日新股申购");
  EXPECT_EQ(panel->OnZylProcessor(kProcessorAnswer, MAKELPARAM(0, 1020)), 0) << "other answers are not its";

  struct Bad {
    const char* name;
    zyltest::ScriptedAnswerSet answer;
  };
  // One bad record spoils the whole notice: in the last case the first text, "a", is well formed,
  // yet no box may appear.
  Bad bad[] = {{"no records", Notices({})},
               {"a failure code", Notices({"x"}, "001")},
               {"a text without its NUL", Notices({"a", std::string(32772, 'x')})}};
  bad[0].answer.countAnswered = 0;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Removes the boxes recorded so far; otherwise the one from the good notice would still be
    // found.
    win::UiDriver::Instance().Reset();
    control_.SetAnswer(0, 1004, 0, b.answer);
    panel->OnZylProcessor(kProcessorAnswer, noticeAnswer);
    EXPECT_TRUE(win::UiDriver::Instance().Records(win::UiKind::MessageBox).empty());
  }
  win::UiDriver::Instance().Reset();
  zyltest::ScriptedAnswerSet huge = Notices({"一条"});
  // The answer claims a million records but holds one. The box must show only the text that was
  // delivered, so the claimed count can't be what decides how much is read.
  huge.countAnswered = 1000000;
  control_.SetAnswer(0, 1004, 0, huge);
  panel->OnZylProcessor(kProcessorAnswer, noticeAnswer);
  ASSERT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 1u);
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox)[0].text, "一条") << "a count far too high";
  // The read has to ask for the full record size, or the end of a long text would be cut off.
  EXPECT_EQ(control_.reads.back().nRecordSize, 32780);
}

}  // namespace
