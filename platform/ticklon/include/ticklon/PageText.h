// The text of a page that came from outside (an HTTP answer, a file), as the page model takes it: GBK.
//
// A page says its charset in one of three places, looked at in this order: a UTF-8 byte-order mark at its
// start, the charset parameter of the HTTP Content-Type, a <meta> element within the page's first
// kCharsetScanBytes bytes (<meta charset="utf-8"> or <meta http-equiv="Content-Type" content="...;
// charset=utf-8">).  "utf-8" and "utf8" (any case) make the page UTF-8; any other charset, or none, leaves it
// as GBK, the system's own code page (GB2312 and GB18030 pages read as GBK does).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ticklon {

enum class PageCharset { Gbk, Utf8 };

inline constexpr std::size_t kCharsetScanBytes = 1024;

// The charset the page declares (see the header comment); contentType may be empty (a file).
PageCharset DeclaredPageCharset(std::string_view contentType, std::string_view page);

// The page's text in GBK: a UTF-8 page converted, its byte-order mark dropped; any other page as it is.
std::string PageTextAsGbk(std::string_view contentType, std::string_view page);

// A plain-text document as a browser shows it: the text with '&', '<' and '>' escaped, inside "<PRE>" and
// "</PRE>".
std::string PlainTextSource(std::string_view text);

}  // namespace ticklon
