// The movie window: what its two messages ask of the movie-player control, and when the control follows the
// window's size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "flash/ZylQorFlashWnd.h"
#include "win/activex.h"
#include "zyltest/TempRoot.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;
constexpr char kMovie[] = "C:\\movies\\intro.swf";

// One automation call as the test compares it: method, arguments and the control's size at the call.
struct Call {
  int method;
  std::vector<win::AutomationArgument> arguments;
  int cx;
  int cy;
  // Compares all four members, the size included, so a call made before the control was resized
  // does not equal the same call made after it.
  bool operator==(const Call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Call. A Play prints as its id followed by "() at 200x100".
void PrintTo(const Call& call, std::ostream* out) {
  *out << call.method << "(";
  for (const win::AutomationArgument& argument : call.arguments)
    std::visit([out](const auto& value) { *out << value << ","; }, argument);
  *out << ") at " << call.cx << "x" << call.cy;
}

Call LoadMovie(const std::string& path, int cx = kWidth, int cy = kHeight) {
  return {win::kMoviePlayerLoadMovie, {CZylQorFlashWnd::kMovieLayer, path}, cx, cy};
}
Call Play(int cx = kWidth, int cy = kHeight) { return {win::kMoviePlayerPlay, {}, cx, cy}; }
Call StopPlay() { return {win::kMoviePlayerStopPlay, {}, kWidth, kHeight}; }

class FlashWindowTest : public zyltest::TempRootTest {
 protected:
  FlashWindowTest() : TempRootTest("flash") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/movies");
    std::ofstream(root_ / "c/movies/intro.swf") << "FWS";
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300},
                                 nullptr, 0));
    ASSERT_TRUE(window_.CreateEx(0, nullptr, "Flash显示", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight},
                                 &parent_, 0));
    ASSERT_NE(window_.Player(), nullptr);
  }
  // Destroying the parent also destroys its child windows, so the movie window and its player need
  // no call of their own.
  void TearDown() override { parent_.DestroyWindow(); }

  LRESULT PlayMovie(LPCSTR path) {
    // The message carries a bare pointer to the path. That works because SendMessage returns after
    // the handler has finished; the string need not live longer than the call.
    return window_.SendMessage(CZylQorFlashWnd::kMsgPlayMovie, reinterpret_cast<WPARAM>(path));
  }
  // Answers the control's whole history in order, not just the calls since the last message.
  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    for (const win::AutomationCall& call : win::AutomationCalls(window_.Player()->GetSafeHwnd()))
      calls.push_back({call.dispatchId, call.arguments, call.size.cx, call.size.cy});
    return calls;
  }
  CSize PlayerSize() const {
    CRect client;
    window_.Player()->GetClientRect(&client);
    return client.Size();
  }

  CWnd parent_;
  CZylQorFlashWnd window_;
};

TEST_F(FlashWindowTest, ThePlayerFillsTheWindowAsChildTwo) {
  EXPECT_EQ(window_.Player()->GetDlgCtrlID(), static_cast<int>(CZylQorFlashWnd::kPlayerId));
  EXPECT_EQ(window_.Player()->GetParent(), &window_);
  EXPECT_TRUE(window_.Player()->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(PlayerSize(), CSize(kWidth, kHeight));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(FlashWindowTest, PlayLoadsTheMovieInLayerZeroThenPlays) {
  const struct {
    const char* name;
    LPCSTR path;
    std::vector<Call> calls;
  } cases[] = {
      {"no path", nullptr, {}},
      {"an empty path", "", {}},
      {"a movie", kMovie, {LoadMovie(kMovie), Play()}},
      {"a path naming no file: asked all the same", "C:\\movies\\gone.swf",
       {LoadMovie("C:\\movies\\gone.swf"), Play()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The history grows from case to case, so its length beforehand marks where this case's calls
    // begin. The answer is 1 even when nothing is asked of the control, so the calls are what
    // tells the cases apart.
    const std::vector<Call> before = Calls();
    EXPECT_EQ(PlayMovie(c.path), 1);
    const std::vector<Call> after = Calls();
    EXPECT_EQ(std::vector<Call>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), c.calls);
  }
  EXPECT_TRUE(::IsWindow(window_.Player()->GetSafeHwnd()));
}

TEST_F(FlashWindowTest, StopAsksTheControlToStop) {
  ASSERT_EQ(PlayMovie(kMovie), 1);
  EXPECT_EQ(window_.SendMessage(CZylQorFlashWnd::kMsgStopMovie), 1);
  EXPECT_EQ(Calls(), (std::vector<Call>{LoadMovie(kMovie), Play(), StopPlay()}));
}

TEST_F(FlashWindowTest, TheControlFollowsTheWindowsSizeOnlyAtTheNextPlay) {
  window_.MoveWindow(0, 0, 320, 180);
  EXPECT_EQ(PlayerSize(), CSize(kWidth, kHeight));

  ASSERT_EQ(PlayMovie(kMovie), 1);
  EXPECT_EQ(PlayerSize(), CSize(320, 180));
  // Both calls were made at 320x180, which shows that the control is resized before the movie is
  // loaded, not between loading and playing or afterwards.
  EXPECT_EQ(Calls(), (std::vector<Call>{LoadMovie(kMovie, 320, 180), Play(320, 180)}));
}

// An empty path is turned away before the resizing step, so the control keeps 200x100 inside a
// window of 320x180, although the message still answers 1.
TEST_F(FlashWindowTest, AnEmptyPathLeavesTheControlsSizeAlone) {
  window_.MoveWindow(0, 0, 320, 180);
  ASSERT_EQ(PlayMovie(""), 1);
  EXPECT_EQ(PlayerSize(), CSize(kWidth, kHeight));
}

}  // namespace
