// Addresses of web services as the host and its modules keep them ("http://host[:port]/path/Service.asmx").
// Any thread.
#pragma once

#include <string_view>

#include "win/cstring.h"

namespace zylfc {

// The directory part of an address: everything up to and including the last '/' of its path, so that a
// page name can be put after it.  The query ('?') and the fragment ('#') are not part of the path; an
// address without a path gives its root ("http://host" -> "http://host/").  "" for a null or empty text.
CString ParseUrl(LPCSTR url);

// Whether address is a plain web page address that may be handed to the browser as its one argument: "http://"
// or "https://" (any case), then a host, and no blank, quote, control character or byte above 0x7E anywhere.
bool IsPlainWebAddress(std::string_view address);

}  // namespace zylfc
