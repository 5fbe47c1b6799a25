// The messaging network: an in-process stand-in for the messaging server and the peer links.
//
// A test or the runner creates one network; while it lives it is the process's network, and sessions
// (CKivNet_Send) connect to it under their own net address.  A session reaches another by its net address:
// the packet is copied into the receiver's queue and the sender goes on.  Each connected session has a
// delivery thread of its own, owned by the network, that calls the session's slots (OnHeadCmd,
// OnReceiveFile) one delivery at a time in the order they were sent; so a slot never runs on the sender's
// thread, and the deliveries to one session never overtake each other.
//
// Files.  A file sent (CKivNet_Send::sendFile) is a delivery too: on the receiver's delivery thread the
// receiver's OnReceiveFile names where it lands, and when it answers nonzero the bytes travel there, chunk by
// chunk, read from the sender's file into one buffer that becomes the data of the last event.  The events go
// to the windows the two sessions gave ConnectServer, as kMsgFileEvent with a FILE_EVENT the window deletes:
// per chunk kFileEventReceiveProgress to the receiver and kFileEventSendProgress to the sender, then
// kFileEventReceiveComplete with the whole file to the receiver and kFileEventSendProgress at 100 to the
// sender.  They are posted from the receiver's delivery thread, so the events of one transfer keep their order,
// and the other deliveries to the receiver wait until the transfer is done.  A file that can no longer be read
// midway ends the transfer with kFileEventSenderAborted to the receiver.  A session without a window, or whose
// window is gone, loses its events (they are freed); the transfer goes on.  Packages (message bundles,
// PushFileEvent) are deliveries that post one event to the receiver's window.
//
// A session that disconnects while the network goes on leaves nobody untold.  What other sessions sent it and
// it has not taken goes back to each sender's window as kFileEventRefused (so a chat line can wait as an
// offline line); a file it was receiving ends with kFileEventReceiverGone to the sender, a file it was sending
// with kFileEventSenderAborted to a receiver that had been asked; and each session told so then hears
// kFileEventPeerGone with its address.
//
// Every connect and disconnect of a session is reported as a direct link to its net address coming up or
// going down (CZylNetFrameProcessor::ReportP2PLink).
//
// Senders.  The network knows each connected session's account and user id: from its own record when it
// connects, and again from the record at each of its sends.  It writes them into the sender fields of every
// head command that comes over a session's link, whatever the packet said, so a peer cannot speak as another
// user.  Only the server's own pushes (PushHeadCmd) name their sender freely.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

class CKivNet_Send;
struct FILE_EVENT;

namespace kivnet {
class SourceFile;
class NetLink;
struct Sender;
struct StoppedTransfer;
}

// The messaging server's answers carry these as numbers: a new value goes at the end.
enum class KivNetResult {
  Ok,               // connected, or accepted for delivery on the receiver's thread
  UnknownAddress,   // no session is connected under that net address
  Malformed,        // the packet is not a valid head command
  NotConnected,     // the sending session is not connected
  AddressInUse,     // another session is connected under that net address
  NoNetwork,        // no network exists
  BadArgument,      // a missing address, text or data
  NoWindow,         // the session gave no window to post to, or the window is gone
  Unreadable,       // the file to send is missing, a folder, or can't be read
  TooLarge,         // the file to send is 2 GiB or larger
  NoTransfer,       // no running transfer of the session names that file
  NotAuthorized,    // the messaging server did not take the account and its proof of the user
  Unconfirmed,      // sent, but the server's answer never came (its link ended, the session logged off, or the
                    // answer's deadline passed): it may or may not reach the receiver
  ReceiverBusy,     // the messaging server holds nothing more for the receiver now (it has much still to take, or
                    // this session has as many files offered as it may): nothing was handed on
  ServerUnproved,   // what answered at the messaging server's address did not prove itself the server (no proof
                    // or a wrong one, or it asked a proof of another salt or fewer iterations than the server's
                    // last): no session connects to it
};

class CKivNetwork {
 public:
  // Becomes the process's network.  Only one network may live at a time: a second throws std::logic_error.
  CKivNetwork();
  // Disconnects every session; their queued packets are dropped and nobody is told.
  ~CKivNetwork();
  CKivNetwork(const CKivNetwork&) = delete;
  CKivNetwork& operator=(const CKivNetwork&) = delete;

  // The network that lives now, or null.
  static CKivNetwork* GetCurrent();

  // Posted to the window a session gave ConnectServer when a service person left an offline message for the
  // session's user: wParam the service person's user id, a NUL-terminated char array made with new[] that the
  // window frees; lParam 0.
  static constexpr UINT kMsgOfflineMessageNotice = 0x3449;
  // Posted to the window a session gave ConnectServer for every file event: wParam a FILE_EVENT made with new
  // (its data with new[]) that the window deletes, lParam the kind (FileEventKind).
  static constexpr UINT kMsgFileEvent = 0x3404;

  // A head command from the messaging server (or any sender named by fromAddress, connected or not) to the
  // session at toAddress.  The packet is checked (header, version) and copied; its sender fields are kept.
  KivNetResult PushHeadCmd(LPCSTR toAddress, LPCSTR fromAddress, const BYTE* packet, std::size_t length);
  // A head command exactly as a peer program wrote it on the link of the session connected at fromAddress
  // (NotConnected when there is none).  Checked and copied as a push; the sender fields become that session's
  // account and user id.
  KivNetResult RelayPeerHeadCmd(LPCSTR fromAddress, LPCSTR toAddress, const BYTE* packet, std::size_t length);
  // The server tells the session at toAddress that the service person serviceUserID left it an offline
  // message: kMsgOfflineMessageNotice to the session's window, posted from the calling thread.
  KivNetResult PostOfflineMessageNotice(LPCSTR toAddress, LPCSTR serviceUserID);

  // A package for the session at toAddress from fromAddress (any name, connected or not): kind 3, 8, 9 or 11
  // (message, chat-room, room or department package) with the package's file name and its bytes, copied.  It is
  // queued like a packet and posted to the session's window from its delivery thread.  NoWindow when the
  // session gave no window; BadArgument for another kind.
  KivNetResult PushFileEvent(LPCSTR toAddress, LPCSTR fromAddress, int kind, LPCSTR filePath,
                             std::string_view bytes);

  // While held, every transfer waits after each chunk it reports, its first included, until released or
  // cancelled (tests and the runner see and cancel a transfer midway).  Not held at first.
  void HoldTransfers(bool held);

  bool IsConnected(LPCSTR address) const;
  // Whether packets sent from this address (by a session or pushed in its name) wait for their receivers, or
  // are being delivered: a delivery is taken once the receiver's slot has returned.
  bool HasUndelivered(const std::string& from) const;

 private:
  friend class CKivNet_Send;
  struct Endpoint;
  struct Delivery;
  struct Transfer;
  class LocalLink;

  using Sender = kivnet::Sender;
  using StoppedTransfer = kivnet::StoppedTransfer;

  // Connects the session under the address; its link on success.  hWnd is where the session hears the
  // server's notices; null when it has none.
  KivNetResult Connect(CKivNet_Send* session, const std::string& address, const Sender& sender, HWND hWnd,
                       std::shared_ptr<kivnet::NetLink>& link);
  // After it returns no slot of the session runs or will run, unless it was called from the session's own
  // delivery thread, where the slot that called it is the last.
  void Disconnect(CKivNet_Send* session);
  // A packet the session, connected at `from`, sends while its record names `sender`.
  KivNetResult SendHeadCmd(const CKivNet_Send* session, const std::string& from, const Sender& sender,
                           const std::string& to, std::vector<BYTE> packet);
  // A packet over the link of the session connected at `from`, with that session's sender fields.
  KivNetResult SendOverLink(const std::string& from, const std::string& to, std::vector<BYTE> packet);
  // Keeps the sender of the session current; false when it is no longer connected at `from`.
  bool UpdateSender(const CKivNet_Send* session, const std::string& from, const Sender& sender);
  std::optional<Sender> SenderAt(const std::string& from) const;
  // A file from the session at `from`, its path as the sender names it and the file opened.
  KivNetResult SendFile(const std::string& from, const std::string& to, std::string path, kivnet::SourceFile file);
  // An event of the given kind for the window of the session at `to`, posted from its delivery thread.
  KivNetResult SendFileEvent(const std::string& from, const std::string& to, int kind,
                             std::unique_ptr<FILE_EVENT> event);
  // Stops the transfers that the session at `at` sends (bSender) or receives and that `file` names (the sender's
  // path, or on the receiving side the local path, whole or bare, in any case).  No event of them follows.
  std::vector<StoppedTransfer> StopTransfers(const std::string& at, bool bSender, std::string_view file);

  KivNetResult Enqueue(const std::string& to, Delivery delivery);

  // Shared with the delivery threads, which may outlive a disconnect made from their own slot.
  struct State;
  std::shared_ptr<State> m_state;
};
