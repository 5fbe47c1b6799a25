// The mail store against the same statements on raw SQLite, in one run, over 10,000 stored mails: the newest
// page of the inbox (100 mails) and a subject search (LIKE with a bound value) whose first page is 100 mails.
// Both sides open the file, run the query, read every row into records and close the file, as the store
// does for each list page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/MailDatabase.h"
#include "store/MailQuery.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kMails = 10000;
constexpr int kKeywordEvery = 50;  // 200 subjects hold the keyword: the search fills a whole page
constexpr char kKeyword[] = "关键词";

// A logged-in user's store, in a private folder, holding kMails received mails.
class StoreFixture {
 public:
  StoreFixture() {
    win::SetFileSystemRoot(root_.Path().string());
    zylfc::SetClientHome("C:\\ZylQor");
    zylfc::SetUserFolders("route1", "001001000000");
    std::filesystem::create_directories(
        win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)));
    store_.SetPassword("001001000000");
    store_.Open();
    std::vector<MailRecord> mails(kMails);
    for (int i = 0; i < kMails; ++i) {
      MailRecord& mail = mails[static_cast<std::size_t>(i)];
      mail.strMsgId.Format("%d", 100000 + i);
      mail.strOwner = mail.strAccount = "张三";
      mail.strSender = "001001000002";
      mail.strSubject.Format("第%d封邮件：本周%s行情回顾与下周展望", i, i % kKeywordEvery == 0 ? kKeyword : "");
      mail.strDate.Format("2026-12-%02d 09:%02d:%02d", 1 + i % 28, i / 60 % 60, i % 60);
      mail.strTo = "001001000000";
      mail.strCc = "001001000003,001001000004";
      mail.strStatus = i % 3 == 0 ? "未读" : "已读";
      mail.nRead = i % 3 == 0 ? 0 : 1;
      mail.nSize = 1000 + i;
    }
    store_.SaveMails(mails.data(), kMails, true);
  }

  std::string StoreFile() const { return win::MapPath(store_.Path().GetString()); }

  zyltest::TempFolder root_{"mail_store_bench"};
  MailDatabase store_;
};

StoreFixture& Fixture() {
  static StoreFixture fixture;
  return fixture;
}

// ---- raw SQLite: the same statements, UTF-8 read and bound directly ----

struct RawMail {
  std::vector<long long> numbers;
  std::vector<std::string> texts;
};

// Opens the file, runs the query with its text values bound in order and reads every field of every row.
std::vector<RawMail> ReadRawPage(const std::string& file, const char* sql, const std::vector<std::string>& texts) {
  sqlite3* database = nullptr;
  sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(database, sql, -1, &select, nullptr);
  int index = 1;
  for (const std::string& text : texts) sqlite3_bind_text(select, index++, text.c_str(), -1, SQLITE_STATIC);
  std::vector<RawMail> mails;
  const int columns = sqlite3_column_count(select);
  while (sqlite3_step(select) == SQLITE_ROW) {
    RawMail mail;
    for (int column = 0; column < columns; ++column) {
      if (sqlite3_column_type(select, column) == SQLITE_INTEGER) {
        mail.numbers.push_back(sqlite3_column_int64(select, column));
      } else if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, column))) {
        mail.texts.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
      }
    }
    mails.push_back(std::move(mail));
  }
  sqlite3_finalize(select);
  sqlite3_close(database);
  return mails;
}

// ---- the benchmarks ----

void StorePage(benchmark::State& state, const MailQuery& query) {
  StoreFixture& fixture = Fixture();
  const auto [select, params] = MailPageSelect(query, std::nullopt);
  for (auto _ : state) {
    const std::vector<MailRecord> mails = fixture.store_.QueryMails(select, params);
    if (mails.size() != static_cast<std::size_t>(kMailPageSize)) state.SkipWithError("not a whole page");
    benchmark::DoNotOptimize(mails.data());
  }
  state.SetItemsProcessed(state.iterations() * kMailPageSize);
}

void RawPage(benchmark::State& state, const char* sql, const std::vector<std::string>& texts) {
  StoreFixture& fixture = Fixture();
  const std::string file = fixture.StoreFile();
  for (auto _ : state) {
    const std::vector<RawMail> mails = ReadRawPage(file, sql, texts);
    if (mails.size() != static_cast<std::size_t>(kMailPageSize)) state.SkipWithError("not a whole page");
    benchmark::DoNotOptimize(mails.data());
  }
  state.SetItemsProcessed(state.iterations() * kMailPageSize);
}

void BM_StoreInboxPage(benchmark::State& state) { StorePage(state, FolderQuery(postwick::kFolderInbox)); }

void BM_RawInboxPage(benchmark::State& state) {
  RawPage(state, "SELECT * FROM MailInfo WHERE MAIL_TYPE <> 2 AND MAIL_TYPE <> 3 ORDER BY MAIL_ID DESC LIMIT 100", {});
}

void BM_StoreSubjectSearch(benchmark::State& state) {
  const std::string pattern = std::string("%") + kKeyword + "%";
  StorePage(state, MailQuery{"MailInfo", "MailInfo.MAIL_SUBJECT LIKE ?", {pattern}});
}

void BM_RawSubjectSearch(benchmark::State& state) {
  const std::string pattern = "%" + win::GbkToUtf8(kKeyword) + "%";
  RawPage(state, "SELECT * FROM MailInfo WHERE MAIL_SUBJECT LIKE ? ORDER BY MAIL_ID DESC LIMIT 100", {pattern});
}

BENCHMARK(BM_StoreInboxPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawInboxPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSubjectSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSubjectSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
