// The compose header pane docked at the top of a view, as the compose view docks it: its controls and their
// places, the Bcc row and the height the pane asks for, the Tab walk, the fields' limits, and picking
// recipients through the picker.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/UserDlg.h"
#include "compose/ZylMailTitleWnd.h"
#include "postwick_test_support.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/uidriver.h"
#include "zylfc/ZylView.h"

namespace {

using namespace postwick_test;
namespace ui = win::ui;
using win::UiItem;
using Pane = CZylMailTitleWnd;

// The pane is docked along the top and takes the view's whole width, so the expected field widths
// derive from this: 500 - 152 - 8 = 340.
constexpr int kViewWidth = 500;

CRect RectIn(const CWnd& wnd, const CWnd& parent) {
  CRect rect;
  wnd.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  return rect;
}

// "x,y wxh" of a control of the pane, or "hidden".
std::string Place(const Pane& pane, int id) {
  const CWnd* control = pane.GetDlgItem(id);
  // A control that does not exist and one that is merely invisible both give "hidden"; the tests
  // do not tell them apart.
  if (!control || !control->IsWindowVisible()) return "hidden";
  const CRect rect = RectIn(*control, pane);
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.Width()) + "x" +
         std::to_string(rect.Height());
}

// Whether the rectangle holds a pixel of the label's ink: the default text colour, black.
bool InkIn(const win::Picture& picture, const CRect& rect) {
  // Right and bottom are exclusive, as in any CRect.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (picture.Pixel(x, y) == RGB(0, 0, 0)) return true;
  return false;
}

// n distinct user ids, each followed by ",".
std::string UserIds(int n) {
  std::string ids;
  for (int i = 0; i < n; ++i) {
    // The number is padded to five digits, so an id with its comma is 7 + 5 + 1 = 13 bytes: i = 7
    // gives "001002000007,". The padding length is unsigned, so n must not go above 100000.
    const std::string digits = std::to_string(i);
    ids += "0010020" + std::string(5 - digits.size(), '0') + digits + ",";
  }
  return ids;
}

// Each test gets a logged-in module and a real view with the header pane docked above an editor
// window. Tests change the pane through its setters or through simulated input, then read back its
// controls.
class MailTitleTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    // The picker tests count on this order: row 0 of the contact list is 王五 and row 1 is 李四.
    tables_.contacts = {Contact("001001000004", "王五"), Contact("001001000002", "李四")};
    module_ = std::make_unique<PostwickUnderHost>(&tables_);
    ASSERT_TRUE(module_->LogIn());
    module_->Resource()->InitMailFolders();
    // The driver is one instance shared by all tests, so what an earlier test left in it is
    // dropped first.
    driver_.Reset();

    ASSERT_TRUE(view_.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, kViewWidth, 400), nullptr, 0));
    // The rectangles given to the editor and the pane are placeholders; docking gives both their
    // real places.
    ASSERT_TRUE(editor_.Create("编辑器", 0, CRect(30, 30, 60, 60), 1, 1, &view_));
    ASSERT_TRUE(pane_.Create("标题", 0, CRect(30, 30, 60, 60), 1, 2, &view_));
    for (CZylWnd* wnd : {static_cast<CZylWnd*>(&editor_), static_cast<CZylWnd*>(&pane_)}) {
      wnd->LockDockStatus(1);
      wnd->Show(1);
    }
    ASSERT_TRUE(view_.DockZylWnd(&pane_, &editor_, kZylSideTop, 0.2, 1, 1));
    // Queued messages are handled here, so that a test measures the finished layout.
    win::PumpMessages();
  }
  void TearDown() override {
    // The children go before the view that holds them, and the module goes last, once no window is
    // left to use it.
    pane_.DestroyWindow();
    editor_.DestroyWindow();
    view_.DestroyWindow();
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    module_.reset();
    PostwickRootTest::TearDown();
  }

  int AskedHeight() {
    CSize size(0, 0);
    // The size starts at zero and the pane fills in only the height; a width that stays 0 shows it
    // leaves that side to the frame.
    pane_.OnSetZylWndDockSize(size);
    EXPECT_EQ(size.cx, 0);
    return size.cy;
  }

  HWND Control(int id) const { return pane_.GetDlgItem(id)->GetSafeHwnd(); }

  // Presses the pane's button with a script for the picker it opens.
  void Pick(int button, std::vector<win::UiStep> steps) {
    // The script has to be queued before the click, because the click itself opens the picker.
    driver_.ExpectDialog(CUserDlg::kTemplateId, std::move(steps));
    ASSERT_TRUE(win::ClickAt(Control(button), {10, 10}));
    win::PumpMessages();
  }

  // Declared before module_, which gets its address, so that it is destroyed after it.
  MessagingTables tables_;
  std::unique_ptr<PostwickUnderHost> module_;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  CZylView view_;
  CZylWnd editor_;
  Pane pane_;
};

TEST_F(MailTitleTest, ANewPaneShowsSubjectToAndCcAndAsksFor92) {
  // Rows are 28 pixels apart, with each field one pixel below the top of its button: 4 and 5, 32
  // and 33. With the Bcc row hidden the subject takes the third row, at 61.
  const std::string field = " " + std::to_string(kViewWidth - 152 - 8) + "x22";
  const struct {
    int id;
    std::string place;
  } controls[] = {
      {Pane::kToButtonId, "8,4 140x24"},  {Pane::kToId, "152,5" + field},
      {Pane::kCcButtonId, "8,32 140x24"}, {Pane::kCcId, "152,33" + field},
      {Pane::kBccButtonId, "hidden"},     {Pane::kBccId, "hidden"},
      {Pane::kSubjectId, "152,61" + field},
  };
  for (const auto& c : controls) EXPECT_EQ(Place(pane_, c.id), c.place) << c.id;
  EXPECT_FALSE(pane_.IsBccRowShown());
  EXPECT_EQ(AskedHeight(), Pane::kHeight);
  // The height asked for and the height the frame really gives are checked apart, since the second
  // depends on the docking too.
  EXPECT_EQ(RectIn(pane_, view_).Height(), 92);
  EXPECT_EQ(::GetFocus(), Control(Pane::kSubjectId));
}

TEST_F(MailTitleTest, TheBccRowMovesTheSubjectDownAndAsksFor116) {
  pane_.ShowBccRow(TRUE);
  win::PumpMessages();
  EXPECT_EQ(Place(pane_, Pane::kBccButtonId), "8,60 140x24");
  // Seven characters take in the space after the coordinates, so "152,61 " cannot match a control
  // at 152,610.
  EXPECT_EQ(Place(pane_, Pane::kBccId).substr(0, 7), "152,61 ");
  // The subject drops by a whole row, 61 + 28 = 89, while the pane grows by 24, from 92 to 116.
  EXPECT_EQ(Place(pane_, Pane::kSubjectId).substr(0, 7), "152,89 ");
  EXPECT_EQ(AskedHeight(), Pane::kHeightWithBcc);
  EXPECT_EQ(RectIn(pane_, view_).Height(), 116) << "the frame is laid out again";

  pane_.ShowBccRow(FALSE);
  win::PumpMessages();
  EXPECT_EQ(Place(pane_, Pane::kBccId), "hidden");
  EXPECT_EQ(Place(pane_, Pane::kSubjectId).substr(0, 7), "152,61 ");
  EXPECT_EQ(RectIn(pane_, view_).Height(), 92);
}

TEST_F(MailTitleTest, TheSubjectLabelIsPaintedBesideTheSubjectField) {
  // Beside the subject field in its first place (where the Bcc button goes) and in its place below the Bcc row.
  const CRect firstPlace(58, 66, 150, 80);
  // Both rectangles end at x = 150, short of the fields at 152, so text inside a field is not
  // taken for the label. Their heights lie within the subject field's rows, which start at 61 and
  // at 89.
  const CRect lowerPlace(58, 90, 150, 104);
  std::optional<win::Picture> picture = win::RenderWindow(pane_.GetSafeHwnd());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(InkIn(*picture, firstPlace));
  EXPECT_FALSE(InkIn(*picture, lowerPlace));
  // The point lies left of and above every control, so it shows the pane's own background.
  EXPECT_EQ(picture->Pixel(2, 2), ::GetSysColor(COLOR_BTNFACE));

  pane_.ShowBccRow(TRUE);
  win::PumpMessages();
  picture = win::RenderWindow(pane_.GetSafeHwnd());
  ASSERT_TRUE(picture);
  // Only the lower place is checked now: the Bcc button covers the first one, and ink there could
  // be its caption.
  EXPECT_TRUE(InkIn(*picture, lowerPlace));
}

TEST_F(MailTitleTest, TabWalksThePaneAndFromTheLastControlBackToTheSubject) {
  const struct {
    const char* name;
    bool bccRow;
    int from;
    int to;
  } cases[] = {
      {"subject to the To button", false, Pane::kSubjectId, Pane::kToButtonId},
      {"To field to the Cc button", false, Pane::kToId, Pane::kCcButtonId},
      {"Cc field: the hidden Bcc row is passed over", false, Pane::kCcId, Pane::kSubjectId},
      {"Cc field to the Bcc button", true, Pane::kCcId, Pane::kBccButtonId},
      {"Bcc field, the last, to the subject", true, Pane::kBccId, Pane::kSubjectId},
  };
  // With text already in the field, a Tab that was typed instead of moving the focus would show up
  // in the final check.
  pane_.SetSubject("主题");
  for (const auto& c : cases) {
    // The pane is shared by the cases, so each one sets the row it needs.
    pane_.ShowBccRow(c.bccRow);
    win::PumpMessages();
    ASSERT_TRUE(win::PressKey(Control(c.from), VK_TAB)) << c.name;
    EXPECT_EQ(::GetFocus(), Control(c.to)) << c.name;
  }
  EXPECT_EQ(pane_.GetSubject(), "主题") << "no Tab character is typed";
}

TEST_F(MailTitleTest, TheSubjectTakes254BytesCutAtACharacterBoundary) {
  // Typing and SetSubject reach the field by different ways, so the limit is tried on both.
  ASSERT_TRUE(win::TypeText(Control(Pane::kSubjectId), std::string(255, 's')));
  EXPECT_EQ(std::string(pane_.GetSubject().GetString()), std::string(254, 's')) << "typed";

  std::string chinese;
  // Each character is two bytes, 256 in all. Behind a single "a", byte 254 would be the first half
  // of a character, so that half is dropped and 1 + 126 * 2 = 253 bytes stay.
  for (int i = 0; i < 128; ++i) chinese += "字";
  const struct {
    const char* name;
    std::string subject;
    std::size_t kept;
  } cases[] = {
      {"254 bytes", std::string(254, 'a'), 254},
      {"128 double-byte characters: 127", chinese, 254},
      {"one byte and 127 double-byte characters: 126 of them", "a" + chinese.substr(0, 254), 253},
  };
  for (const auto& c : cases) {
    pane_.SetSubject(c.subject.c_str());
    EXPECT_EQ(std::string(pane_.GetSubject().GetString()), c.subject.substr(0, c.kept)) << c.name;
  }
}

TEST_F(MailTitleTest, RecipientFieldsKeepWholeRecipientsWithinTheirLimit) {
  // The limit is 8000 bytes. 615 ids make 7995, which leaves room for five more: "abcd," and
  // "abcde" fit exactly. "abcdef" makes 8001, so the text is cut back to the last comma, at 7995.
  // With no comma to cut back to, nothing is kept.
  const std::string many = UserIds(700);  // 13 bytes each
  const struct {
    const char* name;
    std::string field;
    std::string kept;
  } cases[] = {
      {"GBK names, empty items and doubled commas stay as given", ",张三,,李四,", ",张三,,李四,"},
      {"exactly the limit", many.substr(0, 7995) + "abcd,", many.substr(0, 7995) + "abcd,"},
      {"the limit without the last comma", many.substr(0, 7995) + "abcde", many.substr(0, 7995) + "abcde"},
      {"one byte over: the last recipient goes", many.substr(0, 7995) + "abcdef", many.substr(0, 7995)},
      {"far over: the recipients that fit whole", many, many.substr(0, 7995)},
      {"one recipient longer than the field", std::string(9000, 'x'), ""},
  };
  for (const auto& c : cases) {
    pane_.SetCc(c.field.c_str());
    EXPECT_EQ(std::string(pane_.GetCc().GetString()), c.kept) << c.name;
  }
}

TEST_F(MailTitleTest, EachButtonPicksIntoItsOwnField) {
  const struct {
    int button;
    int field;
  } cases[] = {{Pane::kToButtonId, Pane::kToId}, {Pane::kCcButtonId, Pane::kCcId}, {Pane::kBccButtonId, Pane::kBccId}};
  for (const auto& c : cases) {
    pane_.SetTo("");
    pane_.SetCc("");
    pane_.SetBcc("");
    // Shown after the fields are cleared, because the Bcc button has to be visible to be clicked.
    pane_.ShowBccRow(TRUE);
    Pick(c.button, {ui::DoubleClick(CUserDlg::kContactListId, UiItem::Row(0)), ui::Press(IDOK)});
    for (int field : {Pane::kToId, Pane::kCcId, Pane::kBccId}) {
      char text[64] = {};
      ::GetWindowTextA(Control(field), text, sizeof text);
      // The picker ends each recipient with a comma, the last one included. The other two fields
      // must stay empty, so a pick that lands in the wrong box fails here.
      EXPECT_EQ(std::string(text), field == c.field ? "王五," : "") << c.button << " " << field;
    }
  }
}

TEST_F(MailTitleTest, PickingABccRecipientShowsTheBccRowAndClearingItHidesIt) {
  // The Bcc button is hidden with its row: the picker opened for To fills the Bcc box too.
  Pick(Pane::kToButtonId,
       {ui::Click(CUserDlg::kContactListId, UiItem::Row(1)), ui::Press(CUserDlg::kAddBccId), ui::Press(IDOK)});
  EXPECT_EQ(pane_.GetBcc(), "李四,");
  EXPECT_TRUE(pane_.IsBccRowShown());
  EXPECT_EQ(Place(pane_, Pane::kSubjectId).substr(0, 7), "152,89 ");
  EXPECT_EQ(RectIn(pane_, view_).Height(), 116);

  // The menu is announced from within the script, just before the right click that opens it on the
  // Bcc box.
  Pick(Pane::kBccButtonId, {ui::Call([this] { driver_.ExpectMenu(ui::MenuItem("全删")); }),
                            ui::RightClick(CUserDlg::kBccBoxId), ui::Press(IDOK)});
  EXPECT_EQ(pane_.GetBcc(), "");
  EXPECT_FALSE(pane_.IsBccRowShown());
  EXPECT_EQ(RectIn(pane_, view_).Height(), 92);
  // The button that was clicked is hidden with its row, so the focus has to move to a visible
  // control.
  EXPECT_EQ(::GetFocus(), Control(Pane::kSubjectId));
}

TEST_F(MailTitleTest, ThePickerGetsEachRecipientOnceAndCancelChangesNothing) {
  // Cancel leaves the text exactly as typed, with its duplicate and without a final comma. OK
  // writes the fields back from the picker: duplicates and empty items are gone and each name ends
  // in a comma. This holds for Cc too, although the picker was opened for To.
  pane_.SetTo("a,b,a");
  pane_.SetCc(",,x,,x,");
  Pick(Pane::kToButtonId, {ui::Press(IDCANCEL)});
  EXPECT_EQ(pane_.GetTo(), "a,b,a");

  Pick(Pane::kToButtonId, {ui::Press(IDOK)});
  EXPECT_EQ(pane_.GetTo(), "a,b,");
  EXPECT_EQ(pane_.GetCc(), "x,");
  EXPECT_EQ(pane_.GetBcc(), "");
}

TEST_F(MailTitleTest, APickThatOverflowsAFieldSaysHowManyWereLeftOut) {
  // Five bytes are left below the limit of 8000. "王五," is two double-byte characters and a comma,
  // so it fills them exactly; "李四," no longer fits and is the one recipient the message counts.
  const std::string full = UserIds(615);  // 7995 bytes
  pane_.SetTo(full.c_str());
  Pick(Pane::kToButtonId, {ui::Click(CUserDlg::kContactListId, UiItem::Row(0)), ui::Press(CUserDlg::kAddToId),
                           ui::Click(CUserDlg::kContactListId, UiItem::Row(1)), ui::Press(CUserDlg::kAddToId),
                           ui::Call([this] { driver_.ExpectMessageBox(IDOK); }), ui::Press(IDOK)});
  EXPECT_EQ(std::string(pane_.GetTo().GetString()), full + "王五,") << "the recipients that fit whole";
  const auto boxes = driver_.Records(win::UiKind::MessageBox);
  // Fatal, because the next line reads the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("1个收件人"), std::string::npos) << boxes[0].text;
}

}  // namespace
