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
#include "mail_road_support.h"
#include "views/ZylMailInfoView.h"
#include "websvc/WebServiceStandIn.h"
#include "win/copydata.h"
#include "win/datetime.h"
#include "win/uidriver.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace postwick_test;
using Dlg = CDownHistroryMailDlg;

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

class HistoryRoadTest : public MailRoadTest {
 protected:
  void StartModule(const std::string& mailbox) {
    ASSERT_NO_FATAL_FAILURE(LoadMailbox(mailbox));
    ASSERT_NO_FATAL_FAILURE(MailRoadTest::StartModule());
  }

  // The dialog that is up: the active window's object.
  static Dlg* Dialog() { return dynamic_cast<Dlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }
  static bool Idle() {
    Dlg* dialog = Dialog();
    return dialog && dialog->GetDlgItem(Dlg::kQueryButton)->IsWindowEnabled() &&
           dialog->GetDlgItem(Dlg::kDownloadButton)->IsWindowEnabled();
  }
  static int Rows() { return Dialog() ? Dialog()->m_HistoryList.GetItemCount() : -1; }

  std::vector<std::string> StoredMails() const {
    std::vector<std::string> mails;
    for (const MailRecord& mail :
         frame_->m_pInfoView->m_MailDb.QueryMails("SELECT * FROM MailInfo ORDER BY MAIL_ID"))
      mails.push_back(std::string(mail.strMsgId) + " " + std::string(mail.strSubject) + " " +
                      std::string(mail.strDate) + " " + std::string(mail.strStatus));
    return mails;
  }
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
