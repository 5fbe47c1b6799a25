// Base64 with the alphabet "A-Z a-z 0-9 + /": the decoder of texts the server sends (custom face pictures).
// The encoder of pictures the module sends is the platform's (zylfc/Base64.h).
#pragma once

#include "win/types.h"

// Decodes length characters of data into out.  Characters outside the alphabet, "=" and line breaks among
// them, are skipped; a trailing group of two or three characters gives one or two bytes.  At most *capacity
// bytes are written: output stops before the first byte that would not fit, while counting goes on.  With a
// null out only the length is counted.  On return *capacity holds the full decoded length.
// Result: 1 when every byte was written; 0 when out was null or too small, and at once (nothing changed)
// when data or capacity is null.
int Base64Decode(LPCSTR data, unsigned length, BYTE* out, int* capacity);
