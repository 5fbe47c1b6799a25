// What the relay's tests share: request packets as the plug-ins build them, a window that keeps the answers
// it receives, a folder of the test's own, and the relay's frame running on a thread as the program runs it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "MainFrame.h"
#include "RelaySettings.h"
#include "ticklon/TransmitPacket.h"
#include "win/wnd.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace relaytest {

using namespace std::chrono_literals;

using zyltest::kPatience;

// Settings with short time-outs, so that a failing peer costs the tests little.
RelaySettings QuickSettings();

// A fixed-size record, zero-filled, written field by field.
class Record {
 public:
  explicit Record(std::size_t size) : m_bytes(size, 0) {}
  Record& Text(std::size_t offset, std::string_view text);
  Record& Int32(std::size_t offset, std::int32_t value);
  Record& Byte(std::size_t offset, BYTE value);
  Record& Fill(std::size_t offset, std::size_t count, BYTE value);
  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
};

// The text followed by its NUL.
std::vector<BYTE> TextPayload(std::string_view text);
// Command 0's payload: the type byte, three unused bytes, the address and its NUL.
std::vector<BYTE> ServiceAddressPayload(ServiceType type, std::string_view address);
// A request packet as the plug-ins build it: header (urgent byte at 16, answer wait at 18) and payload.
std::vector<BYTE> RequestPacket(int command, const std::vector<BYTE>& payload, bool urgent = false,
                                std::uint16_t answerWaitSeconds = 0);
std::unique_ptr<BYTE[]> OwnedCopy(const std::vector<BYTE>& bytes);

std::string Utf8(std::string_view gbk);

struct ReceivedAnswer {
  int command = 0;
  bool failed = false;
  std::string text;  // GBK, read up to its NUL or the end of what was received
  std::vector<BYTE> bytes;
  long order = 0;  // when it arrived, counted over every answer window of the process
};

// A window of the calling thread that keeps every answer (WM_COPYDATA) it receives.
class CAnswerWindow : public CWnd {
 public:
  CAnswerWindow();
  std::vector<ReceivedAnswer> answers;

  // Handles the thread's messages until `count` answers came; false when `limit` passes first.
  bool PumpUntilAnswers(std::size_t count, std::chrono::milliseconds limit = kPatience) {
    return zyltest::PumpUntil([&] { return answers.size() >= count; }, limit);
  }

 protected:
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  DECLARE_MESSAGE_MAP()
};

// A temporary folder, also the root of the Windows drives ("C:\x" is <folder>/c/x), removed at the end.
class TestFolder {
 public:
  TestFolder();

  const std::filesystem::path& Path() const { return m_folder.Path(); }
  // Writes a file at "C:\<name>" and returns that Windows path.
  std::string WriteFileOnC(std::string_view name, std::string_view bytes) const;

 private:
  zyltest::TempFolder m_folder{"ferrywell"};
};

// The relay's frame on a thread of its own, running its message loop as the program does.
class InProcessRelay {
 public:
  explicit InProcessRelay(RelaySettings settings = QuickSettings());
  // Closes the relay (unless it closed already) and waits for its thread.
  ~InProcessRelay();
  InProcessRelay(const InProcessRelay&) = delete;
  InProcessRelay& operator=(const InProcessRelay&) = delete;

  HWND Window() const { return m_window; }
  CMsgTransmitter& Transmitter() { return m_frame->Transmitter(); }
  // Waits (bounded) until the relay's message loop has ended and its frame is gone.
  bool WaitUntilClosed(std::chrono::milliseconds limit = kPatience);

 private:
  void Run(RelaySettings settings);

  std::unique_ptr<CMainFrame> m_frame;
  HWND m_window = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_started = false;
  bool m_ended = false;
  std::thread m_thread;
};

}  // namespace relaytest
