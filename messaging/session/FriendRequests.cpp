// The session's requests about users and the own profile: finding and looking up a user, saving a friend
// and the own profile, uploading and deleting information attachments, and the queued user queries.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/TextGroups.h"
#include "faces/FaceNumbering.h"
#include "queue/SyncRequest.h"
#include "core/LeadingNumber.h"
#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"
#include "zylfc/Base64.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngPrompts;
using murmelo::kLngWords;

namespace {

constexpr char kXmlTrue[] = "true";
constexpr char kXmlFalse[] = "false";
// QueueUserQuery: the only context whose "QryUser" answer carries the custom face.
constexpr int kContextWithCustomFace = 2;
// AddInfoDt modes.
constexpr int kAttachToMail = 1;
constexpr int kAttachToOfflineRecord = 2;

// A wait-mode request of the session: the operation, the route and the "Business" body, and an optional
// binary attachment.  The answer stays with the request.
class CWaitRequest {
 public:
  // The request keeps a pointer to the m_body member, so an object of this class must stay where
  // it was built; a copy's request would point into the original.
  CWaitRequest(LPCSTR operation, LPCSTR route) : m_body("Business") {
    m_request.SetOperation(operation);
    m_request.SetRoute(route);
    m_request.m_pBody = &m_body;
  }

  CQorNode& Body() { return m_body; }
  // Stores the pointer without copying the bytes, so the caller's buffer must stay alive until
  // Send returns.
  void Attach(const char* data, int length) {
    m_request.m_pAttachment = data;
    m_request.m_dwAttachmentLength = static_cast<DWORD>(length);
  }
  // True when answered and the answer, if any, succeeded; otherwise false with the reason.
  bool Send(CString& reason) { return SendWaitRequest(m_request, reason); }
  // Null when nothing came back, which is possible even after Send answered true.
  CResponse* Answer() const { return m_request.GetResponse(); }

 private:
  // Declared before m_request, so it is built first and destroyed last, and the request's pointer
  // to it stays valid throughout.
  CQorNode m_body;
  CClntRequest m_request;
};

// Builds a contact row from a "Friend" node. The order counts in two places: the nickname is
// derived from the account, and the status from the net address, so those fields are filled first.
// The group stays 0 because the node's group is not read.
FRIEND_INFO FoundFriendRow(CKivNetSession& session, const CQorNode& found) {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, found.GetValue("FriendID").GetString());
  row.strAccount = found.GetValue("QorAccount");
  row.strNickname = CZylQorQQBaseFunction::Remove_StrServer(row.strAccount);
  row.nFace = murmelo::FaceOfText(found.GetValue("Face"));
  row.strNetAddress = found.GetValue("DN");
  row.strSex = found.GetValue("Sex");
  // Keeps the date part only: "1980-05-17 00:00:00" becomes "1980-05-17", which is 10 bytes.
  row.strBirthday = CString(win::CutAtCharBoundary(found.GetValue("Birthday").GetString(), kBirthdayLength));
  row.nStatus = session.GetUserInfoStatus(row.strNetAddress, found.GetValue("LoginStatus"));
  row.nListed = 1;
  row.nDeleted = 0;
  return row;
}

// Makes the user's own profile look like a contact row, so that QueryUser can answer it through
// the same found-user table. Fields not set here, such as nGroup and nListed, keep their defaults.
FRIEND_INFO OwnRow(const DIRode& own) {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, own.strUserID.GetString());
  row.strNickname = own.strNickname;
  row.nFace = static_cast<int>(own.nFace);
  row.strNetAddress = own.strNetAddress;
  row.strSex = own.bFemale ? kFemaleSex : kMaleSex;
  row.strAccount = own.strAccount;
  row.nStatus = own.nStatus;
  return row;
}

// The found-user table holds just this row (or nothing).
void SetFoundUser(CKivNetSession& session, std::vector<FRIEND_INFO> rows) {
  // The rows are built before this point, so the lock is held just for the replacement.
  CQQDisplayLock lock;
  session.m_foundUser.Replace(std::move(rows));
}

// The first contact row whose account is exactly the text; -1 when none.
int RowOfAccount(const CKivNetSession& session, LPCSTR account) {
  // Walks the live table, so the caller must hold the display lock, as QueryUser does, and use the
  // row number before leaving it.
  const auto rows = session.m_contacts.Rows();
  const auto found = std::ranges::find_if(rows, [account](const FRIEND_INFO& row) { return row.strAccount == account; });
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// The profile texts of "ModSelfUserInfo", in the order the server reads them.
struct ProfileField {
  LPCSTR element;
  // A pointer to member, so that the loop in ModSelfUserInfo can read every listed text from
  // m_myEdit. A new profile text needs only a new table line.
  CString DIRode::*field;
};
constexpr ProfileField kProfileTexts[] = {
    {"Name", &DIRode::strName},         {"CardType", &DIRode::strCardType}, {"CardID", &DIRode::strCardID},
    {"UserID", &DIRode::strUserID},     {"Nickname", &DIRode::strNickname}, {"Address", &DIRode::strAddress},
    {"Tel", &DIRode::strTel},           {"Fax", &DIRode::strFax},           {"MobileTel", &DIRode::strMobileTel},
    {"PostCode", &DIRode::strPostCode}, {"Email", &DIRode::strEmail},       {"Country", &DIRode::strCountry},
    {"State", &DIRode::strState},       {"City", &DIRode::strCity},
};

// "<user data>\face1.bmp" as Base64 lines; empty when the picture can't be read.  The node tree escapes what
// it writes, so the lines go as the value itself, not wrapped in a CDATA section the server would read as text.
CString CustomFaceText() {
  CString path;
  path.Format("%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData));
  int length = 0;
  // The buffer is handed over to the caller, hence the unique_ptr. A null result means no picture
  // and becomes an empty text, on which ModSelfUserInfo leaves the node out.
  const std::unique_ptr<char[]> picture(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length));
  if (!picture) return CString();
  return zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>(picture.get()), static_cast<std::size_t>(length));
}

// What AddInfoDt says in the request and in its notices, by mode.
struct AttachmentPurpose {
  LPCSTR subOperation;  // null: none
  CString failureText;
};

// Any mode other than the two named ones gets the upload failure text of the mail mode but no
// sub-operation, so the request then has no "SubOperation" node.
AttachmentPurpose PurposeOf(int mode) {
  if (mode == kAttachToMail) return {"发送邮件", GetLngText(kLngWords, 0, "上传附件失败")};
  if (mode == kAttachToOfflineRecord) return {"添加离线聊天记录", GetLngText(kLngWords, 0, "添加离线聊天记录失败")};
  return {nullptr, GetLngText(kLngWords, 0, "上传附件失败")};
}

// The notice "<failure>：<path><problem>" of a file that can't be attached.
void ShowFileProblem(const CString& failureText, const CString& path, LPCSTR problem) {
  CString text;
  text.Format("%s：%s%s", failureText.GetString(), path.GetString(), GetLngText(kLngWords, 0, problem).GetString());
  CZylDataChannelCtrl::ShowSystemMessageInfo(text);
}

// Takes both values as packed decimal digits. Date 20240307 splits into 2024, 3 and 7, and time
// 90506 into 9, 5 and 6, which gives "2024-03-07 09:05:06".
CString StampText(int date, int time) {
  CString text;
  text.Format("%04d-%02d-%02d %02d:%02d:%02d", date / 10000, date / 100 % 100, date % 100, time / 10000,
              time / 100 % 100, time % 100);
  return text;
}

// Describes the attachment; the bytes themselves travel separately through CWaitRequest::Attach.
// The length given here must therefore be the one passed to Attach.
void AddAttachmentBody(CQorNode& body, const CString& path, LPCSTR infoId, LPCSTR infoSortId, LPCSTR subOperation,
                       int isPicture, int length, int date, int time) {
  if (subOperation) body.AddNode("SubOperation", subOperation);
  if (CQorNode* info = body.AddNode("Info")) {
    info->AddNode("InfoID", infoId);
    info->AddNode("InfoSortID", infoSortId);
  }
  CQorNode* detail = body.AddNode("InfoDt");
  if (!detail) return;
  // One stamp serves as both creation and modification time, since the caller has a single date
  // and time for the file.
  const CString stamp = StampText(date, time);
  detail->AddNode("Type", isPicture ? "Pic" : "Exe");
  detail->AddNode("ContentType", "File");
  detail->AddNode("IsFile", kXmlTrue);
  detail->AddNode("Title", path);  // the node tree escapes it for XML
  detail->AddNode("IsBinaryContent", kXmlTrue);
  detail->AddNode("CreateTime", stamp);
  detail->AddNode("ModifyTime", stamp);
  detail->AddNode("Size", length);
}

// A queued request record with its operation, route, answer window, context and mode, whose failure shows
// nothing.
std::unique_ptr<CZuZavuNode> QueuedRecord(LPCSTR operation, const CString& route, HWND replyWnd, int context,
                                          int mode) {
  // Held by a unique_ptr until the caller releases it to the queue, so a record abandoned halfway
  // is freed.
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(operation);
  record->SetRoute(route);
  record->m_hReplyWnd = replyWnd;
  record->m_dwContext = static_cast<DWORD_PTR>(context);
  record->m_nMode = mode;
  // This is not m_bNotify, the flag CRequestQueue::Notify tests; setting one leaves the other as
  // it was. QueueUserQuery overwrites it with its own argument.
  record->m_bNotice = FALSE;
  return record;
}

}  // namespace

// ---- Finding and looking up users --------------------------------------------------------------------------

int CKivNetSession::FindFriend(LPCSTR key, int byAccount) {
  // Cleared first, so that a failed search cannot leave an earlier user's row to be taken for the
  // result.
  SetFoundUser(*this, {});
  CWaitRequest request("FindFriend", m_strRoute);
  if (byAccount) {
    request.Body().AddMultiLevelNode("User/QorAccount", key);
  } else {
    request.Body().AddMultiLevelNode("User/UserID", key);
    request.Body().AddNode("ByUserID", kXmlTrue);
  }
  CString reason;
  // Send also answers true when there was no answer, so the answer is tested separately.
  if (!request.Send(reason) || !request.Answer()) return 0;
  return ReadFindFriend(request.Answer()) ? 1 : 0;
}

// Replaces the found-user table in every case: with one row, or with nothing when the answer, its
// content or the "Friend" node is absent. The answer is only read here and stays its owner's.
bool CKivNetSession::ReadFindFriend(CResponse* answer) {
  CQorNode* found = nullptr;
  if (!answer || !answer->GetAnswer() || !answer->GetAnswer()->SelectSingleNode("Friend", &found)) {
    SetFoundUser(*this, {});
    return false;
  }
  SetFoundUser(*this, {FoundFriendRow(*this, *found)});
  return true;
}

// Tries the cheapest source first: the own profile, then the contact table, then the server. Each
// one that succeeds leaves its row in m_foundUser. A nonzero refresh skips the contact table but
// not the own profile.
int CKivNetSession::QueryUser(LPCSTR key, int byAccount, int refresh) {
  if (!key) return 0;
  if ((byAccount ? m_myInfo.strAccount : m_myInfo.strUserID) == key) {
    SetFoundUser(*this, {OwnRow(m_myInfo)});
    return 1;
  }
  if (!refresh) {
    // The scope ends before FindFriend, which waits for the server. Holding the lock through that
    // wait would block the network threads that need the tables.
    CQQDisplayLock lock;
    // A search without a hit gives -1 for an account, and the code relies on GetAt answering null
    // for it, which leads on to the server.
    if (const FRIEND_INFO* row = m_contacts.GetAt(byAccount ? RowOfAccount(*this, key) : FindUserIndex(key, 0))) {
      // Copies the row, so later changes to the contact table do not reach the found user.
      m_foundUser.Replace({*row});
      return 1;
    }
  }
  return FindFriend(key, byAccount);
}

// ---- Saving a friend and the own profile ------------------------------------------------------------------

void CKivNetSession::AddFriend(LPCSTR userId) {
  FRIEND_INFO row;
  {
    CQQDisplayLock lock;
    // The pointer is good only under the lock, so the row is copied out and the request, which
    // waits, is made without it.
    const FRIEND_INFO* found = m_contacts.GetAt(FindUserIndex(userId, 0));
    // A row in group 0 or below is not saved, and the caller is not told.
    if (!found || found->nGroup <= 0) return;
    row = *found;
  }
  CWaitRequest request("AddFriend", m_strRoute);
  request.Body().AddMultiLevelNode("User/UserID", userId);
  if (CQorNode* entry = request.Body().AddNode("Friend")) {
    entry->AddNode("FriendID", win::FieldText(row.szUserID).c_str());
    entry->AddNode("QorAccount", row.strAccount);
    entry->AddNode("Nickname", row.strNickname);
    entry->AddNode("Face", row.nFace);
    entry->AddNode("FriendGroup", row.nGroup);
  }
  CString reason;
  if (!request.Send(reason)) ShowRequestFailure(GetLngText(kLngWords, 0, "保存好友到服务器失败"), reason);
}

// Sends the edited profile, m_myEdit, while m_myInfo supplies the old password. A failure to
// compute the digests or to send is shown here, so a caller that gets 0 need not show it again.
int CKivNetSession::ModSelfUserInfo() {
  const CString failureText = GetLngText(kLngWords, 0, "保存个人信息到服务器失败");
  CWaitRequest request("ModSelfUserInfo", m_strRoute);
  CQorNode* user = request.Body().AddNode("User");
  if (!user) return 1;
  for (const ProfileField& text : kProfileTexts) user->AddNode(text.element, m_myEdit.*text.field);
  user->AddNode("ISP", m_myEdit.nISP);
  user->AddNode("CanFoundMe", kXmlFalse);
  user->AddNode("PwdQuestion", m_myEdit.strPwdQuestion);
  user->AddNode("PwdAnswer", m_myEdit.strPwdAnswer);
  user->AddNode("IsMD5", kXmlTrue);
  // Both the current and the edited password must be present; otherwise the rest of the profile is
  // saved without any password node.
  const bool changesPassword = !m_myInfo.strPassword.IsEmpty() && !m_myEdit.strPassword.IsEmpty();
  if (changesPassword) {
    const CString oldDigest = CZylDataChannelCtrl::GetMD5(m_myInfo.strPassword);
    const CString newDigest = CZylDataChannelCtrl::GetMD5(m_myEdit.strPassword);
    // Checked before anything is sent, because an empty digest would otherwise go out as the
    // password value.
    if (oldDigest.IsEmpty() || newDigest.IsEmpty()) {
      ShowRequestFailure(failureText, GetLngText(kLngWords, 0, "无法计算密码摘要"));
      return 0;
    }
    user->AddNode("OldPassword", oldDigest);
    user->AddNode("Password", newDigest);
  }
  user->AddNode("Face", m_myEdit.nFace);
  // "Face" has been added already, so an unreadable picture drops only "CustomFace" and the save
  // goes on.
  if (m_myEdit.nFace == murmelo::kCustomFaceNumber)
    if (const CString face = CustomFaceText(); !face.IsEmpty()) user->AddNode("CustomFace", face);
  user->AddNode("Sex", m_myEdit.bFemale ? kFemaleSex : kMaleSex);
  user->AddNode("Birthday", m_myEdit.strBirthday);

  CString reason;
  if (!request.Send(reason)) {
    // The current password stays, so that saving again still sends the change.
    ShowRequestFailure(failureText, reason);
    return 0;
  }
  // Happens only after a successful save. With the old password empty, a further save sends no
  // password change until it is filled again.
  if (changesPassword) m_myInfo.strPassword.Empty();
  return 1;
}

// ---- Information attachments -------------------------------------------------------------------------------

int CKivNetSession::AddInfoDt(LPCSTR path, LPCSTR infoId, LPCSTR infoSortId, int mode, int isPicture) {
  // Fixed at the start because every failure below, from opening the file to sending it, uses the
  // same failure text.
  const AttachmentPurpose purpose = PurposeOf(mode);
  const CString file(path);
  // The size is checked before the file is read, and again after, for a file that grew meanwhile.
  int length = 0;
  if (!CZylDataChannelCtrl::getinfo_ZfcFile(file, &length)) {
    ShowFileProblem(purpose.failureText, file, "打开失败");
    return 0;
  }
  int date = 0;
  int time = 0;
  std::unique_ptr<char[]> bytes;
  // A file that is too large is never read. Reading updates length, so the next check covers both
  // the first size and the one actually read.
  if (length <= kMaxAttachmentBytes) bytes.reset(CZylDataChannelCtrl::read_ZfcFile(file, -1, &length, &date, &time));
  // Tested before the null buffer: a file skipped for its size has no bytes either and would
  // otherwise be reported as one that can't be opened.
  if (length > kMaxAttachmentBytes) {
    ShowFileProblem(purpose.failureText, file, "文件大于10M");
    return 0;
  }
  if (!bytes) {
    ShowFileProblem(purpose.failureText, file, "打开失败");
    return 0;
  }

  CWaitRequest request("AddInfoDt", m_strRoute);
  AddAttachmentBody(request.Body(), file, infoId, infoSortId, purpose.subOperation, isPicture, length, date, time);
  request.Attach(bytes.get(), length);
  CString reason;
  const bool sent = request.Send(reason);
  // The request pointed at this buffer until Send returned. It is not needed for the notice below,
  // and the request must not be sent again after this.
  bytes.reset();
  if (!sent) {
    ShowRequestFailure(purpose.failureText, reason);
    return 0;
  }
  return 1;
}

// Names the information by the own user id as its sort and by its own id. The outcome is dropped,
// so a caller cannot tell whether the deletion worked.
void CKivNetSession::DelInfo(LPCSTR infoId) {
  CWaitRequest request("DelInfo", m_strRoute);
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", m_myInfo.strUserID);
  request.Body().AddMultiLevelNode("Info/InfoID", infoId);
  CString ignored;
  request.Send(ignored);
}

// ---- Queued user queries -----------------------------------------------------------------------------------

void CKivNetSession::QueryGroupUsers(LPCSTR groupId, LPCSTR roleId, HWND replyWnd, int onlineOnly, int context) {
  // The answer arrives later at replyWnd, so the old result is cleared now rather than shown in
  // the meantime.
  SetFoundUser(*this, {});
  // onlineOnly picks the operation here and the "IncludeNotOnline" value below; the two have to
  // agree.
  std::unique_ptr<CZuZavuNode> record = QueuedRecord(onlineOnly ? "OnlineUser!GetList" : "QryGroupUser", m_strRoute,
                                                     replyWnd, context, CClntRequest::kPostModeAlt);
  const CString group(groupId);
  record->AddMultiLevelNode("Group/GroupID", group);
  record->AddMultiLevelNode("IncludeNotOnline", onlineOnly ? kXmlFalse : kXmlTrue);
  if (roleId && roleId[0] != '\0') record->AddMultiLevelNode("Role/RoleID", roleId);
  // The empty "GroupID" is still sent; "Rand" is added beside it, not in its place.
  if (group.IsEmpty()) record->AddMultiLevelNode("Rand", kXmlTrue);
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, "查找此组所有用户失败："));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, "Kiv提示"));
  // release() gives the record up to the queue, so it must not be touched or freed here
  // afterwards.
  QueueRequest(record.release());
}

// Queues one query about a single user under the operation the caller names. The answer goes to
// replyWnd with the given context, and nothing is written to the found-user table here.
void CKivNetSession::QueueUserQuery(int noticeFlag, HWND replyWnd, int context, LPCSTR operation, LPCSTR userId,
                                   LPCSTR errorPrefix, LPCSTR boxTitle) {
  const CString name(operation);
  std::unique_ptr<CZuZavuNode> record = QueuedRecord(name, m_strRoute, replyWnd, context, CClntRequest::kPostMode);
  record->AddMultiLevelNode("User/UserID", userId);
  // For "QryUser", context 2 sends "NoCustomFace" as false and any other context sends true. Other
  // operations get no such node.
  if (name == "QryUser")
    record->AddMultiLevelNode("User/NoCustomFace", context == kContextWithCustomFace ? kXmlFalse : kXmlTrue);
  record->m_bNotice = noticeFlag;
  record->SetErrorPrefix(errorPrefix);
  record->SetBoxTitle(boxTitle);
  QueueRequest(record.release());
}
