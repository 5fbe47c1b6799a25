/*
 * Holds the session windows as tabs and passes connection commands on to the parent frame instead
 * of carrying them out. Creation loads the pictures of the tab menu and the toolbar. Toolbar
 * clicks leave through OnCommand as processor messages, choices in the tab menu as WM_COMMAND,
 * both posted. Activating a tab records it in m_pActiveSession, which later decides whether a
 * right-clicked tab may be modified or deleted, and informs the function view and the frame.
 */
#include "windows/ZylView_Archives.h"

#include <string>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "views/ToolBarResources.h"
#include "windows/WindowKeys.h"
#include "windows/ZylView_SaveScreen.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

constexpr DWORD kArchivesStyle = kZylArchivesNoTabs | kZylArchivesFlat;
constexpr int kImageWidth = 16;
constexpr int kOverlayImage = 4;

struct ArchiveButtonText {
  UINT id;
  const char* text;
  const char* tip;
};
// Buttons that start hidden are listed as well, so they already have their texts when they are
// shown later.
constexpr ArchiveButtonText kArchiveButtonTexts[] = {
    {kCmdLock, "锁屏", "屏幕锁定"},
    {kCmdNewConnection, "增加", "新建连接"},
    {kCmdDeleteConnection, "删除连接", "删除连接"},
    {kCmdModifyConnection, "修改连接", "修改连接"},
    {kCmdExit, "退出", "退出"},
    {kCmdRefresh, "刷新[F5]", "刷新(F5)"},
    {kCmdToggleTree, "功能树", "显/隐功能树"},
    {kCmdRelogin, "重新登录", "重新登录"},
};


// "修改连接" is offered when the resource has branch records and its connection mode is neither empty nor "H".
bool OffersModify() {
  // The pointer is tested first because the count and the mode are both read through it.
  if (!g_pKestroResource || g_pKestroResource->m_nServerCount < 1) return false;
  const std::string mode = g_pKestroResource->m_szHostLoginType;
  return !mode.empty() && mode != "H";
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylView_Archives, CZylArchivesView)

BEGIN_MESSAGE_MAP(CZylView_Archives, CZylArchivesView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(kMsgRefreshViews, &CZylView_Archives::OnRefreshTreeFonts)
END_MESSAGE_MAP()

int CZylView_Archives::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylArchivesView::OnCreate(lpCreateStruct) == -1) return -1;
  SetArchivesViewStyle(0, kArchivesStyle);
  RegisterViewToolBars();
  // Has to stay in scope until the toolbar is loaded, since the image list and the toolbar both
  // come from resources.
  ModuleResourceScope resources;
  if (m_imageList.Create(kArchivesImagesId, kImageWidth, 1, kImageMask)) m_imageList.SetOverlayImage(kOverlayImage, 1);
  LoadArchivesToolBar();
  return 0;
}

void CZylView_Archives::LoadArchivesToolBar() {
  CZylToolBar* bar = LoadToolBar(kArchivesToolBarId, kArchivesToolBarName, kLngGroup, kArchivesToolBarId, this);
  // Creation goes on without a toolbar; OnCommand tests for the same case.
  if (!bar) return;
  bar->RegisterLanguageKeyID(kLngGroup, kArchivesToolBarId, kArchivesToolBarName);
  for (const ArchiveButtonText& text : kArchiveButtonTexts)
    bar->SetButtonText(text.id, Lng(text.text).c_str(), "", Lng(text.tip).c_str(), 0);
  bar->ShowToolBarButton(kCmdDeleteConnection, FALSE);
  bar->ShowToolBarButton(kCmdModifyConnection, OffersModify());
  bar->ShowToolBarButton(kCmdSpare, FALSE);
  bar->ShowToolBarButton(kCmdNewConnection, FALSE);
  // Deletion starts both hidden and disabled, so showing the button alone does not make it usable.
  bar->EnableButton(kCmdDeleteConnection, FALSE);
  bar->ShowToolBarButton(kCmdRelogin, FALSE);
  bar->ShowToolBarButton(kCmdRefresh, FALSE);
  bar->SetToolBarAlign(kZylSideTop);
  bar->EnableDocking(1);
}

void CZylView_Archives::OnDestroy() {
  // Cleared first, so that no pointer to a session window is kept while the base class handles the
  // destruction.
  m_pActiveSession = nullptr;
  m_imageList.DeleteImageList();
  CZylArchivesView::OnDestroy();
}

void CZylView_Archives::SetMenuCommandIDs(UINT newId, UINT modifyId, UINT deleteId) {
  m_nNewId = newId;
  m_nModifyId = modifyId;
  m_nDeleteId = deleteId;
}

void CZylView_Archives::OnDraw(CDC* pDC) {
  CZylArchivesView::OnDraw(pDC);
  // The fill is needed only while no tab is open. Passing the same colour for both ends turns the
  // gradient into a plain area.
  if (GetArchivesWndsCount() > 0) return;
  CRect client;
  GetClientRect(&client);
  const COLORREF flat = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  CZylDraw::draw_GradientFillNS(pDC, client, -1, flat, flat);
}

void CZylView_Archives::OnActiveArchivesWnd(CWnd* wnd) {
  // Stored before the type test, so a window of another class also counts as the active tab. The
  // messages below need a session whose function view has a window.
  m_pActiveSession = wnd;
  auto* session = dynamic_cast<CZylWnd_TreeGroup*>(wnd);
  CKestro_FunView* owner = session ? session->GetFunView() : nullptr;
  if (!owner || !owner->GetSafeHwnd()) return;
  // Both messages are posted, so the activation finishes before either is handled: first the
  // function view selects the session, then the frame shows that view.
  owner->PostMessage(kMsgZylProcessor, kProcessorSelectSession, reinterpret_cast<LPARAM>(session));
  if (CWnd* frame = GetParent())
    frame->PostMessage(kMsgZylProcessor, kProcessorShowView, reinterpret_cast<LPARAM>(owner->GetSafeHwnd()));
}

void CZylView_Archives::BuildTabMenu(CMenu& menu, LPCSTR name, bool activeTab) {
  menu.CreatePopupMenu();
  // A null title counts as empty, because a std::string must not be built from null.
  const std::string tab = name ? name : "";
  const UINT tabState = activeTab ? MF_ENABLED : MF_GRAYED;
  const bool multiLink = g_pKestroFrame && g_pKestroFrame->m_nMultiLinkFlag != 0;
  menu.AppendMenu(MF_STRING | tabState, m_nModifyId, FillPlaceholder(Lng("修改连接:%s"), "%s", tab).c_str());
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | tabState, m_nDeleteId, FillPlaceholder(Lng("删除连接:%s"), "%s", tab).c_str());
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (multiLink ? MF_ENABLED : MF_GRAYED), m_nNewId, Lng("新建连接").c_str());
  // Listed as new, delete, modify, unlike the menu itself, which runs modify, delete, new.
  const UINT pictured[3] = {m_nNewId, m_nDeleteId, m_nModifyId};
  CMenuXP::SetXPImageList(&menu, &m_imageList, pictured);
}

CWnd* CZylView_Archives::TabWindow(int index) const {
  POSITION pos = GetFirstArchivesWndPosition();
  // Counts from 0 in the order of the window list, so index 2 is the third tab. A negative index
  // or one past the end gives null, which the right-click handler treats as a tab that is not
  // active.
  for (int i = 0; pos; ++i) {
    CWnd* wnd = GetNextArchivesWnd(pos);
    if (i == index) return wnd;
  }
  return nullptr;
}

void CZylView_Archives::OnArchivesFrameRButtonUp(int /*code*/, CPoint point, LPCSTR title, int index) {
  CWnd* clicked = TabWindow(index);
  CMenu menu;
  // The posted command does not say which tab was clicked, so modify and delete are enabled only
  // when the clicked tab is the active one.
  BuildTabMenu(menu, title, clicked && clicked == m_pActiveSession);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means the
  // menu was dismissed. The point is taken as screen coordinates.
  const UINT chosen =
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, GetSafeHwnd(), nullptr);
  menu.DestroyMenu();
  CWnd* frame = GetParent();
  if (chosen != 0 && frame) frame->PostMessage(WM_COMMAND, chosen, 0);
}

BOOL CZylView_Archives::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  CZylToolBar* bar = GetToolBar();
  CWnd* frame = GetParent();
  // A non-zero lParam marks a notification from a control, and a negative image index an id that
  // is no button of this bar. Both stay with the base class, as does everything while there is no
  // frame.
  if (lParam != 0 || !bar || bar->GetButtonImage(id) < 0 || !frame) return CZylArchivesView::OnCommand(wParam, lParam);
  frame->PostMessage(kMsgZylProcessor, id, 0);
  return TRUE;
}

LRESULT CZylView_Archives::OnRefreshTreeFonts(WPARAM, LPARAM) {
  POSITION pos = GetFirstArchivesWndPosition();
  // GetNextArchivesWnd also moves pos on, so it has to run exactly once per turn. Windows that are
  // not sessions are skipped.
  while (pos)
    if (auto* session = dynamic_cast<CZylWnd_TreeGroup*>(GetNextArchivesWnd(pos))) session->SetTreeFont();
  return 1;
}
