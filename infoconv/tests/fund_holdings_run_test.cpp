// The report queries and the holdings conversion over canned answers of the host's server connection and
// stored files: the records an answer fills against bytes worked out by hand, which reports are converted,
// which files are written or left, the stop, and a link that goes down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "data/FundHoldings.h"
#include "data/FundRecords.h"
#include "host/QorClientResource.h"
#include "host/QorServerLink.h"
#include "host/ZylHost.h"
#include "hosted_module.h"
#include "sifterra_test_support.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/QorServerPeer.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace sifterra_test;
namespace fs = std::filesystem;

constexpr char kRoute[] = "R00001";
constexpr char kFund[] = "500001";
constexpr char kReportList[] = "C:\\ZylQor\\basedata\\fund\\fund_hj\\hj500001.rid";
constexpr char kHoldings[] = "C:\\ZylQor\\basedata\\fund\\fund_hj\\hj500001.rep";
constexpr char kHistory[] = "C:\\ZylQor\\basedata\\fund\\hold_tz.rep";
constexpr char kStock[] = "C:\\ZylQor\\basedata\\fund\\fund_sz\\sz000001.rep";

// A detail as the canned server sends it. The value is kept as text because the answer carries
// text, and the id contains its report: 21 divided by 10 gives report 2.
struct Holding {
  int id;
  const char* table;
  const char* market;
  const char* code;
  const char* value;
};

// The server connection with a link that goes down for a number of detail queries; a stop may come with the
// first of them.
class FlakyQorClient : public zylhost::CZylQorClientResource {
 public:
  // Stands in front of the normal connection: while link-down answers remain, a detail query gets
  // the error text, status 0x01 and -1, and every other call goes on to the base class. Such a
  // query never reaches the handlers, so the tests do not see it in their list of detail queries.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    const auto* request = reinterpret_cast<const CClntRequest*>(wParam);
    // The order of the conditions matters: the argument is a request only for this code, so it may
    // be read only after the code has been checked.
    if (code == kQorClientSendRequest && linkDownAnswers > 0 &&
        std::string(request->m_szOperation) == "FundReportDt!QueryList") {
      // Counting down lets the same query succeed once the number is used up, which is how a test
      // makes a link come back.
      --linkDownAnswers;
      if (linkDownAsked) ++*linkDownAsked;
      if (stopWithLinkDown) g_pSifterraResource->m_bStopped = 1;
      *reinterpret_cast<DWORD*>(lParam) = 0x01;
      win::CopyToField(buffer, static_cast<std::size_t>(length), "与服务器的连接已中断");
      return -1;
    }
    return CZylQorClientResource::ResourceData(code, wParam, lParam, buffer, length, out);
  }
  // Set before a run starts; each link-down answer takes one off.
  int linkDownAnswers = 0;
  std::atomic<int>* linkDownAsked = nullptr;  // counts the link-down answers; outlives the client
  bool stopWithLinkDown = false;
};

class FundHoldingsRunTest : public SifterraFilesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SifterraFilesTest::SetUp());
    // The raw pointer is taken before ownership moves to the module's start, so that tests can go
    // on changing the connection. It is borrowed and must not be used after the host has shut
    // down.
    auto client = std::make_unique<FlakyQorClient>();
    client_ = client.get();
    client_->linkDownAsked = &linkDownAsked_;
    resource_ = StartModule(host_, std::move(client), kRoute);
    ASSERT_NE(resource_, nullptr);
    view_ = ActivateView();
    ASSERT_NE(view_, nullptr);
    // Most tests call the converter directly, as a scheduled run that nobody has stopped, so both
    // flags are cleared after the view is up.
    resource_->m_bStopped = 0;
    resource_->m_bManualRun = 0;
    SetFunds({kFund});
    client_->SetHandler("FundReport!QueryList", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      return ReportsAnswer(request.m_pBody->GetValue("FundReport/FundID").GetString());
    });
    client_->SetHandler("FundReportDt!QueryList", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      const int id = std::stoi(request.m_pBody->GetValue("FundReportDt/ReportID").GetString());
      // The id is recorded before the stop and the failure are looked at, so a query that fails or
      // triggers the stop still counts as asked.
      detailQueries_.push_back(id);
      // Raising the flag inside the answer puts the stop in the middle of a fund, with later
      // reports still to come.
      if (stopAt_ == id) resource_->m_bStopped = 1;
      // A text in place of a tree is the error answer of a query.
      if (failing_.count(id)) return std::string("没有这个公告");
      // A report without an entry gets an empty list of holdings, which is a good answer and not a
      // failure.
      return DetailsAnswer(holdings_[id]);
    });
  }
  void TearDown() override {
    // The host goes down first, so the view and its worker have ended before the base class takes
    // its own set-up apart.
    host_.Shutdown();
    SifterraFilesTest::TearDown();
  }

  // Replaces the module's fund list with the given codes. The buffer is plain bytes sized for
  // count records, so each record is built apart and copied to its offset; buffer and count must
  // change together.
  void SetFunds(const std::vector<const char*>& codes) {
    resource_->m_Funds.records = std::make_unique<char[]>(codes.size() * sizeof(sifterra::FundRecord));
    resource_->m_Funds.count = static_cast<int>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      sifterra::FundRecord fund{};
      win::CopyToField(fund.fundId, codes[i]);
      win::CopyToField(fund.shortName, "基金");
      win::CopyToField(fund.marketId, "500001");
      std::memcpy(resource_->m_Funds.records.get() + i * sizeof fund, &fund, sizeof fund);
    }
  }
  // The reports of every fund in answer order: report id n (1 to 9) of 28 n 2003, net value 100 * n.
  zylhost::QorAnswer ReportsAnswer(const std::string& fundId) {
    auto answer = std::make_unique<CQorNode>("Business");
    // The list node is added even when there are no reports, so an empty answer still has the
    // expected shape.
    answer->AddNode("Rpts");
    for (int id : reports_) {
      CQorNode* rpt = answer->AddMultiLevelNode("Rpts/Rpt");
      // The date has room for one digit of the month, hence the limit of ids to 1 to 9: report 2
      // is dated 2003-02-28.
      const std::string date = "2003-0" + std::to_string(id) + "-28";
      for (const auto& [name, value] :
           std::vector<std::pair<const char*, std::string>>{
               {"ReportID", std::to_string(id)}, {"FundID", fundId}, {"ReportDate", date}, {"FirstDate", date},
               {"PublishDate", date}, {"NetValue", std::to_string(100 * id)}, {"Share", "100"}, {"IsNew", "Fa"},
               {"BuySum", "1"}, {"SellSum", "1"}, {"ApplyAmount", "1"}, {"RedeemAmount", "1"},
               {"StockInvest", "1"}, {"InputTime", date + " 10:00:00"}})
        rpt->AddNode(name, value.c_str());
    }
    return answer;
  }
  static zylhost::QorAnswer DetailsAnswer(const std::vector<Holding>& holdings) {
    auto answer = std::make_unique<CQorNode>("Business");
    answer->AddNode("RptDts");
    for (const Holding& h : holdings) {
      CQorNode* dt = answer->AddMultiLevelNode("RptDts/RptDt");
      // The report id is derived from the detail id, 12 / 10 = 1, so a report must number its
      // details from 10 times its id up to that plus 9.
      for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
               {"ReportDtID", std::to_string(h.id)}, {"ReportID", std::to_string(h.id / 10)},
               {"ObjectType", h.market}, {"ObjectID", h.code}, {"ObjectName", "股票"}, {"Amount", "10"},
               {"Value", h.value}, {"TableNo", h.table}, {"Sn", "1"}, {"Level", "1"}})
        dt->AddNode(name, value.c_str());
    }
    return answer;
  }
  // Holdings of report id have detail ids 10 * id + n.
  void SetHoldings(int report, std::vector<Holding> holdings) { holdings_[report] = std::move(holdings); }

  // Starts downloading with the holdings item alone ticked, and due.
  void StartHoldingsOnTheWorker() {
    // The start command is sent from the stopped state, while SetUp has cleared the flag for tests
    // that call the converter themselves.
    resource_->m_bStopped = 1;
    for (int row = 0; row < view_->ItemList().GetItemCount(); ++row) {
      sifterra::SifterraItem* item = view_->ItemList().Item(row);
      // A last date far in the past makes the item due at once, so the worker does not wait for a
      // scheduled time. Every other row is unticked below, so no other converter runs.
      item->lastDate = 20000101;
      view_->ItemList().SetCheck(view_->ItemList().GetRecordLine(row), item->type == 103);
    }
    view_->SendMessage(WM_COMMAND, CZylSifterra_View::kCmdStart);
  }

  // Starts the holdings on the worker against the server of the test's own at the socket, and runs the worker
  // until the server has heard the run's first query.
  void StartAskingTheServer(const zyltest::QorServerPeer& server, const fs::path& socketPath) {
    ASSERT_TRUE(server.IsListening());
    // From here on the route is served by the socket and not by the canned handlers, so the
    // reports and holdings set in the fixture play no part.
    client_->SetRouteHandler(kRoute, zylhost::LinkToQorServer(socketPath, "zhang", zyltest::kQorPeerPassword));
    StartHoldingsOnTheWorker();
    // The list is copied once per check, so the size test and the access to index 1 look at the
    // same entries.
    const auto heardFirstQuery = [&] {
      const std::vector<std::string> heard = server.Heard();
      return heard.size() >= 2 && heard[1].starts_with("1 FundReport!QueryList ");
    };
    // On failure this returns only from the helper, so callers wrap the call to stop as well.
    ASSERT_TRUE(RunWorkerUntil(*clock_, heardFirstQuery)) << "the run never asked the server";
  }

  // Runs the holdings conversion on the test's own thread and returns when it is over. The
  // recorded queries are cleared first, so afterwards they show this run alone.
  void Convert(int mode) {
    resource_->m_Settings.m_nFundMode = mode;
    detailQueries_.clear();
    view_->ConvertFundHoldings(0);
  }
  std::string LastText() const { return view_->m_Progress.text; }
  // The record count is at offset 60 of a 108-byte header. Anything shorter gives -1, which keeps
  // a file without a header apart from one with no records.
  int RecordCount(const char* file) const {
    const std::string bytes = Bytes(file);
    return bytes.size() < 108 ? -1 : ReadLe32(bytes, 60);
  }

  zylhost::ZylHost host_;
  FlakyQorClient* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
  CZylSifterra_View* view_ = nullptr;
  std::vector<int> reports_ = {1, 2};
  // Three holdings over two reports: SZ 000001 is in both and SH 600000 in the first only. From
  // this follow the expected counts of 3 in the fund's file, 2 for the first stock and 1 for the
  // second.
  std::map<int, std::vector<Holding>> holdings_ = {
      {1, {{11, "10", "SZ", "000001", "50"}, {12, "10", "SH", "600000", "20"}}},
      {2, {{21, "10", "SZ", "000001", "60"}}},
  };
  std::set<int> failing_;
  // Report ids start at 1, so 0 means that no query raises the stop.
  int stopAt_ = 0;
  std::vector<int> detailQueries_;
  // Atomic because the worker counts while the test's thread reads.
  std::atomic<int> linkDownAsked_{0};
};

TEST_F(FundHoldingsRunTest, AFundWithoutAStoredListConvertsEveryReport) {
  // Files that can't be read count as empty.
  WriteBytes(kHoldings, "damaged");
  WriteBytes(kStock, TitleHeaderBytes(1, 152, 1, "", "", 0, 0, 0));
  resource_->m_Settings.m_nFundMode = 1;
  // Goes through the converter registered for type 103 and not through the view's method, so the
  // link between the item type and the conversion is tested too.
  CZylSifterra_View::StandardConverter(103)(*view_, 0, 0);
  EXPECT_EQ(detailQueries_, (std::vector<int>{1, 2}));
  EXPECT_EQ(RecordCount(kReportList), 2);
  EXPECT_EQ(RecordCount(kHoldings), 3);
  // The history gets one record per report, whatever the number of holdings.
  EXPECT_EQ(RecordCount(kHistory), 2);
  EXPECT_EQ(RecordCount(kStock), 2);
  EXPECT_EQ(RecordCount("C:\\ZylQor\\basedata\\fund\\fund_sh\\sh600000.rep"), 1);
  EXPECT_EQ(LastText(), "转换完毕!");

  // The holding set by the run: fund code, report date and Value / NetValue (50 / 100).
  const std::string stock = Bytes(kStock).substr(108, 104);
  EXPECT_EQ(stock.substr(8, 8), Field(kFund, 8));
  EXPECT_EQ(ReadLe32(stock, 16), 20030128);
  // The bytes are the little-endian float 0.5, which is 50 / 100 for the first report. Like the
  // fund code at 8 and the date at 16, this field is not part of the detail answer; the run adds
  // it.
  EXPECT_EQ(stock.substr(92, 4), Hex("0000003f"));
}

TEST_F(FundHoldingsRunTest, ReportsByMode) {
  struct Case {
    const char* name;
    int mode;
    std::vector<int> secondAnswer;
    std::vector<int> queried;
    bool listRewritten;
  };
  const Case cases[] = {
      {"mode 1, all reports known", 1, {1, 2}, {}, false},
      {"mode 1, one new report converts it and the later ones", 1, {1, 3, 2}, {3, 2}, true},
      {"mode 0, all reports known", 0, {1, 2}, {1, 2}, false},
      {"mode 2 converts none", 2, {1, 3, 2}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each case, so the first run finds no stored list and sets the same
    // starting point. Drive C: is the lower-case folder c under the test's root.
    fs::remove_all(root_ / "c/zylqor/basedata/fund/fund_hj");
    fs::create_directories(root_ / "c/zylqor/basedata/fund/fund_hj");
    reports_ = {1, 2};
    // The first run stores reports 1 and 2 as known. The second then meets the case's own answer,
    // and only its queries and its effect on the list are judged.
    Convert(1);
    const std::string list = Bytes(kReportList);
    reports_ = c.secondAnswer;
    Convert(c.mode);
    // With the answer 1, 3, 2 in mode 1 the unknown report 3 opens the conversion, and 2 is asked
    // again because it comes later, although it is known. Mode 0 asks for all reports even when
    // none is new, and mode 2 asks for none but still stores the changed list.
    EXPECT_EQ(detailQueries_, c.queried);
    EXPECT_EQ(Bytes(kReportList) != list, c.listRewritten);
  }
}

TEST_F(FundHoldingsRunTest, AKnownReportUnderModeZeroKeepsHoldingsWhoseFirstDetailIsStored) {
  Convert(0);
  const std::string holdings = Bytes(kHoldings);
  // Changes only the second holding of report 1. Its first detail, 11, is already in the fund's
  // file, and that alone decides that the report is not written there again.
  holdings_[1][1].value = "21";
  Convert(0);
  EXPECT_EQ(Bytes(kHoldings), holdings);
  // The bytes are the little-endian double 21.0. The stock files are updated even where the fund's
  // own file is left as it was.
  EXPECT_NE(Bytes("C:\\ZylQor\\basedata\\fund\\fund_sh\\sh600000.rep").find(Hex("0000000000003540")),
            std::string::npos)
      << "the stock's file takes the new Value 21";
}

TEST_F(FundHoldingsRunTest, OnlyStocksOfTableTenWithPlainCodesReachStockFiles) {
  // Four holdings, each with a different fate: a market that gets no stock file, a table other
  // than 10, a code that would lead out of the folder, and one good stock. All four still enter
  // the fund's own file.
  holdings_ = {{1, {{11, "10", "HK", "00001", "1"}, {12, "11", "SZ", "000002", "1"},
                    {13, "10", "SZ", "..\\..\\x", "1"}, {14, "10", "SZ", "000001", "1"}}}};
  reports_ = {1};
  std::vector<std::string> logged;
  const win::LogSink before = win::SetLogSink([&](win::LogLevel, std::string_view text) { logged.emplace_back(text); });
  Convert(1);
  // The earlier sink goes back before the checks, so later messages no longer reach the local list
  // that the temporary sink writes to.
  win::SetLogSink(before);
  EXPECT_EQ(logged, (std::vector<std::string>{"Sifterra: object code \"..\\..\\x\" names no file; skipped"}));
  EXPECT_EQ(RecordCount(kHoldings), 4);
  EXPECT_EQ(RecordCount(kStock), 1);
  // Listing the whole tree, and not just the expected paths, shows that no holding left a file
  // somewhere else. The list is sorted because a directory walk has no fixed order.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "c/zylqor/basedata"))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root_).generic_string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"c/zylqor/basedata/fund/fund_hj/hj500001.rep",
                                             "c/zylqor/basedata/fund/fund_hj/hj500001.rid",
                                             "c/zylqor/basedata/fund/fund_sz/sz000001.rep",
                                             "c/zylqor/basedata/fund/hold_tz.rep"}));
}

TEST_F(FundHoldingsRunTest, AFundCodeThatIsNoPlainNameIsNotQueried) {
  // The code becomes part of a file name, so one with a path in it must be dropped before any
  // query. The good fund comes second, so a single query also shows that the run went on after the
  // skipped one.
  SetFunds({"..\\x", kFund});
  int reportQueries = 0;
  client_->SetHandler("FundReport!QueryList", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    ++reportQueries;
    return ReportsAnswer(request.m_pBody->GetValue("FundReport/FundID").GetString());
  });
  Convert(1);
  EXPECT_EQ(reportQueries, 1);
  EXPECT_EQ(RecordCount(kReportList), 2);
}

TEST_F(FundHoldingsRunTest, AFailedDetailQueryKeepsTheListForTheNextRun) {
  // The first report succeeds and the second fails. Its two holdings are kept in the fund's file,
  // but without a stored list neither report counts as known.
  failing_ = {2};
  Convert(1);
  EXPECT_EQ(RecordCount(kHoldings), 2);
  EXPECT_FALSE(Exists(kReportList));
  EXPECT_FALSE(Exists(kHistory));
  failing_.clear();
  Convert(1);
  // Both reports are asked again, including the one that had succeeded, because the list is
  // written only when the whole fund has gone through.
  EXPECT_EQ(detailQueries_, (std::vector<int>{1, 2}));
  EXPECT_EQ(RecordCount(kReportList), 2);
}

// A holdings file that cannot be written (a folder in its place).
TEST_F(FundHoldingsRunTest, AHoldingsFileThatCannotBeWrittenKeepsTheListForTheNextRun) {
  // The mapped path is needed because the test works on the real folder tree, while the converter
  // uses the Windows path.
  const fs::path blocked = win::MapPathForCreate(kHoldings);
  fs::create_directories(blocked);
  Convert(1);
  EXPECT_FALSE(Exists(kReportList));
  EXPECT_FALSE(Exists(kHistory));
  EXPECT_EQ(LastText(), "写入持仓文件失败...");
  // The empty folder is removed so that the second run can create the file. It has to ask for both
  // reports again, since the failed write left no list behind.
  fs::remove(blocked);
  Convert(1);
  EXPECT_EQ(detailQueries_, (std::vector<int>{1, 2}));
  EXPECT_EQ(RecordCount(kReportList), 2);
  EXPECT_EQ(RecordCount(kHoldings), 3);
}

TEST_F(FundHoldingsRunTest, AStopEndsTheRunAfterTheFund) {
  SetFunds({kFund, "500002"});
  // The stop arrives with the first detail query of the first fund.
  stopAt_ = 1;
  Convert(1);
  // Report 2 is still asked and the list of the first fund written, so a stop never leaves that
  // fund half converted; the second fund is not begun.
  EXPECT_EQ(detailQueries_, (std::vector<int>{1, 2}));
  EXPECT_EQ(RecordCount(kReportList), 2);
  EXPECT_FALSE(Exists("C:\\ZylQor\\basedata\\fund\\fund_hj\\hj500002.rid"));
  EXPECT_EQ(LastText(), "中断转换?");
}

TEST_F(FundHoldingsRunTest, LinkDownDuringADetailQuery) {
  struct Case {
    const char* name;
    bool stop;
    int manualRun;
    std::uint64_t waitedMs;
    std::vector<int> answered;
    bool listWritten;
    const char* lastText;
  };
  // Two link-down answers: a scheduled run waits 5000 ms for each; with the stop each report is asked once,
  // and a one-item run, which shows the notice instead, asks once.
  const Case cases[] = {
      {"repeats until it answers", false, 0, 10000, {1, 2}, true, "转换完毕!"},
      {"a stop ends the repeat", true, 0, 10000, {}, false, "中断转换?"},
      {"a one-item run asks once", false, 1, 0, {}, false, "转换完毕!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a stored list both reports are new again, so each case starts from the same point.
    // The flags below are set anew because the case before may have left the stop raised.
    fs::remove(win::MapPath(kReportList));
    resource_->m_bStopped = 0;
    resource_->m_bManualRun = c.manualRun;
    // Two answers are spent differently. Without a stop report 1 takes both, waits 2 * 5000 ms and
    // then succeeds, followed by report 2. With the stop, or in a one-item run, each report takes
    // one and neither succeeds.
    client_->linkDownAnswers = 2;
    client_->stopWithLinkDown = c.stop;
    const std::uint64_t before = win::CurrentClock().MonotonicMs();
    Convert(1);
    EXPECT_GE(win::CurrentClock().MonotonicMs() - before, c.waitedMs);
    // The upper limit is one waiting step above the expected time, so a third wait would fail the
    // case.
    EXPECT_LT(win::CurrentClock().MonotonicMs() - before, c.waitedMs + 5000);
    // Queries answered with a broken link are not recorded, so this lists only those that got
    // through to the server's handler.
    EXPECT_EQ(detailQueries_, c.answered);
    EXPECT_EQ(Exists(kReportList), c.listWritten);
    EXPECT_EQ(LastText(), c.lastText);
  }
}

// The real converter on the worker, against a link that stays down: the view's end stops it at once, and the
// view is gone only after the worker's thread has ended.
TEST_F(FundHoldingsRunTest, TheViewsEndStopsARunAgainstADeadLink) {
  // A number the run cannot use up in practice, so the link stays down for the whole test.
  client_->linkDownAnswers = 1 << 30;
  StartHoldingsOnTheWorker();
  // A second link-down answer shows that the run is inside its repeat loop when the view is
  // closed.
  ASSERT_TRUE(RunWorkerUntil(*clock_, [&] { return linkDownAsked_.load() >= 2; }));
  const int asked = linkDownAsked_.load();
  host_.Shutdown();
  // One more query is allowed, because the worker may already have been on its way to it when the
  // count was read.
  EXPECT_LE(linkDownAsked_.load(), asked + 1) << "the run went on asking the dead link";
}

// The real converter on the worker, waiting for the answer of a server that holds it: the view's end gives the
// query up, so it does not wait for the server, and the run writes nothing.
TEST_F(FundHoldingsRunTest, TheViewsEndGivesUpAQueryItsServerHolds) {
  // A Unix socket address holds only about a hundred bytes of path, so the folder sits directly
  // under /tmp.
  const zyltest::TempFolder folder("sifterra-hold", "/tmp");
  const fs::path socketPath = folder.Path() / "qorserver.sock";
  // Returning no answer makes the server hold the request open.
  const zyltest::QorServerPeer server(socketPath, [](const qorframes::RequestFrame&) { return std::nullopt; });
  ASSERT_NO_FATAL_FAILURE(StartAskingTheServer(server, socketPath));
  host_.Shutdown();
  // Checked straight after the shutdown, without waiting: by then the server must not have reached
  // its own limit.
  EXPECT_FALSE(server.HasHeard("1 held past the limit")) << "the view's end waited for the server's answer";
  // The server notices the closed connection on its own side and a little later, so this check has
  // to wait for it.
  EXPECT_TRUE(zyltest::WaitUntil([&] { return server.HasHeard("1 given up by the client"); }));
  EXPECT_FALSE(Exists(kReportList));
  EXPECT_FALSE(Exists(kHistory));
}

// The real converter on the worker, waiting for the answer of a server that holds it: a stop waits no longer than
// the query's time-out, after which the query has failed, the link has let go of the connection, and start and
// settings can be used again.
TEST_F(FundHoldingsRunTest, AStopAgainstAServerThatHoldsTheQueryEndsAtTheQuerysTimeOut) {
  const zyltest::TempFolder folder("sifterra-timeout", "/tmp");
  const fs::path socketPath = folder.Path() / "qorserver.sock";
  const zyltest::QorServerPeer server(socketPath, [](const qorframes::RequestFrame&) { return std::nullopt; });
  ASSERT_NO_FATAL_FAILURE(StartAskingTheServer(server, socketPath));
  // The stop is only a request: the worker is still inside the query, which is why start has to
  // stay disabled until the query has ended.
  view_->SendMessage(WM_COMMAND, CZylSifterra_View::kCmdStop);
  CZylToolBar* bar = view_->GetZylToolBar(CZylSifterra_View::kToolBarName);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsButtonEnabled(CZylSifterra_View::kCmdStart));
  // Start becoming available again is the sign that the worker has finished; everything checked
  // below depends on having waited for it.
  ASSERT_TRUE(RunWorkerUntil(*clock_, [&] { return bar->IsButtonEnabled(CZylSifterra_View::kCmdStart); }))
      << "the stop waited for the server";
  EXPECT_TRUE(view_->CanEditItems());
  EXPECT_TRUE(bar->IsButtonEnabled(CZylSifterra_View::kCmdSettings));
  EXPECT_EQ(LastText(), "中断转换?");
  EXPECT_TRUE(zyltest::WaitUntil([&] { return server.HasHeard("1 given up by the client"); }));
  EXPECT_FALSE(Exists(kReportList));
}

using Elements = std::vector<std::pair<const char*, std::string>>;

const Elements kReportElements = {
    {"ReportID", "7001"},        {"FundID", "500001"},          {"ReportDate", "2003-07-15 00:00:00"},
    {"FirstDate", "2003-01-01"}, {"PublishDate", "2003-07-20"}, {"NetValue", "200"},
    {"Share", "100"},            {"IsNew", "Tr"},               {"BuySum", "10"},
    {"SellSum", "25"},           {"ApplyAmount", "4"},          {"RedeemAmount", "1"},
    {"StockInvest", "50"},       {"InputTime", "2003-07-21 09:30:15"},
};

// The object name: 35 letters and one two-byte character, cut before the character.
const Elements kDetailElements = {
    {"ReportDtID", "9001"}, {"ReportID", "7001"}, {"ObjectType", "SZ"},
    {"ObjectID", "000001"}, {"ObjectName", std::string(35, 'A') + "深"},
    {"Amount", "4"},        {"Value", "12.5"},    {"TableNo", "10"},
    {"Sn", "3"},            {"Level", "2"},
};

class FundReportQueryTest : public FundHoldingsRunTest {
 protected:
  // The answer to both queries: one element under path of the elements but the one left out.
  void Answer(const char* path, const Elements& elements, const char* leftOut = "") {
    // The handler is kept after this function has returned, so it takes its own copy of the
    // elements. The path and the name left out are kept as pointers and must be texts that last,
    // such as literals.
    const auto handler = [path, elements, leftOut](const CClntRequest&) -> zylhost::QorAnswer {
      auto answer = std::make_unique<CQorNode>("Business");
      CQorNode* element = answer->AddMultiLevelNode(path);
      for (const auto& [name, value] : elements)
        if (std::strcmp(name, leftOut) != 0) element->AddNode(name, value.c_str());
      return answer;
    };
    client_->SetHandler("FundReport!QueryList", handler);
    client_->SetHandler("FundReportDt!QueryList", handler);
  }
  // Gives the records as raw bytes, 152 for each report, or an empty text when the query hands
  // back no buffer. The count starts at -1, so the query has to set it before the size is worked
  // out.
  std::string Report(CString& error) {
    int count = -1;
    const std::unique_ptr<char[]> records = resource_->QueryFundReports(kFund, 0, 0, count, error);
    return records ? std::string(records.get(), std::size_t(count) * 152) : std::string();
  }
  // The same for details, with 104 bytes each. Count and status start with values the query has to
  // replace.
  std::string Detail(CString& error) {
    int count = -2;
    DWORD status = 1;
    const std::unique_ptr<char[]> records = resource_->QueryReportDetails(7001, nullptr, count, error, status);
    return records ? std::string(records.get(), std::size_t(count) * 104) : std::string();
  }
};

TEST_F(FundReportQueryTest, AReportFillsItsRecord) {
  // Shows that the handler ran at all, as the expectations inside it would otherwise be passed
  // over in silence.
  bool asked = false;
  std::string body;
  client_->SetHandler("FundReport!QueryList", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    asked = true;
    body = request.m_pBody->ConvertToXML().GetString();
    EXPECT_STREQ(request.m_szRoute, kRoute);
    EXPECT_EQ(request.m_nTimeOut, 60);
    EXPECT_EQ(request.m_dwFlags & 0x80, 0x80u);
    return std::string("none");
  });
  CString error;
  int count = 5;
  EXPECT_EQ(resource_->QueryFundReports(kFund, 20030101, 1, count, error), nullptr);
  // The count is set to 0 on failure and does not keep the 5 it came in with, so a caller may loop
  // over it without looking at the pointer.
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(error.GetString(), "none");
  ASSERT_TRUE(asked);
  EXPECT_EQ(body,
            "<Business><FundReport><FundID>500001</FundID><StartDate>2003-01-01</StartDate>"
            "<EndDate>2010-08-13 23:59:59</EndDate><IsNew>Tr</IsNew></FundReport></Business>");

  Answer("Rpts/Rpt", kReportElements);
  // The numbers do not follow the order of the answer: after net value and share at 32 and 40
  // comes the stock investment, then the sums and amounts. The input time is split into 20030721
  // and 93015. The float at 124 is worked out and not sent: 200 / 100 = 2.
  EXPECT_EQ(Report(error), Field("500001", 8) + Field("Tr", 4) + Le32(20030715) + Le32(20030101) + Le32(20030720) +
                               Le32(7001) + Zeros(4) + kD200 + kD100 + kD50 + kD10 + kD25 + kD4 + kD1 +
                               Le32(20030721) + Le32(93015) + Zeros(28) + kF2 + Zeros(24));
}

TEST_F(FundReportQueryTest, ADetailFillsItsRecordWithTheNameCutAtACharacter) {
  Answer("RptDts/RptDt", kDetailElements);
  CString error;
  // The zero bytes at 8, 16 and 92 are the fund code, the report date and the share of net value,
  // which the conversion fills in later. The name would need 37 bytes in a field of 36, so the
  // whole last character is dropped and not split.
  EXPECT_EQ(Detail(error), Le32(3) + Field("10", 4) + Zeros(8) + Zeros(4) + Field("SZ", 4) + Field("000001", 12) +
                               Field(std::string(35, 'A'), 36) + kD4 + kD12_5 + Le32(2) + Zeros(4) + Le32(9001) +
                               Le32(7001));
}

TEST_F(FundReportQueryTest, FullWidthTextsHaveNoNulAndBadNumbersReadZero) {
  Elements elements = kReportElements;
  // Elements are changed by position, so the order of the element list above must stay as it is.
  elements[0].second = "x12";          // ReportID
  elements[1].second = "50000123456";  // FundID, cut to 8
  elements[5].second = "abc";          // NetValue
  elements[6].second = "nan";          // Share
  elements[7].second = "True";         // IsNew, cut to 3
  Answer("Rpts/Rpt", elements);
  CString error;
  const std::string record = Report(error);
  // The pieces below are cut out by offset, and a shorter record would make them throw and not
  // fail cleanly.
  ASSERT_EQ(record.size(), 152u);
  // Eight characters fill the field to its end, so the fund code may lack a NUL and must be read
  // with a length. The flag at 8 differs: it is cut to three characters and keeps its NUL.
  EXPECT_EQ(record.substr(0, 8), "50000123");
  EXPECT_EQ(record.substr(8, 4), std::string("Tru") + '\0');
  EXPECT_EQ(ReadLe32(record, 24), 0);
  EXPECT_EQ(record.substr(32, 16), Zeros(16));
  // With net value and share both read as 0, the derived quotient is stored as 0 and not as the
  // result of a division by zero.
  EXPECT_EQ(record.substr(124, 4), Zeros(4));
}

TEST_F(FundReportQueryTest, AMissingElementNamesItself) {
  struct Missing {
    bool report;
    const char* element;
    const char* text;
  };
  const Missing cases[] = {
      {true, "ReportID", "无法获得公告ID节点！"},
      {true, "FundID", "无法获得基金代码节点！"},
      {true, "ReportDate", "无法获得公告日期节点！"},
      {true, "FirstDate", "无法获得期初日期节点！"},
      {true, "PublishDate", "无法获得发布日期节点！"},
      {true, "NetValue", "无法获得基金净值节点！"},
      {true, "Share", "无法获得基金份额节点！"},
      {true, "IsNew", "无法获得是否最新公告节点！"},
      {true, "BuySum", "无法获得买入合计节点！"},
      {true, "SellSum", "无法获得卖出合计节点！"},
      {true, "ApplyAmount", "无法获得申购数量节点！"},
      {true, "RedeemAmount", "无法获得赎回数量节点！"},
      {true, "StockInvest", "无法获得证券投资节点！"},
      {true, "InputTime", "无法获得采集时间节点！"},
      {false, "ReportDtID", "无法获得公告明细代码节点！"},
      {false, "ReportID", "无法获得公告代码节点！"},
      {false, "ObjectType", "无法获得对象类型节点！"},
      {false, "ObjectID", "无法获得对象代码节点！"},
      {false, "ObjectName", "无法获得对象名称节点！"},
      {false, "Amount", "无法获得份额节点！"},
      {false, "Value", "无法获得值节点！"},
      {false, "TableNo", "无法获得表号节点！"},
      {false, "Sn", "无法获得序号节点！"},
      {false, "Level", "无法获得级数节点！"},
  };
  // Each case leaves out one element of an otherwise full answer, so the text can only come from
  // that element. The report id occurs in both kinds of answer with a different text, which is why
  // a case also says which query it belongs to.
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.element);
    CString error;
    if (c.report) {
      Answer("Rpts/Rpt", kReportElements, c.element);
      EXPECT_EQ(Report(error), "");
    } else {
      Answer("RptDts/RptDt", kDetailElements, c.element);
      EXPECT_EQ(Detail(error), "");
    }
    EXPECT_STREQ(error.GetString(), c.text);
  }
}

}  // namespace
