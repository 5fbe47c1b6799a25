// The resource object: its registrations, the login answer, the ticker of the task-status bar, the codes other
// modules send, and the copies of the messaging module's group table.
#include "core/ZylQorBrevResource.h"

#include "core/ResourceIds.h"
#include "core/TickerraSettings.h"
#include "flash/ZylQorFlashWnd.h"
#include "publish/SendRollMsgView.h"
#include "ticker/ZylQorRollWnd.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

CZylQorBrevResource* g_pBrevResource = nullptr;

IMPLEMENT_DYNCREATE(CZylQorBrevResource, CZylResource)

namespace {

constexpr char kPublishingViewCaption[] = "走马灯发布";
constexpr DWORD kPublishingViewStyle = 0x80000001;
constexpr RECT kPublishingViewRect = {120, 120, 425, 300};
constexpr int kPublishingViewNumbers[6] = {0, 1, 1, 0, 1, 1};

struct WndTemplate {
  int id;
  const char* name;
  const char* templateName;
  CRuntimeClass* windowClass;
};

// Passed for both numeric arguments of AddTaskStatusWnd.
constexpr int kTaskStatusNumber = -1;

constexpr char kTickerWindowName[] = "CZylQorRollWnd";
constexpr UINT kTickerChildId = 2;
constexpr RECT kTickerChildRect = {0, 0, 20, 20};

constexpr LPARAM kShowGroupsFlag = 1;
constexpr LONG kTickerMade = 1;

constexpr char kMessagingModule[] = "Murmelo";
constexpr int kCodeGroupTable = 0x30003050;

constexpr int kLngPrompts = 3010;
constexpr char kNoUserNode[] = "无法找到用户节点";
constexpr char kOfflineServiceType[] = "OutlineSvr";

// A copy of a table the messaging module lends: its rows are valid for the moment of the call only.
template <class Row>
std::vector<Row> CopyTable(int code) {
  // The lender sets rows and returns the count. A null pointer or a count of zero or less gives an
  // empty vector, so callers need no failure test of their own.
  char* rows = nullptr;
  const LONG count = CZylDataChannelCtrl::GetResourceData(kMessagingModule, code, 0, 0, nullptr, 0, &rows);
  if (!rows || count <= 0) return {};
  // The bytes are read as an array of Row, so Row must have exactly the layout the lender uses. A
  // count of 3 copies first[0] to first[2] before the function returns.
  const Row* first = reinterpret_cast<const Row*>(rows);
  return std::vector<Row>(first, first + count);
}

// The "Reserved" address of the first offline-information service; empty when there is none.
CString OfflineServiceAddress(CNodeList& services) {
  // GetNext returns the node at position and moves position on, so the loop ends after the last
  // node. The first match decides, even when its "Reserved" value is empty.
  for (POSITION position = services.GetHeadPosition(); position;) {
    const CQorNode* service = services.GetNext(position);
    if (service->GetValue("ServiceType") == kOfflineServiceType) return service->GetValue("Reserved");
  }
  return {};
}

}  // namespace

CZylQorBrevResource::CZylQorBrevResource() { g_pBrevResource = this; }

CZylQorBrevResource::~CZylQorBrevResource() {
  // The task-status-bar ticker is the host's; only a ticker of code 0x30003046 is the module's to delete.
  if (!m_bTickerInStatusBar) delete m_pTicker;
  // The test keeps the pointer of a later instance when an older one is destroyed after it.
  if (g_pBrevResource == this) g_pBrevResource = nullptr;
}

int CZylQorBrevResource::OnInitResource() {
  const auto& n = kPublishingViewNumbers;
  LoadDockView(kPublishingViewCaption, "", kPublishingViewStyle, kPublishingViewId, 0, kPublishingViewRect,
               RUNTIME_CLASS(CSendRollMsgView), nullptr, n[0], n[1], n[2], n[3], n[4], n[5]);
  // A further window template needs just another row here; the loop registers the rows in order.
  const WndTemplate templates[] = {
      {tickerra::kWndTemplateMovie, "Flash显示", "Flash显示Wnd", RUNTIME_CLASS(CZylQorFlashWnd)},
      {tickerra::kWndTemplateTicker, "信息走马灯显示", "信息走马灯Wnd", RUNTIME_CLASS(CZylQorRollWnd)},
  };
  for (const WndTemplate& wndTemplate : templates)
    RegistZylWndTemplate(wndTemplate.id, 0, wndTemplate.name, wndTemplate.templateName, "", wndTemplate.windowClass, 0);
  return 1;
}

// Stores the identity first and the service address second; a missing service list is reported to
// the user but doesn't undo or stop either.
void CZylQorBrevResource::OnZylQorServerSet(CQorNode* answer, int) {
  if (!answer) return;
  m_strUserID = answer->GetValue("User/UserID");
  m_strUserName = CZylQorQQBaseFunction::Remove_StrServer(answer->GetValue("User/UserAccount"));

  CNodeList services;
  // After the message the method goes on: the lookup below finds nothing and the default address
  // is taken.
  if (answer->SelectNodes("Services/Service", &services) == 0)
    ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, kNoUserNode));
  m_strServiceUrl = OfflineServiceAddress(services);
  // An empty address covers three cases: no services, none of the wanted type, or a matching one
  // without a "Reserved" value.
  if (m_strServiceUrl.IsEmpty()) m_strServiceUrl = tickerra::DefaultServiceAddress();
}

int CZylQorBrevResource::OnAfterOpenUserDocument() {
  const tickerra::TickerSettings settings = tickerra::ReadTickerSettings();
  m_nHideTicker = settings.hidden ? 1 : 0;
  // A ticker still held, whichever way it was made, is given back before m_pTicker is overwritten;
  // otherwise the pointer to it would be lost.
  DropTicker();
  m_pTicker = static_cast<CZylQorRollWnd*>(
      AddTaskStatusWnd(RUNTIME_CLASS(CZylQorRollWnd), settings.width, kTaskStatusNumber, kTaskStatusNumber));
  // Set together with the pointer, because DropTicker, ShowTicker and the destructor choose by
  // this flag between the host's calls and the module's own.
  m_bTickerInStatusBar = m_pTicker != nullptr;
  if (m_pTicker) {
    m_pTicker->SetWritesWidth(true);
    m_pTicker->SetRotationLimit(settings.items);
    // A hidden ticker is created all the same, so kCodeShowTicker can show it later without making
    // a new one.
    ShowTaskStatusWnd(m_pTicker, settings.hidden ? 0 : 1);
  }

  // Without stored publish settings m_nEditType keeps the value it had, which is 0 at first; the
  // view is told the value either way.
  if (const std::optional<tickerra::PublishSettings> publish = tickerra::ReadPublishSettings())
    m_nEditType = publish->editType;
  if (CSendRollMsgView* view = PublishingView()) view->SetEditType(m_nEditType);
  return 1;
}

int CZylQorBrevResource::OnCloseUserDocument() {
  if (CSendRollMsgView* view = PublishingView()) view->ClearForNextUser();
  // The status bar's ticker goes (writing its width into this user's settings); one another module asked
  // for stays in that module's window, emptied.
  if (m_bTickerInStatusBar)
    DropTicker();
  else if (m_pTicker)
    m_pTicker->ClearEntries();
  m_strUserID.Empty();
  m_strUserName.Empty();
  m_strServiceUrl.Empty();
  m_strLastText.Empty();
  m_strLastGroups.Empty();
  m_strLastBeginTime.Empty();
  return 1;
}

// The meaning of wParam and lParam changes with the code: a pointer for one, a plain number for
// another. Unknown codes answer 0, and so do codes whose view or ticker doesn't exist, so a sender
// can't tell these cases apart.
LONG CZylQorBrevResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char** out) {
  switch (code) {
    case kCodeShowGroups:
      // With another lParam the request is ignored without a sign to the sender.
      if (lParam == kShowGroupsFlag) ShowGroups(reinterpret_cast<const CString*>(wParam));
      break;
    case kCodePublishResult:
      if (CSendRollMsgView* view = PublishingView())
        view->OnPublishResult(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case kCodeNewTicker: {
      CZylQorRollWnd* ticker = ReplaceTicker(reinterpret_cast<CWnd*>(wParam));
      // Written on failure too, so *out becomes null then. A sender that passes no out still gets
      // the ticker and the answer 1.
      if (out) *out = reinterpret_cast<char*>(ticker);
      return ticker ? kTickerMade : 0;
    }
    case kCodeAddMessage:
      // Both strings are dereferenced, so both pointers must be set. Without a ticker the message
      // is dropped, not queued.
      if (m_pTicker && wParam && lParam)
        m_pTicker->AddMessage(*reinterpret_cast<const CString*>(wParam), *reinterpret_cast<const CString*>(lParam));
      break;
    case kCodeShowTicker:
      ShowTicker(static_cast<int>(wParam));
      break;
    case kCodeTickerItems:
      if (m_pTicker) m_pTicker->SetRotationLimit(static_cast<int>(wParam));
      break;
    case kCodeOfflineFetch:
      if (CSendRollMsgView* view = PublishingView()) view->SetOfflineTimer();
      break;
    default:
      break;
  }
  return 0;
}

CSendRollMsgView* CZylQorBrevResource::PublishingView() const {
  // The cast gives null both when the host has no such view and when the view is of another class,
  // so callers test the result.
  return dynamic_cast<CSendRollMsgView*>(GetZylView(kPublishingViewId));
}

void CZylQorBrevResource::ShowGroups(const CString* checkedGroupId) {
  CSendRollMsgView* view = PublishingView();
  // The view object can exist without its list window, and the list is refilled only when that
  // window is there.
  if (!view || !view->GroupList().GetSafeHwnd()) return;
  // The list is filled before the view is activated, so it comes up with the current groups.
  view->RefillGroups(checkedGroupId);
  ActiveZylView(kPublishingViewId);
}

// Without a ticker this does nothing, so it may be called again at any time.
void CZylQorBrevResource::DropTicker() {
  if (!m_pTicker) return;
  if (m_bTickerInStatusBar) {
    RemoveTaskStatusWnd(m_pTicker);
  } else {
    // The window goes while the object is still complete; left to the base destructor, its last
    // messages would no longer reach the ticker class's handlers.
    m_pTicker->DestroyWindow();
    delete m_pTicker;
  }
  m_pTicker = nullptr;
  // ReplaceTicker never sets this flag and relies on finding it false; a leftover true would have
  // its ticker handled as the host's.
  m_bTickerInStatusBar = false;
}

// A null parent is refused before anything changes, so the old ticker stays. Past that test the
// old one goes first, and a failed creation leaves no ticker at all.
CZylQorRollWnd* CZylQorBrevResource::ReplaceTicker(CWnd* parent) {
  if (!parent) return nullptr;
  DropTicker();
  auto* ticker = new CZylQorRollWnd;
  if (!ticker->CreateEx(0, nullptr, kTickerWindowName, WS_CHILD | WS_VISIBLE, kTickerChildRect, parent,
                        kTickerChildId)) {
    delete ticker;
    return nullptr;
  }
  m_pTicker = ticker;
  return ticker;
}

// The host's ticker gets the number unchanged through ShowTaskStatusWnd. For the module's own it
// is just a yes or no: 2 gives SW_SHOW, not the minimizing that ShowWindow(2) would mean.
void CZylQorBrevResource::ShowTicker(int show) {
  if (!m_pTicker) return;
  if (m_bTickerInStatusBar)
    ShowTaskStatusWnd(m_pTicker, show);
  else
    m_pTicker->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

std::vector<GROUP_INFO> CZylQorBrevResource::LoadGroups() const {
  std::vector<GROUP_INFO> groups = CopyTable<GROUP_INFO>(kCodeGroupTable);
  // The tree item belongs to the messaging module's tree; the copy must not point into it.
  for (GROUP_INFO& group : groups) group.hItem = nullptr;
  return groups;
}

std::vector<CZylQorBrevResource::ListedGroup> CZylQorBrevResource::ListedGroups() const {
  const std::vector<GROUP_INFO> groups = LoadGroups();
  std::vector<ListedGroup> listed;
  // The row counts the unlisted groups too: if only the first and third of three groups have the
  // right, the rows are 0 and 2. It fits LoadGroups() only while the messaging module's table
  // stays the same, since each call asks for it anew.
  for (int row = 0; row < static_cast<int>(groups.size()); ++row)
    if (groups[row].nRights & kGroupRightMarquee) listed.push_back({row, groups[row].strName, groups[row].strGroupID});
  return listed;
}
