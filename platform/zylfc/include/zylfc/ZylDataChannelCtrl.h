// The host's data channel: the registry of resources and the resource-data channel between modules, the
// host's information and notices, its files, and the saved data of every object that derives from it.
//
// The static services reach the host and may be called from any thread; the saved data belongs to one
// object and is used on that object's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "win/cstring.h"
#include "win/geometry.h"
#include "win/runtime_class.h"
#include "win/types.h"
#include "zylfc/ZylPropertyCtrl.h"

class CWnd;
class CZylDocument;
class CZylRegistZylFileType;
class CZylResource;

namespace zylfc {
class SaveDataSet;
enum class SaveDataMemberKind : std::uint32_t;
}

// The HTML Help viewer's command that shows a topic (HtmlHelp).
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// The HTML Help viewer: the host records the call (zylfc::RecordedHostCalls) and shows nothing; null (no viewer
// window).
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

class CZylDataChannelCtrl {
 public:
  CZylDataChannelCtrl();
  virtual ~CZylDataChannelCtrl();
  CZylDataChannelCtrl(const CZylDataChannelCtrl&) = delete;
  CZylDataChannelCtrl& operator=(const CZylDataChannelCtrl&) = delete;

  // ---- Resources ---------------------------------------------------------------------------------------

  // Registers a resource class under a numeric id and a name (compared exactly).  FALSE, with nothing
  // registered, for a null or empty name, a class not derived from CZylResource, or an id or name that is
  // registered already.  The host creates the class's object.
  static BOOL RegistZylExtResource(int id, LPCSTR name, LPCSTR caption, CRuntimeClass* runtimeClass);

  // Calls ResourceData of the resource object registered under name and returns its result.  A name with no
  // object gives -1 and the reason in buffer.  Texts put into buffer are cut to length bytes including their
  // NUL; a null buffer or a length of 0 receives nothing.
  static LONG GetResourceData(LPCSTR name, int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                              char** out);

  // The resource object registered under name, or null when there is none.
  static CZylResource* GetResourceClass(LPCSTR name);

  // ---- Document file types and views -------------------------------------------------------------------

  // A document file type under a name and id, handled by fileTypeClass.  The host records it
  // (zylfc/HostRegistrations.h).  FALSE for an empty name, a null class, or a name or id registered already.
  static BOOL RegistZylFileType(LPCSTR name, int id, int iconId, CRuntimeClass* fileTypeClass, DWORD style);
  // The file-type object of a registered name (its class made by the host at registration, and its
  // registration hook run); null when none.
  static CZylRegistZylFileType* GetHft(LPCSTR name);
  // The file type whose registered extension ends path (compared without regard to case); null when none.
  static CZylRegistZylFileType* GetZylRegistFileType(LPCSTR path);
  // Opens the file as a document of its registered type: the document of that path when one is open
  // (its view shown), else a new one with its view.  Null when no file type knows the extension or the
  // document can't be made.  show: non-zero shows the view.
  static CZylDocument* OpenZylRegistFile(LPCSTR path, int show = 1, int reserved = 0);
  // ---- The view registry ---------------------------------------------------------------------------------
  //
  // The host's views: the dock views the modules registered (CZylResource::LoadDockView) and the workbench's
  // start and studio views the host made (zylfc/HostRegistrations.h), in the order they were made.  Each has
  // an id, a name (its registered caption), an alias name ("" until SetZylViewAliasName) and a second value,
  // the view's instance number, which is 0 for every view of this host.  One view is the active one: the
  // view made active last (ActiveZylView), until it is gone.

  // The dock view registered under viewId, or null when there is none.  instance: -1 (any).  open:
  // non-zero also shows it.
  static CWnd* GetZylView(int viewId, int instance = -1, int open = 0);
  // The view whose name is name (compared exactly), or null.  open: non-zero also shows it.
  static CWnd* GetZylView(LPCSTR name, int open);
  // The window of the dock view registered under viewId, without showing it; null when there is none, or
  // when viewClass is given and the view is not of that class.  instance and n: -1 (any).
  static CWnd* GetZylWnd(int viewId, int instance = -1, int n = -1, CRuntimeClass* viewClass = nullptr);
  // Shows the host's floating frame, where dock views of the floating style live.  The host keeps no frame
  // of its own: it records the call (zylfc::RecordedHostCalls).
  static void ShowFloatFrame();
  // Shows the view and makes it the active one.  FALSE when there is no such view.
  static BOOL ActiveZylView(int viewId, int instance = -1, int n1 = 0, int n2 = 1);
  static BOOL ActiveZylView(LPCSTR name, int n);
  static BOOL ActiveZylView(CWnd* view);
  // Shows (show non-zero) or hides one of the host's views, given by its window.  FALSE for a window that is
  // no view of the host.  The other arguments are the host's placement hints, not used here.
  static BOOL ShowZylView(CWnd* view, int show, int n1 = -1, int n2 = -1, int n3 = 0, int n4 = 0);
  // Hides this object's window when it is one of the host's views (Esc in a dock view).  FALSE otherwise.
  // reserved: 0.
  BOOL HideZylView(int reserved = 0);
  // The active view, or null.  reserved: 0.
  static CWnd* GetActiveZylView(int reserved = 0);
  // The id of the view made active last; 0 when none was.
  static int GetLastOnActiveZylViewID();
  // The number of views, and a walk over them in the order they were made: GetFirstZylViewPosition gives
  // the first position (null when there is no view); GetNextZylView gives the view at pos, fills what the
  // pointers that are not null point to, and moves pos on (null after the last).  Null for a null pos.
  static int GetZylViewCount();
  static POSITION GetFirstZylViewPosition();
  static CWnd* GetNextZylView(POSITION& pos, int* viewId, CString* name, CString* alias, int* second);
  // The alias name the workbench shows for the view named name.  FALSE when there is no such view.
  static BOOL SetZylViewAliasName(LPCSTR name, LPCSTR alias);
  static BOOL GetZylViewAliasName(LPCSTR name, CString& alias);
  // The document view of the kind name: the view whose name is name (this host has one view a name, so it
  // is the active one of its kind).  window (may be null) receives its window; first and second (may be
  // null) the two values that address it for SendMessageTo: its window handle (HandleToUlong) and 0.
  // visible, active and documentOnly are the host's hints for choosing among several windows of one kind
  // and are not used.  FALSE, with nothing written, when there is no such view.
  static BOOL GetActiveZylDocumentView(LPCSTR name, CWnd** window, DWORD* first, DWORD* second, int visible,
                                       int active, int documentOnly);
  // The data-channel interface of a window whose class derives from it, or null.
  static CZylDataChannelCtrl* GetZylDataChannelCtrl(CWnd* window);
  // Asks the host not to track the next window shown (ignore non-zero) for its window layout.  The host
  // keeps no layout of its own: it records each call (zylfc::RecordedHostCalls) and counts the non-zero ones
  // (zylfc::IgnoreWindowTrackRequests).
  static void IgnoreWindowTrack(int ignore);

  // ---- The host's information (see zylfc/SystemInformation.h for the items) ----------------------------

  // The host's text for an item; never null for text items ("" when the host has none).  The flag items
  // (no server login 5, host active 12, messaging enabled 18) give null when off and "1" when on.  Items 2
  // (the host's time, seconds since 1970) and 0x1004 (the own user's face) point to a std::int64_t (per
  // thread, valid until the next call).  The text stays valid until the host changes the item.
  // The own user's items 0x1000-0x1004 also fill the field that out points to, when it is not 0: a CString
  // for the texts (name, nickname, user id, account), a std::int64_t for the face.  Other items ignore out.
  static LPCSTR GetZylQorSystemInformation(int item, int reserved = 0, LPARAM out = 0);
  // The user's document folder (a Windows path); "" before a user's document is open.
  static LPCSTR GetUserDocumentPath();
  // The route text of the server the user is logged in to; "" before login.
  static LPCSTR GetQorID();
  // Item 0: the edition number (0 in the maker's own editions).  Other items: 0.
  static int GetQorOEM_Information(int item);

  // User-definition settings: key in section "ZylQor" of "<client home>\zylconfig\UserDef.ini", with the
  // profile functions' rules (missing file, section or key: the default).
  static int GetPrivateProfileInt_UserDef(LPCSTR key, int defaultValue);
  static DWORD GetPrivateProfileString_UserDef(LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
  static BOOL WritePrivateProfileString_UserDef(LPCSTR key, LPCSTR value);

  // ---- Notices: recorded by the host and shown by the runner (zylfc/SystemInformation.h) --------------

  // A notice in the host's system-message window.  Up to two buttons, each sending its command to owner.
  static void ShowSystemMessageInfo(LPCSTR text, HICON icon = nullptr, HWND owner = nullptr, UINT firstCommand = 0,
                                    LPCSTR firstButton = "", UINT secondCommand = 0, LPCSTR secondButton = "");
  // A balloon at the tray icon; a click sends command to owner.
  static void ShowTrayMessageInfo(LPCSTR text, HICON icon = nullptr, HWND owner = nullptr, UINT command = 0,
                                  int style = 0, UINT duration = 0xFFFF, int reserved = 0);

  // ---- Files (zylfc/ZfcFile.h) ---------------------------------------------------------------------------
  //
  // A path is a Windows path of a local file (server = 0) or "qor:route\category\name", a file of the
  // server the host is connected to (server = 1); a path whose form does not match the flag fails.  Local
  // files hold the data as it is; their time stamp is the file's modification time, read and written as
  // the local date (packed yyyymmdd) and time (packed hhmmss).

  // The whole file in a buffer of *length + 1 bytes whose last byte is 0, which the caller frees with
  // delete[]; null when it can't be read.  offset: -1 or 0 (the whole file; anything else fails).  date and
  // time (may be null) receive the stamp.
  static char* read_ZfcFile(LPCSTR path, int offset, int* length, int* date = nullptr, int* time = nullptr,
                            int reserved = 0, int server = 0);
  // Replaces the file with length bytes of data, stamped with date and time (date -1: now).  The folder
  // must exist.  offset: -1 or 0.  kind describes the file ("设置文件") and is not kept.  Returns 1 when
  // written; 0 (file untouched) for a bad argument, an invalid stamp or a failed write.
  static int write_ZfcFile(LPCSTR path, const void* data, int offset, int length, int date, int time, LPCSTR kind,
                           int server);
  // The size and stamp of a file without reading it.  FALSE when it doesn't exist or can't be read.  length,
  // date and time may be null.
  static BOOL getinfo_ZfcFile(LPCSTR path, int* length, int* date = nullptr, int* time = nullptr, int server = 0);
  // Copies a file, its stamp included, between local and server paths in either direction.  TRUE when
  // copied.  reserved: 1.
  static BOOL saveas_ZfcFile(LPCSTR source, LPCSTR destination, int reserved);

  // CRC-32 (the polynomial of zip and PNG) of length bytes; 0 for none.
  static DWORD CalCRC(const void* data, int length);
  // The MD5 digest of the text's bytes (up to its NUL; null is the empty text) as 32 lower-case hexadecimal
  // digits; empty when the crypto library offers no MD5 (a FIPS-only configuration).
  static CString GetMD5(LPCSTR text);

  // ---- Packed data, debug output, messages to the host's windows --------------------------------------
  //
  // A sender packs a text or a picture with CompressData and sends the packed bytes with both lengths; the
  // receiver expands them with DecompressData into a buffer of the length sent.  The packed form is a zlib
  // stream, whose check word catches damage on the way.  Both may be called from any thread.

  // Packs srcLength bytes of src into dst.  The packed length, or -1 when the packed form does not fit in
  // dstLength bytes or an argument is bad (a negative length, a null pointer with a length above 0).  A
  // sender that sends the packed form only when it is shorter passes dstLength = srcLength - 1 and sends the
  // bytes as they are on -1, so that the two lengths differ exactly when the bytes are packed.
  static int CompressData(const void* src, int srcLength, void* dst, int dstLength);
  // Expands the packed bytes src into dst.  dstLength, when src is one whole packed stream that expands to
  // exactly dstLength bytes; else -1 (damaged, expanding to fewer or more bytes, bytes after the stream, a bad
  // argument), with the dstLength bytes of dst cleared.  Nothing is written past dst + dstLength.
  static int DecompressData(const void* src, int srcLength, void* dst, int dstLength);

  // The host's debug output: the text (GBK) goes to the platform log (win/log.h) as one line.  A null or
  // empty text is ignored.  Any thread.
  static void SetDebugInfo(LPCSTR text);

  // Sends message to a window named by two values and returns its answer: window is the handle of a window
  // of this process as a number (HandleToUlong); childId, when not 0, names instead the first window below it,
  // in the order of EnumChildWindows, whose control id it is.  0 when there is no such window.  As SendMessage,
  // a window of another thread handles the message on its own thread while the caller waits.
  static LRESULT SendMessageTo(WPARAM window, LPARAM childId, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- The user and the system ---------------------------------------------------------------------------

  // The logged-in user as the host knows him (zylfc::SetOwnUser): his display name, his login name (the
  // account), and what kind of user he is: 1 for a user signed in to the server, -1 for the local user of
  // this machine (a user document opened without a server login), 0 when no user is logged in.
  static CString GetUserDisplayName();
  static CString GetUserLoginName();
  static int GetUserType();
  // The name of the user's document: the last part of its folder (GetUserDocumentPath), which is the user's
  // id; "" before a user's document is open.
  static CString GetUserDocumentName();
  // Makes a top-level window translucent: it becomes a layered window (WS_EX_LAYERED) drawn with opacity
  // alpha, 0 (invisible) to 255 (opaque), over what lies under it.  FALSE, with the window unchanged, for an
  // alpha outside 0-255 or a window that is not one of this process.
  static BOOL SetWindowTranslucence(HWND window, int alpha);
  // Whether the system has what the workbench's live data output needs: a host setting
  // (zylfc::SetWindowsNT2000XP), 1 unless the host says otherwise.
  static int IsWindowsNT2000XP();
  // The host program's file (a Windows path, zylfc::SetHostProgramPath); "<client home>\bin\ZylQor.exe" until set.
  static CString GetHostProgramPath();
  // The host's main window (the frame its views live in): workbench accelerators (zylfc/ZylAppStudioView.h) work
  // from every window below it, and the start and studio views fill what its tool bars leave.
  static CWnd* GetZylMainWnd();
  // A message (a key) offered to the host's main frame as if pressed in it, so that the workbench's keys work
  // from a window outside it (a modal dialog); TRUE when the frame took it.
  static BOOL TranslateFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, int reserved1, int reserved2);

  // ---- Host services that are recorded, not carried out ----------------------------------------------
  //
  // The host records each call with its arguments (zylfc::RecordedHostCalls) and notes it in its log; no
  // page is opened, no program started, no tray or short-cut shown, no service started.

  // A short-cut of the workbench, id given back by CZylResource::OnShortCut.  FALSE for a null or empty text.
  static BOOL AddShortCut(int id, HICON icon, LPCSTR text);
  static void ShowSystemTray(int show);
  // The host's peer-to-peer service on the ports first to last.  FALSE when first > last or a port is outside
  // 1-65535.
  static BOOL CreateP2PService_DN(int firstPort, int lastPort);
  // An integer the host keeps for a module (by its registered name) under key; GetRegisterInt reads it back
  // (defaultValue when none was set).  FALSE, with nothing kept, for a null or empty name.
  static BOOL SetRegisterInt(LPCSTR moduleName, int key, int value);
  static int GetRegisterInt(LPCSTR moduleName, int key, int defaultValue = 0);
  // An integer of the host's own registry by name ("StartPage": whether a module runs as the workbench's
  // start page), defaultValue when the host has none of that name.  The host sets them
  // (zylfc::SetRegistryInt).
  static int GetRegistryInt(LPCSTR name, int defaultValue = 0);
  // A string of the host's registry by number (zylfc::SetRegistryString; 1000-1004: the host's own trading
  // account) into a field of size bytes: the text cut to the field, the rest of it zeros, so a text that
  // fills the field has no NUL.  The number of text bytes written; 0, with the field zeroed, when the host has
  // no such string.  Nothing is written for a null buffer or a size below 1.
  static int GetRegistryString(int id, LPSTR buffer, int size);
  // The animation of a window flying from one rectangle to another (screen coordinates).
  static void DrawWindowTrack(const RECT& from, const RECT& to, int style);
  // Hides (0) or shows (5, SW_SHOW) the host's main window.
  static void ShowApp(int show);
  // Opens a web address for the user.  FALSE for a null or empty address.
  static BOOL RunIE(LPCSTR address, int n1 = 0, int n2 = 0);
  // Starts an outside program (path) under a caption.  FALSE for a null or empty path.
  static BOOL RunExternExe(LPCSTR caption, LPCSTR path);
  // Starts the host's upgrade for code.
  static BOOL UpgradeSoft(int code, int reserved = 0);

  // ---- Chinese text -------------------------------------------------------------------------------------

  // The pinyin initials of a GBK text into out (size bytes with its NUL; cut on whole characters), ASCII
  // characters kept as they are.  The length written, without the NUL.
  static int CreatePyCode(LPCSTR text, LPSTR out, int size);
  // A GBK text in the BIG5 code with traditional forms.
  static CString ChnCode_GBKtoBIG5(LPCSTR text);
  // The character a WM_KEYDOWN with key and flags types; *valid (may be null) says whether it types one.
  static char GetCharFromKeyDownMessage(WPARAM key, LPARAM flags, BOOL* valid);

  // ---- Tool tips and drag and drop between the host's windows -----------------------------------------

  // A tip over rect (client coordinates of this object's window) that the host shows while the mouse rests
  // there: text is "#Title#title#Title#body" or just the body.  number is the host's and is kept.  The last
  // tip set replaces the one before (zylfc::CurrentToolTip).
  void SetToolTipInfo(LPCSTR text, const RECT& rect, int number);
  void SetToolTipInfo(CWnd* window, const RECT& rect, LPCSTR text, int number);

  // Starts a drag from this object's window carrying data of the kind (the mouse button is held): while the
  // mouse moves, the host asks the channel object of the window under it, or of its nearest parent that
  // has one, with OnDragDropOver; when the button is let go over one that answered non-zero, it gets
  // OnDragDrop.  itemRect (client coordinates) and text describe what is dragged.  FALSE when a drag is
  // going on already or this object has no window.
  BOOL BeginZylDrag(int kind, LPARAM data, const RECT& itemRect, LPCSTR text);
  // The mouse was pressed at point (client coordinates) and moved: a window that can be a drag source
  // starts a drag here (BeginZylDrag).  Non-zero when it did.
  virtual int OnDrag(CPoint point);
  // A drag of the kind from source is over point of this object's window: 0 refuses it, else the drop
  // effect the cursor shows (5 copy, 18 move).
  virtual int OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point);
  // The drag was let go over this object's window after OnDragDropOver accepted it.  The answer is the
  // object's.
  virtual int OnDragDrop(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point);
  // The window of this object (a window class that derives from the channel), or null.
  CWnd* GetChannelWnd();

  // ---- Data between views ----------------------------------------------------------------------------------

  // Another module reads (GetZylData) or hands over (SetZylData) the data this object keeps under id, at
  // most size bytes; the answer is the number of bytes read or taken, 0 when the object keeps nothing under
  // id.  The base keeps nothing.
  virtual int GetZylData(int id, void* buffer, int size);
  virtual int SetZylData(int id, const void* buffer, int size);

  // ---- The user's document, as a dock view hears it ------------------------------------------------------

  // The user's document opened (zylfc::OpenUserDocumentInViews): documentPath is its folder (a Windows path),
  // text the user's document name.  The base does nothing; the answer is the view's.
  virtual int OnOpenUserDocument(LPCSTR documentPath, LPCSTR text);
  // The user's document closes, while its folder is still set (zylfc::CloseUserDocumentInViews).  The base
  // does nothing; the answer is the view's.
  virtual int OnCloseZylView();

  // ---- Processor codes -------------------------------------------------------------------------------------

  // A processor code (WM_USER+1 with the code as wParam, or handed on by the host view to the windows of its
  // mini dock); non-zero when handled.  The base handles nothing.
  virtual LRESULT OnZylProcessor(UINT code, LPARAM param);

  // An accelerator of this object: the key (a virtual key) with the flags (0x8000 and the modifiers) gives
  // code to the object's command hook.  text1, text2 and flag describe it in the host's key list.  The host
  // records it (zylfc::RegisteredAccelerators).  FALSE for a key this object registered with the same flags.
  BOOL RegisterAccelerator(UINT key, UINT flags, UINT code, int n1, int n2, LPCSTR text1, LPCSTR text2, int flag);

  // ---- Property pages of this object (zylfc/ZylPropertyCtrl.h) ------------------------------------------

  // Shows owner's pages as a modal property sheet ("属性" and the name of the language key) over the owner's
  // window: the owner fills them first (OnSetPropertyInfo), every edit writes its value and tells the owner
  // (OnChangePropertyItemInfo); Cancel puts back every value edited and tells the owner again.  show 0 shows
  // nothing; page is the page shown first; reserved: 0.  IDOK or IDCANCEL; -1 when the owner has no item or a
  // sheet is shown already.
  static INT_PTR ActivePropertyPage(CZylDataChannelCtrl* owner, int show, int page, int reserved = 0);
  // The host asks for the pages: the object adds its items.  The base adds none; 1.
  virtual int OnSetPropertyInfo();
  // An item of the page with that caption (as registered) was edited, its value written.  The base does
  // nothing; 1.
  virtual int OnChangePropertyItemInfo(int page, LPCSTR caption);
  void DeleteAllPropertyPages();
  // The language key of the pages: the group whose texts translate the captions and help texts (looked up by
  // their text), and the id under which it keeps the sheet's name.
  void RegisterPropertyLanguageKeyID(int group, int keyId, LPCSTR name);
  // An item at (group, row, column) of the page, bound to the value bound points to (see
  // zylfc::PropertyPages::Add for what is refused: FALSE).  format: a number's, null for none.
  BOOL SetPropertyData(int page, LPCSTR caption, int group, int row, int column, int kind, int choice,
                       zylfc::PropertyBinding bound, const ZylPROPERTY_FORMAT* format, LPCSTR help,
                       COLORREF textColor = kZylPropTextColor, COLORREF backColor = kZylPropBackColor);
  // A caption: a page's root, a group's header or a row's caption, on the header colour.
  BOOL SetPropertyData(int page, LPCSTR caption, int group, int row, int column);
  // The cell proportions of a group's rows.  FALSE for a negative rate or rates above 1 in all.
  BOOL SetPropertyListColSplit(int page, int group, const ZylPROPERTY_COLSPLITRATE* rates);
  zylfc::PropertyPages& GetPropertyPages();

  // ---- Saved data of this object -----------------------------------------------------------------------
  //
  // Buffers registered by id are filled from the object's saved-data file and written back to it.  A buffer
  // must live as long as the object or until the object is destroyed.  The file format: zylfc/SaveData.h.

  // Registers count items of size bytes at address under id.  kind is the caller's and not kept.  FALSE
  // for an id registered already, a null address or a size or count below 1.
  BOOL RegisterSaveData(int id, void* address, int size, int count, int kind);
  // Registers count values of T at values.
  template <class T>
  BOOL RegisterSaveData(int id, T* values, int count, int kind) {
    static_assert(std::is_trivially_copyable_v<T>, "saved data is kept as raw bytes");
    return RegisterSaveData(id, static_cast<void*>(values), static_cast<int>(sizeof(T)), count, kind);
  }
  // Arrays of structure records.  A structure is registered by id with the size of one record, and its
  // members by id at their offsets in the record (offsetof): a 32-bit integer, or a CString for a text.
  // An array item names its structure, the object's pointer to its records and their count, and the bounds
  // of the count.  Saving writes the records the pointer and count give now; reading asks the object for
  // room (NewRegisterSaveDataStruct), fills the records and sets the count.  FALSE for an id registered
  // already or an unknown structure (see zylfc::SaveDataSet for every refusal).
  BOOL RegisterSaveDataStruct(int structId, int recordSize);
  BOOL RegisterSaveDataStructMember(int structId, int memberId, int offset, zylfc::SaveDataMemberKind kind);
  template <class T>
  BOOL RegisterSaveDataStructArray(int id, int structId, T* const* records, int* count, int minCount, int maxCount) {
    return RegisterStructArray(id, structId, [records] { return static_cast<void*>(*records); }, count, minCount,
                               maxCount);
  }
  // While reading: room for count records of the array item id, which the object makes (constructed
  // records of the item's structure), keeps and answers; null refuses the array and the read fails.  The
  // base refuses.
  virtual void* NewRegisterSaveDataStruct(int id, int count);
  // A read failed after NewRegisterSaveDataStruct gave room for the array item id: the object frees what it
  // handed out.  The host never frees records itself.  Answers 1.
  virtual int DeleteRegisterSaveDataStruct(int id);

  // The file the saved data lives in (a Windows path); kind describes it ("设置文件") and is not kept.
  void SetSaveDataFileName(LPCSTR path, LPCSTR kind);
  // Fills every registered buffer whose id the file holds with the size registered, and every array whose
  // id it holds.  A missing, damaged or foreign file, or an array entry that is damaged, of another structure
  // or with a count outside its bounds, leaves every item as it was and gives FALSE.
  BOOL ReadRegistSaveData();
  // Writes every registered buffer and every array whose count lies within its bounds to the file, in one
  // step, keeping the entries of ids that this object has not registered (an array outside its bounds
  // leaves no entry); clears the modified mark.  FALSE when no file is set or it can't be written.
  BOOL SaveRegistSaveData();
  void SetDocumentModify(BOOL modified);
  BOOL IsDocumentModify() const;

 private:
  BOOL RegisterStructArray(int id, int structId, std::function<void*()> records, int* count, int minCount,
                           int maxCount);

  std::unique_ptr<zylfc::SaveDataSet> m_saveData;
  std::unique_ptr<zylfc::PropertyPages> m_properties;
};
