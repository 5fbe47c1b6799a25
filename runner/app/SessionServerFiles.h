// The files of the server for a runner's session: "qor:route\category\name" is the file
// <folder>/<route>/<category>/<name> of a folder of the session's own, filled from the fixtures'
// "serverfiles" (the same layout) when the session starts, so a session's uploads never change the fixtures.
// A file written gets the time of its arrival, as a server stamps what it receives.
//
// Threads: any; the host's file functions call it on the thread that asks.
#pragma once

#include <filesystem>

#include "zylfc/ZfcFile.h"

namespace zylqor {

class SessionServerFiles final : public zylfc::ServerFileStore {
 public:
  // Empties folder, copies fixtures/serverfiles into it and becomes the host's store of server files.
  SessionServerFiles(const std::filesystem::path& fixtures, std::filesystem::path folder);
  ~SessionServerFiles() override;
  SessionServerFiles(const SessionServerFiles&) = delete;
  SessionServerFiles& operator=(const SessionServerFiles&) = delete;

  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override;
  bool Write(const zylfc::ServerFileName& file, const zylfc::StampedFile& content) override;

 private:
  std::filesystem::path PathOf(const zylfc::ServerFileName& file) const;

  std::filesystem::path m_folder;
};

}  // namespace zylqor
