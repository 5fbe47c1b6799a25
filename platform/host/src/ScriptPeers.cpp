/*
 * Plays the other users of a messaging session from script events. Each peer is an Endpoint, a
 * network client kept in m_endpoints under its network address, and Play hands an event to the
 * method for its kind. File and package sends and file requests need a peer that is already
 * connected, head commands connect one when needed, and PushPackage goes straight to the
 * in-process network without an endpoint. Files come from the fixture folder and are written to
 * the peer's own folder before they are sent. The event methods return an empty string on success,
 * otherwise the reason as UTF-8 text, while addresses and system paths are GBK.
 */
#include "host/ScriptPeers.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "host/HostLog.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/ZfcFile.h"
#include "zylfc/ZylFileCombinate.h"

namespace zylhost {
namespace {

constexpr char kPeersFolder[] = "C:\\ScriptPeers";
constexpr char kUserFolder[] = "C:\\ScriptUser";
constexpr char kPackagePage[] = "QQSendtemp.htm";
constexpr char kPackageFile[] = "QQSendall.qtemp";
// How long (real time) what a peer sent may take to reach the session's slot.
constexpr std::chrono::milliseconds kDeliveryLimit{5000};
// The friend request, a command the network's packet library has no name for.
constexpr int kCmdAddedAsFriend = 13;
// The chat type of chat lines.
constexpr int kPlainChat = 0;

// Why the network refused a send, for the script's error.
std::string Refusal(KivNetResult result) {
  switch (result) {
    case KivNetResult::UnknownAddress: return "no session is connected there";
    case KivNetResult::NotConnected: return "the peer is not connected";
    case KivNetResult::NoWindow: return "the session has no window to hear it";
    case KivNetResult::Unreadable: return "the file can't be read";
    case KivNetResult::TooLarge: return "the file is too large";
    case KivNetResult::BadArgument: return "the network refused the name or the kind";
    case KivNetResult::AddressInUse: return "the address is taken";
    case KivNetResult::NotAuthorized: return "the messaging server refused the account or its password";
    case KivNetResult::NoNetwork: return "the messaging server can't be reached";
    case KivNetResult::Unconfirmed: return "the messaging server never confirmed it (it may still arrive)";
    // Results without a wording of their own end here, so a new result still gives the script a
    // reason.
    default: return "the messaging network refused it";
  }
}

}  // namespace

class ScriptPeers::Endpoint : public CKivNet_Send {
 public:
  Endpoint(const PeerEvent& peer, HostLog* log) : m_log(log), m_subject("peer " + peer.netAddress) {
    m_record.strNetAddress = peer.netAddress.c_str();
    m_record.strAccount = peer.account.c_str();
    m_record.strUserID = peer.userId.c_str();
    // The record is filled before SetMyInfo gets its pointer. It is a member because SendCommand
    // and Ask go on using it.
    m_record.nStatus = DIRode::kOnline;
    SetMyInfo(&m_record);
  }
  // In this body the members still exist and virtual calls still reach Endpoint's overrides;
  // neither holds once the base destructor runs.
  ~Endpoint() override { SetNetFrameQQToNull(); }

  void OnHeadCmd(int, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    // A packet that does not decode is dropped without a note. One that does is only logged; the
    // peer sends no reply.
    if (kivnet::DecodeHeadCmd(packet, length, header) != kivnet::HeadCmdError::None) return;
    Note("hears command " + std::to_string(header.nCommand) + " from " + netAddress + " (" + header.strAccount + ", " +
         header.strUserID + "), " + std::to_string(header.nPayloadLength) + " payload bytes");
  }
  // Takes the files it asked for (into the target askFile named) and refuses the others.
  int OnReceiveFile(CString peer, CString peerPath, CString localPath) override {
    // TakeAsked removes the path as it checks it, so one request admits one file: the same path
    // sent a second time is refused, as is a path spelled differently from the request.
    const bool asked = TakeAsked(peerPath.GetString());
    Note((asked ? "receives the file " : "is sent the file ") + std::string(peerPath.GetString()) + " from " +
         peer.GetString() + (asked ? " into " + std::string(localPath.GetString()) : std::string()));
    return asked ? 1 : 0;
  }
  // Asks `to` for its file at path, to land at target.
  int Ask(const std::string& to, const std::string& path, const std::string& target) {
    {
      // The path is recorded before the request goes out, so a quick answer already finds it. The
      // inner block frees the lock before askFile, because TakeAsked locks the same mutex, which
      // can't be locked twice by one thread.
      std::lock_guard lock(m_askedMutex);
      m_asked.insert(path);
    }
    return askFile(to.c_str(), m_record.strAccount, path.c_str(), target.c_str());
  }

  void Note(const std::string& text) const {
    if (m_log) m_log->Add(HostEvent::Kind::Session, m_subject, text);
  }

  // Sends the head command the line stands for; the send's result.
  int SendCommand(const PeerEvent& peer, const std::string& to) {
    switch (peer.kind) {
      case PeerEvent::Kind::Online:
        m_record.nFace = peer.face;
        return userOnline(to.c_str(), 0, peer.text.c_str());
      case PeerEvent::Kind::Chat: {
        QQMsg message;
        message.nType = kPlainChat;
        // The message carries the time of the session's clock from win::CurrentClock, whereas
        // AwaitDelivery measures real time.
        message.nTime = static_cast<int>(win::CurrentClock().TimeOfDay());
        message.strNetAddress = to.c_str();
        message.strMessage = peer.text.c_str();
        return sendMessage(message, 0);
      }
      case PeerEvent::Kind::FriendRequest: return sendqqcmd(to.c_str(), kCmdAddedAsFriend, 0);
      case PeerEvent::Kind::Typing: return userNowStatic(to.c_str(), peer.typed);
      case PeerEvent::Kind::Screen: return sendqqcmd(to.c_str(), peer.screenCommand, 0);
      case PeerEvent::Kind::Offline: return userOffline(to.c_str(), peer.text.c_str());
      // The kinds that Play gives to methods of their own have no head command. If one arrives
      // here, it reports a failed send without sending.
      default: return kSendFailed;
    }
  }

  // Waits until the receivers took what this peer sent, handling this thread's messages meanwhile; empty, or
  // the reason.
  std::string AwaitDelivery() {
    // A steady clock does not jump when the system time is set, so the limit stays 5000 ms of real
    // time.
    const auto limit = std::chrono::steady_clock::now() + kDeliveryLimit;
    bool delivered = false;
    // The assignment inside the condition keeps the last answer for the return below. Delivery is
    // asked before the time, so a command found taken just after the limit still counts as
    // delivered.
    while (!(delivered = !CheckSendIng()) && std::chrono::steady_clock::now() < limit) {
      // A receiver whose window belongs to this thread gets its messages only while they are
      // pumped; sleeping alone would use up the limit.
      win::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Handles what the receivers posted to this thread while taking the command, before the
    // script's next step runs.
    win::PumpMessages();
    return delivered ? "" : "the session did not take the peer's command within " +
                                std::to_string(kDeliveryLimit.count()) + " ms";
  }

 private:
  HostLog* m_log;
  const std::string m_subject;
  DIRode m_record;
  bool TakeAsked(const std::string& path) {
    std::lock_guard lock(m_askedMutex);
    // erase returns the number removed, 0 or 1, since a set holds a path once even if it was asked
    // for twice.
    return m_asked.erase(path) > 0;
  }

  // Guards m_asked, which Ask fills and TakeAsked empties.
  std::mutex m_askedMutex;
  std::set<std::string> m_asked;  // paths asked for and not yet arrived
};

ScriptPeers::ScriptPeers(HostLog* log, std::filesystem::path fileFolder)
    : m_log(log), m_fileFolder(std::move(fileFolder)) {}

ScriptPeers::~ScriptPeers() {
  // The peers go while the user's panel still lives: what their going tells it (a transfer still held, a line
  // it sent them not yet taken) is handled now rather than left in its queue.
  m_endpoints.clear();
  win::PumpMessages();
}

std::string ScriptPeers::Play(const PeerEvent& peer, const std::string& to) {
  switch (peer.kind) {
    case PeerEvent::Kind::Connect: return Connect(peer);
    case PeerEvent::Kind::SendFile: return SendFile(peer, to);
    case PeerEvent::Kind::AskFile: return AskFile(peer, to);
    case PeerEvent::Kind::SendPackage: return SendPackage(peer, to);
    case PeerEvent::Kind::PushPackage: return PushPackage(peer, to);
    // A kind without a case above goes to SendHeadCmd, which may connect the peer before
    // SendCommand turns the kind down.
    default: return SendHeadCmd(peer, to);
  }
}

// False for the kinds whose methods return without calling AwaitDelivery, true for file requests
// and head commands, which wait in it. The list has to change together with those methods.
bool ScriptPeers::AwaitsDelivery(const PeerEvent& peer) {
  switch (peer.kind) {
    case PeerEvent::Kind::Connect:
    case PeerEvent::Kind::SendFile:
    case PeerEvent::Kind::SendPackage:
    case PeerEvent::Kind::PushPackage: return false;
    default: return true;
  }
}

std::string ScriptPeers::Connect(const PeerEvent& peer) {
  if (!CKivNetwork::GetCurrent() && !kivnet::MessagingServer())
    return "this session has no messaging network to connect to";
  auto endpoint = std::make_unique<Endpoint>(peer, m_log);
  // The old endpoint goes before the new one connects, as both would claim the same address. If
  // the connection then fails, the address is left without an endpoint and the peer counts as not
  // connected.
  m_endpoints.erase(peer.netAddress);  // disconnects the one there was
  if (!endpoint->ConnectServer(nullptr))
    return "the peer could not connect at " + win::GbkToUtf8(peer.netAddress) + ": " +
           Refusal(endpoint->GetLastSendResult());
  // Stored only once connected, so a failed endpoint is destroyed on return and does not get into
  // the map.
  m_endpoints[peer.netAddress] = std::move(endpoint);
  return {};
}

std::string ScriptPeers::SendHeadCmd(const PeerEvent& peer, const std::string& to) {
  std::string reason;
  // Connect runs only when no connected endpoint was found, and its result replaces the "not
  // connected" reason. Past this line the map holds the address, so at() below finds it.
  if (!ConnectedEndpoint(peer, reason) && !(reason = Connect(peer)).empty()) return reason;
  Endpoint& endpoint = *m_endpoints.at(peer.netAddress);
  if (endpoint.SendCommand(peer, to) != CKivNet_Send::kSendOk)
    return "the head command could not be sent: " + Refusal(endpoint.GetLastSendResult());
  return endpoint.AwaitDelivery();
}

std::string ScriptPeers::SendFile(const PeerEvent& peer, const std::string& to) {
  std::string reason;
  // Each step runs only if the one before gave a value, so reason keeps the first failure and a
  // path implies a non-null endpoint. The event must name at least one file, as front() needs one.
  Endpoint* endpoint = ConnectedEndpoint(peer, reason);
  const std::optional<std::string> folder = endpoint ? PeerFolder(peer, reason) : std::nullopt;
  const std::optional<std::string> path = folder ? CopyInto(*folder, peer.files.front(), reason) : std::nullopt;
  if (!path) return reason;
  if (endpoint->sendFile(to.c_str(), path->c_str()) != CKivNet_Send::kSendOk)
    return "the file " + win::GbkToUtf8(*path) + " could not be sent: " + Refusal(endpoint->GetLastSendResult());
  endpoint->Note("sends the file " + *path);
  // Returns without waiting for the receiver to take the file.
  return {};
}

std::string ScriptPeers::AskFile(const PeerEvent& peer, const std::string& to) {
  std::string reason;
  Endpoint* endpoint = ConnectedEndpoint(peer, reason);
  const std::optional<std::string> folder = endpoint ? PeerFolder(peer, reason) : std::nullopt;
  if (!folder) return reason;
  const std::string name = win::Utf8ToGbk(peer.files.front());
  // The request names the file in the user's folder and the target in the peer's. For "a.txt" and
  // user id "1001" the peer asks for C:\\ScriptUser\\a.txt, to land at
  // C:\\ScriptPeers\\1001\\a.txt. Whether the user's file exists is not checked here.
  const std::string path = std::string(kUserFolder) + "\\" + name;
  if (endpoint->Ask(to, path, *folder + "\\" + name) != CKivNet_Send::kSendOk)
    return "the file " + win::GbkToUtf8(path) + " could not be asked for: " + Refusal(endpoint->GetLastSendResult());
  endpoint->Note("asks for the file " + path);
  // Waits for the request to be taken, not for the file; the file arrives through OnReceiveFile.
  return endpoint->AwaitDelivery();
}

std::string ScriptPeers::SendPackage(const PeerEvent& peer, const std::string& to) {
  std::string reason;
  Endpoint* endpoint = ConnectedEndpoint(peer, reason);
  const std::optional<std::string> package = endpoint ? WritePackage(peer, reason) : std::nullopt;
  if (!package) return reason;
  // The network gets the path of the package, where PushPackage hands over its bytes.
  if (endpoint->sendImageList(to.c_str(), package->c_str()) != CKivNet_Send::kSendOk)
    return "the message package could not be sent: " + Refusal(endpoint->GetLastSendResult());
  endpoint->Note("sends a message package of " + std::to_string(peer.files.size()) + " file(s)");
  return {};
}

std::string ScriptPeers::PushPackage(const PeerEvent& peer, const std::string& to) {
  CKivNetwork* network = CKivNetwork::GetCurrent();
  if (!network) return "a package is pushed by the in-process network only";
  std::string reason;
  // The sender needs no connection, but its user id must still be able to name a folder, because
  // the package is first written there and then read back as bytes.
  const std::optional<std::string> package = WritePackage(peer, reason);
  if (!package) return reason;
  const std::optional<std::string> bytes = win::ReadWholeFile(win::MapPath(*package));
  if (!bytes) return "the package " + win::GbkToUtf8(*package) + " can't be read back";
  const KivNetResult result =
      network->PushFileEvent(to.c_str(), peer.netAddress.c_str(), peer.packageKind, peer.packageName.c_str(), *bytes);
  if (result != KivNetResult::Ok) return "the package could not be pushed: " + Refusal(result);
  return {};
}

// Sets reason only when it returns null. The map keeps ownership, and the pointer holds until
// Connect replaces the peer or the map is cleared.
ScriptPeers::Endpoint* ScriptPeers::ConnectedEndpoint(const PeerEvent& peer, std::string& reason) const {
  const auto found = m_endpoints.find(peer.netAddress);
  if (found != m_endpoints.end() && found->second->IsConnected()) return found->second.get();
  reason = "the peer " + win::GbkToUtf8(peer.netAddress) + " is not connected (connect it first)";
  return nullptr;
}

std::optional<std::string> ScriptPeers::CopyForUser(const std::string& file, std::string& reason) const {
  const std::optional<std::string> folder = MadeFolder(kUserFolder, reason);
  return folder ? CopyInto(*folder, file, reason) : std::nullopt;
}

std::optional<std::string> ScriptPeers::FileBytes(const std::string& file, std::string& reason) const {
  std::optional<std::string> bytes = win::ReadWholeFile((m_fileFolder / file).string());
  if (!bytes) reason = "the file " + (m_fileFolder / file).string() + " can't be read";
  return bytes;
}

std::optional<std::string> ScriptPeers::MadeFolder(const std::string& folder, std::string& reason) {
  std::error_code error;
  std::filesystem::create_directories(win::MapPathForCreate(folder), error);
  // An existing folder is no error. The name goes back unmapped, since callers build further
  // system paths from it and map those when they open a file.
  if (!error) return folder;
  reason = "the folder " + win::GbkToUtf8(folder) + " can't be made: " + error.message();
  return std::nullopt;
}

std::optional<std::string> ScriptPeers::PeerFolder(const PeerEvent& peer, std::string& reason) const {
  // The id becomes one part of a path, so it is checked before it is joined to the peers' folder
  // and before anything is created.
  if (!win::IsPlainFileName(peer.userId)) {
    reason = "the peer's user id " + win::GbkToUtf8(peer.userId) + " can't name a folder";
    return std::nullopt;
  }
  return MadeFolder(std::string(kPeersFolder) + "\\" + peer.userId, reason);
}

std::optional<std::string> ScriptPeers::CopyInto(const std::string& folder, const std::string& file,
                                                 std::string& reason) const {
  const std::filesystem::path fixture = m_fileFolder / file;
  const std::optional<std::string> bytes = win::ReadWholeFile(fixture.string());
  // The fixture is opened under the name as the script has it, in UTF-8, while the copy gets the
  // GBK form that the system's paths use.
  const std::string path = folder + "\\" + win::Utf8ToGbk(file);
  std::ofstream copy;
  // The copy is opened only after the fixture was read, so a missing fixture does not empty an
  // earlier copy. Otherwise trunc replaces that copy.
  if (bytes) copy.open(win::MapPathForCreate(path), std::ios::binary | std::ios::trunc);
  // A failed open shows up here as well, because writing to a stream that did not open fails. The
  // flush brings out errors still hidden in the buffer before the path is handed on. An empty
  // fixture passes, with nothing to write.
  if (!bytes || !copy.write(bytes->data(), static_cast<std::streamsize>(bytes->size())) || !copy.flush()) {
    reason = "the file " + fixture.string() + " can't be copied to " + win::GbkToUtf8(path);
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> ScriptPeers::WritePackage(const PeerEvent& peer, std::string& reason) const {
  const std::optional<std::string> folder = PeerFolder(peer, reason);
  if (!folder) return std::nullopt;
  // Taken once before the loop, so the package's files share one date and time.
  const zylfc::FileStamp stamp = zylfc::CurrentFileStamp();
  CZylFileCombinate package;
  for (std::size_t i = 0; i < peer.files.size(); ++i) {
    const std::filesystem::path fixture = m_fileFolder / peer.files[i];
    const std::optional<std::string> bytes = win::ReadWholeFile(fixture.string());
    if (!bytes) {
      reason = "the file " + fixture.string() + " can't be read";
      return std::nullopt;
    }
    // The page is a text of the system's (GBK), written in UTF-8 as every fixture; pictures are bytes.
    const bool page = i == 0;
    const std::string name = page ? kPackagePage : win::Utf8ToGbk(peer.files[i]);
    const std::string data = page ? win::Utf8ToGbk(*bytes) : *bytes;
    // The size comes from the converted data, not from what was read: a Chinese character that
    // takes three bytes in UTF-8 usually takes two in GBK.
    if (!package.AddFileData(name.c_str(), data.data(), static_cast<int>(data.size()), stamp.date, stamp.time)) {
      reason = "the file " + fixture.string() + " can't be put into the package";
      return std::nullopt;
    }
  }
  // The name is fixed, so a peer's packages share one path, and different peers are kept apart by
  // their folders.
  const std::string path = *folder + "\\" + kPackageFile;
  if (!package.WriteCombinatedFile(path.c_str())) {
    reason = "the package " + win::GbkToUtf8(path) + " can't be written";
    return std::nullopt;
  }
  return path;
}

}  // namespace zylhost
