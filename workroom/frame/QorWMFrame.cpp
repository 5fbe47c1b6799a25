/*
 * Hosts the workroom administration tabs and logs in to the workroom they show. OnCreate adds the
 * fixed tabs, OnOpenUserDocument reads the saved workroom id and passes it to Login, and a
 * successful Login fills g_WorkroomRecord, resets the views and calls RebuildFlagTabs for the tabs
 * that depend on the record's flags. OnCloseZylView saves the id if it changed and then has
 * ForgetWorkroom undo what Login set. The record is global, so it describes the one workroom
 * logged in to last.
 */
#include "frame/QorWMFrame.h"

#include "core/ModuleResources.h"
#include "core/WorkroomAnswers.h"
#include "core/WorkroomRequest.h"
#include "info/InfoManView.h"
#include "join/JoinWorkroomListWnd.h"
#include "join/JoinWorkroomResultWnd.h"
#include "services/ServiceListView.h"
#include "users/UserListView.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/ZylMiniDockCtrl.h"
#include "zylfc/ZylQorClient.h"

// All zero while no workroom is logged in. RebuildFlagTabs relies on that: with the flags zero it
// removes its tabs and adds none.
tagWorkroomRecord g_WorkroomRecord = {};

IMPLEMENT_DYNCREATE(CQorWMFrame, CZylArchivesView)

BEGIN_MESSAGE_MAP(CQorWMFrame, CZylArchivesView)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kLoginOperation[] = "Workroom!Login";
constexpr char kLoginFailedFormat[] = "登录证券营业部或工作室失败：\n%s！";
constexpr char kNoWorkroomNode[] = "无法找到工作室节点！";
constexpr char kNotAdministrator[] = "您不是该证券营业部或工作室的管理员，不能使用管理模块！";
constexpr char kNoServerText[] = "加载QOR客户端内核失败，或者没有登陆QOR服务器！";
constexpr char kSettingsNotSavedText[] = "工作室窗口设置保存失败！";
constexpr char kTitlePrefix[] = "营业部或工作室管理: ";
constexpr char kSavedFileFormat[] = "%s\\ZylQorWM.cfg";
constexpr char kSavedFileKind[] = "设置文件";

// One tab's number, by which GetArchivesWnd and DelArchivesWnd find it, and its two texts. They
// are separate because the caption may say more than the title, as kInfoTab's does.
struct TabTitle {
  int tab;
  const char* title;
  const char* caption;
};
constexpr TabTitle kUsersTab = {CQorWMFrame::kTabUsers, "用户管理", "用户管理"};
constexpr TabTitle kServicesTab = {CQorWMFrame::kTabServices, "服务管理", "服务管理"};
constexpr TabTitle kJoinTab = {CQorWMFrame::kTabJoin, "申请管理", "申请管理"};
constexpr TabTitle kInfoTab = {CQorWMFrame::kTabInfo, "信息管理", "信息管理 - 请右键点击分类查看操作"};
constexpr char kJoinListTitle[] = "用户或营业部成员加入本营业部的申请列表";
// The list's window in the tab's dock: kind, rectangle, option, child id.
constexpr int kListWndKind = 31;
constexpr RECT kListWndRect = {0, 0, 200, 200};
constexpr int kListWndOption = 1;
constexpr UINT kListWndId = 1;
constexpr TabTitle kApplyResultTab = {CQorWMFrame::kTabApplyResult, "申请结果", "申请结果"};
constexpr char kResultListTitle[] = "本营业部成员加入其它营业部的申请结果列表";

CWnd* AddTab(CZylArchivesView& view, const TabTitle& tab, CRuntimeClass* viewClass) {
  return view.AddArchivesWnd(tab.title, tab.caption, 0, tab.tab, viewClass, 0);
}

}  // namespace

bool CQorWMFrame::IsSpecialEdition() { return GetQorOEM_Information(0) == kSpecialEdition; }

// Null when the view is null or a window of another class.
CQorWMFrame* CQorWMFrame::Of(CWnd* view) { return dynamic_cast<CQorWMFrame*>(view); }

int CQorWMFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylArchivesView::OnCreate(lpCreateStruct) == -1) return -1;
  // In force while the tabs and their views are made, so that they load this module's resources;
  // RebuildFlagTabs does the same.
  atelion::ModuleResourceScope resources;
  AddTab(*this, kUsersTab, RUNTIME_CLASS(CUserListView));
  if (!IsSpecialEdition()) AddTab(*this, kServicesTab, RUNTIME_CLASS(CServiceListView));
  ShowArchivesWnd(kTabUsers, 1, 1);
  // Taken before a login can change the title, so that ForgetWorkroom can put it back.
  m_strFirstTitle = GetZylViewTitle();
  // Ties the buffer itself to the saved data: ReadRegistSaveData fills it and SaveRegistSaveData
  // stores what it holds at that moment.
  RegisterSaveData(kSavedWorkroomItem, m_szSavedWorkroomID, kSavedWorkroomSize, 1, 0);
  return 0;
}

CUserListView* CQorWMFrame::UserListView() const {
  return dynamic_cast<CUserListView*>(GetArchivesWnd(kTabUsers));
}

CInfoManView* CQorWMFrame::InfoManView() const { return dynamic_cast<CInfoManView*>(GetArchivesWnd(kTabInfo)); }

// Null when the workroom doesn't allow joining or the window couldn't be made, since m_pJoinWnd is
// empty then. ResultListWnd works the same way with m_pResultWnd.
CJoinWorkroomListWnd* CQorWMFrame::JoinListWnd() const {
  return m_pJoinWnd ? dynamic_cast<CJoinWorkroomListWnd*>(m_pJoinWnd->GetZylWndView()) : nullptr;
}

CJoinWorkroomResultWnd* CQorWMFrame::ResultListWnd() const {
  return m_pResultWnd ? dynamic_cast<CJoinWorkroomResultWnd*>(m_pResultWnd->GetZylWndView()) : nullptr;
}

CString CQorWMFrame::SavedWorkroomId() const { return win::FieldText(m_szSavedWorkroomID).c_str(); }

// Asks the client module for its server list and the index of the current one. A failed call, an
// empty list or an index outside it, such as the starting value -1, gives an empty text, which
// Login refuses.
CString CQorWMFrame::ConnectionUserId() {
  CBranchServerArray servers;
  int current = -1;
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientServerList,
                                                           reinterpret_cast<WPARAM>(&servers),
                                                           reinterpret_cast<LPARAM>(&current), nullptr, 0, nullptr);
  if (result < 0 || servers.empty() || current < 0 || current >= static_cast<int>(servers.size())) return {};
  return win::FieldText(servers[static_cast<std::size_t>(current)].szUserID).c_str();
}

// Returns FALSE so that Login can show the reason and leave in one statement.
BOOL CQorWMFrame::Fail(const CString& reason) {
  ShowMessage(kLoginFailedFormat, ReasonOrUnknown(reason), kErrorCaption, MB_OK | MB_ICONERROR);
  return FALSE;
}

// All checks come before the first change: after a failed login the record, title, tabs and saved
// id are still those of the earlier workroom. The server's answer must also name the user as
// administrator, so being the connected user is not enough.
BOOL CQorWMFrame::Login(LPCSTR workroomId, LPCSTR userId) {
  // Only the user of the server connection may log in: another module can't claim someone else's id.
  const CString connectionUser = ConnectionUserId();
  if (connectionUser.IsEmpty() || connectionUser != userId) return Fail(kNotAdministrator);

  WorkroomRequest request(kLoginOperation);
  request.Body().AddMultiLevelNode("Workroom/WorkroomID", workroomId);
  request.Body().AddMultiLevelNode("Workroom/UserID", userId);
  if (!request.Send(userId)) return Fail(request.Error());
  CQorNode* workroom = nullptr;
  if (!request.Answer() || !request.Answer()->SelectSingleNode("Workroom", &workroom) || !workroom)
    return Fail(kNoWorkroomNode);
  if (workroom->GetValue("AdminUserID") != userId) return Fail(kNotAdministrator);

  g_WorkroomRecord = WorkroomRecordOf(workroomId, *workroom);
  const std::string newId = win::FieldText(g_WorkroomRecord.WorkroomID);
  // Compared before the copy overwrites the old id. Logging in to the saved workroom again leaves
  // the flag as it was, so that alone causes no write at close.
  if (win::FieldText(m_szSavedWorkroomID) != newId) m_bSavedChanged = true;
  win::CopyToField(m_szSavedWorkroomID, newId);
  SetArchivesViewTitle(CString(kTitlePrefix) + g_WorkroomRecord.Name);
  if (CUserListView* users = UserListView()) users->Reset();
  if (auto* services = dynamic_cast<CServiceListView*>(GetArchivesWnd(kTabServices))) services->SetWorkroom(workroomId);
  // Comes after the record is filled, because its flags decide which tabs appear.
  RebuildFlagTabs();
  return TRUE;
}

void CQorWMFrame::RebuildFlagTabs() {
  atelion::ModuleResourceScope resources;
  // The list windows were created as children of the docks in these tabs, so they are released
  // before DelArchivesWnd removes the docks. Removing all three tabs first also keeps a repeated
  // login from adding a tab twice.
  m_pJoinWnd.reset();
  m_pResultWnd.reset();
  for (const int tab : {kTabInfo, kTabJoin, kTabApplyResult}) DelArchivesWnd(tab);
  if (g_WorkroomRecord.AllowJoin) AddJoinListTab(kTabJoin, kJoinListTitle, RUNTIME_CLASS(CJoinWorkroomListWnd), m_pJoinWnd);
  if (g_WorkroomRecord.HasInfoSort) AddTab(*this, kInfoTab, RUNTIME_CLASS(CInfoManView));
  if (CInfoManView* info = InfoManView()) info->ResetTree();
  if (g_WorkroomRecord.AllowApply)
    AddJoinListTab(kTabApplyResult, kResultListTitle, RUNTIME_CLASS(CJoinWorkroomResultWnd), m_pResultWnd);
}

// Serves the join and result tabs alike. Without a view class the tab is expected to be a dock,
// into which a CZylWnd with the list is put; holder owns that window. Null means there is no list,
// and if Create failed, holder is empty again while the tab itself stays.
CJoinWorkroomListWnd* CQorWMFrame::AddJoinListTab(int tab, LPCSTR title, CRuntimeClass* listClass,
                                                  std::unique_ptr<CZylWnd>& holder) {
  const TabTitle& tabTitle = tab == kTabJoin ? kJoinTab : kApplyResultTab;
  auto* dock = dynamic_cast<CZylMiniDockCtrl*>(AddTab(*this, tabTitle, nullptr));
  if (!dock) return nullptr;
  holder = std::make_unique<CZylWnd>();
  if (!holder->Create(title, kListWndKind, kListWndRect, kListWndOption, kListWndId, dock, 1, listClass)) {
    holder.reset();
    return nullptr;
  }
  holder->Show(1);
  auto* list = dynamic_cast<CJoinWorkroomListWnd*>(holder->GetZylWndView());
  if (list) list->ResetList();
  return list;
}

// Returns 1 in every case, also when nothing is saved, no server is connected or the login fails;
// the frame then simply opens without a workroom.
int CQorWMFrame::OnOpenUserDocument(LPCSTR documentFolder, LPCSTR) {
  CString path;
  path.Format(kSavedFileFormat, documentFolder ? documentFolder : "");
  SetSaveDataFileName(path, kSavedFileKind);
  // A missing or damaged file reads as no saved workroom.
  if (!ReadRegistSaveData()) m_szSavedWorkroomID[0] = '\0';
  win::CopyToField(m_szSavedWorkroomID, win::FieldText(m_szSavedWorkroomID));
  // A copy, because Login writes to m_szSavedWorkroomID and must not be given a pointer into it.
  const CString saved = SavedWorkroomId();
  if (saved.IsEmpty()) return 1;
  const CString user = ConnectionUserId();
  if (user.IsEmpty()) {
    ::MessageBoxA(nullptr, kNoServerText, kPromptCaption, MB_OK | MB_ICONWARNING);
    return 1;
  }
  Login(saved, user);
  return 1;
}

int CQorWMFrame::OnCloseZylView() {
  // Saving has to come before ForgetWorkroom, which empties the id buffer and clears the flag. A
  // failed save only warns; the view closes all the same.
  if (m_bSavedChanged && !SaveRegistSaveData())
    ::MessageBoxA(nullptr, kSettingsNotSavedText, kPromptCaption, MB_OK | MB_ICONWARNING);
  ForgetWorkroom();
  return CZylArchivesView::OnCloseZylView();
}

// Empties the views as well as the record, so no data of the old workroom stays on show.
// RebuildFlagTabs comes last, when the zeroed flags make it drop the join, information and result
// tabs.
void CQorWMFrame::ForgetWorkroom() {
  g_WorkroomRecord = {};
  m_szSavedWorkroomID[0] = '\0';
  m_bSavedChanged = false;
  SetArchivesViewTitle(m_strFirstTitle);
  if (CUserListView* users = UserListView()) {
    users->GroupWnd().Tree().DeleteAllItems();
    users->UserListWnd().ClearList();
  }
  if (auto* services = dynamic_cast<CServiceListView*>(GetArchivesWnd(kTabServices))) services->Clear();
  RebuildFlagTabs();
}
