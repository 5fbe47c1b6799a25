#include "ticklon/ZylQorQQBaseFunction.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <strings.h>

#include "win/copydata.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

// The relay's window as last found.  Finding it asks every process in the meeting folder, which costs more
// than the send itself, so it is found again only when the window it names has gone.
std::atomic<HWND> g_relayWindow{nullptr};

// The relay's window, and whether it was kept from an earlier send; null when there is no relay.
std::pair<HWND, bool> RelayWindow() {
  if (const HWND kept = g_relayWindow.load(); kept != nullptr && IsWindow(kept)) return {kept, true};
  const HWND found = FindWindowA(nullptr, kRelayWindowTitle);
  g_relayWindow.store(found);
  return {found, false};
}

// False when the message could not reach the relay's window, which is then forgotten.  The window must also
// be gone: the last error alone might come from a send that a window of this thread made while this send
// waited.
bool DeliverToRelay(HWND relay, HWND replyWindow, COPYDATASTRUCT& data) {
  SetLastError(ERROR_SUCCESS);
  SendMessageA(relay, WM_COPYDATA, reinterpret_cast<WPARAM>(replyWindow), reinterpret_cast<LPARAM>(&data));
  if (GetLastError() != ERROR_INVALID_WINDOW_HANDLE || IsWindow(relay)) return true;
  HWND expected = relay;
  g_relayWindow.compare_exchange_strong(expected, nullptr);
  return false;
}

}  // namespace

RelaySendResult CZylQorQQBaseFunction::SendCopyDataMsg(BYTE* pPacket, int nLength, HWND hReplyWnd, int, LPCSTR) {
  const std::unique_ptr<BYTE[]> packet(pPacket);
  if (!packet || nLength <= 0 || static_cast<DWORD>(nLength) > win::kMaxCrossProcessCopyDataBytes) {
    return RelaySendResult::InvalidPacket;
  }
  COPYDATASTRUCT data{0, static_cast<DWORD>(nLength), packet.get()};
  auto [relay, kept] = RelayWindow();
  if (relay == nullptr) return RelaySendResult::NoRelay;
  // A kept window that turns out to be gone (the relay ended or was started again) is looked for once more,
  // as a send without the kept window would have done; a window just found is sent to once, as before.
  if (!DeliverToRelay(relay, hReplyWnd, data) && kept) {
    relay = RelayWindow().first;
    if (relay == nullptr) return RelaySendResult::NoRelay;
    DeliverToRelay(relay, hReplyWnd, data);
  }
  return RelaySendResult::Sent;
}

CString CZylQorQQBaseFunction::Remove_StrServer(LPCSTR account) {
  const CString text(account);
  const int at = text.Find('@');
  return at < 0 ? text : text.Left(at);
}

BOOL CZylQorQQBaseFunction::IsGetValueBOOL(LPCSTR value) {
  if (!value) return FALSE;
  if (strcasecmp(value, "true") == 0) return TRUE;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && number != 0 ? TRUE : FALSE;
}

CString CZylQorQQBaseFunction::ChangeToXML(LPCSTR text) {
  CString escaped;
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    switch (*p) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += *p;
    }
  }
  return escaped;
}
