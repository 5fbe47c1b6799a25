#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "win/gbk.h"
#include "zylfc/ZylResource.h"

namespace {

constexpr int kSecurityName = 0x10000053;
constexpr int kSecurityRecordSize = 136;
constexpr int kSecurityNameOffset = 11;
constexpr int kQuote = 0x10000004;
constexpr int kQuoteRecordSize = 8288;

class AnalysisStandInsTest : public HostRootTest {
 protected:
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

  static std::string SecurityName(const char* number) {
    char record[kSecurityRecordSize] = {};
    const LONG result = CZylDataChannelCtrl::GetResourceData("ZylVandData", kSecurityName,
                                                             reinterpret_cast<WPARAM>(number),
                                                             reinterpret_cast<LPARAM>("SH"), record, sizeof record, nullptr);
    return result == 0 ? record + kSecurityNameOffset : "";
  }
  static LONG Ask(const char* name, int code) {
    return CZylDataChannelCtrl::GetResourceData(name, code, 0, 0, nullptr, 0, nullptr);
  }
  int RequestsOf(const std::string& module) {
    int count = 0;
    for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
      count += event.subject == module;
    return count;
  }

  zylhost::ZylHost host_;
};

TEST_F(AnalysisStandInsTest, WithoutAStartModuleTheHostServesEveryNameAndLogsTheCalls) {
  std::ofstream(root_ / zylhost::kAnswerScriptFixture) << "VandBSTask 0x4000013 4\nZylTrdExt 4 -1\n";
  {
    zylhost::AnalysisStandIns standIns(host_, root_);
    for (const char* name :
         {"ZylVandData", "ZylVandIndex", "ZylBaseView", "ZylTradCtrl", "VandBSTask", "ZylDataCtrl", "ZylTrdExt"})
      EXPECT_NE(CZylDataChannelCtrl::GetResourceClass(name), nullptr) << name;
    EXPECT_EQ(SecurityName("600000"), "浦江银行") << "the fixtures' code table";
    std::vector<char> quote(kQuoteRecordSize);
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylVandData", kQuote, reinterpret_cast<WPARAM>("600036"), 0,
                                                   quote.data(), kQuoteRecordSize, nullptr),
              0x00010000)
        << "the trading server's quotes";
    EXPECT_EQ(Ask("ZylTradCtrl", -12), 1);
    EXPECT_EQ(Ask("VandBSTask", 0x4000013), 4) << "the fixtures' answer script";
    EXPECT_EQ(Ask("ZylDataCtrl", 1), 0) << "no answer scripted";
    EXPECT_EQ(Ask("ZylTrdExt", 4), -1) << "the trade extension's connection refused by the script";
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
  std::ofstream(root_ / zylhost::kCodeTableFixture, std::ios::app) << win::GbkToUtf8("SH600001 第二家\n");
  zylhost::AnalysisStandIns second(host_, root_);
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("ZylVandData"), data);
  EXPECT_EQ(SecurityName("600001"), "第二家") << "the table went into the object that serves the name";
  EXPECT_TRUE(host_.Log().EventsOf(zylhost::HostEvent::Kind::Refused).empty()) << "nothing registered twice";
}

}  // namespace
