#include "ticklonnet/KivNet_Send.h"

#include <string_view>
#include <utility>

#include "ticklonnet/HeadCmdPacket.h"

namespace {

std::string_view TextOf(LPCSTR text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

std::string_view TextOf(const CString& text) {
  return std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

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

int StatusOfLoginText(std::string_view text) {
  for (const LoginStatusText& known : kLoginStatusTexts) {
    if (text == known.number || text == known.word) return known.status;
  }
  return DIRode::kOffline;
}

}  // namespace

CKivNet_Send::~CKivNet_Send() { SetNetFrameQQToNull(); }

BOOL CKivNet_Send::ConnectServer(HWND hWnd) {
  SetNetFrameQQToNull();
  return Report(Connect(hWnd)) == kSendOk ? TRUE : FALSE;
}

void CKivNet_Send::SetNetFrameQQToNull() {
  Link link;
  {
    std::lock_guard guard(m_linkLock);
    link = std::exchange(m_link, Link{});
  }
  if (link.pNetwork != nullptr) link.pNetwork->Disconnect(this);
}

int CKivNet_Send::sendMessage(QQMsg message, int) {
  return SendHeadCmd(message.strNetAddress, kivnet::kCmdChatMessage, kivnet::EncodeChatPayload(message));
}

int CKivNet_Send::sendImageList(LPCSTR lpszNetAddress, LPCSTR lpszImages) { return SendFileTo(lpszNetAddress, lpszImages); }

int CKivNet_Send::sendqqcmd(LPCSTR lpszNetAddress, int nCommand, int nValue) {
  return SendHeadCmd(lpszNetAddress, nCommand, kivnet::EncodeIntPayload(nValue));
}

int CKivNet_Send::SendSystemMessage(LPCSTR lpszNetAddress, LPCSTR lpszText, int nType) {
  if (lpszText == nullptr) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, nType, kivnet::EncodeTextPayload(lpszText));
}

int CKivNet_Send::sendFile(LPCSTR lpszNetAddress, LPCSTR lpszPath) { return SendFileTo(lpszNetAddress, lpszPath); }

int CKivNet_Send::askFile(LPCSTR lpszNetAddress, LPCSTR, LPCSTR lpszPath, LPCSTR) {
  if (lpszPath == nullptr) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdAskFile, kivnet::EncodeTextPayload(lpszPath));
}

int CKivNet_Send::CancelSendFile(int, LPCSTR) { return 0; }

BOOL CKivNet_Send::CheckP2PLink(LPCSTR lpszNetAddress) {
  const Link link = CurrentLink();
  return link.pNetwork != nullptr && link.pNetwork->IsConnected(lpszNetAddress) ? TRUE : FALSE;
}

int CKivNet_Send::sendScreen(LPCSTR lpszNetAddress, BYTE* pData, long nLength) {
  if (pData == nullptr || nLength < 0) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdScreenFrame, BytesOf(pData, nLength));
}

int CKivNet_Send::sendSynchChartViewCommand(BYTE* pData, int nLength, LPCSTR lpszNetAddress) {
  if (pData == nullptr || nLength < 0) return Report(KivNetResult::BadArgument);
  return SendHeadCmd(lpszNetAddress, kivnet::kCmdChartCommand, BytesOf(pData, nLength));
}

int CKivNet_Send::userOnline(LPCSTR lpszNetAddress, int nGreetByMessage, LPCSTR lpszGreeting) {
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

BOOL CKivNet_Send::CheckSendIng() {
  const Link link = CurrentLink();
  return link.pNetwork != nullptr && link.pNetwork->HasUndelivered(link.strAddress) ? TRUE : FALSE;
}

KivNetResult CKivNet_Send::Connect(HWND hWnd) {
  CKivNetwork* network = CKivNetwork::GetCurrent();
  if (network == nullptr) return KivNetResult::NoNetwork;
  if (m_pMyInfo == nullptr || m_pMyInfo->strNetAddress.IsEmpty()) return KivNetResult::BadArgument;
  const std::string address(TextOf(m_pMyInfo->strNetAddress));
  // Held across the connect, so a slot that answers at once already finds the link.
  std::lock_guard guard(m_linkLock);
  const KivNetResult result = network->Connect(this, address, OwnSender(), hWnd);
  if (result == KivNetResult::Ok) m_link = Link{network, address};
  return result;
}

int CKivNet_Send::SendHeadCmd(LPCSTR lpszNetAddress, int nCommand, const std::string& payload) {
  const Link link = CurrentLink();
  if (link.pNetwork == nullptr || m_pMyInfo == nullptr) return Report(KivNetResult::NotConnected);
  if (TextOf(lpszNetAddress).empty()) return Report(KivNetResult::BadArgument);
  kivnet::HeadCmdHeader header;  // the network writes the sender fields
  header.nCommand = static_cast<DWORD>(nCommand);
  return Report(link.pNetwork->SendHeadCmd(this, link.strAddress, OwnSender(), lpszNetAddress,
                                           kivnet::EncodeHeadCmd(header, payload)));
}

int CKivNet_Send::SendFileTo(LPCSTR lpszNetAddress, LPCSTR lpszPath) {
  const Link link = CurrentLink();
  if (link.pNetwork == nullptr) return Report(KivNetResult::NotConnected);
  if (TextOf(lpszNetAddress).empty() || TextOf(lpszPath).empty()) return Report(KivNetResult::BadArgument);
  return Report(link.pNetwork->SendFile(link.strAddress, lpszNetAddress, lpszPath));
}

int CKivNet_Send::Report(KivNetResult result) {
  m_lastResult.store(result);
  return result == KivNetResult::Ok ? kSendOk : kSendFailed;
}

CKivNetwork::Sender CKivNet_Send::OwnSender() const {
  return {std::string(TextOf(m_pMyInfo->strAccount)), std::string(TextOf(m_pMyInfo->strUserID))};
}

CKivNet_Send::Link CKivNet_Send::CurrentLink() const {
  std::lock_guard guard(m_linkLock);
  return m_link;
}

void CKivNet_Send::ForgetNetwork(const CKivNetwork* pNetwork) {
  std::lock_guard guard(m_linkLock);
  if (m_link.pNetwork == pNetwork) m_link = Link{};
}
