#include <cstring>
#include <fstream>
#include <string>

#include "host/HostLog.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "win/gbk.h"

namespace {

using zylhost::ZylSecurityRecord;

class VandDataTest : public HostRootTest {
 protected:
  void SetUp() override {
    HostRootTest::SetUp();
    // The table is UTF-8; narrow literals are GBK.
    std::ofstream(root_ / "codes.txt") << win::GbkToUtf8("# codes\nSH600000 浦江银行\r\nsz000001 平安示例\n\nSH60000 太短\n"
                                          "SH600001\nSH60000X 坏号\nSH600002 名字太长名字太长名字太长名字太长名字太长\n");
    auto resource = std::make_unique<zylhost::CZylVandDataResource>(&host_.Log());
    loaded_ = resource->LoadCodeTable(root_ / "codes.txt");
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylVandDataId, zylhost::kZylVandDataName, "行情数据",
                                      std::move(resource)));
  }
  void TearDown() override {
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  LONG Ask(const char* number, const char* market, ZylSecurityRecord& record, int length = sizeof(ZylSecurityRecord)) {
    return CZylDataChannelCtrl::GetResourceData(zylhost::kZylVandDataName, zylhost::kVandDataSecurityName,
                                                reinterpret_cast<WPARAM>(number), reinterpret_cast<LPARAM>(market),
                                                reinterpret_cast<char*>(&record), length, nullptr);
  }

  zylhost::ZylHost host_;
  int loaded_ = 0;
};

TEST_F(VandDataTest, KnownCodeFillsTheRecordWithTheNameAtByte11) {
  EXPECT_EQ(loaded_, 2) << "bad lines skipped";
  ZylSecurityRecord record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(Ask("600000", "SH", record), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 11, "浦江银行");
  EXPECT_STREQ(record.szMarket, "SH");
  EXPECT_STREQ(record.szCode, "600000");
  EXPECT_EQ(record.dwExtension, 0u) << "no extension block for the caller to free";
  ASSERT_EQ(Ask("000001", "SZ", record), 0) << "the table's market case doesn't matter";
  EXPECT_STREQ(record.szName, "平安示例");
}

TEST_F(VandDataTest, UnknownCodesAndBadArgumentsAreRefusedWithTheRecordUntouched) {
  const struct {
    const char* what;
    const char* number;
    const char* market;
    int length;
  } cases[] = {
      {"unknown number", "600001", "SH", 136},
      {"other market", "600000", "SZ", 136},
      {"number not six digits", "60000", "SH", 136},
      {"market too long", "600000", "SHA", 136},
      {"no number", nullptr, "SH", 136},
      {"no market", "600000", nullptr, 136},
      {"buffer too short", "600000", "SH", 135},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZylSecurityRecord record;
    std::memset(&record, 0x55, sizeof record);
    EXPECT_LT(Ask(c.number, c.market, record, c.length), 0);
    EXPECT_EQ(static_cast<unsigned char>(record.szName[0]), 0x55u);
  }
  EXPECT_FALSE(host_.Log().EventsOf(zylhost::HostEvent::Kind::Request).empty()) << "the reasons are logged";
}

}  // namespace
