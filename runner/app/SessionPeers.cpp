/*
 * Plays the script's peer lines in a second zylqor process. Play, on the session's thread, writes
 * a command and waits in NextAnswer, while the reader thread in ReadAnswers drains the child's
 * output, sending notes to the log and queueing other lines. m_mutex guards the queue and the end
 * flag, and m_answered wakes the waiting thread. Answers carry no number, so they belong to
 * commands by order alone.
 */
#include "SessionPeers.h"

#include <stdlib.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "RunnerOutput.h"
#include "host/HostLog.h"
#include "host/ScriptPeers.h"
#include "win/clock.h"
#include "win/window.h"

namespace zylqor {

namespace fs = std::filesystem;

SessionPeers::SessionPeers(const PeerProcessSetting& setting, zylhost::HostLog& log) : m_log(log) {
  std::string folder = (fs::temp_directory_path() / "zylqor-peers-XXXXXX").string();
  // The port is tested first, so no folder is made when there is no messaging server.
  if (setting.messagingPort == 0 || ::mkdtemp(folder.data()) == nullptr) {
    Print("no peer process: " + std::string(setting.messagingPort == 0 ? "no messaging server" : "no folder for it"));
    return;
  }
  m_folder = folder;
  m_program = std::make_unique<ChildProgram>(
      ProgramFolder() / "zylqor",
      std::vector<std::string>{"--peers-of", setting.sessionAddress, "--messaging-port",
                               std::to_string(setting.messagingPort), "--script", fs::absolute(setting.script).string(),
                               "--fixtures", fs::absolute(setting.fixtures).string(), "--root", m_folder.string()},
      m_folder, ChildProgram::Input::FromRunner);
  // This takes the "ready" line before the reader thread starts; otherwise it would be queued as
  // the answer to the first command.
  if (!m_program->ReadyWithin(ChildProgram::kWaitMs)) {
    Print("no peer process: zylqor --peers-of did not start");
    m_program.reset();
    return;
  }
  m_reader = std::thread([this] { ReadAnswers(); });
  Print("the script's peers play in a process of their own (zylqor --peers-of " + setting.sessionAddress + ")");
}

SessionPeers::~SessionPeers() {
  if (m_program) {
    // The child ends once its input closes, its output then ends, and that ends the reader's loop.
    // m_program must outlive the join, since the reader still uses it.
    m_program->CloseInput();
    m_program->Stop(ChildProgram::kWaitMs);
  }
  if (m_reader.joinable()) m_reader.join();
  win::PumpMessages();
  m_program.reset();
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

std::string SessionPeers::Play(const zylhost::ScriptLine& line) {
  if (!m_program) return "the session has no peer process";
  const std::string command = std::to_string(win::CurrentClock().TimeOfDay()) + "\t" + line.source + "\n";
  if (!m_program->Write(command)) return "the peer process does not take lines";
  const auto* peer = std::get_if<zylhost::PeerEvent>(&line.action);
  // A line that is no PeerEvent gives a null pointer here and waits without handling messages.
  const std::optional<std::string> answer = NextAnswer(peer && zylhost::ScriptPeers::AwaitsDelivery(*peer));
  win::PumpMessages();
  if (!answer && HasEnded()) return "the peer process has ended";
  if (!answer) return "the peer process did not answer within " + std::to_string(kAnswerLimitMs) + " ms";
  if (*answer == kPeerPlayed) return {};
  return answer->starts_with(kPeerError) ? answer->substr(sizeof kPeerError - 1)
                                          : "the peer process answered \"" + *answer + "\"";
}

void SessionPeers::ReadAnswers() {
  for (std::optional<std::string> line; (line = m_program->ReadLine(-1));) {
    const std::size_t tab = line->find('\t');
    // For "note chat\thello" the subject starts at 5 and the tab is at 9, giving "chat" and
    // "hello". A note without a tab is queued as an answer.
    if (line->starts_with(kPeerNote) && tab != std::string::npos) {
      const std::size_t subject = sizeof kPeerNote - 1;
      m_log.Add(zylhost::HostEvent::Kind::Session, std::string_view(*line).substr(subject, tab - subject),
                std::string_view(*line).substr(tab + 1));
      continue;
    }
    const std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(*line));
    m_answered.notify_one();
  }
  const std::lock_guard lock(m_mutex);
  // Setting the flag and notifying lets a waiting Play return at once, not after the full limit.
  m_bEnded = true;
  m_answered.notify_one();
}

bool SessionPeers::HasEnded() {
  const std::lock_guard lock(m_mutex);
  return m_bEnded;
}

std::optional<std::string> SessionPeers::NextAnswer(bool handleMessages) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
  std::unique_lock lock(m_mutex);
  // Handling messages, the thread looks again each millisecond; otherwise it sleeps until an answer comes.
  const auto wait = handleMessages ? std::chrono::milliseconds(1) : std::chrono::milliseconds(kAnswerLimitMs);
  while (m_answers.empty() && !m_bEnded && std::chrono::steady_clock::now() < limit) {
    if (handleMessages) {
      // Unlocked while messages are handled, so that the reader can queue an answer meanwhile. The
      // predicate below finds such an answer even though its notification has passed.
      lock.unlock();
      win::PumpMessages();
      lock.lock();
    }
    m_answered.wait_for(lock, wait, [this] { return !m_answers.empty() || m_bEnded; });
  }
  // The queue decides, not the end flag, so an answer that came just before the process ended is
  // still returned.
  if (m_answers.empty()) return std::nullopt;
  std::string answer = std::move(m_answers.front());
  m_answers.pop_front();
  return answer;
}

}  // namespace zylqor
