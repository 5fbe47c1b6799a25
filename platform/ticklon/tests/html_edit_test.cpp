// The HTML editor: typing at the caret, the send keys, dropped pictures and files in the shapes their readers
// look for, the scan timer on the manual clock, and the send menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ticklon/HtmlEditText.h"
#include "ticklon/TicklonHtmlEditViewCtrl.h"
#include "win/clock.h"
#include "win/dropfiles.h"
#include "win/input.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zyltest/TempRoot.h"

namespace {

// TestEditor writes this id into links and the link tests build their expected anchors from it, so
// both sides change together.
constexpr const char* kPeer = "000000000042";

// An editor as the conversation's: it counts sends, puts the peer into file links as the messaging editor
// does, adds a send-menu item, and notes what each scan tick sees.
class TestEditor : public CTicklonHtmlEditViewCtrl {
 public:
  int sends = 0;
  // Pairs of the sending flag and the link as it arrived: 0 for a file going in, 1 for the text
  // going out.
  std::vector<std::pair<int, std::string>> checkedLinks;
  std::vector<std::pair<bool, int>> scans;  // (changed, typed count) at each tick

  void OnSendMsg() override { ++sends; }
  // Records the link before changing it, so a test sees what the editor handed over and not what
  // this override made of it.
  void OnCheckHtmlStr(int sending, CString& link) override {
    checkedLinks.emplace_back(sending, link.GetString());
    // "app:hfile" is 9 characters long, so the peer lands just before the "[". The same link is
    // checked again when the text is sent; without the Find() guard it would get the peer a second
    // time.
    if (link.Find("(UserID:") < 0) link.Insert(9, CString("(UserID:") + kPeer + ")");
  }
  // Carries the same command as sending does, so choosing it ends up in CommandParent::commands.
  // The menu test finds it as the third item.
  void OnHtmlMenuAdd(CMenu& menu) override { menu.AppendMenu(MF_STRING, kSendCommand, "对李四发送"); }

 protected:
  // Samples before the base handler runs. The scan test expects a change to be seen at one tick
  // and gone at the next, so a sample taken after the base call could miss it.
  void OnTimer(UINT_PTR id) {
    if (id == kScanTimer) scans.emplace_back(IsHtmlChanged() != FALSE, GetTypedCount());
    CTicklonHtmlEditViewCtrl::OnTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};
// OnTimer overrides nothing; this map entry is what routes WM_TIMER to it. Messages without an
// entry here go on to the base class's map.
BEGIN_MESSAGE_MAP(TestEditor, CTicklonHtmlEditViewCtrl)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// The editor's parent: notes the commands the editor sends it.
class CommandParent : public CWnd {
 public:
  std::vector<UINT> commands;

 protected:
  // The low word of wParam is the command id. TRUE marks the command as handled, and the base
  // class is not called, so the recorded list is the only effect.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

// Gives each test a visible parent window, an empty focused editor inside it and a driver that was
// reset. Keys go to the editor's window through the input helpers, and results are read back from
// the editor object.
class HtmlEditTest : public zyltest::TempRootTest {
 protected:
  HtmlEditTest() : TempRootTest("html-edit") {}

  void SetUp() override {
    TempRootTest::SetUp();
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(
        parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    // The control id matters: the driver's Type step names its target by 4201.
    ASSERT_TRUE(editor_.Create(RECT{0, 0, 400, 300}, &parent_, 4201));
    editor_.SetFocus();
  }
  // The child window goes before its parent. Anything Finish() still reports then fails the test
  // that left it behind.
  void TearDown() override {
    editor_.DestroyWindow();
    parent_.DestroyWindow();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
  }

  HWND Editor() const { return editor_.GetSafeHwnd(); }

 public:  // for the input lambdas of the case tables
  // The text is GBK, like the literals. A failed ASSERT leaves only this helper, not the test that
  // called it, so a table case still goes on to its text comparison.
  void Type(const char* gbk) { ASSERT_TRUE(win::TypeText(Editor(), gbk)); }
  void Press(int key, unsigned modifiers = win::kNoModifier) { ASSERT_TRUE(win::PressKey(Editor(), key, modifiers)); }

 protected:
  // A file of size bytes at a Windows path, its folder made.
  void MakeFile(const char* windowsPath, std::size_t size) {
    const std::filesystem::path file = win::MapPathForCreate(windowsPath);
    // An ofstream makes no folders, so the parent has to exist before the file is opened.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // has its full size before the editor looks at it.
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
  }
  void MakeFolder(const char* windowsPath) { std::filesystem::create_directories(win::MapPathForCreate(windowsPath)); }
  bool Exists(const char* windowsPath) { return std::filesystem::exists(win::MapPath(windowsPath)); }

  // Also checks on each call that the returned length matches the text. It uses EXPECT because a
  // function that returns a value cannot use ASSERT.
  std::string SendMsg() {
    CString html;
    const int length = editor_.GetSendMsg(html);
    EXPECT_EQ(length, html.GetLength());
    return html.GetString();
  }

  // Declared before the editor so that it is destroyed after it.
  CommandParent parent_;
  TestEditor editor_;
};

TEST_F(HtmlEditTest, TypingEditsTheTextAtTheCaret) {
  const struct {
    const char* name;
    std::function<void(HtmlEditTest&)> input;
    const char* text;
  } cases[] = {
      {"letters and blanks", [](HtmlEditTest& t) { t.Type("Hello world"); }, "Hello world"},
      {"markup characters are escaped", [](HtmlEditTest& t) { t.Type("a<b>&\"c\""); }, "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"double-byte characters", [](HtmlEditTest& t) { t.Type("你好，李四"); }, "你好，李四"},
      {"Enter breaks the line",
       [](HtmlEditTest& t) {
         t.Type("a");
         t.Press(VK_RETURN);
         t.Type("b");
       },
       "a<BR>b"},
      {"Backspace takes a character",
       [](HtmlEditTest& t) {
         // Two characters are four GBK bytes. One Backspace must take two of them, or half a
         // character would stay behind.
         t.Type("你好");
         t.Press(VK_BACK);
       },
       "你"},
      {"Backspace takes an entity whole",
       [](HtmlEditTest& t) {
         // The "&" is stored as the five bytes "&amp;", and one Backspace removes them all.
         t.Type("x&");
         t.Press(VK_BACK);
       },
       "x"},
      {"Backspace takes a line break",
       [](HtmlEditTest& t) {
         t.Type("a");
         t.Press(VK_RETURN);
         t.Press(VK_BACK);
       },
       "a"},
      {"Backspace on an empty text", [](HtmlEditTest& t) { t.Press(VK_BACK); }, ""},
      {"typing after Left goes before the last unit",
       [](HtmlEditTest& t) {
         // The stored text is "a&amp;c". The first Left stops before "c", the second before the
         // whole entity, so "b" goes in at offset 1.
         t.Type("a&c");
         t.Press(VK_LEFT);
         t.Press(VK_LEFT);
         t.Type("b");
       },
       "ab&amp;c"},
      {"Home and End",
       [](HtmlEditTest& t) {
         t.Type("b");
         t.Press(VK_HOME);
         t.Type("a");
         t.Press(VK_END);
         t.Type("c");
       },
       "abc"},
  };
  for (const auto& c : cases) {
    // The cases share one editor, so the text of the case before has to go first.
    editor_.ClearSendMsg();
    c.input(*this);
    EXPECT_STREQ(editor_.GetSrcMsg(), c.text) << c.name;
    EXPECT_EQ(SendMsg(), c.text) << c.name;
  }
}

TEST_F(HtmlEditTest, TheDriversTypeStepReplacesTheTextAsTyped) {
  editor_.SetHtmlStr("old");
  std::string error;
  EXPECT_TRUE(editor_.PerformUserAction(win::ui::Type(4201, "新a"), &error)) << error;
  EXPECT_STREQ(editor_.GetSrcMsg(), "新a");
  // Characters are counted, not bytes: the text is three bytes long but counts as 2.
  EXPECT_EQ(editor_.GetTypedCount(), 2);
  EXPECT_TRUE(editor_.IsHtmlChanged());
  EXPECT_TRUE(editor_.PerformUserAction(win::ui::Type(4201, ""), &error)) << error;
  EXPECT_STREQ(editor_.GetSrcMsg(), "");
}

TEST_F(HtmlEditTest, BackspaceAfterALinkTakesTheWholeLink) {
  editor_.SetHtmlStr("前<a href=\"app:x\">链<b>接</b></a>");
  // SetHtmlStr leaves the caret at the end, behind "</a>". The element goes as one unit, with its
  // nested tag and both characters.
  Press(VK_BACK);
  EXPECT_STREQ(editor_.GetSrcMsg(), "前");
}

TEST_F(HtmlEditTest, InsertedHtmlGoesInAtTheCaretAndThePageShowsTheText) {
  editor_.SetHtmlStr("<b>ab</b>");
  // "<b>a" is 4 bytes and the inserted markup 8, so the caret ends at 12, behind what was
  // inserted. BodyText() shows that the page followed the source.
  editor_.SetCaret(4);  // after "<b>a"
  editor_.InsertHtmlIn("<i>x</i>");
  EXPECT_STREQ(editor_.GetSrcMsg(), "<b>a<i>x</i>b</b>");
  EXPECT_EQ(editor_.GetCaret(), 12);
  EXPECT_EQ(editor_.Document().BodyText(), "axb");

  editor_.SetCaret(2);  // inside "<b>": moves back to the tag's start
  EXPECT_EQ(editor_.GetCaret(), 0);
}

TEST_F(HtmlEditTest, ATextThatShowsNothingIsNoMessage) {
  const struct {
    const char* text;
    bool empty;
  } cases[] = {
      {"", true},
      {"  ", true},
      {"<BR><BR>", true},
      {"&nbsp;<BR>", true},
      {"<IMG src=\"file:///C:\\p.png\">", false},
      {"<BR>a", false},
  };
  for (const auto& c : cases) {
    editor_.SetHtmlStr(c.text);
    // Filled beforehand, so the case also proves that GetSendMsg empties the string when there is
    // nothing to send.
    CString html = "old";
    EXPECT_EQ(editor_.GetSendMsg(html) == 0, c.empty) << c.text;
    EXPECT_EQ(html.IsEmpty(), c.empty) << c.text;
  }
}

TEST_F(HtmlEditTest, TheSendReadyTextCarriesAFormatThatIsNotTheDefault) {
  Type("hi");
  HtmlFontFormat format;
  format.strFace = "黑体";
  format.nPointSize = 12;
  format.crText = RGB(255, 0, 0);
  editor_.SetFontFormat(format);
  // The wrapper also names the white background, which was left at its default. It exists only in
  // the text to send: the source stays "hi", and setting the default format again drops it.
  EXPECT_EQ(SendMsg(), "<FONT face=\"黑体\" color=#FF0000 style=\"font-size:12pt;background-color:#FFFFFF\">hi</FONT>");
  EXPECT_STREQ(editor_.GetSrcMsg(), "hi");
  editor_.SetFontFormat(HtmlFontFormat{});
  EXPECT_EQ(SendMsg(), "hi");
}

// A key either sends (count 1, text unchanged), breaks the line (count 0, "<BR>" added) or, in
// dialog mode, does neither. Checking both the count and the text tells the three apart.
TEST_F(HtmlEditTest, SendKeysReachOnSendMsg) {
  const struct {
    const char* name;
    CTicklonHtmlEditViewCtrl::SendKey sendKey;
    BOOL dialogMode;
    int key;
    unsigned modifiers;
    int sends;
    const char* text;  // what the key left in the text
  } cases[] = {
      {"Ctrl+Enter", CTicklonHtmlEditViewCtrl::SendKey::CtrlEnter, FALSE, VK_RETURN, win::kControl, 1, "a"},
      {"Alt+S", CTicklonHtmlEditViewCtrl::SendKey::CtrlEnter, FALSE, 'S', win::kAlt, 1, "a"},
      {"Enter breaks the line", CTicklonHtmlEditViewCtrl::SendKey::CtrlEnter, FALSE, VK_RETURN, win::kNoModifier, 0,
       "a<BR>"},
      {"Enter when it is the send key", CTicklonHtmlEditViewCtrl::SendKey::Enter, FALSE, VK_RETURN, win::kNoModifier, 1,
       "a"},
      {"then Ctrl+Enter breaks the line", CTicklonHtmlEditViewCtrl::SendKey::Enter, FALSE, VK_RETURN, win::kControl, 0,
       "a<BR>"},
      {"dialog mode: Ctrl+Enter", CTicklonHtmlEditViewCtrl::SendKey::CtrlEnter, TRUE, VK_RETURN, win::kControl, 0, "a"},
      {"dialog mode: Alt+S", CTicklonHtmlEditViewCtrl::SendKey::CtrlEnter, TRUE, 'S', win::kAlt, 0, "a"},
  };
  for (const auto& c : cases) {
    editor_.SetHtmlStr("a");
    // Both settings stay on the shared editor, so each case sets them anew instead of relying on
    // the one before.
    editor_.SetSendKey(c.sendKey);
    editor_.SetDlgMode(c.dialogMode);
    editor_.sends = 0;
    Press(c.key, c.modifiers);
    EXPECT_EQ(editor_.sends, c.sends) << c.name;
    EXPECT_STREQ(editor_.GetSrcMsg(), c.text) << c.name;
    EXPECT_EQ(editor_.IsDlgMode(), c.dialogMode) << c.name;
  }
}

TEST_F(HtmlEditTest, TheDefaultSendTellsTheParent) {
  // The base class itself, because TestEditor replaces OnSendMsg and would hide the default. It
  // takes its own id, since 4201 belongs to the fixture's editor.
  CTicklonHtmlEditViewCtrl plain;
  ASSERT_TRUE(plain.Create(RECT{0, 0, 100, 100}, &parent_, 4202));
  ASSERT_TRUE(win::PressKey(plain.GetSafeHwnd(), VK_RETURN, win::kControl));
  EXPECT_EQ(parent_.commands, std::vector<UINT>{CTicklonHtmlEditViewCtrl::kSendCommand});
  plain.DestroyWindow();
}

TEST_F(HtmlEditTest, ADroppedPictureIsCopiedAndShownInTheTagItsReadersLookFor) {
  // The two files share a name but differ in size, so the size of the numbered copy tells which
  // source it came from.
  MakeFile("C:\\photos\\sunset.PNG", 10);
  MakeFile("C:\\other\\sunset.PNG", 20);
  MakeFolder("C:\\Orvik\\000000000042");
  editor_.SetPictureFolder("C:\\Orvik\\000000000042");
  Type("看");
  ASSERT_EQ(editor_.DropFiles({"C:\\photos\\sunset.PNG", "C:\\other\\sunset.PNG"}), 2);

  const std::string first = "C:\\Orvik\\000000000042\\sunset.PNG";
  const std::string second = "C:\\Orvik\\000000000042\\sunset(1).PNG";
  const std::string text = editor_.GetSrcMsg().GetString();
  // The tags follow the typed character in drop order, with nothing between them.
  EXPECT_EQ(text, "看<IMG src=\"file:///" + first + "\"><IMG src=\"file:///" + second + "\">");
  EXPECT_EQ(editor_.GetPictureList(), (std::vector<CString>{first.c_str(), second.c_str()}));
  EXPECT_TRUE(Exists(first.c_str()));
  EXPECT_EQ(std::filesystem::file_size(win::MapPath(second)), 20u) << "a taken name gets a number";
  EXPECT_TRUE(editor_.checkedLinks.empty()) << "pictures are no file links";

  // The hosting window finds each tag as the 18 characters before the name through the 2 after it.
  const std::size_t name = text.find(second);
  EXPECT_EQ(text.substr(name - 18, 18 + second.size() + 2), "<IMG src=\"file:///" + second + "\">");

  // The caret stands behind the second tag, so one Backspace takes that whole tag. The list then
  // holds only the first picture.
  Press(VK_BACK);
  EXPECT_EQ(editor_.GetPictureList(), std::vector<CString>{first.c_str()}) << "the list follows the text";
}

TEST_F(HtmlEditTest, ADroppedFileBecomesALinkCheckedGoingInAndGoingOut) {
  MakeFile("C:\\docs\\年报&附注.txt", 1234);
  ASSERT_EQ(editor_.DropFiles({"C:\\docs\\年报&附注.txt"}), 1);

  // The "&" in the name is escaped in the stored link, but OnCheckHtmlStr is given the plain path,
  // as the recorded links below show.
  const std::string link = std::string("app:hfile(UserID:") + kPeer + ")[C:\\docs\\年报&amp;附注.txt]";
  const std::string anchor = "<A id=FileCopyStyle href=\"" + link + "\">年报&amp;附注.txt (文件大小：1234字节)</A>";
  EXPECT_EQ(std::string(editor_.GetSrcMsg()), anchor);
  ASSERT_EQ(editor_.checkedLinks.size(), 1u);
  EXPECT_EQ(editor_.checkedLinks[0], std::make_pair(0, std::string("app:hfile[C:\\docs\\年报&附注.txt]")));
  EXPECT_EQ(editor_.GetAttachmentList(), std::vector<CString>{"C:\\docs\\年报&amp;附注.txt"});

  // The receiver's markers: the path ends 2 characters before the anchor's ">", the size lies between
  // "文件大小：" and "字节".
  const std::size_t close = anchor.find('>');
  // The anchor's start tag ends in `]">`, so the path stops 2 characters before the ">". The
  // length is that end minus the position after "[".
  EXPECT_EQ(anchor.substr(anchor.find('[') + 1, close - 2 - anchor.find('[') - 1), "C:\\docs\\年报&amp;附注.txt");
  const std::size_t size = anchor.find("文件大小：") + std::string("文件大小：").size();
  EXPECT_EQ(anchor.substr(size, anchor.find("字节") - size), "1234");

  // The second check finds "(UserID:" already in the link and leaves it alone, so the sent text
  // equals the stored one.
  EXPECT_EQ(SendMsg(), anchor) << "the peer is put in once";
  ASSERT_EQ(editor_.checkedLinks.size(), 2u);
  EXPECT_EQ(editor_.checkedLinks[1],
            std::make_pair(1, std::string("app:hfile(UserID:") + kPeer + ")[C:\\docs\\年报&附注.txt]"));
}

TEST_F(HtmlEditTest, FilesDroppedOnTheWindowGoIn) {
  MakeFile("C:\\docs\\a.txt", 3);
  MakeFile("C:\\photos\\b.gif", 4);
  // Goes through the window's own drop handling instead of calling DropFiles() on the editor. No
  // picture folder is set, so the picture keeps its own path.
  ASSERT_TRUE(win::DropFiles(Editor(), {"C:\\docs\\a.txt", "C:\\photos\\b.gif"}, POINT{20, 20}));
  EXPECT_EQ(editor_.GetAttachmentList(), std::vector<CString>{"C:\\docs\\a.txt"});
  EXPECT_EQ(editor_.GetPictureList(), std::vector<CString>{"C:\\photos\\b.gif"});
}

TEST_F(HtmlEditTest, FoldersAndMissingFilesAreNotDropped) {
  MakeFolder("C:\\docs\\folder");
  // The return value counts what went in. Neither the folder nor the missing file leaves a text or
  // a link check behind.
  EXPECT_EQ(editor_.DropFiles({"C:\\docs\\folder", "C:\\docs\\missing.txt"}), 0);
  EXPECT_STREQ(editor_.GetSrcMsg(), "");
  EXPECT_TRUE(editor_.checkedLinks.empty());
}

TEST_F(HtmlEditTest, WithoutAPictureFolderAPictureIsShownFromWhereItIs) {
  MakeFile("C:\\photos\\a.gif", 3);
  ASSERT_EQ(editor_.DropFiles({"C:\\photos\\a.gif"}), 1);
  EXPECT_EQ(editor_.GetPictureList(), std::vector<CString>{"C:\\photos\\a.gif"});
}

TEST_F(HtmlEditTest, TheScanTimerReportsTheUsersChangesAndTheTypedCount) {
  win::ManualClock& clock = win::UseManualClock();
  editor_.SetHtmlStr("quoted");
  editor_.BeginScanMsg(300);
  // The timer fires only when the manual clock has moved a full interval and the messages are
  // pumped, so each call gives one scan.
  const auto tick = [&] {
    clock.Advance(300);
    win::PumpMessages();
  };
  tick();
  // Four characters in six bytes; the next tick reports a count of 4.
  Type("你好ab");
  editor_.BeginScanMsg(300);  // again, as for each message of the peer: the change stays to be seen
  tick();
  tick();
  // Inserted markup counts as a change but not as typing: the count stays 4. SetHtmlStr below
  // clears both, giving (false, 0).
  editor_.InsertHtmlIn("<b>x</b>");
  tick();
  editor_.SetHtmlStr("set");
  tick();
  EXPECT_EQ(editor_.scans,
            (std::vector<std::pair<bool, int>>{{false, 0}, {true, 4}, {false, 4}, {true, 4}, {false, 0}}));

  editor_.EndScanMsg();
  Type("c");
  tick();
  EXPECT_EQ(editor_.scans.size(), 5u) << "no scan after EndScanMsg";
  EXPECT_FALSE(editor_.IsScanning());
  // The checks above are EXPECTs, so the clock is put back even when one fails, and later tests
  // get real time again.
  win::UseRealClock();
}

TEST_F(HtmlEditTest, TheSendMenuChoosesTheSendKeyAndHandsOtherItemsToTheParent) {
  win::UiDriver& driver = win::UiDriver::Instance();
  // The answer has to be queued before ShowSendMenu(), which takes it as the user's choice.
  driver.ExpectMenu(win::ui::MenuItem("按Enter键发送消息"));
  EXPECT_EQ(editor_.ShowSendMenu(CPoint(10, 10)), CTicklonHtmlEditViewCtrl::kSendKeyEnterCommand);
  EXPECT_EQ(editor_.GetSendKey(), CTicklonHtmlEditViewCtrl::SendKey::Enter);

  driver.ExpectMenu(win::ui::MenuCommand(CTicklonHtmlEditViewCtrl::kSendCommand));
  editor_.ShowSendMenu(CPoint(10, 10));
  // Exactly one command: the earlier choice of the send key was handled by the editor and did not
  // reach the parent.
  EXPECT_EQ(parent_.commands, std::vector<UINT>{CTicklonHtmlEditViewCtrl::kSendCommand});

  const std::vector<win::UiRecord> menus = driver.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 2u);
  ASSERT_EQ(menus[1].items.size(), 3u);
  EXPECT_TRUE(menus[1].items[0].checked) << "Enter is the send key now";
  EXPECT_EQ(menus[1].items[2].text, "对李四发送");
}

// ---- The text without its window ------------------------------------------------------------------------------

TEST(HtmlEditTextTest, BackspaceTakesOneUnitOrAWholeElementWhateverTheText) {
  // In "a&b c;" the blank keeps "&b c;" from being an entity, so only the ";" goes. Nested
  // elements are matched by depth, so the last "</b>" belongs to the first "<b>". An open quote
  // hides the ">", so that tag runs to the end of the text.
  const struct {
    const char* name;
    const char* text;
    const char* left;  // after one Backspace at the end
  } cases[] = {
      {"character", "ab", "a"},
      {"double-byte character", "a你", "a"},
      {"lone lead byte at the end", "a\xC4", "a"},
      {"entity", "a&lt;", "a"},
      {"ampersand that opens no entity", "a&b c;", "a&b c"},
      {"element of its end tag", "x<b>y</b>", "x"},
      {"nested elements of one name", "<b>1<b>2</b></b>", ""},
      {"end tag without a start", "x</b>", "x"},
      {"tag left open", "x<b title=\"a>b", "x"},
      {"a \"<\" that opens no tag", "1 < 2", "1 < "},
  };
  for (const auto& c : cases) {
    ticklon::HtmlEditText text;
    text.Set(c.text);
    EXPECT_TRUE(text.Backspace()) << c.name;
    EXPECT_EQ(text.Html(), c.left) << c.name;
    EXPECT_EQ(text.Caret(), text.Html().size()) << c.name;
  }
  ticklon::HtmlEditText empty;
  EXPECT_FALSE(empty.Backspace());
}

TEST(HtmlEditTextTest, TheCaretStopsOnlyBetweenUnits) {
  ticklon::HtmlEditText text;
  text.Set("<b>你&amp;</b>");
  std::vector<std::size_t> stops{text.Caret()};
  // The units start at 0 ("<b>"), 3 (two-byte character), 5 ("&amp;") and 10 ("</b>"), and the
  // text ends at 14. The first stop, 14, is where Set() leaves the caret; the loop ends on
  // reaching 14 again without noting it.
  for (text.MoveHome(); text.Caret() < text.Html().size(); text.MoveRight()) stops.push_back(text.Caret());
  EXPECT_EQ(stops, (std::vector<std::size_t>{14, 0, 3, 5, 10}));
  text.SetCaret(4);
  EXPECT_EQ(text.Caret(), 3u) << "inside a character";
  // A position past the end is cut to the text's length. From there one step left crosses the
  // whole end tag, to 10.
  text.SetCaret(99);
  EXPECT_EQ(text.Caret(), 14u);
  text.MoveLeft();
  EXPECT_EQ(text.Caret(), 10u);
}

TEST(HtmlEditTextTest, OnlyLinksOfTheEditorsShapeAreListedAndChecked) {
  ticklon::HtmlEditText text;
  // Left out are the lower-case "img", the picture with a further attribute and the link that is
  // no "app:hfile". The repeated picture is listed once. The link without "]" is no attachment,
  // yet it is still handed to the check, as the last expectation shows.
  text.Set(
      "<IMG src=\"file:///C:\\a.png\"><img src=\"file:///C:\\b.png\"><IMG src=\"file:///C:\\a.png\">"
      "<IMG src=\"file:///C:\\c.png\" width=1>"
      "<A id=FileCopyStyle href=\"app:hfile[C:\\x.doc]\">x</A><A id=FileCopyStyle href=\"app:zylbbs[y]\">y</A>"
      "<A id=FileCopyStyle href=\"app:hfile[broken\">z</A>");
  EXPECT_EQ(text.PictureList(), std::vector<std::string>{"C:\\a.png"});
  EXPECT_EQ(text.AttachmentList(), std::vector<std::string>{"C:\\x.doc"});
  std::vector<std::string> checked;
  text.WithCheckedFileLinks([&](std::string& link) { checked.push_back(link); });
  EXPECT_EQ(checked, (std::vector<std::string>{"app:hfile[C:\\x.doc]", "app:hfile[broken"}));
}

}  // namespace
