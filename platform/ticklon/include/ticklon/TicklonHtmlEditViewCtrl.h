// The messaging library's HTML editor: the page control (CTicklonHtmlViewCtrl) as the compose surface of a
// conversation.  The user types at a caret, drops files and pictures into the text, and sends with the send
// keys; the hosting window takes the finished HTML (GetSendMsg) with its picture and attachment lists.
//
// The text.  The editor keeps the body's HTML as it writes it (GetSrcMsg, a ticklon::HtmlEditText), not as the
// page's parser would hand it back, so the shapes below stay byte for byte; after each change the page shows
// it.  The caret is a byte offset into that HTML and always sits between units: a tag, an entity, or one
// (GBK) character.  Typing (WM_CHAR) inserts the character HTML-escaped; Enter inserts "<BR>"; Backspace
// removes the unit before the caret, and an end tag together with its element ("</A>" takes the whole link);
// Left, Right, Home and End move the caret over units.  The send keys (Ctrl+Enter, or Enter after
// SetSendKey(Enter), and Alt+S) call OnSendMsg, except in dialog mode, where the text belongs to the hosting
// dialog.  The caret is not drawn.  SetHtmlStr, GetHtmlStr and LoadResourcePage hide the view's: called
// through a CTicklonHtmlViewCtrl pointer they would change or read the page without the editor's text.
//
// Dropped files (DropFiles):
//  - a picture (bmp, jpg, jpeg, gif, png) is copied into the picture folder (a name taken there by another
//    file gets "(1)", "(2)" ...) and inserted as <IMG src="file:///PATH"> with PATH the copy's path as the
//    page writes it: the hosting window finds the tag as the 18 characters before PATH through the 2 after;
//  - any other file becomes the file link
//      <A id=FileCopyStyle href="LINK">NAME (文件大小：N字节)</A>
//    whose LINK, "app:hfile[PATH]" with the file's own path, first passes OnCheckHtmlStr(0, LINK);
//  - folders and files that can't be read are left out.
// The picture list and the attachment list are the paths of the pictures and file links the text holds now,
// in text order, each once, as the page writes them (ReplaceHtmlTag gives the file's path).
//
// Scanning.  BeginScanMsg starts timer kScanTimer; each tick of it marks the text as scanned, so
// IsHtmlChanged tells whether the user changed it (typing, inserting, dropping) since the last tick.  A
// derived class that handles WM_TIMER reads IsHtmlChanged first and then calls this class's OnTimer.
//
// The send menu (ShowSendMenu) offers the send keys' choice; OnHtmlMenuAdd appends the derived class's items,
// whose commands go to the parent window as WM_COMMAND.
//
// Texts in and out are GBK.  Owner thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ticklon/HtmlEditText.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/cstring.h"
#include "win/menu.h"
#include "win/uidriver.h"

// The format the hosting window's font controls set; the send-ready HTML carries it when it is not the
// default one.
struct HtmlFontFormat {
  CString strFace = "宋体";
  int nPointSize = 9;
  COLORREF crText = RGB(0, 0, 0);
  COLORREF crBackground = RGB(255, 255, 255);

  bool operator==(const HtmlFontFormat&) const = default;
};

class CTicklonHtmlEditViewCtrl : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CTicklonHtmlEditViewCtrl)

 public:
  static constexpr UINT_PTR kScanTimer = 100;
  // The hosting window's send command: the default OnSendMsg sends it to the parent window.
  static constexpr UINT kSendCommand = 42803;
  // The send menu's own items.
  static constexpr UINT kSendKeyEnterCommand = 42986;
  static constexpr UINT kSendKeyCtrlEnterCommand = 42987;

  enum class SendKey { CtrlEnter, Enter };

  CTicklonHtmlEditViewCtrl();
  ~CTicklonHtmlEditViewCtrl() override;

  // ---- The text --------------------------------------------------------------------------------------

  // The send-ready HTML: the text with every file link passed through OnCheckHtmlStr(1, link), inside the
  // font format when that is not the default.  Answers its length; 0 (html empty) when the text shows
  // nothing: no picture, no link and no character but blanks.
  int GetSendMsg(CString& html);
  // The HTML as typed.
  CString GetSrcMsg() const;
  // Empties the text; the change is not reported by IsHtmlChanged and the typed count starts again.
  void ClearSendMsg();
  // Inserts html at the caret as the user's change; the caret goes after it.
  void InsertHtmlIn(LPCSTR html);
  // Replaces the text (not reported as the user's change); the caret goes to the end.
  void SetHtmlStr(LPCSTR html);
  // The same as GetSrcMsg.
  CString GetHtmlStr() const;
  // Loads a page of the module as the view does; the text becomes the page's body.
  int LoadResourcePage(LPCSTR name);

  // The caret, a byte offset into GetSrcMsg; SetCaret moves it to the unit boundary at or before offset.
  int GetCaret() const { return static_cast<int>(m_text.Caret()); }
  void SetCaret(int offset);

  // ---- Files and pictures ----------------------------------------------------------------------------

  // Inserts the files at the caret as described in the header comment.  Answers how many went in.  Files
  // dropped on the window (WM_DROPFILES) come here.
  int DropFiles(const std::vector<CString>& paths);
  // The folder pictures are copied into (a Windows path); empty: pictures are shown from where they are.
  void SetPictureFolder(LPCSTR folder);
  CString GetPictureFolder() const { return m_strPictureFolder; }
  std::vector<CString> GetPictureList() const;
  std::vector<CString> GetAttachmentList() const;

  // ---- Typing watch ----------------------------------------------------------------------------------

  // Starts the scan timer with the period; the text as it is counts as scanned.  A scan already running with
  // that period goes on as it was (the conversation calls this for every message the peer sends).
  void BeginScanMsg(UINT periodMs);
  void EndScanMsg();
  BOOL IsScanning() const { return m_bScanning; }
  // Whether the user changed the text since the last scan.
  BOOL IsHtmlChanged() const { return m_nVersion != m_nScannedVersion; }
  // The characters the user typed since the text was last cleared or set (a Backspace doesn't take them
  // back; a double-byte character counts once).
  int GetTypedCount() const { return m_nTypedCount; }

  // ---- Modes -----------------------------------------------------------------------------------------

  // Dialog mode: the editor serves a dialog, and the send keys don't send.
  void SetDlgMode(BOOL dialogMode = TRUE) { m_bDlgMode = dialogMode; }
  BOOL IsDlgMode() const { return m_bDlgMode; }
  void SetSendKey(SendKey key) { m_sendKey = key; }
  SendKey GetSendKey() const { return m_sendKey; }
  void SetFontFormat(const HtmlFontFormat& format);
  const HtmlFontFormat& GetFontFormat() const { return m_format; }

  // The UI driver's Type step replaces the text by what the user types; other steps are the view's.
  bool PerformUserAction(const win::UiStep& step, std::string* error) override;

  // Pops the send menu up at point (screen coordinates) and carries the choice out.  Answers the command
  // chosen, 0 for none.
  UINT ShowSendMenu(CPoint point);

  // ---- Hooks -----------------------------------------------------------------------------------------

  // A send key was pressed (not in dialog mode).  The default sends kSendCommand to the parent window.
  virtual void OnSendMsg();
  // A file link about to go into the text (sending 0) or out with it (sending 1); the class may change it.
  virtual void OnCheckHtmlStr(int sending, CString& link);
  // The send menu is being built: append items.
  virtual void OnHtmlMenuAdd(CMenu& menu);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnDropFilesMessage(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR nIDEvent);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnLButtonDown(UINT nFlags, CPoint point);
  UINT OnGetDlgCode();

  DECLARE_MESSAGE_MAP()

 private:
  // Every change of the text ends here: it is shown, and a change of the user's is marked for the scan.
  void TextChanged(bool byUser);
  void TypeCharacter(std::string_view gbkCharacter);
  void PressEnter(bool control);
  void SendFromKeys();
  CString PictureTagOf(LPCSTR path) const;
  CString FileLinkOf(LPCSTR path);
  CString CopyIntoPictureFolder(LPCSTR path) const;

  ticklon::HtmlEditText m_text;
  char m_chLeadByte = 0;  // the first byte of a double-byte character typed as two WM_CHAR
  CString m_strPictureFolder;
  HtmlFontFormat m_format;
  SendKey m_sendKey = SendKey::CtrlEnter;
  BOOL m_bDlgMode = FALSE;
  BOOL m_bScanning = FALSE;
  UINT m_nScanPeriod = 0;
  unsigned m_nVersion = 0;
  unsigned m_nScannedVersion = 0;
  int m_nTypedCount = 0;
};
