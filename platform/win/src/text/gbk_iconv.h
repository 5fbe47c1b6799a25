// The conversions done by iconv alone, character by character as win::GbkToUtf8 and win::Utf8ToGbk promise.
// The public functions answer the common texts from tables built from these and hand every other text to
// them; tests and benchmarks hold the two side by side.
#pragma once

#include <string>
#include <string_view>

namespace win::gbk_internal {

std::string GbkToUtf8ByIconv(std::string_view gbk);
std::string Utf8ToGbkByIconv(std::string_view utf8);

}  // namespace win::gbk_internal
