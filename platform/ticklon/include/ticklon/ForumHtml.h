// Texts of forum posts as the forum pages show them: emotion codes turned into pictures, and the attachment
// count of a post checked against its text.
//
// Both read text that comes from the forum server (GBK, any bytes): they never fail, and what they don't
// recognise stays as it was.  Safe to call from any thread.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

namespace ticklon {

// The largest emotion number a code may carry.
constexpr int kMaxEmotionNumber = 999;

// The post's HTML with each emotion code "[em<n>]" (n a decimal number from 1 to kMaxEmotionNumber without
// leading zeros) in its text replaced by the picture <IMG src="<folder><n>.gif" border=0>, when that picture
// file exists in pictureFolder (a Windows path ending in a separator).  Codes inside tags, comments and
// attribute values, codes of other forms and codes without a picture stay as written.
CString CheckEmotionsHtml(LPCSTR html, LPCSTR pictureFolder);

// The number of a post's attachments that its text does not show already: count (the post's "DtCount", a
// decimal number; anything else counts as 0) less the distinct attachments the HTML names by
// "InfoDtID=<id>" (the forum's show page addresses, any ASCII case), never below 0.  count becomes that
// number as decimal text.
void CheckDtHtml(LPCSTR shortContent, CString& count);

}  // namespace ticklon
