#include "zylfc/ZylDataChannelCtrl.h"

#include <openssl/evp.h>

#include <cstring>

#include "zylfc/SaveData.h"

CZylDataChannelCtrl::CZylDataChannelCtrl() : m_saveData(std::make_unique<zylfc::SaveDataSet>()) {}

CZylDataChannelCtrl::~CZylDataChannelCtrl() = default;

BOOL CZylDataChannelCtrl::RegisterSaveData(int id, void* address, int size, int count, int) {
  if (size < 1 || count < 1) return FALSE;
  return m_saveData->Register(id, address, static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
}

void CZylDataChannelCtrl::SetSaveDataFileName(LPCSTR path, LPCSTR) { m_saveData->SetFileName(path ? path : ""); }

BOOL CZylDataChannelCtrl::ReadRegistSaveData() { return m_saveData->Read(); }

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
