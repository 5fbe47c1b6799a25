/*
 * Converts the XML answers into message records, id lists and a file description, keeping no state
 * between calls. ReadOfflineMessages parses its text itself, while the other readers walk a node
 * the caller has already loaded. Unusable id entries are skipped, whereas a message with an
 * unreadable time is kept. Both date forms go through ReadDateTime and differ just in the
 * separator.
 */
#include "conversation/OfflineMessages.h"

#include <cstdio>
#include <ctime>

#include "core/NodeLists.h"
#include "zylfc/QorNode.h"

namespace murmelo {
namespace {

constexpr char kMessagePath[] = "OutLineInfo";
constexpr char kInfoIdPath[] = "Infos/Info";
constexpr char kAttachmentsPath[] = "InfoDts";
constexpr char kAttachmentPath[] = "InfoDts/InfoDt";
constexpr char kFilePath[] = "InfoDt";
constexpr char kOfflineFileTitle[] = "DownRecord.rcd";
constexpr char kRecordsType[] = "Exe";

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The six numbers of "YYYY-MM-DD<separator>HH:MM:SS"; nothing for another text or a day or time out of range.
std::optional<DateTime> ReadDateTime(const CString& text, char separator) {
  // With 'T' this becomes "%4d-%2d-%2dT%2d:%2d:%2d%c". The final %c is there to catch trailing
  // text: "2024-05-06T07:08:09" fills six fields, but the same text with a "Z" after it fills
  // seven and is refused.
  const CString format = CString("%4d-%2d-%2d") + CString(separator, 1) + "%2d:%2d:%2d%c";
  DateTime at;
  char rest = 0;
  if (std::sscanf(text, format, &at.year, &at.month, &at.day, &at.hour, &at.minute, &at.second, &rest) != 6)
    return std::nullopt;
  const bool valid = at.year >= 1970 && at.month >= 1 && at.month <= 12 && at.day >= 1 && at.day <= 31 &&
                     at.hour >= 0 && at.hour <= 23 && at.minute >= 0 && at.minute <= 59 && at.second >= 0 &&
                     at.second <= 59;
  return valid ? std::optional(at) : std::nullopt;
}

bool IsOfflineFileTitle(const CString& title) {
  // The array size counts the NUL, which is taken off to compare the title's last 14 characters.
  const int length = static_cast<int>(sizeof kOfflineFileTitle) - 1;
  return title.GetLength() >= length && title.Right(length) == kOfflineFileTitle;
}

}  // namespace

int OfflineMessageTime(const CString& text) {
  const std::optional<DateTime> at = ReadDateTime(text, 'T');
  if (!at) return 0;
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
  local.tm_year = at->year - 1900;
  local.tm_mon = at->month - 1;
  local.tm_mday = at->day;
  local.tm_hour = at->hour;
  local.tm_min = at->minute;
  local.tm_sec = at->second;
  // Lets mktime work out whether daylight saving applied on that day.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  // Covers mktime's failure value of -1 as well as times that a 32-bit int cannot hold, from
  // January 2038 on.
  return seconds < 0 || seconds > 0x7FFFFFFF ? 0 : static_cast<int>(seconds);
}

std::optional<std::vector<MSG_RECORD>> ReadOfflineMessages(const CString& xml) {
  CQorNode list;
  if (!list.LoadXML(xml) || list.GetName() != kListElement) return std::nullopt;
  std::vector<MSG_RECORD> records;
  for (const CQorNode* row : Nodes(list, kMessagePath))
    records.push_back(
        {.nMine = 0, .nTime = OfflineMessageTime(row->GetValue("InputTime")), .strText = row->GetValue("Content")});
  return records;
}

std::vector<CString> ReadInfoIds(CQorNode& answer) {
  std::vector<CString> ids;
  for (const CQorNode* info : Nodes(answer, kInfoIdPath)) {
    const CString id = info->GetValue("InfoID");
    if (!id.IsEmpty()) ids.push_back(id);
  }
  return ids;
}

std::optional<std::vector<CString>> ReadOfflineFileIds(CQorNode& answer) {
  // Tells an answer without the container, which gives nothing, from one whose container has no
  // fitting entry, which gives an empty list.
  if (answer.SelectNodes(kAttachmentsPath, nullptr) == 0) return std::nullopt;
  std::vector<CString> ids;
  for (const CQorNode* attachment : Nodes(answer, kAttachmentPath)) {
    CString id = attachment->GetValue("InfoDtID");
    if (id.IsEmpty() || !IsOfflineFileTitle(attachment->GetValue("Title")) ||
        attachment->GetValue("Type") != kRecordsType)
      continue;
    // ReadOfflineFile returns its id in the case the answer uses, so comparing the two must ignore
    // case.
    id.MakeLower();
    ids.push_back(id);
  }
  return ids;
}

std::optional<OfflineFile> ReadOfflineFile(CQorNode& answer) {
  CQorNode* file = nullptr;
  if (!answer.SelectSingleNode(kFilePath, &file) || !file) return std::nullopt;
  OfflineFile read{.strId = file->GetValue("InfoDtID"), .bRecords = file->GetValue("Type") == kRecordsType};
  if (read.strId.IsEmpty()) return std::nullopt;
  if (const std::optional<DateTime> at = ReadDateTime(file->GetValue("ModifyTime"), ' ')) {
    // 2024-05-06 07:08:09 gives 20240506 and 70809; the hour's leading zero is lost. An unreadable
    // time leaves the defaults -1 and 0.
    read.nDate = at->year * 10000 + at->month * 100 + at->day;
    read.nTime = at->hour * 10000 + at->minute * 100 + at->second;
  }
  return read;
}

}  // namespace murmelo
