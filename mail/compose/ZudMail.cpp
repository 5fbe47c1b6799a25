#include "compose/ZudMail.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "frame/MailCommandIds.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// A new compose window: 400 pixels wide about the screen's centre line, from y 200 to 600.
constexpr int kDocumentHalfWidth = 200;
constexpr int kDocumentTop = 200;
constexpr int kDocumentBottom = 600;

constexpr std::string_view kNamePrefix = "Mail_";

constexpr char kDraftNotStored[] = "邮件未能保存为草稿！";

}  // namespace

IMPLEMENT_DYNCREATE(CZud_Mail, CZylDocument)

CZud_Mail::CZud_Mail() {
  const int centre = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  m_rcDefault = {centre - kDocumentHalfWidth, kDocumentTop, centre + kDocumentHalfWidth, kDocumentBottom};
  m_bOwnWindow = 1;
  m_bMaximize = 0;
  m_bUseDefaultRect = 1;
}

BOOL CZud_Mail::OnCreate() {
  for (std::size_t i = 0; i < m_strSavedTexts.size(); ++i)
    RegisterSaveText(static_cast<int>(i) + 1, &m_strSavedTexts[i]);
  ReadRegistSaveData();
  return TRUE;
}

BOOL CZud_Mail::OnOpenZylDocument(LPCSTR path) {
  const std::array<CString, kSavedTextCount> kept = m_strSavedTexts;
  const BOOL opened = CZylDocument::OnOpenZylDocument(path);
  m_strSavedTexts = kept;
  return opened;
}

BOOL CZud_Mail::OnSaveZylDocument(LPCSTR path) {
  CZylMailEditView* view = GetMailView();
  // Sent, and closed (at a log-off or the workbench's end) before its copy was stored: the copy, never a draft
  // of a mail the service has.
  if (CZylMailEditWnd* pane = view ? view->GetEditWnd() : nullptr; pane && pane->IsSentCopyDue())
    return pane->KeepSentCopy();
  const std::optional<int> stored = view ? view->SaveDraft(GetMailId()) : std::nullopt;
  if (!stored) {
    // Told to the writer only: a mail kept for him after he left waits for his next login.
    if (view && view->IsWritersSession())
      CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(postwick::kLngPrompts, 0, kDraftNotStored));
    return FALSE;
  }
  m_nMailId = *stored;
  return CZylDocument::OnSaveZylDocument(path);
}

void CZud_Mail::OnCloseZylDocument() {
  CZylMailEditView* view = GetMailView();
  if (CZylMailEditWnd* pane = view ? view->GetEditWnd() : nullptr; pane && view->IsWritersSession())
    pane->TellSentCopyLost();
  CZylDocument::OnCloseZylDocument();
}

int CZud_Mail::GetMailId() const { return m_nMailId > 0 ? m_nMailId : MailIdOfPath(GetDocumentPath()); }

int CZud_Mail::MailIdOfPath(LPCSTR path) {
  std::string_view name = path ? path : "";
  if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (!name.starts_with(kNamePrefix)) return 0;
  name.remove_prefix(kNamePrefix.size());
  int id = 0;
  std::from_chars(name.data(), name.data() + name.size(), id);
  return id;
}

CZylMailEditView* CZud_Mail::GetMailView() const { return dynamic_cast<CZylMailEditView*>(GetFirstView()); }
