// Watching briefly: a thread watches only while a place is free, until its event comes or the time is out, and
// gives its place back.
#include "ticklonnet/BriefSpin.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using kivnet::SetSpinPlaces;
using kivnet::SpinBriefly;
using kivnet::SpinPlace;

// Restores the process's number of places after a test that sets its own.
class BriefSpinTest : public ::testing::Test {
 protected:
  void TearDown() override { SetSpinPlaces(m_places); }

 private:
  const int m_places = SetSpinPlaces(1);
};

// Long enough that a busy machine does not end the watch before the event; a watch ends at once on it.
constexpr std::chrono::microseconds kUntilTheEvent = std::chrono::minutes(1);

struct SpinCase {
  const char* name;
  int places;
  int readyOnCall;  // the call of ready() that answers true; 0 for never
  std::chrono::microseconds watchFor;
  bool expectedReady;
  bool expectedOneCall;  // ready() asked once: there was no need, or no place, to watch
};

TEST_F(BriefSpinTest, WatchesWhileAPlaceIsFreeUntilTheEventOrTheTimeIsOut) {
  const SpinCase cases[] = {
      {"ready at once", 1, 1, kUntilTheEvent, true, true},
      {"ready while watched", 1, 3, kUntilTheEvent, true, false},
      {"never ready: the time runs out", 1, 0, kivnet::kBriefSpin, false, false},
      {"no place: asked once", 0, 3, kUntilTheEvent, false, true},
  };
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetSpinPlaces(c.places);
    int calls = 0;
    const bool ready = SpinBriefly([&] { return ++calls == c.readyOnCall; }, c.watchFor);
    EXPECT_EQ(ready, c.expectedReady);
    EXPECT_EQ(calls == 1, c.expectedOneCall) << calls;
  }
}

TEST_F(BriefSpinTest, APlaceIsHeldUntilItsWatcherIsDone) {
  {
    const SpinPlace held;
    ASSERT_TRUE(held);
    int calls = 0;
    EXPECT_FALSE(SpinBriefly([&] { return ++calls == 2; })) << "the only place is held";
    EXPECT_EQ(calls, 1);
  }
  const SpinPlace again;
  EXPECT_TRUE(again) << "the place came back";
}

TEST_F(BriefSpinTest, FewerPlacesSetWhileOneIsHeldLeaveNoneFree) {
  const SpinPlace held;
  ASSERT_TRUE(held);
  SetSpinPlaces(0);
  EXPECT_FALSE(SpinPlace());
}

}  // namespace
