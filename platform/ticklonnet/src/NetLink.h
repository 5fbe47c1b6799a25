// What a connected session's operations go through: a link to the in-process network or to a messaging server
// over TCP.  Private to the library; CKivNet_Send holds one while connected.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNetwork.h"
#include "win/types.h"

namespace kivnet {

class SourceFile;

// Who a session is, as the network writes it into the headers of its packets.
struct Sender {
  std::string strAccount;
  std::string strUserID;
};

// A transfer a session stopped: the other side and the path as the sender names it.
struct StoppedTransfer {
  std::string strPeer;
  std::string strSenderPath;
};

class NetLink {
 public:
  virtual ~NetLink() = default;

  // A head command to the session at `to`, sent while the own record names `sender`.
  virtual KivNetResult SendHeadCmd(const Sender& sender, const std::string& to, std::vector<BYTE> packet) = 0;
  // A message package (kind 3) for the window of the session at `to`.
  virtual KivNetResult SendPackage(const std::string& to, std::unique_ptr<FILE_EVENT> package) = 0;
  // A file, its path as the sender names it and the file opened.
  virtual KivNetResult SendFile(const std::string& to, std::string path, SourceFile file) = 0;
  // Stops this session's sends (bSender) or receipts that `file` names; no event of them follows.
  virtual std::vector<StoppedTransfer> StopTransfers(bool bSender, std::string_view file) = 0;
  // Whether a session is connected at the address.
  virtual bool IsConnected(const std::string& address) = 0;
  // Whether something this session sent has not been taken by its receiver yet.
  virtual bool HasUndelivered() = 0;
  // False once the link ended (its server went away) or is being disconnected.  An in-process link is up for as
  // long as its session holds it.
  virtual bool IsUp() { return true; }
  // After it returns no slot of the session runs or will run, unless it was called from the session's own
  // delivery thread, where the slot that called it is the last.
  virtual void Disconnect() = 0;
  // Whether the link runs over that in-process network.
  virtual bool IsOn(const CKivNetwork*) const { return false; }
};

}  // namespace kivnet
