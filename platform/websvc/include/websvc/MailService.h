// The mail service of the web-service stand-in: the operations the relay calls to receive, send and fetch mail,
// answered from a mailbox held in memory (websvc/Mailbox.h), loaded from a fixture file, and from the attachment
// files uploaded to it (websvc/MailUploads.h).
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
//   InsertAllEmailInfo(IsSave, UserID, FromUserID, FromUserName, SenderID, SendToID, ChaoSender, PrivateSender,
//                      ReEmailInfoID, Title, Content, ..., XmSmailPriority, ..., DtID)
//                                      delivers the mail: each recipient of SendToID, ChaoSender and PrivateSender
//                                      (items separated by ','; a user gets one copy however often he is named)
//                                      finds it waiting with a new InfoID, FromUserID UserID, the sender's
//                                      FromUserName, InputTime the mail clock's local time ("%Y-%m-%dT%H:%M:%S"),
//                                      SendToID and ChaoSender as sent (never the blind copies), the Title,
//                                      ShortContent the Content, InfoSize its length in bytes, DtCount the number
//                                      of server file names in DtID (each followed by ',') and the DtID text.
//                                      InsertAllEmailInfoResult "true", Error nil.  Items that are no user id
//                                      (decimal digits: an address, an empty item) are skipped; when none is left,
//                                      or FromUserID or SenderID names another user than UserID, the answer is
//                                      "false" with the error.  The stand-in keeps no sent copy (IsSave).
//                                      Xprioity carries the compose window's stamp: a mail with a (non-empty)
//                                      stamp that is the same in every input as one delivered before is a
//                                      re-send of that mail (its first answer may have been lost) and is
//                                      answered "true" again without a second delivery, as a payment service
//                                      treats an idempotency key.  The stamp alone names no mail (windows opened
//                                      in the same second share one): another mail under it is delivered.
//                                      Loading a mailbox forgets the mails delivered.
//   CreateFile(strFullFileName, strUserID, FileSize)
//                                      creates the user's attachment file (MailUploads::Create): CreateFileResult
//                                      the server file name, strError nil; refused: the result nil and strError.
//   AppendFile(strUserID, strFullFileName, offSet, bFileContent, ContenLength, IsEnd)
//                                      writes the base64 data at offSet of the user's file named by its server
//                                      name (MailUploads::Append): strError nil, or the error when it is refused.
//                                      ContenLength and IsEnd are read but not used: the relay sends 0 and false
//                                      with every chunk, and the data's own length counts.  An upload left
//                                      incomplete for MailUploads::kAbandonedAfterSeconds of the clock is dropped.
//   GetHistoryMailByTime(UserID, sMD5, sBegTime, sEndTime)
//                                      GetHistoryMailByTimeResult: <NewDataSet> holding one <EmailInfo> with the
//                                      mail document's fields per mail of the user's history whose InputTime lies
//                                      in the range, both ends included, in history order (none for a reversed
//                                      range); sError nil.  The times are "YYYY-MM-DD HH:MM:SS" ('T' taken for the
//                                      blank too).
//   GetHistoryMailInfo(UserID, sMD5, nInfoID)
//                                      GetHistoryMailInfoResult: <NewDataSet><EmailInfo>the fields</EmailInfo>
//                                      </NewDataSet> for the user's history mail; another id: the result nil and
//                                      sError kNoSuchMail.
// The two history operations check sMD5 as ChenkUserPwd checks strMD5; a token that does not pass gets the result
// nil and sError kTokenRefused.
// An input that is missing, a UserID (strUserID) that is empty, a number that is no decimal number of its size
// (32 bits; 64 for FileSize and offSet), a boolean that is not "true", "false", "1" or "0", data that is no base64
// and a time that is no time of the form above are answered with a fault that names the input.  Documents carry
// no XML declaration: the relay hands them on converted to GBK.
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
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "websvc/MailUploads.h"
#include "websvc/Mailbox.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"

namespace zylwebsvc {

// The service's error text for a mail the user has not waiting (UTF-8).
inline constexpr std::string_view kNoSuchMail = "\xE9\x82\xAE\xE4\xBB\xB6\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8";  // 邮件不存在
// The error of a history request whose token does not pass.
inline constexpr std::string_view kTokenRefused = "the user's token is refused";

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

  // The uploads (MailUploads): making a chunk fail, and the files and chunks received.
  void FailChunk(std::string title, int chunkIndex, int times);
  std::optional<UploadedFile> Upload(std::string_view serverName) const;
  std::vector<UploadedFile> Uploads() const;
  std::vector<ChunkCall> ChunkCalls() const;

 private:
  // What an operation sees of the time: the token's date and the local time of a delivery.
  struct Moment {
    std::string tokenDate;
    std::string localTime;
    std::time_t time;
  };
  using Operation = MailAnswer (MailService::*)(const SoapCall&, const Moment&);
  // Null for an operation that is not the mail service's.
  static Operation OperationFor(std::string_view name);

  std::time_t Now() const;
  bool TokenPasses(std::string_view userId, std::string_view token, const Moment& now) const;
  // The operations, called with the mutex held and a mailbox loaded.
  MailAnswer CheckToken(const SoapCall& call, const Moment& now);
  MailAnswer MailboxInfo(const SoapCall& call, const Moment& now);
  MailAnswer MailInfo(const SoapCall& call, const Moment& now);
  MailAnswer DeleteMail(const SoapCall& call, const Moment& now);
  MailAnswer InsertMail(const SoapCall& call, const Moment& now);
  MailAnswer CreateFile(const SoapCall& call, const Moment& now);
  MailAnswer AppendFile(const SoapCall& call, const Moment& now);
  MailAnswer HistoryByTime(const SoapCall& call, const Moment& now);
  MailAnswer HistoryMail(const SoapCall& call, const Moment& now);

  mutable std::mutex m_mutex;
  std::optional<Mailbox> m_mailbox;
  std::set<std::string> m_deliveredMails;  // the digests of the stamped mails delivered (a re-send's key)
  MailUploads m_uploads;
  std::string m_tokenWord;
  std::function<std::time_t()> m_clock;
};

}  // namespace zylwebsvc
