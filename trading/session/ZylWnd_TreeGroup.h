// The session window of one trading login and, above all, its data: the login's connection ids, shareholder
// accounts and default accounts, the table of cached requests, the request status and its history, the
// function chosen and the window to show next, the texts order windows hand to each other, the pre-set orders
// and the stock-category buffers.  Every trading window reads its accounts from the current session (the
// function view's m_pCurSession) and writes its status into it.
//
// Account passwords: the shareholder records carry the account's password where the control reads it; every
// array of them is wiped when freed, and no password is logged, shown or saved.
//
// Owner thread: the host's user-interface thread.  The request table, the connection-id list and the
// shareholder records each have a re-entrant lock, taken for the duration of one operation.
#pragma once

#include <list>
#include <vector>

#include "core/KestroTradeCtrl.h"
#include "session/TradeRecords.h"
#include "win/cstring.h"
#include "win/sync.h"
#include "win/treeview.h"
#include "zylfc/DockViewTabCtrl.h"
#include "zylfc/ZylWnd.h"

class CKestro_FunView;

namespace kestro {

inline constexpr int kLoginAccountMax = 12;
inline constexpr int kLoginAccountSize = 92;
inline constexpr int kLoginRecordSize = 184;
inline constexpr int kStatusHistoryRoom = 100;
inline constexpr int kFormStateSlots = 30;
inline constexpr int kFormStateSize = 48;
inline constexpr int kMultiStockRowSize = static_cast<int>(sizeof(tagMultiStockRow));  // 325
inline constexpr int kStockCategoriesSize = 1512;
inline constexpr int kCategoryRowSize = 16;
inline constexpr int kTabCountAtStart = 2;
inline constexpr int kWaitAfterLogoutMs = 600;

// The session's function trees and their tab strip.
inline constexpr int kSessionTreeCount = 30;
inline constexpr UINT kFirstTreeId = 40100;
inline constexpr UINT kFirstTabCommand = 40110;
inline constexpr UINT kTabStripId = 40099;
inline constexpr int kTabHeight = 20;
inline constexpr short kTreeItemHeightAtStart = 14;
inline constexpr WPARAM kProcessorShowSession = 20995;  // lParam: the session
inline constexpr WPARAM kProcessorPartnerShown = 21012;

// CloseConnects modes besides a connection id.
inline constexpr int kCloseEach = -1;  // logout each; delete it too when order handlers are registered
inline constexpr int kCloseAll = -2;   // logout and delete each

// The analysis data module's code for the current stock category and its rows.
inline constexpr char kVandDataName[] = "ZylVandData";
inline constexpr int kVandDataCategoryRows = 0x10000002;

// yyyymmdd and hhmmss of the local time on the platform clock.
struct LocalStamp {
  int date;
  int time;
};
LocalStamp LocalStampNow();
int TodayDate();
int TimeOfDayNow();

}  // namespace kestro

class CZylWnd_TreeGroup : public CZylWnd {
  DECLARE_DYNCREATE(CZylWnd_TreeGroup)

 public:
  CZylWnd_TreeGroup();
  ~CZylWnd_TreeGroup() override;

  // The function view whose road this session's own requests and reads take.
  void SetFunView(CKestro_FunView* view) { m_pFunView = view; }
  CKestro_FunView* GetFunView() const { return m_pFunView; }
  // The host's login: its password goes into the shareholder records the control returns (unless the login
  // type is "H"), as the requests of those accounts carry it.
  void SetHostLogin(LPCSTR password, LPCSTR loginType);
  // Adds a trading connection id of this login (in the order added).
  void AddConnectID(int connectId);

  // The first non-negative connection id, or -1.
  int GetConnectID();
  bool HasConnectID(int connectId) const;

  // The first entry with the key of the account index and request code, into item (when given); false, with
  // item's +85 = 0 and +93 = 7, when there is none.
  bool GetRequestItem(short accountIndex, int requestCode, tagTradeReqItem* item);
  // Overwrites the entry with item's key, or appends it.
  bool SetRequestItem(const tagTradeReqItem& item);

  // Re-reads the shareholder records of one connection of this session from the control; the record count.
  int RefreshHolders(int connectId);
  // Makes record the default shareholder account of its market and board: it takes the place of every default
  // of that market and board, or is appended when there is none.
  void SetDefaultHolder(const tagAns_Fun1020_Ext& record);
  // 1 when the login answer of the session's connection lists the function number, else 0.
  int IsFunctionOpen(int functionNumber);

  // Makes the given status current, stamped with today's date and time, and pushes the stamped copy at the
  // front of the history.  A null status does nothing.
  void SetStatusInfo(const tagTradeStatus* status);
  void SetNotifyWnds(const HWND* windows, UINT message, int count);
  // Seconds from time2 to time1, both hhmmss.
  static int GetTimeSpan(int time1, int time2);
  // Fills the category buffer with the rows of the current stock category from the analysis data module.
  void LoadStockCategories();

  // Withdraws the accounts and logs out each connection of the session, then closes it by mode (kCloseEach,
  // kCloseAll or one connection id, which ends the walk).  orderHandlerCount: the settings' count of order
  // handlers; documentClosing: the user's document is closing, so nobody is asked.  1 when a connection was
  // handled, else 0.
  int CloseConnects(int mode, int orderHandlerCount = 0, bool documentClosing = false);

  // The pre-set orders of the account of the login answer record (kLoginRecordSize bytes): 1 when some were
  // loaded from today's file, else 0.
  int LoadPreOrders(const char* loginRecord);
  // Writes the pre-set orders to their file and frees them: 1 when written, -1 without a key.  0 when the file
  // can't be written (logged): the orders and the key stay, and the file keeps what it held.
  int SavePreOrders();
  // Writes the pre-set orders to their file and keeps them; answers as SavePreOrders.
  int WritePreOrders();
  // After a save that answered 0, before a step that drops the orders (a logout, the exit): tells the user the
  // pre-set orders could not be saved and asks whether to go on without them; true when the user goes on.
  bool GoOnWithUnsavedPreOrders();
  // The user's document is about to close, which nobody can stop: saves the pre-set orders into his folder.
  // While the save fails the user is told and asked (GoOnWithUnsavedPreOrders); "no" tries again (he may free
  // the disk meanwhile), "yes", or no answer at all, drops the orders (the failure is logged).
  void SavePreOrdersBeforeTheUserLeaves();
  // Counts the pre-set orders; each out pointer may be null.  next: seconds to the next waiting order, -1
  // when none waits.
  void GetPreOrderInfo(int* total, int* sent, int* inactive, int* waiting, int* next) const;
  // The answer to the pre-set order in flight, the request numbered number on connectId, arrived: its record
  // takes the answer code and the result text of that request's own answer.  True when a record took it.
  bool RecordPreOrderAnswer(int connectId, short number);

  // ---- Function trees and tab strip (session/SessionTrees.cpp) ----

  // Fills the stock and fund trees from the catalogue for this session's login (logged in) or with the
  // first items only.  The fund tab goes when the login offers no funds.
  void RebuildFunctionTrees(bool loggedIn);
  // Switches to the tab of the code's group and selects the item whose data is the code, searched below
  // start (the top level when null).
  void SelectFunction(HTREEITEM start, int functionCode);
  // Hides the current tree and shows tree tab; remembers and restores the function shown per tab.  True when
  // the tree has a selected or a visible item.
  bool ShowTree(int tab);
  // Goes to tab (a click on the strip, or F11 with the next one after the current, the first after the last).
  void SwitchToTab(int tab, bool byKey);
  // Re-applies the tree font, colours and item height from the settings.
  void SetTreeFont();
  // Posts m_nNotifyMsg (this session, the selected item's data or -1) to m_hNotifyWnd.
  void OnTreeSelChanged(int treeIndex);
  // The tree a partner module's next tab gets (the trees after the stock and fund trees, in order), or null
  // when every tree is taken.
  CTreeCtrl* NextPartnerTree();
  // A partner module added a tab for that tree to the strip; its view is entry notifyEntry of the notify
  // windows.
  void AddPartnerTab(int notifyEntry);
  CTreeCtrl& Tree(int index) { return m_arrTree[index]; }
  CDockViewTabCtrl& TabStrip() { return m_wndTabs; }
  bool HasFundTab() const { return m_bFundTab; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nCurTree = 0;

  // ---- Data: the windows read and write these directly ----

  CKestro_TradeCtrl m_pTradeCtrl;

  CCriticalSection m_csReqItems;
  bool m_bReqItemsLock = false;  // the lock exists; table operations take it only while it does
  tagTradeReqItem* m_pReqItems = nullptr;
  int m_nReqItemMax = 0;
  int m_nReqItemCount = 0;

  CCriticalSection m_csConnectIDs;
  std::list<int> m_lstConnectID;

  tagAns_Fun1020_Ext* m_pHolders = nullptr;
  int m_nHolderCount = 0;
  int m_nHolderMax = 0;
  CCriticalSection m_csHolders;

  char m_arrLoginAccount[kestro::kLoginAccountMax][kestro::kLoginAccountSize]{};
  int m_nLoginAccountCount = 0;

  tagAns_Fun1020_Ext* m_pDefHolders = nullptr;
  int m_nDefHolderCount = 0;
  int m_nDefHolderMax = 0;

  char m_QuickOrder[240]{};

  HWND m_hNotifyWnd = nullptr;
  HWND* m_pNotifyWnds = nullptr;
  int m_nNotifyWndCount = 0;
  UINT m_nNotifyMsg = 0;

  int m_nFunctionCode = 0;
  int m_nNextWndType = 0;
  char m_szStockCode[8]{};
  char m_szFundAccount[16]{};
  tagTradeConnect m_Connect{};

  CString m_strHolderCode;
  CString m_strStockCode;
  CString m_strHandOver1;
  CString m_strHandOver2;
  CString m_strHandOver3;
  CString m_strStockName;

  int m_arrTabFunctionCode[2] = {-1, -1};
  int m_arrTabWndType[2] = {3, 61};
  int m_nTabCount = kestro::kTabCountAtStart;
  int m_bAlive = 1;
  char m_arrFormState[kestro::kFormStateSlots][kestro::kFormStateSize]{};

  tagTradeStatus m_Status{};
  tagTradeStatus* m_pStatusHistory = nullptr;
  int m_nStatusHistoryMax = kestro::kStatusHistoryRoom;
  int m_nStatusHistoryCount = 0;

  int m_nMultiStockCurRow = 0;
  char* m_pMultiStockRows = nullptr;
  int m_nMultiStockRowCount = 0;

  char m_StockCategories[kestro::kStockCategoriesSize]{};
  char m_szCategoryName[128]{};
  char* m_pCategoryBuf = nullptr;
  int m_nCategoryBufSize = 0;
  int m_nCategoryCount = 0;

  char m_szSysPath[128]{};
  tagPreShotOrder m_PreOrderInFlight{};
  tagPreShotOrder* m_pPreOrders = nullptr;
  int m_nPreOrderMax = 0;
  int m_nPreOrderCount = 0;
  CString m_strPreOrderKey;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnTreeNotify(UINT id, NMHDR* header, LRESULT* result);
  void OnTabCommand(UINT id);
  LRESULT OnTabProcessor(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void CreateTrees();
  void LayOutTrees(int cx, int cy);
  void PostToView(HWND view, WPARAM code, LPARAM lParam) const;
  void NotifyFunction(LPARAM data) const;
  HWND NotifyWnd(int entry) const;
  bool IsPartnerTab(int tab) const;
  int OwnTabs() const { return m_bFundTab ? 2 : 1; }
  // The tree tab shows (-1 for none), and the notify window entry of its view (0 for the stock and fund
  // tabs, -1 for none).
  int TreeOfTab(int tab) const;
  int NotifyEntryOfTab(int tab) const;

  // The partner modules' tabs in strip order, after the stock and fund tabs.
  struct PartnerTab {
    int tree;
    int notifyEntry;
  };
  std::vector<PartnerTab> m_partnerTabs;

  CTreeCtrl m_arrTree[kestro::kSessionTreeCount];
  CDockViewTabCtrl m_wndTabs;
  CImageList m_imageList;
  CFont m_fontTreeObject;
  bool m_bCreated = false;
  bool m_bFundTab = true;

  void AppendHolder(tagAns_Fun1020_Ext*& array, int& count, int& max, const tagAns_Fun1020_Ext& record, int growBy);
  void ReplaceHoldersOf(int connectId, const tagAns_Fun1020_Ext* records, int count);
  void AddDefaultHolders();
  const tagAns_Fun1020_Ext* FirstHolderOf(int connectId) const;
  void LogoutConnection(int connectId, const tagAns_Fun1020_Ext& holder);
  bool ConfirmCloseWithOtherHandlers();
  CString PreOrderFilePath() const;
  void FreePreOrders();
  // The question of GoOnWithUnsavedPreOrders: the button pressed, 0 for none.
  int AskAboutUnsavedPreOrders();

  CKestro_FunView* m_pFunView = nullptr;
  char m_szHostPassword[33]{};
  char m_szHostLoginType[5]{};
};
