/*
 * Gives a control its link to a host program: default data and event handlers, saved data, message
 * forwarding and a set of host services. Registrations of variables, structures and arrays are
 * checked lightly here and handed to the SaveDataSet, which does the reading and saving. During a
 * read the set can call back into this object through ChannelRecordRoom to create or delete array
 * records. The host services lower down check their arguments and note the call through
 * RecordHostCall, so a TRUE from them means the request was accepted and recorded, not that
 * anything was started.
 */
#include "zylfc/ZylDataChannelCtrl.h"

#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <string>

#include "win/gdi.h"
#include "win/log.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SaveData.h"

namespace {

// A null text is written as an empty pair of quotes, so callers need not check before recording.
std::string Quoted(LPCSTR text) { return "\"" + std::string(text ? text : "") + "\""; }

std::string Rect(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
         std::to_string(rect.bottom);
}

bool IsPort(int port) { return port >= 1 && port <= 65535; }

// The window that SendMessageTo's two values name, or null.
HWND NamedWindow(WPARAM window, LPARAM childId) {
  // The cast below would cut a larger value to its low 32 bits, which might happen to name an
  // unrelated window.
  if (window > std::numeric_limits<DWORD>::max()) return nullptr;  // handles fit in 32 bits
  const HWND named = UlongToHandle(static_cast<DWORD>(window));
  if (!IsWindow(named)) return nullptr;
  // A child id of 0 means the named window itself. Other ids must fit in an int, or the cast would
  // look for a different child.
  if (childId == 0) return named;
  if (childId < std::numeric_limits<int>::min() || childId > std::numeric_limits<int>::max()) return nullptr;
  return win::FindDescendant(named, static_cast<int>(childId));
}

// The object's side of a read of its structure arrays: its two callbacks.
class ChannelRecordRoom final : public zylfc::SaveDataRecordRoom {
 public:
  // Keeps only a reference; the room is a local of ReadRegistSaveData, so the control outlives it.
  explicit ChannelRecordRoom(CZylDataChannelCtrl& owner) : m_owner(owner) {}
  void* NewRecords(int id, int count) override { return m_owner.NewRegisterSaveDataStruct(id, count); }
  void DeleteRecords(int id) override { m_owner.DeleteRegisterSaveDataStruct(id); }

 private:
  CZylDataChannelCtrl& m_owner;
};

}  // namespace

CZylDataChannelCtrl::CZylDataChannelCtrl() : m_saveData(std::make_unique<zylfc::SaveDataSet>()) {}

CZylDataChannelCtrl::~CZylDataChannelCtrl() { zylfc::ForgetAccelerators(this); }

int CZylDataChannelCtrl::GetZylData(int, void*, int) { return 0; }

int CZylDataChannelCtrl::SetZylData(int, const void*, int) { return 0; }

LRESULT CZylDataChannelCtrl::OnZylProcessor(UINT, LPARAM) { return 0; }

int CZylDataChannelCtrl::OnOpenUserDocument(LPCSTR, LPCSTR) { return 0; }

int CZylDataChannelCtrl::OnCloseZylView() { return 0; }

BOOL CZylDataChannelCtrl::RegisterSaveData(int id, void* address, int size, int count, int) {
  // Negative numbers must be stopped before the casts, as they would turn into huge unsigned
  // sizes. The total is in bytes: 100 values of 8 bytes register 800.
  if (size < 1 || count < 1) return FALSE;
  return m_saveData->Register(id, address, static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
}

BOOL CZylDataChannelCtrl::RegisterSaveDataStruct(int structId, int recordSize) {
  if (recordSize < 1) return FALSE;
  return m_saveData->RegisterStruct(structId, static_cast<std::size_t>(recordSize));
}

BOOL CZylDataChannelCtrl::RegisterSaveDataStructMember(int structId, int memberId, int offset,
                                                       zylfc::SaveDataMemberKind kind) {
  // Offset 0 is valid, being the first member of a structure.
  if (offset < 0) return FALSE;
  return m_saveData->RegisterMember(structId, memberId, static_cast<std::size_t>(offset), kind);
}

// The records are given as a function and not an address, so a caller whose array moves when it
// grows can return its current place.
BOOL CZylDataChannelCtrl::RegisterStructArray(int id, int structId, std::function<void*()> records, int* count,
                                              int minCount, int maxCount) {
  return m_saveData->RegisterArray(id, structId, std::move(records), count, minCount, maxCount);
}

// The default supplies no records; a control that registers structure arrays has to provide its
// own storage for them.
void* CZylDataChannelCtrl::NewRegisterSaveDataStruct(int, int) { return nullptr; }

int CZylDataChannelCtrl::DeleteRegisterSaveDataStruct(int) { return 1; }

void CZylDataChannelCtrl::SetSaveDataFileName(LPCSTR path, LPCSTR) { m_saveData->SetFileName(path ? path : ""); }

BOOL CZylDataChannelCtrl::ReadRegistSaveData() {
  ChannelRecordRoom room(*this);
  return m_saveData->Read(room);
}

BOOL CZylDataChannelCtrl::SaveRegistSaveData() { return m_saveData->Save(); }

void CZylDataChannelCtrl::SetDocumentModify(BOOL modified) { m_saveData->SetModified(modified != FALSE); }

BOOL CZylDataChannelCtrl::IsDocumentModify() const { return m_saveData->IsModified(); }

// Returns the digest as lowercase hex, 32 characters for the 16 bytes of MD5. Null is hashed like
// empty text. An empty result means that the digest could not be computed.
CString CZylDataChannelCtrl::GetMD5(LPCSTR text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(text ? text : "", length, digest, &digestLength, EVP_md5(), nullptr)) return CString();
  constexpr char kHexDigits[] = "0123456789abcdef";
  CString hex;
  for (unsigned int i = 0; i < digestLength; ++i) {
    // High half first, so the byte 0xA7 becomes "a7".
    hex += kHexDigits[digest[i] >> 4];
    hex += kHexDigits[digest[i] & 0xF];
  }
  return hex;
}

void CZylDataChannelCtrl::SetDebugInfo(LPCSTR text) {
  if (text && *text) win::Log(win::LogLevel::Debug, text);
}

// Waits for the target to handle the message and returns its answer. A result of 0 can also mean
// that no such window was found.
LRESULT CZylDataChannelCtrl::SendMessageTo(WPARAM window, LPARAM childId, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  const HWND target = NamedWindow(window, childId);
  return target ? SendMessage(target, message, wParam, lParam) : 0;
}

// ---- Host services that are recorded, not carried out ------------------------------------------------------

BOOL CZylDataChannelCtrl::AddShortCut(int id, HICON icon, LPCSTR text) {
  if (!text || !*text) return FALSE;
  zylfc::RecordHostCall("AddShortCut", "id " + std::to_string(id) + ", icon " + (icon ? "yes" : "none") +
                                           ", text " + Quoted(text));
  return TRUE;
}

void CZylDataChannelCtrl::ShowSystemTray(int show) {
  zylfc::RecordHostCall("ShowSystemTray", "show " + std::to_string(show));
}

BOOL CZylDataChannelCtrl::CreateP2PService_DN(int firstPort, int lastPort) {
  // Both ends must be from 1 to 65535 and in order; a range of a single port, such as 8000 to
  // 8000, is accepted.
  if (!IsPort(firstPort) || !IsPort(lastPort) || firstPort > lastPort) return FALSE;
  zylfc::RecordHostCall("CreateP2PService_DN",
                        "ports " + std::to_string(firstPort) + " to " + std::to_string(lastPort));
  return TRUE;
}

void CZylDataChannelCtrl::DrawWindowTrack(const RECT& from, const RECT& to, int style) {
  zylfc::RecordHostCall("DrawWindowTrack", "from " + Rect(from) + ", to " + Rect(to) + ", style " + std::to_string(style));
}

void CZylDataChannelCtrl::ShowFloatFrame() { zylfc::RecordHostCall("ShowFloatFrame", ""); }

void CZylDataChannelCtrl::ShowApp(int show) { zylfc::RecordHostCall("ShowApp", "show " + std::to_string(show)); }

BOOL CZylDataChannelCtrl::RunIE(LPCSTR address, int n1, int n2) {
  if (!address || !*address) return FALSE;
  zylfc::RecordHostCall("RunIE", "address " + Quoted(address) + ", numbers " + std::to_string(n1) + " " +
                                     std::to_string(n2));
  return TRUE;
}

BOOL CZylDataChannelCtrl::RunExternExe(LPCSTR caption, LPCSTR path) {
  // Only the path is required; a null caption is recorded as empty.
  if (!path || !*path) return FALSE;
  zylfc::RecordHostCall("RunExternExe", "caption " + Quoted(caption) + ", path " + Quoted(path));
  return TRUE;
}

BOOL CZylDataChannelCtrl::UpgradeSoft(int code, int reserved) {
  zylfc::RecordHostCall("UpgradeSoft", "code " + std::to_string(code) + ", reserved " + std::to_string(reserved));
  return TRUE;
}

HWND HtmlHelp(HWND, LPCSTR file, UINT command, DWORD_PTR data) {
  zylfc::RecordHostCall("HtmlHelp", "file " + Quoted(file) + ", command " + std::to_string(command) + ", data " +
                                        std::to_string(data));
  // No help window is opened, so there is no handle to give back.
  return nullptr;
}

CString CZylDataChannelCtrl::GetUserDocumentName() {
  const std::string path = GetUserDocumentPath();
  // Keeps what follows the last backslash: "C:\docs\plan.txt" gives "plan.txt". Without a
  // backslash, find_last_of returns npos, and adding 1 wraps to 0, so the whole name is kept. The
  // CString is built before the temporary string goes away.
  return path.substr(path.find_last_of('\\') + 1).c_str();
}

BOOL CZylDataChannelCtrl::SetWindowTranslucence(HWND window, int alpha) {
  // Checked before the cast to BYTE, where 256 would wrap to 0 and make the window invisible
  // instead of opaque.
  if (alpha < 0 || alpha > 255 || !::IsWindow(window)) return FALSE;
  const LONG exStyle = ::GetWindowLong(window, GWL_EXSTYLE);
  // SetLayeredWindowAttributes fails on a window without the layered style, so it is added first,
  // keeping the other style bits.
  if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLong(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  return SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}
