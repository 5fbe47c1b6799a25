#include "zylfc/ZylDataChannelCtrl.h"

#include <openssl/evp.h>

#include <cstring>
#include <limits>

#include "win/log.h"
#include "win/window.h"
#include "zylfc/SaveData.h"

namespace {

// The first window below parent, in EnumChildWindows order, whose control id is childId; null when none.
HWND FindChildWithId(HWND parent, int childId) {
  struct Search {
    int id;
    HWND found;
  } search{childId, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM state) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(state);
        if (GetDlgCtrlID(child) != s.id) return TRUE;
        s.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window that SendMessageTo's two values name, or null.
HWND NamedWindow(WPARAM window, LPARAM childId) {
  if (window > std::numeric_limits<DWORD>::max()) return nullptr;  // handles fit in 32 bits
  const HWND named = UlongToHandle(static_cast<DWORD>(window));
  if (!IsWindow(named)) return nullptr;
  if (childId == 0) return named;
  if (childId < std::numeric_limits<int>::min() || childId > std::numeric_limits<int>::max()) return nullptr;
  return FindChildWithId(named, static_cast<int>(childId));
}

// The object's side of a read of its structure arrays: its two callbacks.
class ChannelRecordRoom final : public zylfc::SaveDataRecordRoom {
 public:
  explicit ChannelRecordRoom(CZylDataChannelCtrl& owner) : m_owner(owner) {}
  void* NewRecords(int id, int count) override { return m_owner.NewRegisterSaveDataStruct(id, count); }
  void DeleteRecords(int id) override { m_owner.DeleteRegisterSaveDataStruct(id); }

 private:
  CZylDataChannelCtrl& m_owner;
};

}  // namespace

CZylDataChannelCtrl::CZylDataChannelCtrl() : m_saveData(std::make_unique<zylfc::SaveDataSet>()) {}

CZylDataChannelCtrl::~CZylDataChannelCtrl() = default;

BOOL CZylDataChannelCtrl::RegisterSaveData(int id, void* address, int size, int count, int) {
  if (size < 1 || count < 1) return FALSE;
  return m_saveData->Register(id, address, static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
}

BOOL CZylDataChannelCtrl::RegisterSaveDataStruct(int structId, int recordSize) {
  if (recordSize < 1) return FALSE;
  return m_saveData->RegisterStruct(structId, static_cast<std::size_t>(recordSize));
}

BOOL CZylDataChannelCtrl::RegisterSaveDataStructMember(int structId, int memberId, int offset,
                                                       zylfc::SaveDataMemberKind kind) {
  if (offset < 0) return FALSE;
  return m_saveData->RegisterMember(structId, memberId, static_cast<std::size_t>(offset), kind);
}

BOOL CZylDataChannelCtrl::RegisterStructArray(int id, int structId, std::function<void*()> records, int* count,
                                              int minCount, int maxCount) {
  return m_saveData->RegisterArray(id, structId, std::move(records), count, minCount, maxCount);
}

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

CString CZylDataChannelCtrl::GetMD5(LPCSTR text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(text ? text : "", length, digest, &digestLength, EVP_md5(), nullptr)) return CString();
  constexpr char kHexDigits[] = "0123456789abcdef";
  CString hex;
  for (unsigned int i = 0; i < digestLength; ++i) {
    hex += kHexDigits[digest[i] >> 4];
    hex += kHexDigits[digest[i] & 0xF];
  }
  return hex;
}

void CZylDataChannelCtrl::SetDebugInfo(LPCSTR text) {
  if (text && *text) win::Log(win::LogLevel::Debug, text);
}

LRESULT CZylDataChannelCtrl::SendMessageTo(WPARAM window, LPARAM childId, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  const HWND target = NamedWindow(window, childId);
  return target ? SendMessage(target, message, wParam, lParam) : 0;
}
