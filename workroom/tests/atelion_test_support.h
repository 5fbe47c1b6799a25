// The workroom module's resource object under a host of the test's own, as the runner drives it, with the
// host's server connection "ZylQorClient" answering the workroom's requests.  Each request the connection
// gets is kept (operation, route and body), and each operation answers from an XML text or fails with a text.
//
// Tests make it inside an AtelionRootTest, so the host's folders lie under the test's root; the user's
// document opens with OpenDocument and closes with CloseDocument.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ModuleResources.h"
#include "core/QorWMResource.h"
#include "core/WorkroomRecord.h"
#include "frame/QorWMFrame.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "qorclbas/ChooseUserDlg.h"
#include "users/UserListView.h"
#include "win/combobox.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "win/uidriver.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/ClientHomeRoot.h"

namespace atelion_test {

inline constexpr char kRoute[] = "001001";
inline constexpr char kAdmin[] = "001001000001";
inline constexpr char kWorkroom[] = "001001W00001";
// The member group of the workroom that LoginAnswer logs in to, and a group the tests' servers keep under its
// root group.
inline constexpr char kMemberGroup[] = "001001G00003";
inline constexpr char kGroupA[] = "001001G00005";

struct SentRequest {
  std::string operation;
  std::string route;
  std::string body;  // the body's XML
};

// A "Workroom!Login" answer of the administrator kAdmin with the three flags.
inline std::string LoginAnswer(const char* allowJoin = "Fa", const char* allowApply = "Fa", const char* hasInfoSort = "Fa",
                               const char* admin = kAdmin) {
  return std::string("<Answer><Workroom><AdminUserID>") + admin +
         "</AdminUserID><Name>第一工作室</Name><GroupID>001001G00001</GroupID><UserGroupID>001001G00002</UserGroupID>"
         "<MemberGroupID>001001G00003</MemberGroupID><ServGroupID>001001G00004</ServGroupID>"
         "<InfoSortID>001001S00001</InfoSortID><TableName>Info_W1</TableName><AllowJoin>" +
         allowJoin + "</AllowJoin><AllowApply>" + allowApply + "</AllowApply><HasInfoSort>" + hasInfoSort +
         "</HasInfoSort></Workroom></Answer>";
}

}  // namespace atelion_test

class AtelionUnderHost {
 public:
  static constexpr int kModuleId = 2402;

  // servers: whether the server connection has the server of kRoute with kAdmin logged in.
  explicit AtelionUnderHost(bool servers = true) {
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    m_client = client.get();
    if (servers) m_client->AddServer({"工作室服务器", atelion_test::kRoute, atelion_test::kAdmin, "", true});
    host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client));
    host.AddHostResource(kModuleId, "ZylQorWM", "证券营业部或工作室管理", std::make_unique<CQorWMResource>());
    Answer("Service!QueryList", "<Answer/>");  // the services' tab lists them at every log-in
    Answer("QryAllGroup", "<Answer/>");        // the join list's categories, at a log-in that gives its tab
    host.Start();
  }
  ~AtelionUnderHost() { host.Shutdown(); }
  AtelionUnderHost(const AtelionUnderHost&) = delete;
  AtelionUnderHost& operator=(const AtelionUnderHost&) = delete;

  // The operation answers with the tree of the XML text, or of the text answer gives for each request; Fail
  // makes it fail with the reason instead; DecideBy answers each request with an outcome of either kind.
  struct Outcome {
    bool failure;
    std::string text;  // the answer's XML, or the failure's reason
  };
  void Answer(const std::string& operation, const std::string& xml) {
    AnswerBy(operation, [xml](const atelion_test::SentRequest&) { return xml; });
  }
  void AnswerBy(const std::string& operation, std::function<std::string(const atelion_test::SentRequest&)> answer) {
    DecideBy(operation, [answer](const atelion_test::SentRequest& request) { return Outcome{false, answer(request)}; });
  }
  void Fail(const std::string& operation, const std::string& reason) {
    DecideBy(operation, [reason](const atelion_test::SentRequest&) { return Outcome{true, reason}; });
  }
  void DecideBy(const std::string& operation, std::function<Outcome(const atelion_test::SentRequest&)> decide) {
    m_answers[operation] = std::move(decide);
    SetHandler(operation);
  }

  // Requests of the route go to the handler (the workroom's server: zylhost::LinkToQorServer).
  void LinkRoute(const std::string& route, zylhost::QorRequestHandler handler) {
    m_client->SetRouteHandler(route, std::move(handler));
  }

  bool OpenDocument() { return host.OpenUserDocument(nullptr, atelion_test::kRoute, atelion_test::kAdmin); }
  void CloseDocument() { host.CloseUserDocument(); }

  CQorWMFrame* Frame() const { return CQorWMFrame::Of(CZylDataChannelCtrl::GetZylWnd(kModuleId)); }
  CUserListView* Users() const { return Frame() ? Frame()->UserListView() : nullptr; }
  // The frame's tabs by number, in tab order.
  std::vector<int> Tabs() const {
    std::vector<int> tabs;
    CQorWMFrame* frame = Frame();
    if (!frame) return tabs;
    int id = 0;
    for (POSITION position = frame->GetFirstArchivesWndPosition(); position;)
      if (frame->GetNextArchivesWnd(position, &id)) tabs.push_back(id);
    return tabs;
  }
  // The operations sent, in order.
  std::vector<std::string> Operations() const {
    std::vector<std::string> operations;
    for (const atelion_test::SentRequest& request : sent) operations.push_back(request.operation);
    return operations;
  }

  zylhost::ZylHost host;
  std::vector<atelion_test::SentRequest> sent;

 private:
  void SetHandler(const std::string& operation) {
    m_client->SetHandler(operation, [this, operation](const CClntRequest& request) -> zylhost::QorAnswer {
      sent.push_back({request.m_szOperation, request.m_szRoute,
                      request.m_pBody ? std::string(request.m_pBody->ConvertToXML()) : std::string()});
      const Outcome outcome = m_answers[operation](sent.back());
      if (outcome.failure) return outcome.text;
      auto answer = std::make_unique<CQorNode>();
      answer->LoadXML(outcome.text.c_str());
      return answer;
    });
  }

  zylhost::CZylQorClientResource* m_client = nullptr;
  std::map<std::string, std::function<Outcome(const atelion_test::SentRequest&)>> m_answers;
};

// A private root folder with the client home; the UI driver reset, and every expectation met at the end.
class AtelionRootTest : public zyltest::ClientHomeRootTest {
 protected:
  AtelionRootTest() : ClientHomeRootTest("atelion") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    driver_.Reset();
    g_WorkroomRecord = {};
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    g_WorkroomRecord = {};
    ClientHomeRootTest::TearDown();
  }

  // The texts of the message boxes shown since the driver was reset, in order.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : driver_.Records(win::UiKind::MessageBox)) texts.push_back(record.text);
    return texts;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

namespace atelion_test {

// The client library's chooser as the workroom's server feeds it: the root group's sub-groups "大客户组"
// (kChooserGroup, whose only user is zhangsan, kChooserUser) and "散户组" (no users).
inline constexpr char kChooserGroup[] = "001001G00006";
inline constexpr char kChooserUser[] = "001001000101";

inline void AnswerChooser(AtelionUnderHost& module) {
  module.AnswerBy("QryChildGroup", [](const SentRequest& request) {
    if (request.body.find("<GroupID>001001G00001</GroupID>") == std::string::npos) return std::string("<Answer/>");
    return std::string("<Answer><Groups><Group><GroupID>001001G00006</GroupID><Name>大客户组</Name><ChildNum>0</ChildNum>"
                       "</Group><Group><GroupID>001001G00007</GroupID><Name>散户组</Name><ChildNum>0</ChildNum></Group>"
                       "</Groups></Answer>");
  });
  module.AnswerBy("QryGroupUser", [](const SentRequest& request) {
    if (request.body.find("<GroupID>001001G00006</GroupID>") == std::string::npos)
      return std::string("<Answer><Users/><Page><Total>0</Total></Page></Answer>");
    return std::string("<Answer><Users><User><UserID>001001000101</UserID><UserAccount>zhangsan</UserAccount></User>"
                       "</Users><Page><Total>1</Total></Page></Answer>");
  });
}

// The chooser's steps that take zhangsan, or the group of the name.
inline std::vector<win::UiStep> ChooseUserSteps() {
  return {win::ui::Click(CChooseUserDlg::kGroupTreeId, win::UiItem::Named("大客户组")),
          win::ui::Click(CChooseUserDlg::kUserListId, win::UiItem::Row(0)), win::ui::Press(IDOK)};
}
inline std::vector<win::UiStep> ChooseGroupSteps(const std::string& name) {
  return {win::ui::Click(CChooseUserDlg::kGroupTreeId, win::UiItem::Named(name)), win::ui::Press(IDOK)};
}

// The module under the host, nobody logged in; the module's resources are the current ones.
class ModuleUnderHostTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    module_ = std::make_unique<AtelionUnderHost>();
  }
  void TearDown() override {
    module_.reset();
    AtelionRootTest::TearDown();
  }

  std::unique_ptr<AtelionUnderHost> module_;
  atelion::ModuleResourceScope resources_;
};

// The module under the host with the administrator logged in to kWorkroom (an empty group tree and member list),
// the requests sent so far and the driver's records cleared.
class AdminLoggedInTest : public ModuleUnderHostTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleUnderHostTest::SetUp());
    module_->Answer("Workroom!Login", LoginAnswer());
    module_->Answer("QryChildGroup", "<Answer/>");
    module_->Answer("QryGroupUser", "<Answer/>");
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    module_->sent.clear();
    driver_.Reset();
  }
};

// The items of a combo box of the active dialog, in list order.
inline std::vector<std::string> ComboItems(int id) {
  auto* list = static_cast<CComboBox*>(CWnd::GetActiveWindow()->GetDlgItem(id));
  std::vector<std::string> items;
  for (int item = 0; item < list->GetCount(); ++item) {
    CString text;
    list->GetLBText(item, text);
    items.emplace_back(text);
  }
  return items;
}

}  // namespace atelion_test
