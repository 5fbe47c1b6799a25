// The information texts (item type 202) and links (item type 203) and the link index.
//
// Pieces of server data become file names (the id's last eight characters, code types and codes), so each
// must be letters and digits, or the record is skipped and logged: no path leaves "basedata\info" or "news".
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "views/InfoConversion.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/sound.h"
#include "win/textfield.h"

using sifterra::Formatted;
using sifterra::Home;
using sifterra::tagInfoIndex;
using sifterra::tagInfoListItem;
using sifterra::tagLinkIndex;

namespace {

constexpr char kNoTextService[] = "QOR上没有设置Zylmar信息";
constexpr char kListRetry[] = "QOR处理失败...";
constexpr char kTextRetry[] = "QOR响应失败...";
constexpr char kNoNewInfo[] = "没有新的信息...";
constexpr char kNoNewLinks[] = "没有新的链接信息...";
constexpr char kTextConverting[] = "正在转换:%s";
constexpr char kConvertingLink[] = "正在转换:%s%s";
constexpr char kTextRequestFailed[] = "请求正文失败,中断转换...";
constexpr char kTextNotWritten[] = "写入正文失败,中断转换...";
constexpr char kTextNotFiled[] = "写入索引文件失败,中断转换...";
constexpr char kLinkNotWritten[] = "写入链接文件失败,中断转换...";
constexpr char kTextsStopped[] = "中断转换?";
constexpr char kFault[] = "转换出错...";
constexpr char kTextsDone[] = "此次查询转换完毕(%s)";
constexpr char kLinkIndexFile[] = "%s\\news\\ZylQorLink.Idx";
constexpr char kLinkMark[] = "<A href=\"zylfp:hlink[";
constexpr char kPictureMark[] = "src=\"file:///hdir:11111/zylconfig/basehtm/image/";
// Both the number of records asked for and the size at which an answer counts as full: 800 records
// end the run with kProgressEndAtRecord, 799 with kProgressEndNow.
constexpr int kListTop = 800;
constexpr int kFullLinkAnswer = 1000;
constexpr int kLinksKept = 2000;
constexpr int kNoTextDateFloor = -1;
constexpr int kKindLinked = -1;
constexpr int kKindPlain = 0;
constexpr DWORD kTextFilingPauseMs = 2;
constexpr DWORD kFaultBeepHz = 1000;
constexpr DWORD kFaultBeepMs = 200;
constexpr std::size_t kMaxCodeTypeChars = 2;
constexpr std::size_t kObjectCodeChars = 6;
constexpr char kCategoryClass[] = "分类";

// The category id of the information-service entry, or nullopt when there is none.
std::optional<std::string> InfoServiceCategory() {
  const CZylResource_Sifterra& resource = *g_pSifterraResource;
  const int index = resource.m_nInfoSortIndex;
  // The index may be negative or lie past the end of the table; both are treated as no information
  // service.
  if (index < 0 || index >= static_cast<int>(resource.m_arrChildSort.size())) return std::nullopt;
  return win::FieldText(resource.m_arrChildSort[static_cast<std::size_t>(index)].InfoSortID);
}

// An exact, case-sensitive match on the name. FileInfoRecord uses it to decide whether a new
// record also goes to the news files of the codes found in its text.
bool IsExportedTopKindNamed(const std::string& kind) {
  for (const sifterra::tagSortDef& def : g_pSifterraResource->m_arrSortDef)
    if ((def.ExportFlag & sifterra::kSortExported) && def.ParentID == 0 &&
        win::FieldText(def.Type) == sifterra::kSortTypeKind && win::FieldText(def.Name) == kind)
      return true;
  return false;
}

// Both marks must be present, and a mark at the very start of the content counts as absent. The
// result chooses between kKindLinked and kKindPlain for the broadcast record.
bool HasLinksAndPictures(const std::string& content) {
  const std::size_t link = content.find(kLinkMark);
  const std::size_t picture = content.find(kPictureMark);
  return link != std::string::npos && link != 0 && picture != std::string::npos && picture != 0;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The rule of the links: a code type of one or two characters starting with a letter and a code of one to
// six; both must also be letters and digits, since they name the link file.
bool IsLinkCode(const tagInfoListItem& link) {
  // "sh" with "600000" passes; "1a" fails because its first character is a digit. ConvertLinks
  // passes over a link that fails here without ending the run.
  const std::string codeType = win::FieldText(link.CodeType);
  const std::string code = win::FieldText(link.Code);
  return !codeType.empty() && IsLetter(codeType[0]) && sifterra::IsPathPiece(codeType, kMaxCodeTypeChars) &&
         sifterra::IsPathPiece(code, kObjectCodeChars);
}

// A subtype of a class category becomes its parent's id.
void TakeParentSubtype(tagInfoIndex& record) {
  for (const sifterra::tagSortDef& def : g_pSifterraResource->m_arrSortDef) {
    // The first definition with this id settles the matter, and the climb is one level: subtype 12
    // with parent 3 becomes 3, even if 3 has a parent of its own. A top-level or unknown subtype
    // stays.
    if (def.ID != record.SubType) continue;
    if (def.ParentID >= 1 && win::FieldText(def.Type) == kCategoryClass)
      record.SubType = static_cast<std::uint16_t>(def.ParentID);
    return;
  }
}

int LowerCompare(const std::string& a, const char* b) {
  return sifterra::LowerPath(a).compare(sifterra::LowerPath(b));
}

}  // namespace

// The common start of the text and link runs: it clears the progress, finds the service's category
// id and makes sure a category table is loaded. On nullopt the reason has already been reported
// and the caller just returns.
std::optional<std::string> CZylSifterra_View::StartInfoServiceRun(int row) {
  m_Progress = {};
  m_Progress.row = row;
  std::optional<std::string> category = InfoServiceCategory();
  if (!category) {
    sifterra::Report(*this, 0, 1, kNoTextService, sifterra::kProgressRunning);
    return std::nullopt;
  }
  // Filing by kind and subject finds nothing in an empty table, so it is loaded first. The 0 keeps
  // "infodef.rep" and this run's progress untouched.
  if (g_pSifterraResource->m_arrSortDef.empty()) ConvertSortDefs(0, row);
  return category;
}

// ---- Texts -------------------------------------------------------------------------------------------------

void CZylSifterra_View::ConvertInfoText(int row, int& lastDate, int& lastTime) {
  // lastDate and lastTime go in as the start of the query and come back as the resume point for
  // the next one, moved on record by record in ConvertInfoRecords.
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  const std::optional<std::string> category = StartInfoServiceRun(row);
  if (!category) return;

  sifterra::InfoListFilter filter;
  filter.mode = 1;
  // The filter keeps a bare pointer into category, which must therefore outlive the query.
  filter.sortId = category->c_str();
  filter.lastDate = lastDate;
  filter.lastTime = lastTime;
  filter.endDate = NextDay(sifterra::TodayPacked());
  filter.top = kListTop;
  std::vector<tagInfoListItem> records;
  // An empty list counts as no answer, so it is asked for again, and both a failed query and a
  // lack of new records end in the same message.
  const bool answered = sifterra::AskWithRetries(
      *this,
      [&](DWORD& status) {
        records = resource.QueryInfoList(filter, nullptr, &status);
        return !records.empty();
      },
      kListRetry, 0, 1);
  if (!answered) {
    sifterra::Report(*this, 0, 1, kNoNewInfo, sifterra::kProgressEndNow);
  } else {
    ConvertInfoRecords(*category, records, lastDate, lastTime);
  }
  // Notices are published whether or not the list brought new texts; only a missing information
  // service, which returned above, prevents it.
  if (resource.m_Settings.m_bRecvNotice && resource.m_nBaseDataSortIndex >= 0 &&
      resource.m_nBaseDataSortIndex < static_cast<int>(resource.m_arrChildSort.size()))
    PublishBrandNotices(resource.m_arrChildSort[static_cast<std::size_t>(resource.m_nBaseDataSortIndex)].InfoSortID);
}

void CZylSifterra_View::ConvertInfoRecords(const std::string& category, const std::vector<tagInfoListItem>& records,
                                           int& lastDate, int& lastTime) {
  // The list must not be empty, because the closing report reads its last record. Records are
  // handled in list order, and the run ends at the first one that fails.
  const int total = static_cast<int>(records.size());
  for (int i = 0; i < total; ++i) {
    const tagInfoListItem& record = records[static_cast<std::size_t>(i)];
    sifterra::Report(*this, i, total, Formatted(kTextConverting, record.InfoID), sifterra::kProgressRunning);
    sifterra::PauseRecordInterval();
    // The list is filled while a record is filed and goes out with its broadcast, so it must start
    // empty or the codes of the previous record would go along.
    m_CodeList.Clear();
    RecordOutcome outcome = RecordOutcome::kConverted;
    try {
      outcome = ConvertInfoRecord(category, record, i, total);
    } catch (const std::exception&) {
      ::Beep(kFaultBeepHz, kFaultBeepMs);
      // After an exception the resume point is still set from this record, unlike after a failed
      // outcome, so one record that throws does not hold up each later run.
      sifterra::SetResumePoint(m_Progress, lastDate, lastTime, record.Index);
      sifterra::Report(*this, i, total, kFault, sifterra::kProgressEndAtRecord);
      return;
    }
    // The resume point is left at the last converted record here, so the next run asks for the
    // failed one again.
    if (outcome != RecordOutcome::kConverted) {
      const char* why = outcome == RecordOutcome::kTextFailed       ? kTextRequestFailed
                        : outcome == RecordOutcome::kTextNotWritten ? kTextNotWritten
                                                                    : kTextNotFiled;
      sifterra::Report(*this, i, total, why, sifterra::kProgressEndAtRecord);
      return;
    }
    // The resume point follows the converted records (a record without an input time leaves it).
    sifterra::SetResumePoint(m_Progress, lastDate, lastTime, record.Index);
    // Stopping is looked at only after the resume point has moved, so the record just finished
    // counts as done.
    if (StopRequested()) {
      sifterra::Report(*this, i, total, kTextsStopped, sifterra::kProgressEndAtRecord);
      return;
    }
  }
  const tagInfoListItem& last = records.back();
  sifterra::Report(*this, total - 1, total, Formatted(kTextsDone, last.InfoID),
                   total >= kListTop ? sifterra::kProgressEndAtRecord : sifterra::kProgressEndNow);
}

CZylSifterra_View::RecordOutcome CZylSifterra_View::ConvertInfoRecord(const std::string& category,
                                                                     const tagInfoListItem& listed, int current,
                                                                     int total) {
  // Takes one listed record from id check to broadcast: fetch the text, write it, file it in the
  // indexes, then announce it. An expired record goes the same way in reverse, with its text
  // deleted and its index entries removed. Skipped records return kConverted too, so that they do
  // not end the run.
  const std::optional<std::string> prefix = sifterra::TextDirectoryPrefix(win::FieldText(listed.InfoID));
  if (!prefix) {
    sifterra::LogSkipped(win::FieldText(listed.InfoID), "its id");
    return RecordOutcome::kConverted;
  }
  if (!sifterra::HasInputTime(win::FieldText(listed.InfoID), listed.Index)) return RecordOutcome::kConverted;
  // The prefix's first two characters give way to the home directory. The folder ends in its
  // separator, so the search for the parent starts at size() - 2 to pass over it. The parent is
  // made first because CreateDirectoryA creates one level at a time.
  const std::string folder = Home() + prefix->substr(2);
  ::CreateDirectoryA(folder.substr(0, folder.rfind('\\', folder.size() - 2)).c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string fileName = sifterra::LowerPath(win::FieldText(listed.Index.TextFile));
  const std::string textPath = folder + fileName;
  const bool expired = sifterra::IsExpired(listed);
  // An expired record skips this test: its index entries have to go whatever the state of the text
  // file.
  if (!expired && !sifterra::IsTextNeeded(textPath, listed.Index)) return RecordOutcome::kConverted;

  CZylResource_Sifterra& resource = *g_pSifterraResource;
  const std::string infoId = win::FieldText(listed.InfoID);
  tagInfoIndex record{};
  std::string content, objects, subjects;
  const bool answered = sifterra::AskWithRetries(
      *this,
      [&](DWORD& status) {
        return resource.QueryInfo(category.c_str(), infoId.c_str(), content, &record, &objects, &subjects, nullptr,
                                  &status) == 1;
      },
      kTextRetry, current, total);
  if (!answered) return RecordOutcome::kTextFailed;
  // The input time is checked again because this record comes from the second query, not from the
  // list.
  if (!sifterra::HasInputTime(infoId, record)) return RecordOutcome::kConverted;
  // The record to be filed combines two answers: its base is from QueryInfo, while the length and
  // subtype are from the list and the file name is the lowered one used on disk.
  win::CopyToField(record.TextFile, fileName);
  record.Length = listed.Index.Length;
  record.SubType = listed.Index.SubType;
  const std::vector<std::string> codes = sifterra::ObjectCodes(objects);
  std::optional<sifterra::StoredText> older;
  if (expired) {
    m_bSaveNeeded = 1;
    ::DeleteFileA(textPath.c_str());
  } else {
    // The stored version must be read before the new text overwrites it, since it is what
    // PutBackText restores if filing fails.
    older = sifterra::ReadStoredText(textPath);
    if (!sifterra::WriteInfoText(textPath, content, record)) return RecordOutcome::kTextNotWritten;
  }
  // FileInfoRecord returns nothing, so a rise of this counter is the sign that at least one index
  // could not be written.
  const int failedWrites = m_nFailedWrites;
  FileInfoRecord(*prefix, record, content, subjects, codes, expired ? 1 : 0);
  if (m_nFailedWrites != failedWrites) {
    // An update keeps its older version, whose records the indexes hold (taking the new one out would take
    // them too); a new text goes with its records.
    if (!expired && !sifterra::PutBackText(textPath, older)) {
      // Some indexes may have taken the record before another failed, so the same filing runs
      // again with remove set to take it out before its text is deleted.
      FileInfoRecord(*prefix, record, content, subjects, codes, 1);
      ::DeleteFileA(textPath.c_str());
    }
    return RecordOutcome::kNotFiled;
  }
  if (expired) return RecordOutcome::kConverted;

  DWORD status = 0;
  // These codes join the ones collected during filing, and must do so before the broadcast below
  // reads the list's entries and count.
  for (const sifterra::InfoCodePair& pair :
       resource.QueryInfoCodes(category.c_str(), infoId.c_str(), record.ChangeDate, nullptr, &status))
    AddCodeToList(win::FieldText(pair.Code).c_str(), win::FieldText(pair.CodeType).c_str());
  // The broadcast carries the whole prefix, including the two characters dropped for the local
  // folder, and not the home directory.
  const std::string broadcastPath = *prefix + fileName;
  AddBroadcastRecord(reinterpret_cast<const char*>(&record), HasLinksAndPictures(content) ? kKindLinked : kKindPlain,
                     broadcastPath.c_str(), reinterpret_cast<const char*>(m_CodeList.Entries()), m_CodeList.Count());
  return RecordOutcome::kConverted;
}

// Passes one record through the latest news, kind, subject, news-by-code and code indexes. Adding
// and removing share this path so that a removal visits the same indexes; write failures show only
// in m_nFailedWrites.
void CZylSifterra_View::FileInfoRecord(const std::string& prefix, tagInfoIndex& record, const std::string& content,
                                       const std::string& subjects, const std::vector<std::string>& codes,
                                       int remove) {
  AddToLatestNews(prefix.c_str(), record, remove);
  if (!remove) ::Sleep(kTextFilingPauseMs);
  AddToKindIndex(prefix.c_str(), record, remove);
  AddToSubjectIndex(subjects.c_str(), prefix.c_str(), record, remove);
  if (!remove) ::Sleep(kTextFilingPauseMs);
  // A removal skips the kind test, so entries filed while the kind was exported are still found
  // after the category has changed.
  if (remove || IsExportedTopKindNamed(win::FieldText(record.Kind)))
    AddToCodeNewsIndex(content.c_str(), prefix.c_str(), record, remove);
  for (const std::string& code : codes) AddToCodeIndex(code.c_str(), prefix.c_str(), record, remove);
}

// ---- Links ---------------------------------------------------------------------------------------------------

void CZylSifterra_View::ConvertLinks(int row, int& lastDate, int& lastTime) {
  // Works like the text run, but each link is complete in the list answer, so there is no second
  // query per record. Once links have arrived, each return sets m_bSaveNeeded, even when the run
  // stops early.
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  const std::optional<std::string> category = StartInfoServiceRun(row);
  if (!category) return;

  const std::string start = sifterra::StampText(lastDate, lastTime);
  std::vector<tagInfoListItem> links;
  const bool answered = sifterra::AskWithRetries(
      *this,
      [&](DWORD& status) {
        links = resource.QueryInfoIndex(1, category->c_str(), nullptr, nullptr, nullptr, start.c_str(), nullptr, nullptr,
                                        &status, nullptr, nullptr, nullptr);
        return !links.empty();
      },
      kTextRetry, 0, 1);
  if (!answered) {
    sifterra::Report(*this, 0, 1, kNoNewLinks, sifterra::kProgressEndNow);
    return;
  }
  const int total = static_cast<int>(links.size());
  for (int i = 0; i < total; ++i) {
    // A copy, because ConvertLink changes the subtype, name key and check word of the record it is
    // given.
    tagInfoListItem link = links[static_cast<std::size_t>(i)];
    sifterra::Report(*this, i, total, Formatted(kConvertingLink, link.CodeType, link.Code), sifterra::kProgressRunning);
    // A link with an unusable code or code type never reaches ConvertLink and simply counts as
    // passed. False from ConvertLink means a write failed, and the resume point then stays before
    // this link.
    if (IsLinkCode(link) && !ConvertLink(link)) {
      sifterra::Report(*this, i, total, kLinkNotWritten, sifterra::kProgressEndAtRecord);
      m_bSaveNeeded = 1;
      return;
    }
    // The resume point follows the converted links (a link without an input time leaves it).
    sifterra::SetResumePoint(m_Progress, lastDate, lastTime, link.Index);
    if (StopRequested()) {
      sifterra::Report(*this, i, total, kTextsStopped, sifterra::kProgressEndAtRecord);
      m_bSaveNeeded = 1;
      return;
    }
  }
  m_bSaveNeeded = 1;
  const tagInfoListItem& last = links.back();
  // An answer of 1000 links or more ends with kProgressEndAtRecord, a shorter one with
  // kProgressEndNow.
  sifterra::Report(*this, total - 1, total, Formatted(kTextsDone, last.InfoID),
                   total >= kFullLinkAnswer ? sifterra::kProgressEndAtRecord : sifterra::kProgressEndNow);
}

// Stores the link in the file of its security and, when it is new there, in the link index.
// Returns false only for a failed write; a link skipped for its id returns true so that the run
// goes on.
bool CZylSifterra_View::ConvertLink(tagInfoListItem& link) {
  const std::string infoId = win::FieldText(link.InfoID);
  if (!sifterra::TextDirectoryPrefix(infoId)) {
    sifterra::LogSkipped(infoId, "its id");
    return true;
  }
  sifterra::PauseRecordInterval();
  const std::string codeType = win::FieldText(link.CodeType);
  // Code type "sh" and code "600000" lead to "link_sh\sh600000.hlk" under "basedata\info".
  const std::string folder = sifterra::LowerPath(Home() + "\\basedata\\info\\link_" + codeType);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path = sifterra::LowerPath(folder + "\\" + codeType + win::FieldText(link.Code) + ".hlk");
  // This has to come before ApplyLink, which stores the record and compares it byte for byte with
  // the stored ones; the subtype also sets the link class in the index.
  TakeParentSubtype(link.Index);

  const LinkChange change = ApplyLink(path, link, sifterra::IsExpired(link));
  if (change == LinkChange::kFailed) return false;
  // Only an added link touches the link index; a rewritten one has been through it before. If the
  // index fails, the link is taken out again, so the next attempt sees it as new and tries the
  // index once more.
  if (change == LinkChange::kAdded && !UpdateLinkIndex(link)) {
    ApplyLink(path, link, true);
    return false;
  }
  if (change != LinkChange::kNone) sifterra::TrimTitleFile(path.c_str(), kNoTextDateFloor, kLinksKept, 1, 1);
  return true;
}

CZylSifterra_View::LinkChange CZylSifterra_View::ApplyLink(const std::string& path, tagInfoListItem& link,
                                                           bool remove) {
  const std::string infoId = win::FieldText(link.InfoID);
  const std::string prefix = sifterra::TextDirectoryPrefix(infoId).value_or("");
  // The hold spans the read and the write that follows from it, here and in MergeLink, so both
  // work on the same open file.
  const sifterra::TitleFileHold file(path.c_str());
  if (!file.Held()) return LinkChange::kFailed;
  int count = 0;
  sifterra::TitleFileHeader header{};
  std::unique_ptr<sifterra::NameIndexEntry[]> stored;
  std::unique_ptr<char[]> records = sifterra::ReadIndexedTitleFile(file, count, &header, stored);
  std::vector<sifterra::NameIndexEntry> names;
  // The name count from the header is held between 0 and the capacity: 12 names with a capacity of
  // 10 give 10, a negative count gives none.
  if (records)
    names.assign(stored.get(), stored.get() + std::max(0, std::min(header.nameCount, header.nameCapacity)));
  sifterra::NameIndexEntry entry{};
  entry.id = sifterra::TextDirectoryKey(infoId);
  win::CopyToField(entry.name, prefix);
  bool known = false;
  for (const sifterra::NameIndexEntry& name : names)
    if (LowerCompare(win::FieldText(name.name), prefix.c_str()) == 0) {
      entry.id = name.id;
      known = true;
      break;
    }
  tagInfoIndex& record = link.Index;
  // The name key ties the record to its entry in the name table. A prefix already in the table
  // keeps its stored id, and the check word is set after the key so that it belongs to the final
  // record.
  record.NameKey = entry.id;
  sifterra::info_record::SetCheckWord(reinterpret_cast<char*>(&record));
  if (!known) names.push_back(entry);

  if (records && count > 0) return MergeLink(file, path, records.get(), count, names, link, remove);
  // With no stored records there is nothing to remove. Otherwise the file is started with this one
  // record, which serves as both first and last.
  if (remove) return LinkChange::kNone;
  char* bytes = reinterpret_cast<char*>(&record);
  return file.Write(bytes, 1, sizeof record, 0, bytes, bytes, &entry, 1, 1, 0) >= 0
             ? LinkChange::kAdded
             : LinkChange::kFailed;
}

CZylSifterra_View::LinkChange CZylSifterra_View::MergeLink(const sifterra::TitleFileHold& file,
                                                           const std::string& path, char* records, int count,
                                                           std::vector<sifterra::NameIndexEntry>& names,
                                                           const tagInfoListItem& link, bool remove) {
  const tagInfoIndex& record = link.Index;
  const auto at = [&](int i) { return reinterpret_cast<tagInfoIndex*>(records + i * sizeof(tagInfoIndex)); };
  // An identical record means no work: kNone spares the rewrite, the trimming and the link index
  // update.
  for (int i = 0; i < count; ++i)
    if (std::memcmp(at(i), &record, sizeof record) == 0 && !remove) return LinkChange::kNone;
  for (int i = 0; i < count; ++i) {
    if (at(i)->ID != record.ID) continue;
    if (remove) {
      // Closes the gap by moving the later records down one place: with 5 records and a match at
      // index 1, 3 are moved and 4 remain.
      std::memmove(at(i), at(i + 1), static_cast<std::size_t>(count - i - 1) * sizeof record);
      --count;
    } else {
      *at(i) = record;
    }
    // When the last record goes, the file goes with it, and kNone keeps ConvertLink from trimming
    // a file that no longer exists.
    if (count == 0) {
      ::DeleteFileA(path.c_str());
      return LinkChange::kNone;
    }
    // A replacement or removal writes all records and names anew; the first and last records are
    // taken after count was lowered.
    return file.Write(records, count, sizeof record, 0, at(0), at(count - 1), names.data(),
                      static_cast<int>(names.size()), 1, 0) >= 0
               ? LinkChange::kRewritten
               : LinkChange::kFailed;
  }
  if (remove) return LinkChange::kNone;
  sifterra::NameIndexEntry entry{};
  entry.id = record.NameKey;
  win::CopyToField(entry.name, sifterra::TextDirectoryPrefix(win::FieldText(link.InfoID)).value_or(""));
  // An unknown id needs no full rewrite: the one record and its name entry are handed to Update.
  return file.Update(reinterpret_cast<const char*>(&record), 1, sizeof record, 0, &record, &entry, 0) >= 0
             ? LinkChange::kAdded
             : LinkChange::kFailed;
}

// ---- The link index ------------------------------------------------------------------------------------------

bool CZylSifterra_View::UpdateLinkIndex(const tagInfoListItem& link) {
  // Keeps one entry for each pair of code type and code: a known pair is updated in place, a new
  // one is appended with a count of 1. True means the index is as it should be, including when
  // nothing had to be written.
  const int today = sifterra::TodayPacked();
  CString pathText;
  pathText.Format(kLinkIndexFile, g_pSifterraResource->m_szHomeDir);
  const std::string path = pathText.GetString();
  char key[16] = {};
  // The file's key is today's packed date in the first bytes of a zeroed 16-byte field.
  std::memcpy(key, &today, sizeof today);

  const tagInfoIndex& record = link.Index;
  const std::uint8_t linkClass = LinkClassOf(static_cast<short>(record.SubType));
  const sifterra::TitleFileHold file(path.c_str());
  if (!file.Held()) return false;
  int count = 0;
  const std::unique_ptr<char[]> stored = sifterra::ReadTitleRecords(file, count, sizeof(tagLinkIndex));
  auto* entries = reinterpret_cast<tagLinkIndex*>(stored.get());
  for (int i = 0; stored && i < count; ++i) {
    tagLinkIndex& entry = entries[i];
    if (win::FieldText(entry.CodeType) != win::FieldText(link.CodeType) ||
        win::FieldText(entry.Code) != win::FieldText(link.Code))
      continue;
    // False from the entry update means there is nothing to save, which is success for the caller.
    if (!sifterra::UpdateLinkIndexEntry(entry, record.ChangeDate, record.ChangeTime, linkClass, today)) return true;
    return file.Write(stored.get(), count, sizeof(tagLinkIndex), 1, key, key, nullptr, 0, 0, 0) >= 0;
  }
  tagLinkIndex entry{};
  win::CopyToField(entry.CodeType, win::FieldText(link.CodeType));
  win::CopyToField(entry.Code, win::FieldText(link.Code));
  entry.Date = record.ChangeDate;
  entry.Time = record.ChangeTime;
  entry.Count = 1;
  entry.Class = linkClass;
  return file.Update(reinterpret_cast<const char*>(&entry), 1, sizeof entry, 1, key, nullptr, 0) >= 0;
}
