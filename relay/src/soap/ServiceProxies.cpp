/*
 * Maps each web-service operation to one typed method. A method puts its arguments into a
 * SoapRequest under the element names of that operation, then passes it to Call with a list that
 * pairs the names expected in the answer with the caller's output pointers. The quoted names go on
 * the wire, so their spelling has to stay as it is, including the irregular ones; renaming a C++
 * parameter is harmless, renaming a string is not. The returned SoapCode tells how the call went,
 * while the service's own verdict arrives through the outputs, so callers need to look at both.
 */
#include "soap/ServiceProxies.h"

SoapCode COutlineInfoProxy::InsertOutLineByXml(const SoapString& strXml, bool* result, std::int32_t* infoId,
                                               SoapString* error) const {
  // The temporary request lives until the end of the full expression, so it is still there while
  // Call runs. The new entry's number comes back as InfoID, separately from the yes-or-no result.
  return Call(SoapRequest("InsertOutLineByXml").String("strXml", strXml),
              {{"InsertOutLineByXmlResult", result}, {"InfoID", infoId}, {"Error", error}});
}

SoapCode COutlineInfoProxy::GetOutLineInfo(const OutLineQuery& query, SoapString* result, SoapString* error) const {
  SoapRequest request("GetOutLineInfo");
  // Every field of the query is added, empty ones too, so deciding what an empty filter means is
  // left to the service.
  request.Int("InfoID", query.InfoID)
      .String("UserID", query.UserID)
      .String("InfoType", query.InfoType)
      .String("ReciverID", query.ReciverID)
      .String("Level", query.Level)
      .String("Title", query.Title)
      .Boolean("OrderAsc", query.OrderAsc)
      .String("Status", query.Status)
      .String("InputStartTime", query.InputStartTime)
      .String("InputEndTime", query.InputEndTime)
      .String("CheckUserID", query.CheckUserID)
      .String("CheckStatus", query.CheckStatus)
      .Boolean("IsAll", query.IsAll);
  return Call(request, {{"GetOutLineInfoResult", result}, {"Error", error}});
}

// The content goes as base64, which turns every 3 bytes into 4 characters, so 300 bytes become 400
// in the request. The size is sent as given and is not compared with content.size(); the caller
// has to keep the two in step.
SoapCode COutlineInfoProxy::InsertOutLineDt(const SoapString& userId, std::int32_t infoId, const SoapString& fileType,
                                            const SoapString& contentEncoding, std::span<const BYTE> content,
                                            const SoapString& title, std::int32_t size, std::int32_t* result,
                                            SoapString* error) const {
  SoapRequest request("InsertOutLineDt");
  request.String("UserID", userId)
      .Int("InfoID", infoId)
      .String("FileType", fileType)
      .String("ContentEncoding", contentEncoding)
      .Base64Binary("Content", content)
      .String("Title", title)
      .Int("Size", size);
  return Call(request, {{"InsertOutLineDtResult", result}, {"Error", error}});
}

// This operation has no error text among its outputs: the caller learns only the SoapCode and the
// flag.
SoapCode COutlineInfoProxy::CheckUserMonitorType(const SoapString& userId, const SoapString& monitorType,
                                                 bool* result) const {
  return Call(SoapRequest("CheckUserMonitorType").String("UserID", userId).String("MonitorType", monitorType),
              {{"CheckUserMonitorTypeResult", result}});
}

// Takes no arguments, so the request carries nothing but the operation's name.
SoapCode COutlineInfoProxy::GetAllMonitorUser(SoapString* result, SoapString* error) const {
  return Call(SoapRequest("GetAllMonitorUser"), {{"GetAllMonitorUserResult", result}, {"Error", error}});
}

SoapCode CEmailInfoProxy::GetMailboxInfo(const SoapString& userId, std::int32_t infoId, const SoapString& emailType,
                                         SoapString* result, SoapString* error) const {
  // The infoId and emailType are forwarded without a check; any special meaning of a value is the
  // service's to define.
  return Call(
      SoapRequest("GetMailboxInfo").String("UserID", userId).Int("InfoID", infoId).String("EmailType", emailType),
      {{"GetMailboxInfoResult", result}, {"Error", error}});
}

// The digest is sent exactly as passed: nothing here computes it or checks its form, so the caller
// must hash beforehand. The operation's odd spelling is part of the request and of the result
// name.
SoapCode CEmailInfoProxy::ChenkUserPwd(const SoapString& userId, const SoapString& strMD5, bool* result,
                                       SoapString* error) const {
  return Call(SoapRequest("ChenkUserPwd").String("UserID", userId).String("strMD5", strMD5),
              {{"ChenkUserPwdResult", result}, {"Error", error}});
}

SoapCode CEmailInfoProxy::GetMailInfoList(const SoapString& userId, std::int32_t infoId, SoapString* result,
                                          SoapString* error) const {
  return Call(SoapRequest("GetMailInfoList").String("UserID", userId).Int("InfoID", infoId),
              {{"GetMailInfoListResult", result}, {"Error", error}});
}

// Changes data on the service, so after a failed call the caller cannot tell from the untyped
// failure alone whether the deletion took place; HttpAnswer's requestSent marks that difference
// one layer below.
SoapCode CEmailInfoProxy::DeleteEmailInfo(const SoapString& userId, std::int32_t infoId, bool* result,
                                          SoapString* error) const {
  return Call(SoapRequest("DeleteEmailInfo").String("UserID", userId).Int("InfoID", infoId),
              {{"DeleteEmailInfoResult", result}, {"Error", error}});
}

SoapCode CEmailInfoProxy::InsertAllEmailInfo(const EmailInfo& mail, bool* result, SoapString* error) const {
  // The element names mirror the EmailInfo members one for one, so a field added to the struct
  // reaches the service only when it is also added to this chain.
  SoapRequest request("InsertAllEmailInfo");
  request.Boolean("IsSave", mail.IsSave)
      .String("UserID", mail.UserID)
      .String("FromUserID", mail.FromUserID)
      .String("FromUserName", mail.FromUserName)
      .String("SenderID", mail.SenderID)
      .String("SendToID", mail.SendToID)
      .String("ChaoSender", mail.ChaoSender)
      .String("PrivateSender", mail.PrivateSender)
      .Int("ReEmailInfoID", mail.ReEmailInfoID)
      .String("Title", mail.Title)
      .String("Content", mail.Content)
      .String("MineVersion", mail.MineVersion)
      .String("MulContentType", mail.MulContentType)
      .String("Xprioity", mail.Xprioity)
      .Int("XmSmailPriority", mail.XmSmailPriority)
      .String("XMailer", mail.XMailer)
      .String("XMineOle", mail.XMineOle)
      .String("IsTextType", mail.IsTextType)
      .String("IsHtmlType", mail.IsHtmlType)
      .String("ContentEncoding", mail.ContentEncoding)
      .String("Reserved", mail.Reserved)
      .String("DtID", mail.DtID);
  return Call(request, {{"InsertAllEmailInfoResult", result}, {"Error", error}});
}

// The size is sent as a 64-bit Long, so files over 2,147,483,647 bytes can be announced. The error
// element is called strError here, not Error as in the methods above.
SoapCode CEmailInfoProxy::CreateFile(const SoapString& fullFileName, const SoapString& userId, std::int64_t fileSize,
                                     SoapString* result, SoapString* error) const {
  return Call(SoapRequest("CreateFile")
                  .String("strFullFileName", fullFileName)
                  .String("strUserID", userId)
                  .Long("FileSize", fileSize),
              {{"CreateFileResult", result}, {"strError", error}});
}

// Sends one piece of a file. The offset is 64-bit but contentLength is 32-bit, so a position
// beyond 2 GB can be given while a single piece cannot be that long. The length is not checked
// against content.size(). There is no result element, so a refusal by the service can show only in
// strError.
SoapCode CEmailInfoProxy::AppendFile(const SoapString& userId, const SoapString& fullFileName, std::int64_t offset,
                                     std::span<const BYTE> content, std::int32_t contentLength, bool isEnd,
                                     SoapString* error) const {
  SoapRequest request("AppendFile");
  request.String("strUserID", userId)
      .String("strFullFileName", fullFileName)
      .Long("offSet", offset)
      .Base64Binary("bFileContent", content)
      .Int("ContenLength", contentLength)
      .Boolean("IsEnd", isEnd);
  return Call(request, {{"strError", error}});
}

// The times travel as plain strings and are neither parsed nor put in order here, so the caller
// must already have them in the service's format.
SoapCode CEmailInfoProxy::GetHistoryMailByTime(const SoapString& userId, const SoapString& md5,
                                               const SoapString& beginTime, const SoapString& endTime,
                                               SoapString* result, SoapString* error) const {
  return Call(SoapRequest("GetHistoryMailByTime")
                  .String("UserID", userId)
                  .String("sMD5", md5)
                  .String("sBegTime", beginTime)
                  .String("sEndTime", endTime),
              {{"GetHistoryMailByTimeResult", result}, {"sError", error}});
}

// Takes the same digest argument as GetHistoryMailByTime, but picks a single entry by its number,
// sent as nInfoID rather than InfoID.
SoapCode CEmailInfoProxy::GetHistoryMailInfo(const SoapString& userId, const SoapString& md5, std::int32_t infoId,
                                             SoapString* result, SoapString* error) const {
  return Call(SoapRequest("GetHistoryMailInfo").String("UserID", userId).String("sMD5", md5).Int("nInfoID", infoId),
              {{"GetHistoryMailInfoResult", result}, {"sError", error}});
}

SoapCode CBbsServiceProxy::SendMsgToSvr(const SoapString& sXml, bool* result, SoapString* error,
                                        std::int32_t* newId) const {
  // The outputs are paired by element name, not by position, so newId can come last in the
  // signature and still receive nID.
  return Call(SoapRequest("SendMsgToSvr").String("sXml", sXml),
              {{"SendMsgToSvrResult", result}, {"sError", error}, {"nID", newId}});
}

// Unlike SendMsgToSvr, the result is a number and not a flag, so it must not be tested as if it
// were a bool. The fileSize is passed through unchecked next to the base64 content.
SoapCode CBbsServiceProxy::InsertMsgDt(const SoapString& userId, const SoapString& fileName,
                                       std::span<const BYTE> content, const SoapString& contentType,
                                       const SoapString& fileExt, std::int32_t fileSize, std::int32_t* result,
                                       SoapString* error) const {
  SoapRequest request("InsertMsgDt");
  request.String("userId", userId)
      .String("sFileName", fileName)
      .Base64Binary("sContent", content)
      .String("sContentType", contentType)
      .String("sFileExt", fileExt)
      .Int("nFileSize", fileSize);
  return Call(request, {{"InsertMsgDtResult", result}, {"sError", error}});
}

// The only text that comes back is the result itself; there is no separate error output, so any
// explanation from the service would have to be in that string.
SoapCode CTzglServiceProxy::ModifyUser(const SoapString& userId, const SoapString& userGroup,
                                       const SoapString& trueName, const SoapString& mobile, SoapString* result) const {
  return Call(SoapRequest("ModifyUser")
                  .String("UserID", userId)
                  .String("UserGroup", userGroup)
                  .String("TrueName", trueName)
                  .String("Mobile", mobile),
              {{"ModifyUserResult", result}});
}
