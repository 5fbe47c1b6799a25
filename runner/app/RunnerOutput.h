// What the parts of the runner share: where the program lives and how it speaks.
#pragma once

#include <filesystem>
#include <string_view>

namespace zylqor {

std::filesystem::path ProgramFolder();
// One line "zylqor: <text>" on stdout; the text is UTF-8.
void Print(std::string_view utf8);

}  // namespace zylqor
