// Requests to the web-service stand-in's mail service: the input is the request's body.  A mail operation is
// answered by a service with a mailbox and one uploaded file ("DT000001.bin" of user 1, 10 bytes declared),
// either with a fault that says why or with its outputs, which can be written as an answer; any other operation
// is left to the fixtures.
#include <fstream>
#include <optional>
#include <string>

#include "websvc/MailService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"
#include "zyltest/FuzzSupport.h"

namespace {

// User 1 has mails 1 and 2 waiting and mail 3 in his history.
constexpr char kMailbox[] =
    "<Mailbox><Mail Owner=\"1\"><InfoID>1</InfoID><SendToID>1</SendToID><ChaoSender/><FromUserID>3</FromUserID>"
    "<FromUserName>a</FromUserName><InputTime>2026-12-14T09:30:00</InputTime><Title>t</Title><InfoSize>5</InfoSize>"
    "<DtCount>0</DtCount><ShortContent><![CDATA[<p>a &amp; b</p>]]></ShortContent></Mail>"
    "<Mail Owner=\"1\"><InfoID>2</InfoID><SendToID>1</SendToID><ChaoSender/><FromUserID>3</FromUserID>"
    "<FromUserName>a</FromUserName><InputTime>2026-12-14T09:30:00</InputTime><Title>u</Title><InfoSize>7</InfoSize>"
    "<DtCount>2</DtCount><ShortContent/></Mail>"
    "<HistoryMail Owner=\"1\"><InfoID>3</InfoID><SendToID>1</SendToID><ChaoSender/><FromUserID>3</FromUserID>"
    "<FromUserName>a</FromUserName><InputTime>{today}T08:00:00</InputTime><Title>h</Title><InfoSize>1</InfoSize>"
    "<DtCount>0</DtCount><ShortContent/></HistoryMail></Mailbox>";

// The request that creates user 1's file.
constexpr char kCreateFile[] =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><CreateFile>"
    "<strFullFileName>a.bin</strFullFileName><strUserID>1</strUserID><FileSize>10</FileSize>"
    "</CreateFile></soap:Body></soap:Envelope>";

const std::filesystem::path& MailboxFile() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = zyltest::FuzzRoot() / "Mailbox.xml";
    if (!(std::ofstream(path) << kMailbox)) zyltest::FuzzSetupFailed("the mailbox could not be written");
    return path;
  }();
  return file;
}

}  // namespace

ZYL_FUZZ_TARGET(mail_request)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<zylwebsvc::SoapCall> call = zylwebsvc::ReadSoapCall("", zyltest::FuzzText({data, size}), reason);
  if (!call) return 0;
  zylwebsvc::MailService service;
  service.SetTokenWord("WORDS");
  service.SetClock([] { return std::time_t(1781524800); });
  if (!service.Load(MailboxFile(), reason)) zyltest::FuzzSetupFailed("the mailbox did not load");
  const std::optional<zylwebsvc::SoapCall> create = zylwebsvc::ReadSoapCall("", kCreateFile, reason);
  if (!create || !service.Answer(*create) || service.Uploads().size() != 1)
    zyltest::FuzzSetupFailed("the file was not created");
  const std::optional<zylwebsvc::MailAnswer> answer = service.Answer(*call);
  zyltest::FuzzRequire(answer.has_value() == zylwebsvc::MailService::IsMailOperation(call->operation),
                       "the mail operations and only they are answered");
  if (!answer) return 0;
  if (answer->fault) {
    zyltest::FuzzRequire(!answer->fault->empty(), "a fault says why");
    return 0;
  }
  zyltest::FuzzRequire(!answer->outputs.empty() && answer->outputs.back().first.ends_with("rror"),
                       "a mail answer ends with its error");
  for (const zylwebsvc::UploadedFile& file : service.Uploads())
    zyltest::FuzzRequire(static_cast<std::int64_t>(file.bytes.size()) <= file.declaredSize,
                         "no file grows past its declared size");
  zylwebsvc::AnswerBody(call->operation, answer->outputs);
  return 0;
}
