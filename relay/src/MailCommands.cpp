// Commands 128 to 136: the mail plug-in's requests to the mail service ("EmailInfo.asmx", service type 1).
#include <algorithm>

#include "CommandSupport.h"
#include "PayloadRecord.h"
#include "soap/ServiceProxies.h"

namespace {

// Record layouts (offsets from the start of the payload).
constexpr std::size_t kUserIdOffset = 0, kUserIdWidth = 16;
constexpr std::size_t kTokenOffset = 16, kTokenWidth = 64;
// User id and token fill the record: 16 + 64 = 80.
constexpr std::size_t kLoginRecordSize = 80;                       // 129
// The id is a 32-bit number behind the user id, so the record ends at 16 + 4 = 20. Offset 16 holds
// a token or a file name in other commands, so an offset is valid for its own records alone.
constexpr std::size_t kMailIdOffset = 16, kMailIdRecordSize = 20;  // 130, 131
constexpr std::size_t kFileNameOffset = 16, kFileNameWidth = 256;  // 133, 134
// The file name ends at 16 + 256 = 272, where command 133 has the file size and command 134 the
// chunk.
constexpr std::size_t kFileSizeOffset = 272, kCreateFileRecordSize = 276;
constexpr std::size_t kChunkOffset = 272, kChunkWidth = 102400;
// The chunk field has a fixed width, so the numbers behind it stay put however short the chunk is:
// 272 + 102400 = 102672 for the length, four bytes more for the position.
constexpr std::size_t kChunkLengthOffset = 102672, kChunkPositionOffset = 102676, kAppendFileRecordSize = 102680;
// Both history records begin like the login record, user id and token, hence the first own field
// at 80.
constexpr std::size_t kBeginTimeOffset = 80, kEndTimeOffset = 100, kTimeWidth = 20, kHistoryRecordSize = 120;
constexpr std::size_t kHistoryIdOffset = 80, kHistoryIdRecordSize = 84;

// Command 132: the mail record, then the body text.
struct MailField {
  std::size_t offset;
  std::size_t width;
};
// The fields lie without gaps: each offset is the one before plus its width, as in 3000 + 1024 =
// 4024. The last ends at 5640 + 48 = 5688, which is kMailRecordSize; a changed width moves
// everything behind it.
constexpr MailField kTo{0, 3000}, kCc{3000, 1024}, kBcc{4024, 1024}, kMailTitle{5048, 256}, kDtId{5304, 256},
    kSender{5560, 16}, kFromUserName{5576, 64}, kPriority{5640, 48};
constexpr std::size_t kMailRecordSize = 5688;

SoapString FieldOf(const PayloadRecord& record, MailField field) {
  return SoapText(record.Text(field.offset, field.width));
}

// Does not fit the mail record of command 132, which has the recipients at offset 0 and its sender
// at 5560.
SoapString UserIdOf(const PayloadRecord& record) { return SoapText(record.Text(kUserIdOffset, kUserIdWidth)); }
SoapString TokenOf(const PayloadRecord& record) { return SoapText(record.Text(kTokenOffset, kTokenWidth)); }

CEmailInfoProxy::EmailInfo ReadMail(std::span<const BYTE> payload) {
  const PayloadRecord record(payload, kMailRecordSize);
  const SoapString sender = FieldOf(record, kSender);
  CEmailInfoProxy::EmailInfo mail;
  mail.IsSave = false;
  // The record carries one sender, which fills all three id fields.
  mail.UserID = mail.FromUserID = mail.SenderID = sender;
  mail.FromUserName = FieldOf(record, kFromUserName);
  mail.SendToID = FieldOf(record, kTo);
  mail.ChaoSender = FieldOf(record, kCc);
  mail.PrivateSender = FieldOf(record, kBcc);
  mail.ReEmailInfoID = 0;
  mail.Title = FieldOf(record, kMailTitle);
  // The body is whatever follows the record. The size test keeps subspan within the payload: with
  // 5688 bytes or fewer the content is empty, with 5700 it is the last 12 bytes.
  mail.Content = SoapText(payload.size() > kMailRecordSize ? PayloadText(payload.subspan(kMailRecordSize)) : "");
  mail.Xprioity = FieldOf(record, kPriority);
  mail.XmSmailPriority = 0;
  mail.IsTextType = "Fa";
  mail.IsHtmlType = "Tr";
  mail.DtID = FieldOf(record, kDtId);
  return mail;
}

}  // namespace

void CMsgTransmitter::OnGetMailboxInfo(HWND requester, const std::string& userId) {
  // The call changes nothing, so without a window to answer it would be pointless. An empty user
  // id is not refused here.
  if (requester == nullptr) return;
  SoapString result, error;
  const SoapCode code = ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
                            .GetMailboxInfo(SoapText(userId), 0, SoapText("已收邮件"), &result, &error);
  Reply(requester, kCmdGetMailboxInfo,
        TextResultAnswer(code, result, error, "用户获取邮箱信息失败，原因：发送WebService调用过程失败！",
                         "用户获取邮箱信息失败，原因：", Precedence::ErrorFirst, {"未取得任何信息", true}));
}

void CMsgTransmitter::OnChenkUserPwd(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kLoginRecordSize);
  bool passed = false;
  SoapString error;
  const SoapCode code = ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
                            .ChenkUserPwd(UserIdOf(record), TokenOf(record), &passed, &error);
  // A refusal without a reason is a failure too, and says so rather than "登录成功".
  TransmitAnswer answer{passed ? "登录成功" : "用户登录邮箱失败", !passed};
  // A transport failure outranks both outputs. A service error replaces the text alone; the failed
  // flag keeps following passed.
  if (code != kSoapOk) {
    answer = {WithCode("用户登录邮箱失败，原因：发送WebService调用过程失败！", code), true};
  } else if (error) {
    answer.text = "用户登录邮箱失败，原因：" + AnswerText(error);
  }
  Reply(requester, kCmdChenkUserPwd, answer);
}

void CMsgTransmitter::OnGetMailInfoList(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kMailIdRecordSize);
  SoapString result, error;
  const SoapCode code = ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
                            .GetMailInfoList(UserIdOf(record), record.Int32(kMailIdOffset), &result, &error);
  Reply(requester, kCmdGetMailInfoList,
        TextResultAnswer(code, result, error, "用户获取邮件信息失败，原因：发送WebService调用过程失败！",
                         "用户获取邮件信息失败，原因：", Precedence::ErrorFirst, {"", true}));
}

void CMsgTransmitter::OnDeleteEmailInfo(std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kMailIdRecordSize);
  bool deleted = false;
  SoapString error;
  // Asked directly before the call, once the record is read; on false the service is not called.
  // The handlers here that change something on the service ask this, the reading ones do not.
  if (!MayStillChange(kCmdDeleteEmailInfo)) return;
  // Never answered, whatever the outcome.
  ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
      .DeleteEmailInfo(UserIdOf(record), record.Int32(kMailIdOffset), &deleted, &error);
}

void CMsgTransmitter::OnInsertAllEmailInfo(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  // An answer without outputs (status 202) counts as stored.
  bool stored = true;
  SoapString error;
  if (!MayStillChange(kCmdInsertAllEmailInfo)) return;
  // Kept in a variable, unlike in the reading handlers, because FailedChangeAnswer asks this same
  // client after the call whether its fate is unknown.
  const auto client = ServiceClient<CEmailInfoProxy>(ServiceType::Mail);
  const SoapCode code = client.InsertAllEmailInfo(ReadMail(payload), &stored, &error);
  // Stays as it is, failed with an empty text, when the service says not stored and gives no
  // error.
  TransmitAnswer answer{"", true};
  // Here stored is tested before error, so a mail reported as stored succeeds even if an error
  // text comes with it. OnCreateFile does it the other way round and lets the error win.
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, "保存邮件正文失败", "邮件服务没有及时应答，邮件可能已经发出");
  } else if (stored) {
    answer = {"成功", false};
  } else if (error) {
    answer = {"保存邮件正文失败：" + AnswerText(error), true};
  }
  Reply(requester, kCmdInsertAllEmailInfo, answer);
}

void CMsgTransmitter::OnCreateFile(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kCreateFileRecordSize);
  SoapString serverName, error;
  if (!MayStillChange(kCmdCreateFile)) return;
  const auto client = ServiceClient<CEmailInfoProxy>(ServiceType::Mail);
  const SoapCode code = client.CreateFile(SoapText(record.Text(kFileNameOffset, kFileNameWidth)), UserIdOf(record),
                                        record.Int32(kFileSizeOffset), &serverName, &error);
  // Remains the answer when the service gives neither an error nor a name; a successful creation
  // is answered with the name the service returned.
  TransmitAnswer answer{"", true};
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, "附件文件创建失败", "邮件服务没有及时应答，附件文件可能已经创建");
  } else if (error) {
    answer = {"邮件附件服务器创建失败：" + AnswerText(error), true};
  } else if (serverName) {
    answer = {AnswerText(serverName), false};
  }
  Reply(requester, kCmdCreateFile, answer);
}

void CMsgTransmitter::OnAppendFile(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kAppendFileRecordSize);
  // The length comes from the packet, so it is held to the chunk field: -5 becomes 0 and 200000
  // becomes 102400. Without the upper bound the read would run into the length and position fields
  // behind the chunk.
  const auto chunkLength = static_cast<std::size_t>(
      std::clamp<std::int32_t>(record.Int32(kChunkLengthOffset), 0, static_cast<std::int32_t>(kChunkWidth)));
  SoapString error;
  if (!MayStillChange(kCmdAppendFile)) return;
  // ContenLength 0 and IsEnd false on every chunk, the last one included: the service expects them so.
  const auto client = ServiceClient<CEmailInfoProxy>(ServiceType::Mail);
  const SoapCode code =
      client.AppendFile(UserIdOf(record), SoapText(record.Text(kFileNameOffset, kFileNameWidth)),
                      record.Int32(kChunkPositionOffset), record.Bytes(kChunkOffset, chunkLength), 0, false, &error);
  // The call has no output but the error, so a completed call without one counts as success.
  TransmitAnswer answer{"成功", false};
  if (code != kSoapOk) {
    answer = FailedChangeAnswer(client, "附件异步传送失败", "邮件服务没有及时应答，附件可能已经传送");
  } else if (error) {
    answer = {"附件异步传送失败：" + AnswerText(error), true};
  }
  Reply(requester, kCmdAppendFile, answer);
}

void CMsgTransmitter::OnGetHistoryMailByTime(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kHistoryRecordSize);
  SoapString result, error;
  // Both times go to the service as the text the packet holds; nothing here parses or compares
  // them.
  const SoapCode code =
      ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
          .GetHistoryMailByTime(UserIdOf(record), TokenOf(record), SoapText(record.Text(kBeginTimeOffset, kTimeWidth)),
                                SoapText(record.Text(kEndTimeOffset, kTimeWidth)), &result, &error);
  // Neither a result nor an error is a failure, and says so rather than "成功".
  Reply(requester, kCmdGetHistoryMailByTime,
        TextResultAnswer(code, result, error, "用户获取历史邮件列表失败，原因：发送WebService调用过程失败！",
                         "获取历史邮件列表失败：", Precedence::ResultFirst, {"获取历史邮件列表失败", true}));
}

void CMsgTransmitter::OnGetHistoryMailInfo(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kHistoryIdRecordSize);
  SoapString result, error;
  const SoapCode code =
      ServiceClient<CEmailInfoProxy>(ServiceType::Mail)
          .GetHistoryMailInfo(UserIdOf(record), TokenOf(record), record.Int32(kHistoryIdOffset), &result, &error);
  // A result wins even when an error comes with it. With neither, the answer is failed and its
  // text empty.
  Reply(requester, kCmdGetHistoryMailInfo,
        TextResultAnswer(code, result, error, "获取失败：", "失败：", Precedence::ResultFirst, {"", true}));
}
