#include "vandcore/StandInRecorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "VandText.h"
#include "vandcore/RecordingResource.h"
#include "win/gbk.h"
#include "win/path.h"

namespace vandcore {
namespace {

using AnswerKey = std::tuple<std::string, CallKind, int>;

struct Recorder {
  std::mutex mutex;
  std::vector<RecordedCall> calls;
  std::map<AnswerKey, ScriptedAnswer> answers;
  std::map<std::pair<std::string, std::string>, ScriptedAnswer> menuFills;  // by module and caption
  StandInListener listener;
};

std::map<AnswerKey, ScriptedAnswer> BuiltInAnswers() {
  return {{{kZylTradCtrlName, CallKind::ResourceData, -10}, ScriptedAnswer(1)},
          {{kZylTradCtrlName, CallKind::ResourceData, -12}, ScriptedAnswer(1)}};
}

Recorder& TheRecorder() {
  static Recorder* recorder = new Recorder{{}, {}, BuiltInAnswers(), {}, {}};  // lives past every static object
  return *recorder;
}

void Tell(const std::string& module, const std::string& text) {
  StandInListener listener;
  {
    std::lock_guard lock(TheRecorder().mutex);
    listener = TheRecorder().listener;
  }
  if (listener) listener(module, text);
}

std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

constexpr CallKind kCallKinds[] = {CallKind::ResourceData, CallKind::AppStudioMenu, CallKind::AppStudioMenuFill,
                                   CallKind::ViewRequest,  CallKind::DataRead,      CallKind::DataWrite};

std::string_view KindLabel(CallKind kind) {
  switch (kind) {
    case CallKind::ResourceData: return "ResourceData";
    case CallKind::AppStudioMenu: return "DoResourceAppStudioMenu";
    case CallKind::AppStudioMenuFill: return "GetResourceAppStudioMenu";
    case CallKind::ViewRequest: return "WM_USER+1";
    case CallKind::DataRead: return "GetZylData";
    case CallKind::DataWrite: return "SetZylData";
  }
  return "call";
}

// The bytes in hexadecimal, two digits each, up to the last one that is not zero.
std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const auto lastSet = std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t b) { return b != 0; });
  std::string text;
  for (auto b = bytes.begin(); b != lastSet.base(); ++b) {
    text += kDigits[*b >> 4];
    text += kDigits[*b & 0xF];
  }
  return text;
}

// "ResourceData 0x4000011 wParam 7 lParam -1 text "..." record 144 bytes 4B0001... -> 1" (the record's bytes
// up to its last one that is not zero)
std::string CallLine(const RecordedCall& call) {
  std::string line = std::string(KindLabel(call.kind)) + " " + Hex(call.code) + " wParam " +
                     std::to_string(static_cast<long long>(call.wParam)) + " lParam " +
                     std::to_string(static_cast<long long>(call.lParam));
  if (!call.text.empty()) line += " text \"" + call.text + "\"";
  if (!call.bytes.empty())
    line += " record " + std::to_string(call.bytes.size()) + " bytes " + HexBytes(call.bytes);
  return line + " -> " + std::to_string(call.result);
}

// ---- The answer script ----------------------------------------------------------------------------------

std::string_view NextWord(std::string_view& rest) {
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(first);
  const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// "-12", "0x4000011", "0xFFFF9999" (the 32-bit code with those bits); nullopt unless the whole word is one.
std::optional<int> ScriptNumber(std::string_view word) {
  const bool negative = word.starts_with('-');
  if (negative) word.remove_prefix(1);
  int base = 10;
  if (word.starts_with("0x") || word.starts_with("0X")) {
    word.remove_prefix(2);
    base = 16;
  }
  std::uint32_t magnitude = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), magnitude, base);
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  if (base == 10 && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
  return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

// "<id>=<text>;<id>=<text>"; nullopt when an entry is not one.
std::optional<std::vector<ScriptedMenuItem>> ScriptMenuItems(std::string_view text) {
  std::vector<ScriptedMenuItem> items;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view entry = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::optional<int> id = ScriptNumber(Trimmed(entry.substr(0, equals)));
    const std::string_view name = Trimmed(entry.substr(equals + 1));
    if (!id || name.empty()) return std::nullopt;
    items.push_back({static_cast<UINT>(*id), win::Utf8ToGbk(name)});
  }
  if (items.empty()) return std::nullopt;
  return items;
}

struct AnswerLine {
  std::string module;  // GBK
  CallKind kind;
  int code;
  ScriptedAnswer answer;
  std::string caption{};  // GBK; a menu fill's caption, "" for any
};

// One script line, or the reason it is refused.
std::optional<AnswerLine> ParseAnswerLine(std::string_view line, std::string& reason) {
  const std::string_view module = NextWord(line);
  std::string_view word = NextWord(line);
  CallKind kind = CallKind::ResourceData;
  std::optional<int> code = 0;
  if (word == "menufill") {
    kind = CallKind::AppStudioMenuFill;
  } else {
    if (word == "menu") {
      kind = CallKind::AppStudioMenu;
      word = NextWord(line);
    }
    code = ScriptNumber(word);
  }
  const std::optional<int> result = ScriptNumber(NextWord(line));
  if (!code || !result) {
    reason = "a module, a code and a result are needed";
    return std::nullopt;
  }
  AnswerLine parsed{win::Utf8ToGbk(module), kind, *code, ScriptedAnswer(*result)};
  std::string_view rest = Trimmed(line);
  if (kind == CallKind::AppStudioMenuFill && (rest == "for" || rest.starts_with("for "))) {
    rest.remove_prefix(std::string_view("for").size());
    parsed.caption = win::Utf8ToGbk(NextWord(rest));
    if (parsed.caption.empty()) {
      reason = "\"for\" needs the menu's caption";
      return std::nullopt;
    }
    rest = Trimmed(rest);
  }
  if (rest.starts_with("items ")) {
    rest.remove_prefix(std::string_view("items ").size());
    std::optional<std::vector<ScriptedMenuItem>> items = ScriptMenuItems(rest);
    if (!items || kind == CallKind::AppStudioMenu) {
      reason = "menu items are \"<id>=<text>\" entries separated by ';', for a menu to fill";
      return std::nullopt;
    }
    parsed.answer.menuItems = std::move(*items);
  } else if (!rest.empty()) {
    if (kind != CallKind::ResourceData) {
      reason = "only a ResourceData answer has a text";
      return std::nullopt;
    }
    parsed.answer.text = win::Utf8ToGbk(rest);
  }
  return parsed;
}

}  // namespace

std::vector<RecordedCall> RecordedCalls() {
  std::lock_guard lock(TheRecorder().mutex);
  return TheRecorder().calls;
}

std::vector<RecordedCall> RecordedCallsOf(std::string_view module) {
  std::vector<RecordedCall> calls;
  for (RecordedCall& call : RecordedCalls())
    if (call.module == module) calls.push_back(std::move(call));
  return calls;
}

void ClearRecordedCalls() {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().calls.clear();
}

void AddRecordedCall(RecordedCall call) {
  const std::string line = CallLine(call);
  const std::string module = call.module;
  {
    std::lock_guard lock(TheRecorder().mutex);
    TheRecorder().calls.push_back(std::move(call));
  }
  Tell(module, line);
}

void SetStandInListener(StandInListener listener) {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().listener = std::move(listener);
}

void NoteStandIn(std::string_view module, std::string_view text) { Tell(std::string(module), std::string(text)); }

bool IsRecordedCallLine(std::string_view text) {
  return std::ranges::any_of(kCallKinds, [text](CallKind kind) {
    const std::string label = std::string(KindLabel(kind)) + " 0x";
    return text.starts_with(label);
  });
}

void SetAnswer(std::string_view module, CallKind kind, int code, ScriptedAnswer answer) {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().answers[{std::string(module), kind, code}] = std::move(answer);
}

std::optional<ScriptedAnswer> FindAnswer(std::string_view module, CallKind kind, int code) {
  std::lock_guard lock(TheRecorder().mutex);
  const auto& answers = TheRecorder().answers;
  const auto found = answers.find({std::string(module), kind, code});
  if (found == answers.end()) return std::nullopt;
  return found->second;
}

void SetMenuFillAnswer(std::string_view module, std::string_view caption, ScriptedAnswer answer) {
  if (caption.empty()) return SetAnswer(module, CallKind::AppStudioMenuFill, 0, std::move(answer));
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().menuFills[{std::string(module), std::string(caption)}] = std::move(answer);
}

std::optional<ScriptedAnswer> FindMenuFillAnswer(std::string_view module, std::string_view caption) {
  {
    std::lock_guard lock(TheRecorder().mutex);
    const auto& fills = TheRecorder().menuFills;
    const auto found = fills.find({std::string(module), std::string(caption)});
    if (found != fills.end()) return found->second;
  }
  return FindAnswer(module, CallKind::AppStudioMenuFill, 0);
}

void ResetAnswers() {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().answers = BuiltInAnswers();
  TheRecorder().menuFills.clear();
}

int LoadAnswerText(std::string_view utf8) {
  int taken = 0;
  int lineNumber = 0;
  while (!utf8.empty()) {
    const std::size_t end = std::min(utf8.find('\n'), utf8.size());
    std::string_view line = utf8.substr(0, end);
    utf8.remove_prefix(std::min(end + 1, utf8.size()));
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    std::string reason;
    if (std::optional<AnswerLine> parsed = ParseAnswerLine(line, reason)) {
      if (parsed->kind == CallKind::AppStudioMenuFill)
        SetMenuFillAnswer(parsed->module, parsed->caption, std::move(parsed->answer));
      else
        SetAnswer(parsed->module, parsed->kind, parsed->code, std::move(parsed->answer));
      ++taken;
    } else {
      NoteStandIn("answers", "line " + std::to_string(lineNumber) + " skipped: " + reason);
    }
  }
  return taken;
}

int LoadAnswerScript(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    NoteStandIn("answers", "answer script " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  return LoadAnswerText(*text);
}

}  // namespace vandcore
