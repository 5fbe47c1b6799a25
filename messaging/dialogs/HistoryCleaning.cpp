#include "dialogs/HistoryCleaning.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace murmelo {

namespace {

constexpr int kOpenFolders = 16;

// nftw takes no context: the walk on this thread.
thread_local std::time_t t_cutoff = 0;
thread_local HistoryCleaningResult* t_result = nullptr;

int CleanEntry(const char* path, const struct stat* status, int type, FTW* walk) {
  if (walk->level == 0) return FTW_CONTINUE;
  // An empty folder goes; one that holds something is walked and stays.
  if (type == FTW_D) return ::rmdir(path) == 0 ? FTW_SKIP_SUBTREE : FTW_CONTINUE;
  if (type != FTW_F || status->st_atime > t_cutoff) return FTW_CONTINUE;
  if (::unlink(path) == 0) return FTW_CONTINUE;
  t_result->ok = false;
  t_result->failedPath = path;
  return FTW_STOP;
}

}  // namespace

HistoryCleaningResult CleanHistoryFolder(const std::string& linuxFolder, std::time_t cutoff) {
  HistoryCleaningResult result;
  struct stat folder {};
  if (::lstat(linuxFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return result;
  t_cutoff = cutoff;
  t_result = &result;
  ::nftw(linuxFolder.c_str(), CleanEntry, kOpenFolders, FTW_PHYS | FTW_MOUNT | FTW_ACTIONRETVAL);
  t_result = nullptr;
  return result;
}

}  // namespace murmelo
