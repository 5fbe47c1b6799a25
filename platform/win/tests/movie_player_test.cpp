/*
 * Drives the movie player control the way a program does, by numbered automation calls, and checks
 * what it recorded and what it draws. The fixture writes a tiny movie file at the host path its
 * Windows path maps to, then creates a popup window with the player as its child. Calls go in
 * through InvokeControl and come back from AutomationCalls, each with the control's size at that
 * moment. Drawing is checked by rendering the control before and after a call and comparing
 * pixels, so a test must not resize the player between two pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/activex.h"
#include "win/gdi.h"
#include "win/path.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zyltest/TempRoot.h"

namespace {

using win::AutomationArgument;
using win::AutomationCall;

constexpr char kMoviePath[] = "C:\\ZylMoviePlayerTest\\intro.swf";
constexpr RECT kPlace{0, 0, 320, 240};

// "142(0, path) 320x240": a call as a line, for comparing whole records.
std::string Line(const AutomationCall& call) {
  std::string line = std::to_string(call.dispatchId) + "(";
  for (const AutomationArgument& argument : call.arguments) {
    // The separator goes before an argument unless the line still ends in the opening bracket:
    // after "142(0" comes ", " and then the path, while a call without arguments stays "112()".
    if (line.back() != '(') line += ", ";
    line += std::holds_alternative<int>(argument) ? std::to_string(std::get<int>(argument))
                                                  : std::get<std::string>(argument);
  }
  return line + ") " + std::to_string(call.size.cx) + "x" + std::to_string(call.size.cy);
}

std::vector<std::string> CallLines(HWND control) {
  std::vector<std::string> lines;
  for (const AutomationCall& call : win::AutomationCalls(control)) lines.push_back(Line(call));
  return lines;
}

// Each test has drives of its own, so tests running side by side never share the movie file.
class MoviePlayerTest : public zyltest::TempRootTest {
 protected:
  MoviePlayerTest() : TempRootTest("movie-player") {}

  void SetUp() override {
    TempRootTest::SetUp();
    // The file has to be at the mapped host path, and its folder is made first because an ofstream
    // creates no folders.
    const std::filesystem::path movie = win::MapPathForCreate(kMoviePath);
    std::filesystem::create_directories(movie.parent_path());
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the control exists.
    std::ofstream(movie) << "FWS";
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a missing
    // window.
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "movie", WS_POPUP | WS_VISIBLE, kPlace, nullptr, 0));
    ASSERT_TRUE(win::CreateControl(player_, win::kMoviePlayerClassId, nullptr, WS_CHILD | WS_VISIBLE, kPlace,
                                   &parent_, 2));
  }
  void TearDown() override { parent_.DestroyWindow(); }

  // Whether the player's picture differs from a picture of it taken before.
  static bool PictureChanged(const win::Picture& before, HWND control) {
    const auto after = win::RenderWindow(control);
    // A failed rendering counts as a change, so a check that the picture stayed the same can't
    // pass on it.
    if (!after) return true;
    // The bounds come from the new picture and also index the old one, so both must have the same
    // size.
    for (int y = 0; y < after->Height(); ++y)
      for (int x = 0; x < after->Width(); ++x)
        if (after->Pixel(x, y) != before.Pixel(x, y)) return true;
    return false;
  }

  CWnd parent_;
  CWnd player_;
};

TEST_F(MoviePlayerTest, LoadPlayAndStopAreRecordedWithTheSizeAtEachCall) {
  const HWND control = player_.GetSafeHwnd();
  EXPECT_TRUE(win::InvokeControl(control, win::kMoviePlayerLoadMovie, {0, std::string(kMoviePath)}));
  EXPECT_TRUE(win::InvokeControl(control, win::kMoviePlayerPlay));
  // Resizing between two calls shows that the size is stored with the call: the earlier records
  // must still say 320x240 after the control has become 200x100.
  player_.MoveWindow(0, 0, 200, 100, TRUE);
  EXPECT_TRUE(win::InvokeControl(control, win::kMoviePlayerStopPlay));
  EXPECT_EQ(CallLines(control), (std::vector<std::string>{std::string("142(0, ") + kMoviePath + ") 320x240",
                                                      "112() 320x240", "113() 200x100"}));
}

TEST_F(MoviePlayerTest, CallsItDoesNotKnowAreRefusedAndNotRecorded) {
  struct Case {
    const char* name;
    int dispatchId;
    std::vector<AutomationArgument> arguments;
  };
  // The swapped row has the right number of arguments, so only a check of their types can refuse
  // it.
  const Case cases[] = {
      {"unknown dispatch id", 7, {}},
      {"load without a path", win::kMoviePlayerLoadMovie, {0}},
      {"load with the arguments swapped", win::kMoviePlayerLoadMovie, {std::string(kMoviePath), 0}},
      {"play with an argument", win::kMoviePlayerPlay, {1}},
      {"stop with an argument", win::kMoviePlayerStopPlay, {std::string("now")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(win::InvokeControl(player_.GetSafeHwnd(), c.dispatchId, c.arguments));
  }
  EXPECT_TRUE(win::AutomationCalls(player_.GetSafeHwnd()).empty());
  EXPECT_FALSE(win::InvokeControl(parent_.GetSafeHwnd(), win::kMoviePlayerPlay)) << "no control";
  EXPECT_TRUE(win::AutomationCalls(parent_.GetSafeHwnd()).empty());
}

TEST_F(MoviePlayerTest, PictureChangesWithTheMovieAndWhetherItPlays) {
  const HWND control = player_.GetSafeHwnd();
  const auto empty = win::RenderWindow(control);
  ASSERT_TRUE(empty.has_value());
  ASSERT_TRUE(win::InvokeControl(control, win::kMoviePlayerLoadMovie, {0, std::string(kMoviePath)}));
  // This picture, loaded but not playing, is the reference for both later checks: playing must
  // differ from it, and stopping must bring back the same pixels.
  const auto stopped = win::RenderWindow(control);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_TRUE(PictureChanged(*empty, control));
  ASSERT_TRUE(win::InvokeControl(control, win::kMoviePlayerPlay));
  EXPECT_TRUE(PictureChanged(*stopped, control)) << "playing is shown";
  ASSERT_TRUE(win::InvokeControl(control, win::kMoviePlayerStopPlay));
  EXPECT_FALSE(PictureChanged(*stopped, control)) << "stopped again";
}

TEST_F(MoviePlayerTest, AMissingMovieIsRecordedAndShownAsMissing) {
  const HWND control = player_.GetSafeHwnd();
  // Loading succeeds although no such file exists. The call is recorded like others, which is why
  // two records are expected at the end, and only the picture tells that the movie is missing.
  ASSERT_TRUE(win::InvokeControl(control, win::kMoviePlayerLoadMovie, {0, std::string("C:\\nowhere\\gone.swf")}));
  const auto missing = win::RenderWindow(control);
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(win::InvokeControl(control, win::kMoviePlayerPlay));
  EXPECT_FALSE(PictureChanged(*missing, control)) << "a missing movie does not show as playing";
  EXPECT_EQ(win::AutomationCalls(control).size(), 2u);
}

TEST(MoviePlayerClassTest, AnUnknownClassIdMakesNoControl) {
  CWnd window;
  EXPECT_FALSE(win::CreateControl(window, "{00000000-0000-0000-0000-000000000000}", nullptr, WS_CHILD, kPlace,
                                  nullptr, 2));
  // A null class id is refused too, and after both failures the CWnd must still have no handle.
  EXPECT_FALSE(win::CreateControl(window, nullptr, nullptr, WS_CHILD, kPlace, nullptr, 2));
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
}

}  // namespace
