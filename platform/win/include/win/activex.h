// Embedded automation controls: a control made by its class id as a child window, and its methods invoked by
// dispatch id.  Nothing here runs outside code: each known class id is a recording stand-in that keeps the
// calls it received, with its size at each call, for tests and the runner to read, and paints what it was
// asked to show so its window can be written as a picture.
//
// The movie player (kMoviePlayerClassId) knows LoadMovie(layer, path), Play and StopPlay.  It plays nothing:
// it paints a frame naming the movie file and whether it plays, or that the file is missing.  A LoadMovie
// whose arguments are not an integer layer and a path is refused and not recorded.
//
// Owner thread only, as every window.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "win/wnd.h"

namespace win {

constexpr char kMoviePlayerClassId[] = "{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr int kMoviePlayerLoadMovie = 142;  // (layer: int, path: text)
constexpr int kMoviePlayerPlay = 112;
constexpr int kMoviePlayerStopPlay = 113;

using AutomationArgument = std::variant<int, std::string>;

struct AutomationCall {
  int dispatchId;
  std::vector<AutomationArgument> arguments;
  SIZE size;  // the control's client size at the call
};

// Makes window a control of the class id, as CWnd::Create makes a child window.  FALSE for a class id no
// stand-in answers to, or when the window can't be made.
BOOL CreateControl(CWnd& window, LPCSTR classId, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id);

// Invokes a method of a control.  False, with nothing recorded, for a window that is no control, a dispatch
// id the control does not know, or arguments of the wrong kinds.
bool InvokeControl(HWND control, int dispatchId, std::vector<AutomationArgument> arguments = {});

// The calls a control accepted, in order; empty for a window that is no control.
std::vector<AutomationCall> AutomationCalls(HWND control);

}  // namespace win
