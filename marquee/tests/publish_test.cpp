// Publishing a marquee from the publishing view under a host of the test's own: the marquee document and the
// group list, the send dialog answered as the relay would, the ticker entry, the online notice
// "SendZMDBySvr" through the server connection, and the cases that publish nothing or announce nothing.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/QorClientResource.h"
#include "editors/ZylBrevHtmlEditCtrl.h"
#include "editors/ZylQorBrevTxtEditView.h"
#include "publish/MarqueeRecords.h"
#include "publish/SendRollMsgView.h"
#include "senddlg/SendDtDlg.h"
#include "tickerra_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "win/button.h"
#include "win/uidriver.h"
#include "zylfc/ClntRequest.h"
#include "zyltest/Texts.h"

namespace {

using tickerra_test::Group;
using tickerra_test::LocalText;
using win::UiKind;
using zyltest::NoticeTexts;
namespace ui = win::ui;

// The notices that close a publish: the first when the service took the marquee, the second when
// it refused it or did not answer in time.
constexpr char kDone[] = "走马灯信息发送完毕";
constexpr char kFailed[] = "发送走马灯信息失败";

// ---- The document and the group lists ------------------------------------------------------------------------

TEST(MarqueeDocumentTest, HoldsEveryFieldInOrderWithTheTextEscapedOnce) {
  // The text holds each of <, > and &, so a&lt;b&gt;&amp;c in the result shows one pass of
  // escaping. A second pass would turn &lt; into &amp;lt;.
  const tickerra::MarqueeDocument document{.userId = "001001000001",
                                           .userName = "alice",
                                           .groupList = "G1,G2,",
                                           .displayKind = 3,
                                           .beginTime = "2026-12-15 00:00:00",
                                           .endTime = "2026-12-15 23:59:59",
                                           .text = "a<b>&c",
                                           .time = "2026-12-15 10:11:12"};
  // Fields without a value are still written, as empty elements in their fixed places.
  EXPECT_EQ(std::string(tickerra::MakeMarqueeXml(document)),
            "<Business><SubOperation>走马灯</SubOperation><UserID>001001000001</UserID><UserName>alice</UserName>"
            "<CheckUserID/><ReciverID/><ReciverGroupID>G1,G2,</ReciverGroupID><ReciverGroupName/><ChildSortID/>"
            "<Title>3</Title><InfoDtID/><ExpBegTime>2026-12-15 00:00:00</ExpBegTime>"
            "<ExpEndTime>2026-12-15 23:59:59</ExpEndTime><Info><ShortContent>a&lt;b&gt;&amp;c"
            "</ShortContent><Time>2026-12-15 10:11:12</Time></Info></Business>");
}

// What the service reads back out of the document is what the publisher typed.
TEST(MarqueeDocumentTest, AReaderGetsTheTextBackAsTyped) {
  // The second text already looks escaped. It has to come back as a&amp;b, not as a&b, so the
  // writer must escape its ampersand as well.
  for (const char* text : {"议程见<http://www.zylmar.example/agenda>", "a&amp;b", "\"引号\" & 'apos' < >"}) {
    SCOPED_TRACE(text);
    CQorNode read;
    const tickerra::MarqueeDocument document{.userId = "001001000001",
                                             .userName = "A&B",
                                             .groupList = "G1,",
                                             .displayKind = 1,
                                             .beginTime = "2026-12-15 00:00:00",
                                             .endTime = "2026-12-15 23:59:59",
                                             .text = text,
                                             .time = "2026-12-15 10:11:12"};
    ASSERT_TRUE(read.LoadXML(tickerra::MakeMarqueeXml(document)));
    EXPECT_EQ(read.GetValue("Info/ShortContent"), text);
    EXPECT_EQ(read.GetValue("UserName"), "A&B");
  }
}

// An id matches when it equals a whole piece between commas: 1 is not found in 11,2, or in 21,.
// The last comma may be missing, and an empty id matches nothing, not even the empty pieces of two
// commas.
TEST(GroupListTest, MatchesWholeIdsOnly) {
  const struct {
    const char* list;
    const char* id;
    bool contained;
  } cases[] = {{"1,2,", "1", true}, {"11,2,", "1", false}, {"2,11,", "11", true}, {"2,11", "11", true},
               {"21,", "1", false}, {"", "1", false},      {"1,", "", false},     {",,", "", false}};
  for (const auto& c : cases)
    EXPECT_EQ(tickerra::GroupListContains(c.list, c.id), c.contained) << '"' << c.id << "\" in \"" << c.list << '"';
}

// ---- The view under the host ---------------------------------------------------------------------------------

class PublishTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
    // G9 is given 0 as its rights, so it stands in the table but must not appear in the view's
    // list.
    tables_.groups = {Group("G0", "总部"), Group("G1", "一组"), Group("G2", "二组"), Group("G9", "不列出", 0)};
    module_ = std::make_unique<TickerraUnderHost>(&tables_);
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    // The pointer is kept before the host takes ownership, and is good for as long as module_
    // lives.
    client_ = client.get();
    ASSERT_TRUE(module_->host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client)));
    // Records a notice as operation, route and body separated by spaces, the form the tests
    // compare. A request without a body leaves the last part empty, and the plain answer lets the
    // notice succeed.
    client_->SetHandler(tickerra_test::kNotifyOperation, [this](const CClntRequest& request) -> zylhost::QorAnswer {
      notices_.push_back(std::string(request.m_szOperation) + " " + request.m_szRoute + " " +
                         std::string(request.m_pBody ? request.m_pBody->ConvertToXML() : CString()));
      return std::make_unique<CQorNode>("Answer");
    });
    ASSERT_TRUE(module_->LogIn());
    view_ = module_->View();
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(module_->Ticker(), nullptr);
    // The view is brought up first, because the tests read its visibility to tell a finished
    // publish, which hides it, from a failed one.
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(CZylQorBrevResource::kPublishingViewId));
    ASSERT_TRUE(view_->IsWindowVisible());
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    module_.reset();
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }

  CCheckListBox& List() { return view_->GroupList().List(); }
  // Items are positions in the list, not group ids. With the table from SetUp, 0 is G0, 1 is G1
  // and 2 is G2.
  void CheckItems(std::initializer_list<int> items) {
    for (int item : items) List().SetCheck(item, BST_CHECKED);
  }
  // The send dialog gets the relay's answer to its 512 packet.
  void AnswerSendDialog(const std::string& text, bool failed = false) {
    // To be called before the publish, since the dialog runs inside it. The step captures its
    // values by copy because it runs after this function has returned. SendMessage comes back once
    // the dialog has handled the data, so the packet may be freed at the end of the step.
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, {ui::Call([text, failed] {
                           int total = 0;
                           const auto packet = MakeAnswerPacket(kCmdInsertOutLineByXml, text, failed, &total);
                           COPYDATASTRUCT data{0, static_cast<DWORD>(total), packet.get()};
                           ::SendMessage(::GetActiveWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
                         })});
  }
  // The body of the one 512 packet sent.
  std::string PublishedXml() const {
    // Takes the first packet with the insert command and skips others; without one the result is
    // empty. A test that publishes repeatedly must clear the packets first, or it reads the
    // earlier document again.
    for (const std::vector<BYTE>& packet : module_->relay.packets)
      if (ReadTransmitHeader(packet).nCommand == kCmdInsertOutLineByXml)
        return reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize);
    return {};
  }
  // The user writes text in the editor of that kind (0 text, 1 HTML), shown as the view's editor.
  void Write(int editType, const char* text) {
    view_->SetEditType(editType);
    if (editType == 0)
      view_->TextEditor().View()->SetWindowText(text);
    else
      view_->HtmlEditor().Editor()->SetHtmlStr(text);
  }
  // Reads either editor without switching the view to it, so both can be checked after a log-off.
  std::string Written(int editType) {
    CString text;
    if (editType == 0)
      text = view_->TextEditor().View()->GetText();
    else
      view_->HtmlEditor().GetSendMsg(text);
    return std::string(text);
  }
  // The editor's send button (or keys).
  void SendFrom(int editType) {
    // Goes through the editor's own send path, unlike Publish, which hands the text to the view
    // directly. Emptying the editor after a publish can be tested by this way alone.
    if (editType == 0)
      view_->TextEditor().View()->Send();
    else
      view_->HtmlEditor().OnSendMsg();
    win::PumpMessages();
  }
  // Empty begin and end times stand for the whole of today. The online notice is queued by the
  // publish, so the messages are pumped before a test looks at it; the result is the one from
  // before the pumping.
  int Publish(const char* text, const char* begin = "", const char* end = "", int kind = 1) {
    const int published = view_->Publish(text, begin, end, kind);
    win::PumpMessages();
    return published;
  }

  // Declared ahead of module_, which holds a pointer to it: members are destroyed in reverse
  // order, so the tables outlive the module even when a test stops early.
  tickerra_test::MessagingTables tables_;
  std::unique_ptr<TickerraUnderHost> module_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  CSendRollMsgView* view_ = nullptr;
  std::vector<std::string> notices_;  // the online notices the server connection got
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(PublishTest, ListsTheGroupsWithTheMarqueeRightByTheirRows) {
  ASSERT_EQ(List().GetCount(), 3);
  for (int item = 0; item < 3; ++item) {
    CString name;
    List().GetText(item, name);
    EXPECT_EQ(name, tables_.groups[item].strName);
    // The item data is the row of the group in the table at the time of filling, which may go out
    // of date when the table is rebuilt.
    EXPECT_EQ(List().GetItemData(item), static_cast<DWORD_PTR>(item));
    EXPECT_EQ(List().GetItemHeight(item), CRollMsgGroupWnd::kItemHeight);
  }
}

// One publish is followed to all its ends: the packet to the relay, the ticker, the notice to the
// online users, and the view's state afterwards. The kind changes just the Title of the document.
TEST_F(PublishTest, APublishedMarqueeGoesToTheServiceTheTickerAndTheOnlineUsers) {
  const struct {
    int kind;
    const char* title;
  } cases[] = {{1, "1"}, {3, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The publish in the case before has hidden the view, so it is activated again.
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(CZylQorBrevResource::kPublishingViewId));
    module_->relay.packets.clear();
    notices_.clear();
    zylfc::ClearNotices();
    CheckItems({1, 2});
    AnswerSendDialog("消息发送成功");

    EXPECT_EQ(Publish("开盘提示", "", "", c.kind), 1);

    // The clock stands still, so the times are exact: today from 00:00:00 to 23:59:59 as the
    // default period, and the current second as the time of writing.
    EXPECT_EQ(PublishedXml(),
              "<Business><SubOperation>走马灯</SubOperation><UserID>001001000001</UserID><UserName>zmduser</UserName>"
              "<CheckUserID/><ReciverID/><ReciverGroupID>G1,G2,</ReciverGroupID><ReciverGroupName/><ChildSortID/>"
              "<Title>" + std::string(c.title) + "</Title><InfoDtID/><ExpBegTime>" +
                  LocalText("%Y-%m-%d 00:00:00", tickerra_test::kNow) + "</ExpBegTime><ExpEndTime>" +
                  LocalText("%Y-%m-%d 23:59:59", tickerra_test::kNow) +
                  "</ExpEndTime><Info><ShortContent>开盘提示</ShortContent><Time>" +
                  LocalText("%Y-%m-%d %H:%M:%S", tickerra_test::kNow) + "</Time></Info></Business>");
    const CZylQorRollWnd& ticker = *module_->Ticker();
    EXPECT_EQ(ticker.Entries()[0].text, "开盘提示");
    EXPECT_EQ(ticker.Bar().GetTextColor(), CZylQorRollWnd::kFreshColor);
    // RootGroup is FALSE because the first group, G0, is not among the checked ones.
    EXPECT_EQ(notices_, std::vector<std::string>{
                            "SendZMDBySvr 001 <Business><UserID>001001000001</UserID><UserName>zmduser</UserName>"
                            "<RecGroup>G1,G2,</RecGroup><Content>开盘提示</Content><RootGroup>FALSE</RootGroup>"
                            "</Business>"});
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kDone});
    EXPECT_TRUE(module_->Resource()->m_strLastText.IsEmpty()) << "nothing is pending any more";
    EXPECT_FALSE(view_->IsWindowVisible()) << "the view is hidden after the publish";
  }
}

TEST_F(PublishTest, TheOnlineNoticeCarriesTheTextAsTyped) {
  constexpr char kMarkup[] = "议程见<http://www.zylmar.example/agenda> & \"问答\"";
  CheckItems({1});
  AnswerSendDialog("消息发送成功");

  ASSERT_EQ(Publish(kMarkup), 1);

  ASSERT_EQ(notices_.size(), 1u);
  CQorNode read;
  // The recorded notice begins with the operation and the route, so the XML is cut out from the
  // first angle bracket.
  ASSERT_TRUE(read.LoadXML(CString(notices_[0].substr(notices_[0].find('<')).c_str())));
  EXPECT_EQ(read.GetValue("Content"), kMarkup);
  CQorNode published;
  ASSERT_TRUE(published.LoadXML(CString(PublishedXml().c_str())));
  // The stored document and the notice are built separately, so both must return the same typed
  // text.
  EXPECT_EQ(published.GetValue("Info/ShortContent"), kMarkup);
}

// The root is the first row of the table. In the last case its id is G, which occurs inside G1,G2,
// as characters but not as an id of its own, so the answer must be FALSE.
TEST_F(PublishTest, RootGroupNamesWhetherTheFirstGroupIsAmongWholeIds) {
  const struct {
    const char* name;
    const char* rootId;
    std::initializer_list<int> checked;
    const char* rootGroup;
  } cases[] = {{"root checked", "G0", {0, 2}, "TRUE"},
               {"root not checked", "G0", {1}, "FALSE"},
               {"root id inside another id", "G", {1, 2}, "FALSE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices_.clear();
    tables_.groups[0].strGroupID = c.rootId;
    // Refilling makes the list take up the changed id and drops the checks left by the case
    // before.
    view_->RefillGroups(nullptr);
    CheckItems(c.checked);
    AnswerSendDialog("消息发送成功");

    ASSERT_EQ(Publish("开盘提示"), 1);

    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find(std::string("<RootGroup>") + c.rootGroup + "</RootGroup>"), std::string::npos)
        << notices_[0];
  }
}

// The period begins one day of 86400 seconds ahead. The service still gets the marquee and the
// publish counts as done, but the online users are told nothing today.
TEST_F(PublishTest, AMarqueeBeginningAfterTodayIsNotAnnounced) {
  CheckItems({1});
  AnswerSendDialog("消息发送成功");

  EXPECT_EQ(Publish("明日开盘", LocalText("%Y-%m-%d 00:00:00", tickerra_test::kNow + 86400).c_str(),
                    LocalText("%Y-%m-%d 23:59:59", tickerra_test::kNow + 86400).c_str()),
            1);

  EXPECT_NE(PublishedXml().find("<ExpBegTime>" + LocalText("%Y-%m-%d 00:00:00", tickerra_test::kNow + 86400)),
            std::string::npos);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kDone});
  EXPECT_TRUE(module_->Resource()->m_strLastText.IsEmpty());
}

// Both refusals come before anything is sent: no dialog opens, no packet leaves and the view stays
// up for the user to complete his input.
TEST_F(PublishTest, NothingToPublishLeavesTheEditorsAlone) {
  const struct {
    const char* name;
    const char* text;
    std::initializer_list<int> checked;
    const char* message;
  } cases[] = {{"no text", "", {1}, "提示：\n请输入内容"}, {"no group", "开盘提示", {}, "没有选择要发送的组！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    // Removes the check set by the first case, which the second case needs to be gone.
    view_->RefillGroups(nullptr);
    CheckItems(c.checked);

    EXPECT_EQ(Publish(c.text), 0);

    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(module_->relay.packets.empty());
    EXPECT_TRUE(driver_.Records(UiKind::Dialog).empty());
    EXPECT_TRUE(view_->IsWindowVisible());
  }
}

// The relay stand-in does not answer: the dialog ends when its answer wait is over.
TEST_F(PublishTest, ACancelledSendIsAFailureAndAnnouncesNothing) {
  CheckItems({1});
  // The step lets the dialog's full answer wait pass, given in milliseconds.
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {win::ui::Wait(1000 * CSendDtDlg::kAnswerWaitSeconds)});

  EXPECT_EQ(Publish("开盘提示"), 0);

  // The order matters: the dialog first tells that no answer came, then the view reports the
  // failed publish.
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"走马灯服务长时间没有应答，走马灯未发布。", kFailed}));
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(module_->Ticker()->Entries()[0].text.IsEmpty());
  // The pending text is cleared after a failure too, so a later result code finds nothing to
  // report.
  EXPECT_TRUE(module_->Resource()->m_strLastText.IsEmpty());
}

// The publisher logs off while the send dialog is up and the next user logs in; the service's answer comes then.
// The publish is the first user's: the next one's ticker, notices and online users hear nothing of it.
TEST_F(PublishTest, AnAnswerAfterTheUserChangedShowsTheNextUserNothing) {
  CheckItems({1});
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {ui::Call([this] {
                         // The dialog's window is taken before the change of user, so the answer
                         // still goes to the dialog of the first user's publish.
                         const HWND dialog = ::GetActiveWindow();
                         ASSERT_TRUE(module_->LogInAsNextUser());
                         // What the log-in itself may have reported is dropped, leaving just what
                         // the late answer causes.
                         zylfc::ClearNotices();
                         int total = 0;
                         // The answer is not marked failed, so the 0 from Publish below is due to
                         // the change of user.
                         const auto packet = MakeAnswerPacket(kCmdInsertOutLineByXml, "1021", false, &total);
                         COPYDATASTRUCT data{0, static_cast<DWORD>(total), packet.get()};
                         ::SendMessage(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
                       })});

  EXPECT_EQ(Publish("开盘提示"), 0);
  win::PumpMessages();

  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
  EXPECT_TRUE(notices_.empty());
  ASSERT_NE(module_->Ticker(), nullptr);
  EXPECT_TRUE(module_->Ticker()->Entries()[0].text.IsEmpty());
}

// What the service did not take stays in the editor for another try; a publish it took empties the editor.
TEST_F(PublishTest, OnlyAPublishTheServiceTookEmptiesTheEditor) {
  // Both editors are taken through a failed and then a successful attempt, once with no answer and
  // once with an answer the service gives as a refusal.
  const struct {
    const char* name;
    int editType;
    const char* answer;  // the service's text; null: none comes within the dialog's wait
  } cases[] = {{"text editor, unanswered", 0, nullptr},
               {"text editor, refused by the service", 0, "-1"},
               {"HTML editor, unanswered", 1, nullptr},
               {"HTML editor, refused by the service", 1, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(CZylQorBrevResource::kPublishingViewId));
    view_->RefillGroups(nullptr);
    CheckItems({1});
    Write(c.editType, "开盘提示");
    // A refusal is told by the failure notice alone. When the wait runs out, the dialog's own
    // message comes ahead of it.
    std::vector<std::string> told{kFailed};
    if (c.answer) {
      AnswerSendDialog(c.answer);
    } else {
      driver_.ExpectDialog(CSendDtDlg::kTemplateId, {win::ui::Wait(1000 * CSendDtDlg::kAnswerWaitSeconds)});
      told.insert(told.begin(), "走马灯服务长时间没有应答，走马灯未发布。");
    }

    SendFrom(c.editType);

    EXPECT_EQ(NoticeTexts(), told);
    EXPECT_EQ(Written(c.editType), "开盘提示");
    EXPECT_TRUE(view_->IsWindowVisible()) << "the user may try again";
    EXPECT_TRUE(module_->Resource()->m_strLastText.IsEmpty()) << "nothing is pending";
    EXPECT_TRUE(notices_.empty());

    zylfc::ClearNotices();
    // The second attempt neither writes the text nor checks the group again, so its success shows
    // that both were kept after the failure.
    AnswerSendDialog("消息发送成功");
    SendFrom(c.editType);

    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kDone});
    EXPECT_EQ(Written(c.editType), "");
    EXPECT_FALSE(view_->IsWindowVisible());
    // The notice of the successful attempt is removed, as the next case expects none after its
    // failure.
    notices_.clear();
  }
}

// The workbench is shared: what one user wrote, checked or received is gone when he logs off, and the next
// user publishes under his own name.
TEST_F(PublishTest, LoggingOffEmptiesTheViewForTheNextUser) {
  // Both editors are filled, since either could carry text over to the next user.
  Write(0, "甲的走马灯");
  Write(1, "甲的超文本");
  CheckItems({1});
  module_->Ticker()->AddMessage("甲收到的", "2026-01-01 10:00:00.000");

  module_->host.CloseUserDocument();

  EXPECT_EQ(Written(0), "");
  EXPECT_EQ(Written(1), "");
  EXPECT_EQ(List().GetCount(), 0);
  EXPECT_FALSE(view_->IsWindowVisible());
  EXPECT_EQ(module_->Ticker(), nullptr) << "the ticker of his marquees leaves the status bar";
  EXPECT_TRUE(module_->Resource()->m_strUserID.IsEmpty());
  EXPECT_TRUE(module_->Resource()->m_strUserName.IsEmpty());
  EXPECT_NE(ReadTickerSetting("ZMD_SIZE"), -1) << "the ticker's width went into his own settings";

  ASSERT_TRUE(module_->LogInAsNextUser());
  ASSERT_NE(module_->Ticker(), nullptr);
  // A new ticker has been made for the next user, and none of its entries may hold what the first
  // one received.
  for (const CZylQorRollWnd::Entry& entry : module_->Ticker()->Entries()) EXPECT_NE(entry.text, "甲收到的");
  // The messaging module opens the view with the next user's groups.
  module_->Send(CZylQorBrevResource::kCodeShowGroups, 0, 1);
  ASSERT_EQ(List().GetCount(), 3);
  for (int item = 0; item < 3; ++item) EXPECT_EQ(List().GetCheck(item), BST_UNCHECKED);
  CheckItems({2});
  AnswerSendDialog("消息发送成功");
  ASSERT_EQ(Publish("乙的走马灯"), 1);
  // The id and name in the document must be those of the user logged in now, not those under which
  // the view was first used.
  EXPECT_NE(PublishedXml().find(std::string("<UserID>") + tickerra_test::kNextUserId + "</UserID><UserName>nextuser"),
            std::string::npos)
      << PublishedXml();
}

// Other modules send the result code as well. With no publish pending, a result must lead neither
// to a notice on the screen nor to one for the online users.
TEST_F(PublishTest, ResultsOfOtherModulesWithoutAPendingPublishDoNothing) {
  for (const int result : {-3, -1, -2}) {
    SCOPED_TRACE(result);
    // The results are negative, and the cast to the unsigned WPARAM carries them so that they can
    // be turned back into the same int.
    module_->Send(CZylQorBrevResource::kCodePublishResult, static_cast<WPARAM>(result), 0);
    win::PumpMessages();
  }
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(PublishTest, CheckedGroupsAreFoundAgainInTheRebuiltTableByTheirIds) {
  // A copy, because the cases change the table in place and the next one has to start from the
  // full table.
  const std::vector<GROUP_INFO> listed = tables_.groups;
  const struct {
    const char* name;
    std::initializer_list<int> checked;  // items of the list as filled from `listed`
    std::function<void(std::vector<GROUP_INFO>&)> rebuild;
    // With G7 inserted ahead, the checked items still hold rows 1 and 2, which are now G0 and G1.
    // Looking up by row would publish to those; by id the receivers remain G1,G2,. A checked group
    // that has left the table or lost its right is dropped from the receivers.
    const char* receivers;
  } cases[] = {
      {"a row inserted ahead", {1, 2}, [](auto& rows) { rows.insert(rows.begin(), Group("G7", "新组")); }, "G1,G2,"},
      {"a row ahead removed", {2}, [](auto& rows) { rows.erase(rows.begin()); }, "G2,"},
      {"the rows reordered", {1}, [](auto& rows) { std::swap(rows[1], rows[2]); }, "G1,"},
      {"a trailing row removed", {1, 2}, [](auto& rows) { rows.resize(2); }, "G1,"},
      {"a group that lost the right", {1, 2}, [](auto& rows) { rows[2].nRights = 0; }, "G1,"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    module_->relay.packets.clear();
    tables_.groups = listed;
    view_->RefillGroups(nullptr);
    CheckItems(c.checked);
    // The table changes after the checks are set and without a refill, so the list still shows the
    // old rows when the publish reads them.
    c.rebuild(tables_.groups);
    AnswerSendDialog("消息发送成功");

    ASSERT_EQ(Publish("开盘提示"), 1);

    EXPECT_NE(PublishedXml().find(std::string("<ReciverGroupID>") + c.receivers + "</ReciverGroupID>"),
              std::string::npos)
        << PublishedXml();
  }
}

TEST_F(PublishTest, ACheckedGroupThatIsGoneLeavesNothingToPublish) {
  CheckItems({1});
  // G2 moves up into row 1, the row of the checked item, and must not receive the marquee in place
  // of G1.
  tables_.groups.erase(tables_.groups.begin() + 1);

  EXPECT_EQ(Publish("开盘提示"), 0);

  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"没有选择要发送的组！"});
  EXPECT_TRUE(module_->relay.packets.empty());
}

// The messaging module reports a publish with code 0x30003045 too; while the notice waits in the queue that
// report changes nothing.
TEST_F(PublishTest, AResultWhileTheNoticeIsQueuedIsNotReportedAgain) {
  CheckItems({1});
  AnswerSendDialog("消息发送成功");

  // Calls the view directly, because the fixture's Publish would pump the messages and deliver the
  // notice before the result below is sent.
  ASSERT_EQ(view_->Publish("开盘提示", "", "", 1), 1);
  module_->Send(CZylQorBrevResource::kCodePublishResult, static_cast<WPARAM>(-3), 0);
  win::PumpMessages();

  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kDone});
  // One notice and one closing message show that the result sent in between neither repeated nor
  // cancelled the queued one.
  EXPECT_EQ(notices_.size(), 1u);
}

// An answer to the notice still queued when the view goes is freed with it (the leak checker sees it otherwise).
TEST_F(PublishTest, AnAnswerQueuedWhenTheViewGoesIsFreed) {
  std::unique_ptr<CResponse> answer =
      CResponse::CreateSucceeded(tickerra_test::kNotifyOperation, std::make_unique<CQorNode>("Answer"));
  // The flag hands the duty to free the answer to whoever receives the message.
  answer->m_dwFlags |= CResponse::kDeletedByReceiver;
  ASSERT_TRUE(view_->PostMessage(CSendRollMsgView::kMsgNotifyAnswer, reinterpret_cast<WPARAM>(answer.get())));
  // Given up after the post has succeeded; had it failed, the test would return above and the
  // unique_ptr would still free the answer.
  answer.release();

  // The module is destroyed without pumping, so the message is still in the queue when the view
  // goes.
  module_.reset();
}

TEST_F(PublishTest, ARefusedOnlineNoticeIsReportedWithTheConnectionsReason) {
  // With this server entry, for the same route 001 the notice uses, the connection refuses the
  // notice and the handler of the fixture is not reached.
  client_->AddServer({"演示服务器", "001", tickerra_test::kUserId, "", false});
  CheckItems({1});
  AnswerSendDialog("消息发送成功");

  ASSERT_EQ(Publish("开盘提示"), 1);

  // The publish itself stands, so the closing message comes first and the reason from the
  // connection follows. A refused notice does not bring the view back.
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{kDone, "发送走马灯消息在线提示失败：\n与服务器的连接已中断！"}));
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(view_->IsWindowVisible());
}

}  // namespace
