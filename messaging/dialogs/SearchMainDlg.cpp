/*
 * Leads the user through finding someone: a way of searching, its input page, then the users
 * found. The pages are created together as child windows and only shown or hidden, so their input
 * survives moving back and forth. Next hides the current page, lets the matching Leave method
 * check the input and start the search, then shows the page that results. A search by name is
 * answered at once, while the other two ways queue a request whose answer reaches OnResponse and
 * fills the result page later. Hiding before reading is essential, because the group and result
 * pages record their selection as they are hidden.
 */
#include "dialogs/SearchMainDlg.h"

#include <memory>

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "session/KivNetSession.h"
#include "win/dialog.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kNextText[] = "下一步";
constexpr char kFinishText[] = "完成";
// A failed answer with this result asks the wizard to go back a page.
constexpr int kResultGoBack = -100;

win::DialogTemplate WizardTemplate() {
  using namespace win::dlg;
  return {.caption = "查找/添加用户",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 260,
          .cy = 160,
          .items = {LText("", CSearchMainDlg::kFrameId, 8, 8, 244, 128),
                    PushButton("上一步", CSearchMainDlg::kBackId, 90, 140, 50, 14),
                    DefPushButton(kNextText, IDOK, 146, 140, 50, 14),
                    PushButton("关闭", IDCANCEL, 202, 140, 50, 14)}};
}

}  // namespace

BEGIN_MESSAGE_MAP(CSearchMainDlg, CZylDialog)
ON_COMMAND(CSearchMainDlg::kBackId, &CSearchMainDlg::OnBack)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_QOR_RESPONSE, &CSearchMainDlg::OnResponse)
ON_MESSAGE(kMsgRequestNotify, &CSearchMainDlg::OnRequestNotify)
END_MESSAGE_MAP()

CSearchMainDlg::CSearchMainDlg(CKivNetSession& session)
    : CZylDialog(kTemplateId), m_session(session), m_groupPage(session), m_resultPage(session) {
  murmelo::RegisterTemplateOnce<CSearchMainDlg>(WizardTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

CSearchMainDlg::~CSearchMainDlg() = default;

INT_PTR CSearchMainDlg::DoModal() { return DoModalUnderModule(*this); }

BOOL CSearchMainDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // The order has to match the Page enum, since the index is also the page number used with
  // m_hPages.
  CZylDialog* pages[kPageCount] = {&m_wayPage, &m_namePage, &m_groupPage, &m_resultPage};
  const RECT place = PageRect();
  for (int page = 0; page < kPageCount; ++page) {
    // The page templates lack WS_VISIBLE, so a new page stays hidden until ShowPage.
    pages[page]->Create(pages[page]->GetTemplateID(), this);
    m_hPages[page] = pages[page]->GetSafeHwnd();
    // Above the frame, which paints its own background over whatever lies below it.
    ::SetWindowPos(m_hPages[page], HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOACTIVATE);
  }
  m_nPage = kWayPage;
  ShowPage(kWayPage);
  GetDlgItem(kBackId)->EnableWindow(FALSE);
  SetTimer(kPlaceTimerId, kPlaceTimerMs);
  return result;
}

CWnd* CSearchMainDlg::GetPageWnd(int page) {
  return page >= 0 && page < kPageCount ? CWnd::FromHandle(m_hPages[page]) : nullptr;
}

RECT CSearchMainDlg::PageRect() const {
  RECT frame{};
  GetDlgItem(kFrameId)->GetWindowRect(&frame);
  ScreenToClient(&frame);
  // A frame from (10, 10) to (110, 70) gives a page from (12, 12) to (108, 68).
  return {frame.left + kPageInset, frame.top + kPageInset, frame.right - kPageInset, frame.bottom - kPageInset};
}

// Only shows the page and sets the Next button's text. The caller hides the previous page first,
// or two pages would lie over each other.
void CSearchMainDlg::ShowPage(int page) {
  m_nPage = page;
  ::ShowWindow(m_hPages[page], SW_SHOW);
  SetDlgItemText(IDOK, GetLngText(kLngDialogs, 0, page == kResultPage ? kFinishText : kNextText));
}

void CSearchMainDlg::OnNext() {
  if (m_nPage == kResultPage) {
    Finish();
    return;
  }
  GetDlgItem(kBackId)->EnableWindow(TRUE);
  ::ShowWindow(m_hPages[m_nPage], SW_HIDE);
  const int leaving = m_nPage;
  // The page left is already hidden here. LeaveGroupPage depends on that: the group page copies
  // its selected group while handling WM_SHOWWINDOW, and asked earlier it would return the choice
  // of a previous hide, or none.
  const bool moved = leaving == kWayPage ? LeaveWayPage() : leaving == kNamePage ? LeaveNamePage() : LeaveGroupPage();
  ShowPage(moved ? m_nPage : leaving);
}

bool CSearchMainDlg::LeaveWayPage() {
  m_nWay = m_wayPage.GetWay();
  switch (m_nWay) {
    case CSearchWayPage::kWayByGroup:
      m_nPage = kGroupPage;
      break;
    case CSearchWayPage::kWayByName:
      m_nPage = kNamePage;
      break;
    default:
      // The request names this window for the reply, so the result page opens without rows and
      // OnResponse fills it when the answer comes.
      m_session.QueryGroupUsers("", "", GetSafeHwnd(), 1, 0);
      m_nPage = kResultPage;
  }
  return true;
}

bool CSearchMainDlg::LeaveNamePage() {
  CString name = m_namePage.GetName();
  if (name.IsEmpty()) {
    ShowSearchNotice("Kiv提示：\n用户名称不能为空!");
    return false;
  }
  // Completed before the comparison, so that the own name typed without its server part is
  // recognised too.
  m_session.CompleteAccount(name);
  if (name == m_session.m_myInfo.strAccount) {
    ShowSearchNotice("Kiv提示：\n不能加自己为好友!");
    return false;
  }
  m_nPage = kResultPage;
  // The result is read straight after the call, with no answer message to wait for. A failed
  // lookup still moves on to the result page, from which Back returns to the name.
  if (m_session.QueryUser(name, 1, 1))
    m_resultPage.FillFromFoundUser();
  else
    ShowSearchNotice("Kiv提示：\n查找用户失败!");
  return true;
}

bool CSearchMainDlg::LeaveGroupPage() {
  if (m_groupPage.GetGroupID().IsEmpty()) {
    ShowSearchNotice("Kiv提示：\n请选择此服务器的一个组!");
    return false;
  }
  m_session.QueryGroupUsers(m_groupPage.GetGroupID(), "", GetSafeHwnd(), 0, 0);
  m_nPage = kResultPage;
  return true;
}

// Hides the result page first, which makes it record the selected row that GetSelectedUser then
// returns. If there is no usable choice the page is shown again.
void CSearchMainDlg::Finish() {
  ::ShowWindow(m_hPages[kResultPage], SW_HIDE);
  const SEARCH_USER* user = m_resultPage.GetSelectedUser();
  if (!user) {
    ShowSearchNotice("Kiv提示：\n请选择一个用户!");
  } else if (user->strUserID == m_session.m_myInfo.strUserID) {
    ShowSearchNotice("Kiv提示：\n不能加自己为好友!");
  } else {
    // The values are copied because the user record belongs to its list row and is deleted when
    // the result page is destroyed.
    m_strUserID = user->strUserID;
    m_strNickname = user->strNickname;
    m_strNetAddress = user->strNetAddress;
    m_strAccount = user->strAccount;
    m_nFace = user->nFace;
    EndDialog(IDOK);
    return;
  }
  ShowPage(kResultPage);
}

void CSearchMainDlg::OnBack() {
  if (m_nPage == kWayPage) return;
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  ::ShowWindow(m_hPages[m_nPage], SW_HIDE);
  int previous = kWayPage;
  if (m_nPage == kResultPage) {
    // Indexed by the way: 0 leads back to the group page, 1 to the name page, and 2, the random
    // search, to the way page as it has no input page.
    static constexpr int kPageOfWay[] = {kGroupPage, kNamePage, kWayPage};
    previous = kPageOfWay[m_nWay];
    // Filling the list appends rows, so the old ones have to go before another search.
    m_resultPage.ClearRows();
  }
  ShowPage(previous);
  if (previous == kWayPage) GetDlgItem(kBackId)->EnableWindow(FALSE);
}

// The current page is placed again at the frame each tick, one pixel wider and narrower by turns, so that it
// stays inside the frame whatever moved it.
void CSearchMainDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kPlaceTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  const RECT place = PageRect();
  m_bWidened = !m_bWidened;
  // For a place 200 pixels wide the first tick sets 200, the second 199, the third 200 again.
  const int width = place.right - place.left - (m_bWidened ? 0 : 1);
  ::SetWindowPos(m_hPages[m_nPage], nullptr, place.left, place.top, width, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSearchMainDlg::OnDestroy() {
  KillTimer(kPlaceTimerId);
  CZylDialog::OnDestroy();
}

LRESULT CSearchMainDlg::OnResponse(WPARAM wParam, LPARAM) {
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  // Comes before the null check so that the queue moves on even without an answer. The variable
  // keeps an answer that is to be deleted here alive until the method returns.
  const std::unique_ptr<CResponse> owned = ReceiveAnswer(m_session, answer);
  if (!answer) return 0;
  // The answers of the wizard's own user queries are read as the server's online-user list is.
  const bool userList = answer->IsResponseOf("QryOnlineUser") || answer->IsResponseOf("OnlineUser!GetList") ||
                        answer->IsResponseOf("QryGroupUser");
  if (answer->IsSucceeded() && userList)
    m_resultPage.FillFromAnswer(*answer);
  else if (!answer->IsSucceeded() && answer->m_nResult == kResultGoBack)
    OnBack();
  return 0;
}

LRESULT CSearchMainDlg::OnRequestNotify(WPARAM wParam, LPARAM lParam) {
  NoticeFailedRequest(m_session, wParam, lParam);
  return 0;
}
