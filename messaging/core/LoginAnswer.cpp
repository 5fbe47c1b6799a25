// The login answer: the own user's record, the service addresses registered with the relay, the own custom
// face; and the configuration file's settings that go with them.
#include <cstring>
#include <string>
#include <vector>

#include "core/LeadingNumber.h"
#include "panel/SettingsFiles.h"
#include "records/FriendInfo.h"
#include "ticklon/RelayPacket.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "panel/CustomFacePictures.h"
#include "panel/KivCtrlView.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/log.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngPrompts;
using murmelo::panel::kConfigSection;

namespace {

constexpr char kReferenceGroupKey[] = "BelongGroupID";
constexpr char kDefaultReferenceGroup[] = "001G00000208";
constexpr DWORD kReferenceGroupSize = 64;
// The server part ("http://host:port") of the offline-information service's address, used when the login
// answer names none.  Without it there is no such default.
constexpr char kDefaultOfflineServerKey[] = "DefaultInfoSvr";
constexpr char kOfflineServicePath[] = "/ZylEmailWebService/OutlineInfo.asmx";
constexpr char kForumServicePath[] = "/BBSWebService/Bbs_Service.asmx";
constexpr char kInvestmentServicePath[] = "/VORADazIzudado/TzglService.asmx";
constexpr DWORD kAddressSize = 260;

// Command 0's payload: the service type, three unused bytes, the address with its NUL.
constexpr int kServiceTypeOffset = kTransmitHeaderSize;
constexpr int kServiceAddressOffset = kTransmitHeaderSize + 4;

CString ProfileText(LPCSTR key, LPCSTR defaultText, DWORD size, LPCSTR file) {
  std::vector<char> value(size);
  GetPrivateProfileString(kConfigSection, key, defaultText, value.data(), size, file);
  return value.data();
}

bool FileStoreHas(LPCSTR path) { return CZylDataChannelCtrl::getinfo_ZfcFile(path, nullptr) != FALSE; }

// Takes the User fields into the own record and the session, and marks the session online.
void TakeOwnUser(CKivCtrlView& session, const CQorNode& user) {
  DIRode& me = session.m_myInfo;
  session.m_strRoute = CZylDataChannelCtrl::GetQorID();
  me.nStatus = DIRode::kOnline;
  me.bGroupMember = 0;
  me.strAccount = user.GetValue("UserAccount");
  me.strUserID = user.GetValue("UserID");
  me.strName = user.GetValue("Name");
  me.strCardType = user.GetValue("CardType");
  me.strCardID = user.GetValue("CardID");
  me.strFax = user.GetValue("Fax");
  me.strMobileTel = user.GetValue("MobileTel");
  me.strCountry = user.GetValue("Country");
  me.strState = user.GetValue("State");
  me.strCity = user.GetValue("City");
  me.strBirthday = CString(win::CutAtCharBoundary(user.GetValue("Birthday").GetString(), kBirthdayLength));
  me.strTel = user.GetValue("Tel");
  me.strAddress = user.GetValue("Address");
  me.strPostCode = user.GetValue("PostCode");
  me.strEmail = user.GetValue("Email");
  me.strPassword.Empty();
  me.strPwdQuestion = user.GetValue("PwdQuestion");
  me.strPwdAnswer = user.GetValue("PwdAnswer");
  me.bCanFoundMe = CZylQorQQBaseFunction::IsGetValueBOOL(user.GetValue("CanFoundMe"));
  me.bFemale = user.GetValue("Sex") == kMaleSex ? 0 : 1;
  me.nISP = murmelo::LeadingNumber(user.GetValue("ISP"));
  me.strUserBelong = user.GetValue("UserBelong");
  me.nPoints = murmelo::LeadingNumber(user.GetValue("Points"));
  me.nSpaceSize = murmelo::LeadingNumber(user.GetValue("SpaceSize"));
  me.nUsedSpace = murmelo::LeadingNumber(user.GetValue("UsedSpace"));
  me.strNickname = me.strAccount;
  me.nFace = murmelo::FaceOfText(user.GetValue("Face"));
  session.m_strBelongGroupID = user.GetValue("BelongGroupID");
  session.m_strTsWorkroomID = user.GetValue("TsWorkroomID");
}

// The reference group of the configuration file, which is made with the default when it is missing; the
// session notes whether the user belongs to it.  A default that can't be written holds for this log-in all the
// same and is written again at the next (logged).
void MarkReferenceGroup(CKivCtrlView& session, const CString& configFile) {
  CString referenceGroup = kDefaultReferenceGroup;
  if (!FileStoreHas(configFile)) {
    if (!WritePrivateProfileString(kConfigSection, kReferenceGroupKey, kDefaultReferenceGroup, configFile))
      win::Log(win::LogLevel::Error, std::string("Kiv: the default reference group could not be written to ") +
                                         configFile.GetString());
  } else {
    referenceGroup = ProfileText(kReferenceGroupKey, kDefaultReferenceGroup, kReferenceGroupSize, configFile);
  }
  if (session.m_strBelongGroupID == referenceGroup)
    session.m_nRefGroupFlags |= CKivNetSession::kRefGroupMember;
  else
    session.m_nRefGroupFlags &= ~CKivNetSession::kRefGroupMember;
}

// The user's custom face "<users' data>\<route>\<user id>\face1.bmp", written from the answer's Base64 text
// (as far as it decodes) only when there is no such file yet.  Route and user id come from outside, so each
// must be a plain file name.
void SaveCustomFace(const CKivCtrlView& session, const CString& base64) {
  if (base64.IsEmpty()) return;
  const CString path = murmelo::panel::CustomFacePicturePath(session.m_strRoute, session.m_myInfo.strUserID);
  if (!path.IsEmpty() && !FileStoreHas(path)) murmelo::panel::WriteCustomFacePicture(path, base64);
}

// The services of the answer: offline information, the forum's base and the investment management's base;
// a later service of a type replaces an earlier one, an empty address changes nothing.
// Each login's services are its answer's own: what the last login named and this one does not is gone.
void TakeServiceAddresses(CZylQorQQResource& resource, CKivCtrlView& session, CQorNode& answer) {
  resource.m_strOfflineInfoSvr.Empty();
  resource.m_strBbsBaseUrl.Empty();
  resource.m_strBbsSvr.Empty();
  session.m_strTzglBase.Empty();
  CNodeList services;
  if (answer.SelectNodes("Services/Service", &services) == 0) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, "无法找到用户节点"));
    return;
  }
  for (POSITION position = services.GetHeadPosition(); position;) {
    const CQorNode* service = services.GetNext(position);
    const CString type = service->GetValue("ServiceType");
    const CString address = service->GetValue("Reserved");
    if (address.IsEmpty()) continue;
    if (type == "OutlineSvr") resource.m_strOfflineInfoSvr = address;
    if (type == "BbsSvr") resource.m_strBbsBaseUrl = address;
    if (type == "TzglSvr") session.m_strTzglBase = address;
  }
}

void UseDefaultOfflineAddress(CZylQorQQResource& resource) {
  if (!resource.m_strOfflineInfoSvr.IsEmpty()) return;
  const CString server = ProfileText(kDefaultOfflineServerKey, "", kAddressSize, resource.m_strConfigFile);
  if (!server.IsEmpty()) resource.m_strOfflineInfoSvr = server + kOfflineServicePath;
}

// Command 0 to the relay: the service's address, urgent, no answer wanted.
void RegisterServiceAddress(ServiceType type, const CString& address) {
  const int total = kServiceAddressOffset + address.GetLength() + 1;
  BYTE* packet = MakeTransmitPacket(kCmdSetServiceUrl, total, 1);
  packet[kServiceTypeOffset] = static_cast<BYTE>(type);
  std::memcpy(packet + kServiceAddressOffset, address.GetString(), static_cast<std::size_t>(address.GetLength()) + 1);
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, total, nullptr, static_cast<int>(type), "");
}

void RegisterServiceAddresses(const CZylQorQQResource& resource, const CKivCtrlView& session) {
  if (!resource.m_strOfflineInfoSvr.IsEmpty())
    RegisterServiceAddress(ServiceType::OfflineInformation, resource.m_strOfflineInfoSvr);
  if (!resource.m_strBbsSvr.IsEmpty()) RegisterServiceAddress(ServiceType::Forum, resource.m_strBbsSvr);
  if (!session.m_strTzglBase.IsEmpty())
    RegisterServiceAddress(ServiceType::InvestmentManagement, session.m_strTzglBase + kInvestmentServicePath);
}

}  // namespace

void CZylQorQQResource::OnZylQorServerSet(CQorNode* answer, int) {
  CKivCtrlView* panel = GetQQDisplay(1);
  if (!panel) return;
  if (!answer) return panel->LeaveNetwork();

  m_strLoginDigest = answer->GetValue("MD5");
  CQorNode* user = nullptr;
  if (!answer->SelectSingleNode("User", &user)) return;
  TakeOwnUser(*panel, *user);
  panel->SetMyInfo(&panel->m_myInfo);

  m_strConfigFile = m_strConfigPath + "config.ini";
  MarkReferenceGroup(*panel, m_strConfigFile);
  SaveCustomFace(*panel, user->GetValue("CustomFace"));
  TakeServiceAddresses(*this, *panel, *answer);
  UseDefaultOfflineAddress(*this);
  SetTestSvr();
  if (!m_strBbsBaseUrl.IsEmpty()) m_strBbsSvr = m_strBbsBaseUrl + kForumServicePath;
  RegisterServiceAddresses(*this, *panel);
  panel->ConnectMessaging(1);
}

void CZylQorQQResource::SetTestSvr() {
  if (!FileStoreHas(m_strConfigFile)) return;
  CString* const investmentBase = m_pQQDisplay ? &m_pQQDisplay->m_strTzglBase : nullptr;
  const struct {
    LPCSTR key;
    CString* address;
  } testAddresses[] = {
      {"TEST_BBSSVR", &m_strBbsBaseUrl}, {"TEST_INFOSVR", &m_strOfflineInfoSvr}, {"TEST_TZGLSVR", investmentBase}};
  for (const auto& test : testAddresses) {
    const CString value = ProfileText(test.key, "", kAddressSize, m_strConfigFile);
    if (value.IsEmpty() || !test.address) continue;
    *test.address = value;
    ShowSystemMessageInfo(CString("测试服务器地址生效：") + test.key + " = " + value);
  }
}
