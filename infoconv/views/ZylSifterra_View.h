// The conversion view "信息下载" (view id 4034): the tool bar "Tool_Sifterra", the item list and the detail
// list, the worker thread (worker/ZylTrans_Thread.h) and the commands: start, stop, settings, details,
// delete a broker item, clear the details, convert one item now.  The converters are reached through the
// dispatch by item type (RunConverter): a converter registered with RegisterConverter, else the module's own
// (StandardConverter).
//
// Stopping and editing.  Stop (32773) only asks the worker to pause (m_bStopped := 1); the worker confirms
// after the conversion in progress (CZylTrans_Thread::IsPaused) and posts kMsgWorkerPaused, which enables
// the editing commands again.  Until then settings, delete, convert-now, the double click and the item menu
// are refused; the user-interface thread never waits for the worker.  Convert-now runs one item on the
// user-interface thread with a stop request of its own (m_bConvertStop), leaving m_bStopped at 1 so the
// worker stays paused.
//
// Schedule.  Dates and times are packed (year * 10000 + month * 100 + day, hour * 10000 + minute * 100 +
// second); the due test compares minutes of the day and ignores seconds.
//
// Threads: the user-interface thread, except RunScheduled, IsItemDue, RefreshHostData and the converters,
// which the worker runs while the user-interface thread leaves the items alone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/CodeTables.h"
#include "data/InfoRecords.h"
#include "data/IpxBroadcast.h"
#include "data/LinkIndex.h"
#include "data/SifterraSettings.h"
#include "lists/TransProgress.h"
#include "lists/ZylList_Sifterra.h"
#include "lists/ZylList_TransDetail.h"
#include "zylfc/ZylView.h"

class CZylTrans_Thread;
struct tagChildSort;
class CZylToolBar;
namespace sifterra {
class BroadcastStore;
}  // namespace sifterra

class CZylSifterra_View : public CZylView {
  DECLARE_DYNCREATE(CZylSifterra_View)

 public:
  // Commands.
  static constexpr UINT kCmdStart = 32771;
  static constexpr UINT kCmdDetails = 32772;
  static constexpr UINT kCmdStop = 32773;
  static constexpr UINT kCmdAnnouncement = 32775;
  static constexpr UINT kCmdSettings = 32777;
  static constexpr UINT kCmdDelete = 11009;
  static constexpr UINT kCmdClearDetails = 11012;
  static constexpr UINT kCmdConvertNow = 19712;
  // Posted by the worker when it has paused.
  static constexpr UINT kMsgWorkerPaused = WM_USER + 0x120;
  static constexpr char kToolBarName[] = "Tool_Sifterra";
  static constexpr int kItemListId = 8;
  static constexpr int kDetailListId = 9;

  // Now on the local clock: packed date, minute of the day, weekday (0 Sunday).
  struct LocalNow {
    int date;
    int minute;
    int weekday;
  };

  // A converter: the view, the item's row, and force (1 only for a one-item run of the base data).
  using Converter = std::function<void(CZylSifterra_View& view, int row, int force)>;
  // Registers the converter of an item type (300 stands for 300 to 399); a null one removes it.
  static void RegisterConverter(int type, Converter converter);

  // The module's own converter of an item type (views/ZylSifterra_ViewDispatch.cpp), null when there is
  // none; a registered converter of the type goes before it.
  static Converter StandardConverter(int type);

  CZylSifterra_View();
  ~CZylSifterra_View() override;

  // ---- Schedule (worker/Schedule.cpp) -------------------------------------------------------------------
  static int DayBefore(int date);
  static int NextDay(int date);
  static LocalNow Now();
  // The minute of the day of a packed time.
  static int MinuteOf(int time);
  // The due test of item at now; it updates the item's extra-run done flags.
  static bool IsDueAt(sifterra::SifterraItem& item, const LocalNow& now);
  // After an information converter moved the item's last-info stamp: keeps it as the previous one and moves
  // the next window's start back 5 minutes when the stamp moved forward.
  static void MoveInfoWindow(sifterra::SifterraItem& item);
  // 1 when the item in that row of the list is due now, else 0.
  int IsItemDue(int row);
  // Every 100th run (the first included): the host settings, the code tables, code 802.
  void RefreshHostData();
  // One walk over the items (the worker).
  void RunScheduled();
  // One item at once (the user-interface thread); force 1 skips the due test.
  void RunItemNow(int row, int force);

  // ---- Fund tables and holding statistics (views/ZylSifterra_ViewFunds.cpp) -------------------------------
  // Query a fund table and keep it in the resource object; with write 1 also write its file under
  // "<home>\basedata\fund" unless the file holds the same records already, and report to the item's row
  // (ConvertFunds reports only then).
  void ConvertFundTableDefs(int write, int row);
  void ConvertFundCompanies(int write, int row);
  void ConvertFunds(int write, int row);
  // Query a holding statistics table of the last five years and, with write 1, rewrite its file with the
  // change of each record against its comparison record, and report.
  void ConvertHoldingStatistics(const char* tableNo, const char* fileName, int write, int row);

  // ---- Fund reports and holdings (views/ZylSifterra_ViewFundHoldings.cpp) ----------------------------------
  // The converter of item type 103: for every fund of the fund list (queried first when the resource object
  // has none) its reports, their holdings and the files under "<home>\basedata\fund"; ends with the text
  // "转换完毕!", or "中断转换?" after the fund during which a stop came.
  void ConvertFundHoldings(int row);
  // The fund's reports from the server (152-byte records); null with count 0 when the query failed.
  std::unique_ptr<char[]> GetFundReports(const char* fundId, int& count);
  // The fund's stored report list (152-byte records); null with
  // count 0 when the file is missing or not of that record size.  The parts must be letters and digits.
  std::unique_ptr<char[]> ReadStoredReports(const char* fundId, int& count);
  // Rebuilds the fund's (512-byte record) part of "hold_TZ.rep" from its count reports, which are left
  // sorted by report date; 1, or 0 without fund or reports or when the file could not be written.
  int UpdateFundHistory(const char* fund, char* reports, int count);

  // ---- Services for the lists and converters -----------------------------------------------------------
  // Whether the item editing commands may run: stopped, and the worker has paused.
  bool CanEditItems() const;
  // Whether a stop was asked of the run in progress (the worker's, or the one-item run's); the worker's quit
  // counts as one.
  bool StopRequested() const;
  void SetActiveList(CWnd* list) { m_pActiveList = list; }
  CWnd* GetActiveList() const { return m_pActiveList; }
  // Sets the resource object's item enabled byte (the list's check box), saved at once while no run is under
  // way (a run copies the ticks itself).
  void SetItemEnabled(int index, bool enabled);
  // Sends a report to the detail list when the details are shown.
  void ShowDetail(TransProgress& report);
  // Sends m_Progress to the item list with code.
  void ReportProgress(int code);
  // Sends the end of the row's run with the text (code 18008: current 0, total 1).
  void ReportEnd(int row, const char* text);
  CZylList_Sifterra& ItemList() { return m_ItemList; }
  CZylList_TransDetail& DetailList() { return m_DetailList; }
  CZylTrans_Thread* Worker() const { return m_pWorker; }

  // ---- The base-data update (views/ZylSifterra_BaseData.cpp) ----------------------------------------------
  // Fetches the base-data files that the server's change log lists and the local copies lack; force 1
  // fetches the table files even when they are up to date.
  void UpdateBaseData(int row, int force);
  // Registers UpdateBaseData as the converter of item type 1.
  static void RegisterBaseDataUpdate();

  // ---- Information categories and index files (views/ZylSifterra_InfoIndex.cpp) ---------------------------
  // The category conversion: asks for the definitions, replaces the category-definition table and, with
  // write 1, rewrites "basedata\info\infodef.rep" when they changed and reports the run's end on row.
  void ConvertSortDefs(int write, int row);
  // Registers ConvertSortDefs as the converter of item type 201.
  static void RegisterSortDefConversion();
  // The index writers file a record (remove 0) or take it out (remove 1) of one kind of local index file; the
  // prefix is the record's text directory prefix.  Each file written is trimmed to its newest 1024 records.
  // The kind's file: 1 when the record's kind is an exported top-level kind, else 0.
  int AddToKindIndex(LPCSTR prefix, sifterra::tagInfoIndex& record, int remove);
  // The file of the first exported subject whose name the subjects text holds: 1 when one matched, else 0.
  int AddToSubjectIndex(LPCSTR subjects, LPCSTR prefix, sifterra::tagInfoIndex& record, int remove);
  // The file of the code "<code>@<market>": 1 when the text is a valid code pair, else 0.
  int AddToCodeIndex(LPCSTR codeText, LPCSTR prefix, sifterra::tagInfoIndex& record, int remove);
  // The news file of each code the title and content name (records of the last 30 days).
  void AddToCodeNewsIndex(LPCSTR content, LPCSTR prefix, sifterra::tagInfoIndex& record, int remove);
  // The latest-news file, for a record of the last 30 days of an exported kind.
  void AddToLatestNews(LPCSTR prefix, sifterra::tagInfoIndex& record, int remove);
  // Adds a code pair to the code list of the information being filed (upper-cased, once each).
  int AddCodeToList(LPCSTR code, LPCSTR market);

  static int GetFileStamp(LPCSTR path, int* length, int* date, int* time);
  static void HexToBytes(BYTE* destination, LPCSTR source, int count);
  static BYTE LinkClassOf(short subtype);

  // ---- Information texts and links (views/ZylSifterra_InfoTexts.cpp) -------------------------------------
  // Item type 202: the new information of the information-service category, their text files, their records
  // in the index files and the day's broadcast store; the brand announcements at the end.  lastDate and
  // lastTime are the item's resume point.
  void ConvertInfoText(int row, int& lastDate, int& lastTime);
  // Item type 203: the new links between information and stock codes into the codes' ".hlk" files and the
  // link index.
  void ConvertLinks(int row, int& lastDate, int& lastTime);
  // Takes a new link into "news\ZylQorLink.Idx"; false when the file could not be written.
  bool UpdateLinkIndex(const sifterra::tagInfoListItem& link);

  // ---- Broker news (views/ZylSifterra_BrokerNews.cpp) ----------------------------------------------------
  // Item types 300 to 399: the category's server index copy, the new texts under "news\n<id>", the code news
  // indexes, the broadcast records and the topic indexes.
  void ConvertBrokerNews(LPCSTR categoryId, int row, int& lastDate, int& lastTime);

  // ---- The day's broadcast store and the local-network broadcast (views/ZylSifterra_ViewBroadcast.cpp) ---
  // Whether the switch file "..\ZYLCONFIG\IPXFLAG.REG" exists.
  static bool IsBroadcastEnabled();
  // The socket number (base + 26520) and the networks (at most 12, each of 8 hexadecimal characters) of the
  // host settings.
  static sifterra::IpxTargets IpxTargetsOf(const sifterra::QorHostSettings& host);
  // The first activation's opening of the store: the file under the client home, the networks of the host
  // settings and the announcement button when the broadcast is enabled, the shared memory and the file's
  // records.  A memory that can't be mapped is shown as a system message and leaves the store closed.
  void OpenBroadcastStore();
  // Maps the named memory; the outcome's text goes to m_Progress.  1 when mapped.
  int MapBroadcastStore(LPCSTR name, std::size_t size);
  // Adds a record of the information index record to the day's store (sifterra::BroadcastStore::Add) and
  // broadcasts it when the file took it, the broadcast is enabled and m_bLanBroadcast is on.  Any thread.
  int AddBroadcastRecord(const char* indexRecord, int kind, const char* path, const char* codes, int codeCount);
  // Sends the record to the configured networks (sifterra::IpxBroadcaster).  Any thread.
  int BroadcastRecord(const char* record, int length);
  // The brand announcement of the base-data category (its id, from the category table): a new one is kept in
  // "news\ZylZMD.TXT" and sent, or stored as a record of the day while the broadcast is off.  0 without the
  // category or the server link, else 1.
  int PublishBrandNotices(LPCSTR baseDataCategoryId);
  // Command 32775: the broker's announcement, edited in its dialog, kept in "news\qszmd.txt" and sent.
  void PublishBrokerNotice();
  const sifterra::BroadcastStore* BroadcastStore() const { return m_pBroadcastStore.get(); }

  TransProgress m_Progress{};
  int m_bSaveNeeded = 0;
  int m_nRunCount = 0;
  // Index files whose merge could not be written, counted so the converter filing a record can tell.
  int m_nFailedWrites = 0;
  // The synchronised tables ("@" records) the current base-data run's change log names, lower-cased.
  std::vector<std::string> m_arrSyncTable;
  // The stock codes the information being filed touches.
  sifterra::CodeList m_CodeList;

 protected:
  void OnDraw(CDC* pDC) override;
  void LayoutZylView(const CRect& rect) override;
  void OnActivateZylView(bool activated) override;
  // Code 1 answers 1, any other 0.
  LRESULT OnZylProcessor(UINT code, LPARAM value) override;
  // The host may not close the view: -1.
  int OnCloseZylView() override { return -1; }
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnStartDownload();
  void OnStopDownload();
  void OnShowDetail();
  void OnSetTrans();
  void OnDeleteItem();
  void OnClearDetail();
  void OnConvertItem();
  LRESULT OnWorkerPaused(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetUpToolBar();
  void ShowRunningState(bool running);
  void GiveItemsToList();
  void RunConverter(int row, int force);
  void RunInfoConverter(const Converter& converter, int row);
  void CopyBackRow(int row);
  // Saves the settings; a failure is logged and shown as a system message.  Either thread.
  void SaveSettings();
  void EndWorker();
  void CreateFolders();

  // The start of a run over the information-service category: the row's progress, and the category
  // definitions when none are held.  The category's id, or nullopt (reported) when the service has none.
  std::optional<std::string> StartInfoServiceRun(int row);
  // The records of one information list in order; ends the run's reports.
  void ConvertInfoRecords(const std::string& category, const std::vector<sifterra::tagInfoListItem>& records,
                          int& lastDate, int& lastTime);
  enum class RecordOutcome { kConverted, kTextFailed, kTextNotWritten, kNotFiled };
  // One record of the list: kTextFailed when its text could not be fetched, kTextNotWritten when its text file
  // could not be written (nothing is filed then), kNotFiled when an index file could not be written (the
  // record is then taken out of the other indexes and its text file deleted, so the next run converts it
  // again).
  RecordOutcome ConvertInfoRecord(const std::string& category, const sifterra::tagInfoListItem& listed, int current, int total);
  // Files an information record into the latest-news, kind, subject, code-news and code indexes, or takes it
  // out of them (remove 1); codes are the objects' code texts.
  void FileInfoRecord(const std::string& prefix, sifterra::tagInfoIndex& record, const std::string& content,
                      const std::string& subjects, const std::vector<std::string>& codes, int remove);
  enum class LinkChange { kNone, kRewritten, kAdded, kFailed };
  // One link into its code's file and the link index: false when a write failed, which leaves the link in
  // neither (the next run converts it again).
  bool ConvertLink(sifterra::tagInfoListItem& link);
  // Merges a link into its code's file at path, or takes it out (remove); kAdded when it joined the file.  The
  // file is held from its read to its write, so a link another copy of the program files meanwhile stays.
  LinkChange ApplyLink(const std::string& path, sifterra::tagInfoListItem& link, bool remove);
  // Merges a link into the records of its held file (names: the file's name index with the link's prefix).
  LinkChange MergeLink(const sifterra::TitleFileHold& file, const std::string& path, char* records, int count,
                       std::vector<sifterra::NameIndexEntry>& names, const sifterra::tagInfoListItem& link,
                       bool remove);
  // The broker news' parts: the index copy, the texts (true when all were converted and no stop came) and one
  // topic index.
  void CopyServerIndex(const tagChildSort& category, const std::string& folder);
  bool ConvertBrokerTexts(const tagChildSort& category, const std::string& r7, int& lastDate, int& lastTime);
  RecordOutcome ConvertBrokerText(const tagChildSort& category, const std::string& r7,
                                  sifterra::tagInfoListItem& listed, int current, int total);
  void ConvertTopicIndex(const tagChildSort& category, const std::string& r7, const sifterra::ServerIndexEntry& entry);

  // Merges the record into an index file and trims the file when the merge wrote it; a failed write is
  // counted in m_nFailedWrites and leaves the file untrimmed.
  void FileIntoIndex(const CString& path, LPCSTR prefix, sifterra::tagInfoIndex& record, int remove, int dateFloor);
  // The text, cut at a character boundary to the progress record's field.
  void SetProgressText(std::string_view text);
  void ReportBroadcast(const char* text, int code);

  CZylList_Sifterra m_ItemList;
  CZylList_TransDetail m_DetailList;
  CZylToolBar* m_pToolBar = nullptr;
  CZylTrans_Thread* m_pWorker = nullptr;
  CWnd* m_pActiveList = nullptr;
  int m_bFirstActivation = 1;
  // The stop request of a one-item run.
  std::atomic<int> m_bConvertStop{0};
  bool m_bConverting = false;
  bool m_bBroadcastEnabled = false;
  std::string m_sBroadcastFile = "..\\NEWS\\NMemInfo.htb";
  std::unique_ptr<sifterra::IpxBroadcaster> m_pBroadcaster;
  std::unique_ptr<sifterra::BroadcastStore> m_pBroadcastStore;
};
