// Branding the workbench for the installed edition: edition rows of the test's own against UserDef.ini and the
// host's edition, what a row publishes, the pictures, and the vendor chart's registration.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/EditionSettings.h"
#include "core/Editions.h"
#include "core/ResourceIds.h"
#include "core/StartBinding.h"
#include "core/ZylDawnpadHtmlView.h"
#include "dawnpad_test_support.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylModule.h"

namespace {

using dawnpad::EditionIcon;
using dawnpad::EditionRow;
using dawnpad::EditionVariant;

std::string ApplicationString(int slot) {
  // Zeroed, so an unpublished slot compares equal to "".
  char text[256] = {};
  CZylAppStudioView::GetApplicationString(slot, text, sizeof text);
  return text;
}

// A row matched by code "ABC" or edition id 0x3000005 that publishes its edition name.
EditionRow AbcRow(std::string editionName = "ABC版") {
  EditionRow row;
  // Code and edition id are alternatives: either one selects the row. The tests below set one and
  // leave the other unmatched.
  row.matchCode = "ABC";
  row.editionId = 0x3000005;
  row.variant.texts.editionName = std::move(editionName);
  return row;
}

class StartBindingTest : public DawnpadRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    // Values published by an earlier binding would otherwise count as the host's own, such as the
    // edition in number 0.
    zylfc::ResetApplicationSlots();
  }
  void TearDown() override {
    // The host shuts down before the base class takes the test's root folder away, and the
    // registrations go with it.
    host_.Shutdown();
    DawnpadRootTest::TearDown();
  }

  // InitilizeStartPage_DLL's work; the product text is kept in productText_.
  void Bind() {
    // Settings, edition table and host values must be in place before this call, which reads them
    // once. A failed ASSERT returns from Bind only. The four results stay in the members until the
    // next call.
    ASSERT_EQ(dawnpad::BindStartPage(&icon_, productText_, &startView_, &studioView_), ZYL_MODULE_CHECK_VALUE);
  }

  zylhost::ZylHost host_;  // forgets the registrations at its shutdown
  HICON icon_ = nullptr;
  char productText_[ZYL_PRODUCT_TEXT_BUFFER_SIZE] = {};
  CRuntimeClass* startView_ = nullptr;
  CRuntimeClass* studioView_ = nullptr;
};

TEST_F(StartBindingTest, RowsMatchTheWholeOemNameOrTheHostsEdition) {
  struct Case {
    const char* name;
    const char* oemName;
    // Put into number 0 before the binding; 0 means the host names no edition.
    int hostEdition;
    bool rowApplied;
  };
  const Case cases[] = {
      {"lower-case name of the code", "abc", 0, true},
      {"a longer name is no match", "ABCD", 0, false},
      {"a prefix is no match", "AB", 0, false},
      {"the host's edition id", "", 0x3000005, true},
      {"neither", "XYZ", 0x3000006, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ResetApplicationSlots();
    // Bind registers the start page in each pass, so what is left of the last pass is dropped
    // before the next.
    ForgetRegistrationsWithoutObjects();
    dawnpad::SetEditionTable({AbcRow()});
    WriteUserDef("OEM_Name", c.oemName);
    zylfc::SetApplicationInt(0, c.hostEdition);
    Bind();
    EXPECT_EQ(ApplicationString(50), c.rowApplied ? "ABC版" : "");
    // Number 0 is input and output. With the name "abc" the host gives 0 and the row's id
    // 0x3000005 replaces it; without a match, 0x3000006 stays as the host set it.
    EXPECT_EQ(CZylAppStudioView::GetApplicationInt(0), c.rowApplied ? 0x3000005 : c.hostEdition);
    EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1003), c.rowApplied ? 0 : 1);
    // Checked in every case, because the advertisement is published with or without a row unless
    // the row suppresses it.
    EXPECT_EQ(ApplicationString(8), dawnpad::settings::kStartAdvertisementAddress);
    host_.Shutdown();
  }
}

TEST_F(StartBindingTest, FirstMatchingRowWins) {
  // Both rows have the same code and id, so only their place in the table can decide.
  dawnpad::SetEditionTable({AbcRow("第一"), AbcRow("第二")});
  WriteUserDef("OEM_Name", "Abc");
  Bind();
  EXPECT_EQ(ApplicationString(50), "第一");
}

TEST_F(StartBindingTest, RowPublishesItsTextsIconsAndFlags) {
  EditionRow row = AbcRow();
  EditionVariant& variant = row.variant;
  variant.texts.appId = "001S12345678";
  variant.texts.aboutCaption = "关于";
  variant.texts.communityName = "社区";
  variant.texts.productText = "ABC客户端";
  variant.texts.trayText = "不用";
  // Lets the installation's texts replace those of the row: the tray text set just above gives way
  // to OEM_Tray, which is what arrives in information 506.
  variant.textsFromUserDef = true;
  variant.handedBackIcon = dawnpad::kIconWorkbench;
  variant.logoIcon = dawnpad::kIconVendorLogo;
  variant.smallLogoIcon = dawnpad::kIconLogo;
  // Pairs an information number with one of the variant's three icons, so the same icon can be
  // published under a number that differs by edition.
  variant.iconInformation = {{500, EditionIcon::HandedBack}, {501, EditionIcon::Logo}, {503, EditionIcon::SmallLogo}};
  // Pairs of number and value. Negative numbers such as -1 are valid here and must be readable
  // again under the same number.
  variant.applicationInts = {{-1, 1}, {34, 2}};
  variant.vendorChart = true;
  variant.suppressAdvertisement = true;
  variant.suppressStartView = true;
  dawnpad::SetEditionTable({row});
  WriteUserDef("OEM_Name", "abc");
  WriteUserDef("Product_Name", "产品");
  WriteUserDef("TradeMark", "商标");
  WriteUserDef("System_Info", "V1.0");
  WriteUserDef("Company_Info", "公司");
  WriteUserDef("HomePage", "http://abc.example/");
  WriteUserDef("OEM_Tray", "托盘");
  Bind();

  EXPECT_EQ(ApplicationString(0), "001S12345678");
  EXPECT_EQ(ApplicationString(3), "产品");
  EXPECT_EQ(ApplicationString(2), "商标");
  EXPECT_EQ(ApplicationString(54), "关于");
  EXPECT_EQ(ApplicationString(55), "V1.0");
  EXPECT_EQ(ApplicationString(56), "公司");
  EXPECT_EQ(ApplicationString(57), "http://abc.example/");
  EXPECT_EQ(ApplicationString(8), "") << "the row has no advertisement page";
  // The information value carries the address of a text, so it is cast back and compared by
  // content.
  EXPECT_STREQ(reinterpret_cast<LPCSTR>(CZylAppStudioView::GetApplicationInformation(506)), "托盘");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(4), 1) << "an AppID is known";
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(-1), 1);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(34), 2);
  EXPECT_STREQ(productText_, "ABC客户端");
  EXPECT_EQ(dawnpad::g_module.communityName, "社区");
  EXPECT_EQ(dawnpad::g_module.vendorChart, 1);

  // The icon handed back to the host and the one under information 500 are the same handle. It is
  // checked for null first, since two missing icons would also compare equal.
  ASSERT_NE(icon_, nullptr);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(500), reinterpret_cast<LPARAM>(icon_));
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(501), reinterpret_cast<LPARAM>(dawnpad::g_module.logoIcon));
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(503),
            reinterpret_cast<LPARAM>(dawnpad::g_module.smallLogoIcon));
  EXPECT_NE(dawnpad::g_module.smallLogoIcon, nullptr);

  // Only the start view is withheld; the studio view's class is still handed back.
  EXPECT_EQ(startView_, nullptr) << "the row suppresses the start view";
  ASSERT_NE(studioView_, nullptr);
  EXPECT_STREQ(studioView_->m_lpszClassName, "CZylQorStudioView");
}

TEST_F(StartBindingTest, DataLevelChoosesTheRowsVariant) {
  EditionRow row = AbcRow("低");
  // The optional needs a variant before its texts can be set. Left empty, as in AbcRow, the row
  // has a single variant.
  row.highDataVariant = EditionVariant{};
  row.highDataVariant->texts.editionName = "高";
  // Level 1 still takes the row's ordinary variant and level 2 the high one, so the change lies
  // between the two.
  for (const auto& [level, edition] : {std::pair{"1", "低"}, std::pair{"2", "高"}}) {
    zylfc::ResetApplicationSlots();
    dawnpad::SetEditionTable({row});
    WriteUserDef("OEM_Name", "ABC");
    WriteUserDef("DataLevel", level);
    Bind();
    EXPECT_EQ(ApplicationString(50), edition) << "data level " << level;
    host_.Shutdown();
  }
}

TEST_F(StartBindingTest, AppIdSelectsItsRowExceptInTheExcludedEdition) {
  EditionRow row;
  // The row is found by comparing the AppID setting with the row's own appId, with neither
  // matchCode nor editionId set. In the excluded edition the same AppID leaves the row unused.
  row.selectedByAppId = true;
  row.appIdExcludedEdition = 0x3000004;
  row.variant.texts.appId = "001S00000077";
  row.variant.texts.editionName = "按AppID";
  for (const auto& [edition, applied] : {std::pair{0, true}, std::pair{0x3000004, false}}) {
    zylfc::ResetApplicationSlots();
    dawnpad::SetEditionTable({row});
    // Set before the binding, which copies it to g_module.oemEdition whether the row applies or
    // not.
    zylfc::SetOemEdition(edition);
    WriteUserDef("AppID", "001S00000077");
    Bind();
    EXPECT_EQ(ApplicationString(50), applied ? "按AppID" : "") << std::hex << edition;
    EXPECT_EQ(dawnpad::g_module.oemEdition, edition);
    host_.Shutdown();
  }
}

TEST_F(StartBindingTest, GenericEditionHandsBackTheWorkbenchClassesAndIcon) {
  Bind();
  EXPECT_STREQ(productText_, "ZylmarQOR");
  ASSERT_NE(startView_, nullptr);
  EXPECT_STREQ(startView_->m_lpszClassName, "CZylDawnpadHtmlView");
  ASSERT_NE(icon_, nullptr);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(501), reinterpret_cast<LPARAM>(dawnpad::g_module.logoIcon));
  // The counterpart of the vendor chart variant below: here 501 holds the logo and 505 is empty,
  // there it is the other way round.
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(505), 0);
  EXPECT_NE(dawnpad::g_module.trayIcon, nullptr);
  EXPECT_NE(dawnpad::g_module.studioFileIcon, nullptr);
  EXPECT_NE(dawnpad::g_module.studioViewIcon, nullptr);
  EXPECT_EQ(dawnpad::g_module.communityName, dawnpad::kDefaultCommunityName);
  const std::vector<zylfc::RegisteredResource> registered = zylfc::RegisteredResources();
  // Binding registers the start page alone; the analysis modules follow in
  // RegisterAnalysisModules. The size is asserted first because the entry is then read by index.
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].name, "StartPage");
  EXPECT_EQ(registered[0].caption, "QOR起始页");
}

TEST_F(StartBindingTest, GenericVendorChartVariantPublishesItsTexts) {
  WriteUserDef("Plotwick", "1");
  // No edition row matches, so the Plotwick key changes the texts and the icon number but leaves
  // 1003 at 1, the mark of the generic edition.
  Bind();
  EXPECT_EQ(ApplicationString(52), dawnpad::settings::kVendorChartSystemName);
  EXPECT_EQ(ApplicationString(20), dawnpad::settings::kVendorChartWebAddress);
  EXPECT_NE(CZylAppStudioView::GetApplicationInformation(505), 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(501), 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1003), 1);
}

TEST_F(StartBindingTest, LoginAndMessagePicturesFromTheFolderOrBuiltIn) {
  struct Case {
    const char* name;
    int edition;
    const char* picture;  // the value of LoginBmp and MessageBmp
    bool fileExists;
    LPARAM login;         // information 1 (0: the file was taken)
    LPARAM message;       // information 4
    bool filesTaken;
  };
  // A login picture falls back to 2013 in both editions, whereas the message picture falls back to
  // 7550 in an OEM edition and to 0 in the maker's. Since 0 also stands for a file that was taken,
  // information 11 and 14 tell the two apart.
  const Case cases[] = {
      {"no setting, maker's edition", 0, "", false, 2013, 0, false},
      {"no setting, an OEM edition", 0x3000002, "", false, 2013, 7550, false},
      {"files that load", 0x3000002, "pic.png", true, 0, 0, true},
      {"files that don't exist", 0x3000002, "none.png", false, 2013, 7550, false},
      {"a name leaving the folder", 0x3000002, "..\\pic.png", false, 2013, 7550, false},
  };
  WritePicture("pic.png", 40, 20);
  // Gives "..\\pic.png" an existing file to point to, so that case differs from the one with a
  // missing file.
  WriteFile(std::string(dawnpad_test::kConfigFolder) + "\\ZylQorICO\\pic.png", "not read");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ResetApplicationSlots();
    zylfc::SetOemEdition(c.edition);
    WriteUserDef("LoginBmp", c.picture);
    WriteUserDef("MessageBmp", c.picture);
    Bind();
    EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(1), c.login);
    EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(4), c.message);
    // Information 11 and 14 go with the login and the message picture: filled when the files were
    // taken, 0 when the built-in numbers are published.
    EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(11) != 0, c.filesTaken);
    EXPECT_EQ(CZylAppStudioView::GetApplicationInformation(14) != 0, c.filesTaken);
    host_.Shutdown();
  }
}

TEST(HexPairValueTest, LowerCaseHexadecimalOnly) {
  struct Case {
    char high, low;
    int value;
  };
  // The first digit counts sixteen times: 'a','9' gives 10 * 16 + 9 = 169. A character outside 0-9
  // and a-f counts 0 without spoiling its partner, so 'g','1' is 1 and 'F','F' is 0.
  for (const Case& c : {Case{'0', '0', 0}, Case{'f', 'f', 255}, Case{'8', '0', 128}, Case{'a', '9', 169},
                        Case{'F', 'F', 0}, Case{'g', '1', 1}, Case{'\0', '7', 7}}) {
    EXPECT_EQ(dawnpad::HexPairValue(c.high, c.low), c.value) << c.high << c.low;
  }
}

TEST(StartTextColourTest, FirstSixCharactersInThreePairs) {
  struct Case {
    const char* setting;
    COLORREF colour;
  };
  // The first pair lands in the highest of the three bytes. Characters after the sixth are
  // ignored, so "0a0b0c0d" loses its 0d, and missing ones count 0, so "ff" gives 0xFF0000.
  for (const Case& c : {Case{"ff8000", 0xFF8000}, Case{"FF8000", 0x008000}, Case{"", 0}, Case{"0a0b0c0d", 0x0A0B0C},
                        Case{"ff", 0xFF0000}}) {
    EXPECT_EQ(dawnpad::StartTextColour(c.setting), c.colour) << c.setting;
  }
  // A null setting is allowed and gives the same colour as an empty one.
  EXPECT_EQ(dawnpad::StartTextColour(nullptr), 0u);
}

class AnalysisRegistrationTest : public DawnpadRootTest {};

TEST_F(AnalysisRegistrationTest, VendorChartFlagOfTheStartPageRegistersThePlotwickChart) {
  for (const int flag : {0, 1}) {
    ForgetRegistrationsWithoutObjects();
    DawnpadUnderHost module;
    // Set after the module has been made, so its own start can't overwrite the flag, and before
    // RegisterAnalysisModules, which reads it.
    dawnpad::g_module.vendorChart = flag;
    dawnpad::RegisterAnalysisModules();
    std::vector<std::string> names;
    for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources()) names.push_back(entry.name);
    // StartPage stands first because making the module under the host has already registered it;
    // the call above adds the rest.
    std::vector<std::string> expected{"StartPage", "ZylVandData", "ZylVandIndex", "ZylVandChart"};
    if (flag) expected.push_back("ZylPlotwick");
    EXPECT_EQ(names, expected) << "flag " << flag;
  }
}

}  // namespace
