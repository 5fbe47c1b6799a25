// What the panel's handlers of peers share: message types and the records of the notices they raise.
#pragma once

#include "core/ZylQorQQResource.h"
#include "core/MessageClock.h"
#include "faces/FaceNumbering.h"
#include "records/FriendInfo.h"
#include "session/HeadCommand.h"
#include "ticklonnet/KivNetRecords.h"
#include "win/textfield.h"

namespace murmelo::peers {

// The command a click on the panel's tray balloons sends.
inline constexpr UINT kTrayCommand = 3030;

using murmelo::kMessageAutoReply;
using murmelo::kMessageFriendAccepted;
using murmelo::kMessageNotice;
using murmelo::kMessagePlain;
using murmelo::kMessageQuestion;

// A message {type, flags 0, now} from the contact of the row (its address, account and id).
inline QQMsg MessageFrom(const FRIEND_INFO& row, int type, const CString& text) {
  QQMsg message;
  message.nType = type;
  message.nTime = Now();
  message.strNetAddress = row.strNetAddress;
  message.strAccount = row.strAccount;
  message.strMessage = text;
  message.strUserID = win::FieldText(row.szUserID);
  return message;
}

// The 16-pixel icon notices show for a contact: its face, a custom picture shown as face 0; null without the
// resource object.
inline HICON NoticeFaceIcon(int face) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->GetSmallFace(face == kCustomFaceNumber ? 0 : face, 0) : nullptr;
}

}  // namespace murmelo::peers
