// The forum pages the web-service stand-in serves to GET requests: files of one fixture folder, named by the
// last part of the request's path.
//
// A page name is a plain file name (win::IsPlainFileName: no separator, no "..", no drive).  A server page
// ("close.aspx") is answered with its HTML fixture ("close.html"): the fixture is the HTML the page would
// have answered.  As with the SOAP fixtures, a query parameter <Name>=<V> picks "<page>@<Name>=<V><ext>"
// ("Info.html@PageNo=2.html") when that file exists, the first such parameter in the query's order winning;
// names and values of 1 to 64 letters, digits, '_' and '-' only.  Otherwise the page's own fixture answers.
// Names are matched without regard to ASCII case, as the forum's server does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zylwebsvc {

// A parameter's name or value that may be part of a fixture's file name (pages and SOAP answers alike): 1 to
// 64 letters, digits, '_' and '-'.
bool IsFixtureWord(std::string_view word);

// The fixture file names that may answer a request for the page `name` with the query (without its '?'),
// most specific first; empty when name is no page name.  Each is a plain file name.
std::vector<std::string> PageFixtureNames(std::string_view name, std::string_view query);

// The first of PageFixtureNames found in folder (a regular file, ASCII case ignored; the exact spelling wins).
std::optional<std::filesystem::path> FindPageFixture(const std::filesystem::path& folder, std::string_view name,
                                                     std::string_view query);

// The file of a site folder at a relative path ("2007/07/a.htm"): every segment a plain file name, matched
// without regard to ASCII case, folders on the way and a regular file at its end; nothing otherwise.
std::optional<std::filesystem::path> FindSiteFile(const std::filesystem::path& folder, std::string_view path);

// The Content-Type of a fixture page by its extension: "text/html; charset=<the charset its <meta> names,
// else gbk>" for .html and .htm, "text/css", "image/gif", "image/jpeg", "image/png", "text/plain;
// charset=gbk" for .txt, else "application/octet-stream".
std::string PageContentType(const std::filesystem::path& file, std::string_view content);

}  // namespace zylwebsvc
