// The status menu of the panel's header and the status window, the header's clicks, the own status changes
// the menu makes (away with or without automatic reply, hidden, offline) and the automatic-reply choice.
#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "core/Texts.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::AppendMenuItem;
using murmelo::panel::kLngMenus;
using murmelo::panel::kLngWords;
using murmelo::panel::ModuleResourceScope;

namespace {

// An automatic-reply text longer than this many characters shows cut, with kCutMark after it.
constexpr std::size_t kShownReplyChars = 20;
constexpr char kCutMark[] = "...";

// The header's status button opens the menu at this point of the button.
constexpr int kMenuAtButtonLeft = 7;
constexpr int kMenuAboveButtonBottom = 10;
// The information editor keeps this far from the header's right edge.
constexpr int kEditorRightMargin = 4;

// The head command that tells a contact that the own user went hidden.
constexpr int kCmdHiddenNotice = 257;

CString ShownReplyText(const CString& text) {
  const std::string_view whole(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  const std::string_view shown = win::FirstGbkChars(whole, kShownReplyChars);
  return shown.size() == whole.size() ? text : CString(shown) + kCutMark;
}

// The away pop-up: one item per automatic-reply text, each followed by a separator, or the item that turns
// the automatic reply off when there are none; then the editor of the texts.
void AppendAwayMenu(CMenu& menu, const std::vector<CString>& replies) {
  CMenu away;
  away.CreatePopupMenu();
  for (std::size_t position = 0; position < replies.size(); ++position) {
    away.AppendMenu(MF_STRING, CKivCtrlView::kCmdFirstAutoReply + position, ShownReplyText(replies[position]));
    away.AppendMenu(MF_SEPARATOR);
  }
  if (replies.empty()) AppendMenuItem(away, CKivCtrlView::kCmdAutoReplyOff, "无回复消息");
  AppendMenuItem(away, CKivCtrlView::kCmdQuickReplyEditor, "自定义...");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(away.Detach()), GetLngText(kLngMenus, 0, "离开"));
}

std::vector<CString> LoadAutoReplies() {
  std::vector<CString> replies;
  CZylQorQQBaseFunction::KivDB_loadAutoReply(replies);
  return replies;
}

// Calls tell(address) once for each net address of the contact rows that are not blocked, in table order.
// The caller holds the display lock.
template <class Tell>
void TellEachContactAddress(const CRowTable<FRIEND_INFO>& contacts, Tell tell) {
  std::set<std::string_view> told;
  for (const FRIEND_INFO& row : contacts.Rows()) {
    if ((row.dwOptions & kFriendOptionBlocked) || row.strNetAddress.IsEmpty()) continue;
    if (told.insert(row.strNetAddress.GetString()).second) tell(row.strNetAddress.GetString());
  }
}

// Shows the editor over the information line with the text, all of it selected.
void OpenInfoEditor(CEdit& editor, const RECT& line, const RECT& head, const CString& text) {
  const int right = line.right < head.right ? line.right : head.right - kEditorRightMargin;
  editor.SetWindowText(text);
  editor.SetWindowPos(&CWnd::wndTop, line.left, line.top, right - line.left, line.bottom - line.top, SWP_SHOWWINDOW);
  editor.SetFocus();
  editor.SetSel(0, -1);
  editor.SendMessage(EM_SCROLLCARET);
}

}  // namespace

// ---- The menu and the header's clicks ---------------------------------------------------------------------------

void CKivCtrlView::ShowStatusMenu(UINT trackFlags, CPoint point) {
  CMenu menu;
  menu.CreatePopupMenu();
  if (m_myInfo.strNetAddress.IsEmpty()) {
    AppendMenuItem(menu, kCmdHistoryView, "聊天记录");
    AppendMenuItem(menu, kCmdPersonalSettings, "个人信息");
  } else {
    AppendMenuItem(menu, kCmdGoOnline, "上线");
    menu.AppendMenu(MF_SEPARATOR);
    AppendAwayMenu(menu, LoadAutoReplies());
    if (m_nRefGroupFlags & kRefGroupMember) {
      menu.AppendMenu(MF_SEPARATOR);
      AppendMenuItem(menu, kCmdGoHidden, "隐身");
      menu.AppendMenu(MF_SEPARATOR);
      AppendMenuItem(menu, kCmdGoOffline, "离线");
    }
    menu.AppendMenu(MF_SEPARATOR);
    AppendMenuItem(menu, kCmdHistoryView, "聊天记录");
    AppendMenuItem(menu, kCmdPersonalSettings, "个人设定");
  }
  const ModuleResourceScope resources;
  menu.TrackPopupMenu(trackFlags, point.x, point.y, this);
}

void CKivCtrlView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (::PtInRect(&m_rcStatusButton, point)) {
    CPoint at(m_rcStatusButton.left + kMenuAtButtonLeft, m_rcStatusButton.bottom - kMenuAboveButtonBottom);
    ClientToScreen(&at);
    ShowStatusMenu(0, at);
  } else if (::PtInRect(&m_rcInfoText, point)) {
    const CString text = m_strMyInfo.IsEmpty() ? GetLngText(kLngWords, 0, "<单击此处，键入个人信息>") : m_strMyInfo;
    OpenInfoEditor(m_editInfo, m_rcInfoText, m_rcHead, text);
  }
  CZylArchivesView::OnLButtonDown(nFlags, point);
}

// ---- Status changes ----------------------------------------------------------------------------------------------

void CKivCtrlView::OnGoHidden() {
  {
    CQQDisplayLock lock;
    if (m_myInfo.nStatus == kFriendHidden || m_myInfo.strNetAddress.IsEmpty()) return;
    m_myInfo.nStatus = kFriendHidden;
    TellEachContactAddress(m_contacts, [this](LPCSTR address) { sendqqcmd(address, kCmdHiddenNotice, 0); });
  }
  ApplyStatus(1);
}

void CKivCtrlView::OnGoOffline() {
  {
    CQQDisplayLock lock;
    if (m_myInfo.nStatus == kFriendOffline || m_myInfo.strNetAddress.IsEmpty()) return;
    m_myInfo.nStatus = kFriendOffline;
    TellEachContactAddress(m_contacts, [this](LPCSTR address) { userOffline(address, ""); });
  }
  ApplyStatus(1);
}

void CKivCtrlView::EnterAway() {
  if (m_myInfo.nStatus == kFriendOffline || m_myInfo.nStatus == kFriendAway || m_myInfo.strNetAddress.IsEmpty())
    return;
  m_myInfo.nStatus = kFriendAway;
  m_nStatusCursor = 0;
  SetTimer(kTimerStatusNotices, kStatusNoticesMs);
  ApplyStatus(1);
}

// ---- The automatic reply -------------------------------------------------------------------------------------------

void CKivCtrlView::OnAutoReplyText(UINT id) {
  const std::vector<CString> replies = LoadAutoReplies();
  if (id < kCmdFirstAutoReply || id - kCmdFirstAutoReply >= replies.size()) return;
  const CString& text = replies[id - kCmdFirstAutoReply];
  m_option.dwOptions |= kOptionAutoReply;
  // The record's field holds 499 bytes and the NUL; a longer text is cut without splitting a character.
  win::CopyToField(m_option.szAutoReply, {text.GetString(), static_cast<std::size_t>(text.GetLength())});
  CZylQorQQBaseFunction::KivDB_saveOptions(m_option, 1);
  EnterAway();
}

void CKivCtrlView::OnAutoReplyOff() {
  m_option.dwOptions &= ~kOptionAutoReply;
  CZylQorQQBaseFunction::KivDB_saveOptions(m_option, 1);
  EnterAway();
}
