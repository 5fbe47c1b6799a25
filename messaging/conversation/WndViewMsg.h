// The received pane of a conversation window: the conversation page (a CTSHtmlViewCtrl loaded from
// "view.htm").  It shows every message of the conversation, the peer's and the own, and stores each in the
// peer's local history; turns file links into file-copy controls and shows their transfers; shows the last
// stored messages when the conversation opens; and fetches the messages the peer left while this user was
// away: the relay's offline records (command 514) and offline chat files stored as attachments of
// information items on the server.
//
// Message texts, offline messages and offline chat files come from peers and servers: each text is cleaned
// (ticklon/HtmlCleaner.h) before it goes into the page or the history, names and times put into lines are
// HTML-escaped, and file links are read by their markers.  The peer's folder is made only for a plain user
// id.  An information item is deleted on the server only once its records were stored here.
//
// Messages of the pane:
//   WM_QOR_RESPONSE 0x1401     wParam the CResponse of a queued request of the attachment chain
//   kMsgRequestNotify 0x3502   a queued request was sent (wParam 1) or failed (0); lParam the CZuZavuNode
//   kMsgShowRecentHistory 0x3451   ShowRecentHistory
//   kMsgAskInfoDtList 0x3454   wParam an information id (char[] made with new[], freed here), lParam its item
//   kMsgAskInfoDt 0x3455       wParam an attachment id (new[], freed here), lParam the item
//   kMsgDeleteInfo 0x3456      wParam an information id (new[], freed here)
//   WM_COPYDATA                a relay answer: copied and posted to the pane as kMsgRelayAnswer
//   kMsgRelayAnswer 0x3519     wParam the copy (BYTE[] made with new[], freed here), lParam its length
//
// User-interface thread only.  Reads of the contact table and the own record hold the display lock.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "conversation/ReceivedPage.h"
#include "ticklon/RelayPacket.h"
#include "db/KivDBRecords.h"
#include "ticklon/TicklonWndViewMsg.h"
#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"

class CResponse;
class CQorNode;
class CTSHtmlViewCtrl;
class CZuZavuNode;

class CZylWndViewMsg : public CTicklonWndViewMsg {
  DECLARE_DYNCREATE(CZylWndViewMsg)

 public:
  static constexpr UINT kMsgShowRecentHistory = 0x3451;
  static constexpr UINT kMsgAskInfoDtList = 0x3454;
  static constexpr UINT kMsgAskInfoDt = 0x3455;
  static constexpr UINT kMsgDeleteInfo = 0x3456;
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;
  // The number of stored messages shown when the conversation opens.
  static constexpr int kRecentHistoryCount = 20;
  // Message types besides the ordinary message (0).
  static constexpr int kTypeLinkExpired = 9;
  static constexpr int kTypeSystemLine = 10;
  static constexpr int kTypeQuestion = 11;
  static constexpr int kTypeAnswer = 12;

  CZylWndViewMsg();
  ~CZylWndViewMsg() override;

  // Binds the pane to the peer: the page's contact and its file folder ("Orvik\<id>\" of the user folder,
  // with its "发送的文件\" and "接收的文件\").
  void SetPeer(LPCSTR peerId);
  const CString& GetPeer() const { return m_strPeer; }

  // Shows one message of the conversation, the peer's when its user id is the bound peer's, the own
  // otherwise, and stores it in the peer's history unless it is a system line (type 10).
  void AddMessage(const QQMsg& message);
  // Appends markup the conversation window writes itself (its notices) and scrolls to the end.
  void AppendToPage(LPCSTR html);

  // Once per pane, the peer's last kRecentHistoryCount stored messages before the page (those the page shows
  // already, stored by this pane, left out); then the first (and only) request for the peer's offline messages.
  void ShowRecentHistory();
  // Asks the relay for the peer's unread offline records, once per pane, unless the session only receives
  // or its offline-record option is off.
  void RequestOfflineMessages();
  // The answer to that request: stored, shown, and counted in a closing line.  Nothing for a failed answer,
  // one of 20 characters or less, one that is no offline list or one without messages.
  void ShowOfflineMessages(const CString& xml, int failed);
  // The records of an offline-record file: stored, shown; the file is deleted.  The number of records, or
  // -1 when the file can't be read or its records can't be stored.
  int LoadOfflineRecordFile(LPCSTR path);

  // The transfer of the file offered on the page (its path on the sender's disk, any case; the newest offer
  // of it) progressed.
  void UpdateFileProgress(LPCSTR file, int progress);
  // The sender (senderSide 1) or the receiver (0) stopped the transfer of that file.
  void OnFileCopyAborted(LPCSTR file, int senderSide);

  // The files offered on the page, item n at index n; null for another index.
  FILE_COPY_ITEM* GetFileCopyItem(int item);
  int GetFileCopyCount() const { return static_cast<int>(m_fileCopies.size()); }

  // The page, or null before the pane's window is made.
  CTSHtmlViewCtrl* GetHtmlView() const;
  // The page's class: CTSHtmlViewCtrl.
  CRuntimeClass* GetViewClass() const override;

 protected:
  LRESULT OnServerAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowRecentHistory(WPARAM wParam, LPARAM lParam);
  LRESULT OnAskInfoDtList(WPARAM wParam, LPARAM lParam);
  LRESULT OnAskInfoDt(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayAnswer(WPARAM wParam, LPARAM lParam);
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  // One information item of the attachment chain: its offline chat files are fetched, stored and shown,
  // and the item is deleted on the server only when every file was.
  struct OfflineInfoItem {
    CString strInfoId;
    bool bListed = false;   // its attachment list was read (or can't be)
    int nPendingFiles = 0;  // files asked for and not yet stored
    int nStoredFiles = 0;
    bool bFailed = false;  // a request, a download or a store failed: the item stays on the server
  };

  // One value of a request's body: its path under "Business" and its text.
  struct BodyField {
    LPCSTR path;
    CString value;
  };

  CString MessageTag(const QQMsg& message, bool mine) const;
  void ShowOnPage(const CString& html);
  void ShowRecords(std::span<const MSG_RECORD> records);
  bool StoreInHistory(std::vector<MSG_RECORD>& records);
  void ShowOfflineCount(int count);
  FILE_COPY_ITEM* FindFileCopy(LPCSTR file);
  // Posts message with a heap copy of id (the handler frees it); false when it could not be posted.
  bool PostIdText(UINT message, const CString& id, LPARAM lParam);

  void OnInfoListAnswer(CQorNode& answer);
  void OnInfoDtListAnswer(CQorNode* answer, DWORD_PTR item);
  void OnInfoDtAnswer(CQorNode* answer, const CResponse& response, DWORD_PTR item);
  // The offline chat file of a "QryInfoDt" answer written to "DownRecord.rcd" and loaded: its number of
  // records, or -1 when it is no record file or can't be written, read or stored.
  int StoreOfflineFile(CQorNode* answer, const std::vector<BYTE>& data);
  void QueueChainRequest(LPCSTR operation, std::initializer_list<BodyField> body, DWORD_PTR item, LPCSTR errorPrefix,
                         LPCSTR boxTitle);
  void OnChainRequestFailed(const CString& operation, DWORD_PTR item);
  OfflineInfoItem* ChainItem(DWORD_PTR item);
  // Once every item is listed and none waits for a file: the count line, then the deletions.
  void FinishChainIfDone();

  int m_bOfflinePending = 1;  // the peer's offline messages are still to be asked for
  bool m_bRecentHistoryShown = false;
  int m_nStoredHere = 0;  // records this pane stored in the history: the newest, and on the page
  CString m_strPeer;
  std::vector<FILE_COPY_ITEM> m_fileCopies;  // item n at index n; never renumbered
  std::vector<OfflineInfoItem> m_chain;      // the attachment chain; a request's context is its item's index
  int m_nChainLines = 0;                     // records the chain stored so far
};
