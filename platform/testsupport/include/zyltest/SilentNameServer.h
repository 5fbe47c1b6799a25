// A network of a test's own whose name server never answers, so a host lookup hangs until the system
// resolver gives up.
//
// The system resolver takes its name servers only from /etc/resolv.conf and asks them only on port 53, so the
// body runs in a child process with user, mount and network namespaces of its own: loopback up, resolv.conf
// and nsswitch.conf replaced for it alone (names go to 127.0.0.1 only, one try of 30 s), and a UDP socket on
// 127.0.0.1:53 that answers nothing unless the test does.  No root is needed, and no question leaves the child's
// network.  Machines that let no user make namespaces cannot run it.
//
// In that network EndOfUnansweredLookup tells how a load of such a name ends: on a stop once the name server is
// asked, or at the load's deadline.
#pragma once

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "zyltest/ChildAnswer.h"
#include "zyltest/ProcessFigures.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace zyltest {

// How long the child's resolver waits for the name server's answer, once.
inline constexpr std::chrono::seconds kLookupTimeOut{30};

namespace detail {

constexpr char kNoNetworkOfItsOwn[] = "no network of its own";

inline bool LoopbackUp() {
  const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
  if (control >= 0) ::close(control);
  return up;
}

// The name server's socket on 127.0.0.1:53; -1 when it can't be had.
inline int SilentNameServer() {
  const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(53);
  if (server >= 0 && ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return server;
  if (server >= 0) ::close(server);
  return -1;
}

inline bool Replaced(const std::filesystem::path& replacement, const char* systemFile) {
  return ::mount(replacement.c_str(), systemFile, nullptr, MS_BIND, nullptr) == 0;
}

// The network for the child: its name server's socket, or -1.
inline int OwnNetwork(const std::filesystem::path& resolvConf, const std::filesystem::path& nsswitchConf) {
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return -1;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return -1;
  if (!Replaced(resolvConf, "/etc/resolv.conf") || !Replaced(nsswitchConf, "/etc/nsswitch.conf")) return -1;
  return LoopbackUp() ? SilentNameServer() : -1;
}

inline void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace detail

// Runs body in a child on such a network and gives back what it answered; body gets the name server's socket,
// which turns readable once a question came.  nullopt when this machine can't make the network; "child failed"
// when the child ended otherwise.
inline std::optional<std::string> InNetworkWithSilentNameServer(const std::function<std::string(int)>& body) {
  const TempFolder folder("silent_name_server");
  const std::filesystem::path resolvConf = folder.Path() / "resolv.conf";
  const std::filesystem::path nsswitchConf = folder.Path() / "nsswitch.conf";
  // Written here: the child's user namespace maps no user, so it may create no file.
  detail::Write(resolvConf, "nameserver 127.0.0.1\noptions timeout:" + std::to_string(kLookupTimeOut.count()) +
                                " attempts:1\n");
  detail::Write(nsswitchConf, "hosts: dns\n");
  const std::string answer = AnswerOfChild([&] {
    const int nameServer = detail::OwnNetwork(resolvConf, nsswitchConf);
    return nameServer < 0 ? std::string(detail::kNoNetworkOfItsOwn) : body(nameServer);
  });
  if (answer == detail::kNoNetworkOfItsOwn) return std::nullopt;
  return answer;
}

// Whether a question reached the name server within the wait.
inline bool QuestionCame(int nameServer, std::chrono::milliseconds wait) {
  pollfd question{nameServer, POLLIN, 0};
  return ::poll(&question, 1, static_cast<int>(wait.count())) == 1;
}

// Answers every question "refused" until done says so, so a lookup left behind ends.
template <class Done>
void RefuseQuestions(int nameServer, Done done) {
  constexpr std::size_t kHeaderBytes = 12;
  constexpr unsigned char kIsAnswer = 0x80;
  constexpr unsigned char kRefused = 5;
  while (!done()) {
    if (!QuestionCame(nameServer, std::chrono::milliseconds(10))) continue;
    unsigned char message[512];
    sockaddr_storage asker{};
    socklen_t askerLength = sizeof asker;
    const ssize_t length =
        ::recvfrom(nameServer, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&asker), &askerLength);
    if (length < static_cast<ssize_t>(kHeaderBytes)) continue;
    message[2] |= kIsAnswer;
    message[3] = static_cast<unsigned char>((message[3] & 0xF0) | kRefused);
    ::sendto(nameServer, message, static_cast<std::size_t>(length), 0, reinterpret_cast<sockaddr*>(&asker),
             askerLength);
  }
}

// In the network of the silent name server: runs load, which looks up a name the name server never answers,
// and calls stop (when there is one) from another thread once the name server is asked.  Says what load
// answered, whether it ended at once after the stop (without one, after totalTimeout from the start): within
// a third of the lookup's own time-out, which a load that waited for the lookup would pass however fast the
// machine, and a busy machine's slowness would not; and whether the lookup left behind ended once the name
// server answered.
inline std::string EndOfUnansweredLookup(int nameServer, std::chrono::milliseconds totalTimeout,
                                         const std::function<std::string()>& load,
                                         const std::function<void()>& stop) {
  using Clock = std::chrono::steady_clock;
  const std::size_t threadsBefore = ThreadCount();
  Clock::time_point due = Clock::now() + totalTimeout;
  std::thread stopper([&] {
    if (!stop || !QuestionCame(nameServer, kPatience)) return;
    due = Clock::now();
    stop();
  });
  std::string outcome = load();
  const Clock::time_point ended = Clock::now();
  stopper.join();
  if (!QuestionCame(nameServer, std::chrono::milliseconds(0))) return "no question reached the name server";
  const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(ended - due);
  outcome += late < kLookupTimeOut / 3 ? " at once" : " after " + std::to_string(late.count()) + " ms";
  const auto lookupsEnded = [&] { return ThreadCount() == threadsBefore; };
  RefuseQuestions(nameServer, [&] { return lookupsEnded() || Clock::now() > ended + kPatience; });
  return outcome + (lookupsEnded() ? "; the lookup ended" : "; the lookup goes on");
}

}  // namespace zyltest
