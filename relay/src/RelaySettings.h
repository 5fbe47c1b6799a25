// The relay's settings, from its command line; the defaults are the relay's own values.
#pragma once

#include "soap/SoapProxy.h"
#include "win/types.h"

struct RelaySettings {
  SoapSettings soap;
  // Each connect, send and receive of an attachment download.
  DWORD downloadTimeoutMs = 10000;
  // A whole attachment download.  It holds the one dispatch, so with a service call and an answer behind it,
  // it has to fit the shortest wait of the requesters (60 s).
  DWORD downloadDeadlineMs = 30000;
  // The low-speed bound of an attachment download: fewer than downloadLowSpeedBytes a second over
  // downloadLowSpeedMs in a row ends it, however each single wait goes.
  DWORD downloadLowSpeedBytes = 1024;
  DWORD downloadLowSpeedMs = 10000;
  // How long an answer waits for the requester's window to take it; the dispatcher waits meanwhile.
  DWORD answerTimeoutMs = 10000;
};
