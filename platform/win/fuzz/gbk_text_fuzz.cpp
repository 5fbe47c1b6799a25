// GBK text from outside: both conversions, the walkers, and the plain-name check that keeps names from
// outside inside their folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "win/gbk.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Single-byte characters below 0x80 and double-byte characters only: the texts that must convert to UTF-8
// and back unchanged.
bool IsPlainGbk(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = win::GbkCharLength(text, pos);
    if (length == 4 || (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80)) return false;
    pos += length;
  }
  return true;
}

// Every walker must agree with GbkCharLength on where characters begin.
void CheckWalkers(std::string_view text) {
  std::size_t lastLength = 0;
  std::size_t nextSeparator = win::FindGbkChar(text, '\\');
  for (std::size_t pos = 0; pos < text.size(); pos += lastLength) {
    if (text[pos] == '\\') {
      zyltest::FuzzRequire(nextSeparator == pos, "FindGbkChar finds the first '\\' that starts a character");
      nextSeparator = win::FindGbkChar(text, '\\', pos + 1);
    }
    lastLength = win::GbkCharLength(text, pos);
  }
  zyltest::FuzzRequire(nextSeparator == std::string_view::npos, "FindGbkChar finds no '\\' inside a character");
  const bool endsAlone = !text.empty() && lastLength == 1 && win::IsGbkLeadByte(text.back());
  zyltest::FuzzRequire(win::EndsWithLoneLeadByte(text) == endsAlone, "EndsWithLoneLeadByte agrees with the walk");
}

// A plain name stays directly inside the folder it is put in.
void CheckPlainName(std::string_view name) {
  if (!win::IsPlainFileName(name)) return;
  zyltest::FuzzRequire(
      win::FindGbkChar(name, '\\') == std::string_view::npos && win::FindGbkChar(name, '/') == std::string_view::npos,
      "a plain name holds no separator");
  const std::filesystem::path folder = win::MapPath("C:\\inbox");
  const std::filesystem::path file = win::MapPath("C:\\inbox\\" + std::string(name));
  zyltest::FuzzRequire(file.parent_path() == folder, "a plain name maps to a file directly inside its folder");
}

}  // namespace

ZYL_FUZZ_TARGET(gbk_text)(const std::uint8_t* data, std::size_t size) {
  zyltest::FuzzRoot();
  const std::string_view text = zyltest::FuzzText({data, size});
  const std::string utf8 = win::GbkToUtf8(text);
  if (IsPlainGbk(text)) {
    zyltest::FuzzRequire(win::Utf8ToGbk(utf8) == text, "plain GBK converts to UTF-8 and back unchanged");
  }
  win::Utf8ToGbk(text);
  CheckWalkers(text);
  CheckPlainName(text);
  return 0;
}
