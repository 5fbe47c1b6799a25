/*
 * Gives a messaging session its outgoing calls and keeps its one link, either to a configured
 * server or to the in-process network. Most calls encode a payload and pass it to SendHeadCmd,
 * while files and image lists go straight to the link. Outcomes pass through Report, which keeps
 * the detailed result and returns a plain success or failure code. ConnectServer has to succeed
 * before anything can be sent. One lock guards the link, another the receive folder and the
 * targets of requested files, which the receiving side reads from its own thread through
 * TakeReceiveTarget.
 */
#include "ticklonnet/KivNet_Send.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "FileTransfer.h"
#include "NetLink.h"
#include "TcpLink.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "win/path.h"

namespace {

// Null becomes an empty view, since building a string_view from a null pointer is undefined.
// Callers can therefore test for null and empty with one empty() call.
std::string_view TextOf(LPCSTR text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

// The view borrows the CString's buffer, so it must not outlive the string or a change to it.
std::string_view TextOf(const CString& text) {
  return std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// Keeps zero bytes, as the length decides the end. A negative length would turn into a huge size,
// so callers rule it out first.
std::string BytesOf(const BYTE* data, long length) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

// A login status as the server's answers give it: the status number, or the word the status change request
// sends.  Both are matched exactly, as the server writes them.
struct LoginStatusText {
  std::string_view number;
  std::string_view word;
  int status;
};

constexpr LoginStatusText kLoginStatusTexts[] = {
    {"0", "Online", DIRode::kOnline},
    {"1", "Offline", DIRode::kOffline},
    {"2", "Left", DIRode::kLeft},
    {"3", "Hidden", DIRode::kHidden},
};

// Both "2" and "Left" give kLeft. Text that matches no row exactly, such as "left" or an empty
// string, counts as offline.
int StatusOfLoginText(std::string_view text) {
  for (const LoginStatusText& known : kLoginStatusTexts) {
    if (text == known.number || text == known.word) return known.status;
  }
  return DIRode::kOffline;
}

}  // namespace

// Disconnects while the members still exist, because the network's delivery thread calls back into
// this object.
CKivNet_Send::~CKivNet_Send() { SetNetFrameQQToNull(); }

// The old link goes first, otherwise the in-process network would still hold this address and
// answer AddressInUse. A failed attempt therefore leaves the session without a link.
BOOL CKivNet_Send::ConnectServer(HWND hWnd) {
  SetNetFrameQQToNull();
  return Report(Connect(hWnd)) == kSendOk ? TRUE : FALSE;
}

// Takes the link out under the lock but disconnects after releasing it. Disconnect can wait for
// the delivery thread, and a callback running there may need m_linkLock to send, so holding it
// here could deadlock. A second call finds an empty link and does nothing.
void CKivNet_Send::SetNetFrameQQToNull() {
  Link link;
  {
    std::lock_guard guard(m_linkLock);
    link = std::exchange(m_link, Link{});
  }
  if (link.pLink != nullptr) link.pLink->Disconnect();
}

int CKivNet_Send::sendMessage(QQMsg message, int) {
  return SendHeadCmd(message.strNetAddress, kivnet::kCmdChatMessage, kivnet::EncodeChatPayload(message));
}

int CKivNet_Send::sendImageList(LPCSTR lpszNetAddress, LPCSTR lpszImages) {
  const Link link = CurrentLink();
  if (link.pLink == nullptr) return Report(KivNetResult::NotConnected);
  if (TextOf(lpszNetAddress).empty() || TextOf(lpszImages).empty()) return Report(KivNetResult::BadArgument);
  KivNetResult why = KivNetResult::Ok;
  std::optional<kivnet::SourceFile> bundle = kivnet::SourceFile::Open(lpszImages, &why);
  if (!bundle) return Report(why);
  // The event carries this session's own address, because the receiver sees it as the peer the
  // package came from.
  std::unique_ptr<FILE_EVENT> package = kivnet::NewFileEvent(link.strAddress, kivnet::BareNameOf(lpszImages));
  package->pData = bundle->ReadAll().release();
  if (package->pData == nullptr) return Report(KivNetResult::Unreadable);
  package->nLength = bundle->Size();
  // Ownership of the package and its buffer passes to the link.
  return Report(link.pLink->SendPackage(lpszNetAddress, std::move(package)));
}

int CKivNet_Send::sendqqcmd(LPCSTR lpszNetAddress, int nCommand, int nValue) {
  return SendHeadCmd(lpszNetAddress, nCommand, kivnet::EncodeIntPayload(nValue));
}

int CKivNet_Send::SendSystemMessage(LPCSTR lpszNetAddress, LPCSTR lpszText, int nType) {
  if (lpszText == nullptr) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, nType, kivnet::EncodeTextPayload(lpszText));
}

// Opens the file before anything is queued, so an unreadable file is reported to the caller at
// once. On the in-process network the bytes are read later, chunk by chunk, so kSendOk means
// accepted, not received.
int CKivNet_Send::sendFile(LPCSTR lpszNetAddress, LPCSTR lpszPath) {
  const Link link = CurrentLink();
  if (link.pLink == nullptr) return Report(KivNetResult::NotConnected);
  if (TextOf(lpszNetAddress).empty() || !win::IsPlainFileName(kivnet::BareNameOf(TextOf(lpszPath)))) {
    return Report(KivNetResult::BadArgument);
  }
  KivNetResult why = KivNetResult::Ok;
  std::optional<kivnet::SourceFile> file = kivnet::SourceFile::Open(lpszPath, &why);
  if (!file) return Report(why);
  return Report(link.pLink->SendFile(lpszNetAddress, lpszPath, std::move(*file)));
}

int CKivNet_Send::askFile(LPCSTR lpszNetAddress, LPCSTR, LPCSTR lpszPath, LPCSTR lpszLocalTarget) {
  if (lpszPath == nullptr) return Report(KivNetResult::BadArgument);
  // The target is known before the request leaves: a peer may answer with the file at once.
  const std::pair<std::string, std::string> key{std::string(TextOf(lpszNetAddress)), lpszPath};
  const bool targeted = !TextOf(lpszLocalTarget).empty();
  if (targeted) {
    std::lock_guard guard(m_receiveLock);
    m_askedTargets[key] = lpszLocalTarget;
  }
  // Sent with m_receiveLock released, so a peer's quick answer can take its target meanwhile.
  const int sent = SendHeadCmd(lpszNetAddress, kivnet::kCmdAskFile, kivnet::EncodeTextPayload(lpszPath));
  if (sent != kSendOk && targeted) {
    std::lock_guard guard(m_receiveLock);
    // Without this, a later file from the same peer and path would land in a target whose request
    // never went out.
    m_askedTargets.erase(key);
  }
  return sent;
}

// Null or empty clears the folder; files that were not asked for then get no target and are not
// taken.
void CKivNet_Send::SetReceiveFolder(LPCSTR lpszFolder) {
  std::lock_guard guard(m_receiveLock);
  m_strReceiveFolder = TextOf(lpszFolder);
}

// Stops the matching transfers first, then tells each peer, naming the file by the sender's path
// since that is the name both sides know.
int CKivNet_Send::CancelSendFile(int nKind, LPCSTR lpszFile) {
  if (nKind != kCancelSending && nKind != kCancelReceiving) return Report(KivNetResult::BadArgument);
  const Link link = CurrentLink();
  if (link.pLink == nullptr) return Report(KivNetResult::NotConnected);
  const bool bSender = nKind == kCancelSending;
  const std::vector<kivnet::StoppedTransfer> stopped = link.pLink->StopTransfers(bSender, TextOf(lpszFile));
  if (stopped.empty()) return Report(KivNetResult::NoTransfer);
  const int command = bSender ? kivnet::kCmdSenderAborted : kivnet::kCmdReceiverAborted;
  for (const kivnet::StoppedTransfer& transfer : stopped) {
    SendHeadCmd(transfer.strPeer.c_str(), command, kivnet::EncodeTextPayload(transfer.strSenderPath));
  }
  // Overwrites what the notices reported: the cancel counts as done once the transfers are
  // stopped, even if a peer could not be told.
  return Report(KivNetResult::Ok);
}

BOOL CKivNet_Send::CheckP2PLink(LPCSTR lpszNetAddress) {
  const Link link = CurrentLink();
  // The null test must precede IsConnected, which builds a std::string from the address.
  return link.pLink != nullptr && lpszNetAddress != nullptr && link.pLink->IsConnected(lpszNetAddress) ? TRUE : FALSE;
}

int CKivNet_Send::sendScreen(LPCSTR lpszNetAddress, BYTE* pData, long nLength) {
  // A length of zero passes and sends an empty payload.
  if (pData == nullptr || nLength < 0) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdScreenFrame, BytesOf(pData, nLength));
}

int CKivNet_Send::sendSynchChartViewCommand(LPCSTR lpszCommand, int nValue, LPCSTR lpszNetAddress) {
  if (lpszCommand == nullptr) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdChartCommand,
                     kivnet::EncodeIntPayload(nValue) + kivnet::EncodeTextPayload(lpszCommand));
}

int CKivNet_Send::userOnline(LPCSTR lpszNetAddress, int nGreetByMessage, LPCSTR lpszGreeting) {
  // Face and status are read from m_pMyInfo here, before SendHeadCmd makes its own check.
  if (m_pMyInfo == nullptr) return Report(KivNetResult::NotConnected);
  const std::string payload = kivnet::EncodeOnlinePayload(nGreetByMessage, static_cast<int>(m_pMyInfo->nFace),
                                                          m_pMyInfo->nStatus, TextOf(lpszGreeting));
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdUserOnline, payload);
}

int CKivNet_Send::userOffline(LPCSTR lpszNetAddress, LPCSTR lpszGreeting) {
  const std::string_view greeting = TextOf(lpszGreeting);
  if (greeting.empty()) return SendHeadCmd(lpszNetAddress, kivnet::kCmdUserOffline, {});
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdUserOfflineWithText, kivnet::EncodeTextPayload(greeting));
}

int CKivNet_Send::userNowStatic(LPCSTR lpszNetAddress, int nTyped) {
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdTyping, kivnet::EncodeIntPayload(nTyped));
}

int CKivNet_Send::GetUserInfoStatus(LPCSTR lpszNetAddress, LPCSTR lpszLoginStatus) {
  if (TextOf(lpszNetAddress).empty()) return DIRode::kOffline;
  return StatusOfLoginText(TextOf(lpszLoginStatus));
}

bool CKivNet_Send::IsConnected() const {
  const Link link = CurrentLink();
  return link.pLink != nullptr && link.pLink->IsUp();
}

// On the in-process network an item counts until its delivery has finished, not just until it
// leaves the queue.
BOOL CKivNet_Send::CheckSendIng() {
  const Link link = CurrentLink();
  return link.pLink != nullptr && link.pLink->HasUndelivered() ? TRUE : FALSE;
}

// A configured server takes precedence over the in-process network; NoNetwork means neither
// exists. On failure m_link stays as it was.
KivNetResult CKivNet_Send::Connect(HWND hWnd) {
  const std::optional<kivnet::ServerSetting> server = kivnet::MessagingServer();
  CKivNetwork* network = CKivNetwork::GetCurrent();
  if (!server && network == nullptr) return KivNetResult::NoNetwork;
  if (m_pMyInfo == nullptr || m_pMyInfo->strNetAddress.IsEmpty()) return KivNetResult::BadArgument;
  const std::string address(TextOf(m_pMyInfo->strNetAddress));
  // Held across the connect, so a slot that answers at once already finds the link.
  std::lock_guard guard(m_linkLock);
  std::shared_ptr<kivnet::NetLink> link;
  const KivNetResult result = server ? kivnet::TcpLink::Open(*server, this, address, OwnSender(), hWnd, link)
                                     : network->Connect(this, address, OwnSender(), hWnd, link);
  if (result == KivNetResult::Ok) m_link = Link{std::move(link), address};
  return result;
}

int CKivNet_Send::SendHeadCmd(LPCSTR lpszNetAddress, int nCommand, const std::string& payload) {
  const Link link = CurrentLink();
  // Also protects OwnSender below, which dereferences m_pMyInfo. Being first, this check makes an
  // unconnected session report NotConnected even for an empty address.
  if (link.pLink == nullptr || m_pMyInfo == nullptr) return Report(KivNetResult::NotConnected);
  if (TextOf(lpszNetAddress).empty()) return Report(KivNetResult::BadArgument);
  kivnet::HeadCmdHeader header;  // the network writes the sender fields
  header.nCommand = static_cast<DWORD>(nCommand);
  // The sender is read afresh for each command, so a changed account or user ID takes effect
  // without reconnecting.
  return Report(link.pLink->SendHeadCmd(OwnSender(), lpszNetAddress, kivnet::EncodeHeadCmd(header, payload)));
}

// Decides where an incoming file lands. A target named in askFile wins and is used up, so the same
// file sent again falls back to the receive folder. Peer and path must match the request exactly.
std::optional<CKivNet_Send::ReceiveTarget> CKivNet_Send::TakeReceiveTarget(const std::string& peer,
                                                                            const std::string& peerPath) {
  std::string folder;
  {
    std::lock_guard guard(m_receiveLock);
    const auto asked = m_askedTargets.find({peer, peerPath});
    if (asked != m_askedTargets.end()) {
      // False marks a path the caller chose: if the transfer fails, the receiver releases only
      // claimed paths.
      ReceiveTarget target{std::move(asked->second), false};
      m_askedTargets.erase(asked);
      return target;
    }
    folder = m_strReceiveFolder;
  }
  if (folder.empty()) return std::nullopt;
  // Only the bare name of the peer's path is used, so its directories do not carry over into the
  // receive folder. The claim is made outside the lock, on a copy of the folder.
  std::optional<std::string> claimed = kivnet::ClaimReceivePath(folder, kivnet::BareNameOf(peerPath));
  if (!claimed) return std::nullopt;
  return ReceiveTarget{std::move(*claimed), true};
}

int CKivNet_Send::Report(KivNetResult result) {
  m_lastResult.store(result);
  return result == KivNetResult::Ok ? kSendOk : kSendFailed;
}

// Requires a non-null m_pMyInfo; both callers, Connect and SendHeadCmd, check it first.
kivnet::Sender CKivNet_Send::OwnSender() const {
  return {std::string(TextOf(m_pMyInfo->strAccount)), std::string(TextOf(m_pMyInfo->strUserID))};
}

// Returns a copy, so callers work without the lock and their shared pointer keeps the link object
// alive even if the session disconnects meanwhile.
CKivNet_Send::Link CKivNet_Send::CurrentLink() const {
  std::lock_guard guard(m_linkLock);
  return m_link;
}

// Called by a network that is going away, after it has released its own lock; Connect takes
// m_linkLock before the network's, so the opposite nesting could deadlock. Does not call
// Disconnect, as the network stops the session's endpoint itself.
void CKivNet_Send::ForgetNetwork(const CKivNetwork* pNetwork) {
  std::lock_guard guard(m_linkLock);
  if (m_link.pLink != nullptr && m_link.pLink->IsOn(pNetwork)) m_link = Link{};
}
