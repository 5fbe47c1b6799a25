// What the analysis modules' stand-ins were asked, and what they answer.
//
// Every stand-in (the analysis modules, the outside modules reached by name, the chart view) records each call
// it gets in one process-wide list, in order, and tells the listener (the host's log) one line for it.  What a
// resource call answers comes from one answer table keyed by module name, kind of call and code, which a test
// or the runner sets; a call whose code the table lacks gets the stand-in's own answer (the module's built-in
// behaviour where it has one, else kUnscriptedResult).  A call that hands the module a menu to fill
// (GetResourceAppStudioMenu, and the codes a module knows to carry one) gets the answer's menu items appended.
//
// Answer script (the runner's fixture, UTF-8 lines; blank lines and lines starting with '#' are skipped):
//   <module> <code> <result> [text]          a ResourceData answer: result, and text put into the caller's buffer
//   <module> <code> <result> items <items>   a ResourceData answer that fills the menu the call carries
//   <module> menu <code> <result>            a DoResourceAppStudioMenu answer
//   <module> menufill <result> [items <items>]  a GetResourceAppStudioMenu answer, whatever the caption (code 0)
//   <module> menufill <result> for <caption> [items <items>]  the same for the menu of that caption only; it
//                                            comes before the module's answer for any caption
// Codes, results and item ids are decimal or hexadecimal ("0x4000011"), optionally negative ("-12"); a
// hexadecimal value above 0x7FFFFFFF stands for the 32-bit code with those bits ("0xFFFF9999").  <items> is
// "<id>=<text>" entries separated by ';' ("0x200010=分时走势;0x200011=技术分析").
//
// Threads: any; the list, the table and the listener are guarded by one lock.  The listener is called on the
// recording thread after the lock is released.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/types.h"

namespace vandcore {

// The answer of a call whose code no stand-in knows and the table lacks: "nothing done".
constexpr LONG kUnscriptedResult = 0;

enum class CallKind {
  ResourceData,      // CZylResource::ResourceData through the resource-data channel
  AppStudioMenu,     // CZylResource::DoResourceAppStudioMenu (code: the command)
  AppStudioMenuFill, // CZylResource::GetResourceAppStudioMenu (code 0, text: the caption)
  ViewRequest,       // WM_USER+1 to a stand-in view (code: wParam)
  DataRead,          // GetZylData of a stand-in view (code: the data id, wParam: the size asked)
  DataWrite,         // SetZylData of a stand-in view (code: the data id, bytes: what was handed)
};

struct RecordedCall {
  std::string module;  // registered name, or the view's caption (GBK)
  CallKind kind;
  int code;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;                // the caller's buffer when it held a NUL-terminated text (GBK), else empty
  std::vector<std::uint8_t> bytes; // the record lParam pointed at (view requests that carry one), else empty
  LONG result;                     // what the stand-in answered
};

struct ScriptedMenuItem {
  UINT id;
  std::string text;  // GBK
  bool operator==(const ScriptedMenuItem&) const = default;
};

struct ScriptedAnswer {
  ScriptedAnswer() = default;
  ScriptedAnswer(LONG result, std::string text = {}, std::vector<std::uint8_t> record = {},
                 std::vector<ScriptedMenuItem> menuItems = {})
      : result(result), text(std::move(text)), record(std::move(record)), menuItems(std::move(menuItems)) {}

  LONG result = 0;
  std::string text;                         // GBK; put into the caller's buffer, cut to its length with its NUL
  std::vector<std::uint8_t> record;         // copied into the caller's buffer when it is at least as long
  std::vector<ScriptedMenuItem> menuItems;  // appended to the menu the call carries, when it carries one
};

// ---- The recorded calls ---------------------------------------------------------------------------------

std::vector<RecordedCall> RecordedCalls();
// The recorded calls of one module (or view caption), in order.
std::vector<RecordedCall> RecordedCallsOf(std::string_view module);
void ClearRecordedCalls();
void AddRecordedCall(RecordedCall call);

// One line for each recorded call and each note of a stand-in: (module, text), text GBK.  Null stops it.
// A call's line begins with the name of its kind and its code ("ResourceData 0x10000004 wParam ..."); a note's
// never does (IsRecordedCallLine tells them apart).
using StandInListener = std::function<void(const std::string& module, const std::string& text)>;
void SetStandInListener(StandInListener listener);
// A remark of a stand-in (a refused argument, a skipped fixture line) for the listener; not a recorded call.
void NoteStandIn(std::string_view module, std::string_view text);
// Whether the listener's text is the line of a recorded call, not a note.
bool IsRecordedCallLine(std::string_view text);

// ---- The answer table -----------------------------------------------------------------------------------

// GetResourceAppStudioMenu answers are kept under code 0 whatever the caption; the view kinds are not answered
// from the table.
void SetAnswer(std::string_view module, CallKind kind, int code, ScriptedAnswer answer);
std::optional<ScriptedAnswer> FindAnswer(std::string_view module, CallKind kind, int code);
// A GetResourceAppStudioMenu answer for the menu of one caption (GBK); an empty caption is any caption, the
// answer of SetAnswer(module, CallKind::AppStudioMenuFill, 0, ...).
void SetMenuFillAnswer(std::string_view module, std::string_view caption, ScriptedAnswer answer);
// The answer for the menu of caption: the caption's own, else the module's answer for any caption.
std::optional<ScriptedAnswer> FindMenuFillAnswer(std::string_view module, std::string_view caption);
// Back to the built-in answers: "ZylTradCtrl" answers -10 (trading present) and -12 (open trading) with 1.
void ResetAnswers();

// Adds the answers of a script text (UTF-8, see the top of this header); returns how many lines it took.
// An invalid line is skipped with its reason noted.
int LoadAnswerText(std::string_view utf8);
// The same from a file; 0, noted, when it can't be read.
int LoadAnswerScript(const std::filesystem::path& file);

}  // namespace vandcore
