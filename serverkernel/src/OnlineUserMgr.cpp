// The online-user table.
#include "keelbrin/OnlineUserMgr.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "CallerText.h"
#include "ItemList.h"
#include "ProcedureCall.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/QorProcessor.h"
#include "keelbrin/UserRightMgr.h"
#include "win/clock.h"
#include "win/textfield.h"

namespace {

using keelbrin::CReaderWriterGuard;
using keelbrin::LockMode;
using keelbrin::TextOf;

constexpr std::size_t kGroupIDLength = 19;

char* CopyGroupList(const char* groups) {
  if (groups == nullptr) return nullptr;
  const std::size_t length = std::strlen(groups);
  char* copy = new char[length + 1];
  std::memcpy(copy, groups, length + 1);
  return copy;
}

// Copies every field; the group list is copied when withGroups is set, else left null.
void CopyRecord(tagOnlineUser& to, const tagOnlineUser& from, bool withGroups) {
  std::memcpy(to.szUserID, from.szUserID, sizeof to.szUserID);
  std::memcpy(to.szInfo1, from.szInfo1, sizeof to.szInfo1);
  to.pProcessor = from.pProcessor;
  to.tmLogin = from.tmLogin;
  std::memcpy(to.szInfo2, from.szInfo2, sizeof to.szInfo2);
  delete[] to.pszGroupList;
  to.pszGroupList = withGroups ? CopyGroupList(from.pszGroupList) : nullptr;
  to.bOnline = from.bOnline;
  to.posInList = from.posInList;
  std::memcpy(to.szUserKey, from.szUserKey, sizeof to.szUserKey);
}

}  // namespace

void tagOnlineUser::SplitGroupList(std::vector<std::string>& ids) const {
  ids.clear();
  if (pszGroupList == nullptr) return;
  for (std::string& id : keelbrin::SplitItems(pszGroupList)) ids.push_back(std::string(win::CutAtCharBoundary(id, kGroupIDLength)));
}

COnlineUserMgr::~COnlineUserMgr() { RemoveAll(); }

tagOnlineUser* COnlineUserMgr::AddOnlineUser(const char* userID, const char* info1, const char* info2,
                                             CQorProcessor* processor, const char* userKey, tagOnlineUser* reuse,
                                             int queryGroups) {
  const std::string id(TextOf(userID));
  const std::lock_guard filing(FilingOf(id));
  if (m_admission && !m_admission(id)) return nullptr;
  tagOnlineUser* user = nullptr;
  StoreReadGroups(id, queryGroups != 0, [&](const std::optional<std::string>& groups) {
    user = reuse != nullptr ? reuse : FindLocked(id);
    std::unique_ptr<tagOnlineUser> created;
    if (user == nullptr) {
      created = std::make_unique<tagOnlineUser>();
      user = created.get();
    }
    win::CopyToField(user->szUserID, id);
    win::CopyToField(user->szInfo1, TextOf(info1));
    win::CopyToField(user->szInfo2, TextOf(info2));
    win::CopyToField(user->szUserKey, TextOf(userKey));
    user->pProcessor = processor;
    user->tmLogin = static_cast<std::int32_t>(win::CurrentClock().TimeOfDay());
    SetOnline(*user, true);
    if (groups) StoreGroupList(*user, *groups);
    if (created) Publish(std::move(created));
  });
  if (processor != nullptr) {
    processor->SetID(userID);
    processor->AddOnlineUser(user);
  }
  return user;
}

std::mutex& COnlineUserMgr::FilingOf(std::string_view userID) {
  return m_filing[std::hash<std::string_view>()(userID) % m_filing.size()];
}

// A group list stored under the table's lock is one read after the group tree it was completed with last
// changed: a read that a group load overtook is read again, so the list never holds ancestors of a tree the
// rights model has replaced (a group change reads the lists again only of the records it then finds).
template <typename Store>
void COnlineUserMgr::StoreReadGroups(const std::string& userID, bool readGroups, Store store) {
  CUserRightMgr* rights = CDealBase::GetUserRightMgr();
  for (;;) {
    const std::uint64_t groupsStamp = rights != nullptr ? rights->GroupsStamp() : 0;
    bool failed = false;
    std::optional<std::string> groups = readGroups ? ReadGroupList(userID, failed) : std::nullopt;
    const CReaderWriterGuard lock(m_lock, LockMode::Write);
    if (groups && rights != nullptr && rights->GroupsStamp() != groupsStamp) continue;
    if (failed) {
      groups = std::string();
      m_staleLists.insert(userID);
    } else if (groups) {
      m_staleLists.erase(userID);
    }
    store(groups);
    return;
  }
}

void COnlineUserMgr::Publish(std::unique_ptr<tagOnlineUser> user) {
  tagOnlineUser* record = user.get();
  m_users.push_back(std::move(user));
  record->posInList = &m_users.back();
  IndexEntry entry{win::FieldText(record->szUserID), record};
  const auto place = std::upper_bound(m_index.begin(), m_index.end(), entry.userID,
                                      [](const std::string& id, const IndexEntry& each) { return id < each.userID; });
  m_index.insert(place, std::move(entry));
}

tagOnlineUser* COnlineUserMgr::FindLocked(const std::string& userID) const {
  const auto found = std::lower_bound(m_index.begin(), m_index.end(), userID,
                                      [](const IndexEntry& each, const std::string& id) { return each.userID < id; });
  return found != m_index.end() && found->userID == userID ? found->user : nullptr;
}

// The count follows the record's real transitions only: a second logout or login changes nothing.
void COnlineUserMgr::SetOnline(tagOnlineUser& user, bool online) {
  if ((user.bOnline != 0) == online) return;
  user.bOnline = online ? 1 : 0;
  if (online)
    ++m_nOnlineCount;
  else
    --m_nOnlineCount;
}

tagOnlineUser* COnlineUserMgr::FindOnlineUser(const char* userID) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  return FindLocked(std::string(TextOf(userID)));
}

int COnlineUserMgr::FindOnlineUser(const char* userID, tagOnlineUser* copy) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  const tagOnlineUser* user = FindLocked(std::string(TextOf(userID)));
  if (user == nullptr || copy == nullptr) return user != nullptr ? 1 : 0;
  CopyRecord(*copy, *user, true);
  return 1;
}

int COnlineUserMgr::RemoveOnlineUser(const char* userID) {
  const std::string id(TextOf(userID));
  const std::lock_guard filing(FilingOf(id));
  const CReaderWriterGuard lock(m_lock, LockMode::Write);
  tagOnlineUser* user = FindLocked(id);
  if (user == nullptr) return 0;
  TakeOffline(*user);
  return 1;
}

int COnlineUserMgr::RemoveOnlineUser(tagOnlineUser* user) {
  const std::lock_guard filing(FilingOf(win::FieldText(user->szUserID)));
  const CReaderWriterGuard lock(m_lock, LockMode::Write);
  TakeOffline(*user);
  return 1;
}

void COnlineUserMgr::TakeOffline(tagOnlineUser& user) {
  SetOnline(user, false);
  user.pProcessor = nullptr;
  std::memset(user.szUserKey, 0, sizeof user.szUserKey);
}

void COnlineUserMgr::RemoveAll() {
  const CReaderWriterGuard lock(m_lock, LockMode::Write);
  m_index.clear();
  m_users.clear();
  m_nOnlineCount = 0;
}

int COnlineUserMgr::GetOnlineUsers(tagOnlineUser*& out, int withGroups) {
  out = nullptr;
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  if (m_users.empty()) return 0;
  const auto online = std::count_if(m_users.begin(), m_users.end(), [](const auto& user) { return user->bOnline; });
  out = new tagOnlineUser[static_cast<std::size_t>(online)];
  tagOnlineUser* next = out;
  for (const auto& user : m_users) {
    if (user->bOnline) CopyRecord(*next++, *user, withGroups != 0);
  }
  return static_cast<int>(online);
}

int COnlineUserMgr::GetUserBelong(const char* userID, std::string& groups, int reduce) {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  const tagOnlineUser* user = FindLocked(std::string(TextOf(userID)));
  if (user == nullptr) return 0;
  groups = TextOf(user->pszGroupList);
  CUserRightMgr* rights = CDealBase::GetUserRightMgr();
  if (!reduce || rights == nullptr) return 1;

  std::vector<std::string> ids;
  user->SplitGroupList(ids);
  groups.clear();
  std::vector<std::string> covered;  // the ids listed so far and their ancestors
  rights->LockGroup();
  for (const std::string& id : ids) {
    if (std::find(covered.begin(), covered.end(), id) != covered.end()) continue;
    groups += id + ";";
    covered.push_back(id);
    const CUserGroup* group = rights->FindGroup(id);
    for (const CUserGroup* up = group != nullptr ? group->GetParent() : nullptr; up != nullptr; up = up->GetParent())
      covered.emplace_back(up->Id());
  }
  rights->UnlockGroup();
  return 1;
}

void COnlineUserMgr::QryUserBelong(const char* userID) {
  const std::string id(TextOf(userID));
  const std::lock_guard filing(FilingOf(id));
  if (FindOnlineUser(id.c_str()) == nullptr) {
    const CReaderWriterGuard lock(m_lock, LockMode::Write);
    m_staleLists.erase(id);
    return;
  }
  StoreReadGroups(id, true, [&](const std::optional<std::string>& groups) {
    if (tagOnlineUser* user = FindLocked(id); user != nullptr && groups) StoreGroupList(*user, *groups);
  });
}

bool COnlineUserMgr::HasStaleGroupLists() const {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  return !m_staleLists.empty();
}

bool COnlineUserMgr::HasStaleGroupList(std::string_view userID) const {
  const CReaderWriterGuard lock(m_lock, LockMode::Read);
  return m_staleLists.find(std::string(userID)) != m_staleLists.end();
}

bool COnlineUserMgr::RereadStaleGroupLists() {
  std::set<std::string> stale;
  {
    const CReaderWriterGuard lock(m_lock, LockMode::Read);
    stale = m_staleLists;
  }
  // A read that fails says the database cannot be read now: the lists after it wait for the next try, so a try
  // waits for the database at most once.
  for (const std::string& userID : stale) {
    QryUserBelong(userID.c_str());
    if (HasStaleGroupList(userID)) return false;
  }
  return !HasStaleGroupLists();
}

void COnlineUserMgr::QryUserBelongImpl(tagOnlineUser* user) { QryUserBelong(user->szUserID); }

// The user's groups with all their ancestors; nullopt when they could not be read (failed: the database, logged,
// or the group tree) or there is no rights model to complete them.
std::optional<std::string> COnlineUserMgr::ReadGroupList(const std::string& userID, bool& failed) {
  std::string failure;
  const auto rows = keelbrin::RunProcedure("dbo.spQryUserBelong", {userID},
                                           {"无法取得数据库连接！", "执行存储过程失败！"}, failure);
  if (!rows) {
    CDealBase::write_DebugInfo(("查询用户" + userID + "所属组时产生错误" + failure).c_str(), 1);
    failed = true;
    return std::nullopt;
  }
  CUserRightMgr* rights = CDealBase::GetUserRightMgr();
  if (rights == nullptr) return std::nullopt;
  // Completed on a group tree that failed to load, the list would hold none of his groups: it is read again once
  // the tree loads (a load that overtakes this check renews the tree's stamp, and the list is read again).
  if ((rights->FailedParts() & CUserRightMgr::kGroupsPart) != 0) {
    failed = true;
    return std::nullopt;
  }
  std::vector<std::string> ids;
  for (std::size_t row = 0; row < rows->GetRowCount(); ++row)
    ids.emplace_back(keelbrin::TrimTrailingBlanks(rows->GetText(row, 1)));
  return rights->GetUserBelong(ids);
}

// A user who belongs to no group any more gets no group list: the groups he was taken out of grant him nothing.
void COnlineUserMgr::StoreGroupList(tagOnlineUser& user, const std::string& groups) {
  delete[] user.pszGroupList;
  user.pszGroupList = groups.empty() ? nullptr : CopyGroupList(groups.c_str());
}
