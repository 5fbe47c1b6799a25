#include "offline/OfflineRecordQuery.h"

#include <cstddef>
#include <span>

#include "ticklon/RelayPacket.h"
#include "core/ZylQorQQResource.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"

namespace murmelo {
namespace {

// Fields of the query record.
constexpr std::size_t kOrderAscOffset = 0;
constexpr std::size_t kIsAllOffset = 1;
constexpr std::size_t kInfoIdOffset = 4;
constexpr std::size_t kReplyCommandOffset = 8;
constexpr std::size_t kUserIdOffset = 12;
constexpr std::size_t kInfoTypeOffset = 28;
constexpr std::size_t kReceiverIdOffset = 44;
constexpr std::size_t kStatusOffset = 332;
constexpr std::size_t kTextWidth = 16;

constexpr char kOfflineRecordType[] = "离线记录";

void WriteText(std::span<BYTE> query, std::size_t offset, const CString& text) {
  win::CopyToField(reinterpret_cast<char*>(&query[offset]), kTextWidth, text.GetString());
}

}  // namespace

void SendOfflineRecordQuery(const OfflineRecordQuery& request, HWND replyWindow) {
  constexpr int kTotal = kTransmitHeaderSize + kOfflineQuerySize;
  BYTE* packet = MakeTransmitPacket(kCmdGetOutLineInfo, kTotal, 0);
  const std::span<BYTE> query(packet + kTransmitHeaderSize, kOfflineQuerySize);
  query[kOrderAscOffset] = 1;
  query[kIsAllOffset] = request.bAll ? 1 : 0;
  WriteInt32(query, kInfoIdOffset, 0);
  WriteInt32(query, kReplyCommandOffset, request.nReplyCommand);
  WriteText(query, kUserIdOffset, request.strSenderId);
  WriteText(query, kInfoTypeOffset, kOfflineRecordType);
  WriteText(query, kReceiverIdOffset, request.strReceiverId);
  WriteText(query, kStatusOffset, request.strStatus);
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, kTotal, replyWindow, static_cast<int>(ServiceType::OfflineInformation),
                                         resource ? resource->m_strOfflineInfoSvr.GetString() : "");
}

}  // namespace murmelo
