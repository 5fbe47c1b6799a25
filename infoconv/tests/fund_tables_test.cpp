// The fund tables and the holding statistics under the host, over the server connection's stand-in: the
// request pattern, the records against bytes spelled out by hand, the table files and the statistics files,
// and the scheduled walk of their items.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FundQuery.h"
#include "core/SifterraResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "sifterra_test_support.h"
#include "views/ZylSifterra_View.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using namespace sifterra_test;
using View = CZylSifterra_View;
using Elements = std::vector<std::pair<std::string, std::string>>;

constexpr char kRoute[] = "R00001";
// 2026-03-16 10:00:00 UTC.
constexpr std::time_t kMonday = 1773655200;

std::string Le16(int value) { return Le32(value).substr(0, 2); }

// One answer element per record, its children in the order given.
std::unique_ptr<CQorNode> AnswerOf(const char* path, const std::vector<Elements>& records) {
  auto answer = std::make_unique<CQorNode>("Answer");
  for (const Elements& record : records) {
    CQorNode* element = answer->AddMultiLevelNode(path);
    for (const auto& [name, text] : record) element->AddNode(name.c_str(), text.c_str());
  }
  return answer;
}

Elements TableDef(const std::string& number, const std::string& name) { return {{"TableNo", number}, {"Name", name}}; }

Elements FundCompany(const std::string& id) {
  return {{"CorpID", id},           {"Name", "华夏基金管理有限公司"},  {"ArtificialPerson", "张三"},
          {"GeneralManager", "李四"}, {"RegisterAddress", "北京市西城区"}, {"OfficeAddress", "北京市"},
          {"Tel", "010-88066688"},   {"Fax", "010-88066566"},         {"Website", "www.fund.example.cn"}};
}

Elements Fund(const std::string& id, const std::string& name = "华夏成长证券投资基金") {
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

Elements Statistic(const std::string& date, const std::string& id, const std::string& value,
                   const std::string& amount, const std::string& type = "SZ") {
  return {{"ReportDate", date},   {"ObjectType", type},  {"ObjectID", id},  {"ObjectName", "平安银行"},
          {"AmountSum", amount}, {"ValueSum", value}, {"FundSum", "12"}};
}

class FundTablesTest : public zyltest::ClientHomeRootTest {
 protected:
  FundTablesTest() : ClientHomeRootTest("sifterra-funds") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock(kMonday);
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    client_ = client.get();
    client_->AddServer({"营业部", kRoute, "zhang", "", true});
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client)));
    auto resource = std::make_unique<CZylResource_Sifterra>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(4033, "Sifterra", "信息转换", std::move(resource)));
    host_.Start();
    view_ = dynamic_cast<View*>(CZylDataChannelCtrl::GetZylView(4034));
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(4034));
    resource_->m_bManualRun = 0;
    zylfc::ClearNotices();
  }
  void TearDown() override {
    host_.Shutdown();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The operation answers with these records (and notes the requests it heard).
  void Answer(const char* operation, const char* path, std::vector<Elements> records) {
    client_->SetHandler(operation, [this, path, records](const CClntRequest& request) -> zylhost::QorAnswer {
      heard_.push_back({win::FieldText(request.m_szOperation), win::FieldText(request.m_szRoute),
                        request.m_pBody ? request.m_pBody->ConvertToXML().GetString() : "", request.m_nTimeOut,
                        request.m_dwFlags, request.m_nMode});
      return AnswerOf(path, records);
    });
  }
  void Refuse(const char* operation) {
    client_->SetHandler(operation, [](const CClntRequest&) -> zylhost::QorAnswer { return "数据库忙"; });
  }
  static std::string FundFile(const char* name) { return std::string("C:\\ZylQor\\basedata\\fund\\") + name; }
  std::string ProgressText() const { return win::FieldText(view_->m_Progress.text); }

  struct Heard {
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
  Elements company = FundCompany("1001");
  company[1].second = "A" + std::string(25 * 2, '\0');
  for (int i = 0; i < 25; ++i) company[1].second.replace(1 + 2 * i, 2, "华");
  Answer("FundCorp!QueryList", "FundCorps/FundCorp", {company});
  // "Name" of 60 letters fills its 48 bytes without a NUL.
  Answer("Fund!QueryList", "Funds/Fund", {Fund("000001", std::string(60, 'F'))});
  Answer("FundReportDt!StatHoldStock", "RptSums/RptSum",
         {Statistic("2010-06-30 00:00:00", "000001", "1500.5", "300")});

  int count = 0;
  CString error;
  const std::unique_ptr<char[]> tableDefs = resource_->QueryTableDefs(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
  EXPECT_EQ(std::string(tableDefs.get(), 40), Field("10", 4) + Field(std::string(30, 'N'), 36));

  const std::unique_ptr<char[]> companies = resource_->QueryFundCompanies(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
  const std::string name49 = company[1].second.substr(0, 49);
  EXPECT_EQ(std::string(companies.get(), 310),
            Field("1001", 8) + Field(name49, 50) + Field("张三", 20) + Field("李四", 20) + Field("北京市西城区", 48) +
                Zeros(2) + Field("北京市", 48) + Zeros(2) + Field("010-88066688", 24) + Field("010-88066566", 24) +
                Field("www.fund.example.cn", 64));

  const std::unique_ptr<char[]> funds = resource_->QueryFunds(count, error);
  ASSERT_EQ(count, 1) << error.GetString();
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
  EXPECT_EQ(std::string(statistics.get(), 88), Le32(20100630) + Field("SZ", 4) + Field("000001", 8) +
                                                   Field("平安银行", 24) + Le32(12) + Zeros(4) +
                                                   Hex("0000000000729740") + Hex("0000000000c07240") + Zeros(24));
}

TEST_F(FundTablesTest, AMissingElementFailsTheQueryWithItsText) {
  const struct {
    const char* operation;
    const char* path;
    Elements record;
    std::vector<const char*> texts;  // by the record's elements, in order
  } queries[] = {
      {"TableDef!QueryList", "TableDefs/TableDef", TableDef("10", "资产组合"),
       {"无法获得表号节点！", "无法获得表名节点！"}},
      {"FundCorp!QueryList", "FundCorps/FundCorp", FundCompany("1001"),
       {"无法获得基金公司代码节点！", "无法获得基金公司名称节点！", "无法获得法人代表节点！", "无法获得总经理节点！",
        "无法获得注册地址节点！", "无法获得办公地址节点！", "无法获得办公电话节点！", "无法获得传真节点！",
        "无法获得网址节点！"}},
      {"Fund!QueryList", "Funds/Fund", Fund("000001"),
       {"无法获得基金公司代码节点！", "无法获得基金品种代码节点！", "无法获得基金品种简称节点！",
        "无法获得基金品种节点！", "无法获得基金类型节点！", "无法获得基金分类节点！", "无法获得基金特性节点！",
        "无法获得基金报表节点！", "无法获得交易所代码节点！", "无法获得基金公司定义的代码节点！",
        "无法获得基金发起人节点！", "无法获得基金托管人节点！", "无法获得基金会计事务所节点！",
        "无法获得基金律师事务所节点！", "无法获得基金状态节点！", "无法获得基金首次发行份额节点！",
        "无法获得基金成立日期节点！", "无法获得基金上市日期节点！", "无法获得基金终止日期节点！"}},
      {"FundReportDt!StatHoldStock", "RptSums/RptSum", Statistic("2010-06-30", "000001", "1", "1"),
       {"无法获得报告日期节点！", "无法获得对象类型节点！", "无法获得对象id节点！", "无法获得对象名称节点！",
        "无法获得份额总计节点！", "无法获得市值总计节点！", "无法获得基金个数节点！"}},
  };
  for (const auto& query : queries) {
    ASSERT_EQ(query.record.size(), query.texts.size()) << query.operation;
    for (std::size_t missing = 0; missing < query.record.size(); ++missing) {
      Elements record = query.record;
      record.erase(record.begin() + static_cast<std::ptrdiff_t>(missing));
      // The first record is whole: the second one's gap fails the whole answer.
      Answer(query.operation, query.path, {query.record, record});
      int count = 0;
      CString error;
      std::unique_ptr<char[]> records;
      const std::string operation = query.operation;
      if (operation == "TableDef!QueryList") records = resource_->QueryTableDefs(count, error);
      if (operation == "FundCorp!QueryList") records = resource_->QueryFundCompanies(count, error);
      if (operation == "Fund!QueryList") records = resource_->QueryFunds(count, error);
      if (operation == "FundReportDt!StatHoldStock")
        records = resource_->QueryHoldingStatistics("10", count, error, 0, 0, nullptr, nullptr);
      EXPECT_EQ(records, nullptr) << query.record[missing].first;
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sifterra::ReadDecimal(c.name), c.decimal) << c.name;
    EXPECT_DOUBLE_EQ(sifterra::ReadDouble(c.name), c.floating) << c.name;
    if (c.date) {
      EXPECT_EQ(sifterra::ReadPackedDate(c.name), c.date) << c.name;
    }
  }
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
  resource_->QueryHoldingStatistics("13", count, error, 0, 0, "SZ", "000001");
  resource_->QueryHoldingStatistics("11", count, error, 20100101, 20101231, "", nullptr);
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[0].route, kRoute);
  EXPECT_EQ(heard_[0].body, "<Business/>");
  EXPECT_EQ(heard_[0].timeOut, 60);
  EXPECT_EQ(heard_[0].flags & 0x80, 0x80u);
  EXPECT_EQ(heard_[0].mode, CClntRequest::kWaitMode);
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
  resource_->QueryHoldingStatistics("10", count, error, 0, 0, nullptr, nullptr);
  EXPECT_NE(heard_.back().body.find("<StartTime>2019-02-28 00:00:01</StartTime>"), std::string::npos)
      << heard_.back().body;
}

TEST_F(FundTablesTest, ALinkDownIsShownInAManualRunAndWaitedOutInAScheduledOne) {
  client_->SetLinkUp(kRoute, false);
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
    const std::uint64_t before = win::CurrentClock().MonotonicMs();
    int count = 0;
    CString error;
    EXPECT_EQ(resource_->QueryFunds(count, error), nullptr) << c.name;
    EXPECT_EQ(count, -1) << c.name;
    EXPECT_STREQ(error.GetString(), "与服务器的连接已中断") << c.name;
    EXPECT_EQ(win::CurrentClock().MonotonicMs() - before, c.waitedMs) << c.name;
    const auto notices = zylfc::RecordedNotices();
    ASSERT_EQ(notices.size(), c.notices) << c.name;
    if (c.notices) {
      EXPECT_EQ(notices[0].text, "QOR连接中断...") << c.name;
    }
  }
  // A server's refusal while the link is up is neither shown nor waited for.
  client_->SetLinkUp(kRoute, true);
  Refuse("Fund!QueryList");
  zylfc::ClearNotices();
  int count = 0;
  CString error;
  EXPECT_EQ(resource_->QueryFunds(count, error), nullptr);
  EXPECT_STREQ(error.GetString(), "数据库忙");
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
}

}  // namespace
