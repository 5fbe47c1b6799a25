/*
 * Keeps the table of conversion items and the global settings, and moves them between memory and
 * the settings files. The caller starts LoadUserSettings with the default items in the table;
 * stored items replace them when there are some, and the broker names of the INI file are then
 * merged in. SaveSettings writes the same layout that ReadSettingsFile checks and reads, with
 * items as raw 320-byte images, so a change to SifterraItem or to a header offset breaks stored
 * files. ReadHostSettings stands apart and only reads the host's file.
 */
#include "data/SifterraSettings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "data/AsciiCase.h"
#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "data/TitleFileHandle.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"

namespace sifterra {

namespace {

// Where the global settings sit in the settings file's header (its key fields).
constexpr int kFundModeAt = 64;
constexpr int kInfoModeAt = 68;
constexpr int kRecordIntervalAt = 72;
constexpr int kAutoDownloadAt = 80;
constexpr int kRecvNoticeAt = 84;
constexpr int kLanBroadcastAt = 88;

constexpr int kHostSettingsFileHead = sizeof(QorHostSettings);
constexpr int kBrokerItemInterval = 12;
constexpr int kBrokerTypeBase = 300;
constexpr int kFundTableTime = 160000;
// Packed like the other times: 15400 is 01:54:00, the leading zero of the hour being lost.
constexpr int kFundReportTime = 15400;

constexpr char kBrokerSection[] = "券商信息转出";
constexpr char kBrokerCountKey[] = "转出数量";
constexpr char kBrokerNamesSection[] = "信息代码";
constexpr char kBrokerNameKey[] = "信息%d名";

// The braces zero the whole item, reserved bytes included, and these go to disk as they are.
SifterraItem Item(int type, ItemCategory category, const char* name, ItemMode mode, int interval, int lastDate) {
  SifterraItem item{};
  item.type = type;
  item.category = category;
  item.enabled = 1;
  win::CopyToField(item.name, name);
  item.mode = mode;
  item.interval = interval;
  item.lastDate = lastDate;
  return item;
}

SifterraItem FixedTimeItem(int type, const char* name, int fixedTime, int lastDate) {
  SifterraItem item = Item(type, kFundData, name, kDays, 1, lastDate);
  item.fixedOn = 1;
  item.fixedTime = fixedTime;
  return item;
}

// An information item: every 6 minutes at special times, its queries starting 20 days back.
SifterraItem InformationItem(int type, const char* name, int fixedTime, int cutOffDay) {
  SifterraItem item = Item(type, kInformation, name, kMinutes, 6, cutOffDay);
  item.special = 1;
  item.fixedTime = fixedTime;
  item.lastInfoSet = 1;
  item.lastInfoDate = cutOffDay;
  item.lastInfoTime = kStartInfoTime;
  return item;
}

// memcpy needs no alignment at the target; the offset plus 4 must stay inside the header.
void PutInt(TitleFileHeader& header, int offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<char*>(&header) + offset, &value, sizeof value);
}

std::int32_t GetInt(const TitleFileHeader& header, int offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(&header) + offset, sizeof value);
  return value;
}

// The length is bounded by the field, since a name read from a file may fill all 32 bytes without
// a NUL.
std::string_view ItemNameOf(const SifterraItem& item) { return {item.name, strnlen(item.name, sizeof item.name)}; }

}  // namespace

std::vector<SifterraItem> DefaultItems(int today) {
  // The items start 20 days behind: for 20240520 the cut-off is 20240430.
  const int cutOff = StepBackDays(today, kDaysBack);
  SifterraItem holdings = Item(103, kFundData, "品种持仓目录及个股持仓基金", kDays, 1, cutOff);
  holdings.special = 1;
  holdings.lastTime = 92500;
  // Besides its daily schedule this item has extra times at 09:10:00 and 12:30:00.
  holdings.extra1On = 1;
  holdings.extra1Time = 91000;
  holdings.extra2On = 1;
  holdings.extra2Time = 123000;
  return {
      Item(1, kBaseData, "基本资料下载", kHours, 4, cutOff),
      FixedTimeItem(100, "基金据表定义", kFundTableTime, cutOff),
      FixedTimeItem(101, "基金公司表", kFundTableTime, cutOff),
      Item(102, kFundData, "基金品种表", kHours, 4, cutOff),
      holdings,
      Item(104, kFundData, "基金横向对比数据表", kWeeks, 1, cutOff),
      FixedTimeItem(105, "基金重仓股表", kFundReportTime, cutOff),
      FixedTimeItem(106, "基金买入表", kFundReportTime, cutOff),
      FixedTimeItem(107, "基金卖出表", kFundReportTime, cutOff),
      FixedTimeItem(108, "基金行业统计表", kFundReportTime, cutOff),
      FixedTimeItem(109, "基金增仓行业表", kFundReportTime, cutOff),
      FixedTimeItem(110, "基金减仓行业表", kFundReportTime, cutOff),
      Item(201, kInformation, "信息分类定义表", kHours, 3, cutOff),
      InformationItem(202, "信息正文资料索引", 90500, cutOff),
      InformationItem(203, "信息链接资料索引", 91000, cutOff),
  };
}

SifterraItem NewBrokerItem(const char* name, int index, int cutOffDay) {
  SifterraItem item{};
  win::CopyToField(item.name, name);
  // Lower case lets LoadUserSettings recognise a broker whose name changed only in the case of its
  // ASCII letters.
  LowerAsciiLetters(item.name, sizeof item.name);
  item.category = kBrokerInformation;
  item.mode = kMinutes;
  item.interval = kBrokerItemInterval;
  // LoadUserSettings passes the table's current size as the index: behind the 15 defaults the
  // first broker gets type 315.
  item.type = kBrokerTypeBase + index;
  item.enabled = 1;
  item.lastInfoSet = 1;
  item.lastInfoDate = cutOffDay;
  item.lastInfoTime = kStartInfoTime;
  return item;
}

bool SaveSettings(const char* path, const std::vector<SifterraItem>& items, const GlobalSettings& settings) {
  TitleFileHeader header = NewTitleHeader(kPlainTitleKind, kSifterraItemSize, static_cast<std::int32_t>(items.size()));
  PutInt(header, kFundModeAt, settings.m_nFundMode);
  PutInt(header, kInfoModeAt, settings.m_nInfoMode);
  PutInt(header, kRecordIntervalAt, settings.m_nRecordInterval);
  PutInt(header, kAutoDownloadAt, settings.m_bAutoDownload);
  PutInt(header, kRecvNoticeAt, settings.m_bRecvNotice);
  PutInt(header, kLanBroadcastAt, settings.m_bLanBroadcast);
  win::AtomicFile file(win::MapPathForCreate(path));
  // The chain stops at the first failure, so Commit replaces the old file only after header and
  // items are written in full.
  return file.Write({reinterpret_cast<const char*>(&header), sizeof header}) &&
         file.Write({reinterpret_cast<const char*>(items.data()), items.size() * sizeof(SifterraItem)}) &&
         file.Commit(win::AtomicFile::IfExists::Replace);
}

std::vector<SifterraItem> ReadSettingsFile(const char* path, GlobalSettings& settings) {
  TitleFileHandle file = TitleFileHandle::OpenForReading(path);
  TitleFileHeader header{};
  if (!file || !file.ReadAt(0, &header, sizeof header) || !HasTitleMark(header) ||
      header.recordSize != kSifterraItemSize || header.headerSize != kTitleHeaderSize) {
    return {};
  }
  // A count the file cannot hold is damage: the header counts as invalid.
  const long long held = (file.Size() - kTitleHeaderSize) / kSifterraItemSize;
  // With a 108-byte header, a file of 1168 bytes holds (1168 - 108) / 320 = 3 items: a count of 4
  // is refused, one of 2 accepted. A count of 0 passes and the settings are taken, though the
  // caller then sees no items.
  if (header.recordCount < 0 || header.recordCount > held) return {};
  settings.m_nFundMode = GetInt(header, kFundModeAt);
  settings.m_nInfoMode = GetInt(header, kInfoModeAt);
  settings.m_nRecordInterval =
      std::clamp(GetInt(header, kRecordIntervalAt), kShortestRecordInterval, kLongestRecordInterval);
  settings.m_bAutoDownload = GetInt(header, kAutoDownloadAt);
  settings.m_bRecvNotice = GetInt(header, kRecvNoticeAt);
  settings.m_bLanBroadcast = GetInt(header, kLanBroadcastAt);
  std::vector<SifterraItem> items(header.recordCount);
  if (!file.ReadAt(kTitleHeaderSize, items.data(), items.size() * sizeof(SifterraItem))) return {};
  for (SifterraItem& item : items)
    item.interval = std::clamp(item.interval, kShortestItemInterval, kLongestItemInterval);
  return items;
}

std::vector<std::string> ReadBrokerNames(const char* iniPath) {
  std::vector<std::string> names;
  const int count = static_cast<int>(GetPrivateProfileIntA(kBrokerSection, kBrokerCountKey, 0, iniPath));
  // The count limits the keys tried, the 20 only the names kept, so an empty key takes no place.
  for (int i = 0; i < count && static_cast<int>(names.size()) < kMaxBrokerNames; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, kBrokerNameKey, i);
    char value[256] = {};
    GetPrivateProfileStringA(kBrokerNamesSection, key, "", value, sizeof value, iniPath);
    const std::string_view name = win::CutAtCharBoundary(value, kBrokerNameSize - 1);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

void LoadUserSettings(const char* settingsPath, const char* iniPath, int today, std::vector<SifterraItem>& items,
                      GlobalSettings& settings) {
  const int cutOff = StepBackDays(today, kDaysBack);
  const std::vector<std::string> brokers = ReadBrokerNames(iniPath);
  std::vector<SifterraItem> stored = ReadSettingsFile(settingsPath, settings);
  if (stored.empty()) {
    for (const std::string& name : brokers) {
      items.push_back(NewBrokerItem(name.c_str(), static_cast<int>(items.size()), cutOff));
    }
    return;
  }
  items = std::move(stored);
  for (const std::string& broker : brokers) {
    // Built even for a known broker, because the name is then lower-cased and cut just as the
    // stored one was.
    SifterraItem candidate = NewBrokerItem(broker.c_str(), static_cast<int>(items.size()), cutOff);
    // The search covers items appended in this loop, so a name listed twice in the INI file is
    // added once.
    const auto held = std::find_if(items.begin(), items.end(),
                                   [&](const SifterraItem& item) { return ItemNameOf(item) == ItemNameOf(candidate); });
    if (held == items.end()) {
      items.push_back(candidate);
    } else if (held->lastInfoDate < cutOff || held->lastInfoSet == 0) {
      // A start left too far back is moved up: with a cut-off of 20240430, 20240301 becomes
      // 20240430 at 12:30:00, while 20240515 stays.
      held->lastInfoSet = 1;
      held->lastInfoDate = cutOff;
      held->lastInfoTime = kStartInfoTime;
    }
  }
}

int ReadHostSettings(const std::string& homeDir, QorHostSettings* copy, MarketSlots& slots) {
  const std::string path = homeDir.empty() ? "..\\zylconfig\\zylQorset.set" : homeDir + "\\zylconfig\\zylQorset.set";
  TitleFileHandle file = TitleFileHandle::OpenForReading(path.c_str());
  if (!file) return -1;
  QorHostSettings head{};
  const long long size = file.Size();
  // A file shorter than 560 bytes fills only the front; the rest of the head stays zero.
  file.ReadAt(0, &head, static_cast<std::size_t>(std::min<long long>(size, kHostSettingsFileHead)));
  if (copy != nullptr) *copy = head;
  slots.SetStandardNames();
  for (int slot = 0; slot < kMarketSlotCount; ++slot) {
    // Computed in 64 bits so that large values from the file do not overflow: block 0 at 1000 and
    // a distance of 200 put slot 3 at 1600.
    const long long blockAt = head.firstMarketBlock + static_cast<long long>(slot) * head.marketBlockDistance;
    std::int32_t flag = 0;
    // An offset before the file or a failed read gives the slot the flag 0 rather than a half-read
    // value.
    if (blockAt < 0 || !file.ReadAt(blockAt, &flag, sizeof flag)) flag = 0;
    slots.SetEnabled(slot, flag);
  }
  return 0;
}

}  // namespace sifterra
