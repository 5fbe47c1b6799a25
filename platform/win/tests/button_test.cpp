/*
 * Drives the classic button and static controls through window messages and checks what a program
 * can observe of them: the check state, the codes sent to the parent and the pixels drawn. The
 * controls live in a ControlParent, which lists the notification codes it hears; Take hands over
 * that list and empties it, so an assertion on it covers everything since the last Take. Messages
 * are sent, not posted, so a state read after a click is already final. Drawing is judged on the
 * pictures win::RenderWindow returns.
 */
#include "win/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "classic_test_parent.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/static.h"

namespace {

using classic_test::ControlParent;

UINT Check(HWND button) { return static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)); }

// Presses and releases at (3, 3), inside the buttons made here, because the click happens on the
// release and only if that lands on the button.
void Click(HWND button) {
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

TEST(Button, ClicksChangeEachKindAsItsStyleSays) {
  const struct {
    const char* name;
    DWORD kind;
    // Holds the expected check state after each click; its length also sets how many clicks the
    // case makes and how many BN_CLICKED it expects.
    std::vector<UINT> afterEachClick;
  } cases[] = {
      {"a plain check box only tells", BS_CHECKBOX, {0, 0}},
      {"an automatic check box ticks and clears", BS_AUTOCHECKBOX, {1, 0}},
      {"an automatic three-state box goes round", BS_AUTO3STATE, {1, 2, 0}},
      {"a plain three-state box only tells", BS_3STATE, {0}},
      {"an automatic radio button stays checked", BS_AUTORADIOBUTTON, {1, 1}},
      {"a push button has no check", BS_PUSHBUTTON, {0}},
  };
  for (const auto& c : cases) {
    // A new parent for each case starts with an empty list, so codes of one kind cannot be counted
    // for the next.
    ControlParent parent;
    HWND button = parent.Make(WC_BUTTONA, c.kind, RECT{0, 0, 100, 20}, "label");
    std::vector<UINT> states;
    for (std::size_t click = 0; click < c.afterEachClick.size(); ++click) {
      Click(button);
      states.push_back(Check(button));
    }
    EXPECT_EQ(states, c.afterEachClick) << c.name;
    const std::vector<UINT> heard = parent.Take();
    // Counts BN_CLICKED alone, so other codes in the list do not matter. The plain kinds must
    // notify too, although their state stays 0.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), BN_CLICKED), static_cast<long>(c.afterEachClick.size())) << c.name;
  }
}

TEST(Button, KeysMessagesAndTheLimitsOfTheCheckState) {
  ControlParent parent;
  HWND box = parent.Make(WC_BUTTONA, BS_AUTOCHECKBOX, RECT{0, 0, 100, 20}, "box");
  // The space key acts like the mouse: key down only pushes the button, and key up makes the click
  // that ticks the box.
  SendMessageA(box, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessageA(box, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(Check(box), BST_CHECKED);
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(box), BST_UNCHECKED);
  // BST_INDETERMINATE is 2, but a two-state box knows only 0 and 1, so the value is cut to 1.
  SendMessageA(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(Check(box), BST_CHECKED) << "a two-state box takes its highest state";

  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // The button is 100 wide, so x = 300 is outside it. The box is checked before the press and must
  // still be checked.
  SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
  EXPECT_EQ(Check(box), BST_CHECKED) << "a release off the button is no click";
  EnableWindow(box, FALSE);
  Click(box);
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(box), BST_CHECKED) << "a disabled button takes no clicks";
  // Two codes in all: one from the space key, one from the first BM_CLICK. BM_SETCHECK, the
  // release outside and the clicks while disabled add none.
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST(Button, AnAutomaticRadioButtonClearsTheOthersOfItsGroupOnly) {
  ControlParent parent;
  // Stacks the buttons by id: id 2 covers y from 40 to 58. The plain radio button, id 3, takes the
  // next slot at 60.
  const auto radio = [&](UINT id, DWORD extra) {
    return parent.Make(WC_BUTTONA, BS_AUTORADIOBUTTON | extra,
                       RECT{0, static_cast<LONG>(20 * id), 100, static_cast<LONG>(20 * id + 18)}, "r", id);
  };
  HWND first = radio(1, WS_GROUP);
  HWND second = radio(2, 0);
  HWND plain = parent.Make(WC_BUTTONA, BS_RADIOBUTTON, RECT{0, 60, 100, 78}, "p", 3);
  HWND nextGroup = radio(4, WS_GROUP);
  // CheckDlgButton sets one button and clears no other, so three buttons can start checked across
  // two groups. WS_GROUP on id 4 ends the group of ids 1 to 3.
  CheckDlgButton(parent.m_hWnd, 1, BST_CHECKED);
  CheckDlgButton(parent.m_hWnd, 3, BST_CHECKED);
  CheckDlgButton(parent.m_hWnd, 4, BST_CHECKED);
  Click(second);
  EXPECT_EQ(Check(first), BST_UNCHECKED);
  EXPECT_EQ(Check(second), BST_CHECKED);
  EXPECT_EQ(Check(plain), BST_CHECKED) << "only automatic radio buttons are cleared";
  EXPECT_EQ(Check(nextGroup), BST_CHECKED) << "another group";
  EXPECT_TRUE(GetWindowLongA(second, GWL_STYLE) & WS_TABSTOP) << "the checked radio button is the tab stop";

  // Unlike a click, CheckRadioButton goes by the id range 1 to 3 and not by the kind of button, so
  // the plain radio button is cleared as well, while id 4 lies outside the range.
  EXPECT_TRUE(CheckRadioButton(parent.m_hWnd, 1, 3, 1));
  EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 1), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 2), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 3), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 4), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 99), 0u);
  // Ids 2 and 3 are unchecked by now, so the search through 2 to 4 ends at 4.
  EXPECT_EQ(parent.GetCheckedRadioButton(2, 4), 4);
  EXPECT_FALSE(CheckDlgButton(parent.m_hWnd, 99, BST_CHECKED));
}

// A button that draws itself, made owner-drawn as the system's icon buttons do it.
class CFaceButton : public CButton {
 public:
  std::vector<UINT> states;
  void DrawItem(LPDRAWITEMSTRUCT draw) override {
    EXPECT_EQ(draw->CtlType, ODT_BUTTON);
    // 60 is the width given to Create, so the rectangle is the button's own and not the parent's.
    EXPECT_EQ(draw->rcItem.right, 60);
    states.push_back(draw->itemState);
  }
};

TEST(Button, AnOwnerDrawnButtonIsDrawnByItsObjectAndHearsDoubleClicks) {
  ControlParent parent;
  CFaceButton button;
  ASSERT_TRUE(button.Create("face", WS_VISIBLE, RECT{0, 0, 60, 24}, &parent, classic_test::kControlId));
  // 0xF4 clears bits 0, 1 and 3 and all above the low byte; BS_OWNERDRAW (0x0B) then fills the
  // type bits, so a push button's type 0 becomes 0x0B.
  button.SendMessage(BM_SETSTYLE, (GetWindowLongA(button.m_hWnd, GWL_STYLE) & 0xF4) | BS_OWNERDRAW, TRUE);
  EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, BS_OWNERDRAW);
  button.SetState(TRUE);
  // Rendering the parent draws its child too, which gives the first recorded state; rendering the
  // button alone gives the second.
  ASSERT_TRUE(win::RenderWindow(parent.m_hWnd));
  EnableWindow(button.m_hWnd, FALSE);
  ASSERT_TRUE(win::RenderWindow(button.m_hWnd));
  EXPECT_EQ(button.states, (std::vector<UINT>{ODS_SELECTED, ODS_SELECTED | ODS_DISABLED}));
  // Must be enabled again first, as a disabled button takes no mouse input.
  EnableWindow(button.m_hWnd, TRUE);
  button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{BN_DOUBLECLICKED}));
}

TEST(Button, ACheckedCheckBoxShowsItsTick) {
  ControlParent parent;
  HWND box = parent.Make(WC_BUTTONA, BS_CHECKBOX, RECT{0, 0, 80, 13}, "");
  // Taken before the check is set, so that the same pixels can be compared without and with the
  // tick.
  const auto unticked = win::RenderWindow(box);
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  const auto ticked = win::RenderWindow(box);
  ASSERT_TRUE(unticked && ticked);
  // The box is 13 pixels square at the left; the tick runs down to (5, 7) and up to (9, 3), three thick.
  for (const POINT point : {POINT{4, 6}, POINT{5, 8}, POINT{8, 5}}) {
    EXPECT_EQ(ticked->Pixel(point.x, point.y), GetSysColor(COLOR_WINDOWTEXT)) << point.x << "," << point.y;
    EXPECT_EQ(unticked->Pixel(point.x, point.y), GetSysColor(COLOR_WINDOW)) << point.x << "," << point.y;
  }
  EXPECT_EQ(ticked->Pixel(0, 0), GetSysColor(COLOR_BTNSHADOW)) << "the box's frame";
  EXPECT_EQ(ticked->Pixel(40, 6), GetSysColor(COLOR_BTNFACE)) << "the empty label on the dialog colour";
}

TEST(Button, AGroupBoxShowsTheControlsItGroups) {
  ControlParent parent;
  // Made first, as a template lists it: the group box lies above the check box it frames.
  HWND group = parent.Make(WC_BUTTONA, BS_GROUPBOX, RECT{0, 0, 120, 60}, "way");
  HWND box = parent.Make(WC_BUTTONA, BS_CHECKBOX, RECT{10, 20, 90, 33}, "");
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  // The extended style lets the siblings below the group box be painted first, so the box does not
  // cover them.
  EXPECT_NE(GetWindowLongA(group, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  const auto picture = win::RenderWindow(parent.m_hWnd);
  ASSERT_TRUE(picture);
  // The check box's origin (10, 20) plus (5, 8), a point of the tick.
  EXPECT_EQ(picture->Pixel(10 + 5, 20 + 8), GetSysColor(COLOR_WINDOWTEXT)) << "the tick shows through";
  EXPECT_EQ(picture->Pixel(0, 40), GetSysColor(COLOR_BTNSHADOW)) << "the group's frame";
}

TEST(Static, ImagesOfTheStaticsKindOnlyAndClicksWithNotify) {
  ControlParent parent;
  HWND icon = parent.Make(WC_STATICA, SS_ICON | SS_NOTIFY, RECT{0, 0, 32, 32});
  HICON first = win::CreateIconFromPicture(win::Picture(16, 16, RGB(255, 0, 0)));
  HICON second = win::CreateIconFromPicture(win::Picture(16, 16, RGB(0, 0, 255)));
  // Setting an image returns the one it replaces: 0 at first, then the first icon.
  EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(first), 0), 0);
  EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  // The 1 is no real bitmap handle; the request is refused for its kind, and the second icon stays
  // in place.
  EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_BITMAP, 1), 0) << "an icon static shows no bitmap";
  EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(second));
  const auto picture = win::RenderWindow(icon);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(8, 8), RGB(0, 0, 255));
  SendMessageA(icon, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageA(icon, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  HWND text = parent.Make(WC_STATICA, SS_LEFT, RECT{0, 40, 100, 60}, "text", 2);
  SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{STN_CLICKED, STN_DBLCLK})) << "without SS_NOTIFY nothing";
  // The static does not own the icons it shows, so they are destroyed here.
  DestroyIcon(first);
  DestroyIcon(second);
}

}  // namespace
