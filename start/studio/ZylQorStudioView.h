// The workbench's studio view: the view of the host's main frame that carries the workbench.  The host makes
// it from the run-time class the start module hands over and calls it through the slots of
// CZylAppStudioView.  The view owns the studio box ("我的工作台", the function groups), paints the header strip
// above it (PaintStartHeader, studio/StartHeader.cpp), takes the workbench's commands (OnZylProcessor; the
// routing lives in studio/StudioRouting.cpp) and forwards a few hooks to the analysis modules.
//
// The module keeps one pointer to the live view (g_pStudioView, core/StartModule.h): set by the constructor
// and at creation, cleared by the destructor.
//
// Owner thread only: everything runs on the host's user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/StudioRecords.h"
#include "notice/ZylQorRemarkHtmlFrame.h"
#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/hotkey.h"
#include "win/menu.h"
#include "zylfc/ZylAppStudioBox.h"
#include "zylfc/ZylAppStudioView.h"

class CZylResource;
class CZylStartResource;
class StudioRouting;

namespace dawnpad {
// A configured menu-bar button: kind at 0 (1 trading, 2 program, 3 web page), enabled at 1, text from 17.
constexpr int kMenuBarButtonEntrySize = 240;
constexpr int kMenuBarButtonEntryCount = 8;
}  // namespace dawnpad

class CZylQorStudioView : public CZylAppStudioView {
  DECLARE_DYNCREATE(CZylQorStudioView)

 public:
  // Header links (m_nHoverLink).
  static constexpr int kNoLink = -1;
  static constexpr int kHelpLink = 0;
  static constexpr int kUserLink = 1;

  // Command ranges the chart module puts into the workbench's menus; the id goes back to it.
  static constexpr UINT kChartCommandBFirst = 41700;
  static constexpr UINT kChartCommandBLast = 41799;
  static constexpr UINT kChartCommandAFirst = 41800;
  static constexpr UINT kChartCommandALast = 41899;
  // The hot-key mode commands: the command of mode m (m_nHotKeyMode) is kEnhancedModeCommand + m.
  static constexpr UINT kEnhancedModeCommand = 9660;
  static constexpr UINT kTraditionalModeCommand = 9661;
  // Posted by the notice frame to its owner once it faded out.
  static constexpr UINT kNoticeClosedMessage = 999;
  // The common tool bar's messaging button, whose drop-down is the messaging menu.
  static constexpr UINT kMessagingButton = 52814;

  CZylQorStudioView();
  ~CZylQorStudioView() override;

  // ---- Slots of CZylAppStudioView ------------------------------------------------------------------------

  // Paints the header strip into dc and shrinks rect to the studio box's place (studio/StartHeader.cpp).
  void PaintStartHeader(CDC* dc, LPRECT rect) override;
  // The market-data module's answers (ResourceData of "ZylVandData"); -1 without the module.
  int QueryDataDefault() override;
  int QueryDataPair(CString first, CString second) override;
  int QueryDataPair2(CString first, CString second) override;
  int QueryDataTriple(int number, CString first, CString second) override;
  // View and quote commands (studio/StudioRouting.cpp): 1 when handled, 0 when the id is not one of them.
  BOOL DispatchCommand(UINT id, LPARAM param) override;
  // The last chance at a key: a typed '.', digit or letter opens the chart module's keyboard wizard.
  LRESULT OnZylLastAppProcessor(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The chart module's calls into the studio view (studio/StudioRouting.cpp).
  BOOL OnStockPopupMenu(int kind, void* first, void* second) override;
  int OnMenuNameHook(CString name) override;
  // Opens the help file next to the host program in the help viewer.
  void OpenHelp() override;
  int GetServerCaption(CString& host, int* port, CString& caption) override;
  // As GetServerCaption; 31 when the market-data module reports its own server, else 2.
  int GetServerCaptionEx(CString& caption, CString& host, int* port) override;

  // ---- The data channel ------------------------------------------------------------------------------------

  // Routes one workbench command to its owner (studio/StudioRouting.cpp).
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // Log-off: saves the studio box's layout into the user's folder, closes his notice and forgets its page.
  int OnCloseUserDocument(CString path, CString name) override;
  // The workbench's help topic.
  int OnGetHelp(CString& file, CString& topic, int& flag) override;

  // ---- Workbench menus (studio/MainMenu.cpp, studio/ViewMenus.cpp) ----
  // The host's top-level menu captioned caption: the workbench's own menus are emptied and filled again, three
  // captions go to the chart module and two to other modules, any other menu stays as it is.  1.
  int BuildMainMenu(CMenu* menu, CString caption) override;
  // BuildMainMenu; 0.
  int BuildMainMenuEx(CMenu* menu, CString caption) override;
  // The host's view menu with the frame, tool bar, language, hot-key-mode and tool-view popups; 0.
  int BuildViewMenu(CMenu* viewMenu, CMenu* frameColourMenu, CMenu* frameDisplayMenu, CMenu* toolBarMenu,
                    int reserved) override;
  // Leaves the host's frame menu as it is; 0.
  int OnModifyFrameMenu(CMenu* menu, int reserved1, int reserved2, int reserved3, int reserved4,
                        int reserved5) override;
  void BuildToolViewsMenu();
  void BuildMessagingMenu();
  // A command of the chart module's menus goes back to it; nothing without the module.
  void DoChartStudioCommand(int command);

  // ---- Chart hot-key modes (studio/HotKeyModes.cpp) ----
  // 9660 the enhanced mode, 9661 the traditional mode, each told to the chart module and saved in UserDef.ini
  // (VandChartHotKeyMode); other commands do nothing.
  void OnHotKeyModeCommand(UINT command) override;
  // The traditional mode's key tables: 1 when the key was taken, 0 to let the host go on (every key in the
  // enhanced mode, a key outside the tables).  A key that is not taken leaves the request record as it was.
  int OnTraditionalHotKey(UINT key, UINT isCharacter, UINT modifiers) override;
  // The mode UserDef.ini keeps (VandChartHotKeyMode), read at document open: "CT" switches to the traditional
  // mode as 9661 does; any other text, or none, keeps the mode as it is.
  void ApplySavedHotKeyMode(const char* savedMode);
  int HotKeyMode() const { return m_nHotKeyMode; }
  const dawnpad::ChartRequest& LastChartRequest() const { return m_chartRequest; }

  // ---- Notice popup (studio/NoticePopup.cpp) ----
  // The host asks for the notice pop-up at screen point (x, y) (kind: bit 0 set, else nothing happens): the
  // notice frame (notice/ZylQorRemarkHtmlFrame.h) shown above the point, or faded out when it shows already.
  // Without a notice page, the fall-back page (application string 81) opens in the browser unless kind is -1.
  void ShowNoticePopup(int kind, int x, int y) override;
  CZylQorRemarkHtmlFrame* NoticeFrame() const { return m_pNoticeFrame.get(); }

  // ---- Document open and the menu bar (studio/StudioDocument.cpp) ----
  // Fits the host's workbench to the edition and the modules present: hot key (once per view), file types,
  // views, aliases, application menus and the tool bar buttons that show.
  int OnOpenUserDocument(int reserved1, int reserved2) override;
  // The menu-bar buttons from the login answer and the settings; a null answer removes buttons 1 and 2.  The
  // notice page (application string 80) becomes the answer's "Popup" when it has "BillHtml" entries, or none.
  int DrawMenuBarButtons(CQorNode* answer, int reserved) override;
  int OnMenuBarButton(int id, int reserved1, int reserved2) override;
  // An empty text: the host keeps its own title.
  CString OnStudioTitle(LPCSTR title, LPCSTR text) override;
  // A configured menu-bar button (ids 100 + index): kind (1 trading, 2 program, 3 web page), enabled, text.
  // Only the installation's own settings fill them; FALSE for an index out of range.
  BOOL SetMenuBarButtonEntry(int index, int kind, bool enabled, LPCSTR text);
  BOOL IsMakerEdition() const { return m_bMakerEdition; }

  // ---- Tool and menu operations ----------------------------------------------------------------------------

  // Tool and module commands (studio/StudioRouting.cpp): 1 when handled, 0 otherwise.
  BOOL DispatchToolCommand(UINT id, LPARAM param = 0);
  void OnSectorCommand(UINT command);
  void OnEditionLinkCommand(UINT command);
  void OnEditionViewCommand(UINT command);
  void ShowMultiStockDropDown();
  void ShowMessagingDropDown();
  void ShowCalculatorDropDown();
  // screenRect: a RECT*; menu: a CMenu*; securityRecord: the caller's 136 bytes (dawnpad::SecurityRecord).
  void TrackStockMenu(void* screenRect, void* securityRecord);
  void FillStockMenu(void* menu, void* securityRecord, int alternateIds);
  void TrackChartPopup(int x, int y, WPARAM wParam, LPARAM lParam);

  // Keeps the code and market texts of the security record a caller hands in (136 bytes); nothing else of it,
  // so the pointer the caller's record may carry is never copied or freed here.
  void SetStockRecord(const BYTE* callerRecord);
  const dawnpad::SecurityRecord& StockRecord() const { return m_stockRecord; }

  // The hit rectangles the last header painting set, and the place it left for the studio box.
  const CRect& HelpLinkRect() const { return m_rcHelpLink; }
  const CRect& UserLinkRect() const { return m_rcUserLink; }
  const CRect& StudioBoxRect() const { return m_rcStudioBox; }
  int HoverLink() const { return m_nHoverLink; }
  CZylAppStudioBox& StudioBox() { return m_wndStudioBox; }
  // The picture UserDef.ini's CallCenterBmp names in the studio's icon folder; null without one.
  HBITMAP CallCenterBitmap() const { return m_hCallCenterBmp; }

  // The analysis modules' resource objects, looked up by name on first use and then kept; null (and looked
  // up again next time) while the host does not know the name.
  CZylResource* ChartResource();
  CZylResource* BaseViewResource();
  CZylResource* TradeResource();

 protected:
  void OnDraw(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnChartCommandA(UINT id);
  void OnChartCommandB(UINT id);
  void OnCalculatorDropDown();
  void OnDataMaintenanceDropDown();
  void OnMessagingDropDown();
  LRESULT OnNoticeClosed(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  friend class StudioRouting;
  friend class CZylStartResource;

  using MenuBarButtonEntry = std::array<std::uint8_t, dawnpad::kMenuBarButtonEntrySize>;

  // The information value of the host that may give the header picture instead of the module's own.
  static constexpr int kApplicationInfoHeaderPicture = 15;

  std::array<CMenu*, 14> PopupMenus();
  // OnCreate's steps.
  void SetEditionApplicationSlots();
  void LoadBitmaps();
  void AddFunctionGroups();
  void RegisterAccelerators();
  void SetUpCommonToolBar();
  // Moves the studio box to the place the last header painting left it, once creation has shown it.
  void PlaceStudioBox();
  // The header link under point: kHelpLink, kUserLink or kNoLink.
  int HeaderLinkAt(CPoint point) const;
  void InvalidateHeaderLink(int link);
  void OpenUserDetails();
  // The hide-window hot key: hides the host's main window when it shows, else shows and activates it.
  void ToggleMainWindow();
  // ResourceData of "ZylVandData" called directly; -1 without the module.
  int QueryMarketData(int code, WPARAM wParam, LPARAM lParam, char* buffer);
  static CZylResource* KeptResource(CZylResource*& kept, LPCSTR name);
  // ---- Document open and the menu bar ----
  void RegisterHideKey();
  void ShowModuleToolButtons();
  void ModifyFileTypes();
  void ModifyViews();
  void ModifyIcons();
  void RegisterAppMenus();
  void RegisterCommonMenus();
  // A menu-bar button of the studio's size (49 by 21, or the given width).
  void AddMenuBarButton(LPCSTR caption, int id, HBITMAP bitmap, int width = 49);
  void AddForumButton();
  void AddShopAndTrainingButtons();
  void RunMenuBarEntry(int index);
  BOOL m_bMakerEdition = FALSE;
  CBitmap m_bmpForum;  // ForumBmp of UserDef.ini, when it loads

  // ---- Workbench menus: the builders' steps ----
  void FillSystemMenu(CMenu& menu);
  void FillCommunicationMenu(CMenu& menu);
  void FillToolsMenu(CMenu& menu);
  void AddModulePopups(CMenu& menu);
  void AddAnalysisStyles(CMenu& viewMenu);
  void AddHotKeyModeMenu(CMenu& viewMenu);
  // The index module's sector request for a security record (200 bytes) and the sector view.
  void RequestSector(dawnpad::StockDataRecord& record);

  // ---- Chart hot-key modes ----
  // Sends m_chartRequest to the active analysis chart, or opens its view; 1 (taken) even without a chart.
  int DispatchChartRequest();
  // F5 repeats within 100 ms of the last one taken are not taken.
  // Whether F5 is taken now: not within 100 ms of the last F5 taken by any studio view of the module.
  bool TakeRepeatedKey();

  // The window list the start resource hands out with its code 10.
  dawnpad::WindowList m_viewList;
  int m_nHotKeyMode = 0;  // 0 enhanced, 1 traditional
  dawnpad::ChartRequest m_chartRequest{};
  BOOL m_bLayoutReady = FALSE;
  CRect m_rcStudioBox{};
  CBitmap m_bmpHeader;                         // 7551: four 40-pixel bands, one per colour scheme
  CBitmap m_bmpUserButton;                     // 2034: three 19-pixel bands of the user-details button
  std::array<CBitmap, 4> m_bmpMenuBarButtons;  // 7572, 7570, 7571, 7552
  HBITMAP m_hCallCenterBmp = nullptr;          // CallCenterBmp of UserDef.ini; null when there is none
  int m_nHoverLink = kNoLink;
  CRect m_rcHelpLink{};
  CRect m_rcUserLink{};
  char m_szMenuBarAddress3[256]{};
  char m_szMenuBarAddress4[256]{};
  std::array<MenuBarButtonEntry, dawnpad::kMenuBarButtonEntryCount> m_arrMenuBarButtons{};
  CZylAppStudioBox m_wndStudioBox;
  // Popup menus: made empty by the constructor, re-made by their builders.
  CMenu m_menuMessaging;
  CMenu m_menuCalculator;
  CMenu m_menuQuoteMonitor;
  CMenu m_menuQuoteAlarm;
  CMenu m_menuSectorIndex;
  CMenu m_menuHongKongBroker;
  CMenu m_menuOnlineBranch;  // "我的网上营业部"
  CMenu m_menuBroker;        // "我的经纪人"
  CMenu m_menuMoreStyles;
  CMenu m_menuToolViews;
  CMenu m_menuHotKeyMode;
  CMenu m_menuLanguage;
  CMenu m_menuEditionFrameColour;
  CMenu m_menuEditionFrameDisplay;
  // The security of the last stock popup: only its code and market texts (SecurityRecord::TakeTexts).
  dawnpad::SecurityRecord m_stockRecord;
  CZylResource* m_pChartResource = nullptr;
  CZylResource* m_pBaseViewResource = nullptr;
  CZylResource* m_pTradeResource = nullptr;
  ATOM m_atomHideKey = 0;
  std::unique_ptr<CZylQorRemarkHtmlFrame> m_pNoticeFrame;  // the notice frame while it exists
};
