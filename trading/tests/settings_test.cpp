// The trading settings: the SYSTRADE section of the trading control's file and the user's "Kestro.Set",
// both with the password in the control's stored form and readable by their owner only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "core/KestroResource.h"
#include "core/KestroTradeCtrl.h"
#include "host/TradeCtrlResource.h"
#include "settings/KestroSaveData.h"
#include "settings/KestroTradeIni.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SaveData.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/ClientHomeRoot.h"
#include "zyltest/FileSizeLimit.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace {

using zyltest::CTradeCtrlStandIn;

// The file name at the end of this path is what kUsersIni repeats under the user's folder.
// TradeSectionPath builds the one from the other, so the two constants have to change together.
constexpr char kTradeCtrlIni[] = "C:\\ZylQor\\zylconfig\\TradeCtrl.ini";
// The user's copy of the control's file that holds his section.
constexpr char kUsersIni[] = "C:\\ZylQor\\users\\route\\u1\\TradeCtrl.ini";

// gtest builds a new fixture for each test, so the control's rewrite count starts afresh. The
// tests begin with u1 logged in and his folder on disk. door_ keeps a pointer to control_, which
// is why control_ is declared before it.
class KestroSettingsTest : public zyltest::ClientHomeRootTest {
 protected:
  KestroSettingsTest() : ClientHomeRootTest("kestro-settings") {}
  void SetUp() override {
    // A fatal failure in the base's SetUp only returns from that function. The macro passes it on,
    // so no login is made and no folders are created on a root that was not set up.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    LogIn("u1");
  }
  // Switches the current user and makes his folder if it is absent. An existing folder keeps its
  // files, so a test can log in u2 and come back to what u1 saved. A failed ASSERT here ends this
  // helper but not the test that called it.
  static void LogIn(const char* user) {
    ASSERT_TRUE(zylfc::SetUserFolders("route", user));
    std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  }

  // Reads in binary so that the "\r\n" line ends stay visible to the checks. A file that can't be
  // opened gives an empty string, which would satisfy a check that some text is absent; such a
  // check needs one for expected text beside it.
  static std::string FileText(const char* windowsPath) {
    std::ifstream file(win::MapPath(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static void WriteIni(const std::string& text) {
    // Replaces the whole user's copy. The temporary stream closes at the end of the statement, so
    // the text is on disk before the next line reads it.
    std::ofstream(win::MapPathForCreate(kUsersIni), std::ios::binary) << text;
  }
  // Takes the raw bytes of the regular files at any depth, keyed by path, so a leak is found in
  // whatever file it ends up in and not just in the ones a test knows by name.
  static std::map<std::filesystem::path, std::string> FilesUnder(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) {
        std::ostringstream text;
        text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        files[entry.path()] = text.str();
      }
    return files;
  }
  static unsigned Mode(const char* windowsPath) {
    struct stat status {};
    // The mask drops the file type bits. A file that can't be examined gives 0, which can't pass
    // for the expected 0600.
    return ::stat(win::MapPath(windowsPath).c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
  }

  // The section as read: the record's fields (or "none") and the split and entry settings.
  static std::string Described(const kestro::TradeSection& section, const KestroSettings& s) {
    std::string text;
    // Numbers print even when the record is empty, so a cleared row reads "[|||||0||]": five empty
    // texts, port 0, two empty texts. One string comparison thus covers fields that should have
    // stayed untouched as well as those that were read.
    if (const auto& c = section.connect) {
      const tagTradeServerRow& row = c->ServerRow;
      text = win::FieldText(c->szServerAddress) + ":" + std::to_string(c->nPort) + " " +
             win::FieldText(c->szBranchName) + " kind " + std::to_string(c->nSelectKind) + " row [" +
             win::FieldText(row.ServiceID) + "|" + win::FieldText(row.Name) + "|" + win::FieldText(row.DN) + "|" +
             win::FieldText(row.IsOnline) + "|" + win::FieldText(row.IP) + "|" + std::to_string(row.Port) + "|" +
             win::FieldText(row.IsIntranet) + "|" + win::FieldText(row.Reserved) + "] account " +
             win::FieldText(c->szSavedAccount) + " flags " + std::to_string(c->bSaveAccount) + "/" +
             std::to_string(c->bSavePassword) + " password " + win::FieldText(c->szPassword);
    } else {
      text = "none";
    }
    // The settings are added with or without a record, because the split keys are read on their
    // own: "none; split 0/..." is a section whose split mode counted although it gave no
    // connection.
    return text + "; split " + std::to_string(s.m_nSplitMode) + "/" + std::to_string(s.m_nSplitQuantity) + "/" +
           std::to_string(s.m_bQuantityPrompt) + "/" + std::to_string(s.m_nEntryOrder) + "/" +
           std::to_string(s.m_bCodeListBox);
  }

  // Value initialisation leaves the fields not set here empty, among them DN, IsOnline and
  // Reserved of the row and the saved account.
  static tagTradeConnect Connect(const char* address, const char* password, bool savePassword) {
    tagTradeConnect c{};
    c.bFilled = 1;
    c.nSelectKind = 1;
    win::CopyToField(c.szServerAddress, address);
    win::CopyToField(c.szBranchName, "深圳营业部");
    c.nPort = 7708;
    // The password is filled in even when the flag is 0. That lets a test see that it is the
    // writer that drops it, not the caller that left it out.
    c.bSavePassword = savePassword ? 1 : 0;
    win::CopyToField(c.szPassword, password);
    win::CopyToField(c.ServerRow.ServiceID, "S1");
    // The '#' is deliberate: it is also the separator of the stored row, so writing it unchanged
    // would shift the fields behind it.
    win::CopyToField(c.ServerRow.Name, "一号#机");
    win::CopyToField(c.ServerRow.IP, "10.0.0.1");
    c.ServerRow.Port = 7708;
    win::CopyToField(c.ServerRow.IsIntranet, "Tr");
    return c;
  }

  CTradeCtrlStandIn control_{kTradeCtrlIni};
  CKestro_TradeCtrl door_{&control_};
};

// Drives the reader from literal file text, without the writer, so an error made alike on both
// sides can't cancel out.
TEST_F(KestroSettingsTest, TheSectionReadsIntoTheRecordAndTheSettings) {
  // The eight fields stand in the order of tagTradeServerRow, each closed by '#': ServiceID, Name,
  // DN, IsOnline, IP, Port, IsIntranet, Reserved.
  const std::string row = "营业部选择名称=S1#一号机#cn=a#1#10.0.0.1#900#Tr#R#\n";
  // A record results when there is an address or a non-zero kind; the row is taken with kind 1 and
  // left empty with kind 0. Bad numbers fall back to the default: "9x" gives port 900, "many"
  // gives 1000000, and 300 as a flag or 99999999999 as a kind gives 0. Long texts keep what fits:
  // 40 'i' become 31, a 20-digit account 15 digits, "TrueTrue" becomes "Tru", and a ninth row
  // field is ignored.
  struct Case {
    const char* what;
    std::string ini;
    std::string read;
  } cases[] = {
      {"eight fields with kind 1", "[SYSTRADE]\nIP地址=10.0.0.9\n选择类型=1\n" + row,
       "10.0.0.9:900 Vesk kind 1 row [S1|一号机|cn=a|1|10.0.0.1|900|Tr|R] account  flags 0/0 password ; "
       "split 1/1000000/0/0/0"},
      {"the row with kind 0 stays empty", "[SYSTRADE]\nIP地址=10.0.0.9\n选择类型=0\n" + row,
       "10.0.0.9:900 Vesk kind 0 row [|||||0||] account  flags 0/0 password ; split 1/1000000/0/0/0"},
      {"kind 1 without an address keeps the record", "[SYSTRADE]\n选择类型=1\n" + row,
       ":900 Vesk kind 1 row [S1|一号机|cn=a|1|10.0.0.1|900|Tr|R] account  flags 0/0 password ; "
       "split 1/1000000/0/0/0"},
      {"an empty address with kind 0 keeps no record", "[SYSTRADE]\n选择类型=0\n拆单方式=0\n" + row,
       "none; split 0/1000000/0/0/0"},
      {"no section", "[OTHER]\nIP地址=10.0.0.9\n", "none; split 1/1000000/0/0/0"},
      {"every key", "[SYSTRADE]\nIP地址=1.2.3.4\n营业部名称=上海\n端口号=7000\n拆单方式=0\n拆单数量=5000\n"
                    "数量提示=1\n价量方式=1\n代码列表框=1\n保存账号标志=1\n保存账号=123456\n",
       "1.2.3.4:7000 上海 kind 0 row [|||||0||] account 123456 flags 1/0 password ; split 0/5000/1/1/1"},
      {"malformed numbers read as their defaults",
       "[SYSTRADE]\nIP地址=1.2.3.4\n端口号=9x\n拆单数量=many\n保存账号标志=300\n选择类型=99999999999\n",
       "1.2.3.4:900 Vesk kind 0 row [|||||0||] account  flags 0/0 password ; split 1/1000000/0/0/0"},
      {"over-long values are cut to their fields",
       "[SYSTRADE]\nIP地址=1.2.3.4\n选择类型=1\n保存账号=12345678901234567890\n营业部选择名称=" + std::string(40, 'i') +
           "#n#d#1#10.0.0.1#x#TrueTrue#r#extra#\n",
       "1.2.3.4:900 Vesk kind 1 row [" + std::string(31, 'i') + "|n|d|1|10.0.0.1|0|Tru|r] account 123456789012345 "
       "flags 0/0 password ; split 1/1000000/0/0/0"},
      {"a row of full fields, longer than 255 bytes",
       "[SYSTRADE]\nIP地址=1.2.3.4\n选择类型=1\n营业部选择名称=" + std::string(31, 'a') + "#" + std::string(99, 'b') + "#" +
           std::string(71, 'c') + "#" + std::string(9, 'd') + "#" + std::string(31, 'e') + "#7708#Tr#" +
           std::string(20, 'r') + "#\n",
       "1.2.3.4:900 Vesk kind 1 row [" + std::string(31, 'a') + "|" + std::string(99, 'b') + "|" +
           std::string(71, 'c') + "|" + std::string(9, 'd') + "|" + std::string(31, 'e') + "|7708|Tr|" +
           std::string(20, 'r') + "] account  flags 0/0 password ; split 1/1000000/0/0/0"},
      {"a password without its flag is not taken", "[SYSTRADE]\nIP地址=1.2.3.4\n密码=" +
           CTradeCtrlStandIn::StoredForm("secret") + "\n",
       "1.2.3.4:900 Vesk kind 0 row [|||||0||] account  flags 0/0 password ; split 1/1000000/0/0/0"},
      {"a saved password is turned back", "[SYSTRADE]\nIP地址=1.2.3.4\n保存密码标志=1\n密码=" +
           CTradeCtrlStandIn::StoredForm("secret") + "\n",
       "1.2.3.4:900 Vesk kind 0 row [|||||0||] account  flags 0/1 password secret; split 1/1000000/0/0/0"},
      {"a password that is no stored form is dropped", "[SYSTRADE]\nIP地址=1.2.3.4\n保存密码标志=1\n密码=secret\n",
       "1.2.3.4:900 Vesk kind 0 row [|||||0||] account  flags 0/1 password ; split 1/1000000/0/0/0"},
  };
  for (const Case& c : cases) {
    WriteIni(c.ini);
    // Built anew for each case, since a key absent from one file must show its default and not the
    // value the case before it read.
    KestroSettings settings(936);
    const kestro::TradeSection section = kestro::ReadTradeSection(door_, settings);
    // The flag says that the user's file could be looked up, not that it held a section: the case
    // with just [OTHER] expects true as well.
    EXPECT_TRUE(section.read) << c.what;
    EXPECT_EQ(Described(section, settings), c.read) << c.what;
  }
}

TEST_F(KestroSettingsTest, WritingKeepsThePasswordInItsStoredFormOnlyWhenAsked) {
  // passwordLine is compared for the unsaved case alone; the saved one builds its expected line
  // from StoredForm, so its entry stays empty.
  struct Case {
    const char* what;
    bool savePassword;
    const char* passwordLine;
    const char* readPassword;
  } cases[] = {
      {"saved", true, "", "pw#1"},
      {"not saved", false, "密码=\r\n", ""},
  };
  for (const Case& c : cases) {
    // Without this, the second case could find a line the first one left behind.
    std::filesystem::remove(win::MapPath(kUsersIni));
    KestroSettings settings(936);
    const tagTradeConnect connect = Connect("10.0.0.9", "pw#1", c.savePassword);
    ASSERT_TRUE(kestro::WriteTradeSection(door_, &connect, settings, false)) << c.what;
    const std::string file = FileText(kUsersIni);
    EXPECT_EQ(file.find("pw#1"), std::string::npos) << c.what << ": the password is never in the clear";
    // Looks for the key together with the sealed value. The unsaved case expects the key with
    // nothing behind it, so a password saved earlier is overwritten and doesn't survive in the
    // file.
    if (c.savePassword) EXPECT_NE(file.find("密码=" + CTradeCtrlStandIn::StoredForm("pw#1")), std::string::npos);
    else EXPECT_NE(file.find(c.passwordLine), std::string::npos) << c.what;
    // The '#' inside the name has become a space. The three '#' after the name close it and the
    // empty DN and IsOnline; the two at the end close "Tr" and the empty Reserved.
    EXPECT_NE(file.find("营业部选择名称=S1#一号 机###10.0.0.1#7708#Tr##"), std::string::npos) << c.what << ": '#' in a field";

    // Reading back shows that the replaced '#' kept the row aligned: port and intranet flag, which
    // lie behind the name, still arrive in their own fields.
    const kestro::TradeSection read = kestro::ReadTradeSection(door_, settings);
    ASSERT_TRUE(read.connect) << c.what;
    EXPECT_EQ(win::FieldText(read.connect->szPassword), c.readPassword) << c.what;
    EXPECT_EQ(win::FieldText(read.connect->ServerRow.Name), "一号 机") << c.what;
    EXPECT_EQ(int{read.connect->ServerRow.Port}, 7708) << c.what;
    EXPECT_EQ(win::FieldText(read.connect->ServerRow.IsIntranet), "Tr") << c.what;
  }
}

TEST_F(KestroSettingsTest, WritingMakesTheFilePrivateAndTellsTheControlWhenFlushing) {
  // The file exists beforehand, with a foreign section and a mode others can read, so the write
  // has to tighten an existing file and not just create a new one privately.
  WriteIni("[OTHER]\nkept=1\n");
  ::chmod(win::MapPath(kUsersIni).c_str(), 0644);
  KestroSettings settings(936);
  settings.m_nSplitQuantity = 4000;
  // A null record is allowed and means that only the settings are written. The last argument asks
  // for the control to be told; with false the count of rewrites stays 0.
  ASSERT_TRUE(kestro::WriteTradeSection(door_, nullptr, settings, false));
  EXPECT_EQ(control_.rewrites, 0);
  EXPECT_EQ(Mode(kUsersIni), 0600u);
  const std::string file = FileText(kUsersIni);
  EXPECT_NE(file.find("kept=1"), std::string::npos) << "other sections stay";
  EXPECT_NE(file.find("拆单数量=4000"), std::string::npos) << "the split keys without a record";
  EXPECT_EQ(file.find("IP地址"), std::string::npos) << "no record, no record keys";

  // The same write with true raises the count from 0 to 1, so the notice depends on the argument
  // and not on whether anything changed.
  ASSERT_TRUE(kestro::WriteTradeSection(door_, nullptr, settings, true));
  EXPECT_EQ(control_.rewrites, 1);
}

// Account and password belong together. If a write could stop between them, the file would pair
// the new account with the old password, and the next login would send one user's password for
// another's account.
TEST_F(KestroSettingsTest, AWriteCutShortLeavesNoAccountBesideAnothersPassword) {
  KestroSettings settings(936);
  tagTradeConnect first = Connect("10.0.0.9", "pw1", true);
  first.bSaveAccount = 1;
  win::CopyToField(first.szSavedAccount, "111111");
  ASSERT_TRUE(kestro::WriteTradeSection(door_, &first, settings, false));
  // Serves twice: its size sets the limit for the second write, and its bytes are what must still
  // be there afterwards.
  const std::string before = FileText(kUsersIni);
  // Address and account are as long as in the first record, so the password is what makes this
  // section outgrow the old one and run into the limit of 8 bytes more.
  tagTradeConnect second = Connect("10.0.0.9", "a longer password", true);
  second.bSaveAccount = 1;
  win::CopyToField(second.szSavedAccount, "222222");

  // The disk fills as the write reaches the longer password: a kill there leaves the file the same way.
  const std::string answer = zyltest::InChildUnderFileSizeLimit(before.size() + 8, [&]() -> std::string {
    // Runs in a child process, so the limit on file size doesn't hamper the rest of the tests. The
    // result comes back as text because the child's variables are not the parent's.
    return kestro::WriteTradeSection(door_, &second, settings, false) ? "written" : "not written";
  });
  EXPECT_EQ(answer, "not written");
  // Comparing the bytes is stricter than reading the section back: it also rules out a changed
  // line or tail that the reader would ignore.
  EXPECT_EQ(FileText(kUsersIni), before) << "all of the section or none of it";
  const kestro::TradeSection read = kestro::ReadTradeSection(door_, settings);
  ASSERT_TRUE(read.connect);
  EXPECT_EQ(win::FieldText(read.connect->szSavedAccount), "111111");
  EXPECT_EQ(win::FieldText(read.connect->szPassword), "pw1") << "the account's own password";
}

TEST_F(KestroSettingsTest, KindZeroClearsTheServerRowOnWriting) {
  KestroSettings settings(936);
  tagTradeConnect connect = Connect("10.0.0.9", "", false);
  // Connect filled the row, so the empty row in the file comes from the writer. The expected text
  // is five empty fields, port 0 and two more empty fields, each closed by '#'.
  connect.nSelectKind = 0;
  ASSERT_TRUE(kestro::WriteTradeSection(door_, &connect, settings, false));
  EXPECT_NE(FileText(kUsersIni).find("营业部选择名称=#####0###"), std::string::npos);
}

// A workbench users share: what one user saved (his accounts, his sealed password) is his folder's alone.
TEST_F(KestroSettingsTest, EachUserReadsOnlyTheSectionHeSaved) {
  // Ties the constant to the path the code works out for route and u1; the path checks further
  // down rest on it.
  EXPECT_EQ(kestro::TradeSectionPath(door_), kUsersIni);
  KestroSettings settings(936);
  tagTradeConnect first = Connect("10.0.0.9", "pw-of-u1", true);
  first.bSaveAccount = 1;
  win::CopyToField(first.szSavedAccount, "111111");
  // A value other than the default of 1000000, so that u2 getting it would show.
  settings.m_nSplitQuantity = 4000;
  ASSERT_TRUE(kestro::WriteTradeSection(door_, &first, settings, false));

  // From here the same door_ serves another user: the path follows the current login and must not
  // be remembered from u1's write.
  LogIn("u2");
  KestroSettings next(936);
  const kestro::TradeSection nexts = kestro::ReadTradeSection(door_, next);
  EXPECT_TRUE(nexts.read);
  EXPECT_FALSE(nexts.connect) << "none of u1's accounts";
  EXPECT_EQ(next.m_nSplitQuantity, 1000000) << "the default, not u1's";
  // Searches the whole root, the shared folder and u2's included. u1's folder is skipped, as his
  // data belongs there. The paths are those of the host system, hence the forward slashes.
  for (const auto& [path, text] : FilesUnder(root_)) {
    if (path.string().find("/users/route/u1/") != std::string::npos) continue;
    EXPECT_EQ(text.find("111111"), std::string::npos) << path;
    EXPECT_EQ(text.find(CTradeCtrlStandIn::StoredForm("pw-of-u1")), std::string::npos) << path;
  }

  // With no user folders there is no path of the user's own. Both calls have to fail then and not
  // fall back on the shared file.
  zylfc::ClearUserFolders();
  EXPECT_FALSE(kestro::ReadTradeSection(door_, next).read) << "nobody's before a login";
  EXPECT_FALSE(kestro::WriteTradeSection(door_, &first, next, false));

  // Coming back shows that neither u2's session nor the refused write without a login touched u1's
  // section.
  LogIn("u1");
  const kestro::TradeSection again = kestro::ReadTradeSection(door_, settings);
  ASSERT_TRUE(again.connect);
  EXPECT_EQ(win::FieldText(again.connect->szSavedAccount), "111111");
  EXPECT_EQ(win::FieldText(again.connect->szPassword), "pw-of-u1");
}

// The user's copy is named after the control's file and lies in his folder, whatever the control's path holds.
TEST_F(KestroSettingsTest, TheUsersCopyNeverLiesOutsideHisFolder) {
  // Taking what follows the last backslash as the file name would give
  // "zylconfig/../../shared.ini", which climbs out of the folder, then "..", then nothing, then
  // "a:b.ini" with a colon in it. None of the four may be joined to the user's folder.
  for (const char* controlsFile :
       {"C:\\ZylQor\\zylconfig/../../shared.ini", "C:\\ZylQor\\..", "C:\\ZylQor\\", "C:\\ZylQor\\a:b.ini"}) {
    SCOPED_TRACE(controlsFile);
    CTradeCtrlStandIn control(controlsFile);
    const CKestro_TradeCtrl door(&control);
    // An empty path is the sign of refusal, and the write below has to respect it by returning
    // false.
    EXPECT_EQ(kestro::TradeSectionPath(door), "");
    KestroSettings settings(936);
    EXPECT_FALSE(kestro::WriteTradeSection(door, nullptr, settings, false));
  }
}

// A section an older build left in the control's own file, which every user of the workbench reads: whose it was
// is not known, so nobody takes its accounts or stored password, and they are gone from there; the control's own
// sections stay.
TEST_F(KestroSettingsTest, ASectionLeftInTheSharedFileIsTakenByNobodyAndRemovedFromIt) {
  const std::string stored = CTradeCtrlStandIn::StoredForm("pw-of-u0");
  // The empty name stands for nobody logged in. Both states are tried because the clean-up of the
  // shared file must not wait for a login.
  for (const char* user : {"", "u1"}) {
    SCOPED_TRACE(*user ? "read at a login" : "read with nobody logged in");
    // Written again in each pass, since the read in the first one removes the section. The [Login]
    // part in front is the control's own and shows that the rest of the file survives.
    std::ofstream(win::MapPathForCreate(kTradeCtrlIni), std::ios::binary)
        << "[Login]\nAccount=777\n[SYSTRADE]\nIP地址=10.0.0.9\n选择类型=1\n保存账号标志=1\n保存账号=000000\n"
           "保存密码标志=1\n密码="
        << stored << "\n拆单数量=4000\n";
    // SetUp has already logged u1 in, so the pass without a user has to undo that.
    if (*user) LogIn(user);
    else zylfc::ClearUserFolders();
    KestroSettings settings(936);
    // The read itself removes the left section. No write is made in this test, so what is gone
    // from the shared file below went during this call.
    EXPECT_FALSE(kestro::ReadTradeSection(door_, settings).connect) << "the left section is nobody's";
    // The left section says 4000; the default shows that its split keys are not taken over either.
    EXPECT_EQ(settings.m_nSplitQuantity, 1000000);
    const std::string shared = FileText(kTradeCtrlIni);
    // Three traces are looked for: the section's name, the account and the sealed password.
    // Blanking the values under a remaining header would not be enough.
    for (const std::string& his : {std::string("SYSTRADE"), std::string("000000"), stored})
      EXPECT_EQ(shared.find(his), std::string::npos) << shared;
    EXPECT_NE(shared.find("Account=777"), std::string::npos) << "the control's own section stays";
  }
}

TEST_F(KestroSettingsTest, WithoutTheControlsPathNothingIsReadOrWritten) {
  // An empty path stands for a control that doesn't say where its file is; the user's path can't
  // be derived from that.
  CTradeCtrlStandIn noFile("");
  const CKestro_TradeCtrl door(&noFile);
  KestroSettings settings(936);
  // 7 is a mark that differs from the default 1, so the check after the read tells "left alone"
  // from "reset to defaults".
  settings.m_nSplitMode = 7;
  EXPECT_FALSE(kestro::ReadTradeSection(door, settings).read);
  EXPECT_EQ(settings.m_nSplitMode, 7);
  // Asks for the control to be told, yet the count stays 0: a write that failed must not announce
  // anything.
  EXPECT_FALSE(kestro::WriteTradeSection(door, nullptr, settings, true));
  EXPECT_EQ(noFile.rewrites, 0);
  // A door built without a control has to be answered in the same way, without a crash.
  EXPECT_FALSE(kestro::ReadTradeSection(CKestro_TradeCtrl(), settings).read) << "no control at all";
}

// Checks the saved file from two sides: decoded entry by entry, to pin the layout older files rely
// on, and read into a new resource, to show that the values come back.
TEST_F(KestroSettingsTest, TheSettingsFileRoundTripsWithStoredPasswords) {
  const CString path = kestro::KestroSaveData::FilePath();

  CKestro_Resource saved;
  saved.m_fontTree.nHeight = 15;
  saved.m_nBatchMax = 5000;
  saved.m_clrFundOther = 0x123456;
  saved.m_clrTitleOther = 0x654321;
  saved.m_ListSet.nLineSpacing = 9;
  saved.m_bLockOnRemoteLogin = 0;
  // The two records differ in the flag, so one file shows both outcomes: the first password
  // sealed, the second left out.
  const tagTradeConnect records[] = {Connect("10.0.0.1", "kept-pw", true), Connect("10.0.0.2", "dropped-pw", false)};
  saved.SetConnects(records, 2);
  std::array<BYTE, kestro::kToolbarFlagCount> savedFlags{};
  savedFlags[19] = 1;
  {
    // This owner and data end with the block, so the reading below can't profit from anything they
    // held. Register has to come before Save, as it names the values the entries stand for.
    CZylDataChannelCtrl owner;
    kestro::KestroSaveData data(saved);
    data.Register(owner, savedFlags.data());
    ASSERT_TRUE(data.Save(owner, door_));
  }
  EXPECT_EQ(Mode(path), 0600u);
  const std::string file = FileText(path);
  EXPECT_EQ(file.find("kept-pw"), std::string::npos);
  EXPECT_EQ(file.find("dropped-pw"), std::string::npos);
  EXPECT_NE(file.find(CTradeCtrlStandIn::StoredForm("kept-pw")), std::string::npos);
  // Decodes without KestroSaveData, so a mistake shared by its saving and reading still shows.
  const std::optional<zylfc::SaveDataEntries> entries = zylfc::DecodeSaveData(file);
  ASSERT_TRUE(entries);
  std::map<int, std::size_t> sizes;
  for (const auto& [id, bytes] : *entries) sizes[id] = bytes.size();
  // The complete set of ids with their sizes in bytes. Comparing whole maps catches a missing id,
  // an extra one and a changed size; ids 16, 36 and 51 to 59 must not occur.
  std::map<int, std::size_t> expected;
  for (const int id : {1, 6, 7, 8, 9, 10}) expected[id] = sizeof(tagKestroFont);
  for (const int id : {2, 3, 4, 5, 11, 12, 13, 14, 15, 48, 49, 60, 62, 63, 64, 65, 66, 67, 68}) expected[id] = 4;
  for (int id = 17; id <= 43; ++id)
    if (id != 36) expected[id] = 4;
  expected[44] = 144;
  expected[45] = 88;
  expected[46] = 12;
  expected[47] = 52;
  expected[50] = sizeof(kestro::SavedConnects);
  expected[61] = kestro::kToolbarFlagCount;
  EXPECT_EQ(sizes, expected);
  // Copies the bytes because the stored entry need not be aligned for an int. Only the first four
  // are read, so for the much larger entry 50 this gives the count at its start. A missing id
  // makes at() throw.
  auto intOf = [&](int id) {
    std::int32_t value = 0;
    std::memcpy(&value, entries->at(id).data(), sizeof value);
    return value;
  };
  EXPECT_EQ(intOf(2), 16) << "the tree's row height";
  EXPECT_EQ(intOf(35), 0x123456) << "the last list colour";
  EXPECT_EQ(intOf(43), 0x654321) << "the last title colour";
  EXPECT_EQ(intOf(48), 1) << "the reserved value";
  EXPECT_EQ(intOf(50), 2) << "the number of connection records";
  EXPECT_EQ(intOf(60), 5000);

  // Starts from defaults, so the values expected below can only have come from the file.
  CKestro_Resource read;
  std::array<BYTE, kestro::kToolbarFlagCount> readFlags{};
  CZylDataChannelCtrl owner;
  kestro::KestroSaveData data(read);
  data.Register(owner, readFlags.data());
  ASSERT_TRUE(data.Read(owner, door_));
  EXPECT_EQ(read.m_fontTree.nHeight, 15);
  EXPECT_EQ(read.m_nBatchMax, 5000);
  EXPECT_EQ(read.m_clrFundOther, 0x123456u);
  EXPECT_EQ(read.m_clrTitleOther, 0x654321u);
  EXPECT_EQ(read.m_ListSet.nLineSpacing, 9);
  EXPECT_EQ(read.m_bLockOnRemoteLogin, 0);
  EXPECT_EQ(readFlags, savedFlags);
  // The member holds the number of records in spite of its name. Both come back, the second merely
  // without its password.
  ASSERT_EQ(read.m_bHasConnect, 2);
  EXPECT_EQ(win::FieldText(read.m_pConnect[0].szServerAddress), "10.0.0.1");
  EXPECT_EQ(win::FieldText(read.m_pConnect[0].szPassword), "kept-pw");
  EXPECT_EQ(win::FieldText(read.m_pConnect[1].szPassword), "");
  // Save must seal a copy: sealing in place would leave the running program with a stored form
  // where it needs the password.
  EXPECT_EQ(win::FieldText(saved.m_pConnect[0].szPassword), "kept-pw") << "saving leaves the records in the clear";
}

// The host's trading control itself: a password it cannot seal (no key, or a form longer than the field it
// goes to) is stored as nothing, in the section and in "Kestro.Set" alike.
TEST_F(KestroSettingsTest, APasswordTheControlCannotSealIsStoredAsNothing) {
  zylhost::CZylTradCtrlResource control;
  const CKestro_TradeCtrl door(&control);
  const std::filesystem::path keyFile = win::MapPath(std::string("C:\\ZylQor") + zylhost::kTradeKeyFile);
  enum class Where { Section, SaveData };
  enum class KeyFile { Missing, CutShort, Unreadable };  // a missing or cut-short key is made (again)
  // length sits on both sides of each limit: 98 and 99 for the section, 28 and 29 for
  // "Kestro.Set", whose field is the shorter one. Sealed tells whether a stored form or nothing is
  // expected.
  struct SealCase {
    const char* name;
    Where where;
    std::size_t length;  // of the password
    KeyFile key;
    bool sealed;
  };
  const SealCase cases[] = {
      {"section: the longest password that fits", Where::Section, 98, KeyFile::Missing, true},
      {"section: one longer", Where::Section, 99, KeyFile::Missing, false},
      {"section: a key file cut short", Where::Section, 6, KeyFile::CutShort, true},
      {"section: a key file that can't be read", Where::Section, 6, KeyFile::Unreadable, false},
      {"Kestro.Set: the longest password that fits", Where::SaveData, 28, KeyFile::Missing, true},
      {"Kestro.Set: one longer", Where::SaveData, 29, KeyFile::Missing, false},
      {"Kestro.Set: a key file that can't be read", Where::SaveData, 6, KeyFile::Unreadable, false},
  };
  for (const SealCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a key, or a folder in its place, so the path is cleared
    // before this case's state is set up. Missing needs nothing further.
    std::filesystem::remove_all(keyFile);
    std::filesystem::create_directories(keyFile.parent_path());
    if (c.key == KeyFile::CutShort) std::ofstream(keyFile, std::ios::binary) << "short";
    // A folder at the key's path can't be read as a file, not even by root, whom permission bits
    // wouldn't stop. Having a folder inside, it can't be replaced by a new key file either.
    if (c.key == KeyFile::Unreadable) std::filesystem::create_directories(keyFile / "a folder in its place");
    const std::string password(c.length, 'q');
    const tagTradeConnect connect = Connect("10.0.0.9", password.c_str(), true);
    std::string stored;  // the bytes the password went to
    if (c.where == Where::Section) {
      KestroSettings settings(936);
      // The write succeeds even where sealing fails: the rest of the connection is still kept, and
      // the user has to type the password again.
      ASSERT_TRUE(kestro::WriteTradeSection(door, &connect, settings, false));
      const std::string file = FileText(kestro::TradeSectionPath(door).GetString());
      EXPECT_EQ(file.find(password), std::string::npos) << "never in the clear";
      const std::size_t line = file.find("密码=");
      ASSERT_NE(line, std::string::npos);
      // Cuts out the bytes between '=' and the line's '\r'. strlen counts the bytes of the key,
      // not its characters; "密码=\r\n" gives an empty string.
      stored = file.substr(line + std::strlen("密码="), file.find('\r', line) - line - std::strlen("密码="));
    } else {
      CKestro_Resource saved;
      saved.SetConnects(&connect, 1);
      CZylDataChannelCtrl owner;
      kestro::KestroSaveData data(saved);
      std::array<BYTE, kestro::kToolbarFlagCount> flags{};
      data.Register(owner, flags.data());
      ASSERT_TRUE(data.Save(owner, door));
      const std::string file = FileText(kestro::KestroSaveData::FilePath());
      EXPECT_EQ(file.find(password), std::string::npos) << "never in the clear";
      const std::optional<zylfc::SaveDataEntries> entries = zylfc::DecodeSaveData(file);
      ASSERT_TRUE(entries && entries->count(50));
      kestro::SavedConnects records{};
      // The smaller of the two sizes keeps the copy inside both the entry and the struct; whatever
      // a short entry doesn't fill stays zero.
      std::memcpy(&records, entries->at(50).data(), std::min(entries->at(50).size(), sizeof records));
      stored = win::FieldText(records.records[0].szPassword);
    }
    if (c.sealed) {
      // The prefix marks a stored form. Its text isn't compared in full, as the key is made during
      // the test.
      EXPECT_TRUE(stored.starts_with("G1")) << stored;
    } else {
      // Nothing at all, neither the clear password nor a sealed form cut to the field, which could
      // not be turned back.
      EXPECT_EQ(stored, "");
    }
  }
}

}  // namespace
