// The relay's settings, from its command line; the defaults are the relay's own values.
#pragma once

#include "soap/SoapProxy.h"
#include "win/types.h"

struct RelaySettings {
  SoapSettings soap;
  // Each connect, send and receive of an attachment download.
  DWORD downloadTimeoutMs = 10000;
  // How long an answer waits for the requester's window to take it; the dispatcher waits meanwhile.
  DWORD answerTimeoutMs = 10000;
};
