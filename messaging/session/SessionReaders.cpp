// The session's readers of group-user and online-user answers, and the new-user list file.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "core/LeadingNumber.h"
#include "core/NodeLists.h"
#include "core/TextGroups.h"
#include "faces/FaceNumbering.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngPrompts;
using murmelo::kLngWords;
using murmelo::Nodes;

namespace {

// The group row an answer is for, or -1 when the answer has no tree or names no row of the table.
int AnsweredGroup(const CResponse* answer, int groupCount) {
  if (!answer || !answer->GetAnswer()) return -1;
  // Compared as unsigned, so a context of -1 becomes a huge value and is refused along with rows
  // past the end.
  return answer->m_dwContext < static_cast<DWORD_PTR>(groupCount) ? static_cast<int>(answer->m_dwContext) : -1;
}

int TodayPacked() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Packs the local date as year, month, day in decimal, so 7 March ends in 0307; LoadNewUserLists
  // compares it with the file's date.
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

}  // namespace

CString CKivNetSession::GroupFailureNotice(LPCSTR failureText, LPCSTR reason) {
  CString notice;
  // Without a reason, a general text fills the second line, so the notice never ends in a bare
  // colon.
  notice.Format("%s：\n%s！", GetLngText(kLngWords, 0, failureText).GetString(),
                reason && reason[0] ? reason : GetLngText(kLngWords, 0, "Kiv提示").GetString());
  return notice;
}

FRIEND_INFO CKivNetSession::GroupUserRow(const CQorNode& user, int group) {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, user.GetValue("UserID").GetString());
  // The row starts offline and without a net address; ReadOnlineUsers fills in both once the user
  // is reported online.
  row.nStatus = kFriendOffline;
  row.strAccount = user.GetValue("UserAccount");
  row.strNickname = CZylQorQQBaseFunction::Remove_StrServer(row.strAccount);
  row.nFace = murmelo::FaceOfText(user.GetValue("Face"));
  row.strSex = user.GetValue("Sex");
  row.strJob = user.GetValue("Job");
  row.nGroup = group;
  row.nListed = 1;
  return row;
}

int CKivNetSession::ReadGroupUsers(CResponse* answer) {
  CQQDisplayLock lock;
  const int group = AnsweredGroup(answer, m_groups.GetCount());
  // An answer that fits no group row is dropped quietly and counts as success, as there is no
  // group to report a failure for.
  if (group < 0) return 1;
  const std::vector<CQorNode*> users = Nodes(*answer->GetAnswer(), "Users/User");
  if (users.empty()) {
    AddNotice(GroupFailureNotice("查询组用户列表失败", GetLngText(kLngPrompts, 0, "无法找到用户节点！")));
    return 0;
  }
  std::vector<FRIEND_INFO> rows;
  for (CQorNode* user : users) {
    // The own user never becomes a contact row here; being listed sets the member flag and loads
    // the new-user list instead.
    if (user->GetValue("UserID") == m_myInfo.strUserID) {
      m_myInfo.bGroupMember = 1;
      LoadNewUserLists();
      continue;
    }
    rows.push_back(GroupUserRow(*user, group));
  }
  // Rows that fit are kept even when the notice is raised: with 19990 contacts and 20 new ones, 9
  // are added, as the table stops at 19999.
  if (AppendContacts(rows) < static_cast<int>(rows.size())) {
    AddNotice(GroupFailureNotice("查询组用户列表失败", GetLngText(kLngPrompts, 0, "联系人数量已达上限")));
    return 0;
  }
  return 1;
}

int CKivNetSession::ReadOnlineUsers(CResponse* answer) {
  CQQDisplayLock lock;
  const int group = AnsweredGroup(answer, m_groups.GetCount());
  if (group < 0) return 1;
  const std::vector<CQorNode*> users = Nodes(*answer->GetAnswer(), "OnlineUsers/OnlineUser");
  if (users.empty()) {
    AddNotice(GroupFailureNotice("查询组在线用户列表失败", GetLngText(kLngPrompts, 0, "无法找到用户节点！")));
    return 0;
  }
  for (CQorNode* user : users) {
    const CString id = user->GetValue("Id");
    const CString address = user->GetValue("DN");
    if (id.IsEmpty() || id == m_myInfo.strUserID || address.IsEmpty()) continue;
    // Collects every row of the id, since a user has one row per group membership. The rows of all
    // groups are updated, not just those of the answered group; an id not in the table leaves no
    // hits and is skipped.
    FindUserIndex(id, 1);
    const int status = GetUserInfoStatus(address, user->GetValue("LoginStatus"));
    for (int row : m_userIndex.Hits()) {
      // The hits are row numbers of the present table: the lock is held and no row is added
      // between the look-up and this loop.
      FRIEND_INFO* contact = m_contacts.GetAt(row);
      contact->strNetAddress = address;
      contact->nStatus = status;
    }
  }
  return 1;
}

void CKivNetSession::LoadNewUserLists() {
  // Emptied first, so each early return below leaves an empty list rather than the previous one.
  m_strNewUserList.Empty();
  CString path;
  path.Format("%s\\NewUserList.txt", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData));
  int length = 0;
  int date = 0;
  if (!CZylDataChannelCtrl::getinfo_ZfcFile(path, &length, &date)) {
    // Append mode creates the file if it is missing and keeps the content of one that exists; the
    // list stays empty for this call.
    if (std::FILE* created = win::OpenFile(path.GetString(), "ab")) std::fclose(created);
    return;
  }
  // Only a file dated today is read; after a deletion, the next call finds none and creates it
  // anew.
  if (date != TodayPacked()) {
    ::DeleteFileA(path);
    return;
  }
  // The buffer is owned here and freed with delete[]; the text is taken by the reported length,
  // and a null result leaves the list empty.
  const std::unique_ptr<char[]> content(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length));
  if (content) m_strNewUserList = CString(content.get(), length);
}
