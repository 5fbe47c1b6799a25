// The forum hand-over's road end to end: a post goes through the built relay program to the web-service
// stand-in, which keeps the posts and holds its answers until the test releases them, so that an answer comes
// after the relay gave up on the call (one second) however fast the machine is.  The dialog's clock is the
// manual one and stands still: only the relay's answers move the dialog on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversation/SendOverDlg.h"
#include "core/ZylQorQQResource.h"
#include "panel/PanelSupport.h"
#include "session_test_support.h"
#include "relay_process.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "websvc/WebServiceStandIn.h"
#include "win/clock.h"
#include "win/copydata.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr char kHandOverPost[] = "<Business><Note>周报</Note><UserID>001001000001</UserID></Business>";
constexpr char kPostOperation[] = "SendMsgToSvr";
constexpr char kWriter[] = "001001000001";

// Command 0, as the login sends it: the relay learns where the forum service is.
void RegisterForumAtRelay(const std::string& address) {
  constexpr int kAddressOffset = kTransmitHeaderSize + 4;
  const int total = kAddressOffset + static_cast<int>(address.size()) + 1;
  BYTE* packet = MakeTransmitPacket(kCmdSetServiceUrl, total, 1);
  packet[kTransmitHeaderSize] = static_cast<BYTE>(ServiceType::Forum);
  std::memcpy(packet + kAddressOffset, address.c_str(), address.size() + 1);
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, total, nullptr, static_cast<int>(ServiceType::Forum), "");
}

class PostHandOverRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UseManualClock();
    session_.m_myInfo.strUserID = kWriter;
    driver_.Reset();
    zylfc::ClearNotices();
    service_.KeepForumPosts();
    ASSERT_TRUE(service_.Start());
    win::SetCrossProcessFolder(windowsFolder_.Path().string());
    relay_ = std::make_unique<relaytest::RelayProcess>(
        std::vector<std::string>{"--windows-dir=" + windowsFolder_.Path().string(), "--soap-timeout=1000"});
    ASSERT_TRUE(relay_->Ready());
    resource_.m_strBbsSvr = service_.Address("Bbs_Service.asmx").c_str();
    RegisterForumAtRelay(service_.Address("Bbs_Service.asmx"));
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    relay_.reset();
    win::DisableCrossProcessWindows();
    service_.Stop();
    zylfc::ClearNotices();
    win::UseRealClock();
  }

  // Runs the hand-over of the post until it ends by itself; the user answers its question with these steps.
  INT_PTR HandOver(CSendOverDlg& dialog, std::vector<win::UiStep> answer) {
    ExpectHandOver(dialog);
    driver_.ExpectMessageBox(std::move(answer));
    return dialog.DoModal();
  }
  // The same when no question comes.
  INT_PTR HandOver(CSendOverDlg& dialog) {
    ExpectHandOver(dialog);
    return dialog.DoModal();
  }
  void ExpectHandOver(CSendOverDlg& dialog) {
    dialog.m_nMode = CSendOverDlg::kSubmitPost;
    dialog.m_strPostText = kHandOverPost;
    driver_.ExpectDialog(CSendOverDlg::kTemplateId, {win::ui::WaitUntil([] { return false; })});
  }
  std::size_t PostCalls() const {
    std::size_t count = 0;
    for (const zylwebsvc::WebServiceCall& call : service_.Calls()) count += call.operation == kPostOperation;
    return count;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  zyltest::TempFolder serviceFolder_{"forum-service"};
  zyltest::TempFolder windowsFolder_{"relay-windows"};
  zylwebsvc::WebServiceStandIn service_{serviceFolder_.Path()};
  std::unique_ptr<relaytest::RelayProcess> relay_;
  const murmelo::panel::ModuleResourceScope resources_;
  CZylQorQQResource resource_;
  TestSession session_;  // the user logged in
};

// Answered late, the post's fate is unknown: nothing goes again unasked, and the user's own re-send of the same
// post is kept once.
TEST_F(PostHandOverRoadTest, APostAnsweredLateIsKeptOnceAndSentAgainOnlyWhenTheUserSaysSo) {
  service_.HoldAnswers(kPostOperation);
  CSendOverDlg declined;
  EXPECT_EQ(HandOver(declined, {win::ui::Press(IDCANCEL)}), IDCANCEL);
  EXPECT_TRUE(declined.m_bFateUnknown);
  EXPECT_EQ(PostCalls(), 1u) << "nothing was sent again unasked";
  EXPECT_EQ(service_.ForumPosts().size(), 1u);
  const std::vector<win::UiRecord> questions = driver_.Records(win::UiKind::MessageBox);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "论坛服务没有及时应答，帖子可能已经发表。是否再发送一次？");

  CSendOverDlg resent;
  EXPECT_EQ(HandOver(resent, {win::ui::Call([this] { service_.ReleaseAnswers(kPostOperation); }),
                              win::ui::Press(IDOK)}),
            IDOK);
  EXPECT_EQ(resent.m_strResult, "1") << "the id of the post kept at first";
  EXPECT_EQ(PostCalls(), 3u);
  EXPECT_EQ(service_.ForumPosts().size(), 1u) << "the same post is kept once";
}

// The host ends (WM_QUIT) while the question is up: the box closes with no answer, which is no OK, so the post
// is not sent again.  The relay serves packets in order, so the next hand-over's call comes after any re-send.
TEST_F(PostHandOverRoadTest, TheHostsEndWhileTheQuestionIsUpSendsThePostNoMore) {
  service_.HoldAnswers(kPostOperation);
  CSendOverDlg ended;
  HandOver(ended, {win::ui::Call([] { PostQuitMessage(0); })});
  EXPECT_TRUE(ended.m_bFateUnknown);
  MSG quit;
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the test goes on past the host's end

  service_.ReleaseAnswers(kPostOperation);
  CSendOverDlg next;
  EXPECT_EQ(HandOver(next), IDOK);
  EXPECT_EQ(PostCalls(), 2u) << "the post went once unasked";
}

// A post of unknown fate, sent again at the user's word and refused then until he gives up: the first one may
// still have been written (it was), so the dialog ends with its fate unknown, never as a plain failure.
TEST_F(PostHandOverRoadTest, APostRefusedAfterAnUnknownFateEndsWithItsFateUnknown) {
  service_.HoldAnswers(kPostOperation);
  CSendOverDlg dialog;
  ExpectHandOver(dialog);
  driver_.ExpectMessageBox({win::ui::Call([this] {
                              service_.ReleaseAnswers(kPostOperation);
                              service_.FailOperation(kPostOperation, "busy");
                            }),
                            win::ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDCANCEL);  // refused eight times in a row: go on? no
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(service_.ForumPosts().size(), 1u);
  EXPECT_TRUE(dialog.m_bFateUnknown);
}

// The writer logs off while the question is up and the next user logs in; an OK given then is nobody's: the
// post does not go out again in the next user's session.  The relay serves packets in order, so the next
// hand-over's call comes after any re-send.
TEST_F(PostHandOverRoadTest, AnOkAfterTheUserChangedSendsNothingInTheNextUsersSession) {
  service_.HoldAnswers(kPostOperation);
  CSendOverDlg asked;
  EXPECT_EQ(HandOver(asked, {win::ui::Call([this] { session_.m_myInfo.strUserID = "001001000002"; }),
                             win::ui::Press(IDOK)}),
            IDCANCEL);
  EXPECT_TRUE(asked.m_bFateUnknown);

  service_.ReleaseAnswers(kPostOperation);
  CSendOverDlg next;
  EXPECT_EQ(HandOver(next), IDOK);
  EXPECT_EQ(PostCalls(), 2u) << "the first user's post went again in the next user's session";
}

// Enter pressed while the post is out (a second Enter meant for the question, say) ends nothing: IDOK means the
// forum took the post, and the editor then drops it.
TEST_F(PostHandOverRoadTest, EnterWhileThePostIsOutEndsNothing) {
  service_.HoldAnswers(kPostOperation);
  CSendOverDlg dialog;
  dialog.m_nMode = CSendOverDlg::kSubmitPost;
  dialog.m_strPostText = kHandOverPost;
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, {win::ui::Key(VK_RETURN),
                                                   win::ui::WaitUntil([] { return false; })});
  driver_.ExpectMessageBox(IDCANCEL);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(dialog.m_bFateUnknown);
}

}  // namespace
