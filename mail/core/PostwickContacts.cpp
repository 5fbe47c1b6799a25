// The user's mail folder, the copies of the messaging module's contact and group tables, and the recipient
// rule that shows user ids by name.
#include <string_view>

#include "core/PostwickResource.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"

namespace {

constexpr int kCodeContactTable = 0x30003040;
constexpr int kCodeGroupTable = 0x30003050;

constexpr int kUserIdLength = 12;
constexpr std::string_view kUserIdPrefix = "001";

bool IsUserId(const CString& item) {
  return item.GetLength() == kUserIdLength && std::string_view(item.GetString()).starts_with(kUserIdPrefix);
}

// The rows of a table the messaging module hands out: valid for the moment of the call only.
template <class Row>
std::pair<const Row*, int> FetchTable(int code) {
  char* rows = nullptr;
  const LONG count = CZylDataChannelCtrl::GetResourceData(kMessagingModule, code, 0, 0, nullptr, 0, &rows);
  if (!rows || count <= 0) return {nullptr, 0};
  return {reinterpret_cast<const Row*>(rows), static_cast<int>(count)};
}

}  // namespace

void CPostwickResource::InitMailFolders() {
  m_strMailDir.Empty();
  const CString userData = GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  if (!userData.IsEmpty() && win::IsPlainFileName(m_strUserID.GetString())) {
    m_strMailDir = userData + "\\ChatSet\\";
    for (const CString& level : {CString(), CString("Mail\\"), m_strUserID + "\\"}) {
      m_strMailDir += level;
      ::CreateDirectoryA(m_strMailDir, nullptr);
    }
  }

  const auto [contacts, contactCount] = FetchTable<FRIEND_INFO>(kCodeContactTable);
  m_ContactIndex.Rebuild(contacts, contactCount);
  const auto [groups, groupCount] = FetchTable<GROUP_INFO>(kCodeGroupTable);
  m_Groups.assign(groups, groups + groupCount);
  // The tree item belongs to the messaging module's tree; the copy must not point into it.
  for (GROUP_INFO& group : m_Groups) group.hItem = nullptr;
}

void CPostwickResource::ResolveRecipient(CString& item) const {
  if (!IsUserId(item)) return;
  if (item == m_strUserID) {
    item = m_strUserAccount;
    return;
  }
  if (const FRIEND_INFO* contact = m_ContactIndex.Find(item); contact && !contact->strNickname.IsEmpty())
    item = contact->strNickname;
}

CString CPostwickResource::NormalizeRecipients(const CString& list) const {
  CString result;
  std::string_view rest = list.GetString();
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    CString item(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (item.IsEmpty()) continue;
    ResolveRecipient(item);
    if (item.IsEmpty()) continue;
    if (!result.IsEmpty()) result += ',';
    result += item;
  }
  return result;
}
