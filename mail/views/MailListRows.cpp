/*
 * Turns mail records into the fixed-size rows of the mail list. ListedMailRow works out the name
 * and status texts from the record, AddedMailRow takes them as they stand, and both pass them to
 * RowOf, which fills the fields. FolderTextOf finds the folder text that callers hand in.
 * Recipient names are resolved through g_pPostwickResource.
 */
#include "views/MailListRows.h"

#include <string_view>

#include "core/PostwickResource.h"
#include "win/textfield.h"

namespace postwick {
namespace {

constexpr char kReadStatus[] = "已读";
constexpr char kUnreadStatus[] = "未读";

std::string_view TextOf(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

// A recipient list or name as the list shows it: user ids resolved to names (see CPostwickResource).
CString Normalized(const CString& list) {
  // Without the resource object the list is shown as it came, ids included.
  return g_pPostwickResource ? g_pPostwickResource->NormalizeRecipients(list) : list;
}

// "发送", "抄送", "密送" for the recipient lists a sent mail has, joined with "+".
CString SentStatus(const MailRecord& mail) {
  CString status;
  // An empty list adds nothing: To and Bcc without Cc give "发送+密送".
  const auto addPart = [&status](const CString& recipients, LPCSTR part) {
    if (recipients.IsEmpty()) return;
    if (!status.IsEmpty()) status += "+";
    status += part;
  };
  addPart(mail.strTo, "发送");
  addPart(mail.strCc, "抄送");
  addPart(mail.strBcc, "密送");
  return status;
}

MAIL_LIST_ROW RowOf(const MailRecord& mail, const CString& name, const CString& status, LPCSTR folderText) {
  MAIL_LIST_ROW row;
  win::CopyToField(row.szName, TextOf(name));
  win::CopyToField(row.szSubject, TextOf(mail.strSubject));
  win::CopyToField(row.szDate, TextOf(mail.strDate));
  win::CopyToField(row.szStatus, TextOf(status));
  win::CopyToField(row.szFolder, folderText ? folderText : "");
  row.nSize = mail.nSize;
  row.nMailId = mail.nMailId;
  row.nPop3Id = mail.nPop3Id;
  row.nDtCount = mail.nAttachCount;
  row.nRead = mail.nRead;
  return row;
}

}  // namespace

CString FolderTextOf(const MailRecord& mail, const std::vector<MailGroupRecord>& userFolders) {
  if (mail.nType == kMailTypeSent) return kSentFolderText;
  if (mail.nType == kMailTypeDraft) return kDraftsFolderText;
  // Sent mails and drafts are settled above, so their nGroup is not looked at.
  for (const MailGroupRecord& folder : userFolders) {
    if (folder.nGroupId == mail.nGroup) return folder.strName;
  }
  return kInboxFolderText;
}

MAIL_LIST_ROW ListedMailRow(const MailRecord& mail, LPCSTR folderText) {
  const bool sent = mail.nType == kMailTypeSent;
  CString status = sent ? SentStatus(mail) : CString();
  // A sent mail gets here with an empty text when To, Cc and Bcc are all empty.
  if (status.IsEmpty()) status = mail.nRead != 0 ? kReadStatus : kUnreadStatus;
  return RowOf(mail, Normalized(sent ? mail.strTo : mail.strOwner), status, folderText);
}

MAIL_LIST_ROW AddedMailRow(const MailRecord& mail, LPCSTR folderText) {
  return RowOf(mail, mail.strOwner, mail.strStatus, folderText);
}

}  // namespace postwick
