/*
 * Turns a request into the general offline-information query, fixing its type to offline records
 * and reading the service from the resource object at each call.
 */
#include "offline/OfflineRecordQuery.h"

#include "core/ZylQorQQResource.h"
#include "ticklon/OfflineInfoQuery.h"

namespace murmelo {
namespace {

constexpr char kOfflineRecordType[] = "离线记录";

}  // namespace

void SendOfflineRecordQuery(const OfflineRecordQuery& request, HWND replyWindow) {
  OfflineInfoQuery query;
  query.bAll = request.bAll;
  query.nReplyCommand = request.nReplyCommand;
  query.strUserId = request.strSenderId;
  query.strInfoType = kOfflineRecordType;
  query.strReceiverId = request.strReceiverId;
  query.strStatus = request.strStatus;
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  // Without a resource object the query is still handed on, with an empty service text.
  SendOfflineInfoQuery(query, replyWindow, resource ? resource->m_strOfflineInfoSvr.GetString() : "");
}

}  // namespace murmelo
