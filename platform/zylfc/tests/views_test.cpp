// The host's views: the tab host, tool bars, the mini dock's splits, drag and drop, and a picture of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/clock.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylArchivesView.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylListView.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylTreeView.h"
#include "zylfc/ZylWnd.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr UINT kViewsStripBitmap = 3161;
// The key under which bitmaps and tool bar resources are registered; LoadToolBar finds them while
// it is the current resource handle.
const HINSTANCE kViewsModule = reinterpret_cast<HINSTANCE>(0x7E10);
// The tree starts its drags with this kind and the list accepts no other.
constexpr int kDragKind = 3520;
constexpr UINT kAnimationBitmap = 3089;
constexpr int kAnimationFrames = 7;
constexpr int kAnimationPeriodMs = 300;

// Divides with integers, so an odd size rounds to a pixel inside. The point is in the coordinates
// of the rectangle, which for a click must be the clicked window's client area.
CPoint CentreOf(const RECT& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

}  // namespace

// An archives view that notes its tab events.
class CTestArchivesHost : public CZylArchivesView {
  DECLARE_DYNCREATE(CTestArchivesHost)

 public:
  // One entry for each time an archive becomes active, so the list also shows activations that
  // shouldn't have happened.
  std::vector<CWnd*> activated;
  std::vector<std::string> rightClicks;  // "code title index"

 protected:
  void OnActiveArchivesWnd(CWnd* wnd) override { activated.push_back(wnd); }
  void OnArchivesFrameRButtonUp(int code, CPoint, LPCSTR title, int index) override {
    rightClicks.push_back(std::to_string(code) + " " + title + " " + std::to_string(index));
  }
};
IMPLEMENT_DYNCREATE(CTestArchivesHost, CZylArchivesView)

class CTestArchivePage : public CZylView {
  DECLARE_DYNCREATE(CTestArchivePage)
};
IMPLEMENT_DYNCREATE(CTestArchivePage, CZylView)

// The command target of a tool bar: notes commands; button 3539 is disabled by its update handler.
class CTestCommandTarget : public CWnd {
 public:
  std::vector<UINT> commands;

 protected:
  // The range in the map covers 1 to 0xFFFF, so every command a test bar sends ends up in the
  // list, expected or not.
  void OnCommandRange(UINT id) { commands.push_back(id); }
  // Reached for 3539 alone; other buttons have no update handler here and stay enabled.
  void OnUpdateSend(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestCommandTarget, CWnd)
  ON_COMMAND_RANGE(1, 0xFFFF, &CTestCommandTarget::OnCommandRange)
  ON_UPDATE_COMMAND_UI(3539, &CTestCommandTarget::OnUpdateSend)
END_MESSAGE_MAP()

// A document's view that notes the window icons it is given.
class CTestIconView : public CWnd {
  DECLARE_DYNCREATE(CTestIconView)

 public:
  std::vector<HICON> icons;

 protected:
  // The icon travels in lParam. Returning without the default handling is enough, as the test
  // reads the list and not the window.
  LRESULT OnSetIcon(WPARAM, LPARAM lParam) {
    icons.push_back(reinterpret_cast<HICON>(lParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestIconView, CWnd)
BEGIN_MESSAGE_MAP(CTestIconView, CWnd)
  ON_MESSAGE(WM_SETICON, &CTestIconView::OnSetIcon)
END_MESSAGE_MAP()

class CTestIconDocument : public CZylDocument {
  DECLARE_DYNCREATE(CTestIconDocument)
};
IMPLEMENT_DYNCREATE(CTestIconDocument, CZylDocument)

// A contact tree that starts drags of its items, and a list that takes them from other windows.
class CTestDragTree : public CZylTreeView {
  DECLARE_DYNCREATE(CTestDragTree)

 public:
  // Starts a drag when the point hits an item. HitTest gives null beside the items, and then 0 is
  // returned and no drag begins. The payload is the item's data, which the drop target receives
  // unchanged.
  int OnDrag(CPoint point) override {
    HTREEITEM item = HitTest(point);
    RECT rect{};
    // The condition covers both parts: the item must exist and have a rectangle. TRUE asks for the
    // text's rectangle, not the whole row.
    return item && GetItemRect(item, &rect, TRUE) ? BeginZylDrag(kDragKind, static_cast<LPARAM>(GetItemData(item)), rect, "")
                                                  : 0;
  }
};
IMPLEMENT_DYNCREATE(CTestDragTree, CZylTreeView)

class CTestDropList : public CZylListView {
  DECLARE_DYNCREATE(CTestDropList)

 public:
  std::vector<LPARAM> dropped;
  // A value other than 0 accepts the drop. The source is compared with this list, so it refuses
  // items dragged out of itself.
  int OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM, CPoint) override {
    return kind == kDragKind && source != this ? 5 : 0;
  }
  // Keeps the payload the tree passed to BeginZylDrag.
  int OnDragDrop(int, CZylDataChannelCtrl*, LPARAM data, CPoint) override {
    dropped.push_back(data);
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CTestDropList, CZylListView)

class ZylViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    // Six images of 24 pixels side by side, enough for the longest list of buttons in these tests.
    win::RegisterBitmapResource(kViewsModule, kViewsStripBitmap,
                                win::PlaceholderPicture(kViewsStripBitmap, 6 * 24, 24));
    AfxSetResourceHandle(kViewsModule);
  }
  void TearDown() override {
    // The handle is reset before the resources registered under it are removed.
    AfxSetResourceHandle(nullptr);
    win::UnregisterResources(kViewsModule);
    // Errors still recorded at this point fail the test. A test that provokes one must therefore
    // reset the driver itself.
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
  }

  // A view of the class as a shown top-level window of 400 x 300.
  template <class View>
  static void Open(View& view) {
    // The 400 x 300 client area is the basis for the rectangles expected in the tests. A failed
    // ASSERT returns from Open but not from the calling test.
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }

  // Locks each window in its dock and then shows it. A locked window's view fills it, so the
  // rectangles in the split test need no allowance for a caption.
  static void ShowLocked(std::initializer_list<CZylWnd*> windows) {
    for (CZylWnd* wnd : windows) {
      wnd->LockDockStatus(1);
      wnd->Show(1);
    }
  }

  // The place of wnd in parent's client coordinates; parent need not be its direct parent.
  static CRect RectIn(CWnd& wnd, CWnd& parent) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
  }

  // Has no window until a test creates one, which the tests that expect commands do first.
  CTestCommandTarget target_;
};

TEST_F(ZylViewsTest, ArchivesViewSwitchesTabsAndTellsTheView) {
  CTestArchivesHost view;
  Open(view);
  // The ids 10, 4 and 5 identify the archives in later calls; two of them share a group name and
  // the number 3414.
  CWnd* users = view.AddArchivesWnd("联系人名单", "用户列表", 3412, 10, RUNTIME_CLASS(CTestArchivePage), 0);
  CWnd* receive = view.AddArchivesWnd("接收", "文件收发", 3414, 4, RUNTIME_CLASS(CZylListView), 0);
  CWnd* send = view.AddArchivesWnd("发送", "文件收发", 3414, 5, nullptr, 0);
  ASSERT_TRUE(users && receive && send);
  EXPECT_TRUE(users->IsKindOf(RUNTIME_CLASS(CTestArchivePage)));
  EXPECT_TRUE(send->IsKindOf(RUNTIME_CLASS(CZylView))) << "no class: a plain host view";
  // 10 belongs to the first archive, so the new one is refused although its title is new.
  EXPECT_EQ(view.AddArchivesWnd("again", "", 0, 10, nullptr, 0), nullptr) << "id in use";
  EXPECT_EQ(view.activated, std::vector<CWnd*>{users}) << "the first archive becomes the active one";

  // An unknown id is refused and the active archive stays.
  EXPECT_FALSE(view.ShowArchivesWnd(11, 0, 0)) << "no archive 11";
  // With 0 as the second argument the archive isn't activated; the call with 1 further down does
  // activate.
  EXPECT_TRUE(view.ShowArchivesWnd(send, 0, 0));
  EXPECT_EQ(view.GetActiveArchivesWnd(), users) << "shown without activating";

  RECT tab{};
  // Archive 4 is the second tab. The rectangle is used again for the right click.
  ASSERT_TRUE(view.GetArchivesTabRect(4, &tab));
  ASSERT_TRUE(win::ClickAt(view, CentreOf(tab)));
  EXPECT_EQ(view.GetActiveArchivesWnd(), receive);
  EXPECT_TRUE(receive->IsWindowVisible());
  EXPECT_FALSE(users->IsWindowVisible());
  EXPECT_TRUE(view.ShowArchivesWnd(5, 1, 0));
  // Three activations in all: the first archive when added, the second by the click, the third by
  // the call. Showing without activating left no entry.
  EXPECT_EQ(view.activated, (std::vector<CWnd*>{users, receive, send}));

  // The third archive is active now, yet the title and index reported are those of the tab under
  // the pointer: the second tab, index 1.
  ASSERT_TRUE(win::ClickAt(view, CentreOf(tab), win::MouseButton::Right));
  EXPECT_EQ(view.rightClicks, std::vector<std::string>{"10 接收 1"});

  EXPECT_TRUE(view.DelArchivesWnd(5));
  // Three archives less the deleted one, which had been made active above.
  EXPECT_EQ(view.GetArchivesWndsCount(), 2);
  EXPECT_NE(view.GetActiveArchivesWnd(), nullptr) << "another archive becomes the active one";
}

TEST_F(ZylViewsTest, ArchivesViewWithoutTabsGivesTheActiveArchiveTheWholeArea) {
  CTestArchivesHost view;
  Open(view);
  CWnd* first = view.AddArchivesWnd("我的委托1", "", 7009, 4601, nullptr, 0);
  CWnd* second = view.AddArchivesWnd("我的委托2", "", 7009, 4602, nullptr, 0);
  ASSERT_TRUE(first && second);
  RECT tab{};
  // Taken while the strip is still there; afterwards there is no tab to ask for.
  ASSERT_TRUE(view.GetArchivesTabRect(4602, &tab));
  const CPoint onSecondTab = CentreOf(tab);

  // The first argument removes style bits and the second adds them: nothing is removed here and
  // both bits are set.
  view.SetArchivesViewStyle(0, kZylArchivesNoTabs | kZylArchivesFlat);
  EXPECT_EQ(view.GetArchivesViewStyle(), kZylArchivesNoTabs | kZylArchivesFlat);
  CRect client;
  view.GetClientRect(&client);
  EXPECT_EQ(RectIn(*first, view), client) << "no strip above the archive";
  // The same point now lies on the archive itself, so neither button may switch or report
  // anything.
  ASSERT_TRUE(win::ClickAt(view, onSecondTab));
  ASSERT_TRUE(win::ClickAt(view, onSecondTab, win::MouseButton::Right));
  EXPECT_EQ(view.GetActiveArchivesWnd(), first) << "no tab to click";
  EXPECT_TRUE(view.rightClicks.empty());
  // Without tabs the archives can still be switched by code, and the new one gets the whole area
  // too.
  EXPECT_TRUE(view.ShowArchivesWnd(4602, 1, 0));
  EXPECT_EQ(RectIn(*second, view), client);

  // Takes away one bit: no tabs + flat becomes flat.
  view.SetArchivesViewStyle(kZylArchivesNoTabs, 0);
  EXPECT_EQ(view.GetArchivesViewStyle(), kZylArchivesFlat);
  EXPECT_EQ(RectIn(*second, view).top, kZylArchivesTabHeight) << "the strip is back";
}

// The archives in tab order with their ids and titles.
std::vector<std::string> WalkArchives(const CZylArchivesView& view) {
  std::vector<std::string> walked;
  // Null for a view without archives, so the loop is skipped and the list is empty.
  POSITION pos = view.GetFirstArchivesWndPosition();
  while (pos) {
    int id = 0;
    // Returns the archive at pos and moves pos to the next, or to null after the last, which ends
    // the loop.
    CWnd* wnd = view.GetNextArchivesWnd(pos, &id);
    walked.push_back(std::to_string(id) + " " + view.GetArchivesWndName(wnd).GetString());
  }
  return walked;
}

TEST_F(ZylViewsTest, ArchivesAreWalkedInTabOrderWithTheirNames) {
  CTestArchivesHost view;
  Open(view);
  EXPECT_EQ(view.GetFirstArchivesWndPosition(), nullptr) << "no archives";
  // 4603 is added before 4602, so the walk can be told from one sorted by id. The titles count
  // from 1: 4601 - 4600 gives "我的委托1".
  for (const int id : {4601, 4603, 4602})
    ASSERT_NE(view.AddArchivesWnd(("我的委托" + std::to_string(id - 4600)).c_str(), "", 7009, id, nullptr, 0), nullptr);
  // The renamed title must appear in the walk, at the archive's old place.
  view.SetArchivesWndText(4603, "连接3:未登录");
  EXPECT_EQ(WalkArchives(view), (std::vector<std::string>{"4601 我的委托1", "4603 连接3:未登录", "4602 我的委托2"}));

  // After the next call pos stands at the second archive. Deleting 4603 and 4602 leaves a single
  // one, so the position now points past the end.
  POSITION pos = view.GetFirstArchivesWndPosition();
  EXPECT_EQ(view.GetNextArchivesWnd(pos), view.GetArchivesWnd(4601)) << "the id is optional";
  ASSERT_TRUE(view.DelArchivesWnd(4603));
  ASSERT_TRUE(view.DelArchivesWnd(4602));
  EXPECT_EQ(view.GetNextArchivesWnd(pos), nullptr) << "a position past the archives left ends the walk";
  // pos is cleared as well; otherwise a loop over it would never end.
  EXPECT_EQ(pos, nullptr);
  POSITION none = nullptr;
  EXPECT_EQ(view.GetNextArchivesWnd(none), nullptr);

  // A view that isn't an archive here, and null, both give an empty name.
  CZylView stranger;
  EXPECT_EQ(view.GetArchivesWndName(&stranger), "");
  EXPECT_EQ(view.GetArchivesWndName(nullptr), "");
}

TEST_F(ZylViewsTest, ToolBarButtonsHideEnableCheckAndSendCommandsToTheTarget) {
  ASSERT_TRUE(target_.CreateEx(0, nullptr, "target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CZylView view;
  Open(view);
  // The order of the ids is the order of the images in the strip.
  const UINT ids[] = {42795, 3538, 42917, 42916, 3539, 3537};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 6, 24, 24, "Kiv工具条", &view, &target_);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(view.GetZylToolBar("Kiv工具条"), bar);
  EXPECT_TRUE(bar->SetButtonText(42916, "邮箱", "", "转到电子邮箱", 0));
  EXPECT_FALSE(bar->SetButtonText(1, "x", "", "", 0)) << "no such button";
  // Three buttons remain visible, in the order 42917, 42916, 3539. The positions checked below
  // follow from this.
  for (UINT hidden : {3538u, 42795u, 3537u}) bar->ShowToolBarButton(hidden, FALSE);
  bar->EnableShowTextInfo(kZylToolTextRight);
  bar->SetButtonStyle(42917, kZylButtonCheck, 0);
  // 42987 is the command of the drop arrow. The button is disabled, so neither it nor 3539 may be
  // sent.
  bar->SetButtonStyle(3539, kZylButtonDrop, 42987);
  bar->UpdateWindow();  // the update handler disables 3539

  RECT rect{};
  // A hidden button has no rectangle, which is also why the later checks first ask whether there
  // is one.
  EXPECT_FALSE(bar->GetButtonRect(3538, &rect)) << "hidden";
  EXPECT_FALSE(bar->IsButtonEnabled(3539));
  ASSERT_TRUE(bar->GetButtonRect(42916, &rect));
  // Copied because rect is used again, and the old position is needed after the button has been
  // hidden.
  const RECT mailRect = rect;
  // 24 for the image and 4 on either side make 32; anything beyond that is text.
  EXPECT_GT(rect.right - rect.left, 24 + 8) << "room for the text";
  ASSERT_TRUE(win::ClickAt(*bar, CentreOf(mailRect)));
  EXPECT_EQ(target_.commands, std::vector<UINT>{42916});

  ASSERT_TRUE(bar->GetButtonRect(42917, &rect));
  ASSERT_TRUE(win::ClickAt(*bar, CentreOf(rect)));
  EXPECT_TRUE(bar->IsButtonChecked(42917)) << "a check button toggles";

  ASSERT_TRUE(bar->GetButtonRect(3539, &rect));
  // 3 pixels from the right edge is inside the drop arrow, the part of such a button that has a
  // command of its own.
  ASSERT_TRUE(win::ClickAt(*bar, CPoint(rect.right - 3, CentreOf(rect).y)));
  // The second entry comes from the check button, which sends its command as well as toggling.
  EXPECT_EQ(target_.commands, (std::vector<UINT>{42916, 42917})) << "a disabled button sends nothing";

  // Asked of the view this time, which passes it on to the bar holding the button.
  view.ShowToolBarButton(42916, FALSE);
  EXPECT_FALSE(bar->IsButtonVisible(42916));
  ASSERT_TRUE(bar->GetButtonRect(3539, &rect));
  // 3539 stood right of 42916 and now begins where that one did.
  EXPECT_EQ(rect.left, mailRect.left) << "the buttons after a hidden one close up";

  CRect barRect = RectIn(*bar, view);
  EXPECT_EQ(barRect.top, 0);
  EXPECT_EQ(barRect.Width(), 400) << "docked along the top";
}

TEST_F(ZylViewsTest, AToolBarComesFromTheResourceModulesToolBarResource) {
  ASSERT_TRUE(target_.CreateEx(0, nullptr, "target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  constexpr UINT kToolBar = 7001;
  constexpr UINT kToolBitmap = 7008;
  // Three images for four entries: the separator has none.
  win::RegisterBitmapResource(kViewsModule, kToolBitmap, win::PlaceholderPicture(kToolBitmap, 3 * 16, 16));
  zylfc::RegisterToolBarResource(kViewsModule, kToolBar, {32771, CZylToolBar::kSeparator, 32772, 32773}, 16, 16,
                                 kToolBitmap);
  CZylView view;
  Open(view);
  // This form takes the buttons, their size and the bitmap from the registered resource; the two
  // numbers are the language group and key.
  CZylToolBar* bar = view.LoadToolBar(kToolBar, "Tool_normal", 4500, 7000, &target_);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(view.GetZylToolBar("Tool_normal"), bar);
  EXPECT_EQ(bar->GetLanguageGroup(), 4500);
  EXPECT_EQ(bar->GetLanguageKeyID(), 7000u);
  ASSERT_NE(bar->GetImageList(), nullptr) << "images from the resource's bitmap";
  EXPECT_EQ(bar->GetButtonImage(32771), 0);
  // 32772 is the third entry but the second image. Counting entries instead of buttons would give
  // 2.
  EXPECT_EQ(bar->GetButtonImage(32772), 1) << "the separator takes no image";
  EXPECT_EQ(bar->GetButtonImage(32773), 2);
  RECT rect{};
  ASSERT_TRUE(bar->GetButtonRect(32772, &rect));
  ASSERT_TRUE(win::ClickAt(*bar, CentreOf(rect)));
  EXPECT_EQ(target_.commands, std::vector<UINT>{32772});

  EXPECT_EQ(view.LoadToolBar(7002, "other", 4500, 7000), nullptr) << "no such resource";
  // The id is registered, but under the other handle, so both handle and id have to match.
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x7E20));
  EXPECT_EQ(view.LoadToolBar(kToolBar, "Tool_other", 4500, 7000), nullptr) << "another module's resource";
  // Set back before cleaning up, so the rest of the test and TearDown find the state SetUp left.
  AfxSetResourceHandle(kViewsModule);
  zylfc::UnregisterToolBarResources(kViewsModule);
}

TEST_F(ZylViewsTest, AToolBarOfAViewMadeHiddenTakesItsPlaceBeforeTheViewShows) {
  CZylView view;
  // Made without WS_VISIBLE, unlike the views from Open.
  ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
  const UINT ids[] = {42916};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 1, 24, 24, "bar", &view, &view);
  ASSERT_NE(bar, nullptr);
  // The layout runs while the view is hidden and must not skip the bar for that reason: it has the
  // full 400 pixels as soon as the view shows.
  view.RecalcLayout();
  view.ShowWindow(SW_SHOW);
  EXPECT_EQ(RectIn(*bar, view).Width(), 400);
}

// A drop-down list put on a bar with the height of its list takes only its field's height there.
TEST_F(ZylViewsTest, ADropDownListOnABarKeepsTheBarsHeight) {
  CZylView view;
  Open(view);
  const UINT ids[] = {42980, 42916};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 2, 24, 24, "bar", &view, &view);
  ASSERT_NE(bar, nullptr);
  CComboBox fonts;
  // For a drop-down list the height of 200 includes the opened list.
  ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), bar, 42980));
  CRect field;
  // The window rectangle of the closed box is its field alone, which is the height the bar should
  // reserve.
  fonts.GetWindowRect(&field);
  // The height of 200 is passed again, so the bar has to ask the control instead of trusting the
  // rectangle.
  ASSERT_TRUE(bar->InsertControl(42980, &fonts, CRect(0, 0, 100, 200), 0));
  RECT place{};
  ASSERT_TRUE(bar->GetButtonRect(42980, &place));
  EXPECT_EQ(place.right - place.left, 100);
  EXPECT_EQ(place.bottom - place.top, field.Height());
  EXPECT_LT(field.Height(), 200);
}

// A control's label (SetButtonText option 1) stands left of it: the button widens and the control moves right;
// a text given with another option leaves the control where it was.
TEST_F(ZylViewsTest, ALabelledControlStandsRightOfItsLabel) {
  CZylView view;
  Open(view);
  const UINT ids[] = {42980, 42916};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 2, 24, 24, "bar", &view, &view);
  ASSERT_NE(bar, nullptr);
  CEdit box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), bar, 42980));
  ASSERT_TRUE(bar->InsertControl(42980, &box, CRect(0, 0, 80, 20), 0));
  // The cases run one after the other on the same bar. The second therefore also shows that the
  // room made for the label is given back.
  const struct {
    const char* name;
    int option;
    bool labelled;
  } cases[] = {{"label", 1, true}, {"plain text", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(bar->SetButtonText(42980, "操作:", "", "", c.option));
    RECT place{};
    ASSERT_TRUE(bar->GetButtonRect(42980, &place));
    CRect control;
    box.GetWindowRect(&control);
    bar->ScreenToClient(&control);
    EXPECT_EQ(control.Width(), 80);
    // In both cases the control ends at the button's right edge and is 80 wide, so any room for a
    // label lies to its left.
    EXPECT_EQ(control.right, place.right);
    EXPECT_EQ(control.left > place.left, c.labelled);
  }
}

TEST_F(ZylViewsTest, ADropButtonSendsItsDropCommandFromItsArrow) {
  ASSERT_TRUE(target_.CreateEx(0, nullptr, "target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CZylView view;
  Open(view);
  const UINT ids[] = {3537, 3538};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 2, 24, 24, "bar", &view, &target_);
  ASSERT_NE(bar, nullptr);
  bar->SetButtonStyle(3537, kZylButtonDrop, 42987);
  RECT rect{};
  ASSERT_TRUE(bar->GetButtonRect(3537, &rect));
  // One click in the arrow at the right and one in the image at the left. The expected list has
  // the drop command first because the arrow is clicked first.
  ASSERT_TRUE(win::ClickAt(*bar, CPoint(rect.right - 3, CentreOf(rect).y)));
  ASSERT_TRUE(win::ClickAt(*bar, CPoint(rect.left + 3, CentreOf(rect).y)));
  EXPECT_EQ(target_.commands, (std::vector<UINT>{42987, 3537}));
}

TEST_F(ZylViewsTest, AToolBarOfAnUnregisteredBitmapIsAnErrorNamingIt) {
  CZylView view;
  Open(view);
  const UINT ids[] = {1};
  // The bar is made in spite of the missing bitmap; the trouble is reported through the driver's
  // error list.
  EXPECT_NE(view.LoadToolBar(9999, 0xFF00FF, ids, 1, 16, 16, "bar", nullptr, nullptr), nullptr);
  const auto errors = win::UiDriver::Instance().Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bitmap 9999"), std::string::npos) << errors[0];
  // The error was expected. Without this reset TearDown would find it and fail the test.
  win::UiDriver::Instance().Reset();
}

TEST_F(ZylViewsTest, DockZylWndSplitsTheViewBySideAndRatio) {
  struct Case {
    const char* name;
    int side;
    double ratio;
    CRect docked;
    CRect rest;
  };
  // The ratio is the docked window's share and 4 pixels separate the parts. Left 0.3: 400 x 0.3 =
  // 120, the rest starts at 124. Bottom 0.4: 300 x 0.4 = 120, so it starts at 180 and the rest
  // ends at 176.
  const Case cases[] = {
      {"left 0.3", kZylSideLeft, 0.3, {0, 0, 120, 300}, {124, 0, 400, 300}},
      {"top 0.2", kZylSideTop, 0.2, {0, 0, 400, 60}, {0, 64, 400, 300}},
      {"right 0.7", kZylSideRight, 0.7, {120, 0, 400, 300}, {0, 0, 116, 300}},
      {"bottom 0.4", kZylSideBottom, 0.4, {0, 180, 400, 300}, {0, 0, 400, 176}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so no split from the case before remains.
    CZylView view;
    Open(view);
    CZylWnd contacts, recent;
    // Both windows start with the same small rectangle, which none of the expected results
    // contains; the places must come from docking.
    ASSERT_TRUE(contacts.Create("联系人", 0, CRect(50, 50, 100, 100), 1, 1, &view, 1, RUNTIME_CLASS(CZylTreeView)));
    ASSERT_TRUE(recent.Create("最近联系人", 1, CRect(50, 50, 100, 100), 0, 2, &view, 1, RUNTIME_CLASS(CZylListView)));
    ShowLocked({&contacts, &recent});
    // The first window is placed at the given side of the second, which keeps what is left.
    ASSERT_TRUE(view.DockZylWnd(&recent, &contacts, c.side, c.ratio, 1, 1));
    view.RestoreModelessMiniDockStatus();
    EXPECT_EQ(RectIn(recent, view), c.docked);
    EXPECT_EQ(RectIn(contacts, view), c.rest);
    ASSERT_NE(recent.GetZylWndView(), nullptr);
    EXPECT_EQ(RectIn(*recent.GetZylWndView(), recent), CRect(0, 0, c.docked.Width(), c.docked.Height()))
        << "a locked window's view fills it";
  }
}

TEST_F(ZylViewsTest, DockZylWndRefusesWhatCannotBeDockedAndAHiddenPartGivesWay) {
  CZylView view, other;
  Open(view);
  Open(other);
  CZylWnd a, b, stranger;
  ASSERT_TRUE(a.Create("a", 0, CRect(0, 0, 10, 10), 1, 1, &view));
  ASSERT_TRUE(b.Create("b", 0, CRect(0, 0, 10, 10), 1, 2, &view));
  ASSERT_TRUE(stranger.Create("c", 0, CRect(0, 0, 10, 10), 1, 3, &other));
  // Without a view to dock in, creating the window fails.
  EXPECT_FALSE(CZylWnd().Create("no dock", 0, CRect(0, 0, 10, 10), 1, 4, nullptr));
  struct Refused {
    const char* name;
    CZylWnd* wnd;
    CZylWnd* against;
    int side;
    double ratio;
  };
  // A row spoils one argument. The ratio has to lie strictly between 0 and 1, and the side must be
  // one of the four known ones.
  for (const Refused& r : {Refused{"itself", &a, &a, 4, 0.4}, Refused{"side 5", &b, &a, 5, 0.4},
                           Refused{"side 0", &b, &a, 0, 0.4}, Refused{"ratio 1", &b, &a, 4, 1.0},
                           Refused{"ratio 0", &b, &a, 4, 0.0}, Refused{"another view's", &stranger, &a, 4, 0.4}}) {
    EXPECT_FALSE(view.DockZylWnd(r.wnd, r.against, r.side, r.ratio, 1, 1)) << r.name;
  }
  a.Show(1);
  // Docking a hidden window succeeds: the split is remembered but takes no room yet.
  ASSERT_TRUE(view.DockZylWnd(&b, &a, kZylSideBottom, 0.4, 1, 1));
  EXPECT_EQ(RectIn(a, view), CRect(0, 0, 400, 300)) << "b is hidden: a takes the whole area";
  b.Show(1);
  // 0.4 of 300 is 120 for b, and less the 4 pixel gap a keeps 176. The ratio given while b was
  // hidden is used now.
  EXPECT_EQ(RectIn(a, view), CRect(0, 0, 400, 176));
  b.Show(0);
  EXPECT_EQ(RectIn(a, view), CRect(0, 0, 400, 300)) << "hidden again: a takes the whole area back";
}

TEST_F(ZylViewsTest, ATreeItemDraggedOntoAListIsDroppedThere) {
  CZylView view;
  Open(view);
  CZylWnd treeWnd, listWnd;
  ASSERT_TRUE(treeWnd.Create("tree", 0, CRect(0, 0, 10, 10), 1, 1, &view, 1, RUNTIME_CLASS(CTestDragTree)));
  ASSERT_TRUE(listWnd.Create("list", 0, CRect(0, 0, 10, 10), 1, 2, &view, 1, RUNTIME_CLASS(CTestDropList)));
  ShowLocked({&treeWnd, &listWnd});
  // Half of 400 each: the list begins at 200 and the tree ends at 196, before the gap.
  ASSERT_TRUE(view.DockZylWnd(&listWnd, &treeWnd, kZylSideRight, 0.5, 1, 1));
  auto* tree = static_cast<CTestDragTree*>(treeWnd.GetZylWndView());
  auto* list = static_cast<CTestDropList*>(listWnd.GetZylWndView());
  HTREEITEM item = tree->InsertItem("alice", TVI_ROOT, TVI_LAST);
  // The payload that has to arrive at the list.
  tree->SetItemData(item, 7);
  RECT itemRect{};
  ASSERT_TRUE(tree->GetItemRect(item, &itemRect, TRUE));

  CPoint from = CentreOf(itemRect);
  // A point in the list, turned through screen coordinates into the tree's, as DragTo takes both
  // points relative to the window where the drag starts. It lies right of the tree's own area.
  CPoint to(50, 50);
  list->ClientToScreen(&to);
  tree->ScreenToClient(&to);
  ASSERT_TRUE(win::DragTo(*tree, from, to));
  EXPECT_EQ(list->dropped, std::vector<LPARAM>{7});

  // The drag begins on the same item but ends 40 pixels lower, still over the tree, so the list
  // hears nothing.
  ASSERT_TRUE(win::DragTo(*tree, from, CPoint(from.x, from.y + 40)));
  EXPECT_EQ(list->dropped.size(), 1u) << "the tree itself takes no drop";
}

TEST_F(ZylViewsTest, SetToolTipInfoSplitsTheTitleFromTheText) {
  CZylView view;
  Open(view);
  // The text between the two markers becomes the title and what follows them the body, line break
  // included.
  view.SetToolTipInfo("#Title#alice 10001#Title#在线\n右键单击", CRect(0, 0, 80, 18), 1000);
  const auto tip = zylfc::CurrentToolTip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->window, view.GetSafeHwnd());
  EXPECT_EQ(tip->title, "alice 10001");
  EXPECT_EQ(tip->body, "在线\n右键单击");
  EXPECT_EQ(tip->number, 1000);
  // Without markers there is no title. The new tip also replaces the one before.
  view.SetToolTipInfo("plain", CRect(), 300);
  EXPECT_EQ(zylfc::CurrentToolTip()->title, "");
}

TEST_F(ZylViewsTest, AnArchivesViewWithAToolBarPaintsItsTabsAndButtons) {
  CTestArchivesHost view;
  Open(view);
  const UINT ids[] = {42916, 3539};
  CZylToolBar* bar = view.LoadToolBar(kViewsStripBitmap, 0xFF00FF, ids, 2, 24, 24, "Kiv工具条", &view, &view);
  ASSERT_NE(bar, nullptr);
  bar->SetButtonText(42916, "邮箱", "", "转到电子邮箱", 0);
  bar->EnableShowTextInfo(kZylToolTextRight);
  view.AddArchivesWnd("联系人名单", "用户列表", 3412, 10, RUNTIME_CLASS(CTestArchivePage), 0);
  view.AddArchivesWnd("接收", "文件收发", 3414, 4, nullptr, 0);
  // The label goes to the archives with this group name and number, here the first one.
  view.SetArchivesLabel("用户列表", 3412, "联系人", "我的好友");

  const auto picture = win::RenderWindow(view);
  ASSERT_TRUE(picture);
  // The image starts 4 pixels inside the button. Its centre is therefore at 4 + 12 = 16 from the
  // corner and must equal pixel (12, 12) of the strip.
  RECT button{};
  ASSERT_TRUE(bar->GetButtonRect(42916, &button));
  // The strip's first image lies at the button's image place, inside its frame.
  EXPECT_EQ(picture->Pixel(button.left + 4 + 12, button.top + 4 + 12),
            win::PlaceholderPicture(kViewsStripBitmap, 6 * 24, 24).Pixel(12, 12));
  RECT tab{};
  ASSERT_TRUE(view.GetArchivesTabRect(10, &tab));
  // The first archive added is the active one, so its tab has the window colour.
  EXPECT_EQ(picture->Pixel(tab.left + 2, tab.top + 2), ::GetSysColor(COLOR_WINDOW)) << "the active tab is light";

  zyltest::TempFolder folder("zylfc_views");
  const std::string png = (folder.Path() / "archives_view.png").string();
  EXPECT_TRUE(win::SavePictureAsPng(*picture, png));
  EXPECT_TRUE(std::filesystem::exists(png));
}

// The number of pixels of colour in the right half of the tab strip, above its bottom line.
int StripPixelsOf(const CZylArchivesView& view, COLORREF colour) {
  // RenderWindow takes a window that isn't const, while the count doesn't change the view.
  const auto picture = win::RenderWindow(const_cast<CZylArchivesView&>(view));
  CRect client;
  view.GetClientRect(&client);
  int count = 0;
  // From the middle to the right edge, 200 to 399 in a 400 pixel view, where the title or label
  // stands. The comparison adds 1 or 0 for a pixel, and without a picture the count stays 0.
  for (int x = client.Width() / 2; x < client.right; ++x)
    for (int y = 0; y < kZylArchivesTabHeight - 1; ++y) count += picture && picture->Pixel(x, y) == colour;
  return count;
}

TEST_F(ZylViewsTest, AnArchivesViewShowsItsTitleWhereTheActiveArchiveHasNoLabel) {
  CTestArchivesHost view;
  Open(view);
  view.AddArchivesWnd("用户管理", "", 0, 0, nullptr, 0);
  const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
  // The strip has no grey of its own here, so whatever is counted later comes from the title.
  EXPECT_EQ(StripPixelsOf(view, grey), 0) << "no title yet";

  view.SetArchivesViewTitle("营业部或工作室管理: 龙岗工作室");
  EXPECT_STREQ(view.GetZylViewTitle().GetString(), "营业部或工作室管理: 龙岗工作室");
  // The number of grey pixels serves as a fingerprint of the drawn title.
  const int titlePixels = StripPixelsOf(view, grey);
  EXPECT_GT(titlePixels, 0);

  view.AddArchivesWnd("联系人名单", "用户列表", 3412, 10, nullptr, 0);
  view.SetArchivesLabel("用户列表", 3412, "联系人", "我的好友");
  // The label belongs to archive 10, so it appears once that one is active. A changed count shows
  // that other text is drawn.
  ASSERT_TRUE(view.ShowArchivesWnd(10, 1));
  EXPECT_NE(StripPixelsOf(view, grey), titlePixels) << "the label stands there instead";
}

// ---- Animated buttons, pop-up menus and language keys of tool bars; document icons -------------------------

// A bar of two buttons over the strip, its first button animating a 7-frame strip of 24-pixel frames.
class ZylToolBarAnimationTest : public ZylViewsTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, as it resets the driver and sets the resource handle that
    // registering and loading below depend on.
    ZylViewsTest::SetUp();
    // From here time stands still until Advance is called, so the frames don't depend on the speed
    // of the machine.
    clock_ = &win::UseManualClock();
    strip_ = win::PlaceholderPicture(kAnimationBitmap, kAnimationFrames * 24, 24);
    // Each frame gets a colour of its own at its centre.
    for (int frame = 0; frame < kAnimationFrames; ++frame)
      strip_.SetPixel(frame * 24 + 12, 12, RGB(10 * frame, 200, 30));
    // Registered after the centres are coloured: frame 3, for instance, has RGB(30, 200, 30), so a
    // pixel names its frame.
    win::RegisterBitmapResource(kViewsModule, kAnimationBitmap, strip_);
    ASSERT_TRUE(target_.CreateEx(0, nullptr, "target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    Open(view_);
    bar_ = view_.LoadToolBar(kViewsStripBitmap, 0xFF00FF, kIds, 2, 24, 24, "发送条", &view_, &target_);
    ASSERT_NE(bar_, nullptr);
  }
  void TearDown() override {
    // The view and its bar go while the manual clock and the bitmaps are still in place.
    view_.DestroyWindow();
    win::UseRealClock();
    ZylViewsTest::TearDown();
  }

  void Advance(std::uint64_t ms) {
    // Moving the clock makes a timer due; the handler runs when the messages are pumped.
    clock_->Advance(ms);
    win::PumpMessages();
  }
  // The colour at the centre of the button's image.
  COLORREF ImageCentre(UINT id) {
    RECT button{};
    // CLR_INVALID is no colour a picture holds, so a hidden or unknown button can't be taken for a
    // match.
    if (!bar_->GetButtonRect(id, &button)) return CLR_INVALID;
    const auto picture = win::RenderWindow(*bar_);
    return picture ? picture->Pixel(button.left + 4 + 12, button.top + 4 + 12) : CLR_INVALID;
  }

  static constexpr UINT kIds[] = {3493, 3494};
  win::ManualClock* clock_ = nullptr;
  win::Picture strip_;
  CZylView view_;
  CZylToolBar* bar_ = nullptr;
};

TEST_F(ZylToolBarAnimationTest, TheFramesAdvanceEachPeriodAndStoppingShowsTheButtonsImage) {
  // Taken before any animation, for comparison after stopping.
  const COLORREF ownImage = ImageCentre(3493);
  ASSERT_TRUE(bar_->SetAnimateButtonInfo(3493, kAnimationBitmap, kAnimationFrames, "li正在回复", 128, 0,
                                         kAnimationPeriodMs));
  EXPECT_EQ(bar_->GetButtonTip(3493), "li正在回复");
  EXPECT_EQ(bar_->GetAnimateFrame(3493), -1) << "set up, not started";
  ASSERT_TRUE(bar_->StartAnimateButton(3493));

  // A timer fires once however long it was overdue, so time passes a period at a time.
  const struct {
    const char* name;
    int periods;
    int frame;
  } steps[] = {
      {"started: the first frame", 0, 0},
      {"one period", 1, 1},
      {"the last frame", 5, 6},
      {"round to the first again", 1, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    for (int period = 0; period < step.periods; ++period) Advance(kAnimationPeriodMs);
    EXPECT_EQ(bar_->GetAnimateFrame(3493), step.frame);
    // The frame's number and its drawn image are checked separately: the centre of frame n lies at
    // n * 24 + 12 in the strip.
    EXPECT_EQ(ImageCentre(3493), strip_.Pixel(step.frame * 24 + 12, 12));
  }
  // 299 of 300 milliseconds: the frame must not change yet.
  Advance(kAnimationPeriodMs - 1);
  EXPECT_EQ(bar_->GetAnimateFrame(3493), 0) << "not before a whole period";
  EXPECT_EQ(bar_->GetAnimateFrame(3494), -1) << "the other button doesn't animate";

  ASSERT_TRUE(bar_->StopAnimateButton(3493));
  // Three periods pass, so a timer left running would have shown itself.
  Advance(3 * kAnimationPeriodMs);
  EXPECT_EQ(bar_->GetAnimateFrame(3493), -1);
  EXPECT_EQ(ImageCentre(3493), ownImage) << "stopped: the button's own image again";
  // The animation's settings survive stopping, so no new SetAnimateButtonInfo is needed.
  ASSERT_TRUE(bar_->StartAnimateButton(3493));
  EXPECT_EQ(bar_->GetAnimateFrame(3493), 0) << "a new start begins at the first frame";
}

TEST_F(ZylToolBarAnimationTest, AnAnimationThatCannotBeMadeIsRefused) {
  // 5 pixels can't be divided into 7 frames; not even one pixel is left for a frame.
  win::RegisterBitmapResource(kViewsModule, 3090, win::PlaceholderPicture(3090, 5, 24));
  // A wrong button, frame count or period is just refused. Trouble with the bitmap is reported to
  // the driver as well, and the message names its id.
  const struct {
    const char* name;
    UINT id;
    UINT bitmap;
    int frames;
    int periodMs;
    bool driverError;
  } cases[] = {
      {"unknown button", 1, kAnimationBitmap, kAnimationFrames, kAnimationPeriodMs, false},
      {"no frames", 3493, kAnimationBitmap, 0, kAnimationPeriodMs, false},
      {"no period", 3493, kAnimationBitmap, kAnimationFrames, 0, false},
      {"unregistered bitmap", 3493, 9999, kAnimationFrames, kAnimationPeriodMs, true},
      {"narrower than its frames", 3493, 3090, kAnimationFrames, kAnimationPeriodMs, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the error list, so the count below belongs to this case.
    win::UiDriver::Instance().Reset();
    EXPECT_FALSE(bar_->SetAnimateButtonInfo(c.id, c.bitmap, c.frames, "tip", 128, 0, c.periodMs));
    const auto errors = win::UiDriver::Instance().Errors();
    EXPECT_EQ(errors.size(), c.driverError ? 1u : 0u);
    if (c.driverError && !errors.empty()) {
      EXPECT_NE(errors[0].find("bitmap " + std::to_string(c.bitmap)), std::string::npos) << errors[0];
    }
  }
  // The last case leaves an error that TearDown would otherwise report.
  win::UiDriver::Instance().Reset();
  EXPECT_FALSE(bar_->StartAnimateButton(3493)) << "nothing to animate";
  EXPECT_FALSE(bar_->StopAnimateButton(3493));
  EXPECT_EQ(bar_->GetButtonTip(3493), "") << "a refused animation changes nothing";
}

TEST_F(ZylToolBarAnimationTest, APopupMenuUnderAButtonSendsItsCommandToTheTarget) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 51000, "以黑白色传送");
  menu.AppendMenu(MF_STRING, 51002, "以256色传送");
  // The choice is arranged before the menu opens, and picks the second entry.
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(51002));
  ASSERT_TRUE(bar_->PopupZylToolBarMenu(&menu, 3494));
  // The target is looked at after pumping, so a command that arrives through the message queue has
  // been delivered.
  win::PumpMessages();
  EXPECT_EQ(target_.commands, std::vector<UINT>{51002});
  ASSERT_EQ(win::UiDriver::Instance().Records(win::UiKind::Menu).size(), 1u);

  bar_->ShowToolBarButton(3494, FALSE);
  EXPECT_FALSE(bar_->PopupZylToolBarMenu(&menu, 3494)) << "a hidden button";
  EXPECT_FALSE(bar_->PopupZylToolBarMenu(&menu, 1)) << "no such button";
  EXPECT_FALSE(bar_->PopupZylToolBarMenu(nullptr, 3493));
  // The count is still 1, so none of the three refused calls opened a menu.
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::Menu).size(), 1u);
}

TEST_F(ZylToolBarAnimationTest, ABarKeepsItsLanguageKey) {
  // A bar loaded from a bitmap has group 0 until a key is registered.
  EXPECT_EQ(bar_->GetLanguageGroup(), 0);
  bar_->RegisterLanguageKeyID(3008, 3159);
  EXPECT_EQ(bar_->GetLanguageGroup(), 3008);
  EXPECT_EQ(bar_->GetLanguageKeyID(), 3159u);
}

TEST_F(ZylViewsTest, ADocumentsIconIsItsViewsWindowIcon) {
  CZylRegistZylFileType fileType;
  // Ties the extension .kivq to a document class and a view class, which CreateZylDocument then
  // uses for the path below.
  ASSERT_TRUE(fileType.RegistFileType(RUNTIME_CLASS(CTestIconDocument), 3000, 0, nullptr, ".kivq", "QQ", "",
                                      RUNTIME_CLASS(CTestIconView), nullptr, 0, 0, 0, nullptr, 0));
  // The document only hands its icon on: stand-in handles do.
  const HICON face = reinterpret_cast<HICON>(0x4101);
  const HICON otherFace = reinterpret_cast<HICON>(0x4102);
  CZylDocument* document = fileType.CreateZylDocument("C:\\ZylQor\\users\\10001.kivq", 0);
  ASSERT_NE(document, nullptr);
  // Gives null if the document was made with a view of another class, which the next line catches.
  auto* view = dynamic_cast<CTestIconView*>(document->GetFirstView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(document->GetDocumentIcon(), nullptr);
  EXPECT_TRUE(view->icons.empty()) << "no icon, no message";

  // Set twice to show that a later icon replaces the earlier one, and that the view is told both
  // times in order.
  document->SetDocumentIcon(face);
  document->SetDocumentIcon(otherFace);
  EXPECT_EQ(document->GetDocumentIcon(), otherFace);
  EXPECT_EQ(view->icons, (std::vector<HICON>{face, otherFace}));
  // The documents are closed while their file type object still exists.
  fileType.CloseAllZylDocuments();
}
