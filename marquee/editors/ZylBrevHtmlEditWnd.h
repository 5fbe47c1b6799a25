// The publishing view's HTML editor pane "超文本编辑": the messaging library's compose pane with
// CZylBrevHtmlEditCtrl, a validity period and quick replies.
//
// Sending (the send button and the editor's send keys) publishes the editor's HTML with display kind
// kDisplayKindPopup while the popup switch (kPopupButton, a check button on a bar of its own beside the send
// bar) is on, else kDisplayKindTicker.  kDateButton (on the send bar) runs the date dialog and shows the
// chosen days on the button ("起止日期：<day>至<day>").  The main bar's file, picture and conversation
// buttons are hidden.
//
// Quick replies: the records of "\QReply.Qik" in the user's data folder; without that file (or when it can't
// be read) five defaults, ids 0 to 4, whose texts are the module's language texts of those ids.  The
// quick-reply drop lists the first kMenuQuickReplies, each as plain text cut to kMenuTextChars characters;
// item k inserts reply k-1 at the caret.
//
// Owner thread only.
#pragma once

#include <vector>

#include "ticklon/TicklonWndSendMsg.h"
#include "win/cstring.h"

class CZylMiniDockCtrl;
class CZylBrevHtmlEditCtrl;

class CZylBrevHtmlEditWnd : public CTicklonWndSendMsg {
  DECLARE_DYNCREATE(CZylBrevHtmlEditWnd)

 public:
  static constexpr const char* kCaption = "超文本编辑";
  static constexpr UINT kPopupButton = 42899;
  static constexpr UINT kDateButton = kTypingNoticeButton;  // 3493 on the send bar
  static constexpr int kDisplayKindTicker = 1;
  static constexpr int kDisplayKindPopup = 3;
  static constexpr int kMenuQuickReplies = 4;
  static constexpr int kMenuTextChars = 20;
  static constexpr const char* kQuickReplyFile = "\\QReply.Qik";

  struct QuickReply {
    int id = 0;
    CString text;
  };

  // The pane in the publishing view's mini dock, made under the module's resources.
  BOOL CreatePane(CZylMiniDockCtrl* miniDock, UINT id, const RECT& rect);

  CZylBrevHtmlEditCtrl* Editor() const;
  // (Re)reads the quick replies from the file, or takes the defaults.
  void LoadQuickReplies();
  const std::vector<QuickReply>& QuickReplies() const { return m_quickReplies; }
  // Empties the editor's text.
  void ClearContent();
  // At log-off: the text, the period, the popup switch and the quick replies the user had go (the next
  // login reads its own quick replies).
  void ClearForNextUser();
  BOOL IsPopupOn() const;
  // The display kind a send publishes with now: kDisplayKindPopup while the popup switch is on.
  int DisplayKind() const { return IsPopupOn() ? kDisplayKindPopup : kDisplayKindTicker; }
  CZylToolBar* GetPopupToolBar() const { return m_pPopupBar; }

  CString m_strBegin;  // "%Y-%m-%d 00:00:00", or empty: today
  CString m_strEnd;    // "%Y-%m-%d 23:59:59", or empty: today

  // ---- Hooks of the library's compose pane ----------------------------------------------------------
  void OnSendMsg() override;
  void ShowQuickReplyMenu() override;
  void OnQuickReplyCommand(UINT commandId) override;
  CRuntimeClass* GetEditorClass() const override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDateButton();

  DECLARE_MESSAGE_MAP()

 private:
  CZylToolBar* m_pPopupBar = nullptr;
  std::vector<QuickReply> m_quickReplies;
};

// A quick reply's menu text: its plain text cut to at most maxChars characters, never inside a double-byte
// character.
CString QuickReplyMenuText(const CString& html, int maxChars);
