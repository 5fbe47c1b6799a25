// The workroom settings dialog, opened from the group tree's command: the answer shown (remark lines, the
// icon file), the save's body keeping the service person, a blank name refused and a failed query closing it.
#include <gtest/gtest.h>

#include <memory>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "groups/GroupWnd.h"
#include "settings/WorkroomSettingsDlg.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using SettingsDlg = CWorkroomSettingsDlg;

// The icon text is put in as it stands, so that a test can pass good hex, broken hex or nothing.
// The remark has bare line feeds, which the dialog has to turn into CR LF.
std::string Settings(const char* icon) {
  return std::string("<Answer><Workroom><Name>龙岗工作室</Name><Remark>第一行\n第二行\n第三行</Remark>"
                     "<MainPath></MainPath><AllowBrowse>Tr</AllowBrowse><ServUserID>001001000003</ServUserID><Icon>") +
         icon + "</Icon></Workroom></Answer>";
}

// Each test starts logged in, with the document open and no requests recorded, so the operations
// it sees come from the settings dialog alone.
class SettingsDialogTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("Workroom!Login", LoginAnswer());
    module_->Answer("QryChildGroup", "<Answer/>");
    module_->Answer("QryGroupUser", "<Answer/>");
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->OpenDocument()) << "the users' data folder is made";
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    // Forgets the requests of the log-in; the driver's record is cleared just after it for the
    // same reason.
    module_->sent.clear();
    driver_.Reset();
  }
  // The document opened in SetUp is closed while the module still exists, then the module goes,
  // then the base.
  void TearDown() override {
    module_->CloseDocument();
    module_.reset();
    AtelionRootTest::TearDown();
  }

  // SendMessage returns only after the dialog has closed, so answers and steps are set up before
  // the call and results are checked after it.
  void OpenFromTheTree() { module_->Users()->GroupWnd().SendMessage(WM_COMMAND, CGroupWnd::kCommandSettings, 0); }
  // Reads the workroom's bitmap from the users' data folder. "none" stands for a file that could
  // not be read, which keeps it apart from an empty file. The buffer belongs to the caller and is
  // freed by the unique_ptr.
  static std::string IconFileBytes() {
    CString path;
    path.Format("%s\\%s.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData), kWorkroom);
    int length = 0;
    const std::unique_ptr<char[]> data(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length));
    return data ? std::string(data.get(), static_cast<std::size_t>(length)) : "none";
  }

  std::unique_ptr<AtelionUnderHost> module_;
};

TEST_F(SettingsDialogTest, ShowsTheAnswerAndSavesItWithTheServicePersonAndIcon) {
  module_->Answer("Workroom!Query", Settings("424D"));
  module_->Answer("Workroom!ModSettings", "<Answer/>");
  CWnd* shown = nullptr;
  driver_.ExpectDialog(SettingsDlg::kTemplateId, {ui::Call([&] {
                                            shown = CWnd::GetActiveWindow();
                                            CString remark;
                                            shown->GetDlgItemText(SettingsDlg::kRemarkId, remark);
                                            EXPECT_EQ(remark, "第一行\r\n第二行\r\n第三行");
                                          }),
                                          ui::Press(IDOK)});
  OpenFromTheTree();
  // The hex digits 42 4D are the two bytes "BM", written to the file as bytes and not as text.
  EXPECT_EQ(IconFileBytes(), "BM");
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"Workroom!Query", "Workroom!ModSettings"}));
  EXPECT_EQ(module_->sent[0].body, "<Business><Workroom><WorkroomID>001001W00001</WorkroomID></Workroom></Business>");
  // The same two bytes travel as base64, Qk0=. The carriage returns are written as character
  // references, because an XML parser would turn a plain CR LF into a single line feed.
  EXPECT_EQ(module_->sent[1].body,
            "<Business><Workroom><WorkroomID>001001W00001</WorkroomID><Name>龙岗工作室</Name>"
            "<Remark>第一行&#13;\n第二行&#13;\n第三行</Remark><AllowBrowse>Tr</AllowBrowse>"
            "<ServUserID>001001000003</ServUserID><MainPath/><Icon>Qk0=</Icon></Workroom></Business>");
}

// Three digits make no whole number of bytes, so the icon is dropped as a whole and not cut to its
// first byte. The save still goes out, without the Icon element.
TEST_F(SettingsDialogTest, AnIconThatIsNoHexWritesNothingAndSendsNoIcon) {
  module_->Answer("Workroom!Query", Settings("424"));
  module_->Answer("Workroom!ModSettings", "<Answer/>");
  driver_.ExpectDialog(SettingsDlg::kTemplateId, {ui::Press(IDOK)});
  OpenFromTheTree();
  EXPECT_EQ(IconFileBytes(), "none");
  ASSERT_EQ(module_->sent.size(), 2u);
  EXPECT_EQ(module_->sent[1].body.find("<Icon>"), std::string::npos);
}

TEST_F(SettingsDialogTest, ABlankNameIsRefusedAndAFailedQueryCloses) {
  module_->Answer("Workroom!Query", Settings(""));
  // Blanks are typed in place of the name, OK is refused and the dialog stays open until Cancel
  // closes it.
  driver_.ExpectDialog(SettingsDlg::kTemplateId,
                       {ui::Call([] { CWnd::GetActiveWindow()->SetDlgItemText(SettingsDlg::kNameId, "  "); }),
                        ui::Press(IDOK), ui::Press(IDCANCEL)});
  driver_.ExpectMessageBox(IDOK);
  OpenFromTheTree();
  // The second opening asks the server again and now meets this failure. Only a message box is
  // queued, since the dialog closes without taking any steps.
  module_->Fail("Workroom!Query", "没有权限");
  driver_.ExpectMessageBox(IDOK);
  OpenFromTheTree();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"请输入证券营业部或工作室名称！", "查询营业部设置失败：\n没有权限！"}));
  // Two queries and no ModSettings: neither the refused name nor the failed query led to a save.
  EXPECT_EQ(module_->Operations(), (std::vector<std::string>{"Workroom!Query", "Workroom!Query"}));
}

}  // namespace
