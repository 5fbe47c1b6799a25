// The record editor (template 3046): a resizable modal dialog in which the user writes or changes one HTML
// record (a quick phrase, an automatic reply) or a message to a user, in a compose pane (CZylWndSendMsg in
// dialog mode, pane id kComposePaneId) with its HTML editor.
//
// The caller fills the members of its mode, runs DoModal and reads the results only when DoModal answered
// IDOK.  The modes:
//  - kAddRecord (any unknown mode too): title "加入记录";
//  - kEditRecord: title "修改记录";
//  - kSendMessage: title "向<target name>发送消息", OK reads "发送" and the pane's send-file button is hidden;
//    after OK m_strRecord is the send-ready HTML and m_lstPhrases the editor's picture list.
// The phrases the caller puts in m_lstPhrases are offered in the pane's drop-down list (hidden when there
// are none); after OK m_nSelectedIndex is the entry chosen there, -1 for none.  The record goes into the
// editor when the dialog first shows; OK refuses, with a notice, a text longer than m_nMaxTextBytes and keeps
// the dialog open, so nothing typed is lost.
//
// The dialog cannot be made smaller than it opened; the pane fills it above the two buttons.
//
// Built on the caller's stack, with or without a parent; DoModal selects the module's resources itself, so
// callers may run it under their own.  User-interface thread only.
#pragma once

#include <vector>

#include "conversation/WndSendMsg.h"
#include "win/cstring.h"
#include "win/geometry.h"
#include "zylfc/ZylDialog.h"
#include "zylfc/ZylWnd.h"

class CInsertRecordDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3046;
  static constexpr UINT kComposePaneId = 6;
  // The editor inside the compose pane, where the user types.
  static constexpr UINT kRecordEditId = kZylWndViewId;
  // The pane's drop-down list of the phrases.
  static constexpr UINT kPhraseListId = CZylWndSendMsg::kPhraseComboId;

  // The modes.
  static constexpr int kAddRecord = 0;
  static constexpr int kEditRecord = 1;
  static constexpr int kSendMessage = 2;

  explicit CInsertRecordDlg(CWnd* pParentWnd = nullptr);

  // Runs the dialog under the module's resources.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // In: the HTML shown when the dialog appears.  Out (IDOK): the editor's source HTML, in kSendMessage the
  // send-ready HTML.
  CString m_strRecord;
  // In (kSendMessage): the name shown in the title.
  CString m_strTargetName;
  // In: one of the modes above.
  int m_nMode = kAddRecord;
  // In: the entries of the drop-down list.  Out (IDOK in kSendMessage): the paths of the text's pictures.
  std::vector<CString> m_lstPhrases;
  // Out (IDOK): the entry chosen in the drop-down list, -1 for none.
  int m_nSelectedIndex = -1;
  // In: the longest text OK takes, in bytes (what the caller's store takes); 0: no limit.
  int m_nMaxTextBytes = 0;

  // The compose pane; it has a window while the dialog has one.
  CZylWndSendMsg& GetComposePane() { return m_composePane; }
  // The dialog's size when it was made, the smallest it can be given.
  CSize GetMinTrackSize() const { return m_minTrackSize; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnShowWindow(BOOL bShow, UINT nStatus);

  DECLARE_MESSAGE_MAP()

 private:
  bool CreateComposePane();
  void ApplyMode();
  void LayOut();
  // The text OK would return, or false with a notice when it is longer than m_nMaxTextBytes.
  bool TakeRecordText();

  CZylWndSendMsg m_composePane;
  CSize m_minTrackSize;
  bool m_bRecordShown = false;
};
