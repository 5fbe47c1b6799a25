// The reply editor (template 3273): one list of HTML texts, edited row by row with the record editor, in
// one of two modes the opener sets before DoModal:
// - quick replies (kQuickReplies): the main panel's m_quickReplies, the first four of which the compose
//   window offers; OK gives the panel the rows as its new list, each with number 0;
// - automatic replies (any other mode): the option store's automatic-reply texts; OK stores the rows in
//   their place.  The "离开时自动回复" box shows the panel's automatic-reply option and enables the list; it is
//   never stored (the status menu switches the option).
// The rows are the working copy: Cancel writes nothing.  Without the resource object or the main panel the
// quick replies show an empty list and OK writes nothing.
//
// Built on the opener's stack and run with DoModal under the module's resources.  User-interface thread only.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CSetupReplyDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3273;
  static constexpr int kReplyListId = 3040;
  static constexpr int kQuickNoteId = 3109;
  static constexpr int kAddId = 3319;
  static constexpr int kEditId = 3549;
  static constexpr int kDeleteId = 3324;
  static constexpr int kMoveToTopId = 3564;
  static constexpr int kAwaySwitchId = 3363;

  // The modes.
  static constexpr int kAutoReplies = 0;
  static constexpr int kQuickReplies = 1;

  explicit CSetupReplyDlg(CWnd* owner = nullptr);

  BOOL OnInitDialog() override;

  int m_nMode = kAutoReplies;

 protected:
  void OnOK() override;
  void OnAdd();
  void OnDelete();
  void OnEdit();
  void OnMoveToTop();
  void OnAwaySwitch();
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  void OnListRightClick(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  bool IsQuickReplies() const { return m_nMode == kQuickReplies; }
  void ShowQuickReplies();
  void ShowAutoReplies();
  void AddRows(const std::vector<CString>& texts);
  // The selected row, or -1.
  int SelectedRow() const;
  std::vector<CString> RowTexts() const;
  void SaveQuickReplies() const;
  void SaveAutoReplies() const;

  CListCtrl m_replyList;
};
