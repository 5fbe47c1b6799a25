/*
 * Checks the C++ window objects laid over the window handles: how a message finds its handler, how
 * an object and its handle come together and part, and how classes are known at run time. The test
 * windows note in a list which handler ran, and their handlers return different numbers, so a test
 * can tell a derived handler from a base one. Messages enter through SendMessage or the pump, pass
 * WindowProc, and are looked up in the message maps from the most derived class towards CWnd.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/clock.h"
#include "win/wnd.h"

namespace {

constexpr UINT WM_APP_NOTICE = WM_USER + 10;
constexpr UINT WM_APP_ONLY_BASE = WM_USER + 11;
// Has no entry in any map here, so sending it shows the default answer, 0.
constexpr UINT WM_APP_UNHANDLED = WM_USER + 12;
constexpr UINT ID_PANEL_OPEN = 3001;
constexpr UINT ID_FIRST_PANEL = 3100;
// The range includes both ends: 3100 to 3109 reach the handler and 3110 does not.
constexpr UINT ID_LAST_PANEL = 3109;

class CBaseWnd : public CWnd {
 public:
  std::vector<std::string> heard;

 protected:
  LRESULT OnNotice(WPARAM wParam, LPARAM) {
    heard.push_back("base notice " + std::to_string(wParam));
    return 1;
  }
  LRESULT OnOnlyBase(WPARAM, LPARAM) {
    heard.push_back("base only");
    return 2;
  }
  // Runs while the window is still being created, so "create ..." is the first entry in the list.
  // The result of CWnd::OnCreate is passed on because -1 would call the creation off.
  int OnCreate(LPCREATESTRUCT create) {
    heard.push_back(std::string("create ") + create->lpszName);
    return CWnd::OnCreate(create);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_APP_NOTICE, &CBaseWnd::OnNotice)
  ON_MESSAGE(WM_APP_ONLY_BASE, &CBaseWnd::OnOnlyBase)
END_MESSAGE_MAP()

class CPanelWnd : public CBaseWnd {
  DECLARE_DYNCREATE(CPanelWnd)

 protected:
  // Hides the base handler without overriding it, since neither is virtual. The map chooses: the
  // entry of CPanelWnd is found first and the search stops, so the base version does not run as
  // well.
  LRESULT OnNotice(WPARAM wParam, LPARAM) {
    heard.push_back("panel notice " + std::to_string(wParam));
    return 10;
  }
  void OnOpen() { heard.push_back("open"); }
  void OnPanel(UINT id) { heard.push_back("panel " + std::to_string(id)); }
  void OnTimer(UINT_PTR id) { heard.push_back("timer " + std::to_string(id)); }
  void OnDestroy() { heard.push_back("destroy"); }
  DECLARE_MESSAGE_MAP()
};

// Names CWnd as the base because CBaseWnd declares no runtime class of its own. The message map
// below does name CBaseWnd, so the two chains differ; naming CWnd there would lose the base
// handlers.
IMPLEMENT_DYNCREATE(CPanelWnd, CWnd)

BEGIN_MESSAGE_MAP(CPanelWnd, CBaseWnd)
  ON_MESSAGE(WM_APP_NOTICE, &CPanelWnd::OnNotice)
  ON_COMMAND(ID_PANEL_OPEN, &CPanelWnd::OnOpen)
  ON_COMMAND_RANGE(ID_FIRST_PANEL, ID_LAST_PANEL, &CPanelWnd::OnPanel)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

// A window that takes every message in its virtual WindowProc instead of a map.
class CCountingWnd : public CWnd {
 public:
  int messages = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Answers with the running count, so the second notice returns 2. Other messages must go on to
    // CWnd::WindowProc, or they would miss their normal handling.
    if (message == WM_APP_NOTICE) return ++messages;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Must be created with new, because it deletes itself once its window is gone. The flag lies
// outside the object, so it can still be read afterwards, and it must outlive the window.
class CSelfDeletingWnd : public CWnd {
 public:
  explicit CSelfDeletingWnd(bool* deleted) : m_deleted(deleted) {}
  ~CSelfDeletingWnd() override { *m_deleted = true; }

 protected:
  void PostNcDestroy() override { delete this; }

 private:
  bool* m_deleted;
};

const RECT kRect{0, 0, 100, 50};

TEST(MessageMap, TheMostDerivedEntryWinsAndTheBaseMapIsSearchedNext) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, "Panel", "orders", WS_OVERLAPPED, kRect, nullptr, 0));
  EXPECT_EQ(panel.SendMessage(WM_APP_NOTICE, 4), 10);
  EXPECT_EQ(panel.SendMessage(WM_APP_ONLY_BASE), 2);
  EXPECT_EQ(panel.SendMessage(WM_APP_UNHANDLED), 0);
  EXPECT_EQ(panel.heard, (std::vector<std::string>{"create orders", "panel notice 4", "base only"}));
}

TEST(MessageMap, CommandsReachSingleAndRangeEntries) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, "Panel", "orders", WS_OVERLAPPED, kRect, nullptr, 0));
  // Drops the "create orders" entry, leaving just the commands to compare.
  panel.heard.clear();
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANEL_OPEN, 0));
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST_PANEL + 3, 0));
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(ID_LAST_PANEL + 1, 0));
  EXPECT_EQ(panel.heard, (std::vector<std::string>{"open", "panel 3103"}));
}

TEST(MessageMap, TimersAndDestructionReachTheHandlers) {
  // Switched on before the timer is set, so that its 5000 are counted on the manual clock.
  win::ManualClock& clock = win::UseManualClock();
  auto* panel = new CPanelWnd;
  ASSERT_TRUE(panel->CreateEx(0, "Panel", "orders", WS_OVERLAPPED, kRect, nullptr, 0));
  panel->SetTimer(1004, 5000);
  clock.Advance(5000);
  win::PumpMessages();
  // Kept aside because DestroyWindow clears m_hWnd; the old value is needed to show that the
  // handle no longer leads to the object. The object itself lives on, so its list can be read
  // until the delete.
  HWND hwnd = panel->m_hWnd;
  EXPECT_EQ(CWnd::FromHandle(hwnd), panel);
  panel->DestroyWindow();
  EXPECT_EQ(panel->m_hWnd, nullptr);
  EXPECT_EQ(panel->heard.back(), "destroy");
  EXPECT_EQ(panel->heard[panel->heard.size() - 2], "timer 1004");
  EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
  delete panel;
  win::UseRealClock();
}

TEST(MessageMap, AVirtualWindowProcTakesMessagesWithoutAMap) {
  CCountingWnd counting;
  ASSERT_TRUE(counting.CreateEx(0, "Counting", "", 0, kRect, nullptr, 0));
  counting.SendMessage(WM_APP_NOTICE);
  EXPECT_EQ(counting.SendMessage(WM_APP_NOTICE), 2);
}

TEST(WindowObjects, ASelfDeletingWindowGoesWithItsHandle) {
  bool deleted = false;
  // No delete follows: the default handling of WM_CLOSE destroys the window, which deletes the
  // object. After that send the pointer must not be used.
  auto* window = new CSelfDeletingWnd(&deleted);
  ASSERT_TRUE(window->CreateEx(0, "Popup", "popup", WS_POPUP, kRect, nullptr, 0));
  ::SendMessageA(window->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(deleted);
}

TEST(WindowObjects, ChildrenAreFoundByIdAndDestroyedWithTheirParent) {
  CWnd parent;
  CWnd child;
  ASSERT_TRUE(parent.CreateEx(0, "Frame", "frame", WS_VISIBLE, kRect, nullptr, 0));
  ASSERT_TRUE(child.Create("Child", "child", WS_VISIBLE, kRect, &parent, 1201));
  EXPECT_EQ(parent.GetDlgItem(1201), &child);
  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_EQ(child.GetDlgCtrlID(), 1201);
  EXPECT_TRUE(child.IsWindowVisible());
  // Destroying the parent takes the child's window too and clears the handle in the child's
  // object. Both objects remain, which allows the attempt to create the child again.
  parent.DestroyWindow();
  EXPECT_EQ(child.m_hWnd, nullptr);
  // A child needs a living parent.
  EXPECT_FALSE(child.Create("Child", "child", 0, kRect, &parent, 1202));
}

TEST(WindowObjects, AWindowWithoutAnObjectGetsAWrapper) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "Frame", "frame", 0, kRect, nullptr, 0));
  // Detach leaves the window alive without an object. FromHandle must then supply a wrapper other
  // than owner, and the same one on the second call. As owner has let go of the handle, the window
  // is destroyed through the plain API.
  HWND hwnd = owner.Detach();
  CWnd* wrapper = CWnd::FromHandle(hwnd);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_NE(wrapper, &owner);
  EXPECT_EQ(wrapper->m_hWnd, hwnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), wrapper);
  ::DestroyWindow(hwnd);
}

TEST(RuntimeClass, KindsCreationAndLookUpByName) {
  CPanelWnd panel;
  EXPECT_TRUE(panel.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(panel.IsKindOf(RUNTIME_CLASS(CObject)));
  // The check climbs from the object's own class to its bases, so a plain CWnd is not a CPanelWnd.
  EXPECT_FALSE(CWnd().IsKindOf(RUNTIME_CLASS(CPanelWnd)));
  EXPECT_STREQ(panel.GetRuntimeClass()->m_lpszClassName, "CPanelWnd");

  // The caller owns the new object and deletes it through the CObject pointer.
  CObject* made = RUNTIME_CLASS(CPanelWnd)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CPanelWnd));
  delete made;

  EXPECT_EQ(CRuntimeClass::FromName("CPanelWnd"), RUNTIME_CLASS(CPanelWnd));
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);  // not dynamic-creatable
}

}  // namespace
