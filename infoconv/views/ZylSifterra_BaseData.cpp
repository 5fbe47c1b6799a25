// The base-data update: the server's change log (a table, zylfcex/ZylBDHBase.h) lists every base-data file
// with its length and stamp; the files whose local copy differs are fetched, and the synchronised tables
// that the log no longer names are deleted.
//
// Names from the log become local file names only when they are plain (letters, digits, '_', '-', '.', no
// "..", not "."), so no file is written outside "basedata".
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/SifterraResource.h"
#include "data/AsciiCase.h"
#include "data/TextTrim.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/filefind.h"
#include "win/path.h"
#include "win/sound.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfcex/ZylBDHBase.h"

namespace {

constexpr int kItemTypeBaseData = 1;
constexpr int kCompanyFiles = 5;
constexpr DWORD kUpToDatePauseMs = 5;
constexpr DWORD kWriteFailedBeepHz = 2000;
constexpr DWORD kWriteFailedBeepMs = 50;

constexpr char kBaseDataFileKind[] = "设置文件";
constexpr char kNoBaseDataServiceSet[] = "QOR上没有设置基本资料服务";
constexpr char kBaseDataWriteFailed[] = "写入失败 basedata\\%s";
constexpr char kComparing[] = "正在比较更新:%s";
constexpr char kReadFailed[] = "读取qor原文:%s失败";
constexpr char kNotPlainName[] = "文件名不合法:%s";
constexpr char kBaseDataStopped[] = "中断转换?";
constexpr char kBaseDataDone[] = "完成更新!!!";
constexpr char kBaseDataIncomplete[] = "写入失败,未完成更新...";

constexpr char kCodeField[] = "COMCODE";

// Tests ASCII ranges directly, so the answer doesn't depend on the locale, and the bytes of
// Chinese characters fail.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// A name from the log that may become a file name inside "basedata".
bool IsPlainBaseDataName(std::string_view name) {
  return win::IsPlainFileName(name) && std::all_of(name.begin(), name.end(), IsNameByte) &&
         name.find("..") == std::string_view::npos;
}

// One run over the change log.
class BaseDataRun {
 public:
  BaseDataRun(CZylSifterra_View& view, CZylResource_Sifterra& resource, int row, int force)
      : m_view(view), m_resource(resource), m_row(row), m_force(force) {}

  void Run();

 private:
  // What the log says of one file. UpdateFile compares all three with the local copy's length and
  // stamp; a date or time field missing from the log counts as 0.
  struct LoggedFile {
    int length = 0;
    int date = 0;
    int time = 0;
  };

  void Report(int code, int current, int total, const CString& text);
  // The local file "<home>\basedata\<name>".
  CString BaseDataPath(LPCSTR name) const;
  CString ServerPath(LPCSTR name) const;
  // Walks the working copy; true when a stop ended the walk.
  bool WalkLog(LPCSTR workingCopy);
  void UpdateRecord(const std::string& code, const CZylBDHBase& log);
  void UpdateTableFile(char kind, const std::string& name, const CZylBDHBase& log);
  void UpdateCompanyFiles(const std::string& code, const CZylBDHBase& log);
  // Fetches the server file into "basedata\<name>" unless the local copy matches the log (force: always).
  void UpdateFile(const CString& name, const CString& server, const LoggedFile& logged, bool force);
  // Writes "basedata\<name>" with the stamp given; a failure is logged, reported and counted.
  bool WriteBaseDataFile(LPCSTR name, const char* data, int length, int date, int time);
  void DeleteUnnamedSyncTables() const;

  CZylSifterra_View& m_view;
  CZylResource_Sifterra& m_resource;
  const int m_row;
  const int m_force;
  CString m_strCategory;
  std::string m_strCode;  // the record being compared
  int m_nRecord = 0;
  int m_nTotal = 1;
  int m_nWriteFailures = 0;  // a run with any is not reported complete
};

// The integer of the current record's field named by format and number ("LEN_HC%d", 1); nullopt when the log
// has no such field.
std::optional<int> FieldNumber(const CZylBDHBase& log, const char* format, int number) {
  // "DATE_HC%d" with 2 reads the field DATE_HC2. A field that is there but holds no number gives
  // 0, which a caller can tell from a missing one.
  CString name, text;
  name.Format(format, number);
  int width = 0, position = 0;
  if (log.Get_Field_Var(name, text, width, position) == -1) return std::nullopt;
  return std::atoi(text);
}

void BaseDataRun::Report(int code, int current, int total, const CString& text) {
  m_view.m_Progress = {};
  m_view.m_Progress.row = m_row;
  m_view.m_Progress.current = current;
  m_view.m_Progress.total = total;
  win::CopyToField(m_view.m_Progress.text, text.GetString());
  m_view.ReportProgress(code);
}

CString BaseDataRun::BaseDataPath(LPCSTR name) const {
  CString path;
  path.Format("%s\\basedata\\%s", m_resource.m_szHomeDir, name);
  return path;
}

CString BaseDataRun::ServerPath(LPCSTR name) const {
  CString path;
  path.Format("qor:%s\\%s\\%s", m_resource.Route(), m_strCategory.GetString(), name);
  return path;
}

// Saves the server's log twice, as hcupdate.log and as the working copy hcupdate.qor, walks the
// copy record by record and deletes it at the end. WalkLog's answer decides whether tables are
// deleted and whether the closing report is sent here.
void BaseDataRun::Run() {
  m_view.m_arrSyncTable.clear();
  const int index = m_resource.m_nBaseDataSortIndex;
  if (index < 0 || index >= static_cast<int>(m_resource.m_arrChildSort.size())) {
    Report(sifterra::kProgressRunning, 0, 1, kNoBaseDataServiceSet);
    return;
  }
  m_strCategory = win::FieldText(m_resource.m_arrChildSort[static_cast<std::size_t>(index)].InfoSortID).c_str();
  if (!m_resource.IsServerConnected()) return;

  const CString workingCopy = BaseDataPath("hcupdate.qor");
  bool stopped = false;
  int length = 0, date = 0, time = 0;
  const std::unique_ptr<char[]> log(
      CZylDataChannelCtrl::read_ZfcFile(ServerPath("hcupdate.log"), -1, &length, &date, &time, 0, 1));
  if (log && length > 0) {
    WriteBaseDataFile("hcupdate.log", log.get(), length, date, time);
    if (!WriteBaseDataFile("hcupdate.qor", log.get(), length, date, time))
      ::Beep(kWriteFailedBeepHz, kWriteFailedBeepMs);
    stopped = WalkLog(workingCopy);
    // The deletion needs the complete list of names. After a stop the list holds just the records
    // walked so far, and a log that names no synchronised table, or could not be opened, leaves it
    // empty; in each of these cases the local tables stay.
    if (!stopped && !m_view.m_arrSyncTable.empty()) DeleteUnnamedSyncTables();
  }
  // A stopped walk has already sent its own end report from WalkLog.
  if (!stopped)
    Report(sifterra::kProgressEndNow, m_nRecord, m_nTotal, m_nWriteFailures > 0 ? kBaseDataIncomplete : kBaseDataDone);
  ::DeleteFileA(workingCopy);
}

bool BaseDataRun::WalkLog(LPCSTR workingCopy) {
  CZylBDHBase log;
  if (!log.OpenBDH(workingCopy, 0) || log.m_nRecordCount < 1) return false;
  m_nTotal = log.m_nRecordCount + 1;
  while (true) {
    m_nRecord = log.m_nRecNo;
    CString text;
    int width = 0, position = 0;
    if (log.Get_Field_Var(kCodeField, text, width, position) != -1) {
      std::string code(text.GetString());
      // TrimSpaces works on the characters in place and can't shorten the string object, so the
      // size is cut back to the new terminator. The lower case lets the names match the
      // lower-cased file titles in DeleteUnnamedSyncTables.
      sifterra::TrimSpaces(code.data());
      code.resize(std::char_traits<char>::length(code.c_str()));
      sifterra::LowerAsciiLetters(code.data(), code.size());
      CString comparing;
      comparing.Format(kComparing, code.c_str());
      Report(sifterra::kProgressRunning, m_nRecord, m_nTotal, comparing);
      UpdateRecord(code, log);
    }
    // A stop takes effect between records: the files of the current one are gone through first.
    if (m_view.StopRequested()) {
      Report(sifterra::kProgressEndNow, m_nRecord, m_nTotal, kBaseDataStopped);
      return true;
    }
    if (log.Skip(1) == -1) return false;
  }
}

void BaseDataRun::UpdateRecord(const std::string& code, const CZylBDHBase& log) {
  m_strCode = code;
  // The first character can be a mark that tells a table file from a company. "!stock" is the
  // table file stock.hzb, while "600000" has no mark and names company files. A mark isn't a name
  // byte, so it has to come off before the name check.
  const char kind = code.empty() ? '\0' : code[0];
  const bool tableFile = kind == '!' || kind == '@' || kind == '#' || kind == '$';
  const std::string name = tableFile ? code.substr(1) : code;
  if (!IsPlainBaseDataName(name)) {
    CString skipped;
    skipped.Format(kNotPlainName, code.c_str());
    Report(sifterra::kProgressRunning, m_nRecord, m_nTotal, skipped);
    return;
  }
  if (tableFile)
    UpdateTableFile(kind, name, log);
  else
    UpdateCompanyFiles(code, log);
}

void BaseDataRun::UpdateTableFile(char kind, const std::string& name, const CZylBDHBase& log) {
  // Noted before the fetch and whatever its result: the log names this table, so its local copy
  // must survive DeleteUnnamedSyncTables even when the fetch fails.
  if (kind == '@') m_view.m_arrSyncTable.push_back(name);
  const LoggedFile logged{FieldNumber(log, "LEN_HC%d", 1).value_or(0), FieldNumber(log, "DATE_HC%d", 1).value_or(0),
                          FieldNumber(log, "TIME_HC%d", 1).value_or(0)};
  CString fileName(name.c_str());
  if (kind == '!') fileName += ".hzb";
  if (kind == '@') fileName += ".syc";
  UpdateFile(fileName, ServerPath(fileName), logged, m_force != 0);
}

void BaseDataRun::UpdateCompanyFiles(const std::string& code, const CZylBDHBase& log) {
  for (int file = 0; file < kCompanyFiles; ++file) {
    const std::optional<int> length = FieldNumber(log, "LEN_HC%d", file + 1);
    // Fields count from 1 and files from 0, so LEN_HC1 describes file 0. A missing length field
    // ends the loop, while a length of 0 skips that one file and goes on to the next.
    if (!length) return;
    if (*length <= 0) continue;
    const LoggedFile logged{*length, FieldNumber(log, "DATE_HC%d", file + 1).value_or(0),
                            FieldNumber(log, "TIME_HC%d", file + 1).value_or(0)};
    CString local, server;
    // For code 600000 and file 2 the local name is company2\600000.co2 and the server name
    // company2_600000.co2.
    local.Format("company%d\\%s.co%d", file, code.c_str(), file);
    server.Format("company%d_%s.co%d", file, code.c_str(), file);
    // Company files are fetched by difference alone; the run's force setting reaches just the
    // table files.
    UpdateFile(local, ServerPath(server), logged, false);
  }
}

void BaseDataRun::UpdateFile(const CString& name, const CString& server, const LoggedFile& logged, bool force) {
  int length = 0, date = 0, time = 0;
  // A missing local file counts as out of date, and so does a length or stamp that differs in
  // either direction, so a local file newer than the log is fetched again too.
  const bool upToDate = CZylSifterra_View::GetFileStamp(BaseDataPath(name), &length, &date, &time) &&
                        length == logged.length && date == logged.date && time == logged.time;
  if (upToDate && !force) {
    ::Sleep(kUpToDatePauseMs);
    return;
  }
  if (!m_resource.IsServerConnected()) return;
  // The read overwrites length, date and time with the server file's own, and those stamp the
  // local copy. Should they differ from the log's, the next run finds a difference and fetches
  // again.
  const std::unique_ptr<char[]> data(CZylDataChannelCtrl::read_ZfcFile(server, -1, &length, &date, &time, 0, 1));
  if (!data || length <= 0) {
    CString failed;
    failed.Format(kReadFailed, m_strCode.c_str());
    Report(sifterra::kProgressRunning, m_nRecord, m_nTotal, failed);
    return;
  }
  const bool written = WriteBaseDataFile(name, data.get(), length, date, time);
  ::Sleep(static_cast<DWORD>(std::max(m_resource.m_Settings.m_nRecordInterval, sifterra::kShortestRecordInterval)));
  if (written) m_view.m_bSaveNeeded = 1;
}

bool BaseDataRun::WriteBaseDataFile(LPCSTR name, const char* data, int length, int date, int time) {
  const CString path = BaseDataPath(name);
  if (CZylDataChannelCtrl::write_ZfcFile(path, data, -1, length, date, time, kBaseDataFileKind, 0) == 1) return true;
  // Run reads this count for its closing message, so one failed write makes the run end as
  // incomplete although the walk went on.
  ++m_nWriteFailures;
  win::Log(win::LogLevel::Error, "Sifterra: the base-data file " + std::string(path.GetString()) +
                                     " could not be written");
  CString failed;
  failed.Format(kBaseDataWriteFailed, name);
  Report(sifterra::kProgressRunning, m_nRecord, m_nTotal, failed);
  return false;
}

void BaseDataRun::DeleteUnnamedSyncTables() const {
  const std::vector<std::string>& named = m_view.m_arrSyncTable;
  CFileFind finder;
  // CFileFind gives a file's details once FindNextFile has been called for it, and that call
  // returns zero for the last match. The body therefore runs after the call and the loop tests the
  // result later; testing it first would miss the last table.
  for (BOOL more = finder.FindFile(BaseDataPath("*.syc")); more;) {
    more = finder.FindNextFile();
    if (finder.IsDirectory()) continue;
    // The title is the name without its extension: STOCK.SYC becomes "stock", the form in which
    // UpdateTableFile noted it.
    std::string title(finder.GetFileTitle().GetString());
    sifterra::LowerAsciiLetters(title.data(), title.size());
    if (std::find(named.begin(), named.end(), title) == named.end()) ::DeleteFileA(finder.GetFilePath());
  }
}

}  // namespace

void CZylSifterra_View::UpdateBaseData(int row, int force) {
  if (!g_pSifterraResource) return;
  BaseDataRun(*this, *g_pSifterraResource, row, force).Run();
}

void CZylSifterra_View::RegisterBaseDataUpdate() {
  RegisterConverter(kItemTypeBaseData,
                    [](CZylSifterra_View& view, int row, int force) { view.UpdateBaseData(row, force); });
}
