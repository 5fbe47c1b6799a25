// A run under a file-size limit, as on a nearly full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "zyltest/ChildAnswer.h"

namespace zyltest {

// Runs body in a forked child whose files cannot grow past limit bytes, as on a nearly full disk (a write past
// it fails with EFBIG, SIGXFSZ ignored); the text body answered, or "child failed".  The child shares the
// parent's files, so its writes can be examined after.
inline std::string InChildUnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
  return AnswerOfChild([&]() -> std::string {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered{};
    ::getrlimit(RLIMIT_FSIZE, &lowered);
    lowered.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) ::_exit(1);
    return body();
  });
}

}  // namespace zyltest
