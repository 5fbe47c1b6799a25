// The messaging library's compose pane: a window of a mini dock (or of a dialog) holding an HTML editor
// (CTicklonHtmlEditViewCtrl or a class derived from it) between a main tool bar at the top and a send tool
// bar at the bottom.
//
// The editor is made in WM_CREATE from the class given to Create, or from GetEditorClass when none was
// given; it loads the page "edit.htm".  The pane owns the format controls of the main bar (font name and
// size boxes, text and background colour menus, the reset button) and the question flag (a check button),
// and hands the rest to the virtual operations a derived class overrides:
//  - the send button and the editor's send keys (command kSendButton)      -> OnSendMsg
//  - the quick-reply button kQuickReplyButton                              -> MsgQuick
//  - its drop part (kQuickReplyDrop) and processor codes (WM_USER+1)       -> OnZylProcessor, whose base
//    version answers kQuickReplyDrop with ShowQuickReplyMenu
//  - commands kQuickReplyFirst .. kQuickReplyLast                          -> OnQuickReplyCommand
//  - the close button kCloseButton                                         -> OnCloseQQView
// Processor code kInsertQuoteCode (lParam the quoted HTML, valid during the call) inserts the text at the
// editor's caret.  The send-file and picture buttons let the user choose files, which go into the text as if
// dropped.  The other buttons of the tables below carry no action of the pane: a derived class handles them.
//
// Owner thread only.
#pragma once

#include <array>
#include <memory>

#include "ticklon/TicklonHtmlEditViewCtrl.h"
#include "win/combobox.h"
#include "win/menu.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylWnd.h"

class CTicklonWndSendMsg : public CZylWnd {
  DECLARE_DYNCREATE(CTicklonWndSendMsg)

 public:
  // The send bar (bottom): send (its drop part shows the editor's send menu), the typing notice, two
  // buttons for the derived class, close.  The notice button starts hidden.
  static constexpr UINT kSendButton = CTicklonHtmlEditViewCtrl::kSendCommand;  // 42803 "发送"
  static constexpr UINT kSendMenuDrop = 42989;
  static constexpr UINT kTypingNoticeButton = 3493;
  static constexpr UINT kSendBarButton1 = 42935;
  static constexpr UINT kSendBarButton2 = 42936;
  static constexpr UINT kCloseButton = 42937;  // "关闭"

  // The main bar (top): the format controls, the question flag, then the conversation's buttons.
  static constexpr UINT kFontNameBox = 42980;
  static constexpr UINT kFontSizeBox = 42981;
  static constexpr UINT kTextColourButton = 42982;
  static constexpr UINT kBackColourButton = 42983;
  static constexpr UINT kResetFormatButton = 42984;
  static constexpr UINT kQuestionButton = 42985;  // a check button: the question flag
  static constexpr UINT kSendFileButton = 42819;  // choose files to send
  static constexpr UINT kPictureButton = 42862;   // choose pictures to insert
  static constexpr UINT kMainBarButton = 42802;   // for the derived class
  static constexpr UINT kJoinBranchButton = 42990;
  static constexpr UINT kJoinWorkroomButton = 42993;
  static constexpr UINT kQuickReplyButton = 3572;
  static constexpr UINT kQuickReplyDrop = 3573;
  // Hidden places at the main bar's end where a derived class inserts the combo boxes of its slots.
  static constexpr UINT kComboPlace1 = 42841;
  static constexpr UINT kComboPlace2 = 42991;

  static constexpr UINT kQuickReplyFirst = 50000;
  static constexpr UINT kQuickReplyLast = 50004;
  // The colour menus' commands: kColourFirst + the index in the colour table, for the text or background.
  static constexpr UINT kTextColourFirst = 43110;
  static constexpr UINT kBackColourFirst = 43130;
  static constexpr int kColourCount = 8;

  // Processor codes come as this message: wParam the code, lParam its value.
  static constexpr UINT kMsgProcessor = WM_USER + 1;
  static constexpr int kInsertQuoteCode = 3102;

  // The tool bars' names, by which GetZylToolBar finds them.
  static constexpr const char* kMainBarName = "编辑工具条";
  static constexpr const char* kSendBarName = "发送工具条";

  CTicklonWndSendMsg();
  ~CTicklonWndSendMsg() override;

  // As CZylWnd::Create, the editor made from editorClass (null: GetEditorClass()).
  BOOL Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id, CZylMiniDockCtrl* miniDock, int flag = 1,
              CRuntimeClass* editorClass = nullptr);
  // The pane as a child of any window (a dialog), captioned title, locked (no caption strip).
  BOOL CreateInWindow(CWnd* parent, UINT id, LPCSTR title, const RECT& rect, CRuntimeClass* editorClass = nullptr);

  CTicklonHtmlEditViewCtrl* GetEditor() const { return m_pEditor.get(); }
  CZylToolBar* GetMainToolBar() const { return m_pMainBar; }
  CZylToolBar* GetSendToolBar() const { return m_pSendBar; }
  CComboBox* GetFontNameBox() const { return m_pFontNameBox.get(); }
  CComboBox* GetFontSizeBox() const { return m_pFontSizeBox.get(); }
  // Two combo boxes a derived class may make and keep here (0 or 1); null when none.
  CComboBox* GetComboSlot(int index) const;

  // The editor's text: set, and read as GetSendMsg of the editor does (0 without an editor).
  void SetHtml(LPCSTR html);
  int GetSendMsg(CString& html);
  // The font name, size and colours back to the default, in the controls and the editor.
  void ResetFormat();

  BOOL IsQuestionMode() const { return m_bQuestion; }
  void SetQuestionMode(BOOL question);
  BOOL IsDlgMode() const { return m_bDlgMode; }
  void SetDlgMode(BOOL dialogMode) { m_bDlgMode = dialogMode; }

  // Pops menu up under the button (of either bar) and sends the chosen command to this window.  Answers the
  // command, 0 when none was chosen or the button is hidden.
  UINT PopupToolBarMenu(UINT buttonId, CMenu& menu);

  // ---- Hooks -----------------------------------------------------------------------------------------

  virtual CRuntimeClass* GetEditorClass() const;
  virtual void OnSendMsg();
  virtual void MsgQuick();
  virtual void OnQuickReplyCommand(UINT commandId);
  // Closes the view holding the pane: WM_CLOSE is posted to its top-level window, so the pane is never
  // destroyed inside its own handler.
  virtual void OnCloseQQView();
  // The quick-reply menu under kQuickReplyButton (PopupToolBarMenu); the library's pane has none to offer.
  virtual void ShowQuickReplyMenu();
  // 1 when the code was handled: kQuickReplyDrop, and kInsertQuoteCode with a text.
  virtual int OnZylProcessor(int code, LPARAM value);

 protected:
  std::array<std::unique_ptr<CComboBox>, 2> m_comboSlots;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  void OnSendButton();
  void OnSendMenuDrop();
  void OnCloseButton();
  void OnQuickReplyButton();
  void OnQuickReplyDrop();
  void OnQuickReplyRange(UINT commandId);
  void OnFontChanged();
  void OnTextColourButton();
  void OnBackColourButton();
  void OnColourCommand(UINT commandId);
  void OnResetFormatButton();
  void OnQuestionButton();
  void OnSendFileButton();
  void OnPictureButton();

  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateEditor();
  BOOL CreateToolBars();
  BOOL CreateFormatControls();
  void LayOut();
  void ApplyFormat();
  void ShowColourMenu(UINT buttonId, UINT firstCommand, COLORREF current);
  void InsertChosenFiles(LPCSTR filter);

  CRuntimeClass* m_pEditorClass = nullptr;
  std::unique_ptr<CTicklonHtmlEditViewCtrl> m_pEditor;
  CZylToolBar* m_pMainBar = nullptr;
  CZylToolBar* m_pSendBar = nullptr;
  std::unique_ptr<CComboBox> m_pFontNameBox;
  std::unique_ptr<CComboBox> m_pFontSizeBox;
  HtmlFontFormat m_format;
  BOOL m_bQuestion = FALSE;
  BOOL m_bDlgMode = FALSE;
};
