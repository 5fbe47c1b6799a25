// The per-user state the panel keeps outside the local databases: the settings folders, the quick replies and
// recent contacts, the panel's saved data, the settings file, the option store, and the quick-phrase
// categories of the user's database.
#include <array>

#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/SettingsFiles.h"
#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/LinkManView.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::kConfigFile;
using murmelo::panel::kLngWords;
using murmelo::panel::kMyConfigSection;
using murmelo::panel::kMyInfoKey;
using murmelo::panel::kOnlineOnlyKey;
using murmelo::panel::kQuickRepliesFile;
using murmelo::panel::kRecentContactsFile;
using murmelo::panel::kSaveDataFile;
using murmelo::panel::ModuleResourceScope;
using murmelo::panel::UserDataPath;

namespace {

// Texts stand in the user's language; these are their defaults, numbered by their place.
constexpr std::array kDefaultQuickReplies = {"哦", "好了，好了，我知道了", "是吗？", "不会是真的吧？",
                                             "确实不错，呵呵"};
constexpr std::array kDefaultAutoReplies = {"你好，我现在有事不在，一会儿再和你联系", "工作中，请勿打扰",
                                            "我去吃饭了，一会儿再联系"};
constexpr std::array kDefaultQuickTypes = {"历史", "日常用语", "牛市用语", "熊市用语", "盘整用语"};

// The option store's defaults: automatic reply (0x4000) off.
constexpr DWORD kDefaultOptionWord = 0x22C2F;
constexpr int kDefaultOptionValue1 = 2;
constexpr int kDefaultOptionValue2 = 10;

// The panel's saved data: its items and file.
constexpr int kSaveQuickSplit = 1;
constexpr int kSaveQuickRect = 2;
constexpr int kSaveLargeIcons = 3;
constexpr char kSaveDataKind[] = "设置文件";

constexpr int kMyInfoSize = 260;

// A file that is absent or holds nothing readable stores nothing; one that can't be read may.
bool NothingStored(QikFileResult result) {
  return result == QikFileResult::Missing || result == QikFileResult::Damaged;
}

// Makes the user settings folder and its folders, and points the option store at the user's own folder.
void PrepareUserFolders(CZylQorQQResource& resource, const CString& userId) {
  resource.m_strUserSetPath.Format("%s\\%s\\ChatSet\\",
                                   CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
                                   CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserFolder));
  for (const char* folder : {"", "temp\\", "Mail\\"}) ::CreateDirectoryA(resource.m_strUserSetPath + folder, nullptr);
  CString userDir;
  CZylQorQQBaseFunction::KivDB_setDir(resource.GetUserDir(userDir, userId));
}

}  // namespace

void CKivCtrlView::LoadPanelSettings() {
  // Loaded once per user: another user's login in the same panel loads that user's settings.
  if (m_bSettingsLoaded && m_strSettingsUserID == m_myInfo.strUserID) return;
  const ModuleResourceScope resources;
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource()) PrepareUserFolders(*resource, m_myInfo.strUserID);
  LoadRecordFiles();
  LoadSaveData();
  LoadConfigFile();
  StoreDefaultOptions();
  m_strSettingsUserID = m_myInfo.strUserID;
  m_bSettingsLoaded = 1;
}

void CKivCtrlView::ForgetPanelSettings() {
  m_quickReplies.clear();
  m_recentContacts.clear();
  m_nQuickSplit = 0;
  m_rcQuickSaved = {};
  m_bLargeIcons = 0;
  SetSaveDataFileName("", kSaveDataKind);
  m_strConfigFile.Empty();
  m_strMyInfo.Empty();
  m_bOnlineOnly = 0;
  m_strNewUserList.Empty();
  m_option = QQOption{};
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource()) resource->m_strUserSetPath.Empty();
  CZylQorQQBaseFunction::KivDB_setDir(nullptr);
  m_strSettingsUserID.Empty();
  m_bSettingsLoaded = 0;
  Invalidate(TRUE);  // the header shows the personal-information line only with a settings file
}

void CKivCtrlView::LoadRecordFiles() {
  m_quickReplies.clear();
  if (CZylQQReplyRecord::OpenHistoryRecord(UserDataPath(kQuickRepliesFile), m_quickReplies) != QikFileResult::Ok ||
      m_quickReplies.empty()) {
    m_quickReplies.clear();
    for (std::size_t i = 0; i < kDefaultQuickReplies.size(); ++i)
      m_quickReplies.push_back({static_cast<int>(i), GetLngText(kLngWords, 0, kDefaultQuickReplies[i])});
  }
  m_recentContacts.clear();
  CZylQQRecUserList::OpenUserListRecord(UserDataPath(kRecentContactsFile), m_recentContacts);
  if (m_pUserList) m_pUserList->PostMessage(kMsgRebuildRecent);
}

void CKivCtrlView::LoadSaveData() {
  // A user without a file of his own must not keep the values of the user loaded before.
  if (m_bSettingsLoaded) {
    m_nQuickSplit = 0;
    m_rcQuickSaved = {};
    m_bLargeIcons = 0;
  }
  SetSaveDataFileName(UserDataPath(kSaveDataFile), kSaveDataKind);
  // Registered once; the buffers are the panel's members for its whole life.
  RegisterSaveData(kSaveQuickSplit, &m_nQuickSplit, 1, 0);
  RegisterSaveData(kSaveQuickRect, &m_rcQuickSaved, 1, 0);
  RegisterSaveData(kSaveLargeIcons, &m_bLargeIcons, 1, 0);
  ReadRegistSaveData();
}

void CKivCtrlView::LoadConfigFile() {
  m_strConfigFile = UserDataPath(kConfigFile);
  char myInfo[kMyInfoSize] = {};
  ::GetPrivateProfileStringA(kMyConfigSection, kMyInfoKey, "", myInfo, sizeof myInfo, m_strConfigFile);
  m_strMyInfo = myInfo;
  m_bOnlineOnly = ::GetPrivateProfileIntA(kMyConfigSection, kOnlineOnlyKey, 0, m_strConfigFile) != 0 ? 1 : 0;
}

void CKivCtrlView::StoreDefaultOptions() {
  // The user's own options and automatic replies stay; only a user without any gets the defaults.
  if (NothingStored(CZylQorQQBaseFunction::KivDB_loadOptions(m_option))) {
    m_option = QQOption{};
    m_option.dwOptions = kDefaultOptionWord;
    m_option.nValue1 = kDefaultOptionValue1;
    m_option.nValue2 = kDefaultOptionValue2;
    CZylQorQQBaseFunction::KivDB_saveOptions(m_option, 0);
  }
  std::vector<CString> replies;
  if (NothingStored(CZylQorQQBaseFunction::KivDB_loadAutoReply(replies))) {
    for (const char* text : kDefaultAutoReplies) replies.push_back(GetLngText(kLngWords, 0, text));
    CZylQorQQBaseFunction::KivDB_saveAutoReply(replies, 0);
  }
}

void CKivCtrlView::ReloadQuickTypes() {
  m_quickTypes.clear();
  m_dbManager.ReadQuickTypes(m_quickTypes);
  if (!m_quickTypes.empty()) return;
  for (std::size_t i = 0; i < kDefaultQuickTypes.size(); ++i)
    m_quickTypes.push_back({static_cast<int>(i), GetLngText(kLngWords, 0, kDefaultQuickTypes[i])});
  m_dbManager.SaveQuickTypes(m_quickTypes, false);
}
