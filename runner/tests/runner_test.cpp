#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "read_workbook.h"
#include "runner_process.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using zylqortest::ExitedWith;
using zylqortest::RunnerOutcome;
using zylqortest::RunRunner;

// zylqor prints UTF-8; narrow literals are GBK here.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The session times ("mm:ss.mmm", in ms) of the gallery's pictures whose index entry starts with `entry`.
std::vector<long> PictureTimes(const std::string& index, const std::string& entry) {
  std::vector<long> times;
  for (std::size_t at = index.find(entry); at != std::string::npos; at = index.find(entry, at + 1)) {
    long minutes = 0, seconds = 0, ms = 0;
    if (std::sscanf(index.c_str() + at + entry.size(), "%ld:%ld.%ld", &minutes, &seconds, &ms) == 3)
      times.push_back((minutes * 60 + seconds) * 1000 + ms);
  }
  return times;
}

// zylqor with the test modules, ended by SIGTERM in the middle of a long session: it shuts down through
// the lifecycle and exits with status 0.  Its pictures go into the test's own folder, as every test's do: the
// default output folder is the build's, which another run (scripts/run.sh, a second test run) clears.
TEST(Runner, EndsCleanlyOnSigterm) {
  const zyltest::TempFolder folder("zylqor_root");
  bool signalled = false;
  const RunnerOutcome outcome =
      RunRunner({"--session-ms", "60000", "--modules", zyltest::InBuildFolder(ZYL_TEST_MODULE_DIR), "--root",
                 (folder.Path() / "root").string(), "--output", (folder.Path() / "output").string()},
                [&](pid_t child, const std::string& printed) {
                  if (signalled || printed.find("zylqor: session of 60000 ms") == std::string::npos) return;
                  kill(child, SIGTERM);
                  signalled = true;
                });
  ASSERT_TRUE(signalled) << outcome.printed;
  EXPECT_TRUE(ExitedWith(outcome, 0)) << outcome.printed;
  for (const char* line : {"[loaded] libHostProbe.so: module \"HostProbe\"",
                           "[refused] libWrongCheck.so: GetResourceName_DLL answered the check value 0x12345678",
                           "[lifecycle] HostProbe: OnAfterOpenUserDocument -> 14", "SIGTERM, ending the session",
                           "[lifecycle] HostProbe: ReleaseResource_DLL -> 77", "zylqor: session ended"})
    EXPECT_NE(outcome.printed.find(line), std::string::npos) << line << "\n" << outcome.printed;
}

// Two copies of the workbench for one user on one machine: the second is refused at login while the first has
// the user, so neither saves its view of his files over the other's.
TEST(Runner, ASecondCopyForTheSameUserIsRefusedAtLogin) {
  const zyltest::TempFolder folder("zylqor_two_copies");
  const fs::path script = folder.Path() / "short.txt";
  std::ofstream(script) << "wait 100ms\n";
  const auto copy = [&](const char* sessionMs, const char* output) {
    return std::vector<std::string>{"--session-ms", sessionMs, "--modules", zyltest::InBuildFolder(ZYL_TEST_MODULE_DIR),
                                    "--script", script.string(), "--root", (folder.Path() / "root").string(),
                                    "--output", (folder.Path() / output).string()};
  };
  constexpr char kRefused[] = "[refused] login: the user is already working on this machine";
  RunnerOutcome second;
  bool signalled = false;
  const RunnerOutcome first = RunRunner(copy("60000", "first"), [&](pid_t child, const std::string& printed) {
    if (signalled || printed.find("zylqor: session of 60000 ms") == std::string::npos) return;
    second = RunRunner(copy("100", "second"));
    kill(child, SIGTERM);
    signalled = true;
  });
  ASSERT_TRUE(signalled) << first.printed;
  EXPECT_NE(first.printed.find("[session] login: user document"), std::string::npos) << first.printed;
  EXPECT_EQ(first.printed.find(kRefused), std::string::npos) << first.printed;
  EXPECT_NE(second.printed.find(kRefused), std::string::npos) << second.printed;
  EXPECT_NE(second.printed.find("the host refused the login"), std::string::npos) << second.printed;
  const std::string told = Utf8(u8"message box \"登录\"");
  EXPECT_NE(second.printed.find(told), std::string::npos) << "the user is told\n" << second.printed;
  EXPECT_EQ(first.printed.find(told), std::string::npos) << first.printed;
}

// What the session's messaging server routed between the sessions, as the runner prints it after the session.
struct Routed {
  int headCommands = -1;
  int packages = -1;
  int files = -1;
};

Routed RoutedOf(const std::string& printed) {
  static const std::regex line(
      "zylqor: messaging server routed ([0-9]+) head command\\(s\\), ([0-9]+) package\\(s\\), ([0-9]+) file\\(s\\)\n");
  std::smatch found;
  if (!std::regex_search(printed, found, line)) return {};
  return {std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3])};
}

// How often the text occurs in the printed output.
int Occurrences(const std::string& printed, const std::string& text) {
  int count = 0;
  for (std::size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++count;
  return count;
}

// The runner's own session with the modules it is built with: the messaging module logs in to the session's
// messaging server, loads the group tree from the fixture answers, asks the web services for its offline
// records through the relay, hears the script's peers and is sent their files, runs past its timers; the
// marquee module fetches and publishes marquees; the trading plug-in's frame is shown beside the trading
// server and the trading control fills its menu; and the session ends by itself with status 0.
TEST(Runner, PlaysTheMessagingRoad) {
  const zyltest::TempFolder folder("zylqor_road");
  const RunnerOutcome outcome =
      RunRunner({"--root", (folder.Path() / "root").string(), "--output", (folder.Path() / "output").string()});
  EXPECT_TRUE(ExitedWith(outcome, 0)) << outcome.printed;
  EXPECT_EQ(outcome.printed.find("zylqor: error"), std::string::npos) << outcome.printed;
  for (const char8_t* line :
       {u8"[session] Murmelo: connection switched on -> 1",
        u8"[request] ZylQorClient: AppSystem!Login (posted) -> succeeded",
        u8"[request] ZylQorClient: Group!GetRightsGroupUser (posted) -> succeeded",
        // The double click on a contact whose address is unknown.
        u8"[request] ZylQorClient: OnlineUser!Get (posted) -> succeeded",
        // The own presence, told to the contact online at the login.
        u8"[session] peer 127.0.0.1:9102: hears command 256 from 127.0.0.1:8702 (demo@zylmar, 001001000001)",
        // The host's numbers of the waiting messages are handed out by the session in the order users meet
        // them, so only the texts are checked.
        u8": raised, \"chenjing上线了\"", u8"[notice] tray: chenjing上线了", u8"你好，今天的研究报告已经发到邮箱了。",
        u8": raised, \"guest向您请求加为好友\"", u8": raised, \"chenjing下线了\"",
        // Timer 1013's presence probe.
        u8"[session] peer 127.0.0.1:9102: hears command 265 from 127.0.0.1:8702",
        // The tables as the mail module reads them: the own user left out, the hidden group kept unshown.
        u8"[session] Murmelo: contact rows: 5", u8"[session] Murmelo: group 3: 内部 (001G00000120, layer 2, not shown)",
        u8"[session] Murmelo: group 4: 客服组 (001G00000121, layer 3)", u8"zylqor: session ended",
        // The peer's file and message package, sent from its folder under the root.
        u8"[session] peer 127.0.0.1:9105: sends the file C:\\ScriptPeers\\001001000005\\morning-report.txt",
        u8"[session] peer 127.0.0.1:9105: sends a message package of 3 file(s)",
        // The offline-record query the relay made of the web-service stand-in, which the login answer names.
        u8"zylqor: web service GetOutLineInfo at /outline/OutlineInfo.asmx -> 200, ",
        // The marquee module: the offline fetch's popup, the publish announced to the users online, and the
        // link of the ticker opened (recorded).
        u8"zylqor: dialog 1001 \"信息公告\", scripted", u8"[notice] system message: 走马灯信息发送完毕",
        u8"[request] ZylQorClient: SendZMDBySvr (posted) -> succeeded",
        u8"[request] ShellExecute: open \"explorer\" with \"http://www.zylmar.example/agenda\" (recorded, not run)",
        // Every function of the workbench's studio box found its picture among the fixtures.
        u8"zylqor: studio box: 8 function(s), 8 with a picture",
        // The trading plug-in's frame shown as a dock view, the trading server it is given, and its calls.
        u8"[session] view 4504: shown, \"Kestro委托交易\"", u8"zylqor: trading server at 127.0.0.1:",
        u8"zylqor: login answer: trading service \"委托服务\" at 127.0.0.1:", u8" trading server call(s)\n",
        // The host's own trading account verified at start-up, the server changed through the branch dialog to the
        // second server, where the account is verified again, and the start screen's S key after the delete.
        u8"[session] Kestro: session generators seeded with 1",
        u8"zylqor: trading server call 1002, account 0, route \"0001\", 83 bytes",
        u8"zylqor: trading server call 1020, account 0, route \"HQ01\", 182 bytes",
        u8"zylqor: dialog 26001 \"委托列表\", scripted, answer 1",
        u8"zylqor: second trading server call 1002, account 0, route \"0001\", 83 bytes",
        u8"zylqor: second trading server call 1020, account 0, route \"HQ01\", 182 bytes",
        u8"[request] ZylTradCtrl: connection 3 to 127.0.0.1:",
        // The orders confirmed and the open one's cancel asked.
        u8"zylqor: message box \"委托确认\", scripted, answer 6", u8"zylqor: message box \"撤单确认\", scripted, answer 6",
        // The workroom frame logged in by code 1, its tree and list served by qorserver, a user dragged onto a
        // group with Ctrl.
        u8"[session] resource: ZylQorWM 1 -> 1515311472", u8"[request] ZylQorClient: Workroom!Login (wait) -> succeeded",
        u8"[request] ZylQorClient: QryUser (wait) -> succeeded",
        u8"[request] ZylQorClient: MoveGroupUser (wait) -> succeeded\n[request] ZylQorClient: QryGroupUser (wait)",
        u8"[session] drag: row 2 onto \"大客户组\" with Ctrl, dropped with the arrow cursor",
        // The tab "信息管理": a category's rights given to a group picked in the chooser and stored by qorserver,
        // then the category opened in its dialog.
        u8"[request] ZylQorClient: QryChildInfoSort (wait) -> succeeded",
        u8"[request] ZylQorClient: InfoRight!QueryList (wait) -> succeeded",
        u8"zylqor: dialog 30210 \"选择用户或组\", scripted, answer 1",
        u8"[request] ZylQorClient: InfoRight!Insert (wait) -> succeeded", u8"zylqor: dialog 10028 \"权限\", scripted, answer 1",
        u8"[request] ZylQorClient: QryInfoSort (wait) -> succeeded",
        // The tab "申请管理": the week's pending application accepted with a comment; then the file area, the
        // settings and the user statistics opened from the group tree and the user list.
        u8"[request] ZylQorClient: QryAllGroup (wait) -> succeeded",
        u8"[request] ZylQorClient: JoinWorkroom!QueryList (wait) -> succeeded",
        u8"[request] ZylQorClient: JoinWorkroom!Deal (wait) -> succeeded",
        u8"zylqor: dialog 4012 \"审批确认\", scripted, answer 1", u8"[request] ZylQorClient: QryFileList (wait) -> succeeded",
        u8"[request] ZylQorClient: Workroom!Query (wait) -> succeeded",
        u8"[request] ZylQorClient: StatUser!ByBelongGroup (wait) -> succeeded",
        // Tab 3 "申请结果": the members' applications to other workrooms listed.
        u8": command \"ZylQor\"/2402/3/1/59648 32774\n[request] ZylQorClient: JoinWorkroom!QueryList (wait) -> succeeded",
        // The information conversion module: its view, its settings dialog, and a record handed to it.
        u8"[session] view 4034: shown, \"信息下载\"", u8"zylqor: dialog 11000 \"设置下载转换信息\", scripted",
        u8"[session] resource: Sifterra 1 -> 0",
        // Its fund items converted one at a time from the item list's menu.
        u8"zylqor: pop-up menu \"\", scripted, answer 19712 \"转换:基金据表定义\"",
        u8"zylqor: pop-up menu \"\", scripted, answer 19712 \"转换:基金重仓股表\"",
        u8"zylqor: pop-up menu \"\", scripted, answer 19712 \"转换:基金行业统计表\"",
        u8"[request] ZylQorClient: TableDef!QueryList (wait) -> succeeded",
        u8"[request] ZylQorClient: FundCorp!QueryList (wait) -> succeeded",
        u8"[request] ZylQorClient: Fund!QueryList (wait) -> succeeded",
        u8"[request] ZylQorClient: FundReportDt!StatHoldStock (wait) -> succeeded",
        // Its category definitions and base data converted from the item list's menu.
        u8"zylqor: pop-up menu \"\", scripted, answer 19712 \"转换:信息分类定义表\"",
        u8"[request] ZylQorClient: SortDef!QueryList (wait) -> succeeded",
        u8"zylqor: pop-up menu \"\", scripted, answer 19712 \"转换:基本资料下载\"",
        // The news viewer: its view built at its first showing from the news site whose address the server names,
        // the second category's index, its HTML article and its plain-text article.
        u8"[session] view 3021: shown, \"Tyrn\"", u8"web page GET /news/Tyrn_NEWS.ini -> 200",
        u8"web page GET /news/scpl/scpl.idx -> 200", u8"web page GET /news/2026/12/today.htm -> 200",
        u8"web page GET /news/2026/12/market.txt -> 200",
        // The A+H quote list: its view shown with the pairs of the market-data stand-in.
        u8"[session] view 19199: shown, \"A+H动态行情\"", u8"10 pair(s) from"})
    EXPECT_NE(outcome.printed.find(Utf8(line)), std::string::npos) << Utf8(line) << "\n" << outcome.printed;
  // Every head command a peer heard (each a line "peer ...: hears command"), the peers' own commands (one for
  // each head-command line of the script), both packages (chenjing's and the user's picture) and the three files
  // (the one she sends, the two she fetches) went through the messaging server.
  const Routed routed = RoutedOf(outcome.printed);
  EXPECT_GE(routed.headCommands, Occurrences(outcome.printed, ": hears command ") + 12) << outcome.printed;
  EXPECT_EQ(routed.packages, 2) << outcome.printed;
  EXPECT_EQ(routed.files, 3) << outcome.printed;
  const fs::path output = folder.Path() / "output";
  // A person reads the console: the routine requests of the stand-ins (the trading windows' quote reads above
  // all) go to the request log beside the pictures and are counted.
  EXPECT_LT(outcome.printed.size(), 100u * 1024u) << "the console passes 100 KB";
  EXPECT_EQ(outcome.printed.find("ResourceData 0x10000004"), std::string::npos) << "a quote read on the console";
  EXPECT_EQ(outcome.printed.find(" queued as number "), std::string::npos) << "a queued trading request on the console";
  EXPECT_NE(outcome.printed.find(" routine request(s) of the stand-ins logged in " + (output / "requests.log").string()),
            std::string::npos);
  const std::string requests = ReadFile(output / "requests.log");
  EXPECT_NE(requests.find("[request] ZylVandData: ResourceData 0x10000004 wParam "), std::string::npos);
  EXPECT_NE(requests.find("[request] ZylTradCtrl: request 1010 on connection 3 queued as number "), std::string::npos);
  // The menu "交易" the script opens is the trading control's to fill, as it was at the workbench's start and is
  // again at the second user's login, and its picture is in the gallery.
  EXPECT_NE(outcome.printed.find(Utf8(u8": menu \"交易\"\n")), std::string::npos) << outcome.printed;
  const std::regex tradeMenuFill(Utf8(u8"\\[request\\] ZylTradCtrl: GetResourceAppStudioMenu [^\\n]* text \"交易\" -> 1\n"));
  EXPECT_EQ(std::distance(std::sregex_iterator(requests.begin(), requests.end(), tradeMenuFill), std::sregex_iterator()), 3)
      << requests;
  // The second user of the workbench on the messaging server under his own account, as the first.  The tables
  // at the first user's sign-off leave him out; the second user's tables hold him as a contact, offline, since
  // he left the network.
  const std::string switchedOn = Utf8(u8"[session] Murmelo: connection switched on -> 1");
  EXPECT_EQ(Occurrences(outcome.printed, switchedOn), 2) << outcome.printed;
  const std::size_t secondLogin = outcome.printed.rfind(switchedOn);
  EXPECT_EQ(outcome.printed.substr(0, secondLogin).find("001001000001, group"), std::string::npos) << outcome.printed;
  EXPECT_NE(outcome.printed.find("[session] Murmelo: contact 0: demo (001001000001, group 0, offline)", secondLogin),
            std::string::npos)
      << outcome.printed;
  EXPECT_EQ(outcome.printed.find("has no picture"), std::string::npos) << outcome.printed;
  // The web-service calls are one line each on the console; the log beside the pictures has them whole.
  EXPECT_EQ(outcome.printed.find("<InfoType>"), std::string::npos) << outcome.printed;
  EXPECT_NE(outcome.printed.find("zylqor: gallery: " + (output / "index.html").string() + "\n"), std::string::npos)
      << outcome.printed;
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"window &ldquo;Kestro委托交易&rdquo;")), std::string::npos)
      << "the trading frame pictured";
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"dialog 26001 &ldquo;委托列表&rdquo;")), std::string::npos)
      << "the branch dialog pictured";
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"window &ldquo;Tyrn&rdquo;")), std::string::npos)
      << "the news view pictured";
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"window &ldquo;A+H动态行情&rdquo;")), std::string::npos)
      << "the A+H list pictured";
  for (const char8_t* picture : {u8"window &ldquo;营业部或工作室管理: 龙岗工作室&rdquo;", u8"dialog 145 &ldquo;用户&rdquo;",
                                 u8"dialog 10028 &ldquo;权限&rdquo;", u8"dialog 155 &ldquo;信息分类&rdquo;",
                                 u8"dialog 4007 &ldquo;营业部文件管理&rdquo;", u8"dialog 4006 &ldquo;证券工作室或营业部设置&rdquo;",
                                 u8"dialog 11025 &ldquo;用户统计&rdquo;",
                                 u8"window &ldquo;营业部或工作室管理: 龙岗工作室&rdquo; <span class=\"meta\">at 20:04.000"})
    EXPECT_NE(ReadFile(output / "index.html").find(Utf8(picture)), std::string::npos) << "the workroom pictured";
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"window &ldquo;Zylmar信息转换&rdquo;")), std::string::npos)
      << "the information conversion module's start page pictured";
  // The record's text file and the link of the security its title names.
  const fs::path info = folder.Path() / "root/c/ZylQor/basedata/info";
  EXPECT_TRUE(fs::exists(info / "hknw2026/id1216/1001.htt"));
  EXPECT_TRUE(fs::exists(info / "link_sh/sh600000.hlk"));
  // The files the fund items wrote, as the runner lists them: the fund tables, the holdings of fund 510050 and
  // the holdings by security, the stocks most held by funds and the industries they hold.
  for (const char* file : {"funddef.rep", "fundcomp.rep", "fundcode.rep", "fund_hj\\hj510050.rid",
                           "fund_hj\\hj510050.rep", "hold_tz.rep", "hold_zc.rep", "hold_hy.rep"})
    EXPECT_NE(outcome.printed.find(std::string("zylqor: fund file C:\\ZylQor\\basedata\\fund\\") + file + ", "),
              std::string::npos)
        << file << "\n" << outcome.printed;
  EXPECT_NE(ReadFile(folder.Path() / "root/c/ZylQor/basedata/fund/hold_hy.rep").find("\xd6\xc6\xd4\xec\xd2\xb5"),
            std::string::npos)
      << "the industries' answer (制造业 in GBK)";
  // The texts, links and broker news: the text files, index, link and topic files, and the day's broadcast
  // store with its three texts, each also a datagram to the loopback network, as the branch's announcement is.
  for (const char* file : {"basedata/info/10012026/id000000/3001.htt", "basedata/info/info_011.hti",
                           "basedata/info/link_sh/sh600036.hlk", "news/ZylQorLink.Idx", "news/n2004/qor2004.idx",
                           "news/n2004/20042026/id000000/4001.htt", "news/n2004/tpssegg.hti", "news/NMemInfo.htb"})
    EXPECT_TRUE(fs::exists(info.parent_path().parent_path() / file)) << file;
  EXPECT_NE(outcome.printed.find("zylqor: day's broadcast store: 3 record(s)\n"), std::string::npos) << outcome.printed;
  // Another session on the machine broadcasts to the same loopback port, so its datagrams may come too.
  const std::string received = "zylqor: broadcast datagrams received: ";
  const std::size_t count = outcome.printed.find(received);
  ASSERT_NE(count, std::string::npos) << outcome.printed;
  EXPECT_GE(std::atoi(outcome.printed.c_str() + count + received.size()), 4) << outcome.printed;
  // The category definitions of "SortDef!QueryList" (a header and three records), and the files the base-data
  // category's change log lists.
  EXPECT_EQ(fs::file_size(info / "infodef.rep"), 108u + 3 * 76u);
  for (const char* file : {"stkname.hzb", "fin.syc", "company0/600000.co0"})
    EXPECT_TRUE(fs::exists(info.parent_path() / file)) << file;
  const std::string log = ReadFile(output / "webservices.log");
  for (const char8_t* line :
       {u8"GetOutLineInfo at /outline/OutlineInfo.asmx -> 200, ", u8"--- request\n", u8"--- answer\n",
        u8"<InfoType>离线记录</InfoType><ReciverID>001001000001</ReciverID>",
        // The publish to the group 投资顾问部 kept by the service, its text escaped once in the marquee document
        // and once more as the text of the request.
        u8"<InfoType>走马灯</InfoType>", u8"&lt;ReciverGroupID&gt;001G00000110,&lt;/ReciverGroupID&gt;",
        u8"议程见&amp;lt;http://www.zylmar.example/agenda&amp;gt;"})
    EXPECT_NE(log.find(Utf8(line)), std::string::npos) << Utf8(line) << "\n" << log;
  EXPECT_EQ(log.find(Utf8(u8"议程见&amp;amp;")), std::string::npos) << "the marquee's text escaped twice";
  // The start screen's connection is left to the user, who logs in with the login window: its branch list
  // (1001), the login and the shareholders; then the orders of the buy/sell window (a buy filled at the ask, the
  // pre-filled sell, a buy below the ask) and the cancel of the open one from the cancellable orders (1025,
  // 1011); the batches: four orders of the single-account batch one after another, one order for each of the
  // three Shenzhen accounts (indexes 1 to 3) after their available amounts, and the ladder's five orders; the
  // LOF subscription (1013) and the bank transfer in (1042); the multi-stock window's holdings (1023) and its
  // three orders; the transfer between the customer's fund accounts (1007); signing off logs the session out
  // (8999).
  const std::string order = "zylqor: trading server call 1010, account 0, route \"HQ01\", 238 bytes";
  const auto call = [](int code, int account, int bytes) {
    return "zylqor: trading server call " + std::to_string(code) + ", account " + std::to_string(account) +
           ", route \"HQ01\", " + std::to_string(bytes) + " bytes";
  };
  std::vector<std::string> lines = {"zylqor: trading server call 1001, account 0, route \"\", 0 bytes",
                                    "zylqor: trading server call 1002, account 0, route \"0001\", 83 bytes",
                                    "zylqor: trading server call 1020, account 0, route \"HQ01\", 182 bytes",
                                    order,
                                    order,
                                    order,
                                    "zylqor: trading server call 1025, account 0, route \"HQ01\", 208 bytes",
                                    "zylqor: trading server call 1011, account 0, route \"HQ01\", 200 bytes"};
  lines.insert(lines.end(), 4, order);
  for (int account = 1; account <= 3; ++account) lines.push_back(call(1015, account, 170));
  for (int account = 1; account <= 3; ++account) lines.push_back(call(1010, account, 238));
  lines.insert(lines.end(), 5, order);
  // The LOF subscription of the other-orders window and the bank transfer in.
  lines.push_back(call(1013, 0, 238));
  lines.push_back(call(1042, 0, 186));
  // The customer data asked (1005), changed (1006) and asked again; the fund list's information (1079), the
  // purchase form's quote (1082) and its purchase (1070); the account opening form's customer data.
  for (const auto& [code, bytes] : {std::pair{1005, 433}, {1006, 484}, {1005, 433}, {1079, 215}, {1082, 235},
                                    {1070, 238}, {1005, 433}})
    lines.push_back(call(code, 0, bytes));
  // The multi-stock window: its holdings, the three orders of the category one per answer, the holdings again.
  lines.push_back(call(1023, 0, 208));
  lines.insert(lines.end(), 3, order);
  lines.push_back(call(1023, 0, 208));
  lines.push_back(call(1007, 0, 269));
  lines.push_back("zylqor: trading server call 8999, account 0, route \"HQ01\", 145 bytes");
  std::size_t road = outcome.printed.find("[request] ZylTradCtrl: login of connection 3 cancelled");
  for (const std::string& line : lines) {
    road = road == std::string::npos ? road : outcome.printed.find(line, road + 1);
    EXPECT_NE(road, std::string::npos) << line << ", in this order\n" << outcome.printed;
  }
  // The trading pictures at their script times: the main panel and the margin panel, the lock view with its
  // keyboard, the start screen, the login window with its keyboard, the main panel after the login, the buy
  // window after the fill, the pre-filled sell window, the cancellable orders and the ladder with its info
  // panel; the batch windows' summaries and the allocation list after the round; the combined window, the
  // other-orders window, the bank transfer form and the ETF calculator; the customer data before and after its
  // change; the fund list, the purchase form with its amount and the account opening form at its third company;
  // the transfer form with its amount and masked password, the default-account form after its confirmation and
  // the combinations window with the combination added.
  const std::string index = ReadFile(output / "index.html");
  // A picture comes at its line's time, or later when a line before it awaited the trading server on a busy
  // machine, but within half a minute and before the next one's time.
  const std::string tradingPicture = Utf8(u8"window &ldquo;Kestro委托交易&rdquo; <span class=\"meta\">at ");
  const std::vector<long> tradingTimes = PictureTimes(index, tradingPicture);
  const std::vector<long> scriptTimes = {630, 632, 671, 680, 690, 750, 760, 830, 1068, 1102, 1110,
                                         1111, 1121, 1403, 1423, 1435, 1440, 1461, 1721, 1741, 1761};
  for (std::size_t i = 0; i < scriptTimes.size(); ++i) {
    const long from = scriptTimes[i] * 1000;
    const long until = std::min(from + 30000, i + 1 < scriptTimes.size() ? scriptTimes[i + 1] * 1000 : LONG_MAX);
    EXPECT_TRUE(std::ranges::any_of(tradingTimes, [&](long at) { return at >= from && at < until; }))
        << "no trading picture at " << scriptTimes[i] << " s\n" << index;
  }
  const std::size_t batches = index.find(tradingPicture + "16:");
  EXPECT_NE(batches, std::string::npos) << "the single-account batch after its summary";
  const std::size_t allocation = index.find(Utf8(u8"window &ldquo;股东信息&rdquo; <span class=\"meta\">at 17:"), batches);
  EXPECT_NE(allocation, std::string::npos) << "the allocation list after the round";
  const std::size_t customerData =
      index.find(Utf8(u8"message box &ldquo;交易信息&rdquo; <span class=\"meta\">at 23:"));
  EXPECT_NE(customerData, std::string::npos) << "the customer data change's answer";
  // The ladder's summary comes when its fifth answer does, a moment that depends on the trading server; the fund
  // purchase's answer after the customer data.
  const std::string orderAnswerBox = Utf8(u8"message box &ldquo;委托信息&rdquo;");
  EXPECT_LT(index.find(orderAnswerBox, allocation), customerData) << "the ladder's summary";
  EXPECT_NE(index.find(orderAnswerBox + " <span class=\"meta\">at 24:", customerData), std::string::npos)
      << "the fund purchase's answer";
  // The multi-stock window with its rows and money panel, before and after its batch, and the summary.
  EXPECT_NE(index.find(tradingPicture + "28:"), std::string::npos) << "the multi-stock window";
  EXPECT_NE(requests.find("[request] ZylVandIndex: ResourceData 0x00100002 wParam "), std::string::npos)
      << "a stock of the multi-stock list added to the user's list 重点关注";
  // Its summary comes before the transfer form (at 28:41), whose answer follows it.
  const std::size_t transferForm = index.find(tradingPicture + "28:41.000");
  EXPECT_LT(index.find(orderAnswerBox + " <span class=\"meta\">at 28:"), transferForm) << "the multi-stock summary";
  EXPECT_NE(index.find(orderAnswerBox + " <span class=\"meta\">at 28:", transferForm), std::string::npos)
      << "the transfer's answer";
  // The combination added is written to the customer's combinations file, for the user alone.
  const fs::path combinations = folder.Path() / "root/c/ZylQor/users/000001/001001000001/userbomb_10086";
  EXPECT_TRUE(fs::exists(combinations)) << combinations;
  EXPECT_EQ(fs::status(combinations).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The join applications exported after the accept (the dates are the session's week).
  const std::vector<std::string> applications =
      atelion_test::ReadWorkbook((folder.Path() / "root/c/ScriptUser" / fs::path(u8"申请列表.xlsx")).string());
  ASSERT_EQ(applications.size(), 3u) << ::testing::PrintToString(applications);
  EXPECT_TRUE(applications[0].starts_with("sheet\t从") && applications[0].ends_with("申请结果列表")) << applications[0];
  EXPECT_EQ(applications[1], "s:操作\ts:申报时间\ts:用户ID\ts:用户名/资金帐号\ts:托管资产\ts:贡献度\ts:用户类别\ts:申请记述"
                             "\ts:审批结果\ts:审批时间\ts:审批意见");
  EXPECT_TRUE(applications[2].starts_with("s:申请加入\ts:") &&
              applications[2].ends_with(" 09:30:15\ts:001001000100\ts:user100\tn:1200.0\tn:15.0\ts:成员组"
                                        "\ts:希望加入工作室\ts:通过\t-\ts:资料齐全"))
      << applications[2];
}

// The port printed right after text (its digits up to the next comma or line end); empty when text isn't there.
std::string PortAfter(const std::string& printed, const std::string& text) {
  const std::size_t at = printed.find(text);
  if (at == std::string::npos) return {};
  const std::size_t from = at + text.size();
  return printed.substr(from, printed.find_first_of(",\n", from) - from);
}

// A short session with the test modules: the trading server stand-in starts before the modules, the login
// answer's trading service names its port, and its calls are listed after the session.
TEST(Runner, StartsTheTradingServerAndNamesItsPortInTheLoginAnswer) {
  const zyltest::TempFolder folder("zylqor_trading");
  const fs::path script = folder.Path() / "short.txt";
  std::ofstream(script) << "wait 100ms\n";
  const RunnerOutcome outcome =
      RunRunner({"--session-ms", "100", "--modules", zyltest::InBuildFolder(ZYL_TEST_MODULE_DIR), "--script",
                 script.string(), "--root", (folder.Path() / "root").string(), "--output",
                 (folder.Path() / "output").string()});
  EXPECT_TRUE(ExitedWith(outcome, 0)) << outcome.printed;
  const std::string port = PortAfter(outcome.printed, "zylqor: trading server at 127.0.0.1:");
  ASSERT_FALSE(port.empty()) << outcome.printed;
  EXPECT_NE(port, "0");
  EXPECT_EQ(PortAfter(outcome.printed, Utf8(u8"zylqor: login answer: trading service \"委托服务\" at 127.0.0.1:")), port)
      << outcome.printed;
  EXPECT_EQ(outcome.printed.find("trading back office:"), std::string::npos) << "the fixture reads whole";
  const std::size_t listed = outcome.printed.find(" trading server call(s)\n");
  ASSERT_NE(listed, std::string::npos) << outcome.printed;
  EXPECT_GT(listed, outcome.printed.find("zylqor: session ended")) << "listed after the session";
}

// A peer of the script, in the peer process, reaches the messaging module's session through the messaging
// server: its chat line shows in the session, its file is offered, and the server counts exactly what the peer
// sent beside what its session heard.
TEST(Runner, ThePeersReachTheSessionThroughTheMessagingServer) {
  const zyltest::TempFolder folder("zylqor_peers");
  fs::create_directories(folder.Path() / "files");
  std::ofstream(folder.Path() / "files" / "note.txt") << "a note";
  const fs::path script = folder.Path() / "peers.txt";
  const std::string chenjing = "peer \"127.0.0.1:9105\" \"chenjing@zylmar\" \"001001000005\" ";
  std::ofstream(script) << "clock manual\n" + chenjing + "connect\nwait 1s\n" + chenjing +
                               Utf8(u8"online 20 \"在线\"\n") + chenjing + Utf8(u8"chat \"下午开会\"\n") + chenjing +
                               "file \"note.txt\"\nwait 2s\n";
  const RunnerOutcome outcome = RunRunner({"--session-ms", "100", "--script", script.string(), "--root",
                                           (folder.Path() / "root").string(), "--output",
                                           (folder.Path() / "output").string()});
  EXPECT_TRUE(ExitedWith(outcome, 0)) << outcome.printed;
  EXPECT_EQ(outcome.printed.find("zylqor: error"), std::string::npos) << outcome.printed;
  for (const char8_t* line : {u8"zylqor: messaging server kivserver at 127.0.0.1:",
                              u8"zylqor: the script's peers play in a process of their own",
                              u8"[notice] tray: chenjing@zylmar对你说：\n下午开会",
                              u8"[session] peer 127.0.0.1:9105: sends the file C:\\ScriptPeers\\001001000005\\note.txt"})
    EXPECT_NE(outcome.printed.find(Utf8(line)), std::string::npos) << Utf8(line) << "\n" << outcome.printed;
  const Routed routed = RoutedOf(outcome.printed);
  EXPECT_EQ(routed.headCommands, Occurrences(outcome.printed, ": hears command ") + 2) << outcome.printed;
  EXPECT_EQ(routed.packages, 0) << outcome.printed;
  EXPECT_EQ(routed.files, 1) << outcome.printed;
}

// The news viewer asks the workroom server for its category file's address: the runner adds the news service
// with the session's web-service port to the server's services, the viewer's service query goes to the server
// (the branch's other queries stay with the answer files), and the tree shows the categories of that file.
TEST(Runner, TheNewsViewerTakesItsCategoryAddressFromTheWorkroomServer) {
  const zyltest::TempFolder folder("zylqor_news");
  const fs::path script = folder.Path() / "news.txt";
  std::ofstream(script) << Utf8(u8"clock manual\nshow view 3021\nawait item \"ZylQor\"/3021/1/1 \"Tyrn/市场评论\" 5m\n"
                                u8"select \"ZylQor\"/3021/1/1 \"Tyrn/市场评论\"\n"
                                u8"await item \"ZylQor\"/3021/2/59648 \"今日市场综述\" 5m\npicture \"ZylQor\"/3021\n");
  const fs::path output = folder.Path() / "output";
  const RunnerOutcome outcome = RunRunner({"--session-ms", "100", "--script", script.string(), "--root",
                                           (folder.Path() / "root").string(), "--output", output.string()});
  EXPECT_TRUE(ExitedWith(outcome, 0)) << outcome.printed;
  EXPECT_EQ(outcome.printed.find("zylqor: error"), std::string::npos) << "the category is in the tree";
  for (const char* line : {"[request] ZylQorClient: Service!Insert (wait) -> succeeded",
                           "zylqor: workroom server request Service!QueryList: 1\n",
                           "web page GET /news/Tyrn_NEWS.ini -> 200", "web page GET /news/scpl/scpl.idx -> 200"})
    EXPECT_NE(outcome.printed.find(line), std::string::npos) << line << "\n" << outcome.printed;
  EXPECT_NE(ReadFile(output / "index.html").find(Utf8(u8"window &ldquo;Tyrn&rdquo;")), std::string::npos)
      << "the news view pictured";
}

}  // namespace
