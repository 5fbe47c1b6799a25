#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/EditStockCode.h"
#include "host/HostLog.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "win/gbk.h"
#include "win/input.h"
#include "win/window.h"
#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"

namespace {

constexpr int kSecurityName = 0x10000053;
constexpr int kSecurityRecordSize = 136;
// The name is zero-terminated text starting at this byte of the record; SecurityName points
// straight at it.
constexpr int kSecurityNameOffset = 11;
constexpr int kQuote = 0x10000004;
constexpr int kQuoteRecordSize = 8288;

class AnalysisStandInsTest : public HostRootTest {
 protected:
  // The two files hold different stocks, 600000 in the code table and 600036 in the trading
  // server's quotes, so an answer shows which fixture it came from. The literals pass through
  // GbkToUtf8 on the way to disk, yet names read back are compared with the plain literals. Each
  // stream is a temporary, closed at the end of its statement, so the file is complete before it
  // is read.
  void SetUp() override {
    HostRootTest::SetUp();
    std::ofstream(root_ / zylhost::kCodeTableFixture) << win::GbkToUtf8("SH600000 浦江银行\n");
    std::filesystem::create_directories(root_ / "trading");
    std::ofstream(root_ / "trading" / "backoffice.txt") << win::GbkToUtf8("quote 600036 SH 35.50 35.52 招远银行\n");
  }
  void TearDown() override {
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  // Number and market travel as pointers inside the two message parameters. For this request 0
  // means success; any other result gives an empty string. The name is copied into the returned
  // string before the local record goes away.
  static std::string SecurityName(const char* number) {
    char record[kSecurityRecordSize] = {};
    const LONG result = CZylDataChannelCtrl::GetResourceData("ZylVandData", kSecurityName,
                                                             reinterpret_cast<WPARAM>(number),
                                                             reinterpret_cast<LPARAM>("SH"), record, sizeof record, nullptr);
    return result == 0 ? record + kSecurityNameOffset : "";
  }
  // Sends no arguments and no buffer, so the return value is the whole answer. An unanswered
  // request also gives 0, so the answers to be recognised are nonzero.
  static LONG Ask(const char* name, int code) {
    return CZylDataChannelCtrl::GetResourceData(name, code, 0, 0, nullptr, 0, nullptr);
  }
  // Counts the logged requests to one module; the comparison adds 1 for a match and 0 otherwise.
  int RequestsOf(const std::string& module) {
    int count = 0;
    for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
      count += event.subject == module;
    return count;
  }

  zylhost::ZylHost host_;
};

TEST_F(AnalysisStandInsTest, WithoutAStartModuleTheHostServesEveryNameAndLogsTheCalls) {
  // A script line is module, request code and answer, with the code in hex or decimal. The second
  // line makes request 4 to ZylTrdExt return -1.
  std::ofstream(root_ / zylhost::kAnswerScriptFixture) << "VandBSTask 0x4000013 4\nZylTrdExt 4 -1\n";
  {
    zylhost::AnalysisStandIns standIns(host_, root_);
    for (const char* name :
         {"ZylVandData", "ZylVandIndex", "ZylBaseView", "ZylTradCtrl", "VandBSTask", "ZylDataCtrl", "ZylTrdExt"})
      EXPECT_NE(CZylDataChannelCtrl::GetResourceClass(name), nullptr) << name;
    EXPECT_EQ(SecurityName("600000"), "浦江银行") << "the fixtures' code table";
    std::vector<char> quote(kQuoteRecordSize);
    // Unlike the name request, a quote that was found returns a nonzero value. The market is
    // passed as 0 here, so the number alone has to find the stock.
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylVandData", kQuote, reinterpret_cast<WPARAM>("600036"), 0,
                                                   quote.data(), kQuoteRecordSize, nullptr),
              0x00010000)
        << "the trading server's quotes";
    EXPECT_EQ(Ask("ZylTradCtrl", -12), 1);
    EXPECT_EQ(Ask("VandBSTask", 0x4000013), 4) << "the fixtures' answer script";
    EXPECT_EQ(Ask("ZylDataCtrl", 1), 0) << "no answer scripted";
    EXPECT_EQ(Ask("ZylTrdExt", 4), -1) << "the trade extension's connection refused by the script";
    // Looking up the classes above leaves no request in the log; only the single Ask to each
    // module counts.
    EXPECT_EQ(RequestsOf("ZylTradCtrl"), 1);
    EXPECT_EQ(RequestsOf("ZylDataCtrl"), 1);
  }
  EXPECT_EQ(Ask("VandBSTask", 0x4000013), 0) << "the script's answers go with the stand-ins";
  EXPECT_EQ(Ask("ZylTradCtrl", -12), 1) << "the built-in answers stay";
  EXPECT_EQ(RequestsOf("ZylTradCtrl"), 1) << "the log is let go with the stand-ins";
}

TEST_F(AnalysisStandInsTest, NamesRegisteredAlreadyKeepTheirObjectsWhichTakeTheFixtures) {
  { zylhost::AnalysisStandIns first(host_, root_); }
  const CZylResource* data = CZylDataChannelCtrl::GetResourceClass("ZylVandData");
  // Appending keeps 600000 and adds a stock the first load cannot have seen, so finding 600001
  // proves that the second construction read the table again.
  std::ofstream(root_ / zylhost::kCodeTableFixture, std::ios::app) << win::GbkToUtf8("SH600001 第二家\n");
  zylhost::AnalysisStandIns second(host_, root_);
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("ZylVandData"), data);
  EXPECT_EQ(SecurityName("600001"), "第二家") << "the table went into the object that serves the name";
  EXPECT_TRUE(host_.Log().EventsOf(zylhost::HostEvent::Kind::Refused).empty()) << "nothing registered twice";
}

TEST_F(AnalysisStandInsTest, TheSessionsPairsAndTheirQuotesLoadWithoutARefusedLine) {
  // These are the fixtures from the build folder rather than small ones written here, so the
  // counts expected below must change whenever lines are added to or taken from them.
  for (const char* fixture : {zylhost::kPairsFixture, zylhost::kPairQuotesFixture})
    std::filesystem::copy_file(std::filesystem::path(zyltest::InBuildFolder(ZYL_HOST_FIXTURES)) / fixture,
                               root_ / fixture);
  zylhost::AnalysisStandIns standIns(host_, root_);
  std::vector<std::string> loaded;
  // Cuts each text before " from", which leaves just the count and what was counted, independent
  // of where the file lies.
  for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Session))
    if (event.text.find("pair") != std::string::npos) loaded.push_back(event.text.substr(0, event.text.find(" from")));
  EXPECT_EQ(loaded, (std::vector<std::string>{"10 pair(s)", "22 pair quote line(s)"}));
  for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    EXPECT_EQ(event.text.find("refused"), std::string::npos) << event.text;
  std::vector<char> quote(kQuoteRecordSize);
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylVandData", kQuote, reinterpret_cast<WPARAM>("00939"),
                                                 reinterpret_cast<LPARAM>("HK"), quote.data(), kQuoteRecordSize,
                                                 nullptr),
            0x00020000)
      << "an H side in its own market";
}

// A form holding the stock code entry of the host's template; it notes the entry's notifications.
class CodeForm : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> commands;  // (id, notification)

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Notes the command before the base class handles it. For a control's notification the low
    // word is its id and the high word the notification code.
    if (message == WM_COMMAND) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(AnalysisStandInsTest, TheStockCodeEntryListsTheCodeTableAndPicksAStock) {
  // Opening without append replaces the table from SetUp. Two of the three stocks contain a 6 and
  // none a 9, which the list counts below rely on.
  std::ofstream(root_ / zylhost::kCodeTableFixture) << win::GbkToUtf8("SH600000 浦江银行\nSH600036 招远银行\nSZ000001 平海银行\n");
  zylhost::AnalysisStandIns standIns(host_, root_);
  CRuntimeClass* entryClass = CZylResource::GetZylWndRuntimeClassFromTemplate("CZylEditStockCode");
  ASSERT_NE(entryClass, nullptr) << "registered with the stand-ins";
  CodeForm form;
  ASSERT_TRUE(form.CreateEx(0, nullptr, "form", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  // CreateObject hands over a new object, and made owns it; entry is only a typed view of it and
  // must not be deleted.
  std::unique_ptr<CObject> made(entryClass->CreateObject());
  auto* entry = dynamic_cast<zylhost::CZylEditStockCode*>(made.get());
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 90, 30}, &form, 43010));
  // The answer is an address, and the stock's number starts 8 bytes into what it points at. It is
  // asked for anew on each use, so it shows the current pick.
  const auto picked = [&] {
    return reinterpret_cast<const char*>(entry->OnZylProcessor(zylhost::kPickedStock, 0)) + 8;
  };

  // The cases run in order on one entry and build on each other's list switch. A listOn of -1
  // leaves the switch untouched, which is how the first case tests the starting state.
  const struct {
    const char* name;
    LPARAM listOn;
    const char* typed;
    int listed;
  } cases[] = {
      {"the list is off at first", -1, "6", 0},
      {"both Shanghai banks", 1, "6", 2},
      {"narrowed", 1, "60003", 1},
      {"no such number", 1, "9", 0},
      {"off again", 0, "6", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.listOn >= 0) {
      EXPECT_EQ(entry->OnZylProcessor(zylhost::kStockCodeListOn, c.listOn), 1);
    }
    // Without this, the second case's 6 would join the first one's and make 66, which matches
    // nothing.
    entry->SetWindowText("");
    win::TypeText(entry->GetSafeHwnd(), c.typed);
    EXPECT_EQ(entry->GetListedCount(), c.listed);
  }

  // The last case left the list off, so it has to be switched on again before picking.
  entry->OnZylProcessor(zylhost::kStockCodeListOn, 1);
  entry->SetWindowText("");
  // Clearing here ensures that the EN_KILLFOCUS found later was sent by the pick and not by the
  // cases above.
  form.commands.clear();
  win::TypeText(entry->GetSafeHwnd(), "6");
  // Typing 6 lists 600000 and 600036. One press of Down followed by Return takes 600036, the
  // second of them in the table.
  win::PressKey(entry->GetSafeHwnd(), VK_DOWN);
  win::PressKey(entry->GetSafeHwnd(), VK_RETURN);
  EXPECT_STREQ(picked(), "600036");
  EXPECT_STREQ(entry->GetPicked().szName, "招远银行");
  EXPECT_EQ(entry->GetListedCount(), 0);
  char text[16] = {};
  entry->GetWindowText(text, sizeof text);
  EXPECT_STREQ(text, "600036");
  EXPECT_NE(std::ranges::find(form.commands, std::make_pair(43010u, static_cast<UINT>(EN_KILLFOCUS))),
            form.commands.end())
      << "the stock is entered";

  win::TypeText(entry->GetSafeHwnd(), "1");
  EXPECT_STREQ(picked(), "") << "typing drops the pick";
  win::TypeText(entry->GetSafeHwnd(), "\b");
  entry->SetWindowText("6");
  // The list is still switched on and 6 matches two stocks, yet it must be empty after this
  // command. SendMessage returns only when the command has been handled, so the count can be read
  // at once.
  entry->SendMessage(WM_COMMAND, zylhost::kPrepareForCode);
  EXPECT_EQ(entry->GetListedCount(), 0);
  // The child window goes before its parent, and both while their C++ objects still exist.
  entry->DestroyWindow();
  form.DestroyWindow();
}

}  // namespace
