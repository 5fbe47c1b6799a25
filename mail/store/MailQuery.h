// The SELECT texts of the mail lists: a folder or a search, read a page at a time.
//
// Every page of every list is ordered by one key, MAIL_ID descending: the first page is the newest
// kMailPageSize mails, and the next page repeats the same condition for the mails below the last MAIL_ID
// shown, so paging never skips or repeats a mail.
#pragma once

#include <optional>
#include <utility>

#include "ado/AdoConnection.h"
#include "win/cstring.h"

// A list's condition: the rows of `from` (MailInfo, or a join that yields its columns) that meet `where` (no
// condition when empty), with the values of its parameters in `params`.  Values typed by the user are always
// parameters, never part of the text.
struct MailQuery {
  CString from = "MailInfo";
  CString where;
  AdoParams params;
};

// "SELECT MailInfo.* FROM <from> WHERE (<where>) AND MailInfo.MAIL_ID < ? ORDER BY MailInfo.MAIL_ID DESC
// LIMIT 100": the first page without belowMailId, else the page below it; the text and its parameters.
std::pair<CString, AdoParams> MailPageSelect(const MailQuery& query, std::optional<int> belowMailId);

namespace postwick {
// Folder numbers of the mail frame's lists (its current folder); user folders are reached by their GROUP_ID.
constexpr int kFolderInbox = -1, kFolderUnread = -2, kFolderSent = -3, kFolderDrafts = -4, kFolderSearch = -5;
}  // namespace postwick

// The condition of a folder: inbox (neither sent nor draft), unread, sent, drafts, or for any other number
// the user folder groupId.
MailQuery FolderQuery(int folder, int groupId = 0);
