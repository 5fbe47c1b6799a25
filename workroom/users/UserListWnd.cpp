/*
 * Shows a group's users in a report list and turns menu, tool bar and drag actions into requests
 * to the server. ListGroup and OnSearch both fill the list through InsertRows and InsertRow. No
 * separate copy of the users is kept, so later handlers read user ids, accounts and groups back
 * from the cells, and the column order is part of the contract. The current group, its sort-group
 * flag and the page state are shared by nearly all handlers. A drag runs from OnBeginDrag through
 * OnMouseMove to OnLButtonUp, which ends in MoveDraggedUsers and a reload.
 */
#include "users/UserListWnd.h"

#include <algorithm>
#include <iterator>

#include "core/ContextPoint.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/WorkroomAnswers.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "frame/QorWMFrame.h"
#include "groups/GroupWnd.h"
#include "join/JoinWorkroomDlg.h"
#include "rights/OpRightDlg.h"
#include "stats/UserStatDlg.h"
#include "users/FindUserDlg.h"
#include "users/ModGroupUserDlg.h"
#include "users/UserDlg.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/ZylToolBar.h"

// Dynamic creation uses the default constructor, so the group window cannot be passed in there. It
// comes later through SetGroupWnd, and m_pGroupWnd is null until then.
IMPLEMENT_DYNCREATE(CUserListWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CUserListWnd, CZylWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_NOTIFY(NM_DBLCLK, CUserListWnd::kListId, &CUserListWnd::OnDoubleClick)
ON_NOTIFY(NM_RCLICK, CUserListWnd::kListId, &CUserListWnd::OnRightClick)
ON_NOTIFY(LVN_BEGINDRAG, CUserListWnd::kListId, &CUserListWnd::OnBeginDrag)
ON_COMMAND(CUserListWnd::kCommandSearch, &CUserListWnd::OnSearch)
ON_COMMAND(CUserListWnd::kCommandFirstPage, &CUserListWnd::OnFirstPage)
ON_COMMAND(CUserListWnd::kCommandPreviousPage, &CUserListWnd::OnPreviousPage)
ON_COMMAND(CUserListWnd::kCommandNextPage, &CUserListWnd::OnNextPage)
ON_COMMAND(CUserListWnd::kCommandLastPage, &CUserListWnd::OnLastPage)
ON_COMMAND(CUserListWnd::kCommandAddUser, &CUserListWnd::OnAddUser)
ON_COMMAND(CUserListWnd::kCommandEditUser, &CUserListWnd::OnEditUser)
ON_COMMAND(CUserListWnd::kCommandUserRights, &CUserListWnd::OnUserRights)
ON_COMMAND(CUserListWnd::kCommandDeleteUser, &CUserListWnd::OnDeleteUser)
ON_COMMAND(CUserListWnd::kCommandRemoveFromGroup, &CUserListWnd::OnRemoveFromGroup)
ON_COMMAND(CUserListWnd::kCommandMemberDetails, &CUserListWnd::OnMemberDetails)
ON_COMMAND(CUserListWnd::kCommandStatistics, &CUserListWnd::OnStatistics)
ON_COMMAND(CUserListWnd::kCommandApplyJoin, &CUserListWnd::OnApplyJoin)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

// LVS_SINGLESEL is left out on purpose of the handlers that take several rows: OnApplyJoin and
// OnBeginDrag work on the whole selection. LVS_SHOWSELALWAYS keeps the selection visible while
// another window has the focus.
constexpr DWORD kUserListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr RECT kPageBoxRect = {0, 0, 70, 18};

// One list column together with the answer element that fills it. InsertRows walks the table in
// order, so an entry's index is also its column number.
struct ColumnDef {
  const char* title;
  int width;
  const char* element;  // "" for the "用户类型" column, whose element depends on the listing
  int format;
};
// The entries must stand in the order of the Column enum, because handlers address cells by those
// constants. An entry left out would be zero-filled, and InsertRows would then read through a null
// element pointer. The group code column has width 0: the user does not see it, but OnEditUser
// compares its text.
constexpr ColumnDef kColumns[CUserListWnd::kColumnCount] = {
    {"用户编号", 100, "UserID", LVCFMT_LEFT},  {"用户名", 100, "UserAccount", LVCFMT_LEFT},
    {"性别", 60, "Sex", LVCFMT_LEFT},          {"身份", 80, "Job", LVCFMT_LEFT},
    {"省份", 80, "State", LVCFMT_LEFT},        {"城市", 80, "City", LVCFMT_LEFT},
    {"用户类型", 80, "", LVCFMT_LEFT},         {"状态", 60, "Status", LVCFMT_LEFT},
    {"类型组代码", 0, "BelongGroupID", LVCFMT_LEFT}, {"等级", 40, "Level", LVCFMT_RIGHT},
    {"备注", 120, "Remark", LVCFMT_LEFT},
};
// The user type comes under a different element name in each kind of answer: this one for a group
// listing, the next one for a search.
constexpr char kGroupBelong[] = "Belong";
constexpr char kSearchBelong[] = "UserBelong";
constexpr char kNormalStatus[] = "正常";

constexpr char kSureCaption[] = "确定";
// Texts with %s are format strings. The number and order of their placeholders must match the
// arguments where they are used, since CString::Format cannot check them.
constexpr char kUserQueryFailed[] = "查询组用户失败：\n%s";
constexpr char kNoGroupText[] = "请先选择组！";
constexpr char kNotMemberText[] = "不能修改或者查看非本营业部组用户详细信息！";
constexpr char kUserDeleteQuestion[] = "确定删除用户（%s）：%s吗？";
constexpr char kRemoveQuestion[] = "确定从组中删除用户“%s”吗？";
constexpr char kUserDeleteFailed[] = "删除用户失败：\n%s";
constexpr char kRemoveFailed[] = "删除组用户失败：\n%s";
constexpr char kMemberTitle[] = "用户“%s”在组“%s”的附加信息";
constexpr char kUserMoveQuestion[] = "确认移动用户(用户代码:%s)%s到组(组代码:%s),\n%s吗？";
constexpr char kUserMoveFailed[] = "移动组用户(用户代码:%s)到组(组代码:%s)失败：\n%s";
constexpr char kUnknownErrorMark[] = "未知的错误！";
constexpr char kNotMemberApplyText[] = "仅本工作室成员可以申请加入其他工作室！";
constexpr char kNoApplicantText[] = "请选择用户申请加入！";
constexpr char kApplyQuestion[] = "确认为资金帐号“ %s”申请“%s”吗";
constexpr char kApplyOp[] = "申请加入";
constexpr char kApplyFailedLine[] = "用户“%s”(编号: %s)失败: %s\n";
constexpr char kApplyFailed[] = "申请加入到“%s”(编号: %s)产生错误：\n\n%s";

// The page box is listed with the four buttons because it sits in the tool bar as a control under
// its own id, and is shown and hidden with them.
constexpr UINT kPagingButtons[] = {CUserListWnd::kCommandFirstPage, CUserListWnd::kCommandPreviousPage,
                                   CUserListWnd::kPageBoxId, CUserListWnd::kCommandNextPage,
                                   CUserListWnd::kCommandLastPage};

// Cuts by bytes but never through a double-byte character. If a two-byte character would take up
// bytes 255 and 256, the text ends after byte 254.
CString CellText(const CString& text) {
  const std::string_view cut =
      win::CutAtCharBoundary(std::string_view(text.GetString(), text.GetLength()), CUserListWnd::kCellLimit);
  return CString(cut.data(), static_cast<int>(cut.size()));
}

// The record's fields are character arrays, so the caller passes sizeof the field along with it. A
// pointer in its place would give the wrong size.
CString RecordText(const char* field, std::size_t size) { return win::FieldText(field, size).c_str(); }

}  // namespace

CUserListWnd::CUserListWnd() = default;
CUserListWnd::~CUserListWnd() = default;

// Returning -1 makes Windows abandon the window, which happens here if the base class or the list
// fails. A missing image list or tool bar is tolerated, so later code has to test m_pToolBar.
int CUserListWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_List.Create(kUserListStyle, CRect(0, 0, 0, 0), this, kListId)) return -1;
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  for (int column = 0; column < kColumnCount; ++column)
    m_List.InsertColumn(column, kColumns[column].title, kColumns[column].format, kColumns[column].width);
  // Stays in force to the end of the method, covering both the bitmap and the tool bar loaded
  // below.
  atelion::ModuleResourceScope resources;
  if (m_Images.Create(kBitmapUserList, kImageSize, 0, kTransparentColour)) m_List.SetImageList(&m_Images, LVSIL_SMALL);
  m_pToolBar = LoadToolBar(kToolBarUserList, "", 0, 0, this);
  // The box is created only when there is a bar to hold it. Its control id is also its id in the
  // bar, which lets ShowPagingButtons treat it like a button.
  if (m_pToolBar && m_PageBox.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_CENTER, kPageBoxRect,
                                     this, kPageBoxId))
    m_pToolBar->InsertControl(kPageBoxId, &m_PageBox, kPageBoxRect, 0);
  if (m_pToolBar) {
    const char* applyJoin = CQorWMFrame::IsSpecialEdition() ? "加入大客户组" : "申请加入";
    m_pToolBar->SetButtonText(kCommandApplyJoin, applyJoin, "", applyJoin, 0);
    // No group is listed yet and m_bSortGroup starts false, so the two sort-group buttons start
    // hidden. ShowSortGroupButtons brings them back when a sort group is listed.
    m_pToolBar->ShowToolBarButton(kCommandAddUser, FALSE);
    m_pToolBar->ShowToolBarButton(kCommandApplyJoin, FALSE);
  }
  m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_hNoDropCursor = ::LoadCursor(nullptr, IDC_NO);
  return 0;
}

void CUserListWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnCreate has made the list.
  if (!m_List.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  client = RecalcToolBarLayout(client);
  // Leaves room for the caption when the dock status is not locked. The minimum keeps the top from
  // passing the bottom, so a very low window gives a list of height zero, not a negative one.
  if (!IsDockStatusLocked()) client.top = std::min(client.bottom, client.top + kZylWndCaptionHeight);
  m_List.MoveWindow(&client);
}

// ---- Listing and paging ----------------------------------------------------------------------------------------

CString CUserListWnd::PageText() const {
  char text[32] = {};
  if (m_PageBox.GetSafeHwnd()) m_PageBox.GetWindowText(text, sizeof text);
  return text;
}

void CUserListWnd::ShowPagingButtons(bool show) {
  if (!m_pToolBar) return;
  for (const UINT id : kPagingButtons) m_pToolBar->ShowToolBarButton(id, show);
}

void CUserListWnd::ShowSortGroupButtons() {
  if (!m_pToolBar) return;
  m_pToolBar->ShowToolBarButton(kCommandApplyJoin, m_bSortGroup);
  m_pToolBar->ShowToolBarButton(kCommandAddUser, m_bSortGroup);
}

// Pages are counted from 0 inside and from 1 on screen: page 2 of a count of 5 shows as "3 / 5".
// With no count or no current page the box is blank.
void CUserListWnd::SetPageBox() {
  CString text;
  if (m_nPageCount > 0 && m_nCurrentPage >= 0) text.Format("%d / %d", m_nCurrentPage + 1, m_nPageCount);
  m_PageBox.SetWindowText(text);
}

// Puts the page state back to count 0 and page -1, the pair that means nothing is listed. The tool
// bar buttons are left as they are until the next ListGroup.
void CUserListWnd::ClearList() {
  m_List.DeleteAllItems();
  m_strGroupID.Empty();
  m_strGroupName.Empty();
  m_bSortGroup = false;
  m_nPageCount = 0;
  m_nCurrentPage = -1;
  SetPageBox();
}

// The group becomes current before the request is sent, so after a failure it is still selected,
// with an empty list. GoToPage and MoveDraggedUsers pass the members m_strGroupID and
// m_strGroupName themselves as arguments, so these must not be emptied here before the parameters
// have been read.
void CUserListWnd::ListGroup(const CString& groupId, const CString& groupName, bool sortGroup, bool restartPaging) {
  m_bSortGroup = sortGroup;
  ShowPagingButtons(true);
  ShowSortGroupButtons();
  if (restartPaging) {
    m_nPageCount = 0;
    m_nCurrentPage = -1;
    SetPageBox();
  }
  m_List.DeleteAllItems();
  m_strGroupID = groupId;
  m_strGroupName = groupName;

  WaitCursor wait;
  // Page -1, meaning none yet, is asked for as the first page. The server counts from 1, so -1 and
  // 0 both send PageNo 1, and 4 sends 5.
  const int page = std::max(m_nCurrentPage, 0);
  WorkroomRequest request("QryGroupUser");
  request.Body().AddMultiLevelNode("Group/GroupID", groupId);
  CQorNode* paging = request.Body().AddNode("Page");
  paging->AddNode("PageNo", page + 1);
  paging->AddNode("PageSize", kPageSize);
  if (!request.Send(groupId)) {
    ShowMessage(kUserQueryFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  InsertRows(request.Answer(), kGroupBelong);
  // The total is taken only from a first page with rows while no count is known. Paging on, or
  // reloading after a move, therefore keeps the count it had; a restart sets it to 0 and so has it
  // read again.
  if (m_List.GetItemCount() == 0 || page != 0 || m_nPageCount != 0) return;
  m_nPageCount = PageCountOf(request.Answer()->GetValue("Page/Total"), kPageSize);
  if (m_nPageCount == 0) return;
  m_nCurrentPage = 0;
  SetPageBox();
}

// The range check lets the four paging commands pass plain arithmetic: "previous" on page 0 and
// "last" with no pages both give -1 and are ignored.
void CUserListWnd::GoToPage(int page) {
  if (m_nPageCount <= 0 || page < 0 || page >= m_nPageCount || page == m_nCurrentPage) return;
  // Must be set before ListGroup, which takes the page to request from this member. The box is
  // written afterwards because ListGroup returns early when a count is already known.
  m_nCurrentPage = page;
  ListGroup(m_strGroupID, m_strGroupName, m_bSortGroup, false);
  SetPageBox();
}

void CUserListWnd::InsertRows(const CQorNode* answer, const char* belongElement) {
  if (!answer) return;
  CNodeList users;
  const_cast<CQorNode*>(answer)->SelectNodes("Users/User", &users);
  for (POSITION position = users.GetHeadPosition(); position;) {
    const CQorNode* user = users.GetNext(position);
    std::vector<CString> cells;
    // An empty element name marks the user type column, and the caller's belongElement is used in
    // its place.
    for (const ColumnDef& column : kColumns) cells.push_back(user->GetValue(*column.element ? column.element : belongElement));
    InsertRow(cells);
  }
}

// The cells must be in column order and hold at least one text, since the first creates the row
// and the others fill its subitems. The row goes at the end of the list, and the index InsertItem
// returns is used for the rest.
void CUserListWnd::InsertRow(const std::vector<CString>& cells) {
  const int row = m_List.InsertItem(m_List.GetItemCount(), CellText(cells[0]), 0);
  if (row < 0) return;
  for (int column = 1; column < static_cast<int>(cells.size()); ++column) m_List.SetItemText(row, column, CellText(cells[column]));
}

// ---- Search ----------------------------------------------------------------------------------------------------

void CUserListWnd::OnSearch() {
  if (m_strGroupID.IsEmpty()) {
    ::MessageBoxA(nullptr, kNoGroupText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  CFindUserDlg dialog(this);
  {
    atelion::ModuleResourceScope resources;
    if (dialog.DoModal() != IDOK) return;
  }
  // Search results come in one answer without pages, so the paging controls go away. The next
  // ListGroup shows them again.
  ShowPagingButtons(false);
  ShowSortGroupButtons();
  m_List.DeleteAllItems();
  // For account "li" in group "G1", an exact search outside a sort group gives U.UserAccount =
  // 'li'. A prefix search in a sort group gives UserAccount LIKE 'li%' ESCAPE '!' AND
  // U.BelongGroupID = 'G1'. A refused search has no value and ends here with the list already
  // emptied.
  const std::optional<CString> condition = UserSearchCondition(dialog.GetSearch(), m_bSortGroup, m_strGroupID);
  if (!condition) return;

  WaitCursor wait;
  WorkroomRequest request(m_bSortGroup ? "QryUser!ByCondition" : "QryGroupUser");
  // The sort-group query has no group node, since its condition already names the group. The other
  // query carries the group id beside the condition.
  if (m_bSortGroup) {
    request.Body().AddMultiLevelNode("User/Condition", *condition);
  } else {
    CQorNode* group = request.Body().AddNode("Group");
    group->AddNode("GroupID", m_strGroupID);
    group->AddNode("Condition", *condition);
  }
  if (!request.Send(m_strGroupID)) {
    ShowMessage(kUserQueryFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  InsertRows(request.Answer(), kSearchBelong);
}

// ---- Context menu and user commands ----------------------------------------------------------------------------

bool CUserListWnd::IsWorkroomUserGroup() const {
  // The empty test matters when no group is listed: a blank id in the workroom record would
  // otherwise compare equal and count as a match.
  return !m_strGroupID.IsEmpty() && m_strGroupID == RecordText(g_WorkroomRecord.UserGroupID, sizeof g_WorkroomRecord.UserGroupID);
}

// Gives the first selected row, or -1 for none. Commands built on it act on one user even when
// several are selected.
int CUserListWnd::SelectedRow() const { return m_List.GetNextItem(-1, LVNI_SELECTED); }

void CUserListWnd::OnRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const CPoint screen = MessageScreenPoint();
  // The row comes from the mouse position, not from the selection, so a click on empty space gives
  // no row commands.
  const int row = ListRowAt(m_List, screen);
  CMenu menu;
  menu.CreatePopupMenu();
  if (m_bSortGroup) menu.AppendMenu(MF_STRING, kCommandAddUser, "添加用户(&A)");
  if (row >= 0) {
    // Selects the clicked row because the commands take no row argument and find theirs through
    // the selection.
    m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (m_bSortGroup) {
      menu.AppendMenu(MF_STRING, kCommandDeleteUser, "删除用户(&D)");
      menu.AppendMenu(MF_SEPARATOR, 0, "");
      menu.AppendMenu(MF_STRING, kCommandEditUser, "修改用户信息(&E)");
      menu.AppendMenu(MF_STRING, kCommandApplyJoin, "申请加入(&A)..");
    } else {
      menu.AppendMenu(MF_STRING, kCommandRemoveFromGroup, IsWorkroomUserGroup() ? "剔除用户(&R)" : "从该组中移除(&R)");
      menu.AppendMenu(MF_STRING, kCommandMemberDetails, "设置附加信息(&M)...");
    }
  }
  // Outside a sort group a click beside the rows adds no item, and then no menu is opened. The
  // chosen command comes back to this window through the message map.
  if (menu.GetMenuItemCount() > 0) menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CUserListWnd::OnDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Harmless on empty space, since OnEditUser returns when no row is selected.
  OnEditUser();
}

void CUserListWnd::OnAddUser() {
  if (m_strGroupID.IsEmpty()) {
    ::MessageBoxA(nullptr, kNoGroupText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  atelion::ModuleResourceScope resources;
  CUserDlg dialog(this);
  dialog.Setup(CUserDlg::kModeAdd, m_strGroupID);
  if (dialog.DoModal() != IDOK) return;
  const CString treeText = m_pGroupWnd ? m_pGroupWnd->Tree().GetItemText(m_pGroupWnd->Tree().GetSelectedItem()) : CString();
  // The row is built from the dialog's fields without asking the server again. The eleven texts
  // must follow the Column enum; the type is the text of the selected tree item, and level and
  // remark start empty.
  InsertRow({dialog.m_strUserID, dialog.m_strAccount, dialog.m_strSex, dialog.m_strJob, dialog.m_strState,
             dialog.m_strCity, treeText, kNormalStatus, m_strGroupID, "", ""});
}

void CUserListWnd::OnEditUser() {
  const int row = SelectedRow();
  if (row < 0) return;
  // In a sort group any user may be edited. In other groups the hidden group code must equal the
  // workroom's member group, so a user who belongs elsewhere is refused with a message.
  if (!m_bSortGroup &&
      m_List.GetItemText(row, kColumnBelongGroupId) != RecordText(g_WorkroomRecord.MemberGroupID, sizeof g_WorkroomRecord.MemberGroupID)) {
    ::MessageBoxA(nullptr, kNotMemberText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  atelion::ModuleResourceScope resources;
  CUserDlg dialog(this);
  dialog.Setup(CUserDlg::kModeModify, m_List.GetItemText(row, kColumnUserId));
  if (dialog.DoModal() != IDOK) return;
  // Only these five columns are rewritten after the dialog. Type, status, group, level and remark
  // keep their old text.
  const std::pair<int, const CString*> written[] = {{kColumnAccount, &dialog.m_strAccount}, {kColumnSex, &dialog.m_strSex},
                                                     {kColumnJob, &dialog.m_strJob},         {kColumnState, &dialog.m_strState},
                                                     {kColumnCity, &dialog.m_strCity}};
  for (const auto& [column, text] : written) m_List.SetItemText(row, column, CellText(*text));
}

void CUserListWnd::OnUserRights() {
  const int row = SelectedRow();
  if (row < 0) return;
  const CString userId = m_List.GetItemText(row, kColumnUserId);
  atelion::ModuleResourceScope resources;
  COpRightDlg dialog;
  dialog.SetupHolder(TRUE, RouteOf(userId), userId, m_List.GetItemText(row, kColumnAccount));
  dialog.DoModal();
}

void CUserListWnd::OnDeleteUser() {
  const int row = SelectedRow();
  if (row < 0) return;
  const CString userId = m_List.GetItemText(row, kColumnUserId);
  CString question;
  question.Format(kUserDeleteQuestion, userId.GetString(), m_List.GetItemText(row, kColumnAccount).GetString());
  if (::MessageBoxA(nullptr, question, kSureCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  WorkroomRequest request("DelUser");
  request.Body().AddMultiLevelNode("User/UserID", userId);
  if (!request.Send(userId)) {
    ShowMessage(kUserDeleteFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  // The row goes only after the server has accepted the deletion, so a failed request leaves the
  // list as it was. The rows below move up by one, which makes any row number kept from before
  // stale.
  m_List.DeleteItem(row);
}

void CUserListWnd::OnRemoveFromGroup() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (ShowMessage(kRemoveQuestion, m_List.GetItemText(row, kColumnAccount), kSureCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const CString userId = m_List.GetItemText(row, kColumnUserId);
  WorkroomRequest request("DelGroupUser");
  CQorNode* member = request.Body().AddNode("GroupUser");
  member->AddNode("GroupID", m_strGroupID);
  member->AddNode("UserID", userId);
  // The workroom id is sent only when the group is the workroom's own user group, the same case in
  // which the menu words the command differently.
  if (IsWorkroomUserGroup()) member->AddNode("WorkroomID", RecordText(g_WorkroomRecord.WorkroomID, sizeof g_WorkroomRecord.WorkroomID));
  if (!request.Send(userId)) {
    ShowMessage(kRemoveFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  m_List.DeleteItem(row);
}

void CUserListWnd::OnStatistics() {
  if (m_strGroupID.IsEmpty()) return;
  atelion::ModuleResourceScope resources;
  CUserStatDlg dialog(this);
  dialog.SetGroup(RouteOf(m_strGroupID), m_strGroupID, m_strGroupName);
  dialog.DoModal();
}

void CUserListWnd::OnApplyJoin() {
  if (!m_bSortGroup) {
    ::MessageBoxA(nullptr, kNotMemberApplyText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // Takes the whole selection, unlike the commands that use SelectedRow.
  const std::vector<int> rows = m_List.GetSelectedItems();
  if (rows.empty()) {
    ::MessageBoxA(nullptr, kNoApplicantText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  CJoinWorkroomDlg dialog(this);
  dialog.SetRoute(RouteOf(m_strGroupID));
  {
    atelion::ModuleResourceScope resources;
    if (dialog.DoModal() != IDOK) return;
  }
  const CString remark = dialog.ApplicationRemark();
  const bool askPerUser = CQorWMFrame::IsSpecialEdition();
  CString failures;
  // Each user is applied for separately, and a failure does not stop the rest. With three users of
  // whom the second fails, the first and third are still sent, and one message at the end lists
  // the second. Users declined in the per-user question are skipped without an entry.
  for (const int row : rows) {
    CString question;
    question.Format(kApplyQuestion, m_List.GetItemText(row, kColumnAccount).GetString(), remark.GetString());
    if (askPerUser && ::MessageBoxA(nullptr, question, kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) continue;
    CString failure;
    if (ApplyToJoin(row, dialog.WorkroomId(), remark, failure)) continue;
    failures.AppendFormat(kApplyFailedLine, m_List.GetItemText(row, kColumnAccount).GetString(),
                          m_List.GetItemText(row, kColumnUserId).GetString(), failure.GetString());
  }
  if (failures.IsEmpty()) return;
  CString text;
  text.Format(kApplyFailed, dialog.WorkroomName().GetString(), dialog.WorkroomId().GetString(), failures.GetString());
  ::MessageBoxA(nullptr, text, kPromptCaption, MB_OK | MB_ICONWARNING);
}

// Writes failure only when it returns false; on success the caller's text is untouched.
bool CUserListWnd::ApplyToJoin(int row, const CString& workroomId, const CString& remark, CString& failure) {
  WorkroomRequest request("JoinWorkroom");
  CQorNode* join = request.Body().AddNode("JoinWorkroom");
  join->AddNode("WorkroomID", workroomId);
  join->AddNode("UserID", m_List.GetItemText(row, kColumnUserId));
  join->AddNode("Op", kApplyOp);
  join->AddNode("Remark", remark);
  if (request.Send(m_strGroupID)) return true;
  failure = ReasonOrUnknown(request.Error());
  return false;
}

void CUserListWnd::OnMemberDetails() {
  const int row = SelectedRow();
  if (row < 0) return;
  CString title;
  title.Format(kMemberTitle, m_List.GetItemText(row, kColumnAccount).GetString(), m_strGroupName.GetString());
  atelion::ModuleResourceScope resources;
  CModGroupUserDlg dialog(this);
  dialog.Setup(RouteOf(m_strGroupID), m_strGroupID, m_List.GetItemText(row, kColumnUserId), title);
  dialog.m_strJob = m_List.GetItemText(row, kColumnJob);
  // An empty level reads as 0, as in a row just added by OnAddUser. Confirming the dialog without
  // changing it then writes "0" into the cell.
  dialog.m_nLevel = std::atoi(m_List.GetItemText(row, kColumnLevel).GetString());
  dialog.m_strRemark = m_List.GetItemText(row, kColumnRemark);
  if (dialog.DoModal() != IDOK) return;
  CString level;
  level.Format("%d", dialog.m_nLevel);
  m_List.SetItemText(row, kColumnJob, CellText(dialog.m_strJob));
  m_List.SetItemText(row, kColumnLevel, level);
  m_List.SetItemText(row, kColumnRemark, CellText(dialog.m_strRemark));
}

// ---- Drag and drop onto the group tree -------------------------------------------------------------------------

void CUserListWnd::OnBeginDrag(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_draggedRows = m_List.GetSelectedItems();
  // Without a group window no drag starts. OnMouseMove depends on this, as it uses m_pGroupWnd
  // without testing it.
  if (m_draggedRows.empty() || !m_pGroupWnd) return;
  CPoint origin;
  {
    atelion::ModuleResourceScope resources;
    m_DragImage.Begin(m_List.CreateSelectionDragImage(&origin, kBitmapSeveralUsers));
  }
  m_strDropGroupID.Empty();
  m_bDragging = true;
  // The capture brings mouse moves and the button release to this window even while the pointer is
  // over the tree or the list. EndDrag gives it back.
  SetCapture();
}

void CUserListWnd::OnMouseMove(UINT nFlags, CPoint point) {
  CZylWnd::OnMouseMove(nFlags, point);
  if (!m_bDragging) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  m_DragImage.Move(screen);
  // Cleared on each move and set again only over a group that accepts users, so leaving a valid
  // group also cancels it as the target. The cursor is set by hand each time because Windows sends
  // no WM_SETCURSOR while the mouse is captured.
  m_strDropGroupID.Empty();
  HTREEITEM target = m_pGroupWnd->ItemAt(screen);
  if (target && m_pGroupWnd->CanDropUsers(target)) {
    m_strDropGroupID = m_pGroupWnd->GroupIdOf(target);
    ::SetCursor(m_hArrowCursor);
  } else {
    // Passing null to SelectDropTarget below removes the highlight from the item the pointer has
    // left.
    target = nullptr;
    ::SetCursor(m_hNoDropCursor);
  }
  m_pGroupWnd->Tree().SelectDropTarget(target);
}

// Ends the visible drag only. The dragged rows and the drop group are kept, since OnLButtonUp
// still needs them.
void CUserListWnd::EndDrag() {
  m_bDragging = false;
  m_DragImage.End();
  ReleaseCapture();
  if (m_pGroupWnd) m_pGroupWnd->Tree().SelectDropTarget(nullptr);
  ::SetCursor(m_hArrowCursor);
}

void CUserListWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  CZylWnd::OnLButtonUp(nFlags, point);
  if (!m_bDragging) return;
  EndDrag();
  const CString target = m_strDropGroupID;
  m_strDropGroupID.Empty();
  if (target.IsEmpty()) return;
  // Read before the question appears, because Ctrl may be released while it is open. The high bit
  // means the key is down. Users stay in the old group with Ctrl held, or when that group is the
  // workroom's user group or member group; from other groups a plain drag moves them.
  const bool keep = (::GetKeyState(VK_CONTROL) & 0x8000) != 0 || IsWorkroomUserGroup() ||
                    m_strGroupID == RecordText(g_WorkroomRecord.MemberGroupID, sizeof g_WorkroomRecord.MemberGroupID);
  CString question;
  // Names the first dragged user and adds "等" when there are more. front() is valid because
  // OnBeginDrag starts no drag with an empty selection.
  question.Format(kUserMoveQuestion, m_List.GetItemText(m_draggedRows.front(), kColumnUserId).GetString(),
                  m_draggedRows.size() > 1 ? "等" : "", target.GetString(), keep ? "并保留用户仍为现有组的一员" : "");
  if (::MessageBoxA(nullptr, question, kConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  MoveDraggedUsers(target, keep);
}

// Sends one request per user, so a failure is reported for that user and the others still go. The
// reload follows in either case and replaces search results, if those were showing, with the
// group's current page.
void CUserListWnd::MoveDraggedUsers(const CString& targetGroupId, bool keepMembership) {
  std::vector<CString> userIds;
  // The ids are collected before the first request, so the sending loop no longer depends on row
  // numbers.
  for (const int row : m_draggedRows) userIds.push_back(m_List.GetItemText(row, kColumnUserId));
  for (const CString& userId : userIds) {
    WorkroomRequest request("MoveGroupUser");
    CQorNode* member = request.Body().AddNode("GroupUser");
    member->AddNode("GroupID", m_strGroupID);
    member->AddNode("UserID", userId);
    request.Body().AddMultiLevelNode("Group/GroupID", targetGroupId);
    // The server is told whether to remove, which is the opposite of keeping: keepMembership true
    // sends the flag for false.
    request.Body().AddNode("RemoveFromOld", FlagText(!keepMembership));
    if (request.Send(m_strGroupID)) continue;
    CString text;
    text.Format(kUserMoveFailed, userId.GetString(), targetGroupId.GetString(),
                (request.Error().IsEmpty() ? CString(kUnknownErrorMark) : request.Error()).GetString());
    ::MessageBoxA(nullptr, text, kPromptCaption, MB_OK | MB_ICONERROR);
  }
  // The list shows the group as the server has it now.
  ListGroup(m_strGroupID, m_strGroupName, m_bSortGroup, false);
}
