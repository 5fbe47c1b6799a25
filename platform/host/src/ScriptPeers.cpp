#include "ScriptPeers.h"

#include "host/HostLog.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/gbk.h"

namespace zylhost {

class ScriptPeers::Endpoint : public CKivNet_Send {
 public:
  Endpoint(const PeerEvent& peer, HostLog* log) : m_log(log), m_subject("peer " + peer.netAddress) {
    m_record.strNetAddress = peer.netAddress.c_str();
    m_record.strAccount = peer.account.c_str();
    m_record.strUserID = peer.userId.c_str();
    m_record.nStatus = DIRode::kOnline;
    SetMyInfo(&m_record);
  }
  ~Endpoint() override { SetNetFrameQQToNull(); }

  void OnHeadCmd(int, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) != kivnet::HeadCmdError::None) return;
    Note("hears command " + std::to_string(header.nCommand) + " from " + netAddress + " (" + header.strAccount + ", " +
         header.strUserID + "), " + std::to_string(header.nPayloadLength) + " payload bytes");
  }
  int OnReceiveFile(CString peer, CString peerPath, CString) override {
    Note("is sent the file " + std::string(peerPath.GetString()) + " from " + peer.GetString());
    return 0;
  }

 private:
  void Note(const std::string& text) const {
    if (m_log) m_log->Add(HostEvent::Kind::Session, m_subject, text);
  }

  HostLog* m_log;
  const std::string m_subject;
  DIRode m_record;
};

ScriptPeers::ScriptPeers(HostLog* log) : m_log(log) {}

ScriptPeers::~ScriptPeers() = default;

std::string ScriptPeers::Connect(const PeerEvent& peer) {
  if (!CKivNetwork::GetCurrent()) return "this session has no messaging network to connect to";
  auto endpoint = std::make_unique<Endpoint>(peer, m_log);
  m_endpoints.erase(peer.netAddress);  // disconnects the one there was
  if (!endpoint->ConnectServer(nullptr))
    return "the peer could not connect at " + win::GbkToUtf8(peer.netAddress) + " (the address is taken)";
  m_endpoints[peer.netAddress] = std::move(endpoint);
  return {};
}

}  // namespace zylhost
