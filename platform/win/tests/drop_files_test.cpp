/*
 * Drops files on a small window tree through win::DropFiles and checks what the receiving window
 * can read from the HDROP. CDropTarget reads the handle inside WM_DROPFILES and stores the result,
 * so the tests judge the drop after the call has returned. Each test switches a window to taking
 * drops with DragAcceptFiles first, and sets the target's public fields before dropping to steer
 * how it reads and whether it releases the handle.
 */
#include "win/dropfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/wnd.h"

namespace {

// A window that writes down what each drop it hears holds, and may leave the handle to the sender.
class CDropTarget : public CWnd {
 public:
  struct Heard {
    std::vector<std::string> paths;
    POINT point;
    BOOL inside;
  };
  std::vector<Heard> heard;
  HDROP lastDrop = nullptr;
  bool finish = true;
  UINT readBuffer = 0;     // when set: the first path is also read into a buffer of this size
  std::string readInto;    // what that read gave
  UINT readAnswer = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DROPFILES) return CWnd::WindowProc(message, wParam, lParam);
    // Kept beyond the message so that a test can ask the stale handle afterwards.
    lastDrop = reinterpret_cast<HDROP>(wParam);
    Heard drop{};
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileA(lastDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::string path(DragQueryFileA(lastDrop, i, nullptr, 0), '\0');
      // The call above gave the length without the NUL, so the size passed is one more; the extra
      // byte falls on the string's own terminator.
      DragQueryFileA(lastDrop, i, path.data(), static_cast<UINT>(path.size() + 1));
      drop.paths.push_back(path);
    }
    drop.inside = DragQueryPoint(lastDrop, &drop.point);
    if (readBuffer) {
      // Filled with 'x', so the string assigned to readInto ends in the right place only if the
      // call wrote a NUL.
      std::vector<char> buffer(readBuffer, 'x');
      readAnswer = DragQueryFileA(lastDrop, 0, buffer.data(), readBuffer);
      readInto = buffer.data();
    }
    heard.push_back(drop);
    if (finish) DragFinish(lastDrop);
    return 0;
  }
};

class DropFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, "frame", WS_OVERLAPPED, RECT{0, 0, 300, 200}, nullptr, 0));
    // The child's corner at (50, 40) is what turns a drop at (5, 6) in it into (55, 46) in the
    // frame.
    ASSERT_TRUE(child_.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{50, 40, 150, 90}, &frame_, 1));
  }
  CDropTarget frame_;
  CDropTarget child_;
};

TEST_F(DropFilesTest, TheWindowThatTakesDropsHearsThePathsAndThePoint) {
  EXPECT_FALSE(win::DropFiles(child_.m_hWnd, {"C:\\a.txt"}, POINT{5, 5})) << "no window takes drops yet";
  DragAcceptFiles(frame_.m_hWnd, TRUE);
  // The child does not take drops: its parent does, at the point in its own client area.
  ASSERT_TRUE(win::DropFiles(child_.m_hWnd, {"C:\\报告\\a b.txt", "D:\\x.png"}, POINT{5, 6}));
  ASSERT_EQ(frame_.heard.size(), 1u);
  EXPECT_TRUE(child_.heard.empty());
  EXPECT_EQ(frame_.heard[0].paths, (std::vector<std::string>{"C:\\报告\\a b.txt", "D:\\x.png"}));
  EXPECT_EQ(frame_.heard[0].point.x, 55);
  EXPECT_EQ(frame_.heard[0].point.y, 46);
  EXPECT_TRUE(frame_.heard[0].inside);

  DragAcceptFiles(child_.m_hWnd, TRUE);
  ASSERT_TRUE(win::DropFiles(child_.m_hWnd, {"C:\\c.txt"}, POINT{500, 5}));
  ASSERT_EQ(child_.heard.size(), 1u);
  EXPECT_FALSE(child_.heard[0].inside) << "a point outside the client area";
}

TEST_F(DropFilesTest, AHandleLivesNoLongerThanItsMessage) {
  DragAcceptFiles(frame_.m_hWnd, TRUE);
  // The window leaves the handle unreleased, so the count of 0 after the message is the sender's
  // doing.
  frame_.finish = false;
  ASSERT_TRUE(win::DropFiles(frame_.m_hWnd, {"C:\\a.txt"}, POINT{1, 1}));
  EXPECT_EQ(DragQueryFileA(frame_.lastDrop, 0xFFFFFFFF, nullptr, 0), 0u) << "released after the message";
  EXPECT_EQ(DragQueryFileA(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(DropFilesTest, APathIsCutToTheBufferAndStaysTerminated) {
  DragAcceptFiles(frame_.m_hWnd, TRUE);
  // Five bytes hold four characters and the NUL: "C:\abcdef" becomes "C:\a", while the answer is
  // still the full 9.
  frame_.readBuffer = 5;
  ASSERT_TRUE(win::DropFiles(frame_.m_hWnd, {"C:\\abcdef"}, POINT{0, 0}));
  EXPECT_EQ(frame_.readInto, "C:\\a");
  EXPECT_EQ(frame_.readAnswer, 9u) << "the whole path's length";
}

}  // namespace
