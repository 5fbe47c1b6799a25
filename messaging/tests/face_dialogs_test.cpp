// The face pickers as a user meets them through the UI driver, and the own face that other modules pick through
// the messaging module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "answers_test_support.h"
#include "core/ResourceData.h"
#include "dialogs/FaceDlgs.h"
#include "faces/FaceNumbering.h"
#include "panel/PanelSupport.h"
#include "win/filedialog.h"
#include "win/listbox.h"
#include "win/static.h"
#include "win/uidriver.h"

namespace {

namespace fs = std::filesystem;
namespace ui = win::ui;
using murmelo::kCustomFaceNumber;
using murmelo::panel::ModuleResourceScope;

// Teal is the colour a chosen picture must show as transparent. The other two differ clearly from
// it and from each other, so one pixel is enough to tell which picture is shown.
constexpr COLORREF kTeal = RGB(0, 0x80, 0x80);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kPictureColour = RGB(10, 200, 30);
constexpr char kNotBitmap[] = "C:\\pics\\note.bmp";
constexpr char kTealCorners[] = "C:\\pics\\teal.bmp";
constexpr char kTall[] = "C:\\pics\\tall.bmp";
constexpr char kWide[] = "C:\\pics\\wide.bmp";
constexpr char kWrongSizeNotice[] = "头像文件的图片高度和宽度只能是32，请调整后再加入：\nKiv提示！";

// Gives the picker only while its modal loop runs, so the helpers below belong inside ui::Call
// steps.
HWND Dialog() { return ::GetActiveWindow(); }

LRESULT AskFaceList(UINT message, WPARAM wParam = 0) {
  return ::SendDlgItemMessageA(Dialog(), CCheckFaceDlg::kFaceListId, message, wParam, 0);
}

// Null when the preview control holds no icon, which the tests use to tell an absent preview from
// a wrong one.
HICON PreviewIcon() {
  return reinterpret_cast<HICON>(::SendDlgItemMessageA(Dialog(), COwnFaceDlg::kPreviewId, STM_GETICON, 0, 0));
}

// Writes the pictures the file dialogs hand out: two of the wrong size, one with teal corners and
// one that is no picture. The tests then queue dialog steps with the driver before they open a
// picker.
class FaceDialogsTest : public AnswersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AnswersTest::SetUp());
    fs::create_directories(root_ / "c/pics");
    // Each of these two is a single pixel too large in one direction, so height and width are
    // checked independently of each other.
    WriteBmp(PicturePath(kTall), 32, 33, [](int, int) { return kRed; });
    WriteBmp(PicturePath(kWide), 33, 32, [](int, int) { return kRed; });
    WriteBmp(PicturePath(kTealCorners), 32, 32, [](int x, int y) {
      const bool corner = (x == 0 || x == 31) && (y == 0 || y == 31);
      return corner ? kTeal : kRed;
    });
    // It begins with the letters BM like a real bitmap, so a check of those two bytes alone would
    // let it through.
    std::ofstream(PicturePath(kNotBitmap)) << "BM but no picture";
  }
  // Turns the path a dialog returns into the file behind it: C:\pics\tall.bmp loses its first
  // three characters, gets forward slashes and ends up as c/pics/tall.bmp under the root.
  fs::path PicturePath(const char* windowsPath) const {
    std::string path = windowsPath + 3;  // past "C:\"
    std::replace(path.begin(), path.end(), '\\', '/');
    return root_ / "c" / path;
  }
  void WriteUserFace(const std::string& userId) {
    const fs::path file = root_ / "c/zylqor/users" / kRoute / userId / "face1.bmp";
    fs::create_directories(file.parent_path());
    WriteSolidBmp(file, 32, kPictureColour);
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// ---- CCheckFaceDlg ----

TEST_F(FaceDialogsTest, TheBuiltInFacesAreListedAndTheCurrentOneSelected) {
  // A face outside the list, whether the custom number or -1, leaves nothing selected, which the
  // list box reports as -1.
  const struct {
    int face;
    int selected;
  } cases[] = {{0, 0}, {84, 84}, {kCustomFaceNumber, -1}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    // Declared before the picker, so it is in force during DoModal and ends only after the picker
    // is destroyed.
    const ModuleResourceScope resources;
    CCheckFaceDlg picker;
    picker.m_nFace = c.face;
    // Neither a row nor the -1 for no selection, so a look step that never ran, or stopped at its
    // first assertion, cannot pass for a result.
    int selected = -2;
    const auto look = [&] {
      ASSERT_EQ(AskFaceList(LB_GETCOUNT), murmelo::kBuiltInFaceCount);
      EXPECT_EQ(AskFaceList(LB_GETITEMHEIGHT), CCheckFaceDlg::kFaceCellSize);
      for (int face : {0, 41, 84})
        EXPECT_EQ(AskFaceList(LB_GETITEMDATA, face), reinterpret_cast<LRESULT>(resource_->GetLargeFace(face, 0)));
      selected = static_cast<int>(AskFaceList(LB_GETCURSEL));
    };
    driver_.ExpectDialog(CCheckFaceDlg::kTemplateId, {ui::Call(look), ui::Press(IDOK)});
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(picker.m_nFace, c.selected) << "OK hands back the selection, -1 for none";
  }
}

// Row 7 gives face 7, since the list starts with face 0. In the second case the click has already
// moved the selection, and Cancel must still leave m_nFace at 3.
TEST_F(FaceDialogsTest, ADoubleClickChoosesAndCancelKeepsTheFace) {
  const struct {
    const char* name;
    std::vector<win::UiStep> steps;
    INT_PTR answer;
    int face;
  } cases[] = {
      {"double click", {ui::DoubleClick(CCheckFaceDlg::kFaceListId, win::UiItem::Row(7))}, IDOK, 7},
      {"a click, then cancel", {ui::Click(CCheckFaceDlg::kFaceListId, win::UiItem::Row(7)), ui::Press(IDCANCEL)},
       IDCANCEL, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ModuleResourceScope resources;
    CCheckFaceDlg picker;
    picker.m_nFace = 3;
    driver_.ExpectDialog(CCheckFaceDlg::kTemplateId, c.steps);
    EXPECT_EQ(picker.DoModal(), c.answer);
    EXPECT_EQ(picker.m_nFace, c.face);
  }
  const auto dialogs = driver_.Records(win::UiKind::Dialog);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].caption, "选择头像");
}

// ---- COwnFaceDlg ----

TEST_F(FaceDialogsTest, TheCurrentFaceIsPreviewed) {
  WriteUserFace("loaded");
  ASSERT_GT(panel_->RefreshUserFace("loaded"), 0);
  // Written only after the refresh above, so nothing has loaded this picture before the dialog
  // asks for it.
  WriteUserFace("fresh");
  // The large face 2 is what a custom face shows when no picture can be found for the user.
  const HICON fallback = resource_->GetLargeFace(2, 0);
  const struct {
    int face;
    const char* userId;
    std::optional<COLORREF> centre;  // nullopt: no preview
  } cases[] = {
      {3, "", CentreOfIcon(resource_->GetLargeFace(3, 0))},
      {-5, "", CentreOfIcon(resource_->GetDefaultIcon())},
      {kCustomFaceNumber, "loaded", kPictureColour},
      {kCustomFaceNumber, "fresh", kPictureColour},  // asks the session to load the picture
      {kCustomFaceNumber, "nobody", CentreOfIcon(fallback)},
      {kCustomFaceNumber + 1, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    SCOPED_TRACE(c.userId);
    const ModuleResourceScope resources;
    COwnFaceDlg picker;
    picker.m_nFace = c.face;
    picker.m_strUserID = c.userId;
    HICON shown = nullptr;
    std::optional<COLORREF> centre;
    driver_.ExpectDialog(COwnFaceDlg::kTemplateId, {ui::Call([&] {
                                                      // The colour is read while the dialog is open, so
                                                      // the comparison does not depend on the icon
                                                      // outliving it. With no icon, centre stays empty, as
                                                      // the last case expects.
                                                      shown = PreviewIcon();
                                                      if (shown) centre = CentreOfIcon(shown);
                                                    })});
    // None of the steps presses a button, and the dialog is expected to end as cancelled once they
    // have run.
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_EQ(centre, c.centre);
  }
  EXPECT_GT(CKivNetSession::CustomFaceIndex("fresh"), 0) << "loaded for the preview";
}

TEST_F(FaceDialogsTest, OnlyA32By32BitmapIsTakenWithTealTransparent) {
  // All rows run in order on one picker, so each starts from what the last one left. After the
  // teal picture is taken, the file that is no bitmap changes nothing, while the wide one clears
  // the file but keeps the custom face and the chosen mark.
  const struct {
    const char* file;  // nullptr: the file dialog is cancelled
    bool notice;
    int face;
    int chosen;
    const char* pictureFile;
  } cases[] = {
      {kTall, true, 3, 0, ""},  // refused: the file is cleared, the face kept
      {nullptr, false, 3, 0, ""},
      {kTealCorners, false, kCustomFaceNumber, 1, kTealCorners},
      {kNotBitmap, false, kCustomFaceNumber, 1, kTealCorners},  // not a bitmap: nothing changes
      {kWide, true, kCustomFaceNumber, 1, ""},
  };
  const ModuleResourceScope resources;
  COwnFaceDlg picker;
  picker.m_nFace = 3;
  std::vector<win::UiStep> steps;
  for (const auto& c : cases) {
    // The steps run later, inside DoModal, so c is captured by reference to an element of cases,
    // which lives until the end of the test.
    steps.push_back(ui::Call([this, &c] {
      zylfc::ClearNotices();
      if (c.file)
        driver_.ExpectOpenFile({c.file});
      else
        driver_.ExpectFileDialogCancel();
    }));
    steps.push_back(ui::Press(COwnFaceDlg::kBrowseId));
    steps.push_back(ui::Call([this, &c, &picker] {
      SCOPED_TRACE(c.file ? c.file : "cancelled");
      EXPECT_EQ(NoticeTexts(), c.notice ? std::vector<std::string>{kWrongSizeNotice} : std::vector<std::string>{});
      EXPECT_EQ(picker.m_nFace, c.face);
      EXPECT_EQ(picker.m_nPictureChosen, c.chosen);
      EXPECT_EQ(picker.m_strPictureFile, c.pictureFile);
      // Compares addresses, not text. This works because the table holds the pointer to this very
      // constant, and it limits the pixel checks to the accepted picture.
      if (c.file != kTealCorners) return;
      const auto preview = win::PictureOfIcon(PreviewIcon());
      ASSERT_TRUE(preview.has_value());
      EXPECT_EQ(preview->Pixel(16, 16), kRed);
      for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_TRUE(preview->IsTransparent(x, y)) << x << "," << y;
      // The pixel beside the corner is red and must stay solid, so transparency follows the colour
      // and not the position.
      EXPECT_FALSE(preview->IsTransparent(1, 0));
    }));
  }
  steps.push_back(ui::Press(IDOK));
  driver_.ExpectDialog(COwnFaceDlg::kTemplateId, steps);
  EXPECT_EQ(picker.DoModal(), IDOK);

  const auto opened = driver_.Records(win::UiKind::OpenFile);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0].type & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  EXPECT_EQ(opened[0].options, (std::vector<std::string>{"头像文件 (*.bmp)", "*.bmp"}));
  EXPECT_EQ(driver_.Records(win::UiKind::Dialog)[0].caption, "自定义头像");
}

// ---- The own face picked by another module ----

std::string AskOwnFace(WPARAM job) {
  // The zeroed buffer makes the result an empty string if the request writes nothing.
  char buffer[260] = {};
  CZylDataChannelCtrl::GetResourceData("Murmelo", murmelo::kDataOwnFace, job, 0, buffer, sizeof buffer, nullptr);
  return buffer;
}

TEST_F(FaceDialogsTest, TheOwnFaceTakesThePickersChoiceOnlyOnOK) {
  const std::string config = "C:\\ZylQor\\zylconfig\\qqconfig\\";
  // The file number is one above the face number: face 7 is 8-1.bmp and face 3 is 4-1.bmp.
  WriteSolidBmp(faceFolder_ / "8-1.bmp", 32, kRed);
  WriteSolidBmp(faceFolder_ / "4-1.bmp", 32, kRed);
  const struct {
    const char* name;
    WPARAM job;
    UINT templateId;
    std::vector<win::UiStep> steps;
    std::optional<std::string> file;  // the open-file dialog's answer
    std::int64_t face;
    std::string path;
  } cases[] = {
      {"built-in, double click",
       murmelo::kOwnFacePicker,
       CCheckFaceDlg::kTemplateId,
       {ui::DoubleClick(CCheckFaceDlg::kFaceListId, win::UiItem::Row(7))},
       std::nullopt,
       7,
       config + "face\\8-1.bmp"},
      {"built-in, cancelled", murmelo::kOwnFacePicker, CCheckFaceDlg::kTemplateId,
       {ui::Click(CCheckFaceDlg::kFaceListId, win::UiItem::Row(9)), ui::Press(IDCANCEL)}, std::nullopt, 3,
       config + "face\\4-1.bmp"},
      {"custom, a picture chosen", murmelo::kOwnFaceCustomPicker, COwnFaceDlg::kTemplateId,
       {ui::Press(COwnFaceDlg::kBrowseId), ui::Press(IDOK)}, kTealCorners, kCustomFaceNumber, kTealCorners},
      {"custom, cancelled after a choice", murmelo::kOwnFaceCustomPicker, COwnFaceDlg::kTemplateId,
       {ui::Press(COwnFaceDlg::kBrowseId), ui::Press(IDCANCEL)}, kTealCorners, 3, config + "face\\4-1.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, as a case ended with OK leaves another face behind, and the
    // cancelled ones must show 3 again.
    panel_->m_myInfo.nFace = 3;
    driver_.ExpectDialog(c.templateId, c.steps);
    // Queued only for the cases that press the browse button, the others never open a file dialog.
    if (c.file) driver_.ExpectOpenFile({*c.file});
    EXPECT_EQ(AskOwnFace(c.job), c.path);
    EXPECT_EQ(panel_->m_myInfo.nFace, c.face);
  }
}

// The custom face selects no row in the built-in list, so OK returns with -1 in the picker. That
// value must not be stored as the own face.
TEST_F(FaceDialogsTest, APickerEndingWithNoFaceSelectedKeepsTheOwnFace) {
  panel_->m_myInfo.nFace = kCustomFaceNumber;
  driver_.ExpectDialog(CCheckFaceDlg::kTemplateId, {ui::Press(IDOK)});
  AskOwnFace(murmelo::kOwnFacePicker);
  EXPECT_EQ(panel_->m_myInfo.nFace, kCustomFaceNumber);
}

}  // namespace
