/*
 * Extends the messaging library's send window into the HTML publishing pane, with a period, a
 * popup switch and quick replies. Sending hands the editor's HTML, the period kept in this pane
 * and the display kind to the enclosing publishing view. LoadQuickReplies fills the reply list,
 * the menu numbers its entries by their place in it, and the command handler turns the number back
 * into a place. The list must therefore stay the same between showing the menu and handling the
 * choice.
 */
#include "editors/ZylBrevHtmlEditWnd.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/ModuleResources.h"
#include "editors/HTickerraTxtEditWnd.h"
#include "editors/SetDateDlg.h"
#include "editors/ZylBrevHtmlEditCtrl.h"
#include "editors/ZylQorBrevTxtEditView.h"
#include "publish/SendRollMsgView.h"
#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// The default quick replies, whose language ids are their numbers.
constexpr std::array<const char*, 5> kDefaultQuickReplies{"哦", "好了，好了，我知道了", "是吗？", "不会是真的吧？",
                                                          "确实不错，呵呵"};

constexpr UINT kMainBarHiddenButtons[] = {CTicklonWndSendMsg::kSendFileButton, CTicklonWndSendMsg::kMainBarButton,
                                          CTicklonWndSendMsg::kPictureButton, 42838, 42842};
constexpr const char* kPopupBarName = "走马灯弹出工具条";
constexpr const char* kPopupText = "弹出确定对话框";
constexpr const char* kPopupTip = "前端接收到信息时，弹出确定对话框";
constexpr int kDayTextLength = 10;  // "%Y-%m-%d"

std::vector<CZylBrevHtmlEditWnd::QuickReply> DefaultQuickReplies() {
  std::vector<CZylBrevHtmlEditWnd::QuickReply> replies;
  // A reply's place in the array is both its id and its language id, so reordering the array would
  // pair a default with another reply's translation.
  for (int id = 0; id < static_cast<int>(kDefaultQuickReplies.size()); ++id)
    replies.push_back({id, GetLngText(CHTickerraTxtEditWnd::kLanguageGroup, id, kDefaultQuickReplies[id])});
  return replies;
}

}  // namespace

CString QuickReplyMenuText(const CString& html, int maxChars) {
  const CString text = CZylQorQQBaseFunction::ClearHtmTag(html);
  // The cut counts characters, not bytes: a GBK character can take two bytes, and a byte cut could
  // split one. A negative maxChars counts as 0, since as a size_t it would become huge.
  const std::string_view cut = win::FirstGbkChars(std::string_view(text.GetString(), text.GetLength()),
                                                  static_cast<std::size_t>(std::max(maxChars, 0)));
  // The cut is a view into text, so it is copied while text still exists.
  return CString(cut.data(), static_cast<int>(cut.size()));
}

IMPLEMENT_DYNCREATE(CZylBrevHtmlEditWnd, CTicklonWndSendMsg)

BEGIN_MESSAGE_MAP(CZylBrevHtmlEditWnd, CTicklonWndSendMsg)
ON_WM_CREATE()
ON_COMMAND(CZylBrevHtmlEditWnd::kDateButton, &CZylBrevHtmlEditWnd::OnDateButton)
END_MESSAGE_MAP()

BOOL CZylBrevHtmlEditWnd::CreatePane(CZylMiniDockCtrl* miniDock, UINT id, const RECT& rect) {
  tickerra::ModuleResourceScope resources;
  return Create(kCaption, 0, rect, 0, id, miniDock, 1, RUNTIME_CLASS(CZylBrevHtmlEditCtrl));
}

int CZylBrevHtmlEditWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base handler runs first, since the code below uses the main and send bars without a null
  // test.
  if (CTicklonWndSendMsg::OnCreate(lpCreateStruct) == -1) return -1;
  for (const UINT hidden : kMainBarHiddenButtons) GetMainToolBar()->ShowToolBarButton(hidden, FALSE);
  {
    tickerra::ModuleResourceScope resources;
    // A single id, so the bar has one button although the strip holds pictures for more.
    const UINT ids[] = {kPopupButton};
    m_pPopupBar = LoadToolBar(CHTickerraTxtEditWnd::kToolBarBitmap, CHTickerraTxtEditWnd::kTransparentColour, ids, 1,
                              CHTickerraTxtEditWnd::kButtonImageSize, CHTickerraTxtEditWnd::kButtonImageSize,
                              kPopupBarName, nullptr, this);
  }
  if (!m_pPopupBar) return -1;
  m_pPopupBar->SetToolBarAlign(kZylSideBottom);
  m_pPopupBar->EnableShowTextInfo(kZylToolTextRight);
  m_pPopupBar->SetButtonText(kPopupButton, kPopupText, "", kPopupTip, 0);
  // The check style lets the button hold the on or off state that IsPopupOn reads.
  m_pPopupBar->SetButtonStyle(kPopupButton, kZylButtonCheck | kZylButtonText, 0);
  CZylToolBar* sendBar = GetSendToolBar();
  sendBar->SetButtonText(kDateButton, CHTickerraTxtEditWnd::kDateText, "", CHTickerraTxtEditWnd::kDateTip, 0);
  sendBar->ShowToolBarButton(kDateButton, TRUE);
  return 0;
}

CRuntimeClass* CZylBrevHtmlEditWnd::GetEditorClass() const { return RUNTIME_CLASS(CZylBrevHtmlEditCtrl); }

CZylBrevHtmlEditCtrl* CZylBrevHtmlEditWnd::Editor() const { return dynamic_cast<CZylBrevHtmlEditCtrl*>(GetEditor()); }

// Answers false as long as the bar hasn't been made.
BOOL CZylBrevHtmlEditWnd::IsPopupOn() const { return m_pPopupBar && m_pPopupBar->IsButtonChecked(kPopupButton); }

void CZylBrevHtmlEditWnd::ClearContent() {
  if (CTicklonHtmlEditViewCtrl* editor = GetEditor()) editor->ClearSendMsg();
}

void CZylBrevHtmlEditWnd::ClearForNextUser() {
  ClearContent();
  m_strBegin.Empty();
  m_strEnd.Empty();
  // Until LoadQuickReplies runs again, the reply menu holds just its separator.
  m_quickReplies.clear();
  if (m_pPopupBar) m_pPopupBar->CheckButton(kPopupButton, FALSE);
  if (CZylToolBar* sendBar = GetSendToolBar())
    sendBar->SetButtonText(kDateButton, CHTickerraTxtEditWnd::kDateText, "", CHTickerraTxtEditWnd::kDateTip, 0);
}

void CZylBrevHtmlEditWnd::LoadQuickReplies() {
  // The two parts are joined without adding a separator, so one of them has to bring it.
  const CString path =
      CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) + kQuickReplyFile;
  std::vector<QQ_REPLY_RECORD> records;
  // Any result but Ok brings the defaults. A file read with success but without records leaves the
  // list empty instead.
  if (CZylQQReplyRecord::OpenHistoryRecord(path, records) != QikFileResult::Ok) {
    m_quickReplies = DefaultQuickReplies();
    return;
  }
  m_quickReplies.clear();
  for (const QQ_REPLY_RECORD& record : records) m_quickReplies.push_back({record.nID, record.strText});
}

void CZylBrevHtmlEditWnd::OnSendMsg() {
  CString html;
  // Without an editor html stays empty and is still handed to Publish.
  if (CTicklonHtmlEditViewCtrl* editor = GetEditor()) editor->GetSendMsg(html);
  if (CSendRollMsgView* view = EnclosingPublishingView(this)) view->Publish(html, m_strBegin, m_strEnd, DisplayKind());
}

void CZylBrevHtmlEditWnd::ShowQuickReplyMenu() {
  CMenu menu;
  menu.CreatePopupMenu();
  // The menu stops at kMenuQuickReplies; replies beyond that stay in the list but aren't offered.
  const int shown = std::min<int>(kMenuQuickReplies, static_cast<int>(m_quickReplies.size()));
  // Commands count from 1 above kQuickReplyFirst while the list counts from 0: the first reply
  // gets kQuickReplyFirst + 1.
  for (int k = 1; k <= shown; ++k)
    menu.AppendMenu(MF_STRING, kQuickReplyFirst + k, QuickReplyMenuText(m_quickReplies[k - 1].text, kMenuTextChars));
  menu.AppendMenu(MF_SEPARATOR);
  PopupToolBarMenu(kQuickReplyButton, menu);
}

void CZylBrevHtmlEditWnd::OnQuickReplyCommand(UINT commandId) {
  // The id is unsigned, so without this test kQuickReplyFirst itself would wrap round to a huge
  // index below.
  if (commandId <= kQuickReplyFirst) return;
  // The reverse of the menu's numbering: kQuickReplyFirst + 3 gives index 2, the third reply.
  const std::size_t index = commandId - kQuickReplyFirst - 1;
  // The list can be shorter than the range of commands, so the index is checked. The whole HTML
  // goes in, not the shortened plain text the menu showed.
  if (index < m_quickReplies.size() && GetEditor()) GetEditor()->InsertHtmlIn(m_quickReplies[index].text);
}

void CZylBrevHtmlEditWnd::OnDateButton() {
  if (!ChooseValidityPeriod(this, m_strBegin, m_strEnd)) return;
  // The first ten characters are the day, so the time of day is left off the button; the members
  // keep the full texts for OnSendMsg.
  const CString text = DateButtonText(m_strBegin.Left(kDayTextLength), m_strEnd.Left(kDayTextLength));
  GetSendToolBar()->SetButtonText(kDateButton, text, "", CHTickerraTxtEditWnd::kDateTip, 0);
}
