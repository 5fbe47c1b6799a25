// The services: the tab lists the workroom's services at log-in, deletes them and offers only adding below its
// rows; the service dialog sends a modified service's stored password back unseen, the code fixed; an added one
// is checked before anything is sent; a failed query closes it.
#include <gtest/gtest.h>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "services/ServiceDlg.h"
#include "services/ServiceListView.h"
#include "win/input.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using ServiceDlg = CServiceDlg;

// The answer the modify test starts from; the body it expects repeats these values, the password
// among them. The answer has no NeedSaveSet element, though the body sends one, and its
// SetInfoSortID is not sent back.
constexpr char kServiceAnswer[] =
    "<Answer><Service><Name>委托一</Name><Type>委托处理</Type><Level>2</Level><IP>127.0.0.1</IP><Port>7001</Port>"
    "<SetInfoSortID>001001C00002</SetInfoSortID><LimitGroupID>001001G00004</LimitGroupID><Password>secret</Password>"
    "<Reserved></Reserved><ReplyToClient>Tr</ReplyToClient><IsStaticIP>Fa</IsStaticIP></Service></Answer>";

class ServiceDialogTest : public ModuleUnderHostTest {
 protected:
  // Logs in with the two services WT001 and WT002 listed; the services' tab.
  CServiceListView* LogInWithTwoServices() {
    // The answers are set before the log-in, since the log-in itself asks for the groups, the
    // users and the services.
    module_->Answer("Workroom!Login", LoginAnswer());
    module_->Answer("QryChildGroup", "<Answer/>");
    module_->Answer("QryGroupUser", "<Answer/>");
    module_->Answer("Service!QueryList",
                    "<Answer><Services><Service><ServiceID>WT001</ServiceID><Name>委托一</Name><Type>委托处理</Type>"
                    "<Level>2</Level><SetInfoSortID></SetInfoSortID></Service><Service><ServiceID>WT002</ServiceID>"
                    "<Name>委托二</Name><Type>委托处理</Type><Level>1</Level><SetInfoSortID>001001C00002</SetInfoSortID>"
                    "</Service></Services></Answer>");
    // Null if the view or the log-in fails, and also if the tab's window is of another class, so
    // the tests check the pointer before they use it.
    if (!CZylDataChannelCtrl::ActiveZylView(2402) || !module_->Frame()->Login(kWorkroom, kAdmin)) return nullptr;
    return dynamic_cast<CServiceListView*>(module_->Frame()->GetArchivesWnd(CQorWMFrame::kTabServices));
  }
  // Reads a control of whichever window is active, so it is of use only in a step that runs while
  // the dialog is open.
  static CString Text(int id) {
    CString text;
    CWnd::GetActiveWindow()->GetDlgItemText(id, text);
    return text;
  }
};

// The boxes are looked at while the dialog is open, the two requests after it has closed. OK is
// pressed with nothing typed, so the body shows what an untouched dialog sends.
TEST_F(ServiceDialogTest, ModifySendsTheStoredPasswordBackUnseen) {
  module_->Answer("Service!Query", kServiceAnswer);
  module_->Answer("Service!Modify", "<Answer/>");
  ServiceDlg dialog;
  dialog.SetService(false, kWorkroom, "WT001");
  // A second SetService has no effect: the dialog still modifies WT001, and the body names the
  // first call's workroom and not 002001W00001.
  dialog.SetService(true, "002001W00001", "");
  driver_.ExpectDialog(ServiceDlg::kTemplateId, {ui::Call([] {
                                            EXPECT_EQ(Text(atelion::kServicePasswordBox), "");
                                            EXPECT_EQ(Text(ServiceDlg::kConfirmId), "");
                                            CWnd* code = CWnd::GetActiveWindow()->GetDlgItem(atelion::kServiceIdBox);
                                            EXPECT_FALSE(code->IsWindowEnabled()) << "the code is fixed";
                                          }),
                                          ui::Press(IDOK)});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // An ASSERT, because the lines below index the first two requests.
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"Service!Query", "Service!Modify"}));
  EXPECT_EQ(module_->sent[0].body, "<Business><Service><ServiceID>WT001</ServiceID></Service></Business>");
  // The password is the stored one although both boxes were empty, and the elements come in the
  // fixed order of the body, not in the order of the answer.
  EXPECT_EQ(module_->sent[1].body,
            "<Business><Service><ServiceID>WT001</ServiceID><Name>委托一</Name><Type>委托处理</Type><IP>127.0.0.1</IP>"
            "<Port>7001</Port><ReplyToClient>Tr</ReplyToClient><NeedSaveSet>Tr</NeedSaveSet>"
            "<LimitGroupID>001001G00004</LimitGroupID><Password>secret</Password><Level>2</Level><Reserved/>"
            "<WorkroomID>001001W00001</WorkroomID><IsStaticIP>Fa</IsStaticIP></Service></Business>");
}

// Each refused OK leaves the dialog open for the next step. The first fails on the missing code;
// the second has a code, a name and an address but port 0. After that Cancel ends the script.
TEST_F(ServiceDialogTest, AddChecksBeforeSendingAndAFailedQueryCloses) {
  ServiceDlg added;
  added.SetService(true, kWorkroom, "");
  driver_.ExpectDialog(ServiceDlg::kTemplateId,
                       {ui::Press(IDOK), ui::Type(atelion::kServiceIdBox, "WT009"),
                        ui::Type(atelion::kServiceNameBox, "n"), ui::Type(ServiceDlg::kIpId, "127.0.0.1"),
                        ui::Type(atelion::kServicePortBox, "0"), ui::Press(IDOK), ui::Press(IDCANCEL)});
  // One answer for each of the two refusals, used up in the order the boxes appear.
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(added.DoModal(), IDCANCEL);

  // An answer without a Service node counts as a failed query. No dialog steps are queued for it:
  // the message box is all the user gets before DoModal returns IDCANCEL.
  module_->Answer("Service!Query", "<Answer/>");
  ServiceDlg modified;
  modified.SetService(false, kWorkroom, "WT404");
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(modified.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"请输入服务代码", "请输入有效的端口！",
                                                      "无法查询服务详细信息:\n无法找到服务节点！"}));
  // The query of the second dialog is the only request, so neither refused OK of the first sent
  // anything.
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{"Service!Query"});
}

TEST_F(ServiceDialogTest, TheTabListsTheServicesAtLogInAndDeletesOne) {
  module_->Answer("Service!Delete", "<Answer/>");
  CServiceListView* view = LogInWithTwoServices();
  ASSERT_NE(view, nullptr);
  CListCtrl& list = view->List();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(1, CServiceListView::kColumnSetInfoSort), "001001C00002");
  // Drops the log-in's requests, so that the first entry is the one the command sends.
  module_->sent.clear();
  // The command takes its row from the selection mark, so setting the mark is enough and no click
  // is needed.
  list.SetSelectionMark(0);
  driver_.ExpectMessageBox(IDYES);
  view->SendMessage(WM_COMMAND, CServiceListView::kCommandDelete, 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"确认删除服务“委托一”吗？"});
  ASSERT_EQ(module_->Operations(), std::vector<std::string>{"Service!Delete"});
  EXPECT_EQ(module_->sent[0].body, "<Business><Service><ServiceID>WT001</ServiceID></Service></Business>");
  // The row disappears without a new list query, as the operations above show, and WT002 moves up
  // to row 0.
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, CServiceListView::kColumnId), "WT002");
}

TEST_F(ServiceDialogTest, BelowTheRowsTheMenuOffersOnlyAdding) {
  CServiceListView* view = LogInWithTwoServices();
  ASSERT_NE(view, nullptr);
  // Brings the services' tab to the front, so that the right clicks land on its list.
  module_->Frame()->ShowArchivesWnd(CQorWMFrame::kTabServices, 1, 1);
  CListCtrl& list = view->List();
  CRect lastRow;
  list.GetItemRect(list.GetItemCount() - 1, &lastRow, LVIR_LABEL);
  // The second point lies a full row height under the last row: with a row from 20 to 40 it is at
  // 60, clear of any item.
  const struct {
    const char* name;
    CPoint at;
    std::vector<std::string> items;
  } cases[] = {
      {"on a row", lastRow.CenterPoint(), {"添加服务(&A)", "删除服务(&D)", "修改服务(&E)"}},
      {"below the rows", CPoint(lastRow.CenterPoint().x, lastRow.bottom + lastRow.Height()), {"添加服务(&A)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the records of the pass before, so that the items collected below belong to this
    // click alone.
    driver_.Reset();
    // Queued before the click, which does not return until the menu is closed. Dismissing the menu
    // means that no command runs and the rows stay as they are.
    driver_.ExpectMenu(ui::MenuDismissed());
    ASSERT_TRUE(win::ClickAt(list.m_hWnd, c.at, win::MouseButton::Right));
    std::vector<std::string> items;
    for (const win::UiRecord& menu : driver_.Records(win::UiKind::Menu))
      for (const win::MenuItemShown& item : menu.items) items.push_back(item.text);
    EXPECT_EQ(items, c.items);
  }
}

}  // namespace
