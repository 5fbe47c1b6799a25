// The second process of the cross-process window tests and benchmarks.
//
//   zylwin_copydata_peer <folder> <caption>
//
// It makes a top-level window of class kClassName with the given caption on a thread of its own, listens in
// <folder>, writes "ready\n" to stdout and runs until its stdin closes.  Its window answers WM_COPYDATA so:
//  - on any thread but the window's own: kWrongThread;
//  - dwData with kAnswerBit set: it sends the data back reversed, with dwData inverted, to the sending window
//    (wParam) and returns that send's result plus one;
//  - otherwise: cbData.
#pragma once

#include "win/types.h"

namespace copydata_peer {

constexpr const char* kClassName = "ZylCopyDataPeer";
constexpr ULONG_PTR kAnswerBit = ULONG_PTR{1} << 63;
constexpr LRESULT kWrongThread = -1;

}  // namespace copydata_peer
