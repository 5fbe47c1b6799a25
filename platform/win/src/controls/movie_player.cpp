/*
 * Stands in for an ActiveX movie player with a window that plays nothing: it checks the calls made
 * to it, records them and paints a caption telling the movie's state. CreateControl registers the
 * window class on first use and makes the window. InvokeControl then finds the control behind the
 * handle and passes the call to Invoke, which asks the concrete player to accept it before it is
 * recorded and the window repainted. AutomationCalls reads the record back.
 */
#include <mutex>
#include <utility>

#include "classic_control.h"
#include "classic_paint.h"
#include "win/activex.h"
#include "win/path.h"

namespace win {
namespace {

constexpr char kMoviePlayerWindowClass[] = "ZylMoviePlayerControl";
constexpr COLORREF kStageColour = RGB(24, 24, 32);
constexpr COLORREF kFrameColour = RGB(160, 160, 176);
constexpr COLORREF kCaptionColour = RGB(240, 240, 240);

// A recording control: the calls it accepted, with the state they leave.
class AutomationControl : public classic::ClassicControl {
 public:
  using ClassicControl::ClassicControl;

  bool Invoke(int dispatchId, std::vector<AutomationArgument> arguments) {
    // Accept must come first: it reads the arguments, which are moved into the record below. A
    // refused call leaves no record and causes no repaint.
    if (!Accept(dispatchId, arguments)) return false;
    RECT client{};
    GetClientRect(Hwnd(), &client);
    // The client size is taken at the time of the call, so a later resize doesn't change what is
    // recorded.
    m_calls.push_back({dispatchId, std::move(arguments), SIZE{client.right, client.bottom}});
    Invalidate();
    return true;
  }

  const std::vector<AutomationCall>& Calls() const { return m_calls; }

 protected:
  // Applies a call the control knows; false for one it does not.
  virtual bool Accept(int dispatchId, const std::vector<AutomationArgument>& arguments) = 0;

 private:
  std::vector<AutomationCall> m_calls;
};

class MoviePlayer final : public AutomationControl {
 public:
  using AutomationControl::AutomationControl;

  void Paint(HDC dc, const RECT& client) override {
    classic::FillBox(dc, client, kStageColour);
    classic::FrameBox(dc, client, kFrameColour, kFrameColour);
    classic::PaintText(dc, client, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, kCaptionColour);
  }

 protected:
  bool Accept(int dispatchId, const std::vector<AutomationArgument>& arguments) override {
    if (dispatchId == kMoviePlayerLoadMovie) return LoadMovie(arguments);
    if (dispatchId != kMoviePlayerPlay && dispatchId != kMoviePlayerStopPlay) return false;
    // Play and stop take no arguments; a call with extra ones is refused before m_playing changes.
    if (!arguments.empty()) return false;
    m_playing = dispatchId == kMoviePlayerPlay;
    return true;
  }

 private:
  bool LoadMovie(const std::vector<AutomationArgument>& arguments) {
    // All checks come before the first assignment, so a refused load keeps the previous movie and
    // its state. The integer is checked for its type alone; it lives on only in the recorded call.
    if (arguments.size() != 2 || !std::holds_alternative<int>(arguments[0]) ||
        !std::holds_alternative<std::string>(arguments[1]))
      return false;
    m_movie = std::get<std::string>(arguments[1]);
    // The file is looked up once, at load. If it appears or vanishes later, the caption stays the
    // same until the next load.
    m_missing = GetFileAttributesA(m_movie.c_str()) == INVALID_FILE_ATTRIBUTES;
    m_playing = false;
    return true;
  }

  std::string Caption() const {
    // The order matters: without a movie, or with a missing one, the caption says so even when
    // m_playing is set.
    if (m_movie.empty()) return "(no movie)";
    if (m_missing) return m_movie + " - missing";
    return m_movie + (m_playing ? " - playing" : " - stopped");
  }

  std::string m_movie;
  bool m_missing = false;
  bool m_playing = false;
};

// Null for a control of another kind, which both functions below turn into a plain false or an
// empty list.
AutomationControl* AutomationControlOf(HWND control) { return dynamic_cast<AutomationControl*>(ControlOf(control)); }

}  // namespace

BOOL CreateControl(CWnd& window, LPCSTR classId, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Null is tested first because a string_view can't be built from it. An unknown class id fails
  // before anything is registered.
  if (!classId || std::string_view(classId) != kMoviePlayerClassId) return FALSE;
  static std::once_flag registered;
  // A window class can be registered only once under a name, so the flag keeps later controls, on
  // whatever thread, from trying again.
  std::call_once(registered, [] { classic::RegisterClassic<MoviePlayer>(kMoviePlayerWindowClass); });
  return window.Create(kMoviePlayerWindowClass, name, style, rect, parent, id);
}

bool InvokeControl(HWND control, int dispatchId, std::vector<AutomationArgument> arguments) {
  AutomationControl* target = AutomationControlOf(control);
  return target && target->Invoke(dispatchId, std::move(arguments));
}

std::vector<AutomationCall> AutomationCalls(HWND control) {
  const AutomationControl* target = AutomationControlOf(control);
  // The caller gets a copy, which stays valid after the control is destroyed or records more
  // calls.
  return target ? target->Calls() : std::vector<AutomationCall>{};
}

}  // namespace win
