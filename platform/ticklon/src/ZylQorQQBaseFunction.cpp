#include "ticklon/ZylQorQQBaseFunction.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "win/copydata.h"
#include "win/messages.h"
#include "win/window.h"

RelaySendResult CZylQorQQBaseFunction::SendCopyDataMsg(BYTE* pPacket, int nLength, HWND hReplyWnd, int, LPCSTR) {
  const std::unique_ptr<BYTE[]> packet(pPacket);
  if (!packet || nLength <= 0 || static_cast<DWORD>(nLength) > win::kMaxCrossProcessCopyDataBytes) {
    return RelaySendResult::InvalidPacket;
  }
  const HWND relay = FindWindowA(nullptr, kRelayWindowTitle);
  if (relay == nullptr) return RelaySendResult::NoRelay;
  COPYDATASTRUCT data{0, static_cast<DWORD>(nLength), packet.get()};
  SendMessageA(relay, WM_COPYDATA, reinterpret_cast<WPARAM>(hReplyWnd), reinterpret_cast<LPARAM>(&data));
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
