/*
 * Finds the file on disk that answers a web request and tells its content type. A page name with
 * its query becomes a list of fixture names, the ones for a single parameter first and the plain
 * one last, and the first that exists wins. Other site files are found by walking their path
 * segment by segment. Both ways ignore ASCII case, so requests may spell names differently from
 * the disk, and both look up only names that win::IsPlainFileName accepts.
 */
#include "websvc/PageFixtures.h"

#include <algorithm>
#include <system_error>

#include "win/path.h"

namespace zylwebsvc {
namespace {

constexpr std::size_t kMaxFixtureWord = 64;
constexpr std::string_view kServerPageExtension = ".aspx";
constexpr std::string_view kHtmlExtension = ".html";
// A page names its charset within its first kilobyte.
constexpr std::size_t kCharsetScanBytes = 1024;
constexpr std::string_view kDefaultPageCharset = "gbk";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), LowerAscii);
  return lower;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  // Only `text` is lowered, so the suffix must be given in lower case.
  return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

// The fixture a page is answered with: a server page's HTML, any other page itself.
std::string FixtureOfPage(std::string_view name) {
  // "Login.ASPX" becomes "Login.html", while "logo.gif" stays as it is.
  if (!EndsWithIgnoreCase(name, kServerPageExtension)) return std::string(name);
  return std::string(name.substr(0, name.size() - kServerPageExtension.size())) + std::string(kHtmlExtension);
}

// The extension of a file name with its dot ("" when none).
std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The charset a <meta> names within the page's first kilobyte ("charset=" followed by its name).
std::string DeclaredCharset(std::string_view content) {
  const std::string head = Lower(content.substr(0, kCharsetScanBytes));
  constexpr std::string_view kKeyword = "charset=";
  // Takes the first "charset=" anywhere in that stretch, in a <meta> or not. The text was lowered
  // before, so CHARSET="UTF-8" gives utf-8.
  const std::size_t at = head.find(kKeyword);
  if (at == std::string::npos) return std::string(kDefaultPageCharset);
  std::size_t start = at + kKeyword.size();
  if (start < head.size() && (head[start] == '"' || head[start] == '\'')) ++start;
  const auto isNameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  std::size_t end = start;
  while (end < head.size() && isNameChar(head[end])) ++end;
  // An empty name, as in charset="", falls back to the default like a missing one.
  return end > start ? head.substr(start, end - start) : std::string(kDefaultPageCharset);
}

// The entry of folder named name without regard to ASCII case, the exact spelling first; a regular file, or a
// folder when asked for one.
std::optional<std::filesystem::path> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                           const std::string& name, bool folderWanted) {
  std::error_code error;
  // The overloads with an error code don't throw, so an entry that can't be examined just counts
  // as not wanted.
  const auto isWanted = [folderWanted, &error](const std::filesystem::path& path) {
    return folderWanted ? std::filesystem::is_directory(path, error) : std::filesystem::is_regular_file(path, error);
  };
  if (isWanted(folder / name)) return folder / name;
  const std::string lowerName = Lower(name);
  std::optional<std::filesystem::path> found;
  // With an error code, a folder that can't be opened gives an empty range, and so nullopt.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string entryName = entry.path().filename().string();
    if (Lower(entryName) != lowerName || !isWanted(entry.path())) continue;
    // The order of a directory listing isn't defined, so among several spellings the smallest by
    // bytes is taken. "INDEX.html" wins over "Index.html", as capitals order first.
    if (!found || entryName < found->filename().string()) found = entry.path();
  }
  return found;
}

}  // namespace

bool IsFixtureWord(std::string_view word) {
  const auto isWordCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  // These words become part of a file name. Dots, slashes and percent signs aren't among the
  // characters, so an escaped value such as "a%20b" is no fixture word.
  return !word.empty() && word.size() <= kMaxFixtureWord && std::ranges::all_of(word, isWordCharacter);
}

std::vector<std::string> PageFixtureNames(std::string_view name, std::string_view query) {
  if (!win::IsPlainFileName(name)) return {};
  const std::string fixture = FixtureOfPage(name);
  const std::string_view extension = ExtensionOf(fixture);
  std::vector<std::string> names;
  // For "Show.aspx" with "id=5&type=new" the names are "Show.html@id=5.html",
  // "Show.html@type=new.html" and "Show.html". Each parameter stands alone; they are never
  // combined.
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view parameter = query.substr(0, end);
    // The last parameter has no '&' after it, so the step is capped at what is left and the loop
    // ends.
    query.remove_prefix(std::min(end + 1, query.size()));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = parameter.substr(0, equals);
    // Split at the first '='; a further one stays in the value, which then is no fixture word, so
    // the parameter is passed over.
    const std::string_view value = parameter.substr(equals + 1);
    if (IsFixtureWord(key) && IsFixtureWord(value))
      names.push_back(fixture + "@" + std::string(key) + "=" + std::string(value) + std::string(extension));
  }
  names.push_back(fixture);
  return names;
}

std::optional<std::filesystem::path> FindPageFixture(const std::filesystem::path& folder, std::string_view name,
                                                     std::string_view query) {
  for (const std::string& fixture : PageFixtureNames(name, query)) {
    if (std::optional<std::filesystem::path> file = FindEntryIgnoringCase(folder, fixture, false)) return file;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindSiteFile(const std::filesystem::path& folder, std::string_view path) {
  std::filesystem::path found = folder;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (!win::IsPlainFileName(segment)) return std::nullopt;
    const bool last = slash == std::string_view::npos;
    // Every segment but the last must be a folder, and the last a regular file. For "css/main.css"
    // the folder "CSS" may be found first, and "main.css" is then looked for inside it, under the
    // spelling found on disk.
    std::optional<std::filesystem::path> entry = FindEntryIgnoringCase(found, std::string(segment), !last);
    if (!entry) return std::nullopt;
    if (last) return entry;
    found = std::move(*entry);
    path.remove_prefix(slash + 1);
  }
}

std::string PageContentType(const std::filesystem::path& file, std::string_view content) {
  // Lower makes its own copy, which is needed because ExtensionOf returns a view of a temporary
  // name that is gone after this statement.
  const std::string extension = Lower(ExtensionOf(file.filename().string()));
  // The content matters for HTML only; the other types follow from the extension alone.
  if (extension == ".html" || extension == ".htm") return "text/html; charset=" + DeclaredCharset(content);
  if (extension == ".css") return "text/css";
  if (extension == ".gif") return "image/gif";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".png") return "image/png";
  if (extension == ".txt") return "text/plain; charset=gbk";
  return "application/octet-stream";
}

}  // namespace zylwebsvc
