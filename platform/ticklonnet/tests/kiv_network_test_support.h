// What the network's tests share: a session that records what reaches it, and a window that collects the
// messages posted to it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/window.h"

namespace kivnettest {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// What reached a session, and on which thread.
struct Received {
  std::string from;
  std::vector<BYTE> packet;  // empty for a file
  std::string path;          // a file: the peer's path
  std::string localPath;     // a file: where it is meant to land
  std::thread::id thread;
};

class CRecordingSession : public CKivNet_Send {
 public:
  CRecordingSession(const char* address, const char* account, const char* userId) {
    m_info.strNetAddress = address;
    m_info.strAccount = account;
    m_info.strUserID = userId;
    m_info.nFace = 12;
    m_info.nStatus = DIRode::kOnline;
    SetMyInfo(&m_info);
  }
  ~CRecordingSession() override { SetNetFrameQQToNull(); }

  void OnHeadCmd(int, LPCSTR lpszNetAddress, BYTE* pPacket, UINT nLength) override {
    Record({lpszNetAddress, std::vector<BYTE>(pPacket, pPacket + nLength), {}, {}, std::this_thread::get_id()});
  }
  int OnReceiveFile(CString peer, CString peerPath, CString localPath) override {
    Record({peer.GetString(), {}, peerPath.GetString(), localPath.GetString(), std::this_thread::get_id()});
    return receiveAnswer;
  }

  // Waits (bounded) until `count` deliveries have arrived; answers them.
  std::vector<Received> WaitFor(std::size_t count) {
    std::unique_lock guard(m_lock);
    m_arrived.wait_for(guard, kWaitLimit, [&] { return m_received.size() >= count; });
    return m_received;
  }

  // Runs inside every slot before it records: lets a test block or act on the delivery thread.
  std::function<void()> onDelivery;
  // What OnReceiveFile answers.
  int receiveAnswer = 1;
  DIRode m_info;

 private:
  void Record(Received received) {
    if (onDelivery) onDelivery();
    // Notified under the lock: once the waiter is back, this thread no longer touches the session.
    std::lock_guard guard(m_lock);
    m_received.push_back(std::move(received));
    m_arrived.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<Received> m_received;
};

// A file event taken from a window's queue, owned as the window owns it.
struct TakenFileEvent {
  int kind;
  std::unique_ptr<FILE_EVENT> event;
};

// A window that only collects messages, read straight from its queue.
class CollectingWindow {
 public:
  CollectingWindow() {
    static const bool registered = [] {
      WNDCLASS windowClass{0, &DefWindowProcA, "KivCollectingWindow"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    m_hWnd = CreateWindowExA(0, "KivCollectingWindow", "collector", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
  }
  ~CollectingWindow() {
    TakeFileEvents();
    DestroyWindow(m_hWnd);
  }
  CollectingWindow(const CollectingWindow&) = delete;
  CollectingWindow& operator=(const CollectingWindow&) = delete;

  HWND Handle() const { return m_hWnd; }

  // The messages first..last queued so far, whose wParam is a text made with new[], as "message text"; each
  // text is freed as the receiver must.
  std::vector<std::string> TextMessages(UINT first, UINT last) {
    std::vector<std::string> texts;
    MSG message{};
    while (PeekMessageA(&message, m_hWnd, first, last, PM_REMOVE)) {
      const std::unique_ptr<char[]> text(reinterpret_cast<char*>(message.wParam));
      texts.push_back(std::to_string(message.message) + " " + text.get());
    }
    return texts;
  }

  // The file events queued so far, in order.  A peer-gone event, which carries only the peer's address, comes
  // as an event with that address.
  std::vector<TakenFileEvent> TakeFileEvents() {
    std::vector<TakenFileEvent> events;
    MSG message{};
    while (PeekMessageA(&message, m_hWnd, CKivNetwork::kMsgFileEvent, CKivNetwork::kMsgFileEvent, PM_REMOVE)) {
      const int kind = static_cast<int>(message.lParam);
      if (kind == kFileEventPeerGone) {
        const std::unique_ptr<char[]> address(reinterpret_cast<char*>(message.wParam));
        auto gone = std::make_unique<FILE_EVENT>();
        gone->strPeerAddress = address.get();
        events.push_back({kind, std::move(gone)});
        continue;
      }
      events.push_back({kind, std::unique_ptr<FILE_EVENT>(reinterpret_cast<FILE_EVENT*>(message.wParam))});
    }
    return events;
  }

 private:
  HWND m_hWnd = nullptr;
};

}  // namespace kivnettest
