// Session scripts from outside: the input is the script.  A script that parses keeps its lines in time order
// within its length, and every window it names reads back the same from its description; one that doesn't
// names itself and the line at fault.
#include <cstdint>
#include <string>
#include <variant>

#include "host/SessionScript.h"
#include "zyltest/FuzzSupport.h"

namespace {

using zyltest::FuzzRequire;

const zylhost::WindowPath* WindowOf(const zylhost::ScriptAction& action) {
  return std::visit(
      [](const auto& named) -> const zylhost::WindowPath* {
        if constexpr (requires { named.window.has_value(); })  // a line whose window may be left out
          return named.window ? &*named.window : nullptr;
        else if constexpr (requires { named.window; })
          return &named.window;
        else
          return nullptr;
      },
      action);
}

void CheckWindowReadsBack(const zylhost::WindowPath& window) {
  std::string error;
  const auto again = zylhost::ParseSessionScript("picture " + window.Describe(), "again", error);
  FuzzRequire(again && again->lines.size() == 1, "a window's description parses");
  const auto& picture = std::get<zylhost::WindowPicture>(again->lines.front().action);
  FuzzRequire(picture.window.caption == window.caption && picture.window.controls == window.controls,
              "a window's description names the same window");
}

}  // namespace

ZYL_FUZZ_TARGET(session_script)(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto script = zylhost::ParseSessionScript(zyltest::FuzzText({data, size}), "fuzz.txt", error);
  if (!script) {
    FuzzRequire(error.starts_with("fuzz.txt:"), "an error names the script and its line");
    return 0;
  }
  std::uint64_t time = 0;
  for (const zylhost::ScriptLine& line : script->lines) {
    FuzzRequire(line.atMs >= time && line.atMs <= script->endMs, "lines keep their order within the session");
    time = line.atMs;
    if (const zylhost::WindowPath* window = WindowOf(line.action)) CheckWindowReadsBack(*window);
  }
  return 0;
}
