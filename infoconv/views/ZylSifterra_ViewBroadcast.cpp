// The view's broadcast store, its local-network broadcast and the announcements.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "data/BroadcastStore.h"
#include "data/IpxBroadcast.h"
#include "data/Notices.h"
#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "dialogs/ZylDlg_QSGGBB.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// Relative to the process's current directory, unlike the paths below whose %s HomePath fills with
// the client home.
constexpr char kSwitchFile[] = "..\\ZYLCONFIG\\IPXFLAG.REG";
constexpr char kBroadcastFile[] = "%s\\NEWS\\NMemInfo.htb";
constexpr char kBrokerNoticeFile[] = "%s\\news\\qszmd.txt";
constexpr char kBrandNoticeFile[] = "%s\\news\\ZylZMD.TXT";
// The two %s take the resource object's route and the base-data category id, in that order.
constexpr char kBrandServerFile[] = "qor:%s\\%s\\ZylQor_ZMD.TTT";
constexpr char kFileKind[] = "设置文件";
constexpr char kBrandNoticeTitle[] = "Zylmar公告";
constexpr char kBrokerNoticeNotSaved[] = "保存公告文件失败!";
constexpr int kIpxNetworkBytes = 4;

// A file read through the host's file container, freed with the object.
struct ContainerFile {
  // The buffer that read_ZfcFile returns is owned here. A failed read sets length, date and time
  // back to 0, so callers can test length or compare stamps without checking bytes first.
  ContainerFile(const CString& path, int server) {
    bytes.reset(CZylDataChannelCtrl::read_ZfcFile(path, 0, &length, &date, &time, 0, server));
    if (!bytes) length = date = time = 0;
  }
  // The view points into bytes and is valid only while this object lives; after a failed read it
  // is empty.
  std::string_view View() const { return bytes ? std::string_view(bytes.get(), static_cast<std::size_t>(length)) : ""; }

  std::unique_ptr<char[]> bytes;
  int length = 0;
  int date = 0;
  int time = 0;
};

// Writes an announcement's text as its local file with the stamp given; false, logged, when the file
// could not be written.
bool WriteNoticeFile(const CString& path, std::string_view text, int date, int time) {
  // Only a return of 1 counts as written. The date and time passed are kept as the file's stamp,
  // which PublishBrandNotices compares on its next run.
  if (CZylDataChannelCtrl::write_ZfcFile(path, text.data(), 0, static_cast<int>(text.size()), date, time, kFileKind,
                                         0) == 1)
    return true;
  win::Log(win::LogLevel::Error, "Sifterra: the announcement file " + std::string(path.GetString()) +
                                     " could not be written");
  return false;
}

// The format must hold exactly one %s. The resource object is dereferenced unchecked, so callers
// make sure it exists first.
CString HomePath(const char* format) {
  CString path;
  path.Format(format, g_pSifterraResource->m_szHomeDir);
  return path;
}

}  // namespace

sifterra::IpxTargets CZylSifterra_View::IpxTargetsOf(const sifterra::QorHostSettings& host) {
  sifterra::IpxTargets targets;
  // The sum is cut to 16 bits.
  targets.socketNumber = static_cast<WORD>(host.ipxSocketBase + sifterra::kIpxSocketOffset);
  // A configured count outside the range is pulled into it: -1 becomes 0 and 15 becomes 12, so the
  // loop stays within the target array.
  targets.networkCount = std::clamp(host.ipxNetworkCount, 0, sifterra::kMaxIpxNetworks);
  for (int i = 0; i < targets.networkCount; ++i) {
    // The host field can be filled to its last character with no terminator, so it is copied into
    // a zeroed buffer one byte longer before being read as a string.
    char text[sizeof host.ipxNetworks[0] + 1] = {};
    std::memcpy(text, host.ipxNetworks[i], sizeof host.ipxNetworks[i]);
    HexToBytes(targets.networks[static_cast<std::size_t>(i)].data(), text, kIpxNetworkBytes);
  }
  return targets;
}

namespace {

// Read at each call, so a change of the setting takes effect with the next record.
bool LanBroadcastOn() { return g_pSifterraResource && g_pSifterraResource->m_Settings.m_bLanBroadcast != 0; }

// Packs the local clock: 5 March 2024, 14:07:09 gives date 20240305 and time 140709.
void NowPacked(int& date, int& time) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  time = now.wHour * 10000 + now.wMinute * 100 + now.wSecond;
}

}  // namespace

// Only existence counts; the content of the switch file is not read.
bool CZylSifterra_View::IsBroadcastEnabled() { return GetFileAttributesA(kSwitchFile) != INVALID_FILE_ATTRIBUTES; }

void CZylSifterra_View::SetProgressText(std::string_view text) {
  // One byte is kept back for the terminator. The field is cleared before the copy, so text must
  // not point into m_Progress.text itself.
  const std::string_view shown = sifterra::GbkPrefix(text, sizeof m_Progress.text - 1);
  std::memset(m_Progress.text, 0, sizeof m_Progress.text);
  std::memcpy(m_Progress.text, shown.data(), shown.size());
}

void CZylSifterra_View::ReportBroadcast(const char* text, int code) {
  SetProgressText(text);
  ReportProgress(code);
}

void CZylSifterra_View::OpenBroadcastStore() {
  m_sBroadcastFile = HomePath(kBroadcastFile).GetString();
  // The switch file is looked at once, here; the sending code later uses this flag.
  m_bBroadcastEnabled = IsBroadcastEnabled();
  m_pBroadcaster = std::make_unique<sifterra::IpxBroadcaster>();
  if (m_bBroadcastEnabled) {
    const sifterra::IpxTargets targets = IpxTargetsOf(g_pSifterraResource->m_HostSettings);
    // Problems found while mapping the networks are only logged; the targets are set all the same.
    for (const std::string& problem : sifterra::MapIpxNetworks(sifterra::kBrokerListFile, targets))
      win::Log(win::LogLevel::Warning, "Sifterra: " + problem);
    m_pBroadcaster->SetTargets(targets);
    ShowToolBarButton(kCmdAnnouncement, TRUE);
    SetButtonEnable(kCmdAnnouncement, TRUE);
  }
  // MapBroadcastStore leaves its outcome text in m_Progress.text, which is what the message shows.
  // On failure m_pBroadcastStore stays null, so AddBroadcastRecord returns 0, while the
  // broadcaster created above can still send.
  if (!MapBroadcastStore(sifterra::kBroadcastMemoryName, sifterra::kBroadcastMemorySize)) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(m_Progress.text);
    return;
  }
  m_pBroadcastStore->Load(m_sBroadcastFile.c_str());
}

int CZylSifterra_View::MapBroadcastStore(LPCSTR name, std::size_t size) {
  auto store = std::make_unique<sifterra::BroadcastStore>();
  std::string message;
  const bool mapped = store->Map(name, size, message);
  SetProgressText(message);
  // The member is replaced only after a successful mapping; a failed store is destroyed on return.
  if (mapped) m_pBroadcastStore = std::move(store);
  return mapped ? 1 : 0;
}

int CZylSifterra_View::AddBroadcastRecord(const char* indexRecord, int kind, const char* path, const char* codes,
                                          int codeCount) {
  if (!m_pBroadcastStore) return 0;
  const auto report = [this](const char* text, int code) { ReportBroadcast(text, code); };
  // Handed to the store, which calls it for a record its file took. Both the switch found at
  // opening and the current setting must be on for the record to go out.
  const auto appended = [this](const char* record, int length) {
    if (m_bBroadcastEnabled && LanBroadcastOn()) BroadcastRecord(record, length);
  };
  return m_pBroadcastStore->Add(indexRecord, kind, path ? path : "", codes, codeCount, m_sBroadcastFile.c_str(),
                                report, appended);
}

int CZylSifterra_View::BroadcastRecord(const char* record, int length) {
  // There is no broadcaster before OpenBroadcastStore has run.
  if (!m_pBroadcaster) return 0;
  return m_pBroadcaster->BroadcastRecord(record, length,
                                         [this](const char* text, int code) { ReportBroadcast(text, code); });
}

void CZylSifterra_View::PublishBrokerNotice() {
  if (!g_pSifterraResource) return;
  const CString path = HomePath(kBrokerNoticeFile);
  const ContainerFile file(path, 0);
  CZylDlg_QSGGBB dialog(this);
  // A missing or empty file leaves the dialog's text as the dialog constructs it.
  if (file.length > 0) dialog.m_strText = CString(file.View().data(), file.length);
  INT_PTR answer;
  {
    // The module's resources are in force only while the dialog runs; the scope ends before the
    // answer is examined.
    sifterra::ModuleResourceScope resources;
    answer = dialog.DoModal();
  }
  if (answer != IDOK) return;
  const std::string_view text(dialog.m_strText.GetString(), static_cast<std::size_t>(dialog.m_strText.GetLength()));
  int date = 0;
  int time = 0;
  NowPacked(date, time);
  // A failed save is shown but does not stop the sending below.
  if (!WriteNoticeFile(path, text, date, time)) CZylDataChannelCtrl::ShowSystemMessageInfo(kBrokerNoticeNotSaved);
  const std::vector<char> record = sifterra::BuildNoticeRecord(sifterra::kBrokerNoticeRecord, date, time, text);
  // Sent whatever the value of m_bLanBroadcast, unlike the brand announcement.
  BroadcastRecord(record.data(), static_cast<int>(record.size()));
}

int CZylSifterra_View::PublishBrandNotices(LPCSTR baseDataCategoryId) {
  CZylResource_Sifterra* resource = g_pSifterraResource;
  // An index of -1 means that there is no base-data category.
  if (!resource || resource->m_nBaseDataSortIndex == -1 || !baseDataCategoryId || !*baseDataCategoryId ||
      !resource->IsServerConnected())
    return 0;
  const CString localPath = HomePath(kBrandNoticeFile);
  const ContainerFile local(localPath, 0);
  CString serverPath;
  serverPath.Format(kBrandServerFile, resource->Route(), baseDataCategoryId);
  const ContainerFile server(serverPath, 1);
  const std::optional<sifterra::BrandNotice> notice = sifterra::ParseBrandNotice(server.View());
  // New means that length, date or time differs; the characters are not compared. With a local
  // copy of 120 bytes stamped 20240305 90000, a server text of 121 bytes with the same stamp is
  // new. A missing local copy has length and stamp 0.
  const bool isNew = notice && (static_cast<int>(notice->text.size()) != local.length || notice->date != local.date ||
                                notice->time != local.time);
  // The local copy's stamp is what tells the next run the announcement is known: one that could not be kept
  // is neither sent nor stored, so it goes out once, by the run that keeps it.
  if (!isNew || !WriteNoticeFile(localPath, notice->text, notice->date, notice->time)) return 1;
  if (m_bBroadcastEnabled && LanBroadcastOn()) {
    const std::vector<char> record =
        sifterra::BuildNoticeRecord(sifterra::kBrandNoticeRecord, notice->date, notice->time, notice->text);
    BroadcastRecord(record.data(), static_cast<int>(record.size()));
    return 1;
  }
  namespace info = sifterra::info_record;
  // Zeroed first, so the fields not set below read as 0 and the title is terminated.
  char indexRecord[info::kSize] = {};
  info::SetInt(indexRecord, info::kInputDate, notice->date);
  info::SetInt(indexRecord, info::kInputTime, notice->time);
  info::SetInt(indexRecord, info::kChangeDate, notice->date);
  info::SetInt(indexRecord, sifterra::info_fields::kChangeTime, notice->time);
  std::strcpy(indexRecord + info::kTitle, kBrandNoticeTitle);
  // Reached only when the switch or the setting was off, so the store's callback, testing the same
  // two, normally keeps the record without sending it. The record names no stock codes.
  AddBroadcastRecord(indexRecord, sifterra::kBrandNoticeRecord, sifterra::kBrandNoticePath, nullptr, 0);
  return 1;
}
