/*
 * Builds a message-writing pane: a formatting bar with font boxes, a send bar along the bottom and
 * an HTML editor in the space between. OnCreate makes the bars first and the editor second,
 * because the editor step lays out the bars and passes on the format they have set up. Font and
 * colour choices are stored in m_format and reach the editor through ApplyFormat. Popup choices
 * come back as ordinary WM_COMMAND messages through the message map. The send, quick reply and
 * close buttons forward to separate methods, while quoted HTML from elsewhere enters through
 * OnZylProcessor.
 */
#include "ticklon/TicklonWndSendMsg.h"

#include <iterator>

#include "TicklonResources.h"
#include "win/filedialog.h"

namespace {

// The bars' image strips, registered under the library's own resources.
constexpr UINT kMainBarBitmap = 5201;
constexpr UINT kSendBarBitmap = 5202;
constexpr int kButtonImage = 16;
constexpr COLORREF kStripTransparent = RGB(255, 0, 255);

// The first two ids are placeholders that CreateFormatControls fills with combo boxes.
// RegisterBarStripsOnce sizes the image strip from the length of this array, so an added id widens
// the strip by one image.
constexpr UINT kMainBarIds[] = {CTicklonWndSendMsg::kFontNameBox,        CTicklonWndSendMsg::kFontSizeBox,
                                CTicklonWndSendMsg::kTextColourButton,   CTicklonWndSendMsg::kBackColourButton,
                                CTicklonWndSendMsg::kResetFormatButton,  CTicklonWndSendMsg::kQuestionButton,
                                CTicklonWndSendMsg::kSendFileButton,     CTicklonWndSendMsg::kPictureButton,
                                CTicklonWndSendMsg::kMainBarButton,      CTicklonWndSendMsg::kJoinBranchButton,
                                CTicklonWndSendMsg::kJoinWorkroomButton, CTicklonWndSendMsg::kQuickReplyButton,
                                CTicklonWndSendMsg::kComboPlace1,        CTicklonWndSendMsg::kComboPlace2};
constexpr UINT kSendBarIds[] = {CTicklonWndSendMsg::kSendButton, CTicklonWndSendMsg::kTypingNoticeButton,
                                CTicklonWndSendMsg::kSendBarButton1, CTicklonWndSendMsg::kSendBarButton2,
                                CTicklonWndSendMsg::kCloseButton};

struct ButtonText {
  UINT id;
  const char* text;
  const char* tip;
};
constexpr ButtonText kButtonTexts[] = {
    {CTicklonWndSendMsg::kTextColourButton, "颜色", "设置文字颜色"},
    {CTicklonWndSendMsg::kBackColourButton, "背景", "设置背景颜色"},
    {CTicklonWndSendMsg::kResetFormatButton, "还原", "还原默认的字体和颜色"},
    {CTicklonWndSendMsg::kQuestionButton, "提问", "作为问题发送"},
    {CTicklonWndSendMsg::kSendFileButton, "文件", "发送文件"},
    {CTicklonWndSendMsg::kPictureButton, "图片", "插入图片"},
    {CTicklonWndSendMsg::kMainBarButton, "更多", "更多功能"},
    {CTicklonWndSendMsg::kJoinBranchButton, "营业部", "申请加入营业部"},
    {CTicklonWndSendMsg::kJoinWorkroomButton, "工作室", "申请加入工作室"},
    {CTicklonWndSendMsg::kQuickReplyButton, "快捷回复", "选择快捷回复"},
    {CTicklonWndSendMsg::kSendButton, "发送", "发送消息"},
    {CTicklonWndSendMsg::kTypingNoticeButton, "", ""},
    {CTicklonWndSendMsg::kCloseButton, "关闭", "关闭当前窗口"},
};

constexpr const char* kFontNames[] = {"宋体", "黑体", "楷体_GB2312", "仿宋_GB2312", "Arial", "Times New Roman"};
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20};
// For a drop-down combo box the height includes the opened list, hence 200 rather than the height
// of the closed box.
constexpr RECT kFontNameRect{0, 0, 100, 200};
constexpr RECT kFontSizeRect{0, 0, 48, 200};

struct NamedColour {
  const char* name;
  COLORREF colour;
};
// The position is the contract here: entry n is offered as command first + n and looked up again
// by that offset. An initialiser shorter than kColourCount would still compile and leave null
// names at the end.
constexpr NamedColour kColours[CTicklonWndSendMsg::kColourCount] = {
    {"黑色", RGB(0, 0, 0)},     {"红色", RGB(255, 0, 0)},   {"绿色", RGB(0, 128, 0)},     {"蓝色", RGB(0, 0, 255)},
    {"黄色", RGB(255, 255, 0)}, {"紫色", RGB(128, 0, 128)}, {"灰色", RGB(128, 128, 128)}, {"白色", RGB(255, 255, 255)}};

constexpr const char* kAllFilesFilter = "所有文件 (*.*)|*.*||";
constexpr const char* kPictureFilter = "图片文件 (*.bmp;*.jpg;*.jpeg;*.gif;*.png)|*.bmp;*.jpg;*.jpeg;*.gif;*.png||";
constexpr const char* kEditPage = "edit.htm";

// Must run before LoadToolBar asks for the strips. The static local is initialised on the first
// call only, so further windows reuse the same registration. Widths follow the id arrays: 14 ids *
// 16 = 224 pixels for the main bar, 5 * 16 = 80 for the send bar.
void RegisterBarStripsOnce() {
  static const bool registered = [] {
    const HINSTANCE module = ticklon::ResourceInstance();
    win::RegisterBitmapResource(
        module, kMainBarBitmap,
        win::PlaceholderPicture(kMainBarBitmap, kButtonImage * static_cast<int>(std::size(kMainBarIds)), kButtonImage));
    win::RegisterBitmapResource(
        module, kSendBarBitmap,
        win::PlaceholderPicture(kSendBarBitmap, kButtonImage * static_cast<int>(std::size(kSendBarIds)), kButtonImage));
    return true;
  }();
  (void)registered;
}

// Selects the entry of the box whose text is text; none when it has no such entry.
void SelectText(CComboBox& box, const CString& text) { box.SetCurSel(box.FindStringExact(-1, text)); }

// Gives an empty string when nothing is selected, since GetCurSel then returns -1. OnFontChanged
// relies on that to tell "no choice" from a value.
CString SelectedText(const CComboBox& box) {
  CString text;
  const int selected = box.GetCurSel();
  if (selected >= 0) box.GetLBText(selected, text);
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTicklonWndSendMsg, CZylWnd)

BEGIN_MESSAGE_MAP(CTicklonWndSendMsg, CZylWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(CTicklonWndSendMsg::kMsgProcessor, &CTicklonWndSendMsg::OnProcessorMessage)
  ON_COMMAND(CTicklonWndSendMsg::kSendButton, &CTicklonWndSendMsg::OnSendButton)
  ON_COMMAND(CTicklonWndSendMsg::kSendMenuDrop, &CTicklonWndSendMsg::OnSendMenuDrop)
  ON_COMMAND(CTicklonWndSendMsg::kCloseButton, &CTicklonWndSendMsg::OnCloseButton)
  ON_COMMAND(CTicklonWndSendMsg::kQuickReplyButton, &CTicklonWndSendMsg::OnQuickReplyButton)
  ON_COMMAND(CTicklonWndSendMsg::kQuickReplyDrop, &CTicklonWndSendMsg::OnQuickReplyDrop)
  ON_COMMAND_RANGE(CTicklonWndSendMsg::kQuickReplyFirst, CTicklonWndSendMsg::kQuickReplyLast,
                   &CTicklonWndSendMsg::OnQuickReplyRange)
  ON_CBN_SELCHANGE(CTicklonWndSendMsg::kFontNameBox, &CTicklonWndSendMsg::OnFontChanged)
  ON_CBN_SELCHANGE(CTicklonWndSendMsg::kFontSizeBox, &CTicklonWndSendMsg::OnFontChanged)
  ON_COMMAND(CTicklonWndSendMsg::kTextColourButton, &CTicklonWndSendMsg::OnTextColourButton)
  ON_COMMAND(CTicklonWndSendMsg::kBackColourButton, &CTicklonWndSendMsg::OnBackColourButton)
  ON_COMMAND_RANGE(CTicklonWndSendMsg::kTextColourFirst,
                   CTicklonWndSendMsg::kTextColourFirst + CTicklonWndSendMsg::kColourCount - 1,
                   &CTicklonWndSendMsg::OnColourCommand)
  ON_COMMAND_RANGE(CTicklonWndSendMsg::kBackColourFirst,
                   CTicklonWndSendMsg::kBackColourFirst + CTicklonWndSendMsg::kColourCount - 1,
                   &CTicklonWndSendMsg::OnColourCommand)
  ON_COMMAND(CTicklonWndSendMsg::kResetFormatButton, &CTicklonWndSendMsg::OnResetFormatButton)
  ON_COMMAND(CTicklonWndSendMsg::kQuestionButton, &CTicklonWndSendMsg::OnQuestionButton)
  ON_COMMAND(CTicklonWndSendMsg::kSendFileButton, &CTicklonWndSendMsg::OnSendFileButton)
  ON_COMMAND(CTicklonWndSendMsg::kPictureButton, &CTicklonWndSendMsg::OnPictureButton)
END_MESSAGE_MAP()

CTicklonWndSendMsg::CTicklonWndSendMsg() = default;

CTicklonWndSendMsg::~CTicklonWndSendMsg() = default;

// The editor class is stored before the base call because CreateEditor reads it while the window
// is being created. Null means the class from GetEditorClass.
BOOL CTicklonWndSendMsg::Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id,
                                CZylMiniDockCtrl* miniDock, int flag, CRuntimeClass* editorClass) {
  m_pEditorClass = editorClass;
  return CZylWnd::Create(title, kind, rect, option, id, miniDock, flag);
}

// Makes the pane a plain child of an existing window. It refuses a parent without a window and a
// second creation of this object. The style lacks WS_VISIBLE, so the caller has to show the pane
// afterwards.
BOOL CTicklonWndSendMsg::CreateInWindow(CWnd* parent, UINT id, LPCSTR title, const RECT& rect,
                                        CRuntimeClass* editorClass) {
  if (!parent || !parent->GetSafeHwnd() || GetSafeHwnd()) return FALSE;
  m_pEditorClass = editorClass;
  // CreateEx runs OnCreate before it returns, so m_pEditorClass has to be set by now, and a bar or
  // editor that fails to build makes this call fail too.
  if (!CreateEx(0, nullptr, title ? title : "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent, id))
    return FALSE;
  LockDockStatus(1);
  return TRUE;
}

CRuntimeClass* CTicklonWndSendMsg::GetEditorClass() const { return RUNTIME_CLASS(CTicklonHtmlEditViewCtrl); }

// Returns null for an index outside the slots. The slot keeps ownership, so callers must not
// delete the box.
CComboBox* CTicklonWndSendMsg::GetComboSlot(int index) const {
  return index >= 0 && index < static_cast<int>(m_comboSlots.size())
             ? m_comboSlots[static_cast<std::size_t>(index)].get()
             : nullptr;
}

// ---- Creation and layout -------------------------------------------------------------------------------------

int CTicklonWndSendMsg::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes Windows destroy the half-built window and the creating call fail.
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!CreateToolBars() || !CreateEditor()) return -1;
  return 0;
}

BOOL CTicklonWndSendMsg::CreateEditor() {
  CRuntimeClass* editorClass = m_pEditorClass ? m_pEditorClass : GetEditorClass();
  // This check is what makes the static_cast below valid, as the class may come from a caller of
  // Create or CreateInWindow. CreateObject can still yield null, which is tested next.
  if (!editorClass || !editorClass->IsDerivedFrom(RUNTIME_CLASS(CTicklonHtmlEditViewCtrl))) return FALSE;
  std::unique_ptr<CTicklonHtmlEditViewCtrl> editor(static_cast<CTicklonHtmlEditViewCtrl*>(editorClass->CreateObject()));
  if (!editor || !editor->Create(CRect(0, 0, 0, 0), this, kZylWndViewId)) return FALSE;
  // Stored only once its window exists; on an earlier failure the local pointer deletes the object
  // and m_pEditor stays null. The format is applied here because ResetFormat already ran while the
  // bars were made, when there was no editor to receive it.
  m_pEditor = std::move(editor);
  m_pEditor->LoadResourcePage(kEditPage);
  ApplyFormat();
  LayOut();
  return TRUE;
}

BOOL CTicklonWndSendMsg::CreateToolBars() {
  RegisterBarStripsOnce();
  {
    // The scope covers just the two loads, so the strips are looked up in the library's module and
    // the caller's selection is back in force afterwards.
    const ticklon::ResourceScope resources;
    m_pMainBar = LoadToolBar(kMainBarBitmap, kStripTransparent, kMainBarIds, static_cast<int>(std::size(kMainBarIds)),
                             kButtonImage, kButtonImage, kMainBarName, nullptr, this);
    m_pSendBar = LoadToolBar(kSendBarBitmap, kStripTransparent, kSendBarIds, static_cast<int>(std::size(kSendBarIds)),
                             kButtonImage, kButtonImage, kSendBarName, nullptr, this);
  }
  if (!m_pMainBar || !m_pSendBar) return FALSE;
  m_pSendBar->SetToolBarAlign(kZylSideBottom);
  m_pMainBar->EnableShowTextInfo(kZylToolTextRight);
  m_pSendBar->EnableShowTextInfo(kZylToolTextRight);
  // The table does not say which bar holds a button: the main bar is tried first, and when it does
  // not accept the id the text goes to the send bar.
  for (const ButtonText& button : kButtonTexts)
    if (!m_pMainBar->SetButtonText(button.id, button.text, "", button.tip, 0))
      m_pSendBar->SetButtonText(button.id, button.text, "", button.tip, 0);
  m_pMainBar->SetButtonStyle(kQuestionButton, kZylButtonCheck | kZylButtonText, 0);
  // The last argument is the command of the drop arrow, separate from the button's own id, so a
  // click and an opened arrow reach different handlers.
  m_pMainBar->SetButtonStyle(kQuickReplyButton, kZylButtonDrop | kZylButtonText, kQuickReplyDrop);
  m_pSendBar->SetButtonStyle(kSendButton, kZylButtonDrop | kZylButtonText, kSendMenuDrop);
  for (const UINT hidden : {kComboPlace1, kComboPlace2}) m_pMainBar->ShowToolBarButton(hidden, FALSE);
  m_pSendBar->ShowToolBarButton(kTypingNoticeButton, FALSE);
  return CreateFormatControls();
}

BOOL CTicklonWndSendMsg::CreateFormatControls() {
  m_pFontNameBox = std::make_unique<CComboBox>();
  m_pFontSizeBox = std::make_unique<CComboBox>();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
  if (!m_pFontNameBox->Create(style, kFontNameRect, m_pMainBar, kFontNameBox) ||
      !m_pFontSizeBox->Create(style, kFontSizeRect, m_pMainBar, kFontSizeBox))
    return FALSE;
  for (const char* name : kFontNames) m_pFontNameBox->AddString(name);
  for (const int size : kFontSizes) m_pFontSizeBox->AddString(std::to_string(size).c_str());
  m_pMainBar->InsertControl(kFontNameBox, m_pFontNameBox.get(), kFontNameRect, 0);
  m_pMainBar->InsertControl(kFontSizeBox, m_pFontSizeBox.get(), kFontSizeRect, 0);
  // Has to follow the AddString calls, since it selects the default face and size by searching the
  // filled lists.
  ResetFormat();
  return TRUE;
}

void CTicklonWndSendMsg::OnSize(UINT, int, int) { LayOut(); }

// The bars along their sides, the editor in what they leave (below the caption strip of an unlocked pane).
void CTicklonWndSendMsg::LayOut() {
  CRect rect;
  GetClientRect(&rect);
  // The caption is capped at the bottom edge, so a pane lower than the caption strip gives an
  // empty area instead of an inverted rectangle.
  if (!IsDockStatusLocked()) rect.top = std::min<int>(rect.bottom, rect.top + kZylWndCaptionHeight);
  const CRect rest = RecalcToolBarLayout(rect);
  // WM_SIZE can arrive during creation, before there is an editor; then just the bars are placed.
  if (m_pEditor && m_pEditor->GetSafeHwnd()) m_pEditor->MoveWindow(&rest);
}

// ---- Text and format -----------------------------------------------------------------------------------------

void CTicklonWndSendMsg::SetHtml(LPCSTR html) {
  if (m_pEditor) m_pEditor->SetHtmlStr(html);
}

// The output is cleared first, so without an editor the caller gets an empty string and 0 rather
// than old text.
int CTicklonWndSendMsg::GetSendMsg(CString& html) {
  html.Empty();
  return m_pEditor ? m_pEditor->GetSendMsg(html) : 0;
}

// Restores the defaults of HtmlFontFormat and shows them in the boxes. A default that is not
// listed leaves its box without a selection, while m_format still holds the value.
void CTicklonWndSendMsg::ResetFormat() {
  m_format = HtmlFontFormat{};
  if (m_pFontNameBox) SelectText(*m_pFontNameBox, m_format.strFace);
  if (m_pFontSizeBox) SelectText(*m_pFontSizeBox, std::to_string(m_format.nPointSize).c_str());
  ApplyFormat();
}

void CTicklonWndSendMsg::ApplyFormat() {
  if (m_pEditor) m_pEditor->SetFontFormat(m_format);
}

// A box without a selection leaves its part of the format alone. With no face selected, picking
// size 12 sets nPointSize to 12 and keeps the current strFace.
void CTicklonWndSendMsg::OnFontChanged() {
  const CString face = SelectedText(*m_pFontNameBox);
  const CString size = SelectedText(*m_pFontSizeBox);
  if (!face.IsEmpty()) m_format.strFace = face;
  if (!size.IsEmpty()) m_format.nPointSize = atoi(size);
  ApplyFormat();
}

void CTicklonWndSendMsg::OnTextColourButton() { ShowColourMenu(kTextColourButton, kTextColourFirst, m_format.crText); }

void CTicklonWndSendMsg::OnBackColourButton() {
  ShowColourMenu(kBackColourButton, kBackColourFirst, m_format.crBackground);
}

// Entry ids are firstCommand + index, which OnColourCommand turns back into a colour. The entry
// equal to the current colour is ticked; a colour outside the table ticks none.
void CTicklonWndSendMsg::ShowColourMenu(UINT buttonId, UINT firstCommand, COLORREF current) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (int index = 0; index < kColourCount; ++index)
    menu.AppendMenu(MF_STRING | (kColours[index].colour == current ? MF_CHECKED : 0),
                    firstCommand + static_cast<UINT>(index), kColours[index].name);
  PopupToolBarMenu(buttonId, menu);
}

void CTicklonWndSendMsg::OnColourCommand(UINT commandId) {
  // One handler serves both ranges, which works as long as the text range lies below
  // kBackColourFirst. For example, kTextColourFirst + 1 gives index 1, red, for the text. The
  // message map limits the index to 0 to kColourCount - 1, so the table needs no bounds check.
  const bool text = commandId < kBackColourFirst;
  const COLORREF colour = kColours[commandId - (text ? kTextColourFirst : kBackColourFirst)].colour;
  (text ? m_format.crText : m_format.crBackground) = colour;
  ApplyFormat();
}

void CTicklonWndSendMsg::OnResetFormatButton() { ResetFormat(); }

// Keeps the flag and the button's check in step when the mode is set from code; before the bar
// exists just the flag is stored.
void CTicklonWndSendMsg::SetQuestionMode(BOOL question) {
  m_bQuestion = question;
  if (m_pMainBar) m_pMainBar->CheckButton(kQuestionButton, question);
}

// The bar has toggled the check already.
void CTicklonWndSendMsg::OnQuestionButton() { m_bQuestion = m_pMainBar->IsButtonChecked(kQuestionButton); }

void CTicklonWndSendMsg::OnSendFileButton() { InsertChosenFiles(kAllFilesFilter); }

void CTicklonWndSendMsg::OnPictureButton() { InsertChosenFiles(kPictureFilter); }

// Handles one file per dialog and hands its path to the editor's DropFiles. Cancelling changes
// nothing.
void CTicklonWndSendMsg::InsertChosenFiles(LPCSTR filter) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  if (dialog.DoModal() != IDOK || !m_pEditor) return;
  m_pEditor->DropFiles({dialog.GetPathName()});
}

// ---- Menus, commands and hooks -------------------------------------------------------------------------------

UINT CTicklonWndSendMsg::PopupToolBarMenu(UINT buttonId, CMenu& menu) {
  // The bar that knows the button supplies the position, and the menu opens at the button's lower
  // left corner.
  for (CZylToolBar* bar : {m_pMainBar, m_pSendBar}) {
    CRect button;
    if (!bar || !bar->GetButtonRect(buttonId, &button)) continue;
    bar->ClientToScreen(&button);
    // TPM_RETURNCMD makes the menu return the chosen id instead of posting it, so the command is
    // sent by hand. Its handler has finished before this method returns. The result is 0 when the
    // menu is dismissed or neither bar has the button.
    const UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, button.left, button.bottom, this));
    if (command) SendMessage(WM_COMMAND, command);
    return command;
  }
  return 0;
}

LRESULT CTicklonWndSendMsg::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<int>(wParam), lParam);
}

// Returns 1 for a code it handled and 0 otherwise. For kInsertQuoteCode the value is a pointer to
// an HTML string, which must stay valid until the message has been handled; a null value or a
// missing editor gives 0.
int CTicklonWndSendMsg::OnZylProcessor(int code, LPARAM value) {
  if (code == static_cast<int>(kQuickReplyDrop)) {
    ShowQuickReplyMenu();
    return 1;
  }
  if (code != kInsertQuoteCode || !m_pEditor || !value) return 0;
  m_pEditor->InsertHtmlIn(reinterpret_cast<LPCSTR>(value));
  return 1;
}

void CTicklonWndSendMsg::OnSendButton() { OnSendMsg(); }

void CTicklonWndSendMsg::OnSendMenuDrop() {
  CRect button;
  if (!m_pEditor || !m_pSendBar->GetButtonRect(kSendButton, &button)) return;
  m_pSendBar->ClientToScreen(&button);
  m_pEditor->ShowSendMenu(CPoint(button.left, button.bottom));
}

void CTicklonWndSendMsg::OnCloseButton() { OnCloseQQView(); }

void CTicklonWndSendMsg::OnQuickReplyButton() { MsgQuick(); }

// Takes the same route as a kMsgProcessor message carrying this code, so both openings of the
// quick reply menu meet in OnZylProcessor.
void CTicklonWndSendMsg::OnQuickReplyDrop() { OnZylProcessor(kQuickReplyDrop, 0); }

void CTicklonWndSendMsg::OnQuickReplyRange(UINT commandId) { OnQuickReplyCommand(commandId); }

void CTicklonWndSendMsg::OnSendMsg() {}

void CTicklonWndSendMsg::MsgQuick() {}

void CTicklonWndSendMsg::ShowQuickReplyMenu() {}

void CTicklonWndSendMsg::OnQuickReplyCommand(UINT) {}

// Closes the enclosing top-level window, not just this pane, and does nothing if the pane is
// itself top-level. WM_CLOSE is posted rather than sent, so the button's handler returns before
// the windows are torn down.
void CTicklonWndSendMsg::OnCloseQQView() {
  CWnd* top = GetTopLevelParent();
  if (top && top != this) top->PostMessage(WM_CLOSE);
}
