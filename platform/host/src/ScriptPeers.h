// The peers a session script connects to the messaging network (CKivNetwork): each is a session of its own at
// its net address that writes every head command it hears into the host log, so the log shows what the
// session under test tells its contacts (presence, greetings, answers, probes).
//
// Made, used and destroyed on the session's thread; the peers' slots run on the network's delivery threads and
// touch only the host log, which any thread may add to.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/SessionScript.h"

namespace zylhost {

class HostLog;

class ScriptPeers {
 public:
  explicit ScriptPeers(HostLog* log);
  ~ScriptPeers();
  ScriptPeers(const ScriptPeers&) = delete;
  ScriptPeers& operator=(const ScriptPeers&) = delete;

  // Connects the peer under its net address (again when it was connected before); empty, or the reason it
  // could not.
  std::string Connect(const PeerEvent& peer);

 private:
  class Endpoint;
  HostLog* m_log;
  std::map<std::string, std::unique_ptr<Endpoint>> m_endpoints;  // by net address
};

}  // namespace zylhost
