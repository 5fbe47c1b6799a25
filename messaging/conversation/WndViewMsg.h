// The received-message pane of a conversation window.
//
// User-interface thread only.
#pragma once

#include <vector>

#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"
#include "win/wnd.h"

// The received-message pane: the messages and notices shown, and the file transfers offered in them.
class CZylWndViewMsg : public CWnd {
 public:
  struct ShownMessage {
    QQMsg message;
    int received;  // 1: the peer's message
  };
  struct Transfer {
    CString strFile;
    int nPercentage = 0;
    int nStoppedBy = kNotStopped;  // 1: the sender stopped it, 0: the receiver
  };
  static constexpr int kNotStopped = -1;

  void AddMessage(const QQMsg& message, int received) { m_messages.push_back({message, received}); }
  void AddNotice(LPCSTR text) { m_notices.emplace_back(text); }
  // A file offered in a message; its progress is shown from then on.
  void AddTransfer(LPCSTR file) { m_transfers.push_back({file, 0, kNotStopped}); }
  // The percentage of the transfer of that file (compared without regard to case); nothing when none.
  void UpdateFileProgress(LPCSTR file, int percentage);
  // The transfer of that file was stopped by the sender (1) or the receiver (0).
  void OnFileTransferAborted(LPCSTR file, int senderSide);

  const std::vector<ShownMessage>& GetMessages() const { return m_messages; }
  const std::vector<CString>& GetNotices() const { return m_notices; }
  const std::vector<Transfer>& GetTransfers() const { return m_transfers; }

 private:
  Transfer* FindTransfer(LPCSTR file);

  std::vector<ShownMessage> m_messages;
  std::vector<CString> m_notices;
  std::vector<Transfer> m_transfers;
};
