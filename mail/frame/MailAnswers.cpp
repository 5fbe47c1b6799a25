/*
 * Turns the service's XML answers into plain structures, and its times and numbers into the forms
 * the store keeps. Both answer readers take one path: the text is loaded and its root checked, and
 * only when that gives no error are the elements looked up and their child texts converted. A bad
 * field inside a good document is no error: a number becomes 0, an id or mail is left out. Nothing
 * is kept between calls.
 */
#include "frame/MailAnswers.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include "ticklon/BaseParseXML.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfc/QorNode.h"

namespace postwick {

namespace {

constexpr const char* kRootElement = "NewDataSet";
constexpr const char* kMailboxPath = "NewDataSet/EmailBox";
constexpr const char* kMailIdsPath = "NewDataSet/EmailInfo";
constexpr const char* kMailPath = "NewDataSet/EmailInfoList";
constexpr const char* kNewMailStatus = "未读";

// Loads the answer text and checks its root; the error that ends the reading, or None.
MailAnswerError LoadAnswer(CBaseParseXML& reader, LPCSTR text) {
  // A std::exception thrown while the text is loaded becomes an error value here, so the callers,
  // which run inside message handlers, need no try block for it.
  try {
    if (!reader.LoadXml(text)) return MailAnswerError::NotLoaded;
  } catch (const std::exception&) {
    return MailAnswerError::NoDocument;
  }
  const CQorNode* root = reader.GetRoot();
  return root && root->GetName() == kRootElement ? MailAnswerError::None : MailAnswerError::NoInfoNode;
}

int DecimalOrZero(const CString& text) { return ParseDecimal(text).value_or(0); }

// A mail id as the requests carry it and the store keeps it: the number's plain decimal text ("+07 " is "7").
std::optional<CString> MailIdText(const CString& text) {
  // Two spellings of one number must give one id, since the text is compared and sent as it
  // stands: "007" and "+7" both end as "7", while "" and "7a" give none.
  const std::optional<int> id = ParseDecimal(text);
  if (!id) return std::nullopt;
  return CString(std::to_string(*id));
}

MailRecord ReceivedMail(const CBaseParseXML::Node& info, const CString& mailId) {
  MailRecord mail = MailOfElement(info, mailId);
  mail.strDate = FormatServiceTime(info.GetChildText("InputTime"));
  mail.strStatus = kNewMailStatus;
  return mail;
}

}  // namespace

CString MailAnswerErrorText(MailAnswerError error) {
  switch (error) {
    case MailAnswerError::NoDocument: return "无法创建XML文档！";
    case MailAnswerError::NotLoaded: return "无法加载XML！";
    case MailAnswerError::NoInfoNode: return "没有找到信息节点！";
    case MailAnswerError::None: break;
  }
  return "";
}

std::optional<int> ParseDecimal(LPCSTR text) {
  // A null text is read as an empty one, which ends as no number further down.
  std::string_view digits = text ? text : "";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!digits.empty() && blank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && blank(digits.back())) digits.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so the plus is dropped by hand.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  // std::from_chars stops at the first character that is no digit, so the end is compared too:
  // "12a" reads 12, stops before the "a" and is refused. 3000000000 is refused through the error
  // code, as it doesn't fit an int.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

MailboxAnswer ReadMailboxAnswer(LPCSTR text) {
  MailboxAnswer answer;
  CBaseParseXML reader;
  answer.error = LoadAnswer(reader, text);
  if (answer.error != MailAnswerError::None) return answer;
  const auto boxes = reader.GetNodeList(kMailboxPath);
  // The first EmailBox counts. Without one both numbers stay 0, and the ids below are still read.
  if (!boxes.empty()) {
    answer.nItems = DecimalOrZero(boxes.front().GetChildText("Items"));
    answer.nSize = DecimalOrZero(boxes.front().GetChildText("InfoSize"));
  }
  for (const auto& info : reader.GetNodeList(kMailIdsPath))
    if (const std::optional<CString> id = MailIdText(info.GetChildText("InfoID"))) answer.infoIds.push_back(*id);
  return answer;
}

MailRecord MailOfElement(const CBaseParseXML::Node& info, const CString& mailId) {
  MailRecord mail;
  mail.strMsgId = mailId;
  mail.strTo = info.GetChildText("SendToID");
  mail.strCc = info.GetChildText("ChaoSender");
  mail.strSender = info.GetChildText("FromUserID");
  mail.strOwner = mail.strAccount = info.GetChildText("FromUserName");
  mail.strContent = info.GetChildText("ShortContent");
  // Taken from strContent, so it must follow that assignment; strContent itself keeps its markup.
  mail.strText = CZylQorQQBaseFunction::ClearHtmTag(mail.strContent);
  mail.strSubject = info.GetChildText("Title");
  mail.nSize = DecimalOrZero(info.GetChildText("InfoSize"));
  mail.nAttachCount = DecimalOrZero(info.GetChildText("DtCount"));
  return mail;
}

MailAnswer ReadMailAnswer(LPCSTR text) {
  MailAnswer answer;
  CBaseParseXML reader;
  answer.error = LoadAnswer(reader, text);
  if (answer.error != MailAnswerError::None) return answer;
  const auto mails = reader.GetNodeList(kMailPath);
  // No error and no mail: the caller tells this case from a failure by the error field, and must
  // test mail before using it.
  if (mails.empty()) return answer;
  if (const std::optional<CString> id = MailIdText(mails.front().GetChildText("InfoID")))
    answer.mail = ReceivedMail(mails.front(), *id);
  return answer;
}

CString FormatServiceTime(LPCSTR serviceTime) {
  std::tm fields{};
  // Set before the scan, because sscanf writes just the fields it matches. "2026-12" fills year
  // and month, stops at the missing day and gives "2026-12-01 00:00:00".
  fields.tm_year = 1970;
  fields.tm_mon = 1;
  fields.tm_mday = 1;
  std::sscanf(serviceTime ? serviceTime : "", "%04d-%02d-%02dT%02d:%02d:%02d", &fields.tm_year, &fields.tm_mon,
              &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec);
  // std::tm counts years from 1900 and months from 0. The defaults above are written as calendar
  // numbers so that they pass through the same shift: 1970 becomes 70, month 1 becomes 0.
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  // As a calendar time without time zone or daylight saving, so that out-of-range fields roll over alike
  // everywhere.
  const std::time_t seconds = timegm(&fields);
  // Split again with gmtime_r, the counterpart of timegm, so no local offset gets in:
  // "2026-12-31T24:00:00" comes out as "2027-01-01 00:00:00".
  std::tm normal{};
  gmtime_r(&seconds, &normal);
  CString text;
  text.Format("%04d-%02d-%02d %02d:%02d:%02d", normal.tm_year + 1900, normal.tm_mon + 1, normal.tm_mday,
              normal.tm_hour, normal.tm_min, normal.tm_sec);
  return text;
}

}  // namespace postwick
