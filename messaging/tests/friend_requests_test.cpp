// The session's requests about users and the own profile, against a server that records every request and
// answers from fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "murmelo_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklon/ZuZavuNode.h"
#include "win/log.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;

namespace fs = std::filesystem;
using zylhost::QorAnswer;

// The server is registered under this route, the user folder is named after it, and recorded
// requests are compared with it.
constexpr char kRequestRoute[] = "R01";
constexpr char kSelfId[] = "10001";

constexpr char kFoundId[] = "200020002000200";  // the answer's id, cut to 15 characters
// The raw answer differs from the row it must give: the id has 17 characters, the birthday carries
// a time, and there is no nickname at all.
constexpr char kFoundFriend[] =
    "<Answer><Friend><FriendID>200020002000200XY</FriendID><QorAccount>li@zylqor</QorAccount><Face>12</Face>"
    "<DN>10.0.0.7:4000</DN><Sex>女</Sex><Birthday>1980-02-03T00:00:00</Birthday><LoginStatus>2</LoginStatus>"
    "</Friend></Answer>";

// One request as the server received it.
struct SentRequest {
  std::string operation;
  std::string route;
  // FindFriend is expected to send kWaitMode here, the group queries 4 and the user queries 0.
  int mode = 0;
  std::string body;                // the "Business" tree as XML
  std::shared_ptr<CQorNode> tree;  // the same, to read values
  // Stays 0 for a request without an attachment, whatever length the request itself names.
  DWORD attachmentLength = 0;

  // The path starts below the "Business" root, as in "User/Face". The tree must have been set,
  // which Record does for each entry.
  std::string Value(const char* path) const { return tree->GetValue(path).GetString(); }
};

// Uses EXPECT_TRUE because the ASSERT macros can't return from a function with a result. Bad XML
// therefore fails the test, but the caller still gets a tree and goes on.
std::unique_ptr<CQorNode> TreeOf(const char* xml) {
  auto tree = std::make_unique<CQorNode>();
  EXPECT_TRUE(tree->LoadXML(xml)) << xml;
  return tree;
}

// Each test sets the session's fields directly instead of logging in, gives the server an answer
// per operation with Answer, calls the session, and then compares sent_, the found row and the
// notices. The answers are served by handlers that point back to this fixture.
class FriendRequestsTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    MurmeloRootTest::SetUp();
    auto client = std::make_unique<zylhost::CZylQorClientResource>(&host_.Log());
    // The raw pointer is taken before the move below hands the resource to the host. It is only
    // borrowed, for changing handlers and the link state while the host still holds the resource.
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接", std::move(client)));
    // Route and own id must be the ones given to the session below, since its requests name the
    // server by route alone.
    client_->AddServer({"演示服务器", kRequestRoute, kSelfId, "127.0.0.1:8702", true});
    ASSERT_TRUE(zylfc::SetUserFolders(kRequestRoute, kSelfId));
    // The same user folder as seen on the real disk: drive C: of the tests lies under root_ as
    // "c". The custom face test removes its picture through this path.
    userData_ = root_ / "c/zylqor/users" / kRequestRoute / kSelfId;
    fs::create_directories(userData_);
    // Notices are kept outside the fixture, so one from an earlier test would spoil the checks for
    // an empty list.
    zylfc::ClearNotices();

    session_.m_strRoute = kRequestRoute;
    // The own record is filled with values that differ from those of the contacts and of the
    // server's answer, so a test can tell which source a found row came from.
    DIRode& own = session_.m_myInfo;
    own.strUserID = kSelfId;
    own.strAccount = "me@zylqor";
    own.strNickname = "我";
    own.strNetAddress = "10.0.0.5:4000";
    own.nFace = 7;
    own.nStatus = DIRode::kLeft;
  }
  void TearDown() override {
    // The host goes down first, while the session and the list its handlers write to still exist;
    // members are destroyed only after TearDown.
    host_.Shutdown();
    MurmeloRootTest::TearDown();
  }

  // The server answers operation with the tree of xml, or fails with the reason when xml is null.
  void Answer(const char* operation, const char* xml, const char* reason = "服务器忙") {
    // The handler keeps the bare pointers xml and reason, so both must outlive it; string literals
    // and the constants above do. Tests call Answer again for the same operation to switch between
    // success and failure.
    client_->SetHandler(operation, [this, xml, reason](const CClntRequest& request) -> QorAnswer {
      // Recording comes before the outcome is chosen, so a request that the server refuses is
      // counted in sent_ too.
      Record(request);
      // A string as the answer means failure, with the string as the reason; a tree means success.
      if (!xml) return std::string(reason);
      return TreeOf(xml);
    });
  }
  // Copies what the tests need out of the request, so that the entries don't depend on it once the
  // handler has returned.
  void Record(const CClntRequest& request) {
    SentRequest sent;
    sent.operation = win::FieldText(request.m_szOperation);
    sent.route = win::FieldText(request.m_szRoute);
    sent.mode = request.m_nMode;
    sent.body = request.m_pBody->ConvertToXML().GetString();
    // Parsed again from the text rather than shared with the request, which also proves that the
    // body is well-formed XML.
    sent.tree = TreeOf(sent.body.c_str());
    sent.attachmentLength = request.m_pAttachment ? request.m_dwAttachmentLength : 0;
    sent_.push_back(std::move(sent));
  }
  // One string per request, in order of arrival. Comparing the whole list checks the number of
  // requests, their order and the order of the elements at once.
  std::vector<std::string> SentBodies() const {
    std::vector<std::string> bodies;
    for (const SentRequest& sent : sent_) bodies.push_back(sent.operation + " " + sent.body);
    return bodies;
  }
  // Gives the id of the first found row, or an empty string when there is none. It takes the
  // display lock itself, for the length of the call.
  std::string FoundId() {
    CQQDisplayLock lock;
    return session_.m_foundUser.IsEmpty() ? "" : win::FieldText(session_.m_foundUser.Rows().front().szUserID);
  }
  // A file of that size in "C:\files" that takes no disk.
  void MakeSparseFile(const char* name, std::uintmax_t size) {
    const fs::path file = root_ / "c/files" / name;
    fs::create_directories(file.parent_path());
    // The temporary stream creates an empty file and closes it at once; resize_file needs a file
    // that already exists.
    std::ofstream{file};
    fs::resize_file(file, size);
  }
  // The two contacts differ in what the session decides by: 20002 is in group 2 and has an
  // address, 20003 is in group 0 and has none.
  void FillContacts() {
    FRIEND_INFO li = ContactRow("20002", 2, "10.0.0.2:4000");
    li.strAccount = "li@zylqor";
    li.nFace = 5;
    FRIEND_INFO wang = ContactRow("20003", 0);
    wang.strAccount = "wang@zylqor";
    session_.AppendContacts(std::vector<FRIEND_INFO>{li, wang});
  }

  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  fs::path userData_;
  // In order of arrival. Loops clear it at the start of each case so that counts and index 0 refer
  // to that case alone.
  std::vector<SentRequest> sent_;
  // Declared last and so destroyed first, before the host and the list of requests.
  TestSession session_;
};

// ---- FindFriend -------------------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, FindFriendAsksByAccountOrByIdAndReadsTheRow) {
  Answer("FindFriend", kFoundFriend);
  // The second argument picks the key: 1 sends it as QorAccount, 0 as UserID together with the
  // ByUserID flag.
  EXPECT_EQ(session_.FindFriend("li@zylqor", 1), 1);
  EXPECT_EQ(session_.FindFriend("20002", 0), 1);
  EXPECT_EQ(SentBodies(), (std::vector<std::string>{
                              "FindFriend <Business><User><QorAccount>li@zylqor</QorAccount></User></Business>",
                              "FindFriend <Business><User><UserID>20002</UserID></User><ByUserID>true</ByUserID>"
                              "</Business>"}));
  EXPECT_EQ(sent_[0].route, kRequestRoute);
  EXPECT_EQ(sent_[0].mode, CClntRequest::kWaitMode);

  CQQDisplayLock lock;
  // Two searches have succeeded by now, so a single row shows that the second replaced the first
  // instead of being added to it.
  ASSERT_EQ(session_.m_foundUser.GetCount(), 1);
  const FRIEND_INFO& row = session_.m_foundUser.Rows().front();
  EXPECT_EQ(win::FieldText(row.szUserID), kFoundId);
  EXPECT_EQ(row.strAccount, "li@zylqor");
  // The answer has no nickname, so the part of the account before the "@" stands in: "li@zylqor"
  // gives "li".
  EXPECT_EQ(row.strNickname, "li");
  EXPECT_EQ(row.nFace, 12);
  EXPECT_EQ(row.strNetAddress, "10.0.0.7:4000");
  EXPECT_EQ(row.strSex, "女");
  // Only the date is kept of "1980-02-03T00:00:00".
  EXPECT_EQ(row.strBirthday, "1980-02-03");
  EXPECT_EQ(row.nStatus, kFriendAway);
  EXPECT_EQ(row.nListed, 1);
  EXPECT_EQ(row.nDeleted, 0);
}

TEST_F(FriendRequestsTest, FindFriendFailsSilentlyAndLeavesNoRow) {
  const struct {
    const char* name;
    const char* xml;  // null: the server fails
    bool linkUp;
  } cases[] = {
      {"the server fails", nullptr, true},
      {"the answer names no friend", "<Answer><Users/></Answer>", true},
      {"the request can't be sent", kFoundFriend, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A row from an earlier search is put in first; without it, an empty result would not show
    // that a failed search clears the old row.
    session_.m_foundUser.Replace({ContactRow("old")});
    Answer("FindFriend", c.xml);
    // In the last case the server has a good answer ready, so the failure can only come from the
    // link.
    client_->SetLinkUp(kRequestRoute, c.linkUp);
    EXPECT_EQ(session_.FindFriend("nobody", 0), 0);
    EXPECT_EQ(FoundId(), "");
  }
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(FriendRequestsTest, ReadFindFriendWantsAnAnswerTree) {
  session_.m_foundUser.Replace({ContactRow("old")});
  // Both calls skip the server and hand the reader a response directly: first none at all, then a
  // successful one that carries no tree. Success alone is not enough.
  EXPECT_FALSE(session_.ReadFindFriend(nullptr));
  EXPECT_FALSE(session_.ReadFindFriend(CResponse::CreateSucceeded("FindFriend", nullptr).get()));
  EXPECT_EQ(FoundId(), "");
  // The response is a temporary that lives until the end of this statement, so the raw pointer is
  // valid for the whole call.
  EXPECT_TRUE(session_.ReadFindFriend(CResponse::CreateSucceeded("FindFriend", TreeOf(kFoundFriend)).get()));
  EXPECT_EQ(FoundId(), kFoundId);
}

// ---- QueryUser ----------------------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, QueryUserTakesTheOwnRowTheTableOrTheServer) {
  FillContacts();
  Answer("FindFriend", kFoundFriend);
  // The own id is answered from the own record even with refresh set, so it costs no request. For
  // a listed contact refresh decides: 20003 comes from the table without it, and from the server
  // with it, which shows in the id kFoundId and in one request.
  const struct {
    const char* name;
    const char* key;
    int byAccount;
    int refresh;
    int result;
    const char* foundId;
    std::size_t requests;
  } cases[] = {
      {"own id", kSelfId, 0, 1, 1, kSelfId, 0},
      {"own account", "me@zylqor", 1, 0, 1, kSelfId, 0},
      {"listed id", "20003", 0, 0, 1, "20003", 0},
      {"listed account", "li@zylqor", 1, 0, 1, "20002", 0},
      {"listed id refreshed", "20003", 0, 1, 1, kFoundId, 1},
      {"unknown account", "zhao@zylqor", 1, 0, 1, kFoundId, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    // The test session answers for the panel; the session's own lookup is asked here.
    EXPECT_EQ(session_.CKivNetSession::QueryUser(c.key, c.byAccount, c.refresh), c.result);
    EXPECT_EQ(FoundId(), c.foundId);
    EXPECT_EQ(sent_.size(), c.requests);
  }
  // From here on the server fails. The key is neither the own one nor a listed one, so the lookup
  // has to go there, and the row left by the last case must be gone afterwards.
  Answer("FindFriend", nullptr);
  EXPECT_EQ(session_.CKivNetSession::QueryUser("zhao", 0, 0), 0) << "the server knows nobody of that id";
  EXPECT_EQ(FoundId(), "");
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(FriendRequestsTest, QueryUserOfTheOwnIdGivesTheOwnRecord) {
  // Both values of the flag are tried because the row holds the sex as text: 0 gives "男" and 1
  // gives "女".
  for (const int female : {0, 1}) {
    session_.m_myInfo.bFemale = female;
    ASSERT_EQ(session_.CKivNetSession::QueryUser(kSelfId, 0, 0), 1);
    // Taken inside the loop body, so it is released before the next round calls QueryUser.
    CQQDisplayLock lock;
    const FRIEND_INFO& row = session_.m_foundUser.Rows().front();
    EXPECT_EQ(row.strSex, female ? "女" : "男");
    EXPECT_EQ(row.strNickname, "我");
    EXPECT_EQ(row.strAccount, "me@zylqor");
    EXPECT_EQ(row.strNetAddress, "10.0.0.5:4000");
    EXPECT_EQ(row.nFace, 7);
    EXPECT_EQ(row.nStatus, DIRode::kLeft);
  }
  // No answer was set for any operation; the row is made from m_myInfo alone.
  EXPECT_TRUE(sent_.empty());
}

// ---- AddFriend ----------------------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, AddFriendSavesRowsOfCustomGroupsOnly) {
  FillContacts();
  Answer("AddFriend", "<Answer/>");
  // Neither a contact in group 0 nor an id missing from the table leads to a request, and neither
  // gives a notice.
  session_.AddFriend("20003");  // group 0
  session_.AddFriend("nobody");
  EXPECT_TRUE(sent_.empty());
  session_.AddFriend("20002");
  EXPECT_EQ(SentBodies(), std::vector<std::string>{
                              "AddFriend <Business><User><UserID>20002</UserID></User><Friend><FriendID>20002</FriendID>"
                              "<QorAccount>li@zylqor</QorAccount><Nickname>昵称20002</Nickname><Face>5</Face>"
                              "<FriendGroup>2</FriendGroup></Friend></Business>"});
  EXPECT_TRUE(NoticeTexts().empty());

  // The same contact is saved again, now with a refusal. The notice is made of the fixed text, a
  // line break, the server's reason and a closing "！".
  Answer("AddFriend", nullptr, "分组不存在");
  session_.AddFriend("20002");
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"保存好友到服务器失败：\n分组不存在！"});
}

// ---- ModSelfUserInfo ----------------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, ModSelfUserInfoSendsTheEditCopyInOrder) {
  DIRode& edit = session_.m_myEdit;
  // Starting from the own record is what brings the id, nickname and face 7 into the request,
  // since the lines below don't set them.
  edit = session_.m_myInfo;
  edit.strName = "王小明";
  edit.strCardType = "身份证";
  edit.strCardID = "110";
  edit.strAddress = "北京";
  edit.strTel = "1";
  edit.strFax = "2";
  edit.strMobileTel = "3";
  edit.strPostCode = "100000";
  edit.strEmail = "me@example.com";
  edit.strCountry = "中国";
  edit.strState = "北京";
  edit.strCity = "北京";
  edit.nISP = 2;
  edit.bCanFoundMe = 1;
  edit.strPwdQuestion = "你的名字？";
  edit.strPwdAnswer = "小明";
  edit.bFemale = 1;
  edit.strBirthday = "1990-01-02";
  Answer("ModSelfUserInfo", "<Answer/>");
  EXPECT_EQ(session_.ModSelfUserInfo(), 1);
  // The whole text is compared, so the order of the elements counts. No password is set in either
  // record, and the body has no password elements, though IsMD5 is still sent.
  EXPECT_EQ(SentBodies(),
            std::vector<std::string>{
                "ModSelfUserInfo <Business><User><Name>王小明</Name><CardType>身份证</CardType><CardID>110</CardID>"
                "<UserID>10001</UserID><Nickname>我</Nickname><Address>北京</Address><Tel>1</Tel><Fax>2</Fax>"
                "<MobileTel>3</MobileTel><PostCode>100000</PostCode><Email>me@example.com</Email>"
                "<Country>中国</Country><State>北京</State><City>北京</City><ISP>2</ISP>"
                "<CanFoundMe>false</CanFoundMe><PwdQuestion>你的名字？</PwdQuestion><PwdAnswer>小明</PwdAnswer>"
                "<IsMD5>true</IsMD5><Face>7</Face><Sex>女</Sex><Birthday>1990-01-02</Birthday></User></Business>"});
  EXPECT_EQ(sent_[0].route, kRequestRoute);
}

TEST_F(FriendRequestsTest, PasswordsGoAsDigestsOnlyWithBothAndStayUntilSaved) {
  constexpr char kOldDigest[] = "c8778b2d817f81a6664ea5beaa6c360f";  // MD5 of "旧密码"
  constexpr char kNewDigest[] = "8b3821304f34afddf40cd415149290ef";  // MD5 of "新密码"
  std::vector<std::string> logged;
  // The sink writes into the local vector by reference; the previous sink is kept so that it can
  // be put back below.
  const win::LogSink previousSink =
      win::SetLogSink([&logged](win::LogLevel, std::string_view text) { logged.emplace_back(text); });
  // The current password lies in m_myInfo and the new one in m_myEdit. Digests go out only when
  // both are filled, and the current password is cleared only after a save that sent them and
  // succeeded.
  const struct {
    const char* name;
    const char* current;
    const char* changed;
    bool answered;
    int result;
    bool digestsSent;
    const char* currentAfter;
  } cases[] = {
      {"both: sent, and the current one cleared", "旧密码", "新密码", true, 1, true, ""},
      {"only a new one: none sent", "", "新密码", true, 1, false, ""},
      {"only the current one: none sent, kept", "旧密码", "", true, 1, false, "旧密码"},
      {"a failed save keeps the current one", "旧密码", "新密码", false, 0, true, "旧密码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    session_.m_myInfo.strPassword = c.current;
    session_.m_myEdit.strPassword = c.changed;
    Answer("ModSelfUserInfo", c.answered ? "<Answer/>" : nullptr);
    EXPECT_EQ(session_.ModSelfUserInfo(), c.result);
    ASSERT_EQ(sent_.size(), 1u);
    // An empty value is expected for a digest that is not sent.
    EXPECT_EQ(sent_[0].Value("User/OldPassword"), c.digestsSent ? kOldDigest : "");
    EXPECT_EQ(sent_[0].Value("User/Password"), c.digestsSent ? kNewDigest : "");
    EXPECT_EQ(session_.m_myInfo.strPassword, c.currentAfter);
  }
  // Saving again after the failure still sends the change, and then clears it.
  sent_.clear();
  // Neither password is set again here: the failed last case left both in place, and this save has
  // to work with what it left.
  Answer("ModSelfUserInfo", "<Answer/>");
  EXPECT_EQ(session_.ModSelfUserInfo(), 1);
  EXPECT_EQ(sent_[0].Value("User/OldPassword"), kOldDigest);
  EXPECT_EQ(session_.m_myInfo.strPassword, "");
  // The notices were not cleared between the cases, so this single entry also shows that the
  // successful saves gave none.
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"保存个人信息到服务器失败：\n服务器忙！"});

  // Neither a password nor its digest reaches a log.
  win::SetLogSink(previousSink);
  // The host's own events are added to the lines from the sink, so the search below covers both
  // logs.
  for (const zylhost::HostEvent& event : host_.Log().Events()) logged.push_back(event.subject + " " + event.text);
  // With nothing logged the search below would pass without checking anything.
  ASSERT_FALSE(logged.empty()) << "the server connection notes its requests";
  for (const std::string& line : logged)
    for (const char* secret : {"旧密码", "新密码", kOldDigest, kNewDigest})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(FriendRequestsTest, ACustomFaceGoesAsBase64LinesOf76Columns) {
  std::string picture;
  // Bytes in steps of 7 that wrap past 255: 0, 7, up to 252, then 3. The first one is zero, so the
  // picture must be handled by length and not as a C string.
  for (int i = 0; i < 100; ++i) picture += static_cast<char>(i * 7 % 256);
  const CString facePath =
      CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) + "\\face1.bmp";
  Answer("ModSelfUserInfo", "<Answer/>");
  // 100 bytes make 34 groups of four characters, 136 in all: a first line of 76, which holds 57
  // bytes, and a second of 60. One byte is left over for the last group, hence "==". The picture
  // goes out only with face 85; for face 7 it is ignored even though the file exists.
  const struct {
    const char* name;
    int face;
    bool pictureExists;
    const char* customFace;
  } cases[] = {
      {"face 85 with its picture", 85, true,
       "AAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK+2vcTL0tng5+71/AMKERgfJi00O0JJUFdeZWxzeoGI\r\n"
       "j5adpKuyucDHztXc4+rx+P8GDRQbIikwNz5FTFNaYWhvdn2Ei5KZoKeutQ=="},
      {"face 85 without a picture", 85, false, ""},
      {"another face", 7, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    // Takes away the picture of the case before; remove does not complain when there is none.
    fs::remove(userData_ / "face1.bmp");
    if (c.pictureExists) {
      ASSERT_EQ(CZylDataChannelCtrl::write_ZfcFile(facePath, picture.data(), -1, static_cast<int>(picture.size()), -1,
                                                    0, "设置文件", 0),
                1);
    }
    session_.m_myEdit.nFace = c.face;
    EXPECT_EQ(session_.ModSelfUserInfo(), 1);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].Value("User/CustomFace"), c.customFace);
    EXPECT_EQ(sent_[0].Value("User/Face"), std::to_string(c.face));
  }
}

// ---- AddInfoDt and DelInfo ----------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, AddInfoDtSendsTheFileWithItsDescription) {
  // The "&" in the name checks that the title is escaped in the XML.
  constexpr char kPath[] = "C:\\files\\a&b.gif";
  fs::create_directories(root_ / "c/files");
  // The date 20240315 and time 103005 given to the file are what the request must show as
  // "2024-03-15 10:30:05", for both creation and change.
  ASSERT_EQ(CZylDataChannelCtrl::write_ZfcFile(kPath, "GIF89a", -1, 6, 20240315, 103005, "设置文件", 0), 1);
  Answer("AddInfoDt", "<Answer/>");
  // The fourth argument picks the SubOperation: 1 and 2 each have their own text, and 0 leaves the
  // element out. The last one picks the type, 1 for "Pic" and 0 for "Exe".
  EXPECT_EQ(session_.AddInfoDt(kPath, "I7", "S3", 1, 1), 1);
  EXPECT_EQ(session_.AddInfoDt(kPath, "I8", "S3", 2, 0), 1);
  EXPECT_EQ(session_.AddInfoDt(kPath, "I9", "S3", 0, 0), 1);
  const std::string detail =
      "<ContentType>File</ContentType><IsFile>true</IsFile><Title>C:\\files\\a&amp;b.gif</Title>"
      "<IsBinaryContent>true</IsBinaryContent><CreateTime>2024-03-15 10:30:05</CreateTime>"
      "<ModifyTime>2024-03-15 10:30:05</ModifyTime><Size>6</Size></InfoDt></Business>";
  EXPECT_EQ(SentBodies(),
            (std::vector<std::string>{
                "AddInfoDt <Business><SubOperation>发送邮件</SubOperation><Info><InfoID>I7</InfoID>"
                "<InfoSortID>S3</InfoSortID></Info><InfoDt><Type>Pic</Type>" + detail,
                "AddInfoDt <Business><SubOperation>添加离线聊天记录</SubOperation><Info><InfoID>I8</InfoID>"
                "<InfoSortID>S3</InfoSortID></Info><InfoDt><Type>Exe</Type>" + detail,
                "AddInfoDt <Business><Info><InfoID>I9</InfoID><InfoSortID>S3</InfoSortID></Info><InfoDt>"
                "<Type>Exe</Type>" + detail}));
  EXPECT_EQ(sent_[0].attachmentLength, 6u);
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(FriendRequestsTest, AddInfoDtTakesTenMegabytesAndRefusesMore) {
  // Exactly at the limit, 10 * 1024 * 1024 = 10485760 bytes, which still has to pass; the next
  // file is one byte larger.
  MakeSparseFile("limit.bin", CKivNetSession::kMaxAttachmentBytes);
  MakeSparseFile("over.bin", CKivNetSession::kMaxAttachmentBytes + 1);
  Answer("AddInfoDt", "<Answer/>");
  EXPECT_EQ(session_.AddInfoDt("C:\\files\\limit.bin", "I1", "S1", 1, 0), 1);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].attachmentLength, 10485760u);
  EXPECT_EQ(sent_[0].Value("InfoDt/Size"), "10485760");

  EXPECT_EQ(session_.AddInfoDt("C:\\files\\over.bin", "I2", "S1", 1, 0), 0);
  // Still the one request from before: the large file is refused before anything is sent.
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"上传附件失败：C:\\files\\over.bin文件大于10M"});
}

TEST_F(FriendRequestsTest, AddInfoDtReportsWhatWentWrong) {
  fs::create_directories(root_ / "c/files");
  ASSERT_EQ(CZylDataChannelCtrl::write_ZfcFile("C:\\files\\r.txt", "R", -1, 1, -1, 0, "设置文件", 0), 1);
  // The mode also picks the start of the notice: 1 speaks of an upload, 2 of an offline record.
  // For the missing files the server would answer well, so the failure is a local one, and its
  // notice names the path, while a refusal gives the server's reason.
  const struct {
    const char* name;
    const char* path;
    int mode;
    bool answered;
    const char* notice;
  } cases[] = {
      {"no such file", "C:\\files\\missing.txt", 1, true, "上传附件失败：C:\\files\\missing.txt打开失败"},
      {"no such file, offline record", "C:\\files\\missing.txt", 2, true,
       "添加离线聊天记录失败：C:\\files\\missing.txt打开失败"},
      {"the server refuses", "C:\\files\\r.txt", 1, false, "上传附件失败：\n服务器忙！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    Answer("AddInfoDt", c.answered ? "<Answer/>" : nullptr);
    EXPECT_EQ(session_.AddInfoDt(c.path, "I1", "S1", c.mode, 0), 0);
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{c.notice});
  }
}

TEST_F(FriendRequestsTest, DelInfoNamesTheOwnSortAndDropsFailures) {
  // The server refuses, yet no notice may follow. The request is still recorded, with the own id
  // as the sort.
  Answer("DelInfo", nullptr);
  session_.DelInfo("I77");
  EXPECT_EQ(SentBodies(), std::vector<std::string>{"DelInfo <Business><InfoSort><InfoSortID>10001</InfoSortID>"
                                                   "</InfoSort><Info><InfoID>I77</InfoID></Info></Business>"});
  EXPECT_TRUE(NoticeTexts().empty());
}

// ---- Queued queries ----------------------------------------------------------------------------------------

TEST_F(FriendRequestsTest, GroupUserQueriesAreQueuedInOrder) {
  Answer("QryGroupUser", "<Answer/>");
  Answer("OnlineUser!GetList", "<Answer/>");
  session_.m_foundUser.Replace({ContactRow("old")});
  // A role id switches the operation from QryGroupUser to OnlineUser!GetList and adds the Role
  // element; an empty string and null both mean no role. The last argument is the context by which
  // the records are told apart.
  session_.QueryGroupUsers("G1", "", nullptr, 0, 3);
  session_.QueryGroupUsers("G1", "R9", nullptr, 1, 4);
  session_.QueryGroupUsers("", nullptr, nullptr, 0, 5);
  // Queueing alone has already cleared the old row, before any answer is in.
  EXPECT_EQ(FoundId(), "");
  EXPECT_EQ(sent_.size(), 1u) << "one request in flight";

  // The request in flight stays at the head until its answer arrives, so this is the record of the
  // first call, with context 3.
  const CZuZavuNode* head = session_.m_requests.GetHead();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->m_dwContext, 3u);
  EXPECT_EQ(head->m_nMode, 4);
  EXPECT_EQ(win::FieldText(head->m_szRoute), kRequestRoute);
  EXPECT_EQ(win::FieldText(head->m_szErrorPrefix), "查找此组所有用户失败：");
  EXPECT_EQ(win::FieldText(head->m_szBoxTitle), "Kiv提示");

  // No window takes the answers, so each one moves the queue on to the next.
  win::PumpMessages();
  EXPECT_EQ(session_.m_requests.GetCount(), 0);
  EXPECT_EQ(SentBodies(),
            (std::vector<std::string>{
                "QryGroupUser <Business><Group><GroupID>G1</GroupID></Group>"
                "<IncludeNotOnline>true</IncludeNotOnline></Business>",
                "OnlineUser!GetList <Business><Group><GroupID>G1</GroupID></Group>"
                "<IncludeNotOnline>false</IncludeNotOnline><Role><RoleID>R9</RoleID></Role></Business>",
                "QryGroupUser <Business><Group><GroupID/></Group><IncludeNotOnline>true</IncludeNotOnline>"
                "<Rand>true</Rand></Business>"}));
  for (const SentRequest& sent : sent_) EXPECT_EQ(sent.mode, 4);
}

TEST_F(FriendRequestsTest, UserQueriesAskForTheCustomFaceOnlyInContextTwo) {
  Answer("QryUser", "<Answer/>");
  Answer("User!Get", "<Answer/>");
  // For QryUser, context 2 sends NoCustomFace as false and context 1 as true; User!Get has no such
  // element even in context 2.
  const struct {
    const char* operation;
    int context;
    int notice;
    const char* body;
  } cases[] = {
      {"QryUser", 2, 1, "<Business><User><UserID>20002</UserID><NoCustomFace>false</NoCustomFace></User></Business>"},
      {"QryUser", 1, 0, "<Business><User><UserID>20002</UserID><NoCustomFace>true</NoCustomFace></User></Business>"},
      {"User!Get", 2, 1, "<Business><User><UserID>20002</UserID></User></Business>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.context));
    sent_.clear();
    session_.QueueUserQuery(c.notice, nullptr, c.context, c.operation, "20002", "查询失败：", "提示");
    // The queue was empty, so the request goes out within the call, without any message being
    // pumped.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].operation, c.operation);
    EXPECT_EQ(sent_[0].body, c.body);
    EXPECT_EQ(sent_[0].mode, 0);
    // In flight until its answer arrives.
    const CZuZavuNode* record = session_.m_requests.GetHead();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(win::FieldText(record->m_szRoute), kRequestRoute);
    EXPECT_EQ(record->m_dwContext, static_cast<DWORD_PTR>(c.context));
    EXPECT_EQ(record->m_bNotice, c.notice);
    EXPECT_EQ(win::FieldText(record->m_szErrorPrefix), "查询失败：");
    EXPECT_EQ(win::FieldText(record->m_szBoxTitle), "提示");
    // Delivers the answer and empties the queue; otherwise the request of the next case would wait
    // behind this one.
    win::PumpMessages();
    EXPECT_EQ(session_.m_requests.GetCount(), 0);
  }
}

}  // namespace
