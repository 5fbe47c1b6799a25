/*
 * Feeds script texts to the session script parser and compares the structured lines it returns, or
 * the exact error when it refuses a text. Most tests reach the parser through Parsed, which
 * reports a refusal with the parser's own message, or through OnlyAction, which also takes the
 * single action out of its variant. Script text is built as UTF-8 while most expected texts are
 * GBK literals, so the comparisons also cover the conversion made on the way. The actions are
 * inspected as plain data and nothing is carried out, so the tests need no host, no window and no
 * fixed order.
 */
#include "host/SessionScript.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "win/gbk.h"
#include "win/input.h"
#include "win/msgbox.h"
#include "zyltest/Utf8.h"

namespace {

using zylhost::ParseSessionScript;
using zylhost::SessionScript;

// Narrow literals are GBK here; scripts are UTF-8.
using zyltest::Utf8;

// EXPECT_TRUE records a refusal but does not stop the test, so an empty script is returned after
// one. A size assertion in the caller is then what stops the test before it indexes a line that
// isn't there.
SessionScript Parsed(const std::string& text) {
  std::string error;
  std::optional<SessionScript> script = ParseSessionScript(text, "s.txt", error);
  EXPECT_TRUE(script) << error;
  return script.value_or(SessionScript{});
}

// The one action of a script of one line; a default action, the failure told, for any other number of lines.
template <class Action>
Action OnlyAction(const std::string& text) {
  // The script is held in a local because the action is taken out of it below; the returned action
  // is a copy and outlives it.
  const SessionScript script = Parsed(text);
  if (script.lines.size() != 1u) {
    // ADD_FAILURE is used and not ASSERT_EQ because the ASSERT macros return nothing and this
    // function has to return a value. It also means that Action must be default constructible.
    ADD_FAILURE() << script.lines.size() << " lines of " << text;
    return Action{};
  }
  // std::get throws std::bad_variant_access when the line was parsed into another kind of action,
  // so a wrong kind ends the test here and never yields a default action.
  return std::get<Action>(script.lines[0].action);
}

// The peer the peer lines name, up to their event.
const std::string kPeer = R"(peer "10.0.0.5:9" "li@zyl" "001001000005" )";

// One script covers the clock, both ways of setting the time and four kinds of action. Of its
// eight lines the comment, clock, at and wait lines produce no entry of their own; they change the
// settings or the time of the lines after them.
TEST(SessionScript, LinesGetTheirTimesAndActions) {
  const SessionScript script = Parsed(Utf8(
      u8"# comment\n"
      u8"clock manual\n"
      u8"at 1.5s\n"
      u8"expect dialog 3101: type 3169 \"你好 \\\"x\\\"\"; check 1005 row 2; key Enter in 3169; wait 40s; press OK;\n"
      u8"wait 1m\n"
      u8"rightclick \"ZylQor\"/3001/1 at 10,-5   # the tab strip\n"
      u8"choose \"聊天历史\"\n"
      u8"push Service!QueryList second.xml\n"
      u8"wait 250ms\n"));
  EXPECT_EQ(script.name, "s.txt");
  EXPECT_TRUE(script.manualClock);
  // 1.5s gives 1500, the minute brings it to 61500 and the last 250ms to 61750. The end includes a
  // wait after the last action, while the 40s wait inside the dialog's steps adds nothing to the
  // script's time.
  EXPECT_EQ(script.endMs, 61750u);
  ASSERT_EQ(script.lines.size(), 4u);

  // Numbers count the lines of the text from 1, with comments and settings included: the dialog
  // line is the first entry but the fourth line.
  EXPECT_EQ(script.lines[0].number, 4);
  EXPECT_EQ(script.lines[0].atMs, 1500u);
  // The reference points into script, which lives to the end of the test, so no copy of the steps
  // is needed.
  const auto& dialog = std::get<zylhost::DialogExpectation>(script.lines[0].action);
  EXPECT_EQ(dialog.templateId, 3101u);
  ASSERT_EQ(dialog.steps.size(), 5u);
  // The script writes the inner quotes as \" and the step holds them bare, so the escapes are
  // resolved once, at parsing.
  EXPECT_EQ(dialog.steps[0].text, "你好 \"x\"");  // GBK
  EXPECT_EQ(dialog.steps[1].Describe(), "check row 2 of 1005");
  EXPECT_EQ(dialog.steps[2].Describe(), "press Enter in 3169");
  // A wait among the steps belongs to the dialog: 40s is kept in the step as 40000 milliseconds,
  // and the next line's time does not see it.
  EXPECT_EQ(dialog.steps[3].milliseconds, 40000u);
  // The word OK is stored as its button number and described by it, so the description reads
  // "press 1" and not "press OK".
  EXPECT_EQ(dialog.steps[4].Describe(), "press 1");

  // This is 1500 from the at line plus 60000 from the wait line, which shows that wait counts from
  // the time reached so far.
  EXPECT_EQ(script.lines[1].atMs, 61500u);
  const auto& click = std::get<zylhost::WindowClick>(script.lines[1].action);
  EXPECT_EQ(click.button, zylhost::WindowClick::Button::Right);
  EXPECT_EQ(click.window.caption, "ZylQor");
  // The numbers after the caption are kept in the order written, from the outer control to the
  // inner one.
  EXPECT_EQ(click.window.controls, (std::vector<int>{3001, 1}));
  // The place is optional, so it is asserted before it is dereferenced; the negative y shows that
  // coordinates may lie above the window's origin.
  ASSERT_TRUE(click.at);
  EXPECT_EQ(click.at->x, 10);
  EXPECT_EQ(click.at->y, -5);

  EXPECT_EQ(std::get<zylhost::MenuExpectation>(script.lines[2].action).choice.text, "聊天历史");
  const auto& push = std::get<zylhost::ServerPush>(script.lines[3].action);
  EXPECT_EQ(push.operation, "Service!QueryList");
  // A file name without quotes is accepted when it is a single word; the login and serverlist
  // tests use the quoted form.
  EXPECT_EQ(push.answerFile, "second.xml");
}

// A click tells its target as a point, a tab or an item. This line names a tab, so the point has
// to stay unset.
TEST(SessionScript, ViewsAreShownAndTabsClicked) {
  const SessionScript script = Parsed("show view 3001\nrightclick \"ZylQor\"/3001 on tab 10\n");
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(std::get<zylhost::ViewShow>(script.lines[0].action).viewId, 3001);
  const auto& click = std::get<zylhost::WindowClick>(script.lines[1].action);
  EXPECT_EQ(click.window.controls, std::vector<int>{3001});
  EXPECT_FALSE(click.at);
  // The number after "on tab" is stored as written, as the tab's id and not as a position counted
  // from some first tab.
  EXPECT_EQ(click.tab, 10);
}

TEST(SessionScript, TreeAndListItemsAreClickedByTheirText) {
  // The result is a copy by value, since the script it came from is gone when OnlyAction returns.
  const auto click = OnlyAction<zylhost::WindowClick>(Utf8(u8"doubleclick \"ZylQor\"/4504/7 on item \"断开连接\"\n"));
  EXPECT_EQ(click.button, zylhost::WindowClick::Button::Double);
  EXPECT_EQ(click.window.controls, (std::vector<int>{4504, 7}));
  // The expected text is converted from UTF-8 at run time here, which compares the parser's result
  // with the conversion function itself and not with the encoding of this source.
  EXPECT_EQ(click.item, win::Utf8ToGbk(Utf8(u8"断开连接")));
  EXPECT_FALSE(click.at);
  EXPECT_FALSE(click.tab);
}

// The three operands are told apart by their order: window, context number, file.
TEST(SessionScript, ServerListAnswersNameTheirWindowContextAndFile) {
  const auto list = OnlyAction<zylhost::ServerListAnswer>("serverlist \"ZylQor\"/4504 3 \"servers.xml\"\n");
  EXPECT_EQ(list.window.controls, std::vector<int>{4504});
  EXPECT_EQ(list.context, 3u);
  EXPECT_EQ(list.answerFile, "servers.xml");
}

TEST(SessionScript, MenuBarMenusAreOpenedByCaption) {
  // A choice may be given as a number or as a text; here the number goes first so that the menu
  // line is seen to parse after another menu action.
  const SessionScript script = Parsed(Utf8(u8"choose 9661\nmenu \"视图\"\n"));
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(std::get<zylhost::MainMenuOpen>(script.lines[1].action).caption, "视图");  // GBK
}

// Await lines come in several forms that share one keyword: a bare time, answers, an item, or a
// window's state. Each carries its own limit, stored in milliseconds.
TEST(SessionScript, AwaitNamesHowLongTheScriptMayWait) {
  const SessionScript script = Parsed("expect dialog 1001\nawait 2m\n");
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(std::get<zylhost::ExpectationsAwait>(script.lines[1].action).limitMs, 120000u);
  // The flag tells the two forms of ExpectationsAwait apart: unset for a bare time, set for "await
  // answers".
  EXPECT_FALSE(std::get<zylhost::ExpectationsAwait>(script.lines[1].action).answers);
  // The action is copied with auto and not bound to a reference, because the script returned by
  // Parsed is a temporary that ends with this statement.
  const auto answers = std::get<zylhost::ExpectationsAwait>(Parsed("await answers 25s\n").lines[0].action);
  EXPECT_EQ(answers.limitMs, 25000u);
  EXPECT_TRUE(answers.answers);
  // An item is named by its text or by its row. Both lines lead to ItemAwait and differ in which
  // member of item is filled.
  const SessionScript items = Parsed(Utf8(u8"await item \"ZylQor\"/3021/1/1 \"Tyrn/市场评论\" 5m\n"
                                          u8"await item \"ZylQor\"/3021/2/59648 row 0 90s\n"));
  ASSERT_EQ(items.lines.size(), 2u);
  const auto& tree = std::get<zylhost::ItemAwait>(items.lines[0].action);
  EXPECT_EQ(tree.window.controls, (std::vector<int>{3021, 1, 1}));
  // The slash inside the quotes stays part of the text: the path through the tree is kept whole
  // here and not cut into its levels.
  EXPECT_EQ(tree.item.text, "Tyrn/市场评论");  // GBK
  EXPECT_EQ(tree.limitMs, 300000u);
  const auto& list = std::get<zylhost::ItemAwait>(items.lines[1].action);
  // Rows count from 0, so index 0 is a real row and cannot serve as a sign for "no row given".
  EXPECT_EQ(list.item.index, 0);
  EXPECT_EQ(list.limitMs, 90000u);
  EXPECT_EQ(items.endMs, 0u) << "an await moves no later line";

  // The three window states share the WindowAwait type and differ in its state; just the page form
  // carries a text of its own after the window.
  const SessionScript states = Parsed(Utf8(u8"await window \"\" 1s\nawait enabled \"ZylQor\"/4034/8 10m\n"
                                           u8"await page \"ZylQor\"/3021/3 \"市场\" 5m\n"));
  ASSERT_EQ(states.lines.size(), 3u);
  // The rows stand in the order of the script's lines, because the loop below pairs them by index.
  const struct {
    zylhost::WindowAwait::State state;
    std::vector<int> controls;
    std::string text;
    std::uint64_t limitMs;
  } expected[] = {{zylhost::WindowAwait::State::Shown, {}, "", 1000},
                  {zylhost::WindowAwait::State::Enabled, {4034, 8}, "", 600000},
                  {zylhost::WindowAwait::State::PageLoaded, {3021, 3}, win::Utf8ToGbk(Utf8(u8"市场")), 300000}};
  // The size was asserted to be three above, which keeps both indexes in range; the index is added
  // to each message to tell which line failed.
  for (std::size_t i = 0; i < states.lines.size(); ++i) {
    const auto& await = std::get<zylhost::WindowAwait>(states.lines[i].action);
    EXPECT_EQ(await.state, expected[i].state) << i;
    EXPECT_EQ(await.window.controls, expected[i].controls) << i;
    EXPECT_EQ(await.text, expected[i].text) << i;
    EXPECT_EQ(await.limitMs, expected[i].limitMs) << i;
  }
}

TEST(SessionScript, EveryRegisteredWindowIsShownByOneLine) {
  const SessionScript script = Parsed("show every window\n");
  ASSERT_EQ(script.lines.size(), 1u);
  // The action has no operand to compare, so the test asks just for the alternative the variant
  // holds.
  EXPECT_TRUE(std::holds_alternative<zylhost::EveryWindowShow>(script.lines[0].action));
}

// Covers the two sources of a message's text: written in the line, or taken from a file named
// after the word file.
TEST(SessionScript, TemplateWindowsAreOpenedAndSentATextMessage) {
  const SessionScript script = Parsed(Utf8(u8"show window 3006\nmessage \"Flash显示\"/1 13621 \"C:\\\\影片.swf\"\n"));
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(std::get<zylhost::TemplateWindowShow>(script.lines[0].action).templateId, 3006);
  const auto& message = std::get<zylhost::WindowMessage>(script.lines[1].action);
  EXPECT_EQ(message.window.caption, "Flash显示");
  EXPECT_EQ(message.window.controls, std::vector<int>{1});
  EXPECT_EQ(message.message, 13621u);
  // The C++ literal's four backslashes are two in the script, and the script's own escape turns
  // them into one in the stored text.
  EXPECT_EQ(message.text, "C:\\影片.swf");

  // A text from a file leaves text empty and stores the bare name in userFile, so code that sends
  // the message can tell the two forms apart.
  const auto fileMessage = OnlyAction<zylhost::WindowMessage>("message \"Flash\"/1 13621 file \"intro.swf\"\n");
  EXPECT_EQ(fileMessage.text, "");
  EXPECT_EQ(fileMessage.userFile, "intro.swf");
}

TEST(SessionScript, PeerLinesNameThePeerAndItsEvent) {
  using Kind = zylhost::PeerEvent::Kind;
  // Members that a kind does not use are expected at zero or empty, so a value that leaks from one
  // form of line into another fails here. The rows also show that the event word may be in
  // capitals, that offline takes an optional text and that a trailing comment is cut off.
  const struct {
    std::string line;
    Kind kind;
    int face;
    std::string text;  // GBK
  } cases[] = {
      {kPeer + "connect", Kind::Connect, 0, ""},
      {kPeer + Utf8(u8R"(online 85 "在开会")"), Kind::Online, 85, "在开会"},
      {kPeer + R"(chat "a \"b\"")", Kind::Chat, 0, "a \"b\""},
      {kPeer + "friend", Kind::FriendRequest, 0, ""},
      {kPeer + "offline", Kind::Offline, 0, ""},
      {kPeer + R"(OFFLINE "bye" # gone)", Kind::Offline, 0, "bye"},
  };
  for (const auto& c : cases) {
    // The prefix is the same in all rows, so the address, account and user id checked below must
    // come out the same whatever event follows.
    const auto peer = OnlyAction<zylhost::PeerEvent>(c.line);
    EXPECT_EQ(peer.kind, c.kind) << c.line;
    EXPECT_EQ(peer.netAddress, "10.0.0.5:9") << c.line;
    EXPECT_EQ(peer.account, "li@zyl") << c.line;
    EXPECT_EQ(peer.userId, "001001000005") << c.line;
    EXPECT_EQ(peer.face, c.face) << c.line;
    EXPECT_EQ(peer.text, c.text) << c.line;
  }
}

TEST(SessionScript, PeersTypeAndAnswerAboutTheScreen) {
  using Kind = zylhost::PeerEvent::Kind;
  // The script says what the peer answers in words and the action carries a number: accept becomes
  // 25, stop 26 and refuse 30. The row with STOP shows that these words, too, are read without
  // regard to case.
  const struct {
    std::string line;
    Kind kind;
    int typed;
    int screenCommand;
  } cases[] = {
      {kPeer + "typing 5", Kind::Typing, 5, 0},
      {kPeer + "screen accept", Kind::Screen, 0, 25},
      {kPeer + "screen STOP", Kind::Screen, 0, 26},
      {kPeer + "screen refuse", Kind::Screen, 0, 30},
  };
  for (const auto& c : cases) {
    const auto peer = OnlyAction<zylhost::PeerEvent>(c.line);
    EXPECT_EQ(peer.kind, c.kind) << c.line;
    EXPECT_EQ(peer.typed, c.typed) << c.line;
    EXPECT_EQ(peer.screenCommand, c.screenCommand) << c.line;
  }
}

TEST(SessionScript, FetchesHeldTransfersSignOffClosesAndPageCalls) {
  // The adjacent literals are joined before the first plus applies, so the peer prefix stands
  // before the fetch line alone and the other lines stay free of it.
  const SessionScript script = Parsed(kPeer + "fetch \"report.txt\"\n"
                                      "transfers hold\ntransfers release\nsignoff\nclose \"ZylQor\"/3023\n"
                                      + Utf8(u8"page \"ZylQor\"/3023/1 OpenEdit \"回复\" \"\"\n"));
  ASSERT_EQ(script.lines.size(), 6u);
  const auto& peer = std::get<zylhost::PeerEvent>(script.lines[0].action);
  EXPECT_EQ(peer.kind, zylhost::PeerEvent::Kind::AskFile);
  // A fetch uses the same list of files as a sent file does; the kind, AskFile, is what tells the
  // direction.
  EXPECT_EQ(peer.files, std::vector<std::string>{"report.txt"});
  // Hold and release are one action with a flag, not two types, so both lines are read through
  // TransferHold.
  EXPECT_TRUE(std::get<zylhost::TransferHold>(script.lines[1].action).held);
  EXPECT_FALSE(std::get<zylhost::TransferHold>(script.lines[2].action).held);
  EXPECT_TRUE(std::holds_alternative<zylhost::SignOff>(script.lines[3].action));
  EXPECT_EQ(std::get<zylhost::WindowClose>(script.lines[4].action).window.controls, std::vector<int>{3023});
  const auto& call = std::get<zylhost::PageCall>(script.lines[5].action);
  EXPECT_EQ(call.method, "OpenEdit");
  // The arguments after the method name form a list of no fixed length and keep their order and
  // their number.
  EXPECT_EQ(call.args, (std::vector<std::string>{"回复", ""}));
}

// The answer file has to be a plain name. The three refused lines leave the file out, climb out of
// the folder and name a subfolder.
TEST(SessionScript, LoginNamesAPlainAnswerFile) {
  const SessionScript script = Parsed("signoff\nlogin \"second.xml\"\n");
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(std::get<zylhost::UserLogIn>(script.lines[1].action).answerFile, "second.xml");
  for (const char* line : {"login\n", "login ../second.xml\n", "login \"a/b.xml\"\n"}) {
    std::string error;
    EXPECT_FALSE(zylhost::ParseSessionScript(line, "s.txt", error)) << line;
    // This checks just that the error begins its place with script and line; the full wording of
    // such errors is compared in the test of malformed lines.
    EXPECT_NE(error.find("s.txt:1:"), std::string::npos) << error;
  }
}

TEST(SessionScript, KeysCarryTheModifiersHeldAroundThem) {
  // A letter stands for its upper-case key code, a number is taken as the key code itself, and
  // several modifiers are joined as bits: ctrl+shift+tab expects kControl | kShift. Names of keys
  // and modifiers are read in either case.
  const struct {
    std::string key;
    int virtualKey;
    unsigned modifiers;
  } cases[] = {
      {"enter", VK_RETURN, win::kNoModifier},
      {"ctrl+enter", VK_RETURN, win::kControl},
      {"Alt+s", 'S', win::kAlt},
      {"ctrl+shift+tab", VK_TAB, win::kControl | win::kShift},
      {"shift+65", 65, win::kShift},
  };
  for (const auto& c : cases) {
    // No line break is added to the text, so these cases also show that a last line without one is
    // parsed.
    const auto key = OnlyAction<zylhost::WindowKey>("key ZylQorHost " + c.key);
    EXPECT_EQ(key.virtualKey, c.virtualKey) << c.key;
    EXPECT_EQ(key.modifiers, c.modifiers) << c.key;
  }
}

// A connected peer sends files and message packages; the network pushes packages of the other kinds.
TEST(SessionScript, PeerFileLinesNameTheirFiles) {
  using Kind = zylhost::PeerEvent::Kind;
  // File names stay UTF-8 while the package's name is converted to GBK, so the two strings of one
  // line are compared in different encodings. In a package the first name is the page and the
  // pictures follow; packageKind stays 0 unless the line is push-package.
  const struct {
    std::string line;
    Kind kind;
    std::vector<std::string> files;  // UTF-8
    int packageKind;
    std::string packageName;  // GBK
  } cases[] = {
      {kPeer + Utf8(u8R"(file "研究 报告.txt")"), Kind::SendFile, {Utf8(u8"研究 报告.txt")}, 0, ""},
      {kPeer + R"(package "page.htm")", Kind::SendPackage, {"page.htm"}, 0, ""},
      {kPeer + R"(PACKAGE "page.htm" "chart one.png" "logo.png" # two)", Kind::SendPackage,
       {"page.htm", "chart one.png", "logo.png"}, 0, ""},
      {kPeer + Utf8(u8R"(push-package 9 "ChatRoom_R01$研究室" "p.htm" "a.png")"), Kind::PushPackage,
       {"p.htm", "a.png"}, 9, "ChatRoom_R01$研究室"},
      {kPeer + R"(push-package 8 "chat" "p.htm")", Kind::PushPackage, {"p.htm"}, 8, "chat"},
      {kPeer + R"(push-package 11 "D$Research.lst" "p.htm")", Kind::PushPackage, {"p.htm"}, 11, "D$Research.lst"},
  };
  for (const auto& c : cases) {
    const auto peer = OnlyAction<zylhost::PeerEvent>(c.line);
    EXPECT_EQ(peer.kind, c.kind) << c.line;
    EXPECT_EQ(peer.netAddress, "10.0.0.5:9") << c.line;
    EXPECT_EQ(peer.files, c.files) << c.line;
    EXPECT_EQ(peer.packageKind, c.packageKind) << c.line;
    EXPECT_EQ(peer.packageName, c.packageName) << c.line;
  }
}

TEST(SessionScript, WindowsAreDescribedAsScriptsNameThem) {
  // Describe gives back a form that a script could contain. The caption is quoted when it holds a
  // space, a quote or a backslash, as in the last two rows, and those characters are escaped
  // again.
  const struct {
    const char* line;
    const char* described;
  } cases[] = {
      {"picture ZylQorHost", "ZylQorHost"},
      {"picture ZylQor/3001/1", "ZylQor/3001/1"},
      {"picture \"Zyl Qor\"/3001", "\"Zyl Qor\"/3001"},
      {"picture \"a\\\\b \\\"c\\\"\"", "\"a\\\\b \\\"c\\\"\""},
  };
  for (const auto& c : cases) {
    // The line after the word picture and the description are the same text, so parsing followed
    // by describing changes nothing.
    EXPECT_EQ(OnlyAction<zylhost::WindowPicture>(c.line).window.Describe(), c.described) << c.line;
  }
}

TEST(SessionScript, APictureMayTakeOnlyTheTopBandOfItsWindow) {
  // Without the word top the height is absent and not 0, so the whole window cannot be mistaken
  // for a band of no rows, which the parser refuses.
  EXPECT_EQ(OnlyAction<zylhost::WindowPicture>("picture ZylQor/3001").topRows, std::nullopt);
  EXPECT_EQ(OnlyAction<zylhost::WindowPicture>("picture ZylQor/3001 top 45").topRows, 45);
}

TEST(SessionScript, TextsNameTheirWindowOrEveryShownOne) {
  // The window is copied out into a named optional, since the action that OnlyAction returns ends
  // with this statement.
  const std::optional<zylhost::WindowPath> window = OnlyAction<zylhost::WindowTexts>("texts ZylQor/3011/2").window;
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Describe(), "ZylQor/3011/2");
  // A missing window is a valid form here and is stored as an empty optional; other actions, such
  // as picture, need a window.
  EXPECT_FALSE(OnlyAction<zylhost::WindowTexts>("texts").window);
}

// Items are named in the same two ways in select and drag, by row or by text, and a resource call
// takes a text or a file for its lParam.
TEST(SessionScript, ResourceCallsSelectionsAndDragsNameTheirItems) {
  const SessionScript script = Parsed(Utf8(
      u8"resource \"ZylQorWM\" 1 \"001001W00001\" \"001001000001\"\n"
      u8"select \"ZylQor\"/2402/4000 \"龙岗证券营业部/成员组\"\n"
      u8"select \"ZylQor\"/2402/4001 row 3\n"
      u8"drag \"ZylQor\"/2402/4001 row 2 onto \"大客户组\" ctrl\n"
      u8"drag W \"a\" onto row 0\n"
      u8"resource \"Sifterra\" 1 \"\" file \"info-600000.rec\"\n"));
  ASSERT_EQ(script.lines.size(), 6u);
  const auto& call = std::get<zylhost::ResourceDataCall>(script.lines[0].action);
  EXPECT_EQ(call.module, "ZylQorWM");
  EXPECT_EQ(call.code, 1);
  // Joining the two texts compares both in one line and would also show them exchanged.
  EXPECT_EQ(call.wParamText + " " + call.lParamText, "001001W00001 001001000001");
  const auto& path = std::get<zylhost::WindowSelect>(script.lines[1].action);
  EXPECT_EQ(path.window.controls, (std::vector<int>{2402, 4000}));
  EXPECT_EQ(path.item.text, "龙岗证券营业部/成员组");  // GBK
  // The row given in the script is stored unchanged: row 3 is index 3.
  EXPECT_EQ(std::get<zylhost::WindowSelect>(script.lines[2].action).item.index, 3);
  const auto& drag = std::get<zylhost::WindowDrag>(script.lines[3].action);
  // A drag holds two items, and each may be of either kind: here the source is a row and the
  // target a text, in the next line the other way round.
  EXPECT_EQ(drag.item.index, 2);
  EXPECT_EQ(drag.target.text, "大客户组");
  EXPECT_TRUE(drag.ctrl);
  EXPECT_FALSE(std::get<zylhost::WindowDrag>(script.lines[4].action).ctrl);
  const auto& fileCall = std::get<zylhost::ResourceDataCall>(script.lines[5].action);
  EXPECT_EQ(fileCall.wParamText + "|" + fileCall.wParamFile, "|");
  EXPECT_EQ(fileCall.lParamFile, "info-600000.rec");
}

// Every error names the script, the line (blank lines and comments counted) and what is wrong.
TEST(SessionScript, MalformedLinesAreRefusedNamingTheLine) {
  const struct {
    const char* what;
    // A std::string and not a const char*, because the last case holds a NUL in its middle. It is
    // built with its length, 11, as a literal taken without one would end after "picture a".
    std::string text;
    std::string error;
  } cases[] = {
      {"unknown action", "# c\n\nclik ZylQorHost", "s.txt:3: unknown action \"clik\""},
      {"unknown step", "expect dialog 101: type 1001 \"x\"; prss OK", "s.txt:1: unknown step \"prss\""},
      {"no steps after the colon", "expect dialog 101:", "s.txt:1: expected a step, found the end of the line"},
      {"time going back", "at 2s\nat 1s", "s.txt:2: at 1s is earlier than the lines above (2000 ms into the session)"},
      {"time without a unit", "wait 5", "s.txt:1: expected a time such as 250ms, 2s or 10m, found \"5\""},
      {"time too long", "wait 8000000s", "s.txt:1: the time 8000000s is too long"},
      {"unterminated text", "type ZylQorHost \"abc", "s.txt:1: the text in quotes has no closing quote"},
      {"id out of range", "command ZylQorHost 70000", "s.txt:1: command id 70000 is out of range (1 to 65535)"},
      {"id not a number", "command ZylQorHost OK", "s.txt:1: expected command id (a number), found \"OK\""},
      {"words after the action", "picture ZylQorHost top 45 now",
       "s.txt:1: unexpected \"now\" after the end of the action"},
      {"picture part other than top", "picture ZylQorHost now", "s.txt:1: expected top <height> after the window"},
      {"picture band of no rows", "picture ZylQorHost top 0", "s.txt:1: height 0 is out of range (1 to 32767)"},
      {"half a point", "rightclick ZylQorHost at 1,\r\n", "s.txt:1: expected y, found the end of the line"},
      {"unknown place", "click ZylQorHost by 1,2",
       "s.txt:1: expected at <x>,<y>, on tab <id> or on item \"<text>\" after the window"},
      {"on no tab", "click ZylQorHost on 10", "s.txt:1: expected tab <id> or item \"<text>\" after on"},
      {"item of no text", "click ZylQorHost on item row", "s.txt:1: expected an item's text in quotes, found \"row\""},
      {"server list without a context", "serverlist W list.xml",
       "s.txt:1: expected context (a number), found \"list.xml\""},
      {"server list from another folder", "serverlist W 2 ../list.xml",
       "s.txt:1: the answer file \"../list.xml\" must be a plain file name in the pushes folder"},
      {"show neither view nor window", "show dock 3001",
       "s.txt:1: expected view <id>, window <template id> or every window after show"},
      {"show every of no window", "show every view", "s.txt:1: expected window after show every"},
      {"message of no text", "message W 13621 path", "s.txt:1: expected \"<text>\" or file \"<file>\" after the number"},
      {"message of a file path", "message W 13621 file \"a/b.swf\"",
       "s.txt:1: the file \"a/b.swf\" must be a plain file name in the files folder"},
      {"view id out of range", "show view 0", "s.txt:1: view id 0 is out of range (1 to 65535)"},
      {"unknown key", "key ZylQorHost Hyper", "s.txt:1: expected key (a number), found \"Hyper\""},
      {"unknown button", "answer messagebox Maybe", "s.txt:1: expected button (a number), found \"Maybe\""},
      {"push file outside its folder", "push Op ../answers/x.xml",
       "s.txt:1: the answer file \"../answers/x.xml\" must be a plain file name in the pushes folder"},
      {"unknown clock", "clock fast", "s.txt:1: the clock is manual or real, not \"fast\""},
      {"peer without quotes", "peer 10.0.0.5:9 a b online 1 \"x\"",
       "s.txt:1: expected the peer's net address in quotes, found \"10.0.0.5:9\""},
      {"peer without a user id", "peer \"10.0.0.5:9\" \"a\" \"\" friend",
       "s.txt:1: a peer needs a net address and a user id"},
      {"unknown peer event", "peer \"h:1\" \"a\" \"1\" wave",
       "s.txt:1: unknown peer event \"wave\" (connect, online, chat, friend, offline, file, fetch, package, push-package, "
       "typing or screen)"},
      {"transfers neither held nor released", "transfers pause", "s.txt:1: transfers are held or released, not \"pause\""},
      {"a resource call without its texts", "resource \"ZylQorWM\" 1 \"001001W00001\"",
       "s.txt:1: expected the text of lParam in quotes, found the end of the line"},
      {"a resource file that is no plain name", "resource \"Sifterra\" 1 \"\" file \"../x.rec\"",
       "s.txt:1: the file \"../x.rec\" must be a plain file name in the files folder"},
      {"a resource argument neither text nor file", "resource \"Sifterra\" 1 \"\" bytes",
       "s.txt:1: expected \"<text>\" or file \"<file>\" as lParam"},
      {"a resource code that is no number", "resource \"ZylQorWM\" login \"a\" \"b\"",
       "s.txt:1: expected resource-data code (a number), found \"login\""},
      {"a selection without its item", "select W", "s.txt:1: expected an item (row <n> or a text in quotes), found the end of the line"},
      {"an await of nothing", "await",
       "s.txt:1: expected a time, answers, item, window, enabled or page, found the end of the line"},
      {"an awaited page without its text", "await page W 5m", "s.txt:1: expected the page's text in quotes, found \"5m\""},
      {"an awaited window state without a limit", "await enabled W", "s.txt:1: expected a time, found the end of the line"},
      {"an awaited item without its item", "await item W 5m",
       "s.txt:1: expected an item: row <n> or a text in quotes"},
      {"an awaited item without a limit", "await item W row 0",
       "s.txt:1: expected a time, found the end of the line"},
      {"an awaited item with a limit of no unit", "await item W \"x\" 5",
       "s.txt:1: expected a time such as 250ms, 2s or 10m, found \"5\""},
      {"a drag without onto", "drag W row 1 \"x\"", "s.txt:1: expected onto, found \"\"x\"\""},
      {"a drag with another key", "drag W row 1 onto \"x\" shift",
       "s.txt:1: expected ctrl or the end after the target"},
      {"a screen answer of another kind", "peer \"h:1\" \"a\" \"1\" screen maybe",
       "s.txt:1: a peer's screen answer is accept, stop or refuse, not \"maybe\""},
      {"an unknown modifier", "key ZylQorHost hyper+s", "s.txt:1: unknown modifier \"hyper\" (ctrl, alt or shift)"},
      {"a file outside its folder", "peer \"h:1\" \"a\" \"1\" file \"../x.txt\"",
       "s.txt:1: the file \"../x.txt\" must be a plain file name in the files folder"},
      {"a file not quoted", "peer \"h:1\" \"a\" \"1\" file x.txt",
       "s.txt:1: expected the file to send in quotes, found \"x.txt\""},
      {"two files", "peer \"h:1\" \"a\" \"1\" file \"x.txt\" \"y.txt\"",
       "s.txt:1: unexpected \"\"y.txt\"\" after the end of the action"},
      {"a package without a page", "peer \"h:1\" \"a\" \"1\" package",
       "s.txt:1: expected the package's page in quotes, found the end of the line"},
      {"a picture in a folder", "peer \"h:1\" \"a\" \"1\" package \"p.htm\" \"a\\\\b.png\"",
       "s.txt:1: the file \"a\\b.png\" must be a plain file name in the files folder"},
      {"a pushed package of a kind the network doesn't push",
       "peer \"h:1\" \"a\" \"1\" push-package 3 \"n\" \"p.htm\"",
       "s.txt:1: a pushed package is of kind 8 (chat room), 9 (room) or 11 (department), not 3"},
      {"a pushed package without a name", "peer \"h:1\" \"a\" \"1\" push-package 9 \"\" \"p.htm\"",
       "s.txt:1: a pushed package needs a name"},
      {"a pushed package without a page", "peer \"h:1\" \"a\" \"1\" push-package 9 \"n\"",
       "s.txt:1: expected the package's page in quotes, found the end of the line"},
      {"face out of range", "peer \"h:1\" \"a\" \"1\" online 86 \"x\"",
       "s.txt:1: face 86 is out of range (0 to 85)"},
      {"online without a text", "peer \"h:1\" \"a\" \"1\" online 3",
       "s.txt:1: expected the status text in quotes, found the end of the line"},
      {"friend with a text", "peer \"h:1\" \"a\" \"1\" friend \"x\"",
       "s.txt:1: unexpected \"\"x\"\" after the end of the action"},
      {"not UTF-8", "picture \xff", "s.txt:1: the line is not UTF-8"},
      {"control character", std::string("picture a\0b", 11), "s.txt:1: the line holds a control character"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so that a message left by the case before can't satisfy the
    // comparison.
    std::string error;
    // One bad line refuses the script as a whole: the parser returns no script at all, not the
    // lines that were good.
    EXPECT_FALSE(ParseSessionScript(c.text, "s.txt", error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
