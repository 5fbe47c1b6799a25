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
#pragma once

#include <cstddef>
#include <memory>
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

  // A head command from the messaging server (or any sender named by fromAddress, connected or not) to the
  // session at toAddress.  The packet is checked (header, version) and copied.
  KivNetResult PushHeadCmd(LPCSTR toAddress, LPCSTR fromAddress, const BYTE* packet, std::size_t length);

  bool IsConnected(LPCSTR address) const;

 private:
  friend class CKivNet_Send;
  struct Endpoint;
  struct Delivery;

  KivNetResult Connect(CKivNet_Send* session, const std::string& address);
  // After it returns no slot of the session runs or will run, unless it was called from the session's own
  // delivery thread, where the slot that called it is the last.
  void Disconnect(CKivNet_Send* session);
  KivNetResult SendHeadCmd(const std::string& from, const std::string& to, std::vector<BYTE> packet);
  KivNetResult SendFile(const std::string& from, const std::string& to, const std::string& path);
  // Packets sent from this address that their receivers have not taken yet.
  bool HasUndelivered(const std::string& from) const;

  KivNetResult Enqueue(const std::string& to, Delivery delivery);

  // Shared with the delivery threads, which may outlive a disconnect made from their own slot.
  struct State;
  std::shared_ptr<State> m_state;
};
