// The information service's queries of the resource object and their one request pattern.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/InfoAnswers.h"
#include "core/SifterraResource.h"
#include "win/textfield.h"
#include "worker/ZylTrans_Thread.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

using sifterra::AddWhenGiven;
using sifterra::AnswerElements;
using sifterra::InfoCodePair;
using sifterra::ReadAnswerRecords;
using sifterra::ServerIndexEntry;
using sifterra::tagInfoListItem;
using sifterra::tagSortDef;

namespace {

constexpr int kTimeOutSeconds = 60;
constexpr DWORD kInfoRequestFlags = 0x80;
constexpr int kInfoReasonSize = 256;
constexpr char kLinkDown[] = "QOR连接中断...";
constexpr char kAnswerFailed[] = "响应QOR应答失败...";

constexpr char kSortDefQuery[] = "SortDef!QueryList";
constexpr int kSortDefTop = 1500;
constexpr char kChildSortQuery[] = "QryChildInfoSort";
constexpr char kInfoIndexQuery[] = "InfoIndex!QueryList";
constexpr char kEarliestInput[] = "1991-01-01 10:00:00";
constexpr int kCodesTop = 2000;
// The cap for mode 0 of QueryInfoIndex; the other modes use the smaller one below.
constexpr int kIndexTopByChange = 2000;
constexpr int kIndexTopByInput = 1000;
constexpr char kFalse[] = "Fa";
constexpr char kTrue[] = "Tr";

constexpr char kInfoServiceMark[] = "Zylmar信息资讯";
constexpr char kBaseDataMark[] = "基本资料";
constexpr std::size_t kCategoryIdWidth = 39;

}  // namespace

void CZylResource_Sifterra::OnLinkDown(LPCSTR message) const {
  // Exactly 1 gives the notice at once and without a wait; any other value takes the 5000 ms pause
  // and shows nothing.
  if (m_bManualRun.load() == 1)
    CZylDataChannelCtrl::ShowSystemMessageInfo(message);
  else
    CZylTrans_Thread::PauseUnlessQuit(sifterra::kLinkDownWaitMs);
}

// Sends one request in either of two modes. With a reply window, true means just that the request
// was handed over; without one, it means that a succeeded answer is in the request. On false the
// failure text is in m_strQueryError. A quiet call neither shows a notice nor waits.
bool CZylResource_Sifterra::SendInfoQuery(CClntRequest& request, CQorNode& body, HWND replyWindow,
                                          DWORD_PTR context, DWORD* status, LONG* result, bool quiet) {
  request.SetRoute(m_Branch.szRoute);
  request.m_nTimeOut = kTimeOutSeconds;
  request.m_dwFlags |= kInfoRequestFlags;
  request.m_pBody = &body;
  if (replyWindow) {
    request.m_nMode = CClntRequest::kPostMode;
    request.m_hReplyWnd = replyWindow;
    request.m_dwContext = context;
  } else {
    request.m_nMode = CClntRequest::kWaitMode;
  }
  // Zeroed so that it reads as an empty text when the call leaves no reason.
  char reason[kInfoReasonSize] = {};
  DWORD sent = 0;
  const LONG answer = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request),
                                                           reinterpret_cast<LPARAM>(&sent), reason,
                                                           kInfoReasonSize, nullptr);
  if (status) *status = sent;
  if (result) *result = answer;
  // Two signs of failure: a negative result or a status word other than 0. The notice or wait
  // needs the negative result together with a link-down bit.
  if (answer < 0 || sent != 0) {
    if (answer < 0 && (sent & CResponse::kLinkDownBits) && !quiet) OnLinkDown(kLinkDown);
    m_strQueryError = reason;
    return false;
  }
  // A posted request has its answer delivered to the window, so there is no response to judge yet.
  if (replyWindow) return true;
  const CResponse* response = request.GetResponse();
  if (response && response->IsSucceeded()) return true;
  // The word stored above was 0 at this point, so the answer's own status replaces it. When there
  // is no response at all, the caller keeps the 0.
  if (response && status) *status = response->m_dwStatus;
  if (response && response->IsLinkDown() && !quiet) OnLinkDown(kAnswerFailed);
  m_strQueryError = response ? response->m_szError : reason;
  return false;
}

// Answers -1 on failure, 0 for a posted request, else the number of definitions. The list is
// cleared first, so it holds no old entries after a failure.
int CZylResource_Sifterra::QuerySortDefs(std::vector<tagSortDef>& defs, HWND replyWindow, LONG* result,
                                         DWORD_PTR context) {
  defs.clear();
  CClntRequest request;
  request.SetOperation(kSortDefQuery);
  CQorNode body("Business");
  body.AddNode("Top", kSortDefTop);
  if (!SendInfoQuery(request, body, replyWindow, context, nullptr, result, false)) return -1;
  if (replyWindow) return 0;
  // Read into a separate list and moved into defs when complete, so an element with a missing
  // field leaves defs empty instead of half filled.
  std::optional<std::vector<tagSortDef>> read =
      ReadAnswerRecords(AnswerElements(request, "SortDefs/SortDef"), sifterra::ReadSortDef, m_strQueryError);
  if (!read) return -1;
  defs = std::move(*read);
  return static_cast<int>(defs.size());
}

// Runs quietly and answers 0 on failure, in which case the old list stays. A succeeded answer
// without elements also gives 0 but empties the list.
int CZylResource_Sifterra::QueryChildSorts() {
  CClntRequest request;
  request.SetOperation(kChildSortQuery);
  CQorNode body("Business");
  body.AddMultiLevelNode("InfoSort/InfoSortID", m_InfoService.SetInfoSortID);
  if (!SendInfoQuery(request, body, nullptr, 0, nullptr, nullptr, true)) return 0;
  std::vector<tagChildSort> children;
  for (const CQorNode* element : AnswerElements(request, "InfoSorts/InfoSort")) {
    tagChildSort child{};
    // Name and id are not required here: no element is checked for missing fields, so one bad
    // entry does not stop the others.
    win::CopyToField(child.Name, element->GetValue("Name").GetString());
    win::CopyToField(child.InfoSortID, element->GetValue("InfoSortID").GetString());
    children.push_back(std::move(child));
  }
  m_arrChildSort = std::move(children);
  return static_cast<int>(m_arrChildSort.size());
}

int CZylResource_Sifterra::ReadServerIndex(int entry) {
  // The entry is a position in m_arrChildSort; one outside it gives 0, like every other failure
  // here.
  if (entry < 0 || static_cast<std::size_t>(entry) >= m_arrChildSort.size()) return 0;
  tagChildSort& child = m_arrChildSort[static_cast<std::size_t>(entry)];
  // Emptied before anything can fail, so a failed read leaves no stale entries behind.
  child.IndexEntries.clear();
  const std::string root = win::FieldText(m_InfoService.SetInfoSortID);
  const std::string id = win::FieldText(child.InfoSortID);
  // Both ids become parts of the path below, so each has to pass this test before the path is
  // built.
  if (!sifterra::IsPathPiece(root, kCategoryIdWidth) || !sifterra::IsPathPiece(id, kCategoryIdWidth)) return 0;
  CString path;
  // With root "A1" and id "B2" the path ends in "\A1\ZylB2.IDX" after the route.
  path.Format("qor:%s\\%s\\Zyl%s.IDX", Route(), root.c_str(), id.c_str());
  int length = 0, date = 0, time = 0;
  const std::unique_ptr<char[]> bytes(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length, &date, &time, 0, 1));
  if (!bytes) return 0;
  // The length goes along because the content is not treated as a text that ends at its first zero
  // byte.
  child.IndexEntries = sifterra::ReadServerIndexEntries({bytes.get(), static_cast<std::size_t>(length)});
  return static_cast<int>(child.IndexEntries.size());
}

void CZylResource_Sifterra::TakeInfoCategories() {
  const int count = QueryChildSorts();
  // After a failed query the count is 0, the loop does not run and both position members keep
  // their values.
  for (int entry = 0; entry < count; ++entry) {
    ReadServerIndex(entry);
    const LPCSTR name = m_arrChildSort[static_cast<std::size_t>(entry)].Name;
    // The two marks are tested independently, and when several names contain the same mark the
    // last one wins.
    if (std::strstr(name, kInfoServiceMark)) m_nInfoSortIndex = entry;
    if (std::strstr(name, kBaseDataMark)) m_nBaseDataSortIndex = entry;
  }
}

LPCSTR CZylResource_Sifterra::ChildSortName(LPCSTR id) const {
  // The result points into m_arrChildSort and is good until QueryChildSorts replaces the list. A
  // null id finds nothing.
  for (const tagChildSort& child : m_arrChildSort)
    if (id && std::strcmp(child.InfoSortID, id) == 0) return child.Name;
  return nullptr;
}

CString CZylResource_Sifterra::InfoMonthStart(int date) {
  const int year = date / 10000;
  const int month = date / 100 % 100;
  CString start;
  // The day is ignored. 20240115 gives 2023-12-01 and 20240210 gives 2024-01-01; from March on,
  // two is taken from the month, so 20240315 gives 2024-01-01 as well. The first two branches keep
  // the month from falling to 0 or below.
  if (month == 1)
    start.Format("%04d-12-01 10:00:00", year - 1);
  else if (month == 2)
    start.Format("%04d-01-01 10:00:00", year);
  else
    start.Format("%04d-%02d-01 10:00:00", year, month - 2);
  return start;
}

std::vector<InfoCodePair> CZylResource_Sifterra::QueryInfoCodes(LPCSTR sortId, LPCSTR infoId, int date, int* count,
                                                                DWORD* status) {
  // Set first, so that every early return reports a failure. An empty list alone does not tell a
  // failure from an answer without entries, which gives 0.
  if (count) *count = -1;
  CClntRequest request;
  request.SetOperation(kInfoIndexQuery);
  CQorNode body("Business");
  AddWhenGiven(body, "InfoIndex/InfoSortID", sortId);
  AddWhenGiven(body, "InfoIndex/InfoID", infoId);
  body.AddMultiLevelNode("InfoIndex/StartTime", InfoMonthStart(date));
  body.AddNode("Top", kCodesTop);
  body.AddNode("OrderAsc", kFalse);
  if (!SendInfoQuery(request, body, nullptr, 0, status, nullptr, false)) return {};
  std::optional<std::vector<InfoCodePair>> pairs =
      ReadAnswerRecords(AnswerElements(request, "InfoIndexs/Idx"), sifterra::ReadInfoCodePair, m_strQueryError);
  if (!pairs) return {};
  if (count) *count = static_cast<int>(pairs->size());
  return std::move(*pairs);
}

// Mode 0 puts the caller's start and end on StartTime and EndTime and asks with OrderAsc "Fa";
// every other mode puts them on the input times and asks with "Tr". Null filters are left out of
// the request, and a null start falls back to kEarliestInput.
std::vector<tagInfoListItem> CZylResource_Sifterra::QueryInfoIndex(int mode, LPCSTR sortId, LPCSTR type,
                                                                   const sifterra::CodeRecord* code, int* count,
                                                                   LPCSTR start, LPCSTR end, HWND replyWindow,
                                                                   DWORD* status, LPCSTR infoId, LPCSTR onK,
                                                                   LPCSTR statusText) {
  if (count) *count = -1;
  CClntRequest request;
  request.SetOperation(kInfoIndexQuery);
  CQorNode body("Business");
  AddWhenGiven(body, "InfoIndex/InfoSortID", sortId);
  AddWhenGiven(body, "InfoIndex/InfoID", infoId);
  body.AddMultiLevelNode("InfoIndex/StartTime", kEarliestInput);
  // Both code fields have a fixed width, so FieldText turns them into proper strings before they
  // go into the body.
  if (code) {
    body.AddMultiLevelNode("InfoIndex/CodeType", win::FieldText(code->market).c_str());
    body.AddMultiLevelNode("InfoIndex/Code", win::FieldText(code->code).c_str());
  }
  const bool byChange = mode == 0;
  if (byChange) {
    body.AddMultiLevelNode("InfoIndex/StartTime", start ? start : kEarliestInput);
    AddWhenGiven(body, "InfoIndex/EndTime", end);
  } else {
    body.AddMultiLevelNode("InfoIndex/StartTime", kEarliestInput);
    body.AddMultiLevelNode("InfoIndex/InputStartTime", start ? start : kEarliestInput);
    AddWhenGiven(body, "InfoIndex/InputEndTime", end);
  }
  AddWhenGiven(body, "InfoIndex/Type", type);
  AddWhenGiven(body, "InfoIndex/OnK", onK);
  AddWhenGiven(body, "InfoIndex/Status", statusText);
  body.AddNode("Top", byChange ? kIndexTopByChange : kIndexTopByInput);
  body.AddNode("OrderAsc", byChange ? kFalse : kTrue);
  DWORD_PTR context = 0;
  if (code) {
    std::uint32_t firstWord = 0;
    // The first four bytes of the code record travel as the context number: bytes "ABCD" give
    // 0x44434241 on little-endian Windows. Copying them avoids any demand on the record's
    // alignment, and the number stays usable after the record is gone.
    std::memcpy(&firstWord, code, sizeof firstWord);
    context = firstWord;
  }
  if (!SendInfoQuery(request, body, replyWindow, context, status, nullptr, false)) return {};
  if (replyWindow) {
    // Posted: 0 tells the caller that the request went out, while -1 remains the sign of a
    // failure.
    if (count) *count = 0;
    return {};
  }
  std::optional<std::vector<tagInfoListItem>> items =
      ReadAnswerRecords(AnswerElements(request, "InfoIndexs/Idx"), sifterra::ReadInfoListItem, m_strQueryError);
  if (!items) return {};
  if (count) *count = static_cast<int>(items->size());
  return std::move(*items);
}
