/*
 * Builds outgoing transmit packets and carries relay answers from a WM_COPYDATA call to a later
 * window message. PostRelayAnswerCopy posts a heap copy of the answer, and its pointer and length
 * travel in the message. Each posted copy must then be freed once, either by TakeRelayAnswerCopy
 * or by DropQueuedRelayAnswers.
 */
#include "ticklon/RelayPacket.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "ticklon/TransmitPacket.h"
#include "win/wnd.h"

BYTE* MakeTransmitPacket(int command, int total, int urgent) {
  // A total below the header size still gets room for the header written below; the header keeps
  // total as given.
  const auto size = static_cast<std::size_t>(std::max(total, kTransmitHeaderSize)) + kTransmitSpareBytes;
  BYTE* packet = new BYTE[size]();
  TransmitPacketHeader header;
  header.nCommand = command;
  header.nTotalLength = total;
  header.bUrgent = static_cast<BYTE>(urgent);
  WriteTransmitHeader(std::span(packet, size), header);
  return packet;
}

void PostRelayAnswerCopy(CWnd& window, const COPYDATASTRUCT* data) {
  // The sender's buffer lives only during the call.
  if (!data || !data->lpData || data->cbData == 0) return;
  const DWORD length = data->cbData;
  auto copy = std::make_unique<BYTE[]>(length);
  std::memcpy(copy.get(), data->lpData, length);
  // The queued message owns the copy only if posting succeeded; otherwise the unique_ptr frees it.
  if (window.PostMessage(kMsgRelayAnswer, reinterpret_cast<WPARAM>(copy.get()), static_cast<LPARAM>(length)))
    copy.release();
}

void DropQueuedRelayAnswers(CWnd& window) {
  MSG queued{};
  while (::PeekMessage(&queued, window.GetSafeHwnd(), kMsgRelayAnswer, kMsgRelayAnswer, PM_REMOVE))
    delete[] reinterpret_cast<BYTE*>(queued.wParam);
}

std::optional<RelayAnswer> TakeRelayAnswerCopy(WPARAM copy, LPARAM length) {
  // Owning the copy from the start frees it on the early return too.
  const std::unique_ptr<BYTE[]> packet(reinterpret_cast<BYTE*>(copy));
  if (!packet || length <= kTransmitHeaderSize) return std::nullopt;
  return ReadRelayAnswer(std::span<const BYTE>(packet.get(), static_cast<std::size_t>(length)));
}
