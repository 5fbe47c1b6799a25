// The relay's workers: every packet gets a worker of its own, so packets handed out of turn are all served,
// in the order they arrived; once a burst is over only the kept workers stay, and none outlives its owner.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MsgTransmitter.h"
#include "TransmitWorkers.h"
#include "relay_harness.h"
#include "zyltest/ProcessFigures.h"
#include "zyltest/WaitUntil.h"

namespace relaytest {
namespace {

// More packets at once than workers are kept, so a burst needs new workers as well as the kept ones.
constexpr int kBurst = 3 * static_cast<int>(TransmitWorkers::kIdleWorkersKept);
constexpr int kFirstAnswerCommand = 7000;

using zyltest::ThreadCount;

class WorkersTest : public ::testing::Test {
 protected:
  // kBurst offline-information requests numbered in arrival order, each answered under a command of its own;
  // with no service address registered, each is answered at once, without a call.
  std::vector<std::unique_ptr<TransmitJob>> Burst() {
    std::vector<std::unique_ptr<TransmitJob>> jobs;
    for (int i = 0; i < kBurst; ++i) {
      const auto packet = RequestPacket(kCmdGetOutLineInfo, Record(444).Int32(8, kFirstAnswerCommand + i).Bytes());
      auto job = std::make_unique<TransmitJob>();
      job->hRequester = m_window;
      job->pPacket = OwnedCopy(packet);
      job->nLength = static_cast<int>(packet.size());
      job->pProcessor = &m_transmitter;
      job->nArrival = m_transmitter.TakeArrivalNumber();
      jobs.push_back(std::move(job));
    }
    return jobs;
  }

  // Starts every job of a burst (in the order given) and waits for all of their answers.
  void Serve(TransmitWorkers& workers, std::vector<std::unique_ptr<TransmitJob>> jobs) {
    m_window.answers.clear();
    for (auto& job : jobs) ASSERT_TRUE(workers.Start(std::move(job)));
    ASSERT_TRUE(m_window.PumpUntilAnswers(kBurst));
    workers.WaitForAll();
  }

  std::vector<int> AnswerCommands() const {
    std::vector<int> commands;
    for (const auto& answer : m_window.answers) commands.push_back(answer.command);
    return commands;
  }

  CAnswerWindow m_window;
  CMsgTransmitter m_transmitter{QuickSettings(), [] {}};
};

TEST_F(WorkersTest, PacketsHandedOutOfTurnAreEachServedInArrivalOrder) {
  TransmitWorkers workers;
  auto jobs = Burst();
  // The last packet first: every worker but the last one started waits for its turn.
  std::vector<std::unique_ptr<TransmitJob>> reversed(std::make_move_iterator(jobs.rbegin()),
                                                     std::make_move_iterator(jobs.rend()));
  Serve(workers, std::move(reversed));

  std::vector<int> arrivalOrder;
  for (int i = 0; i < kBurst; ++i) arrivalOrder.push_back(kFirstAnswerCommand + i);
  EXPECT_EQ(AnswerCommands(), arrivalOrder);
}

TEST_F(WorkersTest, AfterABurstOnlyTheKeptWorkersStayAndNoneOutlivesItsOwner) {
  const std::size_t before = ThreadCount();
  {
    TransmitWorkers workers;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      Serve(workers, Burst());
      EXPECT_EQ(m_window.answers.size(), static_cast<std::size_t>(kBurst));
      EXPECT_TRUE(zyltest::WaitUntil([&] { return ThreadCount() <= before + TransmitWorkers::kIdleWorkersKept; }))
          << ThreadCount() << " threads, " << before << " before";
    }
  }
  EXPECT_TRUE(zyltest::WaitUntil([&] { return ThreadCount() <= before; })) << ThreadCount() << " threads";
}

}  // namespace
}  // namespace relaytest
