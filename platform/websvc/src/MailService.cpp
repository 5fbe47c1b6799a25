#include "websvc/MailService.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>

#include "win/clock.h"
#include "win/path.h"
#include "zylxml/XmlText.h"

namespace zylwebsvc {
namespace {

constexpr std::string_view kChenkUserPwd = "ChenkUserPwd";
constexpr std::string_view kGetMailboxInfo = "GetMailboxInfo";
constexpr std::string_view kGetMailInfoList = "GetMailInfoList";
constexpr std::string_view kDeleteEmailInfo = "DeleteEmailInfo";

constexpr char kTokenDateFormat[] = "%d/%m/%Y";
constexpr char kInputDateFormat[] = "%Y-%m-%d";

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
    hex += kHexDigits[bytes[i] >> 4];
    hex += kHexDigits[bytes[i] & 0xF];
  }
  return hex;
}

const std::string* ParameterOf(const SoapCall& call, std::string_view name) {
  const auto parameter = std::ranges::find(call.parameters, name, &std::pair<std::string, std::string>::first);
  return parameter == call.parameters.end() ? nullptr : &parameter->second;
}

MailAnswer Fault(std::string text) { return {std::move(text), {}}; }

MailAnswer Outputs(std::vector<SoapOutput> outputs) { return {std::nullopt, std::move(outputs)}; }

// The inputs every mail operation but the login names its mail by.
struct MailKey {
  std::string userId;
  std::int32_t infoId = 0;
};

// The call's UserID; nullopt with the fault's text when it is missing or empty.
std::optional<std::string> UserIdOf(const SoapCall& call, std::string& fault) {
  const std::string* userId = ParameterOf(call, "UserID");
  if (userId == nullptr || userId->empty()) {
    fault = call.operation + ": UserID is missing";
    return std::nullopt;
  }
  return *userId;
}

// The call's UserID and InfoID; nullopt with the fault's text when one is missing or InfoID is no number.
std::optional<MailKey> MailKeyOf(const SoapCall& call, std::string& fault) {
  std::optional<std::string> userId = UserIdOf(call, fault);
  if (!userId) return std::nullopt;
  const std::string* text = ParameterOf(call, "InfoID");
  if (text == nullptr) {
    fault = call.operation + ": InfoID is missing";
    return std::nullopt;
  }
  MailKey key{std::move(*userId)};
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), key.infoId);
  if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
    fault = call.operation + ": InfoID \"" + *text + "\" is no 32-bit decimal number";
    return std::nullopt;
  }
  return key;
}

void AppendElement(std::string& document, std::string_view name, std::string_view text) {
  document.append("<").append(name).append(">");
  document.append(zylxml::EscapeXmlText(text)).append("</").append(name).append(">");
}

std::string MailboxDocument(const std::vector<MailboxMail>& mails) {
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

std::string MailDocument(const MailboxMail& mail) {
  std::string document = "<NewDataSet><EmailInfoList>";
  for (const auto& [name, text] : MailFields(mail)) AppendElement(document, name, text);
  return document.append("</EmailInfoList></NewDataSet>");
}

std::string Boolean(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string MailTokenDate(std::time_t timeOfDay) { return LocalDate(timeOfDay, kTokenDateFormat); }

std::string MailToken(std::string_view tokenDate, std::string_view userId, std::string_view word) {
  const std::string text = std::string(tokenDate).append(userId).append(word);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_md5(), nullptr)) return {};
  return Hex(digest, digestLength);
}

MailService::MailService() : m_clock([] { return win::CurrentClock().TimeOfDay(); }) {}

bool MailService::IsMailOperation(std::string_view operation) {
  return operation == kChenkUserPwd || operation == kGetMailboxInfo || operation == kGetMailInfoList ||
         operation == kDeleteEmailInfo;
}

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
  std::function<std::time_t()> clock;
  {
    std::lock_guard lock(m_mutex);
    clock = m_clock;
  }
  // Called unlocked: the owner's clock may take locks of its own.
  return clock();
}

std::optional<MailAnswer> MailService::Answer(const SoapCall& call) {
  if (!IsMailOperation(call.operation)) return std::nullopt;
  const std::string tokenDate = MailTokenDate(Now());
  std::lock_guard lock(m_mutex);
  if (!m_mailbox) return std::nullopt;
  if (call.operation == kChenkUserPwd) return CheckToken(call, tokenDate);
  if (call.operation == kGetMailboxInfo) return MailboxInfo(call);
  if (call.operation == kGetMailInfoList) return MailInfo(call);
  return DeleteMail(call);
}

std::vector<MailboxMail> MailService::Waiting(std::string_view userId) const {
  std::lock_guard lock(m_mutex);
  return m_mailbox ? m_mailbox->Waiting(userId) : std::vector<MailboxMail>();
}

std::vector<MailboxMail> MailService::History(std::string_view userId) const {
  std::lock_guard lock(m_mutex);
  return m_mailbox ? m_mailbox->History(userId) : std::vector<MailboxMail>();
}

MailAnswer MailService::CheckToken(const SoapCall& call, std::string_view tokenDate) const {
  std::string fault;
  const std::optional<std::string> userId = UserIdOf(call, fault);
  if (!userId) return Fault(fault);
  const std::string* token = ParameterOf(call, "strMD5");
  if (token == nullptr) return Fault(call.operation + ": strMD5 is missing");
  const bool passed = !m_tokenWord.empty() && *token == MailToken(tokenDate, *userId, m_tokenWord);
  return Outputs({{"ChenkUserPwdResult", Boolean(passed)}, {"Error", std::nullopt}});
}

MailAnswer MailService::MailboxInfo(const SoapCall& call) const {
  std::string fault;
  const std::optional<std::string> userId = UserIdOf(call, fault);
  if (!userId) return Fault(fault);
  return Outputs({{"GetMailboxInfoResult", MailboxDocument(m_mailbox->Waiting(*userId))}, {"Error", std::nullopt}});
}

MailAnswer MailService::MailInfo(const SoapCall& call) const {
  std::string fault;
  const std::optional<MailKey> key = MailKeyOf(call, fault);
  if (!key) return Fault(fault);
  const MailboxMail* mail = m_mailbox->FindWaiting(key->userId, key->infoId);
  if (mail == nullptr) return Outputs({{"GetMailInfoListResult", std::nullopt}, {"Error", std::string(kNoSuchMail)}});
  return Outputs({{"GetMailInfoListResult", MailDocument(*mail)}, {"Error", std::nullopt}});
}

MailAnswer MailService::DeleteMail(const SoapCall& call) {
  std::string fault;
  const std::optional<MailKey> key = MailKeyOf(call, fault);
  if (!key) return Fault(fault);
  const bool moved = m_mailbox->MoveToHistory(key->userId, key->infoId);
  return Outputs({{"DeleteEmailInfoResult", Boolean(moved)},
                  {"Error", moved ? std::nullopt : std::optional<std::string>(kNoSuchMail)}});
}

}  // namespace zylwebsvc
