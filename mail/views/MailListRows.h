// The mail list's rows (MAIL_LIST_ROW) built from mail records: what each column of a mail shows.  Texts are
// cut to their fields at a character boundary.
#pragma once

#include <vector>

#include "store/MailRecord.h"
#include "views/MailListRow.h"
#include "win/cstring.h"

namespace postwick {

// The folder names the list shows for the system folders.
inline constexpr char kInboxFolderText[] = "收件箱";
inline constexpr char kSentFolderText[] = "发件箱";
inline constexpr char kDraftsFolderText[] = "草稿箱";

// The folder a mail is listed in: kSentFolderText for a sent mail, kDraftsFolderText for a draft, otherwise
// the name of the first user folder whose GROUP_ID is the mail's MAIL_GROUP, or kInboxFolderText.
CString FolderTextOf(const MailRecord& mail, const std::vector<MailGroupRecord>& userFolders);

// The row of a mail read from the store: the numbers, date and subject of the record; for a sent mail the
// normalised To list and the parts "发送", "抄送", "密送" it has, joined with "+"; for any other mail the
// normalised owner; a status text that would be empty is "已读" or "未读" by the read flag.
MAIL_LIST_ROW ListedMailRow(const MailRecord& mail, LPCSTR folderText);

// The row of a mail added to the list as it is written (a received mail, a saved draft): the owner and the
// status text as the record holds them.
MAIL_LIST_ROW AddedMailRow(const MailRecord& mail, LPCSTR folderText);

}  // namespace postwick
