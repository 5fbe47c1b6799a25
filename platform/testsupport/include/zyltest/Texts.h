// Texts as tests write and read them: UTF-8 literals (u8"...") as the std::string the code takes (Utf8.h, for
// tests without the foundation library), and the texts of the notices the host recorded.
#pragma once

#include <string>
#include <vector>

#include "zylfc/SystemInformation.h"
#include "zyltest/Utf8.h"

namespace zyltest {

// The texts of zylfc::RecordedNotices(), in order (GBK, as shown).
inline std::vector<std::string> NoticeTexts() {
  std::vector<std::string> texts;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
  return texts;
}

}  // namespace zyltest
