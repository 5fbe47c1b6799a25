// The studio view's base: the one view of the host's main frame that carries the workbench.  A workbench module
// derives its studio view from CZylAppStudioView; the host creates it from the module's run-time class and calls
// it through the virtual operations below, whose base versions are neutral (they change nothing and answer
// "not handled").  The class also holds the application settings every module reads (the application slots)
// and the host's accelerator table of the workbench.
//
// Commands.  Every workbench command reaches OnZylProcessor(id, param): a WM_COMMAND without a control (lParam
// 0) that the view's own message map does not take (tool bar buttons, the studio box, menus) and every
// application accelerator (RegisterZylAppAccelerator) pressed anywhere in the host's main frame.
//
// Painting.  The base paints the header of the view through PaintStartHeader, given the client area; what the
// header leaves is the studio box's place.
//
// Owner thread only (the host's user-interface thread), except the application slots, which any thread may
// read and the host sets.
#pragma once

#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/menu.h"
#include "win/types.h"
#include "zylfc/ZylView.h"

class CQorNode;

// Setting 34: non-zero hides the messaging status window.
constexpr int kApplicationIntHideStatusWindow = 34;
// String 0: the application id the messaging login sends.
constexpr int kApplicationStringAppId = 0;

// Modifier bits of an application accelerator: kZylAccelNone alone is the bare key; Shift, Ctrl and Alt add
// their bits to it.
constexpr UINT kZylAccelNone = 0x8000;
constexpr UINT kZylAccelShift = 1;
constexpr UINT kZylAccelCtrl = 2;
constexpr UINT kZylAccelAlt = 4;

class CZylAppStudioView : public CZylView {
  DECLARE_DYNAMIC(CZylAppStudioView)

 public:
  CZylAppStudioView();
  ~CZylAppStudioView() override;

  // ---- Application slots (the host's settings of the workbench) ----------------------------------------

  // The integer setting of slot; 0 when the host set none.
  static int GetApplicationInt(int slot);
  // Copies the string setting of slot into buffer (size bytes with the NUL, cut at a character boundary);
  // "" when the host set none.  Returns the length copied; 0 for a null buffer or a size below 1.
  static int GetApplicationString(int slot, LPSTR buffer, int size);
  static BOOL SetApplicationString(int slot, LPCSTR text);
  static BOOL SetApplicationInt(int slot, int value);
  // An information value of the host (the start picture, the workbench's icons and flags); 0 = refused (for
  // instance a bitmap file that can't be loaded).
  static int SetApplicationInformation(int code, LPARAM value);
  static LPARAM GetApplicationInformation(int code);
  // The start picture: resource resourceId of the calling module, or (resourceId -1) the picture file at path,
  // drawn size big with trayText at (textX, textY) in colour; logo and icon are the workbench's icons, values
  // the picture's four layout values.
  static int LoadStartApplicationBitmap(int resourceId, LPCSTR path, SIZE size, LPCSTR trayText, HICON logo,
                                        HICON icon, const int values[4], int textX, int textY, COLORREF colour);

  // ---- Host operations of the studio view ----------------------------------------------------------------

  // An accelerator of the workbench in the host's main frame: key (a virtual-key code) with modifiers
  // (kZylAccelNone plus the kZylAccel* bits) sends command to this view's OnZylProcessor.  text is the menu
  // text and name the function's name (both GBK); n1, n2 and flag are the host's and kept.  A key and
  // modifiers registered already take the new command.  FALSE for a key of 0, modifiers without
  // kZylAccelNone, a command outside 1..0xFFFF (it travels as a WM_COMMAND) or a view without a window.
  BOOL RegisterZylAppAccelerator(UINT key, UINT modifiers, UINT command, int n1, int n2, LPCSTR text, LPCSTR name,
                                 int flag);
  // The help file and topic of the workbench: asks OnGetHelp; its result (non-zero: topic holds a topic).
  int GetHelpFile(CString& file, CString& topic, int& flag);
  // An additional question the host asks before the user logs out: owner answers it.  Null and "" ask none.
  void SetLogoutCheckAddation(CWnd* owner, LPCSTR question);
  CWnd* GetLogoutCheckOwner() const { return m_pLogoutCheckOwner; }
  const CString& GetLogoutCheckQuestion() const { return m_strLogoutCheckQuestion; }
  // Prints the view into dc (a printing DC, CDC::IsPrinting): the background and OnDraw, with IsZylPrinting
  // TRUE meanwhile, so a derived OnDraw prints its child windows' pictures too (they are not on paper by
  // themselves).
  void PrintZylView(CDC* dc);
  BOOL IsZylPrinting() const { return m_bPrinting; }
  // The host's management of its system messages.  Recorded (zylfc::RecordedHostCalls, "SetSystemMessage").
  void SetSystemMessage();

  // ---- Studio registrations: the host's menu bar, file types and views as the workbench fits them ------
  //
  // Each operation is recorded (zylfc::RecordedHostCalls, under its own name, with its arguments) and what it
  // sets is kept by the host (zylfc::StudioRegistrations) until the host's shutdown.  Names and texts are GBK.
  // Styles and icons are kept by name (or view id) even for a file type or view no module registered yet, as
  // the module that registers it may load later.  The host copies the bitmaps and icons it is given; the caller keeps its
  // own.

  // A top-level menu of the host's menu bar: name at position (1 the first of the workbench's menus; a
  // negative position counts from the host's own last menus, -2 before the last one).  A name registered
  // again moves to the new position.  FALSE for an empty name or position 0.
  BOOL RegistAppMenu(LPCSTR name, int position);
  // A button of the host's menu bar: caption and picture (null: the caption alone) width by height pixels, in
  // the host's two colours.  n1, n2 and n3 are the host's and recorded.  An id registered already is replaced
  // in its place.  FALSE for an id below 0, a size below 1 or a handle that is no bitmap.  A pressed button
  // reaches OnMenuBarButton(id).
  BOOL AddAppMenuButton(LPCSTR caption, int id, int n1, HBITMAP bitmap, int n2, int width, int height,
                        COLORREF colour1, COLORREF colour2, int n3);
  // Removes a menu-bar button; FALSE when there is none of that id.
  BOOL DeleteAppMenuButton(int id);
  // Style bits of a registered file type: remove taken away, then add.  FALSE for an empty name.
  BOOL ModifyZylRegistFileTypeStyle(LPCSTR fileType, DWORD remove, DWORD add);
  // Style bits of the document views of a file type's sub-type ("" or null: the file type itself).
  BOOL ModifyZylRegistFileTypeDocumentViewStyle(LPCSTR fileType, LPCSTR subType, DWORD remove, DWORD add);
  // The icon of a file type or of its sub-type ("" or null: the file type itself); a null icon takes the
  // icon away.  n1 is the host's and recorded.  FALSE for an empty name or a handle that is no icon.
  BOOL ModifyZylRegistFileTypeIcon(LPCSTR fileType, LPCSTR subType, HICON icon, int n1);
  // Style bits of a host view, given by its registered name or id: remove taken away, then add.  FALSE for
  // an empty name or id 0.
  BOOL ModifyZylViewStyle(LPCSTR viewName, DWORD remove, DWORD add);
  BOOL ModifyZylViewStyle(int viewId, DWORD remove, DWORD add);
  // The icon of a host view by name or id; a null icon takes it away.  FALSE for an empty name, id 0 or a
  // handle that is no icon.
  BOOL ModifyZylViewIcon(LPCSTR viewName, HICON icon);
  BOOL ModifyZylViewIcon(int viewId, HICON icon);
  // Style bits of the workbench in the host (its menu bar's make-up): remove taken away, then add.  Every
  // call, (0, 0) included, asks the host to lay its menu bar out again (counted: appStudioLayouts).
  BOOL ModifyAppStudioStyle(DWORD remove, DWORD add);
  // Fills menu with the host's languages (zylfc::HostLanguages) as radio items, the current one
  // (zylfc::HostLanguage) checked, after what menu holds.  Their commands are kZylLanguageCommandFirst + the
  // language's index.  The number of languages added; 0 for a null menu or one without a handle.
  int CreateLanguageMenu(CMenu* menu);

  // ---- Virtual operations the host calls (neutral in the base) -------------------------------------------

  // The host's frame menu, before it shows; 0.
  virtual int OnModifyFrameMenu(CMenu* menu, int reserved1, int reserved2, int reserved3, int reserved4,
                                int reserved5);
  // Fills the host's view menu and its submenus; 0.
  virtual int BuildViewMenu(CMenu* viewMenu, CMenu* frameColourMenu, CMenu* frameDisplayMenu, CMenu* toolBarMenu,
                            int reserved);
  // A command of the hot-key mode menu.
  virtual void OnHotKeyModeCommand(UINT command);
  // A pressed menu-bar button; 0.
  virtual int OnMenuBarButton(int id, int reserved1, int reserved2);
  // Paints the header into dc and shrinks rect, the area painted, to the studio box's place.  The base
  // paints nothing and leaves rect.
  virtual void PaintStartHeader(CDC* dc, LPRECT rect);
  // Questions to the market-data module; -1 (no module) in the base.
  virtual int QueryDataDefault();
  virtual int QueryDataPair(CString first, CString second);
  virtual int QueryDataPair2(CString first, CString second);
  virtual int QueryDataTriple(int number, CString first, CString second);
  // The menu-bar buttons for a login answer (null: none); 0.
  virtual int DrawMenuBarButtons(CQorNode* answer, int reserved);
  // A key of the traditional hot-key mode (a character when isCharacter); 1 when taken, 0 in the base.
  virtual int OnTraditionalHotKey(UINT key, UINT isCharacter, UINT modifiers);
  // View and quote commands; TRUE when the id is the view's, FALSE in the base.
  virtual BOOL DispatchCommand(UINT id, LPARAM param);
  // The last chance at a message (a key) nobody took: a WM_KEYDOWN the view gets that no accelerator and no
  // handler of a derived view took comes here.  Non-zero when taken, 0 in the base.
  virtual LRESULT OnZylLastAppProcessor(UINT message, WPARAM wParam, LPARAM lParam);
  // The chart module's calls into the studio view; FALSE in the base.
  virtual BOOL OnStockPopupMenu(int kind, void* first, void* second);
  // Fill a top-level menu of the host's menu bar, by its caption; 0 in the base.
  virtual int BuildMainMenuEx(CMenu* menu, CString caption);
  virtual int BuildMainMenu(CMenu* menu, CString caption);
  // A menu name the host is about to show; 0.
  virtual int OnMenuNameHook(CString name);
  // Opens the workbench's help; nothing in the base.
  virtual void OpenHelp();
  // The text the host shows as its title: "" keeps the host's own.
  virtual CString OnStudioTitle(LPCSTR title, LPCSTR text);
  // The notice popup at a screen point; nothing in the base.
  virtual void ShowNoticePopup(int kind, int x, int y);
  // The server the host shows in its server settings; 0 (none) in the base, the arguments untouched.
  virtual int GetServerCaption(CString& host, int* port, CString& caption);
  virtual int GetServerCaptionEx(CString& caption, CString& host, int* port);

  // ---- The view's data-channel operations --------------------------------------------------------------

  // A workbench command with its parameter (see the top); 0 in the base.
  virtual LRESULT OnZylProcessor(UINT code, LPARAM param);
  // The user's document was opened / is closing; 1 in the base.
  virtual int OnOpenUserDocument(int reserved1, int reserved2);
  virtual int OnCloseUserDocument(CString path, CString name);
  // The help of the view: file, topic and flag; non-zero when topic was set.  0 in the base.
  virtual int OnGetHelp(CString& file, CString& topic, int& flag);

 protected:
  void OnDraw(CDC* pDC) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool m_bPrinting = false;
  HWND m_hAcceleratorWnd = nullptr;  // the window the view's accelerators were registered with
  CWnd* m_pLogoutCheckOwner = nullptr;
  CString m_strLogoutCheckQuestion;
};

// The commands of CreateLanguageMenu's items: kZylLanguageCommandFirst + the language's index.
constexpr UINT kZylLanguageCommandFirst = 0xE880;

namespace zylfc {

// ---- The host's studio registrations (CZylAppStudioView's studio operations) ------------------------------

struct StudioAppMenu {
  std::string name;  // GBK
  int position;
};

struct StudioMenuButton {
  int id;
  std::string caption;  // GBK
  HBITMAP bitmap;       // the host's copy; null: the caption alone
  SIZE size;
  COLORREF colour1;
  COLORREF colour2;
};

// A style the host keeps for a file type, a file type's document views or a view.  A view given by id has
// an empty name; one given by name has id 0.
struct StudioStyle {
  std::string name;     // GBK
  int id;
  std::string subType;  // GBK; "" for the file type itself (and for views)
  DWORD style;
};

// An icon the host keeps for a file type (or its sub-type) or a view, named as StudioStyle.
struct StudioIcon {
  std::string name;
  int id;
  std::string subType;
  HICON icon;  // the host's copy; null: taken away
};

struct StudioViewAlias {
  std::string name;   // GBK: the view's registered name
  std::string alias;  // GBK
};

// What the studio operations set, each list in the order first set (a change keeps the place).
struct StudioRegistrationList {
  std::vector<StudioAppMenu> appMenus;
  std::vector<StudioMenuButton> menuBarButtons;
  std::vector<StudioStyle> fileTypeStyles;
  std::vector<StudioStyle> documentViewStyles;
  std::vector<StudioStyle> viewStyles;
  std::vector<StudioIcon> fileTypeIcons;
  std::vector<StudioIcon> viewIcons;
  std::vector<StudioViewAlias> viewAliases;  // of the views in the registry, in its order
  DWORD appStudioStyle = 0;
  int appStudioLayouts = 0;  // ModifyAppStudioStyle calls
};
// The handles are the host's, valid until ReleaseStudioRegistrations.
StudioRegistrationList StudioRegistrations();
// Forgets every studio registration and deletes the host's copies of bitmaps and icons; the host language
// goes back to simplified Chinese.  At the host's shutdown (ReleaseHostRegistrations).
void ReleaseStudioRegistrations();

// The host's languages, in menu order.
struct HostLanguageChoice {
  int codePage;
  std::string caption;  // GBK
};
constexpr int kLanguageSimplifiedChinese = 936;
constexpr int kLanguageTraditionalChinese = 950;
constexpr int kLanguageEnglish = 1252;
std::vector<HostLanguageChoice> HostLanguages();
// The language the host shows its texts in; kLanguageSimplifiedChinese until set.  Setting a code page
// that is not one of HostLanguages() is refused (false).
int HostLanguage();
bool SetHostLanguage(int codePage);

// An application accelerator as the host keeps it.
struct AppAccelerator {
  UINT key;
  UINT modifiers;  // kZylAccelNone plus kZylAccel* bits
  UINT command;
  std::string text;  // GBK
  std::string name;  // GBK
  HWND target;       // the studio view that registered it
};

// The accelerators in the order they were registered (a key registered again keeps its place).
std::vector<AppAccelerator> AppAccelerators();

// Translates a key message of a window of the host's main frame: a WM_KEYDOWN or WM_SYSKEYDOWN whose key and
// modifiers (GetKeyState) are a registered accelerator becomes WM_COMMAND (command, code 1) to the view that
// registered it.  True when the message was an accelerator (it must then not be dispatched).  The studio view
// calls it for its own windows; the host's main frame for every window below it.
bool TranslateAppAccelerator(const MSG& message);

// Forgets the accelerators of a view (its window went) or, with null, all of them (the host's shutdown).
void RemoveAppAccelerators(HWND target);

}  // namespace zylfc
