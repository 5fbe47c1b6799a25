// The host's dialog: a registered template run modally, its texts taken from its language group.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "win/dialog.h"
#include "win/uidriver.h"
#include "zylfc/ZylDialog.h"
#include "zylfclng/ZylFCLng.h"
#include "zyltest/TempRoot.h"

namespace {

namespace ui = win::ui;
namespace dlg = win::dlg;

// Not a loaded module, just a distinct value under which the template is registered and later
// removed.
const HINSTANCE kDialogModule = reinterpret_cast<HINSTANCE>(0x7E30);
constexpr int kLngGroup = 3007;
constexpr UINT kServerDialog = 3101;
constexpr int kAddressLabel = 3170;
constexpr int kAddress = 3169;

class ZylDialogTest : public zyltest::TempRootTest {
 protected:
  ZylDialogTest() : TempRootTest("zylfc_dialog") {}

  // The base runs first and a fatal failure there stops the setup. The driver and the language
  // tables outlive a single test, so both are reset before use.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    zylfclng::ResetLanguage();
    win::RegisterDialogTemplate(
        kDialogModule, kServerDialog,
        {.caption = "服务器设置",
         .cx = 200,
         .cy = 60,
         .items = {dlg::LText("地址：", kAddressLabel, 7, 9, 40, 8), dlg::EditText(kAddress, 50, 7, 100, 12),
                   dlg::DefPushButton("确定", IDOK, 90, 40, 50, 14), dlg::PushButton("取消", IDCANCEL, 145, 40, 50, 14)}});
    // Lets a dialog built from an id alone find its template in this module.
    AfxSetResourceHandle(kDialogModule);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    win::UnregisterResources(kDialogModule);
    zylfclng::ResetLanguage();
    // Checked here so that anything the driver still reports fails the test, even if its body
    // passed.
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    TempRootTest::TearDown();
  }
};

// Holds up to 63 bytes and a terminator; longer text would be cut, and an empty string comes back
// if nothing is read.
std::string TextOf(CWnd& dialog, int id) {
  char text[64] = {};
  dialog.GetDlgItemText(id, text, sizeof text);
  return text;
}

}  // namespace

// The caption is looked up under the dialog id, the controls under theirs; what the group lacks keeps the
// template's text.
TEST_F(ZylDialogTest, ARegisteredLanguageTranslatesTheCaptionAndTheControls) {
  ASSERT_TRUE(RegisterLngGroup(kLngGroup, "Pyxtalk", "词汇", 2));
  std::filesystem::create_directories(root_ / "c");
  // Keys are ids: 3101 is the dialog, 3170 the address label and 1 is IDOK. IDCANCEL, 2, is left
  // out on purpose, so that button must keep its template text.
  std::ofstream(root_ / "c" / "words.lng", std::ios::binary) << "3101=Server settings\n3170=Address:\n1=OK\n";
  ASSERT_TRUE(LoadLngGroupTexts(kLngGroup, "C:\\words.lng"));

  CZylDialog dialog(kServerDialog);
  dialog.RegisterLanguageKeyID(kLngGroup, kServerDialog);
  std::vector<std::string> texts;
  // The script has to be queued before DoModal, which returns only once the dialog closes. The
  // texts are copied out during the run, while the controls exist, and the press of IDOK ends it.
  win::UiDriver::Instance().ExpectDialog(kServerDialog, {ui::Call([&] {
                                                           texts = {TextOf(dialog, kAddressLabel), TextOf(dialog, IDOK),
                                                                    TextOf(dialog, IDCANCEL)};
                                                         }),
                                                         ui::Type(kAddress, "10.0.0.1"), ui::Press(IDOK)});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(texts, (std::vector<std::string>{"Address:", "OK", "取消"}));
  const auto records = win::UiDriver::Instance().Records(win::UiKind::Dialog);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].caption, "Server settings");
  EXPECT_TRUE(records[0].scripted);
}
