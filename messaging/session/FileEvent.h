// The event record posted to the main panel as kMsgHeadCmdEvent (0x3404): wParam the record, lParam its
// kind.  The poster makes the record with new and its data with new[]; the panel's handler deletes the
// record, which frees its data, after handling it.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// Kinds of the event (the lParam of kMsgHeadCmdEvent).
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
};

struct FILE_EVENT {
  FILE_EVENT() = default;
  ~FILE_EVENT() { delete[] pData; }
  FILE_EVENT(const FILE_EVENT&) = delete;
  FILE_EVENT& operator=(const FILE_EVENT&) = delete;

  CString strPeerAddress;
  CString strFilePath;  // as the sending side names it, or a package's file name
  BYTE* pData = nullptr;  // made with new[]; owned by the event
  int nLength = 0;        // bytes of pData; the file's size for kFileEventReceiveProgress
  int nNumber1 = 0;
  int nNumber2 = 0;
  float fProgress = 0;  // percent
};
