/*
 * Carries the saved connection and five order settings between the section's keys and the records
 * in memory. Reading looks up each key through Section, which turns a missing or malformed number
 * into that key's default; writing first gathers the keys in a SectionWrite and then hands them
 * over in one call. The password passes through the control's conversion in both directions. Both
 * directions take their path from TradeSectionPath; a read first drops the section in the
 * control's own file, and a write first makes the user's file private.
 */
#include "settings/KestroTradeIni.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "win/log.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace kestro {
namespace {

constexpr char kKeyAddress[] = "IP地址";
constexpr char kKeyBranchName[] = "营业部名称";
constexpr char kKeyPort[] = "端口号";
constexpr char kKeySplitMode[] = "拆单方式";
constexpr char kKeySplitQuantity[] = "拆单数量";
constexpr char kKeyQuantityPrompt[] = "数量提示";
constexpr char kKeyEntryOrder[] = "价量方式";
constexpr char kKeyCodeListBox[] = "代码列表框";
constexpr char kKeySaveAccount[] = "保存账号标志";
constexpr char kKeySavePassword[] = "保存密码标志";
constexpr char kKeyBranchType[] = "营业部类型";
constexpr char kKeyMarketType[] = "市场类型";
constexpr char kKeyLoginType[] = "登录类型";
constexpr char kKeyRegistrationType[] = "注册类型";
constexpr char kKeySelectKind[] = "选择类型";
constexpr char kKeyServerRow[] = "营业部选择名称";
constexpr char kKeySavedAccount[] = "保存账号";
constexpr char kKeyPassword[] = "密码";

constexpr char kDefaultBranchName[] = "Vesk";
constexpr int kDefaultPort = 900;
// Applies when the section is read but lacks the key. The settings record itself starts with 0,
// and keeps it when there is no path to read from.
constexpr int kDefaultSplitMode = 1;
constexpr int kDefaultSplitQuantity = 1000000;
constexpr int kSelectKindServerRow = 1;

constexpr std::size_t kServerRowTextSize = sizeof(tagTradeServerRow) + 1;
// The stored form is the control's; it gets room beyond the clear password.
constexpr std::size_t kStoredPasswordSize = 256;
constexpr char kFieldSeparator = '#';
constexpr int kServerRowFields = 8;

class Section {
 public:
  explicit Section(const CString& path) : m_path(path) {}

  // The value, cut to size - 1 bytes.
  std::string Text(const char* key, const char* defaultValue, std::size_t size) const {
    // The size counts the terminating zero. The call answers the length without it, and the resize
    // trims the text to that length: a size of 24 yields at most 23 bytes.
    std::string value(size, '\0');
    value.resize(::GetPrivateProfileStringA(kTradeSection, key, defaultValue, value.data(), static_cast<DWORD>(size),
                                            m_path));
    return value;
  }
  template <std::size_t N>
  void ReadField(const char* key, const char* defaultValue, char (&field)[N]) const {
    // N is the whole array, so the text comes back at most N - 1 bytes long and fits with its
    // terminator.
    win::CopyToField(field, Text(key, defaultValue, N));
  }
  // A missing key, or a value that is no number within [low, high], reads as defaultValue.
  int Int(const char* key, int defaultValue, int low = INT32_MIN, int high = INT32_MAX) const {
    // With an empty default, a missing key and an empty value look the same and take defaultValue
    // silently. Only text that is there but unusable, such as "12x" or a number outside the range,
    // is logged.
    const std::string text = Text(key, "", kStoredPasswordSize);
    if (text.empty()) return defaultValue;
    const std::optional<int> value = ParseDecimal(text);
    if (value && *value >= low && *value <= high) return *value;
    win::Log(win::LogLevel::Warning, std::string("SYSTRADE: ") + key + " is no number in range: " + text);
    return defaultValue;
  }
  // The range is that of a signed byte, so the cast can't change the number: "300" reads as 0,
  // where a bare cast would make it 44.
  char Flag(const char* key) const { return static_cast<char>(Int(key, 0, INT8_MIN, INT8_MAX)); }

 private:
  CString m_path;
};

// The keys a save gives the section, written to the file together in one step: a kill or a full disk midway
// never leaves one account's keys beside another's password.
class SectionWrite {
 public:
  void Add(const char* key, std::string_view value) {
    std::string line(value);
    // A line break would end the entry in the file, and the rest would read as a key of its own. A
    // value "a", line break, "b=1" is kept as the one line "a b=1".
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    m_entries.push_back({key, std::move(line)});
  }
  void Add(const char* key, int value) { Add(key, std::to_string(value)); }

  bool WriteTo(const CString& path) const { return win::WriteProfileEntries(kTradeSection, m_entries, path) != FALSE; }

 private:
  std::vector<win::ProfileEntry> m_entries;
};

// Answers the clear password, or an empty text when none is stored or the control can't convert
// it. The conversion works in place, so the buffer holds the stored form before the call and the
// clear one after.
std::string ClearPassword(const Section& section, const CKestro_TradeCtrl& control) {
  std::array<char, kStoredPasswordSize> buffer{};
  win::CopyToField(buffer.data(), buffer.size(), section.Text(kKeyPassword, "", buffer.size()));
  if (buffer[0] == '\0') return {};
  if (!control.ToClearPassword(buffer.data(), static_cast<int>(buffer.size()))) {
    win::Log(win::LogLevel::Warning, "SYSTRADE: the saved password can't be read back; it is dropped");
    return {};
  }
  // Ends the text inside the buffer whatever the control wrote, because the return statement reads
  // it as a C string.
  buffer.back() = '\0';
  return buffer.data();
}

std::string StoredPassword(const tagTradeConnect& connect, const CKestro_TradeCtrl& control) {
  const std::string clear = win::FieldText(connect.szPassword);
  // AddConnect still writes the key with this empty text, so clearing the flag also replaces a
  // password stored earlier.
  if (!connect.bSavePassword || clear.empty()) return {};
  std::array<char, kStoredPasswordSize> buffer{};
  win::CopyToField(buffer.data(), buffer.size(), clear);
  if (!control.ToStoredPassword(buffer.data(), static_cast<int>(buffer.size()))) {
    // After a failed conversion the buffer can still hold the clear password. A plain memset just
    // before the buffer goes out of use could be optimised away; explicit_bzero is not.
    explicit_bzero(buffer.data(), buffer.size());
    win::Log(win::LogLevel::Warning,
             "SYSTRADE: the trading control could not seal the password into the settings' field (its log tells "
             "why); no password is saved");
    return {};
  }
  buffer.back() = '\0';
  return buffer.data();
}

tagTradeConnect ReadConnect(const Section& section, const CKestro_TradeCtrl& control) {
  tagTradeConnect connect{};
  connect.bFilled = 1;
  section.ReadField(kKeyAddress, "", connect.szServerAddress);
  section.ReadField(kKeyBranchName, kDefaultBranchName, connect.szBranchName);
  connect.nPort = section.Int(kKeyPort, kDefaultPort);
  connect.bSaveAccount = section.Flag(kKeySaveAccount);
  connect.bSavePassword = section.Flag(kKeySavePassword);
  connect.nBranchType = section.Int(kKeyBranchType, 0);
  connect.nMarketType = section.Int(kKeyMarketType, 0);
  connect.nLoginType = section.Int(kKeyLoginType, 0);
  connect.nRegistrationType = section.Int(kKeyRegistrationType, 0);
  connect.nSelectKind = section.Int(kKeySelectKind, 0);
  const std::string row = section.Text(kKeyServerRow, "", kServerRowTextSize);
  // Depends on nSelectKind being read above. For other kinds the row stays zeroed, even when the
  // key holds text.
  if (!row.empty() && connect.nSelectKind == kSelectKindServerRow) connect.ServerRow = SplitServerRow(row);
  section.ReadField(kKeySavedAccount, "", connect.szSavedAccount);
  // Without the flag the control isn't asked and szPassword stays zeroed.
  if (connect.bSavePassword) win::CopyToField(connect.szPassword, ClearPassword(section, control));
  return connect;
}

void AddConnect(SectionWrite& section, tagTradeConnect connect, const CKestro_TradeCtrl& control) {
  // The connection is passed by value, so the caller's row is untouched. A cleared row is written
  // as "#####0###": seven empty fields and port 0.
  if (connect.nSelectKind == 0) connect.ServerRow = tagTradeServerRow{};
  section.Add(kKeyAddress, win::FieldText(connect.szServerAddress));
  section.Add(kKeyBranchName, win::FieldText(connect.szBranchName));
  section.Add(kKeyPort, connect.nPort);
  // The signed cast matters where plain char is unsigned: -1 would otherwise be written as 255,
  // which Flag refuses on reading. The result takes the int overload and is written as a number.
  section.Add(kKeySaveAccount, static_cast<signed char>(connect.bSaveAccount));
  section.Add(kKeySavePassword, static_cast<signed char>(connect.bSavePassword));
  section.Add(kKeyBranchType, connect.nBranchType);
  section.Add(kKeyMarketType, connect.nMarketType);
  section.Add(kKeyLoginType, connect.nLoginType);
  section.Add(kKeyRegistrationType, connect.nRegistrationType);
  section.Add(kKeySelectKind, connect.nSelectKind);
  section.Add(kKeyServerRow, JoinServerRow(connect.ServerRow));
  section.Add(kKeySavedAccount, win::FieldText(connect.szSavedAccount));
  section.Add(kKeyPassword, StoredPassword(connect, control));
}

template <std::size_t N>
void AppendField(std::string& out, const char (&field)[N]) {
  // A separator inside a field would shift the fields behind it: "A#B" goes out as "A B#".
  for (const char c : win::FieldText(field)) out += c == kFieldSeparator || c == '\r' || c == '\n' ? ' ' : c;
  out += kFieldSeparator;
}

}  // namespace

std::optional<int> ParseDecimal(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Requiring stop to be the end refuses trailing characters. from_chars takes a leading minus but
  // no plus and no blanks, so "-5" gives -5, while "+5", " 5" and "5a" give nullopt; 3000000000
  // overflows int and gives nullopt too.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string JoinServerRow(const tagTradeServerRow& row) {
  std::string text;
  AppendField(text, row.ServiceID);
  AppendField(text, row.Name);
  AppendField(text, row.DN);
  AppendField(text, row.IsOnline);
  AppendField(text, row.IP);
  text += std::to_string(row.Port) + kFieldSeparator;
  AppendField(text, row.IsIntranet);
  AppendField(text, row.Reserved);
  return text;
}

tagTradeServerRow SplitServerRow(std::string_view text) {
  std::array<std::string_view, kServerRowFields> fields{};
  for (std::string_view& field : fields) {
    // Without a further separator the field takes the rest and text becomes empty, so the
    // remaining fields are empty: "a#b" fills the first two and leaves six. Text after the eighth
    // separator is ignored.
    const std::size_t end = text.find(kFieldSeparator);
    field = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  tagTradeServerRow row{};
  win::CopyToField(row.ServiceID, fields[0]);
  win::CopyToField(row.Name, fields[1]);
  win::CopyToField(row.DN, fields[2]);
  win::CopyToField(row.IsOnline, fields[3]);
  win::CopyToField(row.IP, fields[4]);
  row.Port = ParseDecimal(fields[5]).value_or(0);
  win::CopyToField(row.IsIntranet, fields[6]);
  win::CopyToField(row.Reserved, fields[7]);
  return row;
}

bool KeepPrivate(const char* path) {
  const std::string file = win::MapPathForCreate(path);
  if (file.empty()) return false;
  // There is no O_TRUNC, so an existing file keeps its content. O_NOFOLLOW refuses a symbolic link
  // as the last part of the path, so the mode of its target isn't changed.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (descriptor < 0) return false;
  // The mode given to open applies only to a file it creates; this call sets it on one that
  // existed before.
  const bool changed = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0;
  ::close(descriptor);
  return changed;
}

CString TradeSectionPath(const CKestro_TradeCtrl& control) {
  const CString controlsFile = control.SettingsPath();
  const CString userFolder = CZylDataChannelCtrl::GetUserDocumentPath();
  if (controlsFile.IsEmpty() || userFolder.IsEmpty()) return {};
  // ReverseFind answers -1 without a backslash, which makes the start 0 and takes the whole text
  // as the name.
  const int nameStart = controlsFile.ReverseFind('\\') + 1;
  const CString name = controlsFile.Mid(nameStart);
  // Only a name inside his folder: never one that leads out of it to a file other users read.
  if (!win::IsPlainFileName(name.GetString())) return {};
  return userFolder + "\\" + name;
}

namespace {

// A section in the control's own file, which every user of the workbench reads, was left by a build that kept it
// there: whose accounts and stored password it holds is not known, so nobody takes it, and it is removed.
void DropSharedSection(const CKestro_TradeCtrl& control) {
  const CString shared = control.SettingsPath();
  // When the control's file is the user's own copy, going on would delete the very section about
  // to be read. With no user the path is empty, differs from shared, and the section is still
  // dropped.
  if (shared.IsEmpty() || shared == TradeSectionPath(control)) return;
  std::array<char, 64> keys{};
  // A null key asks for the names of the keys, not their values. Only whether there are any
  // counts, so a list cut to 64 bytes is enough.
  if (::GetPrivateProfileStringA(kTradeSection, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), shared) == 0) return;
  // A null key with a null value deletes the whole section.
  if (!::WritePrivateProfileStringA(kTradeSection, nullptr, nullptr, shared))
    win::Log(win::LogLevel::Error, std::string("SYSTRADE: the shared file's section can't be removed: ") +
                                       shared.GetString());
}

}  // namespace

TradeSection ReadTradeSection(const CKestro_TradeCtrl& control, KestroSettings& settings) {
  // Comes before the path check, so the shared section goes even when there is no user's copy to
  // read.
  DropSharedSection(control);
  const CString path = TradeSectionPath(control);
  if (path.IsEmpty()) return {};
  const Section section(path);
  TradeSection read;
  read.read = true;
  read.connect = ReadConnect(section, control);
  // A connection with neither an address nor a selection kind counts as none, while read stays
  // true: the five settings below are still taken.
  if (read.connect->szServerAddress[0] == '\0' && read.connect->nSelectKind == 0) read.connect.reset();
  settings.m_nSplitMode = section.Int(kKeySplitMode, kDefaultSplitMode);
  settings.m_nSplitQuantity = section.Int(kKeySplitQuantity, kDefaultSplitQuantity);
  settings.m_bQuantityPrompt = section.Int(kKeyQuantityPrompt, 0);
  settings.m_nEntryOrder = section.Int(kKeyEntryOrder, 0);
  settings.m_bCodeListBox = section.Int(kKeyCodeListBox, 0);
  return read;
}

bool WriteTradeSection(const CKestro_TradeCtrl& control, const tagTradeConnect* connect,
                       const KestroSettings& settings, bool flush) {
  const CString path = TradeSectionPath(control);
  if (path.IsEmpty()) return false;
  // Done before any key is written, so the password's stored form isn't put into a file others can
  // open. A failure here ends the save.
  if (!KeepPrivate(path)) {
    win::Log(win::LogLevel::Error, std::string("SYSTRADE: the file can't be made private: ") + path.GetString());
    return false;
  }
  SectionWrite section;
  if (connect != nullptr) AddConnect(section, *connect, control);
  section.Add(kKeySplitMode, settings.m_nSplitMode);
  section.Add(kKeySplitQuantity, settings.m_nSplitQuantity);
  section.Add(kKeyQuantityPrompt, settings.m_bQuantityPrompt);
  section.Add(kKeyEntryOrder, settings.m_nEntryOrder);
  section.Add(kKeyCodeListBox, settings.m_bCodeListBox);
  const bool written = section.WriteTo(path);
  if (!written) win::Log(win::LogLevel::Error, std::string("SYSTRADE: the settings were not saved: ") + path.GetString());
  // Comes after the attempt to write, whether it succeeded or not; the two early returns above
  // skip it.
  if (flush) control.SettingsRewritten();
  return written;
}

}  // namespace kestro
