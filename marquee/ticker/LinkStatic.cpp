/*
 * Lets a scrolling bar carry one web address and open it on a click. SetLink puts each address
 * through IsSafeWebLink and stores either it or an empty string, so the click and cursor handlers
 * need only ask HasLink. The hand cursor is loaded in OnCreate, and without a link both handlers
 * leave the event to CZylBarStatic.
 */
#include "ticker/LinkStatic.h"

#include <cstring>

#include "win/shell.h"
#include "win/window.h"

namespace {

bool StartsWithNoCase(const CString& text, const char* prefix) {
  return text.Left(static_cast<int>(std::strlen(prefix))).CompareNoCase(prefix) == 0;
}

// Blanks, quotes and control characters would let a link pass as more than one argument, or as something
// else than an address, to whatever the opener hands it to.
bool HasForbiddenCharacter(const CString& link) {
  for (int i = 0; i < link.GetLength(); ++i) {
    const auto byte = static_cast<unsigned char>(link[i]);
    if (byte <= ' ' || byte == 0x7F || byte == '"' || byte == '\'') return true;
  }
  return false;
}

}  // namespace

bool IsSafeWebLink(const CString& link) {
  static constexpr const char* kSchemes[] = {"http://", "https://"};
  for (const char* scheme : kSchemes) {
    if (StartsWithNoCase(link, scheme)) {
      return link.GetLength() > static_cast<int>(std::strlen(scheme)) &&
             !HasForbiddenCharacter(link);
    }
  }
  return false;
}

IMPLEMENT_DYNCREATE(CLinkStatic, CZylBarStatic)

BEGIN_MESSAGE_MAP(CLinkStatic, CZylBarStatic)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLinkStatic::CLinkStatic() = default;
CLinkStatic::~CLinkStatic() = default;

void CLinkStatic::SetLink(const CString& link) {
  m_strLink = IsSafeWebLink(link) ? link : CString();
}

int CLinkStatic::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylBarStatic::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_hHandCursor) m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
  return 0;
}

void CLinkStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (HasLink() && client.PtInRect(point)) {
    ::ShellExecute(GetSafeHwnd(), "open", "explorer", m_strLink, "", SW_SHOWNORMAL);
  }
  CZylBarStatic::OnLButtonDown(nFlags, point);
}

BOOL CLinkStatic::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_hHandCursor && HasLink()) {
    ::SetCursor(m_hHandCursor);
    return TRUE;
  }
  return CZylBarStatic::OnSetCursor(pWnd, nHitTest, message);
}
