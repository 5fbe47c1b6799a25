#include "PeerMode.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>

#include "RunnerOutput.h"
#include "SessionMessagingServer.h"
#include "host/HostLog.h"
#include "host/ScriptPeers.h"
#include "host/SessionScript.h"
#include "ticklonnet/KivNetServer.h"
#include "win/clock.h"
#include "win/path.h"

namespace zylqor {

namespace {

// The peers never act of their own accord: a file a peer takes waits for the session's next chunk as long as
// the session lasts, until the session sends it, stops the transfer or leaves.  The session holds a transfer in
// its own time, which its manual clock runs far faster than the real clock: a real-clock wait ran out midway
// through a held transfer, the sooner the slower the machine.
constexpr std::chrono::hours kPeerChunkWait{24};

// A text as one field of a pipe line: line ends and tabs become blanks.
std::string OneField(std::string text) {
  std::ranges::replace_if(text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return text;
}

// Plays one line of the runner's, "<time of day>\t<peer line>"; the answer to print.
std::string PlayCommand(zylhost::ScriptPeers& peers, win::ManualClock& clock, const std::string& sessionAddress,
                        const std::string& command) {
  const std::size_t tab = command.find('\t');
  std::time_t timeOfDay = 0;
  if (tab == std::string::npos ||
      std::from_chars(command.data(), command.data() + tab, timeOfDay).ptr != command.data() + tab)
    return kPeerError + OneField("a line without its time: " + command);
  clock.SetTimeOfDay(timeOfDay);
  std::string error;
  const std::optional<zylhost::SessionScript> script =
      zylhost::ParseSessionScript(command.substr(tab + 1), "peer line", error);
  const zylhost::PeerEvent* peer =
      script && script->lines.size() == 1 ? std::get_if<zylhost::PeerEvent>(&script->lines.front().action) : nullptr;
  if (!peer) return kPeerError + OneField(script ? "no peer line: " + command.substr(tab + 1) : error);
  error = peers.Play(*peer, sessionAddress);
  return error.empty() ? std::string(kPeerPlayed) : kPeerError + OneField(error);
}

}  // namespace

int RunPeerMode(const PeerProcessSetting& setting, const std::filesystem::path& root) {
  // The runner ends it with SIGTERM when it won't end with its input, and so does the runner's death.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);

  std::string reason;
  const std::optional<std::vector<MessagingAccount>> accounts = ReadMessagingAccounts(setting.fixtures, reason);
  if (!accounts) {
    std::cerr << "zylqor: the peers have no accounts: " << reason << "\n";
    return 1;
  }
  win::SetFileSystemRoot(root.string());
  win::ManualClock& clock = win::UseManualClock(std::time(nullptr));
  kivnet::SetServerLinkTimings({.chunkWait = kPeerChunkWait});
  UseSessionMessagingServer(setting.messagingPort, *accounts);
  zylhost::HostLog log;
  log.SetListener([](const zylhost::HostEvent& event) {
    PrintLine(kPeerNote + OneField(event.subject) + "\t" + OneField(event.text));
  });
  zylhost::ScriptPeers peers(&log, setting.script.parent_path() / "files");
  PrintLine(kPeerReady);
  for (std::string command; std::getline(std::cin, command);)
    PrintLine(PlayCommand(peers, clock, setting.sessionAddress, command));
  return 0;
}

}  // namespace zylqor
