/*
 * Reads and writes settings in two private-profile files. Each call builds the file's path and
 * asks for the values again, as nothing is kept here between calls. Numbers pass through
 * ReadNumber, so callers get values already within range.
 */
#include "core/TickerraSettings.h"

#include <array>
#include <charconv>
#include <string_view>

#include "win/profile.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace tickerra {
namespace {

constexpr char kTickerFile[] = "\\kivconfig.ini";
constexpr char kTickerSection[] = "MyConfigInfo";
constexpr char kHideKey[] = "ZMD_Hide";
constexpr char kWidthKey[] = "ZMD_SIZE";
constexpr char kItemsKey[] = "ZMD_Item";

constexpr char kPublishFile[] = "%s\\zylconfig\\qqconfig\\config.ini";
constexpr char kPublishSection[] = "ConfigInfo";
constexpr char kEditTypeKey[] = "ZMD_EDITTYPE";
constexpr char kStartTimeKey[] = "ZMD_STARTTIME";
constexpr char kDefaultServerKey[] = "DefaultInfoSvr";
constexpr char kServicePath[] = "/ZylEmailWebService/OutlineInfo.asmx";

constexpr DWORD kValueSize = 260;
constexpr int kLargest = 0x7fffffff;

CString ReadText(LPCSTR section, LPCSTR key, LPCSTR file) {
  std::array<char, kValueSize> value{};
  // A missing file or key gives empty text, and a value longer than 259 characters is cut to leave
  // room for the terminator.
  GetPrivateProfileString(section, key, "", value.data(), kValueSize, file);
  return value.data();
}

// The setting as a whole decimal number within [lowest, highest]; otherwise the default.
int ReadNumber(LPCSTR section, LPCSTR key, LPCSTR file, int lowest, int highest, int defaultValue) {
  const CString text = ReadText(section, key, file);
  const std::string_view digits(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The parse stops at the first character that is no digit, so the end check turns "80px" into
  // the default; a number too large for int sets the error.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return defaultValue;
  return value < lowest || value > highest ? defaultValue : value;
}

CString TickerFile() {
  const CString userData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  return userData.IsEmpty() ? CString() : userData + kTickerFile;
}

CString PublishFile() {
  CString file;
  file.Format(kPublishFile, CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  return file;
}

}  // namespace

TickerSettings ReadTickerSettings() {
  TickerSettings settings;
  const CString file = TickerFile();
  if (file.IsEmpty()) return settings;
  // Negative numbers hide the ticker too: -1 gives true, while 0, a missing key or "yes" gives
  // false.
  settings.hidden = ReadNumber(kTickerSection, kHideKey, file, -kLargest, kLargest, 0) != 0;
  settings.width = ReadNumber(kTickerSection, kWidthKey, file, 1, kLargest, TickerSettings::kDefaultWidth);
  settings.items = ReadNumber(kTickerSection, kItemsKey, file, 1, kLargest, TickerSettings::kDefaultItems);
  return settings;
}

bool WriteTickerWidth(int width) {
  const CString file = TickerFile();
  // Having no place to store the width counts as success, so false means a failed write.
  if (file.IsEmpty()) return true;
  CString text;
  text.Format("%d", width);
  return WritePrivateProfileString(kTickerSection, kWidthKey, text, file) != FALSE;
}

std::optional<PublishSettings> ReadPublishSettings() {
  const CString file = PublishFile();
  // A missing file is kept apart from a file without these keys, which yields the defaults.
  if (!CZylDataChannelCtrl::getinfo_ZfcFile(file, nullptr)) return std::nullopt;
  PublishSettings settings;
  settings.editType = ReadNumber(kPublishSection, kEditTypeKey, file, PublishSettings::kEditPlainText,
                                 PublishSettings::kEditHtml, PublishSettings::kEditPlainText);
  // The upper limit is 4294967295 / 1000, rounded down to 4294967; 4294968 reads as 15.
  settings.startSeconds = ReadNumber(kPublishSection, kStartTimeKey, file, 1, PublishSettings::kLargestStartSeconds,
                                     PublishSettings::kDefaultStartSeconds);
  return settings;
}

CString DefaultServiceAddress() {
  // The appended path brings its own leading slash, so the server value is expected without a
  // trailing one.
  const CString server = ReadText(kPublishSection, kDefaultServerKey, PublishFile());
  return server.IsEmpty() ? CString() : server + kServicePath;
}

}  // namespace tickerra
