// The main panel with the marquee and information modules beside it and a user document open, and, for the
// cycles over the contact table, the contacts' sessions on one network with the panel.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/RiriZirResource.h"
#include "marquee_module_stub.h"
#include "panel_test_support.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

inline constexpr char kPanelAddress[] = "10.0.0.1:4000";

class AnswersTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    auto marquee = std::make_unique<CMarqueeModuleStub>();
    marquee_ = marquee.get();
    ASSERT_TRUE(host_.AddHostResource(kMarqueeModuleId, kMarqueeModuleName, "", std::move(marquee)));
    ASSERT_TRUE(host_.AddHostResource(zylhost::kRiriZirId, zylhost::kRiriZirName, "",
                                      std::make_unique<zylhost::CRiriZirResource>(&host_.Log())));
    ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, "me"));
    panel_->m_myInfo.strUserID = "me";
    zylfc::ClearNotices();
  }

  // Hands the panel an answer as the server connection posts it: flagged for the receiver to delete.
  void Deliver(std::unique_ptr<CResponse> answer, DWORD_PTR context = 0) {
    answer->m_dwContext = context;
    answer->m_dwFlags |= CResponse::kDeletedByReceiver;
    panel_->SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(answer.release()));
  }
  static std::unique_ptr<CResponse> Answer(const char* name, const char* xml) {
    return CResponse::CreateFromXML(name, xml);
  }

  // The wParam of each message of that number waiting for the panel, taken off the queue.
  std::vector<WPARAM> TakeAll(UINT message) {
    std::vector<WPARAM> values;
    for (MSG posted{}; ::PeekMessageA(&posted, *panel_, message, message, PM_REMOVE);) values.push_back(posted.wParam);
    return values;
  }
  // Whether timer id comes due after ms more on the clock; it is handled (OnTimer runs) when it does.
  bool TimerFires(UINT_PTR id, std::uint64_t ms) {
    clock_->Advance(ms);
    bool fired = false;
    for (MSG timer{}; ::PeekMessageA(&timer, *panel_, WM_TIMER, WM_TIMER, PM_REMOVE);) {
      if (timer.wParam != id) continue;
      fired = true;
      ::DispatchMessageA(&timer);
    }
    return fired;
  }
  std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }

  CMarqueeModuleStub* marquee_ = nullptr;
};

// A contact's session: counts the head commands it hears and, while held, keeps each on its way (the sender
// still sees it being sent) until released.
class ContactPeer : public CKivNet_Send {
 public:
  explicit ContactPeer(const char* netAddress) {
    m_info.strNetAddress = netAddress;
    SetMyInfo(&m_info);
  }
  ~ContactPeer() override {
    Release();
    SetNetFrameQQToNull();
  }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None)
      m_lastCommand = static_cast<int>(header.nCommand);
    ++m_nHeard;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_held; });
  }
  void Hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
  }
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_held = false;
    }
    m_changed.notify_all();
  }

  std::atomic<int> m_nHeard{0};
  std::atomic<int> m_lastCommand{0};

 private:
  DIRode m_info;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
};

// The panel and its contacts' sessions on one network.
class ContactCyclesTest : public AnswersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AnswersTest::SetUp());
    panel_->m_myInfo.strNetAddress = kPanelAddress;
    panel_->SetMyInfo(&panel_->m_myInfo);
    ASSERT_TRUE(panel_->ConnectServer(*panel_));
    for (const char* address : {"10.0.0.2:1", "10.0.0.3:1", "10.0.0.4:1", "10.0.0.5:1"}) {
      peers_.push_back(std::make_unique<ContactPeer>(address));
      ASSERT_TRUE(peers_.back()->ConnectServer(nullptr));
    }
  }
  void TearDown() override {
    peers_.clear();
    AnswersTest::TearDown();
  }
  // How many head commands each peer has heard, once the network has delivered total of them.
  std::vector<int> Heard(int total) {
    const auto count = [this] {
      int sum = 0;
      for (const auto& peer : peers_) sum += peer->m_nHeard;
      return sum;
    };
    EXPECT_TRUE(zyltest::WaitUntil([&] { return count() >= total; }));
    std::vector<int> heard;
    for (const auto& peer : peers_) heard.push_back(peer->m_nHeard);
    return heard;
  }
  static FRIEND_INFO Row(const char* userId, const char* address, DWORD options = 0) {
    FRIEND_INFO row = ContactRow(userId, 1, address);
    row.dwOptions = options;
    return row;
  }

  CKivNetwork network_;
  std::vector<std::unique_ptr<ContactPeer>> peers_;
};
