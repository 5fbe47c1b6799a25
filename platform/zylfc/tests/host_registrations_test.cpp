/*
 * Checks what the host keeps when modules register dock views, windows, packet types, system
 * messages, file types and templates, and what it does with them until it shuts down. Probe views
 * and probe resource objects write what they are told into one shared list, so the tests can
 * compare the exact order of calls. The fixture empties that list first and, at the end, releases
 * the host's registrations before it unregisters the resources. Settings, file requests and the
 * nesting of resource scopes are checked alongside.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylResourceApp.h"
#include "zylfc/ZylView.h"

namespace {

using zylfc::HostRegistration;
using Kind = HostRegistration::Kind;

// What the objects and windows of a test heard, in order.
std::vector<std::string> g_heardByObjects;

// Both a window and a data channel, so that the host can create it as a view and a test can call
// HideZylView on it.
class CProbeView : public CWnd, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CProbeView)
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // WM_CREATE and WM_DESTROY arrive only for a real window. Counting these notes therefore shows
    // whether a refused registration made one, and whether release destroyed it.
    if (message == WM_CREATE) g_heardByObjects.push_back("view created");
    if (message == WM_DESTROY) g_heardByObjects.push_back("view destroyed");
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CProbeView, CWnd)

// A dock view that notes when the host tells it of its activation.
class CActivationView : public CZylView {
  DECLARE_DYNCREATE(CActivationView)
 public:
  void OnActivateZylView(bool activated) override {
    // The control id is the view id the host was given, so the notes of two views of this class
    // can be told apart.
    g_heardByObjects.push_back(std::to_string(GetDlgCtrlID()) + (activated ? " on" : " off"));
  }
};
IMPLEMENT_DYNCREATE(CActivationView, CZylView)

class CNotAWindow : public CCmdTarget {
  DECLARE_DYNCREATE(CNotAWindow)
};
IMPLEMENT_DYNCREATE(CNotAWindow, CCmdTarget)

// A resource object that notes the system messages it hears; answers them with `answer`.
class CProbeResource : public CZylResource {
  // Dynamic but not creatable: its runtime class cannot make an object. The tests build the
  // objects themselves and attach them, and one test uses the class for exactly this lack.
  DECLARE_DYNAMIC(CProbeResource)
 public:
  CProbeResource(std::string name, int answer) : m_name(std::move(name)), m_answer(answer) {}
  int OnProcessSystemMessage(int flags, LPCSTR name, int number, LPCSTR, HICON, WPARAM wParam, LPARAM) override {
    g_heardByObjects.push_back(m_name + " process " + name + " " + std::to_string(number) + " flags " +
                      std::to_string(flags) + " wParam " + std::to_string(wParam));
    // For a message that no module registered, 0 lets the host ask the next object and any other
    // value ends the round.
    return m_answer;
  }
  void OnReleaseSystemMessage(LPCSTR name, int number, LPCSTR, HICON, WPARAM wParam, LPARAM) override {
    // The wParam stands in the note because it is what the message carried; it shows which of
    // several messages with the same name and number was let go.
    g_heardByObjects.push_back(m_name + " release " + name + " " + std::to_string(number) + " wParam " +
                      std::to_string(wParam));
  }

 private:
  std::string m_name;
  int m_answer;
};
IMPLEMENT_DYNAMIC(CProbeResource, CZylResource)

class HostRegistrationsTest : public testing::Test {
 protected:
  // The list is global and outlives the test object, so the notes of an earlier test have to go.
  void SetUp() override { g_heardByObjects.clear(); }
  void TearDown() override {
    // Has to come first: release lets go of waiting messages by calling the attached resource
    // objects. Those stay alive in objects_ until the fixture itself is destroyed, after TearDown.
    zylfc::ReleaseHostRegistrations();
    for (const auto& entry : zylfc::RegisteredResources()) zylfc::UnregisterResource(entry.name);
  }

  // Registers the name first and then attaches the object to it. The returned reference stays good
  // when more are added, since the vector moves its pointers and not the objects.
  CProbeResource& Add(int id, const char* name, int answer) {
    objects_.push_back(std::make_unique<CProbeResource>(name, answer));
    EXPECT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(id, name, name, RUNTIME_CLASS(CProbeResource)));
    EXPECT_TRUE(zylfc::AttachResourceObject(name, objects_.back().get()));
    return *objects_.back();
  }

  std::vector<std::unique_ptr<CProbeResource>> objects_;
};

// Left, top, right and bottom. The same four numbers turn up in the recorded text as "rect 20 20
// 600 430".
constexpr RECT kDockRect{20, 20, 600, 430};

TEST_F(HostRegistrationsTest, EveryRegistrationIsRecordedWithItsValuesAndOwner) {
  CProbeResource& module = Add(1, "Murmelo", 0);
  ZylDockView* dock = module.LoadDockView("ZylmarPyxtalk", "", 0x605, 3001, 3410, kDockRect, RUNTIME_CLASS(CProbeView),
                                          nullptr, 3, 1, 1, 0, 1, 0);
  CWnd* status = module.AddTeleMonitorWnd(RUNTIME_CLASS(CProbeView), 0, 80, -1, -1);
  ASSERT_NE(status, nullptr);
  // The window made just above becomes the receiver of this packet type; the record names it by
  // its class.
  EXPECT_TRUE(module.RegistQorTelePacketType("MSG_QQ", status));
  EXPECT_TRUE(module.RegistSystemMessage("接收对话", "弹出对话窗口", 2, 22, 0, "..\\zylconfig\\sound\\a.wav", 0, 0, "", 0));
  // A static call with no resource object behind it, which is why its record has an empty owner
  // while the others carry Murmelo.
  EXPECT_TRUE(CZylDataChannelCtrl::RegistZylFileType("ZylmarPyxtalk", 3001, 0, RUNTIME_CLASS(CProbeView), 0x50000000));
  EXPECT_TRUE(module.RegistZylWndTemplate(3002, 0, "超文本视图", "窗口", "", RUNTIME_CLASS(CProbeView), 0));

  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->pView->IsKindOf(RUNTIME_CLASS(CProbeView)));
  EXPECT_TRUE(IsWindow(dock->pView->GetSafeHwnd()));
  EXPECT_EQ(dock->nViewID, 3001);
  EXPECT_EQ(dock->dwStyle, 0x605u);

  // In the order of the calls. The arguments without a label of their own are gathered under
  // "numbers": of the system message's 2 and 22, the 22 is printed as options and the 2 leads the
  // numbers, followed by the four zeros.
  const struct {
    Kind kind;
    int id;
    const char* name;
    const char* owner;
    const char* values;
  } expected[] = {
      {Kind::DockView, 3001, "ZylmarPyxtalk", "Murmelo",
       "style 0x605, icon 3410, rect 20 20 600 430, view CProbeView, frame none, numbers 3 1 1 0 1 0"},
      {Kind::TeleMonitorWnd, 0, "CProbeView", "Murmelo", "numbers 0 80 -1 -1"},
      {Kind::TelePacketType, 0, "MSG_QQ", "Murmelo", "window CProbeView"},
      {Kind::SystemMessage, 0, "接收对话", "Murmelo",
       "action \"弹出对话窗口\", options 22, sound \"..\\zylconfig\\sound\\a.wav\", text \"\", numbers 2 0 0 0 0"},
      {Kind::FileType, 3001, "ZylmarPyxtalk", "", "icon 0, class CProbeView, style 0x50000000"},
      {Kind::WndTemplate, 3002, "超文本视图", "Murmelo",
       "template \"窗口\", text \"\", class CProbeView, numbers 0 0"},
  };
  const std::vector<HostRegistration> recorded = zylfc::HostRegistrations();
  // Must stop the test when it fails: the loop runs over the recorded entries and uses the same
  // index in the fixed table.
  ASSERT_EQ(recorded.size(), std::size(expected));
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    SCOPED_TRACE(zylfc::KindName(expected[i].kind));
    EXPECT_EQ(recorded[i].kind, expected[i].kind);
    EXPECT_EQ(recorded[i].id, expected[i].id);
    EXPECT_EQ(recorded[i].name, expected[i].name);
    EXPECT_EQ(recorded[i].owner, expected[i].owner);
    EXPECT_EQ(recorded[i].values, expected[i].values);
  }
}

TEST_F(HostRegistrationsTest, AModuleWithoutAResourceObjectLoadsADockViewOfItsOwn) {
  // The static form does without a resource object. The view is created and recorded just the
  // same, but without an owner.
  const ZylDockView* dock = CZylResource::LoadModuleDockView("A+H动态行情", "", 0, 19199, 0, CRect(10, 10, 300, 400),
                                                             RUNTIME_CLASS(CProbeView), nullptr, 3, 1, 1, 0, 0, 1);
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(IsWindow(dock->pView->GetSafeHwnd()));
  const std::vector<HostRegistration> recorded = zylfc::HostRegistrations();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].owner, "");
  EXPECT_EQ(recorded[0].values,
            "style 0x0, icon 0, rect 10 10 300 400, view CProbeView, frame none, numbers 3 1 1 0 0 1");
  // A different caption does not help; the view id 19199 is what has to be unique.
  EXPECT_EQ(CZylResource::LoadModuleDockView("again", "", 0, 19199, 0, CRect(), RUNTIME_CLASS(CProbeView), nullptr, 0,
                                             0, 0, 0, 0, 0),
            nullptr)
      << "its view id is taken";
}

TEST_F(HostRegistrationsTest, RepeatedAndUnusableRegistrationsAreRefusedAndNotRecorded) {
  CProbeResource& module = Add(1, "Murmelo", 0);
  ASSERT_NE(module.LoadDockView("面板", "", 0, 3001, 0, kDockRect, RUNTIME_CLASS(CProbeView), nullptr, 0, 0, 0, 0, 0, 0),
            nullptr);
  CWnd* status = module.AddTeleMonitorWnd(RUNTIME_CLASS(CProbeView), 0, 80, -1, -1);
  ASSERT_TRUE(module.RegistQorTelePacketType("MSG_QQ", status));
  ASSERT_TRUE(module.RegistSystemMessage("好友上线", "", 2, 4, 0, "", 0, 0, "", 0));
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylFileType("邮件", 3003, 0, RUNTIME_CLASS(CProbeView), 0));
  ASSERT_TRUE(module.RegistZylWndTemplate(3002, 0, "超文本视图", "窗口", "", RUNTIME_CLASS(CProbeView), 0));
  // Both counts are taken after the valid registrations. Each call below has to leave them as they
  // are, so the two checks at the end cover the whole series.
  const std::size_t before = zylfc::HostRegistrations().size();
  const std::size_t viewsMade = g_heardByObjects.size();

  EXPECT_EQ(module.LoadDockView("另一个", "", 0, 3001, 0, kDockRect, RUNTIME_CLASS(CProbeView), nullptr, 0, 0, 0, 0, 0,
                                0),
            nullptr)
      << "view id taken";
  EXPECT_EQ(module.LoadDockView("", "", 0, 3005, 0, kDockRect, RUNTIME_CLASS(CProbeView), nullptr, 0, 0, 0, 0, 0, 0),
            nullptr)
      << "no caption";
  EXPECT_EQ(module.LoadDockView("类", "", 0, 3006, 0, kDockRect, RUNTIME_CLASS(CNotAWindow), nullptr, 0, 0, 0, 0, 0, 0),
            nullptr)
      << "not a window class";
  // The class has run-time type information but no way to create an object, so there is nothing to
  // make a window from.
  EXPECT_EQ(module.AddTeleMonitorWnd(RUNTIME_CLASS(CProbeResource), 0, 80, -1, -1), nullptr) << "not creatable";
  // The packet type is taken even for the window that holds it already.
  EXPECT_FALSE(module.RegistQorTelePacketType("MSG_QQ", status));
  EXPECT_FALSE(module.RegistQorTelePacketType("MSG_X", nullptr));
  EXPECT_FALSE(module.RegistSystemMessage("好友上线", "", 2, 4, 0, "", 0, 0, "", 0));
  // Name and id are each unique on their own: this call repeats only the name, the next one only
  // the id.
  EXPECT_FALSE(CZylDataChannelCtrl::RegistZylFileType("邮件", 3009, 0, RUNTIME_CLASS(CProbeView), 0)) << "name taken";
  EXPECT_FALSE(CZylDataChannelCtrl::RegistZylFileType("其他", 3003, 0, RUNTIME_CLASS(CProbeView), 0)) << "id taken";
  // Only the id repeats here. The call after it has a free id and name, and fails for want of a
  // class.
  EXPECT_FALSE(module.RegistZylWndTemplate(3002, 0, "另一个", "窗口", "", RUNTIME_CLASS(CProbeView), 0));
  EXPECT_FALSE(module.RegistZylWndTemplate(3004, 0, "无类", "窗口", "", nullptr, 0));

  EXPECT_EQ(zylfc::HostRegistrations().size(), before);
  EXPECT_EQ(g_heardByObjects.size(), viewsMade) << "no window was left behind by a refusal";
}

TEST_F(HostRegistrationsTest, WindowTemplatesAreFoundByNameUntilTheHostShutsDown) {
  CProbeResource& module = Add(1, "Murmelo", 0);
  ASSERT_TRUE(module.RegistZylWndTemplate(3002, 0, "TyrnWnd", "Tyrn", "", RUNTIME_CLASS(CProbeView), 0));
  // A template merely keeps the class and creates nothing, so a class that is no window is
  // accepted here, unlike for a dock view.
  ASSERT_TRUE(module.RegistZylWndTemplate(3003, 0, "超文本视图", "窗口", "", RUNTIME_CLASS(CNotAWindow), 0));
  EXPECT_EQ(CZylResource::GetZylWndRuntimeClassFromTemplate("TyrnWnd"), RUNTIME_CLASS(CProbeView));
  EXPECT_EQ(CZylResource::GetZylWndRuntimeClassFromTemplate("超文本视图"), RUNTIME_CLASS(CNotAWindow));
  // The lookup wants the template's name exactly, case included. "Tyrn" is the second text of the
  // registration and not its key; null is answered like an unknown name.
  for (const char* unknown : {"Tyrn", "tyrnwnd", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(CZylResource::GetZylWndRuntimeClassFromTemplate(unknown), nullptr) << (unknown ? unknown : "null");
  zylfc::ReleaseHostRegistrations();
  EXPECT_EQ(CZylResource::GetZylWndRuntimeClassFromTemplate("TyrnWnd"), nullptr);
}

TEST_F(HostRegistrationsTest, ActivatingADockViewTellsItAndTheOneItReplaces) {
  CProbeResource& module = Add(1, "Kestro", 0);
  for (const int id : {3001, 3002})
    ASSERT_NE(module.LoadDockView(("视图" + std::to_string(id)).c_str(), "", 0, id, 0, kDockRect,
                                  RUNTIME_CLASS(CActivationView), nullptr, 0, 0, 0, 0, 0, 0),
              nullptr);
  // Drops whatever was noted while the views were loaded, so the list below holds the activations
  // alone.
  g_heardByObjects.clear();
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(3001, -1, 0, 1));
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(3002, -1, 0, 1));
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(3002, -1, 0, 1));
  // The first call has nobody to switch off. The second tells 3001 off before 3002 on, and the
  // third finds 3002 active already and tells it on once more.
  EXPECT_EQ(g_heardByObjects, (std::vector<std::string>{"3001 on", "3001 off", "3002 on", "3002 on"}))
      << "activated again: told again, nobody told off";
}

TEST_F(HostRegistrationsTest, RegistryIntegersAreTheHostsByNameWithTheCallersDefault) {
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryInt(zylfc::kRegistryStartPage, 1), 1) << "unset";
  zylfc::SetRegistryInt(zylfc::kRegistryStartPage, 0);
  // A stored 0 is an answer and must not be mistaken for a missing value, which would give the
  // caller's default of 1.
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryInt(zylfc::kRegistryStartPage, 1), 0);
  // Asked with the same name, the modules' integers know nothing of the value set above and give
  // back the default of 7.
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt(zylfc::kRegistryStartPage, 1, 7), 7)
      << "apart from the modules' registered integers";
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryInt(nullptr, 5), 5);
  zylfc::ReleaseHostRegistrations();
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryInt(zylfc::kRegistryStartPage, 1), 1);
}

TEST_F(HostRegistrationsTest, RegistryStringsFillTheirFieldToItsWidth) {
  zylfc::SetRegistryString(zylfc::kRegistryTradeAccount, "0123456789ABCDEF");
  zylfc::SetRegistryString(zylfc::kRegistryTradeMarket, "SHB");
  zylfc::SetRegistryString(zylfc::kRegistryTradeRoute, "route-too-long");
  struct Case {
    const char* name;
    int id;
    int size;
    std::string field;  // the whole field, zeros included
    int written;
  };
  // The result counts the bytes copied, without the padding: SHB in a field of 4 gives 3 and a
  // zero, and "route-too-long" in a field of 8 is cut to "route-to". A text as wide as its field
  // leaves no room for a terminator, so callers must go by the width and not look for a NUL.
  const Case cases[] = {
      {"shorter text: zeros after it", zylfc::kRegistryTradeMarket, 4, std::string("SHB\0", 4), 3},
      {"full width: no NUL", zylfc::kRegistryTradeAccount, 16, "0123456789ABCDEF", 16},
      {"longer text: cut to the field", zylfc::kRegistryTradeRoute, 8, "route-to", 8},
      {"unset: a zeroed field", zylfc::kRegistryTradeLoginKind, 4, std::string(4, '\0'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with x beforehand, so a byte that the call fails to write shows up in the comparison
    // of the whole field.
    std::string field(c.size, 'x');
    EXPECT_EQ(CZylDataChannelCtrl::GetRegistryString(c.id, field.data(), c.size), c.written);
    EXPECT_EQ(field, c.field);
  }
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryString(zylfc::kRegistryTradeAccount, nullptr, 16), 0);

  zylfc::ReleaseHostRegistrations();
  char field[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(CZylDataChannelCtrl::GetRegistryString(zylfc::kRegistryTradeMarket, field, 4), 0) << "let go at shutdown";
}

TEST_F(HostRegistrationsTest, ViewsAreFoundShownHiddenActivatedAndDestroyedAtRelease) {
  CProbeResource& module = Add(1, "Murmelo", 0);
  ZylDockView* dock = module.LoadDockView("论坛", "", 0x80000041, 3023, 3214, kDockRect, RUNTIME_CLASS(CProbeView),
                                          nullptr, 0, 1, 1, 0, 1, 1);
  ASSERT_NE(dock, nullptr);
  // With 0 as the last argument the view is only looked up: it stays hidden, and the host does not
  // count it as shown.
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView(3023, -1, 0), dock->pView);
  EXPECT_FALSE(dock->pView->IsWindowVisible()) << "hidden until opened";
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView(3099, -1, 1), nullptr);
  EXPECT_FALSE(CZylDataChannelCtrl::ActiveZylView(3099, -1, 0, 1));
  // The failed activation of an unknown id must not become the active one; 0 means that no view is
  // active yet.
  EXPECT_EQ(zylfc::ActiveZylViewId(), 0);

  EXPECT_FALSE(zylfc::HostShowsView(3023));
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(3023, -1, 0, 1));
  EXPECT_TRUE(dock->pView->IsWindowVisible());
  EXPECT_EQ(zylfc::ActiveZylViewId(), 3023);
  EXPECT_TRUE(zylfc::HostShowsView(3023));

  // Hiding goes by the view's pointer here and not by its id. It changes both the window and the
  // host's own note of what it shows.
  EXPECT_TRUE(CZylDataChannelCtrl::ShowZylView(dock->pView, 0));
  EXPECT_FALSE(dock->pView->IsWindowVisible());
  EXPECT_FALSE(zylfc::HostShowsView(3023));
  EXPECT_TRUE(CZylDataChannelCtrl::ShowZylView(dock->pView, 1));
  EXPECT_TRUE(dock->pView->IsWindowVisible());
  EXPECT_TRUE(zylfc::HostShowsView(3023));
  // The dock entry holds a plain window pointer, while HideZylView belongs to the channel base;
  // the reference cast would throw if the view were of another class.
  EXPECT_TRUE(dynamic_cast<CProbeView&>(*dock->pView).HideZylView(0));
  EXPECT_FALSE(dock->pView->IsWindowVisible());
  EXPECT_FALSE(zylfc::HostShowsView(3023));
  // Showing the window directly makes it visible without the host knowing, so visibility and
  // HostShowsView can differ.
  dock->pView->ShowWindow(SW_SHOW);
  EXPECT_FALSE(zylfc::HostShowsView(3023)) << "the view showed itself, not the host";
  // With 1 as the last argument the lookup also counts as opening the view, and the host notes it
  // as shown.
  EXPECT_NE(CZylDataChannelCtrl::GetZylView(3023, -1, 1), nullptr);
  EXPECT_TRUE(zylfc::HostShowsView(3023)) << "opened through the host";
  CWnd stranger;
  EXPECT_FALSE(CZylDataChannelCtrl::ShowZylView(&stranger, 0)) << "no view of the host";
  EXPECT_FALSE(CZylDataChannelCtrl::ShowZylView(nullptr, 0));
  // It never gets a window of its own, so it adds nothing to the list of created and destroyed
  // views compared at the end.
  CProbeView unregistered;
  EXPECT_FALSE(unregistered.HideZylView(0)) << "a channel window that is no view of the host";

  zylfc::ReleaseHostRegistrations();
  // One creation and one destruction: hiding, showing and activating reused the same window, and
  // release destroyed it.
  EXPECT_EQ(g_heardByObjects, (std::vector<std::string>{"view created", "view destroyed"}));
  EXPECT_TRUE(zylfc::HostRegistrations().empty());
  EXPECT_EQ(CZylDataChannelCtrl::GetZylView(3023, -1, 0), nullptr);
}

// A registered name reaches only its owner, even when another object answers everything first; the
// message waits until it is opened, and the owner's release frees what it carried.
TEST_F(HostRegistrationsTest, RegisteredSystemMessagesGoToTheirOwnerOnly) {
  // Registered first and answering 5, this object would take the message if it were offered to
  // everybody.
  Add(1, "Greedy", 5);
  CProbeResource& owner = Add(2, "Murmelo", 0);
  ASSERT_TRUE(owner.RegistSystemMessage("接收对话", "弹出对话窗口", 2, 22, 0, "", 0, 0, "", 0));

  // Keeps the message under its name and number; 777 is the wParam that has to reach both the
  // handler and the release.
  ASSERT_TRUE(CZylResource::SetSystemMessage("接收对话", 42, "来信", nullptr, 777, 3, 1, ""));
  EXPECT_TRUE(g_heardByObjects.empty()) << "raising only keeps the message";
  ASSERT_EQ(zylfc::WaitingSystemMessages().size(), 1u);

  EXPECT_EQ(CZylResource::ProcessSystemMessage("接收对话", 41), 0) << "no such number waits";
  // For a message with an owner the result says that it was opened, so it is 1 although the
  // owner's handler answered 0.
  EXPECT_EQ(CZylResource::ProcessSystemMessage("接收对话", 42), 1) << "opened; the handler answered 0";
  // Release follows the handling at once and goes to the same owner with the same wParam; Greedy
  // hears of neither.
  EXPECT_EQ(g_heardByObjects, (std::vector<std::string>{"Murmelo process 接收对话 42 flags " +
                                                   std::to_string(kSystemMessageAct | kSystemMessageOpenedByUser) +
                                                   " wParam 777",
                                               "Murmelo release 接收对话 42 wParam 777"}));
  EXPECT_TRUE(zylfc::WaitingSystemMessages().empty());
  EXPECT_EQ(CZylResource::ProcessSystemMessage("接收对话", 42), 0) << "opened once";
}

TEST_F(HostRegistrationsTest, UnregisteredSystemMessagesGoToEveryObjectUntilOneAnswers) {
  Add(1, "Quiet", 0);
  Add(2, "Answering", 9);
  Add(3, "Late", 4);
  ASSERT_TRUE(CZylResource::SetSystemMessage("公告消息", 1, "", nullptr, 0, 0, 1, ""));
  // Without an owner the result is the answer that ended the round: Quiet gives 0, Answering gives
  // 9, and Late is not asked any more.
  EXPECT_EQ(CZylResource::ProcessSystemMessage("公告消息", 1), 9);
  // Handling stops at the first answer, but release does not: it reaches all three objects, Late
  // included, so a release handler must cope with a message its object was never asked to process.
  EXPECT_EQ(g_heardByObjects, (std::vector<std::string>{
                         "Quiet process 公告消息 1 flags " + std::to_string(kSystemMessageAct | kSystemMessageOpenedByUser) +
                             " wParam 0",
                         "Answering process 公告消息 1 flags " +
                             std::to_string(kSystemMessageAct | kSystemMessageOpenedByUser) + " wParam 0",
                         "Quiet release 公告消息 1 wParam 0", "Answering release 公告消息 1 wParam 0",
                         "Late release 公告消息 1 wParam 0"}));
  EXPECT_FALSE(CZylResource::SetSystemMessage("", 1, "", nullptr, 0, 0, 1, ""));
}

// A message raised again replaces the waiting one, which is released; withdrawing and the host's release
// at shutdown release the rest, each once.
TEST_F(HostRegistrationsTest, ReplacedAndWithdrawnMessagesAreReleasedOnce) {
  CProbeResource& owner = Add(1, "Murmelo", 0);
  ASSERT_TRUE(owner.RegistSystemMessage("请求加入", "", 2, 22, 0, "", 0, 0, "", 0));
  CZylResource::SetSystemMessage("请求加入", 5, "", nullptr, 100, 0, 1, "");
  // Same name and number as the one before: 101 takes the place of 100, and 100 is released right
  // here rather than at shutdown.
  CZylResource::SetSystemMessage("请求加入", 5, "", nullptr, 101, 0, 1, "");
  CZylResource::SetSystemMessage("请求加入", 6, "", nullptr, 102, 0, 1, "");
  CZylResource::SetSystemMessage("请求加入", 7, "", nullptr, 103, 0, 1, "");
  EXPECT_TRUE(zylfc::WithdrawSystemMessage("请求加入", 6));
  // The message is gone after the first withdrawal; the second finds nothing and must not release
  // it again.
  EXPECT_FALSE(zylfc::WithdrawSystemMessage("请求加入", 6));
  zylfc::ReleaseHostRegistrations();
  // 100 went when it was replaced and 102 when it was withdrawn. That leaves 101 and 103 for the
  // shutdown, and none of the four appears twice.
  EXPECT_EQ(g_heardByObjects, (std::vector<std::string>{"Murmelo release 请求加入 5 wParam 100",
                                               "Murmelo release 请求加入 6 wParam 102",
                                               "Murmelo release 请求加入 5 wParam 101",
                                               "Murmelo release 请求加入 7 wParam 103"}))
      << "at shutdown in the order they wait";
}

TEST_F(HostRegistrationsTest, ApplicationSettingsAnswerTheHostsValuesOrNothing) {
  char appId[64];
  // Filled with x so that the empty text expected for a missing setting must really have been
  // written, terminator included.
  std::memset(appId, 'x', sizeof appId);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(kApplicationIntHideStatusWindow), 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationString(kApplicationStringAppId, appId, 63), 0);
  EXPECT_STREQ(appId, "");

  zylfc::SetApplicationInt(kApplicationIntHideStatusWindow, 1);
  zylfc::SetApplicationString(kApplicationStringAppId, "应用12345");
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(kApplicationIntHideStatusWindow), 1);
  // Nine bytes: two for each of the two Chinese characters and five for the digits. The buffer has
  // one byte more than the 63 passed.
  EXPECT_EQ(CZylAppStudioView::GetApplicationString(kApplicationStringAppId, appId, 63), 9);
  EXPECT_STREQ(appId, "应用12345");
  // The limit of 4 includes the terminator, which leaves three bytes. The second character would
  // need the third and fourth, so the copy ends after the first with 2 bytes and no half
  // character.
  EXPECT_EQ(CZylAppStudioView::GetApplicationString(kApplicationStringAppId, appId, 4), 2) << "cut at a character";
  EXPECT_STREQ(appId, "应");
}

TEST_F(HostRegistrationsTest, FileOpenRequestsAreRecordedInOrderAndForgottenAtRelease) {
  std::vector<std::string> heard;
  // The listener refers to the local list, so it has to be taken away again before the test ends;
  // that is done as soon as the requests are made.
  zylfc::SetFileOpenListener([&](const zylfc::FileOpenRequest& request) { heard.push_back(request.path); });
  EXPECT_TRUE(CZylResource::OpenZylFile("C:\\ZylQor\\接收的文件\\报表.xls", "张三", 0));
  // A null title is accepted and kept as an empty one, while a null or empty path is refused and
  // not recorded.
  EXPECT_TRUE(CZylResource::OpenZylFile("C:\\ZylQor\\setup.exe", nullptr, 7));
  EXPECT_FALSE(CZylResource::OpenZylFile("", "张三", 0));
  EXPECT_FALSE(CZylResource::OpenZylFile(nullptr, "张三", 0));
  zylfc::SetFileOpenListener(nullptr);

  const auto requests = zylfc::FileOpenRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "C:\\ZylQor\\接收的文件\\报表.xls");
  EXPECT_EQ(requests[0].title, "张三");
  EXPECT_EQ(requests[1].title, "");
  // The listener heard the accepted requests in the order they were recorded, and nothing of the
  // two refused ones.
  EXPECT_EQ(heard, (std::vector<std::string>{requests[0].path, requests[1].path}));

  zylfc::ClearFileOpenRequests();
  EXPECT_TRUE(zylfc::FileOpenRequests().empty());
  // One new request after the clearing, so that the empty list below is the work of the release
  // and not of the call above.
  CZylResource::OpenZylFile("C:\\ZylQor\\a.txt", "", 0);
  zylfc::ReleaseHostRegistrations();
  EXPECT_TRUE(zylfc::FileOpenRequests().empty());
}

}  // namespace

TEST(ZylResourceAppTest, ScopesNestAndPutBackTheCallersResources) {
  // Invented handles: they are only set and compared here, and no resource is loaded from them.
  const auto first = reinterpret_cast<HINSTANCE>(0x1000);
  const auto second = reinterpret_cast<HINSTANCE>(0x2000);
  const HINSTANCE caller = AfxGetResourceHandle();
  {
    // The scope sets the handle when it is built and puts back the one it found when it ends.
    // Scopes must therefore end in the reverse order of their start, as nested blocks do.
    const CZylResourceApp outer(first);
    EXPECT_EQ(AfxGetResourceHandle(), first);
    {
      const CZylResourceApp inner(second);
      EXPECT_EQ(AfxGetResourceHandle(), second);
    }
    EXPECT_EQ(AfxGetResourceHandle(), first);
  }
  // Compared with the handle read at the start and not with a fixed value, since the test cannot
  // know which module was current.
  EXPECT_EQ(AfxGetResourceHandle(), caller);
}
