/*
 * Builds the two fixed-size request packets and turns the XML answers into list entries or a mail
 * record. Both requests start in IdentifiedRequest, which writes the user id and token, and then
 * add their own fields. Both readers go through MailElements, so a document that can't be read and
 * one without mails come back the same way, as an error text. Nothing is kept between calls.
 */
#include "frame/HistoryMailRelay.h"

#include <span>
#include <string>

#include "frame/MailAnswers.h"
#include "ticklon/BaseParseXML.h"
#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace postwick {
namespace {

// Offsets from the start of the packet.
constexpr int kHistoryUserIdOffset = kTransmitHeaderSize, kHistoryUserIdWidth = 16;
constexpr int kHistoryTokenOffset = kTransmitHeaderSize + 16, kHistoryTokenWidth = 64;
// The token ends at 16 + 64 = 80, where each command's own fields begin; two ranges of 20 bytes
// bring the list request to 120.
constexpr int kRangeStartOffset = kTransmitHeaderSize + 80, kRangeEndOffset = kTransmitHeaderSize + 100;
constexpr int kRangeWidth = 20;
constexpr int kHistoryListTotal = kTransmitHeaderSize + 120;
// Shares its place with the range start, as the commands differ in what follows the token. The
// 4-byte id ends the payload at 84.
constexpr int kHistoryMailIdOffset = kTransmitHeaderSize + 80;
constexpr int kHistoryMailTotal = kTransmitHeaderSize + 84;

constexpr const char* kMailElement = "EmailInfo";
constexpr const char* kHistoryReadStatus = "已读";
constexpr const char* kNoMailIdError = "邮件编号无效";

// The time texts the service writes: "YYYY-MM-DD HH:MM:SS" or with "T" between date and time.
constexpr int kTimeLength = 19;
constexpr int kDateTimeSeparatorAt = 10;

RelayRequest NewRequest(int command, int total) {
  // The unique_ptr owns the new packet from here on, so it is freed with the request.
  return {std::unique_ptr<BYTE[]>(MakeTransmitPacket(command, total, 0)), total};
}

void WriteText(RelayRequest& request, int offset, int width, const CString& text) {
  win::CopyToField(reinterpret_cast<char*>(request.packet.get() + offset), static_cast<std::size_t>(width),
                   text.GetString());
}

RelayRequest IdentifiedRequest(int command, int total, const CString& userId, const CString& token) {
  RelayRequest request = NewRequest(command, total);
  WriteText(request, kHistoryUserIdOffset, kHistoryUserIdWidth, userId);
  WriteText(request, kHistoryTokenOffset, kHistoryTokenWidth, token);
  return request;
}

// The "EmailInfo" elements under the document's root, or the reader's reason for finding none.
std::vector<CBaseParseXML::Node> MailElements(CBaseParseXML& reader, LPCSTR text, CString& error) {
  if (!reader.LoadXml(text)) {
    error = reader.GetError();
    return {};
  }
  // Taking the root's own name makes the path fit any root, for example "NewDataSet/EmailInfo".
  const CString path = reader.GetRoot()->GetName() + "/" + kMailElement;
  std::vector<CBaseParseXML::Node> elements = reader.GetNodeList(path);
  if (elements.empty()) error = reader.GetError();
  return elements;
}

MailRecord DownloadedMail(const CBaseParseXML::Node& info, int infoId) {
  // The id is written anew from the parsed number, so an element text of " 17 " gives "17".
  MailRecord mail = MailOfElement(info, CString(std::to_string(infoId)));
  // These fields are set after MailOfElement so that they replace whatever it put there.
  mail.strDate = FormatHistoryTime(info.GetChildText("InputTime"));
  mail.strStatus = kHistoryReadStatus;
  mail.nRead = 1;
  return mail;
}

}  // namespace

RelayRequest HistoryListRequest(const CString& userId, const CString& token, const CString& rangeStart,
                                const CString& rangeEnd) {
  RelayRequest request = IdentifiedRequest(kCmdGetHistoryMailByTime, kHistoryListTotal, userId, token);
  WriteText(request, kRangeStartOffset, kRangeWidth, rangeStart);
  WriteText(request, kRangeEndOffset, kRangeWidth, rangeEnd);
  return request;
}

RelayRequest HistoryMailRequest(const CString& userId, const CString& token, int infoId) {
  RelayRequest request = IdentifiedRequest(kCmdGetHistoryMailInfo, kHistoryMailTotal, userId, token);
  WriteInt32(std::span(request.packet.get(), static_cast<std::size_t>(request.length)), kHistoryMailIdOffset, infoId);
  return request;
}

HistoryListAnswer ReadHistoryListAnswer(LPCSTR text) {
  HistoryListAnswer answer;
  CBaseParseXML reader;
  for (const CBaseParseXML::Node& info : MailElements(reader, text, answer.strError)) {
    const std::optional<int> infoId = ParseDecimal(info.GetChildText("InfoID"));
    if (!infoId) continue;
    answer.entries.push_back({*infoId, info.GetChildText("Title"), FormatHistoryTime(info.GetChildText("InputTime"))});
  }
  return answer;
}

HistoryMailAnswer ReadHistoryMailAnswer(LPCSTR text) {
  HistoryMailAnswer answer;
  CBaseParseXML reader;
  const std::vector<CBaseParseXML::Node> elements = MailElements(reader, text, answer.strError);
  // MailElements has already put the reason into strError.
  if (elements.empty()) return answer;
  const std::optional<int> infoId = ParseDecimal(elements.front().GetChildText("InfoID"));
  if (infoId)
    answer.mail = DownloadedMail(elements.front(), *infoId);
  else
    answer.strError = kNoMailIdError;
  return answer;
}

// A null pointer counts as an empty text, which is too short to be a time and comes back empty.
CString FormatHistoryTime(LPCSTR serviceTime) {
  const CString text = serviceTime ? serviceTime : "";
  if (text.GetLength() < kTimeLength) return text;
  CString time = text.Left(kTimeLength);
  if (time[kDateTimeSeparatorAt] == 'T') time.SetAt(kDateTimeSeparatorAt, ' ');
  SYSTEMTIME fields{};
  // Gives back the whole text, not the cut copy: "2026-02-30T09:30:00.5" names no existing day and
  // keeps its "T" and fraction.
  if (!CZylQorQQBaseFunction::GetTime(time, 1, fields)) return text;
  CString formatted;
  formatted.Format("%04d-%02d-%02d %02d:%02d:%02d", fields.wYear, fields.wMonth, fields.wDay, fields.wHour,
                   fields.wMinute, fields.wSecond);
  return formatted;
}

}  // namespace postwick
