// The branch-office pick dialog: OK (the drawn button or a double-click on a row) returns the 304 bytes of
// the server under the cursor, also after sorting; OK without a row keeps the dialog open; Tab alternates
// the buttons; Cancel and the close box return nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/KestroResource.h"
#include "win/input.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "windows/ZylDialog_YYBList.h"
#include "zylfc/ZylAppStudioView.h"

namespace {

using win::UiItem;
namespace ui = win::ui;

constexpr int kListId = 1;
const char* const kNames[] = {"南区营业部", "北区营业部", "东区营业部"};

class BranchDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    resource_.OnCreate();
    SetServers(3);
  }
  void TearDown() override {
    dialog_.reset();
    win::UiDriver::Instance().Reset();
  }

  // count servers, each filled to its full width with a byte pattern behind the texts.
  void SetServers(int count) {
    resource_.m_pServers = std::make_unique<tagTradeServer[]>(count);
    resource_.m_nServerCount = count;
    for (int i = 0; i < count; ++i) {
      tagTradeServer& server = resource_.m_pServers[i];
      std::memset(&server, 'a' + i, sizeof server);
      std::snprintf(server.IP, sizeof server.IP, "127.0.0.%d", i + 1);
      std::snprintf(server.Name, sizeof server.Name, "%s", kNames[i]);
      server.Port = 7001 + i;
    }
  }
  // Runs the dialog with steps; the dialog stays for the checks.
  INT_PTR Run(std::vector<win::UiStep> steps) {
    win::UiDriver::Instance().ExpectDialog(kYYBListDialogId, std::move(steps));
    return dialog_->DoModal();
  }
  // A step that clicks a point of the list (double when asked).
  win::UiStep ClickList(std::function<CPoint()> where, bool twice = false) {
    return ui::Call([this, where, twice] {
      EXPECT_TRUE(win::ClickAt(dialog_->GetList().GetSafeHwnd(), where(), win::MouseButton::Left, twice));
    });
  }
  CPoint OkCentre() { return dialog_->GetList().OkItem()->rect.CenterPoint(); }
  CPoint CancelCentre() { return dialog_->GetList().CancelItem()->rect.CenterPoint(); }
  bool ResultIs(int server) {
    return std::memcmp(&dialog_->GetResult(), &resource_.m_pServers[server], sizeof(tagTradeServer)) == 0;
  }
  bool ResultEmpty() {
    const tagTradeServer empty{};
    return std::memcmp(&dialog_->GetResult(), &empty, sizeof empty) == 0;
  }

  CKestro_Resource resource_;
  std::unique_ptr<CZylDialog_YYBList> dialog_ = std::make_unique<CZylDialog_YYBList>();
};

TEST_F(BranchDialogTest, OkReturnsTheWholeRecordUnderTheCursorAlsoAfterSorting) {
  const INT_PTR result = Run({ui::Call([this] { dialog_->GetList().SortByColumn(1, TRUE); }),
                              ui::Click(kListId, UiItem::Row(0)), ClickList([this] { return OkCentre(); })});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(ResultIs(1)) << "北区 sorts first by name (GBK order)";
  EXPECT_TRUE(win::UiDriver::Instance().Errors().empty());
}

TEST_F(BranchDialogTest, ADoubleClickOnARowEndsWithItAndBelowTheRowsDoesNothing) {
  const INT_PTR result = Run({
      ClickList([this] { return CPoint(60, dialog_->GetList().OkItem()->rect.top - 40); }, true),
      ui::Call([this] { EXPECT_TRUE(dialog_->IsWindowVisible()) << "nothing below the rows"; }),
      ui::DoubleClick(kListId, UiItem::Row(1)),
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(ResultIs(1));
}

TEST_F(BranchDialogTest, OkWithoutARecordKeepsTheDialogOpen) {
  SetServers(0);
  dialog_ = std::make_unique<CZylDialog_YYBList>();
  const INT_PTR result = Run({ClickList([this] { return OkCentre(); }),
                              ui::Call([this] { EXPECT_TRUE(dialog_->IsWindowVisible()); })});
  EXPECT_EQ(result, IDCANCEL) << "cancelled by the driver at the script's end";
  EXPECT_TRUE(ResultEmpty());
}

TEST_F(BranchDialogTest, TabAlternatesTheFocusedButton) {
  Run({ui::Call([this] {
         CZylList_YYB& list = dialog_->GetList();
         EXPECT_EQ(list.GetCtrlGroup()->GetFocusItem(), list.OkItem());
         for (ZylCtrlGroup_Item* expected : {list.CancelItem(), list.OkItem(), list.CancelItem()}) {
           EXPECT_TRUE(win::PressKey(list.GetSafeHwnd(), VK_TAB));
           EXPECT_EQ(list.GetCtrlGroup()->GetFocusItem(), expected);
         }
       }),
       ClickList([this] { return CancelCentre(); })});
}

TEST_F(BranchDialogTest, CancelAndTheCloseBoxReturnNothing) {
  EXPECT_EQ(Run({ui::Click(kListId, UiItem::Row(1)), ClickList([this] { return CancelCentre(); })}), IDCANCEL);
  EXPECT_TRUE(ResultEmpty());
  dialog_ = std::make_unique<CZylDialog_YYBList>();
  EXPECT_EQ(Run({ui::Call([this] { dialog_->PostMessage(WM_CLOSE); })}), IDCANCEL);
  EXPECT_TRUE(ResultEmpty());
}

// A studio view of the workbench that records the commands its accelerators bring.
class CommandRecordingStudioView : public CZylAppStudioView {
 public:
  LRESULT OnZylProcessor(UINT code, LPARAM) override {
    commands.push_back(code);
    return 1;
  }
  std::vector<UINT> commands;
};

// A key the dialog does not take goes to the host's main frame first: the workbench's keys work while it runs.
TEST_F(BranchDialogTest, OtherKeysReachTheWorkbenchsAccelerators) {
  constexpr UINT kWorkbenchCommand = 4321;
  CWnd holder;
  ASSERT_TRUE(holder.CreateEx(0, nullptr, "studio", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
  CommandRecordingStudioView studio;
  ASSERT_TRUE(studio.CreateEx(0, nullptr, "工作台", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &holder, 999));
  ASSERT_TRUE(studio.RegisterZylAppAccelerator(VK_F9, kZylAccelNone, kWorkbenchCommand, 0, 0, "", "F9", 0));
  EXPECT_EQ(Run({ui::Call([this] { EXPECT_TRUE(win::PressKey(dialog_->GetList().GetSafeHwnd(), VK_F9)); }),
                 ClickList([this] { return CancelCentre(); })}),
            IDCANCEL);
  EXPECT_EQ(studio.commands, std::vector<UINT>{kWorkbenchCommand});
  zylfc::RemoveAppAccelerators(nullptr);
  studio.DestroyWindow();
  holder.DestroyWindow();
}

TEST_F(BranchDialogTest, TheListFillsTheDialogWithTheButtonsUnderTheRows) {
  Run({ui::Call([this] {
         CRect client, list;
         dialog_->GetClientRect(&client);
         dialog_->GetList().GetClientRect(&list);
         EXPECT_EQ(list.Size(), client.Size());
         const CRect ok = dialog_->GetList().OkItem()->rect;
         const CRect cancel = dialog_->GetList().CancelItem()->rect;
         EXPECT_EQ(ok, CRect(65, list.bottom - 28, 165, list.bottom - 4));
         EXPECT_EQ(cancel, CRect(205, list.bottom - 28, 305, list.bottom - 4));
       }),
       ClickList([this] { return CancelCentre(); })});
}

}  // namespace
