// The messaging option record the plug-in keeps and saves through the messaging library.
#pragma once

#include "win/types.h"

struct QQOption {
  static constexpr int kAutoReplySize = 500;

  DWORD dwOptions = 0;
  char szAutoReply[kAutoReplySize] = {};  // NUL-terminated
  int nValue1 = 0;
  int nValue2 = 0;
};
