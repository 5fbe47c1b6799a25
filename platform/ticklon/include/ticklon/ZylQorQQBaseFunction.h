// The messaging library's helper functions that the plug-ins call.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// The caption of the relay program's hidden window, by which the plug-ins find it.
constexpr const char* kRelayWindowTitle = "DUZUDUZIDAZ_IVIZERUZ";

// What SendCopyDataMsg did with a packet.
enum class RelaySendResult {
  Sent,           // handed to the relay's window, which answers the reply window later
  NoRelay,        // no relay window was found: the relay is not running (starting it is the runner's job)
  InvalidPacket,  // no packet, a length that is not positive, or more than a window message can carry
};

class CZylQorQQBaseFunction {
 public:
  // Delivers a relay packet of `length` bytes to the relay's window by WM_COPYDATA, with hReplyWnd as the
  // sending window (null: no answer wanted); the relay's answer reaches hReplyWnd later as WM_COPYDATA.
  // The packet must come from new BYTE[] (as the plug-ins' MakeTransmitPacket makes it): the caller hands it
  // over and this function releases it in every case.  The service type and address are the caller's
  // record of where the packet is going; the relay knows its addresses from command 0, so they are not sent.
  static RelaySendResult SendCopyDataMsg(BYTE* pPacket, int nLength, HWND hReplyWnd, int nServiceType,
                                         LPCSTR lpszServiceUrl);

  // An account without its server part: the text before the first "@" (all of it when there is none).
  static CString Remove_StrServer(LPCSTR account);

  // A boolean of a server answer: TRUE for "true" in any case and for a non-zero decimal number, else FALSE
  // (null, empty and any other text included).
  static BOOL IsGetValueBOOL(LPCSTR value);
  // The text escaped for an XML element or attribute value: & < > " ' as their entity references.
  static CString ChangeToXML(LPCSTR text);
};
