// The clean-up dialog of a contact's stored files (template 3105): which files to delete, the screenshots
// and the files received from the contact, by a file-type filter ("*.GIF;*.JPG") and a range of dates.  The
// caller deletes the chosen files itself.
//
// Made with the parent window; the caller sets the contact's name (the title) and, when it wants another
// warning, the warning override, then runs DoModal under the module's resources.  Opened untouched, both
// options are checked, the filter is "*.*" and the range runs from time 0 to the moment the dialog opened.
// After IDOK the members hold the choice.  User-interface thread only.
#pragma once

#include <ctime>

#include "win/clock.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CDelUserFileDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3105;
  static constexpr int kScreenshotsCheck = 3454;
  static constexpr int kReceivedFilesCheck = 3075;
  static constexpr int kFilterEdit = 3076;
  static constexpr int kStartPicker = 3077;
  static constexpr int kEndPicker = 3078;
  static constexpr int kWarningText = 3034;

  explicit CDelUserFileDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;

  // The two ends of the range as local dates, as CZylQorQQBaseFunction::DelFileInDir takes them.
  SYSTEMTIME StartDate() const;
  SYSTEMTIME EndDate() const;

  CString m_strContactName;
  int m_bScreenshots = 1;
  int m_bReceivedFiles = 1;
  CString m_strFilter = "*.*";
  CString m_strWarning;  // replaces the warning text when not empty
  std::time_t m_timeStart = 0;
  std::time_t m_timeEnd = 0;  // set to now when the dialog opens

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
