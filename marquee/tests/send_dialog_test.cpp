// The marquee send dialog against a relay stand-in that answers each packet at once: the 512 packet, the end
// with the service's text, the retries and the one question after nine failures, the moving dots on the
// manual clock, and the answers it must not take.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/ModuleResources.h"
#include "core/ZylQorBrevResource.h"
#include "senddlg/SendDtDlg.h"
#include "tickerra_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/RelayStandIn.h"
#include "zyltest/Texts.h"

namespace {

using win::UiKind;
using zyltest::NoticeTexts;
namespace ui = win::ui;

constexpr char kMarqueeDataSet[] = "<NewDataSet><OutLineInfo><Content>开盘提示</Content></OutLineInfo></NewDataSet>";
constexpr char kFailureText[] = "服务器忙";

using Answer = CRelayStandIn::Reply;

class MarqueeSendDialogTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
    resource_.m_strServiceUrl = tickerra_test::kServiceUrl;
    dialog_.m_strBody = kMarqueeDataSet;
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }

  // Runs the dialog with these steps (none: it must end by itself on the answers that come at once).
  INT_PTR Run(std::vector<win::UiStep> steps = {}) {
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, std::move(steps));
    return dialog_.DoModal();
  }
  void AnswerAll(const Answer& answer) {
    relay_.answerFor = [answer](int, int) { return answer; };
  }
  // A step handing the dialog these bytes as the relay's answer.
  win::UiStep Deliver(std::vector<BYTE> bytes) {
    return ui::Call([this, bytes] { relay_.Deliver(dialog_.GetSafeHwnd(), bytes); });
  }
  win::UiStep ReadStatus(std::vector<std::string>& shown) {
    return ui::Call([this, &shown] {
      char text[128] = {};
      dialog_.GetDlgItemText(CSendDtDlg::kStatusId, text, sizeof text);
      shown.push_back(text);
    });
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  const tickerra::ModuleResourceScope resources_;
  CZylQorBrevResource resource_;
  CRelayStandIn relay_;
  CSendDtDlg dialog_;
};

TEST_F(MarqueeSendDialogTest, SendsTheMarqueeAsCommand512AndEndsWithTheServicesText) {
  AnswerAll({false, "1021"});

  ASSERT_EQ(Run(), IDOK);
  EXPECT_EQ(dialog_.m_strResult, "1021");
  ASSERT_EQ(relay_.packets.size(), 1u);
  const std::vector<BYTE>& packet = relay_.packets[0];
  const std::string body = kMarqueeDataSet;
  ASSERT_EQ(packet.size(), body.size() + 21);
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  EXPECT_EQ(header.nHeaderSize, kTransmitHeaderSize);
  EXPECT_EQ(header.nCommand, 512);
  EXPECT_EQ(header.nTotalLength, static_cast<int>(body.size()) + 21);
  EXPECT_EQ(header.bUrgent, 1);
  EXPECT_EQ(header.nAnswerWaitSeconds, CSendDtDlg::kAnswerWaitSeconds);
  EXPECT_EQ(std::string(packet.begin() + kTransmitHeaderSize, packet.end()), body + '\0');
  const std::vector<win::UiRecord> dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "正在提交走马灯正文，请稍候");
}

TEST_F(MarqueeSendDialogTest, AnEmptySuccessTextStillEndsWithOk) {
  dialog_.m_strResult = "left over";
  AnswerAll({false, ""});

  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(dialog_.m_strResult, "");
}

TEST_F(MarqueeSendDialogTest, FailuresAreRetriedEightTimesThenTheUserIsAsked) {
  const struct {
    const char* name;
    int failures;
    std::vector<int> buttons;  // the user's answers to the questions
    INT_PTR result;
    std::size_t packets;
  } cases[] = {
      {"one: sent again without a question", 1, {}, IDOK, 2},
      {"eight: still no question", 8, {}, IDOK, 9},
      {"nine: one question, and Cancel ends it", 9, {IDCANCEL}, IDCANCEL, 9},
      {"nine: one question, and OK sends again", 9, {IDOK}, IDOK, 10},
      {"eighteen: asked twice", 18, {IDOK, IDOK}, IDOK, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    zylfc::ClearNotices();
    relay_.packets.clear();
    relay_.answerFor = [&c](int, int number) {
      return number < c.failures ? Answer{true, kFailureText} : Answer{false, "7"};
    };
    CSendDtDlg dialog;
    dialog.m_strBody = kMarqueeDataSet;
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, {});
    for (int button : c.buttons) driver_.ExpectMessageBox(button);

    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(relay_.packets.size(), c.packets);
    EXPECT_EQ(dialog.m_strResult, c.result == IDOK ? "7" : "");
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>(c.buttons.size(), kFailureText));
    const std::vector<win::UiRecord> boxes = driver_.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.buttons.size());
    for (const win::UiRecord& box : boxes) {
      EXPECT_EQ(box.caption, "Kiv提示");
      EXPECT_EQ(box.text, "正文已发送失败8次，是否继续发送正文？");
      EXPECT_EQ(box.type, 0x21u);
    }
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

TEST_F(MarqueeSendDialogTest, TakesOnlyWholeAnswersTo512) {
  std::vector<BYTE> otherCommand = CRelayStandIn::AnswerBytes(514, {false, "<NewDataSet/>"});
  std::vector<BYTE> headerOnly = CRelayStandIn::AnswerBytes(512, {false, ""});
  headerOnly.resize(kTransmitHeaderSize);
  std::vector<BYTE> otherHeaderSize = CRelayStandIn::AnswerBytes(512, {false, "9"});
  otherHeaderSize[0] = 24;
  std::vector<BYTE> shortHeader = CRelayStandIn::AnswerBytes(512, {false, "9"});
  shortHeader.resize(kTransmitHeaderSize - 1);
  std::vector<BYTE> cutShort = CRelayStandIn::AnswerBytes(512, {true, kFailureText});
  cutShort.resize(kTransmitHeaderSize + 2);  // its length says more than arrived

  EXPECT_EQ(Run({Deliver(otherCommand), Deliver(headerOnly), Deliver(otherHeaderSize), Deliver(shortHeader),
                 Deliver(cutShort), Deliver(CRelayStandIn::AnswerBytes(512, {false, "42"}))}),
            IDOK);
  EXPECT_EQ(dialog_.m_strResult, "42");
  EXPECT_EQ(relay_.packets.size(), 2u) << "only the failed answer, read within what arrived, sent it again";
}

TEST_F(MarqueeSendDialogTest, ShowsMovingDotsOnThePlatformClock) {
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps{ReadStatus(shown)};
  for (int tick = 0; tick < 7; ++tick) {
    steps.push_back(ui::Wait(CSendDtDlg::kDotsMs));
    steps.push_back(ReadStatus(shown));
  }
  steps.push_back(Deliver(CRelayStandIn::AnswerBytes(512, {false, "1"})));

  EXPECT_EQ(Run(steps), IDOK);
  std::vector<std::string> expected{"正在提交走马灯正文......"};
  for (int dots : {1, 2, 3, 4, 5, 6, 1}) expected.push_back("正在上传走马灯正文" + std::string(dots, '.'));
  EXPECT_EQ(shown, expected);
}

// The packet tells the relay how long the dialog waits, and the relay serves it only while its answer can
// come within that: unanswered by then, the marquee was never published and never will be.  So the dialog
// ends there and says so, and until then the user cannot close it, which would leave a marquee that may
// still be published after the publish was reported failed.
TEST_F(MarqueeSendDialogTest, AnUnansweredMarqueeEndsAtItsWaitAndIsNotPublished) {
  bool openAfterEscape = false;
  const INT_PTR ended =
      Run({ui::Key(VK_ESCAPE), ui::Call([&] { openAfterEscape = ::IsWindow(dialog_.GetSafeHwnd()); }),
           ui::WaitUntil([this] {
             clock_->Advance(CSendDtDlg::kDotsMs);
             return false;
           })});

  EXPECT_EQ(ended, IDCANCEL);
  EXPECT_TRUE(openAfterEscape) << "closed while the marquee could still be published";
  ASSERT_EQ(relay_.packets.size(), 1u);
  EXPECT_EQ(ReadTransmitHeader(relay_.packets[0]).nAnswerWaitSeconds, CSendDtDlg::kAnswerWaitSeconds);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"走马灯服务长时间没有应答，走马灯未发布。"});
}

// The user cannot close the dialog while its packet is out, but the host's end (WM_QUIT, which ends every
// modal loop) still ends it at once: the dialog never holds the host up.  It says nothing then: whether the
// marquee is published is not known to it.
TEST_F(MarqueeSendDialogTest, TheHostsEndEndsItAtOnceEvenWithAPacketOut) {
  const INT_PTR ended = Run({ui::Call([] { PostQuitMessage(0); })});

  EXPECT_EQ(ended, -1);
  EXPECT_EQ(relay_.packets.size(), 1u);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
}

TEST_F(MarqueeSendDialogTest, WithNothingToSendItWaitsUntilTheUserClosesIt) {
  const struct {
    const char* name;
    const char* body;
    const char* serviceUrl;
  } cases[] = {
      {"no body", "", tickerra_test::kServiceUrl},
      {"no service address", kMarqueeDataSet, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    resource_.m_strServiceUrl = c.serviceUrl;
    CSendDtDlg dialog;
    dialog.m_strBody = c.body;
    bool openAfterEnter = false;
    driver_.ExpectDialog(CSendDtDlg::kTemplateId,
                         {ui::Wait(10 * CSendDtDlg::kDotsMs), ui::Key(VK_RETURN),
                          ui::Call([&] { openAfterEnter = ::IsWindow(dialog.GetSafeHwnd()); }), ui::Key(VK_ESCAPE)});

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterEnter) << "Enter does not claim a success";
    EXPECT_TRUE(relay_.packets.empty());
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

}  // namespace
