// The window services: the window tree and z-order, placement, coordinates, hit testing, styles, repaints,
// and the z-order of painting.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "win/gdi_classes.h"
#include "window_journal.h"

namespace {

using window_journal::CJournalWnd;
using window_journal::Journal;
using window_journal::Names;

// A parent p with the children a, b and c, made in that order.
struct Family {
  // Declared before the windows, which keep a reference to it, so it is built first and torn down
  // last; messages heard while the windows go away still have a journal to land in.
  Journal journal;
  CJournalWnd p{journal}, a{journal}, b{journal}, c{journal};

  // a and b overlap in the square from 40,40 to 60,60, and c touches neither. The checks are
  // EXPECT_TRUE because the ASSERT_ macros return from the function, which a constructor does not
  // allow.
  Family(DWORD childStyle = WS_VISIBLE) {
    EXPECT_TRUE(p.Make("p", WS_VISIBLE, RECT{0, 0, 100, 100}));
    EXPECT_TRUE(a.Make("a", childStyle, RECT{0, 0, 60, 60}, &p, 1));
    EXPECT_TRUE(b.Make("b", childStyle, RECT{40, 40, 100, 100}, &p, 2));
    EXPECT_TRUE(c.Make("c", childStyle, RECT{80, 0, 100, 20}, &p, 3));
  }
  // Takes the children down through their parent before the window objects are destructed. Some
  // tests have destroyed p themselves by then, so the call has to bear being made a second time.
  ~Family() { p.DestroyWindow(); }

  // The children top first, walked down from GW_CHILD and up from GW_HWNDLAST.
  std::string TopFirst() const {
    std::vector<HWND> walk;
    for (HWND h = ::GetWindow(p, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) walk.push_back(h);
    return Names(journal, walk);
  }
  std::string BottomFirst() const {
    std::vector<HWND> walk;
    // GW_HWNDLAST works from any sibling, so the top child serves as the way in. Walking back with
    // GW_HWNDPREV checks the links that the downward walk does not use.
    for (HWND h = ::GetWindow(::GetTopWindow(p), GW_HWNDLAST); h; h = ::GetWindow(h, GW_HWNDPREV)) walk.push_back(h);
    return Names(journal, walk);
  }
};

// The expected strings name the children from top to bottom. A change that is refused, or that
// leaves the z-order alone, has to give the starting order "abc".
TEST(WindowZOrder, MovesReorderTheSiblingWalk) {
  const struct {
    const char* name;
    std::function<void(Family&)> change;
    std::string topFirst;
  } cases[] = {
      {"new children go to the bottom", [](Family&) {}, "abc"},
      {"brought to the top", [](Family& f) { BringWindowToTop(f.c); }, "cab"},
      {"sent to the bottom", [](Family& f) { SetWindowPos(f.a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       "bca"},
      {"placed below a sibling", [](Family& f) { SetWindowPos(f.c, f.a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "acb"},
      {"moved without SWP_NOZORDER's change", [](Family& f) { SetWindowPos(f.c, HWND_TOP, 5, 5, 9, 9, SWP_NOZORDER); },
       "abc"},
      {"placed below a window that is no sibling",
       [](Family& f) { SetWindowPos(f.c, f.p, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "abc"},
      {"destroyed", [](Family& f) { f.b.DestroyWindow(); }, "ac"},
      {"moved to another parent", [](Family& f) { ::SetParent(f.b, nullptr); }, "ac"},
  };
  for (const auto& c : cases) {
    // A new family for each case, so one change can't disturb the order the next one starts from.
    Family family;
    c.change(family);
    EXPECT_EQ(family.TopFirst(), c.topFirst) << c.name;
    // The upward walk must be the exact reverse: "cab" downwards means "bac" upwards.
    EXPECT_EQ(family.BottomFirst(), std::string(c.topFirst.rbegin(), c.topFirst.rend())) << c.name;
    // a can be asked in every case because only b is destroyed or moved away; a stays a child of p
    // throughout.
    EXPECT_EQ(family.journal.NameOf(GetWindow(family.a, GW_HWNDFIRST)), c.topFirst.substr(0, 1)) << c.name;
  }
}

// The desktop's windows stand in two bands, topmost above the rest. HWND_TOP and HWND_BOTTOM move
// a window while the bands hold, and HWND_TOPMOST and HWND_NOTOPMOST move it between them.
TEST(WindowZOrder, TopmostWindowsStayAboveTheOthers) {
  Journal journal;
  CJournalWnd t1{journal}, t2{journal}, t3{journal};
  ASSERT_TRUE(t1.Make("1", 0, RECT{0, 0, 10, 10}, nullptr, 0, WS_EX_TOPMOST));
  ASSERT_TRUE(t2.Make("2", 0, RECT{0, 0, 10, 10}));
  ASSERT_TRUE(t3.Make("3", 0, RECT{0, 0, 10, 10}));
  // The walk covers every top-level window on the desktop, so those that don't belong to the test
  // are passed over.
  const auto order = [&] {
    std::vector<HWND> ours;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (h == t1 || h == t2 || h == t3) ours.push_back(h);
    return Names(journal, ours);
  };
  // Without SWP_NOACTIVATE a call could also activate the window, and activation raises it.
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // Unlike new children, a new top-level window goes to the front of its band: 3 comes before 2,
  // and both stay behind the topmost 1.
  EXPECT_EQ(order(), "132");
  // The top for an ordinary window is just below the topmost band, so 2 passes 3 but not 1.
  SetWindowPos(t2, HWND_TOP, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "123");
  // 3 enters the topmost band at its front, ahead of 1, and gains the style bit checked below.
  SetWindowPos(t3, HWND_TOPMOST, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "312");
  EXPECT_TRUE(t3.GetExStyle() & WS_EX_TOPMOST);
  // Leaving the band puts 3 in front of the ordinary windows, so it lands between 1 and 2.
  SetWindowPos(t3, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "132");
  // Sending a topmost window to the bottom also ends its topmost state, otherwise 1 could not
  // stand below 3 and 2.
  SetWindowPos(t1, HWND_BOTTOM, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "321");
  EXPECT_FALSE(t1.GetExStyle() & WS_EX_TOPMOST);
}

TEST(WindowTree, ParentsOwnersAndAncestors) {
  Family family;
  Journal& journal = family.journal;
  CJournalWnd popup{journal}, owned{journal};
  ASSERT_TRUE(popup.Make("popup", WS_POPUP, RECT{0, 0, 10, 10}, nullptr));
  // Made with CreateEx because Make adds WS_CHILD whenever a parent is given. Here a is passed as
  // the owner, and the library has to climb from a to its top-level window p.
  ASSERT_TRUE(owned.CreateEx(0, "JournalWnd", "owned", WS_OVERLAPPED, RECT{0, 0, 10, 10}, &family.a, 0));
  // On a top-level window this index sets the owner. The return value is the previous owner, 0 as
  // popup was made without one.
  ASSERT_TRUE(::SetWindowLongPtrA(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(family.p.m_hWnd)) == 0);

  EXPECT_EQ(GetParent(family.a), family.p.m_hWnd);
  EXPECT_EQ(GetParent(popup), family.p.m_hWnd);  // a popup's parent is its owner
  EXPECT_EQ(GetParent(owned), nullptr);          // another top-level window has none
  EXPECT_EQ(GetWindow(owned, GW_OWNER), family.p.m_hWnd);  // an owner is always a top-level window
  EXPECT_EQ(GetWindow(family.a, GW_OWNER), nullptr);
  EXPECT_EQ(GetAncestor(family.p, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(family.a, GA_ROOT), family.p.m_hWnd);
  // GA_ROOT would stop at owned itself; GA_ROOTOWNER goes on through the owner to p.
  EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), family.p.m_hWnd);
  EXPECT_TRUE(IsChild(family.p, family.a));
  // Owning is not parenthood: popup belongs to p but is no descendant of it.
  EXPECT_FALSE(IsChild(family.p, popup));
  EXPECT_EQ(GetTopWindow(GetDesktopWindow()), GetTopWindow(nullptr));

  EXPECT_EQ(::SetParent(family.p, family.a), nullptr);  // not under its own child
  // SetParent returns the previous parent, which tells success from the refusal above.
  EXPECT_EQ(::SetParent(family.c, family.a), family.p.m_hWnd);
  // c is now a grandchild of p, and IsChild counts descendants at any depth.
  EXPECT_TRUE(IsChild(family.p, family.c));
  EXPECT_EQ(GetDlgItem(family.a, 3), family.c.m_hWnd);

  // Destroying an owner destroys what it owns.
  family.p.DestroyWindow();
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(popup));
}

TEST(WindowTree, DescendantsAreFoundByIdInTheWalkOrder) {
  Family family;
  ::SetParent(family.c, family.a);  // c, id 3, is a's child now: a, c, b in the walk
  ::SetWindowLongA(family.b, GWL_ID, 3);
  // GetDlgItem looks at direct children alone, so it misses c under a and finds b, which has just
  // been given the same id.
  EXPECT_EQ(GetDlgItem(family.p, 3), family.b.m_hWnd);
  // The search goes down into a's children before moving on to b, so with id 3 used twice it meets
  // c first.
  EXPECT_EQ(win::FindDescendant(family.p, 3), family.c.m_hWnd);
  EXPECT_EQ(win::FindDescendant(family.p, 1), family.a.m_hWnd);
  EXPECT_EQ(win::FindDescendant(family.p, 9), nullptr);
  EXPECT_EQ(win::FindDescendant(family.c, 3), nullptr);  // below the window, not the window itself
}

// The client origins on the screen add up from the parents: top 100,50, child 110,70, grandchild
// 115,75 and sibling 250,50. The expected values leave no room for frames, so window and client
// origins coincide.
TEST(WindowCoordinates, ConvertThroughNestedChildren) {
  Journal journal;
  CJournalWnd top{journal}, child{journal}, grandchild{journal}, sibling{journal};
  ASSERT_TRUE(top.Make("top", WS_VISIBLE, RECT{100, 50, 300, 250}));
  ASSERT_TRUE(child.Make("child", WS_VISIBLE, RECT{10, 20, 110, 120}, &top));
  ASSERT_TRUE(grandchild.Make("grandchild", WS_VISIBLE, RECT{5, 5, 25, 25}, &child));
  ASSERT_TRUE(sibling.Make("sibling", WS_VISIBLE, RECT{150, 0, 200, 50}, &top));

  const struct {
    const char* name;
    HWND from;
    HWND to;
    POINT point;
    POINT expected;
  } cases[] = {
      {"grandchild to screen", grandchild, nullptr, {1, 2}, {116, 77}},
      {"screen to grandchild", nullptr, grandchild, {116, 77}, {1, 2}},
      {"child to its parent", child, top, {0, 0}, {10, 20}},
      {"grandchild to a cousin", grandchild, sibling, {0, 0}, {-135, 25}},
      {"a window to itself", child, child, {3, 4}, {3, 4}},
  };
  for (const auto& c : cases) {
    POINT point = c.point;
    // The points go through the screen: the cousin case takes 0,0 to 115,75 and then subtracts
    // 250,50, giving -135,25. A null window stands for the screen.
    MapWindowPoints(c.from, c.to, &point, 1);
    EXPECT_EQ(point.x, c.expected.x) << c.name;
    EXPECT_EQ(point.y, c.expected.y) << c.name;
  }

  CPoint screen(1, 2);
  grandchild.ClientToScreen(&screen);
  EXPECT_EQ(screen, CPoint(116, 77));
  CRect rect;
  grandchild.GetWindowRect(&rect);  // screen coordinates, as on Windows
  EXPECT_EQ(rect, CRect(115, 75, 135, 95));
  // Taking away child's origin 110,70 gives back the rectangle grandchild was made with.
  child.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(5, 5, 25, 25));
  grandchild.GetClientRect(&rect);
  EXPECT_EQ(rect, CRect(0, 0, 20, 20));

  POINT unknown{1, 1};
  EXPECT_FALSE(ClientToScreen(reinterpret_cast<HWND>(0x7FFFFFF0), &unknown));
  // With a handle that names no window the mapping reports 0 and leaves the point as it was.
  EXPECT_EQ(MapWindowPoints(reinterpret_cast<HWND>(0x7FFFFFF0), nullptr, &unknown, 1), 0);
  EXPECT_EQ(unknown.x, 1);
}

TEST(WindowHitTest, FindsTheTopmostChildAtAPoint) {
  Family family;
  // Inside both a and b, so the z-order decides which is found.
  const POINT overlap{50, 50};
  EXPECT_EQ(ChildWindowFromPoint(family.p, overlap), family.a.m_hWnd);
  BringWindowToTop(family.b);
  EXPECT_EQ(ChildWindowFromPoint(family.p, overlap), family.b.m_hWnd);
  family.b.ShowWindow(SW_HIDE);
  EXPECT_EQ(ChildWindowFromPoint(family.p, overlap), family.b.m_hWnd);  // the plain form finds hidden ones
  EXPECT_EQ(ChildWindowFromPointEx(family.p, overlap, CWP_SKIPINVISIBLE), family.a.m_hWnd);
  // No child covers 70,20: a ends at x 60, b starts at y 40 and c starts at x 80. The parent
  // itself is the answer.
  EXPECT_EQ(ChildWindowFromPoint(family.p, POINT{70, 20}), family.p.m_hWnd);
  // Right and bottom edges are exclusive, so x 100 is already outside a parent 100 wide.
  EXPECT_EQ(ChildWindowFromPoint(family.p, POINT{100, 5}), nullptr);

  // On the screen the deepest visible, enabled window wins; a disabled one gives way to its parent.
  family.p.SetWindowPos(&CWnd::wndTopMost, 600, 500, 100, 100, SWP_NOACTIVATE);
  // The point is 10,10 in p, where a is the only child. p was made topmost so that other windows
  // on the desktop don't cover it.
  EXPECT_EQ(WindowFromPoint(POINT{610, 510}), family.a.m_hWnd);
  family.a.EnableWindow(FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{610, 510}), family.p.m_hWnd);
}

TEST(WindowPlacement, MovesNotifyWhatChanged) {
  Family family;
  Journal& journal = family.journal;
  const std::initializer_list<UINT> placement = {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
  // Asking for no messages still empties the journal, which drops what creating the windows wrote.
  journal.Heard({});
  family.a.MoveWindow(10, 20, 30, 40);
  EXPECT_EQ(journal.Heard(placement), (std::vector<std::string>{"a windowposchanging", "a windowposchanged",
                                                                "a move 10,20", "a size 0 30x40"}));
  // Only the height differs from the last placement, so WM_SIZE comes without WM_MOVE.
  family.a.MoveWindow(10, 20, 30, 41);
  EXPECT_EQ(journal.Heard(placement),
            (std::vector<std::string>{"a windowposchanging", "a windowposchanged", "a size 0 30x41"}));
  // Nothing changes here, yet the pair of position messages is still sent; WM_MOVE and WM_SIZE
  // depend on a real difference.
  family.a.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(journal.Heard(placement), (std::vector<std::string>{"a windowposchanging", "a windowposchanged"}));
  EXPECT_FALSE(::SetWindowPos(reinterpret_cast<HWND>(0x7FFFFFF0), nullptr, 0, 0, 1, 1, 0));
}

// A window whose WM_WINDOWPOSCHANGING handler widens every size it is given.
class CWideningWnd : public CJournalWnd {
 public:
  using CJournalWnd::CJournalWnd;

 protected:
  // The structure is changed in place and the placement uses what it holds afterwards. The journal
  // writes the message in WindowProc, before the message map brings it here.
  void OnWindowPosChanging(WINDOWPOS* pos) {
    pos->cx += 5;
    CJournalWnd::OnWindowPosChanging(pos);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWideningWnd, CJournalWnd)
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

// A resizable window that keeps between 200 x 100 and 400 x 300.
class CLimitedWnd : public CJournalWnd {
 public:
  using CJournalWnd::CJournalWnd;

 protected:
  // Only the tracking sizes are set; the other limits keep the values they arrived with.
  void OnGetMinMaxInfo(MINMAXINFO* limits) {
    limits->ptMinTrackSize = POINT{200, 100};
    limits->ptMaxTrackSize = POINT{400, 300};
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLimitedWnd, CJournalWnd)
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CSize SizeAfterMove(CWnd& window, SIZE asked) {
  window.MoveWindow(10, 10, asked.cx, asked.cy);
  CRect rect;
  window.GetWindowRect(&rect);
  return rect.Size();
}

// The limits are asked for while a resize is being settled, so they bind sizes set by code as well
// as those dragged by a user.
TEST(WindowPlacement, ResizesGoThroughWindowPosChangingAndMinMaxInfo) {
  Journal journal;
  CLimitedWnd limited{journal};
  // The sizing frame is what makes the limits count for this window.
  ASSERT_TRUE(limited.Make("limited", WS_THICKFRAME, RECT{10, 10, 310, 210}));
  const struct {
    const char* name;
    SIZE asked;
    SIZE given;
  } cases[] = {
      {"within the limits", {250, 150}, {250, 150}},
      {"too small", {50, 20}, {200, 100}},
      {"too large", {1000, 900}, {400, 300}},
      {"negative", {-5, -5}, {200, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeAfterMove(limited, c.asked), CSize(c.given)) << c.name;

  // A child without a sizing frame is not limited; what its WM_WINDOWPOSCHANGING makes of a move counts.
  CWideningWnd child{journal};
  ASSERT_TRUE(child.Make("child", 0, RECT{0, 0, 10, 10}, &limited));
  // The width becomes 1000 + 5, and neither the parent's size nor the parent's own limit of 400
  // cuts it.
  EXPECT_EQ(SizeAfterMove(child, SIZE{1000, 20}), CSize(1005, 20));
}

TEST(WindowPlacement, MaximiseMinimiseAndRestore) {
  Journal journal;
  CLimitedWnd window{journal};
  ASSERT_TRUE(window.Make("w", WS_OVERLAPPEDWINDOW, RECT{10, 20, 260, 170}));
  journal.Heard({});
  // ShowWindow returns whether the window was visible before, and it was made without WS_VISIBLE.
  EXPECT_FALSE(window.ShowWindow(SW_SHOWMAXIMIZED));
  EXPECT_TRUE(window.IsZoomed());
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(0, 0, 400, 300));  // the screen, cut to the largest size allowed
  window.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(window.IsIconic());
  EXPECT_FALSE(window.IsZoomed());
  window.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(window.IsIconic());
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(10, 20, 260, 170));
  // The number after "size" is the state: 2 maximised, 1 minimised, 0 restored. WM_SHOWWINDOW
  // comes once, as the window stays visible through the later changes.
  EXPECT_EQ(journal.Heard({WM_SHOWWINDOW, WM_SIZE}),
            (std::vector<std::string>{"w showwindow 1", "w size 2 400x300", "w size 1 0x0", "w size 0 250x150"}));
}

TEST(WindowPlacement, CentringAndSystemMetrics) {
  Journal journal;
  CJournalWnd owner{journal}, dialog{journal}, child{journal};
  ASSERT_TRUE(owner.Make("owner", WS_VISIBLE, RECT{100, 100, 500, 400}));
  ASSERT_TRUE(dialog.CreateEx(0, "JournalWnd", "dialog", WS_POPUP, RECT{0, 0, 200, 100}, &owner, 0));
  ASSERT_TRUE(child.Make("child", 0, RECT{0, 0, 40, 20}, &owner));
  // The popup is centred on its owner, 400 x 300 at 100,100: 100 + (400 - 200) / 2 and 100 + (300
  // - 100) / 2 are both 200.
  dialog.CenterWindow();
  child.CenterWindow();
  CRect rect;
  dialog.GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(200, 200));
  ::GetWindowRect(child, &rect);
  // A child is centred in its parent's client area, at (400 - 40) / 2 = 180 and (300 - 20) / 2 =
  // 140. The owner's origin is added because GetWindowRect answers in screen coordinates.
  EXPECT_EQ(rect.TopLeft(), CPoint(100 + 180, 100 + 140));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), win::kScreenWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), win::kScreenHeight);
  ::GetWindowRect(GetDesktopWindow(), &rect);
  EXPECT_EQ(rect, CRect(0, 0, win::kScreenWidth, win::kScreenHeight));
}

// A window that takes out WS_TABSTOP from every style it is given.
class CStyleWnd : public CJournalWnd {
 public:
  using CJournalWnd::CJournalWnd;

 protected:
  void OnStyleChanging(int type, LPSTYLESTRUCT style) {
    // The same message announces extended style changes, where this bit has another meaning
    // (WS_EX_CONTROLPARENT), so the type has to be checked first.
    if (type == GWL_STYLE) style->styleNew &= ~WS_TABSTOP;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStyleWnd, CJournalWnd)
  ON_WM_STYLECHANGING()
END_MESSAGE_MAP()

TEST(WindowStyles, AStyleChangeIsNotifiedAndMayBeAmended) {
  Journal journal;
  CStyleWnd window{journal};
  ASSERT_TRUE(window.Make("w", 0, RECT{0, 0, 10, 10}));
  journal.Heard({});
  EXPECT_TRUE(window.ModifyStyle(0, WS_BORDER | WS_TABSTOP));
  EXPECT_EQ(journal.Heard({WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<std::string>{"w stylechanging", "w stylechanged"}));
  // The handler ran before the style was stored, so WS_TABSTOP never reached the window while
  // WS_BORDER did.
  EXPECT_EQ(window.GetStyle() & (WS_BORDER | WS_TABSTOP), WS_BORDER);
  EXPECT_FALSE(window.ModifyStyle(0, WS_BORDER));  // no change, no notice
  // A flags argument other than 0 makes the library follow the style change with a SetWindowPos
  // call, which is where the position message comes from.
  EXPECT_TRUE(window.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
  // A single pair of style messages also proves that the call without a change sent none, since
  // the journal was last emptied before it.
  EXPECT_EQ(journal.Heard({WM_STYLECHANGING, WM_STYLECHANGED, WM_WINDOWPOSCHANGED}),
            (std::vector<std::string>{"w stylechanging", "w stylechanged", "w windowposchanged"}));
  EXPECT_EQ(window.GetExStyle(), WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(window.GetStyle()));
}

TEST(WindowStyles, WindowDataAndIds) {
  Journal journal;
  CJournalWnd window{journal};
  ASSERT_TRUE(window.Make("w", 0, RECT{0, 0, 10, 10}));
  int payload = 0;
  // The setter returns the previous value, 0 for a window whose user data was never set.
  EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&payload)), 0);
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&payload));
  EXPECT_EQ(window.SetDlgCtrlID(42), 0);
  EXPECT_EQ(window.GetDlgCtrlID(), 42);
  EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), 0);  // an address does not fit in a LONG
  EXPECT_EQ(SetWindowLongA(window, GWL_WNDPROC, 1), 0);
  // The refused call above must have left the window procedure in place.
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CWnd::StandardWindowProc));
  EXPECT_EQ(GetWindowLongA(window, 12345), 0);
}

TEST(WindowState, EnablingNotifiesOnlyChanges) {
  Journal journal;
  CJournalWnd window{journal};
  ASSERT_TRUE(window.Make("w", 0, RECT{0, 0, 10, 10}));
  journal.Heard({});
  // EnableWindow returns whether the window was disabled before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(window.EnableWindow(FALSE));  // it was enabled
  EXPECT_TRUE(window.EnableWindow(FALSE));
  EXPECT_FALSE(window.IsWindowEnabled());
  EXPECT_TRUE(window.EnableWindow(TRUE));
  // Three calls but two entries: disabling a window that is already disabled sends nothing.
  EXPECT_EQ(journal.Heard({WM_ENABLE}), (std::vector<std::string>{"w enable 0", "w enable 1"}));
}

TEST(WindowState, InvalidatingRecordsARepaintThatUpdatingDoes) {
  Journal journal;
  CJournalWnd window{journal};
  ASSERT_TRUE(window.Make("w", WS_VISIBLE, RECT{0, 0, 50, 50}));
  UpdateWindow(window);  // what showing it invalidated
  journal.Heard({});
  CRect due;
  EXPECT_FALSE(GetUpdateRect(window, &due, FALSE));
  window.InvalidateRect(CRect(2, 2, 4, 4));
  // Together with the first rectangle the bounds are 2,2 to 80,12, and the client width of 50 cuts
  // the right edge.
  window.InvalidateRect(CRect(10, 10, 80, 12));
  EXPECT_TRUE(GetUpdateRect(window, &due, FALSE));
  EXPECT_EQ(due, CRect(2, 2, 50, 12));  // the bounds, cut to the client area
  window.UpdateWindow();
  // The first update painted and left nothing due, so the second sends no WM_PAINT.
  window.UpdateWindow();
  EXPECT_EQ(journal.Heard({WM_PAINT}), (std::vector<std::string>{"w paint"}));
  EXPECT_FALSE(GetUpdateRect(window, &due, FALSE));

  window.SetRedraw(FALSE);
  // While redrawing is off an invalidation is not recorded, so nothing is left over to paint
  // later.
  window.Invalidate();
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  window.SetRedraw(TRUE);
  // By default this invalidates the whole window and paints at once, so no UpdateWindow call is
  // needed before the journal is read.
  window.RedrawWindow();
  EXPECT_EQ(journal.Heard({WM_PAINT}), (std::vector<std::string>{"w paint"}));
}

// A window that paints itself one colour.
class CColourWnd : public CWnd {
 public:
  explicit CColourWnd(COLORREF colour) : m_colour(colour) {}

 protected:
  void OnPaint() {
    // Constructing the DC begins the paint and its destructor ends it, which marks the area as
    // painted. rcPaint is the part that is due.
    CPaintDC dc(this);
    dc.FillSolidRect(&dc.m_ps.rcPaint, m_colour);
  }
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_colour;
};

BEGIN_MESSAGE_MAP(CColourWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowRendering, OverlappingChildrenShowTheTopmost) {
  CColourWnd parent(RGB(255, 255, 255)), first(RGB(255, 0, 0)), second(RGB(0, 0, 255));
  ASSERT_TRUE(parent.CreateEx(0, "Colour", "", WS_OVERLAPPED, RECT{0, 0, 40, 40}, nullptr, 0));
  ASSERT_TRUE(first.Create("Colour", "", WS_VISIBLE, RECT{0, 0, 30, 30}, &parent, 1));
  ASSERT_TRUE(second.Create("Colour", "", WS_VISIBLE, RECT{10, 10, 40, 40}, &parent, 2));
  // The picture shows the windows as they are at this moment, so it has to be rendered again after
  // the z-order changes.
  auto picture = win::RenderWindow(parent);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(20, 20), RGB(255, 0, 0));  // the first child is on top
  EXPECT_EQ(picture->Pixel(35, 35), RGB(0, 0, 255));
  second.BringWindowToTop();
  picture = win::RenderWindow(parent);
  ASSERT_TRUE(picture);
  // 20,20 lies in both children and changes colour with the order; 5,5 lies in the first alone and
  // stays red.
  EXPECT_EQ(picture->Pixel(20, 20), RGB(0, 0, 255));
  EXPECT_EQ(picture->Pixel(5, 5), RGB(255, 0, 0));
}

}  // namespace
