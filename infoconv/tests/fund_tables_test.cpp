// The fund tables and the holding statistics under the host, over the server connection's stand-in: the
// request pattern, the records against bytes spelled out by hand, the table files and the statistics files,
// and the scheduled walk of their items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FundQuery.h"
#include "core/SifterraResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "hosted_module.h"
#include "sifterra_test_support.h"
#include "views/ZylSifterra_View.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace sifterra_test;
using View = CZylSifterra_View;
using RecordElements = std::vector<std::pair<std::string, std::string>>;

constexpr char kFundsRoute[] = "R00001";
// 2026-03-16 10:00:00 UTC.
constexpr std::time_t kMarch16th2026 = 1773655200;

// Copying the bytes avoids reading a double through a pointer that may not be aligned for it. The
// caller has to make sure that 8 bytes are there from the offset on.
double DoubleAt(std::string_view bytes, std::size_t offset) {
  double value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
float FloatAt(std::string_view bytes, std::size_t offset) {
  float value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// One answer element per record, its children in the order given.
std::unique_ptr<CQorNode> AnswerOf(const char* path, const std::vector<RecordElements>& records) {
  // The path is given anew for each record, and each call has to yield an element of its own, so
  // that "Funds/Fund" with two records makes two Fund elements. An empty list leaves the bare
  // Answer node.
  auto answer = std::make_unique<CQorNode>("Answer");
  for (const RecordElements& record : records) {
    CQorNode* element = answer->AddMultiLevelNode(path);
    for (const auto& [name, text] : record) element->AddNode(name.c_str(), text.c_str());
  }
  return answer;
}

RecordElements TableDef(const std::string& number, const std::string& name) {
  return {{"TableNo", number}, {"Name", name}};
}

RecordElements FundCompany(const std::string& id) {
  // The order matters to the tests: one changes the name as element 1, and the one for missing
  // elements pairs each position with its error text.
  return {{"CorpID", id},           {"Name", "华夏基金管理有限公司"},  {"ArtificialPerson", "张三"},
          {"GeneralManager", "李四"}, {"RegisterAddress", "北京市西城区"}, {"OfficeAddress", "北京市"},
          {"Tel", "010-88066688"},   {"Fax", "010-88066566"},         {"Website", "www.fund.example.cn"}};
}

RecordElements FundElements(const std::string& id, const std::string& name = "华夏成长证券投资基金") {
  // The values are chosen for the conversions: 5000000000 does not fit in 32 bits, and one date
  // carries a time of day that must not reach the packed date. The order is the one in which the
  // missing-element test lists its error texts.
  return {{"CorpID", "1001"},
          {"FundID", id},
          {"ShortName", "华夏成长"},
          {"Name", name},
          {"Type", "开放式"},
          {"Sort", "成长型"},
          {"Speciality", "稳健"},
          {"ReportForms", "季报"},
          {"MarketID", "500001"},
          {"ExchID", "HX001"},
          {"Foundermember", "华夏证券"},
          {"Trustee", "中国建设银行"},
          {"AccountantOffice", "安永华明"},
          {"LawyerOffice", "金杜"},
          {"Status", "1"},
          {"FirstRaiseShare", "5000000000"},
          {"EstablishDate", "2003-07-15 10:30:00"},
          {"IntoMarketDate", "2003-08-01"},
          {"EndDate", "2033-07-15"}};
}

RecordElements Statistic(const std::string& date, const std::string& id, const std::string& value,
                   const std::string& amount, const std::string& type = "SZ") {
  // The value parameter comes before the amount, but the AmountSum element comes before ValueSum.
  // Swapping two arguments would still compile and give plausible records.
  return {{"ReportDate", date},   {"ObjectType", type},  {"ObjectID", id},  {"ObjectName", "平安银行"},
          {"AmountSum", amount}, {"ValueSum", value}, {"FundSum", "12"}};
}

class FundTablesTest : public zyltest::ClientHomeRootTest {
 protected:
  FundTablesTest() : ClientHomeRootTest("sifterra-funds") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    // The clock is fixed before the module starts, so times taken during startup are already those
    // of the test. Default query periods and the date stamps of the scheduled walk follow from it.
    clock_ = &win::UseManualClock(kMarch16th2026);
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    // The host takes over the client in StartModule, so the plain pointer is taken first. It stays
    // usable for setting handlers until the host shuts down.
    client_ = client.get();
    resource_ = StartModule(host_, std::move(client), kFundsRoute);
    ASSERT_NE(resource_, nullptr);
    view_ = ActivateView();
    ASSERT_NE(view_, nullptr);
    // The tests start as a scheduled run, in which a broken link is waited out and shows no
    // notice. Notices from startup are dropped so that later counts begin at zero.
    resource_->m_bManualRun = 0;
    zylfc::ClearNotices();
  }
  void TearDown() override {
    // The host stops before the real clock returns, so that nothing it runs sees the time jump or
    // uses the manual clock after its end.
    host_.Shutdown();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The operation answers with these records (and notes the requests it heard).
  void Answer(const char* operation, const char* path, std::vector<RecordElements> records) {
    // The handler keeps its own copy of the records and can answer any number of requests. Setting
    // another handler for the same operation takes its place, which tests use to change the answer
    // between two runs.
    client_->SetHandler(operation, [this, path, records](const CClntRequest& request) -> zylhost::QorAnswer {
      heard_.push_back({win::FieldText(request.m_szOperation), win::FieldText(request.m_szRoute),
                        request.m_pBody ? request.m_pBody->ConvertToXML().GetString() : "", request.m_nTimeOut,
                        request.m_dwFlags, request.m_nMode});
      return AnswerOf(path, records);
    });
  }
  void Refuse(const char* operation) {
    // A text in place of a node makes the answer a refusal with that text as its error. Requests
    // refused this way are not added to heard_.
    client_->SetHandler(operation, [](const CClntRequest&) -> zylhost::QorAnswer { return "数据库忙"; });
  }
  static std::string FundFile(const char* name) { return std::string("C:\\ZylQor\\basedata\\fund\\") + name; }
  static fs::path FundPath(const char* name) { return win::MapPath(FundFile(name).c_str()); }
  static std::string FundBytes(const char* name) {
    // A file that cannot be opened reads as an empty string, so a comparison with expected bytes
    // fails instead of stopping the test.
    std::ifstream in(FundPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string ProgressText() const { return win::FieldText(view_->m_Progress.text); }

  struct Heard {
    // The handler in Answer fills this by position, so the order of the members has to match the
    // values pushed there.
    std::string operation, route, body;
    int timeOut;
    DWORD flags;
    int mode;
  };

  zylhost::ZylHost host_;
  win::ManualClock* clock_ = nullptr;
  zylhost::CZylQorClientResource* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
  View* view_ = nullptr;
  std::vector<Heard> heard_;
};

// ---- Records against bytes worked out from the layouts ----------------------------------------------------

TEST_F(FundTablesTest, AnAnswerFillsEachKindOfRecordByItsLayout) {
  // A name of 30 bytes and more is cut to 30; the table number keeps its NUL.
  Answer("TableDef!QueryList", "TableDefs/TableDef", {TableDef("10", std::string(40, 'N'))});
  // "Name" runs past its 50 bytes: one ASCII letter and 25 double-byte characters are cut to 49 bytes, so that
  // no character is split.
  RecordElements company = FundCompany("1001");
  // One letter and 25 two-byte characters make 51 bytes. The 50th byte would be the first half of
  // the last character, so the cut falls after 1 + 24 * 2 = 49.
  company[1].second = "A" + std::string(25 * 2, '\0');
  for (int i = 0; i < 25; ++i) company[1].second.replace(1 + 2 * i, 2, "华");
  Answer("FundCorp!QueryList", "FundCorps/FundCorp", {company});
  // "Name" of 60 letters fills its 48 bytes without a NUL.
  Answer("Fund!QueryList", "Funds/Fund", {FundElements("000001", std::string(60, 'F'))});
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum",
         {Statistic("2010-06-30 00:00:00", "000001", "1500.5", "300")});

  int count = 0;
  CString error;
  const std::unique_ptr<char[]> tableDefs = resource_->QueryTableDefs(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
  // The record is 40 bytes: the number in 4 and the name in 36, of which at most 30 are filled.
  // The rest is expected to be zero and not left over from the allocation.
  EXPECT_EQ(std::string(tableDefs.get(), 40), Field("10", 4) + Field(std::string(30, 'N'), 36));

  const std::unique_ptr<char[]> companies = resource_->QueryFundCompanies(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
  const std::string name49 = company[1].second.substr(0, 49);
  // Each address fills at most 48 bytes and is followed by 2 zero bytes, which keeps the telephone
  // number at offset 216. The whole record is 310 bytes.
  EXPECT_EQ(std::string(companies.get(), 310),
            Field("1001", 8) + Field(name49, 50) + Field("张三", 20) + Field("李四", 20) + Field("北京市西城区", 48) +
                Zeros(2) + Field("北京市", 48) + Zeros(2) + Field("010-88066688", 24) + Field("010-88066566", 24) +
                Field("www.fund.example.cn", 64));

  const std::unique_ptr<char[]> funds = resource_->QueryFunds(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
  // The two dates at 288 and 292 are packed as year, month and day, with the time of day dropped.
  // The raised share at 296 is a 64-bit integer, written low byte first; the end date follows only
  // at 504, with the 16-bit status behind it.
  EXPECT_EQ(std::string(funds.get(), 512),
            Field("1001", 8) + Field("000001", 8) + Field("华夏成长", 20) + Field("开放式", 20) + Field("成长型", 16) +
                Field("稳健", 16) + Field("季报", 40) + Zeros(10) + Field("500001", 8) + Field("HX001", 40) +
                std::string(48, 'F') + Zeros(2) + Field("华夏证券", 48) + Zeros(4) + Le32(20030715) + Le32(20030801) +
                Hex("00f2052a01000000") + Field("中国建设银行", 48) + Zeros(52) + Field("安永华明", 48) + Zeros(2) +
                Field("金杜", 48) + Zeros(2) + Le32(20330715) + Le16(1) + Zeros(2));
  // Room for two records more, all zero.
  EXPECT_EQ(std::string(funds.get() + 512, 1024), Zeros(1024));

  const std::unique_ptr<char[]> statistics =
      resource_->QueryHoldingStatistics("10", count, error, 0, 0, nullptr, nullptr);
  ASSERT_EQ(count, 1) << error.GetString();
  // The value, 1500.5, is at 48 and the amount, 300, at 56, both as doubles. The last 24 bytes
  // stay zero at this stage: the changes against the previous report are filled in when the file
  // is converted.
  EXPECT_EQ(std::string(statistics.get(), 88), Le32(20100630) + Field("SZ", 4) + Field("000001", 8) +
                                                   Field("平安银行", 24) + Le32(12) + Zeros(4) +
                                                   Hex("0000000000729740") + Hex("0000000000c07240") + Zeros(24));
}

TEST_F(FundTablesTest, AMissingElementFailsTheQueryWithItsText) {
  using Query = std::function<std::unique_ptr<char[]>(CZylResource_Sifterra&, int&, CString&)>;
  const struct {
    const char* operation;
    // The member functions and the lambda fit one signature, so a single loop can run all four
    // queries. The lambda only supplies the extra arguments of the statistics query.
    Query query;
    const char* path;
    RecordElements record;
    std::vector<const char*> texts;  // by the record's elements, in order
  } queries[] = {
      {"TableDef!QueryList", &CZylResource_Sifterra::QueryTableDefs, "TableDefs/TableDef", TableDef("10", "资产组合"),
       {"无法获得表号节点！", "无法获得表名节点！"}},
      {"FundCorp!QueryList", &CZylResource_Sifterra::QueryFundCompanies, "FundCorps/FundCorp", FundCompany("1001"),
       {"无法获得基金公司代码节点！", "无法获得基金公司名称节点！", "无法获得法人代表节点！", "无法获得总经理节点！",
        "无法获得注册地址节点！", "无法获得办公地址节点！", "无法获得办公电话节点！", "无法获得传真节点！",
        "无法获得网址节点！"}},
      {"Fund!QueryList", &CZylResource_Sifterra::QueryFunds, "Funds/Fund", FundElements("000001"),
       {"无法获得基金公司代码节点！", "无法获得基金品种代码节点！", "无法获得基金品种简称节点！",
        "无法获得基金品种节点！", "无法获得基金类型节点！", "无法获得基金分类节点！", "无法获得基金特性节点！",
        "无法获得基金报表节点！", "无法获得交易所代码节点！", "无法获得基金公司定义的代码节点！",
        "无法获得基金发起人节点！", "无法获得基金托管人节点！", "无法获得基金会计事务所节点！",
        "无法获得基金律师事务所节点！", "无法获得基金状态节点！", "无法获得基金首次发行份额节点！",
        "无法获得基金成立日期节点！", "无法获得基金上市日期节点！", "无法获得基金终止日期节点！"}},
      {"FundReportDt!StatHoldStock",
       [](CZylResource_Sifterra& resource, int& count, CString& error) {
         return resource.QueryHoldingStatistics("10", count, error, 0, 0, nullptr, nullptr);
       },
       "RptSums/RptSum", Statistic("2010-06-30", "000001", "1", "1"),
       {"无法获得报告日期节点！", "无法获得对象类型节点！", "无法获得对象id节点！", "无法获得对象名称节点！",
        "无法获得份额总计节点！", "无法获得市值总计节点！", "无法获得基金个数节点！"}},
  };
  for (const auto& query : queries) {
    // The texts are looked up by the position of the removed element, so lists of different length
    // would read past the end of the shorter one or leave elements untried.
    ASSERT_EQ(query.record.size(), query.texts.size()) << query.operation;
    for (std::size_t missing = 0; missing < query.record.size(); ++missing) {
      RecordElements record = query.record;
      record.erase(record.begin() + static_cast<std::ptrdiff_t>(missing));
      // The first record is whole: the second one's gap fails the whole answer.
      Answer(query.operation, query.path, {query.record, record});
      int count = 0;
      CString error;
      EXPECT_EQ(query.query(*resource_, count, error), nullptr) << query.record[missing].first;
      // The count starts at 0 and ends at -1, which tells a failure from an answer without
      // records. The whole first record is not handed out either: the result is null.
      EXPECT_EQ(count, -1) << query.record[missing].first;
      EXPECT_STREQ(error.GetString(), query.texts[missing]) << query.record[missing].first;
    }
  }
}

TEST_F(FundTablesTest, NumbersThatDoNotReadAsNumbersReadZero) {
  const struct {
    const char* name;
    std::int64_t decimal;
    double floating;
    std::int32_t date;
  } cases[] = {
      {"", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"12abc", 12, 12, 12 * 10000},
      {" -7", -7, -7, -7 * 10000},
      {"99999999999999999999", INT64_MAX, 1e20, 0},
      {"nan", 0, 0, 0},
      {"2003-7-15", 2003, 2003, 20030705},
      {"2003-07-15", 2003, 2003, 20030715},
      {"99999999999-99-99", 99999999999, 99999999999, 99990899},  // wraps in 32 bits, as no date does
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sifterra::ReadDecimal(c.name), c.decimal) << c.name;
    EXPECT_DOUBLE_EQ(sifterra::ReadDouble(c.name), c.floating) << c.name;
    // A 0 in the date column means that the row makes no claim about ReadPackedDate.
    if (c.date) {
      EXPECT_EQ(sifterra::ReadPackedDate(c.name), c.date) << c.name;
    }
  }
  // The time is packed like the date: 9 * 10000 + 5 * 100 + 30 = 90530, so the leading zero of the
  // hour is lost.
  EXPECT_EQ(sifterra::ReadPackedTime("2003-07-15 09:05:30"), 90530);
}

// ---- The request pattern ---------------------------------------------------------------------------------------

TEST_F(FundTablesTest, EachQueryIsOneWaitModeRequestOnTheBranchRoute) {
  Answer("Fund!QueryList", "Funds/Fund", {});
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum", {});
  int count = 0;
  CString error;
  resource_->QueryFunds(count, error);
  EXPECT_EQ(count, 0);
  // Dates of 0 ask for the default period: five years back from the clock's date up to the end of
  // today, here 2021-03-16 to 2026-03-16. The packed dates of the next call take its place and
  // become the first second and the last second of their days.
  resource_->QueryHoldingStatistics("13", count, error, 0, 0, "SZ", "000001");
  resource_->QueryHoldingStatistics("11", count, error, 20100101, 20101231, "", nullptr);
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[0].route, kFundsRoute);
  EXPECT_EQ(heard_[0].body, "<Business/>");
  EXPECT_EQ(heard_[0].timeOut, 60);
  EXPECT_EQ(heard_[0].flags & 0x80, 0x80u);
  EXPECT_EQ(heard_[0].mode, CClntRequest::kWaitMode);
  // The statistics request may take twice as long as the list query, 120 against 60.
  EXPECT_EQ(heard_[1].timeOut, 120);
  EXPECT_EQ(heard_[1].body,
            "<Business><FundReportDt><StartTime>2021-03-16 00:00:01</StartTime>"
            "<EndTime>2026-03-16 23:59:59</EndTime><TableNo>13</TableNo><ObjectType>SZ</ObjectType>"
            "<ObjectID>000001</ObjectID></FundReportDt></Business>");
  EXPECT_EQ(heard_[2].body,
            "<Business><FundReportDt><StartTime>2010-01-01 00:00:01</StartTime>"
            "<EndTime>2010-12-31 23:59:59</EndTime><TableNo>11</TableNo></FundReportDt></Business>");

  // Five years before 29 February is the 28th.
  clock_->SetTimeOfDay(1709208000);  // 2024-02-29 12:00:00 UTC
  // Only the year is moved back, and 2019 has no 29 February, so the day has to be brought down to
  // one that exists. Without that the date could not be sent as it stands.
  resource_->QueryHoldingStatistics("10", count, error, 0, 0, nullptr, nullptr);
  EXPECT_NE(heard_.back().body.find("<StartTime>2019-02-28 00:00:01</StartTime>"), std::string::npos)
      << heard_.back().body;
}

TEST_F(FundTablesTest, ALinkDownIsShownInAManualRunAndWaitedOutInAScheduledOne) {
  client_->SetLinkUp(kFundsRoute, false);
  const struct {
    const char* name;
    int manual;
    std::size_t notices;
    std::uint64_t waitedMs;
  } cases[] = {
      {"scheduled run", 0, 0, 5000},
      {"manual run", 1, 1, 0},
  };
  for (const auto& c : cases) {
    resource_->m_bManualRun = c.manual;
    zylfc::ClearNotices();
    // The wait runs on the manual clock, so the 5000 ms can be measured exactly and the test does
    // not really take that long.
    const std::uint64_t before = win::CurrentClock().MonotonicMs();
    int count = 0;
    CString error;
    EXPECT_EQ(resource_->QueryFunds(count, error), nullptr) << c.name;
    EXPECT_EQ(count, -1) << c.name;
    EXPECT_STREQ(error.GetString(), "与服务器的连接已中断") << c.name;
    // In a manual run someone is there to read the notice, so the query returns at once. In a
    // scheduled run it holds the worker back for five seconds and shows nothing. Both report the
    // same failure and the same text.
    EXPECT_EQ(win::CurrentClock().MonotonicMs() - before, c.waitedMs) << c.name;
    const auto notices = zylfc::RecordedNotices();
    ASSERT_EQ(notices.size(), c.notices) << c.name;
    if (c.notices) {
      EXPECT_EQ(notices[0].text, "QOR连接中断...") << c.name;
    }
  }
  // A server's refusal while the link is up is neither shown nor waited for.
  client_->SetLinkUp(kFundsRoute, true);
  // The error text alone reaches the caller here. The link's state, not the failure as such,
  // decides whether there is a notice or a wait.
  Refuse("Fund!QueryList");
  zylfc::ClearNotices();
  int count = 0;
  CString error;
  EXPECT_EQ(resource_->QueryFunds(count, error), nullptr);
  EXPECT_STREQ(error.GetString(), "数据库忙");
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
}

// A server connection whose every answer is a failure with the link-down status bit 0x10.
class CLinkDownAnswers : public CZylResource {
 public:
  // The send itself reports success by setting the value behind lParam to 0, and the failure comes
  // only with the response attached to the request. That takes the query past its check for a
  // broken link before sending and into the one on the answer.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char**) override {
    if (code != kQorClientSendRequest) return 0;
    auto* request = reinterpret_cast<CClntRequest*>(wParam);
    *reinterpret_cast<DWORD*>(lParam) = 0;
    request->SetResponse(CResponse::CreateFailed(request->m_szOperation, "应答超时", -1, 0x10));
    return 0;
  }
};

class FundQueryTest : public zyltest::ClientHomeRootTest {
 protected:
  // This fixture starts no module, because the test has to register its own server connection in
  // place of the usual client resource.
  FundQueryTest() : ClientHomeRootTest("sifterra-fund-query") {}
};

TEST_F(FundQueryTest, AFailedAnswerWhileTheLinkIsDownIsShownOrWaitedOut) {
  win::ManualClock& clock = win::UseManualClock(kMarch16th2026);
  zylhost::ZylHost host;
  // The connection is registered under the client's own id and name, by which the resource under
  // test finds it. It has to be there before the host starts.
  ASSERT_TRUE(
      host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::make_unique<CLinkDownAnswers>()));
  auto owned = std::make_unique<CZylResource_Sifterra>();
  CZylResource_Sifterra& resource = *owned;
  ASSERT_TRUE(host.AddHostResource(4033, "Sifterra", "信息转换", std::move(owned)));
  host.Start();
  for (const int manual : {0, 1}) {
    resource.m_bManualRun = manual;
    zylfc::ClearNotices();
    const std::uint64_t before = clock.MonotonicMs();
    int count = 0;
    CString error;
    EXPECT_EQ(resource.QueryTableDefs(count, error), nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_STREQ(error.GetString(), "应答超时");
    EXPECT_EQ(clock.MonotonicMs() - before, manual ? 0u : 5000u) << manual;
    const auto notices = zylfc::RecordedNotices();
    ASSERT_EQ(notices.size(), manual ? 1u : 0u) << manual;
    if (manual) {
      // This notice differs from the one for a link found down before sending, so the two paths
      // can be told apart although both wait the same 5000 ms in a scheduled run.
      EXPECT_EQ(notices[0].text, "响应QOR应答失败...");
    }
  }
  // Without a fixture's TearDown for the host, the test shuts it down itself, again before the
  // manual clock is given up.
  host.Shutdown();
  win::UseRealClock();
}

// ---- The table files -----------------------------------------------------------------------------------------

class FundTableFilesTest : public FundTablesTest {
 protected:
  // The first argument says whether to write the file; the second is the row that the progress is
  // reported for.
  void Convert() { view_->ConvertFunds(1, kRow); }
  void AnswerFunds(const std::vector<std::string>& ids) {
    std::vector<RecordElements> records;
    for (const std::string& id : ids) records.push_back(FundElements(id));
    Answer("Fund!QueryList", "Funds/Fund", records);
  }
  static std::string FileBytes() { return FundBytes("fundcode.rep"); }
  // The stored record of a fund, as the query fills it.
  std::string RecordOf(const std::string& id) {
    // This replaces the answer for funds, so a test that uses the helper has to call AnswerFunds
    // again before it converts.
    AnswerFunds({id});
    int count = 0;
    CString error;
    const std::unique_ptr<char[]> records = resource_->QueryFunds(count, error);
    return std::string(records.get(), 512);
  }
  static fs::path FilePath() { return FundPath("fundcode.rep"); }

  static constexpr int kRow = 2;
};

TEST_F(FundTableFilesTest, AnAnswerWithoutRecordsWritesAHeaderEveryRun) {
  AnswerFunds({});
  Convert();
  const std::string header = TitleHeaderBytes(1, 512, 0, "", "", 0, 0, 0);
  EXPECT_EQ(FileBytes(), header);
  // Setting the file's time two days back makes a rewrite visible even when the bytes are the same
  // and both runs fall within the resolution of the file system's clock.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(FilePath(), stamp);
  Convert();
  EXPECT_EQ(FileBytes(), header);
  EXPECT_NE(fs::last_write_time(FilePath()), stamp) << "written again";
  // An empty answer is a success with 0 records, unlike the -1 of a failed query, and the file is
  // then a bare header.
  EXPECT_EQ(ProgressText(), "转换基金品种,共有:0");
  EXPECT_EQ(view_->m_Progress.row, kRow);
  EXPECT_EQ(view_->m_Progress.total, 1);
}

TEST_F(FundTableFilesTest, TheSameRecordsInAnotherOrderLeaveTheFileAlone) {
  // The expected records are taken first, since each call changes the answer. They are then
  // compared with what the conversion stores.
  const std::string a = RecordOf("000001"), b = RecordOf("000002"), c = RecordOf("000003");
  AnswerFunds({"000001", "000002"});
  Convert();
  ASSERT_EQ(FileBytes(), TitleHeaderBytes(1, 512, 2, "", "", 0, 0, 0) + a + b);
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(FilePath(), stamp);

  // The comparison with the stored file goes by content and not by position, so this answer counts
  // as unchanged. The file keeps the order a, b while the table in memory takes b, a.
  AnswerFunds({"000002", "000001"});
  Convert();
  EXPECT_EQ(FileBytes(), TitleHeaderBytes(1, 512, 2, "", "", 0, 0, 0) + a + b);
  EXPECT_EQ(fs::last_write_time(FilePath()), stamp);
  EXPECT_EQ(ProgressText(), "转换基金品种,共有:2");
  // The table is the answer's, in the answer's order.
  ASSERT_EQ(resource_->m_Funds.count, 2);
  EXPECT_EQ(std::string(resource_->m_Funds.records.get(), 512), b);

  // One record more rewrites the whole file.
  AnswerFunds({"000002", "000001", "000003"});
  Convert();
  // Once something has changed, the file takes the order of the new answer: b and a are swapped
  // compared with the file before, and c follows.
  EXPECT_EQ(FileBytes(), TitleHeaderBytes(1, 512, 3, "", "", 0, 0, 0) + b + a + c);

  // A shorter answer is the whole file.
  AnswerFunds({"000003"});
  Convert();
  // The size falls from three records to one, so nothing of the longer file may remain behind the
  // new end.
  EXPECT_EQ(FileBytes(), TitleHeaderBytes(1, 512, 1, "", "", 0, 0, 0) + c);
}

TEST_F(FundTableFilesTest, AStoredFileOfAnotherShapeIsWrittenAnew) {
  const std::string a = RecordOf("000001");
  const struct {
    const char* name;
    // Each row breaks one thing only. With records of 256 bytes and a count of 2 the file still
    // has the right length, so just the record size can give it away; the header size at offset 52
    // is likewise the only change in its row.
    std::string stored;
  } cases[] = {
      {"another mark", "X" + (TitleHeaderBytes(1, 512, 1, "", "", 0, 0, 0) + a).substr(1)},
      {"another record size", TitleHeaderBytes(1, 256, 2, "", "", 0, 0, 0) + a},
      {"another header size",
       (TitleHeaderBytes(1, 512, 1, "", "", 0, 0, 0) + a).replace(52, 4, Le32(112))},
      {"records cut short", TitleHeaderBytes(1, 512, 1, "", "", 0, 0, 0) + a.substr(0, 100)},
  };
  for (const auto& c : cases) {
    fs::remove(FilePath());
    std::ofstream(FilePath(), std::ios::binary) << c.stored;
    AnswerFunds({"000001"});
    Convert();
    // Header and one record make 108 + 512 = 620 bytes, and the comparison covers just these.
    EXPECT_EQ(FileBytes().substr(0, 620), TitleHeaderBytes(1, 512, 1, "", "", 0, 0, 0) + a) << c.name;
  }
}

TEST_F(FundTableFilesTest, AFailedQueryKeepsFileAndTable) {
  const struct {
    const char* name;
    int type;
    const char* operation;
    const char* path;
    RecordElements record;
    const char* file;
    const char* doneText;
    const char* failedText;
    // A pointer to member lets the loop check the table in memory that belongs to each file.
    sifterra::RecordTable CZylResource_Sifterra::*table;
  } cases[] = {
      {"table definitions", 100, "TableDef!QueryList", "TableDefs/TableDef",
       TableDef("10", "资产组合"), "funddef.rep", "转换基金报表定义,共有:1", "转换基金报表定义,共有:-1",
       &CZylResource_Sifterra::m_FundTableDefs},
      {"fund companies", 101, "FundCorp!QueryList", "FundCorps/FundCorp",
       FundCompany("1001"), "fundcomp.rep", "转换基金公司表,共有:1", "转换基金公司表,没有更新...",
       &CZylResource_Sifterra::m_FundCompanies},
      {"funds", 102, "Fund!QueryList", "Funds/Fund", FundElements("000001"), "fundcode.rep",
       "转换基金品种,共有:1", "转换基金品种,共有:-1", &CZylResource_Sifterra::m_Funds},
  };
  for (const auto& c : cases) {
    Answer(c.operation, c.path, {c.record});
    View::StandardConverter(c.type)(*view_, kRow, 0);
    EXPECT_EQ(ProgressText(), c.doneText) << c.name;
    const std::string stored = FundBytes(c.file);
    // More than the 108 header bytes means that a record was stored. Without this, a kept file
    // could not be told from one that was never filled.
    ASSERT_GT(stored.size(), 108u) << c.name;
    // The address is kept to show that the failed query leaves the very same buffer in place, not
    // merely one with equal content.
    const char* table = (resource_->*c.table).records.get();

    Refuse(c.operation);
    View::StandardConverter(c.type)(*view_, kRow, 0);
    // The company table has a failure text of its own, while the other two show the count of -1.
    EXPECT_EQ(ProgressText(), c.failedText) << c.name;
    EXPECT_EQ(view_->m_Progress.current, 0) << c.name;
    EXPECT_EQ(FundBytes(c.file), stored) << c.name;
    EXPECT_EQ((resource_->*c.table).records.get(), table) << c.name;
    EXPECT_EQ((resource_->*c.table).count, 1) << c.name;
  }
}

// A fund file that cannot be written (a folder in its place): the run ends saying so, never with its count.
TEST_F(FundTableFilesTest, AFileThatCannotBeWrittenIsNotReportedConverted) {
  const struct {
    const char* name;
    int type;
    const char* operation;
    const char* path;
    RecordElements record;
    const char* file;
    const char* failedText;
  } cases[] = {
      {"table definitions", 100, "TableDef!QueryList", "TableDefs/TableDef", TableDef("10", "资产组合"),
       "funddef.rep", "写入funddef.rep失败..."},
      {"fund companies", 101, "FundCorp!QueryList", "FundCorps/FundCorp", FundCompany("1001"), "fundcomp.rep",
       "写入fundcomp.rep失败..."},
      {"funds", 102, "Fund!QueryList", "Funds/Fund", FundElements("000001"), "fundcode.rep",
       "写入fundcode.rep失败..."},
      {"holding statistics", 105, "FundReportDt!StatHoldStock", "RptSums/RptSum",
       Statistic("2010-06-30", "000001", "1", "1"), "hold_zc.rep", "写入Hold_ZC.rep失败..."},
  };
  for (const auto& c : cases) {
    const fs::path blocked = win::MapPathForCreate(FundFile(c.file).c_str());
    // A folder with the file's name makes opening it for writing fail whatever the user's rights
    // are, so the test behaves the same under an administrator's account.
    fs::create_directories(blocked);
    Answer(c.operation, c.path, {c.record});
    // The flag is cleared before each run, so a 0 afterwards shows that the failed write did not
    // ask for the items to be saved.
    view_->m_bSaveNeeded = 0;
    View::StandardConverter(c.type)(*view_, kRow, 0);
    EXPECT_EQ(ProgressText(), c.failedText) << c.name;
    EXPECT_EQ(view_->m_bSaveNeeded, 0) << c.name;
    // The folder is empty and can be removed by a plain remove, unless the conversion has put
    // something into it.
    fs::remove(blocked);
  }
  // The query succeeded and only the write failed, so memory holds the new records although the
  // file does not.
  EXPECT_EQ(resource_->m_Funds.count, 1) << "the table is still taken";
}

TEST_F(FundTableFilesTest, WithoutWriteTheFundsFillOnlyTheTable) {
  AnswerFunds({"000001", "000002"});
  // The progress is emptied first, so that an empty text afterwards shows that filling the table
  // reports nothing.
  view_->m_Progress = {};
  view_->ConvertFunds(0, 0);
  EXPECT_EQ(resource_->m_Funds.count, 2);
  EXPECT_FALSE(fs::exists(FilePath()));
  EXPECT_EQ(ProgressText(), "");
}

// ---- The holding statistics -------------------------------------------------------------------------------------

class HoldingStatisticsTest : public FundTablesTest {
 protected:
  // The statistics of table 10 go to a file named in mixed case, and FileBytes reads it by its
  // lower-case name. Row 5 is where the progress is expected.
  void Convert() { view_->ConvertHoldingStatistics("10", "Hold_ZC.rep", 1, 5); }
  static std::string FileBytes() { return FundBytes("hold_zc.rep"); }
  // Record i of the file.
  static std::string Record(const std::string& file, int i) { return file.substr(108 + 88 * i, 88); }
};

TEST_F(HoldingStatisticsTest, EachRecordGetsItsChangeAgainstTheNextReportOfItsObject) {
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum",
         {Statistic("2010-06-30", "000001", "1500", "300"),   // against 2010-03-31 of 000001
          Statistic("2010-06-30", "000002", "800", "40"),     // against 2010-03-31 of 000002, whose value is 0
          Statistic("2010-03-31", "000001", "1200", "400"),   // against 2009-12-31 (the same date is skipped)
          Statistic("2010-03-31", "000001", "999", "99"),     // against 2009-12-31
          Statistic("2010-03-31", "000002", "0", "10"),       // the oldest of its object
          Statistic("2010-03-31", "000001", "1000", "100", "SH"),  // another object: its type differs
          Statistic("2009-12-31", "000001", "1000", "500")});
  Convert();
  const std::string file = FileBytes();
  ASSERT_EQ(file.size(), 108u + 7 * 88);
  EXPECT_EQ(file.substr(0, 108), TitleHeaderBytes(1, 88, 7, "", "", 0, 0, 0));
  // Each record is compared with the next one of the same type and id that has another date.
  // Record 0 goes against record 2: 1500 - 1200 = 300, which is 25 percent of 1200, and 300 - 400
  // = -100. Record 3 goes against record 6: 999 - 1000 = -1, or -0.1 percent, and 99 - 500 = -401.
  const struct {
    int record;
    double valueChange;
    float percent;
    double amountChange;
  } expected[] = {
      {0, 300, 25, -100}, {1, 800, 0, 30}, {2, 200, 20, -100}, {3, -1, -0.1f, -401},
      {4, 0, 0, 0},       {5, 0, 0, 0},    {6, 0, 0, 0},
  };
  for (const auto& e : expected) {
    const std::string record = Record(file, e.record);
    EXPECT_DOUBLE_EQ(DoubleAt(record, 64), e.valueChange) << e.record;
    EXPECT_FLOAT_EQ(FloatAt(record, 72), e.percent) << e.record;
    // The percentage is a 4-byte float at 72, and the 4 bytes behind it stay zero before the
    // double at 80.
    EXPECT_EQ(record.substr(76, 4), Zeros(4)) << e.record;
    EXPECT_DOUBLE_EQ(DoubleAt(record, 80), e.amountChange) << e.record;
  }
  EXPECT_EQ(ProgressText(), "转换基金持仓表Hold_ZC.rep,共有:7");
  EXPECT_EQ(view_->m_Progress.row, 5);
  EXPECT_EQ(view_->m_bSaveNeeded, 1);
}

TEST_F(HoldingStatisticsTest, AShorterAnswerIsTheWholeFileAndAFailureWritesNothing) {
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum",
         {Statistic("2010-06-30", "000001", "1", "1"), Statistic("2010-06-30", "000002", "2", "2")});
  Convert();
  const std::string before = FileBytes();
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum", {Statistic("2010-09-30", "000003", "3", "3")});
  Convert();
  const std::string after = FileBytes();
  // One record less takes exactly 88 bytes off the file: the old second record is cut away and not
  // left behind the new count.
  ASSERT_EQ(after.size(), before.size() - 88);
  EXPECT_EQ(after.substr(0, 108), TitleHeaderBytes(1, 88, 1, "", "", 0, 0, 0));
  EXPECT_EQ(ReadLe32(Record(after, 0), 0), 20100930);

  Refuse("FundReportDt!StatHoldStock");
  view_->m_bSaveNeeded = 0;
  Convert();
  // The failure is shown as a count of -1, and the file from the last good answer stays as it was.
  EXPECT_EQ(FileBytes(), after);
  EXPECT_EQ(ProgressText(), "转换基金持仓表Hold_ZC.rep,共有:-1");
  EXPECT_EQ(view_->m_bSaveNeeded, 0);
}

// ---- The scheduled walk ----------------------------------------------------------------------------------------

TEST_F(FundTablesTest, TheWorkerConvertsTheFundItemsOncePerPeriod) {
  Answer("TableDef!QueryList", "TableDefs/TableDef", {TableDef("10", "资产组合")});
  Answer("FundCorp!QueryList", "FundCorps/FundCorp", {FundCompany("1001")});
  Answer("Fund!QueryList", "Funds/Fund", {FundElements("000001")});
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum", {Statistic("2010-06-30", "000001", "1", "1")});
  const std::map<int, std::string> texts = {{100, "转换基金报表定义,共有:1"},
                                            {101, "转换基金公司表,共有:1"},
                                            {102, "转换基金品种,共有:1"},
                                            {105, "转换基金持仓表Hold_ZC.rep,共有:1"}};
  std::map<int, int> rows;  // by type
  for (int row = 0; row < view_->ItemList().GetItemCount(); ++row) {
    // Only the four fund items are left checked, so the walk passes over the rest and no other
    // conversion needs an answer from the server.
    sifterra::SifterraItem* item = view_->ItemList().Item(row);
    const bool keep = texts.contains(item->type);
    view_->ItemList().SetCheck(view_->ItemList().GetRecordLine(row), keep);
    if (!keep) continue;
    rows[item->type] = row;
    // A date in the past makes the item due, and the walk replaces it with today's once the item
    // is done. That change is what the test waits for.
    item->lastDate = 20200101;
    item->fixedOn = 0;  // due at any time of the day
  }
  view_->SendMessage(WM_COMMAND, View::kCmdStart);
  const auto allStamped = [&] {
    return std::ranges::all_of(rows, [&](const auto& typeRow) {
      // The view's row serves as the index of the resource's item here, so both lists have to be
      // in the same order.
      return resource_->ItemAt(typeRow.second)->lastDate == 20260316;
    });
  };
  ASSERT_TRUE(RunWorkerUntil(*clock_, allStamped));
  view_->SendMessage(WM_COMMAND, View::kCmdStop);
  // Stopping is a request and takes effect only when the worker gets to it. Items become editable
  // again once it has stopped, and their texts are read after that.
  ASSERT_TRUE(RunWorkerUntil(*clock_, [&] { return view_->CanEditItems(); }));

  for (const auto& [type, row] : rows) {
    EXPECT_EQ(win::FieldText(resource_->ItemAt(row)->progressText), texts.at(type)) << type;
    EXPECT_FLOAT_EQ(resource_->ItemAt(row)->progress, 100.0f) << type;
  }
  for (const char* file : {"funddef.rep", "fundcomp.rep", "fundcode.rep", "hold_zc.rep"})
    EXPECT_TRUE(fs::exists(FundPath(file))) << file;
  // Each of the four operations was asked once, so no item ran a second time while the worker was
  // going on.
  EXPECT_EQ(heard_.size(), 4u);

  // An hour on, none of them is due again.
  clock_->Advance(3600 * 1000);
  for (const auto& [type, row] : rows) EXPECT_EQ(view_->IsItemDue(row), 0) << type;
}

}  // namespace
