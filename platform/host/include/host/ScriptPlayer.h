// Plays a session script (host/SessionScript.h) on the calling thread, the thread of the session's windows,
// running that thread's messages for the whole session.
//
// Lines.  Each line is played when its session time has come, after the line before it is done: a line that
// opened a modal dialog is done when the dialog has closed, so the lines after it wait for that.  After each
// line the thread's ready messages are handled.  Expectations go to the UI driver when their line is played:
// write them above the action that brings their dialog, menu or message box up, in the order those appear.
// A line that can't be played (no such window, a push without a request to answer) is an error naming the
// line; the session goes on.  Peer lines reach the session at Context::sessionAddress through the messaging
// network: played by Context::playPeerLine when there is one (the runner's peer process), else by the player's
// own peers on this process's network (host/ScriptPeers.h), which stay connected as long as the player lives and
// send the session files and packages of Context::peerFileFolder.
//
// Clocks.  On the real clock the session runs in real time.  On the manual clock (win::UseManualClock, made
// the platform's clock before the session's windows and timers are) the player moves the clock on whenever
// the thread has nothing to handle: towards the next line's time, in steps of at most kManualStepMs so that
// the session's own timers fire close to their time.  Session time runs at most kManualSpeedup times as fast as
// real time (with no more than kManualCreditMs of it saved up for a burst), so that another process (the
// relay), which answers in real time, still answers before a time-out of the session runs out: an answer that
// takes 5 ms of real time takes 5 s of session time.  Ten minutes of session time pass in well under a second
// and a half.  While an await line waits for what another thread or process brings, session time runs at most
// kAwaitSpeedup times as fast, so that a busy machine's answers still come within the line's limit.  A dialog's
// wait step moves the clock on by itself (win/modal.h), unpaced.
//
// Ending.  The session is over when its length (the script's time or the length given, whichever is longer)
// has passed and every line has been played.  RequestStop (from any thread) ends it early and at once: every
// dialog still up is ended by WM_QUIT.
//
// A player is made, played and finished on the session's thread; only RequestStop comes from others.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/SessionScript.h"
#include "host/SessionTime.h"

namespace zylhost {

class CZylQorClientResource;
class HostLog;
class PictureIndex;
class ScriptPeers;

class ScriptPlayer {
 public:
  static constexpr std::uint64_t kManualStepMs = 50;
  static constexpr std::uint64_t kManualSpeedup = 1000;
  static constexpr std::uint64_t kAwaitSpeedup = 20;
  static constexpr std::uint64_t kManualCreditMs = 1000;

  struct Context {
    std::filesystem::path pushFolder;         // answer files of push lines
    std::filesystem::path peerFileFolder;     // the files peers send (peer lines' file, package, push-package)
    CZylQorClientResource* server = nullptr;  // delivers pushes; none: push lines fail
    PictureIndex* pictures = nullptr;         // writes picture lines; none: they fail
    HostLog* log = nullptr;                   // hears each line as it is played (may be null)
    // False: the manual clock moves on as fast as the thread handles its messages, with no pacing (a session
    // in a test, with no other process to wait for).
    bool paceManualClock = true;
    // The net address of the session peer lines go to; empty: peer lines fail.
    std::string sessionAddress;
    // Closes the user's document, as logging out does (the signoff line); none: the line fails.
    std::function<void()> signOff;
    // Plays a peer line somewhere else and answers empty, or the reason it could not; none: the player's own
    // peers play it on this process's network.
    std::function<std::string(const ScriptLine&)> playPeerLine;
    // How many requests to the trading servers wait for their answer or for it to be handed on (any thread
    // may call it); none: "await answers" lines fail.
    std::function<std::size_t()> requestsInFlight = nullptr;
    // Opens the user's document with the login answer of the file (the login line); answers empty, or why it
    // could not; none: the line fails.
    std::function<std::string(const std::filesystem::path& answerFile)> logIn = nullptr;
  };

  ScriptPlayer(SessionScript script, Context context, SessionTime sessionTime);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Plays the whole session and returns when it is over: sessionMs long at least.
  void Play(std::uint64_t sessionMs);
  // Any thread.
  void RequestStop();

  // What went wrong: each line that could not be played ("session.txt:7: ..."), then, for a session that
  // ran to its end, the UI driver's errors (win::UiDriver::Finish: expectations never met included); for a
  // stopped one, only the driver's errors from before the stop.
  std::vector<std::string> Finish();

 private:
  HWND MakeWindow();
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnLineTimer();
  // From here on the session is stopped; the driver's errors so far are the ones that count.
  void NoteStop();
  void PlayDueLines();
  void PlayLine(const ScriptLine& line);
  void ScheduleNext();
  std::uint64_t NextDueMs() const;
  bool HandleReadyMessages();
  // Plays the session on until every expectation queued is met, and with answers until no request is in
  // flight; an error when limitMs passed first.
  std::string AwaitExpectations(const ExpectationsAwait& await);
  // Plays the session on until the window shows the item; an error naming both when limitMs passed first.
  std::string AwaitItem(const ItemAwait& await);
  // Plays the session on until the window is in the state awaited; an error naming both when limitMs passed first.
  std::string AwaitWindow(const WindowAwait& await);
  // Plays the session on, the manual clock paced at kAwaitSpeedup, until done holds (true), limitMs of session
  // time has passed or the session stopped (false).
  bool PlayUntil(const std::function<bool()>& done, std::uint64_t limitMs);
  // Moves the manual clock one step towards due (the session time of what comes next), paced at speedup.
  void MoveManualClockOn(std::uint64_t due, std::uint64_t speedup = kManualSpeedup);
  bool Paced(std::uint64_t step, std::uint64_t speedup);

  const SessionScript m_script;
  const Context m_context;
  const SessionTime m_sessionTime;
  const std::unique_ptr<ScriptPeers> m_peers;  // the peers the script connected, disconnected with the player
  HWND m_window = nullptr;
  std::size_t m_next = 0;  // the next line to play
  std::uint64_t m_endMs = 0;
  bool m_playing = false;
  bool m_over = false;
  bool m_stopped = false;
  std::size_t m_driverErrorsAtStop = 0;
  std::chrono::steady_clock::time_point m_paced;  // when the manual clock was last paced
  double m_creditMs = 0;                          // session time that real time has earned and not spent
  std::vector<std::string> m_errors;
};

}  // namespace zylhost
