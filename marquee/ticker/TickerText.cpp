#include "ticker/TickerText.h"

#include "ticker/LinkStatic.h"
#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

constexpr char kLinkStart[] = "<http://";
constexpr char kEmptyText[] = "无内容";
constexpr char kLinkMark[] = "【链接】";

// The first bracketed link of the text: where its "<" and its ">" are, or false when there is none.
bool FindBracketedLink(const CString& text, int& open, int& close) {
  CString lowered = text;
  lowered.MakeLower();
  open = lowered.Find(kLinkStart);
  if (open < 0) return false;
  close = text.Find('>', open + 1);
  return close >= 0;
}

}  // namespace

TickerText MakeTickerText(const CString& marquee) {
  CString text = marquee;
  CString firstLink;  // never empty once found: it holds at least the scheme
  int open = 0;
  int close = 0;
  while (FindBracketedLink(text, open, close)) {
    if (firstLink.IsEmpty()) firstLink = text.Mid(open + 1, close - open - 1);
    text = text.Left(open) + text.Mid(close + 1);
  }
  if (text.IsEmpty()) text = kEmptyText;
  TickerText shown;
  shown.text = CZylQorQQBaseFunction::ClearHtmTag(text);
  if (IsSafeWebLink(firstLink)) {
    shown.link = firstLink;
    shown.text = kLinkMark + shown.text;
  }
  return shown;
}
