// Mailbox fixtures of the web-service stand-in's mail service.  A refused fixture has its reason; in an accepted
// one every waiting mail of a user can be found and moved to the history, and each mail has all its fields.
#include <string>
#include <vector>

#include "websvc/Mailbox.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The user whose mails are checked; the corpus's mails are his.
constexpr char kUser[] = "1";

}  // namespace

ZYL_FUZZ_TARGET(mailbox_fixture)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  std::optional<zylwebsvc::Mailbox> mailbox =
      zylwebsvc::Mailbox::Read(zyltest::FuzzText({data, size}), "2026-12-15", reason);
  zyltest::FuzzRequire(mailbox || !reason.empty(), "a refused mailbox has its reason");
  if (!mailbox) return 0;
  const std::vector<zylwebsvc::MailboxMail> waiting = mailbox->Waiting(kUser);
  const std::size_t historyBefore = mailbox->History(kUser).size();
  for (const zylwebsvc::MailboxMail& mail : waiting) {
    zyltest::FuzzRequire(mail.infoId > 0 && mail.infoSize >= 0 && mail.dtCount >= 0,
                         "ids positive, sizes not negative");
    zyltest::FuzzRequire(zylwebsvc::MailFields(mail).size() == 10, "a mail has its ten fields");
    const zylwebsvc::MailboxMail* found = mailbox->FindWaiting(kUser, mail.infoId);
    zyltest::FuzzRequire(found != nullptr && *found == mail, "a waiting mail is found by its id");
    zyltest::FuzzRequire(mailbox->MoveToHistory(kUser, mail.infoId), "a waiting mail moves to the history");
  }
  zyltest::FuzzRequire(mailbox->Waiting(kUser).empty(), "every waiting mail moved");
  zyltest::FuzzRequire(mailbox->History(kUser).size() == historyBefore + waiting.size(), "the history took them");
  return 0;
}
