/*
 * Collects pictures of windows in a folder and writes an HTML page that shows them in the order
 * they were added. Rendered windows and pictures handed to OnPicture go through Add, which numbers
 * and saves them; AddFolderPictures lists PNG files that others put in the folder. The constructor
 * first clears out the page and numbered pictures of an earlier run. One mutex guards the entries
 * and the running number, and WriteIndex builds the page from a copy of the entries.
 */
#include "host/PictureIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "WindowText.h"
#include "win/gbk.h"
#include "win/gdi.h"
#include "win/path.h"

namespace zylhost {
namespace fs = std::filesystem;
namespace {

constexpr char kIndexPage[] = "index.html";

// Whether a file is one this index names itself: "001-dialog-101.png", "002-pop-up-menu.png", ...
bool IsNumberedPicture(std::string_view name) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isWordChar = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || c == '-'; };
  if (!name.ends_with(".png")) return false;
  name.remove_suffix(4);
  // For "001-dialog-101" digits is 3, the hyphen stands at index 3 and "dialog-101" must consist
  // of word characters. More than three digits are accepted because "%03d" grows past 999, as in
  // "1000-window".
  const std::size_t digits = std::ranges::find_if_not(name, isDigit) - name.begin();
  return digits >= 3 && digits + 1 < name.size() && name[digits] == '-' &&
         std::ranges::all_of(name.substr(digits + 1), isWordChar);
}

std::string KindText(win::UiKind kind, UINT id) {
  const std::string name = win::UiKindName(kind);
  return kind == win::UiKind::Dialog && id != 0 ? name + " " + std::to_string(id) : name;
}

// "dialog 101" -> "dialog-101"
std::string FileWord(std::string_view kind) {
  std::string word;
  // Bytes outside a-z and 0-9, capitals included, become '-', which keeps the names Add builds
  // within what IsNumberedPicture recognises. Otherwise the next session would not remove them.
  for (const char c : kind) word += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
  return word;
}

// Covers both quote characters as well, since EntryHtml puts the result into attribute values and
// not just into element text.
std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// A file name as a relative URL: every byte but letters, digits, '.', '-' and '_' percent-encoded.
std::string UrlEscaped(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    // A plain char may be negative for bytes above 127, which isalnum does not accept and "%02X"
    // would print with too many digits.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '.' || c == '-' || c == '_') {
      escaped += c;
    } else {
      // Room for '%', two hex digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      escaped += hex;
    }
  }
  return escaped;
}

// "1:05.250"
std::string TimeText(std::uint64_t milliseconds) {
  char text[32];
  // For 65250 ms: 65250 / 60000 = 1, 65 % 60 = 5 and 65250 % 1000 = 250. Minutes are not folded
  // into hours, so one hour reads "60:00.000".
  std::snprintf(text, sizeof text, "%llu:%02llu.%03llu", static_cast<unsigned long long>(milliseconds / 60000),
                static_cast<unsigned long long>(milliseconds / 1000 % 60),
                static_cast<unsigned long long>(milliseconds % 1000));
  return text;
}

std::string EntryHtml(std::size_t number, const PictureIndex::Entry& entry) {
  // Captions are held in GBK while the page declares UTF-8, hence the conversion.
  const std::string caption = HtmlEscaped(win::GbkToUtf8(entry.caption));
  const std::string name = HtmlEscaped(entry.file);
  const std::string url = UrlEscaped(entry.file);
  return "<figure id=\"p" + std::to_string(number) + "\">\n<figcaption><b>" + std::to_string(number) + ".</b> " +
         HtmlEscaped(entry.kind) + (caption.empty() ? "" : " &ldquo;" + caption + "&rdquo;") +
         " <span class=\"meta\">at " + TimeText(entry.atMs) + " &middot; <a href=\"" + url + "\">" + name +
         "</a></span></figcaption>\n<img src=\"" + url + "\" alt=\"" + (caption.empty() ? name : caption) +
         "\">\n</figure>\n";
}

std::string PageHtml(const std::vector<PictureIndex::Entry>& entries) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>ZylQor session</title>\n"
      "<style>\nbody { font-family: sans-serif; margin: 1em 2em; }\nfigure { margin: 2em 0; }\n"
      "figcaption { margin-bottom: 0.5em; }\n.meta { color: #666; }\n"
      "img { border: 1px solid #999; max-width: 100%; }\n</style>\n</head>\n<body>\n<h1>ZylQor session</h1>\n<p>" +
      std::to_string(entries.size()) + " picture(s), in the order the session showed them.</p>\n";
  // The number on the page is the entry's position, which can differ from the one in its file
  // name: pictures from AddFolderPictures take a position but do not advance m_numbered.
  for (std::size_t i = 0; i < entries.size(); ++i) page += EntryHtml(i + 1, entries[i]);
  return page + "</body>\n</html>\n";
}

}  // namespace

PictureIndex::PictureIndex(fs::path folder, SessionTime sessionTime)
    : m_folder(std::move(folder)), m_sessionTime(sessionTime) {
  std::error_code ignored;
  fs::create_directories(m_folder, ignored);
  RemoveEarlierSession();
}

void PictureIndex::RemoveEarlierSession() const {
  std::error_code error;
  // Given an error code, the iterator of a folder that cannot be read equals the end, so the loop
  // body is skipped and no exception leaves the constructor. Files with other names stay.
  for (const auto& entry : fs::directory_iterator(m_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && (name == kIndexPage || IsNumberedPicture(name)))
      fs::remove(entry.path(), error);
  }
}

void PictureIndex::OnPicture(win::UiKind kind, UINT id, const std::string& caption, const win::Picture& picture) {
  Add(KindText(kind, id), caption, picture);
}

bool PictureIndex::AddWindow(HWND window, std::optional<int> topRows) {
  const std::optional<win::Picture> picture = win::RenderWindow(window);
  if (!picture) return false;
  // Without topRows, or when it reaches the picture's full height, the whole picture is kept.
  // Otherwise just the first rows are copied: 20 of a picture 100 high gives a band 20 high and
  // equally wide.
  if (!topRows || *topRows >= picture->Height()) return Add("window", WindowText(window), *picture);
  win::Picture band(picture->Width(), *topRows);
  for (int y = 0; y < *topRows; ++y) std::ranges::copy(picture->Row(y), band.Row(y).begin());
  return Add("window top", WindowText(window), band);
}

int PictureIndex::AddTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        // The callback captures nothing, so the vector travels through the LPARAM. Windows are
        // gathered first and rendered after the enumeration has finished.
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return static_cast<int>(std::ranges::count_if(windows, [&](HWND window) { return AddWindow(window); }));
}

int PictureIndex::AddFolderPictures() {
  std::set<fs::path> found;  // in name order
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(m_folder, error))
    if (entry.path().extension() == ".png" && entry.is_regular_file(error)) found.insert(entry.path().filename());
  std::lock_guard lock(m_mutex);
  int added = 0;
  for (const fs::path& file : found) {
    // Skips files already listed, among them those Add saved, so repeated calls add just the new
    // ones. The time recorded below is when the file was found, not when it was made.
    if (std::ranges::any_of(m_entries, [&](const Entry& entry) { return entry.file == file.string(); })) continue;
    m_entries.push_back({file.string(), "module picture", win::Utf8ToGbk(file.stem().string()), m_sessionTime.Ms()});
    ++added;
  }
  return added;
}

bool PictureIndex::Add(std::string_view kind, const std::string& caption, const win::Picture& picture) {
  // Held across the save so that two threads cannot take the same number and the entries stay in
  // number order.
  std::lock_guard lock(m_mutex);
  char number[16];
  std::snprintf(number, sizeof number, "%03d-", m_numbered + 1);
  const std::string file = number + FileWord(kind) + ".png";
  if (!win::SavePictureAsPng(picture, (m_folder / file).string())) return false;
  // Advances after a successful save, so a failed one leaves no gap and its number is used again.
  ++m_numbered;
  m_entries.push_back({file, std::string(kind), caption, m_sessionTime.Ms()});
  return true;
}

bool PictureIndex::WriteIndex() const {
  // Commit is reached only if Write succeeded. Entries takes the mutex itself, so WriteIndex must
  // not be called with it held.
  win::AtomicFile page((m_folder / kIndexPage).string());
  return page.Write(PageHtml(Entries())) && page.Commit(win::AtomicFile::IfExists::Replace);
}

std::vector<PictureIndex::Entry> PictureIndex::Entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

}  // namespace zylhost
