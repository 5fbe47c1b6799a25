/*
 * Turns the recipient fields of a mail into what the send works with. Both
 * CollectRecipientEntries, which builds the tagged list, and RecipientsForSending, which builds
 * the field text, split a field at its commas and put each piece through ResolveRecipientPiece, so
 * they agree on what a piece means. Either one gives up at the first ambiguous nickname.
 */
#include "compose/MailRecipients.h"

#include <algorithm>
#include <string_view>

namespace postwick {
namespace {

constexpr int kUserIdLength = 12;
constexpr std::string_view kUserIdPrefix = "001";

// The length is counted in bytes. A nickname of this shape is taken for an id and is not compared
// with the nicknames.
bool LooksLikeUserId(const CString& piece) {
  const std::string_view text = piece.GetString();
  return text.size() == kUserIdLength && text.find('@') == std::string_view::npos && text.starts_with(kUserIdPrefix);
}

// The non-empty pieces of a "," separated field.
std::vector<CString> SplitRecipients(const CString& field) {
  std::vector<CString> pieces;
  std::string_view rest = field.GetString();
  while (!rest.empty()) {
    // Only empty pieces are skipped and blanks are kept: ",a,, b" gives "a" and " b".
    const std::size_t comma = rest.find(',');
    if (comma != 0) pieces.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return pieces;
}

// Adds tag + the resolved pieces of field to the entries, each once; false at an ambiguous nickname, which
// then is the result's ambiguousName.
bool AddEntries(const CString& field, const char* tag, const CMailContactIndex& contacts, RecipientEntries& result) {
  for (const CString& piece : SplitRecipients(field)) {
    const ResolvedRecipient resolved = ResolveRecipientPiece(piece, contacts);
    if (resolved.ambiguous) {
      // Entries added before this piece stay in the result, so callers must look at ambiguousName
      // before using the list.
      result.ambiguousName = piece;
      return false;
    }
    if (resolved.value.IsEmpty()) continue;
    const CString entry = CString(tag) + resolved.value;
    // The tag is part of the comparison: one person in both To and Bcc gets a "T:" and an "S:"
    // entry.
    if (std::ranges::find(result.entries, entry) == result.entries.end()) result.entries.push_back(entry);
  }
  return true;
}

}  // namespace

ResolvedRecipient ResolveRecipientPiece(const CString& piece, const CMailContactIndex& contacts) {
  if (LooksLikeUserId(piece)) return {contacts.Find(piece) ? piece : CString()};
  const FRIEND_INFO* match = nullptr;
  for (const FRIEND_INFO& row : contacts.Rows()) {
    if (row.strNickname != piece) continue;
    // A contact listed in several groups has several rows with one id: that is still one person.
    if (match && std::string_view(match->szUserID) != std::string_view(row.szUserID)) return {CString(), true};
    match = &row;
  }
  return {match ? CString(match->szUserID) : piece};
}

RecipientEntries CollectRecipientEntries(const CString& to, const CString& cc, const CString& bcc,
                                         const CMailContactIndex& contacts) {
  RecipientEntries result;
  CString visible = cc;
  // Without the comma, Cc "a" and To "b" would run together as the single piece "ab".
  if (!cc.IsEmpty() && cc.GetAt(cc.GetLength() - 1) != ',') visible += ',';
  visible += to;
  if (AddEntries(visible, kVisibleRecipientTag, contacts, result))
    AddEntries(bcc, kBlindRecipientTag, contacts, result);
  return result;
}

const FRIEND_INFO* ContactOfEntry(const CString& entry, const CMailContactIndex& contacts) {
  if (entry.GetLength() <= kRecipientTagLength) return nullptr;
  return contacts.Find(entry.Mid(kRecipientTagLength));
}

std::optional<CString> RecipientsForSending(const CString& field, const CMailContactIndex& contacts) {
  CString result;
  // Repeated recipients are kept here, unlike in the entries.
  for (const CString& piece : SplitRecipients(field)) {
    const ResolvedRecipient resolved = ResolveRecipientPiece(piece, contacts);
    if (resolved.ambiguous) return std::nullopt;
    if (resolved.value.IsEmpty()) continue;
    if (!result.IsEmpty()) result += ',';
    result += resolved.value;
  }
  return result;
}

}  // namespace postwick
