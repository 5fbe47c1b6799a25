// The recipient rules of a mail being sent.  The header pane holds recipients as the user typed or picked
// them: user ids, contacts' nicknames and anything else (addresses).  Before a mail leaves, every piece is
// resolved against the contact table:
//  - a user id (12 characters, no "@", beginning "001") stays when it is a contact's, and is dropped
//    otherwise;
//  - a nickname becomes the id of the contact that has it; a nickname that contacts with different ids
//    share is not guessed: the send stops and names it;
//  - anything else stays as typed.
// The recipient entries ("T:" for To and Cc, "S:" for Bcc) are what the send checks and whom it notifies.
//
// Pure functions over the caller's contact index; any thread.
#pragma once

#include <optional>
#include <vector>

#include "core/MailContactIndex.h"
#include "win/cstring.h"

namespace postwick {

constexpr char kVisibleRecipientTag[] = "T:";  // To and Cc
constexpr char kBlindRecipientTag[] = "S:";    // Bcc
constexpr int kRecipientTagLength = 2;

// A piece resolved, or the nickname that several contacts with different ids share.
struct ResolvedRecipient {
  CString value;  // empty: dropped
  bool ambiguous = false;
};
ResolvedRecipient ResolveRecipientPiece(const CString& piece, const CMailContactIndex& contacts);

struct RecipientEntries {
  std::vector<CString> entries;  // "T:<recipient>" then "S:<recipient>", each once
  CString ambiguousName;         // not empty: the send must stop, naming it
};
// The entries of To, Cc and Bcc: Cc and To joined (Cc first), then Bcc; empty pieces are skipped.
RecipientEntries CollectRecipientEntries(const CString& to, const CString& cc, const CString& bcc,
                                         const CMailContactIndex& contacts);

// The contact row of an entry's recipient, or null: only those are valid recipients and may be notified.
const FRIEND_INFO* ContactOfEntry(const CString& entry, const CMailContactIndex& contacts);

// A header field as it is sent: every piece resolved, the non-empty results joined with ",".  nullopt when
// a piece is an ambiguous nickname.
std::optional<CString> RecipientsForSending(const CString& field, const CMailContactIndex& contacts);

}  // namespace postwick
