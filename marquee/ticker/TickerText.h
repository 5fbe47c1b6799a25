// What the ticker makes of a marquee text before scrolling it: the web links written as "<http://...>" are
// taken out, the first one becomes the bar's link, and the rest is plain text.
//
// Marquee texts come from other users: every text gives a result, and only a safe address (IsSafeWebLink)
// becomes a link.  Texts are GBK; "<" and ">" are never the second byte of a GBK character, so the byte-wise
// search finds only whole brackets.
//
// Threads: any.
#pragma once

#include "win/cstring.h"

struct TickerText {
  CString text;  // what the bar scrolls
  CString link;  // the first link when it is safe to open; empty otherwise
};

// The shown form of a marquee: the links "<http://...>" (scheme in any case) removed, each search starting again
// on the text as it then stands, up to a "<http://" without a ">" after it; an empty result reads "无内容"; HTML
// tags removed; a text with a link starts with "【链接】".
TickerText MakeTickerText(const CString& marquee);
