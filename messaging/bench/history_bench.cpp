// The message history store against the same statements on raw SQLite, in one run: appending 100,000
// messages in calls of 100, reading a page around an id (1 message: the cost of a call; 200: the windows'
// page), and a keyword search over 100,000 messages.
// Both sides open the file for every call, as the store does.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/KivDBManager.h"
#include "db/KivDBSchema.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kBatch = 100;
constexpr int kPage = 200;
constexpr char kSearchPeer[] = "001001000001";

// A logged-in user with the five databases, in a private folder, and a peer with kMessages messages.
class HistoryFixture {
 public:
  // The folders are set up first, because the paths of the databases are resolved through them.
  // The search peer is filled in the same batches of 100 that the append benchmarks use, giving
  // the read and search benchmarks 100,000 messages to work on.
  HistoryFixture() {
    win::SetFileSystemRoot(root_.Path().string());
    zylfc::SetClientHome("C:\\ZylQor");
    zylfc::SetUserFolders("route1", "001001000000");
    std::filesystem::create_directories(
        win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)));
    manager_.CreateDatabases();
    for (int first = 0; first < kMessages; first += kBatch) {
      std::vector<MSG_RECORD> batch = Batch(first);
      manager_.SaveHistory(kSearchPeer, batch, -1);
    }
  }

  // Messages first .. first + kBatch - 1; every 100th holds the keyword.
  static std::vector<MSG_RECORD> Batch(int first) {
    std::vector<MSG_RECORD> batch(kBatch);
    for (int i = 0; i < kBatch; ++i) {
      const int number = first + i;
      batch[static_cast<std::size_t>(i)].nMine = number % 2;
      // Times rise by one second per message, so the order of time and the order of insertion
      // agree.
      batch[static_cast<std::size_t>(i)].nTime = 1767225600 + number;
      // Batches start at multiples of 100, so the keyword falls on the first message of each
      // batch: 1,000 hits among 100,000 messages, more than the 200 that a search returns.
      batch[static_cast<std::size_t>(i)].strText.Format("<p>消息 %d：今天的行情%s不错，请看附件。</p>", number,
                                                        number % 100 == 0 ? "关键词" : "");
    }
    return batch;
  }

  std::string MessageFile() const { return win::MapPath(manager_.DatabasePath("msg.mdb").GetString()); }

  // Declared before manager_, so it is destroyed after it: the manager is gone before the folder's
  // own clean-up runs.
  zyltest::TempFolder root_{"history_bench"};
  CKivDBManager manager_;
};

// Built on the first call and shared by all benchmarks of the program. Each benchmark calls it
// ahead of its timing loop, so the filling isn't measured.
HistoryFixture& Fixture() {
  static HistoryFixture fixture;
  return fixture;
}

// Gives a 12-character id like kSearchPeer: run 0 is "001001201000". The raw benchmark adds 500 to
// its runs, so its first peer is "001001201500" and the two append benchmarks write to different
// tables.
std::string PeerName(int run) { return "00100120" + std::to_string(1000 + run); }

// ---- raw SQLite: the same statements, UTF-8 bound directly ----

std::string QuotedTable(const std::string& peer) { return QuoteSqlIdentifier(murmelo::PeerTableName(peer.c_str())); }

sqlite3* OpenRaw(const std::string& file) {
  sqlite3* database = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file isn't made, so the store must have created the
  // database before. The caller closes the handle.
  sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
  return database;
}

// Appends one batch in a single transaction on a connection of its own. utf8Texts runs parallel to
// batch and must hold at least as many entries, since both are read with the same index.
void RawAppend(const std::string& file, const std::string& peer, const std::vector<MSG_RECORD>& batch,
               const std::vector<std::string>& utf8Texts) {
  sqlite3* database = OpenRaw(file);
  // Without the explicit transaction SQLite would commit each insert by itself, and the cost of
  // 100 commits would hide that of the inserts.
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  const std::string sql = "INSERT INTO " + QuotedTable(peer) + "(MSG_BMINE,MSG_TIME,MSG_INFO) VALUES(?,?,?)";
  sqlite3_prepare_v2(database, sql.c_str(), -1, &insert, nullptr);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    sqlite3_bind_int(insert, 1, batch[i].nMine != 0 ? 1 : 0);
    sqlite3_bind_int(insert, 2, batch[i].nTime);
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy; utf8Texts outlives the
    // statement, so they stay valid through each step.
    sqlite3_bind_text(insert, 3, utf8Texts[i].data(), static_cast<int>(utf8Texts[i].size()), SQLITE_STATIC);
    sqlite3_step(insert);
    // A stepped statement must be reset before new values can be bound to it for the next message.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(database);
}

struct RawMessage {
  int mine;
  int time;
  std::string text;
  int id;
};

// Binds texts to the first placeholders and limit to the one after them, so the LIMIT must be the
// last "?" of the statement. With no texts, limit is parameter 1.
std::vector<RawMessage> RawSelect(sqlite3* database, const std::string& sql, const std::vector<std::string>& texts,
                                  int limit) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(database, sql.c_str(), -1, &select, nullptr);
  int index = 1;
  for (const std::string& text : texts) sqlite3_bind_text(select, index++, text.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_int(select, index, limit);
  std::vector<RawMessage> messages;
  while (sqlite3_step(select) == SQLITE_ROW) {
    // The id is column 0 of the table but the last member of RawMessage. The text is copied into a
    // string here, because SQLite's pointer is good only until the next step.
    messages.push_back({sqlite3_column_int(select, 1), sqlite3_column_int(select, 2),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 3)), sqlite3_column_int(select, 0)});
  }
  sqlite3_finalize(select);
  return messages;
}

// Expects a statement that yields a single number, such as count(*), with the pattern as its one
// parameter; one step is then enough.
int RawCount(sqlite3* database, const std::string& sql, const std::string& pattern) {
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(database, sql.c_str(), -1, &count, nullptr);
  sqlite3_bind_text(count, 1, pattern.c_str(), -1, SQLITE_STATIC);
  sqlite3_step(count);
  const int rows = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  return rows;
}

// ---- the benchmarks ----

void BM_StoreAppend100k(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  int run = 0;
  for (auto _ : state) {
    const CString peer = PeerName(run++).c_str();
    for (int first = 0; first < kMessages; first += kBatch) {
      // Making the messages is kept out of the measured time; only the store's call is counted.
      state.PauseTiming();
      std::vector<MSG_RECORD> batch = HistoryFixture::Batch(first);
      state.ResumeTiming();
      benchmark::DoNotOptimize(fixture.manager_.SaveHistory(peer, batch, -1));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_RawAppend100k(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  int run = 0;
  for (auto _ : state) {
    const std::string peer = PeerName(500 + run++);
    fixture.manager_.SaveHistory(peer.c_str(), {}, -1);  // the table, made outside the timing's interest
    for (int first = 0; first < kMessages; first += kBatch) {
      state.PauseTiming();
      const std::vector<MSG_RECORD> batch = HistoryFixture::Batch(first);
      std::vector<std::string> texts;
      // The conversion to UTF-8 happens while the timing is paused, so the raw side measures
      // SQLite alone, with the text ready to bind.
      for (const MSG_RECORD& record : batch) texts.push_back(win::GbkToUtf8(record.strText.GetString()));
      state.ResumeTiming();
      RawAppend(fixture.MessageFile(), peer, batch, texts);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_StoreReadPage(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  for (auto _ : state) {
    std::vector<MSG_RECORD> records;
    // The argument of the benchmark is the page size, 1 or 200. The raw counterpart reads the ids
    // below 50000, newest first.
    fixture.manager_.ReadHistoryPage(kSearchPeer, records, 50000, true, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(records.data());
  }
}

void BM_RawReadPage(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  for (auto _ : state) {
    sqlite3* database = OpenRaw(fixture.MessageFile());
    // With consecutive ids a page of 200 runs from 49999 down to 49800. The statement has no text
    // parameter, hence the empty list.
    auto messages = RawSelect(
        database, "SELECT * FROM " + QuotedTable(kSearchPeer) + " WHERE MSG_ID<50000 ORDER BY MSG_ID DESC LIMIT ?", {},
        static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(messages.data());
    sqlite3_close(database);
  }
}

void BM_StoreKeywordQuery(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  for (auto _ : state) {
    std::vector<MSG_RECORD> records;
    benchmark::DoNotOptimize(fixture.manager_.QueryHistory(kSearchPeer, CKivDBManager::HistoryQuery::TextSearch,
                                                           "关键词", records, kPage));
  }
}

void BM_RawKeywordQuery(benchmark::State& state) {
  HistoryFixture& fixture = Fixture();
  // The stored text is UTF-8, so the keyword is converted before it is compared. The leading "%"
  // rules out an index lookup, and LIKE has to look at the text of every row.
  const std::string pattern = "%" + win::GbkToUtf8("关键词") + "%";
  const std::string table = QuotedTable(kSearchPeer);
  for (auto _ : state) {
    sqlite3* database = OpenRaw(fixture.MessageFile());
    // Two statements per search: the count covers all 1,000 hits, the select after it fetches only
    // the newest 200.
    benchmark::DoNotOptimize(RawCount(database, "SELECT count(*) FROM " + table + " WHERE MSG_INFO LIKE ?", pattern));
    auto messages = RawSelect(database, "SELECT * FROM " + table + " WHERE MSG_INFO LIKE ? ORDER BY MSG_ID DESC LIMIT ?",
                              {pattern}, kPage);
    benchmark::DoNotOptimize(messages.data());
    sqlite3_close(database);
  }
}

// The count is fixed because one iteration already appends 100,000 messages and leaves a further
// filled table in the shared database.
BENCHMARK(BM_StoreAppend100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawAppend100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreReadPage)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(kPage);
BENCHMARK(BM_RawReadPage)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(kPage);
BENCHMARK(BM_StoreKeywordQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawKeywordQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
