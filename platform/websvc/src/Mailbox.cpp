/*
 * Reads a mailbox from XML and keeps its mails in two lists, waiting and history, each mail
 * belonging to one owner. Reading is strict: the first element that breaks a rule ends it with a
 * reason that starts with its line. The field table drives both directions, the checks while
 * reading and the name and text pairs of MailFields. Mail ids are unique across both lists, and
 * m_lastInfoId holds the highest, from which Deliver numbers new copies. MoveToHistory carries a
 * mail from one list to the other under its old id.
 */
#include "websvc/Mailbox.h"

#include <libxml/tree.h>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "XmlNodes.h"
#include "zylxml/XmlReader.h"

namespace zylwebsvc {
namespace {

constexpr std::string_view kRootName = "Mailbox";
constexpr std::string_view kWaitingMailName = "Mail";
constexpr std::string_view kHistoryMailName = "HistoryMail";
constexpr char kOwnerAttribute[] = "Owner";

// What a field's text must be.
enum class FieldKind {
  Text,
  UserId,    // decimal digits
  MailId,    // a positive 32-bit number
  Quantity,  // a non-negative 32-bit number
};

// Each row of the table sets exactly one of the two member pointers: text for the kinds Text and
// UserId, number for MailId and Quantity. StoreField picks the pointer by kind without testing it,
// so a row with the wrong one would dereference null.
struct Field {
  std::string_view name;
  FieldKind kind;
  std::string MailboxMail::*text = nullptr;     // where a text goes
  std::int32_t MailboxMail::*number = nullptr;  // where a number goes
};

// A field's place here is also its bit in ReadField's `seen`, and the order is the one MailFields
// lists the fields in. A row added here becomes a required field of every mail.
constexpr Field kFields[] = {
    {"InfoID", FieldKind::MailId, nullptr, &MailboxMail::infoId},
    {"SendToID", FieldKind::Text, &MailboxMail::sendToId},
    {"ChaoSender", FieldKind::Text, &MailboxMail::chaoSender},
    {"FromUserID", FieldKind::UserId, &MailboxMail::fromUserId},
    {"FromUserName", FieldKind::Text, &MailboxMail::fromUserName},
    {"InputTime", FieldKind::Text, &MailboxMail::inputTime},
    {"Title", FieldKind::Text, &MailboxMail::title},
    {"InfoSize", FieldKind::Quantity, nullptr, &MailboxMail::infoSize},
    {"DtCount", FieldKind::Quantity, nullptr, &MailboxMail::dtCount},
    {"ShortContent", FieldKind::Text, &MailboxMail::shortContent},
};
constexpr std::size_t kFieldCount = std::size(kFields);

bool IsDecimalDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The number a text of decimal digits only spells, when it fits 32 bits.
std::optional<std::int32_t> DecimalNumber(std::string_view text) {
  // std::from_chars would take a leading minus, so the digits are checked first. "007" gives 7,
  // "-1" and "" give nothing, and "2147483648" fails below as out of range.
  if (!IsDecimalDigits(text)) return std::nullopt;
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// "line <n>: " for the reasons about an element.
std::string At(const xmlNode* node) { return "line " + std::to_string(xmlGetLineNo(node)) + ": "; }

// Stores the field's text in the mail; false with the reason when the text is not of the field's kind.
bool StoreField(const Field& field, std::string text, MailboxMail& mail, std::string& reason) {
  if (field.kind == FieldKind::Text) {
    mail.*field.text = std::move(text);
    return true;
  }
  if (field.kind == FieldKind::UserId) {
    if (!IsDecimalDigits(text)) {
      reason = std::string(field.name) + " \"" + text + "\" is no user id (decimal digits)";
      return false;
    }
    // A user id stays text, so its leading zeros survive and its length isn't bound to 32 bits.
    mail.*field.text = std::move(text);
    return true;
  }
  const std::optional<std::int32_t> number = DecimalNumber(text);
  const bool positive = field.kind == FieldKind::MailId;
  // Zero is refused for a MailId only; a Quantity such as DtCount may be 0.
  if (!number || (positive && *number == 0)) {
    reason = std::string(field.name) + " \"" + text + "\" is no " + (positive ? "positive " : "non-negative ") +
             "32-bit decimal number";
    return false;
  }
  mail.*field.number = *number;
  return true;
}

// The field element `child` of a mail, checked and stored; `seen` marks the fields read so far.
bool ReadField(const xmlNode* child, MailboxMail& mail, std::bitset<kFieldCount>& seen, std::string& reason) {
  const std::string_view name = NameOf(child);
  const auto field = std::ranges::find(kFields, name, &Field::name);
  if (field == std::end(kFields)) {
    reason = At(child) + "<" + std::string(name) + "> is no field of a mail";
    return false;
  }
  const std::size_t index = static_cast<std::size_t>(field - std::begin(kFields));
  if (seen[index]) {
    reason = At(child) + "<" + std::string(name) + "> comes twice in one mail";
    return false;
  }
  // The bit is set before the content is checked, which is harmless because a failure from here on
  // rejects the whole mail.
  seen.set(index);
  // HTML written without CDATA is parsed into child elements, so it is refused here and never
  // reaches StoreField.
  if (HasElementChild(child)) {
    reason = At(child) + "<" + std::string(name) + "> holds elements; write HTML as a CDATA section";
    return false;
  }
  if (!StoreField(*field, TextOf(child), mail, reason)) {
    reason = At(child) + reason;
    return false;
  }
  return true;
}

// The mail of a <Mail> or <HistoryMail> element; nullopt with the reason when it is not one.
std::optional<MailboxMail> ReadMail(const xmlNode* element, std::string_view today, std::string& reason) {
  MailboxMail mail;
  // xmlGetNoNsProp returns an allocated copy, or null when the attribute is missing. Null becomes
  // "", which the digit check then refuses, so a mail without an Owner is never read.
  const XmlText owner(xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(kOwnerAttribute)));
  mail.ownerId = owner ? reinterpret_cast<const char*>(owner.get()) : "";
  if (!IsDecimalDigits(mail.ownerId)) {
    reason = At(element) + "the mail's Owner \"" + mail.ownerId + "\" is no user id (decimal digits)";
    return std::nullopt;
  }
  std::bitset<kFieldCount> seen;
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && !ReadField(child, mail, seen, reason)) return std::nullopt;
  }
  // Every field must have appeared, though a Text field may be empty. The reason names the first
  // one lacking in table order.
  for (std::size_t index = 0; index < kFieldCount; ++index) {
    if (seen[index]) continue;
    reason = At(element) + "the mail lacks <" + std::string(kFields[index].name) + ">";
    return std::nullopt;
  }
  // Only a placeholder at the very start is replaced; the rest of the text, such as a time of day,
  // stays as it is.
  if (mail.inputTime.starts_with(kTodayPlaceholder)) mail.inputTime.replace(0, kTodayPlaceholder.size(), today);
  return mail;
}

auto OwnedBy(std::string_view userId) {
  // The predicate holds a view of the user id, so it must not outlive the caller's text.
  return [userId](const MailboxMail& mail) { return mail.ownerId == userId; };
}

std::vector<MailboxMail> MailsOf(const std::vector<MailboxMail>& mails, std::string_view userId) {
  std::vector<MailboxMail> owned;
  std::ranges::copy_if(mails, std::back_inserter(owned), OwnedBy(userId));
  return owned;
}

const MailboxMail* FindMail(const std::vector<MailboxMail>& mails, std::string_view userId, std::int32_t infoId) {
  const auto mail =
      std::ranges::find_if(mails, [&](const MailboxMail& m) { return m.ownerId == userId && m.infoId == infoId; });
  // The pointer goes into the list itself and is void once that list grows or loses a mail.
  return mail == mails.end() ? nullptr : &*mail;
}

}  // namespace

std::vector<std::pair<std::string_view, std::string>> MailFields(const MailboxMail& mail) {
  std::vector<std::pair<std::string_view, std::string>> fields;
  for (const Field& field : kFields)
    fields.emplace_back(field.name, field.text ? mail.*field.text : std::to_string(mail.*field.number));
  return fields;
}

std::optional<Mailbox> Mailbox::Read(std::string_view utf8, std::string_view today, std::string& reason) {
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(utf8);
  if (!document) {
    reason = "no XML (line " + std::to_string(reader.Fault().line) + "): " + reader.Fault().reason;
    return std::nullopt;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || NameOf(root) != kRootName) {
    reason = "the root element is not <Mailbox>";
    return std::nullopt;
  }
  Mailbox mailbox;
  // One set serves both kinds of mail, so a waiting mail and a history mail can't share an InfoID
  // either.
  std::set<std::int32_t> mailIds;
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const std::string_view name = NameOf(child);
    if (name != kWaitingMailName && name != kHistoryMailName) {
      reason = At(child) + "<" + std::string(name) + "> is neither <Mail> nor <HistoryMail>";
      return std::nullopt;
    }
    std::optional<MailboxMail> mail = ReadMail(child, today, reason);
    if (!mail) return std::nullopt;
    if (!mailIds.insert(mail->infoId).second) {
      reason = At(child) + "InfoID " + std::to_string(mail->infoId) + " names another mail too";
      return std::nullopt;
    }
    // Ids may come in any order, so the highest is kept: 5, 9, 7 leaves 9, and the next delivered
    // copy gets 10.
    mailbox.m_lastInfoId = std::max(mailbox.m_lastInfoId, mail->infoId);
    (name == kWaitingMailName ? mailbox.m_waiting : mailbox.m_history).push_back(std::move(*mail));
  }
  return mailbox;
}

std::vector<MailboxMail> Mailbox::Waiting(std::string_view userId) const { return MailsOf(m_waiting, userId); }

std::vector<MailboxMail> Mailbox::History(std::string_view userId) const { return MailsOf(m_history, userId); }

const MailboxMail* Mailbox::FindWaiting(std::string_view userId, std::int32_t infoId) const {
  return FindMail(m_waiting, userId, infoId);
}

const MailboxMail* Mailbox::FindHistory(std::string_view userId, std::int32_t infoId) const {
  return FindMail(m_history, userId, infoId);
}

bool Mailbox::Deliver(const MailboxMail& mail, const std::vector<std::string>& ownerIds) {
  // Counted in 64 bits and checked before anything is stored, so a delivery happens for every
  // owner or for none. With m_lastInfoId at 2147483645 two ids are left, and three owners are
  // refused.
  const std::int64_t idsLeft = std::numeric_limits<std::int32_t>::max() - std::int64_t{m_lastInfoId};
  if (std::cmp_greater(ownerIds.size(), idsLeft)) return false;
  for (const std::string& ownerId : ownerIds) {
    // Each owner gets a separate copy with its own id. `mail` must not be an element of m_waiting,
    // because growing the list can move its storage between two rounds.
    MailboxMail& copy = m_waiting.emplace_back(mail);
    copy.ownerId = ownerId;
    copy.infoId = ++m_lastInfoId;
  }
  return true;
}

bool Mailbox::MoveToHistory(std::string_view userId, std::int32_t infoId) {
  const MailboxMail* mail = FindWaiting(userId, infoId);
  if (mail == nullptr) return false;
  // Copy first, erase second: `mail` points into m_waiting, and after the erase it would no longer
  // name this mail. The copy goes to another vector, so the pointer still gives the right index
  // below.
  m_history.push_back(*mail);
  m_waiting.erase(m_waiting.begin() + (mail - m_waiting.data()));
  return true;
}

}  // namespace zylwebsvc
