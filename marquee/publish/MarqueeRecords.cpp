#include "publish/MarqueeRecords.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <string_view>

#include "zylfc/QorNode.h"

namespace tickerra {
namespace {

constexpr char kMarqueeType[] = "走马灯";
constexpr char kDataSetName[] = "NewDataSet";
constexpr char kRowName[] = "OutLineInfo";

// "YYYY-MM-DD?hh:mm:ss": where each digit goes, and the separators between.
constexpr std::string_view kTimePattern = "dddd-dd-dd?dd:dd:dd";

int TwoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool MatchesTimePattern(std::string_view text) {
  if (text.size() < kTimePattern.size()) return false;
  for (std::size_t i = 0; i < kTimePattern.size(); ++i) {
    const char expected = kTimePattern[i];
    const char found = text[i];
    if (expected == 'd' ? !std::isdigit(static_cast<unsigned char>(found))
                        : expected == '?' ? found != 'T' && found != ' ' : found != expected)
      return false;
  }
  return true;
}

// The digits of a fraction of a second, when rest begins with one: "." and at least one digit.  Takes them off
// rest; false when rest begins with a "." that no digit follows.
bool SkipFraction(std::string_view& rest) {
  if (rest.empty() || rest[0] != '.') return true;
  std::size_t digits = 1;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits == 1) return false;
  rest.remove_prefix(digits);
  return true;
}

// The zone of an XML time, "Z" or "+hh:mm" / "-hh:mm" (at most 14 hours), as seconds east of UTC.
constexpr std::string_view kOffsetPattern = "?dd:dd";
constexpr int kLargestOffsetHours = 14;

std::optional<int> ReadZoneOffset(std::string_view zone) {
  if (zone == "Z") return 0;
  if (zone.size() != kOffsetPattern.size() || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  for (std::size_t i = 1; i < zone.size(); ++i)
    if (kOffsetPattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(zone[i])) : zone[i] != kOffsetPattern[i])
      return std::nullopt;
  const int hours = TwoDigits(zone, 1), minutes = TwoDigits(zone, 4);
  if (hours > kLargestOffsetHours || minutes >= 60 || (hours == kLargestOffsetHours && minutes > 0)) return std::nullopt;
  const int seconds = (hours * 60 + minutes) * 60;
  return zone[0] == '-' ? -seconds : seconds;
}

bool InRange(std::string_view text) {
  const int month = TwoDigits(text, 5), day = TwoDigits(text, 8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && TwoDigits(text, 11) < 24 &&
         TwoDigits(text, 14) < 60 && TwoDigits(text, 17) < 60;
}

// The ticker's form of a time written with its zone: the same instant in the local time of this machine.
// Empty for a day the month does not have.
CString LocalTickerTime(std::string_view text, int offsetSeconds) {
  using namespace std::chrono;
  const int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + TwoDigits(text, 2);
  const year_month_day date{std::chrono::year(year), month(static_cast<unsigned>(TwoDigits(text, 5))),
                            day(static_cast<unsigned>(TwoDigits(text, 8)))};
  if (!date.ok()) return {};
  const sys_seconds instant = sys_days(date) + hours(TwoDigits(text, 11)) + minutes(TwoDigits(text, 14)) +
                              seconds(TwoDigits(text, 17)) - seconds(offsetSeconds);
  // Seconds straight: the system clock's nanoseconds don't reach the far years a service may write.
  const std::time_t time = instant.time_since_epoch().count();
  std::tm local{};
  if (!::localtime_r(&time, &local)) return {};
  // The ticker's form has four digits for the year: a local year past 9999 (or before 1) has no place in it.
  const int localYear = local.tm_year + 1900;
  if (localYear < 1 || localYear > 9999) return {};
  CString written;
  written.Format("%04d-%02d-%02d %02d:%02d:%02d.000", localYear, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec);
  return written;
}

CQorNode* FindDataSet(CQorNode& root) {
  if (root.GetName() == kDataSetName) return &root;
  CQorNode* dataSet = nullptr;
  return root.SelectSingleNode(kDataSetName, &dataSet) ? dataSet : nullptr;
}

}  // namespace

CString MakeMarqueeXml(const MarqueeDocument& document) {
  CQorNode business("Business");
  CString title;
  title.Format("%d", document.displayKind);
  business.AddNode("SubOperation", kMarqueeType);
  business.AddNode("UserID", document.userId);
  business.AddNode("UserName", document.userName);
  business.AddNode("CheckUserID");
  business.AddNode("ReciverID");
  business.AddNode("ReciverGroupID", document.groupList);
  business.AddNode("ReciverGroupName");
  business.AddNode("ChildSortID");
  business.AddNode("Title", title);
  business.AddNode("InfoDtID");
  business.AddNode("ExpBegTime", document.beginTime);
  business.AddNode("ExpEndTime", document.endTime);
  business.AddMultiLevelNode("Info/ShortContent", document.text);
  business.AddMultiLevelNode("Info/Time", document.time);
  return business.ConvertToXML();
}

bool GroupListContains(const CString& groupList, const CString& groupId) {
  if (groupId.IsEmpty()) return false;
  const std::string_view list(groupList.GetString(), groupList.GetLength());
  const std::string_view id(groupId.GetString(), groupId.GetLength());
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == id) return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::vector<OutlineRow>> ReadOutlineAnswer(const CString& text) {
  if (text.GetLength() <= kMinAnswerChars) return std::nullopt;
  CQorNode root;
  if (!root.LoadXML(text)) return std::nullopt;
  CQorNode* dataSet = FindDataSet(root);
  if (!dataSet) return std::nullopt;
  CNodeList found;
  dataSet->SelectNodes(kRowName, &found);
  std::vector<OutlineRow> rows;
  for (int i = 0; i < found.GetCount(); ++i) {
    const CQorNode* row = found.GetAt(i);
    rows.push_back({row->GetValue("UserID"), row->GetValue("Content"), row->GetValue("InputTime"),
                    row->GetValue("Title")});
  }
  return rows;
}

CString NormaliseInputTime(const CString& inputTime) {
  const std::string_view text(inputTime.GetString(), inputTime.GetLength());
  if (!MatchesTimePattern(text) || !InRange(text)) return {};
  std::string_view zone = text.substr(kTimePattern.size());
  if (!SkipFraction(zone)) return {};
  if (!zone.empty()) {
    const std::optional<int> offset = ReadZoneOffset(zone);
    return offset ? LocalTickerTime(text, *offset) : CString();
  }
  CString normalised(text.substr(0, kTimePattern.size()));
  normalised.SetAt(10, ' ');
  return normalised + ".000";
}

}  // namespace tickerra
