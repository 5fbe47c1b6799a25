// Reading the mail service's answer documents that reach the mail frame through the relay: the mailbox
// (command 128) and one mail (command 130).  The texts are GBK XML, read with the messaging library's reader
// (no DTD, no entity, no network, size and shape bounded).
//
//   128  <NewDataSet><EmailBox><Items>3</Items><InfoSize>1024</InfoSize></EmailBox>
//                    <EmailInfo><InfoID>17</InfoID></EmailInfo> ... </NewDataSet>
//   130  <NewDataSet><EmailInfoList><InfoID>17</InfoID><SendToID/><ChaoSender/><FromUserID/><FromUserName/>
//                    <InputTime>2026-12-15T09:30:00</InputTime><Title/><InfoSize/><DtCount/><ShortContent/>
//        </EmailInfoList></NewDataSet>
//
// Numbers are decimal (blanks around them allowed) within 32 bits.  A count or size that is no such number
// reads as 0; a mail id that is none can't be asked for or deleted on the server, so the mailbox's list skips
// it and a mail answer carrying it gives no mail.  Mail ids are handed on as their plain decimal text.
//
// Functions only; any thread.
#pragma once

#include <optional>
#include <vector>

#include "store/MailRecord.h"
#include "ticklon/BaseParseXML.h"
#include "win/cstring.h"
#include "win/types.h"

namespace postwick {

enum class MailAnswerError {
  None,
  NoDocument,  // the reader could not be made to read the text: "无法创建XML文档！"
  NotLoaded,   // the text is no XML document the reader accepts: "无法加载XML！"
  NoInfoNode,  // no root element "NewDataSet": "没有找到信息节点！"
};

// The text the status bar shows for an error; empty for None.
CString MailAnswerErrorText(MailAnswerError error);

struct MailboxAnswer {
  MailAnswerError error = MailAnswerError::None;
  int nItems = 0;  // EmailBox/Items
  int nSize = 0;   // EmailBox/InfoSize
  std::vector<CString> infoIds;  // the InfoID of each EmailInfo that is a number, in document order
};

MailboxAnswer ReadMailboxAnswer(LPCSTR text);

struct MailAnswer {
  MailAnswerError error = MailAnswerError::None;
  // The first EmailInfoList as a received, unread mail of the inbox; none when the document has no
  // EmailInfoList or its InfoID is no number.
  std::optional<MailRecord> mail;
};

MailAnswer ReadMailAnswer(LPCSTR text);

// The mail a mail element of an answer (130's EmailInfoList, the history's EmailInfo) describes, under the
// mail id: recipients, sender, subject, content and its text, size and attachment count (as 0 when no
// number).  The date and the read state are the caller's: the two answers keep them differently.
MailRecord MailOfElement(const CBaseParseXML::Node& info, const CString& mailId);

// A service time "YYYY-MM-DDTHH:MM:SS" as the store's "YYYY-MM-DD HH:MM:SS": the six numbers are a calendar
// time without daylight saving, and fields out of their range roll over (hour 24 is hour 0 of the next day,
// month 13 January of the next year).  A text that leaves the pattern keeps the fields read before it left
// it and takes the rest from 1970-01-01 00:00:00, so any text gives a time.
CString FormatServiceTime(LPCSTR serviceTime);

// The decimal number the text holds (blanks around it allowed), or none.
std::optional<int> ParseDecimal(LPCSTR text);

}  // namespace postwick
