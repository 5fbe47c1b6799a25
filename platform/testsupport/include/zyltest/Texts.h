// Texts as tests write and read them: UTF-8 literals (u8"...") as the std::string the code takes, and the
// texts of the notices the host recorded.
#pragma once

#include <string>
#include <vector>

#include "zylfc/SystemInformation.h"

namespace zyltest {

inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The texts of zylfc::RecordedNotices(), in order (GBK, as shown).
inline std::vector<std::string> NoticeTexts() {
  std::vector<std::string> texts;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
  return texts;
}

}  // namespace zyltest
