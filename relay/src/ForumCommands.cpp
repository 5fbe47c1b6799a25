// Commands 256 and 257 to the forum service ("Bbs_Service.asmx", type 2), and command 3 to the
// investment-management service ("TzglService.asmx", type 3).
#include <cctype>
#include <cstdint>

#include "CommandSupport.h"
#include "PayloadRecord.h"
#include "soap/ServiceProxies.h"
#include "ticklon/TransmitPacket.h"

namespace {

// Command 257's record.
constexpr std::size_t kAttachmentRecordSize = 276;
constexpr std::size_t kAttachmentUserOffset = 0, kAttachmentUserWidth = 16;
constexpr std::size_t kAttachmentPathOffset = 16, kAttachmentPathWidth = 256;

struct AttachmentName {
  std::string name;       // file name with its extension
  std::string extension;  // from the last dot, the dot included; empty when there is none
};

// The name of a Windows path: what follows its drive and its last folder.  Walked by character, so the
// second byte of a double-byte character is never taken for a backslash.
AttachmentName NameOfPath(std::string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += win::GbkCharLength(path, pos)) {
    if (path[pos] == '\\' || path[pos] == '/' || path[pos] == ':') nameStart = pos + 1;
  }
  AttachmentName attachment{std::string(path.substr(nameStart)), {}};
  if (const auto dot = attachment.name.rfind('.'); dot != std::string::npos)
    attachment.extension = attachment.name.substr(dot);
  return attachment;
}

// The text read as a decimal number, as far as its leading digits go (0 when it has none).
std::int64_t LeadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  std::int64_t value = 0;
  constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
  for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && value < kCeiling; ++pos) {
    value = value * 10 + (text[pos] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void CMsgTransmitter::OnSendMsgToSvr(HWND requester, const std::string& postXml) {
  if (postXml.empty()) return;
  bool sent = false;
  std::int32_t newId = 0;
  SoapString error;
  if (!MayStillChange(kCmdSendMsgToSvr)) return;
  const auto client = ServiceClient<CBbsServiceProxy>(ServiceType::Forum);
  const SoapCode code = client.SendMsgToSvr(SoapText(postXml), &sent, &error, &newId);
  // The post's new id tells success; the boolean result is not looked at.
  TransmitAnswer answer{std::to_string(newId), false};
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, WithCode("帖子写入失败：", code),
                                WithCode("论坛服务没有及时应答，帖子可能已经写入：", code));
  } else if (error) {
    answer = {"论坛帖子写入失败：" + AnswerText(error), true};
  }
  Reply(requester, kCmdSendMsgToSvr, answer);
}

void CMsgTransmitter::OnInsertMsgDt(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kAttachmentRecordSize);
  const std::string path = record.Text(kAttachmentPathOffset, kAttachmentPathWidth);
  const auto content = ReadUploadFile(path);
  if (!content) return Reply(requester, kCmdInsertMsgDt, "文件读取失败", true);
  const AttachmentName attachment = NameOfPath(path);
  std::int32_t result = 0;
  SoapString error;
  if (!MayStillChange(kCmdInsertMsgDt)) return;
  const auto client = ServiceClient<CBbsServiceProxy>(ServiceType::Forum);
  const SoapCode code =
      client.InsertMsgDt(SoapText(record.Text(kAttachmentUserOffset, kAttachmentUserWidth)), SoapText(attachment.name),
                       std::span(reinterpret_cast<const BYTE*>(content->data()), content->size()),
                       SoapText("text/plain"), SoapText(attachment.extension),
                       static_cast<std::int32_t>(content->size()), &result, &error);
  TransmitAnswer answer{std::to_string(result), false};
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, "论坛附件" + attachment.name + "调用失败",
                                "论坛附件" + attachment.name + "没有及时应答，可能已经保存");
  } else if (error) {
    answer = {"论坛附件" + attachment.name + "查入失败：" + AnswerText(error), true};
  }
  Reply(requester, kCmdInsertMsgDt, answer);
}

void CMsgTransmitter::OnModifyUser(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  using namespace profile_record;
  const PayloadRecord record(payload, kSize);
  SoapString result;
  if (!MayStillChange(kCmdModifyUser)) return;
  const auto client = ServiceClient<CTzglServiceProxy>(ServiceType::InvestmentManagement);
  const SoapCode code = client.ModifyUser(SoapText(record.Text(kUserIdOffset, kUserIdWidth)), SoapString(""),
                                        SoapText(record.Text(kNameOffset, kNameWidth)),
                                        SoapText(record.Text(kMobileOffset, kMobileWidth)), &result);
  // The text stays the same; success shows only in the failed flag.
  TransmitAnswer answer{"用户信息保存失败", !(code == kSoapOk && result && LeadingNumber(*result) > 0)};
  if (code != kSoapOk)
    answer = FailedChangeAnswer(client, "投资管理WebService调用失败！", "投资管理WebService没有及时应答，用户信息可能已经保存！");
  Reply(requester, kCmdModifyUser, answer);
}
