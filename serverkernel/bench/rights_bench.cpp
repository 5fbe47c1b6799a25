// Rights checks per second on a model of 2,000 groups, 5,000 categories and 50,000 rights rows served by the
// fake database: information and operation checks on eight threads, while one more thread reloads the
// information rights over and over (argument 1: the rights already loaded; 2: two sets of rights in turn, so
// that every reload changes the decisions), beside one std::unordered_map look-up of a 64-bit key under the
// same threads and reloads as the yardstick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FakeDatabase.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/UserRightMgr.h"

namespace {

using keelbrin::CDbRowSet;
using keelbrin::DbValue;

constexpr int kGroups = 2000;
constexpr int kCategories = 5000;
constexpr int kInfoRights = 45000;
constexpr int kOpRights = 5000;
constexpr int kBranching = 6;

std::string Named(char letter, unsigned long n) { return std::string(1, letter) += std::to_string(n); }
std::string Group(int n) { return Named('G', static_cast<unsigned long>(n)); }
std::string Category(int n) { return Named('C', static_cast<unsigned long>(n)); }
DbValue Number(long long value) { return std::to_string(value); }

// Trees of the given fan-out, numbered breadth-first so that every parent row precedes its children.
int ParentOf(int n) { return (n - 1) / kBranching; }
bool HasChildren(int n, int count) { return n * kBranching + 1 < count; }
int Level(int n) { return n == 0 ? 0 : Level(ParentOf(n)) + 1; }

CDbRowSet GroupRows() {
  std::vector<std::vector<DbValue>> rows;
  for (int n = 0; n < kGroups; ++n) {
    rows.push_back({Group(n), Group(n), n == 0 ? std::string() : Group(ParentOf(n)), Number(HasChildren(n, kGroups)),
                    Number(0), Number(Level(n)), Number(0), std::string()});
  }
  return CDbRowSet(8, std::move(rows));
}

CDbRowSet CategoryRows() {
  std::vector<std::vector<DbValue>> rows;
  for (int n = 0; n < kCategories; ++n) {
    std::vector<DbValue> row(16);
    row[0] = Category(n);
    if (n > 0) row[10] = Category(ParentOf(n));
    row[15] = Number(HasChildren(n, kCategories));
    rows.push_back(std::move(row));
  }
  return CDbRowSet(16, std::move(rows));
}

CDbRowSet InfoRightRows(std::mt19937& random) {
  std::vector<std::vector<DbValue>> rows;
  for (int n = 0; n < kInfoRights; ++n) {
    const bool user = n % 10 == 0;
    std::vector<DbValue> row = {Number(n), Category(static_cast<int>(random() % kCategories)), DbValue(),
                                user ? Named('U', random() % 1000) : Group(static_cast<int>(random() % kGroups))};
    for (int flag = 0; flag < 16; ++flag) row.push_back(Number(random() % 2));
    row.push_back(Number(user ? 1 : 0));
    rows.push_back(std::move(row));
  }
  return CDbRowSet(21, std::move(rows));
}

CDbRowSet OpRightRows(std::mt19937& random) {
  std::vector<std::vector<DbValue>> rows;
  for (int n = 0; n < kOpRights; ++n) {
    std::vector<DbValue> row = {Number(n), std::string("G"), Group(static_cast<int>(random() % kGroups)),
                                Group(static_cast<int>(random() % kGroups))};
    for (int flag = 0; flag < 9; ++flag) row.push_back(Number(random() % 2));
    row.push_back(Number(0));
    row.push_back(Number(random() % 2));
    rows.push_back(std::move(row));
  }
  return CDbRowSet(15, std::move(rows));
}

struct Model {
  keelbrin::testing::FakeDatabase database;
  CDataConnectionPool pool{database.Connector()};
  CUserRightMgr rights;
  CDbRowSet infoRights[2];  // the rights loaded first, and others

  Model() {
    std::mt19937 random(42);
    database.SetRows("dbo.spQryAllGroup", GroupRows());
    database.SetRows("dbo.spQryAllInfoSort", CategoryRows());
    infoRights[0] = InfoRightRows(random);
    database.SetRows("dbo.spQryAllOpRight", OpRightRows(random));
    std::mt19937 otherRandom(43);
    infoRights[1] = InfoRightRows(otherRandom);
    ServeInfoRights(0);
    pool.Open("fake", 2, 2);
    CDealBase::Init(&pool, nullptr, nullptr);
    rights.Init();
  }
  void ServeInfoRights(int set) { database.SetRows("dbo.spQryAllInfoRight", infoRights[set]); }
};

Model& TheModel() {
  static Model model;
  return model;
}

// A user in three random groups, asking about a random leaf-side category or target group.
struct Ask {
  std::string user;
  std::vector<std::string> groups;
  std::string code;
};

std::vector<Ask> MakeAsks(unsigned seed, bool categories) {
  std::mt19937 random(seed);
  std::vector<Ask> asks(1024);
  for (Ask& ask : asks) {
    ask.user = Named('U', random() % 1000);
    for (int n = 0; n < 3; ++n) ask.groups.push_back(Group(static_cast<int>(random() % kGroups)));
    ask.code = categories ? Category(static_cast<int>(random() % kCategories)) : Group(static_cast<int>(random() % kGroups));
  }
  return asks;
}

// The reload thread runs while the benchmark's threads check; reloads that change the rights leave the
// rights loaded first in place when they stop.
class Reloader {
 public:
  void Start(Model& model, bool changing) {
    if (m_users++ == 0) {
      m_stop = false;
      m_thread = std::thread([this, &model, changing] {
        for (int set = 1; !m_stop.load(); set = 1 - set) {
          if (changing) model.ServeInfoRights(set);
          model.rights.QryAllInfoRight();
          ++m_reloads;
        }
        if (changing) {
          model.ServeInfoRights(0);
          model.rights.QryAllInfoRight();
        }
      });
    }
  }
  void Stop() {
    if (--m_users == 0) {
      m_stop = true;
      m_thread.join();
    }
  }
  long Reloads() const { return m_reloads.load(); }

 private:
  std::atomic<int> m_users{0};
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_reloads{0};
  std::thread m_thread;
};

Reloader g_reloader;

template <bool kInfo>
void RightsCheck(benchmark::State& state) {
  CUserRightMgr& rights = TheModel().rights;
  const bool reload = state.range(0) != 0;
  if (reload && state.thread_index() == 0) g_reloader.Start(TheModel(), state.range(0) == 2);
  const std::vector<Ask> asks = MakeAsks(static_cast<unsigned>(state.thread_index()) + 1, kInfo);
  std::size_t next = 0;
  for (auto _ : state) {
    const Ask& ask = asks[next++ % asks.size()];
    const int result = kInfo ? rights.IsHasInfoRight(ask.user.c_str(), ask.groups, 0x18, ask.code.c_str(), "")
                             : rights.IsHasOpRight(ask.user.c_str(), ask.groups, 'G', 0x20, ask.code.c_str());
    benchmark::DoNotOptimize(result);
  }
  if (reload && state.thread_index() == 0) {
    g_reloader.Stop();
    state.counters["reloads"] = static_cast<double>(g_reloader.Reloads());
  }
  state.SetItemsProcessed(state.iterations());
}

// The yardstick of a check: one look-up of a 64-bit key in a std::unordered_map holding as many entries as
// the eight threads ask different questions, under the same threads and reloads as the checks.
struct LookupTable {
  std::vector<std::uint64_t> keys;
  std::unordered_map<std::uint64_t, int> map;

  LookupTable() {
    std::mt19937_64 random(7);
    while (map.size() < 8 * 1024) {
      const std::uint64_t key = random();
      if (map.emplace(key, static_cast<int>(map.size())).second) keys.push_back(key);
    }
  }
};

void MapLookup(benchmark::State& state) {
  static const LookupTable table;
  const bool reload = state.range(0) != 0;
  if (reload && state.thread_index() == 0) g_reloader.Start(TheModel(), state.range(0) == 2);
  std::vector<std::uint64_t> keys;
  std::mt19937 random(static_cast<unsigned>(state.thread_index()) + 1);
  for (int n = 0; n < 1024; ++n) keys.push_back(table.keys[random() % table.keys.size()]);
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(table.map.find(keys[next++ % keys.size()]));
  if (reload && state.thread_index() == 0) g_reloader.Stop();
  state.SetItemsProcessed(state.iterations());
}

// The decisions of every question the benchmark's threads ask, each asked twice (worked out, then from the
// cache) on a thread of its own, folded into one number; any change of a decision changes it.
constexpr int kCheckedThreads = 8;
constexpr std::uint64_t kRecordedDecisions = 0x62A3FD15CBDD8689ULL;

std::uint64_t DecisionsDigest() {
  std::uint64_t digest = 0xCBF29CE484222325ULL;
  const auto fold = [&digest](int decision) {
    digest = (digest ^ static_cast<std::uint32_t>(decision)) * 0x100000001B3ULL;
  };
  std::thread([&] {
    CUserRightMgr& rights = TheModel().rights;
    for (int thread = 0; thread < kCheckedThreads; ++thread) {
      for (const bool info : {true, false}) {
        for (const Ask& ask : MakeAsks(static_cast<unsigned>(thread) + 1, info)) {
          for (int time = 0; time < 2; ++time) {
            fold(info ? rights.IsHasInfoRight(ask.user.c_str(), ask.groups, 0x18, ask.code.c_str(), "")
                      : rights.IsHasOpRight(ask.user.c_str(), ask.groups, 'G', 0x20, ask.code.c_str()));
          }
        }
      }
    }
  }).join();
  return digest;
}

BENCHMARK(MapLookup)->Name("MapLookupBaseline")->DenseRange(0, 2)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(RightsCheck<true>)->Name("InfoRightCheck")->DenseRange(0, 2)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(RightsCheck<false>)->Name("OpRightCheck")->DenseRange(0, 2)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const std::uint64_t digest = DecisionsDigest(); digest != kRecordedDecisions) {
    std::fprintf(stderr, "the checks decide otherwise than recorded (digest %016llx)\n",
                 static_cast<unsigned long long>(digest));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
