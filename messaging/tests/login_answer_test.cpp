// The login answer: the own user's record, the service addresses the relay hears of, the reference group of
// the configuration file and the own custom face.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "module_host_support.h"
#include "murmelo_test_support.h"
#include "win/log.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/Base64.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;

namespace fs = std::filesystem;

// This is the file as the profile functions name it, while ConfigOnDisk gives its place below the
// test root. Both must mean the same file, because the tests write through one and delete through
// the other.
constexpr char kQqConfigFile[] = "C:\\ZylQor\\zylconfig\\qqconfig\\config.ini";
using ConfigEntries = std::vector<std::pair<const char*, const char*>>;

// Nothing is escaped, so nested elements can be passed as the value; plain text must not contain
// markup characters itself.
std::string Element(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

std::string Service(std::string_view type, std::string_view address) {
  return Element("Service", Element("ServiceType", type) + Element("Reserved", address));
}

// A login answer with the digest, a User of the children given and, unless services is empty, a Services node
// holding them.
std::string Answer(std::string_view userChildren, std::string_view services = "") {
  // The digest is fixed, and TheUserBecomesTheOwnRecord expects exactly this text in
  // m_strLoginDigest.
  return "<Answer>" + Element("MD5", "d41d8cd9") + Element("User", userChildren) +
         (services.empty() ? "" : Element("Services", services)) + "</Answer>";
}

std::string UserOf(std::string_view userId, std::string_view more = "") {
  return Element("UserID", userId) + std::string(more);
}

class LoginAnswerTest : public MurmeloRootTest {
 protected:
  void TearDown() override {
    zylfc::ClearNotices();
    MurmeloRootTest::TearDown();
  }

  // Each entry is written into the section ConfigInfo beside what the file already holds, so a
  // test that wants just its own entries deletes the file first. With an empty list nothing is
  // written and the file stays missing.
  static void Configure(const ConfigEntries& entries) {
    for (const auto& [key, value] : entries)
      ASSERT_TRUE(WritePrivateProfileString("ConfigInfo", key, value, kQqConfigFile));
  }
  fs::path ConfigOnDisk() const { return root_ / "c/zylqor/zylconfig/qqconfig/config.ini"; }
  // The face lies in a folder named after the user id, below the folder of the route; the last
  // test relies on this layout when it uses ".." as the id.
  fs::path FaceOnDisk(std::string_view userId) const {
    return root_ / "c/zylqor/users" / ModuleUnderHost::kRoute / userId / "face1.bmp";
  }
};

TEST_F(LoginAnswerTest, ServiceAddressesReachTheRelay) {
  const std::string offline = Service("OutlineSvr", "http://o/OutlineInfo.asmx");
  // The mail service is in the list to show that a type the relay is not told about causes no
  // registration.
  const std::string allServices = offline + Service("BbsSvr", "http://b") + Service("TzglSvr", "http://t") +
                                  Service("EmailSvr", "http://m");
  const struct {
    const char* name;
    ConfigEntries config;
    std::string services;
    std::vector<std::string> registered;
    std::vector<std::string> notices;
  } cases[] = {
      {"no Services: the default offline address",
       {{"DefaultInfoSvr", "http://outline.test"}},
       "",
       {"4 http://outline.test/ZylEmailWebService/OutlineInfo.asmx"},
       {"无法找到用户节点"}},
      {"every service; other types are ignored",
       {},
       allServices,
       {"4 http://o/OutlineInfo.asmx", "2 http://b/BBSWebService/Bbs_Service.asmx",
        "3 http://t/VORADazIzudado/TzglService.asmx"},
       {}},
      {"TEST_INFOSVR wins over the answer",
       {{"TEST_INFOSVR", "http://test/info.asmx"}},
       offline,
       {"4 http://test/info.asmx"},
       {"测试服务器地址生效：TEST_INFOSVR = http://test/info.asmx"}},
      {"TEST_BBSSVR and TEST_TZGLSVR replace the bases",
       {{"TEST_BBSSVR", "http://tb"}, {"TEST_TZGLSVR", "http://tt"}},
       allServices,
       {"4 http://o/OutlineInfo.asmx", "2 http://tb/BBSWebService/Bbs_Service.asmx",
        "3 http://tt/VORADazIzudado/TzglService.asmx"},
       {"测试服务器地址生效：TEST_BBSSVR = http://tb", "测试服务器地址生效：TEST_TZGLSVR = http://tt"}},
      {"BbsSvr with an empty Reserved: no forum", {}, offline + Service("BbsSvr", ""), {"4 http://o/OutlineInfo.asmx"}, {}},
      {"a later service of a type replaces an earlier one",
       {},
       offline + Service("OutlineSvr", "http://later"),
       {"4 http://later"},
       {}},
      {"neither a service nor a default: nothing to register", {}, "", {}, {"无法找到用户节点"}},
  };
  for (const auto& c : cases) {
    // Settings of the case before would otherwise stay in the file and, like TEST_INFOSVR,
    // override the addresses of the next answer.
    fs::remove(ConfigOnDisk());
    zylfc::ClearNotices();
    Configure(c.config);
    // A new module for each case starts with an empty relay, so the registrations compared below
    // belong to this log-in alone. The file is already written at this point, whenever the module
    // may read it.
    ModuleUnderHost module;
    ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001"), c.services))) << c.name;
    EXPECT_EQ(module.relay.Registrations(), c.registered) << c.name;
    EXPECT_EQ(NoticeTexts(), c.notices) << c.name;
  }
}

TEST_F(LoginAnswerTest, RegistrationsAreUrgentPacketsWithoutAnswer) {
  ModuleUnderHost module;
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001"), Service("OutlineSvr", "http://o") + Service("BbsSvr", "http://b"))));
  // One packet for each of the two services; the loop below then holds for both.
  ASSERT_EQ(module.relay.packets.size(), 2u);
  for (const std::vector<BYTE>& packet : module.relay.packets) {
    const TransmitPacketHeader header = ReadTransmitHeader(packet);
    EXPECT_EQ(header.nHeaderSize, 20);
    EXPECT_EQ(header.nVersion, 1);
    EXPECT_EQ(header.nCommand, kCmdSetServiceUrl);
    // The total length covers the whole packet, header included.
    EXPECT_EQ(header.nTotalLength, static_cast<int>(packet.size()));
    EXPECT_EQ(header.bUrgent, 1);
    EXPECT_EQ(packet.back(), 0) << "the address's NUL ends the packet";
  }
  EXPECT_EQ(module.relay.packets[0].size(), 25u + std::string("http://o").size());
}

TEST_F(LoginAnswerTest, TheUserBecomesTheOwnRecord) {
  ModuleUnderHost module;
  const std::string user =
      Element("UserAccount", "demo@zylmar") + Element("UserID", "001001000001") + Element("Name", "演示用户") +
      Element("CardType", "身份证") + Element("CardID", "110101") + Element("Fax", "f") + Element("MobileTel", "m") +
      Element("Tel", "t") + Element("Country", "中国") + Element("State", "北京") + Element("City", "海淀") +
      Element("Birthday", "1975-06-01") + Element("Address", "路1号") + Element("PostCode", "100000") +
      Element("Email", "e@x") + Element("PwdQuestion", "问") + Element("PwdAnswer", "答") +
      Element("CanFoundMe", "true") + Element("Sex", "男") + Element("ISP", "2") + Element("UserBelong", "营业部") +
      Element("Points", "120") + Element("SpaceSize", "10240") + Element("UsedSpace", "512") +
      Element("BelongGroupID", "G1") + Element("TsWorkroomID", "W1") + Element("Face", "12");
  CKivCtrlView& panel = *module.Panel();
  // Planted before the log-in, so the comparison below shows that an old password does not survive
  // it.
  panel.m_myInfo.strPassword = "old";
  ASSERT_TRUE(module.LogIn(Answer(user)));

  const DIRode& me = panel.m_myInfo;
  // The answer has no nickname of its own: the account is expected in both strAccount and
  // strNickname. The last entries lie outside the user record, in the panel and the resource, and
  // are filled by the same answer.
  const std::pair<CString, const char*> texts[] = {
      {me.strAccount, "demo@zylmar"}, {me.strNickname, "demo@zylmar"}, {me.strUserID, "001001000001"},
      {me.strName, "演示用户"},        {me.strCardType, "身份证"},       {me.strCardID, "110101"},
      {me.strFax, "f"},                {me.strMobileTel, "m"},          {me.strTel, "t"},
      {me.strCountry, "中国"},         {me.strState, "北京"},           {me.strCity, "海淀"},
      {me.strBirthday, "1975-06-01"},  {me.strAddress, "路1号"},        {me.strPostCode, "100000"},
      {me.strEmail, "e@x"},            {me.strPwdQuestion, "问"},       {me.strPwdAnswer, "答"},
      {me.strUserBelong, "营业部"},    {me.strPassword, ""},            {panel.m_strBelongGroupID, "G1"},
      {panel.m_strTsWorkroomID, "W1"}, {panel.m_strRoute, "000001"},
      {module.Resource()->m_strLoginDigest, "d41d8cd9"}};
  for (const auto& [taken, expected] : texts) EXPECT_EQ(taken, expected);
  // Here the texts have become numbers: "true" is 1 for bCanFoundMe and 男 is 0 for bFemale.
  // Widening them all to 64 bits lets one comparison cover flags, counts and the status.
  EXPECT_EQ((std::vector<std::int64_t>{me.nStatus, me.bCanFoundMe, me.bFemale, me.nISP, me.nPoints, me.nSpaceSize,
                                       me.nUsedSpace, me.nFace, me.bGroupMember}),
            (std::vector<std::int64_t>{DIRode::kOnline, 1, 0, 2, 120, 10240, 512, 12, 0}));
}

// The getters return a common 64-bit type, so one table can test fields of different types.
TEST_F(LoginAnswerTest, FieldsAreReadAsTheServerWritesThem) {
  using Reading = std::function<std::int64_t(const DIRode&)>;
  const Reading female = [](const DIRode& me) { return me.bFemale; };
  const Reading face = [](const DIRode& me) { return me.nFace; };
  const Reading points = [](const DIRode& me) { return me.nPoints; };
  const Reading foundable = [](const DIRode& me) { return me.bCanFoundMe; };
  // Sex gives 0 for 男 alone; 女, an empty and a missing field all give 1. Faces up to 85 are taken,
  // while 86, negative numbers and numbers too large for an int fall back to 0. Points are read
  // like atoi does it: leading blanks are skipped and reading stops at the first character that is
  // no digit, so "  42x" is 42.
  const struct {
    const char* name;
    std::string field;
    Reading reading;
    std::int64_t expected;
  } cases[] = {
      {"Sex 男", Element("Sex", "男"), female, 0},
      {"Sex 女", Element("Sex", "女"), female, 1},
      {"Sex empty", Element("Sex", ""), female, 1},
      {"Sex missing", "", female, 1},
      {"Face of a custom picture", Element("Face", "85"), face, 85},
      {"Face negative is the default", Element("Face", "-2"), face, 0},
      {"Face past the face lists is the default", Element("Face", "86"), face, 0},
      {"Face beyond int is the default", Element("Face", "99999999999"), face, 0},
      {"Points with blanks and a tail", Element("Points", "  42x"), points, 42},
      {"Points not numeric", Element("Points", "abc"), points, 0},
      {"Points missing", "", points, 0},
      {"CanFoundMe false", Element("CanFoundMe", "false"), foundable, 0},
      {"CanFoundMe 1", Element("CanFoundMe", "1"), foundable, 1},
  };
  // One module takes all the log-ins in turn, so a value that wrongly stayed would show: the case
  // after face 85 expects 0.
  ModuleUnderHost module;
  for (const auto& c : cases) {
    ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", c.field)))) << c.name;
    EXPECT_EQ(c.reading(module.Panel()->m_myInfo), c.expected) << c.name;
  }
  // A date with a time part is cut down to its first ten characters.
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("Birthday", "1975-06-01T00:00:00")))));
  EXPECT_EQ(module.Panel()->m_myInfo.strBirthday, "1975-06-01");
}

// The next user's branch may offer no forum or offline service: none of the last login's addresses stays.
TEST_F(LoginAnswerTest, ALoginKeepsNoServiceAddressOfTheLoginBefore) {
  ModuleUnderHost module;
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001"), Service("OutlineSvr", "http://o") +
                                                               Service("BbsSvr", "http://b") +
                                                               Service("TzglSvr", "http://t"))));
  // Makes sure the first log-in really set an address; otherwise the checks after the second would
  // prove nothing.
  ASSERT_EQ(module.Resource()->m_strBbsBaseUrl, "http://b");
  // The first log-in's registrations are dropped so that the last check sees the second one's
  // alone.
  module.relay.packets.clear();

  // This answer does have a Services node, but it offers just a mail address, which replaces none
  // of the three set before.
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000009"), Service("EmailSvr", "http://m"))));
  EXPECT_EQ(module.Resource()->m_strBbsBaseUrl, "");
  EXPECT_EQ(module.Resource()->m_strBbsSvr, "");
  EXPECT_EQ(module.Resource()->m_strOfflineInfoSvr, "");
  EXPECT_EQ(module.Panel()->m_strTzglBase, "");
  EXPECT_TRUE(module.relay.Registrations().empty());
}

TEST_F(LoginAnswerTest, AnswersWithoutTheirPartsChangeOnlyWhatTheyHold) {
  ModuleUnderHost module;
  CKivCtrlView& panel = *module.Panel();
  // An answer without a User still delivers its digest, but the work ends there: the status stays
  // offline, the relay hears nothing and the configuration file is not created.
  ASSERT_TRUE(module.LogIn("<Answer><MD5>abc</MD5></Answer>"));
  EXPECT_EQ(module.Resource()->m_strLoginDigest, "abc");
  EXPECT_EQ(panel.m_myInfo.nStatus, DIRode::kOffline) << "no User: nothing more";
  EXPECT_TRUE(module.relay.packets.empty());
  EXPECT_FALSE(fs::exists(ConfigOnDisk()));

  // An empty User node is enough to count as logged in, even though it brings no id.
  ASSERT_TRUE(module.LogIn("<Answer><User/></Answer>"));
  EXPECT_EQ(module.Resource()->m_strLoginDigest, "");
  EXPECT_EQ(panel.m_myInfo.nStatus, DIRode::kOnline);
  EXPECT_EQ(panel.m_myInfo.strUserID, "");

  // Set by hand, since the answers here carry no address; the log-out has to remove it.
  panel.m_myInfo.strNetAddress = "10.0.0.1:4000";
  // A null answer stands for the log-out.
  module.Resource()->OnZylQorServerSet(nullptr, 0);
  EXPECT_EQ(panel.m_myInfo.nStatus, DIRode::kOffline) << "logged out";
  EXPECT_EQ(panel.m_myInfo.strNetAddress, "");
}

TEST_F(LoginAnswerTest, WithoutAMainPanelTheAnswerIsIgnored) {
  // The resource is created on its own, without the ModuleUnderHost that supplies a panel in the
  // other tests.
  CZylQorQQResource resource;
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML(CString(Answer(UserOf("001001000001")))));
  // Unlike an answer without a User, this one must not even leave its digest behind.
  resource.OnZylQorServerSet(&answer, 0);
  EXPECT_EQ(resource.m_strLoginDigest, "");
  EXPECT_FALSE(fs::exists(ConfigOnDisk()));
}

TEST_F(LoginAnswerTest, TheReferenceGroupComesFromTheConfigurationFile) {
  // Here userGroup is what the answer says about the user, and config is what the file says. The
  // user is a member when the two agree; where the file names no group, 001G00000208 takes its
  // place.
  const struct {
    const char* name;
    ConfigEntries config;
    const char* userGroup;
    bool member;
  } cases[] = {
      {"no file: made with the default", {}, "001G00000208", true},
      {"no file, another group", {}, "G2", false},
      {"the file names the group", {{"BelongGroupID", "G2"}}, "G2", true},
      {"the file names another group", {{"BelongGroupID", "G3"}}, "001G00000208", false},
  };
  for (const auto& c : cases) {
    fs::remove(ConfigOnDisk());
    Configure(c.config);
    ModuleUnderHost module;
    ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("BelongGroupID", c.userGroup))))) << c.name;
    // Membership is one bit among the flags, so it is masked out instead of comparing the whole
    // value.
    EXPECT_EQ((module.Panel()->m_nRefGroupFlags & CKivNetSession::kRefGroupMember) != 0, c.member) << c.name;
    char group[64] = {};
    // Read after the log-in: a missing file must now hold the default group, and a group that was
    // already configured must be unchanged.
    GetPrivateProfileString("ConfigInfo", "BelongGroupID", "", group, sizeof group, kQqConfigFile);
    EXPECT_STREQ(group, c.config.empty() ? "001G00000208" : c.config[0].second) << c.name;
  }
}

// The configuration file can't be made (a link leading nowhere at its name): the default group holds for the
// log-in and the log says the file was not written.
TEST_F(LoginAnswerTest, ADefaultReferenceGroupThatCannotBeWrittenIsLogged) {
  // A symbolic link cannot be created where a file of that name already exists.
  fs::remove(ConfigOnDisk());
  fs::create_symlink(ConfigOnDisk().string() + ".nowhere", ConfigOnDisk());
  std::vector<std::string> logged;
  // The sink writes into the local vector by reference, so the previous one has to be put back
  // before this test ends; a later log line would otherwise reach a vector that is gone.
  const auto previousSink =
      win::SetLogSink([&](win::LogLevel, std::string_view text) { logged.emplace_back(text); });
  {
    // The inner scope destroys the module while the sink is still listening, so messages from its
    // shutdown are caught too.
    ModuleUnderHost module;
    ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("BelongGroupID", "001G00000208")))));
    EXPECT_NE(module.Panel()->m_nRefGroupFlags & CKivNetSession::kRefGroupMember, 0u);
  }
  win::SetLogSink(previousSink);
  fs::remove(ConfigOnDisk());
  // Exactly one line is expected, with the file named in its Windows form.
  EXPECT_EQ(std::count(logged.begin(), logged.end(),
                       std::string("Kiv: the default reference group could not be written to ") + kQqConfigFile),
            1);
}

TEST_F(LoginAnswerTest, TheCustomFaceIsWrittenOnceAsFarAsItDecodes) {
  // The bytes only begin like a bitmap; they are expected on disk exactly as encoded, so the
  // content is not required to be a valid picture.
  const std::string picture = "BM picture bytes";
  const CString encoded = zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>(picture.data()), picture.size());
  ModuleUnderHost module;
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("CustomFace", encoded.GetString())))));
  EXPECT_EQ(win::ReadWholeFile(FaceOnDisk("001001000001").string()), picture);

  // A different picture for the same user: if the second log-in wrote the file, the comparison
  // would see "other".
  const CString other = zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>("other"), 5);
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("CustomFace", other.GetString())))));
  EXPECT_EQ(win::ReadWholeFile(FaceOnDisk("001001000001").string()), picture) << "never overwritten";

  // An existing face is kept, so the file has to go before another text can be tried.
  fs::remove(FaceOnDisk("001001000001"));
  // "QUJD" decodes to "ABC" and "RE" to "D". The character between them is passed over, and the
  // missing padding at the end does no harm.
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("CustomFace", "QUJD#RE")))));
  EXPECT_EQ(win::ReadWholeFile(FaceOnDisk("001001000001").string()), "ABCD") << "a broken text, as far as it decodes";

  fs::remove(FaceOnDisk("001001000001"));
  ASSERT_TRUE(module.LogIn(Answer(UserOf("001001000001", Element("CustomFace", "#")))));
  EXPECT_FALSE(fs::exists(FaceOnDisk("001001000001"))) << "nothing decoded, nothing written";

  // With ".." as the folder name the path would climb from the route's folder to users/face1.bmp,
  // which is the place checked next.
  ASSERT_TRUE(module.LogIn(Answer(UserOf("..", Element("CustomFace", encoded.GetString())))));
  EXPECT_FALSE(fs::exists(root_ / "c/zylqor/users/face1.bmp")) << "a user id that is no file name names no file";
}

}  // namespace
