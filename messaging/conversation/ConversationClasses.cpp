#include "conversation/ConversationClasses.h"

namespace {

// A conversation window's default place: 400 pixels wide about the screen's centre line.
constexpr int kDocumentHalfWidth = 200;
constexpr int kDocumentTop = 200;
constexpr int kDocumentBottom = 600;
// The file type as the host knows it.
constexpr int kConversationTypeId = 3000;
constexpr char kConversationExtension[] = ".kivq";
constexpr char kConversationTypeName[] = "QQ";
constexpr DWORD kConversationTypeFlags = 0x80000001;
constexpr int kConversationTypeNumber = 2;

}  // namespace

IMPLEMENT_DYNCREATE(CZudQQ, CZylDocument)
IMPLEMENT_DYNCREATE(CZFtQQ, CZylRegistZylFileType)

CZudQQ::CZudQQ() {
  const int centre = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  m_rcDefault = {centre - kDocumentHalfWidth, kDocumentTop, centre + kDocumentHalfWidth, kDocumentBottom};
  m_bOwnWindow = 1;
  m_bMaximize = 0;
  m_bUseDefaultRect = 1;
}

BOOL CZudQQ::OnNewZylDocument() {
  // Documents of the type already open; this one joins them once it is made.
  const int open = GetZylFileType() ? GetZylFileType()->GetDocumentCount() : 0;
  ::OffsetRect(&m_rcDefault, kCascadeStep * open, kCascadeStep * open);
  return CZylDocument::OnNewZylDocument();
}

void CZudQQ::OnCloseZylDocument() {
  if (auto* conversation = dynamic_cast<CZylChatView*>(GetFirstView())) conversation->OnCloseZylView();
  CZylDocument::OnCloseZylDocument();
}

int CZFtQQ::OnRegistZylFileType() {
  RegistFileType(RUNTIME_CLASS(CZudQQ), kConversationTypeId, 0, nullptr, kConversationExtension, kConversationTypeName,
                 "", RUNTIME_CLASS(CZylChatView), nullptr, kConversationTypeFlags, 0, kConversationTypeNumber, "", 0);
  return 1;
}
