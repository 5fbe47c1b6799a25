/*
 * Shows the mail folders as a tree and keeps the tree, the folder table and the store in step.
 * System folders are root items with negative item data; the user's folders hang under the inbox,
 * and their item data is an index into m_Folders and m_FolderItems, which run in parallel. Clicks
 * and lookups by name end in ShowFolder, which turns the code into a query, columns and a search
 * scope for the mail list. The menu commands write to the store first and change table and tree
 * only when that succeeded.
 */
#include "folders/ZylMailTreeWnd.h"

#include <algorithm>
#include <iterator>

#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "core/ResourceIds.h"
#include "folders/MailGroupInfoDlg.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "store/MailDatabase.h"
#include "store/MailQuery.h"
#include "views/ZylMailInfoView.h"
#include "views/ZylMailListWnd.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using postwick::kFolderDrafts;
using postwick::kFolderInbox;
using postwick::kFolderSent;
using postwick::kFolderUnread;

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                             TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP;
constexpr COLORREF kImageTransparent = RGB(255, 0, 255);
// The tree leaves this much of the window's right edge uncovered.
constexpr int kRightMargin = 2;
constexpr int kChainDigitsPerLevel = 5;
// The level of the folders right under the inbox: the inbox's chain, then their own id.
constexpr int kLevelBelowInbox = 2;

// Language groups of the context menu and of the delete question.
constexpr int kLngMenus = 3006;
using postwick::kLngWords;

constexpr char kNewFolderText[] = "新建文件夹";
constexpr char kRenameFolderText[] = "修改文件夹";
constexpr char kDeleteFolderText[] = "删除文件夹";
constexpr char kRenameTitle[] = "修改文件夹名称";
constexpr char kDeleteQuestion[] = "是否要删除所选的文件夹";
constexpr char kDeleteCaption[] = "Kiv提示";
constexpr UINT kQuestionBox = MB_OKCANCEL | MB_ICONQUESTION;
constexpr char kCreateFailedText[] = "新建文件夹失败：邮件数据库无法写入。";
constexpr char kRenameFailedText[] = "修改文件夹失败：邮件数据库无法写入。";
constexpr char kDeleteFailedText[] = "删除文件夹失败：邮件数据库无法写入，未删除的文件夹仍留在列表中。";

// What showing a system folder does to the list: the search scope it sets and whether the name column shows
// the recipients.
struct SystemFolderListing {
  int code;
  int scope;
  bool recipientColumns;
};
constexpr SystemFolderListing kSystemFolderListings[] = {
    {kFolderInbox, CZylMailListWnd::kScopeInbox, false},
    {kFolderUnread, CZylMailListWnd::kScopeUnread, false},
    {kFolderSent, CZylMailListWnd::kScopeSent, true},
    {kFolderDrafts, CZylMailListWnd::kScopeDrafts, false},
};

constexpr char kMoveMailsOutOfFolder[] = "UPDATE MailInfo SET MAIL_GROUP = 0 WHERE MAIL_GROUP = ?";
constexpr char kFolderRow[] = "SELECT * FROM MailGroup WHERE GROUP_ID = ?";

// Despite its name, strParentId holds the folder's whole chain with its own id last, so 10
// characters give 10 / 5 = level 2, right under the inbox, and 15 give level 3.
int LevelOf(const MailGroupRecord& folder) { return folder.strParentId.GetLength() / kChainDigitsPerLevel; }

// The chain of a folder's parent: its own chain without the last id.
CString ParentChainOf(const MailGroupRecord& folder) {
  // A 15-character chain gives its first 10. The max keeps the count from going negative for a
  // chain shorter than one id, which gives an empty parent.
  return folder.strParentId.Left(std::max(0, folder.strParentId.GetLength() - kChainDigitsPerLevel));
}

bool StartsWith(const CString& text, const CString& head) {
  return text.GetLength() >= head.GetLength() && text.Left(head.GetLength()) == head;
}

// Moves the folder's mails to no folder, then takes its row out of the store.
bool DeleteStoredFolder(MailDatabase& store, const MailGroupRecord& folder) {
  const AdoParams group = {static_cast<long long>(folder.nGroupId)};
  // The mails go first: if the update fails, && skips the deletion and the folder's row stays, so
  // no mail is left pointing at a folder that is gone.
  return store.ExecuteSql(kMoveMailsOutOfFolder, group) && store.DeleteRows(kFolderRow, group);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailTreeWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylMailTreeWnd, CZylWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_RCLICK, CZylMailTreeWnd::kTreeCtrlId, &CZylMailTreeWnd::OnTreeRClick)
  ON_NOTIFY(TVN_SELCHANGED, CZylMailTreeWnd::kTreeCtrlId, &CZylMailTreeWnd::OnSelChanged)
  ON_COMMAND(CZylMailTreeWnd::kNewFolderCommand, &CZylMailTreeWnd::OnNewFolder)
  ON_COMMAND(CZylMailTreeWnd::kRenameFolderCommand, &CZylMailTreeWnd::OnRenameFolder)
  ON_COMMAND(CZylMailTreeWnd::kDeleteFolderCommand, &CZylMailTreeWnd::OnDeleteFolder)
END_MESSAGE_MAP()

CZylMailTreeWnd::CZylMailTreeWnd() = default;

CZylMailTreeWnd::~CZylMailTreeWnd() = default;

// ---- Where the folders are shown -----------------------------------------------------------------------------

CZylMailBaseWnd* CZylMailTreeWnd::MailFrame() const {
  return static_cast<CZylMailBaseWnd*>(
      CPostwickResource::FindParentOfClass(const_cast<CZylMailTreeWnd*>(this), RUNTIME_CLASS(CZylMailBaseWnd)));
}

CZylMailInfoView* CZylMailTreeWnd::ReadingView() const {
  CZylMailBaseWnd* frame = MailFrame();
  return frame ? frame->m_pInfoView : nullptr;
}

MailDatabase* CZylMailTreeWnd::Store() const {
  CZylMailInfoView* view = ReadingView();
  return view ? &view->m_MailDb : nullptr;
}

// ---- Creation and layout -------------------------------------------------------------------------------------

int CZylMailTreeWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_TreeCtrl.CreateEx(WS_EX_STATICEDGE, kTreeStyle, CRect(0, 0, 0, 0), this, kTreeCtrlId)) return -1;
  {
    // The bitmap belongs to the module's own pictures, so the scope is open while the list is
    // created. A failed load leaves the tree without pictures but doesn't stop creation.
    const postwick::ModuleResourceScope resources;
    m_pImageList = std::make_unique<CImageList>();
    if (m_pImageList->Create(postwick::kBitmapFolderTree, postwick::kFolderTreeImageSize, 0, kImageTransparent))
      m_TreeCtrl.SetImageList(m_pImageList.get(), TVSIL_NORMAL);
  }
  InsertSystemFolders();
  return 0;
}

void CZylMailTreeWnd::InsertSystemFolders() {
  for (int i = 0; i < static_cast<int>(std::size(kSystemFolders)); ++i) {
    const HTREEITEM item = m_TreeCtrl.InsertItem(kSystemFolders[i], i, i, TVI_ROOT, TVI_LAST);
    // The codes run downwards from -1: position 0 gets -1, position 2 gets -3. They can't meet the
    // indexes of user folders, which start at 0. ShowFolder receives them unchanged, so the order
    // of kSystemFolders has to agree with the kFolder codes.
    m_TreeCtrl.SetItemData(item, static_cast<DWORD_PTR>(-1 - i));
    if (i == 0) m_hInboxItem = item;
  }
}

void CZylMailTreeWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

void CZylMailTreeWnd::OnSize(UINT, int, int) { PlaceTreeControl(); }

void CZylMailTreeWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CZylWnd::OnWindowPosChanged(lpwndpos);
  PlaceTreeControl();
}

void CZylMailTreeWnd::PlaceTreeControl() {
  // Size and position messages can arrive before OnCreate has made the control.
  if (!m_TreeCtrl.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // A window narrower than the margin would give a negative width: with a client area 1 wide, 1 -
  // 2 = -1 is raised to 0.
  client.right = std::max(client.left, client.right - kRightMargin);
  m_TreeCtrl.SetWindowPos(&CWnd::wndTop, client.left, client.top, client.Width(), client.Height(), SWP_SHOWWINDOW);
}

void CZylMailTreeWnd::OnDestroy() {
  // The control only refers to the image list, so it is detached before the list is destroyed.
  if (m_TreeCtrl.GetSafeHwnd()) m_TreeCtrl.SetImageList(nullptr, TVSIL_NORMAL);
  m_pImageList.reset();
  CZylWnd::OnDestroy();
}

// ---- The folder table ----------------------------------------------------------------------------------------

HTREEITEM CZylMailTreeWnd::FolderItem(int index) const {
  if (index < 0 || index >= static_cast<int>(m_FolderItems.size())) return nullptr;
  return m_FolderItems[static_cast<std::size_t>(index)];
}

std::optional<int> CZylMailTreeWnd::FolderIndexOf(HTREEITEM item) const {
  if (!item) return std::nullopt;
  const auto data = static_cast<int>(m_TreeCtrl.GetItemData(item));
  // The number alone doesn't prove a user folder, so it must lead back to the same item. A system
  // folder's -1 is out of range, gives null and fails the comparison.
  if (FolderItem(data) != item) return std::nullopt;
  return data;
}

HTREEITEM CZylMailTreeWnd::SystemFolderItem(int code) const {
  for (HTREEITEM item = m_TreeCtrl.GetRootItem(); item; item = m_TreeCtrl.GetNextSiblingItem(item)) {
    if (static_cast<int>(m_TreeCtrl.GetItemData(item)) == code) return item;
  }
  return nullptr;
}

bool CZylMailTreeWnd::IsUserFolderItem(HTREEITEM item) const {
  // Climbs from the item to the root, so the inbox itself counts as well as every folder below it;
  // a null item gives false.
  for (; item; item = m_TreeCtrl.GetParentItem(item)) {
    if (item == m_hInboxItem) return true;
  }
  return false;
}

void CZylMailTreeWnd::AddFolder(const MailGroupRecord& folder, HTREEITEM parent) {
  // Taken before either vector grows, so it is the position both new entries get: with three
  // folders in the table the new one becomes 3.
  const int index = static_cast<int>(m_Folders.size());
  const HTREEITEM item = m_TreeCtrl.InsertItem(folder.strName, parent, TVI_LAST);
  m_TreeCtrl.SetItemData(item, static_cast<DWORD_PTR>(index));
  m_TreeCtrl.Expand(parent, TVE_EXPAND);
  m_Folders.push_back(folder);
  m_FolderItems.push_back(item);
}

HTREEITEM CZylMailTreeWnd::ParentItemOf(const MailGroupRecord& folder) const {
  // A folder at level 2 goes straight under the inbox. For a 15-character chain the loop looks for
  // the folder whose own chain is the first 10 characters; if the tree has none, the folder is
  // shown under the inbox instead.
  if (LevelOf(folder) > kLevelBelowInbox) {
    const CString parentChain = ParentChainOf(folder);
    for (std::size_t i = 0; i < m_Folders.size(); ++i) {
      if (m_FolderItems[i] && m_Folders[i].strParentId == parentChain) return m_FolderItems[i];
    }
  }
  return m_hInboxItem;
}

void CZylMailTreeWnd::RemoveUserFolders() {
  // Deleting an item takes its subfolders along, so removing the inbox's direct children empties
  // the whole branch. Both vectors are then cleared together, since they share indexes.
  while (const HTREEITEM child = m_hInboxItem ? m_TreeCtrl.GetChildItem(m_hInboxItem) : nullptr)
    m_TreeCtrl.DeleteItem(child);
  m_Folders.clear();
  m_FolderItems.clear();
}

void CZylMailTreeWnd::BuildFolderTree() {
  MailDatabase* store = Store();
  if (!store || !m_hInboxItem) return;
  RemoveUserFolders();
  // The store gives parents before their subfolders, so a folder's parent is in the tree when it comes.
  for (const MailGroupRecord& folder : store->LoadGroups()) AddFolder(folder, ParentItemOf(folder));
}

// ---- Showing a folder ----------------------------------------------------------------------------------------

void CZylMailTreeWnd::ShowFolder(int code) {
  CZylMailBaseWnd* frame = MailFrame();
  CZylMailInfoView* view = ReadingView();
  // ReadingView goes through MailFrame, so a view also proves that frame isn't null below.
  if (!view) return;
  frame->m_nCurrentFolder = code;
  std::optional<MailQuery> query;
  int scope = CZylMailListWnd::kScopeAll;
  bool recipientColumns = false;
  const auto* system = std::ranges::find(kSystemFolderListings, code, &SystemFolderListing::code);
  if (system != std::end(kSystemFolderListings)) {
    query = FolderQuery(code);
    scope = system->scope;
    recipientColumns = system->recipientColumns;
  } else if (code >= 0 && code < static_cast<int>(m_Folders.size())) {
    query = FolderQuery(code, m_Folders[static_cast<std::size_t>(code)].nGroupId);
    // Scopes of user folders count on from kScopeFirstUserFolder by table index, so folder 2 gets
    // that value plus 2.
    scope = CZylMailListWnd::kScopeFirstUserFolder + code;
  }
  view->m_MailList.SetListColumns(recipientColumns ? CZylMailListWnd::kRecipientColumns
                                                   : CZylMailListWnd::kSenderColumns);
  view->m_MailList.SetSearchScope(CZylMailListWnd::kSearchScopeFirst + static_cast<UINT>(scope));
  // A code that is neither a system folder nor a table index has no query: the sender columns and
  // the full scope are set, but no mails are loaded.
  if (query) view->LoadMailList(*query);
}

void CZylMailTreeWnd::ShowFolderOfItem(HTREEITEM item) {
  CZylMailInfoView* view = ReadingView();
  if (!item || !view) return;
  view->SetZylViewTitle(m_TreeCtrl.GetItemText(item));
  ShowFolder(static_cast<int>(m_TreeCtrl.GetItemData(item)));
}

BOOL CZylMailTreeWnd::SelectFolderByName(LPCSTR name) {
  const CString wanted = name ? name : "";
  HTREEITEM item = nullptr;
  const auto* system = std::find_if(std::begin(kSystemFolders), std::end(kSystemFolders),
                                    [&wanted](const char* folder) { return wanted == folder; });
  if (system != std::end(kSystemFolders)) {
    item = SystemFolderItem(-1 - static_cast<int>(system - std::begin(kSystemFolders)));
  } else {
    for (std::size_t i = 0; i < m_Folders.size() && !item; ++i) {
      // A removed folder keeps its slot with a null item, which must not be selected.
      if (m_FolderItems[i] && m_Folders[i].strName == wanted) item = m_FolderItems[i];
    }
  }
  if (!item) return FALSE;
  m_TreeCtrl.SelectItem(item);
  // SelectItem reports a selection not made by mouse, which OnSelChanged ignores, so the folder
  // has to be listed here.
  ShowFolderOfItem(item);
  return TRUE;
}

void CZylMailTreeWnd::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  // Only a click lists the folder: the keyboard moves the selection and leaves the list as it is, and the
  // selections the program makes list what they need themselves.
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  if (change->action == TVC_BYMOUSE) ShowFolderOfItem(change->itemNew.hItem);
  *pResult = 0;
}

HTREEITEM CZylMailTreeWnd::HitTestCursor() {
  CPoint point;
  ::GetCursorPos(&point);
  m_TreeCtrl.ScreenToClient(&point);
  UINT where = 0;
  const HTREEITEM item = m_TreeCtrl.HitTest(point, &where);
  if (!item || !(where & TVHT_ONITEM)) return nullptr;
  // The menu commands act on the tree's selection, so the folder under the cursor is selected and
  // listed first. One that is already selected isn't loaded again.
  if (item != m_TreeCtrl.GetSelectedItem()) {
    m_TreeCtrl.SelectItem(item);
    ShowFolderOfItem(item);
  }
  return item;
}

// ---- The context menu and its commands -----------------------------------------------------------------------

void CZylMailTreeWnd::OnTreeRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 1;
  const HTREEITEM item = HitTestCursor();
  if (!IsUserFolderItem(item)) return;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kNewFolderCommand, GetLngText(kLngMenus, 0, kNewFolderText));
  if (item != m_hInboxItem) {
    menu.AppendMenu(MF_STRING, kRenameFolderCommand, GetLngText(kLngMenus, 0, kRenameFolderText));
    menu.AppendMenu(MF_STRING, kDeleteFolderCommand, GetLngText(kLngMenus, 0, kDeleteFolderText));
  }
  CPoint at;
  ::GetCursorPos(&at);
  // This window owns the menu, so the choice comes back through the message map to the three
  // command handlers, which read the tree's selection.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

HTREEITEM CZylMailTreeWnd::SelectedUserFolder() const {
  const HTREEITEM item = m_TreeCtrl.GetSelectedItem();
  // The optional is tested for presence, not for its number, so the folder at index 0 qualifies
  // too.
  return item != m_hInboxItem && FolderIndexOf(item) ? item : nullptr;
}

CString CZylMailTreeWnd::ChainUnder(HTREEITEM item) const {
  if (item == m_hInboxItem) return kInboxChain;
  const std::optional<int> index = FolderIndexOf(item);
  return index ? m_Folders[static_cast<std::size_t>(*index)].strParentId : CString();
}

void CZylMailTreeWnd::OnNewFolder() {
  const HTREEITEM parent = m_TreeCtrl.GetSelectedItem();
  MailDatabase* store = Store();
  if (!store || !IsUserFolderItem(parent)) return;
  CMailGroupInfoDlg dialog(store, this);
  {
    const postwick::ModuleResourceScope resources;
    if (dialog.DoModal() != IDOK) return;
  }
  MailGroupRecord folder;
  // The record has no id of its own yet and carries only its parent's chain. It goes to the save
  // by pointer and enters the tree only after that succeeded, so a refused folder is never shown.
  folder.nGroupId = -1;
  folder.strParentId = ChainUnder(parent);
  folder.strName = dialog.m_strName;
  if (!store->SaveGroups(&folder, 1, true)) {
    AfxMessageBox(kCreateFailedText);
    return;
  }
  AddFolder(folder, parent);
}

void CZylMailTreeWnd::OnRenameFolder() {
  const HTREEITEM item = SelectedUserFolder();
  MailDatabase* store = Store();
  if (!item || !store) return;
  CMailGroupInfoDlg dialog(store, this);
  dialog.m_strTitle = kRenameTitle;
  dialog.m_strName = m_TreeCtrl.GetItemText(item);
  {
    const postwick::ModuleResourceScope resources;
    if (dialog.DoModal() != IDOK) return;
  }
  MailGroupRecord& entry = m_Folders[static_cast<std::size_t>(*FolderIndexOf(item))];
  // The change is made on a copy: if the save fails, the table entry and the tree keep the old
  // name.
  MailGroupRecord renamed = entry;
  renamed.strName = dialog.m_strName;
  if (!store->SaveGroups(&renamed, 1, false)) {
    AfxMessageBox(kRenameFailedText);
    return;
  }
  entry = renamed;
  m_TreeCtrl.SetItemText(item, entry.strName);
}

std::vector<int> CZylMailTreeWnd::FolderAndSubfolders(int index) const {
  // A subfolder's chain begins with the whole chain of its folder, which ends with the folder's own id.
  const CString& chain = m_Folders[static_cast<std::size_t>(index)].strParentId;
  std::vector<int> indexes;
  // The folder itself is included, since its chain begins with itself. For the chain "0000100012",
  // "000010001200015" matches and "000010001300015" doesn't. The indexes come out ascending and
  // RemoveFolders relies on that: parents enter the table before their subfolders, so going
  // backwards reaches the subfolders first.
  for (std::size_t i = 0; i < m_Folders.size(); ++i) {
    if (m_FolderItems[i] && StartsWith(m_Folders[i].strParentId, chain)) indexes.push_back(static_cast<int>(i));
  }
  return indexes;
}

bool CZylMailTreeWnd::RemoveFolders(MailDatabase& store, const std::vector<int>& indexes,
                                    std::vector<int>& removedGroupIds) {
  // The deepest first: whatever the store refuses, a folder left in the tree keeps every subfolder that is
  // left, and none that is gone.
  for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
    const auto at = static_cast<std::size_t>(*index);
    // Stops at the first refusal. Folders already done stay removed, and their ids are in
    // removedGroupIds for the caller.
    if (!DeleteStoredFolder(store, m_Folders[at])) return false;
    m_TreeCtrl.DeleteItem(m_FolderItems[at]);
    // The slot is blanked, not erased: the item data of the folders behind it are indexes, and
    // erasing would make them point at the wrong entries.
    m_FolderItems[at] = nullptr;
    m_Folders[at].strName.Empty();
    removedGroupIds.push_back(m_Folders[at].nGroupId);
  }
  return true;
}

void CZylMailTreeWnd::OnDeleteFolder() {
  const HTREEITEM item = SelectedUserFolder();
  MailDatabase* store = Store();
  if (!item || !store) return;
  if (CZylResource::ZylMessageBox(this, GetLngText(kLngWords, 0, kDeleteQuestion),
                                  GetLngText(kLngWords, 0, kDeleteCaption), kQuestionBox) != IDOK)
    return;
  std::vector<int> removedGroupIds;
  const bool allRemoved = RemoveFolders(*store, FolderAndSubfolders(*FolderIndexOf(item)), removedGroupIds);
  // The mails already loaded follow the store, which has set their group to 0. This runs after a
  // partial failure too, and covers just the folders that were really removed. The store was
  // reached through the reading view, so the view exists here.
  for (MailRecord& mail : ReadingView()->m_Mails) {
    if (std::ranges::find(removedGroupIds, mail.nGroup) != removedGroupIds.end()) mail.nGroup = 0;
  }
  if (!allRemoved) AfxMessageBox(kDeleteFailedText);
  // The folder that was listed may be gone, so the inbox is selected and listed, after a failure
  // as well.
  SelectFolderByName(kSystemFolders[0]);
}
