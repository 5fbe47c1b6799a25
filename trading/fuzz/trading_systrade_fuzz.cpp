// The SYSTRADE section of the user's copy of the trading control's file, whatever the file holds: every text field of the record
// read is terminated within its width, and what was read is what a write followed by a read gives back.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/KestroTradeCtrl.h"
#include "settings/KestroTradeIni.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace {

// The files the control names; the section is read from and written to the user's copies of them.
constexpr char kInputPath[] = "C:\\ZylQor\\zylconfig\\TradeCtrl.ini";
constexpr char kRewrittenPath[] = "C:\\ZylQor\\zylconfig\\Rewritten.ini";
constexpr char kUserFolder[] = "C:\\ZylQor\\users\\route\\fuzzer";
constexpr char kUsersInputPath[] = "C:\\ZylQor\\users\\route\\fuzzer\\TradeCtrl.ini";
constexpr char kUsersRewrittenPath[] = "C:\\ZylQor\\users\\route\\fuzzer\\Rewritten.ini";

// A user logged in, once for the process: the section is his.
void LogInOnce() {
  static const bool loggedIn = [] {
    zyltest::FuzzRoot();
    zylfc::SetClientHome("C:\\ZylQor");
    std::error_code failed;
    std::filesystem::create_directories(win::MapPathForCreate(kUserFolder), failed);
    return !failed && zylfc::SetUserFolders("route", "fuzzer");
  }();
  if (!loggedIn) zyltest::FuzzSetupFailed("the fuzzer's user folders could not be set");
}

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

bool FieldsTerminated(const tagTradeConnect& c) {
  const tagTradeServerRow& r = c.ServerRow;
  return Terminated(c.szServerAddress) && Terminated(c.szBranchName) && Terminated(c.szSavedAccount) &&
         Terminated(c.szPassword) && Terminated(r.ServiceID) && Terminated(r.Name) && Terminated(r.DN) &&
         Terminated(r.IsOnline) && Terminated(r.IP) && Terminated(r.IsIntranet) && Terminated(r.Reserved);
}

}  // namespace

ZYL_FUZZ_TARGET(trading_systrade)(const std::uint8_t* data, std::size_t size) {
  LogInOnce();
  zyltest::WriteFuzzFile(kUsersInputPath, zyltest::FuzzText({data, size}));
  zyltest::CTradeCtrlStandIn control(kInputPath);
  KestroSettings settings(936);
  const kestro::TradeSection read = kestro::ReadTradeSection(CKestro_TradeCtrl(&control), settings);
  zyltest::FuzzRequire(read.read, "a file named by the control is read");
  if (!read.connect) return 0;
  zyltest::FuzzRequire(FieldsTerminated(*read.connect), "every text field ends within its width");

  zyltest::WriteFuzzFile(kUsersRewrittenPath, "");
  zyltest::CTradeCtrlStandIn rewritten(kRewrittenPath);
  zyltest::FuzzRequire(kestro::WriteTradeSection(CKestro_TradeCtrl(&rewritten), &*read.connect, settings, false),
                       "what was read can be written");
  KestroSettings again(936);
  const kestro::TradeSection reread = kestro::ReadTradeSection(CKestro_TradeCtrl(&rewritten), again);
  zyltest::FuzzRequire(reread.connect && std::memcmp(&*reread.connect, &*read.connect, sizeof(tagTradeConnect)) == 0,
                       "the record reads back as it was written");
  return 0;
}
