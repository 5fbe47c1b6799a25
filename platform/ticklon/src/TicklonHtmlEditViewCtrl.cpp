/*
 * An editing surface for HTML messages: typed characters, keys and dropped files become edits of
 * m_text, and the base view shows the result. Edits end in TextChanged, which keeps the version
 * count and hands the text, wrapped in the current font format, to the base class. The format is
 * added for display and for GetSendMsg but is not stored in m_text. Sending itself is left to the
 * parent window, which gets a command message.
 */
#include "ticklon/TicklonHtmlEditViewCtrl.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "win/dialog.h"
#include "win/dropfiles.h"
#include "win/gbk.h"
#include "win/input.h"
#include "win/path.h"

namespace {

constexpr std::string_view kLineBreak = "<BR>";
constexpr std::string_view kPictureExtensions[] = {"bmp", "jpg", "jpeg", "gif", "png"};

std::string_view View(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

// Steps by whole GBK characters, since the second byte of a double-byte character can be 0x5C, the
// backslash. A path that ends in a separator gives an empty name.
std::string_view LastComponent(std::string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += win::GbkCharLength(path, pos))
    if (path[pos] == '\\' || path[pos] == '/') nameStart = pos + 1;
  return path.substr(nameStart);
}

bool IsPictureFile(std::string_view path) {
  // The dot is looked for in the name alone, so a dot in a folder name, as in "a.png\notes", makes
  // no picture.
  const std::string_view name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                     [&](std::string_view known) { return win::GbkEqualsIgnoreCase(extension, known); });
}

bool IsReadableFile(LPCSTR path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An unreadable size counts as 0, so a link can still be made for the file.
std::uintmax_t FileSize(LPCSTR path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(win::MapPath(path), error);
  return error ? 0 : size;
}

// A COLORREF keeps red in its lowest byte, while HTML wants red first: RGB(255, 128, 0) gives
// "#FF8000".
CString ColourText(COLORREF colour) {
  CString text;
  text.Format("#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

// The text inside the format's FONT element; the text itself for the default format.
CString WithFormat(const std::string& html, const HtmlFontFormat& format) {
  if (format == HtmlFontFormat{}) return html.c_str();
  CString wrapped;
  // Only the face name is escaped; html is markup already and goes in as it is.
  wrapped.Format("<FONT face=\"%s\" color=%s style=\"font-size:%dpt;background-color:%s\">%s</FONT>",
                 ticklon::HtmlEditText::Escape(View(format.strFace)).c_str(), ColourText(format.crText).GetString(),
                 format.nPointSize, ColourText(format.crBackground).GetString(), html.c_str());
  return wrapped;
}

std::vector<CString> ToCStrings(const std::vector<std::string>& texts) {
  std::vector<CString> strings;
  for (const std::string& text : texts) strings.emplace_back(text.c_str());
  return strings;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTicklonHtmlEditViewCtrl, CTicklonHtmlViewCtrl)

BEGIN_MESSAGE_MAP(CTicklonHtmlEditViewCtrl, CTicklonHtmlViewCtrl)
  ON_WM_CREATE()
  ON_MESSAGE(WM_DROPFILES, &CTicklonHtmlEditViewCtrl::OnDropFilesMessage)
  ON_WM_TIMER()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_SYSCHAR()
  ON_WM_LBUTTONDOWN()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CTicklonHtmlEditViewCtrl::CTicklonHtmlEditViewCtrl() = default;

CTicklonHtmlEditViewCtrl::~CTicklonHtmlEditViewCtrl() = default;

// ---- The text ------------------------------------------------------------------------------------------------

int CTicklonHtmlEditViewCtrl::GetSendMsg(CString& html) {
  // Emptied first, so that a return of 0 never leaves the caller with an earlier text.
  html.Empty();
  if (m_text.ShowsNothing()) return 0;
  const std::string ready = m_text.WithCheckedFileLinks([this](std::string& link) {
    CString checked = link.c_str();
    // The hook may rewrite the link, and what it leaves there goes into the message. Code 1 marks
    // this call at sending; FileLinkOf passes 0 when it makes a link.
    OnCheckHtmlStr(1, checked);
    link = checked.GetString();
  });
  html = WithFormat(ready, m_format);
  return html.GetLength();
}

// The bare text from m_text; the base class holds it wrapped in the FONT element.
CString CTicklonHtmlEditViewCtrl::GetSrcMsg() const { return m_text.Html().c_str(); }

CString CTicklonHtmlEditViewCtrl::GetHtmlStr() const { return GetSrcMsg(); }

void CTicklonHtmlEditViewCtrl::ClearSendMsg() { SetHtmlStr(""); }

void CTicklonHtmlEditViewCtrl::SetHtmlStr(LPCSTR html) {
  m_text.Set(html ? html : "");
  // A lead byte typed before the replacement must not pair with the first byte typed after it.
  m_chLeadByte = 0;
  m_nTypedCount = 0;
  TextChanged(false);
}

void CTicklonHtmlEditViewCtrl::InsertHtmlIn(LPCSTR html) {
  if (!html || !*html) return;
  m_text.Insert(html);
  TextChanged(true);
}

int CTicklonHtmlEditViewCtrl::LoadResourcePage(LPCSTR name) {
  const int result = CTicklonHtmlViewCtrl::LoadResourcePage(name);
  // The base class has put the page into the view; its body now becomes the text to edit. The
  // qualified call is needed because this class's GetHtmlStr reads m_text, which still holds the
  // old text.
  if (result == 0) SetHtmlStr(CTicklonHtmlViewCtrl::GetHtmlStr());
  return result;
}

// Negative offsets mean the start; cast without the max, -1 would become a huge offset.
void CTicklonHtmlEditViewCtrl::SetCaret(int offset) { m_text.SetCaret(static_cast<std::size_t>(std::max(0, offset))); }

// A change by the user moves m_nVersion ahead of m_nScannedVersion, and the two stay apart until
// the scan timer levels them. A change by the program levels them at once, so it doesn't look like
// typing.
void CTicklonHtmlEditViewCtrl::TextChanged(bool byUser) {
  if (byUser)
    ++m_nVersion;
  else
    m_nScannedVersion = m_nVersion;
  // The qualified name matters: this class's SetHtmlStr calls TextChanged, so an unqualified call
  // would recurse without end.
  CTicklonHtmlViewCtrl::SetHtmlStr(WithFormat(m_text.Html(), m_format));
}

void CTicklonHtmlEditViewCtrl::SetFontFormat(const HtmlFontFormat& format) {
  m_format = format;
  // Shown again without TextChanged, since a new format is no change of the text and must not
  // count as one.
  CTicklonHtmlViewCtrl::SetHtmlStr(WithFormat(m_text.Html(), m_format));
}

// ---- Typing --------------------------------------------------------------------------------------------------

void CTicklonHtmlEditViewCtrl::TypeCharacter(std::string_view gbkCharacter) {
  // Typed characters are escaped, unlike kLineBreak and InsertHtmlIn's argument, which go in as
  // markup.
  m_text.Insert(ticklon::HtmlEditText::Escape(gbkCharacter));
  ++m_nTypedCount;
  TextChanged(true);
}

void CTicklonHtmlEditViewCtrl::PressEnter(bool control) {
  // Sends when the key pressed is the one chosen: Ctrl+Enter under CtrlEnter, plain Enter under
  // Enter. The other combination breaks the line.
  if ((m_sendKey == SendKey::CtrlEnter) == control) {
    SendFromKeys();
    return;
  }
  m_text.Insert(kLineBreak);
  TextChanged(true);
}

void CTicklonHtmlEditViewCtrl::SendFromKeys() {
  // In dialog mode the send key does nothing, and PressEnter puts in no line break for it either.
  if (!m_bDlgMode) OnSendMsg();
}

// A double-byte character comes as one WM_CHAR (lead byte high) or as two, lead byte first.
void CTicklonHtmlEditViewCtrl::OnChar(UINT nChar, UINT, UINT) {
  if (nChar > 0xFF) {
    // The high byte is the lead byte: 0xB0A1 becomes the bytes B0 A1.
    const char pair[] = {static_cast<char>(nChar >> 8), static_cast<char>(nChar & 0xFF)};
    m_chLeadByte = 0;
    TypeCharacter({pair, 2});
    return;
  }
  const char byte = static_cast<char>(nChar);
  // A lead byte waits for one character only. If the next byte can't complete the pair, the lead
  // is dropped and that byte is handled on its own.
  const char lead = std::exchange(m_chLeadByte, 0);
  // Tested before the other cases because a second byte can look like a letter or like a lead byte
  // itself: after a lead byte, 0x41 is half a character, not "A".
  if (lead && win::IsGbkSecondByte(byte)) {
    const char pair[] = {lead, byte};
    TypeCharacter({pair, 2});
  } else if (byte == '\r') {
    PressEnter(false);
  } else if (byte == '\b') {
    if (m_text.Backspace()) TextChanged(true);
  } else if (win::IsGbkLeadByte(byte)) {
    m_chLeadByte = byte;
  } else if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) {
    TypeCharacter({&byte, 1});
  }
}

void CTicklonHtmlEditViewCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_RETURN:  // a plain Enter comes as WM_CHAR; Ctrl+Enter makes none
      // GetKeyState sets the top bit while the key is down, which makes the result negative.
      if (::GetKeyState(VK_CONTROL) < 0) PressEnter(true);
      break;
    case VK_LEFT:
      m_text.MoveLeft();
      break;
    case VK_RIGHT:
      m_text.MoveRight();
      break;
    case VK_HOME:
      m_text.MoveHome();
      break;
    case VK_END:
      m_text.MoveEnd();
      break;
    default:
      Default();
  }
}

void CTicklonHtmlEditViewCtrl::OnSysKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == 'S')
    SendFromKeys();
  else
    Default();
}

// Alt+S's character belongs to the send key, not to the text.
void CTicklonHtmlEditViewCtrl::OnSysChar(UINT nChar, UINT, UINT) {
  if (nChar != 's' && nChar != 'S') Default();
}

bool CTicklonHtmlEditViewCtrl::PerformUserAction(const win::UiStep& step, std::string* error) {
  if (step.action != win::UiStep::Action::Type) return CTicklonHtmlViewCtrl::PerformUserAction(step, error);
  SetFocus();
  // Typing replaces the text, so it is emptied first, as a change by the user. A step with empty
  // text therefore just clears it.
  m_text.Set("");
  TextChanged(true);
  if (step.text.empty() || win::TypeText(GetSafeHwnd(), step.text)) return true;
  *error = "the typing reached no window";
  return false;
}

// A click on the compose surface edits; links in it are not followed.
void CTicklonHtmlEditViewCtrl::OnLButtonDown(UINT, CPoint) { SetFocus(); }

// Without these flags a dialog would keep Enter, Tab and the arrow keys for its own navigation.
UINT CTicklonHtmlEditViewCtrl::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS; }

// ---- Files and pictures --------------------------------------------------------------------------------------

void CTicklonHtmlEditViewCtrl::SetPictureFolder(LPCSTR folder) {
  m_strPictureFolder = folder ? folder : "";
  const std::string_view view = View(m_strPictureFolder);
  // An empty last component means the folder already ends in a separator: "D:\Pics" gets a
  // backslash, "D:\Pics\" stays.
  if (!view.empty() && !LastComponent(view).empty()) m_strPictureFolder += "\\";
}

int CTicklonHtmlEditViewCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTicklonHtmlViewCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  DragAcceptFiles(m_hWnd, TRUE);
  return 0;
}

LRESULT CTicklonHtmlEditViewCtrl::OnDropFilesMessage(WPARAM wParam, LPARAM) {
  const auto drop = reinterpret_cast<HDROP>(wParam);
  std::vector<CString> paths;
  // The index 0xFFFFFFFF asks for the number of files.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    // With no buffer the call returns the length without the closing null; the size + 1 below lets
    // it write that null over the string's own.
    std::string path(DragQueryFileA(drop, index, nullptr, 0), '\0');
    DragQueryFileA(drop, index, path.data(), static_cast<UINT>(path.size() + 1));
    paths.emplace_back(path.c_str());
  }
  // This frees the drop handle, so the paths had to be copied out before.
  DragFinish(drop);
  DropFiles(paths);
  return 0;
}

int CTicklonHtmlEditViewCtrl::DropFiles(const std::vector<CString>& paths) {
  int inserted = 0;
  for (const CString& path : paths) {
    // Missing paths and folders are passed over without ending the drop.
    if (!IsReadableFile(path)) continue;
    const CString html = IsPictureFile(View(path)) ? PictureTagOf(path) : FileLinkOf(path);
    if (html.IsEmpty()) continue;
    m_text.Insert(View(html));
    ++inserted;
  }
  // One change for the whole drop, however many files went in, and none when nothing did.
  if (inserted) TextChanged(true);
  return inserted;
}

CString CTicklonHtmlEditViewCtrl::PictureTagOf(LPCSTR path) const {
  const CString shown = CopyIntoPictureFolder(path);
  if (shown.IsEmpty()) return {};
  return ticklon::HtmlEditText::PictureTag(ticklon::HtmlEditText::Escape(View(shown))).c_str();
}

// The picture's copy in the picture folder, under its own name or, when another file has that name, with
// "(1)", "(2)" ... before the extension; the picture itself without a folder.  Empty when it can't be copied.
CString CTicklonHtmlEditViewCtrl::CopyIntoPictureFolder(LPCSTR path) const {
  if (m_strPictureFolder.IsEmpty()) return path;
  const std::string_view name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  // The name must hold a dot, or substr would throw; DropFiles sees to that by testing
  // IsPictureFile first.
  const std::string stem(name.substr(0, dot)), extension(name.substr(dot));
  for (int number = 0;; ++number) {
    const std::string candidate =
        number == 0 ? std::string(name) : stem + "(" + std::to_string(number) + ")" + extension;
    const CString target = m_strPictureFolder + candidate.c_str();
    // A picture that already lies in the folder is used as it is. Tested after the lookup below,
    // it would be taken for a name clash and copied to "(1)".
    if (target.CompareNoCase(path) == 0) return target;
    // TRUE makes the copy fail rather than overwrite a file that appeared under this name since
    // the check.
    if (::GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES)
      return ::CopyFileA(path, target, TRUE) ? target : CString();
  }
}

CString CTicklonHtmlEditViewCtrl::FileLinkOf(LPCSTR path) {
  CString link = ticklon::HtmlEditText::FileLinkOfPath(path).c_str();
  OnCheckHtmlStr(0, link);
  // The hook may have changed the link, but the name and size shown still come from the dropped
  // path.
  return ticklon::HtmlEditText::FileLink(View(link), LastComponent(path), FileSize(path)).c_str();
}

std::vector<CString> CTicklonHtmlEditViewCtrl::GetPictureList() const { return ToCStrings(m_text.PictureList()); }

std::vector<CString> CTicklonHtmlEditViewCtrl::GetAttachmentList() const { return ToCStrings(m_text.AttachmentList()); }

// ---- Typing watch --------------------------------------------------------------------------------------------

void CTicklonHtmlEditViewCtrl::BeginScanMsg(UINT periodMs) {
  // A repeated call with the same period leaves the running timer and the scanned version alone,
  // so changes not yet scanned stay visible.
  if (m_bScanning && m_nScanPeriod == periodMs) return;
  m_nScannedVersion = m_nVersion;
  m_nScanPeriod = periodMs;
  m_bScanning = SetTimer(kScanTimer, periodMs, nullptr) != 0;
}

void CTicklonHtmlEditViewCtrl::EndScanMsg() {
  if (m_bScanning) KillTimer(kScanTimer);
  m_bScanning = FALSE;
}

void CTicklonHtmlEditViewCtrl::OnTimer(UINT_PTR nIDEvent) {
  // Each tick takes the changes made so far as seen.
  if (nIDEvent == kScanTimer)
    m_nScannedVersion = m_nVersion;
  else
    CTicklonHtmlViewCtrl::OnTimer(nIDEvent);
}

// ---- Send menu and hooks -------------------------------------------------------------------------------------

UINT CTicklonHtmlEditViewCtrl::ShowSendMenu(CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  const bool enterSends = m_sendKey == SendKey::Enter;
  menu.AppendMenu(MF_STRING | (enterSends ? MF_CHECKED : 0), kSendKeyEnterCommand, "按Enter键发送消息");
  menu.AppendMenu(MF_STRING | (enterSends ? 0 : MF_CHECKED), kSendKeyCtrlEnterCommand, "按Ctrl+Enter键发送消息");
  OnHtmlMenuAdd(menu);
  // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed.
  // Commands other than the two send keys, such as those OnHtmlMenuAdd put in, go on to the
  // parent.
  const UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, this));
  if (command == kSendKeyEnterCommand)
    m_sendKey = SendKey::Enter;
  else if (command == kSendKeyCtrlEnterCommand)
    m_sendKey = SendKey::CtrlEnter;
  else if (command != 0 && GetParent())
    GetParent()->SendMessage(WM_COMMAND, command);
  return command;
}

void CTicklonHtmlEditViewCtrl::OnSendMsg() {
  // SendMessage returns after the parent has handled the command; without a parent nothing is
  // sent.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kSendCommand);
}

void CTicklonHtmlEditViewCtrl::OnCheckHtmlStr(int, CString&) {}

void CTicklonHtmlEditViewCtrl::OnHtmlMenuAdd(CMenu&) {}
