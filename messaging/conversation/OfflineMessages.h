// Readers of the answers that bring a conversation's offline messages: the relay's answer to the offline
// query (command 514) and the server's answers of the chain that fetches offline chat files stored as
// information attachments ("QryInfoList" → "QryInfoDtList" → "QryInfoDt").
//
// Texts are handed on as the answers hold them; the page cleans them before showing or storing them.
#pragma once

#include <optional>
#include <vector>

#include "db/KivDBRecords.h"
#include "win/cstring.h"

class CQorNode;

namespace murmelo {

// An offline-query answer this long or shorter holds no list; a list is an element of this name.
inline constexpr int kLongestEmptyAnswer = 20;
inline constexpr char kListElement[] = "NewDataSet";

// The messages of an offline-query answer (GBK XML: a "NewDataSet" whose "OutLineInfo" rows carry
// "Content" and "InputTime"), in order, each the peer's (mine 0).  Nothing when the text is no such list;
// an empty list when it holds no row.
std::optional<std::vector<MSG_RECORD>> ReadOfflineMessages(const CString& xml);

// Seconds since 1970 of the local time "YYYY-MM-DDTHH:MM:SS"; 0 when the text is no such time.
int OfflineMessageTime(const CString& text);

// The non-empty information ids of a "QryInfoList" answer ("Infos/Info/InfoID"), in order.
std::vector<CString> ReadInfoIds(CQorNode& answer);

// The attachment ids (lower-cased) of a "QryInfoDtList" answer that are offline chat files: "InfoDts/InfoDt"
// entries titled "…DownRecord.rcd" of type "Exe".  Nothing when the answer has no "InfoDts".
std::optional<std::vector<CString>> ReadOfflineFileIds(CQorNode& answer);

// The offline chat file a "QryInfoDt" answer describes ("InfoDt" with "InfoDtID", "ModifyTime", "Type").
struct OfflineFile {
  CString strId;
  bool bRecords = false;  // of type "Exe": a file of offline records
  int nDate = -1;         // yyyymmdd of "ModifyTime"; -1 when it gives none
  int nTime = 0;          // hhmmss
};
// Nothing when the answer has no "InfoDt" or its "InfoDtID" is empty.
std::optional<OfflineFile> ReadOfflineFile(CQorNode& answer);

}  // namespace murmelo
