/*
 * Shows the holders notified for one category and keeps the list and the server in step. Setup
 * must give the category before the dialog runs, because every request names it. OnInitDialog
 * builds the columns and LoadEntries fills them; OnAdd and OnDelete send their request first and
 * touch the list only after it succeeds. No record is kept beside the rows: column 0 holds the
 * server's entry ID, and OnDelete reads it back from there.
 */
#include "info/AutoNotifySettingsDlg.h"

#include "core/ChooseHolder.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/msgbox.h"
#include "win/textfield.h"

BEGIN_MESSAGE_MAP(CAutoNotifySettingsDlg, CZylDialog)
ON_COMMAND(CAutoNotifySettingsDlg::kAddId, &CAutoNotifySettingsDlg::OnAdd)
ON_COMMAND(CAutoNotifySettingsDlg::kDeleteId, &CAutoNotifySettingsDlg::OnDelete)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kNotifyQueryFailed[] = "查询自动通知列表失败：\n%s！";
// The %s takes the request's error or, when the answer carries no ID, kNoNotifyIdNode.
constexpr char kInsertFailed[] = "增加信息自动通知设置失败：\n%s！";
constexpr char kNotifyDeleteFailed[] = "删除信息自动通知设置失败：\n%s！";
constexpr char kNoNotifyIdNode[] = "没有找到自动通知ID节点!";
constexpr char kNoneSelected[] = "请选中条目！";
constexpr char kNotifyDeleteQuestion[] = "确认删除该信息自动通知设置条目？";

win::DialogTemplate AutoNotifyTemplate() {
  using namespace win::dlg;
  using Dlg = CAutoNotifySettingsDlg;
  return {.caption = "信息自动通知设置",
          .style = kDialogStyle,
          .cx = 330,
          .cy = 200,
          .items = {LText("在有新信息添加的时候，将自动通知下列用户或组。", kLabelId, 7, 7, 316, 8),
                    Control(WC_LISTVIEW, Dlg::kEntryListId, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                            7, 19, 316, 150),
                    AutoCheckBox("回复也自动通知", Dlg::kReplyOptionId, 7, 181, 90, 10),
                    PushButton("添加(&A)", Dlg::kAddId, 155, 179, 50, 14),
                    PushButton("删除(&D)", Dlg::kDeleteId, 214, 179, 50, 14),
                    PushButton("关闭(&C)", IDCANCEL, 273, 179, 50, 14)}};
}

// The two kinds differ in wording: a user with account "abc" and id "12" gives "abc(用户编号: 12)", a
// group of that name and id gives "abc(组代码: 12)".
CString ShownHolder(bool toUser, const CString& accountOrName, const CString& id) {
  CString text;
  text.Format(toUser ? "%s(用户编号: %s)" : "%s(组代码: %s)", accountOrName.GetString(), id.GetString());
  return text;
}

}  // namespace

CAutoNotifySettingsDlg::CAutoNotifySettingsDlg() : CZylDialog(kTemplateId, nullptr) {}

void CAutoNotifySettingsDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, AutoNotifyTemplate());
}

void CAutoNotifySettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  // OnInitDialog uses m_EntryList directly after the base class's OnInitDialog, so the control has
  // to be attached through this exchange.
  DDX_Control(pDX, kEntryListId, m_EntryList);
  DDX_Check(pDX, kReplyOptionId, m_nReplyNotify);
}

BOOL CAutoNotifySettingsDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // A bitmap that cannot be loaded is tolerated; the list then works without icons.
  if (m_Images.Create(kBitmapHolders, kImageSize, 0, kTransparentColour)) m_EntryList.SetImageList(&m_Images, LVSIL_SMALL);
  m_EntryList.InsertColumn(0, "ID", LVCFMT_LEFT, 40);
  m_EntryList.InsertColumn(1, "用户或组", LVCFMT_LEFT, 200);
  m_EntryList.InsertColumn(2, "回复也通知", LVCFMT_LEFT, 40);
  // LoadEntries has already shown the reason. Ending the dialog during its initialisation closes
  // it before it appears.
  if (!LoadEntries()) EndDialog(IDCANCEL);
  return result;
}

bool CAutoNotifySettingsDlg::LoadEntries() {
  WaitCursor wait;
  WorkroomRequest request("AutoNotify!QueryList");
  request.Body().AddMultiLevelNode("AutoNotify/InfoSortID", m_strInfoSortID);
  if (!request.Send(win::FieldText(g_WorkroomRecord.WorkroomID).c_str())) {
    ShowWarning(kNotifyQueryFailed, request.Error());
    return false;
  }
  CNodeList rows;
  // A reply with no answer or no matching nodes leaves the list empty and still counts as success.
  if (request.Answer()) request.Answer()->SelectNodes("AutoNotifies/AutoNotify", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode& row = *rows.GetNext(position);
    // The flag decides which pair of elements is read: UserAccount and UserID, or GroupName and
    // GroupID.
    const bool toUser = IsFlagTrue(row.GetValue("ToUser"));
    AppendEntry(row.GetValue("ID"), toUser,
                toUser ? ShownHolder(true, row.GetValue("UserAccount"), row.GetValue("UserID"))
                       : ShownHolder(false, row.GetValue("GroupName"), row.GetValue("GroupID")),
                IsFlagTrue(row.GetValue("IsReplyNotify")));
  }
  return true;
}

void CAutoNotifySettingsDlg::AppendEntry(const CString& id, bool toUser, const CString& shown, bool replies) {
  // InsertItem returns the new row's index, which the two following calls need to fill the other
  // columns.
  const int row = m_EntryList.InsertItem(m_EntryList.GetItemCount(), id, toUser ? kImageUser : kImageGroup);
  m_EntryList.SetItemText(row, 1, shown);
  m_EntryList.SetItemText(row, 2, replies ? "是" : "否");
}

void CAutoNotifySettingsDlg::OnAdd() {
  // Brings the check box's present state into m_nReplyNotify; without this the entry would be sent
  // with the value from the last exchange.
  UpdateData(TRUE);
  const CString route = RouteOf(win::FieldText(g_WorkroomRecord.WorkroomID).c_str());
  const std::optional<ChosenHolder> chosen = ChooseHolder(route, ChooseKind::kUsersOrGroups);
  // A cancelled chooser ends here, before anything is sent.
  if (!chosen) return;
  const bool replies = m_nReplyNotify != 0;
  WaitCursor wait;
  WorkroomRequest request("AutoNotify!Insert");
  CQorNode* entry = request.Body().AddNode("AutoNotify");
  entry->AddNode("InfoSortID", m_strInfoSortID);
  entry->AddNode("ToUser", FlagText(chosen->isUser));
  // The element's name follows the kind of holder, in agreement with the ToUser flag above.
  entry->AddNode(chosen->isUser ? "UserID" : "GroupID", chosen->id);
  entry->AddNode("IsReplyNotify", FlagText(replies));
  if (!request.Send(route)) {
    ShowWarning(kInsertFailed, request.Error());
    return;
  }
  // The server assigns the entry's ID, and OnDelete must send it later. An answer without one
  // therefore gives a warning and adds no row.
  CString id;
  if (!request.Answer() || !request.Answer()->GetValue("AutoNotify/ID", id)) {
    ShowWarning(kInsertFailed, kNoNotifyIdNode);
    return;
  }
  AppendEntry(id, chosen->isUser, ShownHolder(chosen->isUser, chosen->isUser ? chosen->account : chosen->name, chosen->id),
              replies);
}

void CAutoNotifySettingsDlg::OnDelete() {
  // A null position means that nothing is selected. Otherwise the first selected row is the one
  // deleted.
  POSITION position = m_EntryList.GetFirstSelectedItemPosition();
  if (!position) {
    ::MessageBoxA(m_hWnd, kNoneSelected, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  const int row = m_EntryList.GetNextSelectedItem(position);
  if (::MessageBoxA(m_hWnd, kNotifyDeleteQuestion, kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  WaitCursor wait;
  WorkroomRequest request("AutoNotify!Delete");
  CQorNode* entry = request.Body().AddNode("AutoNotify");
  entry->AddNode("InfoSortID", m_strInfoSortID);
  entry->AddNode("ID", m_EntryList.GetItemText(row, 0));
  if (!request.Send(win::FieldText(g_WorkroomRecord.WorkroomID).c_str())) {
    ShowWarning(kNotifyDeleteFailed, request.Error());
    return;
  }
  // Reached only after the server has accepted the deletion, so a refused request leaves the row
  // in place.
  m_EntryList.DeleteItem(row);
}
