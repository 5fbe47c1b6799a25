// A 10 MB file sent from one session to another through the in-process network and written by the receiver
// from the completion event, as the messaging panel writes it, beside copying the same file in the same run:
// with the platform's CopyFile, which like the panel's writer replaces the destination in one step and flushes it
// to the disk, and for reference with the least a copy costs: the kernel copies (copy_file) and the copy is
// flushed.  Each iteration removes its destination again.  The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/RatioReporter.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr std::size_t kFileSize = 10 * 1024 * 1024;
constexpr char kSource[] = "C:\\Out\\big.bin";
constexpr char kCopy[] = "C:\\Copy\\big.bin";
constexpr char kReceiveFolder[] = "C:\\In";
constexpr char kSender[] = "10.0.0.1:8000";
constexpr char kReceiver[] = "10.0.0.2:8000";
constexpr char kNetworkBenchmark[] = "BM_SendThroughNetworkAndWrite";
constexpr char kCopyBenchmark[] = "BM_CopyFile";
constexpr char kKernelCopyBenchmark[] = "BM_KernelCopyFile";

// A session that takes every file.
class CTakingSession : public CKivNet_Send {
 public:
  CTakingSession(const char* address, const char* account) {
    m_info.strNetAddress = address;
    m_info.strAccount = account;
    SetMyInfo(&m_info);
  }
  ~CTakingSession() override { SetNetFrameQQToNull(); }
  int OnReceiveFile(CString, CString, CString) override { return 1; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {}

 private:
  DIRode m_info;
};

HWND NewEventWindow() {
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &DefWindowProcA, "KivBenchEvents"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  return registered ? CreateWindowExA(0, "KivBenchEvents", "events", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr)
                    : nullptr;
}

// The file, the network and two connected sessions in a private root, made once for the run.
class TransferFixture {
 public:
  TransferFixture() {
    win::SetFileSystemRoot(root_.Path().string());
    const std::filesystem::path source = win::MapPathForCreate(kSource);
    std::filesystem::create_directories(source.parent_path());
    std::filesystem::create_directories(std::filesystem::path(win::MapPathForCreate(kCopy)).parent_path());
    std::ofstream(source, std::ios::binary) << std::string(kFileSize, 'z');
    sender_.ConnectServer(senderWindow_);
    receiver_.ConnectServer(receiverWindow_);
    receiver_.SetReceiveFolder(kReceiveFolder);
  }
  ~TransferFixture() {
    DestroyWindow(senderWindow_);
    DestroyWindow(receiverWindow_);
  }

  // Sends the file and waits for both sides' last event; answers the completion event.
  std::unique_ptr<FILE_EVENT> SendAndWait() {
    if (sender_.sendFile(kReceiver, kSource) != CKivNet_Send::kSendOk) return nullptr;
    std::unique_ptr<FILE_EVENT> whole = WaitForEvent(receiverWindow_, kFileEventReceiveComplete);
    while (whole && WaitForEvent(senderWindow_, kFileEventSendProgress)->fProgress < 100.0f) {
    }
    return whole;
  }

 private:
  // Takes the window's file events up to the first of `kind`, which it answers.
  static std::unique_ptr<FILE_EVENT> WaitForEvent(HWND window, int kind) {
    MSG message{};
    while (GetMessageA(&message, window, CKivNetwork::kMsgFileEvent, CKivNetwork::kMsgFileEvent) > 0) {
      std::unique_ptr<FILE_EVENT> event(reinterpret_cast<FILE_EVENT*>(message.wParam));
      if (static_cast<int>(message.lParam) == kind) return event;
    }
    return nullptr;
  }

  zyltest::TempFolder root_{"kiv_transfer_bench"};
  CKivNetwork network_;
  HWND senderWindow_ = NewEventWindow();
  HWND receiverWindow_ = NewEventWindow();
  CTakingSession sender_{kSender, "sender"};
  CTakingSession receiver_{kReceiver, "receiver"};
};

TransferFixture& Fixture() {
  static TransferFixture fixture;
  return fixture;
}

void BM_SendThroughNetworkAndWrite(benchmark::State& state) {
  TransferFixture& fixture = Fixture();
  const std::string received = std::string(kReceiveFolder) + "\\big.bin";
  for (auto _ : state) {
    const std::unique_ptr<FILE_EVENT> whole = fixture.SendAndWait();
    if (!whole || !CZylDataChannelCtrl::write_ZfcFile(received.c_str(), whole->pData, -1, whole->nLength,
                                                      whole->nNumber1, whole->nNumber2, "设置文件", 0)) {
      state.SkipWithError("the file did not arrive");
      break;
    }
    DeleteFileA(received.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CopyFile(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    if (!CopyFileA(kSource, kCopy, FALSE)) {
      state.SkipWithError("the copy failed");
      break;
    }
    DeleteFileA(kCopy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

bool Flush(const std::string& linuxPath) {
  const int descriptor = ::open(linuxPath.c_str(), O_WRONLY | O_CLOEXEC);
  const bool flushed = descriptor >= 0 && ::fsync(descriptor) == 0;
  if (descriptor >= 0) ::close(descriptor);
  return flushed;
}

void BM_KernelCopyFile(benchmark::State& state) {
  Fixture();
  const std::string source = win::MapPath(kSource);
  const std::string copy = win::MapPath(kCopy);
  for (auto _ : state) {
    std::error_code error;
    if (!std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, error) ||
        !Flush(copy)) {
      state.SkipWithError("the copy failed");
      break;
    }
    std::filesystem::remove(copy, error);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_SendThroughNetworkAndWrite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->UseRealTime();
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->UseRealTime();
BENCHMARK(BM_KernelCopyFile)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->UseRealTime();

// "sent / copied" for each copy that ran beside the transfer.
void PrintRatios(const zyltest::RatioReporter& reporter) {
  const std::optional<double> network = reporter.RealTime(kNetworkBenchmark);
  if (!network) return;
  std::printf("10 MB through the network and written: %.2f ms\n", *network);
  for (const char* copyName : {kCopyBenchmark, kKernelCopyBenchmark}) {
    const std::optional<double> copy = reporter.RealTime(copyName);
    if (!copy || *copy <= 0) continue;
    std::printf("%s: %.2f ms; network / copy = %.2f\n", copyName, *copy, *network / *copy);
  }
}

}  // namespace

int main(int argc, char** argv) { return zyltest::RunBenchmarksWithRatios(argc, argv, PrintRatios); }
