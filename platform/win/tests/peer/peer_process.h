// Starts the peer program (copydata_peer.h) for the tests and benchmarks, and always reaps it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "zyltest/BuildFolder.h"

namespace copydata_peer {

// Owns a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Waits up to `timeoutMs` for `fd` to become readable (or closed).
inline bool WaitReadable(int fd, int timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  return ::poll(&wait, 1, timeoutMs) == 1;
}

// The peer program with its stdin and stdout on pipes.  Every wait on it is bounded by `safetyMs`.
class PeerProcess {
 public:
  PeerProcess(const std::filesystem::path& folder, std::string caption, int safetyMs) : m_safetyMs(safetyMs) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    m_input = std::make_unique<Descriptor>(input[1]);
    const Descriptor childInput(input[0]);
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    m_output = std::make_unique<Descriptor>(output[0]);
    const Descriptor childOutput(output[1]);
    Spawn(folder.string(), std::move(caption), childInput.Get(), childOutput.Get());
  }

  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Closes its stdin, on which it ends; kills it if it does not.
  ~PeerProcess() {
    if (m_pid <= 0) return;
    m_input.reset();
    if (!WaitReadable(m_output->Get(), m_safetyMs)) ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }

  // Waits for the peer to say that it listens; false if it fails or stays silent.
  bool Ready() {
    std::string line;
    char c = 0;
    while (m_pid > 0 && line.size() < 16 && WaitReadable(m_output->Get(), m_safetyMs) &&
           ::read(m_output->Get(), &c, 1) == 1) {
      if (c == '\n') return line == "ready";
      line += c;
    }
    return false;
  }

  pid_t Pid() const { return m_pid; }

  // Ends the peer as a crash would: nothing of it is cleaned up.
  void Kill() {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  void Spawn(std::string folder, std::string caption, int childInput, int childOutput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childInput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutput, STDOUT_FILENO);
    std::string program = zyltest::InBuildFolder(ZYL_COPYDATA_PEER);
    char* const argv[] = {program.data(), folder.data(), caption.data(), nullptr};
    if (const int error = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ); error != 0) {
      std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(error));
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }

  int m_safetyMs;
  std::unique_ptr<Descriptor> m_input;
  std::unique_ptr<Descriptor> m_output;
  pid_t m_pid = -1;
};

}  // namespace copydata_peer
