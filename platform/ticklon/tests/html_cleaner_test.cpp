// The cleaner keeps what the system's own editor and renderer write and nothing that could run, load or
// reach out of the machine; text always stays.
#include "ticklon/HtmlCleaner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ticklon::CleanPeerHtml;

// One string serves as input and expected result, so the rows must be spelled as the cleaner
// writes: lower-case names, quoted values and &nbsp; as an entity. A row with color=red would fail
// here although its markup is kept.
TEST(HtmlCleanerTest, KeepsTheSystemsOwnMarkup) {
  const struct {
    const char* name;
    const char* html;
  } cases[] = {
      {"font and paragraphs",
       "<p><font face=\"宋体\" size=\"3\" color=\"#FF0000\">红<b>粗</b><i>斜</i><u>线</u></font><br>下一行</p>"},
      {"message line", "<div class=\"other\">他 (2026-12-01 10:00:00):<p>你好</p></div>"},
      {"span with class", "<span class=\"Jg\">注意</span>"},
      {"app link with id", "<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>"},
      {"file link", "<a id=\"FILECOPYSTYLE\" href=\"app:hfile(UserID:001001000002)[C:\\文件\\a b.doc]\">a b.doc</a>"},
      {"mail link", "<a class=\"m\" href=\"mailto:a@b.c\">a@b.c</a>"},
      {"file picture", "<img src=\"file:///C:/Orvik/face/1.bmp\" border=\"0\">"},
      {"relative picture", "<img src=\"face/1-1.bmp\" alt=\"脸\">"},
      {"drive picture", "<img src=\"C:\\pic\\a.gif\">"},
      {"screen invitation", "<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>"
                            "<a id=\"scrclose\" href=\"app:qqscr[scrclose:1]\">谢绝</a>"},
      {"file-copy control",
       "<object classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\">"
       "<param name=\"nLen\" value=\"2048\"><param name=\"strFilePath\" value=\"C:\\文件\\a.doc\"></object>"},
      {"entities", "<p>a &lt;script&gt; &amp;&nbsp;b</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPeerHtml(c.html), c.html) << c.name;
}

// Removal takes three forms. Script, style, frames and foreign objects go together with their
// content; unknown tags and forms go but leave their text, so a table cell and a marquee give
// "格跑"; a refused attribute goes alone, leaving a bare <a> or <img>.
TEST(HtmlCleanerTest, DropsWhatCouldRunLoadOrLeaveTheMachine) {
  const struct {
    const char* name;
    // The literal "\x02" "app:x" is split because a hex escape takes every hex digit that follows:
    // written in one piece, the "a" of "app" would become part of the escape. Such bytes, blanks
    // and tabs before an address must not hide its scheme.
    const char* html;
    const char* cleaned;
  } cases[] = {
      {"script", "一<script>alert(1)</script>二", "一二"},
      {"style element", "<style>body{display:none}</style>文", "文"},
      {"event attributes", "<p onclick=\"x()\" onmouseover=\"y()\">点</p><img src=\"a.bmp\" onerror=\"z()\">",
       "<p>点</p><img src=\"a.bmp\">"},
      {"style attribute", "<font style=\"position:fixed\" color=red>字</font>", "<font color=\"red\">字</font>"},
      {"javascript link", "<a href=\"javascript:alert(1)\">点我</a>", "<a>点我</a>"},
      {"hidden javascript link", "<a href=\" \tJavaScript:alert(1)\">点我</a>", "<a>点我</a>"},
      {"app link behind a control byte", "<a href=\"\x02" "app:x\">点我</a>", "<a>点我</a>"},
      {"picture behind a control byte", "<img src=\"\x01//server/a.bmp\">", "<img>"},
      {"web link", "<a href=\"http://example.com/\">网</a>", "<a>网</a>"},
      {"data picture", "<img src=\"data:image/png;base64,AAAA\">", "<img>"},
      {"web picture", "<img src=\"http://example.com/t.gif\">", "<img>"},
      {"share picture", "<img src=\"\\\\server\\share\\a.bmp\">", "<img>"},
      {"file picture on a host", "<img src=\"file://server/a.bmp\">", "<img>"},
      {"file picture on a share", "<img src=\"file:////server/a.bmp\">", "<img>"},
      {"other object", "<object classid=\"clsid:D27CDB6E-AE6D-11CF-96B8-444553540000\"><param name=a></object>文",
       "文"},
      {"frames", "<iframe src=\"http://x/\">i</iframe><frameset><frame src=a></frameset>文", "文"},
      {"form kept as its text without its controls",
       "<form action=\"http://x/\" method=post><input name=p value=x>表<input type=submit>"
       "<input type=checkbox name=HisDel_12 checked></form>",
       "表"},
      {"check box of a history row", "<input type=\"checkbox\" name=\"HisDel_12\" checked>", ""},
      {"unknown tags", "<table><tr><td>格</td></tr></table><marquee>跑</marquee>", "格跑"},
      {"comments", "a<!-- <script>x</script> -->b", "ab"},
      {"stray param", "<param name=a value=b>文", "文"},
      {"meta refresh", "<meta http-equiv=refresh content=\"0;url=http://x/\">文", "文"},
      {"id on a paragraph", "<p id=DOcxHrefCancel0>文</p>", "<p>文</p>"},
      {"ids of the page's transfer controls",
       "<a id=\"DOcxHrefCancel0\" href=\"app:hcopy[f_cancel:0]\">取消</a>"
       "<object id=\"DOcxFileCopy0\" classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\"></object>",
       "<a href=\"app:hcopy[f_cancel:0]\">取消</a>"
       "<object classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\"></object>"},
      {"any other anchor id", "<a id=x class=c href=\"app:y\">文</a>", "<a class=\"c\" href=\"app:y\">文</a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPeerHtml(c.html), c.cleaned) << c.name;
}

// Mail bodies also keep their web links; everything else is cleaned as for any peer.
TEST(HtmlCleanerTest, MailVariantAlsoKeepsWebLinks) {
  const struct {
    const char* name;
    const char* html;
    const char* cleaned;
  } cases[] = {
      {"http link", "<a href=\"http://example.com/a?b=1&amp;c=2\">网</a>",
       "<a href=\"http://example.com/a?b=1&amp;c=2\">网</a>"},
      {"https link in capitals", "<a href=\"HTTPS://example.com/\">网</a>", "<a href=\"HTTPS://example.com/\">网</a>"},
      {"app and mail links", "<a href=\"app:hfile[C:\\a.doc]\">a</a><a href=\"mailto:a@b.c\">b</a>",
       "<a href=\"app:hfile[C:\\a.doc]\">a</a><a href=\"mailto:a@b.c\">b</a>"},
      {"javascript link", "<a href=\"javascript:alert(1)\">点我</a>", "<a>点我</a>"},
      {"web link behind a blank", "<a href=\" http://x/\">点我</a>", "<a>点我</a>"},
      {"ftp link", "<a href=\"ftp://x/\">点我</a>", "<a>点我</a>"},
      {"script and events", "<p onclick=\"x()\">文<script>alert(1)</script></p>", "<p>文</p>"},
      {"web picture", "<img src=\"http://example.com/t.gif\">", "<img>"},
      {"form, object, embed, iframe", "<form action=\"http://x/\">表</form><object data=x>o</object>"
                                      "<embed src=x><iframe src=\"http://x/\">i</iframe>",
       "表"},
  };
  for (const auto& c : cases) {
    // AlsoWeb is what lets http and https links through; called without it, the cleaner turns the
    // same kind of link into a bare <a>.
    EXPECT_EQ(CleanPeerHtml(c.html, ticklon::PeerLinks::AlsoWeb), c.cleaned) << c.name;
  }
}

// A notice shown outside a conversation keeps plain formatting, web links and web pictures only.
TEST(HtmlCleanerTest, WebNoticeKeepsFormattingWebLinksAndWebPictures) {
  // The choice of addresses is turned round here: app:, mailto: and local picture addresses go,
  // web ones stay. The two slashes are part of the check, so http:x and https:y are refused. Ids
  // and classes are dropped even from links that stay, and div and span give way to their text.
  const struct {
    const char* name;
    const char* html;
    const char* cleaned;
  } cases[] = {
      {"formatting", "<p><font face=\"宋体\" size=\"3\" color=\"red\"><b>粗</b><i>斜</i><u>线</u></font><br>行</p>",
       "<p><font face=\"宋体\" size=\"3\" color=\"red\"><b>粗</b><i>斜</i><u>线</u></font><br>行</p>"},
      {"web link", "<a href=\"https://example.com/a?b=1&amp;c=2\">网</a>",
       "<a href=\"https://example.com/a?b=1&amp;c=2\">网</a>"},
      {"web pictures", "<img src=\"http://example.com/t.gif\" alt=\"图\"><img src=\"HTTPS://example.com/u.png\">",
       "<img src=\"http://example.com/t.gif\" alt=\"图\"><img src=\"HTTPS://example.com/u.png\">"},
      {"link id and class", "<a id=\"x\" class=\"c\" href=\"http://x/\">网</a>", "<a href=\"http://x/\">网</a>"},
      {"app and mail links", "<a href=\"app:hfile[C:\\a.doc]\">a</a><a href=\"mailto:a@b.c\">b</a>",
       "<a>a</a><a>b</a>"},
      {"javascript link", "<a href=\"javascript:alert(1)\">点我</a>", "<a>点我</a>"},
      {"web link behind a blank", "<a href=\" http://x/\">点我</a>", "<a>点我</a>"},
      {"web address without slashes", "<a href=\"http:x\">点我</a><img src=\"https:y\">", "<a>点我</a><img>"},
      {"local pictures", "<img src=\"file:///C:/a.bmp\"><img src=\"face/1.bmp\"><img src=\"C:\\a.gif\">",
       "<img><img><img>"},
      {"data picture", "<img src=\"data:image/png;base64,AAAA\">", "<img>"},
      {"events and style", "<p onclick=\"x()\" style=\"color:red\">文</p><img src=\"http://x/a.gif\" onerror=\"y()\">",
       "<p>文</p><img src=\"http://x/a.gif\">"},
      {"span and div keep their text", "<div class=\"other\"><span class=\"Jg\">注意</span></div>", "注意"},
      {"script, object, embed, iframe",
       "文<script>alert(1)</script><object data=x>o</object><iframe src=\"http://x/\">i</iframe><embed src=x>", "文"},
      {"file-copy control and check box",
       "<object id=\"DOcxFileCopy0\" classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\">"
       "<param name=\"nLen\" value=\"2048\"></object><input type=\"checkbox\" name=\"c\">文",
       "文"},
  };
  for (const auto& c : cases) EXPECT_EQ(ticklon::CleanWebNoticeHtml(c.html), c.cleaned) << c.name;
}

// What the HTML reader would move or cut off gives up its place to its content, so cleaned markup reads back
// as it is written and cleaning it again changes nothing.
TEST(HtmlCleanerTest, CleanedMarkupIsStableWhenReadAgain) {
  // Builds depth opening tags, the text and as many closing tags: nested(2, "b", "x") gives
  // <b><b>x</b></b>.
  const auto nested = [](int depth, const std::string& tag, const std::string& text) {
    std::string html;
    for (int level = 0; level < depth; ++level) html += "<" + tag + ">";
    html += text;
    for (int level = 0; level < depth; ++level) html += "</" + tag + ">";
    return html;
  };
  // The q element is not kept, so taking it out can leave elements nested in a way the reader
  // would not accept. In <p><q>a<p>b</q> the inner p would end directly inside the outer one,
  // where its start tag closes the outer p on reading; it is therefore dropped as well and gives
  // <p>ab</p>.
  const struct {
    const char* name;
    std::string html;
    // Sixty-four levels are kept. Of 253 nested b elements the inner 189 give up their place, but
    // their text stays, and "后" still follows the outermost end tag. An object on level 65 has no
    // text to leave behind, so nothing of it remains.
    std::string cleaned;
  } cases[] = {
      {"paragraph in a paragraph", "<p><q>a<p>b</q>", "<p>ab</p>"},
      {"block in a paragraph", "<p><q><div class=x>a</div></q>b</p>", "<p>ab</p>"},
      {"paragraph in bold", "<b><q><p>a</p></q></b>", "<b>a</b>"},
      {"anchor in an anchor", "<a href=\"app:x\"><q><a href=\"app:y\">a</a></q></a>", "<a href=\"app:x\">a</a>"},
      {"paragraph in a span", "<p><span><p>a</p></span></p>", "<p><span><p>a</p></span></p>"},
      {"sixty-four levels", nested(64, "b", "深"), nested(64, "b", "深")},
      {"deeper levels give up their place", nested(253, "b", "深") + "后", nested(64, "b", "深") + "后"},
      {"a control too deep goes",
       nested(64, "b", "<object classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\"></object>文"),
       nested(64, "b", "文")},
  };
  for (const auto& c : cases) {
    const std::string cleaned = CleanPeerHtml(c.html);
    EXPECT_EQ(cleaned, c.cleaned) << c.name;
    // Cleaning twice must equal cleaning once; a difference here means the first pass wrote markup
    // that the reader understands in another way.
    EXPECT_EQ(CleanPeerHtml(cleaned), cleaned) << c.name;
  }
}

TEST(HtmlCleanerTest, AnyBytesGiveMarkup) {
  // 0xD6 is a GBK lead byte and "<" cannot be its second byte, so the lead alone becomes "?" and
  // the b element is still recognised. Elements left open get their end tags, and a tag cut off at
  // the end of the input adds nothing. Taking out the unknown x and y must not let the script
  // inside them through.
  const struct {
    const char* name;
    std::string_view html;
    const char* cleaned;
  } cases[] = {
      {"nothing", "", ""},
      {"plain text", "纯文本", "纯文本"},
      {"broken tags", "<p><font color=red>红<script", "<p><font color=\"red\">红</font></p>"},
      {"lone lead byte", "\xD6<b>x</b>", "?<b>x</b>"},
      {"nested scripts in unknown tags", "<x><y><script>s</script>文</y></x>", "文"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPeerHtml(c.html), c.cleaned) << c.name;
}

}  // namespace
