// The pictures of a session, for a user to look through: every dialog, message box and pop-up menu the UI
// driver shows (as its observer), the windows the session asks for, and the pictures the modules write, as
// PNG files in one folder, numbered in the order they came ("001-dialog-101.png"), with a page "index.html"
// that lists them in that order with their kind, caption and session time.  The page is plain HTML, without
// scripts, and reads offline.
//
// Safe to call from any thread (the driver calls the observer on the thread of the modal window).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/SessionTime.h"
#include "win/uidriver.h"

namespace zylhost {

class PictureIndex final : public win::UiObserver {
 public:
  struct Entry {
    std::string file;     // in the folder
    std::string kind;     // "dialog 101", "pop-up menu", "window", "module picture" (UTF-8)
    std::string caption;  // GBK
    std::uint64_t atMs;   // session time
  };

  // The folder is made when missing; numbered pictures and an index left there by an earlier session are
  // removed (nothing else is).  Each picture is labelled with its time in the session.
  PictureIndex(std::filesystem::path folder, SessionTime sessionTime);

  void OnPicture(win::UiKind kind, UINT id, const std::string& caption, const win::Picture& picture) override;
  // The window as it is now, or only its top topRows rows; false when it is no window of this process or its
  // picture can't be written.
  bool AddWindow(HWND window, std::optional<int> topRows = std::nullopt);
  // Every visible top-level window of this process, top of the z-order first; returns how many were added.
  int AddTopLevelWindows();
  // The PNG files in the folder that are not listed yet (those the modules wrote), by name; returns how many.
  int AddFolderPictures();

  // Writes index.html into the folder in one step; false when it can't be written.
  bool WriteIndex() const;

  std::vector<Entry> Entries() const;
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  bool Add(std::string_view kind, const std::string& caption, const win::Picture& picture);
  void RemoveEarlierSession() const;

  const std::filesystem::path m_folder;
  const SessionTime m_sessionTime;
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  int m_numbered = 0;
};

}  // namespace zylhost
