// libDawnpad.so as the host loads it: its entry functions, the branding of the generic edition from the
// installation's UserDef.ini, and what it registers, in order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

// Windows spelling of the path. SetUp creates the matching folder under root_ in lower case,
// c/zylqor/zylconfig, and the settings written here are what the library reads when it is loaded.
constexpr char kUserDefFile[] = "C:\\ZylQor\\zylconfig\\UserDef.ini";

class DawnpadModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  DawnpadModuleTest() : ModuleLibraryTest("dawnpad-module") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleLibraryTest::SetUp());
    // The slots outlive a single test, so a string or number published by an earlier one would
    // otherwise still be read here, for example as the host's AppID in slot 0.
    zylfc::ResetApplicationSlots();
    // The picture folder has to exist before StartPictureFileOfTheSettings opens face.png for
    // writing, because opening a file doesn't create its folder.
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig/zylqorico/face");
  }

  // Must run before LoadModule, since the settings are read during loading. A null value deletes
  // the key instead of storing an empty one. A failed ASSERT returns from this helper only; the
  // calling test goes on.
  static void WriteUserDef(LPCSTR key, LPCSTR value) {
    ASSERT_TRUE(WritePrivateProfileString(zylfc::kUserDefSection, key, value, kUserDefFile));
  }

  static std::string ApplicationString(int slot) {
    // Zeroed, so a slot that yields nothing reads as an empty string.
    char text[256] = {};
    CZylAppStudioView::GetApplicationString(slot, text, sizeof text);
    return text;
  }

  // Joins name and id into one string per entry, so a single vector comparison covers names, ids,
  // order and the absence of further entries.
  static std::vector<std::string> RegistrationOrder() {
    std::vector<std::string> order;
    for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources())
      order.push_back(entry.name + " " + std::to_string(entry.id));
    return order;
  }
};

TEST_F(DawnpadModuleTest, BindingRegistersTheStartPageThenTheAnalysisModules) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
  // The order is that of registration, not of the ids: 1002 comes between 100 and 101.
  EXPECT_EQ(RegistrationOrder(), (std::vector<std::string>{"StartPage 0", "ZylVandData 100", "ZylVandIndex 1002",
                                                           "ZylVandChart 101"}));
  CZylResource* start = CZylDataChannelCtrl::GetResourceClass("StartPage");
  ASSERT_NE(start, nullptr);
  EXPECT_STREQ(start->GetRuntimeClass()->m_lpszClassName, "CZylStartResource");
}

TEST_F(DawnpadModuleTest, VendorChartKeysRegisterThePlotwickChartLast) {
  struct Case {
    const char* key;
    const char* caption;
  };
  // Two keys lead to the same caption and the third to its own, while name and id stay the same
  // for the three.
  for (const Case& c : {Case{"Plotwick", "Plotwick分析图表"}, Case{"HKOrlenChart", "Plotwick分析图表"},
                        Case{"HKMarketChart", "港股图表"}}) {
    SCOPED_TRACE(c.key);
    WriteUserDef(c.key, "1");
    ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
    const std::vector<zylfc::RegisteredResource> registered = zylfc::RegisteredResources();
    // Four entries of the plain module plus the chart. The count is asserted first because back()
    // on an empty vector is undefined.
    ASSERT_EQ(registered.size(), 5u);
    EXPECT_EQ(registered.back().name, "ZylPlotwick");
    EXPECT_EQ(registered.back().id, 103);
    EXPECT_EQ(registered.back().caption, c.caption);
    host_.Shutdown();
    // Deletes the key after the unloading, so the next pass loads the library with its own key
    // alone and the caption can be traced to that key.
    WriteUserDef(c.key, nullptr);
  }
}

TEST_F(DawnpadModuleTest, GenericEditionPublishesTheAdvertisementAndTheBuiltInPictures) {
  WriteUserDef("OEM_Welcome", "欢迎使用");
  WriteUserDef("OEM_Tray", "托盘");
  WriteUserDef("DataLevel", "3");
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
  EXPECT_EQ(ApplicationString(1), "欢迎使用");
  EXPECT_FALSE(ApplicationString(8).empty());
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(80), 3);
  // 1 marks the generic edition; a matching edition row publishes 0 here.
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1003), 1);
  EXPECT_NE(CZylAppStudioView::GetApplicationInformation(501), 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1), 2013);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(4), 0) << "no message picture in the maker's editions";
  const std::optional<zylfc::StartPicture> picture = zylfc::StartPictureArguments();
  // Stops the test before the optional is dereferenced below.
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->resourceId, 2012);
  EXPECT_EQ(picture->size.cx, 500);
  EXPECT_EQ(picture->size.cy, 300);
  EXPECT_EQ(picture->textAt.x, 8);
  EXPECT_EQ(picture->textAt.y, 267);
  EXPECT_EQ(picture->textColour, 0u);
  EXPECT_EQ(picture->trayText, "托盘");
  EXPECT_EQ(std::vector<int>(picture->values, picture->values + 4), (std::vector<int>{5, 3, 25, 30604}));
}

TEST_F(DawnpadModuleTest, StartPictureFileOfTheSettings) {
  struct Case {
    const char* name;
    const char* startBmp;
    const char* colour;
    const char* widthSetting;
    bool writeFile;
    // -1 stands for a picture taken from a file; otherwise the number of the built-in picture.
    int resourceId;
    int width;
    POINT textAt;
    COLORREF textColour;
  };
  // The text place 20,30 and the colour count only together with a file that was taken; the
  // built-in picture keeps 8,267 and colour 0. The width is judged apart from that: 640 survives a
  // missing file, but -5 and a name leading out of the folder give 500.
  const Case cases[] = {
      {"file with colour", "face.png", "ff8000", "640", true, -1, 640, {20, 30}, 0xFF8000},
      {"upper-case digits count 0", "face.png", "FF8000", "640", true, -1, 640, {20, 30}, 0x008000},
      {"missing file: built-in picture at the width read", "gone.png", "ff8000", "640", false, 2012, 640, {8, 267}, 0},
      {"a name outside the picture folder is not taken", "..\\..\\UserDef.ini", "ff8000", "640", false, 2012, 500,
       {8, 267}, 0},
      {"a width no picture has: the built-in size", "gone.png", "", "-5", false, 2012, 500, {8, 267}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ResetApplicationSlots();
    // A face.png of an earlier pass stays on disk. That does no harm, as the later cases name
    // other files.
    if (c.writeFile) {
      const std::optional<std::string> png = win::EncodePng(win::Picture(64, 48, RGB(0, 128, 255)));
      ASSERT_TRUE(png.has_value());
      std::FILE* file = win::OpenFile("C:\\ZylQor\\zylconfig\\ZylQorICO\\FACE\\face.png", "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(png->data(), 1, png->size(), file);
      std::fclose(file);
    }
    // Each pass rewrites the five keys, so no value of the previous case carries over into the
    // next loading.
    WriteUserDef("StartBmp", c.startBmp);
    WriteUserDef("StartBmpCX", c.widthSetting);
    WriteUserDef("StartBmpTxtX", "20");
    WriteUserDef("StartBmpTxtY", "30");
    WriteUserDef("StartBmpTxtColor", c.colour);
    ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
    const std::optional<zylfc::StartPicture> picture = zylfc::StartPictureArguments();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->resourceId, c.resourceId);
    EXPECT_EQ(picture->size.cx, c.width);
    EXPECT_EQ(picture->size.cy, 300);
    EXPECT_EQ(picture->textAt.x, c.textAt.x);
    EXPECT_EQ(picture->textAt.y, c.textAt.y);
    EXPECT_EQ(picture->textColour, c.textColour);
    if (c.resourceId == -1) {
      EXPECT_EQ(picture->path, "C:\\ZylQor\\zylconfig\\ZylQorICO\\FACE\\face.png");
    }
    host_.Shutdown();
  }
}

TEST_F(DawnpadModuleTest, AppIdOfTheHostWinsOverTheSettings) {
  WriteUserDef("AppID", "001S00000002");
  // Set before the loading, because the module looks at slot 0 while it binds and takes the
  // setting when the slot is empty.
  zylfc::SetApplicationString(0, "001S00000009");
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
  EXPECT_EQ(ApplicationString(0), "001S00000009");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(4), 1);
}

TEST_F(DawnpadModuleTest, AppIdOfTheSettingsWhenTheHostHasNone) {
  WriteUserDef("AppID", "001S00000001");
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
  EXPECT_EQ(ApplicationString(0), "001S00000001");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(4), 1);
  EXPECT_FALSE(ApplicationString(6).empty()) << "the maker's AppID has a registration page";
}

TEST_F(DawnpadModuleTest, UnloadingWithdrawsTheModule) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(DAWNPAD_MODULE)));
  // Runs the module through a full start before the shutdown, so the withdrawal is checked for a
  // module that was in use, not merely loaded.
  host_.Start();
  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("StartPage"), nullptr);
  EXPECT_EQ(host_.ModuleCount(), 0u);
}

}  // namespace
