/*
 * Takes an information record from the server's answer to a stamped local file and keeps track of
 * how far a run has got. A text file carries its record's input date and time, so IsTextNeeded can
 * tell from the stamp alone that a text is current, and WriteInfoText sets that same stamp.
 * ReadStoredText has to run before the write, because PutBackText needs its copy if the new
 * version can't be filed. Progress lives in the view's progress record, whose row the caller sets.
 * Home and IsTextNeeded read the global resource, which must be set by then.
 */
#include "views/InfoConversion.h"

#include <algorithm>
#include <memory>

#include "core/SifterraResource.h"
#include "data/AsciiCase.h"
#include "data/PackedDate.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace sifterra {

namespace {
constexpr int kShortestPauseMs = 50;
}  // namespace

bool IsExpired(const tagInfoListItem& record) { return win::FieldText(record.Status) == kExpired; }

void SetResumePoint(TransProgress& progress, int& lastDate, int& lastTime, const tagInfoIndex& record) {
  // Date and time move together or not at all, so a run can't resume from one record's date with
  // another's time.
  if (!IsPackedMoment(record.InputDate, record.InputTime)) return;
  lastDate = record.InputDate;
  lastTime = record.InputTime;
  progress.date = record.InputDate;
  progress.time = record.InputTime;
}

bool HasInputTime(std::string_view infoId, const tagInfoIndex& record) {
  if (IsPackedMoment(record.InputDate, record.InputTime)) return true;
  win::Log(win::LogLevel::Warning, "sifterra: information " + std::string(infoId) + " skipped: its input time (" +
                                       std::to_string(record.InputDate) + " " + std::to_string(record.InputTime) +
                                       ") is no time");
  return false;
}

void Report(CZylSifterra_View& view, int current, int total, std::string_view text, int code) {
  // Fills three fields and leaves the row and the stamp alone, so a caller that clears the
  // progress record must set its row again first.
  view.m_Progress.current = current;
  view.m_Progress.total = total;
  win::CopyToField(view.m_Progress.text, text);
  view.ReportProgress(code);
}

void PauseRecordInterval() {
  // Without a resource the interval counts as 0 and the pause is 50 ms; a setting of 200 gives 200
  // ms.
  const int interval = g_pSifterraResource ? g_pSifterraResource->m_Settings.m_nRecordInterval : 0;
  ::Sleep(static_cast<DWORD>(std::max(interval, kShortestPauseMs)));
}

std::string LowerPath(std::string path) {
  LowerAsciiLetters(path.data(), path.size());
  return path;
}

bool IsTextNeeded(const std::string& path, const tagInfoIndex& record) {
  if (g_pSifterraResource->m_Settings.m_nInfoMode == 0) return true;
  int length = 0, date = 0, time = 0;
  return !CZylSifterra_View::GetFileStamp(path.c_str(), &length, &date, &time) || date != record.InputDate ||
         time != record.InputTime;
}

bool WriteInfoText(const std::string& path, const std::string& content, const tagInfoIndex& record) {
  // A record length of 500 with 320 bytes of content writes 320 bytes; a negative length writes
  // none.
  const int length = std::clamp(record.Length, 0, static_cast<int>(content.size()));
  if (CZylDataChannelCtrl::write_ZfcFile(path.c_str(), content.data(), 0, length, record.InputDate, record.InputTime,
                                         kTextFileKind, 0) == 1)
    return true;
  win::Log(win::LogLevel::Error, "sifterra: the text file " + path + " could not be written");
  return false;
}

std::optional<StoredText> ReadStoredText(const std::string& path) {
  int length = 0;
  StoredText text{{}, 0, 0};
  const std::unique_ptr<char[]> bytes(
      CZylDataChannelCtrl::read_ZfcFile(path.c_str(), 0, &length, &text.date, &text.time));
  if (!bytes) return std::nullopt;
  text.bytes.assign(bytes.get(), static_cast<std::size_t>(length));
  return text;
}

bool PutBackText(const std::string& path, const std::optional<StoredText>& older) {
  if (!older) return false;
  if (CZylDataChannelCtrl::write_ZfcFile(path.c_str(), older->bytes.data(), 0, static_cast<int>(older->bytes.size()),
                                         older->date, older->time, kTextFileKind, 0) == 1)
    return true;
  win::Log(win::LogLevel::Error, "sifterra: the older version of the text file " + path + " could not be put back");
  return false;
}

std::vector<std::string> ObjectCodes(std::string_view objects) {
  // "600000;000001;" gives two codes, but "600000;000001" gives one, since the text after the last
  // ";" is dropped. A text without ";" is one code even when it is empty.
  if (objects.find(';') == std::string_view::npos) return {std::string(objects)};
  std::vector<std::string> codes;
  for (std::size_t end; (end = objects.find(';')) != std::string_view::npos; objects.remove_prefix(end + 1))
    if (end > 0) codes.emplace_back(objects.substr(0, end));
  return codes;
}

std::string BrokerKind(const std::vector<ServerIndexEntry>& entries, std::string_view type) {
  if (entries.empty()) return {};
  const auto chosen = std::find_if(entries.begin(), entries.end(),
                                   [&](const ServerIndexEntry& entry) { return win::FieldText(entry.Code) == type; });
  const std::string name = win::FieldText((chosen == entries.end() ? entries.front() : *chosen).Name);
  return std::string(win::CutAtCharBoundary(name, sizeof(tagInfoIndex::Kind)));
}

void LogSkipped(std::string_view infoId, std::string_view what) {
  win::Log(win::LogLevel::Warning,
           "sifterra: information " + std::string(infoId) + " skipped: " + std::string(what) + " is not a plain name");
}

std::string Home() { return g_pSifterraResource->m_szHomeDir; }

std::string Formatted(const char* format, const char* a, const char* b) {
  CString text;
  text.Format(format, a, b);
  return text.GetString();
}

}  // namespace sifterra
