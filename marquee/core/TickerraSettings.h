// The marquee module's settings, in two private-profile files:
//  - the user's "<user data>\kivconfig.ini", section [MyConfigInfo]: ZMD_Hide, ZMD_SIZE, ZMD_Item (the ticker);
//  - the client home's "<client home>\zylconfig\qqconfig\config.ini", section [ConfigInfo]: ZMD_EDITTYPE,
//    ZMD_STARTTIME (the publishing view) and DefaultInfoSvr, the server part of the offline-information
//    service's address when the login answer names none (the messaging module reads the same key).
// A value that is not a whole decimal number, or is out of its range, reads as the default.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "win/cstring.h"

namespace tickerra {

struct TickerSettings {
  static constexpr int kDefaultWidth = 80;
  static constexpr int kDefaultItems = 1;

  bool hidden = false;             // ZMD_Hide non-zero: the ticker starts hidden
  int width = kDefaultWidth;       // ZMD_SIZE, at least 1
  int items = kDefaultItems;       // ZMD_Item, at least 1: how many marquees take turns
};

struct PublishSettings {
  static constexpr int kEditPlainText = 0;
  static constexpr int kEditHtml = 1;
  static constexpr int kDefaultStartSeconds = 15;
  // The longest delay a timer of 32-bit milliseconds can hold.
  static constexpr int kLargestStartSeconds = static_cast<int>(std::numeric_limits<std::uint32_t>::max() / 1000);

  int editType = kEditPlainText;            // ZMD_EDITTYPE, 0 or 1
  int startSeconds = kDefaultStartSeconds;  // ZMD_STARTTIME, 1 to kLargestStartSeconds
};

// The ticker's settings; all defaults without a user data folder or file.
TickerSettings ReadTickerSettings();
// Writes ZMD_SIZE; nothing without a user data folder.  FALSE when the file can't be written.
bool WriteTickerWidth(int width);

// The publishing view's settings; nothing when "config.ini" does not exist.
std::optional<PublishSettings> ReadPublishSettings();

// The offline-information service's address from DefaultInfoSvr with the service's path appended; empty
// without the setting.
CString DefaultServiceAddress();

}  // namespace tickerra
