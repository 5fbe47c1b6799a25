// The module's named system messages: what opening one asks of other modules and the host, and what releasing
// one frees.  Leaks of records a release should free fail the sanitized build.
#include <memory>
#include <string>
#include <vector>

#include "core/SystemMessages.h"
#include "host/WorkbenchResource.h"
#include "mail_module_stub.h"
#include "module_host_support.h"
#include "murmelo_test_support.h"
#include "ticklonnet/KivNetRecords.h"

namespace {

using zylhost::HostEvent;

// An object a raiser hands over in lParam; it tells when it is freed.
class CReleasedObject : public CObject {
 public:
  explicit CReleasedObject(bool& freed) : m_freed(freed) {}
  ~CReleasedObject() override { m_freed = true; }

 private:
  bool& m_freed;
};

class SystemMessagesTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MurmeloRootTest::SetUp());
    module_ = std::make_unique<ModuleUnderHost>();
    ASSERT_NE(module_->Resource(), nullptr);
    auto mail = std::make_unique<CMailModuleStub>();
    mail_ = mail.get();
    ASSERT_TRUE(module_->host.AddHostResource(kMailModuleId, kMailModuleName, "", std::move(mail)));
    ASSERT_TRUE(module_->host.AddHostResource(zylhost::kWorkbenchId, zylhost::kWorkbenchName, "",
                                              std::make_unique<zylhost::CWorkbenchResource>(&module_->host.Log())));
  }
  void TearDown() override {
    module_.reset();
    MurmeloRootTest::TearDown();
  }

  int Open(int flags, const char* name, int number = 1, WPARAM wParam = 0) {
    return module_->Resource()->OnProcessSystemMessage(flags, name, number, "", nullptr, wParam, 0);
  }
  // "<subject>: <text>" of the host's events of a kind.
  std::vector<std::string> Events(HostEvent::Kind kind) const {
    std::vector<std::string> events;
    for (const HostEvent& event : module_->host.Log().EventsOf(kind)) events.push_back(event.subject + ": " + event.text);
    return events;
  }

  std::unique_ptr<ModuleUnderHost> module_;
  CMailModuleStub* mail_ = nullptr;
};

TEST_F(SystemMessagesTest, MyMailboxAsksTheMailModuleOnlyWhenActedOn) {
  EXPECT_EQ(Open(0, murmelo::kMsgMyMailbox), 0);
  EXPECT_TRUE(mail_->calls.empty());
  EXPECT_EQ(Open(kSystemMessageAct, murmelo::kMsgMyMailbox), 1);
  EXPECT_EQ(Open(kSystemMessageAct | kSystemMessageOpenedByUser, murmelo::kMsgMyMailbox), 1);
  const CMailModuleStub::Call showNewMail{CMailModuleStub::kShowNewMail, 1, 1};
  EXPECT_EQ(mail_->calls, (std::vector<CMailModuleStub::Call>{showNewMail, showNewMail}));
}

TEST_F(SystemMessagesTest, TaskMessageTellsTheWorkbench) {
  EXPECT_EQ(Open(kSystemMessageAct, murmelo::kMsgTask, 1, 7), 1);
  EXPECT_EQ(Events(HostEvent::Kind::Request), std::vector<std::string>{"VERaraduvidi: code 0x30003001, wParam 7"});
}

TEST_F(SystemMessagesTest, MessagesWithoutAnActionAskNobody) {
  for (const char* name : {murmelo::kMsgFriendOnline, murmelo::kMsgBroadcast, murmelo::kMsgBranchOperation})
    EXPECT_EQ(Open(kSystemMessageAct, name), 1) << name;
  EXPECT_EQ(Open(kSystemMessageAct, "公告消息"), 0) << "not the module's";
  EXPECT_TRUE(mail_->calls.empty());
  EXPECT_TRUE(Events(HostEvent::Kind::Request).empty());
}

TEST_F(SystemMessagesTest, AConversationNotOpenedByTheUserGoesBackToTheHost) {
  ASSERT_TRUE(CZylResource::SetSystemMessage(murmelo::kMsgConversation, 5, "你好", nullptr,
                                             reinterpret_cast<WPARAM>(new QQMsg), 0, 1, ""));
  EXPECT_EQ(Open(kSystemMessageAct, murmelo::kMsgConversation, 5), 1);
  EXPECT_EQ(Events(HostEvent::Kind::SystemMessage),
            (std::vector<std::string>{"接收对话: 5: raised, \"你好\"", "接收对话: 5: opened by Murmelo", "接收对话: 5: released"}));
  EXPECT_EQ(CZylResource::ProcessSystemMessage(murmelo::kMsgConversation, 5), 0) << "nothing waits any more";
}

TEST_F(SystemMessagesTest, AConversationTheUserOpensShowsTheMainPanel) {
  ASSERT_FALSE(module_->Panel()->IsWindowVisible());
  EXPECT_EQ(Open(kSystemMessageAct | kSystemMessageOpenedByUser, murmelo::kMsgConversation), 1);
  EXPECT_TRUE(module_->Panel()->IsWindowVisible());
  EXPECT_TRUE(Events(HostEvent::Kind::SystemMessage).empty()) << "not handed back";
}

TEST_F(SystemMessagesTest, ReleasesFreeWhatTheRaiserAllocated) {
  zylhost::ZylHost& host = module_->host;
  for (const char* name : {murmelo::kMsgConversation, murmelo::kMsgJoinRequest}) {
    host.ReleaseSystemMessage(name, 1, "", nullptr, reinterpret_cast<WPARAM>(new QQMsg{1, 2, 3, "a", "b", "c", "d"}));
    host.ReleaseSystemMessage(name, 2, "", nullptr, 0);
  }
  host.ReleaseSystemMessage(murmelo::kMsgBroadcast, 1, "", nullptr, reinterpret_cast<WPARAM>(new char[16]), -1);
  host.ReleaseSystemMessage(murmelo::kMsgBroadcast, 2, "", nullptr, 0, -1);
  bool freed = false;
  host.ReleaseSystemMessage(murmelo::kMsgBroadcast, 3, "", nullptr, 0,
                            reinterpret_cast<LPARAM>(new CReleasedObject(freed)));
  EXPECT_TRUE(freed);
  host.ReleaseSystemMessage(murmelo::kMsgBroadcast, 4, "", nullptr, 0, 0);

  bool kept = false;
  CReleasedObject notTheModules(kept);
  host.ReleaseSystemMessage(murmelo::kMsgBranchMessage, 1, "", nullptr, 0, reinterpret_cast<LPARAM>(&notTheModules));
  EXPECT_FALSE(kept) << "a message that carries nothing of the module's frees nothing";
}

}  // namespace
