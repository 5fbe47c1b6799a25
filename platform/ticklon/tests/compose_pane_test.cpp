// The compose and received panes: the compose pane's bars around its editor, its buttons and keys reaching
// the hooks, the format controls and the quoted text; the received pane's page and its scroll timer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ticklon/TicklonWndSendMsg.h"
#include "ticklon/TicklonWndViewMsg.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ZylView.h"
#include "zyltest/TempRoot.h"

namespace {

// The editor class a derived pane names.
class CTestEditor : public CTicklonHtmlEditViewCtrl {
  // The pane is told its editor as a CRuntimeClass and creates the object from that, so a
  // substitute editor needs the dynamic-creation macros.
  DECLARE_DYNCREATE(CTestEditor)
};
IMPLEMENT_DYNCREATE(CTestEditor, CTicklonHtmlEditViewCtrl)

// A pane that writes down each hook call.
class RecordingPane : public CTicklonWndSendMsg {
 public:
  // Entries stand in call order, so a case checks both which hooks ran and in what sequence.
  std::vector<std::string> calls;

  // This choice counts when Create is given no editor class, as in the fixture's SetUp.
  CRuntimeClass* GetEditorClass() const override { return RUNTIME_CLASS(CTestEditor); }
  // This and the next four overrides do not call the base class, so a recorded send or close has
  // no further effect and the pane stays usable for the next case.
  void OnSendMsg() override { calls.push_back("send"); }
  void MsgQuick() override { calls.push_back("quick"); }
  void OnQuickReplyCommand(UINT commandId) override { calls.push_back("reply " + std::to_string(commandId)); }
  void ShowQuickReplyMenu() override { calls.push_back("quick-reply menu"); }
  void OnCloseQQView() override { calls.push_back("close"); }
  int OnZylProcessor(int code, LPARAM value) override {
    // The code is written down before the base class handles it, so a hook the base calls in turn
    // comes later in the list.
    calls.push_back("processor " + std::to_string(code));
    return CTicklonWndSendMsg::OnZylProcessor(code, value);
  }
};

class SendMsgPaneTest : public zyltest::TempRootTest {
 protected:
  SendMsgPaneTest() : TempRootTest("compose-pane") {}

  void SetUp() override {
    TempRootTest::SetUp();
    // The driver is a single shared instance, so it is reset before each test queues its own menu
    // and file answers.
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    ASSERT_TRUE(pane_.Create("发送消息", 0, CRect(0, 0, 600, 400), 1, 2, &host_));
    pane_.LockDockStatus(1);
    pane_.Show(1);
  }
  void TearDown() override {
    // gtest runs TearDown even when a fatal assertion ended SetUp, so either window may not exist.
    // The pane goes first, because destroying the host would take its child window along.
    if (pane_.GetSafeHwnd()) pane_.DestroyWindow();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
  }

 public:  // for the lambdas of the case tables
  // Clicks a button of either bar: its middle, or its drop arrow at the right edge.
  void ClickButton(UINT id, bool dropArrow = false) {
    for (CZylToolBar* bar : {pane_.GetMainToolBar(), pane_.GetSendToolBar()}) {
      CRect button;
      if (!bar->GetButtonRect(id, &button)) continue;
      const CPoint point = dropArrow ? CPoint(button.right - 2, button.CenterPoint().y) : button.CenterPoint();
      ASSERT_TRUE(win::ClickAt(bar->GetSafeHwnd(), point)) << id;
      return;
    }
    FAIL() << "no visible button " << id;
  }

 protected:
  CRect RectInPane(CWnd* window) {
    CRect rect;
    window->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates; after the conversion, top 0 is the pane's upper
    // edge wherever the host stands.
    pane_.ScreenToClient(&rect);
    return rect;
  }

  std::string SendMsg() {
    CString html;
    pane_.GetSendMsg(html);
    return html.GetString();
  }

  // Declared before the pane, so the pane object is destructed first.
  CZylView host_;

 public:
  RecordingPane pane_;
};

TEST_F(SendMsgPaneTest, TheEditorLiesBetweenTheMainBarAboveAndTheSendBarBelow) {
  CTicklonHtmlEditViewCtrl* editor = pane_.GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsKindOf(RUNTIME_CLASS(CTestEditor))) << "the class the derived pane names";
  EXPECT_NE(editor->Document().PageHtml().find("contenteditable"), std::string::npos) << "edit.htm";
  EXPECT_EQ(pane_.GetZylToolBar(CTicklonWndSendMsg::kMainBarName), pane_.GetMainToolBar());
  EXPECT_EQ(pane_.GetZylToolBar(CTicklonWndSendMsg::kSendBarName), pane_.GetSendToolBar());

  const CRect main = RectInPane(pane_.GetMainToolBar());
  const CRect send = RectInPane(pane_.GetSendToolBar());
  const CRect text = RectInPane(editor);
  // Each edge is compared with its neighbour's, so these four checks show that the three windows
  // fill 0 to 400 without gap or overlap, whatever height the bars have.
  EXPECT_EQ(main.top, 0);
  EXPECT_EQ(text.top, main.bottom);
  EXPECT_EQ(text.bottom, send.top);
  EXPECT_EQ(send.bottom, 400);
  EXPECT_EQ(text.Width(), 600);

  for (const UINT id : {42803u, 42935u, 42936u, 42937u}) EXPECT_TRUE(pane_.GetSendToolBar()->IsButtonVisible(id)) << id;
  EXPECT_FALSE(pane_.GetSendToolBar()->IsButtonVisible(CTicklonWndSendMsg::kTypingNoticeButton));
  for (const UINT id : {42819u, 42862u, 42802u, 42990u, 42993u, 3572u})
    EXPECT_TRUE(pane_.GetMainToolBar()->IsButtonVisible(id)) << id;
  for (const UINT id : {CTicklonWndSendMsg::kComboPlace1, CTicklonWndSendMsg::kComboPlace2}) {
    EXPECT_FALSE(pane_.GetMainToolBar()->IsButtonVisible(id)) << id;
    // Not being visible might also be true of an id the bar lacks; that enabling succeeds shows
    // the button is there, only hidden.
    EXPECT_TRUE(pane_.GetMainToolBar()->EnableButton(id, TRUE)) << "a place of the main bar: " << id;
  }
  EXPECT_STREQ(pane_.GetSendToolBar()->GetButtonText(42803), "发送");
  EXPECT_STREQ(pane_.GetSendToolBar()->GetButtonText(42937), "关闭");
}

TEST_F(SendMsgPaneTest, ButtonsAndKeysReachTheHooks) {
  const struct {
    const char* name;
    // The action gets the fixture as SendMsgPaneTest&. A test body belongs to a derived class,
    // which may not use protected members through a base reference, so ClickButton and pane_ have
    // to be public.
    std::function<void(SendMsgPaneTest&)> act;
    std::vector<std::string> calls;
  } cases[] = {
      {"send button", [](SendMsgPaneTest& t) { t.ClickButton(42803); }, {"send"}},
      {"Ctrl+Enter in the editor",
       [](SendMsgPaneTest& t) {
         ASSERT_TRUE(win::PressKey(t.pane_.GetEditor()->GetSafeHwnd(), VK_RETURN, win::kControl));
       },
       {"send"}},
      {"Alt+S in the editor",
       [](SendMsgPaneTest& t) { ASSERT_TRUE(win::PressKey(t.pane_.GetEditor()->GetSafeHwnd(), 'S', win::kAlt)); },
       {"send"}},
      {"close button", [](SendMsgPaneTest& t) { t.ClickButton(42937); }, {"close"}},
      {"quick-reply button", [](SendMsgPaneTest& t) { t.ClickButton(3572); }, {"quick"}},
      {"quick-reply arrow",
       [](SendMsgPaneTest& t) { t.ClickButton(3572, true); },
       {"processor 3573", "quick-reply menu"}},
      {"quick reply 50000", [](SendMsgPaneTest& t) { t.pane_.SendMessage(WM_COMMAND, 50000); }, {"reply 50000"}},
      {"quick reply 50004", [](SendMsgPaneTest& t) { t.pane_.SendMessage(WM_COMMAND, 50004); }, {"reply 50004"}},
  };
  // One button gives different calls by where it is hit: 3572 gives "quick" on its face, but
  // "processor 3573" and then the menu on its arrow. The commands 50000 and 50004 fit in the low
  // word of WPARAM, which leaves the high word 0, as for a menu choice.
  for (const auto& c : cases) {
    // Without this, the calls of earlier cases would be compared too.
    pane_.calls.clear();
    c.act(*this);
    EXPECT_EQ(pane_.calls, c.calls) << c.name;
  }
}

TEST_F(SendMsgPaneTest, ProcessorCode3102InsertsTheQuotedTextAtTheCaret) {
  pane_.SetHtml("ab");
  // Caret position 1 lies between a and b, so the quote splits the text there and its tags come
  // back as markup, not escaped.
  pane_.GetEditor()->SetCaret(1);
  const char quote[] = "<b>引用</b>";
  // The text travels as a pointer in LPARAM. SendMessage returns only after the message is
  // handled, so a local array lives long enough.
  EXPECT_EQ(pane_.SendMessage(CTicklonWndSendMsg::kMsgProcessor, 3102, reinterpret_cast<LPARAM>(quote)), 1);
  EXPECT_EQ(SendMsg(), "a<b>引用</b>b");
  EXPECT_EQ(pane_.SendMessage(CTicklonWndSendMsg::kMsgProcessor, 3102, 0), 0) << "no text";
  EXPECT_EQ(pane_.SendMessage(CTicklonWndSendMsg::kMsgProcessor, 4000, 0), 0) << "another code";
}

TEST_F(SendMsgPaneTest, FormatControlsSetTheEditorsFormatAndResetBringsTheDefaultBack) {
  win::UiDriver& driver = win::UiDriver::Instance();
  pane_.SetHtml("hi");

  CComboBox* face = pane_.GetFontNameBox();
  face->SetCurSel(face->FindStringExact(-1, "黑体"));
  // SetCurSel changes the box without notifying its parent, so CBN_SELCHANGE is sent by hand:
  // control id in the low word, notification in the high word.
  pane_.SendMessage(WM_COMMAND, MAKEWPARAM(CTicklonWndSendMsg::kFontNameBox, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(face->GetSafeHwnd()));
  // The answer is queued before the click that opens the menu.
  driver.ExpectMenu(win::ui::MenuItem("红色"));
  ClickButton(CTicklonWndSendMsg::kTextColourButton);
  driver.ExpectMenu(win::ui::MenuItem("黄色"));
  ClickButton(CTicklonWndSendMsg::kBackColourButton);

  const HtmlFontFormat& format = pane_.GetEditor()->GetFontFormat();
  EXPECT_STREQ(format.strFace, "黑体");
  EXPECT_EQ(format.crText, RGB(255, 0, 0));
  EXPECT_EQ(format.crBackground, RGB(255, 255, 0));
  // A COLORREF keeps red in its lowest byte while HTML writes red first: RGB(255, 0, 0) is
  // 0x0000FF as a number but must come out as #FF0000. The 9pt was not set here; the wrapper
  // carries the size along with the changed values.
  EXPECT_EQ(SendMsg(), "<FONT face=\"黑体\" color=#FF0000 style=\"font-size:9pt;background-color:#FFFF00\">hi</FONT>");

  ClickButton(CTicklonWndSendMsg::kResetFormatButton);
  EXPECT_TRUE(pane_.GetEditor()->GetFontFormat() == HtmlFontFormat{});
  EXPECT_EQ(face->GetCurSel(), face->FindStringExact(-1, "宋体"));
  // Text in the default format is returned bare, without a FONT wrapper.
  EXPECT_EQ(SendMsg(), "hi");
}

TEST_F(SendMsgPaneTest, TheQuestionFlagIsTheCheckButton) {
  EXPECT_FALSE(pane_.IsQuestionMode());
  ClickButton(CTicklonWndSendMsg::kQuestionButton);
  EXPECT_TRUE(pane_.IsQuestionMode());
  EXPECT_TRUE(pane_.GetMainToolBar()->IsButtonChecked(CTicklonWndSendMsg::kQuestionButton));
  // The opposite direction: setting the flag in code must also release the button.
  pane_.SetQuestionMode(FALSE);
  EXPECT_FALSE(pane_.GetMainToolBar()->IsButtonChecked(CTicklonWndSendMsg::kQuestionButton));
}

TEST_F(SendMsgPaneTest, TheSendMenuHangsFromTheSendButtonsArrow) {
  win::UiDriver& driver = win::UiDriver::Instance();
  driver.ExpectMenu(win::ui::MenuCommand(CTicklonHtmlEditViewCtrl::kSendKeyEnterCommand));
  ClickButton(CTicklonWndSendMsg::kSendButton, true);
  EXPECT_EQ(pane_.GetEditor()->GetSendKey(), CTicklonHtmlEditViewCtrl::SendKey::Enter);
  // Choosing which key sends must not itself send; a call of OnSendMsg would show up here.
  EXPECT_TRUE(pane_.calls.empty());
}

TEST_F(SendMsgPaneTest, AChosenFileGoesIntoTheText) {
  const std::filesystem::path file = win::MapPathForCreate("C:\\docs\\a.txt");
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // chosen. It is written at the mapped path, while the driver is given the Windows path.
  std::ofstream(file) << "abc";
  win::UiDriver::Instance().ExpectOpenFile({"C:\\docs\\a.txt"});
  ClickButton(CTicklonWndSendMsg::kSendFileButton);
  EXPECT_EQ(pane_.GetEditor()->GetAttachmentList(), std::vector<CString>{"C:\\docs\\a.txt"});
}

TEST_F(SendMsgPaneTest, TheDefaultCloseClosesTheViewHoldingThePane) {
  CZylView host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  // RecordingPane would only write the close down, so a plain pane is used, in a host of its own
  // that may disappear without touching host_.
  CTicklonWndSendMsg pane;
  ASSERT_TRUE(pane.Create("发送消息", 0, CRect(0, 0, 300, 200), 1, 2, &host));
  pane.SendMessage(WM_COMMAND, CTicklonWndSendMsg::kCloseButton);
  EXPECT_TRUE(host.GetSafeHwnd()) << "closed only after the handler returned";
  // The host goes away while messages are pumped, so the pane is not destroyed inside its own
  // command handler.
  win::PumpMessages();
  EXPECT_FALSE(host.GetSafeHwnd());
}

TEST_F(SendMsgPaneTest, InADialogThePaneHasNoCaptionStrip) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  CTicklonWndSendMsg pane;
  ASSERT_TRUE(pane.CreateInWindow(&dialog, 6, "发送消息", CRect(8, 28, 292, 152), RUNTIME_CLASS(CTestEditor)));
  EXPECT_TRUE(pane.IsDockStatusLocked());
  EXPECT_TRUE(pane.GetEditor()->IsKindOf(RUNTIME_CLASS(CTestEditor)));
  CRect main;
  pane.GetMainToolBar()->GetWindowRect(&main);
  pane.ScreenToClient(&main);
  // The pane starts at y = 28 in the dialog, but this top is measured in the pane's own
  // coordinates: 0 means that nothing lies above the main bar.
  EXPECT_EQ(main.top, 0);
  pane.DestroyWindow();
  dialog.DestroyWindow();
}

TEST_F(SendMsgPaneTest, AnEditorClassThatIsNoEditorFailsTheCreation) {
  CTicklonWndSendMsg pane;
  // The class can be created dynamically but is not an editor, so Create must refuse it and leave
  // no window behind.
  EXPECT_FALSE(pane.Create("发送消息", 0, CRect(0, 0, 300, 200), 1, 3, &host_, 1, RUNTIME_CLASS(CTicklonHtmlViewCtrl)));
  EXPECT_FALSE(pane.GetSafeHwnd());
}

// ---- The received pane ----------------------------------------------------------------------------------------

class CTestPageView : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CTestPageView)
};
IMPLEMENT_DYNCREATE(CTestPageView, CTicklonHtmlViewCtrl)

class ViewMsgPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
  }
  void TearDown() override { host_.DestroyWindow(); }

  CZylView host_;
};

TEST_F(ViewMsgPaneTest, ShowsViewHtmInTheNamedViewClass) {
  CTicklonWndViewMsg pane;
  ASSERT_TRUE(pane.Create("接收消息", 0, CRect(0, 0, 400, 200), 0, 1, &host_, 0, RUNTIME_CLASS(CTestPageView)));
  ASSERT_NE(pane.GetHtmlView(), nullptr);
  EXPECT_TRUE(pane.GetHtmlView()->IsKindOf(RUNTIME_CLASS(CTestPageView)));
  EXPECT_EQ(pane.GetPageLoadResult(), 0);
  EXPECT_TRUE(pane.GetZylToolBar(CTicklonWndSendMsg::kMainBarName) == nullptr);

  CTicklonWndViewMsg plain;
  ASSERT_TRUE(plain.Create("接收消息", 0, CRect(0, 0, 400, 200), 0, 2, &host_));
  // The class is compared exactly, because IsKindOf would accept a derived view as well.
  EXPECT_EQ(plain.GetHtmlView()->GetRuntimeClass(), RUNTIME_CLASS(CTicklonHtmlViewCtrl));
  EXPECT_FALSE(CTicklonWndViewMsg().Create("x", 0, CRect(0, 0, 1, 1), 0, 3, &host_, 0, RUNTIME_CLASS(CZylView)));
}

TEST_F(ViewMsgPaneTest, TimerOnThePaneScrollsThePageToItsEndOnce) {
  win::ManualClock& clock = win::UseManualClock();
  CTicklonWndViewMsg pane;
  ASSERT_TRUE(pane.Create("接收消息", 0, CRect(0, 0, 400, 200), 0, 1, &host_));
  pane.Show(1);
  std::string lines;
  // Sixty paragraphs are far taller than the 200-pixel pane, so the end of the page lies at a
  // scroll position above 0.
  for (int i = 0; i < 60; ++i) lines += "<p>第" + std::to_string(i) + "行</p>";
  pane.GetHtmlView()->SetHtmlStr(lines.c_str());
  // The timer is set on the pane, not on the view it scrolls, so the pane has to pass the effect
  // on.
  pane.SetTimer(CTicklonWndViewMsg::kScrollToEndTimer, CTicklonHtmlViewCtrl::kScrollToEndPeriodMs, nullptr);
  // Advancing the manual clock makes the timer due; pumping the messages then delivers it.
  clock.Advance(CTicklonHtmlViewCtrl::kScrollToEndPeriodMs);
  win::PumpMessages();
  EXPECT_TRUE(pane.GetHtmlView()->IsScrolledToEnd());
  EXPECT_GT(pane.GetHtmlView()->GetScrollTop(), 0);

  // Setting the page again puts the scroll position back at the top. A timer still running would
  // move it to the end after another period.
  pane.GetHtmlView()->SetHtmlStr(lines.c_str());
  clock.Advance(CTicklonHtmlViewCtrl::kScrollToEndPeriodMs);
  win::PumpMessages();
  EXPECT_EQ(pane.GetHtmlView()->GetScrollTop(), 0) << "the timer ran once";
  // The manual clock would otherwise stay in force for later tests.
  win::UseRealClock();
}

}  // namespace
