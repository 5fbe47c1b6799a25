// The functions each product version offers, loaded from the server database (spQryVerFuncs).
//
// A function list is a text of items, each a function id preceded by its marker ("", "!" or "#") and
// followed by ";".
#pragma once

#include <string>
#include <unordered_map>

#include "keelbrin/LoadOrder.h"
#include "keelbrin/ReaderWriter.h"

class CVersionMgr {
 public:
  CVersionMgr() = default;
  CVersionMgr(const CVersionMgr&) = delete;
  CVersionMgr& operator=(const CVersionMgr&) = delete;
  virtual ~CVersionMgr() = default;

  // Replaces the table with the database's; 1 loaded, 0 failed (the table is then empty).
  int QryAllVersionFuncs();
  // The function list of a version code (blanks around it ignored); empty for an unknown code.
  std::string GetVerFuncIDs(const char* versionCode);

 private:
  std::unordered_map<std::string, std::string> m_versionFuncs;
  CReaderWriter m_lock;  // guards m_versionFuncs
  keelbrin::CLoadOrder m_loads;
};
