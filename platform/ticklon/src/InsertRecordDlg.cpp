// The record editor (ticklon/InsertRecordDlg.h): its template of the library's resources, its modes and the
// picture files of the text it returns.
#include "ticklon/InsertRecordDlg.h"

#include <algorithm>
#include <string_view>

#include "TicklonResources.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/button.h"
#include "win/ddx.h"
#include "win/edit.h"

namespace {

// Dialog units.
constexpr int kMargin = 7;
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 180;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 7;
// 180 - 7 - 14 = 159, which leaves the edit field above it a height of 159 - 14 = 145.
constexpr int kButtonsTop = kDialogHeight - kMargin - kButtonHeight;

constexpr char kAddTitle[] = "添加记录";
constexpr char kEditTitle[] = "修改记录";
constexpr char kSendTitleFormat[] = "向%s发送消息";
constexpr char kSendButtonText[] = "发送";

win::DialogTemplate InsertRecordTemplate() {
  using namespace win::dlg;
  win::DialogTemplate dialog{.caption = kAddTitle,
                             .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                             .cx = kDialogWidth,
                             .cy = kDialogHeight};
  dialog.items.push_back(EditText(CInsertRecordDlg::kRecordEditId, kMargin, kMargin, kDialogWidth - 2 * kMargin,
                                  kButtonsTop - 2 * kMargin,
                                  ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL));
  // Placed from the right edge: Cancel starts at 300 - 7 - 50 = 243 and OK at 243 - 7 - 50 = 186.
  const int cancelLeft = kDialogWidth - kMargin - kButtonWidth;
  dialog.items.push_back(
      DefPushButton("确定", IDOK, cancelLeft - kButtonGap - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight));
  dialog.items.push_back(PushButton("取消", IDCANCEL, cancelLeft, kButtonsTop, kButtonWidth, kButtonHeight));
  return dialog;
}

void RegisterTemplateOnce() {
  // The static's initializer runs on the first call only, so later dialogs reuse the registered
  // template.
  static const bool registered = [] {
    win::RegisterDialogTemplate(ticklon::ResourceInstance(), CInsertRecordDlg::kTemplateId, InsertRecordTemplate());
    return true;
  }();
  (void)registered;
}

// ---- Reading <img> tags ----
// Markup characters are ASCII and never the trail byte of a GBK character, so the text is read byte by byte.

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is folded, so lowerWord must already be in lower case or nothing matches.
bool EqualsNoCase(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

// Reads a tag's attributes from `pos` (just after its name) up to its ">" or the text's end; answers the
// value of attribute `lowerName` (empty when it is absent) and leaves `pos` after the tag.
std::string_view AttributeOfTag(std::string_view html, size_t& pos, std::string_view lowerName) {
  // For src in ` alt="a>b" src='c:\x.bmp'>` the quoted ">" is skipped as part of alt's value, the
  // result is c:\x.bmp, and pos ends after the last ">".
  std::string_view found;
  while (pos < html.size()) {
    while (pos < html.size() && (IsBlank(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= html.size() || html[pos] == '>') break;
    const size_t nameStart = pos;
    while (pos < html.size() && !IsBlank(html[pos]) && html[pos] != '=' && html[pos] != '>' && html[pos] != '/') ++pos;
    const std::string_view name = html.substr(nameStart, pos - nameStart);
    while (pos < html.size() && IsBlank(html[pos])) ++pos;
    // An attribute without a value is passed over. A stray "=" gives an empty name but is consumed
    // below, so each round moves forward.
    if (pos >= html.size() || html[pos] != '=') continue;
    ++pos;
    while (pos < html.size() && IsBlank(html[pos])) ++pos;
    std::string_view value;
    if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
      const char quote = html[pos++];
      // Without a closing quote the value runs to the end of the text.
      const size_t end = std::min(html.find(quote, pos), html.size());
      value = html.substr(pos, end - pos);
      pos = end < html.size() ? end + 1 : end;
    } else {
      // Unlike in a name, "/" doesn't end an unquoted value, so src=c:/a/b.bmp stays whole.
      const size_t valueStart = pos;
      while (pos < html.size() && !IsBlank(html[pos]) && html[pos] != '>') ++pos;
      value = html.substr(valueStart, pos - valueStart);
    }
    // The first non-empty value wins; the loop still goes on, to bring pos to the tag's end.
    if (found.empty() && EqualsNoCase(name, lowerName)) found = value;
  }
  if (pos < html.size()) ++pos;
  return found;
}

// "<img" followed by a blank, "/", ">" or the end, from `pos` on; npos when there is none.
size_t FindImgTag(std::string_view html, size_t pos) {
  constexpr std::string_view kOpen = "<img";
  for (pos = html.find('<', pos); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
    if (!EqualsNoCase(html.substr(pos, kOpen.size()), kOpen)) continue;
    const size_t after = pos + kOpen.size();
    // Rejects longer names such as "<image". The match above guarantees that after is at most the
    // text's size.
    if (after == html.size() || IsBlank(html[after]) || html[after] == '/' || html[after] == '>') return pos;
  }
  return std::string_view::npos;
}

// Accepts a drive path such as c:\x or c:/x, or one starting with two backslashes and at least one
// more character. Relative names and http addresses fail.
bool IsWindowsPath(const CString& path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.GetLength() >= 3 && isLetter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.GetLength() > 2 && path[0] == '\\' && path[1] == '\\';
}

}  // namespace

// Files come in the order of their tags, duplicates included; a null html counts as empty text.
std::vector<CString> PictureFilesOfHtml(LPCSTR html) {
  std::vector<CString> files;
  const std::string_view text = html ? html : "";
  for (size_t pos = FindImgTag(text, 0); pos != std::string_view::npos; pos = FindImgTag(text, pos)) {
    pos += 4;
    // AttributeOfTag moves pos past the tag, which lets the loop go on from there. The value's
    // entities are then decoded, so c:\a&amp;b.bmp becomes c:\a&b.bmp before the path is tested.
    const CString source = CZylQorQQBaseFunction::ReplaceHtmlTag(CString(AttributeOfTag(text, pos, "src")));
    if (IsWindowsPath(source)) files.push_back(source);
  }
  return files;
}

CInsertRecordDlg::CInsertRecordDlg(CWnd* pParentWnd) : CDialog(kTemplateId, pParentWnd) {}

INT_PTR CInsertRecordDlg::DoModal() {
  RegisterTemplateOnce();
  // Lives until the modal call returns, so it covers the dialog's whole run.
  const ticklon::ResourceScope resources;
  return CDialog::DoModal();
}

BOOL CInsertRecordDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  // Sent after the base call, when the edit control exists. Zero or less leaves the control's own
  // limit.
  if (m_nMaxTextBytes > 0) SendDlgItemMessage(kRecordEditId, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxTextBytes));
  switch (m_nMode) {
    case kEditRecord:
      SetWindowText(kEditTitle);
      break;
    case kSendMessage: {
      CString title;
      title.Format(kSendTitleFormat, m_strTargetName.GetString());
      SetWindowText(title);
      SetDlgItemText(IDOK, kSendButtonText);
      break;
    }
    // Any mode but the two above counts as adding a record.
    default:
      SetWindowText(kAddTitle);
      break;
  }
  return result;
}

void CInsertRecordDlg::OnOK() {
  // Must come first, as it fills m_strRecord, which is scanned below. On failure the dialog stays
  // open and the earlier results remain.
  if (!UpdateData(TRUE)) return;
  // Drops the pictures of an earlier run; outside kSendMessage the list stays empty and
  // m_bHasPictures becomes FALSE, even if the text has <img> tags.
  m_lstPictures.clear();
  if (m_nMode == kSendMessage) m_lstPictures = PictureFilesOfHtml(m_strRecord);
  m_bHasPictures = m_lstPictures.empty() ? FALSE : TRUE;
  EndDialog(IDOK);
}

void CInsertRecordDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, kRecordEditId, m_strRecord); }
