/*
 * Edits operation rights through two list controls: the left one holds a row per right record, the
 * right one shows the marked row's flags as check boxes. The set-up call fixes the mode before the
 * dialog opens, and OnInitDialog then loads the rows and the objects on offer. Row records belong
 * to the left list's items and are freed through its delete notification. Edits stay in the
 * records, marked as new or changed, until OnOK passes them to SendRow, whereas OnDelete calls the
 * server straight away.
 */
#include "rights/OpRightDlg.h"

#include "core/ChooseHolder.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "win/textfield.h"

BEGIN_MESSAGE_MAP(COpRightDlg, CZylDialog)
ON_NOTIFY(LVN_ITEMCHANGED, COpRightDlg::kRightsListId, &COpRightDlg::OnRowChanged)
ON_NOTIFY(LVN_DELETEITEM, COpRightDlg::kRightsListId, &COpRightDlg::OnRowDeleted)
ON_COMMAND(COpRightDlg::kAddId, &COpRightDlg::OnAdd)
ON_COMMAND(COpRightDlg::kDeleteId, &COpRightDlg::OnDelete)
ON_COMMAND_RANGE(COpRightDlg::kFirstObjectCommand, COpRightDlg::kLastObjectCommand, &COpRightDlg::OnAddObject)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

using namespace atelion;

// The position in this table is also the row index in the check list, and the order in which
// SendRow writes the elements, so moving an entry changes both.
constexpr RightFlag kOpRights[] = {
    {"读取", "CanRead", 0x10},
    {"增加", "CanCommit", 0x1},
    {"删除", "CanDelete", 0x2},
    {"修改", "CanModify", 0x4},
    {"查询列表", "CanBrowse", 0x8},
    {"统计", "CanStat", 0x200},
    {"管理", "CanManage", 0x20000},
    {"保留权限1", "Reserved1", 0x800},
    {"保留权限2", "Reserved2", 0x1000},
    {"分配权限", "CanAssignRight", COpRightDlg::kCanAssignRight},
};
// Ten entries less one leaves the first nine for holder mode, so "分配权限" has to stay last in the
// table.
constexpr std::size_t kHolderModeRights = std::size(kOpRights) - 1;
constexpr int kImageObject = 2;

constexpr char kOpRightsQueryFailed[] = "查询操作权限列表失败:\n%s";
constexpr char kObjectsFailed[] = "查询操作对象列表失败:\n%s";
constexpr char kOpRightsDeleteFailed[] = "无法删除权限:\n%s";
constexpr char kOpRightsDeleteQuestion[] = "确实需要删除该用户此权限吗？";
constexpr char kObjectListed[] = "已经存在操作对象(%s)的权限!";
constexpr char kHolderListed[] = "针对该组或者用户的权限已经存在！";
constexpr char kGroupModeTitle[] = "拥有对组“%s”的操作权限";
constexpr char kHolderModeTitle[] = "%s“%s”拥的操作权限";
constexpr DWORD kOpRightsListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;

// In dialog units, the two lists start at 7 and 183 and are 170 wide, which leaves a gap of 6
// between them and a margin of 7 before the right edge at 360.
win::DialogTemplate OpRightTemplate() {
  using namespace win::dlg;
  using Dlg = COpRightDlg;
  return {.caption = "操作权限",
          .style = kDialogStyle,
          .cx = 360,
          .cy = 200,
          .items = {Control(WC_LISTVIEW, Dlg::kRightsListId, "", kOpRightsListStyle, 7, 7, 170, 166),
                    Control(WC_LISTVIEW, Dlg::kCheckListId, "", kOpRightsListStyle, 183, 7, 170, 166),
                    PushButton("添加(&A)...", Dlg::kAddId, 7, 179, 50, 14),
                    PushButton("删除(&D)", Dlg::kDeleteId, 63, 179, 50, 14),
                    DefPushButton("确定", IDOK, 247, 179, 50, 14),
                    PushButton("取消", IDCANCEL, 303, 179, 50, 14)}};
}

}  // namespace

std::span<const RightFlag> COpRightDlg::Rights() { return kOpRights; }

// m_rows refers to the two list controls rather than owning them, so they have to stay declared
// before it in the class. It starts with all ten rights shown; OnInitDialog narrows that for
// holder mode.
COpRightDlg::COpRightDlg() : CZylDialog(kTemplateId, nullptr), m_rows(m_RightsList, m_CheckList, kOpRights) {}

void COpRightDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, OpRightTemplate());
}

// Must run before the dialog opens, because OnInitDialog picks its columns, request and title from
// the mode and the strings stored here.
void COpRightDlg::SetupHolder(BOOL isUser, const CString& route, const CString& holderId, const CString& name) {
  if (m_bSetUp) return;
  m_bSetUp = true;
  m_bHolderIsUser = isUser;
  m_strRoute = route;
  m_strHolderID = holderId;
  m_strName = name;
}

void COpRightDlg::SetupGroup(const CString& route, const CString& groupId, const CString& groupName) {
  if (m_bSetUp) return;
  m_bSetUp = true;
  m_bGroupMode = TRUE;
  m_strRoute = route;
  m_strGroupID = groupId;
  m_strName = groupName;
}

void COpRightDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kRightsListId, m_RightsList);
  DDX_Control(pDX, kCheckListId, m_CheckList);
}

BOOL COpRightDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  if (m_Images.Create(kBitmapOpRights, kImageSize, 0, kTransparentColour)) m_RightsList.SetImageList(&m_Images, LVSIL_SMALL);
  m_RightsList.InsertColumn(0, m_bGroupMode ? "组或用户" : "操作", LVCFMT_LEFT, 250);
  m_CheckList.InsertColumn(0, "权限", LVCFMT_LEFT, 300);
  // Holder mode shows no "分配权限": a row's bit keeps what the server has.
  if (!m_bGroupMode) m_rows.SetShown(std::span(kOpRights).first(kHolderModeRights), kCanAssignRight);
  // Comes after SetShown, since the check boxes are created from the rights shown at this moment.
  m_rows.FillCheckList();
  // LoadRights has already told the user why it failed, so the dialog just closes as cancelled.
  if (!LoadRights()) {
    EndDialog(IDCANCEL);
    return result;
  }
  LoadObjects();
  CString title;
  if (m_bGroupMode)
    title.Format(kGroupModeTitle, m_strName.GetString());
  else
    title.Format(kHolderModeTitle, HolderKind(m_bHolderIsUser), m_strName.GetString());
  SetWindowText(title);
  return result;
}

// Removes the rows while the dialog can still receive LVN_DELETEITEM, because OnRowDeleted is what
// frees their records.
void COpRightDlg::OnDestroy() {
  m_RightsList.DeleteAllItems();
  CZylDialog::OnDestroy();
}

// Replaces nothing: it appends one record per answered row. An answer without rows is a success
// and leaves the list empty; only a failed request returns false.
bool COpRightDlg::LoadRights() {
  WaitCursor wait;
  WorkroomRequest request(m_bGroupMode ? "OpRight!QryGroupRights" : "OpRight!QueryList");
  if (m_bGroupMode) {
    request.Body().AddMultiLevelNode("RightGroup/GroupID", m_strGroupID);
  } else {
    request.Body().AddNode("IsUserRight", FlagText(m_bHolderIsUser != FALSE));
    request.Body().AddMultiLevelNode(m_bHolderIsUser ? "User/UserID" : "Group/GroupID", m_strHolderID);
  }
  if (!request.Send(m_strRoute)) {
    ShowWarning(kOpRightsQueryFailed, request.Error());
    return false;
  }
  CNodeList rows;
  if (request.Answer()) request.Answer()->SelectNodes("OpRights/OpRight", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode& row = *rows.GetNext(position);
    auto item = std::make_unique<tagOpRightItem>();
    item->nRightID = RightIdOf(row.GetValue("RightID"));
    // An empty code is stored as 0, which SendRow turns back into an empty CodeDefineID.
    item->chOpCode = row.GetValue("CodeDefineID").GetLength() > 0 ? row.GetValue("CodeDefineID")[0] : '\0';
    // All ten rights are read whatever the mode, so a flag that holder mode hides is still in the
    // record when the row is sent back.
    item->dwRights = FlagsOf(row, kOpRights);
    CString text;
    int image = kImageObject;
    if (m_bGroupMode) {
      item->bIsUser = IsFlagTrue(row.GetValue("IsUserRight"));
      const CString holderId = row.GetValue("UserOrGroupID");
      win::CopyToField(item->szHolderID, holderId.GetString());
      text = row.GetValue("UserOrGroupName");
      text += HolderText("", item->bIsUser != 0, holderId);
      image = item->bIsUser ? kImageUser : kImageGroup;
    } else {
      // In holder mode each row belongs to the one holder given at set-up, so the holder comes
      // from there and the row's text is the object's name.
      item->bIsUser = m_bHolderIsUser;
      win::CopyToField(item->szHolderID, m_strHolderID.GetString());
      text = row.GetValue("Name");
    }
    m_rows.Append(text, image, std::move(item));
  }
  return true;
}

void COpRightDlg::LoadObjects() {
  WaitCursor wait;
  WorkroomRequest request("QryCodeDefineList");
  if (!request.Send(m_strRoute)) {
    ShowWarning(kObjectsFailed, request.Error());
    // Without the object list only adding is blocked; the rows already loaded can still be changed
    // or deleted.
    if (CWnd* add = GetDlgItem(kAddId)) add->EnableWindow(FALSE);
    return;
  }
  CNodeList rows;
  if (request.Answer()) request.Answer()->SelectNodes("CodeDefines/CodeDefine", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode& row = *rows.GetNext(position);
    const CString code = row.GetValue("CodeDefineID");
    // Rights over a group are added in group mode, where AddHolder sets this code itself, so the
    // menu does not offer it.
    if (code == CString(kGroupCode)) continue;
    tagOpObject object;
    win::CopyToField(object.szCode, code.GetString());
    win::CopyToField(object.szName, row.GetValue("Name").GetString());
    m_objects.push_back(object);
  }
}

void COpRightDlg::OnRowChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  m_rows.OnItemChanged(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
  *pResult = 0;
}

void COpRightDlg::OnRowDeleted(NMHDR* pNMHDR, LRESULT* pResult) {
  RightsRows::OnDeleteItem(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
  *pResult = 0;
}

// Group mode adds a holder through the chooser. Holder mode only shows the menu here; the row is
// added when the chosen command arrives in OnAddObject.
void COpRightDlg::OnAdd() {
  if (m_bGroupMode) {
    AddHolder();
    return;
  }
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // The command id carries the index into m_objects: the third object, index 2, becomes 39002, and
  // OnAddObject subtracts 39000 again. The message map's range covers indexes 0 to 100.
  for (std::size_t index = 0; index < m_objects.size(); ++index)
    menu.AppendMenu(MF_STRING, kFirstObjectCommand + static_cast<UINT>(index), m_objects[index].szName);
  CRect button;
  if (CWnd* add = GetDlgItem(kAddId)) add->GetWindowRect(&button);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this);
}

void COpRightDlg::OnAddObject(UINT id) {
  const std::size_t index = id - kFirstObjectCommand;
  if (index >= m_objects.size()) return;
  const tagOpObject& object = m_objects[index];
  // Holder mode keeps one row per operation object, and only the first character of the code is
  // compared, as that is all a record stores.
  for (int row = 0; row < m_rows.Count(); ++row) {
    if (static_cast<const tagOpRightItem*>(m_rows.ItemAt(row))->chOpCode == object.szCode[0]) {
      ShowMessage(kObjectListed, object.szName, kPromptCaption, MB_OK | MB_ICONWARNING);
      return;
    }
  }
  auto item = std::make_unique<tagOpRightItem>();
  item->bIsUser = m_bHolderIsUser;
  win::CopyToField(item->szHolderID, m_strHolderID.GetString());
  item->chOpCode = object.szCode[0];
  item->dwRights = kNewHolderRowRights;
  // Selecting the new row raises OnRowChanged, which stores the previous row's check boxes and
  // then shows the new row's default rights.
  m_rows.Select(m_rows.Append(object.szName, kImageObject, std::move(item)));
}

void COpRightDlg::AddHolder() {
  const std::optional<ChosenHolder> chosen = ChooseHolder(m_strRoute, ChooseKind::kUsersOrGroups);
  if (!chosen) return;
  // One holder gets one row over the group; the comparison uses the id alone.
  if (m_rows.HasHolder(chosen->id)) {
    ::MessageBoxA(m_hWnd, kHolderListed, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  auto item = std::make_unique<tagOpRightItem>();
  item->bIsUser = chosen->isUser;
  win::CopyToField(item->szHolderID, chosen->id.GetString());
  item->chOpCode = kGroupCode;
  // Only rows added here carry the group id, which SendRow needs to tell the server which group
  // the right is over.
  win::CopyToField(item->szRightGroupID, m_strGroupID.GetString());
  item->dwRights = kNewGroupRowRights;
  const CString text = HolderText(chosen->isUser ? chosen->account : chosen->name, chosen->isUser, chosen->id);
  m_rows.Select(m_rows.Append(text, chosen->isUser ? kImageUser : kImageGroup, std::move(item)));
}

void COpRightDlg::OnDelete() {
  // With no marked row the index is -1, ItemAt gives null and nothing happens.
  const int row = m_rows.Marked();
  const RightRowItem* item = m_rows.ItemAt(row);
  if (!item) return;
  // A new row exists only in the list, so it goes without a question or a request. For a row the
  // server knows, a refusal or a failed request leaves it in place.
  if (!(item->dwRights & kNewRow)) {
    if (::MessageBoxA(m_hWnd, kOpRightsDeleteQuestion, kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    WaitCursor wait;
    WorkroomRequest request("OpRight!Delete");
    request.Body().AddNode("IsUserRight", FlagText(item->bIsUser != 0));
    request.Body().AddMultiLevelNode("OpRight/RightID", std::to_string(item->nRightID).c_str());
    if (!request.Send(m_strRoute)) {
      ShowWarning(kOpRightsDeleteFailed, request.Error());
      return;
    }
  }
  m_rows.Remove(row);
}

void COpRightDlg::OnOK() {
  // SendChanges chooses the rows and reports failures. It has to finish before EndDialog, because
  // the records are freed when the dialog is destroyed.
  m_rows.SendChanges([this](const RightRowItem& item, bool inserting, CString* error) {
    return SendRow(item, inserting, error);
  });
  EndDialog(IDOK);
}

bool COpRightDlg::SendRow(const RightRowItem& row, bool inserting, CString* error) {
  // The cast holds because every record this dialog appends is a tagOpRightItem.
  const auto& item = static_cast<const tagOpRightItem&>(row);
  WaitCursor wait;
  WorkroomRequest request(inserting ? "OpRight!Insert" : "OpRight!Modify");
  request.Body().AddNode("IsUserRight", FlagText(item.bIsUser != 0));
  CQorNode* right = request.Body().AddNode("OpRight");
  right->AddNode("CodeDefineID", CString(&item.chOpCode, item.chOpCode != 0 ? 1 : 0));
  right->AddNode(item.bIsUser ? "UserID" : "GroupID", item.szHolderID);
  // Writes the whole table, not just the rights shown, so in holder mode the hidden CanAssignRight
  // goes back with the value that was loaded.
  AddFlags(*right, kOpRights, item.dwRights);
  if (item.szRightGroupID[0] != '\0') right->AddNode("RightGroupID", item.szRightGroupID);
  // An existing right is identified by its id; a new row has none to send yet.
  if (!inserting) right->AddNode("RightID", item.nRightID);
  if (request.Send(m_strRoute)) return true;
  *error = request.Error();
  return false;
}
