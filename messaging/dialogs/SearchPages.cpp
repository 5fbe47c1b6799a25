// The pages of the find/add user wizard: the way, name, group and result pages.
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "conversation/InsertRecordDlg.h"
#include "core/LeadingNumber.h"
#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/SearchMainDlg.h"
#include "faces/FaceNumbering.h"
#include "panel/PanelSupport.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/button.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/menu.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kCustomFaceNumber;
using murmelo::kLngDialogs;
using murmelo::kLngMenus;
using murmelo::kLngPrompts;

namespace {

// Without WS_VISIBLE a page starts hidden; DS_CONTROL lets the Tab key move between the page's
// controls and the wizard's buttons.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr int kSearchPageWidth = 240;
constexpr int kSearchPageHeight = 124;
constexpr char kTreeClass[] = "SysTreeView32";
// Each column is a heading and a width, and the whole string is looked up as one text for
// translation. AddRow has to give its texts in this same column order.
constexpr char kResultHeadings[] = "用户名称,90;昵称,95;性别,40;省份,40;城市,55";
constexpr char kUnknown[] = "未知";
// Faces per status in the module's face lists, the first two images being no faces; face kCustomFaceNumber is the
// user's own picture.
constexpr int kFacesPerStatus = 85;
// Added to every computed face index to step over the two leading images.
constexpr int kFirstFaceImage = 2;
constexpr int kGroupImage = 0;
constexpr int kGroupSelectedImage = 1;
constexpr int kGroupImageSize = 16;
// A COLORREF holds blue, green and red from the high byte down, so this is cyan; pixels of that
// colour become transparent in the group images.
constexpr COLORREF kGroupImageMask = 0xFFFF00;

win::DialogTemplate SearchPageTemplate(std::vector<win::DialogItem> items) {
  return {.style = kPageStyle, .cx = kSearchPageWidth, .cy = kSearchPageHeight, .items = std::move(items)};
}

win::DialogTemplate WayTemplate() {
  using namespace win::dlg;
  // WS_GROUP on the first radio button starts the group in which the three buttons switch each
  // other off.
  return SearchPageTemplate({GroupBox("请选择", 3177, 10, 8, 220, 72),
                       AutoRadioButton("通过用户列表查找", CSearchWayPage::kByGroupId, 24, 22, 150, 12, WS_GROUP),
                       AutoRadioButton("通过用户资料查找", CSearchWayPage::kByNameId, 24, 40, 150, 12),
                       AutoRadioButton("随机查找在线用户", CSearchWayPage::kRandomId, 24, 58, 150, 12),
                       LText("QOR目前在线人数：", 3178, 12, 92, 80, 10),
                       LText(kUnknown, CSearchWayPage::kOnlineCountId, 94, 92, 80, 10)});
}

win::DialogTemplate NameTemplate() {
  using namespace win::dlg;
  return SearchPageTemplate({LText("对方用户名：", 3177, 12, 30, 60, 10),
                       EditText(CSearchNamePage::kNameId, 74, 28, 150, 14, ES_AUTOHSCROLL)});
}

win::DialogTemplate GroupTemplate() {
  // TVS_SHOWSELALWAYS keeps the chosen group marked after the focus has gone to the wizard's Next
  // button.
  constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP |
                               WS_BORDER | WS_TABSTOP;
  return SearchPageTemplate({win::dlg::Control(kTreeClass, CSearchGroupPage::kTreeId, "", kTreeStyle, 0, 0,
                                               kSearchPageWidth, kSearchPageHeight, WS_EX_STATICEDGE)});
}

win::DialogTemplate ResultTemplate() {
  // LVS_SINGLESEL lets the page treat the first selected row as the only one; the selection also
  // stays visible when the focus leaves the list.
  constexpr DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
  return SearchPageTemplate({win::dlg::Control(WC_LISTVIEW, CSearchResultPage::kListId, "", kListStyle, 0, 0,
                                               kSearchPageWidth, kSearchPageHeight)});
}

// Each page constructor calls this, since a template has to be registered before its page is
// created. The initialiser of the static variable runs on the first call only, so later calls cost
// nothing.
void RegisterPagesOnce() {
  static const bool registered = [] {
    const HINSTANCE module = murmelo::ModuleInstance();
    win::RegisterDialogTemplate(module, CSearchWayPage::kTemplateId, WayTemplate());
    win::RegisterDialogTemplate(module, CSearchNamePage::kTemplateId, NameTemplate());
    win::RegisterDialogTemplate(module, CSearchGroupPage::kTemplateId, GroupTemplate());
    win::RegisterDialogTemplate(module, CSearchResultPage::kTemplateId, ResultTemplate());
    // One bitmap of 32 by 16 pixels holds two images side by side: index 0 for a group, index 1
    // for a selected one.
    win::RegisterBitmapResource(module, CSearchGroupPage::kGroupBitmapId,
                                win::PlaceholderPicture(CSearchGroupPage::kGroupBitmapId, 2 * kGroupImageSize,
                                                        kGroupImageSize));
    return true;
  }();
  (void)registered;
}

// A page's Enter is the wizard's Next.
void RunNext(CWnd& page) {
  // Sends the command a click on Next would send. SendMessage returns only after the wizard has
  // handled it, so by then this page may be hidden or the wizard told to close.
  if (CWnd* wizard = page.GetParent()) wizard->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Collects the matching nodes in a vector, which is empty for a null root or when nothing matches.
// The nodes stay part of the answer's tree: callers don't delete them and use them only while the
// answer exists.
std::vector<CQorNode*> NodesBelow(const CQorNode* root, LPCSTR path) {
  std::vector<CQorNode*> nodes;
  CNodeList list;
  if (!root || const_cast<CQorNode*>(root)->SelectNodes(path, &list) == 0) return nodes;
  for (POSITION position = list.GetHeadPosition(); position;) nodes.push_back(list.GetNext(position));
  return nodes;
}

// Joins the translated heading and the reason: "查询QOR组列表失败" with the reason "timeout" gives that
// heading, "：", a line break and "timeout！". A null or empty reason is replaced by the translated
// "Kiv提示".
CString FailureNotice(LPCSTR what, LPCSTR reason) {
  CString notice;
  notice.Format("%s：\n%s！", GetLngText(kLngPrompts, 0, what).GetString(),
                reason && reason[0] ? reason : GetLngText(kLngPrompts, 0, "Kiv提示").GetString());
  return notice;
}

}  // namespace

void ShowSearchNotice(LPCSTR text) { CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, text)); }

INT_PTR DoModalUnderModule(CZylDialog& dialog) {
  // Has to live for the whole modal run, because the pages are created and their resources loaded
  // inside it.
  const murmelo::panel::ModuleResourceScope resources;
  // The qualified name bypasses virtual dispatch. CSearchMainDlg::DoModal calls this function, so
  // a plain dialog.DoModal() would come back here without end.
  return dialog.CZylDialog::DoModal();
}

// The caller has to keep the returned pointer while it reads the answer, since dropping it deletes
// an answer flagged for deletion. For an answer without the flag the result is null although the
// answer itself can be read, so callers test the raw pointer.
std::unique_ptr<CResponse> ReceiveAnswer(CKivNetSession& session, CResponse* answer) {
  auto* panel = dynamic_cast<CWnd*>(&session);
  // Posted rather than sent, so the next request starts from the panel's message loop and not in
  // the middle of handling this answer. A session that is no window, or has none yet, gets no
  // message.
  if (panel && panel->GetSafeHwnd()) panel->PostMessage(kMsgNextRequest);
  const bool owned = answer && (answer->m_dwFlags & CResponse::kDeletedByReceiver);
  return std::unique_ptr<CResponse>(owned ? answer : nullptr);
}

void NoticeFailedRequest(CKivNetSession& session, WPARAM sent, LPARAM record) {
  const auto* failed = reinterpret_cast<const CZuZavuNode*>(record);
  // A sent value of 0 stands for the failure; a missing record or one without m_bNotice is passed
  // over silently.
  if (sent == 0 && failed && failed->m_bNotice) session.AddNotice(RequestFailureText(*failed));
}

// ---- The way page ----------------------------------------------------------------------------------------------

CSearchWayPage::CSearchWayPage() : CZylDialog(kTemplateId) {
  RegisterPagesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CSearchWayPage::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  CheckDlgButton(kRandomId, BST_CHECKED);
  return result;
}

// Falls back to the random search when neither of the other two buttons is checked, so there is
// always a valid way. The wizard uses the value as an index in OnBack.
int CSearchWayPage::GetWay() const {
  if (IsDlgButtonChecked(kByGroupId)) return kWayByGroup;
  if (IsDlgButtonChecked(kByNameId)) return kWayByName;
  return kWayRandom;
}

void CSearchWayPage::OnOK() { RunNext(*this); }

// ---- The name page ---------------------------------------------------------------------------------------------

CSearchNamePage::CSearchNamePage() : CZylDialog(kTemplateId) {
  RegisterPagesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

// Returns the text as typed; LeaveNamePage rejects an empty one and completes the rest.
CString CSearchNamePage::GetName() const {
  CString name;
  GetDlgItemText(kNameId, name);
  return name;
}

void CSearchNamePage::OnOK() { RunNext(*this); }

// ---- The group page --------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchGroupPage, CZylDialog)
ON_WM_SHOWWINDOW()
ON_MESSAGE(WM_QOR_RESPONSE, &CSearchGroupPage::OnResponse)
ON_MESSAGE(kMsgRequestNotify, &CSearchGroupPage::OnRequestNotify)
ON_NOTIFY(TVN_ITEMEXPANDING, CSearchGroupPage::kTreeId, &CSearchGroupPage::OnItemExpanding)
ON_NOTIFY(NM_DBLCLK, CSearchGroupPage::kTreeId, &CSearchGroupPage::OnDblClk)
END_MESSAGE_MAP()

CSearchGroupPage::CSearchGroupPage(CKivNetSession& session) : CZylDialog(kTemplateId), m_session(session) {
  RegisterPagesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

CSearchGroupPage::~CSearchGroupPage() = default;

BOOL CSearchGroupPage::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // Attaches the member to the control made from the template, so it has to follow the base call
  // and precede any use of m_tree.
  m_tree.SubclassDlgItem(kTreeId, this);
  // The tree only refers to the image list, which is why m_images is a member and not a local
  // variable.
  if (m_images.Create(kGroupBitmapId, kGroupImageSize, 0, kGroupImageMask))
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  return result;
}

void CSearchGroupPage::OnOK() { RunNext(*this); }

void CSearchGroupPage::OnShowWindow(BOOL bShow, UINT nStatus) {
  CZylDialog::OnShowWindow(bShow, nStatus);
  if (!bShow) {
    // The wizard hides the page before it asks for the group, so the choice is recorded here. With
    // nothing selected, or only the heading line, both texts become empty and the wizard asks for
    // a group.
    const SEARCH_GROUP* group = SelectedGroup();
    m_strGroupID = group ? group->strGroupID : CString();
    m_strGroupName = group ? group->strName : CString();
    return;
  }
  // The top groups are asked for on the first showing only; on coming back to the page the tree is
  // still there.
  if (m_bTopGroupsAsked) return;
  m_bTopGroupsAsked = true;
  if (!RequestChildren(CString())) ShowSearchNotice("Kiv提示：\n查找服务器组失败!");
}

// Builds the request and queues it without waiting: true means queued, not answered. The answer
// comes to this page's OnResponse and a failed send to OnRequestNotify. An empty id adds
// "Group/IsRoot" with "true", which is how the request for the top groups differs from one for a
// group's children.
bool CSearchGroupPage::RequestChildren(const CString& groupId) {
  auto record = std::make_unique<CZuZavuNode>();
  const bool built = record->SetName("QryChildGroup") && record->SetRoute(m_session.m_strRoute) &&
                     record->AddMultiLevelNode("User/UserID", m_session.m_myInfo.strUserID) &&
                     record->AddMultiLevelNode("Group/GroupID", groupId) &&
                     (!groupId.IsEmpty() || record->AddMultiLevelNode("Group/IsRoot", "true"));
  // The unique_ptr still owns the half-built record here and frees it.
  if (!built) return false;
  record->m_nMode = CClntRequest::kPostMode;
  // Names the page, not the wizard, as receiver, so group lists don't pass through
  // CSearchMainDlg::OnResponse.
  record->m_hReplyWnd = GetSafeHwnd();
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, "查找QOR组列表失败："));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, "Kiv提示"));
  // The queue takes over the record; it must not be touched after release().
  m_session.QueueRequest(record.release());
  return true;
}

LRESULT CSearchGroupPage::OnResponse(WPARAM wParam, LPARAM) {
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  const std::unique_ptr<CResponse> owned = ReceiveAnswer(m_session, answer);
  if (!answer || !answer->IsSucceeded() || !answer->IsResponseOf("QryChildGroup")) return 0;
  // A successful answer that lists no groups leads to a notice, and the tree stays as it is.
  if (NodesBelow(answer->GetAnswer(), "Groups/Group").empty()) {
    m_session.AddNotice(FailureNotice("查询QOR组列表失败", answer->m_szError));
    return 0;
  }
  // The node list just found non-empty proves that GetAnswer() is not null.
  ReadChildGroups(*answer->GetAnswer());
  RebuildTree();
  return 0;
}

LRESULT CSearchGroupPage::OnRequestNotify(WPARAM wParam, LPARAM lParam) {
  NoticeFailedRequest(m_session, wParam, lParam);
  return 0;
}

// Appends the groups to the flat list in which all layers lie together; RebuildTree derives the
// nesting from the parent ids. Each group is allocated on its own, so the pointers kept in the
// tree items and in m_pRequestedGroup stay valid when the vector grows.
void CSearchGroupPage::ReadChildGroups(const CQorNode& answer) {
  for (CQorNode* node : NodesBelow(&answer, "Groups/Group")) {
    auto group = std::make_unique<SEARCH_GROUP>();
    group->strGroupID = node->GetValue("GroupID");
    group->strName = node->GetValue("Name");
    group->nLayer = murmelo::LeadingNumber(node->GetValue("Layer"));
    group->nChildNum = murmelo::LeadingNumber(node->GetValue("ChildNum"));
    group->strSupGroupID = node->GetValue("SupGroupID");
    m_groups.push_back(std::move(group));
  }
}

// Makes the whole tree anew from m_groups after each answer, groups in the order they arrived.
// Only layer 1 is entered here, deeper layers follow through InsertGroup. The old items go, and
// the selection with them.
void CSearchGroupPage::RebuildTree() {
  m_tree.DeleteAllItems();
  const HTREEITEM root = m_tree.InsertItem(GetLngText(kLngDialogs, kTemplateId, "QOR组列表"), kGroupImage,
                                           kGroupSelectedImage, TVI_ROOT, TVI_LAST);
  std::vector<const SEARCH_GROUP*> path;
  for (const auto& group : m_groups)
    if (group->nLayer == 1) InsertGroup(group.get(), root, path);
  // Comes after the groups are inserted, since an item without children can't be opened. The
  // heading line never gets item data, so SelectedGroup gives null for it.
  m_tree.Expand(root, TVE_EXPAND);
}

void CSearchGroupPage::InsertGroup(SEARCH_GROUP* group, HTREEITEM parent, std::vector<const SEARCH_GROUP*>& path) {
  const HTREEITEM item = m_tree.InsertItem(group->strName, kGroupImage, kGroupSelectedImage, parent, TVI_LAST);
  // The item only borrows the pointer; m_groups owns the group and keeps it as long as the page
  // exists.
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
  if (group->nChildNum <= 0) return;
  if (!group->bLoaded) {
    TVITEM children{};
    children.mask = TVIF_CHILDREN;
    children.hItem = item;
    // Shows the expand button although no child item exists yet. Without it the user couldn't open
    // the group, and OnItemExpanding would have no occasion to ask for the children.
    children.cChildren = 1;
    m_tree.SetItem(&children);
    return;
  }
  // Entered before the search, so a group that names itself as its parent is caught as well. If A
  // and B name each other, A's pass inserts B below it; in B's pass the path holds A and B, and A
  // is not entered again.
  path.push_back(group);
  for (const auto& child : m_groups) {
    const bool onPath = std::ranges::any_of(path, [&child](const SEARCH_GROUP* above) {
      return above->strGroupID == child->strGroupID;
    });
    if (!onPath && child->strSupGroupID == group->strGroupID) InsertGroup(child.get(), item, path);
  }
  // Leaves the path as the caller had it, so the same id may still appear in a neighbouring
  // branch.
  path.pop_back();
  // Opens the group the user last asked for, once its children are in place.
  if (group == m_pRequestedGroup) m_tree.Expand(item, TVE_EXPAND);
}

// Asks for a group's children when the user first opens it. The answer arrives later and rebuilds
// the tree. The heading line has no group and is left alone.
void CSearchGroupPage::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* group = reinterpret_cast<SEARCH_GROUP*>(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.lParam);
  if (!group || group->bLoaded || group->nChildNum <= 0) return;
  // The group is marked only after the request was queued, so if that fails, opening it again
  // makes another try. Once marked, it isn't asked for twice while the answer is under way.
  if (!RequestChildren(group->strGroupID)) return;
  m_pRequestedGroup = group;
  group->bLoaded = 1;
}

// A double click on a group whose children are still to be asked for only opens or closes it.
void CSearchGroupPage::OnDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const SEARCH_GROUP* group = SelectedGroup();
  // For a group without children or with its children already asked for, a double click acts as
  // Next; the wizard then hides the page, which records this group.
  if (group && (group->nChildNum <= 0 || group->bLoaded)) RunNext(*this);
}

// Null while the tree control is not attached, when nothing is selected, and for the heading line.
SEARCH_GROUP* CSearchGroupPage::SelectedGroup() const {
  const HTREEITEM selected = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
  return selected ? reinterpret_cast<SEARCH_GROUP*>(m_tree.GetItemData(selected)) : nullptr;
}

// ---- The result page -------------------------------------------------------------------------------------------

// A row as its reader made it: the user, its status and the province and city columns.
struct CSearchResultPage::Row {
  SEARCH_USER user;
  CString strSex;
  CString strProvince;
  CString strCity;
  int nStatus = 0;
};

BEGIN_MESSAGE_MAP(CSearchResultPage, CZylDialog)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CSearchResultPage::kListId, &CSearchResultPage::OnDblClk)
ON_NOTIFY(NM_RCLICK, CSearchResultPage::kListId, &CSearchResultPage::OnRClick)
ON_COMMAND(CSearchResultPage::kAddFriendCommand, &CSearchResultPage::OnAddFriend)
ON_COMMAND(CSearchResultPage::kSendMessageCommand, &CSearchResultPage::OnSendMessage)
END_MESSAGE_MAP()

CSearchResultPage::CSearchResultPage(CKivNetSession& session) : CZylDialog(kTemplateId), m_session(session) {
  RegisterPagesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CSearchResultPage::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_list.SubclassDlgItem(kListId, this);
  m_list.SetHeadings(GetLngText(kLngDialogs, kTemplateId, kResultHeadings));
  // Without the resource object the list works but shows no faces.
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource())
    m_list.SetImageList(&resource->GetSmallFaceList(), LVSIL_SMALL);
  return result;
}

// Copies what QueryUser left in the session. An offline user is kept here, unlike in
// FillFromAnswer; the found data supplies no province or city, so both columns show the translated
// "未知".
void CSearchResultPage::FillFromFoundUser() {
  for (const FRIEND_INFO& found : m_session.m_foundUser.Rows()) {
    Row row;
    row.user = {found.nFace, found.szUserID, found.strNickname, found.strNetAddress, found.strAccount};
    row.strSex = found.strSex;
    row.strProvince = GetLngText(kLngDialogs, kTemplateId, kUnknown);
    row.strCity = row.strProvince;
    row.nStatus = found.nStatus;
    AddRow(row);
  }
  m_bLoaded = true;
}

// Returns true as soon as the answer has user nodes, even if each of them is then skipped, for
// instance when the own user is the only one listed.
bool CSearchResultPage::FillFromAnswer(const CResponse& answer) {
  const std::vector<CQorNode*> users = NodesBelow(answer.GetAnswer(), "Users/User");
  if (users.empty()) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(FailureNotice("查询本服务器组在线用户列表失败", answer.m_szError));
    return false;
  }
  for (const CQorNode* user : users) {
    Row row;
    row.user.strUserID = user->GetValue("UserID");
    if (row.user.strUserID == m_session.m_myInfo.strUserID) continue;
    row.user.strNetAddress = user->GetValue("DN");
    row.user.strAccount = user->GetValue("QorAccount");
    // The nickname is taken from the account without its server part, so the first two columns
    // show the same text for these rows.
    row.user.strNickname = CZylQorQQBaseFunction::Remove_StrServer(row.user.strAccount);
    row.user.nFace = murmelo::FaceOfText(user->GetValue("Face"));
    row.strSex = user->GetValue("Sex");
    row.strProvince = user->GetValue("State");
    row.strCity = user->GetValue("City");
    row.nStatus = m_session.GetUserInfoStatus(row.user.strNetAddress, user->GetValue("LoginStatus"));
    if (row.nStatus != DIRode::kOffline) AddRow(row);
  }
  m_bLoaded = true;
  return true;
}

// Each row owns a heap copy of its user through the item data, which lets a sorted row still lead
// to the right user. ClearRows is the counterpart that deletes the copies.
void CSearchResultPage::AddRow(const Row& row) {
  auto user = std::make_unique<SEARCH_USER>(row.user);
  const CString name = CZylQorQQBaseFunction::Remove_StrServer(user->strAccount);
  const int added = m_list.AddItem({name, user->strNickname, row.strSex, row.strProvince, row.strCity},
                                   ImageOf(*user, row.nStatus),
                                   reinterpret_cast<DWORD_PTR>(user.get()));
  // Ownership passes to the row only when the list accepted it; after a failed insert the
  // unique_ptr frees the user.
  if (added >= 0) user.release();
}

// The standard faces lie in blocks of 85 per status after the two leading images: status 2 with
// face 5 gives 2 * 85 + 5 + 2 = 177. An own picture has its own index, to which the status is
// added: 300 with status 1 gives 301. If no such index is found, the first face of the status is
// used, 87 for status 1.
int CSearchResultPage::ImageOf(const SEARCH_USER& user, int status) const {
  if (user.nFace == kCustomFaceNumber) {
    const int custom = CKivNetSession::CustomFaceIndex(user.strUserID);
    return custom >= 0 ? custom + status : status * kFacesPerStatus + kFirstFaceImage;
  }
  return status * kFacesPerStatus + user.nFace + kFirstFaceImage;
}

// Deletes the users before the items, because the item data is the only pointer to them. The
// remembered row is reset too, or GetSelectedUser would ask for a row that is gone. Does nothing
// when the list has no window.
void CSearchResultPage::ClearRows() {
  if (!m_list.GetSafeHwnd()) return;
  for (int row = 0; row < m_list.GetItemCount(); ++row) delete reinterpret_cast<SEARCH_USER*>(m_list.GetItemData(row));
  m_list.DeleteAllItems();
  m_nSelected = -1;
}

// Uses the row number recorded when the page was hidden, so it is meant for the wizard after
// hiding; CurrentUser asks the visible list instead.
const SEARCH_USER* CSearchResultPage::GetSelectedUser() const {
  return m_nSelected >= 0 ? reinterpret_cast<const SEARCH_USER*>(m_list.GetItemData(m_nSelected)) : nullptr;
}

// Reads the selection at the moment of the call, for the context menu and its commands while the
// page is shown.
const SEARCH_USER* CSearchResultPage::CurrentUser() const {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 ? reinterpret_cast<const SEARCH_USER*>(m_list.GetItemData(row)) : nullptr;
}

void CSearchResultPage::OnOK() { RunNext(*this); }

void CSearchResultPage::OnDestroy() {
  // Comes before the base call, while the child list still has its window and its item data can be
  // read; a parent gets WM_DESTROY before its children.
  ClearRows();
  CZylDialog::OnDestroy();
}

void CSearchResultPage::OnShowWindow(BOOL bShow, UINT nStatus) {
  CZylDialog::OnShowWindow(bShow, nStatus);
  if (bShow) return;
  m_nSelected = m_list.GetNextItem(-1, LVNI_SELECTED);
  m_bLoaded = false;
}

void CSearchResultPage::OnDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Finishes the wizard with the selected row. If there is none, Finish shows a notice and the
  // page again.
  RunNext(*this);
}

void CSearchResultPage::OnRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (!CurrentUser()) return;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kAddFriendCommand, GetLngText(kLngMenus, kAddFriendCommand, "加为好友"));
  menu.AppendMenu(MF_STRING, kSendMessageCommand, GetLngText(kLngMenus, kSendMessageCommand, "发送消息"));
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // The menu wants screen coordinates, as GetCursorPos gives them. The choice comes back to this
  // page as WM_COMMAND and reaches OnAddFriend or OnSendMessage.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CSearchResultPage::OnAddFriend() {
  const SEARCH_USER* user = CurrentUser();
  if (!user) return;
  // A user without a network address can't be sent a request, so he is entered in the friends
  // group directly, with an empty address.
  if (user->strNetAddress.IsEmpty()) {
    m_session.AddUserToTree(user->strUserID, "", kFriendsGroup, user->strNickname, user->strAccount, user->nFace, 1);
    return;
  }
  if (m_session.SendFriendRequest(user->strNetAddress, user->strUserID) == CKivNet_Send::kSendFailed)
    ShowSearchNotice("Kiv提示：\n向好友发送添加请求失败!");
}

void CSearchResultPage::OnSendMessage() {
  const SEARCH_USER* user = CurrentUser();
  if (!user) return;
  CInsertRecordDlg editor(this);
  editor.m_nMode = CInsertRecordDlg::kSendMessage;
  editor.m_strTargetName = user->strNickname;
  // A cancelled editor, an empty text or a user without an address ends the command without a
  // notice.
  if (editor.DoModal() != IDOK || editor.m_strRecord.IsEmpty() || user->strNetAddress.IsEmpty()) return;
  // With pictures the message goes as the chat window sends one, so the peer gets the pictures themselves.
  bool sent = false;
  if (!editor.m_lstPhrases.empty()) {
    // The editor's m_lstPhrases is passed on as the list of pictures.
    sent = SendPictures(*user, editor.m_strRecord, editor.m_lstPhrases);
  } else {
    // The braces zero the fields that are not set below.
    QQMsg message{};
    message.nType = 0;
    message.nTime = static_cast<int>(std::time(nullptr));
    message.strNetAddress = user->strNetAddress;
    message.strUserID = user->strUserID;
    message.strMessage = editor.m_strRecord;
    sent = m_session.SendQQMsg(message, 1) == CKivNet_Send::kSendOk;
  }
  if (!sent) ShowSearchNotice("Kiv提示：\n发送消息失败!");
}

// A picture message goes to contacts only: a found user who is none becomes a stranger first, as opening a
// conversation with him would make him.  The user's folder is the one its conversation uses, made when missing.
bool CSearchResultPage::SendPictures(const SEARCH_USER& user, const CString& html, const std::vector<CString>& pictures) {
  {
    // The lock covers only the lookup and the new contact; the inner block releases it before the
    // message is sent. It has to belong to this page's session, otherwise nothing is sent.
    CQQDisplayLock lock;
    if (lock.Session() != &m_session) return false;
    // A negative index means the user is no contact yet.
    if (m_session.FindUserIndex(user.strUserID, 0) < 0)
      m_session.AddUserToTree(user.strUserID, user.strNetAddress, kStrangersGroup, user.strNickname, user.strAccount,
                              user.nFace, 0);
  }
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CString folder;
  // The order of the conditions matters: the resource is tested before its use, and
  // GetConversationDir fills folder before SendPictureMessage receives it. An empty folder name
  // stops the sending and counts as a failure.
  return resource && !resource->GetConversationDir(folder, user.strUserID).IsEmpty() &&
         murmelo::SendPictureMessage(m_session, folder, user.strNetAddress, html, pictures) ==
             murmelo::MessageSent::Sent;
}
