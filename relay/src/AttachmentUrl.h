// The local file name of an attachment address: <folder>/<escaped file name>?InfoDtID=<id>.
#pragma once

#include <string>
#include <string_view>

struct AttachmentUrlParts {
  std::string folder;  // up to and including the last '/'
  std::string file;    // after it, with eight escapes decoded
};

// Splits at the last '/' (none, or at the very start: both parts empty) and decodes, in this order and each
// over the whole result of the one before, "%2B" "%20" "%2F" "%3F" "%25" "%23" "%26" "%3D" (upper case only)
// in the file part.
AttachmentUrlParts SplitAttachmentUrl(std::string_view url);

// One pass over the bytes: "%HL" becomes one byte, '+' a space, anything else stays.  A digit is worth 0-9
// and a letter of either case 10-35; an H that is neither adds its own code instead of 16 times its worth,
// an L that is neither counts with its own code; the sum is taken modulo 256.  A '%' with fewer than two
// characters after it stays as it is.
std::string UnescapeUrlText(std::string_view text);

// The file name an attachment address gives: the file part before "?InfoDtID=" (empty when the marker is
// missing or at its start), unescaped.
std::string AttachmentFileName(std::string_view url);

// Whether a name taken from outside can name a file directly inside the download folder: not empty, not "."
// or "..", and no separator, colon, NUL or other control character.
bool IsSafeAttachmentName(std::string_view name);

