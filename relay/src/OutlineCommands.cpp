// Commands 512 and 514 to 517: requests to the offline-information service ("OutlineInfo.asmx", type 4).
#include "CommandSupport.h"
#include "PayloadRecord.h"
#include "soap/ServiceProxies.h"

namespace {

// Command 514's query record.
constexpr std::size_t kQueryRecordSize = 444;
// Bytes 2 and 3 are not read; the two 32-bit numbers start at 4 and 8, and the text fields follow
// from 12.
constexpr std::size_t kOrderAscOffset = 0, kIsAllOffset = 1, kInfoIdOffset = 4, kAnswerCommandOffset = 8;
struct QueryField {
  std::size_t offset;
  std::size_t width;
};
// The fields lie end to end, each offset being the previous offset plus its width, and the last
// ends at 428 + 16 = 444, the record size. Changing one width moves every field after it.
constexpr QueryField kUserId{12, 16}, kInfoType{28, 16}, kReciverId{44, 16}, kLevel{60, 16}, kTitle{76, 256},
    kStatus{332, 16}, kInputStartTime{348, 32}, kInputEndTime{380, 32}, kCheckUserId{412, 16}, kCheckStatus{428, 16};

// Command 515's record.
constexpr std::size_t kUploadRecordSize = 276;
// The user ends at 16, the path at 16 + 256 = 272, and the 32-bit kind after it at 276, the record
// size.
constexpr std::size_t kUploadUserOffset = 0, kUploadUserWidth = 16, kUploadPathOffset = 16, kUploadPathWidth = 256;
constexpr std::size_t kUploadKindOffset = 272;

SoapString QueryText(const PayloadRecord& record, QueryField field) {
  return SoapTextOrNil(record.Text(field.offset, field.width));
}

// Fields that the payload did not reach read as zeros: a payload of 12 bytes gives the flags and
// the InfoID and leaves every text field blank. The answer command at byte 8 is no part of the
// query; the handler reads it itself.
COutlineInfoProxy::OutLineQuery ReadQuery(const PayloadRecord& record) {
  COutlineInfoProxy::OutLineQuery query;
  query.InfoID = record.Int32(kInfoIdOffset);
  query.UserID = QueryText(record, kUserId);
  query.InfoType = QueryText(record, kInfoType);
  query.ReciverID = QueryText(record, kReciverId);
  query.Level = QueryText(record, kLevel);
  query.Title = QueryText(record, kTitle);
  query.OrderAsc = record.Byte(kOrderAscOffset) != 0;
  query.Status = QueryText(record, kStatus);
  query.InputStartTime = QueryText(record, kInputStartTime);
  query.InputEndTime = QueryText(record, kInputEndTime);
  query.CheckUserID = QueryText(record, kCheckUserId);
  query.CheckStatus = QueryText(record, kCheckStatus);
  query.IsAll = record.Byte(kIsAllOffset) != 0;
  return query;
}

// Kind 1 is a bulletin, 2 a marquee item; other kinds send no file type.
SoapString FileTypeOfKind(std::int32_t kind) {
  if (kind == 1) return SoapText("公告");
  if (kind == 2) return SoapText("走马灯");
  // Also the result for a record cut off before byte 272, whose kind reads as 0.
  return std::nullopt;
}

}  // namespace

// Without a requester nothing is stored, as nobody could learn the outcome. The answer is chosen
// in order: a failed call, then an error text from the service, then the stored flag.
void CMsgTransmitter::OnInsertOutLineByXml(HWND requester, const std::string& recordXml) {
  if (requester == nullptr) return;
  // An answer without outputs (status 202) counts as stored.
  bool stored = true;
  std::int32_t infoId = 0;
  SoapString error;
  if (!MayStillChange(kCmdInsertOutLineByXml)) return;
  const auto client = ServiceClient<COutlineInfoProxy>(ServiceType::OfflineInformation);
  const SoapCode code = client.InsertOutLineByXml(SoapText(recordXml), &stored, &infoId, &error);
  // This text remains when the call succeeded but the service reported neither an error nor a
  // stored message.
  TransmitAnswer answer{"消息发送失败！", true};
  if (code != kSoapOk) {
    // Two texts are handed over, because a call without a timely answer may still have sent the
    // message, and the requester should not take that for a plain failure.
    answer = FailedChangeAnswer(client, WithCode("消息发送失败，原因：发送WebService调用过程失败！", code),
                                WithCode("消息服务没有及时应答，消息可能已经发出！", code));
  } else if (error) {
    answer = {"消息发送失败，原因：" + AnswerText(error), true};
  } else if (stored) {
    answer = {"消息发送成功", false};
  }
  Reply(requester, kCmdInsertOutLineByXml, answer);
}

// Only reads from the service, so there is no MayStillChange look before the call. A payload of 8
// bytes or fewer leaves the answer command at 0.
void CMsgTransmitter::OnGetOutLineInfo(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kQueryRecordSize);
  SoapString result, error;
  const SoapCode code = ServiceClient<COutlineInfoProxy>(ServiceType::OfflineInformation)
                            .GetOutLineInfo(ReadQuery(record), &result, &error);
  // Answered under the command the requester chose.
  Reply(requester, record.Int32(kAnswerCommandOffset),
        TextResultAnswer(code, result, error, "离线消息获取失败，原因：发送WebService调用过程失败！",
                         "离线消息获取失败，原因：", Precedence::ErrorFirst, {"获取信息失败", true}));
}

// Runs without a requester too: the file is still uploaded and Reply then sends nothing.
void CMsgTransmitter::OnInsertOutLineDt(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kUploadRecordSize);
  const std::string path = record.Text(kUploadPathOffset, kUploadPathWidth);
  const auto content = ReadUploadFile(path);
  if (!content) return Reply(requester, kCmdInsertOutLineDt, "文件读取失败", true);
  std::int32_t result = 0;
  SoapString error;
  // Asked after the file is read, so that the time spent reading counts against the requester's
  // wait.
  if (!MayStillChange(kCmdInsertOutLineDt)) return;
  const auto client = ServiceClient<COutlineInfoProxy>(ServiceType::OfflineInformation);
  const SoapCode code =
      client.InsertOutLineDt(SoapText(record.Text(kUploadUserOffset, kUploadUserWidth)), 0,
                           FileTypeOfKind(record.Int32(kUploadKindOffset)), std::nullopt,
                           std::span(reinterpret_cast<const BYTE*>(content->data()), content->size()), SoapText(path),
                           static_cast<std::int32_t>(content->size()), &result, &error);
  // On success the answer is the service's number as text; a failed call or an error text replaces
  // it.
  TransmitAnswer answer{std::to_string(result), false};
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, "信息附件" + path + "调用失败",
                                "信息附件" + path + "没有及时应答，可能已经保存");
  } else if (error) {
    answer = {"信息附件" + path + "查入失败：" + AnswerText(error), true};
  }
  Reply(requester, kCmdInsertOutLineDt, answer);
}

// Makes two service calls one after the other, which LongestDispatchMs allows for with twice the
// call time-out; a further call here needs a longer span there.
void CMsgTransmitter::OnCheckUserMonitorType(HWND requester, const std::string& userId) {
  if (requester == nullptr) return;
  const auto client = ServiceClient<COutlineInfoProxy>(ServiceType::OfflineInformation);
  // A failed check counts as false.
  const auto check = [&](const char* monitorType) {
    bool inRole = false;
    return client.CheckUserMonitorType(SoapText(userId), SoapText(monitorType), &inRole) == kSoapOk && inRole;
  };
  // Both checks run whatever the first one gives. A user who is monitored but does not monitor
  // others is answered "1:0".
  const bool monitored = check("被监控");
  const bool monitoring = check("监控");
  Reply(requester, kCmdCheckUserMonitorType,
        std::to_string(monitored ? 1 : 0) + ":" + std::to_string(monitoring ? 1 : 0), false);
}

void CMsgTransmitter::OnGetAllMonitorUser(HWND requester) {
  if (requester == nullptr) return;
  SoapString result, error;
  const SoapCode code =
      ServiceClient<COutlineInfoProxy>(ServiceType::OfflineInformation).GetAllMonitorUser(&result, &error);
  // The last argument is an empty text not marked failed, where the query for command 514 passes a
  // failed one.
  Reply(requester, kCmdGetAllMonitorUser,
        TextResultAnswer(code, result, error, "获取监控组用户失败，原因：发送WebService调用过程失败！",
                         "获取监控组用户失败，原因：", Precedence::ErrorFirst, {"", false}));
}
