/*
 * Serves mailbox, upload and history operations from a mailbox loaded from a file and kept in
 * memory. Answer looks up the handler by operation name, takes one reading of the clock, locks
 * m_mutex and runs the handler, which reads its inputs through CallInputs and returns either a
 * fault or a list of outputs. Malformed inputs become faults, while refusals such as an unknown
 * mail are ordinary outputs with an error text. Load must have succeeded before Answer gives
 * anything but nullopt. The mailbox, uploads, token word, clock and delivered-mail keys share that
 * one mutex.
 */
#include "websvc/MailService.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <ranges>

#include "CallInputs.h"
#include "MailAnswers.h"
#include "win/clock.h"
#include "win/path.h"
#include "zylxml/XmlText.h"

namespace zylwebsvc {
namespace {

constexpr char kTokenDateFormat[] = "%d/%m/%Y";
constexpr char kInputDateFormat[] = "%Y-%m-%d";
constexpr char kInputTimeFormat[] = "%Y-%m-%dT%H:%M:%S";
constexpr char kListSeparator = ',';

// Formats in the local time zone of the process. The buffer holds 63 characters and the
// terminator; the longest format used here writes 19.
std::string LocalDate(std::time_t timeOfDay, const char* format) {
  std::tm local{};
  localtime_r(&timeOfDay, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    // The high half of the byte comes first, so 0xA7 is written "a7" and each byte takes two
    // characters.
    hex += kHexDigits[bytes[i] >> 4];
    hex += kHexDigits[bytes[i] & 0xF];
  }
  return hex;
}

MailAnswer Outputs(std::vector<SoapOutput> outputs) { return {std::nullopt, std::move(outputs)}; }

// Wraps a text as an optional so that it can share a conditional expression with std::nullopt.
std::optional<std::string> Text(std::string_view text) { return std::string(text); }

void AppendFields(std::string& document, std::string_view element, const MailboxMail& mail) {
  document.append("<").append(element).append(">");
  for (const auto& [name, text] : MailFields(mail)) AppendElement(document, name, text);
  document.append("</").append(element).append(">");
}

// Writes the count and total size of the mails, then only their ids; the fields of a single mail
// come from MailInfo, asked with such an id.
std::string MailboxDocument(const std::vector<MailboxMail>& mails) {
  // The sum is 64 bits wide because a single mail's size may already reach the 32-bit limit, as
  // the clamp in ReadSentMail shows.
  std::int64_t totalSize = 0;
  for (const MailboxMail& mail : mails) totalSize += mail.infoSize;
  std::string document = "<NewDataSet><EmailBox>";
  AppendElement(document, "Items", std::to_string(mails.size()));
  AppendElement(document, "InfoSize", std::to_string(totalSize));
  document.append("</EmailBox>");
  for (const MailboxMail& mail : mails) {
    document.append("<EmailInfo>");
    AppendElement(document, "InfoID", std::to_string(mail.infoId));
    document.append("</EmailInfo>");
  }
  return document.append("</NewDataSet>");
}

// <NewDataSet> with one `element` holding the fields of each mail.
std::string MailsDocument(std::string_view element, const std::vector<MailboxMail>& mails) {
  std::string document = "<NewDataSet>";
  for (const MailboxMail& mail : mails) AppendFields(document, element, mail);
  return document.append("</NewDataSet>");
}

std::string Boolean(bool value) { return value ? "true" : "false"; }

// The empty check is needed because all_of is true for an empty text.
bool IsUserId(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The items of a ','-separated list, empty ones left out.
std::vector<std::string> ListItems(std::string_view list) {
  std::vector<std::string> items;
  // "7,,9," splits into "7", "", "9" and "", of which 7 and 9 stay. Blanks are not trimmed, so "7,
  // 9" yields " 9", which IsUserId then rejects.
  for (const auto item : std::views::split(list, kListSeparator))
    if (!item.empty()) items.emplace_back(item.begin(), item.end());
  return items;
}

// The users the lists name, each once, in the order first named; items that are no user id are left out.
std::vector<std::string> RecipientsOf(std::initializer_list<std::string_view> lists) {
  std::vector<std::string> recipients;
  for (const std::string_view list : lists)
    for (std::string& item : ListItems(list))
      if (IsUserId(item) && std::ranges::find(recipients, item) == recipients.end())
        recipients.push_back(std::move(item));
  return recipients;
}

// A mail as InsertAllEmailInfo sends it, with the inputs that name the sender again and the blind copies.
struct SentMail {
  MailboxMail mail;
  std::string fromUserId;
  std::string senderId;
  std::string blindCopies;
  std::string stamp;  // Xprioity: the compose window's stamp
};

// Reads the inputs without stopping at a fault, so the result means something only after the
// caller has found inputs.Fault() empty. The blind copies stay outside the MailboxMail, so the
// delivered mail doesn't carry them in its fields.
SentMail ReadSentMail(CallInputs& inputs) {
  SentMail sent;
  MailboxMail& mail = sent.mail;
  // IsSave, ReEmailInfoID and XmSmailPriority are read only to refuse a malformed request: the stand-in keeps no
  // sent copies and no reply chains.
  inputs.Boolean("IsSave");
  mail.fromUserId = inputs.UserId("UserID");
  sent.fromUserId = inputs.Text("FromUserID");
  mail.fromUserName = inputs.Text("FromUserName");
  sent.senderId = inputs.Text("SenderID");
  mail.sendToId = inputs.Text("SendToID");
  mail.chaoSender = inputs.Text("ChaoSender");
  sent.blindCopies = inputs.Text("PrivateSender");
  inputs.Int32("ReEmailInfoID");
  mail.title = inputs.Text("Title");
  mail.shortContent = inputs.Text("Content");
  sent.stamp = inputs.Text("Xprioity");
  inputs.Int32("XmSmailPriority");
  mail.dtIds = inputs.Text("DtID");
  // The size is that of the content in bytes, clamped so that the cast to 32 bits can't overflow.
  mail.infoSize = static_cast<std::int32_t>(
      std::min<std::size_t>(mail.shortContent.size(), std::numeric_limits<std::int32_t>::max()));
  // Empty items don't count: "a,,b" makes a count of 2.
  mail.dtCount = static_cast<std::int32_t>(ListItems(mail.dtIds).size());
  return sent;
}

// What makes a stamped mail the same mail again: the digest of every input, its sender and stamp among them.  A
// stamp alone is no mail's name: windows opened in the same second share one, and so do some seconds.
std::optional<std::string> ResendKey(const SoapCall& call) {
  std::string inputs;  // each name and value after its length, so that no two lists of inputs write alike
  // The lengths keep neighbours apart: "ab","c" is written 2:ab1:c and "a","bc" is written
  // 1:a2:bc, where plain joining would make both abc.
  const auto add = [&inputs](std::string_view text) { inputs.append(std::to_string(text.size()) + ":").append(text); };
  for (const auto& [name, value] : call.parameters) {
    add(name);
    add(value);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(inputs.data(), inputs.size(), digest, &digestLength, EVP_sha256(), nullptr)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(digest), digestLength);
}

// Both ends belong to the range, and a mail whose time has another form is outside it. ServiceTime
// is needed because InsertMail stores times with 'T': that sorts after a blank, so without it a
// mail of 08:00 would seem later than an end of 23:59:59 on the same day.
bool InRange(const MailboxMail& mail, const std::string& begin, const std::string& end) {
  const std::optional<std::string> time = ServiceTime(mail.inputTime);
  return time && begin <= *time && *time <= end;
}

}  // namespace

// The date is a local one, so a token made from it stops matching when the local day changes.
std::string MailTokenDate(std::time_t timeOfDay) { return LocalDate(timeOfDay, kTokenDateFormat); }

// The token is the MD5 of date, user id and word joined in that order, as 32 lowercase hex digits.
// TokenPasses compares it as text, so uppercase digits don't match.
std::string MailToken(std::string_view tokenDate, std::string_view userId, std::string_view word) {
  const std::string text = std::string(tokenDate).append(userId).append(word);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_md5(), nullptr)) return {};
  return Hex(digest, digestLength);
}

MailService::MailService() : m_clock([] { return win::CurrentClock().TimeOfDay(); }) {}

// This table alone decides which names are mail operations: IsMailOperation and Answer both use
// it, so a new handler needs an entry here. Names match exactly, including case.
MailService::Operation MailService::OperationFor(std::string_view name) {
  struct Entry {
    std::string_view name;
    Operation answer;
  };
  static constexpr Entry kOperations[] = {
      {"ChenkUserPwd", &MailService::CheckToken},
      {"GetMailboxInfo", &MailService::MailboxInfo},
      {"GetMailInfoList", &MailService::MailInfo},
      {"DeleteEmailInfo", &MailService::DeleteMail},
      {"InsertAllEmailInfo", &MailService::InsertMail},
      {"CreateFile", &MailService::CreateFile},
      {"AppendFile", &MailService::AppendFile},
      {"GetHistoryMailByTime", &MailService::HistoryByTime},
      {"GetHistoryMailInfo", &MailService::HistoryMail},
  };
  const auto entry = std::ranges::find(kOperations, name, &Entry::name);
  return entry == std::end(kOperations) ? nullptr : entry->answer;
}

bool MailService::IsMailOperation(std::string_view operation) { return OperationFor(operation) != nullptr; }

// The file is read and parsed before the lock is taken, so a failed load leaves the current
// mailbox in use. Now has to be called out here as well, since it takes the same mutex.
bool MailService::Load(const std::filesystem::path& file, std::string& reason) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    reason = "the mailbox " + file.string() + " can't be read";
    return false;
  }
  std::optional<Mailbox> mailbox = Mailbox::Read(*text, LocalDate(Now(), kInputDateFormat), reason);
  if (!mailbox) {
    reason = "the mailbox " + file.string() + " is refused: " + reason;
    return false;
  }
  std::lock_guard lock(m_mutex);
  m_mailbox = std::move(mailbox);
  // The keys belong to mails in the replaced mailbox. If they stayed, sending such a mail again
  // would be answered "true" without the new mailbox ever getting it. Uploads are left as they
  // are.
  m_deliveredMails.clear();
  return true;
}

bool MailService::IsLoaded() const {
  std::lock_guard lock(m_mutex);
  return m_mailbox.has_value();
}

void MailService::SetTokenWord(std::string word) {
  std::lock_guard lock(m_mutex);
  m_tokenWord = std::move(word);
}

void MailService::SetClock(std::function<std::time_t()> timeOfDay) {
  std::lock_guard lock(m_mutex);
  m_clock = std::move(timeOfDay);
}

std::time_t MailService::Now() const {
  // The clock is copied under the lock, so SetClock may replace m_clock while the copy is running.
  std::function<std::time_t()> clock;
  {
    std::lock_guard lock(m_mutex);
    clock = m_clock;
  }
  // Called unlocked: the owner's clock may take locks of its own.
  return clock();
}

std::optional<MailAnswer> MailService::Answer(const SoapCall& call) {
  const Operation operation = OperationFor(call.operation);
  if (operation == nullptr) return std::nullopt;
  // Now locks m_mutex itself and so must come before the lock below. The single reading feeds the
  // token date, the mail's time and the upload times, so they can't disagree within one call, even
  // around midnight.
  const std::time_t now = Now();
  const Moment moment{MailTokenDate(now), LocalDate(now, kInputTimeFormat), now};
  std::lock_guard lock(m_mutex);
  // The handlers use m_mailbox without checking it and rely on this test and on the lock staying
  // held until they return.
  if (!m_mailbox) return std::nullopt;
  m_uploads.DropAbandoned(now);
  return (this->*operation)(call, moment);
}

// Returns copies, so the caller can use them after the lock is gone; with no mailbox loaded the
// list is empty.
std::vector<MailboxMail> MailService::Waiting(std::string_view userId) const {
  std::lock_guard lock(m_mutex);
  return m_mailbox ? m_mailbox->Waiting(userId) : std::vector<MailboxMail>();
}

std::vector<MailboxMail> MailService::History(std::string_view userId) const {
  std::lock_guard lock(m_mutex);
  return m_mailbox ? m_mailbox->History(userId) : std::vector<MailboxMail>();
}

void MailService::FailChunk(std::string title, int chunkIndex, int times) {
  std::lock_guard lock(m_mutex);
  m_uploads.FailChunk(std::move(title), chunkIndex, times);
}

std::optional<UploadedFile> MailService::Upload(std::string_view serverName) const {
  std::lock_guard lock(m_mutex);
  // The pointer leads into m_uploads and is good only under the lock, so the file itself is copied
  // out.
  const UploadedFile* file = m_uploads.Find(serverName);
  return file ? std::optional<UploadedFile>(*file) : std::nullopt;
}

std::vector<UploadedFile> MailService::Uploads() const {
  std::lock_guard lock(m_mutex);
  return m_uploads.Files();
}

std::vector<ChunkCall> MailService::ChunkCalls() const {
  std::lock_guard lock(m_mutex);
  return m_uploads.Chunks();
}

// While no token word is set, every token is refused. The date comes from the call's Moment, so a
// token made on another day fails.
bool MailService::TokenPasses(std::string_view userId, std::string_view token, const Moment& now) const {
  return !m_tokenWord.empty() && token == MailToken(now.tokenDate, userId, m_tokenWord);
}

MailAnswer MailService::CheckToken(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  const std::string token = inputs.Text("strMD5");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  // A wrong token is a normal answer of "false" with no error text; only missing inputs make a
  // fault.
  return Outputs({{"ChenkUserPwdResult", Boolean(TokenPasses(userId, token, now))}, {"Error", std::nullopt}});
}

MailAnswer MailService::MailboxInfo(const SoapCall& call, const Moment&) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  return Outputs({{"GetMailboxInfoResult", MailboxDocument(m_mailbox->Waiting(userId))}, {"Error", std::nullopt}});
}

MailAnswer MailService::MailInfo(const SoapCall& call, const Moment&) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  const std::int32_t infoId = inputs.Int32("InfoID");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  // The pointer leads into the mailbox, and the document is built from it while Answer still holds
  // the lock.
  const MailboxMail* mail = m_mailbox->FindWaiting(userId, infoId);
  if (mail == nullptr) return Outputs({{"GetMailInfoListResult", std::nullopt}, {"Error", Text(kNoSuchMail)}});
  return Outputs({{"GetMailInfoListResult", MailsDocument("EmailInfoList", {*mail})}, {"Error", std::nullopt}});
}

// The mail isn't erased but moved to the user's history, where HistoryByTime and HistoryMail look.
// The answer is "false" with an error text when the move fails.
MailAnswer MailService::DeleteMail(const SoapCall& call, const Moment&) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  const std::int32_t infoId = inputs.Int32("InfoID");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  const bool moved = m_mailbox->MoveToHistory(userId, infoId);
  return Outputs({{"DeleteEmailInfoResult", Boolean(moved)}, {"Error", moved ? std::nullopt : Text(kNoSuchMail)}});
}

// Checks the sender, collects the recipients, and delivers unless the same stamped mail was
// delivered before. These refusals are answers with the result "false", not faults.
MailAnswer MailService::InsertMail(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  SentMail sent = ReadSentMail(inputs);
  if (inputs.Fault()) return Fault(*inputs.Fault());
  const auto refused = [](std::string error) {
    return Outputs({{"InsertAllEmailInfoResult", "false"}, {"Error", std::move(error)}});
  };
  MailboxMail& mail = sent.mail;
  // The sender is named by three inputs, UserID, FromUserID and SenderID, and all must agree
  // exactly.
  if (sent.fromUserId != mail.fromUserId || sent.senderId != mail.fromUserId)
    return refused("the sender is not the user");
  const std::vector<std::string> recipients = RecipientsOf({mail.sendToId, mail.chaoSender, sent.blindCopies});
  if (recipients.empty()) return refused("no recipient is a user");
  mail.inputTime = now.localTime;
  // Without a stamp, or if the digest fails, there is no key and the mail is delivered each time
  // it is sent.
  const std::optional<std::string> resendKey = sent.stamp.empty() ? std::nullopt : ResendKey(call);
  // A known key skips the delivery but is still answered "true", so a client that missed the first
  // answer can repeat the call without making a second copy.
  if (!resendKey || !m_deliveredMails.contains(*resendKey)) {
    if (!m_mailbox->Deliver(mail, recipients)) return refused("the mailbox has no mail ids left");
    // Remembered only after the delivery succeeded, so that a refused mail can be sent again and
    // isn't mistaken for a delivered one.
    if (resendKey) m_deliveredMails.insert(*resendKey);
  }
  return Outputs({{"InsertAllEmailInfoResult", "true"}, {"Error", std::nullopt}});
}

MailAnswer MailService::CreateFile(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  // Here strFullFileName is the title the client gives; in AppendFile the input of the same name
  // is the server name that this call answered.
  const std::string title = inputs.Text("strFullFileName");
  const std::string userId = inputs.UserId("strUserID");
  const std::int64_t size = inputs.Int64("FileSize");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  std::string error;
  const std::optional<std::string> serverName = m_uploads.Create(userId, title, size, now.time, error);
  if (!serverName) return Outputs({{"CreateFileResult", std::nullopt}, {"strError", error}});
  return Outputs({{"CreateFileResult", *serverName}, {"strError", std::nullopt}});
}

MailAnswer MailService::AppendFile(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("strUserID");
  const std::string serverName = inputs.Text("strFullFileName");
  const std::int64_t offset = inputs.Int64("offSet");
  const std::string data = inputs.Base64("bFileContent");
  // Read only so that a malformed value makes a fault. The bytes handed to Append are those
  // decoded from bFileContent, whatever length is stated here.
  inputs.Int32("ContenLength");
  inputs.Boolean("IsEnd");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  std::string error;
  const bool written = m_uploads.Append(userId, serverName, offset, data, now.time, error);
  return Outputs({{"strError", written ? std::nullopt : Text(error)}});
}

// Inputs are checked first, then the token, and only then is the history read. A refused token
// gives no result and an error text.
MailAnswer MailService::HistoryByTime(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  const std::string token = inputs.Text("sMD5");
  const std::string begin = inputs.Time("sBegTime");
  const std::string end = inputs.Time("sEndTime");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  if (!TokenPasses(userId, token, now))
    return Outputs({{"GetHistoryMailByTimeResult", std::nullopt}, {"sError", Text(kTokenRefused)}});
  std::vector<MailboxMail> mails = m_mailbox->History(userId);
  // Works on the local list, so the mailbox keeps the mails that fall outside the range. If begin
  // is later than end, nothing remains and the document is an empty <NewDataSet>.
  std::erase_if(mails, [&](const MailboxMail& mail) { return !InRange(mail, begin, end); });
  return Outputs({{"GetHistoryMailByTimeResult", MailsDocument("EmailInfo", mails)}, {"sError", std::nullopt}});
}

MailAnswer MailService::HistoryMail(const SoapCall& call, const Moment& now) {
  CallInputs inputs(call);
  const std::string userId = inputs.UserId("UserID");
  const std::string token = inputs.Text("sMD5");
  const std::int32_t infoId = inputs.Int32("nInfoID");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  if (!TokenPasses(userId, token, now))
    return Outputs({{"GetHistoryMailInfoResult", std::nullopt}, {"sError", Text(kTokenRefused)}});
  // Searches the history only, while MailInfo searches the waiting mails.
  const MailboxMail* mail = m_mailbox->FindHistory(userId, infoId);
  if (mail == nullptr) return Outputs({{"GetHistoryMailInfoResult", std::nullopt}, {"sError", Text(kNoSuchMail)}});
  return Outputs({{"GetHistoryMailInfoResult", MailsDocument("EmailInfo", {*mail})}, {"sError", std::nullopt}});
}

}  // namespace zylwebsvc
