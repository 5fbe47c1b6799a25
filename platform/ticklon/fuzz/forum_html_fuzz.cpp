// Forum post texts from the server: whatever the bytes, emotion codes only ever become the pictures of the
// folder, text without a code comes back unchanged, and the attachment count stays between 0 and the count.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ticklon/ForumHtml.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kFolder[] = "C:\\emotion\\";

void MakePictures() {
  static const bool made = [] {
    std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "emotion");
    zyltest::WriteFuzzFile("C:\\emotion\\1.gif", "GIF89a");
    zyltest::WriteFuzzFile("C:\\emotion\\12.gif", "GIF89a");
    return true;
  }();
  (void)made;
}

}  // namespace

ZYL_FUZZ_TARGET(forum_html)(const std::uint8_t* data, std::size_t size) {
  MakePictures();
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::string html(bytes.substr(0, bytes.find('\0')));  // the callers pass NUL-terminated texts

  const CString shown = ticklon::CheckEmotionsHtml(html.c_str(), kFolder);
  if (html.find("[em") == std::string::npos)
    zyltest::FuzzRequire(shown == CString(html.c_str()), "a text without a code stays as it is");
  zyltest::FuzzRequire(shown.GetLength() >= static_cast<int>(html.size()), "a code only ever grows into a picture");

  CString count = "5";
  ticklon::CheckDtHtml(html.c_str(), count);
  const int left = std::stoi(count.GetString());
  zyltest::FuzzRequire(left >= 0 && left <= 5, "the count stays between 0 and the post's count");
  return 0;
}
