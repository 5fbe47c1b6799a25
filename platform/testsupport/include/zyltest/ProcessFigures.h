// Figures of the test's own process that show what a server left behind: its threads and its open
// descriptors.  Read them once what they count has ended (wait for it), never while it is still ending.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace zyltest {

inline std::size_t EntriesIn(const char* folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// The threads of this process that are still running (a thread that ended and was not joined is not one).
inline std::size_t ThreadCount() { return EntriesIn("/proc/self/task"); }
// The descriptors this process holds open (the count itself takes one while it reads).
inline std::size_t DescriptorCount() { return EntriesIn("/proc/self/fd"); }

}  // namespace zyltest
