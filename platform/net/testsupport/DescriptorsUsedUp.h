// The process's file descriptors used up for a while, as a busy machine may leave a server: the soft limit is
// lowered to a little above the highest descriptor open and every descriptor left under it is taken, so the
// next one any thread asks for fails with EMFILE.  Free, or the end of the object, gives them back and restores
// the limit.  Make any descriptor the test needs meanwhile (a client's socket) before.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace nettest {

class DescriptorsUsedUp {
 public:
  DescriptorsUsedUp() {
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    rlimit lowered = m_saved;
    lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, static_cast<rlim_t>(HighestOpen()) + 1 + kRoom);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (int taken = ::open("/dev/null", O_RDONLY | O_CLOEXEC); taken >= 0; taken = ::fcntl(taken, F_DUPFD_CLOEXEC, 0)) {
      m_taken.push_back(taken);
    }
  }
  ~DescriptorsUsedUp() { Free(); }
  DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
  DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

  // Whether the limit was lowered and the descriptors under it taken.
  bool UsedUp() const { return !m_taken.empty(); }
  void Free() {
    for (const int taken : m_taken) ::close(taken);
    m_taken.clear();
    ::setrlimit(RLIMIT_NOFILE, &m_saved);
  }

 private:
  // Descriptors left under the lowered limit besides the holes below the highest one: few, so taking them is
  // quick.
  static constexpr int kRoom = 32;

  static int HighestOpen() {
    int highest = 2;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    return highest;
  }

  rlimit m_saved{};
  std::vector<int> m_taken;
};

}  // namespace nettest
