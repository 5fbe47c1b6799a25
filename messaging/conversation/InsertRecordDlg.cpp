/*
 * Hosts a compose pane above two buttons and carries one text into its editor and back out. The
 * base creates the window from a template holding just the buttons. OnInitDialog then adds the
 * pane, which the mode's texts, the layout and the focus need. OnShowWindow loads m_strRecord once
 * the dialog appears, and OnOK writes the edited text back to the same member. Since OK may
 * replace both m_strRecord and m_lstPhrases, a caller that reuses the object fills them again
 * before the next DoModal.
 */
#include "conversation/InsertRecordDlg.h"

#include "conversation/TSHtmlEditCtrl.h"
#include "core/ModuleDialogs.h"
#include "core/ResourceIds.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "panel/PanelSupport.h"
#include "win/dialog.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::DialogText;
using murmelo::kComposeCaption;
using murmelo::kLngDialogs;
using murmelo::Prompt;
using murmelo::Word;

namespace {

constexpr char kAddTitle[] = "加入记录";
constexpr char kEditTitle[] = "修改记录";
constexpr char kSendTitleHead[] = "向";
constexpr char kSendTitleTail[] = "发送消息";
constexpr char kSendButtonText[] = "发送";
// TakeRecordText formats this with one int, the byte limit, so any replacement text must keep
// exactly one %d.
constexpr char kRecordTooLongNotice[] = "Kiv提示：\n记录最多%d字节，请删减后再确定!";

// The layout in pixels: the pane's margins in the dialog's window rectangle, and the buttons' rows above
// the client area's bottom.
constexpr int kPaneSideMargin = 8;
// Counted from the window's outer top edge, so it has to cover the caption too.
constexpr int kPaneTopMargin = 28;
constexpr int kPaneBottomMargin = 48;
constexpr int kButtonTopAboveBottom = 35;
constexpr int kButtonBottomAboveBottom = 5;

// The template in dialog units; the layout places the pane and the buttons' rows.
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 200;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 20;
// 200 - 20 - 3 = 177 dialog units. It gives just the opening place: LayOut replaces a button's top
// and height but keeps its left edge and width.
constexpr int kButtonTop = kDialogHeight - kButtonHeight - 3;

win::DialogTemplate InsertRecordTemplate() {
  using namespace win::dlg;
  return {.caption = kAddTitle,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER,
          .cx = kDialogWidth,
          .cy = kDialogHeight,
          .items = {DefPushButton("确定", IDOK, 180, kButtonTop, kButtonWidth, kButtonHeight),
                    PushButton("取消", IDCANCEL, 240, kButtonTop, kButtonWidth, kButtonHeight)}};
}

}  // namespace

BEGIN_MESSAGE_MAP(CInsertRecordDlg, CZylDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CInsertRecordDlg::CInsertRecordDlg(CWnd* pParentWnd) : CZylDialog(kTemplateId, pParentWnd) {
  murmelo::RegisterTemplateOnce<CInsertRecordDlg>(InsertRecordTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

INT_PTR CInsertRecordDlg::DoModal() {
  // Must stay in scope for the whole modal loop, which runs inside the base call.
  const murmelo::panel::ModuleResourceScope resources;
  return CZylDialog::DoModal();
}

int CInsertRecordDlg::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylDialog::OnCreate(lpCreateStruct) == -1) return -1;
  // The creation size is the outer window size, the same measure ptMinTrackSize uses, so it can be
  // handed over unconverted.
  m_minTrackSize = CSize(lpCreateStruct->cx, lpCreateStruct->cy);
  return 0;
}

BOOL CInsertRecordDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  // Reset here so that a second DoModal on the same object loads its new record.
  m_bRecordShown = false;
  // Without a pane there is nothing to edit; the caller sees an ordinary cancel and reads no
  // results.
  if (!CreateComposePane()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  m_composePane.ShowWindow(SW_SHOW);
  m_composePane.EnterDialogMode(m_lstPhrases);
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(murmelo::ModuleIcon(murmelo::kIconPanel3080)));
  ApplyMode();
  // Sizes reported while the window was being created came before the pane existed, and LayOut
  // ignored them, so the first real layout happens here.
  LayOut();
  // The user writes at once.
  if (CWnd* editor = m_composePane.GetEditor()) editor->SetFocus();
  // FALSE keeps the dialog manager from moving the focus to the first button.
  return FALSE;
}

bool CInsertRecordDlg::CreateComposePane() {
  return m_composePane.CreateInWindow(this, kComposePaneId, Word(kComposeCaption), CRect(0, 0, 0, 0),
                                      RUNTIME_CLASS(CTSHtmlEditCtrl)) != FALSE;
}

void CInsertRecordDlg::ApplyMode() {
  switch (m_nMode) {
    case kEditRecord:
      SetWindowText(DialogText(kEditTitle));
      break;
    case kSendMessage:
      SetWindowText(DialogText(kSendTitleHead) + m_strTargetName + DialogText(kSendTitleTail));
      SetDlgItemText(IDOK, DialogText(kSendButtonText));
      if (CZylToolBar* bar = m_composePane.GetMainToolBar())
        bar->ShowToolBarButton(CZylWndSendMsg::kSendFileButton, FALSE);
      break;
    default:
      SetWindowText(DialogText(kAddTitle));
      break;
  }
}

// The record goes into the editor when the dialog first shows; showing it again keeps what the user wrote.
void CInsertRecordDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CZylDialog::OnShowWindow(bShow, nStatus);
  if (!bShow || m_bRecordShown) return;
  m_composePane.SetHtml(m_strRecord);
  m_bRecordShown = true;
}

void CInsertRecordDlg::OnOK() {
  // Either failure leaves the dialog open with the results unwritten.
  if (!UpdateData(TRUE) || !TakeRecordText()) return;
  const CComboBox* phrases = m_composePane.GetComboSlot(0);
  m_nSelectedIndex = phrases ? phrases->GetCurSel() : -1;
  EndDialog(IDOK);
}

bool CInsertRecordDlg::TakeRecordText() {
  const CTSHtmlEditCtrl* editor = m_composePane.GetEditor();
  if (!editor) return false;
  CString text;
  if (m_nMode == kSendMessage) {
    m_composePane.GetSendMsg(text);
  } else {
    text = editor->GetSrcMsg();
  }
  // A text of exactly the limit passes. In kSendMessage the send-ready HTML is measured, not the
  // editor's source. The check precedes the assignment, so a refused text leaves m_strRecord as it
  // was.
  if (m_nMaxTextBytes > 0 && text.GetLength() > m_nMaxTextBytes) {
    CString notice;
    notice.Format(Prompt(kRecordTooLongNotice), m_nMaxTextBytes);
    CZylDataChannelCtrl::ShowSystemMessageInfo(notice);
    return false;
  }
  m_strRecord = text;
  // Replaces the caller's phrases with picture paths, so in this mode m_nSelectedIndex refers to
  // the list as it was passed in, not to m_lstPhrases after OK.
  if (m_nMode == kSendMessage) m_lstPhrases = editor->GetPictureList();
  return true;
}

// ---- Layout --------------------------------------------------------------------------------------------------

void CInsertRecordDlg::OnSize(UINT nType, int cx, int cy) {
  CZylDialog::OnSize(nType, cx, cy);
  LayOut();
}

void CInsertRecordDlg::LayOut() {
  if (!m_composePane.GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  // In client coordinates the window's corner is negative. With a 400 x 300 window, a 4 pixel
  // frame and 28 pixels above the client area, it is (-4, -28): the pane starts at (4, 0) and is
  // 384 x 224, and the buttons start at 268 - 35 = 233, below it.
  ScreenToClient(&window);
  m_composePane.MoveWindow(window.left + kPaneSideMargin, window.top + kPaneTopMargin,
                           window.Width() - 2 * kPaneSideMargin,
                           window.Height() - kPaneTopMargin - kPaneBottomMargin);
  CRect client;
  GetClientRect(&client);
  for (const int id : {IDOK, IDCANCEL}) {
    CWnd* button = GetDlgItem(id);
    if (!button) continue;
    CRect place;
    button->GetWindowRect(&place);
    ScreenToClient(&place);
    button->MoveWindow(place.left, client.bottom - kButtonTopAboveBottom, place.Width(),
                       kButtonTopAboveBottom - kButtonBottomAboveBottom);
  }
}

void CInsertRecordDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The message first arrives before WM_CREATE, when no size has been recorded yet; the system's
  // own limits then stand.
  if (m_minTrackSize.cx > 0) info->ptMinTrackSize = CPoint(m_minTrackSize.cx, m_minTrackSize.cy);
}
