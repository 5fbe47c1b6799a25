// The marquee send dialog (template kTemplateId): hands one marquee's XML to the offline-information service
// through the relay (command 512, service type 4, the resource object's service address) and waits for the
// answer as a modal dialog without buttons, with moving dots in its status text.
//
// A failed answer sends the marquee again at once; after kAutomaticRetries failed retries in a row, the
// failure text goes to the host's system-message window and the user is asked whether to go on: Cancel ends
// the dialog with IDCANCEL, OK starts another kAutomaticRetries retries.  An answer whose fate is unknown (the
// relay's call went out and no answer came back: the service may have published the marquee) is never retried
// on its own: the user is asked whether to send the same marquee again (the service keeps one record per
// document), and a "no" ends the dialog with IDCANCEL and m_bFateUnknown set.  A successful answer ends it with
// IDOK and its text in m_strResult (an empty text included).  An empty body or no service address sends
// nothing: the dialog keeps waiting until the user closes it.  Once the user who began it (the resource object's
// user at its start) is no longer the user logged in, nothing more goes out, whatever was answered to a
// question, and the dialog ends with IDCANCEL.  Enter does nothing (IDOK means the service took
// the marquee); Esc and the close box end the dialog with IDCANCEL, except while a packet is out.
//
// Every packet carries kAnswerWaitSeconds as its answer wait, and the relay serves a packet only while its
// answer can still come within it.  A packet unanswered for that long (platform clock) was never served and
// never will be: the dialog says the marquee is not published and ends with IDCANCEL.  Until then the user
// cannot close it, since a marquee closed on could still be published after the publish was reported failed.
//
// Messages:
//   WM_COPYDATA            a relay answer: copied and posted to the dialog as kMsgRelayAnswer
//   kMsgRelayAnswer 0x3519 wParam the copy (new BYTE[], freed here), lParam its length; taken only with header
//                          size 20 and read only up to its length; answers to other commands are ignored
//   kMsgClose 0x3504       ends the dialog: wParam 1 IDOK, 0 IDCANCEL; returns 1
//   WM_TIMER kDotsTimerId  every kDotsMs (platform clock): the next of 1 to kMaxDots dots, and the answer wait
//
// The caller sets m_strBody, runs DoModal under the module's resources, where the module has registered the
// template (RegisterTemplate), and reads m_strResult after IDOK.  User-interface thread only.
#pragma once

#include <cstdint>

#include "core/ResourceIds.h"
#include "ticklon/RelayPacket.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CSendDtDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = tickerra::kDialogSendDt;
  static constexpr int kStatusId = 3112;
  static constexpr int kCommand = 512;
  static constexpr int kServiceType = 4;
  static constexpr int kUrgent = 1;
  static constexpr UINT_PTR kDotsTimerId = 100;
  static constexpr UINT kDotsMs = 300;
  static constexpr int kMaxDots = 6;
  static constexpr int kAutomaticRetries = 8;
  static constexpr std::uint16_t kAnswerWaitSeconds = 60;
  static constexpr UINT kMsgClose = 0x3504;
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;

  explicit CSendDtDlg(CWnd* parent = nullptr);
  ~CSendDtDlg() override;

  // Registers the dialog's template (caption, the status text kStatusId, no buttons) under the module's instance.
  static void RegisterTemplate(HINSTANCE module);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  CString m_strBody;    // in: the marquee XML
  CString m_strResult;  // out: the service's answer text; set when the dialog ends with IDOK
  // out: an answer of unknown fate came and no success since (the marquee may be published)
  bool m_bFateUnknown = false;

 protected:
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SendMarquee();
  void OnFailure(const CString& text);
  void OnFateUnknown();
  // Asks the question (OK and Cancel); whether the user chose OK.
  bool Ask(LPCSTR question);
  void ShowNextDots();
  void CheckAnswerTime();

  CString m_strStatus;  // the status text without its dots
  int m_nDots = 0;
  int m_nFailures = 0;  // failed retries in a row since the last question
  CString m_strPublisher;  // the user logged in when the dialog began
  // Whether a packet is out, and the platform-clock time by which its answer is due.
  bool m_bAwaiting = false;
  std::uint64_t m_answerDueMs = 0;
};
