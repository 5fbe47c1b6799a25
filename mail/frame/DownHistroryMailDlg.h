// The history download dialog "服务器历史邮件下载" (template postwick::kDialogHistoryMail): fetches the mails of a
// range of days that the mail service still keeps but the local store lacks.  The mail frame runs it modally
// from "补齐".
//
//   "点击获取"  -> 135 for the chosen days, from 00:00:00 of the first to 23:59:59 of the last
//   list answer -> one checked row per mail of the range that the store does not hold, the answer's last on top
//   "下载"      -> 136 for the first checked row; each answer stores its mail as read, in no folder, and
//                 unchecks the row, then 136 goes for the next checked row, one request at a time
//
// "点击获取" is disabled while a query is out, both buttons while rows are downloaded; they come back when the
// answer is in or no checked row is left.  A request left unanswered for the send dialog's time-out (setting
// [Mail] SendAnswerSeconds, default 60 s, platform clock) is given up: the status says so, the buttons come
// back, the row stays checked, and its late answer is ignored, as is every answer to no request out.  Each
// request carries that time-out as its answer wait, so the relay never serves one given up on and no late
// answer is taken for a later request of the same command.  A row whose mail failed (the relay's failure, an answer that does
// not parse, a store that did not keep it) stays checked for the next download.  The relay's answers arrive
// as WM_COPYDATA, are copied and posted to the dialog as kMsgRelayAnswer, and are read there; once the dialog
// is gone they reach nobody.
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <cstdint>

#include "core/ResourceIds.h"
#include "store/MailDatabase.h"
#include "win/cstring.h"
#include "win/datetime.h"
#include "win/listview.h"
#include "win/static.h"
#include "zylfc/ZylDialog.h"

struct COPYDATASTRUCT;
namespace postwick {
struct RelayRequest;
}

class CDownHistroryMailDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = postwick::kDialogHistoryMail;
  static constexpr int kStartDatePicker = 2013;
  static constexpr int kEndDatePicker = 2014;
  static constexpr int kQueryButton = 2015;     // "点击获取"
  static constexpr int kHistoryListId = 2016;
  static constexpr int kSelectAllCheck = 2017;  // "全选"
  static constexpr int kStatusTextId = 2018;
  static constexpr int kDownloadButton = IDOK;  // "下载"
  static constexpr UINT_PTR kAnswerTimerId = 1;  // checks the answer time-out while a request is out
  static constexpr UINT kAnswerCheckMs = 1000;

  // The list's columns: the mail's title, its time.
  static constexpr int kTitleColumn = 0;
  static constexpr int kTimeColumn = 1;

  // Registers the dialog's template under the module's instance (done when the module is attached).
  static void RegisterTemplate(HINSTANCE module);

  explicit CDownHistroryMailDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;

  CDateTimeCtrl m_StartDate;
  CDateTimeCtrl m_EndDate;
  CListCtrl m_HistoryList;  // item data: the mail's server id
  int m_bSelectAll = 1;
  MailDatabase m_MailDb;    // the dialog's own store of the mails of the user who opened it
  CStatic m_StatusText;
  int m_nNextRow = 0;       // where the search for the next checked row starts

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  void OnQuery();
  void OnDownload();
  void OnSelectAll();
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnRelayReply(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void OnListReply(LPCSTR text, bool failed);
  void OnMailReply(LPCSTR text, bool failed);
  void FillMailList(LPCSTR text);
  // Asks for the first checked row from m_nNextRow on; with none left both buttons are usable again.
  void RequestNextMail();
  // Stores the mail of the answer for the row; the row is unchecked only when the store kept it.
  void StoreMail(int row, LPCSTR text);

  void SetupListColumns();
  // Sends a request with this dialog for the answer, which is then awaited; false, with the failure shown, when
  // the relay can't be reached.
  bool SendToRelay(postwick::RelayRequest request, int command);
  // Whether the answer is the one awaited; it is no longer awaited then.
  bool TakeAwaited(int command);
  void GiveUpUnanswered();
  void EnableButtons(bool query, bool download);
  void ShowStatus(const CString& text);
  // A failure of a row's mail, which must outlast the status texts of the rows after it.
  void ReportMailFailure(const CString& text);
  int RowInfoId(int row) const;

  // The command of the request now out (0: none) and the platform-clock time by which its answer is due.
  int m_nAwaitedCommand = 0;
  std::uint64_t m_answerDueMs = 0;
};
