// The records the messaging session exchanges with the plug-in: the own user and one message.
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
