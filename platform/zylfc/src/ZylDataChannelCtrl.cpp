#include "zylfc/ZylDataChannelCtrl.h"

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
