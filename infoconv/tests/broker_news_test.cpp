// Broker news: runs of a broker item over canned answers, the local index copy, the texts and their broadcast
// records, the topic indexes and their stamps; and one run of texts, links and broker news end to end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "UdpReceiver.h"
#include "data/BroadcastStore.h"
#include "data/IpxBroadcast.h"
#include "data/LinkIndex.h"
#include "info_run_support.h"
#include "process_wide_locks.h"
#include "views/InfoConversion.h"

namespace {

using namespace sifterra_test;
using sifterra::ServerIndexEntry;

ServerIndexEntry IndexEntry(const char* name, const char* code) {
  ServerIndexEntry entry{};
  win::CopyToField(entry.Name, name);
  win::CopyToField(entry.Code, code);
  return entry;
}

TEST(BrokerKindTest, TheEntryOfTheTypeElseTheFirstCutAtACharacter) {
  const std::vector<ServerIndexEntry> entries = {IndexEntry("公司公告", "gg"),
                                                 IndexEntry("研究报告摘要很长的名字", "yj")};
  const struct {
    const char* type;
    std::string kind;
  } cases[] = {{"gg", "公司公告"}, {"yj", "研究报告摘要很长的"}, {"xx", "公司公告"}};
  for (const auto& c : cases) EXPECT_EQ(sifterra::BrokerKind(entries, c.type), c.kind) << c.type;
  EXPECT_EQ(sifterra::BrokerKind({IndexEntry("a12345678901234567890", "x")}, "x"), "a12345678901234567");
  EXPECT_EQ(sifterra::BrokerKind({}, "gg"), "");
}

class BrokerNewsTest : public InfoRunTest {
 protected:
  // Texts answer the rows of texts_, topic queries (those naming a type) those of topics_.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InfoRunTest::SetUp());
    client_->SetHandler("QryInfoList", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      const std::string type = request.m_pBody->GetValue("Info/Type").GetString();
      std::vector<Fields> rows;
      for (const ListedInfo& info : type.empty() ? texts_ : topics_) rows.push_back(ListRow(info));
      if (!type.empty()) topicTypes_.push_back(type);
      return ElementsAnswer("Infos/Info", rows);
    });
  }
  void Run(const char* category = "brka001") {
    date_ = 20060701;
    time_ = 0;
    view_->ConvertBrokerNews(category, 0, date_, time_);
  }
  // The code table of market 1 knows 600000, so texts naming it are filed into its code news index.
  void KnowPufa() {
    sifterra::CodeRecord pufa{};
    win::CopyToField(pufa.code, "600000");
    win::CopyToField(pufa.name, "浦发银行");
    win::CopyToField(pufa.market, "SH");
    resource_->m_Markets.Replace(1, std::make_shared<const sifterra::CodeTable>(1, pufa));
    resource_->m_Markets.SetEnabled(1, 1);
  }
  // The day's broadcast records' data, as the memory holds it.
  std::string StoreData() {
    const sifterra::BroadcastStore* store = view_->BroadcastStore();
    return std::string(store->Memory() + sifterra::kStoreDataOffset, static_cast<std::size_t>(store->Header().dataSize));
  }

  std::vector<ListedInfo> texts_ = {{5}};
  std::vector<ListedInfo> topics_;
  std::vector<std::string> topicTypes_;
  int date_ = 0, time_ = 0;
};

TEST_F(BrokerNewsTest, ACategoryMatchingWhenCaseIsIgnoredIsConverted) {
  const struct {
    const char* name;
    const char* category;
    const char* end;
  } cases[] = {{"no such category", "brkb001", "没找到相应的设置..."}, {"another case", "brka001", "晨会纪要转换完成"}};
  for (const auto& c : cases) {
    Run(c.category);
    EXPECT_EQ(Reports().back(), c.end) << c.name;
  }
  EXPECT_EQ(Bytes("news\\nbrka001\\10012006\\id000000\\5.htt"), content_.substr(0, 12));
  EXPECT_EQ(date_, 20060715);
  EXPECT_EQ(time_, 93000);
  EXPECT_EQ(Reported("此次查询转换完毕(5 10012006)"), 1) << "a short list ends its texts at the record too";
  int count = 0;
  EXPECT_NE(sifterra::ReadTitleRecords(Home("news\\nbrka001\\qorka001.idx").c_str(), count, 80), nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(topicTypes_, (std::vector<std::string>{"gg", "yj"}));
}

// A code news index that cannot be written (a folder in its place).
TEST_F(BrokerNewsTest, ACodeNewsIndexThatCannotBeWrittenEndsTheTextsBeforeTheRecord) {
  const std::filesystem::path blocked = win::MapPathForCreate(Home("news\\nidx_sh\\600000.hti"));
  std::filesystem::create_directory(blocked);
  KnowPufa();
  Run();
  EXPECT_EQ(Reported("写入索引文件失败,中止本次转换..."), 1);
  EXPECT_TRUE(std::filesystem::is_directory(blocked)) << "the failed file was trimmed away";
  EXPECT_FALSE(Exists("news\\nbrka001\\10012006\\id000000\\5.htt")) << "the next run converts it again";
  EXPECT_EQ(date_, 20060701);
}

// A text file that cannot be written (a file-size limit below the second text's length, as on a nearly full
// disk): the texts end before the record and nothing of it is filed.
TEST_F(BrokerNewsTest, ATextThatCannotBeWrittenEndsTheTextsBeforeTheRecord) {
  constexpr int kLongText = 70000;
  KnowPufa();
  content_ += std::string(kLongText, 'x');
  texts_ = {{5, "2006-07-14 09:00:05"}, {6, "2006-07-14 09:00:06", "正常", "gg", kLongText}};
  const std::string outcome = zyltest::InChildUnderFileSizeLimit(64 * 1024, [this] {
    Run();
    return std::to_string(Reported("写入正文失败,中止本次转换...")) + " " + std::to_string(date_) + " " +
           std::to_string(time_);
  });
  EXPECT_EQ(outcome, "1 20060714 90005");
  EXPECT_FALSE(Exists("news\\nbrka001\\10012006\\id000000\\6.htt"));
  EXPECT_EQ(Records("news\\nidx_sh\\600000.hti"), 1);
  EXPECT_EQ(TextsIndexedButMissing(), std::vector<std::string>{});
}

// An index copy that cannot be written (a folder in its place).
TEST_F(BrokerNewsTest, AnIndexCopyThatCannotBeWrittenIsNotReportedCopied) {
  std::filesystem::create_directories(win::MapPathForCreate(Home("news\\nbrka001\\qorka001.idx")));
  Run();
  const std::vector<std::string> reports = Reports();
  const auto startingWith = [&](const std::string& start) {
    return std::count_if(reports.begin(), reports.end(),
                         [&](const std::string& text) { return text.starts_with(start); });
  };
  EXPECT_EQ(startingWith("写入券商信息索引:"), 1);
  EXPECT_EQ(startingWith("转换券商信息索引:"), 0);
}

// A topic file whose stamp cannot be set (here the newest record's input time is no time) keeps its records,
// and the entry says the stamp failed.
TEST_F(BrokerNewsTest, ATopicFileThatCannotBeStampedIsReported) {
  texts_.clear();
  resource_->m_Settings.m_nInfoMode = 1;
  resource_->m_arrChildSort[2].IndexEntries = {IndexEntry("公司公告", "gg")};
  std::vector<Fields> rows = {ListRow({6, "2006-07-14 09:00:00"}), ListRow({7, "2006-07-14 09:30:00"})};
  rows.back()[5].second = "x";
  client_->SetHandler("QryInfoList", [rows](const CClntRequest& request) -> zylhost::QorAnswer {
    const bool topic = std::string(request.m_pBody->GetValue("Info/Type").GetString()) == "gg";
    return ElementsAnswer("Infos/Info", topic ? rows : std::vector<Fields>{});
  });
  Run();
  EXPECT_TRUE(Exists("news\\nbrka001\\tpgg.hti"));
  EXPECT_EQ(Reported("写入索引文件失败:公司公告(gg)"), 1);
}

// Locks of the process, as NFS makes every lock (fcntl): closing any descriptor of a file drops them.  Each
// lock taken is watched while the descriptor it was taken on stays open, and every later lock first looks
// whether the watched ones are still held.
struct ProcessLocksWatch {
  struct Hold {
    int descriptor;
    dev_t device;
    ino_t inode;
  };
  static inline std::mutex mutex;
  static inline std::vector<Hold> holds;
  static inline int looks = 0;
  static inline bool lost = false;

  // Whether the hold's descriptor is still the one locked: a locked one is marked with this process as its
  // owner, which a file opened anew under the same number does not have.
  static bool StillOpen(const Hold& hold) {
    struct stat opened {};
    return ::fstat(hold.descriptor, &opened) == 0 && opened.st_dev == hold.device && opened.st_ino == hold.inode &&
           ::fcntl(hold.descriptor, F_GETOWN) == ::getpid();
  }
  // Every file lock of the process is taken through the watch while it lives.
  ProcessLocksWatch() {
    holds.clear();
    looks = 0;
    lost = false;
    win::SetFileLockPrimitive(&Lock);
  }
  ~ProcessLocksWatch() { win::SetFileLockPrimitive(nullptr); }
  ProcessLocksWatch(const ProcessLocksWatch&) = delete;
  ProcessLocksWatch& operator=(const ProcessLocksWatch&) = delete;

  static int Lock(int descriptor, int operation) {
    const std::lock_guard guard(mutex);
    std::erase_if(holds, [&](const Hold& hold) { return hold.descriptor == descriptor || !StillOpen(hold); });
    for (const Hold& hold : holds) {
      ++looks;
      lost |= !LockedByThisProcess(hold.inode);
    }
    if (ProcessWideLock(descriptor, operation) != 0) return -1;
    struct stat opened {};
    if (!(operation & LOCK_UN) && ::fstat(descriptor, &opened) == 0 && ::fcntl(descriptor, F_SETOWN, ::getpid()) == 0)
      holds.push_back({descriptor, opened.st_dev, opened.st_ino});
    return 0;
  }
};

TEST_F(BrokerNewsTest, TheIndexCopyIsKeptWhileItHoldsEveryServerEntry) {
  const std::string path = Home("news\\nbrka001\\qorka001.idx");
  std::filesystem::create_directories(std::filesystem::path(win::MapPathForCreate(path)).parent_path());
  const struct {
    const char* name;
    std::vector<ServerIndexEntry> local;
    bool kept;
  } cases[] = {
      {"another order and case", {IndexEntry("研究报告摘要很长的名字", "YJ"), IndexEntry("公司公告", "gg")}, true},
      {"one entry missing", {IndexEntry("公司公告", "gg")}, false},
      {"a third entry",
       {IndexEntry("公司公告", "gg"), IndexEntry("研究报告摘要很长的名字", "yj"), IndexEntry("x", "x")},
       false},
  };
  for (const auto& c : cases) {
    std::vector<ServerIndexEntry> local = c.local;
    sifterra::WriteTitleFile(path.c_str(), reinterpret_cast<char*>(local.data()), static_cast<int>(local.size()), 80, 1,
                             nullptr, nullptr, nullptr, 0, 1, 0);
    const std::string before = Bytes("news\\nbrka001\\qorka001.idx");
    Run();
    EXPECT_EQ(Bytes("news\\nbrka001\\qorka001.idx") == before, c.kept) << c.name;
  }
}

TEST_F(BrokerNewsTest, AnEntryFrom995OnGetsNoTopicFile) {
  resource_->m_arrChildSort[2].IndexEntries = {IndexEntry("公司公告", "gg"), IndexEntry("其他", "qt995"),
                                               IndexEntry("更多", "x999")};
  topics_ = {{6}, {7}};
  Run();
  EXPECT_EQ(Records("news\\nbrka001\\tpgg.hti"), 2);
  EXPECT_EQ(topicTypes_, std::vector<std::string>{"gg"});
}

TEST_F(BrokerNewsTest, ASubtitleWithTheMarqueeBroadcastsAsTheMarquee) {
  const struct {
    const char* name;
    std::string content;
    bool marquee;
  } cases[] = {{"the marquee alone keeps the type", "走马灯说明", false},
               {"a subtitle with the marquee", "副标题走马灯说明", true}};
  resource_->m_Settings.m_nInfoMode = 0;
  for (const auto& c : cases) {
    content_ = c.content;
    Run();
    const std::string data = StoreData();
    EXPECT_EQ(data.find("走马灯") != std::string::npos, c.marquee) << c.name;
    EXPECT_NE(data.find("\\news\\nbrka001\\10012006\\id000000\\5.htt"), std::string::npos) << c.name;
  }
}

TEST_F(BrokerNewsTest, ALongAnswerOfOneEarlierDayStampsTheTopicFileTodayAtZero) {
  texts_.clear();
  const struct {
    const char* name;
    int count;
    int trimmed;  // records changed before the 15-day floor
    int date, time;
  } cases[] = {{"150 of one earlier day, some trimmed", 150, 50, 20060715, 0},
               {"150 kept whole", 150, 0, 20060710, 93000},
               {"100 trimmed", 100, 50, 20060710, 93000}};
  for (const auto& c : cases) {
    std::filesystem::remove(win::MapPath(Home("news\\nbrka001\\tpgg.hti")));
    topics_.clear();
    for (int i = 1; i <= c.count; ++i) topics_.push_back({i, "2006-07-10 09:30:00"});
    std::vector<Fields> rows;
    for (int i = 0; i < c.count; ++i) {
      rows.push_back(ListRow(topics_[static_cast<std::size_t>(i)]));
      if (i < c.trimmed) rows.back()[4].second = "2006-06-01 09:30:00";
    }
    client_->SetHandler("QryInfoList", [rows](const CClntRequest& request) -> zylhost::QorAnswer {
      if (std::string(request.m_pBody->GetValue("Info/Type").GetString()) != "gg")
        return ElementsAnswer("Infos/Info", {});
      return ElementsAnswer("Infos/Info", rows);
    });
    Run();
    int length = 0, date = 0, time = 0;
    ASSERT_TRUE(CZylSifterra_View::GetFileStamp(Home("news\\nbrka001\\tpgg.hti").c_str(), &length, &date, &time))
        << c.name;
    EXPECT_EQ(Records("news\\nbrka001\\tpgg.hti"), c.count - c.trimmed) << c.name;
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
  }
}

// The broadcast switched on, to one network that reaches the test's receiver.
class InfoRunEndToEndTest : public BrokerNewsTest {
 protected:
  void PrepareHome() override {
    WriteHomeFile("C:\\ZylQor\\ZYLCONFIG\\IPXFLAG.REG", "");
    sifterra::QorHostSettings host{};
    host.ipxSocketBase = receiver_.Port() - sifterra::kIpxSocketOffset;
    host.ipxNetworkCount = 1;
    win::CopyToField(host.ipxNetworks[0], "00000001");
    WriteHomeFile("C:\\ZylQor\\zylconfig\\zylQorset.set", {reinterpret_cast<const char*>(&host), sizeof host});
    WriteHomeFile("C:\\ZylQor\\zylconfig\\Sifterra.INI", "[播报网段]\r\n00000001=127.255.255.255\r\n");
  }
  const nettest::UdpReceiver receiver_;
};

TEST_F(InfoRunEndToEndTest, TextsLinksAndBrokerNewsGiveTheirFilesTheDaysRecordsAndTheDatagrams) {
  texts_ = {{1}, {2, "2006-07-15 09:30:00", "正常", "yj"}};
  Answer("InfoIndex!QueryList", "InfoIndexs/Idx",
         {{{"ID", "1"}, {"InfoID", "1 10012006"}, {"SubType", "2"}, {"Reserved", "研究报告"}, {"OnK", "Fa"},
           {"CodeType", "SH"}, {"Code", "600000"}, {"Title", "标题"}, {"Offset", "0"}, {"Length", "0"},
           {"LinkTime", "2006-07-15 09:30:00"}, {"InputTime", "2006-07-15 09:30:00"}, {"Status", "正常"}}});
  const ProcessLocksWatch watch;  // as on NFS: every hold below keeps its lock up to its file's writing
  int date = 0, time = 0;
  view_->ConvertInfoText(RowOf(202), date, time);
  date = time = 0;
  view_->ConvertLinks(RowOf(203), date, time);
  texts_ = {{3}};
  topics_ = {{3}};
  Run();
  EXPECT_GT(ProcessLocksWatch::looks, 0);
  EXPECT_FALSE(ProcessLocksWatch::lost) << "a hold's lock was dropped (a descriptor of its file closed) while held";

  for (const char* text : {"basedata\\info\\10012006\\id000000\\1.htt", "basedata\\info\\10012006\\id000000\\2.htt",
                           "news\\nbrka001\\10012006\\id000000\\3.htt"}) {
    int length = 0, stampDate = 0, stampTime = 0;
    EXPECT_TRUE(CZylSifterra_View::GetFileStamp(Home(text).c_str(), &length, &stampDate, &stampTime)) << text;
    EXPECT_EQ(stampDate * 1000000LL + stampTime, 20060715093000LL) << text;
  }
  EXPECT_EQ(Records("basedata\\info\\info_011.hti"), 2);
  EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), 2);
  EXPECT_EQ(Records("basedata\\info\\link_sh\\sh600000.hlk"), 1);
  EXPECT_EQ(Records("news\\nbrka001\\tpgg.hti"), 1);
  int links = 0;
  EXPECT_NE(sifterra::ReadTitleRecords(Home("news\\ZylQorLink.Idx").c_str(), links, sizeof(sifterra::tagLinkIndex)),
            nullptr);
  EXPECT_EQ(links, 1);
  EXPECT_EQ(view_->BroadcastStore()->Header().count, 3);
  EXPECT_EQ(sifterra::ReadBroadcastFile(Home("news\\NMemInfo.htb").c_str()).header.count, 3);
  std::vector<std::string> datagrams;
  while (auto datagram = receiver_.Receive(datagrams.empty() ? 1000 : 100)) datagrams.push_back(*datagram);
  ASSERT_EQ(datagrams.size(), 3u);
  EXPECT_NE(datagrams[2].find("..\\news\\nbrka001\\10012006\\id000000\\3.htt"), std::string::npos);
}

}  // namespace
