// The messaging session base: what the messaging plug-in's session derives from.
//
// The session connects under the net address of the own user record to the process's messaging network:
// the in-process one (CKivNetwork), or the messaging server that kivnet::UseMessagingServer names
// (ticklonnet/KivNetServer.h), over TCP with a proof of the user.  Either way it sends head commands, messages and files to peers by net address, and hears from them through
// its two slots, which the network calls on the session's delivery thread, never on the UI thread or the
// sender's thread.
//
// Files.  sendFile offers a file to a peer: the peer's OnReceiveFile names where it lands and, when it answers
// nonzero, the bytes travel and both sides hear file events in their windows (CKivNetwork tells which).  A
// file arrives where this session asked for it (askFile's local target, for that peer and path), else in the
// receive folder under its bare name, numbered when that name is taken.  Either side may stop a transfer
// (CancelSendFile); the other side then gets head command 270 (the sender stopped) or 271 (the receiver
// stopped) with the sender's path.  sendImageList hands a peer a message package: one event with its bytes.
//
// Send operations answer 0 when the packet was accepted and -1 when it was refused (GetLastSendResult
// tells why: unknown address, not connected, bad argument, a file that can't be read) or not confirmed
// (Unconfirmed: it went out, but the messaging server's answer never came).  What was accepted and is not heard
// taken when the link ends or the session disconnects is posted to the window as kFileEventUnconfirmed.
//
// A derived class must call SetNetFrameQQToNull in its own destructor when its slots may still be called:
// the base destructor disconnects too, but by then the derived part is gone.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNetwork.h"
#include "win/cstring.h"
#include "win/types.h"

namespace kivnet {
class NetLink;
class TcpLink;
struct Sender;
}  // namespace kivnet

class CKivNet_Send {
 public:
  static constexpr int kSendOk = 0;
  static constexpr int kSendFailed = -1;
  // The kinds of CancelSendFile.
  static constexpr int kCancelSending = 1;
  static constexpr int kCancelReceiving = 2;

  CKivNet_Send() = default;
  virtual ~CKivNet_Send();
  CKivNet_Send(const CKivNet_Send&) = delete;
  CKivNet_Send& operator=(const CKivNet_Send&) = delete;

  // A peer starts sending a file: the peer's net address, the file's path at the peer, and the local path it
  // is meant for (a Windows path; the bytes come in the file events, the session writes them).  Nonzero lets
  // the bytes travel; 0 refuses the file and the sender hears nothing.
  virtual int OnReceiveFile(CString peer, CString peerPath, CString localPath) = 0;
  // A head command arrived: the sender's net address and the whole packet (header and payload), valid for
  // the call.  The first argument is always 0.
  virtual void OnHeadCmd(int nReserved, LPCSTR lpszNetAddress, BYTE* pPacket, UINT nLength) = 0;

  // Connects to the process's network under the net address of the own record (SetMyInfo first).  hWnd is
  // the window that hears the server's notices (CKivNetwork::kMsgOfflineMessageNotice); it may be null.
  // Nonzero on success; connecting again first disconnects.  Over a messaging server it answers once the
  // server took the proof of the user, or refused it (NotAuthorized) or could not be reached (NoNetwork).
  BOOL ConnectServer(HWND hWnd);
  // The own record, read from now on (kept, not copied).
  void SetMyInfo(DIRode* pInfo) { m_pMyInfo = pInfo; }
  // Disconnects from the network; nothing when not connected.
  void SetNetFrameQQToNull();
  // Whether the session is connected: false once its link to a messaging server ended (the server went away),
  // though the session was not disconnected.
  bool IsConnected() const;

  // Command 11 to the message's net address with its type, flags, time and text (not compressed).  nFlag
  // stays with the sender.
  int sendMessage(QQMsg message, int nFlag);
  // A message package (the bundle file `images`, read now): the receiver's window gets kFileEventMessagePackage
  // with its bytes, the file path its bare name.  NoWindow when the receiver gave no window.
  int sendImageList(LPCSTR lpszNetAddress, LPCSTR lpszImages);
  // Head command nCommand with the value as its payload.
  int sendqqcmd(LPCSTR lpszNetAddress, int nCommand, int nValue);
  // Head command nType with the text as its payload.
  int SendSystemMessage(LPCSTR lpszNetAddress, LPCSTR lpszText, int nType);
  // Sends a file (a Windows path, opened now): the receiver's OnReceiveFile runs with this session's net
  // address and the path.  Unreadable or TooLarge when the file can't travel, BadArgument when its bare name is
  // no plain file name.
  int sendFile(LPCSTR lpszNetAddress, LPCSTR lpszPath);
  // Asks a peer for a file it listed: head command 20 with the path.  A local target (a Windows path) is where
  // that peer's file of that path lands here when it comes.  The account is the asking side's record.
  int askFile(LPCSTR lpszNetAddress, LPCSTR lpszAccount, LPCSTR lpszPath, LPCSTR lpszLocalTarget);
  // The folder (a Windows path, made when a file arrives) where files nobody asked for land.  Without one such
  // files are refused.
  void SetReceiveFolder(LPCSTR lpszFolder);
  // Stops the running transfers of this session that `lpszFile` names, whole path or bare name, in any case:
  // nKind 1 its own sends (the sender's path), 2 what it receives (the sender's path or the local one).  The
  // other side gets head command 270 (nKind 1) or 271 (nKind 2) with the sender's path.  0 when one was
  // stopped; -1 when none (NoTransfer) or nKind is neither (BadArgument).
  int CancelSendFile(int nKind, LPCSTR lpszFile);
  // Nonzero when the peer is connected to the same network (the link is direct in-process).
  BOOL CheckP2PLink(LPCSTR lpszNetAddress);
  // Command 27 with the screen frame as payload.
  int sendScreen(LPCSTR lpszNetAddress, BYTE* pData, long nLength);
  // Command 267, a chart command of synchronous commentary: the value as one int, then the command text and
  // its NUL.  BadArgument for a null text.
  int sendSynchChartViewCommand(LPCSTR lpszCommand, int nValue, LPCSTR lpszNetAddress);
  // Command 256: the greet-by-message flag, the own face and status, and the greeting.
  int userOnline(LPCSTR lpszNetAddress, int nGreetByMessage, LPCSTR lpszGreeting);
  // Command 257, or 258 with the greeting when there is one.
  int userOffline(LPCSTR lpszNetAddress, LPCSTR lpszGreeting);
  // Command 259 with the number of characters typed.
  int userNowStatic(LPCSTR lpszNetAddress, int nTyped);
  // The status number of a "LoginStatus" text, given as the number or as the word the status change request
  // sends (case as written): "0" or "Online" 0, "1" or "Offline" 1, "2" or "Left" 2, "3" or "Hidden" 3; 1 for
  // an empty net address or any other text.
  int GetUserInfoStatus(LPCSTR lpszNetAddress, LPCSTR lpszLoginStatus);
  // Nonzero while packets or files this session sent have not been taken (a file: received) by their receivers.
  BOOL CheckSendIng();
  // Nonzero while a packet this session sent is still in transit (what a sender of frames waits for).
  BOOL CheckIsPacket() { return CheckSendIng(); }
  // Delivery threads take the packets on their own; nothing waits to be pushed.
  void fetchSendPacketList() {}

  // Why the last connect or send of this session was refused (Ok when it was not).
  KivNetResult GetLastSendResult() const { return m_lastResult.load(); }

 private:
  friend class CKivNetwork;
  friend class kivnet::TcpLink;

  struct Link {
    std::shared_ptr<kivnet::NetLink> pLink;  // null while not connected
    std::string strAddress;                  // the address connected under
  };

  // Where an arriving file lands; bClaimed when the network made it as an empty file to keep the name.
  struct ReceiveTarget {
    std::string strPath;
    bool bClaimed = false;
  };

  KivNetResult Connect(HWND hWnd);
  int SendHeadCmd(LPCSTR lpszNetAddress, int nCommand, const std::string& payload);
  // The target askFile named for that peer's file (used once), else a claimed path in the receive folder;
  // nullopt when neither can be had.  Called on the delivery thread.
  std::optional<ReceiveTarget> TakeReceiveTarget(const std::string& peer, const std::string& peerPath);
  int Report(KivNetResult result);
  Link CurrentLink() const;
  // The account and user id of the own record, which must be set.
  kivnet::Sender OwnSender() const;
  // The network is going away: forget it without telling it.
  void ForgetNetwork(const CKivNetwork* pNetwork);

  DIRode* m_pMyInfo = nullptr;
  // Sends may run on delivery threads (a slot answering a peer) while the UI thread connects or disconnects.
  mutable std::mutex m_linkLock;
  Link m_link;
  std::atomic<KivNetResult> m_lastResult{KivNetResult::Ok};
  // The receive folder and the asked targets are set on the UI thread and taken on the delivery thread.
  std::mutex m_receiveLock;
  std::string m_strReceiveFolder;
  std::map<std::pair<std::string, std::string>, std::string> m_askedTargets;  // (peer, peer's path) -> target
};
