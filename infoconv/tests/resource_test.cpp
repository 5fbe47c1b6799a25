// The module's binding and its resource object: the entry functions' work, the information-service query and
// ResourceData codes 1 and 2, which store an information text and link it to the securities it names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/SifterraBinding.h"
#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "core/SifterraStartView.h"
#include "data/TitleFile.h"
#include "zyltest/FileSizeLimit.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "vandcore/ZylVandData.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylModule.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

namespace fs = std::filesystem;
namespace field = sifterra::info_record;

constexpr char kResourceRoute[] = "R00001";
constexpr std::time_t kMonday = 1773655200;  // 2026-03-16 10:00:00 UTC

TEST(SifterraBindingTest, NameFlagProductAndStartView) {
  char name[16];
  // The X after the terminator must survive: BindName may write the eight letters and one NUL, and
  // nothing behind them.
  std::memset(name, 'X', sizeof name);
  int flag = 0;
  EXPECT_EQ(sifterra::BindName(name, &flag), ZYL_MODULE_CHECK_VALUE);
  EXPECT_EQ(std::string(name, 10), std::string("Sifterra\0X", 10));
  EXPECT_EQ(flag, 1);

  // Releasing before anything was loaded destroys nothing.
  EXPECT_EQ(sifterra::ReleaseIcon(), 1);
  EXPECT_EQ(g_hSifterraIcon, nullptr);

  char product[64] = {};
  CRuntimeClass* startView = nullptr;
  // Set to a class beforehand, so the null found afterwards proves that BindStartPage clears it.
  CRuntimeClass* studioView = RUNTIME_CLASS(CZylSifterra_StartView);
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(sifterra::BindStartPage(&icon, &bitmap, product, &startView, &studioView), ZYL_MODULE_CHECK_VALUE);
  EXPECT_STREQ(product, "Zylmar信息转换");
  EXPECT_EQ(startView, RUNTIME_CLASS(CZylSifterra_StartView));
  EXPECT_EQ(studioView, nullptr);
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(bitmap, nullptr);
  EXPECT_EQ(g_hSifterraIcon, nullptr);  // the start page's icon is the host's to keep
  ::DestroyIcon(icon);
  ::DeleteObject(bitmap);
}

class SifterraResourceTest : public zyltest::ClientHomeRootTest {
 protected:
  SifterraResourceTest() : ClientHomeRootTest("sifterra-resource") {}

  void SetUp() override {
    // A fatal failure inside the base's SetUp only returns from that function; the wrapper makes
    // this one stop as well.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    win::UseManualClock(kMonday);
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    // The host takes ownership below, so the plain pointer is taken before the move and is good
    // only while the host keeps the resource.
    client_ = client.get();
    client_->AddServer({"营业部", kResourceRoute, "zhang", "", true});
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client)));
    // The two securities that texts are matched against; the tests name 600000 and leave 000001 as
    // the one that must stay unlinked.
    auto market = std::make_unique<vandcore::CZylVandData>();
    ASSERT_TRUE(market->AddSecurity("SH", "600000", "浦发银行"));
    ASSERT_TRUE(market->AddSecurity("SZ", "000001", "平安银行"));
    ASSERT_TRUE(host_.AddHostResource(100, "ZylVandData", "", std::move(market)));
    auto resource = std::make_unique<CZylResource_Sifterra>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(sifterra::kResourceId, "Sifterra", "信息转换", std::move(resource)));
    // Started only after all three resources are in place, since the module's resource works with
    // the other two.
    host_.Start();
  }
  void TearDown() override {
    // The host stops while the manual clock and the home folder still exist.
    host_.Shutdown();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  static LONG Store(int code, WPARAM which, char* record, const std::string& text) {
    // Goes through the host's lookup by name, as another module would call it. The record travels
    // as an LPARAM and the text with its length; the cast only meets the parameter's type.
    return CZylDataChannelCtrl::GetResourceData("Sifterra", code, which, reinterpret_cast<LPARAM>(record),
                                                const_cast<char*>(text.c_str()), static_cast<int>(text.size()),
                                                nullptr);
  }
  // An information record filed on 2026-03-16 under the text file name.
  static void MakeRecord(char* record, const char* fileName, const char* title = "公告") {
    // Everything not set below stays zero. The date and the file name settle where the text goes:
    // 20260316 and 1001.htt lead to hknw2026/id0316/1001.htt.
    std::memset(record, 0, field::kSize);
    field::SetInt(record, field::kInputDate, 20260316);
    field::SetInt(record, field::kInputTime, 93000);
    field::SetInt(record, field::kChangeDate, 20260316);
    win::CopyToField(record + field::kTitle, field::kTitleSize, title);
    win::CopyToField(record + field::kTextFileName, field::kTextFileNameSize, fileName);
  }
  // The client's C:\ZylQor lies under the test's root in lower case, so relative has to be in
  // lower case too.
  fs::path Home(const char* relative) const { return root_ / "c/zylqor" / relative; }

  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
};

TEST_F(SifterraResourceTest, OtherCodesAndANullRecordStoreNothing) {
  char record[field::kSize];
  MakeRecord(record, "1001.htt");
  EXPECT_EQ(Store(0, 1, record, "600000"), 0);
  EXPECT_EQ(Store(3, 1, record, "600000"), 0);
  // Codes other than 1 and 2 return before any folder is made.
  EXPECT_FALSE(fs::exists(Home("basedata")));
  EXPECT_EQ(Store(1, 1, nullptr, "600000"), 0);
  // Code 1 prepares the link folders and loads the markets before it looks at the record, so these
  // traces remain even when the record is null.
  EXPECT_TRUE(fs::is_directory(Home("basedata/info/link_sh")));
  EXPECT_FALSE(fs::exists(Home("basedata/info/hknw2026")));
  EXPECT_EQ(resource_->m_Markets.Count(1), 1);
}

TEST_F(SifterraResourceTest, ATextNamingASecurityIsStoredAndLinkedOnce) {
  char record[field::kSize];
  MakeRecord(record, "1001.htt");
  const std::string text = "关于600000的公告";
  // The result is 0 whether or not anything was stored, so these tests judge by the files.
  EXPECT_EQ(Store(1, 1, record, text), 0);
  const fs::path textFile = Home("basedata/info/hknw2026/id0316/1001.htt");
  ASSERT_TRUE(fs::exists(textFile));
  EXPECT_EQ(fs::file_size(textFile), text.size());
  const fs::path link = Home("basedata/info/link_sh/sh600000.hlk");
  ASSERT_TRUE(fs::exists(link));
  EXPECT_EQ(sifterra::IsIndexFile("C:\\ZylQor\\basedata\\info\\link_sh\\sh600000.hlk"), 1);
  EXPECT_FALSE(fs::exists(Home("basedata/info/link_sz")) && fs::exists(Home("basedata/info/link_sz/sz000001.hlk")));

  // The same text again (same date, time and length of the stored file) writes nothing.
  fs::remove(link);
  // The link was removed by hand; had the text been processed a second time, the link would be
  // back.
  EXPECT_EQ(Store(1, 1, record, text), 0);
  EXPECT_FALSE(fs::exists(link));
}

// A text that cannot be written (longer than the file-size limit, as on a nearly full disk) is linked to no
// security: no link file names a text that is not there.
TEST_F(SifterraResourceTest, ATextThatCannotBeWrittenIsLinkedNowhere) {
  char record[field::kSize];
  MakeRecord(record, "1001.htt");
  const std::string text = "关于600000的公告" + std::string(4096, 'x');
  // The limit applies in a child process, so the test itself can go on writing; the child hands
  // its result back as a string.
  EXPECT_EQ(zyltest::InChildUnderFileSizeLimit(1024, [&] { return std::to_string(Store(1, 1, record, text)); }),
            "0");
  // Not even the part that would fit under the limit may remain.
  EXPECT_FALSE(fs::exists(Home("basedata/info/hknw2026/id0316/1001.htt")));
  EXPECT_FALSE(fs::exists(Home("basedata/info/link_sh/sh600000.hlk")));
}

// A link file the disk cannot take (a file-size limit above the text's length and below the link file's, as on
// a nearly full disk): the text is not counted as stored, so the same text handed over again is linked then.
TEST_F(SifterraResourceTest, ALinkThatCannotBeWrittenIsMadeWhenTheTextComesAgain) {
  char record[field::kSize];
  MakeRecord(record, "1001.htt");
  const std::string text = "关于600000的公告";
  // The text has 16 bytes and passes under the limit of 200, while the link file is larger and
  // fails.
  EXPECT_EQ(zyltest::InChildUnderFileSizeLimit(200, [&] { return std::to_string(Store(1, 1, record, text)); }),
            "0");
  const fs::path link = Home("basedata/info/link_sh/sh600000.hlk");
  EXPECT_FALSE(fs::exists(link));

  // The text file may already be there from the first attempt, so its presence alone must not make
  // this call skip the link.
  EXPECT_EQ(Store(1, 1, record, text), 0);
  EXPECT_EQ(sifterra::IsIndexFile("C:\\ZylQor\\basedata\\info\\link_sh\\sh600000.hlk"), 1);
  EXPECT_EQ(fs::file_size(Home("basedata/info/hknw2026/id0316/1001.htt")), text.size());
}

TEST_F(SifterraResourceTest, NamesThatAreNoFilingNamesWriteNothing) {
  // A filing name is digits followed by .htt. These have a path to the parent folder, another
  // extension, a letter, no digits at all, and a separator in the middle.
  for (const char* name : {"..\\x.htt", "1001.txt", "a1.htt", ".htt", "10\\01.htt"}) {
    char record[field::kSize];
    MakeRecord(record, name);
    EXPECT_EQ(Store(2, 1, record, "600000"), 0) << name;
  }
  // The day's folder may have been made, but it must be empty.
  EXPECT_FALSE(fs::exists(Home("basedata/info/hknw2026/id0316")) &&
               !fs::is_empty(Home("basedata/info/hknw2026/id0316")));
  EXPECT_FALSE(fs::exists(Home("basedata/info/link_sh/sh600000.hlk")));
}

TEST_F(SifterraResourceTest, TheServiceQueryKeepsTheFirstService) {
  std::string body;
  // The handler writes to body by reference, so body has to outlive it; the second SetHandler
  // replaces it with one that captures nothing.
  client_->SetHandler("Service!QueryList", [&body](const CClntRequest& request) -> zylhost::QorAnswer {
    body = request.m_pBody ? request.m_pBody->ConvertToXML().GetString() : "";
    auto answer = std::make_unique<CQorNode>("Answer");
    // Two services under the same sort ID, so only the name shows which one was kept.
    for (const char* name : {"资讯一", "资讯二"}) {
      CQorNode* service = answer->AddMultiLevelNode("Services")->AddNode("Service");
      service->AddNode("Name", name);
      service->AddNode("SetInfoSortID", "S0001");
    }
    return answer;
  });
  EXPECT_EQ(resource_->QueryServices(), 1);
  EXPECT_STREQ(resource_->m_InfoService.Name, "资讯一");
  EXPECT_STREQ(resource_->m_InfoService.SetInfoSortID, "S0001");
  EXPECT_STREQ(resource_->Route(), kResourceRoute);
  EXPECT_NE(body.find("<Service><Type>信息资讯</Type></Service>"), std::string::npos) << body;

  // A text in place of a node is an error answer: the query returns 0 and the service kept earlier
  // stays as it was.
  client_->SetHandler("Service!QueryList", [](const CClntRequest&) -> zylhost::QorAnswer { return "不可用"; });
  EXPECT_EQ(resource_->QueryServices(), 0);
  EXPECT_STREQ(resource_->m_InfoService.Name, "资讯一");
}

}  // namespace
