/*
 * Holds the module's shared resource object and files the information texts the host hands over,
 * with a link file for each security a text names. ResourceData is the entry: its first call takes
 * the client home, loads the code tables and makes the folders, then the text is matched against
 * those tables, written to a folder by date and linked. Requests to the host go through
 * CZylDataChannelCtrl and use the route in m_Branch, which TakeCurrentBranch fills. The home must
 * be taken before any path is built from it.
 */
#include "core/SifterraResource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/SifterraModule.h"
#include "data/TitleFile.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "win/sound.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

using sifterra::SifterraItem;

CZylResource_Sifterra* g_pSifterraResource = nullptr;

namespace {

constexpr char kViewCaption[] = "信息下载";
constexpr RECT kViewRect{10, 10, 200, 300};
constexpr DWORD kBeepHertz = 1000;
constexpr DWORD kBeepMs = 200;

constexpr char kServiceQuery[] = "Service!QueryList";
constexpr char kServiceTypePath[] = "Service/Type";
constexpr char kInfoServiceType[] = "信息资讯";
constexpr char kServicesPath[] = "Services/Service";
constexpr DWORD kElementFlags = 0x81;
constexpr DWORD kServiceRequestFlags = 0x80;
constexpr int kServiceReasonSize = 256;

// The folders the first ResourceData call prepares under the client home.
constexpr const char* kInfoFolders[] = {
    "%s\\basedata",           "%s\\basedata\\info",         "%s\\basedata\\info\\info_sz",
    "%s\\basedata\\info\\info_sh", "%s\\basedata\\info\\info_hk", "%s\\basedata\\info\\link_sz",
    "%s\\basedata\\info\\link_sh", "%s\\basedata\\info\\link_hk",
};

constexpr char kTextFileKind[] = "设置文件";
constexpr int kLinkTitleBytes = 63;
constexpr int kLinkRecordsKept = 1024;
constexpr char kTextFileSuffix[] = ".htt";

// A text file name of the filing form: digits and ".htt".  Any other name could reach another folder.
bool IsFilingName(const std::string& name) {
  // sizeof counts the terminating null, so the suffix is 4 bytes long. A name of just ".htt" is
  // refused by the length test, and ".HTT" by the exact comparison.
  const std::size_t suffix = sizeof kTextFileSuffix - 1;
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kTextFileSuffix) != 0) return false;
  return std::all_of(name.begin(), name.end() - suffix, [](char c) { return c >= '0' && c <= '9'; });
}

// A market or code as it may stand in a file name: letters and digits only.
bool IsPlainName(const std::string& name) {
  // The empty test is needed because all_of answers true for an empty range.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// What is searched for securities: the text (wParam 1), the title and the text (2), or the title.
std::string TextToSearch(WPARAM wParam, const std::string& title, const char* buffer, int length) {
  // Without a buffer nothing is searched, not even the title, whatever wParam says.
  if (!buffer) return {};
  const std::string text(buffer, static_cast<std::size_t>(length));
  if (wParam == 1) return text;
  if (wParam == 2) return title + text;
  return title;
}

// The local date packed in decimal: 5 March 2024 is 2024 * 10000 + 3 * 100 + 5 = 20240305.
int Today() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylResource_Sifterra, CZylResource)

CZylResource_Sifterra::CZylResource_Sifterra() : m_Items(sifterra::DefaultItems(Today())) {}

CZylResource_Sifterra::~CZylResource_Sifterra() {
  // Cleared only when it still points here, so destroying one object does not unset another that
  // has registered since.
  if (g_pSifterraResource == this) g_pSifterraResource = nullptr;
}

int CZylResource_Sifterra::OnCreate() {
  g_pSifterraResource = this;
  return 1;
}

int CZylResource_Sifterra::OnInitResource() {
  // The view takes the icon as an int, so the icon must have been loaded before this call;
  // otherwise 0 is passed.
  const int icon = static_cast<int>(reinterpret_cast<std::uintptr_t>(g_hSifterraIcon));
  LoadDockView(kViewCaption, "", 0, sifterra::kViewId, icon, kViewRect, RUNTIME_CLASS(CZylSifterra_View), nullptr, 1,
               1, 1, 0, 1, 1);
  return 1;
}

int CZylResource_Sifterra::IsServerConnected() {
  // Asks about the route held in m_Branch, so the answer concerns the branch taken last. Zero and
  // negative states both count as down.
  const LONG state = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientLinkState,
                                                          reinterpret_cast<WPARAM>(m_Branch.szRoute), 0, nullptr, 0,
                                                          nullptr);
  if (state > 0) return 1;
  ::Beep(kBeepHertz, kBeepMs);
  return 0;
}

void CZylResource_Sifterra::TakeHomeDir() {
  LPCSTR home = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome);
  // The fallback is relative, so paths built from it then depend on the process's current
  // directory.
  win::CopyToField(m_szHomeDir, home && *home ? home : "..");
}

bool CZylResource_Sifterra::TakeCurrentBranch() {
  CBranchServerArray branches;
  int current = -1;
  CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientServerList, reinterpret_cast<WPARAM>(&branches),
                                       reinterpret_cast<LPARAM>(&current), nullptr, 0, nullptr);
  // current starts at -1, so a host that leaves it alone counts as having no branch. The sign is
  // tested before the cast, which would turn a negative index into a huge one.
  if (current < 0 || static_cast<std::size_t>(current) >= branches.size()) return false;
  m_Branch = branches[static_cast<std::size_t>(current)];
  return true;
}

// The one range check of the table; SetItem, SetItemEnabled and RemoveItem rely on it. The pointer
// is into the vector, so it must not be kept across a removal or a reload of the items.
SifterraItem* CZylResource_Sifterra::ItemAt(int index) {
  return index >= 0 && index < ItemCount() ? &m_Items[static_cast<std::size_t>(index)] : nullptr;
}

void CZylResource_Sifterra::SetItem(int index, const SifterraItem& item) {
  if (SifterraItem* target = ItemAt(index)) *target = item;
}

bool CZylResource_Sifterra::SetItemEnabled(int index, bool enabled) {
  SifterraItem* target = ItemAt(index);
  const std::uint8_t value = enabled ? 1 : 0;
  if (!target || target->enabled == value) return false;
  target->enabled = value;
  return true;
}

void CZylResource_Sifterra::RemoveItem(int index) {
  // Erasing at a position outside the vector is undefined, hence the check first.
  if (ItemAt(index)) m_Items.erase(m_Items.begin() + index);
}

int CZylResource_Sifterra::OnOpenUserDocument() {
  sifterra::LoadUserSettings(sifterra::kSettingsFile, sifterra::kBrokerListFile, Today(), m_Items, m_Settings);
  return 1;
}

int CZylResource_Sifterra::SaveSettings() {
  return sifterra::SaveSettings(sifterra::kSettingsFile, m_Items, m_Settings) ? 1 : 0;
}

int CZylResource_Sifterra::ReadHostSettings() {
  return sifterra::ReadHostSettings(m_szHomeDir, &m_HostSettings, m_Markets);
}

void CZylResource_Sifterra::ReloadCodeTables() { sifterra::LoadCodeTablesFromFiles(m_Markets, m_szHomeDir); }

int CZylResource_Sifterra::QueryServices() {
  if (!TakeCurrentBranch()) return 0;

  CClntRequest request;
  request.SetOperation(kServiceQuery);
  request.SetRoute(m_Branch.szRoute);
  request.m_nMode = CClntRequest::kWaitMode;
  request.m_dwFlags = kServiceRequestFlags;
  CQorNode body("Business");
  body.AddMultiLevelNode(kServiceTypePath, kInfoServiceType, kElementFlags);
  // The request only points to the local body, so both must live until the answer is in; wait mode
  // lets this function read the answer right after the call.
  request.m_pBody = &body;
  char reason[kServiceReasonSize] = {};
  DWORD status = 0;
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request),
                                                           reinterpret_cast<LPARAM>(&status), reason,
                                                           kServiceReasonSize, nullptr);
  const CResponse* answer = request.GetResponse();
  // The send, its status word and the answer are tested apart, and the null test must come before
  // IsSucceeded. A failure here keeps the service found earlier.
  if (result < 0 || status != 0 || !answer || !answer->IsSucceeded()) return 0;

  // From here the old service is gone: a successful answer that lists none leaves the record
  // zeroed and returns 0.
  m_InfoService = {};
  CNodeList services;
  if (!answer->GetAnswer() || answer->GetAnswer()->SelectNodes(kServicesPath, &services) <= 0) return 0;
  // Only the first service listed is used; the count above zero tested before makes index 0 valid.
  const CQorNode* first = services.GetAt(0);
  win::CopyToField(m_InfoService.Name, first->GetValue("Name").GetString());
  win::CopyToField(m_InfoService.SetInfoSortID, first->GetValue("SetInfoSortID").GetString());
  return 1;
}

// The home comes first because the host settings, the code files and the folders are all found
// through it.
void CZylResource_Sifterra::PrepareCodeTablesAndFolders() {
  TakeHomeDir();
  // The market data module is the preferred source. Without it the host settings are read first,
  // since they fill the market slots that the code files are then loaded for.
  if (CZylResource* marketData = CZylDataChannelCtrl::GetResourceClass(sifterra::kMarketDataModule)) {
    sifterra::LoadCodeTablesFromMarketData(m_Markets, *marketData);
  } else {
    ReadHostSettings();
    ReloadCodeTables();
  }
  // CreateDirectoryA makes one level at a time, so the list must name parents before children. Its
  // result is ignored because it also fails for a folder that already exists.
  for (const char* format : kInfoFolders) {
    CString folder;
    folder.Format(format, m_szHomeDir);
    ::CreateDirectoryA(folder, nullptr);
  }
  // Set whatever the loads gave, so ResourceData does not repeat this step on each text.
  m_bCodeTablesLoaded = 1;
}

LONG CZylResource_Sifterra::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char**) {
  if (code != kCodeStoreText && code != kCodeStoreTitledText) return 0;
  g_pSifterraResource = this;
  if (!m_bCodeTablesLoaded) PrepareCodeTablesAndFolders();
  // A call without a record still does the preparation above. A negative length is refused because
  // it is later cast to an unsigned size.
  if (lParam && length >= 0) StoreInfoText(code, wParam, reinterpret_cast<char*>(lParam), buffer, length);
  return 0;
}

void CZylResource_Sifterra::StoreInfoText(int code, WPARAM wParam, char* record, const char* buffer, int length) {
  namespace field = sifterra::info_record;
  const std::string fileName = win::FieldText(record + field::kTextFileName, field::kTextFileNameSize);
  // Checked before anything touches the disk, as the name becomes part of the path.
  if (!IsFilingName(fileName)) return;
  const std::string title = win::FieldText(record + field::kTitle, field::kTitleSize);
  const std::string text = TextToSearch(wParam, title, buffer, length);

  const int changeDate = sifterra::info_record::Int(record, field::kChangeDate);
  const int inputDate = sifterra::info_record::Int(record, field::kInputDate);
  const int inputTime = sifterra::info_record::Int(record, field::kInputTime);
  CString dayFolder;
  // The folders follow the change date: 20240305 gives "hknw2024", then "id0305" in it, made in
  // that order. LinkToSecurity writes the same layout into its prefix, so the two must change
  // together.
  dayFolder.Format("%s\\basedata\\info\\hknw%04d", m_szHomeDir, changeDate / 10000);
  ::CreateDirectoryA(dayFolder, nullptr);
  dayFolder.AppendFormat("\\id%02d%02d", changeDate / 100 % 100, changeDate % 100);
  ::CreateDirectoryA(dayFolder, nullptr);
  const CString textPath = dayFolder + "\\" + fileName.c_str();
  int storedLength = 0, storedDate = 0, storedTime = 0;
  // The file is written with the input date and time as its stamp, so the same stamp and length
  // mean the text is already stored. A changed length or stamp lets it through to be stored again.
  if (CZylDataChannelCtrl::getinfo_ZfcFile(textPath, &storedLength, &storedDate, &storedTime) &&
      storedDate == inputDate && storedTime == inputTime && storedLength == length)
    return;

  // A text in which no security is found is not stored at all.
  const std::vector<sifterra::CodeRecord> codes =
      sifterra::FindCodesInText(m_Markets, text.c_str(), code == kCodeStoreText ? 0 : 1);
  if (codes.empty()) return;
  // The text is written before any link, so a failed write leaves no link to a file that was never
  // stored.
  if (buffer &&
      CZylDataChannelCtrl::write_ZfcFile(textPath, buffer, -1, length, inputDate, inputTime, kTextFileKind, 0) != 1) {
    win::Log(win::LogLevel::Error,
             "sifterra: the text file " + std::string(textPath.GetString()) + " could not be written; no security is linked to it");
    return;
  }
  bool linked = true;
  // The call stands left of && on purpose: the other way round, one failure would skip the
  // remaining securities.
  for (const sifterra::CodeRecord& security : codes) linked = LinkToSecurity(record, security, changeDate) && linked;
  if (linked) return;
  if (buffer) ::DeleteFileA(textPath);
  win::Log(win::LogLevel::Error, "sifterra: a link file of the text " + std::string(textPath.GetString()) +
                                     " could not be written; the text is stored and linked again when it comes again");
}

bool CZylResource_Sifterra::LinkToSecurity(const char* record, const sifterra::CodeRecord& security, int changeDate) {
  namespace field = sifterra::info_record;
  std::string market = win::FieldText(security.market);
  const std::string code = win::FieldText(security.code);
  // A security whose market or code cannot stand in a file name is skipped and counts as linked.
  // Answering false would make the caller delete the text and log an error.
  if (market.empty() || !IsPlainName(market) || !IsPlainName(code)) return true;
  for (char& c : market) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CString linkPath;
  // Market "SZ" with code "000001" ends as "link_sz\sz000001.hlk".
  linkPath.Format("%s\\basedata\\info\\link_%s", m_szHomeDir, market.c_str());
  ::CreateDirectoryA(linkPath, nullptr);
  linkPath.AppendFormat("\\%s%s.hlk", market.c_str(), code.c_str());

  char link[field::kSize];
  // The changes below go into a copy because the caller passes the same record on for the next
  // security. The record must hold at least field::kSize bytes.
  std::memcpy(link, record, sizeof link);
  const std::string title = win::FieldText(link + field::kTitle, field::kTitleSize);
  // The title is cut to 63 bytes; the one added leaves room for the terminating null.
  win::CopyToField(link + field::kTitle, kLinkTitleBytes + 1, title);
  sifterra::info_record::SetInt(link, field::kNameKey, changeDate);
  CString prefix;
  // Relative, unlike the path the text was written to, so the link does not carry the client home.
  // The closing backslash lets a file name follow directly.
  prefix.Format("..\\basedata\\info\\hknw%04d\\id%02d%02d\\", changeDate / 10000, changeDate / 100 % 100,
                changeDate % 100);
  const int merged = sifterra::MergeLinkFile(linkPath, prefix, link, 0);
  // Only a merge that answers 1 is followed by a trim with the limit of 1024 records. The result
  // returned rests on the merge alone.
  if (merged == 1) sifterra::TrimTitleFile(linkPath, -1, kLinkRecordsKept, 1, 0);
  return merged != sifterra::kMergeFailed;
}
