/*
 * Reads each setting from the configuration file at the moment it is asked for; nothing is cached
 * here, and the path is built anew for every read. Text settings go through Setting, the number is
 * read directly.
 */
#include "core/MailSettings.h"

#include <array>

#include "win/profile.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace postwick {
namespace {

constexpr char kSection[] = "Mail";
constexpr char kTokenWordKey[] = "TokenWord";
constexpr char kPasswordSuffixKey[] = "PasswordSuffix";
constexpr char kDefaultPasswordSuffix[] = "@qzv.$kw";
constexpr char kSendAnswerSecondsKey[] = "SendAnswerSeconds";
constexpr int kDefaultSendAnswerSeconds = 60;
constexpr DWORD kValueSize = 128;

CString Setting(LPCSTR key, LPCSTR defaultValue) {
  std::array<char, kValueSize> value{};
  // A longer value is cut to 127 characters and its NUL.
  GetPrivateProfileString(kSection, key, defaultValue, value.data(), kValueSize, MailSettingsFile());
  return value.data();
}

}  // namespace

CString MailSettingsFile() {
  CString file;
  file.Format("%s\\zylconfig\\qqconfig\\config.ini",
              CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  return file;
}

CString MailTokenWord() { return Setting(kTokenWordKey, ""); }

CString MailPasswordSuffix() { return Setting(kPasswordSuffixKey, kDefaultPasswordSuffix); }

unsigned MailSendAnswerSeconds() {
  // The API returns an unsigned number; the cast turns an entry such as -5 negative again, so the
  // test below replaces it with 60.
  const int seconds = static_cast<int>(
      GetPrivateProfileInt(kSection, kSendAnswerSecondsKey, kDefaultSendAnswerSeconds, MailSettingsFile()));
  return static_cast<unsigned>(seconds > 0 ? seconds : kDefaultSendAnswerSeconds);
}

}  // namespace postwick
