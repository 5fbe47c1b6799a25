// What a peer that asks for a file of the send list is told, and the size a requester may get.
#pragma once

#include <cstdint>

#include "win/cstring.h"

namespace murmelo {

// The largest file a requester gets: 512 MB over a direct link, else 10 MB.  A file of exactly the limit is
// sent.
std::int64_t RequestSizeLimit(bool directLink);

// The answers of requests that are not served (texts of language group 3007), each starting with the path
// as the requester asked for it.
CString NotListedReply(const CString& path);
CString VanishedReply(const CString& path);
CString OversizeReply(const CString& path, std::int64_t limit);
// The notice the local user sees when a requested file is larger than the limit.
CString OversizeNotice(std::int64_t limit);

}  // namespace murmelo
