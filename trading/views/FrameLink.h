// What the function view, its toolbar, the status strip and the neighbour windows reach of the trading frame.
// The frame (g_pKestroFrame) owns its toolbar choices, its login and idle state and its connections view; the
// views read them there, and treat a missing frame as one with no connections view.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "frame/KestroSuperFrameWnd.h"

class CZylView_Archives;
struct KestroSettings;

namespace kestro {

// The frame's connections view, or null without a frame or before the frame made it.
CZylView_Archives* ConnectionsView();

// Whether the window is a tab of the frame's connections view now: a session posted to a view may be gone when
// the message arrives.
bool IsSessionTab(const CWnd* wnd);

// The session of the frame's connections view that holds the connection, or null (no frame, or none holds it).
CZylWnd_TreeGroup* SessionHoldingConnection(int connectId);

// The settings of the resource object, or the defaults of the interface language before there is one.
const KestroSettings& CurrentSettings();

}  // namespace kestro
