// The resource object under a host: the login answer (identity, the mail service's address registered with
// the relay, the mail token), the module codes and the mail folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ResourceIds.h"
#include "frame/MailCommandIds.h"
#include "postwick_test_support.h"
#include "win/bitmap.h"
#include "ticklon/TransmitPacket.h"
#include "views/ZylMailInfoView.h"
#include "win/path.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/Texts.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace postwick_test;
using zyltest::NoticeTexts;

constexpr int kMailViewId = 3011;

// Gives the command numbers in order of arrival. Logging in already sends a registration, so tests
// that want only later traffic clear relay.packets first.
std::vector<int> Commands(const CRelayStandIn& relay) {
  std::vector<int> commands;
  for (const std::vector<BYTE>& packet : relay.packets) commands.push_back(ReadTransmitHeader(packet).nCommand);
  return commands;
}

// More tokens the mail service expects (see kTokenOfNow).
constexpr char kTokenOfOtherUser[] = "1751661406e8df37200af2c2182804b0"; // 01/01/2026, 001001000777, kTokenWord
constexpr char kTokenWithoutWord[] = "ea4109dc06283852f7c1f33d6e80652f"; // 01/01/2026, kUserId, no word

// Fixes the time zone for each test, because the mail token depends on the local date: the same
// instant can fall on another day elsewhere and give another token.
class ResourceTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up returns only from that function; the macro makes this one
    // stop too instead of going on with a half-built root.
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    zone_.emplace(kChinaTimeZone);
  }
  void TearDown() override {
    // The zone is undone before the base class tears down, the reverse of the order in SetUp.
    zone_.reset();
    // Notices outlive the module that raised them, so they are dropped here to keep them out of
    // the next test.
    zylfc::ClearNotices();
    PostwickRootTest::TearDown();
  }

  // Optional, so that the zone starts in SetUp and ends in TearDown rather than with the fixture's
  // own lifetime.
  std::optional<ScopedTimeZone> zone_;
};

// The user id and account are expected in every case, even without a service node, where
// registration and token are missing. An absent EmailSvr is a milder case: the address stays
// empty, yet it is registered and a token is made.
TEST_F(ResourceTest, LoginAnswerGivesIdentityServiceAddressAndToken) {
  const std::string mailService = Service("EmailSvr", "http://mail.test/svc");
  const struct {
    const char* name;
    std::string services;
    const char* serviceUrl;
    std::vector<std::string> registered;
    std::vector<std::string> notices;
    bool token;
  } cases[] = {
      {"EmailSvr present", Service("BbsSvr", "http://b") + mailService, "http://mail.test/svc/EmailInfo.asmx",
       {"1 http://mail.test/svc/EmailInfo.asmx"}, {}, true},
      {"the first EmailSvr wins", mailService + Service("EmailSvr", "http://later"),
       "http://mail.test/svc/EmailInfo.asmx", {"1 http://mail.test/svc/EmailInfo.asmx"}, {}, true},
      {"EmailSvr absent: an empty address is registered", Service("BbsSvr", "http://b"), "", {"1 "}, {}, true},
      {"the type is compared exactly", Service("emailsvr", "http://m"), "", {"1 "}, {}, true},
      {"no Services/Service: the notice, no registration, no token", "", "", {}, {"无法找到用户节点"}, false},
  };
  for (const auto& c : cases) {
    // Clears what the case before left, as the notices are compared as a whole list.
    zylfc::ClearNotices();
    // A new host and relay for each case, so the registrations listed are those of this one login.
    PostwickUnderHost module;
    ASSERT_NE(module.Resource(), nullptr);
    ASSERT_TRUE(module.LogIn(LoginAnswer(c.services))) << c.name;
    const CPostwickResource& resource = *module.Resource();
    EXPECT_EQ(resource.m_strUserID, kUserId) << c.name;
    EXPECT_EQ(resource.m_strUserAccount, kAccount) << c.name;
    EXPECT_EQ(resource.m_strMailServiceUrl, c.serviceUrl) << c.name;
    // An entry is the service type, a blank and the address, so "1 " stands for a registration
    // with an empty address, unlike an empty list, which means none was sent.
    EXPECT_EQ(module.relay.Registrations(), c.registered) << c.name;
    EXPECT_EQ(NoticeTexts(), c.notices) << c.name;
    EXPECT_EQ(resource.m_strToken, c.token ? kTokenOfNow : "") << c.name;
  }
}

TEST_F(ResourceTest, RegistrationPacketIsUrgentTypeOneOfAddressLengthPlus25) {
  for (const std::string base : {"http://m", "http://mail.zylmar.test:8080/EmailWebService"}) {
    PostwickUnderHost module;
    ASSERT_TRUE(module.LogIn(LoginAnswer(Service("EmailSvr", base))));
    const std::size_t n = base.size() + std::string("/EmailInfo.asmx").size();
    // The login sends exactly this one packet; the assert also guards the index on the next line.
    ASSERT_EQ(module.relay.packets.size(), 1u) << base;
    const std::vector<BYTE>& packet = module.relay.packets[0];
    const TransmitPacketHeader header = ReadTransmitHeader(packet);
    EXPECT_EQ(header.nCommand, kCmdSetServiceUrl) << base;
    EXPECT_EQ(static_cast<std::size_t>(header.nTotalLength), n + 25) << base;
    EXPECT_EQ(packet.size(), n + 25) << base;
    EXPECT_EQ(header.bUrgent, 1) << base;
    EXPECT_EQ(packet[kTransmitHeaderSize], 1) << "service type mail: " << base;
  }
}

// The second answer has services but no EmailSvr, so the address of the first login stays and is
// registered again. The account is the part before the @: "other@zylmar" becomes "other".
TEST_F(ResourceTest, LaterLoginsOverwriteIdentityAndTokenButKeepAnAddressNotRenamed) {
  PostwickUnderHost module;
  ASSERT_TRUE(module.LogIn());
  ASSERT_TRUE(module.LogIn(LoginAnswer(Service("BbsSvr", "http://b"), "001001000777", "other@zylmar")));
  const CPostwickResource& resource = *module.Resource();
  EXPECT_EQ(resource.m_strUserID, "001001000777");
  EXPECT_EQ(resource.m_strUserAccount, "other");
  EXPECT_EQ(resource.m_strMailServiceUrl, CString(kServiceBase) + "/EmailInfo.asmx");
  EXPECT_EQ(resource.m_strToken, kTokenOfOtherUser);
  EXPECT_EQ(module.relay.Registrations().back(), "1 " + std::string(kServiceBase) + "/EmailInfo.asmx");
}

TEST_F(ResourceTest, NullAnswerChangesNothing) {
  PostwickUnderHost module;
  ASSERT_TRUE(module.LogIn());
  const CString token = module.Resource()->m_strToken;
  // Calls the handler directly to hand it a null answer. The packet count staying at 1 shows that
  // not even the registration is repeated.
  module.Resource()->OnZylQorServerSet(nullptr, 0);
  EXPECT_EQ(module.Resource()->m_strUserID, kUserId);
  EXPECT_EQ(module.Resource()->m_strToken, token);
  EXPECT_EQ(module.relay.packets.size(), 1u);
}

// Clock and setting are both in place before the module logs in, since the token is compared as
// the login left it. 86400 seconds move the date by exactly one day.
TEST_F(ResourceTest, TokenFollowsTheLocalDateAndTheSettingsWord) {
  const struct {
    const char* name;
    const char* word;  // null: no setting
    std::time_t now;
    const char* token;
  } cases[] = {
      {"the configured word", kTokenWord, kNow, kTokenOfNow},
      {"another day gives another token", kTokenWord, kNow + 86400, kTokenOfNextDay},
      {"no setting: an empty word", nullptr, kNow, kTokenWithoutWord},
  };
  for (const auto& c : cases) {
    clock_->SetTimeOfDay(c.now);
    // A null value removes the key from the file, so the last case doesn't find the word written
    // by the earlier ones.
    ASSERT_TRUE(WritePrivateProfileString("Mail", "TokenWord", c.word, kConfigFile)) << c.name;
    PostwickUnderHost module;
    ASSERT_TRUE(module.LogIn()) << c.name;
    EXPECT_EQ(module.Resource()->m_strToken, c.token) << c.name;
  }
}

// MailToken has to work from the current date and not hand back the login's token, which would be
// a day old once midnight passes. Before a login there is no user to make one for, and the result
// is empty.
TEST_F(ResourceTest, TheTokenIsMadeAfreshForTheDayItIsAskedOn) {
  PostwickUnderHost module;
  EXPECT_EQ(module.Resource()->MailToken(), "") << "no login, no token";
  ASSERT_TRUE(module.LogIn());
  clock_->Advance(4 * 3600 * 1000);  // 20:00 local time becomes midnight
  EXPECT_EQ(module.Resource()->MailToken(), kTokenOfNextDay);
}

TEST_F(ResourceTest, TokenNeverReachesTheHostsRecords) {
  PostwickUnderHost module;
  ASSERT_TRUE(module.LogIn());
  const std::string token = module.Resource()->m_strToken.GetString();
  // An empty token would be found at position 0 of any text, and the search below would then say
  // nothing about the records.
  ASSERT_FALSE(token.empty());
  for (const zylhost::HostEvent& event : module.host.Log().Events()) {
    EXPECT_EQ(event.text.find(kTokenWord), std::string::npos) << event.text;
    EXPECT_EQ(event.text.find(token), std::string::npos) << event.text;
  }
}

// Both jobs return 1, so the return value doesn't tell them apart; the active view and the packets
// sent do.
TEST_F(ResourceTest, ShowMailCodeActivatesUnlessItAsksForTheMailbox) {
  const struct {
    const char* name;
    WPARAM job;
    bool activated;
    std::vector<int> sent;
  } cases[] = {
      {"0: activate only", CPostwickResource::kActivate, true, {}},
      {"2: mailbox information, not activated", CPostwickResource::kMailboxInfo, false, {kCmdGetMailboxInfo}},
  };
  for (const auto& c : cases) {
    PostwickUnderHost module;
    ASSERT_TRUE(module.LogIn());
    ASSERT_NE(module.Frame(), nullptr);
    module.relay.packets.clear();
    // If the mail view were active already, the check after the call couldn't show that the code
    // activated it.
    ASSERT_NE(zylfc::ActiveZylViewId(), kMailViewId) << c.name;
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Postwick", CPostwickResource::kCodeShowMail, c.job, 0, nullptr, 0,
                                                   nullptr),
              1)
        << c.name;
    EXPECT_EQ(zylfc::ActiveZylViewId() == kMailViewId, c.activated) << c.name;
    EXPECT_EQ(Commands(module.relay), c.sent) << c.name;
  }
}

// lParam says "no notice" while the member says "notice", so the value is turned round: 1 gives 0
// and 0 gives 1.
TEST_F(ResourceTest, ToggleReceiveSetsTheNewMailNoticeFromLParam) {
  const struct {
    const char* name;
    LPARAM lParam;
    int notice;
  } cases[] = {
      {"lParam 1 suppresses the notice", CPostwickResource::kNoNewMailNotice, 0},
      {"lParam 0 raises it", 0, 1},
  };
  for (const auto& c : cases) {
    PostwickUnderHost module;
    ASSERT_TRUE(module.LogIn());
    CZylMailBaseWnd* frame = module.Frame();
    ASSERT_TRUE(frame && frame->m_pInfoView);
    // Starts from the opposite value, so a call that left the member alone would fail in either
    // case.
    frame->m_pInfoView->m_bNewMailNotice = 1 - c.notice;
    module.relay.packets.clear();
    CZylDataChannelCtrl::GetResourceData("Postwick", CPostwickResource::kCodeShowMail,
                                         CPostwickResource::kToggleReceive, c.lParam, nullptr, 0, nullptr);
    EXPECT_EQ(frame->m_pInfoView->m_bNewMailNotice, c.notice) << c.name;
    EXPECT_EQ(zylfc::ActiveZylViewId(), kMailViewId) << c.name;
    EXPECT_EQ(Commands(module.relay), std::vector<int>{kCmdChenkUserPwd}) << "the receive cycle starts: " << c.name;
  }
}

// With no mail frame the codes still return 1, but they must not create a frame, send a packet or
// activate a view.
TEST_F(ResourceTest, CodesBeforeTheFrameExistDoNothing) {
  CPostwickResource resource;  // not started by a host: no mail view
  CRelayStandIn relay;
  for (const WPARAM job :
       {CPostwickResource::kActivate, CPostwickResource::kToggleReceive, CPostwickResource::kMailboxInfo})
    EXPECT_EQ(resource.ResourceData(CPostwickResource::kCodeShowMail, job, 0, nullptr, 0, nullptr), 1);
  const CString to = "001001000002";
  const CString paths = "C:\\a.txt";
  // Compose takes the addresses of two CString objects in its parameters, so both strings have to
  // live until the call returns.
  EXPECT_EQ(resource.ResourceData(CPostwickResource::kCodeCompose, reinterpret_cast<WPARAM>(&to),
                                  reinterpret_cast<LPARAM>(&paths), nullptr, 0, nullptr),
            1);
  EXPECT_EQ(resource.m_pMailFrame, nullptr);
  EXPECT_TRUE(relay.packets.empty());
  EXPECT_EQ(zylfc::ActiveZylViewId(), 0);
}

// The folder is made by the refresh code, below the host's user data folder and named after the
// user id. The stored path ends in a backslash; MapPath turns it into one the file system calls
// can use.
TEST_F(ResourceTest, RefreshMakesTheMailFolderOfTheUser) {
  PostwickUnderHost module;
  ASSERT_TRUE(module.LogIn());
  CZylDataChannelCtrl::GetResourceData("Postwick", CPostwickResource::kCodeRefreshFolders, 0, 0, nullptr, 0, nullptr);
  const CString userData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  const CString expected = userData + "\\ChatSet\\Mail\\" + kUserId + "\\";
  EXPECT_EQ(module.Resource()->m_strMailDir, expected);
  EXPECT_TRUE(std::filesystem::is_directory(win::MapPath(expected.GetString())));
}

TEST_F(ResourceTest, LoginOpensTheMailStoreOfTheUser) {
  PostwickUnderHost module;
  while (win::PumpMessages() > 0) {
  }  // the view's own start-up runs before any user is known
  ASSERT_TRUE(module.LogIn());
  CZylMailBaseWnd* frame = module.Frame();
  ASSERT_TRUE(frame && frame->m_pInfoView);
  const std::string store = win::MapPath(frame->m_pInfoView->m_MailDb.Path().GetString());
  ASSERT_FALSE(store.empty());
  // The store file need not exist yet when LogIn returns; messages are pumped until it appears.
  EXPECT_TRUE(zyltest::PumpUntil([&] { return std::filesystem::exists(store); })) << store;
}

// The search begins at the window's parent and goes upwards, and a base class matches as well as
// the exact one. Starting from the frame therefore does not find the frame, and a null window
// gives null.
TEST_F(ResourceTest, FindParentOfClassSkipsTheWindowItself) {
  PostwickUnderHost module;
  CZylMailBaseWnd* frame = module.Frame();
  ASSERT_TRUE(frame && frame->m_pInfoView);
  CWnd* infoView = frame->m_pInfoView;
  EXPECT_EQ(CPostwickResource::FindParentOfClass(infoView, RUNTIME_CLASS(CZylMailBaseWnd)), frame);
  EXPECT_EQ(CPostwickResource::FindParentOfClass(infoView, RUNTIME_CLASS(CZylSuperFrameWnd)), frame)
      << "a derived class counts";
  EXPECT_EQ(CPostwickResource::FindParentOfClass(frame, RUNTIME_CLASS(CZylMailBaseWnd)), nullptr)
      << "the window itself is not tested";
  EXPECT_EQ(CPostwickResource::FindParentOfClass(nullptr, RUNTIME_CLASS(CZylMailBaseWnd)), nullptr);
}

// Needs no host or login: the module's instance and icon must be set before any resource object
// exists.
TEST(ModuleAttachmentTest, PicturesAreRegisteredUnderTheModulesInstance) {
  ASSERT_NE(g_hModuleInstance, nullptr);
  EXPECT_NE(g_hModuleIcon, nullptr);
  const struct {
    UINT id;
    UINT type;
  } pictures[] = {
      {postwick::kIconModule, IMAGE_ICON},         {postwick::kIconAttachment, IMAGE_ICON},
      {postwick::kIconMailRead, IMAGE_ICON},       {postwick::kIconMailUnread, IMAGE_ICON},
      {postwick::kBitmapSearchBar, IMAGE_BITMAP},  {postwick::kMainToolBarBitmap, IMAGE_BITMAP},
      {postwick::kStatusToolBarBitmap, IMAGE_BITMAP},
  };
  for (const auto& picture : pictures) {
    // Loaded without LR_SHARED, so the test owns each handle and has to free it, an icon with
    // DestroyIcon and a bitmap with DeleteObject. Width and height 0 without LR_DEFAULTSIZE mean
    // the picture's own size.
    HANDLE image = ::LoadImageA(g_hModuleInstance, MAKEINTRESOURCEA(static_cast<WORD>(picture.id)), picture.type, 0, 0,
                                LR_DEFAULTCOLOR);
    EXPECT_NE(image, nullptr) << picture.id;
    // A missing picture is reported, then skipped, so the rest of the table is still checked and
    // no null handle is freed.
    if (!image) continue;
    if (picture.type == IMAGE_ICON)
      ::DestroyIcon(static_cast<HICON>(image));
    else
      ::DeleteObject(image);
  }
}

}  // namespace
