// The publishing view's road end to end: the built relay program (started as the runner starts it) and the
// web-service stand-in with an outline store.  A published marquee is kept by the service and announced; the
// offline fetch finds a stored marquee through both queries and shows it.  The relay answers in real time,
// so the tests wait (bounded) for what it brings.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/QorClientResource.h"
#include "marquee_road_support.h"
#include "publish/SendRollMsgView.h"
#include "senddlg/SendDtDlg.h"
#include "tickerra_test_support.h"
#include "websvc/WebServiceStandIn.h"
#include "win/button.h"
#include "win/uidriver.h"
#include "zyltest/Texts.h"
#include "zyltest/WaitUntil.h"

namespace {

using zyltest::Utf8;

class MarqueeRoadTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
    tables_.groups = {tickerra_test::Group("G0", "总部"), tickerra_test::Group("G1", "一组")};
    module_ = std::make_unique<TickerraUnderHost>(&tables_);
    // The built relay program takes the place of the fixture's relay stand-in.
    module_->relay.DestroyWindow();
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    client->SetHandler(tickerra_test::kNotifyOperation, [this](const CClntRequest&) -> zylhost::QorAnswer {
      ++onlineNotices_;
      return std::make_unique<CQorNode>("Answer");
    });
    ASSERT_TRUE(module_->host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client)));
    ASSERT_NO_FATAL_FAILURE(road_.Start());
    ASSERT_TRUE(module_->LogIn(tickerra_test::LoginAnswer(tickerra_test::Service("OutlineSvr", road_.Address()))));
    view_ = module_->View();
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    module_.reset();
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }

  tickerra_test::MessagingTables tables_;
  std::unique_ptr<TickerraUnderHost> module_;
  CSendRollMsgView* view_ = nullptr;
  int onlineNotices_ = 0;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  tickerra_test::OutlineRoad road_;
};

TEST_F(MarqueeRoadTest, APublishedMarqueeIsKeptByTheServiceAndAnnounced) {
  ASSERT_NO_FATAL_FAILURE(road_.LoadOutlines(""));
  view_->GroupList().List().SetCheck(1, BST_CHECKED);
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {tickerra_test::RunUntilTheRelayEndsIt(*clock_)});

  ASSERT_EQ(view_->Publish("开盘提示", "", "", 1), 1);
  win::PumpMessages();

  const std::vector<zylwebsvc::OutlineRecord> records = road_.Service().OutlineRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, Utf8(u8"走马灯"));
  EXPECT_EQ(records[0].senderId, tickerra_test::kUserId);
  EXPECT_EQ(records[0].title, "1");
  EXPECT_EQ(records[0].content, Utf8(u8"开盘提示"));
  EXPECT_NE(records[0].document.find("<ReciverGroupID>G1,</ReciverGroupID>"), std::string::npos);
  EXPECT_EQ(onlineNotices_, 1);
  EXPECT_EQ(module_->Ticker()->Entries()[0].text, "开盘提示");
}

TEST_F(MarqueeRoadTest, TheOfflineFetchShowsAStoredMarquee) {
  ASSERT_NO_FATAL_FAILURE(road_.LoadOutlines(
      Utf8(u8"<Business><SubOperation>走马灯</SubOperation><UserID>001001000002</UserID><ReciverID/>"
           u8"<Title>2</Title><Info><ShortContent>收盘提示</ShortContent><Time>{today} 11:50:00</Time>"
           u8"</Info></Business>")));
  WriteConfig("ZMD_STARTTIME", "1");
  module_->Send(CZylQorBrevResource::kCodeOfflineFetch);
  clock_->Advance(1000);

  ASSERT_TRUE(zyltest::PumpUntil([this] { return !view_->LastShownTime().IsEmpty(); }));

  std::tm local{};
  const std::time_t now = tickerra_test::kNow;
  localtime_r(&now, &local);
  char day[16] = "";
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  EXPECT_EQ(view_->LastShownTime(), CString(day) + " 11:50:00.000");
  EXPECT_EQ(module_->Ticker()->Entries()[0].text, "收盘提示");
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "收盘提示");
}

}  // namespace
