// The mail service of the web-service stand-in: the operations the relay calls to receive mail, answered from a
// mailbox held in memory (websvc/Mailbox.h) and loaded from a fixture file.
//
// Operations, with the inputs they read and the outputs they answer, in order:
//   ChenkUserPwd(UserID, strMD5)       ChenkUserPwdResult "true" when strMD5 is the user's token of the day
//                                      (MailToken), else "false"; Error nil.
//   GetMailboxInfo(UserID)             GetMailboxInfoResult: the mailbox document of the user's waiting mails,
//                                        <NewDataSet><EmailBox><Items>n</Items><InfoSize>sum of sizes</InfoSize>
//                                        </EmailBox><EmailInfo><InfoID>id</InfoID></EmailInfo>...</NewDataSet>
//                                      one EmailInfo per mail in mailbox order; Error nil.
//   GetMailInfoList(UserID, InfoID)    GetMailInfoListResult: the mail document,
//                                        <NewDataSet><EmailInfoList><InfoID/><SendToID/><ChaoSender/><FromUserID/>
//                                        <FromUserName/><InputTime/><Title/><InfoSize/><DtCount/><ShortContent/>
//                                        </EmailInfoList></NewDataSet>
//                                      and Error nil; for an id that is not one of the user's waiting mails
//                                      (unknown, or another user's) GetMailInfoListResult nil and Error kNoSuchMail.
//   DeleteEmailInfo(UserID, InfoID)    moves the user's waiting mail to the user's history: DeleteEmailInfoResult
//                                      "true" and Error nil; without such a mail "false" and Error kNoSuchMail.
// A request whose UserID is missing or empty, a login without strMD5, and a request whose InfoID is missing or no
// 32-bit decimal number are answered with a fault.  Documents carry no XML declaration: the relay hands them on converted to GBK.
//
// The token of a user is the lower-case hexadecimal MD5 of the local date ("%d/%m/%Y"), the user id and the
// service word, concatenated.  The word is the owner's (SetTokenWord) and is never logged or answered; until one
// is set every token is refused.  The date comes from the clock the owner sets (SetClock), the platform clock
// (win::CurrentClock) until then, so that tests on the manual clock agree with the mail module.
//
// Threads.  Every member may be called from any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "websvc/Mailbox.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"

namespace zylwebsvc {

// The service's error text for a mail the user has not waiting (UTF-8).
inline constexpr std::string_view kNoSuchMail = "\xE9\x82\xAE\xE4\xBB\xB6\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8";  // 邮件不存在

// The local date of the time of day as a token holds it ("%d/%m/%Y").
std::string MailTokenDate(std::time_t timeOfDay);
// The token of the user on the date: the lower-case hexadecimal MD5 of date, user id and word, concatenated.
std::string MailToken(std::string_view tokenDate, std::string_view userId, std::string_view word);

// What the service answers a call with: a fault with its text, or the outputs.
struct MailAnswer {
  std::optional<std::string> fault;
  std::vector<SoapOutput> outputs;
};

class MailService {
 public:
  MailService();

  static bool IsMailOperation(std::string_view operation);

  // Loads the mailbox fixture at `file`, replacing the mailbox served so far; false with the reason when the file
  // can't be read or is no mailbox (Mailbox::Read), and the mailbox served so far (or none) stays.  "{today}" in
  // an InputTime becomes the clock's local date at the load.
  bool Load(const std::filesystem::path& file, std::string& reason);
  bool IsLoaded() const;

  void SetTokenWord(std::string word);
  // The time of day the token's date is taken from (seconds since 1970 UTC, as win::Clock::TimeOfDay); called on
  // the threads that answer, without the service's lock held.
  void SetClock(std::function<std::time_t()> timeOfDay);

  // The answer to a call of a mail operation while a mailbox is loaded; nullopt otherwise.
  std::optional<MailAnswer> Answer(const SoapCall& call);

  // Empty while no mailbox is loaded.
  std::vector<MailboxMail> Waiting(std::string_view userId) const;
  std::vector<MailboxMail> History(std::string_view userId) const;

 private:
  std::time_t Now() const;
  // The operations, called with the mutex held and a mailbox loaded.
  MailAnswer CheckToken(const SoapCall& call, std::string_view tokenDate) const;
  MailAnswer MailboxInfo(const SoapCall& call) const;
  MailAnswer MailInfo(const SoapCall& call) const;
  MailAnswer DeleteMail(const SoapCall& call);

  mutable std::mutex m_mutex;
  std::optional<Mailbox> m_mailbox;
  std::string m_tokenWord;
  std::function<std::time_t()> m_clock;
};

}  // namespace zylwebsvc
