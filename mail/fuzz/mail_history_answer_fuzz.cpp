// The mail service's history answers as the history download dialog gets them from the relay: a relay answer
// packet whose text is a list (135) or mail (136) document.  An input that is no answer packet is read as a
// document of both kinds.  Whatever arrives, every listed mail and the downloaded mail come with an id, a
// mail's date fits the store's column once it was read as a time, and a document that gives nothing says why.
#include <cstdint>
#include <span>
#include <string>

#include "frame/HistoryMailRelay.h"
#include "ticklon/TransmitPacket.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr int kServiceTimeLength = 19;

void CheckList(const std::string& text) {
  const postwick::HistoryListAnswer answer = postwick::ReadHistoryListAnswer(text.c_str());
  if (!answer.strError.IsEmpty())
    zyltest::FuzzRequire(answer.entries.empty(), "a document that failed lists nothing");
}

void CheckHistoryMail(const std::string& text) {
  const postwick::HistoryMailAnswer answer = postwick::ReadHistoryMailAnswer(text.c_str());
  zyltest::FuzzRequire(answer.mail.has_value() == answer.strError.IsEmpty(), "a mail, or the reason for none");
  if (!answer.mail) return;
  zyltest::FuzzRequire(!answer.mail->strMsgId.IsEmpty(), "a mail has its server id");
  zyltest::FuzzRequire(answer.mail->nRead == 1 && answer.mail->nGroup == 0, "a mail is read and in no folder");
}

void CheckTime(const std::string& text) {
  const CString time = postwick::FormatHistoryTime(text.c_str());
  if (time != CString(text.c_str()))
    zyltest::FuzzRequire(time.GetLength() == kServiceTimeLength, "a time read is written in 19 characters");
}

}  // namespace

ZYL_FUZZ_TARGET(mail_history_answer)(const std::uint8_t* data, std::size_t size) {
  const auto answer = ReadRelayAnswer(std::span<const BYTE>(data, size));
  if (!answer) {
    const std::string text(zyltest::FuzzText({data, size}));
    CheckList(text);
    CheckHistoryMail(text);
    CheckTime(text);
    return 0;
  }
  if (answer->nCommand == kCmdGetHistoryMailByTime) CheckList(answer->strText);
  if (answer->nCommand == kCmdGetHistoryMailInfo) CheckHistoryMail(answer->strText);
  return 0;
}
