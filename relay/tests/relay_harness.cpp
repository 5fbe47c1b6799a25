/*
 * Builds request bytes, records what WM_COPYDATA brings back, and runs a CMainFrame on a second
 * thread for tests to talk to. A helper or a Record gives the payload, RequestPacket puts the
 * header before it, and the answer window parses what it receives into its list. InProcessRelay
 * shares the frame under one mutex and condition variable: its constructor returns once loading
 * has succeeded or failed, and its destructor posts WM_CLOSE and joins the thread.
 */
#include "relay_harness.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "win/gbk.h"
#include "win/path.h"

namespace relaytest {
namespace {

std::atomic<long> g_answersReceived = 0;

}  // namespace

RelaySettings QuickSettings() {
  RelaySettings settings;
  settings.soap.timeoutMs = 2000;
  settings.downloadTimeoutMs = 2000;
  settings.answerTimeoutMs = 2000;
  return settings;
}

// Copies the characters without a NUL; the record's zero fill ends a text shorter than its field.
// Offset plus length must stay within the record.
Record& Record::Text(std::size_t offset, std::string_view text) {
  std::memcpy(m_bytes.data() + offset, text.data(), text.size());
  return *this;
}

Record& Record::Int32(std::size_t offset, std::int32_t value) {
  WriteInt32(m_bytes, offset, value);
  return *this;
}

Record& Record::Byte(std::size_t offset, BYTE value) {
  m_bytes[offset] = value;
  return *this;
}

Record& Record::Fill(std::size_t offset, std::size_t count, BYTE value) {
  std::memset(m_bytes.data() + offset, value, count);
  return *this;
}

std::vector<BYTE> TextPayload(std::string_view text) {
  std::vector<BYTE> payload(text.begin(), text.end());
  payload.push_back(0);
  return payload;
}

std::vector<BYTE> ServiceAddressPayload(ServiceType type, std::string_view address) {
  std::vector<BYTE> payload{static_cast<BYTE>(type), 0, 0, 0};
  const auto text = TextPayload(address);
  payload.insert(payload.end(), text.begin(), text.end());
  return payload;
}

std::vector<BYTE> RequestPacket(int command, const std::vector<BYTE>& payload, bool urgent,
                                std::uint16_t answerWaitSeconds) {
  std::vector<BYTE> packet(kTransmitHeaderSize + payload.size(), 0);
  TransmitPacketHeader header;
  header.nCommand = command;
  header.nTotalLength = static_cast<std::int32_t>(packet.size());
  header.bUrgent = urgent ? 1 : 0;
  header.nAnswerWaitSeconds = answerWaitSeconds;
  WriteTransmitHeader(packet, header);
  std::copy(payload.begin(), payload.end(), packet.begin() + kTransmitHeaderSize);
  return packet;
}

std::unique_ptr<BYTE[]> OwnedCopy(const std::vector<BYTE>& bytes) {
  auto copy = std::make_unique<BYTE[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

std::string Utf8(std::string_view gbk) { return win::GbkToUtf8(gbk); }

BEGIN_MESSAGE_MAP(CAnswerWindow, CWnd)
  ON_WM_COPYDATA()
END_MESSAGE_MAP()

CAnswerWindow::CAnswerWindow() { CreateEx(0, nullptr, "answers", WS_OVERLAPPED, RECT{}, nullptr, 0); }

BOOL CAnswerWindow::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct) {
  const auto* bytes = static_cast<const BYTE*>(pCopyDataStruct->lpData);
  ReceivedAnswer answer;
  // Copied because the sender's buffer is valid only while the message is being handled.
  answer.bytes.assign(bytes, bytes + pCopyDataStruct->cbData);
  // A message shorter than a header keeps just its bytes and order, with command 0 and failed
  // false.
  if (answer.bytes.size() >= kTransmitHeaderSize) {
    const auto header = ReadTransmitHeader(answer.bytes);
    answer.command = header.nCommand;
    answer.failed = header.bFailed != 0;
    const auto* text = reinterpret_cast<const char*>(bytes + kTransmitHeaderSize);
    answer.text.assign(text, strnlen(text, answer.bytes.size() - kTransmitHeaderSize));
  }
  answer.order = ++g_answersReceived;
  answers.push_back(std::move(answer));
  return TRUE;
}

TestFolder::TestFolder() { win::SetFileSystemRoot(m_folder.Path().string()); }

std::string TestFolder::WriteFileOnC(std::string_view name, std::string_view bytes) const {
  const std::string windowsPath = "C:\\" + std::string(name);
  const std::filesystem::path linuxPath = win::MapPathForCreate(windowsPath);
  std::filesystem::create_directories(linuxPath.parent_path());
  std::ofstream(linuxPath, std::ios::binary) << bytes;
  return windowsPath;
}

// m_thread is declared last, so the mutex, the condition variable and the flags exist before Run
// can touch them.
InProcessRelay::InProcessRelay(RelaySettings settings) : m_thread([this, settings] { Run(settings); }) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_started; });
}

void InProcessRelay::Run(RelaySettings settings) {
  auto frame = std::make_unique<CMainFrame>(std::move(settings));
  const bool loaded = frame->LoadFrame();
  {
    std::lock_guard lock(m_mutex);
    m_frame = std::move(frame);
    // A failed load leaves the window null but still sets m_started, otherwise the constructor
    // would wait forever.
    m_window = loaded ? m_frame->GetSafeHwnd() : nullptr;
    m_started = true;
    m_changed.notify_all();
  }
  if (loaded) win::RunMessageLoop();
  // The frame leaves m_frame under the lock but is destroyed outside it, on the thread that
  // created it. m_ended follows, so WaitUntilClosed cannot report the end while the frame still
  // exists.
  std::unique_ptr<CMainFrame> ending;
  {
    std::lock_guard lock(m_mutex);
    ending = std::move(m_frame);
  }
  ending.reset();
  std::lock_guard lock(m_mutex);
  m_ended = true;
  m_changed.notify_all();
}

bool InProcessRelay::WaitUntilClosed(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [this] { return m_ended; });
}

InProcessRelay::~InProcessRelay() {
  // With a null window no message loop ran, and the thread ends by itself.
  if (m_window != nullptr) PostMessageA(m_window, WM_CLOSE, 0, 0);
  m_thread.join();
}

}  // namespace relaytest
