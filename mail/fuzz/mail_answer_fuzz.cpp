// The mail service's answers as the mail frame gets them from the relay: a relay answer packet whose text is a
// mailbox (128) or mail (130) document.  An input that is no answer packet is read as a document of both
// kinds.  Whatever arrives, the mailbox queues only ids the requests can carry, a mail comes only with such an
// id, and its date is a calendar time that fits the store's column.
#include <cstdint>
#include <span>
#include <string>

#include "core/MailRelayRequests.h"
#include "frame/MailAnswers.h"
#include "ticklon/TransmitPacket.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr int kStoreDateWidth = 20;

void CheckMailbox(const std::string& text) {
  const postwick::MailboxAnswer mailbox = postwick::ReadMailboxAnswer(text.c_str());
  for (const CString& id : mailbox.infoIds)
    zyltest::FuzzRequire(postwick::MailIdOfText(id).has_value(), "a queued mail id is one a request can carry");
  if (mailbox.error != postwick::MailAnswerError::None)
    zyltest::FuzzRequire(mailbox.infoIds.empty() && mailbox.nItems == 0, "a document that failed queues nothing");
}

void CheckMailAnswer(const std::string& text) {
  const postwick::MailAnswer answer = postwick::ReadMailAnswer(text.c_str());
  if (!answer.mail) return;
  zyltest::FuzzRequire(answer.error == postwick::MailAnswerError::None, "a mail comes from a document that loaded");
  zyltest::FuzzRequire(postwick::MailIdOfText(answer.mail->strMsgId).has_value(),
                       "a mail's id is one a delete request can carry");
  zyltest::FuzzRequire(answer.mail->strDate.GetLength() <= kStoreDateWidth, "the date fits the store's column");
}

}  // namespace

ZYL_FUZZ_TARGET(mail_answer)(const std::uint8_t* data, std::size_t size) {
  const auto answer = ReadRelayAnswer(std::span<const BYTE>(data, size));
  if (!answer) {
    const std::string text(zyltest::FuzzText({data, size}));
    CheckMailbox(text);
    CheckMailAnswer(text);
    return 0;
  }
  if (answer->nCommand == kCmdGetMailboxInfo) CheckMailbox(answer->strText);
  if (answer->nCommand == kCmdGetMailInfoList) CheckMailAnswer(answer->strText);
  return 0;
}
