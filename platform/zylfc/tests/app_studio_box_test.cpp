// The studio box: functions as tiles with their icons, a click sending the function's command to the studio view,
// the box opening the function's view, its saved set, and printing.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>

#include "app_studio_test_support.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioBox.h"

using apptest::StudioViewTest;
using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr COLORREF kIconColour = RGB(0, 200, 0);
// In the view's client coordinates, starting right below the 64 pixel header. The box is 632 wide
// and 316 high, which the click and print tests rely on.
const CRect kBoxRect{4, 64, 636, 380};
constexpr char kIconFolder[] = "C:\\ZylQor\\zylconfig\\zylqorico";

class AppStudioBoxTest : public StudioViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StudioViewTest::SetUp());
    // Written before the folder is given to the box. The file's base name equals the function name
    // of the tile at position 0, which is how the icon is found; the other functions get no file.
    WriteIcon(std::string(kIconFolder) + "\\分析图表.png");
    ASSERT_TRUE(box.Create("我的工作台", &view, -1, nullptr, nullptr, kBoxRect, 0));
    box.AddAppStudioBitmaps(kIconFolder);
    ASSERT_TRUE(box.AddStudioFunction(0, 0, "分析图表", "", "", "分析图表", 1));
    ASSERT_TRUE(box.AddStudioFunction(0, 1, "基本分析", "", "", "基本分析", 1));
    // Position 4 leaves 2 and 3 free, so the tests can check both an empty position and a later
    // insertion between two tiles.
    ASSERT_TRUE(box.AddStudioFunction(1, 4, "即时交流", "", "", "ZylmarPyxtalk", 1));
    box.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The box is a child of the view, so it goes before the base fixture destroys the view and the
    // frame.
    box.DestroyWindow();
    StudioViewTest::TearDown();
  }

  static void WriteIcon(const std::string& windowsPath) {
    // The code under test uses Windows paths while the file is written through the native file
    // system, so the path is mapped first.
    const std::string linuxPath = win::MapPathForCreate(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(linuxPath).parent_path());
    ASSERT_TRUE(win::SavePictureAsPng(win::Picture(48, 48, kIconColour), linuxPath));
  }
  // The point is in the box's own client coordinates, as ClickAt on the box and HitTest take it.
  CPoint Centre(int position) const { return box.GetFunctionRect(position).CenterPoint(); }

  CZylAppStudioBox box;
};

TEST_F(AppStudioBoxTest, FunctionsAreTilesInPositionOrderWithTheirIcons) {
  ASSERT_TRUE(box.AddStudioFunction(0, 3, "自助交易", "", "", "委托交易", 1));
  std::vector<std::pair<int, std::string>> functions;
  for (const CZylAppStudioBox::Function& function : box.GetFunctions())
    functions.emplace_back(function.position, function.functionName);
  // Position 3 was added last but is listed between 1 and 4, so the order comes from the positions
  // and not from the order of the calls.
  EXPECT_THAT(functions, ElementsAre(Pair(0, "分析图表"), Pair(1, "基本分析"), Pair(3, "委托交易"),
                                     Pair(4, "ZylmarPyxtalk")));
  EXPECT_LT(box.GetFunctionRect(0).right, box.GetFunctionRect(1).left) << "side by side";
  EXPECT_TRUE(box.GetFunctionRect(2).IsRectEmpty()) << "no function at position 2";

  EXPECT_TRUE(box.HasFunctionIcon(0));
  EXPECT_FALSE(box.HasFunctionIcon(1)) << "no file for it";
  const std::optional<win::Picture> shown = win::RenderWindow(box.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  const CPoint withIcon = box.GetFunctionRect(0).CenterPoint();
  const CPoint withoutIcon = box.GetFunctionRect(1).CenterPoint();
  // Ten pixels above the tile's centre is still inside the 48 pixel picture, so the sample gives
  // the icon's colour, or the white inside of the frame for a tile without an icon.
  EXPECT_EQ(shown->Pixel(withIcon.x, withIcon.y - 10), kIconColour);
  EXPECT_EQ(shown->Pixel(withoutIcon.x, withoutIcon.y - 10), RGB(255, 255, 255)) << "a plain frame, empty inside";
  const CRect tile = box.GetFunctionRect(1);
  // The frame is 48 pixels wide and centred in the tile. A tile 100 wide with its left edge at 110
  // would have the frame's edge at 110 + (100 - 48) / 2 = 136.
  const int frameLeft = tile.left + (tile.Width() - 48) / 2;
  EXPECT_NE(shown->Pixel(frameLeft, withoutIcon.y - 10), RGB(255, 255, 255)) << "the frame's left edge";
}

TEST_F(AppStudioBoxTest, RefusesFunctionsItCannotPlace) {
  const struct {
    const char* what;
    int kind;
    int position;
    const char* name;
  } refused[] = {
      {"a negative position", 0, -1, "a"},
      {"a position past the last", 0, kZylStudioMaxFunctions, "a"},
      {"no function name", 0, 5, ""},
      {"an unknown kind", 2, 5, "a"},
  };
  for (const auto& row : refused)
    EXPECT_FALSE(box.AddStudioFunction(row.kind, row.position, "x", "", "", row.name, 1)) << row.what;
  // None of the refused calls may add a tile or disturb one, so the three from SetUp remain.
  EXPECT_EQ(box.GetFunctions().size(), 3u);

  ASSERT_TRUE(box.AddStudioFunction(0, 1, "F10", "", "", "基本资料", 1));
  EXPECT_EQ(box.GetFunctions()[1].functionName, "基本资料") << "a position taken again is replaced";
  EXPECT_EQ(box.GetFunctions().size(), 3u);
}

TEST_F(AppStudioBoxTest, AnIconNameThatWouldLeaveTheFolderIsNotLoaded) {
  // This is exactly where "..\outside" leads from the icon folder. The file exists, so the missing
  // icon below is due to the refused name and not to an absent file.
  WriteIcon("C:\\ZylQor\\zylconfig\\outside.png");
  ASSERT_TRUE(box.AddStudioFunction(0, 6, "x", "", "", "..\\outside", 1));
  EXPECT_FALSE(box.HasFunctionIcon(6));
}

TEST_F(AppStudioBoxTest, ARelativeIconFolderIsTheProgramFoldersNeighbour) {
  // Relative folders are resolved from the program's folder: C:\ZylQor\bin with
  // "..\zylconfig\zylqorico" gives the icon folder that SetUp filled.
  zylfc::SetHostProgramPath("C:\\ZylQor\\bin\\ZylQor.exe");
  box.AddAppStudioBitmaps("..\\zylconfig\\zylqorico");
  EXPECT_TRUE(box.HasFunctionIcon(0));
}

TEST_F(AppStudioBoxTest, AClickSendsTheFunctionsCommandToTheStudioView) {
  ASSERT_TRUE(win::ClickAt(box.GetSafeHwnd(), Centre(4)));
  // The point is (627, 311) in a box of 632 by 316, near the lower right corner. It must add no
  // command, so the list below holds only the first click.
  ASSERT_TRUE(win::ClickAt(box.GetSafeHwnd(), CPoint(kBoxRect.Width() - 5, kBoxRect.Height() - 5)));  // no tile
  EXPECT_THAT(view.commands, ElementsAre(Pair(kZylStudioFunctionCommand + 4, 0)));
  // HitTest returns the function under a point, or null where there is no tile, so callers must
  // check before they use the result.
  EXPECT_EQ(box.HitTest(Centre(1))->functionName, "基本分析");
  EXPECT_EQ(box.HitTest(CPoint(1, 1)), nullptr) << "the caption strip";
}

TEST_F(AppStudioBoxTest, ItsOwnCommandOpensTheFunctionsView) {
  // The host view carries the same name as the function at position 0, and this is how the box
  // finds the view to activate.
  CWnd* chart = zylfc::AddHostView(7101, "分析图表", RUNTIME_CLASS(CZylView), "test");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(box.OnZylProcessor(kZylStudioFunctionCommand + 0, 9), 1);
  EXPECT_EQ(zylfc::ActiveZylViewId(), 7101);
  EXPECT_EQ(box.GetLastFunction(), 0);

  EXPECT_EQ(box.OnZylProcessor(52999, 5), 0) << "no function's command";
  EXPECT_EQ(box.OnZylProcessor(kZylStudioFunctionCommand + 2, 0), 0) << "no function at position 2";
  // The last command is kept even when no function answers to it, while the last function changes
  // only for a position that is taken. After command + 2 they therefore differ.
  EXPECT_EQ(box.GetLastCommand(), kZylStudioFunctionCommand + 2);
  EXPECT_EQ(box.GetLastFunction(), 0);
}

TEST_F(AppStudioBoxTest, TheSavedSetKeepsTheFunctionLastOpened) {
  EXPECT_FALSE(box.SaveAppStudioSaveSet()) << "before a set was named";
  EXPECT_FALSE(box.ReadAppStudioSaveSet("QorStudi.set")) << "no user folder before login";
  ASSERT_TRUE(zylfc::SetUserFolders("000001", "zhang"));
  std::filesystem::create_directories(root_ / "c/zylqor/users/000001/zhang");
  EXPECT_FALSE(box.ReadAppStudioSaveSet("..\\QorStudi.set")) << "a name that leaves the user's folder";
  EXPECT_FALSE(box.ReadAppStudioSaveSet("QorStudi.set")) << "no set saved yet";

  // No host view of that name was added here, yet position 4 still becomes the function that the
  // set saves.
  box.OnZylProcessor(kZylStudioFunctionCommand + 4, 0);
  ASSERT_TRUE(box.SaveAppStudioSaveSet());
  EXPECT_TRUE(std::filesystem::exists(root_ / "c/zylqor/users/000001/zhang/QorStudi.set"));

  CZylAppStudioBox again;
  ASSERT_TRUE(again.AddStudioFunction(0, 0, "分析图表", "", "", "分析图表", 1));
  // The same function name as the one saved from position 4, now at position 7. A set that stored
  // the position would not find it.
  ASSERT_TRUE(again.AddStudioFunction(1, 7, "即时交流", "", "", "ZylmarPyxtalk", 1));
  ASSERT_TRUE(again.ReadAppStudioSaveSet("QorStudi.set"));
  EXPECT_EQ(again.GetLastFunction(), 7) << "found by its name, whatever its position now";
}

TEST_F(AppStudioBoxTest, PrintPaintsTheBoxAtAPointOrInPlace) {
  CClientDC screen(&view);
  CDC paper;
  ASSERT_TRUE(paper.CreateCompatibleDC(&screen));
  CBitmap page;
  ASSERT_TRUE(page.CreateCompatibleBitmap(&screen, apptest::kViewRect.Width(), apptest::kViewRect.Height()));
  CBitmap* old = paper.SelectObject(&page);
  paper.FillSolidRect(apptest::kViewRect, RGB(0, 0, 0));

  // Relative to the box, at a spot inside the icon of position 0. Each expectation adds the origin
  // at which the box was printed.
  const CPoint icon(Centre(0).x, Centre(0).y - 10);
  box.Print(&paper, 100, 200);
  EXPECT_EQ(paper.GetPixel(100 + icon.x, 200 + icon.y), kIconColour);
  // In place, the box lands at its own offset in the view, so the icon's point moves by (4, 64).
  box.Print(&paper, kZylStudioPrintInPlace, kZylStudioPrintInPlace);
  EXPECT_EQ(paper.GetPixel(kBoxRect.left + icon.x, kBoxRect.top + icon.y), kIconColour);
  // A bitmap that is still selected into a DC cannot be deleted, and page is destroyed before
  // paper, so the old bitmap goes back first.
  paper.SelectObject(old);
}

}  // namespace
