// The category conversion and the writers that file an information record into the local index files.
//
// Markets, codes and category ids come from the server and become pieces of file names, so each must be
// letters and digits of its width ("info_%03d.hti": 0 to 999), or the record is not filed there.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/SifterraResource.h"
#include "data/AsciiCase.h"
#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "data/TitleFileHandle.h"
#include "views/ZylSifterra_View.h"
#include "win/log.h"
#include "win/path.h"
#include "win/textfield.h"

using sifterra::tagInfoIndex;
using sifterra::tagSortDef;

namespace {

constexpr int kItemTypeSortDefs = 201;
constexpr char kSortDefsConverted[] = "转换信息分类,共有:%d";
constexpr char kSortDefsUnchanged[] = "转换信息分类,没有更新";
constexpr char kSortDefsNotWritten[] = "写入infodef.rep失败...";
constexpr char kCodeIndexProgress[] = "转换资料索引:%s%s";
constexpr int kIndexRecordsKept = 1024;
constexpr std::int16_t kNewsDays = 30;
constexpr int kNoIndexDateFloor = -1;
// The %03d in the file names pads short ids but does not cut long ones: 7 gives "info_007.hti",
// while 1000 would give a four-digit name, so ids outside 0 to 999 are kept from the file step.
constexpr int kMaxCategoryFileId = 999;
constexpr std::size_t kIndexCodeChars = 6;
constexpr std::size_t kMaxMarketChars = 2;
constexpr std::size_t kMaxNewsMarketChars = 3;
constexpr char kCodeSeparator = '@';

CString LowerPath(const CString& path) {
  std::string lowered(path.GetString());
  sifterra::LowerAsciiLetters(lowered.data(), lowered.size());
  return lowered.c_str();
}

// The first %s of the format takes the home directory and the pieces fill the rest in order. They
// reach a printf-style call, so each must fit its specifier: pass c_str() for text, never a
// std::string.
CString LowerHomePath(const char* format, auto... pieces) {
  CString path;
  path.Format(format, g_pSifterraResource->m_szHomeDir, pieces...);
  return LowerPath(path);
}

bool IsExportedTopKind(const tagSortDef& def) {
  return (def.ExportFlag & sifterra::kSortExported) && win::FieldText(def.Type) == sifterra::kSortTypeKind &&
         def.ParentID == 0;
}

std::string LowerAscii(std::string text) {
  sifterra::LowerAsciiLetters(text.data(), text.size());
  return text;
}

// The first category of the table that matches, or null.
template <class Match>
const tagSortDef* FirstCategory(Match match) {
  // Table order decides between several matches. The pointer leads into m_arrSortDef itself, so it
  // holds only until ConvertSortDefs puts a new table in place.
  for (const tagSortDef& def : g_pSifterraResource->m_arrSortDef)
    if (match(def)) return &def;
  return nullptr;
}

int NewsDateFloor() { return sifterra::StepBackDays(sifterra::TodayPacked(), kNewsDays); }

// "infodef.rep" already holds these definitions, in any order.
bool FileHoldsDefinitions(const CString& path, const std::vector<tagSortDef>& defs) {
  int count = 0;
  const std::unique_ptr<char[]> stored = sifterra::ReadTitleRecords(path, count, sizeof(tagSortDef));
  // A missing or unreadable file counts as different. The count test also turns away a file with
  // surplus records, which the search below would not notice because it goes only from the new
  // definitions to the stored ones.
  if (!stored || count != static_cast<int>(defs.size())) return false;
  for (const tagSortDef& def : defs) {
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
      found = std::memcmp(stored.get() + i * sizeof(tagSortDef), &def, sizeof def) == 0;
    if (!found) return false;
  }
  return true;
}

// Writes "infodef.rep" beside the stored file and renames it over; false (logged) when it could not be written,
// the stored file then as it was.
bool WriteDefinitions(const CString& path, const std::vector<tagSortDef>& defs) {
  const sifterra::TitleFileHeader header =
      sifterra::NewTitleHeader(sifterra::kPlainTitleKind, sizeof(tagSortDef), static_cast<std::int32_t>(defs.size()));
  if (sifterra::ReplaceWholeFile(path, {sifterra::BlockOf(&header), sifterra::BlockOf(defs.data(), defs.size())}))
    return true;
  win::Log(win::LogLevel::Error, std::string("sifterra: the category file ") + path.GetString() + " could not be written");
  return false;
}

}  // namespace

// Merges one record into an index file, or takes it out when remove is set, and trims the file
// after a merge that returned 1. A failure is not returned but counted in m_nFailedWrites;
// ConvertInfoRecord compares that counter before and after filing to learn whether any index
// failed.
void CZylSifterra_View::FileIntoIndex(const CString& path, LPCSTR prefix, tagInfoIndex& record, int remove,
                                      int dateFloor) {
  const int merged = sifterra::MergeIndexFile(path, prefix, reinterpret_cast<char*>(&record), remove);
  if (merged == 1) sifterra::TrimTitleFile(path, dateFloor, kIndexRecordsKept, 1, 0);
  if (merged == sifterra::kMergeFailed) ++m_nFailedWrites;
}

void CZylSifterra_View::RegisterSortDefConversion() {
  RegisterConverter(kItemTypeSortDefs, [](CZylSifterra_View& view, int row, int) { view.ConvertSortDefs(1, row); });
}

// Loads the category table that the kind, subject and news filing search. With write 1 it also
// brings "infodef.rep" up to date and reports the outcome; with write 0 it refreshes the table in
// memory only.
void CZylSifterra_View::ConvertSortDefs(int write, int row) {
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  std::vector<tagSortDef> defs;
  const int count = resource.QuerySortDefs(defs);
  bool written = true;
  // A negative count leaves both the table and the file as they were. Zero is a valid answer and
  // empties the table.
  if (count >= 0) {
    if (write == 1) {
      const CString path = LowerHomePath("%s\\basedata\\info\\infodef.rep");
      // The file is replaced only when its definitions differ. A failed write changes the message,
      // but the table in memory still takes the new definitions.
      written = FileHoldsDefinitions(path, defs) || WriteDefinitions(path, defs);
    }
    resource.m_arrSortDef = std::move(defs);
  }
  // StartInfoServiceRun calls with write 0 in the middle of its own run, so the progress it has
  // set up must not be cleared here.
  if (write != 1) return;
  m_Progress = {};
  m_Progress.row = row;
  m_Progress.current = 0;
  m_Progress.total = 1;
  CString text;
  if (count < 0)
    text = kSortDefsUnchanged;
  else if (!written)
    text = kSortDefsNotWritten;
  else
    text.Format(kSortDefsConverted, count);
  win::CopyToField(m_Progress.text, text.GetString());
  ReportProgress(sifterra::kProgressEndNow);
}

// Files the record under the first exported top-level category whose name equals its kind, case
// included. The result 1 means a category matched, even if its id is out of file range or the
// merge failed; 0 means none did.
int CZylSifterra_View::AddToKindIndex(LPCSTR prefix, tagInfoIndex& record, int remove) {
  const std::string kind = win::FieldText(record.Kind);
  const tagSortDef* category =
      FirstCategory([&](const tagSortDef& def) { return IsExportedTopKind(def) && win::FieldText(def.Name) == kind; });
  if (!category) return 0;
  if (category->ID >= 0 && category->ID <= kMaxCategoryFileId)
    FileIntoIndex(LowerHomePath("%s\\basedata\\info\\info_%03d.hti", category->ID), prefix, record, remove,
                  kNoIndexDateFloor);
  return 1;
}

// Files the record under the first exported subject category whose name occurs anywhere in the
// subjects text. One file at most is touched, even when the text names several subjects, and the
// parent id plays no part here, unlike for kinds.
int CZylSifterra_View::AddToSubjectIndex(LPCSTR subjects, LPCSTR prefix, tagInfoIndex& record, int remove) {
  if (!subjects || !*subjects) return 0;
  const std::string_view text(subjects);
  const tagSortDef* subject = FirstCategory([&](const tagSortDef& def) {
    const std::string name = win::FieldText(def.Name);
    return (def.ExportFlag & sifterra::kSortExported) && win::FieldText(def.Type) == sifterra::kSortTypeSubject &&
           text.find(name) != std::string_view::npos;
  });
  if (!subject) return 0;
  if (subject->ID >= 0 && subject->ID <= kMaxCategoryFileId)
    FileIntoIndex(LowerHomePath("%s\\basedata\\info\\info_%03d.hti", subject->ID), prefix, record, remove,
                  kNoIndexDateFloor);
  return 1;
}

// Splits "code@market" at the first separator and files the record per security. For "600000@sh"
// the separator is at 6, so the code is "600000", the market "sh" and the file
// "info_sh\sh600000.hti". Returns 0 when the text does not have that form.
int CZylSifterra_View::AddToCodeIndex(LPCSTR codeText, LPCSTR prefix, tagInfoIndex& record, int remove) {
  const std::string_view text = codeText ? codeText : "";
  const std::size_t at = text.find(kCodeSeparator);
  if (at == std::string_view::npos || at < 1 || at > kIndexCodeChars) return 0;
  const std::string code(text.substr(0, at));
  const std::string market(text.substr(at + 1));
  const bool marketStartsWithLetter =
      !market.empty() && ((market[0] >= 'A' && market[0] <= 'Z') || (market[0] >= 'a' && market[0] <= 'z'));
  // Both pieces are checked before the directory is created, since the market names the folder as
  // well as the file.
  if (!marketStartsWithLetter || !sifterra::IsPathPiece(market, kMaxMarketChars) ||
      !sifterra::IsPathPiece(code, kIndexCodeChars))
    return 0;

  ::CreateDirectoryA(LowerHomePath("%s\\basedata\\info\\info_%s", market.c_str()), nullptr);
  CString progress;
  progress.Format(kCodeIndexProgress, market.c_str(), code.c_str());
  win::CopyToField(m_Progress.text, progress.GetString());
  ReportProgress(sifterra::kProgressRunning);
  // Only additions feed m_CodeList, whose entries ConvertInfoRecord later hands to the broadcast
  // record.
  if (remove == 0) AddCodeToList(code.c_str(), market.c_str());
  FileIntoIndex(LowerHomePath("%s\\basedata\\info\\info_%s\\%s%s.hti", market.c_str(), market.c_str(), code.c_str()),
                prefix, record, remove, kNoIndexDateFloor);
  return 1;
}

// Files the record under each security that FindCodesInText finds in its title and content, one
// news file per code.
void CZylSifterra_View::AddToCodeNewsIndex(LPCSTR content, LPCSTR prefix, tagInfoIndex& record, int remove) {
  const int floor = NewsDateFloor();
  // Records older than the thirty-day floor are not added, but a removal goes on whatever the
  // date, so an old entry can still be taken out.
  if (record.ChangeDate < floor && remove == 0) return;
  const std::string text = win::FieldText(record.Title) + (content ? content : "");
  for (const sifterra::CodeRecord& security :
       sifterra::FindCodesInText(g_pSifterraResource->m_Markets, text.c_str(), 1)) {
    const std::string market = win::FieldText(security.market);
    const std::string code = win::FieldText(security.code);
    if (!sifterra::IsPathPiece(market, kMaxNewsMarketChars) || !sifterra::IsPathPiece(code, kIndexCodeChars)) continue;
    if (remove == 0) AddCodeToList(code.c_str(), market.c_str());
    // FileIntoIndex gets its record as writable bytes, so each security's file starts from a fresh
    // copy and the caller's record stays as it was.
    tagInfoIndex copy = record;
    FileIntoIndex(LowerHomePath("%s\\news\\nidx_%s\\%s.hti", market.c_str(), code.c_str()), prefix, copy, remove,
                  floor);
  }
}

void CZylSifterra_View::AddToLatestNews(LPCSTR prefix, tagInfoIndex& record, int remove) {
  const int floor = NewsDateFloor();
  if (record.ChangeDate < floor) return;
  // Kinds are compared here without regard to ASCII case, whereas AddToKindIndex needs an exact
  // match.
  const std::string kind = LowerAscii(win::FieldText(record.Kind));
  const bool exportedKind = FirstCategory([&](const tagSortDef& def) {
                              return IsExportedTopKind(def) && LowerAscii(win::FieldText(def.Name)) == kind;
                            }) != nullptr;
  if (exportedKind) FileIntoIndex(LowerHomePath("%s\\news\\lastnews.hti"), prefix, record, remove, floor);
}

// Cuts the texts to the field sizes of a list entry before adding them; null becomes empty text.
// The buffers take their size from the entry's fields and so follow any change to them.
int CZylSifterra_View::AddCodeToList(LPCSTR code, LPCSTR market) {
  char codeText[sizeof(sifterra::CodeListEntry::code)];
  char marketText[sizeof(sifterra::CodeListEntry::market)];
  win::CopyToField(codeText, code ? code : "");
  win::CopyToField(marketText, market ? market : "");
  return m_CodeList.Add(codeText, marketText);
}
