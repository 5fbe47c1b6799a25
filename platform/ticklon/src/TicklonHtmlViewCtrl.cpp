/*
 * A control that shows HTML pages and navigates between module pages, HTTP pages and local files.
 * Page changes drop the layout through PageChanged, and Layout builds it again when painting, hit
 * testing or scrolling needs it. Outside browser mode a navigation loads and shows the page before
 * it returns. In browser mode a worker loads it, a window message brings the result back, and
 * events for the page and its frames pass through a queue. Either way the history is updated once
 * the page has loaded. The virtual hooks let derived classes veto, observe or handle these steps.
 */
#include "ticklon/TicklonHtmlViewCtrl.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "HtmlPages.h"
#include "TextHelpers.h"
#include "ticklon/HtmlResources.h"
#include "ticklon/HtmlLayout.h"
#include "ticklon/PageText.h"
#include "win/clipboard.h"
#include "win/gbk.h"
#include "win/gdi_classes.h"
#include "win/input.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"

namespace {

using ticklon::TextOf;

constexpr std::string_view kAppScheme = "app:";
constexpr std::string_view kMailScheme = "mailto:";
constexpr std::string_view kModulePageScheme = "res://";

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && win::GbkEqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// "res://<module>/<name>", or the bare name of one of the module's own pages.
bool IsModulePageAddress(std::string_view address) {
  return StartsWithIgnoreCase(address, kModulePageScheme) || ticklon::ResourcePage(address).has_value();
}

std::string_view ModulePageName(std::string_view address) {
  if (!StartsWithIgnoreCase(address, kModulePageScheme)) return address;
  return address.substr(address.find_last_of('/') + 1);
}

// The bytes of the local page at windowsPath into bytes, unless it is larger than maxBytes.
ticklon::PageLoadError ReadLocalPage(std::string_view windowsPath, std::size_t maxBytes, std::string& bytes) {
  const std::string path = win::MapPath(windowsPath);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Checked before reading, so an oversized file is never taken into memory. When the size can't
  // be had, the read below decides the result.
  if (!error && size > maxBytes) return ticklon::PageLoadError::TooLarge;
  std::optional<std::string> read = win::ReadWholeFile(path);
  if (!read) return ticklon::PageLoadError::Unreadable;
  bytes = std::move(*read);
  return ticklon::PageLoadError::None;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && win::GbkEqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsPlainTextType(std::string_view contentType) {
  return StartsWithIgnoreCase(contentType, "text/plain");
}

// What the browser shows for an address it could not load.
std::string NotFoundPage(std::string_view address) {
  // The address passes through PlainTextSource, as plain text pages do, instead of being joined in
  // as markup.
  return std::string("<HTML><HEAD><TITLE>") + CTicklonHtmlViewCtrl::kNotFoundTitle + "</TITLE></HEAD><BODY><P>" +
         CTicklonHtmlViewCtrl::kNotFoundTitle + "</P>" + ticklon::PlainTextSource(address) + "</BODY></HTML>";
}

// The "src" of the page's frames and inline frames, in document order, at most limit of them.
void CollectFrameSources(const xmlNode* node, std::size_t limit, std::vector<std::string>& sources) {
  // Siblings are walked by the loop and children by recursion, which gives document order. The
  // limit is tested at every node, so the walk ends as soon as the list is full.
  for (; node != nullptr && sources.size() < limit; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrEqual(node->name, BAD_CAST "frame") || xmlStrEqual(node->name, BAD_CAST "iframe")) {
      if (xmlChar* src = xmlGetProp(node, BAD_CAST "src")) {
        // libxml2 keeps its strings in UTF-8, while the texts of this control are GBK.
        sources.push_back(win::Utf8ToGbk(reinterpret_cast<const char*>(src)));
        // xmlGetProp returns a copy that the caller has to free.
        xmlFree(src);
      }
    }
    CollectFrameSources(node->children, limit, sources);
  }
}

bool IsAnchor(const xmlNode* node) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "a");
}

// A missing href gives nothing, an empty one gives an empty text; ActivateNode follows only the
// second.
std::optional<std::string> HrefOf(const xmlNode* anchor) {
  xmlChar* href = xmlGetProp(anchor, BAD_CAST "href");
  if (href == nullptr) return std::nullopt;
  std::string text = win::Utf8ToGbk(reinterpret_cast<const char*>(href));
  xmlFree(href);
  return text;
}

// doCheckBox(iType): 1 checks, 2 unchecks, 3 inverts every check box of the page.
std::optional<ticklon::CheckBoxChange> CheckBoxChangeOf(const std::vector<CString>& args) {
  if (args.empty()) return std::nullopt;
  const std::string_view text = TextOf(args.front());
  int type = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
  // The whole argument must be a number from 1 to 3, so "2" unchecks while "", "2x" and "4" change
  // nothing. The range also guards the cast below.
  if (error != std::errc() || end != text.data() + text.size() || type < 1 || type > 3) return std::nullopt;
  return static_cast<ticklon::CheckBoxChange>(type);
}

// Puts text on the clipboard as CF_TEXT for owner; false when the clipboard is taken.
bool PutTextOnClipboard(HWND owner, std::string_view text) {
  // The block is filled before the clipboard is opened, so the clipboard is held only briefly. The
  // extra byte is for the null that ends CF_TEXT.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block == nullptr) return false;
  auto* bytes = static_cast<char*>(GlobalLock(block));
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  // Once SetClipboardData succeeds the system owns the block and it must not be freed; after a
  // failure it is still ours.
  const bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
  if (!placed) GlobalFree(block);
  CloseClipboard();
  return placed;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTicklonHtmlViewCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTicklonHtmlViewCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_COMMAND(CTicklonHtmlViewCtrl::kCopyCommand, &CTicklonHtmlViewCtrl::OnCopyCommand)
ON_MESSAGE(CTicklonHtmlViewCtrl::kBrowserEventMessage, &CTicklonHtmlViewCtrl::OnBrowserEvent)
ON_MESSAGE(CTicklonHtmlViewCtrl::kLoadArrivedMessage, &CTicklonHtmlViewCtrl::OnLoadArrived)
ON_COMMAND_RANGE(CTicklonHtmlViewCtrl::kFontSizeLargest, CTicklonHtmlViewCtrl::kFontSizeSmallest,
                 &CTicklonHtmlViewCtrl::OnFontSizeCommand)
END_MESSAGE_MAP()

CTicklonHtmlViewCtrl::CTicklonHtmlViewCtrl() { RegisterPageFunctions(); }

CTicklonHtmlViewCtrl::~CTicklonHtmlViewCtrl() = default;

BOOL CTicklonHtmlViewCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  return CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, "", style, rect, parent, id);
}

void CTicklonHtmlViewCtrl::RegisterPageFunctions() {
  // Registered like any other page function, so a later registration under the same name replaces
  // it.
  RegisterScriptFunction("doCheckBox", [this](const std::vector<CString>& args) {
    if (const auto change = CheckBoxChangeOf(args)) {
      m_document.SetAllCheckBoxes(*change);
      PageChanged();
    }
    return CString();
  });
}

// ---- The page ------------------------------------------------------------------------------------------------

int CTicklonHtmlViewCtrl::LoadResourcePage(LPCSTR name) {
  const std::optional<std::string_view> page = ticklon::ResourcePage(TextOf(name));
  if (!page) return kUnknownPage;
  // Neither the address nor the history changes, as this is no navigation.
  m_document.LoadPage(*page);
  m_nScrollTop = 0;
  PageChanged();
  m_source = std::string(*page);
  m_plainText = false;
  // The hook comes last, so it finds the source and the plain text flag already matching the new
  // page.
  OnDocumentComplete(name);
  return 0;
}

BOOL CTicklonHtmlViewCtrl::LoadFromResource(LPCSTR name) {
  const std::optional<std::string> page = ticklon::FindHtmlResource(AfxGetResourceHandle(), TextOf(name));
  if (!page) return FALSE;
  // The resource is UTF-8; the document takes GBK.
  const std::string text = win::Utf8ToGbk(*page);
  // Without this, a page still loading on a worker would replace this one when it arrives.
  DropPendingPage();
  m_document.LoadPage(text);
  m_nScrollTop = 0;
  PageChanged();
  m_source = text;
  m_plainText = false;
  OnDocumentComplete(name);
  if (m_bBrowserMode) AnnounceDocuments(std::string(kModulePageScheme) + std::string(TextOf(name)));
  return TRUE;
}

CString CTicklonHtmlViewCtrl::GetDocumentSource() const {
  // The text as it was loaded, while there is one. SetHtmlStr, InsertHtmlStr and ReplaceHtmlByID
  // reset it, after which the source is written from the document.
  return CString(m_source ? *m_source : m_document.PageHtml());
}

void CTicklonHtmlViewCtrl::SetHtmlStr(LPCSTR html) {
  m_document.SetBodyHtml(TextOf(html));
  m_source.reset();
  m_plainText = false;
  m_nScrollTop = 0;
  PageChanged();
}

void CTicklonHtmlViewCtrl::InsertHtmlStr(LPCSTR html) {
  m_document.AppendBodyHtml(TextOf(html));
  m_source.reset();
  m_plainText = false;
  // Tells Layout to try extending the present layout. PageChanged is left out here because it
  // would throw that layout away and force a full build; the scroll position stays as well.
  m_bodyAppended = true;
  if (GetSafeHwnd()) Invalidate();
}

CString CTicklonHtmlViewCtrl::GetHtmlStr() const { return CString(m_document.BodyHtml()); }

BOOL CTicklonHtmlViewCtrl::ReplaceHtmlByID(LPCSTR id, LPCSTR html) {
  if (!m_document.ReplaceElement(TextOf(id), TextOf(html))) return FALSE;
  m_source.reset();
  m_plainText = false;
  PageChanged();
  return TRUE;
}

BOOL CTicklonHtmlViewCtrl::GetElement(LPCSTR id, HtmlElementInfo& info) const {
  std::optional<HtmlElementInfo> found = m_document.FindElement(TextOf(id));
  // When the id is unknown, info keeps what the caller had in it.
  if (!found) return FALSE;
  info = std::move(*found);
  return TRUE;
}

BOOL CTicklonHtmlViewCtrl::SetObjectProperty(LPCSTR id, int dispid, int value) {
  if (!m_document.SetObjectProperty(TextOf(id), dispid, value)) return FALSE;
  PageChanged();
  return TRUE;
}

void CTicklonHtmlViewCtrl::SetContact(LPCSTR userId) { m_strContact = TextOf(userId); }
CString CTicklonHtmlViewCtrl::GetContact() const { return m_strContact; }

void CTicklonHtmlViewCtrl::SetFileFolder(LPCSTR folder) {
  m_strFileFolder = TextOf(folder);
  PictureFoldersChanged();
}

void CTicklonHtmlViewCtrl::SetPictureFolders(const std::vector<CString>& folders) {
  m_pictureFolders.emplace(folders.begin(), folders.end());
  PictureFoldersChanged();
}

void CTicklonHtmlViewCtrl::PictureFoldersChanged() {
  // The cache takes its folders when it is made, so new folders need a new cache. The layout was
  // built with a pointer to the old one and has to go too, which PageChanged does.
  m_pictures.reset();
  PageChanged();
}

ticklon::HtmlPictureCache& CTicklonHtmlViewCtrl::Pictures() const {
  if (m_pictures == nullptr) {
    // The two system folders stand in only while no folders were set; an empty list that was set
    // stays empty.
    std::vector<std::string> folders = m_pictureFolders.value_or(std::vector<std::string>{
        GetZylQorSystemInformation(zylfc::kSystemInfoTemplateFolder),
        GetZylQorSystemInformation(zylfc::kSystemInfoUsersData)});
    m_pictures = std::make_unique<ticklon::HtmlPictureCache>(std::string(TextOf(m_strFileFolder)), std::move(folders));
  }
  return *m_pictures;
}

CString CTicklonHtmlViewCtrl::GetFileFolder() const { return m_strFileFolder; }
CString CTicklonHtmlViewCtrl::GetMailAddress() const { return m_strMailAddress; }

// ---- Selection -----------------------------------------------------------------------------------------------

BOOL CTicklonHtmlViewCtrl::SelectElement(LPCSTR id) {
  const std::optional<HtmlElementInfo> element = m_document.FindElement(TextOf(id));
  if (!element) return FALSE;
  // A copy of the element's outer HTML, so later changes to the page don't alter the selection.
  m_strSelection = element->outer;
  return TRUE;
}

void CTicklonHtmlViewCtrl::SetSelectionHtml(LPCSTR html) { m_strSelection = TextOf(html); }
void CTicklonHtmlViewCtrl::ClearSelection() { m_strSelection.Empty(); }
CString CTicklonHtmlViewCtrl::GetSelectionHtml() const { return m_strSelection; }

BOOL CTicklonHtmlViewCtrl::CopySelection() {
  // With nothing selected the clipboard keeps its content.
  if (m_strSelection.IsEmpty()) return FALSE;
  return PutTextOnClipboard(GetSafeHwnd(), TextOf(m_strSelection)) ? TRUE : FALSE;
}

void CTicklonHtmlViewCtrl::OnCopyCommand() { CopySelection(); }

// ---- Page functions ------------------------------------------------------------------------------------------

CString CTicklonHtmlViewCtrl::CallJScript(LPCSTR name, const std::vector<CString>& args) {
  const auto function = m_scriptFunctions.find(std::string(TextOf(name)));
  if (function == m_scriptFunctions.end()) {
    // A call to a name nobody registered is recorded with its arguments for GetScriptCalls and
    // gives an empty string. Calls that reach a registered function are not recorded.
    m_scriptCalls.push_back({CString(TextOf(name).data()), args});
    return CString();
  }
  return function->second(args);
}

void CTicklonHtmlViewCtrl::RegisterScriptFunction(LPCSTR name, ScriptFunction function) {
  m_scriptFunctions[std::string(TextOf(name))] = std::move(function);
}

const std::vector<CTicklonHtmlViewCtrl::ScriptCall>& CTicklonHtmlViewCtrl::GetScriptCalls() const {
  return m_scriptCalls;
}

void CTicklonHtmlViewCtrl::ClearScriptCalls() { m_scriptCalls.clear(); }

// ---- The external object -------------------------------------------------------------------------------------

void CTicklonHtmlViewCtrl::RegisterExternalMethod(LPCSTR name, ExternalMethod method) {
  m_externalMethods[std::string(TextOf(name))] = std::move(method);
}

CString CTicklonHtmlViewCtrl::CallExternal(LPCSTR name, const std::vector<CString>& args, BOOL* found) {
  const auto method = m_externalMethods.find(std::string(TextOf(name)));
  // Tells an unknown method from one that returned an empty string; callers who don't care may
  // pass null.
  if (found) *found = method != m_externalMethods.end();
  if (method == m_externalMethods.end()) return CString();
  return method->second(args);
}

// ---- Navigation ----------------------------------------------------------------------------------------------

std::string CTicklonHtmlViewCtrl::ResolveUrl(LPCSTR url) const {
  std::string address(TextOf(url));
  // Module page addresses are complete by themselves and must not be joined to the base.
  if (IsModulePageAddress(address)) return address;
  // A base address that was set takes the place of the page's own location.
  const std::string base = m_strBaseAddress.IsEmpty() ? m_location : std::string(TextOf(m_strBaseAddress));
  return ticklon::ResolveAddress(base, address);
}

BOOL CTicklonHtmlViewCtrl::Navigate(LPCSTR url) {
  const std::string address = ResolveUrl(url);
  // In browser mode TRUE only says that the load has started; success or failure shows when it
  // arrives.
  if (m_bBrowserMode) return StartPageLoad(address, std::nullopt);
  if (!LoadAndShow(address)) return FALSE;
  // Entered after the load, since m_location then holds the address the page really came from.
  EnterHistory();
  CompleteNavigation();
  return TRUE;
}

void CTicklonHtmlViewCtrl::EnterHistory() {
  // Pages ahead of the current entry are dropped: with A, B, C and the view on B, opening D leaves
  // A, B, D. An empty history is left alone, as the resize would create a blank entry.
  if (!m_history.empty()) m_history.resize(m_historyEntry + 1);
  m_history.push_back(m_location);
  m_historyEntry = m_history.size() - 1;
}

void CTicklonHtmlViewCtrl::SetBaseAddress(LPCSTR baseAddress) { m_strBaseAddress = TextOf(baseAddress); }
CString CTicklonHtmlViewCtrl::GetBaseAddress() const { return m_strBaseAddress; }
CString CTicklonHtmlViewCtrl::GetLocationURL() const { return CString(m_location); }

BOOL CTicklonHtmlViewCtrl::GoBack() {
  if (m_history.empty() || m_historyEntry == 0) return FALSE;
  return GoToHistoryEntry(m_historyEntry - 1);
}

BOOL CTicklonHtmlViewCtrl::GoForward() {
  // Adding on the left instead of subtracting on the right keeps an empty history, with size 0,
  // from wrapping round.
  if (m_historyEntry + 1 >= m_history.size()) return FALSE;
  return GoToHistoryEntry(m_historyEntry + 1);
}

BOOL CTicklonHtmlViewCtrl::Refresh() {
  // GoToHistoryEntry indexes the history without a check, so an empty one has to be turned away
  // here.
  if (m_history.empty()) return FALSE;
  return GoToHistoryEntry(m_historyEntry);
}

void CTicklonHtmlViewCtrl::ForgetPages() {
  // Dropped first, or a load still under way could bring a page back after the clearing.
  DropPendingPage();
  // OnBrowserEvent returns at once for a posted message that finds the queue empty.
  m_browserEvents.clear();
  m_history.clear();
  m_historyEntry = 0;
  m_location.clear();
  SetHtmlStr("");
  OnCommandStateChange(kForwardCommand, FALSE);
  OnCommandStateChange(kBackCommand, FALSE);
}

void CTicklonHtmlViewCtrl::SetHttpLimits(const ticklon::HttpLimits& limits) { m_httpLimits = limits; }

CTicklonHtmlViewCtrl::NavigateFailure CTicklonHtmlViewCtrl::GetLastNavigateError() const { return m_lastFailure; }

BOOL CTicklonHtmlViewCtrl::GoToHistoryEntry(std::size_t entry) {
  const std::string address = m_history[entry];  // a copy: the hook may navigate and change the history
  if (m_bBrowserMode) return StartPageLoad(address, entry);
  const std::optional<std::string> shown = LoadAndShow(address);
  // The entry is checked again because the hook called during the load may have shortened the
  // history.
  if (!shown || entry >= m_history.size()) return FALSE;
  // The address is stored anew, as the load may have ended at another one than was asked for.
  m_history[entry] = *shown;
  m_historyEntry = entry;
  CompleteNavigation();
  return TRUE;
}

std::optional<std::string> CTicklonHtmlViewCtrl::LoadAndShow(const std::string& address) {
  m_lastFailure = {};
  // TRUE from the hook cancels the navigation; the page on view stays and the failure reads
  // Cancelled.
  if (OnBeforeNavigate2(address.c_str(), nullptr)) {
    m_lastFailure.error = ticklon::PageLoadError::Cancelled;
    return std::nullopt;
  }
  std::optional<LoadedPage> page = LoadAddress(address);
  if (!page) return std::nullopt;
  ShowPage(std::move(*page));
  return m_location;
}

void CTicklonHtmlViewCtrl::ShowPage(LoadedPage page) {
  m_document.LoadPage(page.text);
  m_nScrollTop = 0;
  PageChanged();
  // Moved only now, because LoadPage above still had to read the text.
  m_source = std::move(page.text);
  m_plainText = page.plainText;
  m_location = std::move(page.address);
}

std::optional<CTicklonHtmlViewCtrl::LoadedPage> CTicklonHtmlViewCtrl::LoadAddress(const std::string& address) {
  // This load runs on the calling thread with an empty stop token, so nothing can stop it midway.
  // It counts as asked for by the program, not by a remote page, which allows local paths.
  PageLoad load = LoadPageAt(address, m_httpLimits, false, {});
  if (!load.page) m_lastFailure = load.failure;
  return std::move(load.page);
}

// StartJob runs this on a worker, so it works from its parameters alone and touches no member of
// the control. The kinds of address are tried in turn: module page, HTTP, Windows path; whatever
// is left is a BadAddress.
CTicklonHtmlViewCtrl::PageLoad CTicklonHtmlViewCtrl::LoadPageAt(const std::string& address,
                                                                const ticklon::HttpLimits& limits, bool fromRemote,
                                                                std::stop_token stop) {
  using ticklon::PageLoadError;
  const auto fail = [](PageLoadError error, int httpStatus = 0) { return PageLoad{std::nullopt, {error, httpStatus}}; };
  if (IsModulePageAddress(address)) {
    const std::optional<std::string_view> page = ticklon::ResourcePage(ModulePageName(address));
    if (!page) return fail(PageLoadError::Unreadable);
    return {LoadedPage{address, std::string(*page)}, {}};
  }
  if (ticklon::IsHttpAddress(address)) {
    ticklon::HttpPage page = ticklon::GetHttpPage(address, limits, std::move(stop));
    if (page.error != PageLoadError::None) return fail(page.error, page.status);
    std::string text = ticklon::PageTextAsGbk(page.contentType, page.body);
    const bool plainText = IsPlainTextType(page.contentType);
    // Plain text is turned into page source here, and the flag remembers that the page was not
    // HTML to begin with.
    if (plainText) text = ticklon::PlainTextSource(text);
    // The address comes from the answer, so it can differ from the one asked for, for instance
    // after a redirect.
    return {LoadedPage{std::move(page.address), std::move(text), plainText}, {}};
  }
  if (ticklon::IsWindowsPath(address)) {
    // The frames of an HTTP page must not show files of this computer; the path is refused before
    // the file is touched.
    if (fromRemote) return fail(PageLoadError::LocalFromRemote);
    std::string bytes;
    const PageLoadError error = ReadLocalPage(address, limits.maxPageBytes, bytes);
    if (error != PageLoadError::None) return fail(error);
    std::string text = ticklon::PageTextAsGbk({}, bytes);
    const bool plainText = EndsWithIgnoreCase(address, ".txt");
    if (plainText) text = ticklon::PlainTextSource(text);
    return {LoadedPage{address, std::move(text), plainText}, {}};
  }
  return fail(PageLoadError::BadAddress);
}

void CTicklonHtmlViewCtrl::CompleteNavigation() {
  const std::string address = m_location;  // the hook may navigate on
  if (m_bBrowserMode) AnnounceDocuments(address);
  OnDocumentComplete(address.c_str());
  // Worked out after the hook, so if the hook has navigated, both states describe the history as
  // it is now.
  OnCommandStateChange(kForwardCommand, m_historyEntry + 1 < m_history.size() ? TRUE : FALSE);
  OnCommandStateChange(kBackCommand, m_historyEntry > 0 ? TRUE : FALSE);
}

void CTicklonHtmlViewCtrl::ShowNotFound(const std::string& address) {
  std::string page = NotFoundPage(address);
  m_document.LoadPage(page);
  m_nScrollTop = 0;
  PageChanged();
  m_source = std::move(page);
  m_plainText = false;
  // The failed address becomes the location but gets no history entry, so the current entry is
  // still the page shown before.
  m_location = address;
  AnnounceDocuments(address);
}

void CTicklonHtmlViewCtrl::AnnounceDocuments(const std::string& address) {
  const DocumentId page = ++m_lastDocumentId;
  // The page's first event goes out now. Its completion follows at once when it has no frames, and
  // otherwise waits until the frames have been loaded.
  PostBrowserEvent(false, page, address);
  std::vector<std::string> sources;
  if (const xmlDoc* doc = m_document.Raw()) CollectFrameSources(doc->children, kMaxFrames, sources);
  if (sources.empty()) {
    PostBrowserEvent(true, page, address);
    return;
  }
  LoadJob job;
  job.frames = true;
  job.address = address;
  job.document = page;
  // The order matters: the loads come back in the order of these addresses, and FramesArrived
  // matches the two by index.
  for (const std::string& source : sources) job.addresses.push_back(ticklon::ResolveAddress(address, source));
  // Frames of an HTTP page count as asked for from remote, which bars them from local files.
  StartJob(std::move(job), ticklon::IsHttpAddress(address));
}

// ---- Loads on workers (browser mode) ------------------------------------------------------------------------

BOOL CTicklonHtmlViewCtrl::StartPageLoad(const std::string& address, std::optional<std::size_t> historyEntry) {
  m_lastFailure = {};
  if (OnBeforeNavigate2(address.c_str(), nullptr)) {
    m_lastFailure.error = ticklon::PageLoadError::Cancelled;
    return FALSE;
  }
  // Comes after the hook, so a cancelled navigation leaves an earlier load running.
  DropPendingPage();
  LoadJob job;
  job.address = address;
  job.addresses = {address};
  job.historyEntry = historyEntry;
  StartJob(std::move(job), false);
  return TRUE;
}

void CTicklonHtmlViewCtrl::DropPendingPage() {
  m_workers.Stop(m_pageJob);
  // JobArrived compares against this number, so a result of the dropped load that still turns up
  // is ignored.
  m_pageJob = 0;
}

void CTicklonHtmlViewCtrl::StartJob(LoadJob job, bool fromRemote) {
  const HWND window = GetSafeHwnd();
  // The worker gets its own copies of the addresses and limits, so later changes to the control
  // don't reach a running load.
  const std::uint64_t number =
      m_workers.Start(window, kLoadArrivedMessage,
                      [addresses = job.addresses, limits = m_httpLimits, fromRemote](std::stop_token stop) {
                        std::vector<PageLoad> loads;
                        for (const std::string& address : addresses)
                          loads.push_back(LoadPageAt(address, limits, fromRemote, stop));
                        return loads;
                      });
  // Frame loads don't take this place, as a page load that arrives must match m_pageJob.
  if (!job.frames) m_pageJob = number;
  m_jobs[number] = std::move(job);
  // Without a window no message can arrive, so the result is handled within this call.
  if (!window) OnLoadArrived(static_cast<WPARAM>(number), 0);
}

LRESULT CTicklonHtmlViewCtrl::OnLoadArrived(WPARAM wParam, LPARAM) {
  const auto number = static_cast<std::uint64_t>(wParam);
  const auto pending = m_jobs.find(number);
  if (pending == m_jobs.end()) return 0;
  std::optional<std::vector<PageLoad>> loads = m_workers.Take(wParam);
  if (!loads) return 0;
  // The job is moved out and its entry erased before JobArrived, whose hooks may start new loads
  // and so change m_jobs.
  const LoadJob job = std::move(pending->second);
  m_jobs.erase(pending);
  JobArrived(number, job, std::move(*loads));
  return 0;
}

void CTicklonHtmlViewCtrl::JobArrived(std::uint64_t number, const LoadJob& job, std::vector<PageLoad> loads) {
  if (job.frames) {
    FramesArrived(job, loads);
    return;
  }
  if (number != m_pageJob) return;  // a newer load took its place
  m_pageJob = 0;
  // A page job has exactly one address, hence one load.
  PageArrived(job, std::move(loads.front()));
}

void CTicklonHtmlViewCtrl::PageArrived(const LoadJob& job, PageLoad load) {
  m_lastFailure = load.failure;
  if (!load.page) {
    // A cancelled load leaves the present page in place; other failures show the not found page.
    if (m_lastFailure.error != ticklon::PageLoadError::Cancelled) ShowNotFound(job.address);
    return;
  }
  ShowPage(std::move(*load.page));
  // A fresh navigation adds an entry. Going back, forward or refreshing updates the entry it was
  // started for, unless the history has become too short to hold it.
  if (!job.historyEntry) {
    EnterHistory();
  } else if (*job.historyEntry < m_history.size()) {
    m_history[*job.historyEntry] = m_location;
    m_historyEntry = *job.historyEntry;
  }
  CompleteNavigation();
}

// Each frame's pair of events (a failed frame's too, at the address asked), then the page's completion.
void CTicklonHtmlViewCtrl::FramesArrived(const LoadJob& job, const std::vector<PageLoad>& loads) {
  for (std::size_t i = 0; i < loads.size(); ++i) {
    const std::string& shown = loads[i].page ? loads[i].page->address : job.addresses[i];
    const DocumentId document = ++m_lastDocumentId;
    PostBrowserEvent(false, document, shown);
    PostBrowserEvent(true, document, shown);
  }
  PostBrowserEvent(true, job.document, job.address);
}

void CTicklonHtmlViewCtrl::PostBrowserEvent(bool complete, DocumentId document, const std::string& url) {
  // Events are delivered by a window message, so without a window they would only pile up.
  if (!GetSafeHwnd()) return;
  m_browserEvents.push_back({complete, document, url});
  PostMessage(kBrowserEventMessage);
}

LRESULT CTicklonHtmlViewCtrl::OnBrowserEvent(WPARAM, LPARAM) {
  if (m_browserEvents.empty()) return 0;
  // Taken off the queue before the hook runs, since the hook may add events or clear the queue.
  // One message delivers one event, which keeps them in the order they were posted.
  const BrowserEvent event = std::move(m_browserEvents.front());
  m_browserEvents.pop_front();
  if (event.complete)
    DocumentComplete(event.document, event.url.c_str());
  else
    NavigateComplete2(event.document, event.url.c_str());
  return 0;
}

void CTicklonHtmlViewCtrl::NavigateComplete2(DocumentId, LPCSTR) {}
void CTicklonHtmlViewCtrl::DocumentComplete(DocumentId, LPCSTR) {}

// ---- Clicks --------------------------------------------------------------------------------------------------

BOOL CTicklonHtmlViewCtrl::ClickLink(LPCSTR href) {
  FollowHref(std::string(TextOf(href)));
  return TRUE;
}

BOOL CTicklonHtmlViewCtrl::ClickElement(LPCSTR id) { return ActivateNode(m_document.ElementNode(TextOf(id))); }

BOOL CTicklonHtmlViewCtrl::SubmitForm(LPCSTR name) {
  const std::optional<std::string> action = m_document.FormAction(TextOf(name));
  if (!action) return FALSE;
  const std::string postData = m_document.FormPostData(TextOf(name));
  // The action and the form's data go to the hook and no further: its answer is not used and no
  // page is loaded.
  OnBeforeNavigate2(action->c_str(), postData.c_str());
  return TRUE;
}

int CTicklonHtmlViewCtrl::RightClickElement(LPCSTR id, CPoint point) {
  const xmlNode* element = m_document.ElementNode(TextOf(id));
  if (element == nullptr) return FALSE;
  return OnDoElementProcessor(m_document.InfoOf(element), point);
}

int CTicklonHtmlViewCtrl::RightClickAt(CPoint point) {
  const ticklon::HtmlHit hit = HitAt(point);
  // The hit test needs client coordinates, whereas the hook gets screen coordinates.
  CPoint screenPoint = point;
  if (GetSafeHwnd()) ClientToScreen(&screenPoint);
  // The link around the point is preferred to the element itself, so a right click on a picture in
  // a link reports the link.
  return OnDoElementProcessor(m_document.InfoOf(hit.link != nullptr ? hit.link : hit.element), screenPoint);
}

void CTicklonHtmlViewCtrl::FollowHref(const std::string& href) {
  if (StartsWithIgnoreCase(href, kAppScheme)) {
    // The hook gets what follows the scheme: "app:open" gives "open".
    OnAppCmd(href.substr(kAppScheme.size()).c_str());
  } else if (StartsWithIgnoreCase(href, kMailScheme)) {
    m_strMailAddress = href.substr(kMailScheme.size());
    OnMailCmd(m_strMailAddress);
  } else if (ticklon::IsHttpAddress(m_location) && ticklon::IsWindowsPath(ResolveUrl(href.c_str()))) {
    // A link from an HTTP page to a local path is not followed; only the failure is recorded, and
    // neither hook nor load runs.
    m_lastFailure = {ticklon::PageLoadError::LocalFromRemote, 0};
  } else {
    Navigate(href.c_str());
  }
}

BOOL CTicklonHtmlViewCtrl::ActivateNode(xmlNode* node) {
  // Check boxes come before links. TRUE means that the node took the click, so OnLButtonDown looks
  // no further.
  if (ticklon::HtmlDocument::ToggleCheckBox(node)) {
    PageChanged();
    return TRUE;
  }
  if (!IsAnchor(node)) return FALSE;
  const std::optional<std::string> href = HrefOf(node);
  if (!href) return FALSE;
  FollowHref(*href);
  return TRUE;
}

// ---- Font size and scrolling ---------------------------------------------------------------------------------

void CTicklonHtmlViewCtrl::OnFontSizeCommand(UINT commandId) { OnChangeFontSize(commandId); }

void CTicklonHtmlViewCtrl::OnChangeFontSize(UINT commandId) {
  // Only commands of the font size range pass, which keeps the level an offset from
  // kFontSizeLargest, with 0 the largest size.
  if (commandId < kFontSizeLargest || commandId > kFontSizeSmallest) return;
  m_nFontSizeLevel = static_cast<int>(commandId - kFontSizeLargest);
  PageChanged();
}

void CTicklonHtmlViewCtrl::ScrollToEnd() {
  m_nScrollTop = MaxScrollTop();
  if (GetSafeHwnd()) Invalidate();
}

BOOL CTicklonHtmlViewCtrl::IsScrolledToEnd() const { return m_nScrollTop >= MaxScrollTop(); }

int CTicklonHtmlViewCtrl::MaxScrollTop() const {
  if (!GetSafeHwnd()) return 0;
  CRect client;
  GetClientRect(&client);
  // A page shorter than the window gives 0 rather than a negative position.
  return std::max(0, Layout().Height() - client.Height());
}

void CTicklonHtmlViewCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kScrollToEndTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // The timer serves once; left running, it would pull the view back to the end at each tick.
  KillTimer(kScrollToEndTimer);
  ScrollToEnd();
}

// ---- Drawing and the mouse -----------------------------------------------------------------------------------

const ticklon::HtmlLayout& CTicklonHtmlViewCtrl::Layout() const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  ticklon::HtmlLayoutOptions options;
  options.fontHeight = ticklon::FontHeightOfSizeCommand(kFontSizeLargest + m_nFontSizeLevel);
  options.pictures = &Pictures();
  // Read and cleared together, so one append is not laid out twice.
  const bool appended = std::exchange(m_bodyAppended, false);
  // The present layout serves only while the width is the same. After an append it must also take
  // in the new content; if LayOutAppended refuses, everything is built afresh.
  const bool current = m_layout != nullptr && m_layout->Width() == client.Width() &&
                       (!appended || m_layout->LayOutAppended(options));
  if (!current) {
    m_layout = std::make_unique<ticklon::HtmlLayout>(
        ticklon::HtmlLayout::Build(m_document.Body(), client.Width(), options));
  }
  return *m_layout;
}

ticklon::HtmlHit CTicklonHtmlViewCtrl::HitAt(CPoint clientPoint) const {
  // From window to page coordinates: a click at y 20 with the page scrolled by 300 hits y 320 of
  // the page.
  const POINT pagePoint{clientPoint.x, clientPoint.y + m_nScrollTop};
  return Layout().HitTest(pagePoint);
}

ticklon::HtmlDocument& CTicklonHtmlViewCtrl::Document() {
  // The caller may change the document through the reference, so the layout is dropped beforehand.
  // Changes made after the next layout is built go unnoticed, so a caller should ask for the
  // document again rather than keep the reference.
  PageChanged();
  return m_document;
}

void CTicklonHtmlViewCtrl::PageChanged() {
  m_layout.reset();
  // The full build to come includes whatever was appended.
  m_bodyAppended = false;
  if (GetSafeHwnd()) Invalidate();
}

// Claiming the background is erased avoids flicker, as OnPaint draws the whole client area.
BOOL CTicklonHtmlViewCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTicklonHtmlViewCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  ticklon::PaintHtmlLayout(dc.GetSafeHdc(), Layout(), client, m_nScrollTop);
}

void CTicklonHtmlViewCtrl::OnLButtonDown(UINT, CPoint point) {
  const ticklon::HtmlHit hit = HitAt(point);
  // The element hit is tried first and the link around it second, so a check box inside a link is
  // toggled without following the link.
  if (!ActivateNode(const_cast<xmlNode*>(hit.element))) ActivateNode(const_cast<xmlNode*>(hit.link));
}

void CTicklonHtmlViewCtrl::OnRButtonDown(UINT, CPoint point) { RightClickAt(point); }

// ---- The UI driver -------------------------------------------------------------------------------------------

bool CTicklonHtmlViewCtrl::PerformUserAction(const win::UiStep& step, std::string* error) {
  using Action = win::UiStep::Action;
  const bool click = step.action == Action::Click || step.action == Action::RightClick;
  const bool check = step.action == Action::Check || step.action == Action::Uncheck;
  // False with no error text tells the driver to handle the step itself; the failures below set
  // one.
  if ((!click && !check) || step.item.text.empty()) return false;  // left to the driver
  xmlNode* element = m_document.ElementNode(step.item.text);
  if (element == nullptr) {
    *error = "no element with the id " + step.item.Describe();
    return false;
  }
  if (check) {
    if (!ticklon::HtmlDocument::IsCheckBox(element)) {
      *error = step.item.Describe() + " is no check box";
      return false;
    }
    // A box already in the wanted state needs no click, which would only toggle it out of that
    // state.
    if (ticklon::HtmlDocument::IsCheckedBox(element) == (step.action == Action::Check)) return true;
  }
  const std::optional<CPoint> point = ShowElement(element);
  if (!point) {
    *error = step.item.Describe() + " is not drawn";
    return false;
  }
  const auto button = step.action == Action::RightClick ? win::MouseButton::Right : win::MouseButton::Left;
  // The click goes to the window like a user's, so it passes through the same mouse handlers.
  if (win::ClickAt(GetSafeHwnd(), *point, button)) return true;
  *error = "the click on " + step.item.Describe() + " reached no window";
  return false;
}

std::optional<CPoint> CTicklonHtmlViewCtrl::ShowElement(const xmlNode* element) {
  // A box belongs to the element when its node is the element or lies anywhere below it, so the
  // text of a link stands for the link.
  const auto inside = [element](const xmlNode* node) {
    for (; node != nullptr; node = node->parent) {
      if (node == element) return true;
    }
    return false;
  };
  for (const ticklon::HtmlBox& box : Layout().Boxes()) {
    if (!inside(box.element) && !inside(box.link)) continue;
    CRect client;
    GetClientRect(&client);
    if (box.rect.top < m_nScrollTop || box.rect.bottom > m_nScrollTop + client.Height()) {
      // Scrolls only when the box isn't wholly in view, and not beyond the end of the page: a box
      // at 500 with a maximum of 400 scrolls to 400 and appears at 100.
      m_nScrollTop = std::min(box.rect.top, MaxScrollTop());
      Invalidate();
    }
    const CPoint center = box.rect.CenterPoint();
    // Back to window coordinates, with the scroll position as it stands after the adjustment
    // above.
    return CPoint(center.x, center.y - m_nScrollTop);
  }
  return std::nullopt;
}

// ---- Hooks ---------------------------------------------------------------------------------------------------

BOOL CTicklonHtmlViewCtrl::OnBeforeNavigate2(LPCSTR, LPCSTR) { return FALSE; }
// These defaults do nothing; a derived class overrides the ones it needs.
void CTicklonHtmlViewCtrl::OnMailCmd(LPCSTR) {}
void CTicklonHtmlViewCtrl::OnAppCmd(LPCSTR) {}
int CTicklonHtmlViewCtrl::OnDoElementProcessor(const HtmlElementInfo&, CPoint) { return 0; }
void CTicklonHtmlViewCtrl::OnDocumentComplete(LPCSTR) {}
void CTicklonHtmlViewCtrl::OnCommandStateChange(long, BOOL) {}
void CTicklonHtmlViewCtrl::OnGoBack() {}
void CTicklonHtmlViewCtrl::OnGoForWord() {}
int CTicklonHtmlViewCtrl::OnZylProcessor(int, LPARAM) { return 1; }
