// Modal loops: the message loop a dialog or message box runs while it is up.
//
// A modal loop disables its owner's top-level window for as long as the loop lives (unless that window was
// disabled already) and runs the thread's messages (sent by other threads, posted, timers) through
// win::HandleMessage, so PreTranslateMessage and the dialog manager see them.  Loops nest: a message box opened
// by a dialog's handler runs its loop inside the dialog's, and the outer loop goes on when the inner one ends.
//
// Nobody sits at the screen, so a loop never waits for a user: it handles what is ready, runs the script the
// UI driver gave its window one step at a time (win/uidriver.h), and when the script is done and the loop has
// not ended, cancels the modal thing (SetCancel; by default WM_COMMAND IDCANCEL to the window, as Esc does in
// a dialog).  A thing that stays open when cancelled is ended with IDCANCEL, and that is a driver error.
//
// WM_QUIT ends every loop it reaches, with the result -1, and stays in the queue for the loops outside.
//
// How a dialog runs (the dialog code's side):
//   HWND dialog = <create it hidden, WM_INITDIALOG>;
//   win::ModalLoop loop(dialog, owner);           // the owner is disabled from here on
//   ShowWindow(dialog, SW_SHOW);
//   win::UiDriver::Instance().OnModalShown(dialog, templateId);
//   INT_PTR result = loop.Run();                  // EndDialog calls ModalLoop::Of(dialog)->End(result)
//   DestroyWindow(dialog);                        // the loop's end enables the owner again
//
// Owner thread only: a loop is made, run and ended on the thread of its window.
#pragma once

#include <functional>
#include <memory>

#include "win/window.h"

namespace win {

struct UiStep;

namespace detail {
struct ModalSession;
class ModalLoopAccess;
}  // namespace detail

class ModalLoop {
 public:
  // `window`: the modal window (null for a modal thing without one); `owner`: the window the thing is modal
  // to (null for none).
  ModalLoop(HWND window, HWND owner);
  // Enables the owner's top-level window again if this loop disabled it.
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs until End and returns its result.  A loop whose window the driver has not been told of
  // (OnModalShown) runs as an unscripted dialog without a template number.
  INT_PTR Run();
  // Ends the loop (from a handler that runs inside it, or before Run: the loop then returns at once).
  void End(INT_PTR result);
  bool Ended() const { return m_ended; }
  HWND Window() const { return m_window; }
  // How the driver cancels this modal thing.
  void SetCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }

  // The innermost loop of the calling thread that runs for `window`, or null.
  static ModalLoop* Of(HWND window);
  // Whether a loop runs on the calling thread: code below it on the stack resumes when it ends.
  static bool AnyRunning();

 private:
  friend class detail::ModalLoopAccess;

  // Handles every message that is ready; false when it met WM_QUIT (the loop has then ended).
  bool HandleReadyMessages();
  void RunStep(const UiStep& step);
  void Wait(unsigned long milliseconds);
  bool WaitUntil(const std::function<bool()>& condition, DWORD realLimitMs);
  void Cancel();

  HWND m_window;
  HWND m_disabledOwner = nullptr;
  bool m_ended = false;
  INT_PTR m_result = 0;
  std::function<void()> m_cancel;
  std::shared_ptr<detail::ModalSession> m_session;
};

}  // namespace win
