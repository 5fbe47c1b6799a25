/*
 * Edits which users and groups hold which rights on one category. Setup must supply the route and
 * category first; LoadRights then turns the answer's nodes into tagInfoRightItem records, whose
 * dwRights holds the rights as bits. Ownership of each record passes to m_rows, which works on
 * both list controls and receives the holder list's notifications. OnAdd only creates a local row
 * marked kNewRow, OnDelete contacts the server at once for rows without that mark, and OnOK has
 * m_rows send the rest through SendRow.
 */
#include "info/InfoRightDlg.h"

#include "core/ChooseHolder.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/msgbox.h"
#include "win/textfield.h"

BEGIN_MESSAGE_MAP(CInfoRightDlg, CZylDialog)
ON_NOTIFY(LVN_ITEMCHANGED, CInfoRightDlg::kHolderListId, &CInfoRightDlg::OnHolderChanged)
ON_NOTIFY(LVN_DELETEITEM, CInfoRightDlg::kHolderListId, &CInfoRightDlg::OnHolderDeleted)
ON_COMMAND(CInfoRightDlg::kAddId, &CInfoRightDlg::OnAdd)
ON_COMMAND(CInfoRightDlg::kDeleteId, &CInfoRightDlg::OnDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

using namespace atelion;

// Each entry joins a label, an element name and a bit. LoadRights decodes with this table and
// SendRow encodes with it, so a changed name or bit affects both directions. The bits do not
// follow the table's order.
constexpr RightFlag kInfoRights[] = {
    {"可见", "CanSee", 0x20},
    {"读取", "CanRead", 0x10},
    {"增加", "CanCommit", 0x1},
    {"可回复", "CanReply", 0x10000},
    {"删除", "CanDelete", 0x2},
    {"修改", "CanModify", 0x4},
    {"添加附件", "Accessory", 0x400},
    {"查询列表", "CanBrowse", 0x8},
    {"审查", "CanCheckup", 0x40},
    {"分配权限", "CanAssignRight", 0x80},
    {"创建子分类", "CanCreateChildSort", 0x100},
    {"保留权限1", "Reserved1", 0x800},
    {"保留权限2", "Reserved2", 0x1000},
    {"修改帖子状态", "CanModNoteStatus", 0x2000},
    {"查询草稿", "CanQryDraft", 0x4000},
    {"查询子分类列表", "CanQryChildList", 0x8000},
};

constexpr char kRightsQueryFailed[] = "无法查询信息分类权限:\n%s";
constexpr char kRightsDeleteFailed[] = "无法删除权限:\n%s";
constexpr char kDuplicate[] = "已经存在%s(代码:%s)!";
constexpr DWORD kRightsListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

win::DialogTemplate InfoRightTemplate() {
  using namespace win::dlg;
  using Dlg = CInfoRightDlg;
  return {.caption = "权限",
          .style = kDialogStyle,
          .cx = 400,
          .cy = 220,
          .items = {Control(WC_LISTVIEW, Dlg::kHolderListId, "", kRightsListStyle | LVS_SINGLESEL, 7, 7, 200, 186),
                    Control(WC_LISTVIEW, Dlg::kCheckListId, "", kRightsListStyle | LVS_SINGLESEL, 213, 7, 180, 186),
                    PushButton("添加(&A)...", Dlg::kAddId, 7, 199, 50, 14),
                    PushButton("删除(&D)", Dlg::kDeleteId, 63, 199, 50, 14),
                    DefPushButton("确定", IDOK, 287, 199, 50, 14),
                    PushButton("取消", IDCANCEL, 343, 199, 50, 14)}};
}

// A loaded user shows its account, and its name after its id; a loaded group shows its name.
CString LoadedHolderText(const CQorNode& row, bool isUser) {
  const CString id = row.GetValue("UserOrGroupID");
  // Groups take the same HolderText form as rows made by OnAdd; only loaded users get the longer
  // text below.
  if (!isUser) return HolderText(row.GetValue("Name"), false, id);
  CString text;
  text.Format("%s(%s代码: %s 姓名:%s)", row.GetValue("UserAccount").GetString(), HolderKind(true), id.GetString(),
              row.GetValue("Name").GetString());
  return text;
}

}  // namespace

std::span<const RightFlag> CInfoRightDlg::Rights() { return kInfoRights; }

// m_rows is declared after both list controls in the class, so they are already constructed when
// they are passed to it here.
CInfoRightDlg::CInfoRightDlg() : CZylDialog(kTemplateId, nullptr), m_rows(m_HolderList, m_CheckList, kInfoRights) {}

void CInfoRightDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, InfoRightTemplate());
}

void CInfoRightDlg::Setup(const CString& route, const CString& sortId) {
  // A later call is ignored even if it names another category, so a dialog object serves one
  // category for its lifetime.
  if (m_bSetUp) return;
  m_bSetUp = true;
  m_strRoute = route;
  m_strInfoSortID = sortId;
}

void CInfoRightDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kHolderListId, m_HolderList);
  DDX_Control(pDX, kCheckListId, m_CheckList);
}

BOOL CInfoRightDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  if (m_Images.Create(kBitmapHolders, kImageSize, 0, kTransparentColour)) m_HolderList.SetImageList(&m_Images, LVSIL_SMALL);
  m_HolderList.InsertColumn(0, "用户或组", LVCFMT_LEFT, 300);
  m_CheckList.InsertColumn(0, "权限", LVCFMT_LEFT, 100);
  m_CheckList.InsertColumn(1, "备注", LVCFMT_LEFT, 250);
  // The check rows are put in before LoadRights, which selects the first holder.
  m_rows.FillCheckList();
  // LoadRights has already shown the failure, so the dialog just closes.
  if (!LoadRights()) EndDialog(IDCANCEL);
  return result;
}

void CInfoRightDlg::OnDestroy() {
  // Emptying the list now raises LVN_DELETEITEM for its rows while the control exists and this
  // dialog still handles messages, so OnHolderDeleted runs for each of them.
  m_HolderList.DeleteAllItems();
  CZylDialog::OnDestroy();
}

bool CInfoRightDlg::LoadRights() {
  WaitCursor wait;
  WorkroomRequest request("InfoRight!QueryList");
  request.Body().AddNode("IsInfoSort", kTrue);
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", m_strInfoSortID);
  if (!request.Send(m_strRoute)) {
    ShowWarning(kRightsQueryFailed, request.Error());
    return false;
  }
  CNodeList rows;
  // Without an answer the node list stays empty and the dialog opens with no holders, which is not
  // treated as a failure.
  if (request.Answer()) request.Answer()->SelectNodes("InfoRights/InfoRight", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode& row = *rows.GetNext(position);
    auto item = std::make_unique<tagInfoRightItem>();
    win::CopyToField(item->szInfoSortID, m_strInfoSortID.GetString());
    item->nRightID = RightIdOf(row.GetValue("RightID"));
    item->bIsUser = IsFlagTrue(row.GetValue("IsUserRight"));
    win::CopyToField(item->szHolderID, row.GetValue("UserOrGroupID").GetString());
    // Combines the row's flags into one mask: with only CanSee and CanRead true, the result is
    // 0x20 | 0x10 = 0x30.
    item->dwRights = FlagsOf(row, kInfoRights);
    // Taken before the call below, because the order in which arguments are evaluated is
    // unspecified and item may already have been moved from when the others are computed.
    const bool isUser = item->bIsUser != 0;
    m_rows.Append(LoadedHolderText(row, isUser), isUser ? kImageUser : kImageGroup, std::move(item));
  }
  if (m_rows.Count() > 0) m_rows.Select(0);
  return true;
}

void CInfoRightDlg::OnHolderChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  m_rows.OnItemChanged(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
  *pResult = 0;
}

void CInfoRightDlg::OnHolderDeleted(NMHDR* pNMHDR, LRESULT* pResult) {
  RightsRows::OnDeleteItem(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
  *pResult = 0;
}

void CInfoRightDlg::OnAdd() {
  const std::optional<ChosenHolder> chosen = ChooseHolder(m_strRoute, ChooseKind::kUsersOrGroups);
  if (!chosen) return;
  // A holder may have only one row; the check goes by id, before any record is made.
  if (m_rows.HasHolder(chosen->id)) {
    CString text;
    text.Format(kDuplicate, HolderKind(chosen->isUser), chosen->id.GetString());
    ::MessageBoxA(m_hWnd, text, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  auto item = std::make_unique<tagInfoRightItem>();
  win::CopyToField(item->szInfoSortID, m_strInfoSortID.GetString());
  item->bIsUser = chosen->isUser;
  win::CopyToField(item->szHolderID, chosen->id.GetString());
  // Gives 0x20 | 0x10 | 0x8 = 0x38 plus the kNewRow mark, which tells OnDelete that the server has
  // no such right yet.
  item->dwRights = kNewRowRights;
  const CString text = HolderText(chosen->name, chosen->isUser, chosen->id);
  // The new row is selected at once, so the check list can be used to adjust its rights.
  m_rows.Select(m_rows.Append(text, chosen->isUser ? kImageUser : kImageGroup, std::move(item)));
}

void CInfoRightDlg::OnDelete() {
  const int row = m_rows.Marked();
  const auto* item = static_cast<const tagInfoRightItem*>(m_rows.ItemAt(row));
  // Without a record for the marked row there is nothing to delete.
  if (!item) return;
  // A row added in this session and not yet sent exists only here, so it is removed without a
  // request.
  if (!(item->dwRights & kNewRow)) {
    WaitCursor wait;
    WorkroomRequest request("InfoRight!Delete");
    request.Body().AddMultiLevelNode("InfoSort/InfoSortID", item->szInfoSortID);
    request.Body().AddMultiLevelNode("Info/InfoID", "");
    request.Body().AddNode("IsUserRight", FlagText(item->bIsUser != 0));
    request.Body().AddMultiLevelNode("InfoRight/RightID", std::to_string(item->nRightID).c_str());
    if (!request.Send(m_strRoute)) {
      ShowWarning(kRightsDeleteFailed, request.Error());
      return;
    }
  }
  // The record belongs to the row, so item must not be used after this. A failed request returns
  // earlier and keeps the row.
  m_rows.Remove(row);
}

void CInfoRightDlg::OnOK() {
  // SendChanges picks the rows and decides between insert and modify; the callback only sends one
  // row and reports its error.
  m_rows.SendChanges([this](const RightRowItem& item, bool inserting, CString* error) {
    return SendRow(item, inserting, error);
  });
  EndDialog(IDOK);
}

bool CInfoRightDlg::SendRow(const RightRowItem& row, bool inserting, CString* error) {
  // The cast holds because LoadRights and OnAdd, which append the rows, both create
  // tagInfoRightItem records.
  const auto& item = static_cast<const tagInfoRightItem&>(row);
  WaitCursor wait;
  WorkroomRequest request(inserting ? "InfoRight!Insert" : "InfoRight!Modify");
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", item.szInfoSortID);
  request.Body().AddNode("IsUserRight", FlagText(item.bIsUser != 0));
  CQorNode* right = request.Body().AddNode("InfoRight");
  right->AddNode(item.bIsUser ? "UserID" : "GroupID", item.szHolderID);
  AddFlags(*right, kInfoRights, item.dwRights);
  // Only a modification names a RightID; a new row has not received one from the server.
  if (!inserting) right->AddNode("RightID", item.nRightID);
  if (request.Send(m_strRoute)) return true;
  *error = request.Error();
  return false;
}
