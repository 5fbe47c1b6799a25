// What the information converters (texts, links, broker news) share: the resume point, the reports, the
// retries of a failed query, the text files and the objects text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/InfoRecords.h"
#include "views/ZylSifterra_View.h"

namespace sifterra {

// Status bits of a failed query worth asking again, and how many more times.
constexpr DWORD kRetryStatusBits = 0x13;
constexpr int kMoreTries = 10;
constexpr char kExpired[] = "已过期";
constexpr char kTextFileKind[] = "设置文件";

bool IsExpired(const tagInfoListItem& record);
// The item's resume point (the two references) and the progress record's stamp become the record's input
// date and time; a record whose input time is no moment leaves them where they are.
void SetResumePoint(TransProgress& progress, int& lastDate, int& lastTime, const tagInfoIndex& record);
// Whether the record's input time is a moment.  One that is not (the server's text was no time) can stamp no
// text and be no resume point: the record is skipped, and this logs it.
bool HasInputTime(std::string_view infoId, const tagInfoIndex& record);
// Sends a report of the row's run (the row is the progress record's).
void Report(CZylSifterra_View& view, int current, int total, std::string_view text, int code);
// The record interval between records, at least 50 ms, on the platform clock.
void PauseRecordInterval();
// Lower-cases the ASCII letters of a path.
std::string LowerPath(std::string path);
// Whether the text must be fetched: always under information mode 0, else unless the file is there with the
// record's input date and time.
bool IsTextNeeded(const std::string& path, const tagInfoIndex& record);
// Writes the content as the text file: the record's length in bytes, never more than the content holds,
// stamped with the record's input date and time.  False (logged) when it could not be written; an older file
// of that path is then left as it was.
bool WriteInfoText(const std::string& path, const std::string& content, const tagInfoIndex& record);
// A text file as it was before a new version of it was written.
struct StoredText {
  std::string bytes;
  int date;
  int time;
};
std::optional<StoredText> ReadStoredText(const std::string& path);
// Puts the older version of a text back, with its stamp, when the new version could not be filed, so the
// update ends as if it had not begun and the next run fetches it again.  False without an older version or
// when it could not be written (logged): the new text must then go, with its index records.
bool PutBackText(const std::string& path, const std::optional<StoredText>& older);
// The codes of an objects text: the whole text without ";", else the non-empty texts before each ";".
std::vector<std::string> ObjectCodes(std::string_view objects);
// The kind a broker record carries: the name of the category's index entry whose code is the record's type,
// else of its first entry, cut to the 18 bytes of the field at a character boundary; empty without entries.
std::string BrokerKind(const std::vector<ServerIndexEntry>& entries, std::string_view type);
// Logs a record whose server data can't become a path, and why.
void LogSkipped(std::string_view infoId, std::string_view what);
// The client's home folder.
std::string Home();
// The format ("%s" conversions) with a and b filled in.
std::string Formatted(const char* format, const char* a, const char* b = "");

// Asks until ask succeeds, again (with the retry text as a report) while it fails with the retry bits, at
// most kMoreTries more times and only while no stop is asked.  ask(status) answers whether it succeeded.
template <class Ask>
bool AskWithRetries(CZylSifterra_View& view, Ask ask, std::string_view retryText, int current, int total) {
  for (int retries = 0;; ++retries) {
    DWORD status = 0;
    if (ask(status)) return true;
    if (!(status & kRetryStatusBits) || retries == kMoreTries || view.StopRequested()) return false;
    Report(view, current, total, retryText, kProgressRunning);
  }
}

}  // namespace sifterra
