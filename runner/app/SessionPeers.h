// The script's peers for a runner's session, played by a second process of this program in its peer mode
// (zylqor --peers-of, PeerMode.h): the session's player hands it each peer line and waits for its answer, and
// what its peers hear comes back into the host log, as the lines "peer <address>: ...".
//
// The pipe between the two, one line each way:
//   to the peer process      "<time of day>\t<the peer line as the script writes it>": its clock is set to the
//                            session's time of day (a chat line's time), then the line is played
//   from the peer process    "ready" once, when it can play lines; then any number of
//                            "note <subject>\t<text>" (a host-log event of its peers, GBK, on one line) and, for
//                            each line, "played" or "error <reason>" (UTF-8)
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ChildProgram.h"
#include "host/SessionScript.h"
#include "win/types.h"

namespace zylhost {
class HostLog;
}

namespace zylqor {

inline constexpr char kPeerReady[] = "ready";
inline constexpr char kPeerNote[] = "note ";
inline constexpr char kPeerPlayed[] = "played";
inline constexpr char kPeerError[] = "error ";

// Where the peer process runs and what it reaches.
struct PeerProcessSetting {
  std::string sessionAddress;      // the net address of the session its lines go to
  WORD messagingPort = 0;          // the session's messaging server on 127.0.0.1
  std::filesystem::path script;    // its "files" folder holds what peers send
  std::filesystem::path fixtures;  // the messaging accounts
};

class SessionPeers {
 public:
  // Starts the peer process in a temporary folder, its drives' root; the log hears its peers.
  SessionPeers(const PeerProcessSetting& setting, zylhost::HostLog& log);
  // Ends its input: its peers leave the server and it ends; then this thread handles what their going told it.
  ~SessionPeers();
  SessionPeers(const SessionPeers&) = delete;
  SessionPeers& operator=(const SessionPeers&) = delete;

  // Plays a peer line of the script (ScriptPlayer::Context::playPeerLine): empty, or the reason.  While the
  // peer's line waits for the session to take what it sent, this thread handles its messages, since the
  // session's slot may wait for it.  On the session's thread.
  std::string Play(const zylhost::ScriptLine& line);

 private:
  // The reader thread: notes into the log, answers for Play.
  void ReadAnswers();
  // The next answer, or nullopt when the process ended first or the time passed.
  std::optional<std::string> NextAnswer(bool handleMessages);
  bool HasEnded();

  // A line waits at most this long (real time) for its answer; the peer process waits up to 5 s for a delivery
  // and up to 10 s for a connect.
  static constexpr int kAnswerLimitMs = 30000;

  zylhost::HostLog& m_log;
  std::filesystem::path m_folder;
  std::unique_ptr<ChildProgram> m_program;
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::deque<std::string> m_answers;  // under m_mutex
  bool m_bEnded = false;              // under m_mutex: the process's output ended
  std::thread m_reader;
};

}  // namespace zylqor
