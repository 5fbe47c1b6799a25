// The mail send dialog (template postwick::kDialogSendDt): carries one piece of an outgoing mail to the mail
// service through the relay, as a modal dialog without buttons that ends only by itself.
//
//   attachment mode (kModeAttachment)  the caller sets m_strPath; the dialog reads the whole file, asks the
//       service to create it (command 133; the answer names the file on the server), then sends it in chunks
//       of kChunkSize (command 134), one kChunkDelayMs after each answer, with a progress bar.  A failed chunk
//       is sent again at the same offset; kMaxChunkFailures failures of one chunk in a row end the upload.
//       IDOK: the file is stored and m_strServerFileName names it.  IDCANCEL: m_strServerFileName is empty.
//   body mode (kModeBody)  the caller sets the recipients, subject, body, file ids, account, user id and
//       compose stamp; recipients and file ids that do not fit their fields end the run at once (IDCANCEL);
//       the dialog sends them (command 132), again at once after a failure, and after
//       kBodyFailuresBeforeQuestion failures in a row asks the user whether to go on.  IDOK: the service
//       accepted the mail.  An answer whose fate is unknown (the relay's call went out and no answer came back:
//       the service may have stored the mail) is never followed by a send of its own: the user is told the mail
//       may have gone and asked whether to send it again (with the same stamp: the service takes the same mail
//       under the same stamp once); anything but OK ends the run with IDCANCEL.  A run that ends
//       with IDCANCEL after any body of unknown fate sets m_bFateUnknown, whatever the later sends got.
//
// Once its writer has logged off (OnWriterGone) the dialog sends nothing more and asks nobody: a question up
// is ended as a "no", a packet out still gets its answer (a body the service took ends the run with IDOK,
// any other answer with IDCANCEL), with nothing out the run ends at once with IDCANCEL, and no notice is
// shown, since the next user may be at the workbench by then.
//
// Every packet goes to the resource object's mail service address (m_strServiceUrl, taken from it when the
// dialog is made).  A run that can send nothing (no path, an unreadable file, no user id, subject or body, no
// service address, no relay) ends with IDCANCEL at once; a packet left unanswered for the time-out (setting
// [Mail] SendAnswerSeconds, default 60 s, on the platform clock) ends it with IDCANCEL and a host notice.
// Every packet carries that time-out as its answer wait, and the relay serves a packet only while its answer
// can still come within it: a packet the dialog gave up on is never served later, so a mail the user was
// told is not sent does not go out behind the user's back.
// Enter and Esc do nothing.
//
// Messages:
//   WM_COPYDATA            a relay answer: copied and posted to the dialog as kMsgRelayAnswer
//   kMsgRelayAnswer 0x3519 wParam the copy (new BYTE[], freed here), lParam its length; read only up to its
//                          length; answers no longer than their header and answers to no packet out are ignored
//   kMsgClose 0x3504       ends the dialog: wParam 1 IDOK, 0 IDCANCEL
//   WM_TIMER kDotsTimerId  every kDotsMs: the moving dots of body mode, and the answer time-out
//   WM_TIMER kChunkTimerId the next chunk
//
// The caller runs DoModal under the module's resources (postwick::ModuleResourceScope), where the module has
// registered the template (RegisterTemplate).  User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "controls/TextProgressCtrl.h"
#include "core/ResourceIds.h"
#include "ticklon/RelayPacket.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

namespace postwick {

// One file's way to the service in chunks: where the next chunk lies, what an answer does, the progress.
class ChunkedUpload {
 public:
  static constexpr int kChunkSize = 102400;
  static constexpr int kMaxFailures = 9;  // failed answers in a row for one chunk that end the upload

  struct Chunk {
    int offset;
    int length;
  };
  enum class Step { SendNext, SendAgain, Done, GaveUp };

  explicit ChunkedUpload(int fileSize) : m_nSize(fileSize) {}

  Chunk NextChunk() const;
  // The answer to the chunk last sent.
  Step OnAnswer(bool failed);
  bool Finished() const { return m_nOffset >= m_nSize; }
  // 0 to 100; 100 for an empty file.
  int Percent() const;

 private:
  int m_nSize;
  int m_nOffset = 0;
  int m_nFailures = 0;
};

// Widths of the body record's (132) recipient and file-name fields, each text with its NUL.  The dialog never
// cuts these texts: a mail whose field does not fit is not sent, since a cut list would drop recipients or
// name a file that does not exist.
inline constexpr int kToFieldWidth = 3000;
inline constexpr int kCcFieldWidth = 1024;
inline constexpr int kBccFieldWidth = 1024;
inline constexpr int kFileIdsFieldWidth = 256;

// Whether the text fits a field of that width with its NUL.
inline bool FitsField(const CString& text, int width) { return text.GetLength() < width; }

// Ends, each as its Cancel, the modal windows `owner` owns (a question asked over it).
void EndQuestionsOwnedBy(HWND owner);

// The server file name in a create-file (133) answer's text: none when it is empty or does not fit the
// 256-byte name field of the chunk packets (cutting it would name another file).
std::optional<CString> ServerFileNameOf(const CString& answerText);

}  // namespace postwick

class CSendDtDlg : public CZylDialog {
 public:
  enum Mode : int { kModeAttachment = 0, kModeBody = 1 };

  static constexpr UINT kTemplateId = postwick::kDialogSendDt;
  static constexpr int kStatusId = 3112;
  static constexpr int kProgressId = 3180;
  static constexpr UINT_PTR kDotsTimerId = 100;
  static constexpr UINT kDotsMs = 300;
  static constexpr UINT_PTR kChunkTimerId = 178;
  static constexpr UINT kChunkDelayMs = 10;
  static constexpr int kChunkSize = postwick::ChunkedUpload::kChunkSize;
  static constexpr int kMaxChunkFailures = postwick::ChunkedUpload::kMaxFailures;
  static constexpr int kBodyFailuresBeforeQuestion = 9;
  static constexpr int kMaxDots = 6;
  static constexpr UINT kMsgClose = 0x3504;
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;

  explicit CSendDtDlg(CWnd* pParent = nullptr);
  ~CSendDtDlg() override;

  // Registers the dialog's template (caption, the status text kStatusId, no buttons) under the module's instance.
  static void RegisterTemplate(HINSTANCE module);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The writer logged off (see the header comment).
  void OnWriterGone();

  int m_nMode = kModeAttachment;

  // Attachment mode.
  CString m_strPath;            // in: the local file
  CString m_strFileTitle;       // out: the file's name without its folder
  CString m_strServerFileName;  // out: the file's name on the server; set only when the dialog ends with IDOK

  // Body mode (all in).
  CString m_strTo, m_strCc, m_strBcc;
  CString m_strSubject;
  CString m_strBody;       // the mail's HTML
  CString m_strFileIds;    // the server file names of the uploaded attachments, each followed by ","
  CString m_strAccount;    // the sender's account
  CString m_strUserID;     // the sender's user id (attachment packets too): the resource object's at first
  CString m_strStamp;      // the compose window's stamp
  // Body mode, out: a body of this run had an unknown fate and none was taken since (the mail may be stored).
  bool m_bFateUnknown = false;

  // Where every packet goes: the resource object's mail service address when the dialog is made.
  CString m_strServiceUrl;

 protected:
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayAnswer(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void StartAttachment();
  void StartBody();
  bool SendBody();
  bool SendChunk();
  bool Send(std::unique_ptr<BYTE[]> packet, int total, int command);
  void OnBodyAnswer(const RelayAnswer& answer, const CString& text);
  void OnCreateFileAnswer(bool failed, const CString& text);
  void OnChunkAnswer(bool failed);
  void ShowNextDots();
  void CheckAnswerTime();
  // Shows a notice, unless the writer has gone.
  void Tell(const CString& text) const;
  // Asks the writer the question whether to send the body again; true only for OK from a writer still there.
  bool MaySendBodyAgain(LPCSTR question);
  void Close(bool ok);

  CTextProgressCtrl m_Progress;
  std::unique_ptr<char[]> m_pFile;
  std::optional<postwick::ChunkedUpload> m_Upload;
  CString m_strCreatedName;  // the server's name of the file being sent, from the create-file answer
  int m_nBodyFailures = 0;
  int m_nDots = 0;
  CString m_strStatus;
  // The command of the packet now out (0: none) and the platform-clock time by which its answer is due.
  int m_nAwaitedCommand = 0;
  std::uint64_t m_answerDueMs = 0;
  bool m_bWriterGone = false;
  bool m_bAsking = false;   // the question to go on is up
  bool m_bClosing = false;  // the run's result is decided
};
