// A network of a test's own whose name server never answers, so a host lookup hangs until the system
// resolver gives up.
//
// The system resolver takes its name servers only from /etc/resolv.conf and asks them only on port 53, so the
// body runs in a child process with user, mount and network namespaces of its own: loopback up, resolv.conf
// and nsswitch.conf replaced for it alone (names go to 127.0.0.1 only, one try of 30 s), and a UDP socket on
// 127.0.0.1:53 that answers nothing unless the test does.  No root is needed, and no question leaves the child's
// network.  Machines that let no user make namespaces cannot run it.
#pragma once

#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "zyltest/ChildAnswer.h"
#include "zyltest/TempFolder.h"

namespace ticklon_test {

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
  const zyltest::TempFolder folder("silent_name_server");
  const std::filesystem::path resolvConf = folder.Path() / "resolv.conf";
  const std::filesystem::path nsswitchConf = folder.Path() / "nsswitch.conf";
  // Written here: the child's user namespace maps no user, so it may create no file.
  detail::Write(resolvConf, "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
  detail::Write(nsswitchConf, "hosts: dns\n");
  const std::string answer = zyltest::AnswerOfChild([&] {
    const int nameServer = detail::OwnNetwork(resolvConf, nsswitchConf);
    return nameServer < 0 ? std::string(detail::kNoNetworkOfItsOwn) : body(nameServer);
  });
  if (answer == detail::kNoNetworkOfItsOwn) return std::nullopt;
  return answer;
}

}  // namespace ticklon_test
