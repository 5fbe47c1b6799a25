// The resource object: its registrations, the module codes and the services the module's windows use.
#include "core/PostwickResource.h"

#include <vector>

#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "core/ResourceIds.h"
#include "core/ZFtMail.h"
#include "frame/ZylMailBaseWnd.h"
#include "views/ZylMailInfoView.h"
#include "zylfc/ZylRegistZylFileType.h"

// Set by the constructor and null while no resource object exists.
CPostwickResource* g_pPostwickResource = nullptr;

IMPLEMENT_DYNCREATE(CPostwickResource, CZylResource)

namespace {

constexpr int kMailViewId = 3011;
constexpr char kMailViewCaption[] = "电子邮箱";
constexpr DWORD kMailViewStyle = 0x80000001;
constexpr RECT kMailViewRect = {20, 20, 600, 430};
constexpr int kMailViewNumbers[6] = {0, 1, 1, 0, 1, 1};

constexpr int kMailFileTypeId = 3003;
constexpr DWORD kMailFileTypeStyle = 0x50000000;

constexpr int kComposeNewMail = 1;

// The first compose document the log-off has yet to deal with: any but those left to their sends or kept for
// their writers.
CZylDocument* NextComposeDocument(const CZylRegistZylFileType& type) {
  // Each call scans from the start, so a document closed since the last call cannot shift the
  // numbering under the caller. A document without a compose view is returned too.
  for (int i = 0; i < type.GetDocumentCount(); ++i) {
    CZylDocument* document = type.GetDocument(i);
    const auto* view = dynamic_cast<const CZylMailEditView*>(document->GetFirstView());
    if (!view || (!view->IsLeftToItsSend() && !view->IsKeptForWriter())) return document;
  }
  return nullptr;
}

// The compose windows kept for the user logged in now: their mails his store refused after he left.
std::vector<CZylMailEditView*> WindowsKeptForThisUser() {
  // Collected before anything is closed: closing a window while walking the type's documents by
  // number could skip one.
  std::vector<CZylMailEditView*> kept;
  const CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
  for (int i = 0; type && i < type->GetDocumentCount(); ++i) {
    auto* view = dynamic_cast<CZylMailEditView*>(type->GetDocument(i)->GetFirstView());
    if (view && view->IsKeptForWriter() && view->IsWritersSession()) kept.push_back(view);
  }
  return kept;
}

// The number is the address of a CString. The static empty text gives a null one something to
// refer to after the return.
const CString& TextAt(WPARAM pointer) {
  static const CString kNone;
  return pointer ? *reinterpret_cast<const CString*>(pointer) : kNone;
}

}  // namespace

CPostwickResource::CPostwickResource() { g_pPostwickResource = this; }

CPostwickResource::~CPostwickResource() {
  // A newer object may have taken the pointer over; then it stays.
  if (g_pPostwickResource == this) g_pPostwickResource = nullptr;
}

int CPostwickResource::OnInitResource() {
  const auto& n = kMailViewNumbers;
  const ZylDockView* view =
      LoadDockView(kMailViewCaption, "", kMailViewStyle, kMailViewId, static_cast<int>(postwick::kIconModule),
                   kMailViewRect, RUNTIME_CLASS(CZylMailBaseWnd), nullptr, n[0], n[1], n[2], n[3], n[4], n[5]);
  if (view) m_pMailFrame = dynamic_cast<CZylMailBaseWnd*>(view->pView);
  RegistZylFileType(CZFtMail::kTypeName, kMailFileTypeId, 0, RUNTIME_CLASS(CZFtMail), kMailFileTypeStyle);
  return 1;
}

int CPostwickResource::OnOpenUserDocument() {
  // Comes first so that the mail folder, contacts and groups are this user's before the frame and
  // the kept windows are called.
  InitMailFolders();
  if (CZylMailBaseWnd* frame = GetMailFrame(0)) frame->OnOpenUserDocument();
  for (CZylMailEditView* view : WindowsKeptForThisUser()) view->CloseOrReturnToWriter();  // each closes only its own
  return 1;
}

int CPostwickResource::OnBeforeCloseUserDocument() {
  CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
  // Ends only because each pass closes the document or leaves its view in a state
  // NextComposeDocument skips. A new branch must do the same, or the same document comes back
  // forever.
  while (CZylDocument* document = type ? NextComposeDocument(*type) : nullptr) {
    auto* view = dynamic_cast<CZylMailEditView*>(document->GetFirstView());
    if (!view) {
      document->SetDocumentModify(FALSE);  // nothing to keep without its panes
      type->CloseZylDocument(document);
    } else if (view->GetEditWnd() && view->GetEditWnd()->IsSending()) {
      view->LeaveToItsSend();
    } else {
      view->CloseIntoWritersStore();  // one its store refuses (told by the save) is kept for the user
    }
  }
  return 1;
}

int CPostwickResource::OnCloseUserDocument() {
  // The frame is told while the user's id, token and folder are still filled; they are emptied
  // only afterwards.
  if (CZylMailBaseWnd* frame = GetMailFrame(0)) frame->OnUserLoggedOff();
  m_strUserID.Empty();
  m_strUserAccount.Empty();
  // Also stops MailToken from making a new token, since it renews only one that is not empty.
  m_strToken.Empty();
  m_strMailDir.Empty();
  m_ContactIndex.Rebuild(nullptr, 0);
  m_Groups.clear();
  return 1;
}

// The meaning of wParam and lParam depends on the code. The answer is 1 in every case, also for an
// unknown code or when there is no frame, so a caller cannot tell from it whether anything was
// done.
LONG CPostwickResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char**) {
  switch (code) {
    case kCodeShowMail:
      if (CZylMailBaseWnd* frame = GetMailFrame(0)) {
        // A mailbox information request is served without bringing the mail view forward.
        if (wParam != kMailboxInfo) ActiveZylView(kMailViewId);
        if (wParam == kToggleReceive) {
          // Set before ToggleReceive is called, so the choice already holds when it runs.
          if (frame->m_pInfoView) frame->m_pInfoView->m_bNewMailNotice = lParam != kNoNewMailNotice;
          frame->ToggleReceive();
        } else if (wParam == kMailboxInfo) {
          frame->RequestMailboxInfo();
        }
      }
      break;
    case kCodeRefreshFolders:
      if (GetMailFrame(1)) InitMailFolders();
      break;
    case kCodeCompose:
      if (CZylMailBaseWnd* frame = GetMailFrame(0); frame && frame->m_pInfoView) {
        // Here lParam is the address of the attachment paths and wParam that of the text passed
        // before them; both must stay valid during the call, and null counts as empty.
        const CString& paths = TextAt(static_cast<WPARAM>(lParam));
        frame->m_pInfoView->ComposeMail(kComposeNewMail, TextAt(wParam), paths, "",
                                        CZylMailBaseWnd::BuildAttachmentLinks(paths));
      }
      break;
    default:
      break;
  }
  return 1;
}

CZylMailBaseWnd* CPostwickResource::GetMailFrame(int create) {
  // Looked up afresh on each call, so m_pMailFrame becomes null when the view is gone or of
  // another class. Callers must test the result.
  m_pMailFrame = dynamic_cast<CZylMailBaseWnd*>(GetZylView(kMailViewId, -1, create));
  return m_pMailFrame;
}

CWnd* CPostwickResource::FindParentOfClass(CWnd* wnd, CRuntimeClass* cls) {
  if (!wnd || !cls) return nullptr;
  // Starts at the parent, so wnd itself never matches; IsKindOf also accepts classes derived from
  // cls.
  for (CWnd* parent = wnd->GetParent(); parent; parent = parent->GetParent())
    if (parent->IsKindOf(cls)) return parent;
  return nullptr;
}
