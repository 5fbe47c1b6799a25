/*
 * Edits a list of reply texts in a list control whose rows are the only working copy. OnInitDialog
 * fills the rows from the panel or the option store according to m_nMode; the buttons, the context
 * menu and a double click lead to the same row handlers, and OnOK reads the rows back and writes
 * them to the place they came from. m_nMode must be set before DoModal and stay unchanged, since
 * the filling, the limits and the saving each test it again.
 */
#include "dialogs/SetupReplyDlg.h"

#include "conversation/InsertRecordDlg.h"
#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/button.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;
using murmelo::kLngMenus;

namespace {

constexpr char kQuickTitle[] = "快捷回复";
constexpr char kColumnHeading[] = "回复内容";
constexpr int kColumnWidth = 170;

win::DialogTemplate SetupReplyTemplate() {
  using Dlg = CSetupReplyDlg;
  using namespace win::dlg;
  // The note and the away switch overlap at the lower left (y 120 and y 118), so each mode must
  // hide one of them: ShowQuickReplies the switch, ShowAutoReplies the note.
  return {.caption = "自动回复",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 253,
          .cy = 137,
          .items = {Control(WC_LISTVIEW, Dlg::kReplyListId, "",
                            LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 7, 7, 180, 106),
                    PushButton("添加", Dlg::kAddId, 195, 7, 50, 14),
                    PushButton("修改", Dlg::kEditId, 195, 25, 50, 14),
                    PushButton("删除", Dlg::kDeleteId, 195, 43, 50, 14),
                    PushButton("置顶", Dlg::kMoveToTopId, 195, 61, 50, 14),
                    DefPushButton("确认", IDOK, 195, 98, 50, 14),
                    PushButton("取消", IDCANCEL, 195, 116, 50, 14),
                    LText("记录中前四条为显示的快捷回复", Dlg::kQuickNoteId, 7, 120, 180, 8),
                    AutoCheckBox("离开时自动回复", Dlg::kAwaySwitchId, 7, 118, 120, 10)}};
}

// The main panel, when the module's resource object and the panel exist.
CKivCtrlView* KnownMainPanel() {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->m_pQQDisplay : nullptr;
}

// What the store behind a list takes: the quick replies go to the panel's record file when the user document
// closes, the automatic replies to the option store.  Beyond these a save fails and loses the whole list.
struct ListLimits {
  int nMaxEntries;
  int nMaxTextBytes;
};
constexpr ListLimits kQuickReplyLimits{CZylQQReplyRecord::kMaxRecords, CZylQQReplyRecord::kMaxTextBytes};
constexpr ListLimits kAutoReplyLimits{CZylQorQQBaseFunction::kMaxAutoReplies,
                                      CZylQorQQBaseFunction::kMaxAutoReplyBytes};

// Only kQuickReplies selects the quick limits and any other value the automatic ones, the same
// split as IsQuickReplies; the two must agree or rows would be held to the wrong store's limits.
const ListLimits& LimitsOf(int mode) {
  return mode == CSetupReplyDlg::kQuickReplies ? kQuickReplyLimits : kAutoReplyLimits;
}

// Opens the record editor in the mode on text; true, with the edited text in text, when the user confirmed.
bool EditInRecordEditor(int mode, const ListLimits& limits, CString& text) {
  CInsertRecordDlg editor;
  editor.m_nMode = mode;
  // The limit is in bytes, not characters: a Chinese character takes two bytes or more in a char
  // string, so a text reaches the limit sooner than its length suggests.
  editor.m_nMaxTextBytes = limits.nMaxTextBytes;
  editor.m_strRecord = text;
  if (editor.DoModal() != IDOK) return false;
  text = editor.m_strRecord;
  return true;
}

}  // namespace

// A button click and a menu choice both send WM_COMMAND with notification code 0, so one
// ON_COMMAND entry serves the button and the menu item with the same id.
BEGIN_MESSAGE_MAP(CSetupReplyDlg, CZylDialog)
ON_COMMAND(CSetupReplyDlg::kAddId, &CSetupReplyDlg::OnAdd)
ON_COMMAND(CSetupReplyDlg::kDeleteId, &CSetupReplyDlg::OnDelete)
ON_COMMAND(CSetupReplyDlg::kEditId, &CSetupReplyDlg::OnEdit)
ON_COMMAND(CSetupReplyDlg::kMoveToTopId, &CSetupReplyDlg::OnMoveToTop)
ON_BN_CLICKED(CSetupReplyDlg::kAwaySwitchId, &CSetupReplyDlg::OnAwaySwitch)
ON_NOTIFY(NM_DBLCLK, CSetupReplyDlg::kReplyListId, &CSetupReplyDlg::OnListDoubleClick)
ON_NOTIFY(NM_RCLICK, CSetupReplyDlg::kReplyListId, &CSetupReplyDlg::OnListRightClick)
END_MESSAGE_MAP()

CSetupReplyDlg::CSetupReplyDlg(CWnd* owner) : CZylDialog(kTemplateId, owner) {
  murmelo::RegisterTemplateOnce<CSetupReplyDlg>(SetupReplyTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CSetupReplyDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // m_replyList must be attached first, as the column and row calls below go through it.
  m_replyList.SubclassDlgItem(kReplyListId, this);
  m_replyList.InsertColumn(0, GetLngText(kLngDialogs, 0, kColumnHeading), LVCFMT_LEFT, kColumnWidth);
  m_replyList.DeleteAllItems();
  if (IsQuickReplies()) {
    ShowQuickReplies();
  } else {
    ShowAutoReplies();
  }
  return result;
}

void CSetupReplyDlg::ShowQuickReplies() {
  SetWindowText(GetLngText(kLngDialogs, 0, kQuickTitle));
  GetDlgItem(kAwaySwitchId)->ShowWindow(SW_HIDE);
  GetDlgItem(kQuickNoteId)->ShowWindow(SW_SHOW);
  const CKivCtrlView* panel = KnownMainPanel();
  if (!panel) return;
  std::vector<CString> texts;
  for (const QQ_REPLY_RECORD& reply : panel->m_quickReplies) texts.push_back(reply.strText);
  AddRows(texts);
}

// Without the buttons the rows are edited through the context menu and a double click, and only while the
// away switch enables the list.
void CSetupReplyDlg::ShowAutoReplies() {
  for (const int id : {kQuickNoteId, kAddId, kEditId, kDeleteId, kMoveToTopId}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  std::vector<CString> texts;
  CZylQorQQBaseFunction::KivDB_loadAutoReply(texts);
  AddRows(texts);
  const CKivCtrlView* panel = KnownMainPanel();
  // Without a panel the option counts as off: the box is unchecked and the list disabled, though
  // the stored texts are still shown and OK would write them back.
  const bool awayReplyOn = panel && (panel->m_option.dwOptions & CKivCtrlView::kOptionAutoReply) != 0;
  CheckDlgButton(kAwaySwitchId, awayReplyOn ? BST_CHECKED : BST_UNCHECKED);
  m_replyList.EnableWindow(awayReplyOn ? TRUE : FALSE);
}

void CSetupReplyDlg::AddRows(const std::vector<CString>& texts) {
  for (const CString& text : texts) m_replyList.InsertItem(m_replyList.GetItemCount(), text);
}

// LVS_SINGLESEL allows one selected row at most, so the first match is the whole answer.
int CSetupReplyDlg::SelectedRow() const { return m_replyList.GetNextItem(-1, LVNI_SELECTED); }

std::vector<CString> CSetupReplyDlg::RowTexts() const {
  std::vector<CString> texts;
  for (int row = 0; row < m_replyList.GetItemCount(); ++row) texts.push_back(m_replyList.GetItemText(row, 0));
  return texts;
}

// The new entry goes before the selected row, or first when none is selected.  A full list takes no more.
void CSetupReplyDlg::OnAdd() {
  const ListLimits& limits = LimitsOf(m_nMode);
  // Tested before the editor opens, so the user does not type a text that cannot be kept. Among
  // the edit handlers only this one leaves more rows than before, so the others need no such test.
  if (m_replyList.GetItemCount() >= limits.nMaxEntries) return;
  CString text;
  if (!EditInRecordEditor(CInsertRecordDlg::kAddRecord, limits, text)) return;
  const int selected = SelectedRow();
  m_replyList.InsertItem(selected >= 0 ? selected : 0, text);
}

void CSetupReplyDlg::OnDelete() {
  const int selected = SelectedRow();
  if (selected >= 0) m_replyList.DeleteItem(selected);
}

void CSetupReplyDlg::OnEdit() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  CString text = m_replyList.GetItemText(selected, 0);
  if (EditInRecordEditor(CInsertRecordDlg::kEditRecord, LimitsOf(m_nMode), text))
    m_replyList.SetItemText(selected, 0, text);
}

void CSetupReplyDlg::OnMoveToTop() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  // The text must be copied before its row is deleted. Deleting before inserting also keeps a full
  // list from passing its limit. With rows A, B, C and C selected, the result is C, A, B.
  const CString text = m_replyList.GetItemText(selected, 0);
  m_replyList.DeleteItem(selected);
  m_replyList.InsertItem(0, text);
}

void CSetupReplyDlg::OnAwaySwitch() {
  m_replyList.EnableWindow(IsDlgButtonChecked(kAwaySwitchId) == BST_CHECKED ? TRUE : FALSE);
}

void CSetupReplyDlg::OnListDoubleClick(NMHDR*, LRESULT* result) {
  // OnEdit tests the selection itself, so a double click with no row selected does nothing.
  OnEdit();
  *result = 0;
}

void CSetupReplyDlg::OnListRightClick(NMHDR*, LRESULT* result) {
  *result = 1;  // the menu is shown here: no WM_CONTEXTMENU
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const auto append = [&menu](UINT id, LPCSTR text) {
    menu.AppendMenu(MF_STRING, id, GetLngText(kLngMenus, 0, text));
  };
  append(kAddId, "添加回复");
  if (SelectedRow() >= 0) {
    append(kDeleteId, "删除回复");
    append(kEditId, "修改回复");
  }
  // Offered even with no row selected; OnMoveToTop then returns without a change.
  if (IsQuickReplies()) append(kMoveToTopId, "回复置顶");
  POINT cursor{};
  ::GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CSetupReplyDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (IsQuickReplies()) {
    SaveQuickReplies();
  } else {
    SaveAutoReplies();
  }
  EndDialog(IDOK);
}

void CSetupReplyDlg::SaveQuickReplies() const {
  CKivCtrlView* panel = KnownMainPanel();
  if (!panel) return;
  std::vector<QQ_REPLY_RECORD> replies;
  // Row order becomes the order of m_quickReplies, so moving a row to the top changes which
  // replies are among the first four.
  for (const CString& text : RowTexts()) replies.push_back({0, text});
  panel->m_quickReplies = std::move(replies);
}

// The away switch is not stored: the status menu turns the automatic reply on and off.
void CSetupReplyDlg::SaveAutoReplies() const { CZylQorQQBaseFunction::KivDB_saveAutoReply(RowTexts(), 1); }
