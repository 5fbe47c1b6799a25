// The information queries of the texts and links: one information with its content, and the list of new
// information of a category.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/InfoAnswers.h"
#include "core/SifterraResource.h"
#include "data/PackedDate.h"
#include "zylfc/QorNode.h"

using sifterra::AddWhenGiven;
using sifterra::AnswerElements;
using sifterra::tagInfoListItem;

namespace {

// Operation name QueryInfo sets on its request; the answer is read from the "Info" elements.
constexpr char kInfoQuery[] = "QryInfo";
constexpr char kInfoListQuery[] = "QryInfoList";
constexpr char kNoInfo[] = "无法找到服务节点！";
constexpr DWORD_PTR kInfoContext = 10;
// Floor for the "Top" element, not a cap: a filter top of 50 goes out as 800, one of 1000 stays
// 1000.
constexpr int kListTopAtLeast = 800;
constexpr char kEarliest[] = "1991-01-01 10:00:00";
constexpr std::int16_t kWindowDays = 180;
// The comparison with this date is strict, so 20050601 itself still gets the window that starts at
// kEarliest.
constexpr int kLongWindowFrom = 20050601;
constexpr int kModeFromLastDate = 2;

// Splits a packed date by its decimal digits: 20240305 gives 2024, 202403 % 100 = 3 and 5, hence
// "2024-03-05 23:59:59".
std::string DayEnd(int date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d 23:59:59", date / 10000, date / 100 % 100, date % 100);
  return text;
}

std::string DayStart(int date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:01", date / 10000, date / 100 % 100, date % 100);
  return text;
}

}  // namespace

// Mode 0 sends one interval from the last stamp. The other modes send two: a wide "StartTime" that
// reaches back before the last date, and an "InputStartTime" at the last stamp itself. The end is
// optional in both forms.
std::vector<std::pair<const char*, std::string>> sifterra::InfoListWindow(int mode, int lastDate, int lastTime,
                                                                          int endDate) {
  // With a last date of 0 the time is ignored too.
  const std::string last = lastDate == 0 ? kEarliest : sifterra::StampText(lastDate, lastTime);
  std::vector<std::pair<const char*, std::string>> window;
  // An end before the last date is dropped, which leaves the window open instead of reversed. An
  // end equal to the last date is kept and runs to the end of that day.
  const bool endGiven = endDate > 0 && endDate >= lastDate;
  if (mode == 0) {
    window.emplace_back("Interval/StartTime", last);
    if (endGiven) window.emplace_back("Interval/EndTime", DayEnd(endDate));
    return window;
  }
  // Mode 2 steps back from any positive date, the others only from dates after kLongWindowFrom. So
  // 20040101 steps back 180 days in mode 2 but starts at kEarliest in mode 1.
  const bool fromLastDate = mode == kModeFromLastDate ? lastDate > 0 : lastDate > kLongWindowFrom;
  window.emplace_back("Interval/StartTime", fromLastDate ? DayStart(StepBackDays(lastDate, kWindowDays)) : kEarliest);
  if (endGiven) window.emplace_back("Interval/EndTime", DayEnd(endDate));
  window.emplace_back("Interval/InputStartTime", last);
  if (endGiven) window.emplace_back("Interval/InputEndTime", DayEnd(endDate));
  return window;
}

// The caller's objects and subjects change only on full success, but content is filled before the
// record is read, so a 0 caused by a missing record field can come with content set.
int CZylResource_Sifterra::QueryInfo(LPCSTR sortId, LPCSTR infoId, std::string& content, sifterra::tagInfoIndex* record,
                                     std::string* objects, std::string* subjects, HWND replyWindow, DWORD* status) {
  content.clear();
  CClntRequest request;
  request.SetOperation(kInfoQuery);
  CQorNode body("Business");
  body.AddMultiLevelNode("InfoSort/InfoSortID", sortId ? sortId : "");
  AddWhenGiven(body, "Info/InfoID", infoId);
  if (!SendInfoQuery(request, body, replyWindow, kInfoContext, status, nullptr, false)) return 0;
  // A posted query has no answer to read yet: 1 means only that it was sent, and content and
  // record are left without data.
  if (replyWindow) return 1;
  const std::vector<CQorNode*> elements = AnswerElements(request, "Info");
  if (elements.empty()) {
    m_strQueryError = kNoInfo;
    return 0;
  }
  const CQorNode& info = *elements.front();
  CString text;
  // Copied by length, so the text is not cut at a null byte. An answer without "ShortContent" is
  // no failure: content stays empty.
  if (info.GetValue("ShortContent", text)) content.assign(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  if (!record) return 1;
  *record = {};
  // The key comes from the id asked for, not from the answer, and must be set after the record is
  // zeroed.
  if (infoId) record->InfoKey = sifterra::InfoKeyOf(infoId);
  std::string objectsText, subjectsText;
  // A non-null result is the error text of what was missing; the locals keep a half-read answer
  // away from the caller's strings.
  if (const char* missing = sifterra::ReadInfoDetail(info, *record, objectsText, subjectsText)) {
    m_strQueryError = missing;
    return 0;
  }
  if (objects) *objects = std::move(objectsText);
  if (subjects) *subjects = std::move(subjectsText);
  return 1;
}

std::vector<tagInfoListItem> CZylResource_Sifterra::QueryInfoList(const sifterra::InfoListFilter& filter, int* count,
                                                                  DWORD* status) {
  // Set first so that a failed send leaves -1, which tells it from a good answer without elements,
  // where count becomes 0.
  if (count) *count = -1;
  CClntRequest request;
  request.SetOperation(kInfoListQuery);
  CQorNode body("Business");
  body.AddMultiLevelNode("InfoSort/InfoSortID", filter.sortId ? filter.sortId : "");
  AddWhenGiven(body, "Info/Type", filter.type);
  body.AddNode("ColumnType", filter.columnType);
  AddWhenGiven(body, "Info/Kind", filter.kind);
  AddWhenGiven(body, "Info/Author", filter.author);
  AddWhenGiven(body, "Info/Source", filter.source);
  AddWhenGiven(body, "Info/Object", filter.object);
  AddWhenGiven(body, "Info/Subject", filter.subject);
  AddWhenGiven(body, "Info/Status", filter.status);
  AddWhenGiven(body, "Info/Owner", filter.owner);
  AddWhenGiven(body, "IncludeNeedCheckup", filter.needCheckup);
  for (const auto& [element, text] :
       sifterra::InfoListWindow(filter.mode, filter.lastDate, filter.lastTime, filter.endDate))
    body.AddMultiLevelNode(element, text.c_str());
  body.AddNode("Top", std::max(filter.top, kListTopAtLeast));
  body.AddNode("Order", "Asc");
  if (!SendInfoQuery(request, body, nullptr, 0, status, nullptr, false)) return {};
  std::vector<tagInfoListItem> items;
  for (const CQorNode* element : AnswerElements(request, "Infos/Info")) {
    tagInfoListItem item{};
    // The entries before the bad one are kept: if the second of three lacks a field, count is 1,
    // not -1, and the error text is set.
    if (const char* missing = sifterra::ReadInfoListEntry(*element, item)) {
      m_strQueryError = missing;
      break;
    }
    items.push_back(item);
  }
  if (count) *count = static_cast<int>(items.size());
  return items;
}
