// The history download's traffic with the mail service through the relay: the two requests and the reading
// of their answers.
//
//   command  total  payload
//   135      140    user id at 0 (16 bytes), mail token at 16 (64), range start at 80 (20), range end at 100 (20)
//   136      104    user id at 0 (16 bytes), mail token at 16 (64), the mail id (32-bit) at 80
//
// Texts of fixed fields are NUL-terminated and cut at a character boundary to fit.
//
// The answers are GBK XML documents whose root element (of any name) holds "EmailInfo" elements, read with
// the messaging library's reader (no DTD, no entity, no network, size and shape bounded):
//
//   135  <NewDataSet><EmailInfo><InfoID>17</InfoID><Title/><InputTime>2026-12-15T09:30:00</InputTime>...
//        </EmailInfo> ... </NewDataSet>
//   136  <NewDataSet><EmailInfo> the fields of a received mail: InfoID, SendToID, ChaoSender, FromUserID,
//        FromUserName, InputTime, Title, InfoSize, DtCount, ShortContent </EmailInfo></NewDataSet>
//
// Mail ids are decimal numbers within 32 bits (blanks around them allowed); an element whose id is none
// can't be asked for and is passed over.
//
// Functions only; any thread.
#pragma once

#include <optional>
#include <vector>

#include "core/MailRelayRequests.h"
#include "store/MailRecord.h"
#include "win/cstring.h"
#include "win/types.h"

namespace postwick {

// 135: the mails of the range; the ends are "YYYY-MM-DD HH:MM:SS" texts.
RelayRequest HistoryListRequest(const CString& userId, const CString& token, const CString& rangeStart,
                                const CString& rangeEnd);
// 136: one mail of the history.
RelayRequest HistoryMailRequest(const CString& userId, const CString& token, int infoId);

struct HistoryListEntry {
  int nInfoId = 0;
  CString strTitle;
  CString strTime;  // as FormatHistoryTime gives it
};

struct HistoryListAnswer {
  // Why the document could not be read ("解析失败：" goes before it); empty when it was read.
  CString strError;
  std::vector<HistoryListEntry> entries;  // in document order
};

HistoryListAnswer ReadHistoryListAnswer(LPCSTR text);

struct HistoryMailAnswer {
  // The first EmailInfo as a read mail of no folder; none when the document could not be read, holds no
  // EmailInfo, or its InfoID is no number.
  std::optional<MailRecord> mail;
  // Why there is no mail; empty with a mail.
  CString strError;
};

HistoryMailAnswer ReadHistoryMailAnswer(LPCSTR text);

// A service time as the store keeps it: a text longer than 18 characters is read from its first 19, a date,
// a blank or "T", and a time ("2026-12-15T09:30:00.123" is "2026-12-15 09:30:00").  A shorter text, or one
// that names no existing day and time, stays as it is.
CString FormatHistoryTime(LPCSTR serviceTime);

}  // namespace postwick
