// A peer whose session has not yet taken a line when it logs off, and what the sender's conversation then shows:
// played alike over the in-process network and over the messaging server.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "conversation/ChatView.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "peers_test_support.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

// A peer whose delivery thread holds each packet until the test opens the gate.
class GatedPeer : public PeerEndpoint {
 public:
  using PeerEndpoint::PeerEndpoint;
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    ++entered;
    std::lock_guard wait(gate);
    PeerEndpoint::OnHeadCmd(reserved, netAddress, packet, length);
  }

  std::mutex gate;
  std::atomic<int> entered{0};
};

// The chat sends two lines to the connected peer; the peer holds the first in its slot and logs off: the second,
// which the network took but the peer's session never did, comes back and waits as an offline line, and the page
// says so.
inline void ExpectAnUntakenLineToWaitAsAnOfflineLine(CZylChatView& chat, GatedPeer& peer, const char* peerId) {
  std::unique_lock held(peer.gate);
  chat.GetSendPane().SendToPeer("<p>第一句</p>", peerId);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer.entered > 0; }));
  chat.GetSendPane().SendToPeer("<p>第二句</p>", peerId);
  EXPECT_TRUE(chat.GetSendPane().GetOfflineQueue().empty()) << "the network took the line";

  std::thread logOff([&] { peer.SetNetFrameQQToNull(); });
  const bool queued = zyltest::PumpUntil([&] { return chat.GetSendPane().GetOfflineQueue().size() == 1; });
  held.unlock();
  logOff.join();
  win::PumpMessages();  // what the log-off posted last (the peer's going), so none of it stays behind unread
  ASSERT_TRUE(queued);
  EXPECT_EQ(chat.GetSendPane().GetOfflineQueue()[0].strText, "<p>第二句</p>");
  const std::string page = chat.GetViewPane().GetHtmlView()->GetHtmlStr().GetString();
  EXPECT_NE(page.find("对方没有收到该消息，已转为离线消息"), std::string::npos);
}
