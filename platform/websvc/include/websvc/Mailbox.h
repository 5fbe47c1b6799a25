// The mailbox the web-service stand-in answers the mail operations from: the mails waiting for each user, in
// mailbox order, and each user's history (the mails taken out of the mailbox once read).  Mails sent through
// the service are delivered into it (Deliver).
//
// A mailbox fixture is UTF-8 XML whose root is <Mailbox>.  Each <Mail> is a waiting mail, each <HistoryMail> a
// mail of its owner's history; Owner names the user whose mail it is, and the children are the mail's fields,
// named as the service's documents name them, each exactly once, text or CDATA only:
//   <Mailbox>
//     <Mail Owner="001001000001">
//       <InfoID>1</InfoID>
//       <SendToID>001001000001</SendToID>
//       <ChaoSender></ChaoSender>
//       <FromUserID>001001000003</FromUserID>
//       <FromUserName>lilei@zylmar</FromUserName>
//       <InputTime>2026-12-14T09:30:00</InputTime>
//       <Title>...</Title>
//       <InfoSize>2048</InfoSize>
//       <DtCount>0</DtCount>
//       <ShortContent><![CDATA[<p>the body HTML</p>]]></ShortContent>
//     </Mail>
//     <HistoryMail Owner="001001000001">...the same fields...</HistoryMail>
//   </Mailbox>
// Owner and FromUserID are user ids (decimal digits); InfoID is a positive 32-bit number, one mail's only
// across the whole mailbox; InfoSize and DtCount are non-negative 32-bit numbers (decimal digits, nothing
// else).  An InputTime starting with "{today}" has it replaced by the local date ("%Y-%m-%d") the reader is
// given, so a fixture can hold a mail of the day it is loaded.  A fixture that breaks any of this, holds
// other elements or lacks a field is refused whole, with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zylwebsvc {

// One mail; texts in UTF-8.
struct MailboxMail {
  std::string ownerId;  // the user the mail belongs to
  std::int32_t infoId = 0;
  std::string sendToId;
  std::string chaoSender;
  std::string fromUserId;
  std::string fromUserName;
  std::string inputTime;
  std::string title;
  std::int32_t infoSize = 0;
  std::int32_t dtCount = 0;
  std::string shortContent;  // the body HTML
  std::string dtIds;         // a sent mail's attachments as its sender gave them: server names, each followed by ','

  bool operator==(const MailboxMail&) const = default;
};

// The mail's fields, named and ordered as the service's documents give them, with their texts.
std::vector<std::pair<std::string_view, std::string>> MailFields(const MailboxMail& mail);

// Not thread-safe: its owner serialises the calls.
class Mailbox {
 public:
  // The fixture's mailbox, or nullopt with the reason (UTF-8) in `reason`.  `today` replaces "{today}".
  static std::optional<Mailbox> Read(std::string_view utf8, std::string_view today, std::string& reason);

  // The user's waiting mails, in mailbox order.
  std::vector<MailboxMail> Waiting(std::string_view userId) const;
  // The user's history, oldest first: the fixture's history mails, then the mails moved there.
  std::vector<MailboxMail> History(std::string_view userId) const;
  // The user's waiting mail with that id; null for an unknown id and for another user's mail.
  const MailboxMail* FindWaiting(std::string_view userId, std::int32_t infoId) const;
  // Moves the user's waiting mail with that id to the user's history; false when the user has no such mail.
  bool MoveToHistory(std::string_view userId, std::int32_t infoId);
  // The user's history mail with that id; null for an unknown id and for another user's mail.
  const MailboxMail* FindHistory(std::string_view userId, std::int32_t infoId) const;
  // Puts a copy of the mail at the end of each owner's waiting mails, each with the next free InfoID; false, and
  // nothing delivered, when the InfoIDs left are too few.
  bool Deliver(const MailboxMail& mail, const std::vector<std::string>& ownerIds);

 private:
  std::vector<MailboxMail> m_waiting;
  std::vector<MailboxMail> m_history;
  std::int32_t m_lastInfoId = 0;  // the highest InfoID so far
};

}  // namespace zylwebsvc
