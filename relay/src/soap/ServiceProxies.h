// The four web services the relay calls, one client class each, with the operations it uses.  Inputs come
// in the order the operation takes them on the wire; outputs are written through the pointers only when the
// call succeeds and the answer carries them.
#pragma once

#include <cstdint>
#include <span>

#include "soap/SoapProxy.h"

// "OutlineInfo.asmx": offline messages, bulletins, marquee items, monitoring relations.
class COutlineInfoProxy : public CSoapProxy {
 public:
  using CSoapProxy::CSoapProxy;

  // Input of GetOutLineInfo. A string left alone is nullopt, the null string, which is a different
  // value from an empty one; numbers and flags start as 0 and false.
  struct OutLineQuery {
    std::int32_t InfoID = 0;
    SoapString UserID, InfoType, ReciverID, Level, Title;
    bool OrderAsc = false;
    SoapString Status, InputStartTime, InputEndTime, CheckUserID, CheckStatus;
    bool IsAll = false;
  };

  // Give result and infoId a value before the call: a failure, a 202 answer or an answer without
  // the element leaves them as they were. After a failure, ask FateUnknown before sending the
  // insert again, since the service may already have carried it out.
  SoapCode InsertOutLineByXml(const SoapString& strXml, bool* result, std::int32_t* infoId, SoapString* error) const;
  SoapCode GetOutLineInfo(const OutLineQuery& query, SoapString* result, SoapString* error) const;
  // size is an argument of its own beside the span, so the caller supplies both. The span is a
  // view: its bytes must stay alive until the call returns.
  SoapCode InsertOutLineDt(const SoapString& userId, std::int32_t infoId, const SoapString& fileType,
                           const SoapString& contentEncoding, std::span<const BYTE> content, const SoapString& title,
                           std::int32_t size, std::int32_t* result, SoapString* error) const;
  // No error text comes back here. A caller learns of a failure from the returned code alone, and
  // result then still holds what it held before.
  SoapCode CheckUserMonitorType(const SoapString& userId, const SoapString& monitorType, bool* result) const;
  SoapCode GetAllMonitorUser(SoapString* result, SoapString* error) const;
};

// "EmailInfo.asmx": the mailbox.
class CEmailInfoProxy : public CSoapProxy {
 public:
  using CSoapProxy::CSoapProxy;

  // One mail for InsertAllEmailInfo. Null and empty are distinct here too: a field that is present
  // but blank has to be set to an empty string, not left at nullopt.
  struct EmailInfo {
    bool IsSave = false;
    SoapString UserID, FromUserID, FromUserName, SenderID, SendToID, ChaoSender, PrivateSender;
    std::int32_t ReEmailInfoID = 0;
    SoapString Title, Content, MineVersion, MulContentType, Xprioity;
    std::int32_t XmSmailPriority = 0;
    SoapString XMailer, XMineOle, IsTextType, IsHtmlType, ContentEncoding, Reserved, DtID;
  };

  SoapCode GetMailboxInfo(const SoapString& userId, std::int32_t infoId, const SoapString& emailType,
                          SoapString* result, SoapString* error) const;
  SoapCode ChenkUserPwd(const SoapString& userId, const SoapString& strMD5, bool* result, SoapString* error) const;
  SoapCode GetMailInfoList(const SoapString& userId, std::int32_t infoId, SoapString* result, SoapString* error) const;
  SoapCode DeleteEmailInfo(const SoapString& userId, std::int32_t infoId, bool* result, SoapString* error) const;
  SoapCode InsertAllEmailInfo(const EmailInfo& mail, bool* result, SoapString* error) const;
  // fileSize and the offset of AppendFile are 64-bit while contentLength is 32-bit, so a file may
  // pass 2 GB but a single block may not.
  SoapCode CreateFile(const SoapString& fullFileName, const SoapString& userId, std::int64_t fileSize,
                      SoapString* result, SoapString* error) const;
  // There is no result output: the returned code and error tell the outcome. When the fate is
  // unknown, the block may or may not have been appended.
  SoapCode AppendFile(const SoapString& userId, const SoapString& fullFileName, std::int64_t offset,
                      std::span<const BYTE> content, std::int32_t contentLength, bool isEnd, SoapString* error) const;
  SoapCode GetHistoryMailByTime(const SoapString& userId, const SoapString& md5, const SoapString& beginTime,
                                const SoapString& endTime, SoapString* result, SoapString* error) const;
  SoapCode GetHistoryMailInfo(const SoapString& userId, const SoapString& md5, std::int32_t infoId, SoapString* result,
                              SoapString* error) const;
};

// "Bbs_Service.asmx": the forum.
class CBbsServiceProxy : public CSoapProxy {
 public:
  using CSoapProxy::CSoapProxy;

  // The id pointer comes last here, after error, whereas InsertOutLineByXml takes it before error.
  SoapCode SendMsgToSvr(const SoapString& sXml, bool* result, SoapString* error, std::int32_t* newId) const;
  SoapCode InsertMsgDt(const SoapString& userId, const SoapString& fileName, std::span<const BYTE> content,
                       const SoapString& contentType, const SoapString& fileExt, std::int32_t fileSize,
                       std::int32_t* result, SoapString* error) const;
};

// "TzglService.asmx": investment management.
class CTzglServiceProxy : public CSoapProxy {
 public:
  using CSoapProxy::CSoapProxy;

  // result becomes nullopt when the answer marks it nil and keeps its earlier value when the
  // answer omits it.
  SoapCode ModifyUser(const SoapString& userId, const SoapString& userGroup, const SoapString& trueName,
                      const SoapString& mobile, SoapString* result) const;
};
