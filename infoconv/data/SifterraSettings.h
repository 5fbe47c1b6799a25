// The conversion items and the settings files behind them:
//
// - "..\zylconfig\sifterra.set": a title-file header (kind 1, record size 320) whose key fields hold the six
//   global settings at offsets 64, 68, 72, 80, 84 and 88 (76 is written as 0), followed by the items;
// - "..\zylconfig\Sifterra.INI": the broker information categories merged in as items, section "券商信息转出"
//   key "转出数量" (how many), section "信息代码" keys "信息0名", "信息1名", ...; at most 20 are taken;
// - "<home>\zylconfig\zylQorset.set": the host's settings, read only; its first 560 bytes (QorHostSettings) and
//   the flag at the head of each of its 12 market blocks.
//
// Threads: the user-interface thread; the worker reads the items only while no edit runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CodeTables.h"

namespace sifterra {

constexpr char kSettingsFile[] = "..\\zylconfig\\sifterra.set";
constexpr char kBrokerListFile[] = "..\\zylconfig\\Sifterra.INI";
constexpr int kSifterraItemSize = 320;
constexpr int kMaxBrokerNames = 20;
constexpr int kBrokerNameSize = 32;
constexpr int kShortestRecordInterval = 50;
constexpr int kLongestRecordInterval = 2000;
// An item's interval, in periods of its mode, as the settings dialog takes it.
constexpr int kShortestItemInterval = 1;
constexpr int kLongestItemInterval = 1000;
// Broker items and the information items start their queries 20 days back, at 12:30:00.
constexpr int kDaysBack = 20;
constexpr int kStartInfoTime = 123000;

enum ItemMode : std::int32_t { kMinutes = 0, kHours = 1, kDays = 2, kWeeks = 3, kMonths = 4 };
enum ItemCategory : std::int8_t { kBaseData = 0, kFundData = 1, kInformation = 2, kBrokerInformation = 3 };

// One conversion item: what is converted (type = category * 100 + number) and its schedule.  Dates and times
// are packed; weekdays run from 0 (Sunday) to 6.
struct SifterraItem {
  std::int32_t type;
  std::int8_t category;
  std::uint8_t enabled;
  std::uint8_t special;  // 1: the fixed and extra times apply
  std::uint8_t reserved7;
  std::int32_t updatePoint;
  char name[32];   // a broker item's information category id, lower case
  float progress;  // per cent of the last run
  char progressText[48];
  std::int32_t lastDate;
  std::int32_t lastTime;
  std::int32_t mode;      // ItemMode
  std::int32_t interval;  // periods of the mode
  char remark[64];
  std::uint8_t fixedOn;
  std::uint8_t reserved177[3];
  std::int32_t fixedWeekday;
  std::int32_t fixedTime;
  std::uint8_t extra1On;
  std::uint8_t extra1Done;  // extra run 1 took place on the day of the last run
  std::uint8_t reserved190[2];
  std::int32_t extra1Weekday;
  std::int32_t extra1Time;
  std::uint8_t extra2On;
  std::uint8_t extra2Done;
  std::uint8_t reserved202[2];
  std::int32_t extra2Weekday;
  std::int32_t extra2Time;
  std::uint8_t reserved212[88];
  std::int32_t previousInfoDate;
  std::int32_t previousInfoTime;
  std::uint8_t lastInfoSet;  // 1: the last-info date and time are meaningful
  std::uint8_t reserved309[3];
  std::int32_t lastInfoDate;  // where the next information query starts
  std::int32_t lastInfoTime;
};
static_assert(sizeof(SifterraItem) == kSifterraItemSize);
static_assert(offsetof(SifterraItem, category) == 4);
static_assert(offsetof(SifterraItem, enabled) == 5);
static_assert(offsetof(SifterraItem, special) == 6);
static_assert(offsetof(SifterraItem, updatePoint) == 8);
static_assert(offsetof(SifterraItem, name) == 12);
static_assert(offsetof(SifterraItem, progress) == 44);
static_assert(offsetof(SifterraItem, progressText) == 48);
static_assert(offsetof(SifterraItem, lastDate) == 96);
static_assert(offsetof(SifterraItem, lastTime) == 100);
static_assert(offsetof(SifterraItem, mode) == 104);
static_assert(offsetof(SifterraItem, interval) == 108);
static_assert(offsetof(SifterraItem, remark) == 112);
static_assert(offsetof(SifterraItem, fixedOn) == 176);
static_assert(offsetof(SifterraItem, fixedWeekday) == 180);
static_assert(offsetof(SifterraItem, fixedTime) == 184);
static_assert(offsetof(SifterraItem, extra1On) == 188);
static_assert(offsetof(SifterraItem, extra1Done) == 189);
static_assert(offsetof(SifterraItem, extra1Weekday) == 192);
static_assert(offsetof(SifterraItem, extra1Time) == 196);
static_assert(offsetof(SifterraItem, extra2On) == 200);
static_assert(offsetof(SifterraItem, extra2Done) == 201);
static_assert(offsetof(SifterraItem, extra2Weekday) == 204);
static_assert(offsetof(SifterraItem, extra2Time) == 208);
static_assert(offsetof(SifterraItem, previousInfoDate) == 300);
static_assert(offsetof(SifterraItem, previousInfoTime) == 304);
static_assert(offsetof(SifterraItem, lastInfoSet) == 308);
static_assert(offsetof(SifterraItem, lastInfoDate) == 312);
static_assert(offsetof(SifterraItem, lastInfoTime) == 316);

// The six global settings, kept in the settings file's key fields.
struct GlobalSettings {
  std::int32_t m_nFundMode = 1;                              // 0 "具体项", 1 "报告期"
  std::int32_t m_nInfoMode = 1;                              // 0 "所有记录", 1 "文件日期"
  std::int32_t m_nRecordInterval = kShortestRecordInterval;  // milliseconds
  std::int32_t m_bAutoDownload = 0;
  std::int32_t m_bRecvNotice = 1;
  std::int32_t m_bLanBroadcast = 1;
};

// The 15 default items; their last date (and the information items' last-info date) is today - 20 days.
std::vector<SifterraItem> DefaultItems(int today);
// A new broker item for the name (lower-cased, cut at a character boundary) at the given index of the table.
SifterraItem NewBrokerItem(const char* name, int index, int cutOffDay);

// Writes the settings file under a temporary name and renames it over the old one.  False when that fails;
// the old file is then untouched.
bool SaveSettings(const char* path, const std::vector<SifterraItem>& items, const GlobalSettings& settings);
// The items of a settings file, with its global settings (the record interval brought into 50..2000) taken
// into settings; each item's interval is brought into 1..1000, so a damaged one cannot make the schedule's
// arithmetic overflow or its day stepping run on.  Empty, with settings untouched, for a missing file, a header of another shape or an item
// count that does not fit the file's length.
std::vector<SifterraItem> ReadSettingsFile(const char* path, GlobalSettings& settings);
// The broker names of the INI file: at most 20, each cut to 31 bytes at a character boundary, empty ones
// skipped.
std::vector<std::string> ReadBrokerNames(const char* iniPath);
// The items of the user's settings: the file's items, each broker name found among them brought to a
// last-info date no earlier than 20 days back, each new one appended; without items in the file, the
// defaults in `items` are kept and every broker name appended.
void LoadUserSettings(const char* settingsPath, const char* iniPath, int today, std::vector<SifterraItem>& items,
                      GlobalSettings& settings);

// The first 560 bytes of the host's settings file.
struct QorHostSettings {
  char reserved0[192];
  std::int32_t ipxSocketBase;
  std::int32_t ipxNetworkCount;
  char ipxNetworks[12][12];  // 8 hexadecimal characters each
  char reserved344[192];
  std::int32_t firstMarketBlock;  // file offset of market block 0
  std::int32_t marketBlockDistance;
  char reserved544[16];
};
static_assert(sizeof(QorHostSettings) == 560);
static_assert(offsetof(QorHostSettings, ipxSocketBase) == 192);
static_assert(offsetof(QorHostSettings, ipxNetworkCount) == 196);
static_assert(offsetof(QorHostSettings, ipxNetworks) == 200);
static_assert(offsetof(QorHostSettings, firstMarketBlock) == 536);
static_assert(offsetof(QorHostSettings, marketBlockDistance) == 540);

// Reads "<homeDir>\zylconfig\zylQorset.set" ("..\zylconfig\zylQorset.set" with no home): copies its head to
// copy (may be null), names the market slots and sets each slot's flag from its market block.  -1, with
// nothing changed, when the file cannot be opened; else 0.
int ReadHostSettings(const std::string& homeDir, QorHostSettings* copy, MarketSlots& slots);

}  // namespace sifterra
