/*
 * Ties a title, an icon and saved texts to one view window that the document owns.
 * OnNewZylDocument creates the view from the file type's view class with the title, place and show
 * flags set so far; later title and icon changes go straight to the window while it exists.
 * Opening and saving first set the data file's name if a path is given, then read or write the
 * registered data.
 */
#include "WindowOfClass.h"
#include "zylfc/ZylDocument.h"

#include "zylfc/SaveData.h"
#include "zylfc/ZylRegistZylFileType.h"

namespace {

// The structure of a saved text: one record, the text its only member.
constexpr int kSavedTextStruct = -1;
constexpr int kSavedTextMember = 1;

}  // namespace

IMPLEMENT_DYNCREATE(CZylDocument, CCmdTarget)

CZylDocument::CZylDocument() = default;

CZylDocument::~CZylDocument() = default;

void CZylDocument::SetTitle(LPCSTR title) {
  m_strTitle = title ? title : "";
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetWindowText(m_strTitle);
}

void CZylDocument::SetDocumentIcon(HICON icon) {
  m_hIcon = icon;
  ShowIconOnView();
}

void CZylDocument::ShowIconOnView() {
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
}

BOOL CZylDocument::OnNewZylDocument() {
  CRuntimeClass* viewClass = m_pFileType ? m_pFileType->GetViewClass() : nullptr;
  const RECT place = m_bUseDefaultRect ? m_rcDefault : RECT{100, 100, 500, 500};
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (m_bShow) style |= WS_VISIBLE;
  if (m_bMaximize) style |= WS_MAXIMIZE;
  std::unique_ptr<CWnd> view = zylfc::CreateWindowOfClass(viewClass, m_strTitle, style, place, nullptr, 0);
  if (!view) return FALSE;
  m_pView = std::move(view);
  // An icon set before the view existed could not be shown then, so it is sent now.
  if (m_hIcon) ShowIconOnView();
  return TRUE;
}

BOOL CZylDocument::OnCreate() { return TRUE; }

BOOL CZylDocument::OnOpenZylDocument(LPCSTR path) {
  if (path) SetSaveDataFileName(path, "");
  ReadRegistSaveData();  // a new document has no file yet, and a file of other data fills nothing
  return TRUE;
}

BOOL CZylDocument::OnSaveZylDocument(LPCSTR path) {
  if (path) SetSaveDataFileName(path, "");
  return SaveRegistSaveData();
}

void CZylDocument::OnCloseZylDocument() {
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
  m_pView.reset();
  m_bOpen = FALSE;
}

BOOL CZylDocument::RegisterSaveText(int id, CString* text) {
  if (!text || m_savedTexts.contains(id)) return FALSE;
  // The text structure is registered with the first text; later registrations find it there.
  if (m_savedTexts.empty()) {
    RegisterSaveDataStruct(kSavedTextStruct, static_cast<int>(sizeof(CString)));
    RegisterSaveDataStructMember(kSavedTextStruct, kSavedTextMember, 0, zylfc::SaveDataMemberKind::Text);
  }
  // The entry is made before the registration because the registration takes the addresses of its
  // text and count fields. If it fails, the entry is taken out again, so the same id can be tried
  // later.
  SavedText& saved = m_savedTexts[id] = SavedText{text, 1};
  if (RegisterSaveDataStructArray(id, kSavedTextStruct, &saved.text, &saved.count, 1, 1)) return TRUE;
  m_savedTexts.erase(id);
  return FALSE;
}

void* CZylDocument::NewRegisterSaveDataStruct(int id, int count) {
  auto saved = m_savedTexts.find(id);
  if (saved == m_savedTexts.end()) return CZylDataChannelCtrl::NewRegisterSaveDataStruct(id, count);
  // A registered text lives in the caller's CString, so that string is returned instead of new
  // storage. It is a single element, and a request for another count gets null.
  return count == 1 ? saved->second.text : nullptr;
}
