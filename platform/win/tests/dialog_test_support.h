// What the dialog tests share: a module with the settings dialog's template, the settings dialog with its data
// exchange, and a fixture that starts each test with an empty UI driver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/button.h"
#include "win/combobox.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/gbk.h"
#include "win/uidriver.h"

namespace dialog_test {

namespace ui = win::ui;
namespace dlg = win::dlg;

// The module the tests' dialogs belong to.
inline const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7D10);

constexpr UINT kSettings = 3101;
constexpr int kName = 3169;
constexpr int kRemember = 3105;
constexpr int kKind = 3058;
constexpr int kAge = 3110;
constexpr int kRatio = 3111;

// 200 x 100 dialog units: 300 x 150 pixels with the default font.
inline win::DialogTemplate SettingsTemplate() {
  return {.caption = "设置",
          .cx = 200,
          .cy = 100,
          .items = {dlg::LText("名称：", -1, 7, 9, 40, 8), dlg::EditText(kName, 50, 7, 100, 12),
                    dlg::AutoCheckBox("记住密码", kRemember, 50, 24, 100, 10),
                    dlg::ComboBox(kKind, 50, 38, 100, 60, CBS_DROPDOWNLIST, {"男", "女"}),
                    dlg::EditText(kAge, 50, 54, 40, 12, ES_AUTOHSCROLL), dlg::EditText(kRatio, 100, 54, 40, 12),
                    dlg::DefPushButton("确定", IDOK, 90, 80, 50, 14), dlg::PushButton("取消", IDCANCEL, 145, 80, 50, 14)}};
}

class SettingsDialog : public CDialog {
 public:
  explicit SettingsDialog(CWnd* parent = nullptr) : CDialog(kSettings, parent) {}

  CString name = "李四";
  int remember = 0;
  int kind = 0;
  int age = 30;
  double ratio = 0.5;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kName, name);
    DDV_MaxChars(pDX, name, 8);
    DDX_Check(pDX, kRemember, remember);
    DDX_CBIndex(pDX, kKind, kind);
    DDX_Text(pDX, kAge, age);
    DDV_MinMaxInt(pDX, age, 1, 1000);
    DDX_Text(pDX, kRatio, ratio);
    DDV_MinMaxDouble(pDX, ratio, 0.0, 1.0);
  }
};

// A window's text.
inline std::string TextOf(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline int FocusId() { return GetDlgCtrlID(GetFocus()); }

// Errors are UTF-8; the parts the tests look for are GBK like every literal.
inline bool Mentions(const std::string& error, const std::string& gbkPart) {
  return error.find(win::GbkToUtf8(gbkPart)) != std::string::npos;
}

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    driver.Reset();
    AfxSetResourceHandle(kModule);
    win::RegisterDialogTemplate(kModule, kSettings, SettingsTemplate());
  }
  void TearDown() override {
    driver.Reset();
    AfxSetResourceHandle(nullptr);
    win::UnregisterResources(kModule);
  }

  win::UiDriver& driver = win::UiDriver::Instance();
};

}  // namespace dialog_test
