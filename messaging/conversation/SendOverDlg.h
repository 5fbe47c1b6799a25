// The hand-over dialog (template 3179): a small modal progress dialog that keeps the user waiting while
// something leaves the client.  Every kTickMs (timer kTickTimerId) it shows its status with one to six dots.
//
//   kWaitForSends      the network session's queued packets are still being sent (the sign-off's wait): each
//                      tick pushes the pending packets; the dialog closes with IDOK at the first tick that finds
//                      nothing left to send, or at the first after more than kMaxSendingTicks ticks (the
//                      twelfth).  A dialog made without a session has nothing to wait for.
//   kUploadAttachment  a forum attachment goes to the relay (command 257): IDOK with the attachment's id in
//                      m_strResult; IDCANCEL on a failure answer (shown as a host notice) or an empty id.
//   kSubmitPost        a forum post goes to the relay (command 256): IDOK with the post's id in m_strResult; a
//                      failure answer sends the post again, and after kPostAttempts failures in a row the user
//                      is asked whether to go on (Cancel ends with IDCANCEL, anything else starts a new round).
//                      An answer whose fate is unknown (the relay's call went out and no answer came back: the
//                      service may have written the post) is never followed by a send of its own: the user is
//                      asked whether to send the same post again (the forum service keeps one post per
//                      document); only OK sends it, anything else ends with IDCANCEL.  Ended with IDCANCEL
//                      after any answer of unknown fate, the dialog sets m_bFateUnknown, whatever the later
//                      sends got.
//
// In the relay modes nothing goes out without the text to send, the forum service's address or the relay, or
// once the user logged in when the dialog began is no longer (an OK to a question given after his log-off is
// nobody's): the dialog then ends with IDCANCEL.  When a packet has been out kAnswerWaitMs on the platform clock
// without an answer, a host notice says so and the dialog ends with IDCANCEL.  The packet carries that wait,
// and the relay serves it only while its answer can still come within it, so what the dialog gave up on is
// never published later.
//
// Messages:
//   WM_TIMER kTickTimerId   the tick
//   kMsgClose 0x3504        ends the dialog: wParam 1 IDOK, 0 IDCANCEL
//   WM_COPYDATA             a relay answer: copied and posted to the dialog as kMsgRelayAnswer
//   kMsgRelayAnswer 0x3519  wParam the copy (new BYTE[], freed here), lParam its length; answers to other
//                           commands and answers without a text are ignored
//
// The caller sets the mode and the path or post text, then runs DoModal under the module's resources; the
// template is registered under the module's instance when the first dialog is made.  User-interface thread
// only.
#pragma once

#include <cstdint>

#include "ticklon/RelayPacket.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CKivNet_Send;

class CSendOverDlg : public CZylDialog {
 public:
  enum Mode : int { kWaitForSends = 0, kUploadAttachment = 1, kSubmitPost = 2 };

  static constexpr UINT kTemplateId = 3179;
  static constexpr int kStatusId = 3112;
  static constexpr UINT_PTR kTickTimerId = 100;
  static constexpr UINT kTickMs = 300;
  static constexpr int kMaxSendingTicks = 10;
  static constexpr int kMaxDots = 6;
  static constexpr int kPostAttempts = 8;
  static constexpr UINT kAnswerWaitMs = 60000;
  static constexpr UINT kMsgClose = 0x3504;
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;

  // The relay modes: the caller sets m_nMode and the path or the post text.
  explicit CSendOverDlg(CWnd* pParent = nullptr);
  // kWaitForSends on the sends of session.
  explicit CSendOverDlg(CKivNet_Send& session, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  // Enter does nothing: IDOK means the relay's answer took the file or the post.
  void OnOK() override {}

  int m_nMode = kWaitForSends;
  CString m_strAttachmentPath;  // kUploadAttachment: the local file
  CString m_strPostText;        // kSubmitPost: the post's XML
  CString m_strResult;          // after IDOK: the relay's answer text (the new item's id)
  bool m_bFateUnknown = false;  // kSubmitPost: an answer of unknown fate came and no success since

 protected:
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayAnswer(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void StartSending();
  bool SendAttachment();
  bool SendPost();
  bool SendToForum(BYTE* packet, int total, int command);
  bool TickWaitingForSends();
  bool TickWaitingForAnswer();
  void ShowNextDots();
  void OnPostAnswer(const RelayAnswer& answer, const CString& text);
  void OnAttachmentAnswer(bool failed, const CString& text);
  void Close(bool ok);

  CKivNet_Send* m_pSession = nullptr;
  int m_nTicks = 0;
  int m_nFailures = 0;
  int m_nDots = 0;
  CString m_strStatus;
  CString m_strSender;  // the user logged in when the dialog began
  // The command of the packet now out (0: none) and the platform-clock time by which its answer is due.
  int m_nAwaitedCommand = 0;
  std::uint64_t m_answerDueMs = 0;
};
