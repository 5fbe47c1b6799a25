/*
 * Checks that the RiriZir resource answers 1 and writes what a call carried to the host log,
 * whether it is reached through CZylDataChannelCtrl or called directly on the object. The fixture
 * registers the resource with a ZylHost under its id and name and hands it that host's own log. A
 * test makes its call and then reads the log back through Requests(), so nothing is passed between
 * the two but the log.
 */
#include <memory>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/RiriZirResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "zylfc/ClntRequest.h"

namespace {

class RiriZirTest : public HostRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HostRootTest::SetUp());
    ASSERT_TRUE(host_.AddHostResource(zylhost::kRiriZirId, zylhost::kRiriZirName, "资讯",
                                      std::make_unique<zylhost::CRiriZirResource>(&host_.Log())));
  }
  void TearDown() override {
    // The host goes down first, while what the base fixture set up is still in place.
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  std::vector<std::string> Requests() {
    std::vector<std::string> requests;
    // Other kinds of event in the log are left out, so a test can compare the whole result with
    // the calls it made.
    for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
      requests.push_back(event.subject + ": " + event.text);
    return requests;
  }

  zylhost::ZylHost host_;
};

TEST_F(RiriZirTest, LogsEveryCodeWithWhatItCarriesAndAnswersOne) {
  // The cases carry the raw addresses of this text and of the two responses in wParam, so all
  // three have to outlive the loop below.
  const CString notice = "资讯公告";
  const auto answer = CResponse::CreateFromXML("InfoSort!GetChildren", "<Sorts><Sort>行情</Sort></Sorts>");
  const auto failed = CResponse::CreateFailed("InfoSort!GetChildren", "服务器忙");
  // What wParam means depends on the code: a CString for the notice, a CResponse for the sort
  // answer, a plain number otherwise. Zero is therefore logged as "no text" or "no answer" for the
  // first two, but as "wParam 0" for a fetch or refresh.
  const struct {
    const char* name;
    int code;
    WPARAM wParam;
    std::string logged;
  } cases[] = {
      {"offline fetch", zylhost::kRiriZirOfflineFetch, 0, "RiriZir: code 0x30003051, wParam 0"},
      {"notice", zylhost::kRiriZirNotice, reinterpret_cast<WPARAM>(&notice),
       "RiriZir: code 0x30003053, text \"资讯公告\""},
      {"notice without text", zylhost::kRiriZirNotice, 0, "RiriZir: code 0x30003053, no text"},
      {"sort answer", zylhost::kRiriZirInfoSortAnswer, reinterpret_cast<WPARAM>(answer.get()),
       "RiriZir: code 0x30003055, answer InfoSort!GetChildren: <Sorts><Sort>行情</Sort></Sorts>"},
      {"failed sort answer", zylhost::kRiriZirInfoSortAnswer, reinterpret_cast<WPARAM>(failed.get()),
       "RiriZir: code 0x30003055, answer InfoSort!GetChildren failed: 服务器忙"},
      {"no sort answer", zylhost::kRiriZirInfoSortAnswer, 0, "RiriZir: code 0x30003055, no answer"},
      {"refresh", zylhost::kRiriZirRefresh, 0, "RiriZir: code 0x30003058, wParam 0"},
      {"another code", 0x30003099, 7, "RiriZir: code 0x30003099, wParam 7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData(zylhost::kRiriZirName, c.code, c.wParam, 0, nullptr, 0, nullptr), 1)
        << c.name;
    // The cases share one log that keeps growing, so just the newest entry is compared.
    EXPECT_EQ(Requests().back(), c.logged) << c.name;
  }
}

TEST_F(RiriZirTest, ADirectCallIsLoggedAsWell) {
  CZylResource* ririZir = CZylDataChannelCtrl::GetResourceClass(zylhost::kRiriZirName);
  ASSERT_NE(ririZir, nullptr);
  EXPECT_EQ(ririZir->ResourceData(zylhost::kRiriZirOfflineFetch, 0, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(Requests(), std::vector<std::string>{"RiriZir: code 0x30003051, wParam 0"});
}

}  // namespace
