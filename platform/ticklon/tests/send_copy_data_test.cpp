#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/copydata.h"
#include "win/wnd.h"
#include "zyltest/TempFolder.h"

namespace {

// What a window captioned as the relay receives.
class CRelayStandIn : public CWnd {
 public:
  std::vector<BYTE> received;
  HWND sender = nullptr;

 protected:
  BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* data) {
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    // The data of WM_COPYDATA is valid only while the message is handled, so the bytes are copied.
    received.assign(bytes, bytes + data->cbData);
    sender = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    // The sends below still count as Sent, so the result doesn't depend on what the relay returns.
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRelayStandIn, CWnd)
  ON_WM_COPYDATA()
END_MESSAGE_MAP()

// Each case meets other processes only in a folder of its own, where no relay runs.
class SendCopyDataMsgTest : public ::testing::Test {
 protected:
  void SetUp() override { win::SetCrossProcessFolder(m_folder.Path().string()); }
  void TearDown() override { win::DisableCrossProcessWindows(); }

  // Allocates with new[], and the caller gives the pointer away. Don't use it after the send.
  static BYTE* NewPacket(const std::vector<BYTE>& bytes) {
    auto* packet = new BYTE[bytes.size()];
    std::memcpy(packet, bytes.data(), bytes.size());
    return packet;
  }

  const zyltest::TempFolder m_folder{"ticklon"};
};

TEST_F(SendCopyDataMsgTest, DeliversThePacketWithTheReplyWindowAsSender) {
  CRelayStandIn relay;
  ASSERT_TRUE(relay.CreateEx(0, nullptr, kRelayWindowTitle, WS_OVERLAPPED, RECT{}, nullptr, 0));
  CWnd reply;
  ASSERT_TRUE(reply.CreateEx(0, nullptr, "reply", WS_OVERLAPPED, RECT{}, nullptr, 0));
  // 23 bytes, with zeros throughout and at the end. The length passed has to govern the copy,
  // since string handling would stop at the second byte.
  const std::vector<BYTE> packet{20, 0, 0, 0, 1, 0, 0, 0, 0x80, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 0};

  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket(packet), 23, reply, 1, "http://mail/EmailInfo.asmx"),
            RelaySendResult::Sent);
  EXPECT_EQ(relay.received, packet);
  EXPECT_EQ(relay.sender, reply.GetSafeHwnd());
}

TEST_F(SendCopyDataMsgTest, ARelayWindowThatWentAwayIsFoundAgain) {
  const std::vector<BYTE> packet(21, 7);
  CRelayStandIn first;
  ASSERT_TRUE(first.CreateEx(0, nullptr, kRelayWindowTitle, WS_OVERLAPPED, RECT{}, nullptr, 0));
  // This send may leave the first window's handle remembered. Destroying that window makes such a
  // handle stale, and the next send has to look the title up again.
  ASSERT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket(packet), 21, nullptr, 1, ""), RelaySendResult::Sent);
  ASSERT_EQ(first.received, packet);
  first.DestroyWindow();

  CRelayStandIn second;
  ASSERT_TRUE(second.CreateEx(0, nullptr, kRelayWindowTitle, WS_OVERLAPPED, RECT{}, nullptr, 0));
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket(packet), 21, nullptr, 1, ""), RelaySendResult::Sent);
  EXPECT_EQ(second.received, packet);
  second.DestroyWindow();
  // With both windows gone, a remembered handle must not make the send look successful.
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket(packet), 21, nullptr, 1, ""), RelaySendResult::NoRelay);
}

TEST_F(SendCopyDataMsgTest, WithoutARelayTheSendFailsAndThePacketIsReleased) {
  // The packet is not freed here, so a send that finds no relay must free it or the leak check
  // reports it.
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket(std::vector<BYTE>(21, 1)), 21, nullptr, 4, ""),
            RelaySendResult::NoRelay);
}

TEST_F(SendCopyDataMsgTest, RefusesPacketsItCannotSend) {
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(nullptr, 21, nullptr, 1, ""), RelaySendResult::InvalidPacket);
  // Zero and negative lengths are refused although the pointer is good, and the packet is still
  // handed over.
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket({1}), 0, nullptr, 1, ""), RelaySendResult::InvalidPacket);
  EXPECT_EQ(CZylQorQQBaseFunction::SendCopyDataMsg(NewPacket({1}), -5, nullptr, 1, ""), RelaySendResult::InvalidPacket);
}

}  // namespace
