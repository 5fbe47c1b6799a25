// The history download end to end: the module under a host of the test's own, the built relay program started
// as the runner starts it, and the web-service stand-in answering from a mailbox whose history the test
// writes.  "补齐" opens the dialog, which the UI driver works as a user would; the relay and the service answer
// in real time, so the script waits (bounded) for what they bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/PostwickResource.h"
#include "frame/DownHistroryMailDlg.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "postwick_test_support.h"
#include "relay_process.h"
#include "views/ZylMailInfoView.h"
#include "websvc/WebServiceStandIn.h"
#include "win/copydata.h"
#include "win/datetime.h"
#include "win/uidriver.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace postwick_test;
using Dlg = CDownHistroryMailDlg;

constexpr char kServicePath[] = "EmailWebService";

// The fixture is UTF-8, while plain literals are GBK.
const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct HistoryMail {
  int infoId;
  const char* inputTime;
  const char* title;  // UTF-8
};

// A mailbox fixture (UTF-8) with no waiting mail and the history of kUserId.
std::string HistoryFixture(const std::vector<HistoryMail>& mails) {
  std::string xml = "<Mailbox>";
  for (const HistoryMail& mail : mails) {
    xml += std::string("<HistoryMail Owner=\"") + kUserId + "\">" + Element("InfoID", std::to_string(mail.infoId)) +
           Element("SendToID", kUserId) + "<ChaoSender></ChaoSender>" + Element("FromUserID", "001001000003") +
           Element("FromUserName", "lilei@zylmar") + Element("InputTime", mail.inputTime) +
           Element("Title", mail.title) + Element("InfoSize", "64") + Element("DtCount", "0") +
           Element("ShortContent", "<![CDATA[<p>history " + std::to_string(mail.infoId) + "</p>]]>") +
           "</HistoryMail>";
  }
  return xml + "</Mailbox>";
}

class HistoryRoadTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    driver_.Reset();
    service_ = std::make_unique<zylwebsvc::WebServiceStandIn>(serviceFolder_.Path());
    ASSERT_TRUE(service_->Start());
    win::SetCrossProcessFolder(windowsFolder_.Path().string());
    relay_ = std::make_unique<relaytest::RelayProcess>(
        std::vector<std::string>{"--windows-dir=" + windowsFolder_.Path().string()});
    ASSERT_TRUE(relay_->Ready());
  }
  void TearDown() override {
    if (started_) host_.Shutdown();
    relay_.reset();
    win::DisableCrossProcessWindows();
    if (service_) service_->Stop();
    EXPECT_TRUE(driver_.Finish().empty());
    PostwickRootTest::TearDown();
  }

  void StartModule(const std::string& mailbox) {
    const std::filesystem::path file = serviceFolder_.Path() / "Mailbox.xml";
    std::ofstream(file) << mailbox;
    std::string reason;
    ASSERT_TRUE(service_->LoadMailbox(file, reason)) << reason;
    service_->SetMailTokenWord(kTokenWord);
    auto resource = std::make_unique<CPostwickResource>();
    CPostwickResource* module = resource.get();
    ASSERT_TRUE(host_.AddHostResource(PostwickUnderHost::kModuleId, "Postwick", "Zylmar邮箱", std::move(resource)));
    host_.Start();
    started_ = true;
    CQorNode answer;
    ASSERT_TRUE(answer.LoadXML(CString(LoginAnswer(Service("EmailSvr", service_->Address(kServicePath))))));
    ASSERT_TRUE(host_.OpenUserDocument(&answer, kRoute, kUserId));
    frame_ = module->GetMailFrame(0);
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    win::PumpMessages();
  }

  // The dialog that is up: the active window's object.
  static Dlg* Dialog() { return dynamic_cast<Dlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }
  static bool Idle() {
    Dlg* dialog = Dialog();
    return dialog && dialog->GetDlgItem(Dlg::kQueryButton)->IsWindowEnabled() &&
           dialog->GetDlgItem(Dlg::kDownloadButton)->IsWindowEnabled();
  }
  static int Rows() { return Dialog() ? Dialog()->m_HistoryList.GetItemCount() : -1; }

  std::vector<std::string> Operations() const {
    std::vector<std::string> operations;
    for (const zylwebsvc::WebServiceCall& call : service_->Calls()) operations.push_back(call.operation);
    return operations;
  }
  std::vector<std::string> StoredMails() const {
    std::vector<std::string> mails;
    for (const MailRecord& mail :
         frame_->m_pInfoView->m_MailDb.QueryMails("SELECT * FROM MailInfo ORDER BY MAIL_ID"))
      mails.push_back(std::string(mail.strMsgId) + " " + std::string(mail.strSubject) + " " +
                      std::string(mail.strDate) + " " + std::string(mail.strStatus));
    return mails;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  zyltest::TempFolder serviceFolder_{"mail-service"};
  zyltest::TempFolder windowsFolder_{"relay-windows"};
  std::unique_ptr<zylwebsvc::WebServiceStandIn> service_;
  std::unique_ptr<relaytest::RelayProcess> relay_;
  zylhost::ZylHost host_;
  bool started_ = false;
  CZylMailBaseWnd* frame_ = nullptr;
};

TEST_F(HistoryRoadTest, TodaysMissingMailsAreListedFetchedAndStoredAsRead) {
  ASSERT_NO_FATAL_FAILURE(StartModule(HistoryFixture({{401, "2025-12-31T23:59:59", Utf8(u8"昨天")},
                                                      {402, "2026-01-01T00:00:00", Utf8(u8"今天零点")},
                                                      {403, "2026-01-01T11:30:00", Utf8(u8"已收")},
                                                      {404, "2026-01-01T23:59:59", Utf8(u8"今天最后")}})));
  MailRecord stored;
  stored.strMsgId = "403";
  stored.strSubject = "已收";
  ASSERT_TRUE(frame_->m_pInfoView->m_MailDb.SaveMails(&stored, 1, false));

  const SYSTEMTIME today{2026, 1, 4, 1, 12, 0, 0, 0};
  int listed = 0;
  driver_.ExpectDialog(Dlg::kTemplateId,
                       {win::ui::Call([&] {
                          Dialog()->m_StartDate.SetTime(&today);
                          Dialog()->m_EndDate.SetTime(&today);
                        }),
                        win::ui::Press(Dlg::kQueryButton), win::ui::WaitUntil([] { return Rows() > 0 && Idle(); }),
                        win::ui::Call([&] { listed = Rows(); }), win::ui::Press(Dlg::kDownloadButton),
                        win::ui::WaitUntil([] {
                          return Idle() && !Dialog()->m_HistoryList.GetCheck(0) && !Dialog()->m_HistoryList.GetCheck(1);
                        })});
  frame_->SendMessage(WM_COMMAND, postwick::kDownloadHistoryCommand, 0);
  win::PumpMessages();

  EXPECT_EQ(listed, 2) << "the day's mails less the stored one";
  EXPECT_EQ(Operations(), (std::vector<std::string>{"GetHistoryMailByTime", "GetHistoryMailInfo", "GetHistoryMailInfo"}));
  EXPECT_EQ(StoredMails(), (std::vector<std::string>{"403 已收  ", "404 今天最后 2026-01-01 23:59:59 已读",
                                                     "402 今天零点 2026-01-01 00:00:00 已读"}));
}

}  // namespace
