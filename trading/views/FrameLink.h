// What the function view, its toolbar and the status strip read of the trading frame: its toolbar choices,
// login and idle-lock state, and its connections view.  The frame keeps these up to date; the views only read
// them.  Kept here in one place so the views reach the frame through nothing else.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/types.h"

class CZylView_Archives;
struct KestroSettings;

namespace kestro {

// Indexes into FrameLink::toolShow and toolEnable.
inline constexpr int kToolFlagCount = 20;

struct FrameLink {
  int bHasTradeMae = 0;               // the frame trades for a partner module: no new-connection button
  BYTE toolShow[kToolFlagCount]{};    // the connections view's buttons the user shows (bytes 0, 2, 4)
  BYTE toolEnable[kToolFlagCount]{};  // the function view's buttons the user shows (bytes 0-6, 8)
  int bLoginBusy = 0;                 // a login is on its way
  int bRunStartPage = 0;              // the frame runs as the host's start page
  int nMultiLinkFlag = 1;             // more than one connection allowed
  int nIdleSeconds = 0;
  int nAutoLockSeconds = 0;
  CZylView_Archives* pArchives = nullptr;  // the connections view, null until the frame made it
};

// The frame's link of the plug-in (one frame per plug-in).
FrameLink& Frame();

// The settings of the resource object, or the defaults of the interface language before there is one.
const KestroSettings& CurrentSettings();

}  // namespace kestro
