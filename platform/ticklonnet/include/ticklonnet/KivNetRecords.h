// The records the messaging session exchanges with the plug-in: the own user, one message and one file event.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "win/types.h"

// The own user's record.  The session reads it from SetMyInfo on: the net address when it connects, the
// account and user id for the header of every packet, the face and status for online notices.
struct DIRode {
  static constexpr int kOnline = 0;
  static constexpr int kOffline = 1;
  static constexpr int kLeft = 2;
  static constexpr int kHidden = 3;

  CString strNetAddress;
  CString strAccount;
  CString strNickname;
  CString strUserID;
  CString strEmail;
  CString strAddress;
  CString strBirthday;
  CString strCardType;
  CString strCardID;
  CString strTel;
  CString strFax;
  CString strMobileTel;
  CString strPostCode;
  CString strName;
  CString strCountry;
  CString strState;
  CString strCity;
  CString strReserved18;
  CString strUserBelong;
  CString strReserved20;
  CString strPassword;
  CString strPwdQuestion;
  CString strPwdAnswer;

  int nReserved24 = 0;
  std::int64_t nFace = 0;  // 0-84, 85 = a custom picture
  int nStatus = kOffline;
  int nOpRight = 0;
  int nISP = 0;
  int nPoints = 0;
  int nReserved30 = 0;
  int bGroupMember = 0;
  int nSpaceSize = 0;
  int nUsedSpace = 0;
  int bFemale = 0;
  int bCanFoundMe = 0;
};

// One message.  The peer is the receiver when sending and the sender when received.
struct QQMsg {
  int nType = 0;
  int nFlags = 0;
  int nTime = 0;  // seconds
  CString strNetAddress;
  CString strAccount;
  CString strMessage;  // HTML
  CString strUserID;
};

// Kinds of a file event (the lParam of CKivNetwork::kMsgFileEvent, which the panel knows as kMsgHeadCmdEvent).
enum FileEventKind : int {
  kFileEventSendProgress = 1,
  kFileEventReceiveProgress = 2,
  kFileEventMessagePackage = 3,
  kFileEventNone = 4,
  kFileEventSenderAborted = 5,
  kFileEventReceiverAborted = 6,
  kFileEventHeadCmd = 7,  // a head command to run again on the user-interface thread: data is the packet
  kFileEventChatRoomPackage = 8,
  kFileEventRoomPackage = 9,
  kFileEventPeerGone = 10,  // wParam is no record but the peer's net address, a char array made with new[]
  kFileEventDepartmentFile = 11,
  kFileEventReceiveComplete = 12,
  // Something this session sent was still on its way when its receiver went away; it was not taken.
  // strPeerAddress is the receiver.  A head command: the packet is the data (nNumber1 0).  A package: its bytes
  // are the data, strFilePath its name and nNumber1 its kind.
  kFileEventRefused = 13,
  // The receiver of a file this session sends went away before it had the whole file: strPeerAddress the
  // receiver, strFilePath the sender's path.
  kFileEventReceiverGone = 14,
  // Something this session sent was on its way when its link ended (the server went away) or the session logged
  // off, before the receiver's session was heard to take it: it may or may not have arrived.  Laid out as
  // kFileEventRefused; a file: strFilePath the sender's path and no data.
  kFileEventUnconfirmed = 15,
};

// One file event, posted to a window with the record as wParam and its kind as lParam.  The poster makes the
// record with new and its data with new[]; the window deletes the record, which frees its data.
struct FILE_EVENT {
  FILE_EVENT() = default;
  ~FILE_EVENT() { delete[] pData; }
  FILE_EVENT(const FILE_EVENT&) = delete;
  FILE_EVENT& operator=(const FILE_EVENT&) = delete;

  CString strPeerAddress;
  CString strFilePath;  // as the sending side names it, or a package's file name
  BYTE* pData = nullptr;  // made with new[]; owned by the event
  int nLength = 0;        // bytes of pData; the file's size for kFileEventReceiveProgress
  int nNumber1 = 0;       // kFileEventReceiveComplete: the file's modification date, packed yyyymmdd (-1: now)
  int nNumber2 = 0;       // kFileEventReceiveComplete: its modification time, packed hhmmss
  float fProgress = 0;  // percent
};
