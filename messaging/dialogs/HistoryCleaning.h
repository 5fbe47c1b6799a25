// Cleaning of a local history folder: files last opened before a moment are deleted, and folders found empty
// removed.  A folder that still holds something is cleaned by the same rule and stays, even when that
// empties it.  The walk stays inside the folder: symbolic links are neither followed nor deleted, and a
// folder that is itself a link is left alone.
#pragma once

#include <ctime>
#include <string>

namespace murmelo {

struct HistoryCleaningResult {
  bool ok = true;
  std::string failedPath;  // Linux path of the file that could not be deleted, which ended the run
};

// Deletes the files under linuxFolder (at any depth) whose last access is at or before cutoff, and removes
// the sub-folders that are empty when the walk reaches them; linuxFolder itself stays.  A missing folder is
// clean.  The first file that cannot be deleted ends the run; what was deleted before stays deleted.
HistoryCleaningResult CleanHistoryFolder(const std::string& linuxFolder, std::time_t cutoff);

}  // namespace murmelo
