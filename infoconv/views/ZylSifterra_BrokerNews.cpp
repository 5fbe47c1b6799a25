// Broker news (item types 300 to 399): one child category of the root brought down under "news\n<id>".
//
// The category id's last seven characters, an index code's last six and an information id's last eight name
// folders and files, so each must be letters and digits, or the category, entry or record is skipped and
// logged: no path leaves "news".
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "views/InfoConversion.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

using sifterra::Formatted;
using sifterra::Home;
using sifterra::ServerIndexEntry;
using sifterra::tagInfoIndex;
using sifterra::tagInfoListItem;

namespace {

constexpr char kNoCategories[] = "没有券商信息可转？";
constexpr char kNoCategory[] = "没找到相应的设置...";
constexpr char kIndexCopied[] = "转换券商信息索引:%s(%s)完毕!";
constexpr char kIndexNotCopied[] = "写入券商信息索引:%s(%s)失败!";
constexpr char kRetry[] = "QOR响应失败...";
constexpr char kNewsConverting[] = "正在转换正文[%d/%d,%d-%02d:%02d:%02d]:%s";
constexpr char kNewsTextFailed[] = "请求正文失败,中止本次转换...";
constexpr char kNewsTextNotWritten[] = "写入正文失败,中止本次转换...";
constexpr char kNewsNotFiled[] = "写入索引文件失败,中止本次转换...";
constexpr char kNewsStopped[] = "中断转换?";
constexpr char kNewsDone[] = "此次查询转换完毕(%s)";
constexpr char kTopic[] = "正在转换索引:%s(%s)";
constexpr char kTopicNotStamped[] = "写入索引文件失败:%s(%s)";
constexpr char kNewsFinished[] = "%s转换完成";
constexpr char kSubtitle[] = "副标题";
constexpr char kMarquee[] = "走马灯";
constexpr int kBrokerKind = 1;
constexpr int kTextTop = 800;
constexpr int kTopicTop = 1500;
constexpr std::int16_t kTopicFloorDays = 5;
constexpr std::int16_t kTopicKeptDays = 15;
constexpr int kTopicRecordsKept = 1024;
constexpr int kFirstSkippedTopic = 995;
constexpr int kManyTopicRecords = 100;
constexpr DWORD kNewsFilingPauseMs = 2;
constexpr std::size_t kCategoryChars = 7;
constexpr std::size_t kIndexCopyChars = 5;
constexpr std::size_t kNewsFolderChars = 8;
constexpr std::size_t kTopicChars = 6;
constexpr std::size_t kNewsPerFolder = 10000;

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return sifterra::LowerPath(a) == sifterra::LowerPath(b);
}

// The folder part of a news text, "..\news\n<r7>\<e8>\id<b>\", or nullopt when the id's last eight characters
// are not letters and digits.
std::optional<std::string> NewsPrefix(const std::string& r7, std::string_view infoId) {
  const std::string_view folder = sifterra::LastCharacters(infoId, kNewsFolderChars);
  if (!sifterra::IsPathPiece(folder, kNewsFolderChars)) {
    sifterra::LogSkipped(infoId, "its id");
    return std::nullopt;
  }
  char sequenceFolder[16];
  // Ten thousand consecutive numbers share one folder: a leading number of 1234567 gives 123 and
  // the folder id000123. The divisor is cast to a signed type because dividing by a std::size_t
  // would turn a negative number into a huge one.
  std::snprintf(sequenceFolder, sizeof sequenceFolder, "id%06d",
                static_cast<int>(sifterra::LeadingNumber(infoId) / static_cast<std::int32_t>(kNewsPerFolder)));
  // The leading ".." belongs to the form handed to the indexes; ConvertBrokerText replaces those
  // two characters with the home folder to reach the disk.
  return sifterra::LowerPath("..\\news\\n" + r7 + "\\" + std::string(folder) + "\\" + sequenceFolder + "\\");
}

void SetBrokerKind(tagInfoIndex& record, const tagChildSort& category) {
  // The kind is at most as long as the field, so the copy fits. A kind that fills the field has no
  // terminating zero, which is why the field is cleared and bytes are copied. A category without
  // entries leaves the record's kind in place.
  const std::string kind = sifterra::BrokerKind(category.IndexEntries, win::FieldText(record.Type));
  if (category.IndexEntries.empty()) return;
  std::memset(record.Kind, 0, sizeof record.Kind);
  std::memcpy(record.Kind, kind.data(), kind.size());
}

const tagChildSort* FindCategory(const std::string& id) {
  for (const tagChildSort& child : g_pSifterraResource->m_arrChildSort)
    if (EqualIgnoringCase(win::FieldText(child.InfoSortID), id)) return &child;
  return nullptr;
}

bool LocalCopyMatches(const char* stored, int count, const std::vector<ServerIndexEntry>& entries) {
  // Equal counts are required, so an entry the server has dropped shows as a difference. The order
  // of the entries and the case of ASCII letters don't count. Without stored records there is no
  // match.
  if (!stored || count != static_cast<int>(entries.size())) return false;
  const auto* local = reinterpret_cast<const ServerIndexEntry*>(stored);
  return std::all_of(entries.begin(), entries.end(), [&](const ServerIndexEntry& entry) {
    return std::any_of(local, local + count, [&](const ServerIndexEntry& kept) {
      return EqualIgnoringCase(win::FieldText(kept.Code), win::FieldText(entry.Code)) &&
             EqualIgnoringCase(win::FieldText(kept.Name), win::FieldText(entry.Name));
    });
  });
}

}  // namespace

// Works in three stages: the category's index entries are copied to disk, the texts are converted
// from the resume point on, and then each entry's topic file is brought up to date. lastDate and
// lastTime are the caller's resume point; they move as texts are converted, so they keep what was
// reached when a run breaks off.
void CZylSifterra_View::ConvertBrokerNews(LPCSTR categoryId, int row, int& lastDate, int& lastTime) {
  m_Progress = {};
  m_Progress.row = row;
  if (g_pSifterraResource->m_arrChildSort.empty()) {
    sifterra::Report(*this, 0, 1, kNoCategories, sifterra::kProgressEndNow);
    return;
  }
  const tagChildSort* category = FindCategory(categoryId ? categoryId : "");
  const std::string id = category ? win::FieldText(category->InfoSortID) : "";
  const std::string r7(sifterra::LastCharacters(id, kCategoryChars));
  if (category && !sifterra::IsPathPiece(r7, kCategoryChars)) {
    sifterra::LogSkipped(id, "its category id");
    category = nullptr;
  }
  if (!category) {
    sifterra::Report(*this, 0, 1, kNoCategory, sifterra::kProgressEndNow);
    return;
  }
  const std::string folder = sifterra::LowerPath(Home() + "\\news\\n" + r7);
  ::CreateDirectoryA((Home() + "\\news").c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  CopyServerIndex(*category, folder);
  // Breaking off after a failed text isn't a stop. The topic files below are converted in either
  // case; the flag just keeps the finished message from following the report of a stop.
  const bool stopped = !ConvertBrokerTexts(*category, r7, lastDate, lastTime) && StopRequested();
  for (const ServerIndexEntry& entry : category->IndexEntries) ConvertTopicIndex(*category, r7, entry);
  if (!stopped) sifterra::Report(*this, 0, 1, Formatted(kNewsFinished, category->Name, ""), sifterra::kProgressEndNow);
}

void CZylSifterra_View::CopyServerIndex(const tagChildSort& category, const std::string& folder) {
  const std::string id = win::FieldText(category.InfoSortID);
  const std::string path =
      sifterra::LowerPath(folder + "\\qor" + std::string(sifterra::LastCharacters(id, kIndexCopyChars)) + ".idx");
  const sifterra::TitleFileHold file(path.c_str());
  int count = 0;
  const std::unique_ptr<char[]> stored = sifterra::ReadTitleRecords(file, count, sizeof(ServerIndexEntry));
  bool copied = true;
  if (!file.Held() || !LocalCopyMatches(stored.get(), count, category.IndexEntries)) {
    std::vector<ServerIndexEntry> entries = category.IndexEntries;
    copied = file.Write(reinterpret_cast<char*>(entries.data()), static_cast<int>(entries.size()),
                        sizeof(ServerIndexEntry), 1, nullptr, nullptr, nullptr, 0, 1, 0) >= 0;
    if (copied) m_bSaveNeeded = 1;
  }
  sifterra::Report(*this, 0, 1, Formatted(copied ? kIndexCopied : kIndexNotCopied, category.Name, category.InfoSortID),
                   sifterra::kProgressRunning);
}

// Takes the records in the order of the answer and ends at the first that fails. Returns false
// after a failure or a stop, and true when the answer was gone through, even if it was empty.
bool CZylSifterra_View::ConvertBrokerTexts(const tagChildSort& category, const std::string& r7, int& lastDate,
                                           int& lastTime) {
  const std::string id = win::FieldText(category.InfoSortID);
  sifterra::InfoListFilter filter;
  filter.mode = 2;
  filter.sortId = id.c_str();
  filter.lastDate = lastDate;
  filter.lastTime = lastTime;
  filter.endDate = NextDay(sifterra::TodayPacked());
  filter.top = kTextTop;
  std::vector<tagInfoListItem> records;
  sifterra::AskWithRetries(
      *this,
      [&](DWORD& status) {
        // An empty answer counts as a failed query, but it is asked again just while the status
        // has a retry bit. Without one the first ask ends it, total is 0 and the loop below is
        // skipped.
        records = g_pSifterraResource->QueryInfoList(filter, nullptr, &status);
        return !records.empty();
      },
      kRetry, 0, 1);
  const int total = static_cast<int>(records.size());
  for (int i = 0; i < total; ++i) {
    tagInfoListItem& record = records[static_cast<std::size_t>(i)];
    const tagInfoIndex& index = record.Index;
    CString text;
    // The time is packed as hours, minutes and seconds: 93005 splits into 9, 30 and 5 and shows as
    // 09:30:05.
    text.Format(kNewsConverting, i + 1, total, index.ChangeDate, index.ChangeTime / 10000, index.ChangeTime / 100 % 100,
                index.ChangeTime % 100, record.InfoID);
    sifterra::Report(*this, i, total, text.GetString(), sifterra::kProgressRunning);
    sifterra::PauseRecordInterval();
    const RecordOutcome outcome = ConvertBrokerText(category, r7, record, i, total);
    if (outcome != RecordOutcome::kConverted) {
      const char* why = outcome == RecordOutcome::kTextFailed       ? kNewsTextFailed
                        : outcome == RecordOutcome::kTextNotWritten ? kNewsTextNotWritten
                                                                    : kNewsNotFiled;
      // Leaves before the resume point takes in this record, so the failed record is still ahead
      // of it and the next run can ask for it again.
      sifterra::Report(*this, i, total, why, sifterra::kProgressEndAtRecord);
      return false;
    }
    // The resume point follows the converted records (a record without an input time leaves it).
    sifterra::SetResumePoint(m_Progress, lastDate, lastTime, index);
    // Checked after the resume point has moved, so a stop keeps the work done on this record.
    if (StopRequested()) {
      sifterra::Report(*this, i, total, kNewsStopped, sifterra::kProgressEndAtRecord);
      return false;
    }
  }
  if (total > 0) {
    sifterra::Report(*this, total - 1, total, Formatted(kNewsDone, records.back().InfoID, ""),
                     sifterra::kProgressEndAtRecord);
  }
  return true;
}

// Brings one listed record to disk. For a record that hasn't expired, the text file comes first,
// then the code news index, then the broadcast record, so the index isn't touched before the text
// is written. kConverted also stands for records that were skipped or are already up to date, as
// these must not end the batch.
CZylSifterra_View::RecordOutcome CZylSifterra_View::ConvertBrokerText(const tagChildSort& category,
                                                                     const std::string& r7, tagInfoListItem& listed,
                                                                     int current, int total) {
  const std::string infoId = win::FieldText(listed.InfoID);
  const std::optional<std::string> prefix = NewsPrefix(r7, infoId);
  if (!prefix || !sifterra::HasInputTime(infoId, listed.Index)) return RecordOutcome::kConverted;
  const std::string folder = Home() + prefix->substr(2);
  ::CreateDirectoryA(folder.substr(0, folder.rfind('\\', folder.size() - 2)).c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string fileName = sifterra::LowerPath(win::FieldText(listed.Index.TextFile));
  const std::string textPath = folder + fileName;
  // The list goes into the broadcast record at the end; cleared here, it can't carry over the
  // codes of an earlier record.
  m_CodeList.Clear();
  const bool expired = sifterra::IsExpired(listed);
  // An expired record goes on even if its text is up to date, because its text and index records
  // still have to be removed.
  if (!expired && !sifterra::IsTextNeeded(textPath, listed.Index)) return RecordOutcome::kConverted;

  const std::string id = win::FieldText(category.InfoSortID);
  tagInfoIndex record{};
  std::string content;
  const bool answered = sifterra::AskWithRetries(
      *this,
      [&](DWORD& status) {
        return g_pSifterraResource->QueryInfo(id.c_str(), infoId.c_str(), content, &record, nullptr, nullptr, nullptr,
                                              &status) == 1;
      },
      kRetry, current, total);
  if (!answered) return RecordOutcome::kTextFailed;
  // The queried record has an input time of its own, and that one stamps the text, so the check of
  // the listed record isn't enough.
  if (!sifterra::HasInputTime(infoId, record)) return RecordOutcome::kConverted;
  // Name, length and subtype come from the listing, so the record filed in the index names the
  // file that textPath stands for, and WriteInfoText cuts the content to the listed length.
  win::CopyToField(record.TextFile, fileName);
  record.Length = listed.Index.Length;
  record.SubType = listed.Index.SubType;
  // A failed index write shows as a change in this counter, so its value is noted before
  // AddToCodeNewsIndex is called and compared afterwards.
  const int failedWrites = m_nFailedWrites;
  if (expired) {
    ::DeleteFileA(textPath.c_str());
    SetBrokerKind(record, category);
    // Removal takes the same record and prefix as filing, with a last argument of 1 instead of 0.
    AddToCodeNewsIndex(content.c_str(), prefix->c_str(), record, 1);
    return m_nFailedWrites == failedWrites ? RecordOutcome::kConverted : RecordOutcome::kNotFiled;
  }
  // Has to be read before WriteInfoText replaces the file; afterwards there is no older version to
  // put back.
  const std::optional<sifterra::StoredText> older = sifterra::ReadStoredText(textPath);
  if (!sifterra::WriteInfoText(textPath, content, record)) return RecordOutcome::kTextNotWritten;
  ::Sleep(kNewsFilingPauseMs);
  SetBrokerKind(record, category);
  AddToCodeNewsIndex(content.c_str(), prefix->c_str(), record, 0);
  if (m_nFailedWrites != failedWrites) {
    // An update keeps its older version and the records the indexes hold of it; a new text goes with its own.
    if (!sifterra::PutBackText(textPath, older)) {
      AddToCodeNewsIndex(content.c_str(), prefix->c_str(), record, 1);
      ::DeleteFileA(textPath.c_str());
    }
    return RecordOutcome::kNotFiled;
  }
  // Only the broadcast sees this type. SetBrokerKind picks the kind by the type, and the index is
  // given the record above, so setting it earlier would change both.
  if (content.find(kSubtitle) != std::string::npos && content.find(kMarquee) != std::string::npos)
    win::CopyToField(record.Type, kMarquee);
  const std::string broadcastPath = *prefix + fileName;
  AddBroadcastRecord(reinterpret_cast<const char*>(&record), kBrokerKind, broadcastPath.c_str(),
                     reinterpret_cast<const char*>(m_CodeList.Entries()), m_CodeList.Count());
  return RecordOutcome::kConverted;
}

namespace {

// The fetched topic records with their prefixes and file names set; records of ids that can't name a folder
// are left out.
std::vector<tagInfoListItem> WithPrefixes(std::vector<tagInfoListItem> fetched, const std::string& r7,
                                          std::vector<std::string>& prefixes) {
  std::vector<tagInfoListItem> kept;
  for (tagInfoListItem& item : fetched) {
    std::optional<std::string> prefix = NewsPrefix(r7, win::FieldText(item.InfoID));
    if (!prefix) continue;
    win::CopyToField(item.Index.TextFile, sifterra::LowerPath(win::FieldText(item.Index.TextFile)));
    // Prefix and record are added together, so prefixes[i] belongs to kept[i]; the merge and the
    // fresh write both rely on these equal positions.
    prefixes.push_back(std::move(*prefix));
    kept.push_back(item);
  }
  return kept;
}

char* Bytes(std::vector<tagInfoIndex>& records) { return reinterpret_cast<char*>(records.data()); }

// Rebuilds a held topic file with the fetched records it lacks; false when nothing was to be written.
bool MergeTopicFile(const sifterra::TitleFileHold& file, const std::string& path,
                    const std::vector<tagInfoListItem>& fetched, const std::vector<std::string>& prefixes) {
  int count = 0;
  sifterra::TitleFileHeader header{};
  std::unique_ptr<sifterra::NameIndexEntry[]> index;
  const std::unique_ptr<char[]> stored = sifterra::ReadIndexedTitleFile(file, count, &header, index);
  const auto* old = reinterpret_cast<const tagInfoIndex*>(stored.get());
  std::vector<tagInfoIndex> records(old, old + count);
  // The header's count is kept between 0 and the capacity before it serves as a length: a count of
  // 12 with a capacity of 10 takes 10 names, a negative one none.
  std::vector<sifterra::NameIndexEntry> names(
      index.get(), index.get() + std::max(0, std::min(header.nameCount, header.nameCapacity)));
  bool changed = false;
  for (std::size_t i = 0; i < fetched.size(); ++i) {
    tagInfoIndex record = fetched[i].Index;
    const auto known = std::find_if(names.begin(), names.end(), [&](const sifterra::NameIndexEntry& name) {
      return EqualIgnoringCase(win::FieldText(name.name), prefixes[i]);
    });
    if (known == names.end()) {
      sifterra::NameIndexEntry entry{};
      entry.id = sifterra::TextDirectoryKey(win::FieldText(fetched[i].InfoID));
      win::CopyToField(entry.name, prefixes[i]);
      names.push_back(entry);
      changed = true;
    }
    record.NameKey = known == names.end() ? names.back().id : known->id;
    // The comparison below covers every byte, the check word included, so it is set after the
    // other fields.
    sifterra::info_record::SetCheckWord(reinterpret_cast<char*>(&record));
    const bool stored = std::any_of(records.begin(), records.begin() + count, [&](const tagInfoIndex& kept) {
      return std::memcmp(&kept, &record, sizeof record) == 0;
    });
    if (stored) continue;
    changed = true;
    const bool sameText = std::any_of(records.begin(), records.begin() + count, [&](const tagInfoIndex& kept) {
      return kept.NameKey == record.NameKey &&
             EqualIgnoringCase(win::FieldText(kept.TextFile), win::FieldText(record.TextFile));
    });
    if (!sameText) records.push_back(record);
  }
  // With nothing new the file stays as it is, and ConvertTopicIndex then skips trimming and
  // stamping as well.
  if (!changed) return false;
  if (records.empty()) {
    ::DeleteFileA(path.c_str());
    return false;
  }
  const int total = static_cast<int>(records.size());
  return file.Write(Bytes(records), total, sizeof(tagInfoIndex), 0, &records.front(), &records.back(), names.data(),
                    static_cast<int>(names.size()), 1, 0) >= 0;
}

// Writes the topic file anew from the fetched records, the name index built from their prefixes; a file that
// cannot be written keeps the records it held.
bool WriteTopicFile(const sifterra::TitleFileHold& file, const std::vector<tagInfoListItem>& fetched,
                    const std::vector<std::string>& prefixes) {
  sifterra::PauseRecordInterval();
  std::vector<tagInfoIndex> records;
  std::vector<sifterra::NameIndexEntry> names(fetched.size());
  for (std::size_t i = 0; i < fetched.size(); ++i) {
    records.push_back(fetched[i].Index);
    win::CopyToField(names[i].name, prefixes[i]);
  }
  const int count = static_cast<int>(records.size());
  // front and back need at least one record, which holds because ConvertTopicIndex leaves when the
  // answer is empty.
  return file.Write(Bytes(records), count, sizeof(tagInfoIndex), 0, &records.front(), &records.back(), names.data(),
                    count, 0, 0) >= 0;
}

// The topic file's stamp is where its next query starts: the newest record's input time, or today at 0 when
// a long answer of one earlier day was trimmed (the query would bring it again and again).  False (logged)
// when it could not be set: the file then keeps the time of its writing, and its records stay.
bool StampTopicFile(const std::string& path, const std::vector<tagInfoListItem>& fetched, int today) {
  // Sets the stamp by writing the file's own bytes back with a new date and time. FileTopicRecords
  // has let go of its hold by now, so the file is held anew from this read to the write.
  const sifterra::TitleFileHold file(path.c_str());
  // Read through the hold: where locks are the process's (NFS), a descriptor of its own would drop the lock.
  sifterra::TitleFileHandle held = file.File();
  const long long length = held.Size();
  std::string bytes(static_cast<std::size_t>(std::clamp<long long>(length, 0, INT_MAX)), '\0');
  if (file.Held() && length < INT_MAX && held.ReadAt(0, bytes.data(), bytes.size())) {
    const tagInfoIndex& first = fetched.front().Index;
    const tagInfoIndex& last = fetched.back().Index;
    const auto fetchedCount = static_cast<long long>(fetched.size());
    // Example: on 20260316, 300 records were fetched, the first and the last dated 20260310, and
    // the file after its header is smaller than 300 records. Some were trimmed, so the stamp
    // becomes 20260316 at 0. With 100 records or fewer, or with two different dates, the last
    // record's input time is used.
    const bool trimmedOneDay = length - static_cast<long long>(sifterra::kTitleHeaderSize) <
                                   static_cast<long long>(sizeof(tagInfoIndex)) * fetchedCount &&
                               fetchedCount > kManyTopicRecords && first.InputDate == last.InputDate &&
                               first.InputDate != today;
    if (CZylDataChannelCtrl::write_ZfcFile(path.c_str(), bytes.data(), 0, static_cast<int>(length),
                                           trimmedOneDay ? today : last.InputDate,
                                           trimmedOneDay ? 0 : last.InputTime, sifterra::kTextFileKind, 0) == 1)
      return true;
  }
  win::Log(win::LogLevel::Error, "sifterra: the topic file " + path + " could not be stamped");
  return false;
}

// Files the fetched records in the topic file, merged into its stored records when merging is asked and it holds
// some, else written anew; the file is held from its read to its write.  False when nothing was written.
bool FileTopicRecords(const std::string& path, bool merge, const std::vector<tagInfoListItem>& fetched,
                      const std::vector<std::string>& prefixes) {
  const sifterra::TitleFileHold file(path.c_str());
  if (!file.Held()) return false;
  // Stays 0 unless merging is asked and the file has readable records, and 0 means a fresh write.
  // The records read here are dropped; MergeTopicFile reads them again under the same hold.
  int storedCount = 0;
  if (merge) {
    sifterra::TitleFileHeader header{};
    std::unique_ptr<sifterra::NameIndexEntry[]> index;
    sifterra::ReadIndexedTitleFile(file, storedCount, &header, index);
  }
  return storedCount > 0 ? MergeTopicFile(file, path, fetched, prefixes) : WriteTopicFile(file, fetched, prefixes);
}

}  // namespace

// Queries one topic's records and files them in its topic file. The query is made once, without
// the retries that the texts get, and an empty answer leaves the file and its stamp as they were.
void CZylSifterra_View::ConvertTopicIndex(const tagChildSort& category, const std::string& r7,
                                          const ServerIndexEntry& entry) {
  const std::string code = win::FieldText(entry.Code);
  sifterra::Report(*this, 0, 1, Formatted(kTopic, entry.Name, code.c_str()), sifterra::kProgressRunning);
  // A code whose last three digits are 995 or more gets no topic file: 301995 is left out, 301994
  // is converted. The report above has gone out by then.
  if (sifterra::LeadingNumber(sifterra::LastCharacters(code, 3)) >= kFirstSkippedTopic) return;
  const std::string r6(sifterra::LastCharacters(code, kTopicChars));
  if (!sifterra::IsPathPiece(r6, kTopicChars)) {
    sifterra::LogSkipped(code, "the index code");
    return;
  }
  const int today = sifterra::TodayPacked();
  const std::string path = sifterra::LowerPath(Home() + "\\news\\n" + r7 + "\\TP" + r6 + ".hti");
  const bool infoModeByFile = g_pSifterraResource->m_Settings.m_nInfoMode == 1;
  sifterra::InfoListFilter filter;
  filter.mode = 2;
  const std::string id = win::FieldText(category.InfoSortID);
  filter.sortId = id.c_str();
  filter.type = code.c_str();
  // These are the defaults for a topic without a usable file. Under information mode 1 the stamp
  // that StampTopicFile set replaces both, so the query starts where the last one ended.
  filter.lastDate = sifterra::StepBackDays(today, kTopicFloorDays);
  filter.lastTime = 1;
  const bool stored = sifterra::IsIndexFile(path.c_str()) == 1;
  if (stored && infoModeByFile) GetFileStamp(path.c_str(), nullptr, &filter.lastDate, &filter.lastTime);
  filter.endDate = NextDay(today);
  filter.top = kTopicTop;
  DWORD status = 0;
  std::vector<std::string> prefixes;
  const std::vector<tagInfoListItem> fetched =
      WithPrefixes(g_pSifterraResource->QueryInfoList(filter, nullptr, &status), r7, prefixes);
  if (fetched.empty()) return;

  if (!FileTopicRecords(path, stored && infoModeByFile, fetched, prefixes)) return;
  // Trimming comes before stamping because StampTopicFile compares the file's length with the
  // fetched records to see whether some were trimmed.
  sifterra::TrimTitleFile(path.c_str(), sifterra::StepBackDays(today, kTopicKeptDays), kTopicRecordsKept, 1, 0);
  if (!StampTopicFile(path, fetched, today))
    sifterra::Report(*this, 0, 1, Formatted(kTopicNotStamped, entry.Name, code.c_str()), sifterra::kProgressRunning);
  // Set even when the stamp failed, since the records themselves have been filed.
  m_bSaveNeeded = 1;
}
