// The file-cleaning dialog of a contact (template 3105): which of the user's files to delete, screenshots
// and received files, by a file-name pattern and a range of dates.
//
// Built with an owner and the contact's nickname (shown in the caption) and run with DoModal under the
// module's resources; after IDOK the members hold the choices.  A date picker showing no date leaves that
// side of the range open (an all-zero date).  User-interface thread only.
#pragma once

#include "win/clock.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CDelUserFileDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3105;
  static constexpr int kScreenshotsCheck = 1001;
  static constexpr int kReceivedFilesCheck = 1002;
  static constexpr int kPatternEdit = 1003;
  static constexpr int kFromPicker = 1004;
  static constexpr int kToPicker = 1005;

  CDelUserFileDlg(CWnd* owner, const CString& nickname);

  BOOL OnInitDialog() override;

  int m_bScreenshots = 0;
  int m_bReceivedFiles = 0;
  CString m_strPattern = "*.*";
  SYSTEMTIME m_timeFrom{};
  SYSTEMTIME m_timeTo{};

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CString m_strNickname;
};
