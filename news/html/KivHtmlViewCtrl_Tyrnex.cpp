/*
 * Queues the addresses it is asked to open, so that entries between the first and the newest of a
 * quick burst are skipped. The top document's completion or the burst timer posts kMsgLoadNewest,
 * whose handler takes the newest entry and drops the rest. m_topDocument pairs NavigateComplete2
 * with DocumentComplete, which also has a finished text article rebuilt as a table.
 */
#include "html/KivHtmlViewCtrl_Tyrnex.h"

#include "ticklon/PageText.h"
#include "views/ZylTyrnBaseView.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// OnLoadNewest cuts this many bytes off an entry's end, so each opener given to OpenUrl must have
// this length, as "urls" has.
constexpr int kOpenerLength = 4;
constexpr char kPlainTextSuffix[] = ".txt";
constexpr char kTableStart[] = "<table border=0 width=100%><tr><td><font size=2>";
constexpr char kTableEnd[] = "  </font></td></tr></table>";

}  // namespace

IMPLEMENT_DYNCREATE(CKivHtmlViewCtrl_Tyrnex, CTicklonHtmlViewCtrl)

BEGIN_MESSAGE_MAP(CKivHtmlViewCtrl_Tyrnex, CTicklonHtmlViewCtrl)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(CKivHtmlViewCtrl_Tyrnex::kMsgLoadNewest, &CKivHtmlViewCtrl_Tyrnex::OnLoadNewest)
ON_MESSAGE(CKivHtmlViewCtrl_Tyrnex::kMsgOpenAddress, &CKivHtmlViewCtrl_Tyrnex::OnOpenAddress)
END_MESSAGE_MAP()

CKivHtmlViewCtrl_Tyrnex::CKivHtmlViewCtrl_Tyrnex() { SetBrowserMode(TRUE); }
CKivHtmlViewCtrl_Tyrnex::~CKivHtmlViewCtrl_Tyrnex() = default;

void CKivHtmlViewCtrl_Tyrnex::OpenUrl(const CString& address, const CString& opener) {
  CString entry;
  entry.Format("%s%s", address.GetString(), opener.GetString());
  m_queue.push_front(entry);
  // The first entry stays queued while its page loads, so the next call finds two and waits
  // instead of navigating.
  if (m_queue.size() == 1) {
    Navigate(address);
    return;
  }
  // m_queue[1] was the newest before this call. The same article chosen at 0 and 600 ms leaves the
  // timer to end at 1000 ms; a different one at 600 ms moves the end to 1600 ms.
  if (entry != m_queue[1]) {
    KillTimer(kBurstTimer);
    SetTimer(kBurstTimer, kBurstMs);
  }
}

LRESULT CKivHtmlViewCtrl_Tyrnex::OnLoadNewest(WPARAM, LPARAM) {
  if (m_queue.empty()) return 1;
  const CString entry = m_queue.front();
  m_queue.clear();
  const CString address = entry.Left(entry.GetLength() - kOpenerLength);
  if (!address.IsEmpty() && address != m_strCurrentAddress) Navigate(address);
  return 1;
}

LRESULT CKivHtmlViewCtrl_Tyrnex::OnOpenAddress(WPARAM wParam, LPARAM) {
  char* address = reinterpret_cast<char*>(wParam);
  if (address && *address) {
    Navigate(address);
    CZylTyrnBaseView* view = CZylTyrnBaseView::Containing(*this);
    CZylDataChannelCtrl::ActiveZylView(view ? static_cast<CWnd*>(view) : this);
  }
  delete[] address;
  return 0;
}

void CKivHtmlViewCtrl_Tyrnex::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kBurstTimer) {
    KillTimer(kBurstTimer);
    if (m_queue.size() > 1) PostMessage(kMsgLoadNewest);
  }
  CTicklonHtmlViewCtrl::OnTimer(nIDEvent);
}

void CKivHtmlViewCtrl_Tyrnex::OnDestroy() {
  KillTimer(kBurstTimer);
  CWnd::OnDestroy();
}

void CKivHtmlViewCtrl_Tyrnex::SetCurrentAddress(LPCSTR url) {
  m_strCurrentAddress = url ? url : "";
  m_strCurrentAddress.MakeLower();
}

void CKivHtmlViewCtrl_Tyrnex::NavigateComplete2(DocumentId document, LPCSTR url) {
  // The first document to arrive while none is recorded counts as the top one; frames that follow
  // find m_topDocument set and change nothing.
  if (m_topDocument != 0) return;
  SetCurrentAddress(url);
  m_topDocument = document;
}

void CKivHtmlViewCtrl_Tyrnex::DocumentComplete(DocumentId document, LPCSTR url) {
  if (m_topDocument == 0 || document != m_topDocument) return;
  KillTimer(kBurstTimer);
  SetCurrentAddress(url);
  m_topDocument = 0;
  PostMessage(kMsgLoadNewest);
  const int suffixLength = static_cast<int>(sizeof kPlainTextSuffix - 1);
  if (m_strCurrentAddress.Right(suffixLength) == kPlainTextSuffix) ShowPlainText();
}

// The text stays escaped whatever type the server gave it: no markup of the article takes effect.
void CKivHtmlViewCtrl_Tyrnex::ShowPlainText() {
  // A failed load shows the not-found page, which stays as it is.
  if (GetLastNavigateError().error != ticklon::PageLoadError::None) return;
  CString text = GetDocumentSource();
  if (text.IsEmpty()) return;
  if (!IsPlainTextDocument()) text = ticklon::PlainTextSource(text.GetString()).c_str();
  // Blanks are replaced before the table and the blanks standing for the PRE tags are added, as
  // those must stay ordinary blanks.
  text.Replace(" ", "&nbsp;");
  text.Replace("\r\n", "<br>");
  text.Replace("<PRE>", " ");
  text.Replace("</PRE>", " ");
  SetHtmlStr(CString(kTableStart) + text + kTableEnd);
}

void CKivHtmlViewCtrl_Tyrnex::OnAppCmd(LPCSTR) {}
