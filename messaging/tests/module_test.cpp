// libMurmelo.so as the host loads it: the exported class, the object the host makes and what it registers.
#include <map>
#include <string>
#include <vector>

#include "host/ZylHost.h"
#include "murmelo_test_support.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"
#include "zyltest/BuildFolder.h"

namespace {

using Kind = zylfc::HostRegistration::Kind;

// Holds one host for each test. Loading the module and starting the host produce registrations in
// a list read through a free function, so the fixture filters that list by kind and turns it into
// maps the test can compare whole.
class MurmeloModuleTest : public MurmeloRootTest {
 protected:
  void TearDown() override {
    // The host goes first, while everything the base fixture set up is still there; the base
    // TearDown runs last for the same reason.
    host_.Shutdown();
    // Language groups are read through free functions and not through host_, so they get a reset
    // of their own.
    zylfclng::ResetLanguage();
    MurmeloRootTest::TearDown();
  }

  // id or name -> values of the registrations of one kind, all made by "Murmelo" (file types by nobody).
  std::map<std::string, std::string> Registered(Kind kind) {
    std::map<std::string, std::string> found;
    // The key is "id name", or the name alone when the id is 0: 3001 gives "3001 ZylmarPyxtalk",
    // while a system message is found under "好友上线". A second registration with the same id and
    // name would replace the first here, so duplicates don't show.
    for (const zylfc::HostRegistration& r : zylfc::HostRegistrations()) {
      if (r.kind != kind) continue;
      // A wrong owner fails the test but the entry is still collected, so the map comparison that
      // follows reports its differences too.
      EXPECT_EQ(r.owner, kind == Kind::FileType ? "" : "Murmelo") << r.name;
      found[(r.id ? std::to_string(r.id) + " " : "") + r.name] = r.values;
    }
    return found;
  }

  zylhost::ZylHost host_;
};

TEST_F(MurmeloModuleTest, HostLoadsTheModuleAndRecordsItsRegistrations) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(MURMELO_MODULE)));
  EXPECT_EQ(host_.ResourceNames(), std::vector<std::string>{"Murmelo"});
  host_.Start();
  // Stops the test on null, because the next check dereferences this pointer.
  ASSERT_NE(CZylDataChannelCtrl::GetResourceClass("Murmelo"), nullptr);
  // The class is checked by its runtime name, which needs no declaration of it in this test.
  EXPECT_STREQ(CZylDataChannelCtrl::GetResourceClass("Murmelo")->GetRuntimeClass()->m_lpszClassName,
               "CZylQorQQResource");

  const std::map<std::string, std::string> views = {
      {"3001 ZylmarPyxtalk",
       "style 0x605, icon 3410, rect 20 20 600 430, view CKivCtrlView, frame none, numbers 3 1 1 0 1 0"},
      {"3015 历史聊天记录",
       "style 0x80000041, icon 3415, rect 20 20 600 430, view CZylLocMsgManagerBaseView, frame none, "
       "numbers 0 1 1 0 1 1"},
      {"3023 论坛",
       "style 0x80000041, icon 3214, rect 20 20 600 430, view CQorBbsBaseView, frame none, numbers 0 1 1 0 1 1"},
  };
  // Whole maps are compared, so a view too many or too few fails as surely as a changed value. The
  // order of registration is not checked, since the map sorts by key.
  EXPECT_EQ(Registered(Kind::DockView), views);

  const std::map<std::string, std::string> messages = {
      {"好友上线", R"(action "", options 4, sound "..\zylconfig\sound\global.wav", text "", numbers 2 0 0 0 0)"},
      {"好友下线", R"(action "", options 4, sound "..\zylconfig\sound\folder.wav", text "", numbers 2 0 0 0 0)"},
      {"我的邮箱",
       R"(action "打开新邮件列表", options 22, sound "..\zylconfig\sound\新的邮件.wav", text "", numbers 2 0 0 0 0)"},
      {"广播消息",
       R"(action "弹出接收消息窗口", options 22, sound "..\zylconfig\sound\system.wav", text "", numbers 2 0 0 0 0)"},
      {"营业部消息",
       R"(action "弹出接收消息窗口", options 22, sound "..\zylconfig\sound\system.wav", text "", numbers 2 0 0 0 0)"},
      {"营业部操作",
       R"(action "同意;拒绝;", options 22, sound "..\zylconfig\sound\system.wav", text "", numbers 2 0 0 0 0)"},
      {"接收对话",
       R"(action "弹出对话窗口", options 22, sound "..\zylconfig\sound\新的提醒.wav", text "", numbers 2 0 0 0 0)"},
      {"请求加入",
       R"(action "好友组选择", options 22, sound "..\zylconfig\sound\system.wav", text "", numbers 2 0 0 0 0)"},
      {"任务消息",
       R"(action "弹出个人工作台", options 22, sound "..\zylconfig\sound\system.wav", text "", numbers 2 0 0 0 0)"},
  };
  EXPECT_EQ(Registered(Kind::SystemMessage), messages);

  // Shares the key "3001 ZylmarPyxtalk" with a dock view; the filter by kind keeps the two apart.
  EXPECT_EQ(Registered(Kind::FileType),
            (std::map<std::string, std::string>{{"3001 ZylmarPyxtalk", "icon 0, class CZFtQQ, style 0x50000000"}}));
  EXPECT_EQ(Registered(Kind::WndTemplate),
            (std::map<std::string, std::string>{
                {"3002 超文本视图", R"(template "窗口", text "", class CZylBBSEditView, numbers 0 0)"}}));
  EXPECT_EQ(Registered(Kind::TeleMonitorWnd),
            (std::map<std::string, std::string>{{"CZylWndQorQQStatus", "numbers 0 80 -1 -1"}}));
  EXPECT_EQ(Registered(Kind::TelePacketType),
            (std::map<std::string, std::string>{{"MSG_QQ", "window CZylWndQorQQStatus"}}));

  // Groups of other products are left out. A vector is used here, so unlike the maps above this
  // comparison also covers order and repeated entries.
  std::vector<std::pair<int, std::string>> groups;
  for (const zylfclng::LngGroup& g : zylfclng::RegisteredLngGroups())
    if (g.productName == "Pyxtalk") groups.emplace_back(g.groupId, g.groupName.GetString());
  EXPECT_EQ(groups, (std::vector<std::pair<int, std::string>>{{3006, "菜单"},
                                                              {3007, "词汇"},
                                                              {3008, "工具条"},
                                                              {3009, "对话框"},
                                                              {3010, "提示"},
                                                              {3011, "超文本"},
                                                              {3012, "列表"}}));
}

}  // namespace
