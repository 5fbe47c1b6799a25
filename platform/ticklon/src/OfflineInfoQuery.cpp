/*
 * Lays an offline information query out as a fixed-size binary record and sends it to the relay.
 * SendOfflineInfoQuery makes a packet with room for the transmit header and the record, lets
 * WriteOfflineInfoQuery fill the part after the header, and passes the whole to SendCopyDataMsg
 * along with the window meant for replies. The offsets and widths in offline_query fix where each
 * field goes.
 */
#include "ticklon/OfflineInfoQuery.h"

#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "win/textfield.h"

namespace {

void WriteText(std::span<BYTE> record, std::size_t offset, std::size_t width, const CString& text) {
  win::CopyToField(reinterpret_cast<char*>(&record[offset]), width, text.GetString());
}

}  // namespace

// The record must span the whole layout, as indexing a std::span checks no bounds. Bytes that no
// field writes keep what the caller had there; SendOfflineInfoQuery hands in a zeroed buffer.
void WriteOfflineInfoQuery(std::span<BYTE> record, const OfflineInfoQuery& query) {
  using namespace offline_query;
  record[kOrderAscOffset] = query.bOrderAsc ? 1 : 0;
  record[kIsAllOffset] = query.bAll ? 1 : 0;
  WriteInt32(record, kInfoIdOffset, query.nInfoId);
  WriteInt32(record, kReplyCommandOffset, query.nReplyCommand);
  WriteText(record, kUserIdOffset, kUserIdWidth, query.strUserId);
  WriteText(record, kInfoTypeOffset, kInfoTypeWidth, query.strInfoType);
  WriteText(record, kReceiverIdOffset, kReceiverIdWidth, query.strReceiverId);
  WriteText(record, kLevelOffset, kLevelWidth, query.strLevel);
  WriteText(record, kTitleOffset, kTitleWidth, query.strTitle);
  WriteText(record, kStatusOffset, kStatusWidth, query.strStatus);
  WriteText(record, kInputStartTimeOffset, kInputStartTimeWidth, query.strInputStartTime);
  WriteText(record, kInputEndTimeOffset, kInputEndTimeWidth, query.strInputEndTime);
  WriteText(record, kCheckUserIdOffset, kCheckUserIdWidth, query.strCheckUserId);
  WriteText(record, kCheckStatusOffset, kCheckStatusWidth, query.strCheckStatus);
}

RelaySendResult SendOfflineInfoQuery(const OfflineInfoQuery& query, HWND replyWindow, LPCSTR serviceUrl) {
  constexpr int kTotal = kTransmitHeaderSize + static_cast<int>(offline_query::kSize);
  BYTE* packet = MakeTransmitPacket(kCmdGetOutLineInfo, kTotal, 0);
  WriteOfflineInfoQuery(std::span<BYTE>(packet + kTransmitHeaderSize, offline_query::kSize), query);
  // A null serviceUrl goes out as an empty string.
  return CZylQorQQBaseFunction::SendCopyDataMsg(packet, kTotal, replyWindow,
                                                static_cast<int>(ServiceType::OfflineInformation),
                                                serviceUrl ? serviceUrl : "");
}
