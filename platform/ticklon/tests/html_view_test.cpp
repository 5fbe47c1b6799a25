// The HTML page control: its pages, the element calls the panes make, and every click reaching the hook the
// header promises, with nothing ever loaded.
#include "ticklon/TicklonHtmlViewCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hook_recording_view.h"
#include "ticklon/HtmlLayout.h"
#include "win/clipboard.h"
#include "win/clock.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/TempRoot.h"

namespace {

// A view that writes down every hook call as one line.
class RecordingView : public ticklon_test::HookRecordingView {
 public:
  void OnMailCmd(LPCSTR address) override { calls.push_back(std::string("mail ") + address); }
  void OnAppCmd(LPCSTR command) override { calls.push_back(std::string("app ") + command); }
  // The answer 1 travels back through RightClickElement, which lets a test tell a handled click
  // from the FALSE for an id that is not on the page.
  int OnDoElementProcessor(const HtmlElementInfo& element, CPoint) override {
    calls.push_back("element " + element.kind + " " + element.id);
    return 1;
  }
};

// One link for each kind of routing, then an anchor without href and a checkbox, both of which
// must reach no link hook. The id Mail has a capital so that lookups for "mail" show that ids
// match in any case.
constexpr const char* kLinks =
    "<p><a id=scracept href=\"app:qqscr[scracept:1]\">接受</a></p>"
    "<p><a id=Mail href=\"mailto:someone@example.com\">mail</a></p>"
    "<p><a id=web href=\"http://example.com/x\">web</a></p>"
    "<p><a id=noHref>none</a><input id=box type=checkbox name=HisDel_3></p>";

class HtmlViewTest : public testing::Test {
 protected:
  // The view is a child window, so the parent has to exist first. A failed ASSERT ends the setup
  // and the test body is then skipped.
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(view_.Create(RECT{0, 0, 400, 300}, &parent_, kViewId));
    parent_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The child goes before its parent, since destroying the parent would take the child window
    // with it.
    view_.DestroyWindow();
    parent_.DestroyWindow();
  }

  // The client point at the middle of the first drawn box of the element with id (or of a box inside it).
  CPoint PointOf(const char* id) {
    const xmlNode* element = view_.Document().ElementNode(id);
    CRect client;
    view_.GetClientRect(&client);
    // Lays the page out again at the view's own client width, because another width would break
    // lines elsewhere and move the boxes. The resulting point is in page coordinates and no scroll
    // offset is taken off, so it is a client point only while the view stands at the top.
    const auto layout = ticklon::HtmlLayout::Build(view_.Document().Body(), client.Width(), {});
    for (const ticklon::HtmlBox& box : layout.Boxes()) {
      if (box.element == element || box.link == element) return box.rect.CenterPoint();
    }
    // ADD_FAILURE does not stop the test, so the point returned next lies outside the client area,
    // where a click cannot hit some other element by chance.
    ADD_FAILURE() << "no box of " << id;
    return CPoint(-1, -1);
  }

  // The UI driver steps address the view by this control id, so a second view under the same
  // parent needs a different one.
  static constexpr UINT kViewId = 4101;
  CWnd parent_;
  RecordingView view_;
};

// An unknown or empty name answers kUnknownPage but still leaves a usable page, with the same body
// as script.htm. Names match in any case, and the complete hook gets the name as the caller
// spelled it.
TEST_F(HtmlViewTest, LoadsTheModulesOwnPages) {
  const struct {
    const char* name;
    int answer;
    const char* body;
  } cases[] = {
      {"view.htm", 0, ""},
      {"EDIT.HTM", 0, ""},
      {"note.htm", 0, ""},
      {"script.htm", 0, "<p>暂时还没有内容。</p>"},
      {"other.htm", CTicklonHtmlViewCtrl::kUnknownPage, "<p>暂时还没有内容。</p>"},
      {"", CTicklonHtmlViewCtrl::kUnknownPage, "<p>暂时还没有内容。</p>"},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    EXPECT_EQ(view_.LoadResourcePage(c.name), c.answer) << c.name;
    EXPECT_STREQ(view_.GetHtmlStr(), c.body) << c.name;
    // The complete call is expected for known pages only, and it must have come by the time
    // LoadResourcePage returns, as no messages are pumped here.
    const std::vector<std::string> complete =
        c.answer == 0 ? std::vector<std::string>{std::string("complete ") + c.name} : std::vector<std::string>{};
    EXPECT_EQ(view_.calls, complete) << c.name;
  }
  // Runs on the page left by the last row, the empty name, so the fallback page has styles too.
  // They are looked for in PageHtml because GetHtmlStr gives the body alone.
  EXPECT_NE(view_.Document().PageHtml().find(".mine"), std::string::npos) << "the styles of the page";
}

TEST_F(HtmlViewTest, WritesReadsAndReplacesThePage) {
  view_.LoadResourcePage("view.htm");
  view_.SetHtmlStr("<p>一</p>");
  view_.InsertHtmlStr(kLinks);
  // The whole element is replaced, tag and id included, so the same id is no longer found by the
  // second call or by GetElement.
  EXPECT_TRUE(view_.ReplaceHtmlByID("scracept", "接受了"));
  EXPECT_FALSE(view_.ReplaceHtmlByID("scracept", "again"));
  HtmlElementInfo info;
  EXPECT_FALSE(view_.GetElement("scracept", info));
  ASSERT_TRUE(view_.GetElement("mail", info));
  EXPECT_EQ(info.href, "mailto:someone@example.com");
  const std::string page = view_.GetHtmlStr().GetString();
  // A search by rfind from position 0 can match only at the start, so this tests that the page
  // begins with the text. The new words stand inside the paragraph that held the link.
  EXPECT_EQ(page.rfind("<p>一</p><p>接受了</p>", 0), 0u) << page;
  EXPECT_TRUE(view_.SetObjectProperty("box", ticklon::kFileCopyProgress, 1) == FALSE) << "not an object";
}

// The app: and mailto: schemes are matched in any case, cut off and sent to their own hooks. Other
// links, javascript: and the empty one included, go to the navigation hook with the href
// unchanged.
TEST_F(HtmlViewTest, RoutesClicksByScheme) {
  view_.cancelNavigation = TRUE;  // the hook is asked; nothing is fetched
  view_.SetHtmlStr(kLinks);
  const CString page = view_.GetHtmlStr();
  const struct {
    const char* href;
    const char* call;
  } cases[] = {
      {"app:hpage[1]", "app hpage[1]"},
      {"APP:histy[all]", "app histy[all]"},
      {"mailto:a@b.c", "mail a@b.c"},
      {"http://example.com/", "navigate http://example.com/"},
      {"javascript:alert(1)", "navigate javascript:alert(1)"},
      {"", "navigate "},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    // The answer is TRUE even where the hook cancels the navigation: it says that the click was
    // handled, not that a page was opened.
    EXPECT_TRUE(view_.ClickLink(c.href));
    EXPECT_EQ(view_.calls, std::vector<std::string>{c.call}) << c.href;
  }
  // Three more links were clicked after the mailto: row, so the last mail address must outlive
  // later clicks of other kinds.
  EXPECT_STREQ(view_.GetMailAddress(), "a@b.c");
  EXPECT_STREQ(view_.GetHtmlStr(), page) << "a cancelled navigation keeps the page";
}

// An anchor without href answers FALSE just like a missing id. The checkbox answers TRUE with no
// hook call, because its click only changes its own state.
TEST_F(HtmlViewTest, ClicksOnElementsById) {
  view_.cancelNavigation = TRUE;
  view_.SetHtmlStr(kLinks);
  const struct {
    const char* id;
    BOOL answer;
    std::vector<std::string> calls;
  } cases[] = {
      {"SCRACEPT", TRUE, {"app qqscr[scracept:1]"}},
      {"mail", TRUE, {"mail someone@example.com"}},
      {"web", TRUE, {"navigate http://example.com/x"}},
      {"noHref", FALSE, {}},
      {"missing", FALSE, {}},
      {"box", TRUE, {}},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    EXPECT_EQ(view_.ClickElement(c.id), c.answer) << c.id;
    EXPECT_EQ(view_.calls, c.calls) << c.id;
  }
  HtmlElementInfo box;
  // The element is read after the click, since its outer markup is written from the current state
  // of the document.
  ASSERT_TRUE(view_.GetElement("box", box));
  EXPECT_NE(box.outer.find("checked"), std::string::npos) << "the click checked the box";
}

// A ticked box without a value posts name=on and an unticked one posts nothing. The form's action
// is empty, which leaves two spaces between "navigate" and "post" in the recorded line.
TEST_F(HtmlViewTest, SubmitsFormsWithTheirPostData) {
  view_.LoadResourcePage("script.htm");
  view_.SetHtmlStr(
      "<form action=\"\" method=\"POST\" name=\"HisDelete\">"
      "<div class=mine><input type=checkbox name=HisDel_12>一</div>"
      "<div class=other><input type=checkbox name=HisDel_13>二</div></form>");
  EXPECT_STREQ(view_.CallJScript("doCheckBox", {CString("1")}), "");
  // Loading script.htm has already recorded a complete call, which would otherwise stand first in
  // the list compared below.
  view_.calls.clear();
  EXPECT_TRUE(view_.SubmitForm("HisDelete"));
  EXPECT_FALSE(view_.SubmitForm("Other"));
  // Argument 3 flips each box. Both were ticked by argument 1, so both are now clear and the
  // second submit carries empty post data.
  view_.CallJScript("doCheckBox", {CString("3")});
  view_.SubmitForm("HisDelete");
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"navigate  post HisDel_12=on&HisDel_13=on", "navigate  post "}));
}

TEST_F(HtmlViewTest, CallsOnlyRegisteredFunctions) {
  // One box starts clear and one ticked, so flipping gives a result that neither ticking both nor
  // clearing both could give. The rows share this page: 3 flips to a ticked and b clear, 2 clears
  // both, and the last three rows must change nothing.
  view_.SetHtmlStr("<input type=checkbox name=a><input type=checkbox name=b checked>");
  const struct {
    const char* name;
    std::vector<CString> args;
    const char* page;
  } cases[] = {
      {"doCheckBox", {"3"}, "<input type=\"checkbox\" name=\"a\" checked><input type=\"checkbox\" name=\"b\">"},
      {"doCheckBox", {"2"}, "<input type=\"checkbox\" name=\"a\"><input type=\"checkbox\" name=\"b\">"},
      {"doCheckBox", {"9"}, "<input type=\"checkbox\" name=\"a\"><input type=\"checkbox\" name=\"b\">"},
      {"doCheckBox", {}, "<input type=\"checkbox\" name=\"a\"><input type=\"checkbox\" name=\"b\">"},
      {"eval", {"1"}, "<input type=\"checkbox\" name=\"a\"><input type=\"checkbox\" name=\"b\">"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(view_.CallJScript(c.name, c.args), "") << c.name;
    EXPECT_STREQ(view_.GetHtmlStr(), c.page) << c.name;
  }
  // A registered function gets the arguments in call order and its result becomes the answer of
  // CallJScript, whereas an unknown name answers with an empty string.
  view_.RegisterScriptFunction("join", [](const std::vector<CString>& args) {
    CString joined;
    for (const CString& arg : args) joined += arg;
    return joined;
  });
  EXPECT_STREQ(view_.CallJScript("join", {"a", "b"}), "ab");
}

TEST_F(HtmlViewTest, MouseClicksHitTheDrawnLinks) {
  view_.SetHtmlStr(kLinks);
  const struct {
    const char* id;
    std::vector<std::string> calls;
  } cases[] = {
      {"scracept", {"app qqscr[scracept:1]"}},
      {"Mail", {"mail someone@example.com"}},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    ASSERT_TRUE(win::ClickAt(view_.GetSafeHwnd(), PointOf(c.id)));
    EXPECT_EQ(view_.calls, c.calls) << c.id;
  }
  view_.calls.clear();
  // A right click on a link goes to the element hook and does not follow the link.
  ASSERT_TRUE(win::ClickAt(view_.GetSafeHwnd(), PointOf("scracept"), win::MouseButton::Right));
  EXPECT_EQ(view_.calls, std::vector<std::string>{"element A scracept"});
  view_.calls.clear();
  // The point lies below the few short lines of the page. The hook is still called, with empty
  // kind and id, hence the two spaces in the expected line.
  ASSERT_TRUE(win::ClickAt(view_.GetSafeHwnd(), CPoint(200, 290), win::MouseButton::Right));
  EXPECT_EQ(view_.calls, std::vector<std::string>{"element  "}) << "empty page space";
}

TEST_F(HtmlViewTest, TheUiDriverActsOnElementsById) {
  std::string lines;
  // Sixty lines push the links below the 300 pixel high window, so the driver can reach them only
  // by scrolling.
  for (int i = 0; i < 60; ++i) lines += "<p>第" + std::to_string(i) + "行</p>";
  view_.SetHtmlStr((lines + kLinks).c_str());
  const auto named = [](const char* id) { return win::UiItem::Named(id); };
  const struct {
    const char* name;
    win::UiStep step;
    bool done;
    std::vector<std::string> calls;
  } cases[] = {
      {"click a link below the fold", win::ui::Click(kViewId, named("scracept")), true, {"app qqscr[scracept:1]"}},
      {"right click", win::ui::RightClick(kViewId, named("web")), true, {"element A web"}},
      {"check", win::ui::Check(kViewId, named("box")), true, {}},
      {"check again", win::ui::Check(kViewId, named("box")), true, {}},
      {"uncheck a link", win::ui::Uncheck(kViewId, named("web")), false, {}},
      {"missing element", win::ui::Click(kViewId, named("gone")), false, {}},
      {"no item: the driver's", win::ui::Click(kViewId), false, {}},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    std::string error;
    EXPECT_EQ(view_.PerformUserAction(c.step, &error), c.done) << c.name;
    // A failed step must give an error text, except a step that names no item: false with no error
    // there means that the view leaves the step to the driver.
    EXPECT_EQ(error.empty(), c.done || c.step.item.IsNone()) << c.name << ": " << error;
    EXPECT_EQ(view_.calls, c.calls) << c.name;
  }
  // The view started at the top, so a scroll position above 0 shows that the steps brought their
  // elements into view.
  EXPECT_GT(view_.GetScrollTop(), 0);
  // Check sets a state and does not toggle, so the box is still ticked after being checked twice.
  EXPECT_TRUE(ticklon::HtmlDocument::IsCheckedBox(view_.Document().ElementNode("box")));
}

TEST_F(HtmlViewTest, RightClickOnANamedElement) {
  view_.SetHtmlStr(kLinks);
  EXPECT_EQ(view_.RightClickElement("web", CPoint(1, 1)), 1);
  // A missing id gives FALSE without asking the hook, which is why a single call is recorded
  // below.
  EXPECT_EQ(view_.RightClickElement("missing", CPoint(1, 1)), FALSE);
  EXPECT_EQ(view_.calls, std::vector<std::string>{"element A web"});
}

TEST_F(HtmlViewTest, KeepsContactFolderAndSelection) {
  view_.SetContact("001001000002");
  view_.SetFileFolder("C:\\Orvik\\001001000001\\");
  EXPECT_STREQ(view_.GetContact(), "001001000002");
  EXPECT_STREQ(view_.GetFileFolder(), "C:\\Orvik\\001001000001\\");

  view_.SetHtmlStr(kLinks);
  EXPECT_STREQ(view_.GetSelectionHtml(), "");
  EXPECT_TRUE(view_.SelectElement("web"));
  // The selection is written out from the document, so the attributes come back in quotes though
  // kLinks has id=web without them.
  EXPECT_STREQ(view_.GetSelectionHtml(), "<a id=\"web\" href=\"http://example.com/x\">web</a>");
  EXPECT_FALSE(view_.SelectElement("missing"));
  view_.SetSelectionHtml("<b>x</b>");
  EXPECT_STREQ(view_.GetSelectionHtml(), "<b>x</b>");
  view_.ClearSelection();
  EXPECT_STREQ(view_.GetSelectionHtml(), "");
}

TEST_F(HtmlViewTest, CopiesTheSelectionToTheClipboard) {
  const auto clipboardText = [] {
    std::string text;
    // A clipboard held by another program yields this marker, so the comparison fails with a
    // readable cause and not with an empty text.
    if (!OpenClipboard(nullptr)) return std::string("<clipboard taken>");
    // The text is copied into a string before CloseClipboard, as the block belongs to the
    // clipboard and must not be used after that.
    if (HANDLE block = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(block));
    CloseClipboard();
    return text;
  };
  view_.SetHtmlStr(kLinks);
  view_.ClearSelection();
  EXPECT_FALSE(view_.CopySelection()) << "nothing selected";

  view_.SelectElement("scracept");
  // Sends the command as a menu would, which covers the message routing as well as the copy. The
  // clipboard receives the markup of the element, not just its visible text.
  view_.SendMessage(WM_COMMAND, CTicklonHtmlViewCtrl::kCopyCommand, 0);
  EXPECT_EQ(clipboardText(), "<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>");
}

// The level is the command less 53000, so 53004 gives 4. The rows build on each other: 53005 and
// 52999 fall outside the range and must leave the 4 standing, then 53002 sets 2.
TEST_F(HtmlViewTest, ChangesTheFontSizeByCommand) {
  const struct {
    UINT command;
    int level;
  } cases[] = {{53000, 0}, {53004, 4}, {53005, 4}, {52999, 4}, {53002, 2}};
  for (const auto& c : cases) {
    view_.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(view_.GetFontSizeLevel(), c.level) << c.command;
  }
}

// Whether some pixel of the window's rendering within rows top..bottom is mostly of the colour (text is
// drawn smoothed, so its pixels are shades of it).
bool ShowsColour(HWND window, COLORREF colour, int top, int bottom) {
  const std::optional<win::Picture> picture = win::RenderWindow(window);
  if (!picture) return false;
  // Two channel values are near when both lie on the same side of 128. Against pure red, a pixel
  // of (255, 100, 100) counts, while a paler (255, 200, 200) does not.
  const auto near = [](int a, int b) { return (a > 128) == (b > 128); };
  // Rows are clamped to the picture, so callers may pass a bottom beyond its height; the bottom
  // row itself is not looked at.
  for (int y = std::max(top, 0); y < std::min(bottom, picture->Height()); ++y) {
    for (int x = 0; x < picture->Width(); ++x) {
      const COLORREF pixel = picture->Pixel(x, y);
      if (near(GetRValue(pixel), GetRValue(colour)) && near(GetGValue(pixel), GetGValue(colour)) &&
          near(GetBValue(pixel), GetBValue(colour))) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(HtmlViewTest, PaintsThePageAtItsScrollPosition) {
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "<p>第" + std::to_string(i) + "行</p>";
  view_.SetHtmlStr(
      ("<p><font color=red>红字开头</font></p>" + lines + "<p><font color=#0000FF>蓝字结尾</font></p>").c_str());
  EXPECT_EQ(win::RenderWindow(view_.GetSafeHwnd())->Pixel(1, 1), RGB(255, 255, 255)) << "white page";
  EXPECT_TRUE(ShowsColour(view_.GetSafeHwnd(), RGB(255, 0, 0), 0, 40));
  EXPECT_FALSE(ShowsColour(view_.GetSafeHwnd(), RGB(0, 0, 255), 0, 300));
  // Red is the first line and blue the last, with sixty lines between them, so one window never
  // shows both. After the scroll, blue must appear in the lowest 50 rows.
  view_.ScrollToEnd();
  EXPECT_FALSE(ShowsColour(view_.GetSafeHwnd(), RGB(255, 0, 0), 0, 300));
  EXPECT_TRUE(ShowsColour(view_.GetSafeHwnd(), RGB(0, 0, 255), 250, 300));
}

TEST_F(HtmlViewTest, AddedContentShowsAsOnAPageSetWhole) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "<p id=line" + std::to_string(i) + ">第" + std::to_string(i) + "行</p>";
  view_.SetHtmlStr(lines.c_str());
  view_.ScrollToEnd();
  // The paragraph and font tags are opened in this insert and closed in the next, so markup split
  // over two calls has to come out right as well.
  view_.InsertHtmlStr("<p><font color=red>新消息");
  view_.InsertHtmlStr("接着</font></p>末尾");
  view_.ScrollToEnd();
  // line29 was the last line of the first page, and its replacement is two lines high, so the
  // content added after it has to move down.
  EXPECT_TRUE(view_.ReplaceHtmlByID("line29", "<p>换掉的一行<br>两行</p>"));
  view_.InsertHtmlStr("<p>再一行</p>");
  view_.ScrollToEnd();

  // A second view of the same size gets the finished page in one call. Equal scroll positions and
  // equal pixels then show that adding piece by piece leaves no stale layout or drawing.
  RecordingView whole;
  ASSERT_TRUE(whole.Create(RECT{0, 0, 400, 300}, &parent_, kViewId + 1));
  whole.SetHtmlStr(view_.GetHtmlStr());
  whole.ScrollToEnd();
  EXPECT_EQ(view_.GetScrollTop(), whole.GetScrollTop());
  EXPECT_EQ(win::RenderWindow(view_.GetSafeHwnd()), win::RenderWindow(whole.GetSafeHwnd()));
  // This view is local to the test, so its window is closed here, before TearDown destroys the
  // parent they share.
  whole.DestroyWindow();
}

TEST_F(HtmlViewTest, TimerScrollsToTheEndOnce) {
  // The manual clock has to be in place before the timer is set, so that the period passes only
  // through Advance and the test need not wait.
  win::ManualClock& clock = win::UseManualClock();
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "<p>第" + std::to_string(i) + "行</p>";
  view_.SetHtmlStr(lines.c_str());
  EXPECT_EQ(view_.GetScrollTop(), 0);
  view_.SetTimer(CTicklonHtmlViewCtrl::kScrollToEndTimer, CTicklonHtmlViewCtrl::kScrollToEndPeriodMs);
  clock.Advance(CTicklonHtmlViewCtrl::kScrollToEndPeriodMs);
  // An expired timer reaches the window as a message, so nothing scrolls until the queue is
  // pumped.
  win::PumpMessages();
  EXPECT_GT(view_.GetScrollTop(), 0);
  EXPECT_TRUE(view_.IsScrolledToEnd());

  view_.SetHtmlStr(lines.c_str());
  // A whole further period passes on the fresh page: a timer still running would scroll it down
  // again.
  clock.Advance(CTicklonHtmlViewCtrl::kScrollToEndPeriodMs);
  win::PumpMessages();
  EXPECT_EQ(view_.GetScrollTop(), 0) << "the timer ran once";
  // Puts the real clock back for the tests that follow.
  win::UseRealClock();
}


// Pictures of a page come only from the user's folders: by default the host's settings and users' data folders.
class HtmlViewPictureTest : public zyltest::TempRootTest {
 protected:
  HtmlViewPictureTest() : TempRootTest("html_view_picture") {}
  void SetUp() override {
    // The base class prepares the temporary root first, before the Windows paths below are mapped
    // to real files and written.
    TempRootTest::SetUp();
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
    for (const char* path : {kOwnPicture, kFace, kOtherPicture}) {
      const std::string file = win::MapPathForCreate(path);
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      // The same red picture is written to all three places, so whether it shows depends on its
      // path alone. The stream is a temporary, closed at the end of the statement, so the file is
      // complete before a view reads it.
      std::ofstream(file, std::ios::binary) << win::EncodePng(win::Picture(6, 4, kRed)).value();
    }
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    ASSERT_TRUE(view_.Create(RECT{0, 0, 200, 100}, &parent_, 4102));
  }
  void TearDown() override {
    view_.DestroyWindow();
    parent_.DestroyWindow();
    zylfc::ResetHostInformation();
  }
  bool ShowsPicture(const char* path) {
    // The page holds nothing but the picture, so any red found in the window comes from it.
    view_.SetHtmlStr(("<img src=\"" + std::string(path) + "\">").c_str());
    return ShowsColour(view_.GetSafeHwnd(), kRed, 0, 100);
  }

  static constexpr const char* kOwnPicture = "C:\\ZylQor\\users\\R01\\001001000001\\ChatSet\\shot.png";
  static constexpr const char* kFace = "C:\\ZylQor\\zylconfig\\qqconfig\\face\\1-1.png";
  static constexpr const char* kOtherPicture = "C:\\Windows\\red.png";
  static constexpr COLORREF kRed = RGB(255, 0, 0);
  CWnd parent_;
  CTicklonHtmlViewCtrl view_;
};

TEST_F(HtmlViewPictureTest, ShowsPicturesOfTheUsersFoldersOnly) {
  EXPECT_TRUE(ShowsPicture(kOwnPicture));
  EXPECT_TRUE(ShowsPicture(kFace));
  EXPECT_FALSE(ShowsPicture(kOtherPicture));
  EXPECT_FALSE(ShowsPicture("C:\\ZylQor\\users\\..\\..\\Windows\\red.png"));

  view_.SetPictureFolders({"C:\\Windows"});
  EXPECT_TRUE(ShowsPicture(kOtherPicture));
  EXPECT_FALSE(ShowsPicture(kFace)) << "the owner's folders replace the host's";

  // The picture folders are still just C:\Windows here, so the file folder must count in addition
  // to them. The relative name, with its forward slash, resolves to the kFace picture that was
  // refused a moment ago.
  view_.SetFileFolder("C:\\ZylQor\\zylconfig\\qqconfig\\");
  EXPECT_TRUE(ShowsPicture("face/1-1.png")) << "a name in the file folder";
}

}  // namespace
