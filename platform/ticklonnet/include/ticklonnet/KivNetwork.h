// The messaging network: an in-process stand-in for the messaging server and the peer links.
//
// A test or the runner creates one network; while it lives it is the process's network, and sessions
// (CKivNet_Send) connect to it under their own net address.  A session reaches another by its net address:
// the packet is copied into the receiver's queue and the sender goes on.  Each connected session has a
// delivery thread of its own, owned by the network, that calls the session's slots (OnHeadCmd,
// OnReceiveFile) one packet at a time in the order the packets were sent; so a slot never runs on the
// sender's thread, and the packets of one session never overtake each other.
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
#include <vector>

#include "win/types.h"

class CKivNet_Send;

enum class KivNetResult {
  Ok,               // connected, or accepted for delivery on the receiver's thread
  UnknownAddress,   // no session is connected under that net address
  Malformed,        // the packet is not a valid head command
  NotConnected,     // the sending session is not connected
  AddressInUse,     // another session is connected under that net address
  NoNetwork,        // no network exists
  BadArgument,      // a missing address, text or data
  NoWindow,         // the session gave no window to post to, or the window is gone
};

class CKivNetwork {
 public:
  // Becomes the process's network.  Only one network may live at a time: a second throws std::logic_error.
  CKivNetwork();
  // Disconnects every session; their queued packets are dropped.
  ~CKivNetwork();
  CKivNetwork(const CKivNetwork&) = delete;
  CKivNetwork& operator=(const CKivNetwork&) = delete;

  // The network that lives now, or null.
  static CKivNetwork* GetCurrent();

  // Posted to the window a session gave ConnectServer when a service person left an offline message for the
  // session's user: wParam the service person's user id, a NUL-terminated char array made with new[] that the
  // window frees; lParam 0.
  static constexpr UINT kMsgOfflineMessageNotice = 0x3449;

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

  bool IsConnected(LPCSTR address) const;

 private:
  friend class CKivNet_Send;
  struct Endpoint;
  struct Delivery;

  // Who a session is, as the network writes it into the headers of its packets.
  struct Sender {
    std::string strAccount;
    std::string strUserID;
  };

  // hWnd is where the session hears the server's notices; null when it has none.
  KivNetResult Connect(CKivNet_Send* session, const std::string& address, const Sender& sender, HWND hWnd);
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
  KivNetResult SendFile(const std::string& from, const std::string& to, const std::string& path);
  // Packets sent from this address that their receivers have not taken yet.
  bool HasUndelivered(const std::string& from) const;

  KivNetResult Enqueue(const std::string& to, Delivery delivery);

  // Shared with the delivery threads, which may outlive a disconnect made from their own slot.
  struct State;
  std::shared_ptr<State> m_state;
};
