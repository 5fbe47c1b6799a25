/*
 * Connects the scripts of forum pages with the messaging client. A script calls external methods
 * by name; its server requests are queued with the main panel, and answers return as window
 * messages. An answer with records is stored in m_answers under a handle, which the page's own
 * function receives and uses to read fields until it clears the answer. Cached pages take the same
 * path without the server. The view also keeps its own list of visited pages for back and forward,
 * and acts on the forum's special links.
 */
#include "forum/BBSHtmlBaseView.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/LeadingNumber.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "forum/ForumLinks.h"
#include "panel/KivCtrlView.h"
#include "queue/RequestQueue.h"
#include "queue/SyncRequest.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ForumHtml.h"
#include "ticklon/HtmlEditText.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gdi_classes.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kCustomFaceNumber;
using murmelo::kLngWords;
using murmelo::Prompt;

namespace {

// Each row starts with the operation, the path of the records in its answer and the page function
// that hears the result. SendRequest ignores an operation without a row here. An empty function
// name, as for DelInfo, means that the request is sent but the page is not called back.
constexpr CBBSHtmlBaseView::ForumRequest kRequestTable[] = {
    {"QryChildInfoSort", "InfoSorts/InfoSort", "OnQryChildSort", 1, 0},
    {"QryInfoList", "Infos/Info", "OnQryInfoList", 1, 0},
    {"GetSortRight", "InfoRight", "OnGetSortRight", 0, 0},
    {"QryInfo", "Infos/Info", "OnQryInfo", 1, 1},
    {"DelInfo", "", "", 1, 0},
};

// The bits of the rights mask, by the child of the answer's "Rights" node that sets each.
struct RightBit {
  const char* child;
  DWORD bit;
};
// GetRight ORs together the bits of the children that read as true: CanCommit and CanRead alone
// give 0x1 | 0x10 = 0x11. Pages receive the mask as a decimal number, here 17.
constexpr RightBit kRightBits[] = {
    {"CanCommit", 0x1},
    {"CanDelete", 0x2},
    {"CanModify", 0x4},
    {"CanBrowse", 0x8},
    {"CanRead", 0x10},
    {"CanSee", 0x20},
    {"CanCheckup", 0x40},
    {"CanAssignRight", 0x80},
    {"CanCreateChildSort", 0x100},
    {"CanStat", 0x200},
    {"Accessory", 0x400},
    {"Reserved1", 0x800},
    {"Reserved2", 0x1000},
    {"CanModNoteStatus", 0x2000},
    {"CanQryDraft", 0x4000},
    {"CanQryChildList", 0x8000},
    {"CanReply", 0x10000},
};

constexpr char kRightsOperation[] = "InfoRight!CheckRight";
constexpr char kAttachmentOperation[] = "QryInfoDt";
constexpr char kAttachmentListOperation[] = "QryInfoDtList";
constexpr char kCachedPageFunction[] = "OnQryInfo";
constexpr char kCachedRecordsPath[] = "Infos/Info";
constexpr char kBusiness[] = "Business";
constexpr char kPageTotal[] = "Page/Total";
constexpr char kSortIdKey[] = "InfoSortID";
constexpr char kChangeUrl[] = "ChangeUrl";
constexpr char kNavigateIndex[] = "NewIndex";
constexpr char kSortMarker[] = "@Tb";
constexpr char kScriptTrue[] = "1";
constexpr char kScriptFalse[] = "0";

// The arguments a page passes to an external method: texts, and numbers in decimal.  A missing argument is
// the null text and the number 0.
class ScriptArgs {
 public:
  explicit ScriptArgs(const std::vector<CString>& values) : m_values(values) {}
  LPCSTR Text(std::size_t index) const { return index < m_values.size() ? m_values[index].GetString() : nullptr; }
  // A decimal number that fits; 0 for anything else.
  template <typename Number>
  Number Decimal(std::size_t index) const {
    // The whole text must be one number in the target type's range. Read as a short, "12" gives
    // 12, while "12a", " 12", an empty text and "70000" give 0. A negative text read as a DWORD
    // gives 0 as well.
    const char* text = Text(index);
    Number number = 0;
    if (!text) return 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), number);
    return error == std::errc() && *end == '\0' ? number : 0;
  }

 private:
  // Only a reference, so the arguments object must not outlive the call it was made for.
  const std::vector<CString>& m_values;
};

template <typename Number>
CString DecimalText(Number number) {
  // The last byte is kept for the NUL. The other 23 hold any 64-bit number, whose longest decimal
  // form has 20 characters with its sign.
  char text[24];
  *std::to_chars(text, text + sizeof text - 1, number).ptr = '\0';
  return text;
}

CString NoAnswer() { return {}; }

// The page's external object: each method reads its arguments and answers as text.
using ExternalAdapter = CString (*)(CBBSHtmlBaseView& view, const ScriptArgs& args);
struct ExternalEntry {
  const char* name;
  ExternalAdapter adapter;
};
// A row maps the name a script uses to a lambda that picks the arguments by position. No row
// checks how many arguments came, because ScriptArgs answers null or 0 for those left out; the
// view's methods must therefore accept null texts.
const ExternalEntry kExternalMethods[] = {
    {"GetRight", [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return DecimalText(v.GetRight(a.Text(0))); }},
    {"SetStyle",
     [](CBBSHtmlBaseView& v, const ScriptArgs&) {
       v.SetStyle();
       return NoAnswer();
     }},
    {"SetHtmlType",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       v.SetHtmlType(a.Decimal<short>(0));
       return NoAnswer();
     }},
    {"GetHistory", [](CBBSHtmlBaseView& v,
                      const ScriptArgs& a) { return DecimalText(v.GetHistory(a.Text(0), a.Text(1), a.Text(2))); }},
    {"GetFaceByID",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return v.GetFaceByID(a.Text(0), a.Decimal<short>(1)); }},
    {"GetLocation", [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return v.GetLocation(a.Decimal<short>(0)); }},
    {"GetDepartMentID", [](CBBSHtmlBaseView& v, const ScriptArgs&) { return v.GetDepartMentID(); }},
    {"GetValue", [](CBBSHtmlBaseView& v,
                    const ScriptArgs& a) { return v.GetValue(a.Decimal<DWORD>(0), a.Decimal<DWORD>(1), a.Text(2)); }},
    {"GetNextRecordPos",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       return DecimalText(v.GetNextRecordPos(a.Decimal<DWORD>(0), a.Decimal<DWORD>(1)));
     }},
    {"ClearResponse",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       v.ClearResponse(a.Decimal<DWORD>(0));
       return NoAnswer();
     }},
    {"SendRequest",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       return DecimalText(v.SendRequest(a.Text(0), a.Text(1), a.Decimal<long>(2), a.Decimal<long>(3)));
     }},
    {"SetCookValue",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return DecimalText(v.SetCookValue(a.Text(0), a.Text(1))); }},
    {"GetCookValue", [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return v.GetCookValue(a.Text(0)); }},
    {"DelCookValue", [](CBBSHtmlBaseView& v, const ScriptArgs& a) { return DecimalText(v.DelCookValue(a.Text(0))); }},
    {"OpenEdit",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       v.OpenEdit(a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Decimal<DWORD>(4));
       return NoAnswer();
     }},
    {"CloseEdit",
     [](CBBSHtmlBaseView& v, const ScriptArgs&) {
       v.CloseEdit();
       return NoAnswer();
     }},
    {"GetMyUserID", [](CBBSHtmlBaseView& v, const ScriptArgs&) { return v.GetMyUserID(); }},
    {"GetMyUserDN", [](CBBSHtmlBaseView& v, const ScriptArgs&) { return v.GetMyUserDN(); }},
    {"GetMyQorAccount", [](CBBSHtmlBaseView& v, const ScriptArgs&) { return v.GetMyQorAccount(); }},
    {"ActiveWnd",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       v.ActiveWnd(a.Decimal<short>(0), a.Text(1), a.Text(2));
       return NoAnswer();
     }},
    {"QryInfoDtList",
     [](CBBSHtmlBaseView& v, const ScriptArgs& a) {
       v.QryInfoDtList(a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Decimal<short>(4));
       return NoAnswer();
     }},
};

// Needed wherever a text from a script goes on to strlen, a map key or a hook, since an argument
// the page left out arrives as null.
LPCSTR OrEmpty(LPCSTR text) { return text ? text : ""; }

// The main panel, which is the messaging session; null without it.
CString ConfigFolder() {
  // Without the resource object the result is empty, and a name appended to it would become a
  // relative path. ReadCachedPage, GetFaceByID and OnLocalFileLink therefore check for the object
  // first.
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->m_strConfigPath : CString();
}

// The attributes must equal this one value, so a folder, a missing path and a file with any
// further attribute, such as read-only, all count as no file.
bool IsNormalFile(const CString& path) { return ::GetFileAttributesA(path) == FILE_ATTRIBUTE_NORMAL; }

// A copy of a tree that belongs to someone else, through its XML text.
std::unique_ptr<CQorNode> CopyOf(const CQorNode* tree) {
  // Writing the tree out and parsing it again gives nodes that live on after the original is
  // deleted. A null tree, or text that does not parse, gives null.
  auto copy = std::make_unique<CQorNode>();
  if (!tree || !copy->LoadXML(tree->ConvertToXML())) return nullptr;
  return copy;
}

}  // namespace

IMPLEMENT_DYNCREATE(CBBSHtmlBaseView, CTSHtmlViewCtrl)

BEGIN_MESSAGE_MAP(CBBSHtmlBaseView, CTSHtmlViewCtrl)
ON_WM_PAINT()
ON_MESSAGE(kMsgDownloadAttachment, &CBBSHtmlBaseView::OnDownloadAttachment)
ON_MESSAGE(WM_QOR_RESPONSE, &CBBSHtmlBaseView::OnServerAnswer)
ON_MESSAGE(kMsgRequestNotify, &CBBSHtmlBaseView::OnRequestNotify)
END_MESSAGE_MAP()

CBBSHtmlBaseView::CBBSHtmlBaseView() { RegisterExternalMethods(); }

CBBSHtmlBaseView::~CBBSHtmlBaseView() = default;

std::span<const CBBSHtmlBaseView::ForumRequest> CBBSHtmlBaseView::RequestTable() { return kRequestTable; }

void CBBSHtmlBaseView::RegisterExternalMethods() {
  // Each closure copies the adapter's function pointer but holds the view as a bare `this`, so a
  // registered method must not be called after the view is destroyed.
  for (const ExternalEntry& entry : kExternalMethods)
    RegisterExternalMethod(entry.name, [this, adapter = entry.adapter](const std::vector<CString>& args) {
      return adapter(*this, ScriptArgs(args));
    });
}

const CBBSHtmlBaseView::ForumRequest* CBBSHtmlBaseView::FindRequest(const CString& operation) {
  // The match is exact, including case. The two attachment operations have no row, so their
  // answers find nothing here and call no page function.
  for (const ForumRequest& request : kRequestTable)
    if (operation == request.name) return &request;
  return nullptr;
}

// ---- Rights, state, own user ------------------------------------------------------------------------------

DWORD CBBSHtmlBaseView::GetRight(LPCSTR sortId) {
  // Unlike the queued requests, this one waits for the server before it returns to the script. The
  // result 0 stands for no rights and equally for an empty id, a missing panel, a failed request
  // or an answer without a Rights node.
  CKivCtrlView* panel = MainPanel();
  if (!sortId || !*sortId || !panel) return 0;
  // The body is declared before the request that points to it, so it is destroyed after the
  // request and the pointer stays valid throughout.
  CQorNode body(kBusiness);
  body.AddMultiLevelNode("InfoSort/InfoSortID", sortId);
  CClntRequest request;
  request.SetOperation(kRightsOperation);
  request.SetRoute(panel->m_strRoute);
  request.m_pBody = &body;
  CString reason;
  if (!SendWaitRequest(request, reason) || !request.GetResponse()) return 0;
  CQorNode* rights = nullptr;
  CQorNode* answer = request.GetResponse()->GetAnswer();
  if (!answer || !answer->SelectSingleNode("Rights", &rights)) return 0;
  DWORD mask = 0;
  for (const RightBit& right : kRightBits)
    if (CZylQorQQBaseFunction::IsGetValueBOOL(rights->GetValue(right.child))) mask |= right.bit;
  return mask;
}

void CBBSHtmlBaseView::SetHtmlType(short type) {
  // A one-way switch: the history type hands back and forward to the browser, other types change
  // nothing, and ForgetUser leaves the choice as it is.
  if (type == kBrowserHistoryType) m_bBrowserHistory = true;
}

// The text is copied out of the session's data before the lock is released, so the caller may keep
// it. Without a session the result is empty. The two getters below work the same way.
CString CBBSHtmlBaseView::GetMyUserID() const {
  CQQDisplayLock lock;
  return lock.Session() ? lock.Session()->m_myInfo.strUserID : CString();
}

CString CBBSHtmlBaseView::GetMyUserDN() const {
  CQQDisplayLock lock;
  return lock.Session() ? lock.Session()->m_myInfo.strNetAddress : CString();
}

CString CBBSHtmlBaseView::GetMyQorAccount() const {
  CQQDisplayLock lock;
  return lock.Session() ? lock.Session()->m_myInfo.strAccount : CString();
}

// Drops what belongs to the signed-in user: pages, script values, stored answers and remembered
// attachment requests. The handle counter is not reset, so a late answer to an old request does
// not carry the handle of a new one. Both navigation buttons end up off.
void CBBSHtmlBaseView::ForgetUser() {
  ForgetPages();
  m_pages.clear();
  m_nCurrentPage = -1;
  m_bSkipNextCompletion = false;
  m_cookValues.clear();
  m_answers.Clear();
  m_downloads.clear();
  m_attachmentRequests.clear();
  m_attachmentListRequests.clear();
  OnNavigationState(kBackOff);
  OnNavigationState(kForwardOff);
}

// ---- The key/value map ------------------------------------------------------------------------------------

BOOL CBBSHtmlBaseView::SetCookValue(LPCSTR key, LPCSTR value) {
  m_cookValues[OrEmpty(key)] = OrEmpty(value);
  return TRUE;
}

// Indexing the map adds an empty value for an unknown key. The script reads an empty text, and a
// later DelCookValue of that key reports TRUE.
CString CBBSHtmlBaseView::GetCookValue(LPCSTR key) { return m_cookValues[OrEmpty(key)]; }

BOOL CBBSHtmlBaseView::DelCookValue(LPCSTR key) { return m_cookValues.erase(OrEmpty(key)) > 0; }

// ---- Answers and records ----------------------------------------------------------------------------------

CString CBBSHtmlBaseView::GetValue(DWORD answer, DWORD record, LPCSTR childName) {
  // Most names are read straight from the record, but ShortContent and DtCount are computed on
  // each read. A record that does not exist, or a null name, gives an empty text.
  const CQorNode* node = m_answers.Record(answer, record);
  if (!node || !childName) return {};
  const CString name = childName;
  if (name == "ShortContent") return ShortContentOf(*node);
  if (name == "DtCount") return CheckedAttachmentCount(*node);
  return node->GetValue(childName);
}

CString CBBSHtmlBaseView::ShortContentOf(const CQorNode& record) const {
  return ticklon::CheckEmotionsHtml(record.GetValue("ShortContent"), ConfigFolder() + kEmotionFolder);
}

CString CBBSHtmlBaseView::CheckedAttachmentCount(const CQorNode& record) const {
  CString count = record.GetValue("DtCount");
  const CString owner = record.GetValue("Owner");
  // Only the user's own records have the count checked against their content. The empty owner is
  // excluded first because GetMyUserID is also empty without a session, and two empty ids would
  // compare equal.
  if (!owner.IsEmpty() && owner == GetMyUserID()) ticklon::CheckDtHtml(record.GetValue("ShortContent"), count);
  return count;
}

DWORD CBBSHtmlBaseView::GetNextRecordPos(DWORD answer, DWORD record) const {
  return m_answers.NextPosition(answer, record);
}

void CBBSHtmlBaseView::ClearResponse(DWORD answer) { m_answers.Remove(answer); }

void CBBSHtmlBaseView::CallPageFunction(LPCSTR function, DWORD answer, int total) {
  // The arguments are positional: two success flags, the error text, the handle, the first
  // record's position (0 when there are none), the number of records, the total and an empty text.
  // Handle 7 with 20 records out of 95 arrives as "1", "1", "", "7", "1", "20", "95", "". Failures
  // fill the same eight places.
  const DWORD count = m_answers.RecordCount(answer);
  CallJScript(function, {kScriptTrue, kScriptTrue, "", DecimalText(answer), DecimalText(count > 0 ? 1u : 0u),
                         DecimalText(count), DecimalText(total), ""});
}

// ---- Requests -------------------------------------------------------------------------------------------

bool CBBSHtmlBaseView::IsForumPage() const {
  return murmelo::IsPageOfSite(GetLocationURL().GetString(), GetBaseAddress().GetString());
}

long CBBSHtmlBaseView::SendRequest(LPCSTR operation, LPCSTR body, long context, long) {
  // The result is 1 whether or not anything was sent, so the page learns the outcome only through
  // its page function. An unlisted operation, or a call while the view shows a page outside the
  // forum's site, is dropped without that callback.
  if (!operation || !FindRequest(operation) || !IsForumPage()) return 1;
  auto record =
      MakeRecord(operation, CClntRequest::kPostModeAlt, static_cast<DWORD_PTR>(context), "论坛请求：", "Html请求出错");
  record->SetRawBody(OrEmpty(body), static_cast<int>(std::strlen(OrEmpty(body))));
  Queue(std::move(record));
  return 1;
}

void CBBSHtmlBaseView::QryInfoDtList(LPCSTR infoId, LPCSTR second, LPCSTR third, LPCSTR sortId, short number) {
  // The details are stored before the record is queued, because Queue removes them again when
  // there is no panel. The counter is shared with the attachment downloads, so a handle identifies
  // one request across both maps.
  const DWORD handle = ++m_nLastRequestHandle;
  m_attachmentListRequests[handle] = {OrEmpty(infoId), OrEmpty(second), OrEmpty(sortId), OrEmpty(third), number};
  auto record = MakeRecord(kAttachmentListOperation, CClntRequest::kPostMode, handle, "文件下载失败：", "社区提示");
  record->AddMultiLevelNode("Info/InfoID", OrEmpty(infoId));
  record->AddMultiLevelNode("Info/InfoSortID", OrEmpty(sortId));
  Queue(std::move(record));
}

LRESULT CBBSHtmlBaseView::OnDownloadAttachment(WPARAM, LPARAM lParam) {
  // lParam is the handle OnAttachmentLink posted. ForgetUser may have emptied the map since then,
  // in which case the download is silently given up.
  const auto found = m_attachmentRequests.find(static_cast<DWORD>(lParam));
  if (found == m_attachmentRequests.end()) return 0;
  auto record = MakeRecord(kAttachmentOperation, CClntRequest::kPostMode, found->first, "文件下载失败：", "论坛提示");
  record->AddMultiLevelNode("InfoDt/InfoDtID", found->second.attachmentId);
  Queue(std::move(record));
  return 0;
}

std::unique_ptr<CZuZavuNode> CBBSHtmlBaseView::MakeRecord(LPCSTR operation, int mode, DWORD_PTR context,
                                                          LPCSTR errorPrefix, LPCSTR boxTitle) const {
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(operation);
  if (CKivCtrlView* panel = MainPanel()) record->SetRoute(panel->m_strRoute);
  record->m_nMode = mode;
  // Replies are addressed to this view's window, and the context comes back with them: a handle
  // for attachment requests, the script's own number for SendRequest.
  record->m_hReplyWnd = GetSafeHwnd();
  record->m_dwContext = context;
  record->SetErrorPrefix(Prompt(errorPrefix));
  record->SetBoxTitle(Prompt(boxTitle));
  return record;
}

void CBBSHtmlBaseView::Queue(std::unique_ptr<CZuZavuNode> record) {
  if (CKivCtrlView* panel = MainPanel()) {
    // The panel takes over the record here; release() keeps the unique_ptr from deleting it as
    // well.
    panel->QueueRequest(record.release());
    return;
  }
  // With no panel no reply will ever come, so the remembered attachment request is dropped now
  // instead of staying in its map. The record itself is deleted on return.
  ForgetAttachmentRequest(record->m_szName, record->m_dwContext);
}

void CBBSHtmlBaseView::ForgetAttachmentRequest(const CString& operation, DWORD_PTR context) {
  // The operation has to be checked as well as the number: the context of a SendRequest is chosen
  // by the page and may equal the handle of a pending attachment request.
  if (operation == kAttachmentOperation) m_attachmentRequests.erase(static_cast<DWORD>(context));
  if (operation == kAttachmentListOperation) m_attachmentListRequests.erase(static_cast<DWORD>(context));
}

LRESULT CBBSHtmlBaseView::OnServerAnswer(WPARAM wParam, LPARAM) {
  // First, so that the queue moves on whatever the answer holds.
  if (CKivCtrlView* panel = MainPanel(); panel && panel->GetSafeHwnd()) panel->PostMessage(kMsgNextRequest);
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  if (!answer) return 0;
  // Only an answer flagged for deletion by the receiver is owned and freed here. Any other still
  // belongs to its sender and may be read only during this call.
  std::unique_ptr<CResponse> owned(answer->m_dwFlags & CResponse::kDeletedByReceiver ? answer : nullptr);
  const CString operation = win::FieldText(answer->m_szName).c_str();
  // This comes before the table lookup, since the attachment operations are not in the table and
  // the early return below would leave their entries behind.
  ForgetAttachmentRequest(operation, answer->m_dwContext);
  const ForumRequest* request = FindRequest(operation);
  if (!request || !*request->pageFunction) return 1;
  if (!answer->IsSucceeded()) {
    CallJScript(request->pageFunction,
                {kScriptFalse, kScriptFalse, win::FieldText(answer->m_szError).c_str(), "0", "0", "0", "0", ""});
    return 1;
  }
  const CQorNode* tree = answer->GetAnswer();
  // The total is read before the answer is stored, because Add takes over an owned answer and the
  // removal of an empty one may free the tree.
  const int total = tree ? murmelo::LeadingNumber(tree->GetValue(kPageTotal)) : 0;
  // An owned answer is moved into the store whole. One that belongs to the sender is copied, since
  // the page reads its records long after this message has been handled.
  const DWORD handle =
      owned ? m_answers.Add(std::move(owned), request->answerPath) : m_answers.Add(CopyOf(tree), request->answerPath);
  // An answer without records is not kept: the page hears answer 0.
  const bool empty = m_answers.RecordCount(handle) == 0;
  if (empty) m_answers.Remove(handle);
  CallPageFunction(request->pageFunction, empty ? 0 : handle, total);
  return 1;
}

LRESULT CBBSHtmlBaseView::OnRequestNotify(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
  // Only a notification with wParam 0 is handled. The record is read but not deleted here. The
  // page hears the failure with the same arguments as for a failed server answer, so one script
  // function serves both cases.
  if (wParam != 0 || !record) return 1;
  CKivCtrlView* panel = MainPanel();
  if (panel && record->m_bNotice) panel->AddNotice(RequestFailureText(*record));
  const CString operation = win::FieldText(record->m_szName).c_str();
  ForgetAttachmentRequest(operation, record->m_dwContext);
  if (const ForumRequest* request = FindRequest(operation); request && *request->pageFunction)
    CallJScript(request->pageFunction,
                {kScriptFalse, kScriptFalse, win::FieldText(record->m_szFailureText).c_str(), "0", "0", "0", "0", ""});
  return 1;
}

// ---- The page cache ---------------------------------------------------------------------------------------

std::unique_ptr<CQorNode> CBBSHtmlBaseView::ReadCachedPage(LPCSTR id, LPCSTR sortId, LPCSTR modified) const {
  // Both ids become parts of a path below, so each must be a plain file name; otherwise the page
  // counts as not cached.
  if (!CZylQorQQResource::GetResource() || !id || !sortId || !win::IsPlainFileName(id) || !win::IsPlainFileName(sortId))
    return nullptr;
  CString path;
  path.Format("%s%s\\%s\\%s.xml", ConfigFolder().GetString(), m_strCacheFolder.GetString(), sortId, id);
  int length = 0;
  int date = 0;
  int time = 0;
  const std::unique_ptr<char[]> content(CZylDataChannelCtrl::read_ZfcFile(path, 0, &length, &date, &time));
  if (!content) return nullptr;
  CString stored;
  // The file's date and time come as packed decimal numbers. A time of 90507 splits into 90507 /
  // 10000 = 9, 90507 / 100 % 100 = 5 and 90507 % 100 = 7, written "09:05:07"; the date is split
  // the same way.
  stored.Format("%04d-%02d-%02d %02d:%02d:%02d", date / 10000, date / 100 % 100, date % 100, time / 10000,
                time / 100 % 100, time % 100);
  // The cached copy counts only when its file time equals, character for character, the
  // modification time the page passed. Any difference makes GetHistory answer FALSE.
  if (stored != CZylQorQQBaseFunction::ReplaceHtmlTag(OrEmpty(modified))) return nullptr;
  auto page = std::make_unique<CQorNode>();
  if (!page->LoadXML(CString(content.get()))) return nullptr;
  return page;
}

// Plays a cached page as if its server answer had just arrived: the page function runs before this
// method returns. FALSE means no usable copy and no callback, while a copy without records still
// gives TRUE and handle 0.
BOOL CBBSHtmlBaseView::GetHistory(LPCSTR id, LPCSTR sortId, LPCSTR modified) {
  std::unique_ptr<CQorNode> page = ReadCachedPage(id, sortId, modified);
  if (!page) return FALSE;
  // The file's root may be the Business node itself or a node around it. The path to the records
  // starts at the root, so it is "Infos/Info" in the first case and "Business/Infos/Info" in the
  // second.
  const bool pageIsBusiness = page->GetName() == kBusiness;
  CQorNode* business = page.get();
  if (!pageIsBusiness && !page->SelectSingleNode(kBusiness, &business)) return FALSE;
  // business points into the page, so the total has to be read before the page is moved into the
  // store.
  const int total = murmelo::LeadingNumber(business->GetValue(kPageTotal));
  const CString path = pageIsBusiness ? CString(kCachedRecordsPath) : CString(kBusiness) + "/" + kCachedRecordsPath;
  DWORD handle = m_answers.Add(std::move(page), path);
  if (m_answers.RecordCount(handle) == 0) {
    m_answers.Remove(handle);
    handle = 0;
  }
  CallPageFunction(kCachedPageFunction, handle, total);
  return TRUE;
}

// ---- Faces ------------------------------------------------------------------------------------------------

CString CBBSHtmlBaseView::FacePicturePath(LPCSTR userId, short state) const {
  const CString config = ConfigFolder();
  CString fallback;
  fallback.Format("%sface\\1-%d.bmp", config.GetString(), state);
  int face = -1;
  CString route;
  {
    // The lock covers only the lookup. The face number and the route are copied out, because the
    // contact row may not be used once the lock is gone, and the file checks below run without it.
    CQQDisplayLock lock;
    if (CKivNetSession* session = lock.Session()) {
      route = session->m_strRoute;
      if (session->m_myInfo.strUserID == userId)
        face = static_cast<int>(session->m_myInfo.nFace);
      else if (const FRIEND_INFO* row = session->FindUser(userId, 0))
        face = row->nFace;
    }
  }
  CString path = fallback;
  // Faces count from 0 but their files from 1: face 4 in state 1 is "face\5-1.bmp". An unknown
  // user keeps -1 and gets the fallback picture, as does a number above the custom one.
  if (face >= 0 && face < kCustomFaceNumber) {
    path.Format("%sface\\%d-%d.bmp", config.GetString(), face + 1, state);
  } else if (face == kCustomFaceNumber && win::IsPlainFileName(userId) && win::IsPlainFileName(route.GetString())) {
    // A custom picture lies in a folder named after the route and the user id, so both must be
    // plain file names. If the picture is missing, the fallback is used.
    path.Format("%s\\%s\\%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
                route.GetString(), userId);
    if (!IsNormalFile(path)) path = fallback;
  }
  return path;
}

CString CBBSHtmlBaseView::GetFaceByID(LPCSTR userId, short state) {
  if (!CZylQorQQResource::GetResource()) return {};
  const CString path = FacePicturePath(OrEmpty(userId), state);
  if (!IsNormalFile(path)) return "<p>" + GetLngText(kLngWords, 0, "没有找到头像文件") + "</p>";
  CString html;
  // The path stands inside a quoted attribute, so it is escaped first; special characters in a
  // folder name could otherwise change the markup.
  html.Format("<img src=\"%s\" border=0><br><br>", ticklon::HtmlEditText::Escape(path.GetString()).c_str());
  return html;
}

// ---- The page list, back and forward ----------------------------------------------------------------------

CString CBBSHtmlBaseView::GetLocation(short direction) {
  // A step past either end answers an empty text and leaves the position alone: with three pages
  // and index 2, direction 1 gives target 3 and nothing moves, while -1 moves to index 1 and turns
  // forward on. The button for an end that was reached is turned off later, by RecordPage, once
  // the page has loaded.
  const int target = direction == 1 ? m_nCurrentPage + 1 : m_nCurrentPage - 1;
  if (target < 0 || target >= static_cast<int>(m_pages.size())) return {};
  m_nCurrentPage = target;
  OnNavigationState(direction == -1 ? kForwardOn : kBackOn);
  return m_pages[static_cast<std::size_t>(target)];
}

void CBBSHtmlBaseView::OnDocumentComplete(LPCSTR url) {
  const CString address = OrEmpty(url);
  if (m_bSkipNextCompletion)
    m_bSkipNextCompletion = false;
  else if (address.Find("res://") < 0 && address.Find("http://") < 0)
    RecordPage(address);
  CTSHtmlViewCtrl::OnDocumentComplete(url);
}

void CBBSHtmlBaseView::RecordPage(const CString& url) {
  CString address = CZylQorQQBaseFunction::ReplaceHtmlTag(url);
  if (m_nCurrentPage >= 0) {
    CString lowerAddress = address;
    CString current = m_pages[static_cast<std::size_t>(m_nCurrentPage)];
    // An address that contains the current entry, ignoring case, is taken for the same page and
    // adds nothing. This covers a page loading again, and one reached through GetLocation, which
    // has already moved the index; only the buttons at the ends of the list are updated.
    if (lowerAddress.MakeLower().Find(current.MakeLower()) >= 0) {
      if (m_nCurrentPage == 0) OnNavigationState(kBackOff);
      if (m_nCurrentPage + 1 == static_cast<int>(m_pages.size())) OnNavigationState(kForwardOff);
      return;
    }
  }
  address.Replace('\\', '/');
  if (!m_pages.empty()) OnNavigationState(kBackOn);
  // A new page discards the pages ahead of the current one. With four pages and index 1, the list
  // shrinks to two, the new page makes three and the index becomes 2. An index of -1 starts from
  // an empty list.
  m_pages.resize(static_cast<std::size_t>(m_nCurrentPage + 1));
  m_pages.push_back(address);
  m_nCurrentPage = static_cast<int>(m_pages.size()) - 1;
  OnNavigationState(kForwardOff);
}

// Without the browser's history the page itself is asked to move, through its ChangeUrl function;
// "-1" and "1" are the directions GetLocation understands.
void CBBSHtmlBaseView::OnGoBack() {
  if (m_bBrowserHistory)
    GoBack();
  else
    CallJScript(kChangeUrl, {"-1"});
}

void CBBSHtmlBaseView::OnGoForWord() {
  if (m_bBrowserHistory)
    GoForward();
  else
    CallJScript(kChangeUrl, {"1"});
}

void CBBSHtmlBaseView::OnCommandStateChange(long command, BOOL enable) {
  // The browser's own state matters only when its history is in use. In the other mode the page
  // list sets the buttons, and a hidden view must not change them.
  if (m_bBrowserHistory && GetSafeHwnd() && IsWindowVisible()) {
    if (command == 1) OnNavigationState(enable ? kForwardOn : kForwardOff);
    if (command == 2) OnNavigationState(enable ? kBackOn : kBackOff);
  }
  CTSHtmlViewCtrl::OnCommandStateChange(command, enable);
}

// ---- Forum links ------------------------------------------------------------------------------------------

void CBBSHtmlBaseView::OnAppCmd(LPCSTR command) { OnForumLink(command, 1); }

void CBBSHtmlBaseView::OnForumLink(LPCSTR command, int) {
  const std::string_view text = OrEmpty(command);
  using Handler = void (CBBSHtmlBaseView::*)(const std::string& argument);
  static constexpr std::pair<std::string_view, Handler> kLinks[] = {
      {"hfile", &CBBSHtmlBaseView::OnAttachmentLink},
      {"lfile", &CBBSHtmlBaseView::OnLocalFileLink},
      {"zylbbs", &CBBSHtmlBaseView::OnNavigationLink},
  };
  for (const auto& [name, handler] : kLinks) {
    // The first name the command starts with decides. If its argument can't be read, the link is
    // dropped and not offered to the base class, which gets only commands with none of these
    // names.
    if (!text.starts_with(name)) continue;
    if (const auto argument = murmelo::ForumLinkArgument(text, name)) (this->*handler)(*argument);
    return;
  }
  CTSHtmlViewCtrl::OnAppCmd(command);
}

void CBBSHtmlBaseView::OnAttachmentLink(const std::string& argument) {
  using Kind = murmelo::AttachmentLink::Kind;
  const murmelo::AttachmentLink link = murmelo::ReadAttachmentLink(argument);
  if (link.kind == Kind::PageNotReady)
    CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt("页面还没更新完毕，请稍等！"));
  if (link.kind == Kind::BadCode) CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt("此附件代码有误，无法下载！"));
  if (link.kind != Kind::Attachment) return;
  // An attachment already in the list of downloads is not requested a second time.
  for (const CString& listed : m_downloads)
    if (listed == link.id.c_str()) return;
  // A lookup with find, because indexing would add an empty entry to the scripts' values when no
  // sort id was set.
  const auto sortId = m_cookValues.find(kSortIdKey);
  const DWORD handle = ++m_nLastRequestHandle;
  m_attachmentRequests[handle] = {sortId == m_cookValues.end() ? CString() : sortId->second, link.middle.c_str(),
                                  link.id.c_str(), link.last.c_str()};
  // The request goes out from a posted message, after this link handler has returned. If the
  // message can't be posted, nothing would ever use the stored details, so they are removed at
  // once.
  if (!GetSafeHwnd() || !PostMessage(kMsgDownloadAttachment, 0, handle)) m_attachmentRequests.erase(handle);
}

void CBBSHtmlBaseView::OnLocalFileLink(const std::string& argument) {
  const auto link = murmelo::ReadLocalFileLink(argument);
  if (!link || !CZylQorQQResource::GetResource()) return;
  CZylResource::OpenZylFile(ConfigFolder() + kLocalCopyFolder + link->name.c_str(), link->title.c_str(), 0);
}

void CBBSHtmlBaseView::OnNavigationLink(const std::string& argument) {
  const murmelo::ForumNavigation navigation = murmelo::ReadForumNavigation(argument);
  const std::size_t marker = navigation.value.find(kSortMarker);
  CKivCtrlView* panel = MainPanel();
  if (navigation.command != kNavigateIndex || marker == std::string::npos || !panel) return;
  // The sort id is the route followed by the text after the marker, while the whole value serves
  // as the info id. With route "r" and value "abc@Tb12" the marker is at 3, the rest starts at 3 +
  // 3 = 6, and the ids are "r12" and "abc@Tb12".
  const CString sortId = panel->m_strRoute + navigation.value.substr(marker + std::strlen(kSortMarker)).c_str();
  CString url;
  url.Format("%sInfo.html?InfoID=%s&InfoSortID=%s&Manager=&SortName=&PageNo=1", m_strPagePrefix.GetString(),
             navigation.value.c_str(), sortId.GetString());
  Navigate(url);
}

// ---- Hooks ------------------------------------------------------------------------------------------------

void CBBSHtmlBaseView::OpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags) {
  // Null arguments become empty texts before the hook is called, so an implementation need not
  // test for null. ActiveWnd does the same.
  OnOpenEdit(OrEmpty(infoId), OrEmpty(answerId), OrEmpty(bigClassId), OrEmpty(smallClassId), flags);
}

void CBBSHtmlBaseView::ActiveWnd(short number, LPCSTR first, LPCSTR second) {
  OnActiveWnd(number, OrEmpty(first), OrEmpty(second));
}

CString CBBSHtmlBaseView::OnGetDepartmentID() { return {}; }
// The one default hook that acts: it passes on to OnCloseEdit, so a class that replaces only
// OnCloseEdit also hears of page texts.
void CBBSHtmlBaseView::OnPageText(LPCSTR) { OnCloseEdit(0); }
void CBBSHtmlBaseView::OnCloseEdit(int) {}
void CBBSHtmlBaseView::OnActiveWnd(short, LPCSTR, LPCSTR) {}
void CBBSHtmlBaseView::OnForumEvent() {}
void CBBSHtmlBaseView::OnOpenEdit(LPCSTR, LPCSTR, LPCSTR, LPCSTR, DWORD) {}
void CBBSHtmlBaseView::OnSetStyle() {}
void CBBSHtmlBaseView::OnNavigationState(int) {}

// ---- Painting ---------------------------------------------------------------------------------------------

// The view shows the button face until a page covers it.
void CBBSHtmlBaseView::OnPaint() {
  // The base class must be called before any CPaintDC is made here, since making one validates the
  // window and would leave the base class nothing to paint.
  if (!GetHtmlStr().IsEmpty()) {
    CTSHtmlViewCtrl::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}
