// The session window's function trees and tab strip.
#include <algorithm>
#include <cstring>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "road/KestroFunView.h"
#include "session/FunctionTrees.h"
#include "session/ZylWnd_TreeGroup.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace {

using namespace kestro;

constexpr UINT kImageListBitmap = 2015;
constexpr int kImageSize = 16;
constexpr int kImageRoom = 38;
constexpr int kTabFontHeight = 12;
constexpr int kFrameGradient = 50;
constexpr char kStockTabText[] = "股票";
constexpr char kFundTabText[] = "基金";
constexpr char kTabHint[] = "【F11】切换";
constexpr char kStrategyTaskModule[] = "VandBSTask";
constexpr int kFundTab = 1;

// The table is shared by all calls. Its entries 4 and 5 are read from the system again each time,
// so a changed button face colour shows at the next call.
const COLORREF* TabColours() {
  static COLORREF colours[CDockViewTabCtrl::kColorCount] = {
      0x808080, 0xF6F6F6, 0xF6F6F6, 255, 0, 0, 0xF6F6F6, 0x808080, 0xFFFFFF, 0, 0xC0C0C0, 0xC0C0C0, 0};
  colours[4] = colours[5] = ::GetSysColor(COLOR_BTNFACE);
  return colours;
}

// The plug-in's settings, or the defaults before the resource exists.
const KestroSettings& Settings() {
  // The defaults are built once, at the first call that finds no resource. They are handed out as
  // const, so changes go through g_pKestroResource itself.
  if (g_pKestroResource) return *g_pKestroResource;
  static const KestroSettings defaults(InterfaceLanguage());
  return defaults;
}

bool OffersFunction(CZylWnd_TreeGroup& session, int function) { return session.IsFunctionOpen(function) == 1; }

}  // namespace

// Selection changes and double clicks share one handler, so a double click on the item already
// selected sends its function again although the selection stays the same. A tab switch arrives
// either as a command or as a processor message, and both end in ShowTree.
BEGIN_MESSAGE_MAP(CZylWnd_TreeGroup, CZylWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_NOTIFY_RANGE(TVN_SELCHANGED, kFirstTreeId, kFirstTreeId + kSessionTreeCount - 1, &CZylWnd_TreeGroup::OnTreeNotify)
  ON_NOTIFY_RANGE(NM_DBLCLK, kFirstTreeId, kFirstTreeId + kSessionTreeCount - 1, &CZylWnd_TreeGroup::OnTreeNotify)
  ON_COMMAND_RANGE(kFirstTabCommand, kFirstTabCommand + kSessionTreeCount - 1, &CZylWnd_TreeGroup::OnTabCommand)
  ON_MESSAGE(kMsgZylProcessor, &CZylWnd_TreeGroup::OnTabProcessor)
END_MESSAGE_MAP()

int CZylWnd_TreeGroup::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Without the base window no child can be made, so the creation is given up here.
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  {
    ModuleResourceScope resources;
    m_imageList.Create(kImageSize, kImageSize, ILC_COLOR16 | ILC_MASK, kImageRoom, 1);
    CBitmap bitmap;
    if (bitmap.LoadBitmap(kImageListBitmap)) m_imageList.Add(&bitmap, kImageMask);
  }
  // Runs while m_bCreated is still false, which makes SetTreeFont use the starting row height
  // instead of the one in the settings.
  CreateTrees();
  m_arrTree[m_nCurTree].ShowWindow(SW_SHOW);  // the current tab's tree, under the strip from the start
  const COLORREF* colours = TabColours();
  COLORREF tabColours[CDockViewTabCtrl::kColorCount];
  std::copy(colours, colours + CDockViewTabCtrl::kColorCount, tabColours);
  m_wndTabs.Create(this, RECT{0, 0, 200, kTabHeight - 1}, kTabStripId);
  m_wndTabs.SetColors(tabColours);
  // The order of the tabs must match the tree indexes: stock is tab 0 and tree 0, funds tab 1 and
  // tree 1.
  m_wndTabs.AddTab(kStockTabText, kFirstTabCommand, kTabHint);
  m_wndTabs.AddTab(kFundTabText, kFirstTabCommand + kFundTab, kTabHint);
  m_nTabCount = kTabCountAtStart;
  m_bFundTab = true;
  // Set last: size messages that arrive during creation find it false and leave the unfinished
  // children alone.
  m_bCreated = true;
  return 0;
}

// Makes all trees at once and hidden, including those that partner tabs take later. Their ids run
// on from kFirstTreeId, so a notification's id minus kFirstTreeId is the index in m_arrTree.
void CZylWnd_TreeGroup::CreateTrees() {
  constexpr DWORD kTreeStyle = WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  for (int i = 0; i < kSessionTreeCount; ++i) {
    m_arrTree[i].Create(kTreeStyle, RECT{0, 0, 200, 100}, this, kFirstTreeId + i);
    m_arrTree[i].SetImageList(&m_imageList, TVSIL_NORMAL);
  }
  SetTreeFont();
}

void CZylWnd_TreeGroup::SetTreeFont() {
  const KestroSettings& settings = Settings();
  const tagKestroFont& font = settings.m_fontTree;
  // The font object must be empty before CreateFont can attach a new font to it.
  m_fontTreeObject.DeleteObject();
  m_fontTreeObject.CreateFont(font.nHeight, 0, 0, 0, font.bBold ? FW_BOLD : FW_NORMAL, font.bItalic, 0, 0,
                              DEFAULT_CHARSET, 0, 0, 0, 0, font.szFace);
  // A font at least as high as the rows gets rows two pixels higher, written
  // back to the setting.
  int rowHeight = settings.m_nTreeRowHeight;
  if (font.nHeight >= rowHeight) {
    // A font of height 18 with rows of 16 gives rows of 20.
    rowHeight = font.nHeight + 2;
    if (g_pKestroResource) g_pKestroResource->m_nTreeRowHeight = rowHeight;
  }
  const short itemHeight = m_bCreated ? static_cast<short>(rowHeight) : kTreeItemHeightAtStart;
  for (CTreeCtrl& tree : m_arrTree) {
    // Trees without a window yet are skipped, so the font can be set at an early stage.
    if (!tree.GetSafeHwnd()) continue;
    tree.SetBkColor(CZylResource::GetFrameColor(kFrameGradient, 0));
    tree.SetTextColor(settings.m_clrTreeText);
    tree.SetFont(&m_fontTreeObject);
    tree.SetItemHeight(itemHeight);
  }
}

void CZylWnd_TreeGroup::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  if (m_bCreated) LayOutTrees(cx, cy);
}

void CZylWnd_TreeGroup::LayOutTrees(int cx, int cy) {
  // The height is held at 0 or more for a window lower than the strip. The strip itself is one
  // pixel less than kTabHeight, which leaves a line free above the trees.
  for (CTreeCtrl& tree : m_arrTree) tree.MoveWindow(0, kTabHeight, cx, std::max(0, cy - kTabHeight));
  m_wndTabs.MoveWindow(0, 0, cx, kTabHeight - 1);
}

// Collects what the login and the settings allow, has a plan made from it, and fills the stock and
// fund trees from that plan. Partner trees are not touched. Before OnCreate has finished it does
// nothing.
void CZylWnd_TreeGroup::RebuildFunctionTrees(bool loggedIn) {
  if (!m_bCreated) return;
  TreeLogin login;
  login.loggedIn = loggedIn;
  // Each question the planner asks goes to IsFunctionOpen, which reads the login answer's function
  // list anew.
  login.offers = [this](int function) { return OffersFunction(*this, function); };
  const KestroSettings& settings = Settings();
  login.support = settings.m_Support;
  login.marketOrder = settings.m_bMarketOrder;
  login.orderHandlerCount = settings.m_nOrderHandlerCount;
  login.controlOrderHandlers = m_pTradeCtrl.IsPresent() ? m_pTradeCtrl.ClientModuleCount() : 0;
  login.strategyTask = CZylDataChannelCtrl::GetResourceClass(kStrategyTaskModule) != nullptr;

  const FunctionTreePlan plan = PlanFunctionTrees(Catalogue(m_pFunView && m_pFunView->GetNewsWndClass()), login);
  FillFunctionTrees(plan, m_arrTree[kStockTree], m_arrTree[kFundTree]);
  // Only a login's answer tells whether funds are offered: a session shown before its login keeps the tab.
  if (loggedIn && !plan.fundTab && m_bFundTab && m_wndTabs.RemoveTab(kFundTab)) {
    // Once this is false, a later rebuild doesn't remove tab 1 again, which by then may be a
    // partner's.
    m_bFundTab = false;
    --m_nTabCount;
    // The tabs after it move one place to the left; the fund tab's place shows the stock tree.
    if (m_nCurTree == kFundTab) {
      m_arrTree[kFundTree].ShowWindow(SW_HIDE);
      m_arrTree[kStockTree].ShowWindow(SW_SHOW);
      m_nCurTree = kStockTree;
    } else if (m_nCurTree > kFundTab) {
      // m_nCurTree counts tabs, not trees: a partner shown at tab 3 is now at tab 2, while its
      // tree stays the same.
      --m_nCurTree;
    }
  }
}

// The index follows from the number of partners so far, so the first one gets the tree after the
// fund tree even when the fund tab is gone. Null when the trees are used up or not yet created.
// Ask before AddPartnerTab, since afterwards the answer is the following tree.
CTreeCtrl* CZylWnd_TreeGroup::NextPartnerTree() {
  const std::size_t tree = kFundTree + 1 + m_partnerTabs.size();
  return m_bCreated && tree < std::size(m_arrTree) ? &m_arrTree[tree] : nullptr;
}

// Records which tree and which notify window belong to the new tab; the strip is not changed here.
// Without a free tree nothing is recorded, and the tab count stays in step with the list.
void CZylWnd_TreeGroup::AddPartnerTab(int notifyEntry) {
  if (!NextPartnerTree()) return;
  m_partnerTabs.push_back({kFundTree + 1 + static_cast<int>(m_partnerTabs.size()), notifyEntry});
  ++m_nTabCount;
}

// Own tabs have the same number as their tree; later tabs are looked up in the partner list. With
// one own tab, tab 1 is partner 0 and gives tree 2. -1 stands for no such tab.
int CZylWnd_TreeGroup::TreeOfTab(int tab) const {
  if (tab < 0 || tab >= m_nTabCount) return -1;
  if (tab < OwnTabs()) return tab;
  const std::size_t partner = static_cast<std::size_t>(tab - OwnTabs());
  return partner < m_partnerTabs.size() ? m_partnerTabs[partner].tree : -1;
}

// All own tabs share entry 0 of the notify windows, while a partner tab has the entry it was added
// with.
int CZylWnd_TreeGroup::NotifyEntryOfTab(int tab) const {
  if (tab < 0 || tab >= m_nTabCount) return -1;
  if (tab < OwnTabs()) return 0;
  const std::size_t partner = static_cast<std::size_t>(tab - OwnTabs());
  return partner < m_partnerTabs.size() ? m_partnerTabs[partner].notifyEntry : -1;
}

// Brings the function's tab to the front and selects its item, searching from start. A fund
// function is ignored when there is no fund tab. The switch is made directly, not through
// ShowTree, so the function codes remembered per tab stay as they are.
void CZylWnd_TreeGroup::SelectFunction(HTREEITEM start, int functionCode) {
  if (!m_bCreated) return;
  const bool funds = FunctionGroupOf(functionCode) == kItemFunds;
  if (funds && !m_bFundTab) return;
  const int tab = funds ? kFundTree : kStockTree;
  if (m_nCurTree != tab) {
    m_wndTabs.SetCurSel(tab);
    if (const int shown = TreeOfTab(m_nCurTree); shown >= 0) m_arrTree[shown].ShowWindow(SW_HIDE);
    m_nCurTree = tab;
    m_arrTree[tab].ShowWindow(SW_SHOW);
    Invalidate();
  }
  // Sent before the search, so the view hears of it even if the tree has no such item or has it
  // selected already.
  if (functionCode == kItemFunds) NotifyFunction(kItemFunds);
  CTreeCtrl& tree = m_arrTree[tab];
  if (HTREEITEM item = FindFunctionItem(tree, start, functionCode)) {
    if (tree.ItemHasChildren(item)) tree.Expand(item, TVE_EXPAND);
    // A changed selection raises TVN_SELCHANGED, and OnTreeSelChanged then notifies the view.
    tree.SelectItem(item);
  }
}

bool CZylWnd_TreeGroup::IsPartnerTab(int tab) const { return tab >= OwnTabs(); }

HWND CZylWnd_TreeGroup::NotifyWnd(int entry) const {
  return entry >= 0 && entry < m_nNotifyWndCount && m_pNotifyWnds ? m_pNotifyWnds[entry] : nullptr;
}

void CZylWnd_TreeGroup::PostToView(HWND view, WPARAM code, LPARAM lParam) const {
  if (view) ::PostMessage(view, kMsgZylProcessor, code, lParam);
}

// Posted, so it returns before the view acts. The session's own pointer travels as wParam and
// tells the receiver which session is meant.
void CZylWnd_TreeGroup::NotifyFunction(LPARAM data) const {
  if (m_hNotifyWnd) ::PostMessage(m_hNotifyWnd, m_nNotifyMsg, reinterpret_cast<WPARAM>(this), data);
}

// Swaps the visible tree and, between own tabs, the remembered function code and window type. The
// result tells whether the new tree has an item to show.
bool CZylWnd_TreeGroup::ShowTree(int tab) {
  if (!m_bCreated) return false;
  if (const int shown = TreeOfTab(m_nCurTree); shown >= 0) m_arrTree[shown].ShowWindow(SW_HIDE);
  const int treeIndex = TreeOfTab(tab);
  if (treeIndex < 0) return false;
  CTreeCtrl& tree = m_arrTree[treeIndex];
  tree.ShowWindow(SW_SHOW);
  const bool hasItem = tree.GetSelectedItem() || tree.GetFirstVisibleItem();
  const int left = m_nCurTree;
  // Tab 1 counts as an own tab only while the fund tab exists; after its removal the number
  // belongs to a partner, for which nothing is remembered.
  const bool leftOwnTab = left == kStockTree || (left == kFundTab && m_bFundTab);
  if (IsPartnerTab(tab)) {
    if (leftOwnTab) {
      m_arrTabFunctionCode[left] = m_nFunctionCode;
      m_arrTabWndType[left] = m_nNextWndType;
      PostToView(NotifyWnd(NotifyEntryOfTab(tab)), kProcessorShowSession, 0);
    }
  } else {
    if (left != tab && leftOwnTab) {
      m_arrTabFunctionCode[left] = m_nFunctionCode;
      m_arrTabWndType[left] = m_nNextWndType;
    }
    // Loaded only after the left tab's values are stored: going from tab 0 to tab 1 puts the
    // current code in slot 0, then takes over slot 1.
    m_nFunctionCode = m_arrTabFunctionCode[tab];
    m_nNextWndType = m_arrTabWndType[tab];
    PostToView(NotifyWnd(0), kProcessorShowSession, reinterpret_cast<LPARAM>(this));
  }
  // Changed last, because the steps above need the number of the tab being left.
  m_nCurTree = tab;
  return hasItem;
}

// Switches the views and the strip at once, but leaves the tree to a posted message that ends in
// ShowTree. m_nCurTree therefore still names the old tab when this returns.
void CZylWnd_TreeGroup::SwitchToTab(int tab, bool byKey) {
  if (!m_bCreated || tab < 0 || tab >= m_nTabCount) return;
  const int entry = NotifyEntryOfTab(tab);
  if (entry >= 0 && entry < m_nNotifyWndCount) {
    // From here on NotifyFunction posts to the view of this tab.
    m_hNotifyWnd = NotifyWnd(entry);
    for (int i = 0; i < m_nNotifyWndCount; ++i)
      if (HWND view = NotifyWnd(i)) ::ShowWindow(view, i == entry ? SW_SHOW : SW_HIDE);
    if (entry > 0) PostToView(m_hNotifyWnd, kProcessorPartnerShown, 0);
  }
  m_wndTabs.SetCurSel(tab);
  Invalidate();
  const UINT command = kFirstTabCommand + tab;
  if (byKey)
    PostMessage(kMsgZylProcessor, command, 0);
  else
    PostMessage(WM_COMMAND, command, 0);
}

void CZylWnd_TreeGroup::OnLButtonDown(UINT nFlags, CPoint point) {
  CPoint inStrip = point;
  MapWindowPoints(&m_wndTabs, &inStrip, 1);
  const int tab = m_wndTabs.TabAt(inStrip);
  // A click on the current tab goes to the base class, unless the strip's selection and the shown
  // tree have come apart.
  if (tab >= 0 && (tab != m_nCurTree || tab != m_wndTabs.GetCurSel()))
    SwitchToTab(tab, false);
  else
    CZylWnd::OnLButtonDown(nFlags, point);
}

BOOL CZylWnd_TreeGroup::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F11 && m_bCreated && m_nTabCount > 0) {
    // Wraps round: with three tabs, tab 2 is followed by tab 0.
    SwitchToTab((m_nCurTree + 1) % m_nTabCount, true);
    return TRUE;
  }
  if (pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_wndTabs.GetSafeHwnd())
    m_wndTabs.TrackHover(POINT{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)});
  return CZylWnd::PreTranslateMessage(pMsg);
}

void CZylWnd_TreeGroup::OnTabCommand(UINT id) { ShowTree(static_cast<int>(id - kFirstTabCommand)); }

LRESULT CZylWnd_TreeGroup::OnTabProcessor(WPARAM wParam, LPARAM) {
  // The count is checked on arrival, because a tab may have gone since the message was posted.
  if (wParam < kFirstTabCommand || wParam >= kFirstTabCommand + static_cast<WPARAM>(m_nTabCount)) return 0;
  ShowTree(static_cast<int>(wParam - kFirstTabCommand));
  return 1;
}

void CZylWnd_TreeGroup::OnTreeNotify(UINT id, NMHDR*, LRESULT* result) {
  OnTreeSelChanged(static_cast<int>(id - kFirstTreeId));
  *result = 0;
}

void CZylWnd_TreeGroup::OnTreeSelChanged(int treeIndex) {
  if (treeIndex < 0 || treeIndex >= kSessionTreeCount) return;
  const CTreeCtrl& tree = m_arrTree[treeIndex];
  const HTREEITEM selected = tree.GetSelectedItem();
  // -1 tells the view that nothing is selected.
  NotifyFunction(selected ? static_cast<LPARAM>(tree.GetItemData(selected)) : -1);
}
