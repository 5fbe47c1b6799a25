// The record editor: a modal dialog (template 3046 of the messaging library's own resources) in which the
// user writes or changes one HTML record (a quick phrase, an automatic reply) or a message to send.
//
// The caller builds it (without a parent, or with one), sets the members of its mode, runs DoModal and reads
// the results only when DoModal answered IDOK; the dialog selects the library's resources itself, so callers
// may run it under their own.  The text is edited as HTML source in a multi-line edit.
//
// Threads: a thread with windows, as every dialog (win/dialog.h).
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/dialog.h"

class CInsertRecordDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 3046;
  static constexpr int kRecordEditId = 1001;

  // The modes.
  static constexpr int kAddRecord = 0;    // title "添加记录"
  static constexpr int kEditRecord = 1;   // title "修改记录"
  static constexpr int kSendMessage = 2;  // title "向<name>发送消息", OK reads "发送"

  explicit CInsertRecordDlg(CWnd* pParentWnd = nullptr);

  // Runs the dialog under the messaging library's resources.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // In: the HTML shown when the dialog opens.  Out (IDOK): the edited HTML source.
  CString m_strRecord;
  // In: one of the modes above; another value is taken as kAddRecord.
  int m_nMode = kAddRecord;
  // In (kSendMessage): the recipient's name shown in the title.
  CString m_strTargetName;
  // In: the longest text the user can type, in bytes (what the caller's store takes); 0: no limit.
  int m_nMaxTextBytes = 0;
  // Out (IDOK in kSendMessage): TRUE when the text shows picture files, and their paths in text order
  // (PictureFilesOfHtml).
  BOOL m_bHasPictures = FALSE;
  std::vector<CString> m_lstPictures;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// The local picture files an HTML text shows, in text order: the src of every <img> tag (tag and attribute
// names in any case, the value in double, single or no quotes, entities decoded) that is a Windows path,
// "C:\..." or "\\server\...".  Web addresses, relative names and empty sources are left out: there is no
// file to send with them.
std::vector<CString> PictureFilesOfHtml(LPCSTR html);
