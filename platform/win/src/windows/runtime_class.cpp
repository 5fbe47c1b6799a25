/*
 * Lets classes be looked up and created by name at run time. An AFX_CLASSINIT object lists its
 * class under a mutex for as long as the object lives; FromName searches that list, and creation
 * by name builds on its answer. Kinship does not use the list: it follows the m_pBaseClass links.
 */
#include "win/runtime_class.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct ClassList {
  std::mutex mutex;
  std::vector<CRuntimeClass*> classes;
};

ClassList& KnownClasses() {
  static ClassList* list = new ClassList;  // module libraries may unload after static destruction began
  return *list;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  // Starts at the class itself, so a class counts as derived from itself; a null pBaseClass gives
  // FALSE.
  for (const CRuntimeClass* current = this; current; current = current->m_pBaseClass)
    if (current == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  if (std::strcmp(lpszClassName, CObject::classCObject.m_lpszClassName) == 0) return &CObject::classCObject;
  ClassList& list = KnownClasses();
  std::lock_guard lock(list.mutex);
  for (CRuntimeClass* known : list.classes)
    if (std::strcmp(known->m_lpszClassName, lpszClassName) == 0) return known;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* found = FromName(lpszClassName);
  return found ? found->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
  ClassList& list = KnownClasses();
  std::lock_guard lock(list.mutex);
  list.classes.push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  ClassList& list = KnownClasses();
  std::lock_guard lock(list.mutex);
  // Matches the pointer, not the name, so another class listed under the same name stays.
  std::erase(list.classes, m_pClass);
}
