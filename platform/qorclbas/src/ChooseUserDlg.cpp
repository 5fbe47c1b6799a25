/*
 * Runs the chooser on three vectors: tree items and list rows carry an index into the groups and
 * the listed users, and OK copies the picked entries into the chosen ones. Init must come before
 * DoModal, since OnInitDialog already uses its route, type and group. From there tree events drive
 * the work: expanding an item loads its sub-groups, selecting one refills the user list. Each
 * request is a ServerQuery of its own, which shows its own failure, so callers simply return on
 * null.
 */
#include "qorclbas/ChooseUserDlg.h"

#include <memory>

#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"

namespace {

constexpr std::size_t kRouteLength = 6;
constexpr int kPageSize = 100;
constexpr int kMaxPages = 100;  // a group of at most 10,000 users is listed whole
constexpr int kReasonBufferSize = 256;
constexpr char kBodyName[] = "Business";
constexpr char kCaption[] = "提示";
constexpr char kUnknownError[] = "未知的错误";
constexpr char kGroupsFailed[] = "查询组失败:\n";
constexpr char kUsersFailed[] = "查询用户失败:\n";
constexpr char kChooseUser[] = "请选择用户！";
constexpr char kChooseGroup[] = "请选择组！";
constexpr char kChooseUserOrGroup[] = "请选择用户或组！";
constexpr LPCSTR kTitles[] = {"选择用户或组", "选择用户", "选择组"};
constexpr int kLabelId = -1;

win::DialogTemplate ChooserTemplate() {
  using namespace win::dlg;
  // This caption is a placeholder until OnInitDialog sets the title for the choose type.
  return {.caption = kTitles[0],
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 330,
          .cy = 200,
          .items = {LText("组：", kLabelId, 7, 5, 60, 8),
                    Control("SysTreeView32", CChooseUserDlg::kGroupTreeId, "",
                            WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                TVS_SHOWSELALWAYS,
                            7, 15, 130, 158),
                    LText("用户：", kLabelId, 143, 5, 60, 8),
                    Control("SysListView32", CChooseUserDlg::kUserListId, "",
                            WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 143, 15, 180, 158),
                    DefPushButton("确定", IDOK, 213, 179, 50, 14),
                    PushButton("取消", IDCANCEL, 273, 179, 50, 14)}};
}

UINT RegisteredTemplateId() {
  // The static's initializer runs once however many dialogs are made. The constructor calls this
  // while building the arguments for CDialog, so the template is registered before the base class
  // gets its id.
  static const bool registered = [] {
    win::RegisterDialogTemplate(nullptr, CChooseUserDlg::kTemplateId, ChooserTemplate());
    return true;
  }();
  (void)registered;
  return CChooseUserDlg::kTemplateId;
}

USERGROUP Entry(const CString& id, const CString& account, const CString& name, bool isUser) {
  // Starts with all fields zeroed; CopyToField then fills the fixed-size texts.
  USERGROUP entry{};
  win::CopyToField(entry.szID, id.GetString());
  win::CopyToField(entry.szAccount, account.GetString());
  win::CopyToField(entry.szName, name.GetString());
  entry.bIsUser = isUser ? 1 : 0;
  return entry;
}

// One request through the host's server connection, waited for: its answer, or null with the reason shown
// after what failed.
class ServerQuery {
 public:
  ServerQuery(LPCSTR operation, const std::string& route) : m_body(kBodyName) {
    m_request.SetOperation(operation);
    // A longer id serves as a route as well: "001001G00001" is sent as "001001".
    m_request.SetRoute(std::string(win::FirstGbkChars(route, kRouteLength)).c_str());
    // The request points at this object's own body, so fill Body() before Send and keep the
    // ServerQuery alive while reading the answer.
    m_request.m_pBody = &m_body;
    m_request.m_nMode = CClntRequest::kWaitMode;
  }
  CQorNode& Body() { return m_body; }

  CQorNode* Send(LPCSTR failure) {
    char reason[kReasonBufferSize] = {};
    DWORD status = 0;
    const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                             reinterpret_cast<WPARAM>(&m_request),
                                                             reinterpret_cast<LPARAM>(&status), reason, sizeof reason,
                                                             nullptr);
    const CResponse* response = m_request.GetResponse();
    // The connection's reason stands unless a response arrived, whose own error text then replaces
    // it. If the text left is empty, the unknown-error text is shown.
    CString why = reason;
    if (result >= 0 && status == 0 && response) {
      if (response->IsSucceeded()) return response->GetAnswer();
      why = response->m_szError;
    }
    ::MessageBoxA(nullptr, CString(failure) + (why.IsEmpty() ? CString(kUnknownError) : why), kCaption,
                  MB_OK | MB_ICONWARNING);
    return nullptr;
  }

 private:
  CQorNode m_body;
  CClntRequest m_request;
};

}  // namespace

IMPLEMENT_DYNAMIC(CChooseUserDlg, CDialog)

BEGIN_MESSAGE_MAP(CChooseUserDlg, CDialog)
ON_NOTIFY(TVN_ITEMEXPANDING, CChooseUserDlg::kGroupTreeId, &CChooseUserDlg::OnItemExpanding)
ON_NOTIFY(TVN_SELCHANGED, CChooseUserDlg::kGroupTreeId, &CChooseUserDlg::OnSelChanged)
END_MESSAGE_MAP()

CChooseUserDlg::CChooseUserDlg(CWnd* pParent) : CDialog(RegisteredTemplateId(), pParent) {}

void CChooseUserDlg::Init(LPCSTR route, int chooseType, LPCSTR groupId) {
  m_route = route ? route : "";
  // An unknown type becomes kUsersOrGroups, which keeps the value within 0 to 2, the range kTitles
  // is indexed by.
  m_nChooseType = chooseType == kUsers || chooseType == kGroups ? chooseType : kUsersOrGroups;
  m_groupId = groupId ? groupId : "";
}

BOOL CChooseUserDlg::GetSelectedUserOrGroup(USERGROUP* record, int* isUser) const {
  if (m_chosen.empty()) return FALSE;
  if (record) *record = m_chosen.front();
  if (isUser) *isUser = m_chosen.front().bIsUser;
  return TRUE;
}

BOOL CChooseUserDlg::GetSelectedUserOrGroup(const USERGROUP** entries, int* count) const {
  // The pointer leads into m_chosen, so running the dialog again makes it stale.
  if (entries) *entries = m_chosen.empty() ? nullptr : m_chosen.data();
  if (count) *count = static_cast<int>(m_chosen.size());
  return m_chosen.empty() ? FALSE : TRUE;
}

BOOL CChooseUserDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  // A dialog run a second time and then cancelled must not report the first run's choice.
  m_chosen.clear();
  SetWindowText(kTitles[m_nChooseType]);
  m_tree.SubclassDlgItem(kGroupTreeId, this);
  m_users.SubclassDlgItem(kUserListId, this);
  m_users.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_users.InsertColumn(0, "用户帐号", LVCFMT_LEFT, 90);
  m_users.InsertColumn(1, "用户编号", LVCFMT_LEFT, 90);
  m_users.InsertColumn(2, "所属组", LVCFMT_LEFT, 80);
  if (m_nChooseType == kGroups) m_users.ShowWindow(SW_HIDE);
  // Comes after the tree is attached, because it inserts the first level into it.
  LoadGroups(TVI_ROOT, m_groupId);
  return result;
}

void CChooseUserDlg::LoadGroups(HTREEITEM parent, const std::string& groupId) {
  ServerQuery query("QryChildGroup", m_route);
  query.Body().AddMultiLevelNode("Group/GroupID", groupId.c_str());
  CQorNode* answer = query.Send(kGroupsFailed);
  if (!answer) return;
  CNodeList rows;
  answer->SelectNodes("Groups/Group", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode* row = rows.GetNext(position);
    // Entries are only ever appended, so the indexes held by earlier items stay right: if the
    // first level takes 0 and 1, the next group loaded gets 2.
    m_groups.push_back(Entry(row->GetValue("GroupID"), "", row->GetValue("Name"), false));
    TVINSERTSTRUCT insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    // Points into the vector and is good only until the next push_back may move the entries; the
    // tree copies the text during InsertItem.
    insert.item.pszText = m_groups.back().szName;
    // Anything but "0", an empty value included, gives the item an expand button, and expanding it
    // then finds out.
    insert.item.cChildren = row->GetValue("ChildNum") != "0" ? 1 : 0;
    insert.item.lParam = static_cast<LPARAM>(m_groups.size() - 1);
    m_tree.InsertItem(&insert);
  }
}

void CChooseUserDlg::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  const HTREEITEM item = tree->itemNew.hItem;
  // Collapsing sends this notice too, and an item that already has children was loaded before;
  // neither asks the server again.
  if (tree->action == TVE_EXPAND && item && !m_tree.GetChildItem(item)) {
    // The id is copied into a temporary string for the call, so LoadGroups may grow m_groups
    // without losing it.
    LoadGroups(item, m_groups[m_tree.GetItemData(item)].szID);
    if (!m_tree.GetChildItem(item)) {
      // The zeroed cChildren takes the expand button off an item that got no children.
      TVITEM none = {};
      none.mask = TVIF_CHILDREN;
      none.hItem = item;
      m_tree.SetItem(&none);
    }
  }
  *pResult = 0;
}

void CChooseUserDlg::OnSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The list is hidden for this type, so its users are not requested.
  if (m_nChooseType == kGroups) return;
  if (const USERGROUP* group = SelectedGroup()) ListUsers(*group);
}

void CChooseUserDlg::ListUsers(const USERGROUP& group) {
  m_users.DeleteAllItems();
  m_listed.clear();
  for (int page = 1; page <= kMaxPages; ++page) {
    ServerQuery query("QryGroupUser", m_route);
    query.Body().AddMultiLevelNode("Group/GroupID", group.szID);
    query.Body().AddMultiLevelNode("Page/PageNo", std::to_string(page).c_str());
    query.Body().AddMultiLevelNode("Page/PageSize", std::to_string(kPageSize).c_str());
    CQorNode* answer = query.Send(kUsersFailed);
    if (!answer) return;
    CNodeList rows;
    answer->SelectNodes("Users/User", &rows);
    for (POSITION position = rows.GetHeadPosition(); position;) {
      const CQorNode* row = rows.GetNext(position);
      const CString account = row->GetValue("UserAccount");
      m_listed.push_back(Entry(row->GetValue("UserID"), account, account, true));
      const int at = m_users.InsertItem(m_users.GetItemCount(), account);
      m_users.SetItemText(at, 1, m_listed.back().szID);
      m_users.SetItemText(at, 2, row->GetValue("Belong"));
      m_users.SetItemData(at, m_listed.size() - 1);
    }
    // With a total of 3 and two users a page, 2 < 3 asks for page 2 and 3 >= 3 ends there. The
    // empty-page test ends the loop when the total promises more than the pages deliver; a total
    // that is no number counts as 0 and ends it after page 1.
    if (rows.IsEmpty() || static_cast<int>(m_listed.size()) >= atoi(answer->GetValue("Page/Total"))) return;
  }
}

// The pointer leads into m_groups and holds until LoadGroups next adds an entry; null when no item
// is selected.
const USERGROUP* CChooseUserDlg::SelectedGroup() const {
  const HTREEITEM item = m_tree.GetSelectedItem();
  return item ? &m_groups[m_tree.GetItemData(item)] : nullptr;
}

void CChooseUserDlg::OnOK() {
  // Collected apart from m_chosen, so a refused OK leaves that unchanged.
  std::vector<USERGROUP> chosen;
  if (m_nChooseType != kGroups) {
    // Goes through the row's data, not its number, so the right user is found even if the rows
    // were sorted.
    for (const int row : m_users.GetSelectedItems()) chosen.push_back(m_listed[m_users.GetItemData(row)]);
  }
  const USERGROUP* group = SelectedGroup();
  // A group counts only when no user is selected, and never for kUsers.
  if (chosen.empty() && group && m_nChooseType != kUsers) chosen.push_back(*group);
  if (chosen.empty()) {
    const LPCSTR ask = m_nChooseType == kUsers ? kChooseUser : m_nChooseType == kGroups ? kChooseGroup : kChooseUserOrGroup;
    ::MessageBoxA(m_hWnd, ask, kCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  m_chosen = std::move(chosen);
  CDialog::OnOK();
}
