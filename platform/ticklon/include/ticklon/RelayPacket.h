// The plug-ins' builder of relay packets (the format: ticklon/TransmitPacket.h).
#pragma once

#include <optional>

#include "ticklon/TransmitPacket.h"
#include "win/types.h"

class CWnd;
struct COPYDATASTRUCT;

// A packet of total bytes for the relay: new BYTE[total + kTransmitSpareBytes], zeroed, with the header
// written (header size 20, version 1, the command, total as its total length, the low byte of urgent as its
// urgent byte).  The caller writes the payload from byte 20 and hands the packet to
// CZylQorQQBaseFunction::SendCopyDataMsg, which releases it.  A total below the header's size still gets a
// whole header.
BYTE* MakeTransmitPacket(int command, int total, int urgent);

// A window's relay answers arrive as WM_COPYDATA; the window posts itself a heap copy of the data as
// kMsgRelayAnswer (wParam the copy, lParam its length), whose handler owns and frees it.  Nothing is posted for
// empty data.
constexpr UINT kMsgRelayAnswer = 0x3519;
void PostRelayAnswerCopy(CWnd& window, const COPYDATASTRUCT* data);

// Frees the copies of the kMsgRelayAnswer messages still queued for the window, which no handler will take
// once it is gone: for its WM_DESTROY handler.
void DropQueuedRelayAnswers(CWnd& window);

// The answer a kMsgRelayAnswer handler was posted: the handler takes the copy (wParam) of length bytes
// (lParam) and this releases it.  Nothing when there is no copy, the answer is no longer than its header or
// ReadRelayAnswer refuses it.
std::optional<RelayAnswer> TakeRelayAnswerCopy(WPARAM copy, LPARAM length);
