// The forum's HTML view as its pages use it: the external object acting as the page's script, the forum
// links, the page list, cached pages, and answers of queued requests reaching the page functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forum/BBSHtmlBaseView.h"
#include "forum/ForumLinks.h"
#include "peers_test_support.h"
#include "ticklon/ZuZavuNode.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/WaitUntil.h"

namespace {

// Drives the forum view as a page's script would, through CallExternal, and checks the requests
// that reach the server handlers, the page functions recorded as script calls, and the overridden
// hooks. A page's request goes through the panel's queue, and its answer returns to the view as a
// WM_QOR_RESPONSE message, which becomes a page function call carrying a handle; records are read
// by that handle until it is cleared. Queued requests need window messages pumped before their
// results are checked, while answers sent straight to the view can be checked at once.
constexpr char kConfig[] = "C:\\ZylQor\\zylconfig\\qqconfig\\";
// The closing backslash matters to the site check: C:\forumx\page.htm shares the letters
// "C:\forum" but does not begin with this base.
constexpr char kForumBase[] = "C:\\forum\\";
constexpr char kForumPage[] = "C:\\forum\\index.htm";

// The view with its hooks recorded, and navigations kept instead of loaded when asked.
class RecordingForumView : public CBBSHtmlBaseView {
 public:
  void OnNavigationState(int code) override { states.push_back(code); }
  void OnCloseEdit(int show) override { closeEdits.push_back(show); }
  void OnOpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags) override {
    // Building a std::string needs a non-null pointer, so this counts on the view passing empty
    // strings for arguments the page left out, as the ",,,,0" expectation shows.
    openEdits.push_back(std::string(infoId) + "," + answerId + "," + bigClassId + "," + smallClassId + "," +
                        std::to_string(flags));
  }
  void OnActiveWnd(short number, LPCSTR first, LPCSTR second) override {
    activations.push_back(std::to_string(number) + "," + first + "," + second);
  }
  BOOL OnBeforeNavigate2(LPCSTR url, LPCSTR postData) override {
    // While the flag is set the base class is not asked at all, so a link to an http address can
    // be checked without a page behind it. With the flag clear the base class decides, which the
    // tests that load local pages depend on.
    if (keepNavigations) {
      navigations.emplace_back(url);
      return TRUE;
    }
    return CBBSHtmlBaseView::OnBeforeNavigate2(url, postData);
  }

  std::vector<int> states;
  std::vector<int> closeEdits;
  std::vector<std::string> openEdits;
  std::vector<std::string> activations;
  std::vector<std::string> navigations;
  bool keepNavigations = false;
};

using ScriptCall = CTicklonHtmlViewCtrl::ScriptCall;
using Args = std::vector<CString>;

class BbsBaseViewTest : public PeersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    // The own face 3 is looked up as picture 4, one higher. The contact's 85 is the custom face
    // case, which falls back to picture 1 until the contact's own file exists.
    panel_->m_myInfo.nFace = 3;
    FRIEND_INFO peer = ContactRow(kPeerId, 0, kPeerAddress);
    peer.nFace = 85;
    SetContacts({peer});
    ASSERT_TRUE(host_window_.CreateEx(0, nullptr, "", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 400}, nullptr, 0));
    ASSERT_TRUE(view_.Create(RECT{0, 0, 400, 300}, &host_window_, 1));
    // File open requests are recorded outside the fixture, so those of an earlier test would
    // otherwise be counted here.
    zylfc::ClearFileOpenRequests();
  }
  void TearDown() override {
    // Destroying the parent takes the view's child window with it, while the panel set up by the
    // base fixture is still there.
    host_window_.DestroyWindow();
    PeersTest::TearDown();
  }

  CString Call(const char* method, const Args& args = {}) {
    // The found flag separates a method that answered with an empty string from a name the
    // external object does not know; the latter fails the test. Leaving args out is how the tests
    // pass null arguments.
    BOOL found = FALSE;
    const CString answer = view_.CallExternal(method, args, &found);
    EXPECT_TRUE(found) << method;
    return answer;
  }

  // Writes a file at a Windows path of the drives' root.
  static void WriteFile(const char* windowsPath, const std::string& bytes) {
    const std::filesystem::path file = win::MapPathForCreate(windowsPath);
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is closed and complete when the statement ends and
    // the view can read it at once. Binary mode keeps the bytes as given.
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // Shows the forum's page, so that the view counts as on the forum's site.
  void ShowForumPage() {
    WriteFile(kForumPage, "<html><body>论坛</body></html>");
    // The base has to be set as well as the page shown: requests go out only when the address
    // shown lies under the base. Clearing the script calls afterwards lets a test count from zero.
    view_.SetBaseAddress(kForumBase);
    ASSERT_TRUE(view_.Navigate(kForumPage));
    view_.ClearScriptCalls();
  }

  // An answer of the operation as the queue hands it to its reply window.
  void Deliver(const char* operation, std::unique_ptr<CQorNode> tree) {
    // Ownership leaves the smart pointer here and passes to the receiver through the flag on the
    // next line; the answer must not be touched after it is sent. SendMessage returns once the
    // view has handled it, so callers need no pumping.
    CResponse* answer = CResponse::CreateSucceeded(operation, std::move(tree)).release();
    answer->m_dwFlags |= CResponse::kDeletedByReceiver;
    view_.SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(answer), 0);
  }

  // An answer tree with an "Infos/Info" per title and "Page/Total".
  static std::unique_ptr<CQorNode> InfoList(std::initializer_list<const char*> titles, int total = 0) {
    auto tree = std::make_unique<CQorNode>("Answer");
    CQorNode* infos = tree->AddNode("Infos");
    for (const char* title : titles) infos->AddNode("Info")->AddNode("Title", title);
    // The total is given apart from the titles so that the two can differ: two titles with a total
    // of 5 must reach the page as "2" and "5", not as one number used twice.
    tree->AddMultiLevelNode("Page/Total", std::to_string(total).c_str());
    return tree;
  }

  // Each request of the operation: its body (the raw text, or the body tree's XML), answered by answer.
  void Serve(const char* operation, std::function<zylhost::QorAnswer()> answer) {
    // The handler keeps the operation as a bare pointer, so pass a string literal or something
    // else that outlives it. Each request is logged in sent_ before it is answered, so a request
    // whose answer is a failure still shows there.
    client_->SetHandler(operation, [this, operation, answer](const CClntRequest& request) -> zylhost::QorAnswer {
      const std::string body =
          request.m_pBody ? request.m_pBody->ConvertToXML().GetString() : request.m_strRawText.GetString();
      sent_.push_back(operation + std::string(" ") + body);
      return answer();
    });
  }

  // The page function calls the view made, by name.
  std::vector<ScriptCall> CallsOf(const char* function) const {
    // The calls are copied, so a test may keep them while the view goes on recording or clears its
    // own list.
    std::vector<ScriptCall> calls;
    for (const ScriptCall& call : view_.GetScriptCalls())
      if (call.name == function) calls.push_back(call);
    return calls;
  }

  // The one answer the page function heard: its handle.
  DWORD AnswerHandleOf(const ScriptCall& call) const {
    // The handle is the fourth argument, as decimal text; "0" means that the page got no answer to
    // read. A call with fewer arguments makes at() throw, which fails the test.
    return static_cast<DWORD>(std::stoul(call.args.at(3).GetString()));
  }

  static std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const auto& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }

  CWnd host_window_;
  RecordingForumView view_;
};

// ---- Rights --------------------------------------------------------------------------------------------------

std::unique_ptr<CQorNode> RightsAnswer(std::initializer_list<std::pair<const char*, const char*>> children) {
  auto tree = std::make_unique<CQorNode>("Answer");
  // With no children the Rights node is still added, and the case for every right fills it through
  // GetChild(0).
  CQorNode* rights = tree->AddNode("Rights");
  for (const auto& [name, value] : children) rights->AddNode(name, value);
  return tree;
}

TEST_F(BbsBaseViewTest, RightsMapChildrenToTheirBits) {
  struct Case {
    const char* name;
    Args args;
    std::function<zylhost::QorAnswer()> answer;
    const char* expected;
    bool sent;
  };
  // The position in this list is the bit number, so the order must stay. All 17 names give 2^17 -
  // 1 = 131071. CanCommit (bit 0), CanRead (bit 4) and CanReply (bit 16) give 1 + 16 + 65536 =
  // 65553, and a CanDelete of "false" adds nothing.
  const char* kAll[] = {"CanCommit",       "CanDelete",  "CanModify",      "CanBrowse",          "CanRead",
                        "CanSee",          "CanCheckup", "CanAssignRight", "CanCreateChildSort", "CanStat",
                        "Accessory",       "Reserved1",  "Reserved2",      "CanModNoteStatus",   "CanQryDraft",
                        "CanQryChildList", "CanReply"};
  const Case cases[] = {
      {"null sort id",
       {},
       [] {
         return RightsAnswer({{"CanRead", "true"}});
       },
       "0",
       false},
      {"empty sort id",
       {""},
       [] {
         return RightsAnswer({{"CanRead", "true"}});
       },
       "0",
       false},
      {"every right",
       {"S1"},
       [&kAll] {
         auto tree = RightsAnswer({});
         CQorNode* rights = tree->GetChild(0);
         for (const char* name : kAll) rights->AddNode(name, "true");
         return zylhost::QorAnswer(std::move(tree));
       },
       "131071",
       true},
      {"some rights, as words and numbers",
       {"S1"},
       [] {
         return RightsAnswer({{"CanCommit", "TRUE"}, {"CanRead", "1"}, {"CanReply", "true"}, {"CanDelete", "false"}});
       },
       "65553",
       true},
      {"failed answer", {"S1"}, [] { return zylhost::QorAnswer(std::string("没有权限")); }, "0", true},
      {"answer without Rights",
       {"S1"},
       [] { return zylhost::QorAnswer(std::make_unique<CQorNode>("Answer")); },
       "0",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    Serve("InfoRight!CheckRight", c.answer);
    // GetRight hands back the rights themselves, with no pumping in between, unlike SendRequest. A
    // failed answer and one without a Rights node both read as "0", the same as no rights, so
    // sent_ is what tells whether the server was asked.
    EXPECT_EQ(Call("GetRight", c.args), c.expected);
    if (c.sent)
      EXPECT_EQ(sent_, std::vector<std::string>{"InfoRight!CheckRight <Business><InfoSort><InfoSortID>S1</InfoSortID>"
                                                "</InfoSort></Business>"});
    else
      EXPECT_TRUE(sent_.empty());
  }
}

// ---- The key/value map ---------------------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, KeyValueMapKeepsThePagesPairs) {
  // Reading an unknown key has a side effect: the key is entered with an empty value, as the next
  // two checks show.
  EXPECT_EQ(Call("GetCookValue", {"unknown"}), "");
  ASSERT_TRUE(view_.GetCookValues().contains("unknown"));
  EXPECT_EQ(view_.GetCookValues().at("unknown"), "");

  EXPECT_EQ(Call("SetCookValue", {"InfoSortID", "S7"}), "1");
  EXPECT_EQ(Call("GetCookValue", {"InfoSortID"}), "S7");
  EXPECT_EQ(Call("DelCookValue", {"InfoSortID"}), "1");
  // The second deletion finds nothing and answers "0", so the result tells whether the key was
  // there.
  EXPECT_EQ(Call("DelCookValue", {"InfoSortID"}), "0");
  EXPECT_EQ(Call("GetCookValue", {}), "");  // a null key is the empty one
}

// ---- Answers, records and the page functions -----------------------------------------------------------------

TEST_F(BbsBaseViewTest, AQueuedAnswerReachesItsPageFunctionAndIsReadByHandle) {
  ShowForumPage();
  Serve("QryInfoList", [] { return zylhost::QorAnswer(InfoList({"第一", "第二"}, 5)); });
  // "1" comes back before the answer does; the page hears of the answer later through
  // OnQryInfoList, which is why messages are pumped next.
  EXPECT_EQ(Call("SendRequest", {"QryInfoList", "<Info><InfoSortID>S1</InfoSortID></Info>", "7", "0"}), "1");
  ASSERT_TRUE(zyltest::PumpUntil([&] { return !CallsOf("OnQryInfoList").empty(); }));
  EXPECT_EQ(sent_, std::vector<std::string>{"QryInfoList <Info><InfoSortID>S1</InfoSortID></Info>"});

  const std::vector<ScriptCall> calls = CallsOf("OnQryInfoList");
  ASSERT_EQ(calls.size(), 1u);
  const DWORD answer = AnswerHandleOf(calls[0]);
  // Page scripts pass strings, so the numeric handle is turned into the text they would send back.
  const CString handle = std::to_string(answer).c_str();
  EXPECT_NE(answer, 0u);
  // After a success the handle is followed by "1", the two records held and the server's total of
  // 5. The same last numbers are "0" when the answer holds no records.
  EXPECT_EQ(calls[0].args, (Args{"1", "1", "", handle, "1", "2", "5", ""}));

  // Records by position; unknown answers and records read empty.
  EXPECT_EQ(Call("GetValue", {handle, "1", "Title"}), "第一");
  // Positions count from 1, and "0" ends the walk, so a page can loop on GetNextRecordPos until it
  // reads "0".
  EXPECT_EQ(Call("GetNextRecordPos", {handle, "1"}), "2");
  EXPECT_EQ(Call("GetValue", {handle, "2", "Title"}), "第二");
  EXPECT_EQ(Call("GetNextRecordPos", {handle, "2"}), "0");
  struct Read {
    const char* name;
    Args args;
  };
  // A page cannot tell these cases apart: an unknown handle, a position outside 1 to 2, a missing
  // child and text that is no number all read as an empty string.
  const Read empties[] = {
      {"answer 0", {"0", "1", "Title"}},
      {"unknown answer", {"4242", "1", "Title"}},
      {"record 0", {handle, "0", "Title"}},
      {"record past the end", {handle, "3", "Title"}},
      {"missing child", {handle, "1", "Nothing"}},
      {"not a number", {"x", "1", "Title"}},
      {"no arguments", {}},
  };
  for (const Read& read : empties) {
    SCOPED_TRACE(read.name);
    EXPECT_EQ(Call("GetValue", read.args), "");
  }
  EXPECT_EQ(Call("GetNextRecordPos", {"0", "1"}), "0");

  // Clearing frees only what a live handle names.
  Call("ClearResponse", {"4242"});
  // "0" is what a page holds when it got no answer, so clearing it must leave the live answers
  // alone; the next read proves that the first one survived.
  Call("ClearResponse", {"0"});
  EXPECT_EQ(Call("GetValue", {handle, "1", "Title"}), "第一");
  Call("ClearResponse", {handle});
  EXPECT_EQ(Call("GetValue", {handle, "1", "Title"}), "");
  EXPECT_EQ(view_.GetAnswers().Count(), 0);
}

TEST_F(BbsBaseViewTest, AnswersWithoutRecordsOrThatFailedReachThePageWithoutAnAnswer) {
  // The page function's name is not simply the operation with "On" before it: QryChildInfoSort
  // calls OnQryChildSort. Three of the five answers below reach the page, in the order in which
  // they were delivered.
  Deliver("QryInfo", std::make_unique<CQorNode>("Answer"));
  Deliver("QryChildInfoSort", nullptr);
  // Built by hand because Deliver makes succeeded answers only; the flag still has to be set
  // before the pointer is handed over.
  CResponse* failed = CResponse::CreateFailed("GetSortRight", "没有这个分类").release();
  failed->m_dwFlags |= CResponse::kDeletedByReceiver;
  view_.SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(failed), 0);
  Deliver("DelInfo", InfoList({"x"}));    // no page function
  Deliver("QryInfoDt", InfoList({"x"}));  // not a page's request

  const std::vector<ScriptCall>& calls = view_.GetScriptCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "OnQryInfo");
  EXPECT_EQ(calls[0].args, (Args{"1", "1", "", "0", "0", "0", "0", ""}));
  EXPECT_EQ(calls[1].name, "OnQryChildSort");
  EXPECT_EQ(calls[1].args, (Args{"1", "1", "", "0", "0", "0", "0", ""}));
  EXPECT_EQ(calls[2].name, "OnGetSortRight");
  // A failure puts "0" in the first two places and its message in the third. The handle stays "0",
  // so there is nothing for the page to clear.
  EXPECT_EQ(calls[2].args, (Args{"0", "0", "没有这个分类", "0", "0", "0", "0", ""}));
  // DelInfo and QryInfoDt carried a record each and still left nothing stored: an answer that no
  // page function announces could not be cleared by any page.
  EXPECT_EQ(view_.GetAnswers().Count(), 0);
  // Each answer moved the panel's queue on.
  EXPECT_TRUE(TakePosted(panel_->GetSafeHwnd(), kMsgNextRequest));
}

TEST_F(BbsBaseViewTest, PostTextsShowEmotionsAndTheOwnersAttachmentCountIsChecked) {
  // The picture is put in place before the text is read, and [em2] then becomes an image tag
  // naming 2.gif in the emotion folder.
  WriteFile("C:\\ZylQor\\zylconfig\\qqconfig\\emotion\\2.gif", "GIF89a");
  auto tree = std::make_unique<CQorNode>("Answer");
  CQorNode* infos = tree->AddNode("Infos");
  // The two posts differ in their owner alone, so the differing DtCount values below can come from
  // nothing else.
  for (const char* owner : {kOwnId, kPeerId}) {
    CQorNode* info = infos->AddNode("Info");
    info->AddNode("Owner", owner);
    info->AddNode("ShortContent", "好[em2]<img src=\"show.aspx?InfoDtID=9\">");
    info->AddNode("DtCount", "3");
  }
  Deliver("QryInfo", std::move(tree));
  const CString handle = std::to_string(AnswerHandleOf(CallsOf("OnQryInfo").at(0))).c_str();

  // The emotion code is replaced, while the image tag already in the post comes through unchanged.
  EXPECT_EQ(
      Call("GetValue", {handle, "1", "ShortContent"}),
      "好<IMG src=\"C:\\ZylQor\\zylconfig\\qqconfig\\emotion\\2.gif\" border=0><img src=\"show.aspx?InfoDtID=9\">");
  EXPECT_EQ(Call("GetValue", {handle, "1", "DtCount"}), "2");  // the own post: one attachment shown already
  EXPECT_EQ(Call("GetValue", {handle, "2", "DtCount"}), "3");
}

// ---- Sending requests ----------------------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, PagesSendOnlyTheForumsOperationsAndOnlyFromTheForumsSite) {
  Serve("QryInfo", [] { return zylhost::QorAnswer(InfoList({"x"})); });
  // AddFriend has a handler so that a request wrongly let through would show up in sent_ instead
  // of passing unnoticed.
  Serve("AddFriend", [] { return zylhost::QorAnswer(std::make_unique<CQorNode>("Answer")); });

  // No page shown yet.
  EXPECT_EQ(Call("SendRequest", {"QryInfo", "<a/>", "0", "0"}), "1");
  // A page of another site.
  WriteFile("C:\\forumx\\page.htm", "<html><body>x</body></html>");
  // The base is set before this page is shown, so the page's address, not a missing base, is what
  // keeps the request back.
  view_.SetBaseAddress(kForumBase);
  ASSERT_TRUE(view_.Navigate("C:\\forumx\\page.htm"));
  // SendRequest answers "1" even for requests it drops, so a page cannot learn of it here; the
  // test has to look at sent_ and at the queue.
  EXPECT_EQ(Call("SendRequest", {"QryInfo", "<a/>", "0", "0"}), "1");
  // The forum's page, an operation outside the table, a null operation.
  ShowForumPage();
  EXPECT_EQ(Call("SendRequest", {"AddFriend", "<a/>", "0", "0"}), "1");
  EXPECT_EQ(Call("SendRequest", {}), "1");
  // Whatever is waiting is handled first; without this an empty sent_ could merely mean that a
  // request had not gone out yet.
  while (win::PumpMessages() > 0) {
  }
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(panel_->m_requests.GetCount(), 0);

  // A forum operation from the forum's page goes.
  EXPECT_EQ(Call("SendRequest", {"QryInfo", "<a/>", "0", "0"}), "1");
  ASSERT_TRUE(zyltest::PumpUntil([&] { return !CallsOf("OnQryInfo").empty(); }));
  EXPECT_EQ(sent_, std::vector<std::string>{"QryInfo <a/>"});
}

TEST(ForumSite, OnlyTheBaseAndWhatFollowsItAsAPathArePagesOfTheSite) {
  struct Case {
    const char* address;
    const char* base;
    bool expected;
  };
  const Case cases[] = {
      {"http://forum.example", "http://forum.example", true},
      {"http://forum.example/Qor_BBS/x.aspx", "http://forum.example", true},
      {"HTTP://Forum.Example/x", "http://forum.example", true},
      {"http://forum.example?x=1", "http://forum.example", true},
      {"http://forum.example.evil.net/x", "http://forum.example", false},
      {"http://forum.example@evil.net/x", "http://forum.example", false},
      {"http://forum.example:81/x", "http://forum.example", false},
      {"http://other.example/x", "http://forum.example", false},
      {"http://forum.example/bbs/x", "http://forum.example/bbs/", true},
      {"http://forum.example/bbsx", "http://forum.example/bbs", false},
      {"", "http://forum.example", false},
      {"http://forum.example/x", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(murmelo::IsPageOfSite(c.address, c.base), c.expected) << c.address;
}

// ---- Forum links ---------------------------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, AttachmentLinksAskForTheAttachmentOrSayWhyNot) {
  std::vector<std::string> asked;
  client_->SetHandler("QryInfoDt", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    asked.push_back(request.m_pBody->ConvertToXML().GetString());
    return std::make_unique<CQorNode>("Answer");
  });
  view_.SetCookValue("InfoSortID", "S9");
  // Stands for a download already under way: the link whose first part is "listed" must send
  // nothing and give no notice.
  view_.DownloadList().push_back("listed");
  struct Case {
    const char* name;
    const char* link;
    std::vector<std::string> notices;
    std::vector<std::string> asked;
  };
  // A link goes through with two "_*_" separators and an "@". Without the "@" the notice depends
  // on whether "Dt" occurs in the text. In "17_*_*_b@c" the underscore in the middle cannot serve
  // both separators, so it counts as having one.
  const Case cases[] = {
      {"no @ and no Dt", "hfile(UserID:001001000001)[17_*_a_*_b]", {"页面还没更新完毕，请稍等！"}, {}},
      {"no @ but a Dt", "hfile(UserID:001001000001)[Dt17_*_a_*_b]", {"此附件代码有误，无法下载！"}, {}},
      {"@ with one separator", "hfile(UserID:001001000001)[17_*_a@b]", {}, {}},
      {"separators overlapping", "hfile(UserID:001001000001)[17_*_*_b@c]", {}, {}},
      {"already being downloaded", "hfile(UserID:001001000001)[listed_*_a_*_b@c]", {}, {}},
      {"no argument", "hfile(UserID:001001000001)", {}, {}},
      {"an attachment",
       "hfile(UserID:001001000001)[17_*_pic_*_a.jpg@Dt]",
       {},
       {"<Business><InfoDt><InfoDtID>17</InfoDtID></InfoDt></Business>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    asked.clear();
    view_.ClickLink((std::string("app:") + c.link).c_str());
    // For cases that expect no request this is true at once, so the loop after it does the real
    // work: it handles the waiting messages and gives an unwanted request the chance to appear.
    ASSERT_TRUE(zyltest::PumpUntil([&] { return asked.size() >= c.asked.size(); }));
    while (win::PumpMessages() > 0) {
    }
    EXPECT_EQ(NoticeTexts(), c.notices);
    EXPECT_EQ(asked, c.asked);
  }
  // The attachment's answer ends its download context.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return view_.GetAttachmentRequests().empty(); }));
}

TEST_F(BbsBaseViewTest, TheDownloadMessageQueuesOnlyAttachmentsTheViewAskedFor) {
  // 12345 matches no request the view has made, so the message must answer 0 and leave the queue
  // empty instead of taking the number at its word.
  EXPECT_EQ(view_.SendMessage(CBBSHtmlBaseView::kMsgDownloadAttachment, 0, 12345), 0);
  EXPECT_EQ(panel_->m_requests.GetCount(), 0);
}

TEST_F(BbsBaseViewTest, AttachmentListsAreQueuedWithTheirItemAndSort) {
  std::vector<std::string> asked;
  client_->SetHandler("QryInfoDtList", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    asked.push_back(request.m_pBody->ConvertToXML().GetString());
    return InfoList({"x"});
  });
  // Of the five arguments the first and the fourth reach the request, as InfoID and InfoSortID;
  // "a", "b" and "3" do not appear in the body.
  Call("QryInfoDtList", {"I5", "a", "b", "S2", "3"});
  ASSERT_TRUE(zyltest::PumpUntil([&] { return !asked.empty(); }));
  EXPECT_EQ(asked[0], "<Business><Info><InfoID>I5</InfoID><InfoSortID>S2</InfoSortID></Info></Business>");
  // Read before the remaining messages are pumped, while the request is still at the head of the
  // queue; handling its answer lets the queue move on.
  EXPECT_EQ(panel_->m_requests.GetHead()->m_nMode, CClntRequest::kPostMode);
  while (win::PumpMessages() > 0) {
  }
  // The answer holds a record, yet no page function is called for this operation.
  EXPECT_TRUE(view_.GetScriptCalls().empty());
}

TEST_F(BbsBaseViewTest, LocalFileLinksOpenOnlyPlainNamesOfTheLocalCopies) {
  struct Case {
    const char* name;
    const char* link;
    bool opened;
  };
  // The text before the separator becomes the title and the rest the file name, joined to the ZDep
  // folder. An empty title, a missing separator, a ".." step or a drive letter opens nothing.
  const Case cases[] = {
      {"plain name", "lfile(UserID:001001000001)[报告_*_a.doc]", true},
      {"separator first", "lfile(UserID:001001000001)[_*_a.doc]", false},
      {"parent folder", "lfile(UserID:001001000001)[t_*_..\\a.doc]", false},
      {"drive path", "lfile(UserID:001001000001)[t_*_C:\\a.doc]", false},
      {"no separator", "lfile(UserID:001001000001)[a.doc]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearFileOpenRequests();
    // The command is handed over directly, so it goes without the "app:" that ClickLink needs in
    // front.
    view_.OnAppCmd(c.link);
    const auto requests = zylfc::FileOpenRequests();
    ASSERT_EQ(requests.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(requests[0].path, std::string(kConfig) + "ZDep\\a.doc");
      EXPECT_EQ(requests[0].title, "报告");
    }
  }
}

TEST_F(BbsBaseViewTest, NavigationLinksOpenTheSortsIndex) {
  view_.keepNavigations = true;
  view_.SetBaseAddress("http://forum.example/bbs/");
  // The trailing "xyz" is left out of the address: InfoID keeps "I77@Tb012", and the "012" after
  // "Tb" becomes the end of the sort id 000001012.
  view_.OnAppCmd("zylbbs(UserID:001001000001)[NewIndex:I77@Tb012xyz]");
  view_.OnAppCmd("zylbbs(UserID:001001000001)[NewIndeX:I77@Tb012xyz]");  // another command
  view_.OnAppCmd("zylbbs(UserID:001001000001)[NewIndex:I77xyz]");        // no sort
  view_.OnAppCmd("zylbbs(UserID:001001000001)[]");
  // One navigation for four commands: the command name is matched with its letter case, and a link
  // without "@Tb" names no sort to open.
  ASSERT_EQ(view_.navigations.size(), 1u);
  EXPECT_EQ(view_.navigations[0],
            "http://forum.example/bbs/Info.html?InfoID=I77@Tb012&InfoSortID=000001012&Manager=&SortName=&PageNo=1");
}

// ---- The page list, back and forward -------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, ThePageListFollowsTheLocalPagesVisited) {
  for (const char* page : {"C:\\bbs\\a.htm", "C:/bbs/b.htm", "http://forum.example/x", "res://murmelo/y"})
    view_.OnDocumentComplete(page);
  // Backslashes are stored as slashes, so both spellings of a local path compare equal; the http
  // and res addresses are not entered.
  EXPECT_EQ(view_.GetPages(), (std::vector<CString>{"C:/bbs/a.htm", "C:/bbs/b.htm"}));
  EXPECT_EQ(view_.states, (std::vector<int>{2, 3, 2}));

  view_.states.clear();
  view_.OnDocumentComplete("C:/bbs/c.htm");
  EXPECT_EQ(Call("GetLocation", {"1"}), "");  // at the end: nothing, and the current page stays
  EXPECT_EQ(view_.GetCurrentPage(), 2);
  EXPECT_EQ(Call("GetLocation", {"-1"}), "C:/bbs/b.htm");
  // "0" steps back just as "-1" does, here from b at index 1 to a at index 0.
  EXPECT_EQ(Call("GetLocation", {"0"}), "C:/bbs/a.htm");
  EXPECT_EQ(Call("GetLocation", {"-1"}), "");
  EXPECT_EQ(view_.GetCurrentPage(), 0);
  EXPECT_EQ(Call("GetLocation", {"1"}), "C:/bbs/b.htm");
  EXPECT_EQ(view_.states, (std::vector<int>{3, 2, 4, 3, 3}));

  // The page shown completing again (a query added): no new entry, the state of its ends.
  view_.states.clear();
  // Letter case and the query are ignored when the completed address is compared with the current
  // page; otherwise this would cut the list after b and add a second b. In the middle of the list
  // no state is reported.
  view_.OnDocumentComplete("C:/BBS/B.htm?page=2");
  EXPECT_EQ(view_.GetPages().size(), 3u);
  EXPECT_TRUE(view_.states.empty());
  Call("GetLocation", {"-1"});
  view_.states.clear();
  // At the first entry the same kind of repeat does report a state, 1, because this page is an end
  // of the list.
  view_.OnDocumentComplete("C:/bbs/a.htm");
  EXPECT_EQ(view_.states, (std::vector<int>{1}));

  // A new page from the middle drops the pages after it; a refreshed page is not entered.
  view_.states.clear();
  view_.OnDocumentComplete("C:/bbs/d.htm");
  EXPECT_EQ(view_.GetPages(), (std::vector<CString>{"C:/bbs/a.htm", "C:/bbs/d.htm"}));
  // The skip is used up by one completion: e.htm is passed over and f.htm is entered again.
  view_.SkipNextCompletion();
  view_.OnDocumentComplete("C:/bbs/e.htm");
  view_.OnDocumentComplete("C:/bbs/f.htm");
  EXPECT_EQ(view_.GetPages(), (std::vector<CString>{"C:/bbs/a.htm", "C:/bbs/d.htm", "C:/bbs/f.htm"}));
}

TEST_F(BbsBaseViewTest, BackAndForwardGoThroughThePageOrTheBrowsersHistory) {
  // Until SetHtmlType is called with "1", back and forward are left to the page's ChangeUrl
  // function, with -1 and 1, and the browser's own command changes report no state.
  view_.OnGoBack();
  view_.OnGoForWord();
  view_.OnCommandStateChange(1, TRUE);
  ASSERT_EQ(view_.GetScriptCalls().size(), 2u);
  EXPECT_EQ(view_.GetScriptCalls()[0].args, Args{"-1"});
  EXPECT_EQ(view_.GetScriptCalls()[1].args, Args{"1"});
  EXPECT_EQ(view_.GetScriptCalls()[1].name, "ChangeUrl");
  EXPECT_TRUE(view_.states.empty());

  // From here the browser's history is used, so ChangeUrl must stay silent. Two real pages are
  // loaded because history needs somewhere to go back to.
  Call("SetHtmlType", {"1"});
  view_.ClearScriptCalls();
  WriteFile("C:\\bbs\\one.htm", "<html><body>one</body></html>");
  WriteFile("C:\\bbs\\two.htm", "<html><body>two</body></html>");
  ASSERT_TRUE(view_.Navigate("C:\\bbs\\one.htm"));
  ASSERT_TRUE(view_.Navigate("C:\\bbs\\two.htm"));
  view_.OnGoBack();
  EXPECT_NE(view_.GetHtmlStr().Find("one"), -1);
  view_.OnGoForWord();
  EXPECT_NE(view_.GetHtmlStr().Find("two"), -1);
  EXPECT_TRUE(CallsOf("ChangeUrl").empty());

  view_.states.clear();
  // Command 1 gives 4 when enabled and 2 when disabled, command 2 gives 3 and 1, and command 3
  // gives nothing, hence four states from five changes.
  const std::pair<long, BOOL> changes[] = {{1, TRUE}, {1, FALSE}, {2, TRUE}, {2, FALSE}, {3, TRUE}};
  for (const auto& [command, enable] : changes) view_.OnCommandStateChange(command, enable);
  EXPECT_EQ(view_.states, (std::vector<int>{4, 2, 3, 1}));
}

// ---- Cached pages --------------------------------------------------------------------------------------------

class CachedPageTest : public BbsBaseViewTest {
 protected:
  // The doubled backslash names the same file as the single one used in Cache.
  static constexpr char kCacheFile[] = "C:\\ZylQor\\zylconfig\\qqconfig\\\\S1\\I1.xml";

  // The cached page, stamped 2026-03-04 05:06:07.
  static void Cache(const std::string& xml) {
    // Writing an empty file first creates the S1 folder, and the next call then fills in the
    // content with its time stamp.
    WriteFile("C:\\ZylQor\\zylconfig\\qqconfig\\S1\\I1.xml", "");
    // Date and time are passed as plain decimal numbers, so 05:06:07 becomes 50607. Written with
    // its leading zero it would be an octal literal with another value.
    ASSERT_EQ(CZylDataChannelCtrl::write_ZfcFile(kCacheFile, xml.data(), 0, static_cast<int>(xml.size()), 20260304,
                                                 50607, "设置文件", 0),
              1);
  }
};

TEST_F(CachedPageTest, APageOfTheSameTimeIsShownThroughOnQryInfo) {
  Cache(
      "<Business><Infos><Info><Title>甲</Title></Info><Info><Title>乙</Title></Info></Infos>"
      "<Page><Total>7</Total></Page></Business>");
  // The cached page comes through the same OnQryInfo call as a server answer, with a handle, its
  // two records and the total of 7, so a page reads both alike. No messages are pumped, as the
  // call is made before GetHistory returns.
  EXPECT_EQ(Call("GetHistory", {"I1", "S1", "2026-03-04 05:06:07"}), "1");
  const std::vector<ScriptCall> calls = CallsOf("OnQryInfo");
  ASSERT_EQ(calls.size(), 1u);
  const CString handle = std::to_string(AnswerHandleOf(calls[0])).c_str();
  EXPECT_EQ(calls[0].args, (Args{"1", "1", "", handle, "1", "2", "7", ""}));
  EXPECT_EQ(Call("GetValue", {handle, "2", "Title"}), "乙");
}

TEST_F(CachedPageTest, OtherPagesAnswerFalseWithoutCallingThePage) {
  const std::string page = "<Business><Infos><Info><Title>甲</Title></Info></Infos></Business>";
  struct Case {
    const char* name;
    std::string content;
    Args args;
  };
  // The time must match to the second. The id "..\S1\I1" would lead back to the very file that was
  // cached, so it is the id's form that has to be refused, not a missing file.
  const Case cases[] = {
      {"another time", page, {"I1", "S1", "2026-03-04 05:06:08"}},
      {"missing file", page, {"I2", "S1", "2026-03-04 05:06:07"}},
      {"not XML", "<Business><Infos>", {"I1", "S1", "2026-03-04 05:06:07"}},
      {"no Business", "<Other><Infos/></Other>", {"I1", "S1", "2026-03-04 05:06:07"}},
      {"id leaving the folder", page, {"..\\S1\\I1", "S1", "2026-03-04 05:06:07"}},
      {"sort id with a separator", page, {"I1", "x\\S1", "2026-03-04 05:06:07"}},
      {"null arguments", page, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is rewritten for every case, so the refusals for a wrong time or id happen with a
    // readable page in place.
    Cache(c.content);
    EXPECT_EQ(Call("GetHistory", c.args), "0");
    EXPECT_TRUE(view_.GetScriptCalls().empty());
  }
}

TEST_F(CachedPageTest, ABusinessNodeInsideTheDocumentIsFoundAndAPageWithoutRecordsHasNoAnswer) {
  Cache("<Root><Business><Infos/><Page><Total>x</Total></Page></Business></Root>");
  EXPECT_EQ(Call("GetHistory", {"I1", "S1", "2026-03-04 05:06:07"}), "1");
  // Having no records is not a failure: GetHistory still answers "1" and the page is called, but
  // with handle "0", and the total "x" is passed on as "0".
  EXPECT_EQ(CallsOf("OnQryInfo").at(0).args, (Args{"1", "1", "", "0", "0", "0", "0", ""}));
  EXPECT_EQ(view_.GetAnswers().Count(), 0);
}

// ---- Faces, own user -----------------------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, FacesAreThePicturesOfTheUsersFaceNumbers) {
  const CString usersData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData);
  const std::string customFace = std::string(usersData.GetString()) + "\\000001\\001001000002\\face1.bmp";
  WriteFile("C:\\ZylQor\\zylconfig\\qqconfig\\face\\4-1.bmp", "BM");  // the own face 3 in state 1
  WriteFile("C:\\ZylQor\\zylconfig\\qqconfig\\face\\1-0.bmp", "BM");
  struct Case {
    const char* name;
    Args args;
    std::string expected;
  };
  auto img = [](const std::string& path) { return "<img src=\"" + path + "\" border=0><br><br>"; };
  const std::string missing = "<p>没有找到头像文件</p>";
  // These run before the contact's own picture is written. A user without a usable picture gets
  // number 1 in the requested state, and when that file is missing too, as for state 2, the text
  // saying so.
  const std::vector<Case> before = {
      {"own face", {kOwnId, "1"}, img(std::string(kConfig) + "face\\4-1.bmp")},
      {"custom face without its file", {kPeerId, "0"}, img(std::string(kConfig) + "face\\1-0.bmp")},
      {"not a contact", {"001001000099", "0"}, img(std::string(kConfig) + "face\\1-0.bmp")},
      {"id leaving the folder", {"..\\x", "0"}, img(std::string(kConfig) + "face\\1-0.bmp")},
      {"no picture of the state", {"001001000099", "2"}, missing},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call("GetFaceByID", c.args), c.expected.c_str());
  }
  // Written only now, because the file's presence changes the answer for the same contact. The
  // second call finding it shows that the earlier fallback was not remembered.
  WriteFile(customFace.c_str(), "BM");
  EXPECT_EQ(Call("GetFaceByID", {kPeerId, "0"}), img(customFace).c_str());
}

TEST_F(BbsBaseViewTest, ScriptMethodsReadTheOwnUserAndReachTheEditorHooks) {
  EXPECT_EQ(Call("GetMyUserID"), kOwnId);
  EXPECT_EQ(Call("GetMyUserDN"), kOwnAddress);
  EXPECT_EQ(Call("GetMyQorAccount"), "wang@branch");
  EXPECT_EQ(Call("GetDepartMentID"), "");
  Call("CloseEdit");
  // Text from the page also ends in OnCloseEdit with 0, which makes the second of the two zeros
  // below.
  view_.OnPageText("x");
  EXPECT_EQ(view_.closeEdits, (std::vector<int>{0, 0}));
  Call("OpenEdit", {"I1", "A2", "", "S4", "22"});
  // Missing arguments arrive as empty strings and a flag value of 0.
  Call("OpenEdit", {});
  EXPECT_EQ(view_.openEdits, (std::vector<std::string>{"I1,A2,,S4,22", ",,,,0"}));
  Call("ActiveWnd", {"3", "a", "b"});
  EXPECT_EQ(view_.activations, std::vector<std::string>{"3,a,b"});
}

// ---- Painting ------------------------------------------------------------------------------------------------

TEST_F(BbsBaseViewTest, AViewWithoutAPageShowsTheButtonFace) {
  const std::optional<win::Picture> picture = win::RenderWindow(view_.GetSafeHwnd());
  // Rendering may give no picture, and this stops the test before the empty optional is read.
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(10, 10), ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace
