/*
 * Starts the ferrywell relay on a folder shared for window messages between processes, and ends it
 * with a close packet sent to its window. The constructor sets that folder for this process before
 * starting the relay, so both sides use the same one.
 */
#include "SessionRelay.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunnerOutput.h"
#include "win/copydata.h"
#include "win/window.h"

namespace zylqor {

namespace fs = std::filesystem;

SessionRelay::SessionRelay() {
  std::string folder = (fs::temp_directory_path() / "zylqor-windows-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return;
  m_folder = folder;
  win::SetCrossProcessFolder(folder);
  const fs::path program = ProgramFolder() / "ferrywell";
  if (!fs::exists(program)) {
    Print("no relay: " + program.string() + " is missing");
    return;
  }
  m_program = std::make_unique<ChildProgram>(program, std::vector<std::string>{"--windows-dir=" + m_folder.string()});
  Print(m_program->ReadyWithin(ChildProgram::kWaitMs) ? "relay ferrywell started" : "relay ferrywell did not start");
}

SessionRelay::~SessionRelay() {
  if (m_program && m_program->IsRunning()) {
    // Asked to close first, then given up to kWaitMs by Stop. If its window isn't found, no packet
    // is sent and Stop acts alone.
    SendCloseCommand();
    m_program->Stop(ChildProgram::kWaitMs);
    Print("relay ferrywell ended");
  }
  m_program.reset();
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

// Relay packet: header size 20, version 1, command 1, total length, urgent 1; the text "关闭" and its NUL.
void SessionRelay::SendCloseCommand() {
  const HWND relay = FindWindowA(nullptr, "DUZUDUZIDAZ_IVIZERUZ");
  if (relay == nullptr) return;
  const std::string text = "关闭";
  std::vector<BYTE> packet(20 + text.size() + 1, 0);
  const auto put = [&](std::size_t offset, std::uint32_t value) {
    // Writes the lowest byte first: 20 becomes the bytes 20, 0, 0, 0.
    for (std::size_t i = 0; i < 4; ++i) packet[offset + i] = static_cast<BYTE>(value >> (8 * i));
  };
  put(0, 20);
  put(4, 1);
  put(8, 1);
  put(12, static_cast<std::uint32_t>(packet.size()));
  packet[16] = 1;
  std::copy(text.begin(), text.end(), packet.begin() + 20);
  COPYDATASTRUCT data{0, static_cast<DWORD>(packet.size()), packet.data()};
  // SendMessageA returns only after the relay has handled the packet, so the local buffer stays
  // valid for the call.
  SendMessageA(relay, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace zylqor
