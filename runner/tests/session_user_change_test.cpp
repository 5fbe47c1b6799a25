// Two users of one workbench, with every server of the session behind it: the runner plays a row's script
// (fixtures/change_<row>.txt) in which user A (001001000001, 演示用户) works in one module, signs off, user B
// (001001000009, 李华) logs in and opens the module's views, A logs in again and works on, and the workbench ends
// with A's work open.  The script's "texts" lines write what the windows show: A's before his sign-off, B's after
// his login.  Each row names A's markers, the texts A typed or the servers brought him, and where A's unsaved work
// must be found afterwards, as the module's log-off and end rule says (docs/runner.md lists them).  The checks:
// A's markers show for A (so the texts reach them) and never after his sign-off, nor A's name, account or id;
// no file outside A's folder (B's folder, the workstation's shared ones) holds one of them; A's work is in A's folder; no other user's folder is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "runner_process.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zyltest/TempFolder.h"

namespace two_users {

namespace fs = std::filesystem;

constexpr char kRoute[] = "000001";
constexpr char kFirstUser[] = "001001000001";
constexpr char kNextUser[] = "001001000009";
// What names A wherever he shows: his name, his messaging account and his id (in his pages' addresses).
constexpr const char8_t* kFirstUsersNames[] = {u8"演示用户", u8"demo@zylmar", u8"001001000001"};

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A file of A's folder that must hold a text of A's after the run.
struct Kept {
  const char* file;  // under A's folder
  const char8_t* text;
};

struct UserChangeRow {
  const char* name;
  const char* script;                   // of the fixtures
  std::vector<const char8_t*> shown;    // A's texts that A's windows show before his sign-off
  std::vector<const char8_t*> private_;  // A's texts (shown or not) that must reach neither B's windows nor his folder
  std::vector<Kept> kept;               // A's work where the module's rule keeps it
  const char8_t* nextShown;             // what B's windows show of the module: its views are up for him
};

void PrintTo(const UserChangeRow& row, std::ostream* out) { *out << row.name; }

// The rows, a module each.  What each holds of A at the sign-off and the host's end, and where it goes:
const UserChangeRow kRows[] = {
    // Mail: the fixture mailbox's three mails received into the list, a mail being written (its subject shown,
    // its body in the editor).  The log-off closes it into A's drafts; the host's end keeps the one A wrote after
    // logging in again as a draft too.
    {"Mail", "change_mail.txt",
     {u8"第四季度投资策略会议纪要", u8"行业分析报告和数据表", u8"甲的草稿主题"},
     {u8"第四季度投资策略会议纪要", u8"甲的草稿主题", u8"甲没写完的信", u8"甲退出时的草稿"},
     {{"pmail.mdb", u8"甲的草稿主题"}, {"pmail.mdb", u8"甲没写完的信"}, {"pmail.mdb", u8"甲退出时的草稿"}}, u8"邮件列表"},
    // Messaging: chenjing's status text and line, A's sent line in the open chat and an unsent one in its editor,
    // wangfang's line left unread.  The conversation's lines are in A's history; the unsent line is dropped with
    // the conversation as a hand close drops it.
    {"Messaging", "change_messaging.txt",
     {u8"给甲的悄悄话", u8"甲发出的话", u8"甲没发出的话", u8"chenjing交谈中"},
     {u8"给甲的悄悄话", u8"甲发出的话", u8"甲没发出的话", u8"甲还没读的话", u8"甲退出前收到的话"},
     {{"msg.mdb", u8"给甲的悄悄话"}, {"msg.mdb", u8"甲发出的话"}, {"msg.mdb", u8"甲还没读的话"},
      {"msg.mdb", u8"甲退出前收到的话"}}, u8"wangfang交谈中"},
    // Marquee: a marquee typed and not published.  The log-off and the end clear the editors; an unpublished
    // marquee is kept nowhere.
    {"Marquee", "change_marquee.txt", {u8"甲未发出的走马灯"}, {u8"甲未发出的走马灯", u8"甲退出时未发出的走马灯"}, {}, u8"走马灯发布"},
    // Trading: a buy form filled with a quantity and not sent.  The log-off drops the sessions with their
    // windows; only pre-set orders are kept (in A's folder), and a form is none.
    {"Trading", "change_trading.txt", {u8"4321"}, {u8"4321"}, {}, u8"Kestro委托交易"},
    // Workroom: a workroom's member list shown.  The log-off keeps the workroom's id in A's folder and forgets
    // the rest.
    {"Workroom", "change_workroom.txt",
     {u8"营业部或工作室管理: 龙岗工作室", u8"user051"},
     {u8"营业部或工作室管理: 龙岗工作室", u8"user051"},
     {{"ZylQorWM.cfg", u8"001001W00001"}}, u8"证券营业部或工作室管理"},
    // News: a category's list and an article chosen.  The news are nobody's: the log-off empties the views and
    // the next user's are built again; nothing of A's is stored.
    {"News", "change_news.txt", {u8"今日市场综述"}, {u8"今日市场综述"}, {}, u8"新闻分类"},
    // Start page: the workbench greets A by name (painted, so only his folder's layout file is checked).
    {"StartPage", "change_start.txt", {}, {}, {{"QorStudi.set", u8""}}, u8"我的工作台"},
    // Dual-listing quotes: A sorts the list by a column.  The order is the view's, kept in no file; B's list
    // comes in its own order.
    {"DualListingQuotes", "change_pairboard.txt", {u8"  1\t601088"}, {u8"  1\t601088"}, {}, u8"A+H动态行情"},
    // Information conversion: nothing of a user's (the workstation's items and the shared base data); the row
    // holds it to the rules every row is held to.
    {"InformationConversion", "change_sifterra.txt", {}, {}, {}, u8"信息下载"},
    // Every window the modules registered, drawn from the host's registrations ("show every window"), opened for
    // A and again for B: A has chenjing's line in his chat and his conversations listed in the history manager,
    // and leaves the notice pop-up and the forum open at his sign-off.  The line is in A's history; B's history
    // manager shows its introduction.
    {"EveryWindow", "change_every_window.txt",
     {u8"给甲的悄悄话", u8"的聊天记录："},
     {u8"给甲的悄悄话", u8"的聊天记录："},
     {{"msg.mdb", u8"给甲的悄悄话"}}, u8"请输入相关的查询条件"},
};

// Every file under the folder: its path and contents.
std::map<fs::path, std::string> FilesUnder(const fs::path& folder) {
  std::map<fs::path, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path()] = win::ReadWholeFile(entry.path().string()).value_or("");
  return files;
}

// Whether the bytes hold the text as UTF-8 or as GBK (the modules store either).
bool Holds(const std::string& bytes, const char8_t* text) {
  const std::string utf8 = Utf8(text);
  return bytes.find(utf8) != std::string::npos || bytes.find(win::Utf8ToGbk(utf8)) != std::string::npos;
}

// The "texts" lines the runner printed between the two script lines (UTF-8).
std::vector<std::string> TextsBetween(const std::string& printed, const std::string& from, const std::string& to) {
  std::vector<std::string> texts;
  const std::size_t begin = printed.find(from);
  const std::size_t end = printed.find(to, begin);
  if (begin == std::string::npos || end == std::string::npos) return texts;
  constexpr std::string_view kTexts = "\n[session] texts: ";
  for (std::size_t at = printed.find(kTexts, begin); at < end; at = printed.find(kTexts, at + 1)) {
    const std::size_t lineEnd = printed.find('\n', at + 1);
    texts.push_back(printed.substr(at + kTexts.size(), lineEnd - at - kTexts.size()));
  }
  return texts;
}

bool AnyHolds(const std::vector<std::string>& texts, const char8_t* text) {
  for (const std::string& line : texts)
    if (line.find(Utf8(text)) != std::string::npos) return true;
  return false;
}

class SessionUserChangeTest : public testing::TestWithParam<UserChangeRow> {};

TEST_P(SessionUserChangeTest, NothingOfTheUserWhoLeftReachesTheNextAndHisWorkStaysHis) {
  const UserChangeRow& row = GetParam();
  const zyltest::TempFolder folder("zylqor_user_change");
  const fs::path root = folder.Path() / "root";
  const std::string script = zyltest::InBuildFolder(std::string("fixtures/") + row.script);
  const zylqortest::RunnerOutcome outcome =
      zylqortest::RunRunner({"--manual-clock", "--session-ms", "1000", "--script", script, "--root", root.string(),
                             "--output", (folder.Path() / "output").string()});
  ASSERT_TRUE(zylqortest::ExitedWith(outcome, 0)) << outcome.printed;
  ASSERT_EQ(outcome.printed.find("zylqor: error"), std::string::npos) << outcome.printed;

  const std::vector<std::string> firstUsersTexts =
      TextsBetween(outcome.printed, "zylqor: session of", ": signoff\n");
  // What the workbench shows after A's sign-off: before anyone logs in, then to B.
  const std::vector<std::string> afterSignOffTexts =
      TextsBetween(outcome.printed, ": signoff\n", ": login \"login_first.xml\"\n");
  const std::vector<std::string> nextUsersTexts =
      TextsBetween(outcome.printed, ": login \"login_second.xml\"\n", ": login \"login_first.xml\"\n");
  EXPECT_TRUE(AnyHolds(nextUsersTexts, row.nextShown)) << Utf8(row.nextShown) << " not shown to B\n" << outcome.printed;
  for (const char8_t* text : row.shown)
    EXPECT_TRUE(AnyHolds(firstUsersTexts, text)) << Utf8(text) << " not shown to A\n" << outcome.printed;
  std::vector<const char8_t*> privateTexts = row.private_;
  privateTexts.insert(privateTexts.end(), std::begin(kFirstUsersNames), std::end(kFirstUsersNames));
  for (const char8_t* text : privateTexts) {
    for (const std::string& line : afterSignOffTexts)
      EXPECT_EQ(line.find(Utf8(text)), std::string::npos) << "A's " << Utf8(text) << " is shown after he left: " << line;
  }

  const fs::path users = root / "c/ZylQor/users" / kRoute;
  const std::string firstUsersFolder = (users / kFirstUser).string() + "/";
  for (const auto& [path, bytes] : FilesUnder(root)) {
    if (path.string().starts_with(firstUsersFolder)) continue;
    for (const char8_t* text : privateTexts) EXPECT_FALSE(Holds(bytes, text)) << path << " holds A's " << Utf8(text);
  }
  for (const Kept& kept : row.kept) {
    const std::optional<std::string> bytes = win::ReadWholeFile((users / kFirstUser / kept.file).string());
    ASSERT_TRUE(bytes) << kept.file << " is not in A's folder";
    EXPECT_TRUE(Holds(*bytes, kept.text)) << kept.file << " does not hold A's " << Utf8(kept.text);
  }
  for (const fs::directory_entry& user : fs::directory_iterator(users))
    EXPECT_TRUE(user.path().filename() == kFirstUser || user.path().filename() == kNextUser) << user.path();
}

INSTANTIATE_TEST_SUITE_P(EveryModule, SessionUserChangeTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<UserChangeRow>& info) { return info.param.name; });

}  // namespace two_users
