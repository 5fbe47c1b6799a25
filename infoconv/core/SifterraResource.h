// The module's resource object CZylResource_Sifterra: the shared state of every class of the module (the
// branch server whose route each request carries, the client home, the information service) and the module's
// answers to the host: the link probe, the information-service query and ResourceData codes 1 and 2, which
// store an information text and link it to the securities it names.
//
// Threads: the host's user-interface thread, except IsServerConnected and the information queries, which the
// worker thread's converters call too.  m_bStopped and m_bManualRun are written by one thread and read by the
// other, so they are atomics; the user-interface thread changes the items only while the worker is paused
// (views/ZylSifterra_View.h).  The category tables are written at the first activation, before any run, and
// by the converters, one run at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FundQuery.h"
#include "data/CodeTables.h"
#include "data/InfoRecords.h"
#include "data/SifterraSettings.h"
#include "win/cstring.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylResource.h"

// The information service the server offers: its name and the category it files information under.
struct SifterraInfoService {
  char Name[40];
  char SetInfoSortID[40];
  char reserved[8];
};
static_assert(sizeof(SifterraInfoService) == 88);

// A child category of the module's root category on the server: its name, its id text and the entries of its
// server index file (none until read).
struct tagChildSort {
  char Name[40];
  char InfoSortID[40];
  std::vector<sifterra::ServerIndexEntry> IndexEntries{};
};

class CQorNode;

namespace sifterra {
// What the information list query asks for: the category, the optional filters (null: not asked), the column
// type, the time window (mode, last date and time, end date; packed) and the top.
struct InfoListFilter {
  int mode = 1;
  LPCSTR sortId = nullptr;
  LPCSTR type = nullptr;
  int columnType = 2;
  LPCSTR kind = nullptr;
  LPCSTR author = nullptr;
  LPCSTR source = nullptr;
  LPCSTR object = nullptr;
  LPCSTR subject = nullptr;
  LPCSTR status = nullptr;
  LPCSTR owner = nullptr;
  LPCSTR needCheckup = nullptr;
  int lastDate = 0;
  int lastTime = 0;
  int endDate = 0;
  int top = 800;
};
// The time window's elements ("Interval/...") and their texts, in the order the query sends them.
std::vector<std::pair<const char*, std::string>> InfoListWindow(int mode, int lastDate, int lastTime, int endDate);
}  // namespace sifterra

class CZylResource_Sifterra : public CZylResource {
  DECLARE_DYNCREATE(CZylResource_Sifterra)

 public:
  // ResourceData codes: store the text only (1), or its title followed by the text (2).
  static constexpr int kCodeStoreText = 1;
  static constexpr int kCodeStoreTitledText = 2;

  CZylResource_Sifterra();
  ~CZylResource_Sifterra() override;

  int OnCreate() override;
  int OnInitResource() override;
  // Reads "Sifterra.INI" and "sifterra.set" and merges the broker items in.
  int OnOpenUserDocument() override;
  // Codes 1 and 2: wParam picks the text (1 the text, 2 the record's title and the text, other: the title),
  // lParam the 176-byte information index record, buffer the text (may be null) of length bytes.  Always 0.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

  // 1 when the current route's link is up; otherwise one beep and 0.
  int IsServerConnected();
  // Takes the current branch server and asks it for the information service ("Service!QueryList"); 1 when
  // one came back (m_InfoService holds it), else 0.
  int QueryServices();
  // The client home from host information 1, ".." when the host has none.
  void TakeHomeDir();
  const char* Route() const { return m_Branch.szRoute; }
  // The current entry of the host's branch list becomes m_Branch; false, keeping it, when there is none.
  bool TakeCurrentBranch();

  // ---- The fund queries (core/FundQuery.h) -----------------------------------------------------------------
  // The whole table: 40-byte FundTableDef, 310-byte FundCompany, 512-byte FundRecord records
  // (data/FundRecords.h); null with count -1 and the failure text in error when the query failed.
  std::unique_ptr<char[]> QueryTableDefs(int& count, CString& error);
  std::unique_ptr<char[]> QueryFundCompanies(int& count, CString& error);
  std::unique_ptr<char[]> QueryFunds(int& count, CString& error);
  // The 88-byte HoldingStatistics records of a statistics table between two packed dates (0: five years
  // back, today); an empty objectType or objectId asks for every object.
  std::unique_ptr<char[]> QueryHoldingStatistics(const char* tableNo, int& count, CString& error, int startDate,
                                                 int endDate, const char* objectType, const char* objectId);

  // ---- The report queries (core/SifterraFundReports.cpp) ---------------------------------------------------
  // A fund's reports (152-byte records, data/FundHoldings.h) from startDate (0: from the first) to today, with
  // isNew 1 only the newest; null with count 0 and the failure text in error when the query failed.
  std::unique_ptr<char[]> QueryFundReports(const char* fundId, int startDate, int isNew, int& count, CString& error);
  // The holdings a report lists (104-byte records), of one table when tableNo is given: count 0 for none; null
  // with count -1 and the failure text in error when the query failed.  status receives the connection's
  // status word, or the failed answer's status bits.
  std::unique_ptr<char[]> QueryReportDetails(int reportId, const char* tableNo, int& count, CString& error,
                                             DWORD& status);

  // ---- The information service's queries (core/SifterraInfoQueries.cpp) ----------------------------------
  // Each fails with the error text in m_strQueryError.  With no reply window a query waits for its answer;
  // with one it is posted (the answer comes to the window with the context) and answers nothing.
  //
  // The category definitions ("SortDef!QueryList"): their count, or -1 on any failure, which keeps nothing.
  // result gets the send's result.
  int QuerySortDefs(std::vector<sifterra::tagSortDef>& defs, HWND replyWindow = nullptr, LONG* result = nullptr,
                    DWORD_PTR context = 0);
  // The children of the root category ("QryChildInfoSort"): on success they replace m_arrChildSort (without
  // index entries) and their count is answered; on any failure nothing changes and 0 is answered.
  int QueryChildSorts();
  // Reads the server index file "Zyl<child>.IDX" of the entry into its IndexEntries: a count of 1 to 99 with
  // the bytes of that many entries, else none.  The entry's count.
  int ReadServerIndex(int entry);
  // The stock codes of the information index ("InfoIndex!QueryList") since the start of the month window of
  // the packed date; sortId and infoId may be null.  count gets their number, -1 on failure.
  std::vector<sifterra::InfoCodePair> QueryInfoCodes(LPCSTR sortId, LPCSTR infoId, int date, int* count,
                                                     DWORD* status);
  // The information index ("InfoIndex!QueryList"): mode 0 selects by change time, any other mode by input
  // time, between start and end; every text and the code record may be null.  count gets their number, -1 on
  // failure.  Posted when a reply window is given (the context is the code record's first word).
  std::vector<sifterra::tagInfoListItem> QueryInfoIndex(int mode, LPCSTR sortId, LPCSTR type,
                                                        const sifterra::CodeRecord* code, int* count, LPCSTR start,
                                                        LPCSTR end, HWND replyWindow, DWORD* status, LPCSTR infoId,
                                                        LPCSTR onK, LPCSTR statusText);
  // One information ("QryInfo") of the category: its content text and, when record is given, the record
  // (zeroed, then filled; the key only with an id) with the objects and subjects texts.  1 on success, 0 on
  // failure.  Posted with the context 10 when a reply window is given.
  int QueryInfo(LPCSTR sortId, LPCSTR infoId, std::string& content, sifterra::tagInfoIndex* record,
                std::string* objects, std::string* subjects, HWND replyWindow, DWORD* status);
  // The information list ("QryInfoList") of the filter: the records parsed, in answer order.  count gets the
  // number of records parsed (-1 on failure); an element that lacks a field ends the parse there.
  std::vector<sifterra::tagInfoListItem> QueryInfoList(const sifterra::InfoListFilter& filter, int* count,
                                                       DWORD* status);
  // The first activation's step: the child categories, each one's server index file, and the marks of the
  // information-service and base-data entries (the last whose name holds "Zylmar信息资讯" or "基本资料").
  void TakeInfoCategories();
  // The name of the first child category whose id is that text, or null.
  LPCSTR ChildSortName(LPCSTR id) const;
  // The start of QueryInfoCodes' window: the first of the month two months before the date's, at 10:00:00.
  static CString InfoMonthStart(int date);

  // ---- The items -------------------------------------------------------------------------------------------
  const std::vector<sifterra::SifterraItem>& Items() const { return m_Items; }
  int ItemCount() const { return static_cast<int>(m_Items.size()); }
  // Null outside the table.
  sifterra::SifterraItem* ItemAt(int index);
  void SetItem(int index, const sifterra::SifterraItem& item);
  // False when the item was already so, or is outside the table.
  bool SetItemEnabled(int index, bool enabled);
  // The following items move up by one.
  void RemoveItem(int index);

  // What a lost link does to a query outside a quiet one: the message in a run the user started, else a pause
  // of kLinkDownWaitMs that the worker's quit ends early.
  void OnLinkDown(LPCSTR message) const;

  // Writes "sifterra.set": 1, or 0 when it could not be written (the old file stays).
  int SaveSettings();
  // Reads "zylQorset.set" into m_HostSettings and the market slots; -1 without the file, else 0.
  int ReadHostSettings();
  // Every market's code table again from its code file, for the markets that have one.
  void ReloadCodeTables();

  tagBranchServer m_Branch{};
  char m_szHomeDir[128] = {};
  // 1 while downloading is stopped, 0 while the worker may convert.
  std::atomic<int> m_bStopped{1};
  // 1 during a one-item run the user started, 0 during a scheduled run.
  std::atomic<int> m_bManualRun{1};
  // The information category table: the root category's children.  m_nBaseDataSortIndex and
  // m_nInfoSortIndex mark the base-data and the information-service entries (-1: none).
  std::vector<tagChildSort> m_arrChildSort;
  int m_nBaseDataSortIndex = -1;
  int m_nInfoSortIndex = -1;
  // The category-definition table, replaced by each successful category conversion.
  std::vector<sifterra::tagSortDef> m_arrSortDef;
  // The error text of the last failed query.
  CString m_strQueryError;
  SifterraInfoService m_InfoService{};
  int m_bCodeTablesLoaded = 0;
  sifterra::GlobalSettings m_Settings;
  sifterra::MarketSlots m_Markets;
  sifterra::QorHostSettings m_HostSettings{};
  std::vector<sifterra::SifterraItem> m_Items;
  // The fund tables of the last successful queries; the holdings conversion walks m_Funds.
  sifterra::RecordTable m_FundTableDefs;
  sifterra::RecordTable m_FundCompanies;
  sifterra::RecordTable m_Funds;

 private:
  // Sends the request with its body (the request pattern of the information queries): false with the error
  // in m_strQueryError on failure.  status gets the send's status word, in wait mode the answer's status
  // bits when it failed; result the send's result.  quiet: a lost link neither shows a message nor pauses.
  bool SendInfoQuery(CClntRequest& request, CQorNode& body, HWND replyWindow, DWORD_PTR context, DWORD* status,
                     LONG* result, bool quiet);
  void PrepareCodeTablesAndFolders();
  // Stores the text of an information record and links it to the securities it names.  The text's stamp tells
  // that it is stored, so a text whose links could not all be made is deleted again (logged): the next
  // hand-over of it stores and links it anew.
  void StoreInfoText(int code, WPARAM wParam, char* record, const char* buffer, int length);
  // False when the security's link file could not be written.
  bool LinkToSecurity(const char* record, const sifterra::CodeRecord& security, int changeDate);
};

// The module's resource object, set by OnCreate and by every ResourceData call; null before.
extern CZylResource_Sifterra* g_pSifterraResource;
