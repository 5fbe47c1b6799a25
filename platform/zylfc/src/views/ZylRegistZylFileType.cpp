/*
 * Keeps one kind of document, tied to a file extension and a runtime class, and owns the open
 * documents of that kind. RegistFileType has to succeed before a document can be created, because
 * creation checks the path against the registered extension. Opening returns the document that
 * already has the path, or creates one and lets it read its file; closing saves a modified
 * document, takes it out of the list and destroys it. The pointers handed out are borrowed from
 * m_documents and end with the closing of their document or with this object.
 */
#include "zylfc/ZylRegistZylFileType.h"

#include <algorithm>
#include <string_view>

#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDocument.h"

namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Texts of different length are unequal. Only A to Z are folded, so bytes outside ASCII must
  // match exactly.
  return std::ranges::equal(a, b, [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

// The file name of a Windows path without its extension: a new document's title.
CString TitleOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last dot counts: "C:\a\plan.v2.abc" gives "plan.v2", and a name without a dot is kept
  // whole.
  return CString(name.data(), static_cast<int>(dot == std::string_view::npos ? name.size() : dot));
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylRegistZylFileType, CObject)

CZylRegistZylFileType::CZylRegistZylFileType() = default;

CZylRegistZylFileType::~CZylRegistZylFileType() { CloseAllZylDocuments(); }

int CZylRegistZylFileType::OnRegistZylFileType() { return 1; }

BOOL CZylRegistZylFileType::RegistFileType(CRuntimeClass* docClass, int id, int iconId, HICON*, LPCSTR extension,
                                           LPCSTR typeName, LPCSTR description, CRuntimeClass* viewClass,
                                           CRuntimeClass* view2Class, DWORD flags, int, int, LPCSTR, int) {
  // The class check is what makes the static_cast in CreateZylDocument valid. The extension needs
  // its dot and at least one character after it, so "." is refused.
  if (IsRegistered() || !docClass || !docClass->m_pfnCreateObject ||
      !docClass->IsDerivedFrom(RUNTIME_CLASS(CZylDocument)) || !extension || extension[0] != '.' || !extension[1])
    return FALSE;
  m_pDocClass = docClass;
  m_pViewClass = viewClass;
  m_pView2Class = view2Class;
  m_nId = id;
  m_nIconId = iconId;
  m_dwFlags = flags;
  m_strExtension = extension;
  m_strTypeName = typeName ? typeName : "";
  m_strDescription = description ? description : "";
  return TRUE;
}

BOOL CZylRegistZylFileType::IsFileOfType(LPCSTR path) const {
  const std::string_view file = path ? path : "";
  const std::string_view extension = static_cast<LPCSTR>(m_strExtension);
  // The strict comparison asks for something before the extension: with ".abc" registered, "x.ABC"
  // matches but ".abc" alone does not.
  return IsRegistered() && file.size() > extension.size() &&
         SameTextIgnoringCase(file.substr(file.size() - extension.size()), extension);
}

LPCSTR CZylRegistZylFileType::GetDocumentPath() { return CZylDataChannelCtrl::GetUserDocumentPath(); }

CZylDocument* CZylRegistZylFileType::FindZylDocument(LPCSTR path) const {
  auto found = std::ranges::find_if(m_documents, [path](const auto& document) {
    // Paths are compared as text, so two spellings of one file count as two documents.
    return SameTextIgnoringCase(static_cast<LPCSTR>(document->GetDocumentPath()), path ? path : "");
  });
  return found == m_documents.end() ? nullptr : found->get();
}

CZylDocument* CZylRegistZylFileType::CreateZylDocument(LPCSTR path, int show) {
  // A null path fails IsFileOfType, so the lines below can use it unchecked.
  if (!IsFileOfType(path) || FindZylDocument(path)) return nullptr;
  std::unique_ptr<CZylDocument> document(static_cast<CZylDocument*>(m_pDocClass->CreateObject()));
  if (!document) return nullptr;
  // Owner, path, title and show flag are set before OnCreate and OnNewZylDocument run, so those
  // handlers can already read them.
  document->m_pFileType = this;
  document->m_strPath = path;
  document->m_strTitle = TitleOf(path);
  document->m_bShow = show != 0;
  document->SetSaveDataFileName(path, "");
  // A document refused here was not yet in the list; the unique_ptr destroys it and
  // OnCloseZylDocument is not called.
  if (!document->OnCreate() || !document->OnNewZylDocument()) return nullptr;
  document->m_bOpen = TRUE;
  m_documents.push_back(std::move(document));
  return m_documents.back().get();
}

CZylDocument* CZylRegistZylFileType::OpenZylDocument(LPCSTR path, int show) {
  if (CZylDocument* open = FindZylDocument(path)) {
    // An open document is not read again, only shown if asked.
    if (show && open->GetFirstView()) open->GetFirstView()->ShowWindow(SW_SHOW);
    return open;
  }
  CZylDocument* document = CreateZylDocument(path, show);
  if (document && !document->OnOpenZylDocument(path)) {
    document->SetDocumentModify(FALSE);  // what could not be read is never written back over its file
    CloseDocument(document, Closing::Regardless);
    return nullptr;
  }
  return document;
}

CWnd* CZylRegistZylFileType::CreateNewDocViewFrame(CZylDocument* document, int show) {
  if (!document || document->m_pFileType != this) return nullptr;
  CWnd* view = document->GetFirstView();
  // A document whose first view is missing or has lost its window goes through OnNewZylDocument
  // again.
  if (!view || !view->GetSafeHwnd()) {
    document->m_bShow = show != 0;
    if (!document->OnNewZylDocument()) return nullptr;
    return document->GetFirstView();
  }
  if (show) view->ShowWindow(SW_SHOW);
  return view;
}

BOOL CZylRegistZylFileType::CloseZylDocument(CZylDocument* document) {
  return CloseDocument(document, Closing::SavedFirst);
}

BOOL CZylRegistZylFileType::CloseDocument(CZylDocument* document, Closing closing) {
  // Only addresses are compared, so the document is not touched before it is known to be in the
  // list.
  auto found = std::ranges::find(m_documents, document, [](const auto& d) { return d.get(); });
  if (!document || found == m_documents.end()) return FALSE;
  // With Regardless the save is still tried, but its failure no longer keeps the document open.
  if (document->IsDocumentModify() && !document->OnSaveZylDocument(document->GetDocumentPath()) &&
      closing == Closing::SavedFirst)
    return FALSE;
  // Saving may have opened or closed documents of this type: find this one again.
  found = std::ranges::find(m_documents, document, [](const auto& d) { return d.get(); });
  if (found == m_documents.end()) return FALSE;
  // Ownership leaves the list first: OnCloseZylDocument runs on a live document that
  // FindZylDocument no longer returns, and the object dies at the return.
  std::unique_ptr<CZylDocument> closed = std::move(*found);
  m_documents.erase(found);
  closed->OnCloseZylDocument();
  return TRUE;
}

// The list is read afresh in each round because saving or closing may change it; Regardless keeps
// a failing save from blocking the loop.
void CZylRegistZylFileType::CloseAllZylDocuments() {
  while (!m_documents.empty()) CloseDocument(m_documents.back().get(), Closing::Regardless);
}

CZylDocument* CZylRegistZylFileType::GetDocument(int index) const {
  return index >= 0 && index < GetDocumentCount() ? m_documents[static_cast<std::size_t>(index)].get() : nullptr;
}
