// What the parts of the runner share: where the program lives and how it speaks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zylqor {

std::filesystem::path ProgramFolder();
// One whole line on stdout, in one write: the session's threads print side by side.
void PrintLine(const std::string& line);
// One line "zylqor: <text>" on stdout; the text is UTF-8.
void Print(std::string_view utf8);

}  // namespace zylqor
