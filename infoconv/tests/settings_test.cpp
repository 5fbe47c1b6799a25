// The items and the settings files: "sifterra.set" written and read back, the broker list merged in, and the
// host's settings file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/SifterraSettings.h"
#include "sifterra_test_support.h"

namespace {

using namespace sifterra_test;
using sifterra::SifterraItem;

// The files as the module names them, relative to the host's folder "C:\ZylQor\bin".
constexpr const char* kSettings = sifterra::kSettingsFile;
constexpr const char* kBrokers = sifterra::kBrokerListFile;
// 13 days back from 13 August is 31 July, and 7 more make 24 July. Default items start at this
// day, and the merge lifts older information dates to it.
constexpr int kCutOff = 20100724;  // 20 days before

// Takes the item's whole memory, padding included, so a comparison also catches stray bytes that a
// field-by-field check would miss.
std::string ItemBytes(const SifterraItem& item) { return {reinterpret_cast<const char*>(&item), sizeof item}; }

// A settings file's header: kind 1, records of 320 bytes, the global settings in the key fields.
std::string SettingsHeader(int count, int interval) {
  // The first key starts at offset 64 and the last key at 80, so the record interval lies at 72
  // and the automatic download flag at 80.
  return TitleHeaderBytes(1, 320, count, Le32(1) + Le32(1) + Le32(interval) + Le32(0),
                          Le32(0) + Le32(1) + Le32(1) + Le32(0), 0, 0, 0);
}

class SettingsTest : public SifterraFilesTest {
 protected:
  void WriteBrokers(std::string_view text) { WriteBytes(kBrokers, text); }

  // The order matters: the defaults come first and the loader then works on that list, so a
  // refused settings file leaves the defaults standing.
  std::vector<SifterraItem> Load() {
    std::vector<SifterraItem> items = sifterra::DefaultItems(kAugust13th2010Date);
    sifterra::LoadUserSettings(kSettings, kBrokers, kAugust13th2010Date, items, settings_);
    return items;
  }

  sifterra::GlobalSettings settings_;
};

TEST_F(SettingsTest, DefaultItemsSavedMatchTheHandWorkedBytesAndReadBackByteForByte) {
  const std::vector<SifterraItem> items = sifterra::DefaultItems(kAugust13th2010Date);
  ASSERT_EQ(items.size(), 15u);
  ASSERT_TRUE(sifterra::SaveSettings(kSettings, items, {}));
  const std::string bytes = Bytes("C:\\ZylQor\\zylconfig\\sifterra.set");
  ASSERT_EQ(bytes.size(), 108u + 15u * 320u);
  EXPECT_EQ(bytes.substr(0, 108), SettingsHeader(15, 50));

  // The record is written out in file order: the last run's date and time, then mode 2 and
  // interval 1, a daily item, and further on two extra runs at 09:10 and 12:30. The pieces add up
  // to 320 bytes.
  const std::string holdings = Le32(103) + "\x01\x01\x01" + Zeros(1) + Le32(0) +
                               Field("品种持仓目录及个股持仓基金", 32) + Zeros(4 + 48) + Le32(kCutOff) + Le32(92500) +
                               Le32(2) + Le32(1) + Zeros(64) + Zeros(4) + Le32(0) + Le32(0) + "\x01" + Zeros(3) +
                               Le32(0) + Le32(91000) + "\x01" + Zeros(3) + Le32(0) + Le32(123000) + Zeros(88) +
                               Le32(0) + Le32(0) + Zeros(4) + Le32(0) + Le32(0);
  EXPECT_EQ(bytes.substr(108 + 4 * 320, 320), holdings);
  const std::string textIndex = Le32(202) + "\x02\x01\x01" + Zeros(1) + Le32(0) + Field("信息正文资料索引", 32) +
                                Zeros(4 + 48) + Le32(kCutOff) + Le32(0) + Le32(0) + Le32(6) + Zeros(64) + Zeros(4) +
                                Le32(0) + Le32(90500) + Zeros(24) + Zeros(88) + Le32(0) + Le32(0) + "\x01" + Zeros(3) +
                                Le32(kCutOff) + Le32(123000);
  EXPECT_EQ(bytes.substr(108 + 13 * 320, 320), textIndex);
  // Offset 184 inside a record is the fixed time, here 16:00:00. It is looked at by offset because
  // these two items are not spelled out whole.
  EXPECT_EQ(ReadLe32(bytes, 108 + 2 * 320 + 184), 160000) << "item 101's fixed time";
  EXPECT_EQ(ReadLe32(bytes, 108 + 6 * 320 + 184), 15400);

  sifterra::GlobalSettings read;
  // A value that the file does not hold, so the 1 found below must have come from the file and not
  // from the object's own default.
  read.m_nFundMode = 7;
  const std::vector<SifterraItem> back = sifterra::ReadSettingsFile(kSettings, read);
  ASSERT_EQ(back.size(), 15u);
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(ItemBytes(back[i]), ItemBytes(items[i])) << i;
  EXPECT_EQ(read.m_nFundMode, 1);
}

TEST_F(SettingsTest, SavingReplacesTheFileWholeAndReportsAFailure) {
  std::vector<SifterraItem> items = sifterra::DefaultItems(kAugust13th2010Date);
  ASSERT_TRUE(sifterra::SaveSettings(kSettings, items, {}));
  // Fewer items than before: without a full replacement, old records would remain behind the third
  // and the size would stay above 1068 bytes.
  items.resize(3);
  sifterra::GlobalSettings changed;
  changed.m_bAutoDownload = 1;
  ASSERT_TRUE(sifterra::SaveSettings(kSettings, items, changed));
  const std::string bytes = Bytes(kSettings);
  EXPECT_EQ(bytes.size(), 108u + 3u * 320u);
  EXPECT_EQ(ReadLe32(bytes, 80), 1);
  // The folder does not exist and saving does not make it, so the failure has to reach the caller
  // as false.
  EXPECT_FALSE(sifterra::SaveSettings("C:\\missing\\zylconfig\\sifterra.set", items, {}));
}

// The interval is held between 50 and 2000 when the file is read, so a value edited by hand, even
// a negative one, ends at the nearer limit.
TEST_F(SettingsTest, RecordIntervalIsBroughtIntoRange) {
  const struct {
    int stored;
    int loaded;
  } cases[] = {{10, 50}, {5000, 2000}, {300, 300}, {-1, 50}};
  const SifterraItem item = sifterra::DefaultItems(kAugust13th2010Date)[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteBytes(kSettings, SettingsHeader(1, c.stored) + ItemBytes(item));
    sifterra::GlobalSettings settings;
    ASSERT_EQ(sifterra::ReadSettingsFile(kSettings, settings).size(), 1u);
    EXPECT_EQ(settings.m_nRecordInterval, c.loaded);
  }
}

TEST_F(SettingsTest, ItemIntervalsAreBroughtIntoTheDialogsRange) {
  // The two arrays run in parallel and the header's count of 8 must match them. 0x80000000 is the
  // smallest int, so it must go to 1 and not wrap round to the upper limit.
  const int stored[] = {0, -7, 1001, 0x7fffffff, static_cast<int>(0x80000000), 1, 1000, 6};
  const int loaded[] = {1, 1, 1000, 1000, 1, 1, 1000, 6};
  std::string bytes = SettingsHeader(8, 300);
  for (int interval : stored) {
    SifterraItem item = sifterra::DefaultItems(kAugust13th2010Date)[0];
    item.interval = interval;
    bytes += ItemBytes(item);
  }
  WriteBytes(kSettings, bytes);
  const std::vector<SifterraItem> items = sifterra::ReadSettingsFile(kSettings, settings_);
  ASSERT_EQ(items.size(), 8u);
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].interval, loaded[i]) << stored[i];
}

TEST_F(SettingsTest, DamagedSettingsFilesLeaveTheDefaults) {
  const SifterraItem item = sifterra::DefaultItems(kAugust13th2010Date)[0];
  // The header carries interval 300 while the default is 50, so finding 50 after loading shows
  // that nothing was taken from a refused header.
  std::string otherMark = SettingsHeader(1, 300) + ItemBytes(item);
  otherMark[0] = 'z';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a count beyond the file", SettingsHeader(2, 300) + ItemBytes(item)},
      {"a negative count", SettingsHeader(-1, 300) + ItemBytes(item)},
      {"a huge count", SettingsHeader(0x7fffffff, 300) + ItemBytes(item)},
      {"another mark", otherMark},
      {"another record size", TitleHeaderBytes(1, 300, 1, "", "", 0, 0, 0) + ItemBytes(item)},
      {"a short header", SettingsHeader(1, 300).substr(0, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(kSettings, c.bytes);
    // The member outlives one round of the loop; without the reset, a value taken from one damaged
    // file would be blamed on the next.
    settings_ = {};
    const std::vector<SifterraItem> items = Load();
    EXPECT_EQ(items.size(), 15u);
    EXPECT_EQ(settings_.m_nRecordInterval, 50);
  }
}

TEST_F(SettingsTest, BrokerNamesMergeIntoTheItems) {
  std::vector<SifterraItem> stored = sifterra::DefaultItems(kAugust13th2010Date);
  // The second argument is the item's place in the list. The type follows from it as 300 plus the
  // place, so place 17 gives 317.
  SifterraItem stale = sifterra::NewBrokerItem("stale", 15, 20100101);
  SifterraItem fresh = sifterra::NewBrokerItem("fresh", 16, 20100801);
  fresh.lastInfoTime = 93000;
  stored.push_back(stale);
  stored.push_back(fresh);
  ASSERT_TRUE(sifterra::SaveSettings(kSettings, stored, {}));
  WriteBrokers("[券商信息转出]\n转出数量=4\n[信息代码]\n信息0名=STALE\n信息1名=fresh\n信息2名=\n信息3名=NewOne\n");

  const std::vector<SifterraItem> items = Load();
  // 15 defaults and two stored brokers make 17. STALE and fresh match stored items whatever their
  // case, the empty name is passed over, and NewOne is added in lower case as the 18th.
  ASSERT_EQ(items.size(), 18u);
  EXPECT_EQ(items[15].lastInfoDate, kCutOff) << "a date before the cut-off day moves to it";
  EXPECT_EQ(items[15].lastInfoTime, 123000);
  EXPECT_EQ(items[16].lastInfoDate, 20100801) << "a later date with the flag set stays";
  EXPECT_EQ(items[16].lastInfoTime, 93000);
  EXPECT_EQ(ItemBytes(items[17]), ItemBytes(sifterra::NewBrokerItem("newone", 17, kCutOff)));
  EXPECT_EQ(items[17].type, 317);
  EXPECT_EQ(items[17].category, 3);
  EXPECT_EQ(items[17].interval, 12);
}

TEST_F(SettingsTest, BrokerNamesWithoutASettingsFileAreAppendedAsTheyCome) {
  WriteBrokers(
      "[券商信息转出]\n转出数量=3\n[信息代码]\n信息0名=abc\n信息1名=ABC\n"
      "信息2名=一二三四五六七八九十一二三四五六七八九十\n");
  // With no stored file the names are not compared with each other, so abc and ABC become two
  // items. A two-byte character does not fit into the 31st byte, so the long name keeps 15
  // characters, 30 bytes.
  const std::vector<SifterraItem> items = Load();
  ASSERT_EQ(items.size(), 18u);
  EXPECT_STREQ(items[15].name, "abc");
  EXPECT_STREQ(items[16].name, "abc") << "listed twice, two items";
  EXPECT_EQ(items[16].type, 316);
  EXPECT_STREQ(items[17].name, "一二三四五六七八九十一二三四五") << "31 bytes cut at a character boundary";

  // The stated number decides, not the names present: with 0, the name that is still listed is not
  // read.
  WriteBrokers("[券商信息转出]\n转出数量=0\n[信息代码]\n信息0名=abc\n");
  EXPECT_EQ(Load().size(), 15u);
}

TEST_F(SettingsTest, AtMostTwentyBrokerNames) {
  std::string ini = "[券商信息转出]\n转出数量=25\n[信息代码]\n";
  for (int i = 0; i < 25; ++i) ini += "信息" + std::to_string(i) + "名=b" + std::to_string(i) + "\n";
  WriteBrokers(ini);
  const std::vector<std::string> names = sifterra::ReadBrokerNames(kBrokers);
  // The limit cuts from the end: numbering starts at 0, so the twentieth name is b19.
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.back(), "b19");
}

TEST_F(SettingsTest, HostSettingsGiveTheHeadAndTheMarketFlags) {
  // The head is 560 bytes. Its 600 at offset 536 is where the first market block starts and its
  // 3616 at offset 540 is the length of a block, which is why 40 zero bytes follow the head.
  const std::string head = Zeros(192) + Le32(5) + Le32(2) + Field("0000000A", 12) + Field("0000000B", 12) +
                           Zeros(10 * 12) + Zeros(192) + Le32(600) + Le32(3616) + Zeros(16);
  std::string file = head + Zeros(40);
  // A block opens with its flag as a 32-bit integer; 4 + 3612 bytes give the 3616 announced in the
  // head.
  for (int slot = 0; slot < 12; ++slot) file += Le32(slot == 0 || slot == 1 || slot == 6 ? 1 : 0) + Zeros(3612);
  WriteBytes("C:\\ZylQor\\zylconfig\\zylQorset.set", file);

  sifterra::MarketSlots slots;
  sifterra::QorHostSettings copy{};
  EXPECT_EQ(sifterra::ReadHostSettings("C:\\ZylQor", &copy, slots), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&copy), sizeof copy), head);
  EXPECT_EQ(copy.ipxSocketBase, 5);
  for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(slots.Enabled(slot), slot == 0 || slot == 1 || slot == 6) << slot;
  EXPECT_EQ(slots.Name(6), "HK");
  EXPECT_EQ(slots.Name(4), "");

  // The file now ends after 544 bytes and names a negative block length, so computed block
  // positions fall outside it on either side. Slot 0 was enabled by the read before, so the 0
  // below shows it was overwritten.
  WriteBytes("C:\\ZylQor\\zylconfig\\zylQorset.set", head.substr(0, 540) + Le32(-100000));
  EXPECT_EQ(sifterra::ReadHostSettings("", nullptr, slots), 0) << "without a home, from the host's folder";
  EXPECT_EQ(slots.Enabled(0), 0) << "blocks outside a short file read as zero";

  // Set by hand to show that a failed read leaves the slots as they were and does not clear them.
  slots.SetEnabled(1, 1);
  EXPECT_EQ(sifterra::ReadHostSettings("C:\\Elsewhere", &copy, slots), -1);
  EXPECT_EQ(slots.Enabled(1), 1);
}

}  // namespace
