// One packet dispatched at a time: what waits meanwhile is served urgent ones first, the latest urgent one
// at the head, then the others in the order they came.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "transmitter_fixture.h"

namespace relaytest {
namespace {

class DispatchOrderTest : public TransmitterTest {
 protected:
  // Keeps the dispatcher busy with a mail call that the service holds, hands in packets (command 514, each
  // answered under its own command, urgent or not) meanwhile, and returns the commands of all answers in the
  // order they came.
  std::vector<int> ServeWhileBusy(const std::vector<std::pair<int, bool>>& packets) {
    Register(ServiceType::Mail, kMailPath);
    m_services.Script("GetMailboxInfo",
                      {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "x"}}), false, true});
    const HWND window = m_window;
    std::thread busy([&] { Send(kCmdGetMailboxInfo, TextPayload("u1"), window); });
    EXPECT_TRUE(m_services.WaitForCalls(1));
    for (const auto& [answerCommand, urgent] : packets) {
      EXPECT_EQ(Send(kCmdGetOutLineInfo, Record(444).Int32(8, answerCommand).Bytes(), window, urgent), 1);
    }
    EXPECT_EQ(m_transmitter.QueuedCount(), packets.size());
    m_services.OpenGate();
    EXPECT_TRUE(m_window.PumpUntilAnswers(packets.size() + 1));
    busy.join();
    std::vector<int> commands;
    for (const auto& answer : m_window.answers) commands.push_back(answer.command);
    return commands;
  }
};

TEST_F(DispatchOrderTest, AnUrgentPacketOvertakesTheWaitingOnes) {
  EXPECT_EQ(ServeWhileBusy({{1001, false}, {1002, true}, {1003, false}}), (std::vector<int>{128, 1002, 1001, 1003}));
}

TEST_F(DispatchOrderTest, TheLatestUrgentPacketStandsFirst) {
  EXPECT_EQ(ServeWhileBusy({{1001, true}, {1002, true}, {1003, false}}), (std::vector<int>{128, 1002, 1001, 1003}));
}

}  // namespace
}  // namespace relaytest
