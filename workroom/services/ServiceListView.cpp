/*
 * Shows a workroom's services in a list control and changes them one at a time. SetWorkroom has to
 * come before the commands, because the id it stores is passed with their requests and to the
 * dialog. It rebuilds all rows from the server, whereas adding, modifying and deleting touch just
 * their own row, and only after success. The context menu and the double click lead to the same
 * command methods, and modifying and deleting act on the list's selection mark.
 */
#include "services/ServiceListView.h"

#include "core/ContextPoint.h"
#include "core/ModuleResources.h"
#include "core/WorkroomRequest.h"
#include "services/ServiceDlg.h"
#include "win/menu.h"
#include "win/msgbox.h"

IMPLEMENT_DYNCREATE(CServiceListView, CZylView)

BEGIN_MESSAGE_MAP(CServiceListView, CZylView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(CServiceListView::kCommandAdd, &CServiceListView::AddService)
ON_COMMAND(CServiceListView::kCommandModify, &CServiceListView::ModifyService)
ON_COMMAND(CServiceListView::kCommandDelete, &CServiceListView::DeleteService)
ON_NOTIFY(NM_DBLCLK, CServiceListView::kListId, &CServiceListView::OnDoubleClick)
ON_NOTIFY(NM_RCLICK, CServiceListView::kListId, &CServiceListView::OnRightClick)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kServiceListFailed[] = "查询服务列表失败：\n%s";
constexpr char kServiceDeleteQuestion[] = "确认删除服务“%s”吗？";
constexpr char kServiceDeleteFailed[] = "无法删除服务:\n%s";
// Only a starting size; OnSize stretches the list over the whole view.
constexpr RECT kListRect = {0, 0, 200, 200};

}  // namespace

int CServiceListView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_List.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kListRect, this, kListId))
    return -1;
  // The columns are inserted in the order of the Column enumeration, whose values also serve as
  // the subitem indexes when rows are filled.
  m_List.InsertColumn(kColumnId, "服务代码", LVCFMT_LEFT, 100);
  m_List.InsertColumn(kColumnName, "名称", LVCFMT_LEFT, 120);
  m_List.InsertColumn(kColumnType, "类型", LVCFMT_LEFT, 80);
  m_List.InsertColumn(kColumnLevel, "级别", LVCFMT_LEFT, 50);
  m_List.InsertColumn(kColumnSetInfoSort, "设置信息分类", LVCFMT_LEFT, 100);
  return 0;
}

void CServiceListView::OnSize(UINT nType, int cx, int cy) {
  CZylView::OnSize(nType, cx, cy);
  // The list has no window until OnCreate has made it, so a size message arriving earlier stops at
  // the base class.
  if (m_List.m_hWnd) m_List.MoveWindow(0, 0, cx, cy);
}

void CServiceListView::Clear() {
  m_strWorkroomID.Empty();
  m_List.DeleteAllItems();
}

void CServiceListView::SetWorkroom(const CString& workroomId) {
  m_strWorkroomID = workroomId;
  // The old rows go before the query, so a failed query leaves an empty list and not another
  // workroom's services.
  m_List.DeleteAllItems();
  WaitCursor wait;
  WorkroomRequest request("Service!QueryList");
  request.Body().AddMultiLevelNode("Service/WorkroomID", workroomId);
  if (!request.Send(workroomId)) {
    ShowWarning(kServiceListFailed, request.Error());
    return;
  }
  CNodeList services;
  if (CQorNode* answer = request.Answer()) answer->SelectNodes("Services/Service", &services);
  for (POSITION position = services.GetHeadPosition(); position;) {
    const CQorNode& service = *services.GetNext(position);
    const int row = m_List.InsertItem(m_List.GetItemCount(), service.GetValue("ServiceID"));
    m_List.SetItemText(row, kColumnName, service.GetValue("Name"));
    m_List.SetItemText(row, kColumnType, service.GetValue("Type"));
    m_List.SetItemText(row, kColumnLevel, service.GetValue("Level"));
    m_List.SetItemText(row, kColumnSetInfoSort, service.GetValue("SetInfoSortID"));
  }
}

// Fills every column but the id, which AddService sets on insertion and a modification cannot
// change. For an added service the category is empty, since only the dialog's Load reads it.
void CServiceListView::ShowRow(int row, const CServiceDlg& dialog) {
  const ServiceFields& fields = dialog.Fields();
  CString level;
  level.Format("%d", fields.level);
  m_List.SetItemText(row, kColumnName, fields.name);
  m_List.SetItemText(row, kColumnType, fields.type);
  m_List.SetItemText(row, kColumnLevel, level);
  m_List.SetItemText(row, kColumnSetInfoSort, dialog.SetInfoSortID());
}

void CServiceListView::AddService() {
  // Declared before the dialog, so the module's resources stay selected until the dialog has been
  // destroyed.
  ModuleResourceScope resources;
  CServiceDlg dialog(this);
  dialog.SetService(true, m_strWorkroomID, "");
  if (dialog.DoModal() != IDOK) return;
  ShowRow(m_List.InsertItem(m_List.GetItemCount(), dialog.Fields().serviceId), dialog);
}

void CServiceListView::ModifyService() {
  // The mark is -1 when no row has been marked, and the command then does nothing.
  const int row = m_List.GetSelectionMark();
  if (row < 0) return;
  ModuleResourceScope resources;
  CServiceDlg dialog(this);
  dialog.SetService(false, m_strWorkroomID, m_List.GetItemText(row, kColumnId));
  if (dialog.DoModal() == IDOK) ShowRow(row, dialog);
}

void CServiceListView::DeleteService() {
  const int row = m_List.GetSelectionMark();
  if (row < 0) return;
  // The question shows the service's name, but the request below identifies it by the id in the
  // first column.
  if (ShowMessage(kServiceDeleteQuestion, m_List.GetItemText(row, kColumnName), kConfirmCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  WorkroomRequest request("Service!Delete");
  request.Body().AddMultiLevelNode("Service/ServiceID", m_List.GetItemText(row, kColumnId));
  if (!request.Send(m_strWorkroomID)) {
    ShowMessage(kServiceDeleteFailed, request.Error(), kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // The row goes only after the request has succeeded; a failure returns above and leaves it
  // listed.
  m_List.DeleteItem(row);
}

void CServiceListView::OnDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  ModifyService();
}

void CServiceListView::OnRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const CPoint screen = MessageScreenPoint();
  const int row = ListRowAt(m_List, screen);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCommandAdd, "添加服务(&A)");
  // Away from any row only adding is offered, as the other two commands need a service to act on.
  if (row >= 0) {
    m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Selecting a row by SetItemState does not move the selection mark. Without this line the
    // menu's delete and modify would act on the row marked before.
    m_List.SetSelectionMark(row);
    menu.AppendMenu(MF_STRING, kCommandDelete, "删除服务(&D)");
    menu.AppendMenu(MF_STRING, kCommandModify, "修改服务(&E)");
  }
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}
