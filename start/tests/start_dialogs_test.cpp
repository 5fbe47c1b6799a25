// The about box and the disclaimer, run modally as the start resource runs them, driven by the UI driver.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/EditionSettings.h"
#include "core/ModuleResources.h"
#include "dawnpad_test_support.h"
#include "dialogs/Dialog_About.h"
#include "dialogs/Dialog_Agreement.h"
#include "win/static.h"
#include "win/uidriver.h"
#include "zylfc/ZylAppStudioView.h"

namespace {

// Strings 54 to 57 and the driver's script live outside the fixture, so both are reset here before
// a test starts. The base SetUp comes first because the rest builds on the test root, and a fatal
// failure in it ends this SetUp too.
class StartDialogsTest : public DawnpadRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    zylfc::ResetApplicationSlots();
    Driver().Reset();
  }
  void TearDown() override {
    // Finish is asked while the test root still stands. Its list must be empty, so a script the
    // test left in a bad state fails the test even when its own checks passed.
    EXPECT_EQ(Driver().Finish(), std::vector<std::string>{});
    zylfc::ResetApplicationSlots();
    DawnpadRootTest::TearDown();
  }

  static win::UiDriver& Driver() { return win::UiDriver::Instance(); }

  // Runs the dialog under the module's resources; during runs while it is up.
  static void RunModal(CDialog& dialog, UINT templateId, std::function<void()> during) {
    // The expectation has to stand before DoModal, which returns only once the dialog has closed.
    // Because of that blocking, the callers' lambdas may capture locals by reference. The resource
    // scope lasts until the function ends and so covers the whole modal run.
    Driver().ExpectDialog(templateId, {win::ui::Call(std::move(during))});
    dawnpad::ModuleResourceScope resources;
    dialog.DoModal();
  }

  static std::string Caption(CWnd& dialog) {
    // GetWindowText cuts at 255 bytes plus the terminator, which is ample for the captions
    // compared here.
    char text[256] = {};
    dialog.GetWindowText(text, sizeof text);
    return text;
  }

  static std::string ItemText(CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
  }
};

TEST_F(StartDialogsTest, AboutShowsTheEditionsTexts) {
  struct Case {
    const char* name;
    const char* caption;
    int edition;
    const char* company;
  };
  // String 56 is the same in every row, so the different company line in the last row can only
  // come from the edition number.
  const Case cases[] = {
      {"empty caption", "", 0, "公司"},
      {"caption of the edition", "关于本系统", 0, "公司"},
      {"the edition with a fixed company line", "关于", dawnpad::settings::kFixedCompanyEdition,
       dawnpad::settings::kFixedCompanyText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::SetApplicationString(54, c.caption);
    zylfc::SetApplicationString(55, "版本 1.0");
    zylfc::SetApplicationString(56, "公司");
    dawnpad::g_module.oemEdition = c.edition;
    CDialog_About dialog;
    std::string caption, version, company;
    // The controls exist only while the dialog is up, so their texts are copied out here and
    // compared after it has closed.
    RunModal(dialog, CDialog_About::kTemplateId, [&] {
      caption = Caption(dialog);
      version = ItemText(dialog, CDialog_About::kVersionId);
      company = ItemText(dialog, CDialog_About::kCompanyId);
    });
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(version, "版本 1.0");
    EXPECT_EQ(company, c.company);
  }
}

TEST_F(StartDialogsTest, AboutOpensTheCompanyAddressOnlyFromItsLinks) {
  zylfc::SetApplicationString(57, "http://edition.example/");
  CDialog_About dialog;
  RunModal(dialog, CDialog_About::kTemplateId, [&] {
    // The link's rectangle and the mouse message share the dialog's client coordinates. A failed
    // ASSERT leaves only the lambda; the size check after the run then fails as well, since
    // nothing was opened.
    const RECT link = dialog.LinkRect();
    ASSERT_LT(link.left, link.right);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.left + 1, link.bottom + 20));
    EXPECT_EQ(dawnpad_test::HostCallsOf("RunIE"), std::vector<std::string>{}) << "a click outside the link";
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.left + 1, link.top + 1));
    // Builds the notification a static control sends its parent: id and STN_CLICKED in wParam, the
    // control's handle in lParam.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDialog_About::kCompanyId, STN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(CDialog_About::kCompanyId)->GetSafeHwnd()));
  });
  const std::vector<std::string> opened = dawnpad_test::HostCallsOf("RunIE");
  // An ASSERT, because the two lines below index the list. The link's click came first, so entry 0
  // holds string 57 and entry 1 the fixed company address.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find("http://edition.example/"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find(dawnpad::settings::kAboutCompanyAddress), std::string::npos) << opened[1];
}

TEST_F(StartDialogsTest, AboutPictureOnlyFromThePictureFolder) {
  WritePicture("about.png", 91, 339);
  WriteFile(std::string(dawnpad_test::kConfigFolder) + "\\outside.png", "");
  struct Case {
    const char* setting;
    bool loaded;
  };
  for (const Case& c : {Case{"about.png", true}, Case{"", false}, Case{"missing.png", false},
                        Case{"..\\..\\outside.png", false}}) {
    // The setting is rewritten for each row before its dialog is built. A null Picture() stands
    // for no picture, and the box must still run without one.
    WriteUserDef("AboutBmp", c.setting);
    CDialog_About dialog;
    bool loaded = false;
    RunModal(dialog, CDialog_About::kTemplateId, [&] { loaded = dialog.Picture() != nullptr; });
    EXPECT_EQ(loaded, c.loaded) << c.setting;
  }
}

TEST_F(StartDialogsTest, AgreementStreamsTheInstallationsDisclaimer) {
  const std::string agreementPath = std::string(dawnpad_test::kConfigFolder) + "\\agmt.rtf";
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    std::string shown;
  };
  // The escapes c3 e2 and d4 f0 are the GBK bytes of 免 and 责, \par becomes a CR LF pair, and the
  // font table's content must not show. In the damaged row the text before the bad escape is kept.
  const Case cases[] = {
      {"missing file", "", ""},
      {"paragraphs and byte escapes", "{\\rtf1\\ansi{\\fonttbl{\\f0 x;}}\\f0 \\'c3\\'e2\\'d4\\'f0\\par second}",
       "免责\r\nsecond"},
      {"damaged file", "{\\rtf1 kept \\'zz{\\b", "kept "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous row's file, so that a row without one really runs without it; remove
    // accepts a path that doesn't exist.
    std::filesystem::remove(win::MapPath(agreementPath));
    if (!c.file.empty()) WriteFile(agreementPath, c.file);
    CDialog_Agreement dialog;
    std::string shown, caption;
    RunModal(dialog, CDialog_Agreement::kTemplateId, [&] {
      shown = ItemText(dialog, CDialog_Agreement::kTextId);
      caption = Caption(dialog);
    });
    EXPECT_EQ(caption, "免责声明");
    // Only the expected length is compared, so text after it doesn't matter. With an empty
    // expectation the row checks the caption and that the dialog runs.
    EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown);
  }
}

TEST_F(StartDialogsTest, AgreementReadsAVeryLargeFileOnlyUpToItsLimit) {
  std::string file = "{\\rtf1 ";
  // Twice the limit in visible letters, with the group left open: a full read would show far more
  // than kMaxFileBytes characters, while a limited one has to cope with text that simply stops.
  file.append(static_cast<std::size_t>(CDialog_Agreement::kMaxFileBytes) * 2, 'A');
  WriteFile(std::string(dawnpad_test::kConfigFolder) + "\\agmt.rtf", file);
  CDialog_Agreement dialog;
  std::size_t shown = 0;
  RunModal(dialog, CDialog_Agreement::kTemplateId,
           [&] { shown = ItemText(dialog, CDialog_Agreement::kTextId).size(); });
  EXPECT_GT(shown, 0u);
  EXPECT_LE(shown, static_cast<std::size_t>(CDialog_Agreement::kMaxFileBytes));
}

}  // namespace
