/*
 * Turns the text of a session script into a SessionScript: a list of actions, each stamped with
 * its time in the session. ParseSessionScript cuts the text into lines, checks their bytes and
 * hands them in order to one ScriptParser, which either moves its clock or stores what Action
 * returns. The grammar functions below it share one LineReader by reference, so the order in which
 * they read is the grammar itself. Fail leaves any of them by exception, and the first bad line
 * ends the parse with a message naming script and line.
 */
#include "host/SessionScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "win/clock.h"
#include "win/gbk.h"
#include "win/gdi_picture.h"
#include "win/input.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/sync.h"
#include "win/window.h"

namespace zylhost {
namespace {

// What is wrong with the line being read; caught once per line.
struct SyntaxError {
  // The message alone; ParseSessionScript puts the script's name and the line number in front of
  // it.
  std::string text;
};

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// Text, Step and Answer.
[[noreturn]] void Fail(std::string text) { throw SyntaxError{std::move(text)}; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The characters pass through unsigned char because std::tolower is undefined for negative values,
// which the bytes of UTF-8 text past ASCII can be.
std::string Lower(std::string_view word) {
  std::string lower(word);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Bytes of the UTF-8 sequence a byte starts; 0 for a byte that starts none.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
  // they fall through to 0 just like 0xF5 and above.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(lead);
    // This must come before the inner loop, which reads length - 1 further bytes without checking
    // the bounds again.
    if (length == 0 || i + length > text.size()) return false;
    // The mask strips the length bits from the lead byte: for length 3 it is 0x7F >> 3 = 0x0F, so
    // 0xE4 leaves 4. Each continuation byte then adds six bits.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, the least code point that needs that many bytes. E0 80 80
    // decodes to 0, which is below 0x800, so it is refused as overlong. Entry 0 is a filler, as
    // length 0 has returned already.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Reads one line: bare words, "quoted" texts and the marks ':', ';', '/' and ','.  A '#' outside quotes ends
// the line.
class LineReader {
 public:
  // Only a view of the line is kept, so the line must outlive the reader. Copying a reader is
  // cheap and gives a lookahead that leaves the original where it was.
  explicit LineReader(std::string_view line) : m_line(line) {}

  // Steps over blanks but not over the '#', so asking again gives the same answer.
  bool AtEnd() {
    SkipBlanks();
    return m_pos == m_line.size() || m_line[m_pos] == '#';
  }
  // On a mismatch nothing but blanks has been passed, so the caller can go on to try something
  // else at the same place.
  bool Take(char mark) {
    SkipBlanks();
    if (m_pos == m_line.size() || m_line[m_pos] != mark) return false;
    ++m_pos;
    return true;
  }
  // Takes the mark when it is the very next character, with no blanks before it.
  bool TakeAdjacent(char mark) {
    if (m_pos == m_line.size() || m_line[m_pos] != mark) return false;
    ++m_pos;
    return true;
  }
  bool NextIsQuoted() {
    SkipBlanks();
    return m_pos < m_line.size() && m_line[m_pos] == '"';
  }

  // A bare word, ending at a blank, a quote, a mark or the end.
  std::string Word(std::string_view what, std::string_view extraEnds = "") {
    // The character that ends the word is left for the next read. '/' and ',' end a word only when
    // the caller lists them in extraEnds; otherwise "a/b" is one word.
    SkipBlanks();
    const std::size_t start = m_pos;
    while (m_pos < m_line.size() && !IsWordEnd(m_line[m_pos], extraEnds)) ++m_pos;
    // An empty word means the reader stands at a mark, a quote or the end of the line, so callers
    // never get an empty string from here.
    if (m_pos == start) Fail("expected " + std::string(what) + Found());
    return std::string(m_line.substr(start, m_pos - start));
  }
  std::string Keyword(std::string_view what) { return Lower(Word(what)); }

  // A "quoted" text with \" and \\ inside; UTF-8 as written.
  std::string Text(std::string_view what) {
    // Empty quotes are a valid, empty text; callers that need content check for it themselves.
    if (!NextIsQuoted()) Fail("expected " + std::string(what) + " in quotes" + Found());
    std::string text;
    for (++m_pos; m_pos < m_line.size(); ++m_pos) {
      char c = m_line[m_pos];
      if (c == '"') {
        ++m_pos;
        return text;
      }
      // A backslash before any other character stays as it is, so "C:\data" needs no doubling.
      // Before the closing quote it must be doubled: in "C:\" the quote is taken as text and the
      // line fails for want of a closing one.
      if (c == '\\' && m_pos + 1 < m_line.size() && (m_line[m_pos + 1] == '"' || m_line[m_pos + 1] == '\\'))
        c = m_line[++m_pos];
      text += c;
    }
    Fail("the text in quotes has no closing quote");
  }

  // What the reader stands at, for an error: ", found "xyz"" or ", found the end of the line".
  std::string Found() { return ", found " + Here(); }

  // Called once an action is complete, so that leftover words are reported instead of silently
  // dropped.
  void ExpectEnd() {
    if (!AtEnd()) Fail("unexpected " + Here() + " after the end of the action");
  }

 private:
  // AtEnd has skipped the blanks, so the quoted piece starts at a visible character and runs to
  // the next blank, marks included: it may read "ok;wait" rather than "ok".
  std::string Here() {
    if (AtEnd()) return "the end of the line";
    const std::size_t end = std::min(m_line.find_first_of(" \t", m_pos), m_line.size());
    return Quoted(m_line.substr(m_pos, std::max<std::size_t>(end - m_pos, 1)));
  }
  static bool IsWordEnd(char c, std::string_view extraEnds) {
    return c == ' ' || c == '\t' || c == '"' || c == '#' || c == ':' || c == ';' || extraEnds.find(c) != extraEnds.npos;
  }
  void SkipBlanks() {
    while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t')) ++m_pos;
  }

  std::string_view m_line;
  std::size_t m_pos = 0;
};

// Both bounds are inclusive. Callers cast the result to narrower types and rely on the bounds they
// pass here to make that cast lossless.
long long Number(std::string_view word, long long lowest, long long highest, std::string_view what) {
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be used up, so "12x" fails, and so does "+5", since from_chars accepts
  // no plus sign. A number too big for long long also ends here, not in the range message below.
  if (error != std::errc{} || end != word.data() + word.size())
    Fail("expected " + std::string(what) + " (a number), found " + Quoted(word));
  if (value < lowest || value > highest)
    Fail(std::string(what) + " " + std::string(word) + " is out of range (" + std::to_string(lowest) + " to " +
         std::to_string(highest) + ")");
  return value;
}

// A template, command or button number: 1 to 65535.
UINT Id(LineReader& reader, std::string_view what) {
  return static_cast<UINT>(Number(reader.Word(what), 1, 0xFFFF, what));
}

// Unlike the numbers read by Id, a control id may be 0.
int ControlId(LineReader& reader) {
  return static_cast<int>(Number(reader.Word("a control id"), 0, 0xFFFF, "control id"));
}

// "250ms", "2s", "1.5s", "10m".
std::uint64_t Duration(std::string_view word) {
  // Splits the word where the digits and dots end: "1.5s" gives "1.5" and "s", which makes 1.5 *
  // 1000 = 1500 ms. A bare "250" has an empty unit, which is not in the table, so a unit is
  // required; "-2s" fails because its amount is empty.
  const std::size_t unitAt = word.find_first_not_of("0123456789.");
  const std::string_view amount = word.substr(0, unitAt);
  const std::string unit = Lower(unitAt == word.npos ? "" : word.substr(unitAt));
  static const std::map<std::string, double, std::less<>> kUnits{{"ms", 1}, {"s", 1000}, {"m", 60000}, {"min", 60000}};
  const auto found = kUnits.find(unit);
  double value = 0;
  const auto [end, error] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
  if (amount.empty() || error != std::errc{} || end != amount.data() + amount.size() || found == kUnits.end())
    Fail("expected a time such as 250ms, 2s or 10m, found " + Quoted(word));
  // Rounded to whole milliseconds, so "0.4ms" becomes 0. The limit is compared while the value is
  // still a double, because casting a double that does not fit the integer type is undefined.
  const double milliseconds = std::round(value * found->second);
  if (milliseconds > static_cast<double>(kLongestScriptTimeMs)) Fail("the time " + std::string(word) + " is too long");
  return static_cast<std::uint64_t>(milliseconds);
}

// Names are tried first, in any case; whatever is not a name has to be a number from 1 to 65535,
// which reaches buttons with ids of their own.
int Button(std::string_view word) {
  static const std::map<std::string, int, std::less<>> kButtons{
      {"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
      {"yes", IDYES},     {"no", IDNO},         {"close", IDCLOSE}, {"help", IDHELP}};
  if (const auto found = kButtons.find(Lower(word)); found != kButtons.end()) return found->second;
  return static_cast<int>(Number(word, 1, 0xFFFF, "button"));
}

int Key(std::string_view word) {
  static const std::map<std::string, int, std::less<>> kKeys{
      {"enter", VK_RETURN},   {"esc", VK_ESCAPE},  {"tab", VK_TAB},    {"space", VK_SPACE}, {"backspace", VK_BACK},
      {"delete", VK_DELETE},  {"insert", VK_INSERT}, {"home", VK_HOME}, {"end", VK_END},     {"pageup", VK_PRIOR},
      {"pagedown", VK_NEXT},  {"left", VK_LEFT},   {"right", VK_RIGHT}, {"up", VK_UP},       {"down", VK_DOWN}};
  // Tried in the order name, function key, number. "f5" gives VK_F1 + 4, while "f13" fails on the
  // range 1 to 12. A plain number is the virtual-key code itself, so "13" means the same as
  // "enter". Letters are not known here; KeyChord handles them before calling.
  const std::string lower = Lower(word);
  if (const auto found = kKeys.find(lower); found != kKeys.end()) return found->second;
  if (lower.size() >= 2 && lower[0] == 'f' && lower.find_first_not_of("0123456789", 1) == lower.npos)
    return VK_F1 + static_cast<int>(Number(lower.substr(1), 1, 12, "function key")) - 1;
  return static_cast<int>(Number(word, 1, 0xFE, "key"));
}

// A key with the modifiers held around it: "enter", "ctrl+enter", "alt+s", "shift+tab"; a letter is its key, a
// number a virtual-key code.
WindowKey KeyChord(WindowPath window, std::string_view word) {
  static const std::map<std::string, unsigned, std::less<>> kModifiers{
      {"ctrl", win::kControl}, {"alt", win::kAlt}, {"shift", win::kShift}};
  WindowKey chord{std::move(window), 0, win::kNoModifier};
  std::size_t plus;
  // Peels one modifier per turn: "ctrl+shift+tab" leaves "shift+tab", then "tab". A '+' at the
  // very end is not a separator, so "ctrl+" stays whole and is refused by Key.
  while ((plus = word.find('+')) != word.npos && plus + 1 < word.size()) {
    const auto modifier = kModifiers.find(Lower(word.substr(0, plus)));
    if (modifier == kModifiers.end()) Fail("unknown modifier " + Quoted(word.substr(0, plus)) + " (ctrl, alt or shift)");
    chord.modifiers |= modifier->second;
    word.remove_prefix(plus + 1);
  }
  // The virtual-key code of a letter is its uppercase ASCII code, hence toupper. A lone "f" is the
  // letter F here; function keys have at least two characters.
  const bool letter = word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]));
  chord.virtualKey = letter ? std::toupper(static_cast<unsigned char>(word[0])) : Key(word);
  return chord;
}

// "row <n>" or a "text".
win::UiItem Item(LineReader& reader) {
  // The quotes decide: "row" in quotes is an item with that text, bare row starts a row number,
  // which counts from 0.
  if (reader.NextIsQuoted()) return win::UiItem::Named(win::Utf8ToGbk(reader.Text("an item's text")));
  if (reader.Keyword("an item (row <n> or a text in quotes)") != "row")
    Fail("expected an item: row <n> or a text in quotes");
  const std::string row = reader.Word("a row number");
  return win::UiItem::Row(static_cast<int>(Number(row, 0, std::numeric_limits<int>::max(), "row")));
}

// Whether the step ends here: the line ends or the next step follows.
bool StepEnded(LineReader reader) { return reader.AtEnd() || reader.Take(';'); }

// StepEnded takes its reader by value and so looks ahead on a copy; the ';' it may see stays in
// place for the loop in Steps. With no item given, a default UiItem stands for it.
win::UiItem OptionalItem(LineReader& reader) { return StepEnded(reader) ? win::UiItem{} : Item(reader); }

// The dialog goes on by itself (answers from other processes in real time, its timers on the platform clock)
// until it ends or `limit` of platform time has passed.  Each pass of its loop lets a millisecond of real time
// pass for those answers and moves the platform clock on no further, so other processes get at least `limit` of
// real time to answer, however busy the machine: the step's passes end it, never a bound of real time.  A thread
// message turns the loop again when nothing else came.
win::UiStep RunByItself(std::uint64_t limit) {
  constexpr DWORD kRunPassMs = 1;
  static constexpr auto kRealPass = std::chrono::milliseconds(1);
  // The count lives in the closure, so every run step has its own. "run 2s" answers false 2000
  // times, one millisecond each, and then true; "run 0ms" is true at the first call, without
  // sleeping.
  return win::ui::WaitUntil([limit, passed = std::uint64_t{0}]() mutable {
    if (passed >= limit) return true;
    std::this_thread::sleep_for(kRealPass);
    ::Sleep(kRunPassMs);  // on the manual clock: moves it on, and the timers due wake
    passed += kRunPassMs;
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    return false;
  }, INFINITE);
}

// Reads one step up to, but not including, the ';' or the end of the line. Words left over after a
// complete step are not noticed here: Steps finds no ';' and stops, and ExpectEnd reports them.
win::UiStep Step(LineReader& reader) {
  const std::string action = reader.Keyword("a step");
  using Make = win::UiStep (*)(int, win::UiItem);
  static const std::map<std::string, Make, std::less<>> kOnItems{
      {"click", &win::ui::Click},  {"doubleclick", &win::ui::DoubleClick}, {"rightclick", &win::ui::RightClick},
      {"check", &win::ui::Check},  {"uncheck", &win::ui::Uncheck}};
  if (const auto found = kOnItems.find(action); found != kOnItems.end()) {
    // The control is read into a local first because the order in which function arguments are
    // evaluated is unspecified, and both reads move the same reader. Other steps and actions with
    // several arguments do the same.
    const int control = ControlId(reader);
    return found->second(control, OptionalItem(reader));
  }
  if (action == "press") return win::ui::Press(Button(reader.Word("a button")));
  if (action == "type") {
    const int control = ControlId(reader);
    return win::ui::Type(control, win::Utf8ToGbk(reader.Text("the text to type")));
  }
  if (action == "select") {
    const int control = ControlId(reader);
    return win::ui::Select(control, Item(reader));
  }
  if (action == "key") {
    const int key = Key(reader.Word("a key"));
    // Without "in <control>" the key goes to the overload that takes no control.
    if (StepEnded(reader)) return win::ui::Key(key);
    if (reader.Keyword("in <control> or the end of the step") != "in") Fail("expected in <control> after the key");
    return win::ui::Key(key, ControlId(reader));
  }
  if (action == "drag") {
    const int control = ControlId(reader);
    win::UiItem from = Item(reader);
    if (reader.Keyword("onto") != "onto") Fail("expected onto <item> after the dragged item");
    return win::ui::Drag(control, std::move(from), Item(reader));
  }
  if (action == "wait") return win::ui::Wait(static_cast<DWORD>(Duration(reader.Word("a time"))));
  if (action == "run") return RunByItself(Duration(reader.Word("a time")));
  if (action == "picture") return win::ui::Picture();
  Fail("unknown step " + Quoted(action));
}

// ": <step>; <step> ..." after an expectation, or nothing.
std::vector<win::UiStep> Steps(LineReader& reader) {
  // An expectation without ':' is valid and has no steps. With ':' at least one step must follow,
  // since the loop reads before it tests.
  std::vector<win::UiStep> steps;
  if (reader.AtEnd()) return steps;
  if (!reader.Take(':')) Fail("expected ':' before the steps" + reader.Found());
  do {
    steps.push_back(Step(reader));
  } while (reader.Take(';') && !reader.AtEnd());  // a ';' may end the last step too
  return steps;
}

WindowPath Window(LineReader& reader) {
  WindowPath path;
  // '/' ends a bare caption here, so one that contains a slash has to be quoted. "Main/1001/5"
  // gives the caption Main and the controls 1001 and 5, in that order.
  const std::string caption = reader.NextIsQuoted() ? reader.Text("a window's caption") : reader.Word("a window", "/");
  path.caption = win::Utf8ToGbk(caption);
  // The slash must touch what comes before it; after a blank the path is over, and what follows
  // belongs to the rest of the action.
  while (reader.TakeAdjacent('/'))
    path.controls.push_back(static_cast<int>(Number(reader.Word("a control id", "/"), 0, 0xFFFF, "control id")));
  return path;
}

// "at <x>,<y>" (after the keyword "at").
POINT Point(LineReader& reader) {
  // ',' ends the first word only. In "3,4,5" the second word is "4,5", which Number refuses. Both
  // coordinates must fit a signed 16-bit value and may be negative.
  const std::string x = reader.Word("x", ",");
  if (!reader.TakeAdjacent(',')) Fail("expected <x>,<y> after at");
  const std::string y = reader.Word("y");
  return POINT{static_cast<LONG>(Number(x, -32768, 32767, "x")), static_cast<LONG>(Number(y, -32768, 32767, "y"))};
}

// Where on the window a click lands: "at <x>,<y>", "on tab <id>", "on item "<text>"", or nothing (the centre).
void ClickPlace(LineReader& reader, WindowClick& click) {
  static constexpr char kPlaces[] = "at <x>,<y>, on tab <id> or on item \"<text>\"";
  // Leaves the click as the caller built it, with none of its places set.
  if (reader.AtEnd()) return;
  const std::string place = reader.Keyword(kPlaces);
  if (place == "at") {
    click.at = Point(reader);
    return;
  }
  if (place != "on") Fail(std::string("expected ") + kPlaces + " after the window");
  const std::string what = reader.Keyword("tab <id> or item \"<text>\"");
  if (what == "tab") {
    click.tab = static_cast<int>(Number(reader.Word("an archive id"), 0, 0xFFFF, "archive id"));
  } else if (what == "item") {
    click.item = win::Utf8ToGbk(reader.Text("an item's text"));
  } else {
    Fail("expected tab <id> or item \"<text>\" after on");
  }
}

ScriptAction Expectation(LineReader& reader) {
  const std::string what = reader.Keyword("dialog or messagebox");
  if (what == "dialog") {
    const UINT id = Id(reader, "dialog template number");
    return DialogExpectation{id, Steps(reader)};
  }
  if (what == "messagebox") return MessageBoxExpectation{Steps(reader)};
  Fail("expect what? " + Quoted(what) + " is neither dialog nor messagebox");
}

ScriptAction Answer(LineReader& reader) {
  const std::string what = reader.Keyword("messagebox, open-file, save-file or file-dialog");
  // Short for an expectation with a single step: "answer messagebox yes" builds the same action as
  // "expect messagebox: press yes".
  if (what == "messagebox") return MessageBoxExpectation{{win::ui::Press(Button(reader.Word("a button")))}};
  if (what == "open-file") {
    FileDialogExpectation expectation{FileDialogExpectation::Answer::Open, {}};
    // Reads to the end of the line and takes at least one path. Saving, below, takes exactly one,
    // and a second would be caught by ExpectEnd.
    do {
      expectation.windowsPaths.push_back(win::Utf8ToGbk(reader.Text("a Windows path")));
    } while (!reader.AtEnd());
    return expectation;
  }
  if (what == "save-file")
    return FileDialogExpectation{FileDialogExpectation::Answer::Save, {win::Utf8ToGbk(reader.Text("a Windows path"))}};
  if (what == "file-dialog") {
    if (reader.Keyword("cancel") != "cancel") Fail("a file dialog can only be answered with cancel");
    return FileDialogExpectation{FileDialogExpectation::Answer::Cancel, {}};
  }
  Fail("answer what? " + Quoted(what) + " is none of messagebox, open-file, save-file, file-dialog");
}

ScriptAction Choice(LineReader& reader) {
  if (reader.NextIsQuoted()) return MenuExpectation{win::ui::MenuItem(win::Utf8ToGbk(reader.Text("a menu item")))};
  // Quoted text was handled above, so a menu item whose caption is "nothing" can still be chosen
  // by quoting it; the bare word dismisses the menu.
  const std::string word = reader.Word("a command id, a menu item in quotes or nothing");
  if (Lower(word) == "nothing") return MenuExpectation{win::ui::MenuDismissed()};
  return MenuExpectation{win::ui::MenuCommand(static_cast<UINT>(Number(word, 1, 0xFFFF, "command id")))};
}

// An answer file, bare or "quoted": a plain file name in the pushes folder.
std::string AnswerFile(LineReader& reader) {
  // File names stay in UTF-8 as written, here and in PeerFile, while texts meant for windows and
  // peers go through Utf8ToGbk.
  const std::string file = reader.NextIsQuoted() ? reader.Text("an answer file") : reader.Word("an answer file");
  if (!win::IsPlainFileName(file))
    Fail("the answer file " + Quoted(file) + " must be a plain file name in the pushes folder");
  return file;
}

ScriptAction Push(LineReader& reader) {
  // Read with Word and not Keyword, because the operation is passed on and must keep its upper and
  // lower case.
  const std::string operation = reader.Word("an operation");
  return ServerPush{win::Utf8ToGbk(operation), AnswerFile(reader)};
}

ScriptAction ServerList(LineReader& reader) {
  WindowPath window = Window(reader);
  const auto context = static_cast<DWORD>(Number(reader.Word("a context"), 0, 0x7FFFFFFF, "context"));
  return ServerListAnswer{std::move(window), context, AnswerFile(reader)};
}

// A file a peer sends, "quoted": a plain file name in the files folder.
std::string PeerFile(LineReader& reader, std::string_view what) {
  const std::string file = reader.Text(what);
  if (!win::IsPlainFileName(file)) Fail("the file " + Quoted(file) + " must be a plain file name in the files folder");
  return file;
}

// A resource-data argument: "<text>", or file "<file>" of the files folder.
void ResourceDataArgument(LineReader& reader, const std::string& which, std::string& text, std::string& file) {
  // The end of the line is sent to Text on purpose, so that a missing argument is reported as a
  // missing text in quotes. Just one of text and file is assigned; the other keeps what the caller
  // put there, which is empty.
  if (reader.NextIsQuoted() || reader.AtEnd()) {
    text = win::Utf8ToGbk(reader.Text("the text of " + which));
    return;
  }
  if (reader.Keyword("a text or file") != "file") Fail("expected \"<text>\" or file \"<file>\" as " + which);
  file = PeerFile(reader, "the file whose bytes are " + which);
}

// "<page.htm>" ["<picture>" ...]: the files of a message package, the page first.
std::vector<std::string> PackageFiles(LineReader& reader) {
  // The page is always the first element. The pictures run to the end of the line, so this has to
  // be the last thing an action reads.
  std::vector<std::string> files{PeerFile(reader, "the package's page")};
  while (!reader.AtEnd()) files.push_back(PeerFile(reader, "a picture of the package"));
  return files;
}

// The file event kinds a package is pushed with: chat room, room, department.
constexpr int kPushedPackageKinds[] = {8, 9, 11};

// "<kind> "<package name>" "<page.htm>" ["<picture>" ...]" after push-package.
void PushedPackage(LineReader& reader, PeerEvent& peer) {
  // The word is kept next to its number so that the error below can repeat it as written.
  const std::string kind = reader.Word("a package kind");
  peer.packageKind = static_cast<int>(Number(kind, 0, 0xFFFF, "package kind"));
  if (std::ranges::find(kPushedPackageKinds, peer.packageKind) == std::end(kPushedPackageKinds))
    Fail("a pushed package is of kind 8 (chat room), 9 (room) or 11 (department), not " + kind);
  peer.packageName = win::Utf8ToGbk(reader.Text("the package's name"));
  if (peer.packageName.empty()) Fail("a pushed package needs a name");
  peer.files = PackageFiles(reader);
}

// The head command of a peer's answer about the user's screen.
int ScreenAnswer(const std::string& answer) {
  // The keys are lower case and compared exactly, so the caller passes a word that Keyword has
  // already lowered.
  static const std::map<std::string, int, std::less<>> kAnswers{{"accept", 25}, {"stop", 26}, {"refuse", 30}};
  if (const auto found = kAnswers.find(answer); found != kAnswers.end()) return found->second;
  Fail("a peer's screen answer is accept, stop or refuse, not " + Quoted(answer));
}

// "peer "<address>" "<account>" "<user id>" <event> ..." (after the keyword).
ScriptAction Peer(LineReader& reader) {
  // Value-initialised, so the fields an event does not use stay zero or empty.
  PeerEvent peer{};
  peer.netAddress = win::Utf8ToGbk(reader.Text("the peer's net address"));
  peer.account = win::Utf8ToGbk(reader.Text("the peer's account"));
  peer.userId = win::Utf8ToGbk(reader.Text("the peer's user id"));
  // The account may be given as empty quotes; the other two may not.
  if (peer.netAddress.empty() || peer.userId.empty()) Fail("a peer needs a net address and a user id");
  const std::string event = reader.Keyword("a peer event");
  if (event == "connect") {
    peer.kind = PeerEvent::Kind::Connect;
  } else if (event == "online") {
    peer.kind = PeerEvent::Kind::Online;
    peer.face = static_cast<int>(Number(reader.Word("a face number"), 0, 85, "face"));
    peer.text = win::Utf8ToGbk(reader.Text("the status text"));
  } else if (event == "chat") {
    peer.kind = PeerEvent::Kind::Chat;
    peer.text = win::Utf8ToGbk(reader.Text("the chat text"));
  } else if (event == "friend") {
    peer.kind = PeerEvent::Kind::FriendRequest;
  } else if (event == "offline") {
    peer.kind = PeerEvent::Kind::Offline;
    // The text is optional here, while online and chat must have one, even if it is just empty
    // quotes.
    if (!reader.AtEnd()) peer.text = win::Utf8ToGbk(reader.Text("the offline text"));
  } else if (event == "file") {
    peer.kind = PeerEvent::Kind::SendFile;
    peer.files = {PeerFile(reader, "the file to send")};
  } else if (event == "fetch") {
    peer.kind = PeerEvent::Kind::AskFile;
    peer.files = {PeerFile(reader, "the file to ask for")};
  } else if (event == "package") {
    peer.kind = PeerEvent::Kind::SendPackage;
    peer.files = PackageFiles(reader);
  } else if (event == "push-package") {
    peer.kind = PeerEvent::Kind::PushPackage;
    PushedPackage(reader, peer);
  } else if (event == "typing") {
    peer.kind = PeerEvent::Kind::Typing;
    peer.typed = static_cast<int>(Number(reader.Word("the characters typed"), 0, 0xFFFF, "characters typed"));
  } else if (event == "screen") {
    peer.kind = PeerEvent::Kind::Screen;
    peer.screenCommand = ScreenAnswer(reader.Keyword("accept, stop or refuse"));
  } else {
    Fail("unknown peer event " + Quoted(event) +
         " (connect, online, chat, friend, offline, file, fetch, package, push-package, typing or screen)");
  }
  return peer;
}

// "<time>", "answers <time>", "item <window> <item> <time>", "window <window> <time>", "enabled <window>
// <time>" or "page <window> "<text>" <time>" (after the keyword await).
ScriptAction Await(LineReader& reader) {
  static const std::map<std::string, WindowAwait::State, std::less<>> kStates{
      {"window", WindowAwait::State::Shown},
      {"enabled", WindowAwait::State::Enabled},
      {"page", WindowAwait::State::PageLoaded}};
  std::string word = reader.Word("a time, answers, item, window, enabled or page");
  if (word == "item") {
    WindowPath window = Window(reader);
    win::UiItem item = Item(reader);
    return ItemAwait{std::move(window), std::move(item), Duration(reader.Word("a time"))};
  }
  if (const auto state = kStates.find(word); state != kStates.end()) {
    // The limit stands last on the line, after the page's text where there is one, so it starts as
    // 0 and is filled in below.
    WindowAwait await{Window(reader), state->second, {}, 0};
    if (await.state == WindowAwait::State::PageLoaded) await.text = win::Utf8ToGbk(reader.Text("the page's text"));
    await.limitMs = Duration(reader.Word("a time"));
    return await;
  }
  // "await 5s" gives a limit of 5000 with the flag off, "await answers 5s" the same limit with the
  // flag on.
  const bool answers = word == "answers";
  if (answers) word = reader.Word("a time");
  return ExpectationsAwait{Duration(word), answers};
}

// The action a line names, read from the word after the keyword on; nullopt for a keyword that is no action.
std::optional<ScriptAction> Action(const std::string& keyword, LineReader& reader) {
  static const std::map<std::string, WindowClick::Button, std::less<>> kClicks{
      {"click", WindowClick::Button::Left},
      {"doubleclick", WindowClick::Button::Double},
      {"rightclick", WindowClick::Button::Right}};
  if (const auto found = kClicks.find(keyword); found != kClicks.end()) {
    // Inside braces the initialisers are evaluated left to right, so reads from the shared reader
    // may stand in them in script order. Written as a call with parentheses, that order would not
    // be guaranteed.
    WindowClick click{found->second, Window(reader)};
    ClickPlace(reader, click);
    return click;
  }
  if (keyword == "expect") return Expectation(reader);
  if (keyword == "answer") return Answer(reader);
  if (keyword == "choose") return Choice(reader);
  if (keyword == "push") return Push(reader);
  if (keyword == "serverlist") return ServerList(reader);
  if (keyword == "peer") return Peer(reader);
  if (keyword == "type") {
    WindowPath window = Window(reader);
    return WindowTyping{std::move(window), win::Utf8ToGbk(reader.Text("the text to type"))};
  }
  if (keyword == "key") {
    WindowPath window = Window(reader);
    return KeyChord(std::move(window), reader.Word("a key"));
  }
  if (keyword == "drop") {
    // The first file is read in the braces, so a drop without any file fails; further ones are
    // optional.
    WindowDrop drop{Window(reader), {PeerFile(reader, "the file to drop")}};
    while (!reader.AtEnd()) drop.files.push_back(PeerFile(reader, "a further file to drop"));
    return drop;
  }
  if (keyword == "command") {
    WindowPath window = Window(reader);
    return WindowCommand{std::move(window), Id(reader, "command id")};
  }
  if (keyword == "menu") return MainMenuOpen{win::Utf8ToGbk(reader.Text("the caption of a menu-bar menu"))};
  if (keyword == "close") return WindowClose{Window(reader)};
  if (keyword == "picture") {
    // topRows stays nullopt unless "top <height>" follows the window.
    WindowPicture picture{Window(reader), std::nullopt};
    if (!reader.AtEnd()) {
      if (reader.Keyword("top <height>") != "top") Fail("expected top <height> after the window");
      picture.topRows = static_cast<int>(Number(reader.Word("a height"), 1, win::kMaxPictureSide, "height"));
    }
    return picture;
  }
  if (keyword == "texts") return WindowTexts{reader.AtEnd() ? std::nullopt : std::optional<WindowPath>(Window(reader))};
  if (keyword == "show") {
    const std::string what = reader.Keyword("view, window or every");
    if (what == "every") {
      if (reader.Keyword("window") != "window") Fail("expected window after show every");
      return EveryWindowShow{};
    }
    if (what == "window") return TemplateWindowShow{static_cast<int>(Id(reader, "template id"))};
    if (what != "view") Fail("expected view <id>, window <template id> or every window after show");
    return ViewShow{static_cast<int>(Number(reader.Word("a view id"), 1, 0xFFFF, "view id"))};
  }
  if (keyword == "message") {
    WindowPath window = Window(reader);
    const UINT message = static_cast<UINT>(Number(reader.Word("a message number"), 1, 0xFFFF, "message number"));
    // Either the text or the file is filled and the other is left empty.
    if (reader.NextIsQuoted()) return WindowMessage{std::move(window), message, win::Utf8ToGbk(reader.Text("a text")), ""};
    if (reader.Keyword("a text or file") != "file") Fail("expected \"<text>\" or file \"<file>\" after the number");
    return WindowMessage{std::move(window), message, "", PeerFile(reader, "the file whose path the message carries")};
  }
  if (keyword == "resource") {
    // The texts and files start empty because the two calls below each fill one of their pair.
    // They must run in this order, as the wParam argument comes first on the line.
    ResourceDataCall call{win::Utf8ToGbk(reader.Text("the module's registered name")), 0, "", "", "", ""};
    call.code = static_cast<int>(Number(reader.Word("a resource-data code"), 0, 0x7FFFFFFF, "resource-data code"));
    ResourceDataArgument(reader, "wParam", call.wParamText, call.wParamFile);
    ResourceDataArgument(reader, "lParam", call.lParamText, call.lParamFile);
    return call;
  }
  if (keyword == "select") {
    WindowPath window = Window(reader);
    return WindowSelect{std::move(window), Item(reader)};
  }
  if (keyword == "drag") {
    // The item and target are filled in afterwards, because the word "onto" has to be read and
    // checked between them.
    WindowDrag drag{Window(reader), {}, {}, false};
    drag.item = Item(reader);
    if (reader.Keyword("onto") != "onto") Fail("expected onto <item> after the dragged item");
    drag.target = Item(reader);
    if (!reader.AtEnd()) {
      if (reader.Keyword("ctrl or the end of the line") != "ctrl") Fail("expected ctrl or the end after the target");
      drag.ctrl = true;
    }
    return drag;
  }
  if (keyword == "signoff") return SignOff{};
  if (keyword == "login") return UserLogIn{AnswerFile(reader)};
  if (keyword == "await") return Await(reader);
  if (keyword == "page") {
    PageCall call{Window(reader), reader.Word("a method of the page"), {}};
    while (!reader.AtEnd()) call.args.push_back(win::Utf8ToGbk(reader.Text("an argument in quotes")));
    return call;
  }
  if (keyword == "transfers") {
    const std::string state = reader.Keyword("hold or release");
    if (state != "hold" && state != "release") Fail("transfers are held or released, not " + Quoted(state));
    return TransferHold{state == "hold"};
  }
  // Reached only by an unknown keyword. A known one with bad arguments leaves through Fail, so
  // ParseLine can take nullopt to mean "unknown action".
  return std::nullopt;
}

// Carries the state that runs from line to line: the script so far and the current time. Feed it
// the lines in order, then call Take once. Since the time cannot move backwards, the stored
// actions are ordered by time.
class ScriptParser {
 public:
  void ParseLine(std::string_view line, int number) {
    LineReader reader(line);
    // Blank lines and lines holding just a comment add nothing, though the caller still counts
    // them in its line numbers.
    if (reader.AtEnd()) return;
    const std::string keyword = reader.Keyword("an action");
    if (keyword == "clock") {
      Clock(reader);
    } else if (keyword == "at" || keyword == "wait") {
      MoveTime(keyword, reader);
    } else if (std::optional<ScriptAction> action = Action(keyword, reader)) {
      // Checked before the action is stored, so a line with trailing words does not enter the
      // script.
      reader.ExpectEnd();
      // The line is copied in as written, comment included, because the view points into the
      // caller's text.
      m_script.lines.push_back({number, m_timeMs, std::string(line), std::move(*action)});
      return;
    } else {
      Fail("unknown action " + Quoted(keyword));
    }
    reader.ExpectEnd();
  }

  SessionScript Take(std::string_view name) {
    m_script.name = name;
    // A "wait" after the last action still moves m_timeMs, so it lengthens the session beyond that
    // action.
    m_script.endMs = m_timeMs;
    return std::move(m_script);
  }

 private:
  void Clock(LineReader& reader) {
    const std::string kind = reader.Keyword("manual or real");
    if (kind != "manual" && kind != "real") Fail("the clock is manual or real, not " + Quoted(kind));
    // The setting holds for the script as a whole, not from this line on; if there are several
    // clock lines, the last one decides.
    m_script.manualClock = kind == "manual";
  }

  void MoveTime(const std::string& keyword, LineReader& reader) {
    const std::string word = reader.Word("a time");
    const std::uint64_t amount = Duration(word);
    if (keyword == "wait") {
      // Duration limits each amount by itself, but the sum of several waits can still pass the
      // limit. "at" needs no such check, as its amount becomes the time directly.
      if (m_timeMs + amount > kLongestScriptTimeMs) Fail("the session would grow too long");
      m_timeMs += amount;
      return;
    }
    // "wait" is relative and "at" counts from the start of the session. After "at 2s" and "wait
    // 500ms" the time is 2500, so "at 2s" fails while "at 2500ms" is accepted and changes nothing.
    if (amount < m_timeMs)
      Fail("at " + word + " is earlier than the lines above (" + std::to_string(m_timeMs) + " ms into the session)");
    m_timeMs = amount;
  }

  SessionScript m_script;
  // Milliseconds since the start of the session; every action gets the value current when its line
  // is read.
  std::uint64_t m_timeMs = 0;
};

}  // namespace

// Writes the path in the syntax that Window reads, so a described path can be put back into a
// script. The caption "Log in" with control 12 becomes "Log in"/12, quotes included.
std::string WindowPath::Describe() const {
  const std::string text = win::GbkToUtf8(caption);
  std::string described;
  // An empty caption needs quotes because Word refuses an empty word; the other characters would
  // end a bare caption early or, like the backslash, call for escaping. Keep this set in step with
  // IsWordEnd and the '/' that Window adds.
  if (!text.empty() && text.find_first_of(" \t/\"#:;\\") == text.npos) {
    described = text;
  } else {
    // Escapes just the two characters that Text unescapes.
    for (const char c : text) described += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
    described = "\"" + described + "\"";
  }
  for (const int control : controls) described += "/" + std::to_string(control);
  return described;
}

std::optional<SessionScript> ParseSessionScript(std::string_view utf8Text, std::string_view name, std::string& error) {
  ScriptParser parser;
  std::size_t start = 0;
  for (int number = 1;; ++number) {
    // When no newline is left, the line runs to the end of the text. Empty text, or text that ends
    // in a newline, gives one last empty line, which ParseLine skips.
    const std::size_t end = std::min(utf8Text.find('\n', start), utf8Text.size());
    std::string_view line = utf8Text.substr(start, end - start);
    // Lines may end in CR LF. This has to come before the control-character check, which would
    // refuse the CR.
    if (line.ends_with('\r')) line.remove_suffix(1);
    try {
      // Checked line by line rather than for the whole text, so that the error can name the line;
      // it also lets the later steps assume valid UTF-8.
      if (!IsUtf8(line)) Fail("the line is not UTF-8");
      if (std::ranges::any_of(line, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }))
        Fail("the line holds a control character");
      parser.ParseLine(line, number);
    } catch (const SyntaxError& syntax) {
      // Written on failure only; after a successful parse the caller's string is unchanged.
      error = std::string(name) + ":" + std::to_string(number) + ": " + syntax.text;
      return std::nullopt;
    }
    if (end == utf8Text.size()) return parser.Take(name);
    start = end + 1;
  }
}

}  // namespace zylhost
