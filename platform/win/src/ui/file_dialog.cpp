/*
 * Answers the common file dialogs from the script instead of showing a window. GetOpenFileNameA
 * and GetSaveFileNameA wrap the caller's OPENFILENAMEA in a FileDialog, whose Run records the
 * dialog, takes a fitting expectation, checks the chosen paths against the flags, and writes path
 * list and offsets back in the layout Windows uses. CFileDialog holds the buffers such a structure
 * points to and reads names and positions out of them, so its getters are meant for after DoModal
 * has returned IDOK. Paths are GBK bytes, hence the character-wise search for separators.
 */
#include "win/filedialog.h"

#include <cstring>
#include <optional>

#include "ui/driver_core.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/textfield.h"

namespace {

// Kept per thread. Run clears it at the start, so 0 after a FALSE stands for a cancel or a refused
// script choice, not for a fault in the caller's structure.
thread_local DWORD t_lastError = 0;

using win::detail::DriverCore;
using win::detail::Expectation;

// The texts of a double-NUL-ended list: names and patterns of a filter.
std::vector<std::string> FilterTexts(LPCSTR filter) {
  std::vector<std::string> texts;
  // "Text\0*.txt\0\0" gives two texts: the step past a NUL lands on the next text, and an empty
  // one ends the list. A null filter gives none.
  for (LPCSTR text = filter; text && *text; text += std::strlen(text) + 1) texts.emplace_back(text);
  return texts;
}

std::string Utf8Quoted(std::string_view gbk) { return "\"" + win::GbkToUtf8(gbk) + "\""; }

// The position after the last separator (the file name's start).  '\\' may be the second byte of a GBK
// character, so the walk goes character by character.
std::size_t NameStart(std::string_view path) {
  // Without a separator the whole path is the name (0). "C:\dir\a.txt" gives 7, and a path ending
  // in a separator gives its own size.
  std::size_t start = 0;
  for (std::size_t separator = win::FindGbkChar(path, '\\'); separator != std::string_view::npos;
       separator = win::FindGbkChar(path, '\\', separator + 1))
    start = separator + 1;
  return start;
}

// The directory bit must match what was asked for: a folder does not count as an existing file,
// nor a file as a folder.
bool Exists(const std::string& path, bool folder) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// The folder of a chosen file as Windows writes it before the names: without the last separator, but a drive's
// root keeps its own ("C:\").
std::string FolderOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  if (start == 0) return {};
  std::string folder = path.substr(0, start - 1);
  // For "C:\a.txt" the cut leaves "C:", which alone would mean the drive's current directory, so
  // the separator is put back.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

std::string WithDefaultExtension(std::string path, LPCSTR defaultExtension) {
  if (!defaultExtension) return path;
  // Three characters at most are used, as in the Windows dialog: "html" appends ".htm".
  const std::string extension = std::string(defaultExtension).substr(0, 3);
  if (extension.empty() || extension.find_first_of("*?.") != std::string::npos) return path;
  // The search starts at the name, so a dot in a folder does not count: with "txt",
  // "C:\v1.2\report" still becomes "C:\v1.2\report.txt".
  if (path.find('.', NameStart(path)) == std::string::npos) path += "." + extension;
  return path;
}

// One run of a dialog over the caller's structure, which is held by reference so that results land
// directly in the caller's fields.
class FileDialog {
 public:
  FileDialog(OPENFILENAMEA& ofn, bool save) : m_ofn(ofn), m_save(save) {}

  BOOL Run() {
    t_lastError = 0;
    // Fails before Show, so a structure without a buffer leaves no record and uses up no
    // expectation.
    if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0) {
      t_lastError = CDERR_INITIALIZATION;
      return FALSE;
    }
    DriverCore& core = DriverCore::Instance();
    const auto shown = core.Show(Record(), [&](const Expectation& e) {
      return e.kind == Kind() || (e.anyFileDialog && (e.kind == win::UiKind::OpenFile || e.kind == win::UiKind::SaveFile));
    });
    m_record = shown.record;
    // An unscripted dialog is cancelled rather than left waiting, as is one whose expectation
    // names no files.
    if (!shown.expectation || shown.expectation->files.empty()) return Finish(false);
    std::vector<std::string> files;
    // Extensions are added before the checks, because existence and overwriting concern the final
    // name.
    for (const std::string& file : shown.expectation->files) files.push_back(WithDefaultExtension(file, m_ofn.lpstrDefExt));
    if (!Acceptable(files) || !ConfirmOverwrite(files.front())) return Finish(false);
    if (!WriteAnswer(files)) return Finish(false);
    return Finish(true, files);
  }

 private:
  win::UiKind Kind() const { return m_save ? win::UiKind::SaveFile : win::UiKind::OpenFile; }
  std::string Subject() const { return win::UiKindName(Kind()) + std::string(" ") + Utf8Quoted(Title()); }
  std::string Title() const { return m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_save ? "另存为" : "打开"); }

  win::UiRecord Record() const {
    return {.kind = Kind(), .caption = Title(), .text = win::FieldText(m_ofn.lpstrFile, m_ofn.nMaxFile),
            .type = m_ofn.Flags, .options = FilterTexts(m_ofn.lpstrFilter)};
  }

  bool Refuse(const std::string& reason) {
    DriverCore::Instance().Error(Subject() + ": " + reason);
    return false;
  }

  bool Acceptable(const std::vector<std::string>& files) {
    if (files.size() > 1 && !(m_ofn.Flags & OFN_ALLOWMULTISELECT))
      return Refuse("the script chose " + std::to_string(files.size()) + " files, the dialog takes one");
    for (const std::string& file : files) {
      if (NameStart(file) == file.size()) return Refuse("the script chose no file name: " + Utf8Quoted(file));
      // The answer has room for one folder in front of the names, so files from two folders could
      // not be expressed. Folders are compared as bytes: a difference in case counts as another
      // folder.
      if (FolderOf(file) != FolderOf(files.front()))
        return Refuse("the script chose files in different folders: " + Utf8Quoted(file));
      if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && !Exists(file, false))
        return Refuse("the file " + Utf8Quoted(file) + " does not exist");
      // A bare name has no folder to look for and passes.
      if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !FolderOf(file).empty() && !Exists(FolderOf(file), true))
        return Refuse("the folder of " + Utf8Quoted(file) + " does not exist");
    }
    return true;
  }

  bool ConfirmOverwrite(const std::string& file) {
    if (!m_save || !(m_ofn.Flags & OFN_OVERWRITEPROMPT) || !Exists(file, false)) return true;
    const std::string question = file + " 已存在。\n要替换它吗?";
    // No is the default button, and an answer other than IDYES ends the save as a cancel.
    return MessageBoxA(m_ofn.hwndOwner, question.c_str(), Title().c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
           IDYES;
  }

  // The bytes Windows writes into lpstrFile, NULs included.
  std::string Answer(const std::vector<std::string>& files) const {
    if (files.size() == 1) {
      std::string answer = files.front();
      answer += '\0';
      // A multi-select caller walks a list, so even a single path needs a second NUL as the list's
      // end.
      if (m_ofn.Flags & OFN_ALLOWMULTISELECT) answer += '\0';
      return answer;
    }
    // Several files become "C:\dir\0a.txt\0b.txt\0\0": the folder, the names, and an empty text as
    // the end.
    std::string answer = FolderOf(files.front());
    answer += '\0';
    for (const std::string& file : files) {
      answer += file.substr(NameStart(file));
      answer += '\0';
    }
    return answer + '\0';
  }

  bool WriteAnswer(const std::vector<std::string>& files) {
    const std::string answer = Answer(files);
    if (answer.size() > m_ofn.nMaxFile) {
      // The caller learns the size it needs from the first two bytes of its buffer:
      // "C:\dir\report.txt" with its NUL takes 18 bytes, so a buffer of 10 gets the number 18. A
      // one-byte buffer cannot hold it and is left alone.
      if (m_ofn.nMaxFile >= 2) {
        const auto needed = static_cast<WORD>(std::min<std::size_t>(answer.size(), 0xFFFF));
        std::memcpy(m_ofn.lpstrFile, &needed, sizeof needed);
      }
      t_lastError = FNERR_BUFFERTOOSMALL;
      return false;
    }
    std::memcpy(m_ofn.lpstrFile, answer.data(), answer.size());
    const std::string& first = files.front();
    if (files.size() == 1) {
      const std::size_t nameStart = NameStart(first);
      const std::size_t dot = first.find_last_of('.');
      m_ofn.nFileOffset = static_cast<WORD>(nameStart);
      // "C:\dir\report.txt" gets the offsets 7 and 14. The dot must lie within the name, since one
      // in a folder starts no extension; 0 says there is none.
      m_ofn.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : 0);
    } else {
      // Points past the folder's NUL, 6 + 1 = 7 for "C:\dir". GetNextPathName tells several files
      // from one by the NUL just before this offset.
      m_ofn.nFileOffset = static_cast<WORD>(FolderOf(first).size() + 1);
      m_ofn.nFileExtension = 0;
    }
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle)
      win::CopyToField(m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle, std::string_view(first).substr(NameStart(first)));
    return true;
  }

  // Run leaves through here once Show has made a record, so a cancel or a refusal is recorded as
  // an answer too.
  BOOL Finish(bool chosen, const std::vector<std::string>& files = {}) {
    std::string answerText;
    for (const std::string& file : files) answerText += (answerText.empty() ? "" : "; ") + file;
    DriverCore::Instance().End(m_record, chosen ? TRUE : FALSE, std::move(answerText));
    return chosen ? TRUE : FALSE;
  }

  OPENFILENAMEA& m_ofn;
  const bool m_save;
  std::size_t m_record = 0;
};

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return lpofn ? FileDialog(*lpofn, false).Run() : FALSE; }

BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return lpofn ? FileDialog(*lpofn, true).Run() : FALSE; }

DWORD CommDlgExtendedError() { return t_lastError; }

namespace {

// "name|patterns|...||" with each '|' (which may be the second byte of a GBK character) made a NUL.
std::string FilterFromBars(LPCSTR bars) {
  std::string filter = bars ? bars : "";
  for (std::size_t bar = win::FindGbkChar(filter, '|'); bar != std::string::npos; bar = win::FindGbkChar(filter, '|', bar + 1))
    filter[bar] = '\0';
  // Two NULs are added whether or not the bars already end the list, so a filter without the
  // closing "||" is terminated as well.
  return filter + '\0' + '\0';
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && NameStart(path) == path.size(); }

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_filter(FilterFromBars(lpszFilter)),
      m_defaultExtension(lpszDefExt ? lpszDefExt : "") {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  // This and the pointers below lead into the object's own strings and arrays, so the structure is
  // good only while the object stays where it is.
  m_ofn.lpstrFilter = lpszFilter ? m_filter.c_str() : nullptr;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.lpstrDefExt = lpszDefExt ? m_defaultExtension.c_str() : nullptr;
  // Asks for NUL-separated lists in a multiple selection, the form that GetNextPathName walks.
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszFileName) win::CopyToField(m_szFileName, lpszFileName);
}

INT_PTR CFileDialog::DoModal() {
  const BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const {
  const std::string_view path(m_ofn.lpstrFile);
  // With several files the buffer reads as the folder alone, say 6 bytes with an offset of 7; the
  // clamp then gives an empty name where substr would throw.
  return CString(path.substr(std::min<std::size_t>(m_ofn.nFileOffset, path.size())));
}

CString CFileDialog::GetFileExt() const {
  const std::string_view path(m_ofn.lpstrFile);
  if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension > path.size()) return CString();
  return CString(path.substr(m_ofn.nFileExtension));
}

CString CFileDialog::GetFileTitle() const {
  const std::string_view path(m_ofn.lpstrFile);
  const std::size_t start = std::min<std::size_t>(m_ofn.nFileOffset, path.size());
  // The dot goes too: with the offsets 7 and 14, "C:\dir\report.txt" ends at 13 and gives
  // "report".
  const std::size_t end = m_ofn.nFileExtension > start && m_ofn.nFileExtension <= path.size() ? m_ofn.nFileExtension - 1
                                                                                             : path.size();
  return CString(path.substr(start, end - start));
}

POSITION CFileDialog::GetStartPosition() const {
  // A position is a pointer into the buffer, so it does not outlast another DoModal.
  return *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* entry = reinterpret_cast<const char*>(pos);
  // The flag alone is not enough: a multi-select dialog with one file holds a full path, with a
  // separator and not a NUL before the name.
  const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 &&
                       m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == '\0';
  if (!entry || !several) {
    pos = nullptr;
    return CString(entry);
  }
  // The folder comes first, then the names; a position is the start of a name.
  if (entry == m_ofn.lpstrFile) entry += m_ofn.nFileOffset;
  // In "C:\dir\0a.txt\0b.txt\0\0" the first call moves from 0 to 7 and leaves 13 as the next
  // position; the second finds the closing NUL at 19 and sets the position to null.
  const char* next = entry + std::strlen(entry) + 1;
  pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
  const std::string folder(m_ofn.lpstrFile);
  // A drive's root already ends in a separator, so "C:\" must not get another.
  return CString(folder + (EndsWithSeparator(folder) ? "" : "\\") + entry);
}
