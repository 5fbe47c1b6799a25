// The rights check of the request road.
#include <vector>

#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "win/textfield.h"

namespace {

// The check ran and refused the right.
struct RefusedRight {
  // Carried through the throw so that IsHasRight returns the rights model's own result and not a
  // plain 0.
  int result;
};

constexpr std::size_t kQorIDPrefixLength = 6;
constexpr std::size_t kSortDigitsOffset = 3;  // from the "@": the "@" and two letters come first
constexpr std::size_t kSortDigitsLength = 6;

}  // namespace

// Returns a positive result when the right is granted. Both kinds of refusal are thrown and caught
// within the method, so each has one place that decides whether to answer the request.
int CDealBase::IsHasRight() {
  // A required right of 0 asks for nothing and is granted even to a user who is not logged in.
  if ((!m_bNeedCheckRight && !m_bOnlyCheckRight) || m_dwRight == 0) return 1;
  try {
    if (m_pOnlineUser == nullptr) throw CDealError("您没有登录！");
    const std::optional<std::vector<std::string>> groups = RequestingUserGroups();
    // Without a rights model, or with a group list marked stale, no lookup is made and the result
    // is kNoRecord.
    const int result = m_pUserRightMgr != nullptr && groups ? CheckUserRight(*m_pUserRightMgr, *groups)
                                                            : CUserRightMgr::kNoRecord;
    if (result <= 0) throw RefusedRight{result};
    return result;
  } catch (const CDealError& error) {
    // In check-only mode RunRoad sends the result as the answer, so a failure answer here would be
    // a second one.
    if (!m_bOnlyCheckRight) {
      const std::string message = "您无法进行进行" + win::FieldText(m_pRequest->szName) + "操作:\n" + error.Text() + "！";
      ResponseDealReqFailed(m_pRequest, kFailureCode, message.c_str(), nullptr, 0, 1);
    }
    return 0;
  } catch (const RefusedRight& refusal) {
    if (!m_bOnlyCheckRight) AnswerRefusedRight();
    return refusal.result;
  }
}

void CDealBase::AnswerRefusedRight() {
  const std::string message = "您无法进行进行" + win::FieldText(m_pRequest->szName) + "操作:\n您没有权限！！";
  ResponseDealReqFailed(m_pRequest, kRefusedRightCode, message.c_str(), nullptr, 0, 1);
}

// Lets a handler ask about one more operation right while it runs. It sends no answer; the handler
// acts on the result.
int CDealBase::HasOpRight(char opType, DWORD mask, const std::string& opCode) const {
  if (m_pOnlineUser == nullptr || m_pUserRightMgr == nullptr) return CUserRightMgr::kNoRecord;
  std::optional<std::vector<std::string>> groups = RequestingUserGroups();
  if (!groups) return CUserRightMgr::kNoRecord;
  // Shortens the list in place, which is harmless because RequestingUserGroups returned a fresh
  // copy.
  m_pUserRightMgr->DeleteParentGroup(*groups);
  const std::string userID = win::FieldText(m_pOnlineUser->szUserID);
  return m_pUserRightMgr->IsHasOpRight(userID.c_str(), *groups, opType, mask, opCode.c_str());
}

// Works as HasOpRight does, but for an information category; the empty last argument means no
// single information code is given.
int CDealBase::HasInfoRight(DWORD mask, const std::string& sortCode) const {
  if (m_pOnlineUser == nullptr || m_pUserRightMgr == nullptr) return CUserRightMgr::kNoRecord;
  std::optional<std::vector<std::string>> groups = RequestingUserGroups();
  if (!groups) return CUserRightMgr::kNoRecord;
  m_pUserRightMgr->DeleteParentGroup(*groups);
  const std::string userID = win::FieldText(m_pOnlineUser->szUserID);
  return m_pUserRightMgr->IsHasInfoRight(userID.c_str(), *groups, mask, sortCode.c_str(), "");
}

// The groups of the requesting user; read through the online-user table when it holds the record, since a
// logged-in user's list may be replaced while the request runs.
std::optional<std::vector<std::string>> CDealBase::RequestingUserGroups() const {
  std::vector<std::string> groups;
  tagOnlineUser copy;
  const std::string userID = win::FieldText(m_pOnlineUser->szUserID);
  // A stale list gives nullopt, not an empty list, so callers can tell "groups unknown" from "no
  // groups".
  if (m_pOnlineUserMgr != nullptr && m_pOnlineUserMgr->HasStaleGroupList(userID)) return std::nullopt;
  // The lookup copies the record, group list included, under the table's read lock, so the split
  // below works on text no other thread can replace.
  const bool inTable = m_pOnlineUserMgr != nullptr && m_pOnlineUserMgr->FindOnlineUser(userID.c_str(), &copy);
  (inTable ? copy : *m_pOnlineUser).SplitGroupList(groups);
  return groups;
}

int CDealBase::CheckUserRight(CUserRightMgr& rights, const std::vector<std::string>& groups) {
  // Reduced on a copy, since the caller's list is const.
  std::vector<std::string> deepest = groups;
  rights.DeleteParentGroup(deepest);
  const std::string userID = win::FieldText(m_pOnlineUser->szUserID);
  if (!m_bCheckInfoRight) return rights.IsHasOpRight(userID.c_str(), deepest, m_cOpType, m_dwRight, m_sOpCode.c_str());
  // Must come first, as it fills m_sInfoSortCode for the call below; it throws CDealError when the
  // code cannot be worked out, which IsHasRight answers.
  ResolveInfoSortCode();
  return rights.IsHasInfoRight(userID.c_str(), deepest, m_dwRight, m_sInfoSortCode.c_str(), m_sInfoCode.c_str());
}

// An information code "...@XXdddddd..." names the category of this server node: the node id's first six
// characters followed by the six characters after "@XX".
void CDealBase::ResolveInfoSortCode() {
  // A category set beforehand wins, and the information code is then not parsed.
  if (!m_sInfoSortCode.empty()) return;
  if (m_sInfoCode.empty()) throw CDealError("检查权限失败，信息分类代码或者信息代码未设置！");
  const std::size_t at = m_sInfoCode.find('@');
  // All six digits must be present: with "@" at index 2 the code needs at least 2 + 3 + 6 = 11
  // characters.
  if (at == std::string::npos || m_sInfoCode.size() < at + kSortDigitsOffset + kSortDigitsLength)
    throw CDealError("无效的信息代码！");
  // With the node id "N00001-7" and the code "AB@XX123456" this gives "N00001" + "123456" =
  // "N00001123456".
  m_sInfoSortCode = m_sQorID.substr(0, kQorIDPrefixLength) + m_sInfoCode.substr(at + kSortDigitsOffset, kSortDigitsLength);
}
