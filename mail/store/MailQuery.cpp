/*
 * Builds the SELECT for one page of a mail list: FolderQuery supplies a folder's condition with
 * its values, and MailPageSelect adds the page bound, the order and the limit to that or another
 * condition.
 */
#include "store/MailQuery.h"

#include "store/MailRecord.h"

std::pair<CString, AdoParams> MailPageSelect(const MailQuery& query, std::optional<int> belowMailId) {
  AdoParams params = query.params;
  CString condition;
  // Parenthesised so that an OR inside the condition can't bind looser than the page bound joined
  // to it by AND below.
  if (!query.where.IsEmpty()) condition = "(" + query.where + ")";
  if (belowMailId) {
    if (!condition.IsEmpty()) condition += " AND ";
    condition += "MailInfo.MAIL_ID < ?";
    // Goes last because its placeholder is the last in the text; parameters are matched by
    // position.
    params.emplace_back(static_cast<long long>(*belowMailId));
  }
  CString select = "SELECT MailInfo.* FROM " + query.from;
  if (!condition.IsEmpty()) select += " WHERE " + condition;
  select.AppendFormat(" ORDER BY MailInfo.MAIL_ID DESC LIMIT %d", kMailPageSize);
  return {select, std::move(params)};
}

MailQuery FolderQuery(int folder, int groupId) {
  constexpr long long kSent = kMailTypeSent;
  constexpr long long kDraft = kMailTypeDraft;
  switch (folder) {
    case postwick::kFolderInbox:
      return {"MailInfo", "MailInfo.MAIL_TYPE <> ? AND MailInfo.MAIL_TYPE <> ?", {kSent, kDraft}};
    case postwick::kFolderUnread:
      return {"MailInfo", "MailInfo.MAIL_BREAD = 0", {}};
    case postwick::kFolderSent:
      return {"MailInfo", "MailInfo.MAIL_TYPE = ?", {kSent}};
    case postwick::kFolderDrafts:
      return {"MailInfo", "MailInfo.MAIL_TYPE = ?", {kDraft}};
    default:
      return {"MailInfo", "MailInfo.MAIL_GROUP = ?", {static_cast<long long>(groupId)}};
  }
}
