// Unpacking a bundle of files (zylfc/ZylFileCombinate.h) beside the bundle: a page with its pictures.
//
// Into the bundle's folder F go, for each entry with the full name N and the short name h (N after its last
// separator):
//   - with writeIndex, the entry whose name ends in "index.htm" becomes F + h, written last, after every
//     other entry's name in URL form ("%20" as "%2520", then spaces as "%20") was replaced in it by the
//     file that entry was written to;
//   - with imageFolder, entries lying in a folder "image" of the bundle go to F + "image\" + h (the folder
//     is made), and every other entry is an 8-byte header and a text in which each image entry's name is
//     replaced by lower-case(F) + "image\" + its short name;
//   - every other entry goes to F + h.
// Entries keep their stamps.  A short name that is no plain file name (win/path.h) is skipped, so no entry
// is written outside F.  Unpacking stops at the first entry the bundle can't deliver; files written stay.
#pragma once

#include "win/cstring.h"

namespace murmelo {

// False when the bundle can't be opened (nothing is written) or an entry could not be delivered or written.
bool UnpackCombinedFile(const CString& bundlePath, bool writeIndex, bool imageFolder);

}  // namespace murmelo
