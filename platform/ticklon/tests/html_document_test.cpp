// The page model: the markup the conversation panes write comes back so that they find their texts, elements
// are found and replaced by id, check boxes and forms behave as a browser's, and any bytes make a page.
#include "ticklon/HtmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using ticklon::CheckBoxChange;
using ticklon::HtmlDocument;

// Names in capitals, unquoted values and numbered ids are deliberate input for the reader; the
// tests expect them back in lower case and quoted. This is a pointer, not an array, so joining it
// to another literal needs a std::string.
constexpr const char* kFileCopyMarkup =
    "<br><OBJECT id=DOcxFileCopy0 classid=clsid:e0a80949-accb-4586-b5fa-83459c11fd1a>"
    "<PARAM NAME=\"_Version\" VALUE=\"65536\"><PARAM NAME=\"nLen\" VALUE=\"2048\">"
    "<PARAM NAME=\"strFilePath\" VALUE=\"C:\\文件\\a b.doc\"></OBJECT>"
    "<p>&nbsp;&nbsp;<a id=\"DOcxHrefCancel0\" href=\"app:hcopy[f_cancel:0]\">拒绝</a>&nbsp;&nbsp;"
    "<a id=\"DOcxHrefAccept0\" href=\"app:hcopy[f_accept:0]\">接受</a></p>";

// The blank between the two links is a text of its own and stays when either link is replaced,
// which the expected results below depend on.
constexpr const char* kScreenInvitation =
    "<p>邀请您观看屏幕：<a id=scracept href=\"app:qqscr[scracept:1]\">接受</a> "
    "<a id=scrclose href=\"app:qqscr[scrclose:1]\">谢绝</a></p>";

// The boxes have no value and start unchecked, so nothing is posted at first and a checked one is
// posted as "on".
constexpr const char* kHistoryPage =
    "<form action=\"\" method=\"POST\" name=\"HisDelete\">"
    "<div class=mine><input type=checkbox name=HisDel_12>我 (2026-12-01 10:00:00):<p>一</p></div>"
    "<div class=other><input type=checkbox name=HisDel_13>他 (2026-12-01 10:01:00):<p>二</p></div>"
    "<div class=other><input type=checkbox name=HisDel_14>他 (2026-12-01 10:02:00):<p>三</p></div>"
    "</form>";

// Markup comes back in one fixed spelling, not byte for byte. Attribute values gain quotes, names
// become lower case and checked stays without a value. In text, &quot; turns into a plain quote
// and &#20320; into its character, while &lt;, &amp; and &nbsp; remain entities.
TEST(HtmlDocumentTest, GivesBackTheMarkupThePanesWrite) {
  const struct {
    const char* name;
    const char* written;
    const char* readBack;
  } cases[] = {
      {"message line", "<div class=mine>我 (2026-12-01 10:00:00):<p>你好，世界</p></div>",
       "<div class=\"mine\">我 (2026-12-01 10:00:00):<p>你好，世界</p></div>"},
      {"notice", "<p><font color = red>系统提示：</font>目前无删除历史记录操作！</p>",
       "<p><font color=\"red\">系统提示：</font>目前无删除历史记录操作！</p>"},
      {"file link kept as written",
       "<a id=filecopystyle href=\"app:hfile(UserID:001001000002)[C:\\文件\\a b.doc]\">a b.doc</a>",
       "<a id=\"filecopystyle\" href=\"app:hfile(UserID:001001000002)[C:\\文件\\a b.doc]\">a b.doc</a>"},
      {"file-copy control",
       kFileCopyMarkup,
       "<br><object id=\"DOcxFileCopy0\" classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\">"
       "<param name=\"_Version\" value=\"65536\"><param name=\"nLen\" value=\"2048\">"
       "<param name=\"strFilePath\" value=\"C:\\文件\\a b.doc\"></object>"
       "<p>&nbsp;&nbsp;<a id=\"DOcxHrefCancel0\" href=\"app:hcopy[f_cancel:0]\">拒绝</a>&nbsp;&nbsp;"
       "<a id=\"DOcxHrefAccept0\" href=\"app:hcopy[f_accept:0]\">接受</a></p>"},
      {"escaped text stays escaped", "<p>a &lt;b&gt; &amp; &quot;c&quot;</p>", "<p>a &lt;b&gt; &amp; \"c\"</p>"},
      {"entity of a Chinese character", "<p>&#20320;好</p>", "<p>你好</p>"},
      {"bare check box", "<input type=checkbox name=HisDel_1 checked>", "<input type=\"checkbox\" name=\"HisDel_1\" checked>"},
      {"text only", "暂时还没有内容。", "暂时还没有内容。"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    // A new page for each row, so that no result can depend on what an earlier row left behind.
    HtmlDocument page;
    page.SetBodyHtml(c.written);
    EXPECT_EQ(page.BodyHtml(), c.readBack) << c.name;
  }
}

TEST(HtmlDocumentTest, AppendsAtTheEndAndKeepsTheHead) {
  HtmlDocument page;
  // The style element is there to show which calls touch the head: appending and SetBodyHtml work
  // on the body alone, so it must still be in PageHtml at the end.
  page.LoadPage("<html><head><style>.mine{color:red}</style></head><body><p>一</p></body></html>");
  page.AppendBodyHtml("<p>二</p>");
  page.AppendBodyHtml("三");
  EXPECT_EQ(page.BodyHtml(), "<p>一</p><p>二</p>三");
  // This replaces everything appended so far, not just the loaded paragraph.
  page.SetBodyHtml("<p>四</p>");
  EXPECT_EQ(page.PageHtml(), "<html><head><style>.mine{color:red}</style></head><body><p>四</p></body></html>");
  EXPECT_EQ(page.BodyText(), "四");
}

TEST(HtmlDocumentTest, FindsElementsByIdWithoutRegardToCase) {
  HtmlDocument page;
  page.SetBodyHtml(kScreenInvitation);
  // The lookup ignores case, yet the element reports its id as written, here "scracept". Its kind
  // is in capitals although outer has the tag in lower case.
  const auto accept = page.FindElement("SCRACEPT");
  // An assertion and not an expectation, because the lines below dereference the result.
  ASSERT_TRUE(accept);
  EXPECT_EQ(accept->kind, "A");
  EXPECT_EQ(accept->id, "scracept");
  EXPECT_EQ(accept->href, "app:qqscr[scracept:1]");
  // The protocol includes its colon.
  EXPECT_EQ(accept->protocol, "app:");
  EXPECT_EQ(accept->inner, "接受");
  EXPECT_EQ(accept->outer, "<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>");
  // Ids are compared whole: "scr" begins both ids on the page and still finds nothing, and an
  // empty id matches no element.
  EXPECT_FALSE(page.FindElement("scr"));
  EXPECT_FALSE(page.FindElement(""));
}

TEST(HtmlDocumentTest, ReportsTheKindAndProtocolOfElements) {
  HtmlDocument page;
  // The std::string around the first literal is needed because two char pointers cannot be added.
  page.SetBodyHtml(std::string("<img id=pic src=\"file:///C:/a.bmp\"><a id=mail href=\"MailTo:a@b.c\">a</a>"
                               "<a id=bare>b</a><a id=odd href=\"[x]:y\">c</a>") +
                   kFileCopyMarkup);
  const struct {
    const char* id;
    const char* kind;
    // The protocol comes from href and is given in lower case, so MailTo: reads "mailto:". A
    // picture's src does not count, which leaves "pic" empty although it starts with file:. In
    // "[x]:y" there is a colon, but what stands before it is no scheme name.
    const char* protocol;
  } cases[] = {
      {"pic", "IMG", ""},
      {"mail", "A", "mailto:"},
      {"bare", "A", ""},
      {"odd", "A", ""},
      {"DOcxFileCopy0", "OBJECT", ""},
  };
  for (const auto& c : cases) {
    const auto element = page.FindElement(c.id);
    ASSERT_TRUE(element) << c.id;
    EXPECT_EQ(element->kind, c.kind) << c.id;
    EXPECT_EQ(element->protocol, c.protocol) << c.id;
  }
}

// The new markup is parsed and put where the element stood, with the text on both sides untouched.
// An empty string therefore works as removal: without scrclose, the blank before it is still
// there. The id may differ in case, as in "ScrClose".
TEST(HtmlDocumentTest, ReplacingByIdPutsTheMarkupInTheElementsPlace) {
  const struct {
    const char* name;
    const char* id;
    const char* html;
    const char* result;
  } cases[] = {
      {"link becomes a text", "scracept", "接受了",
       "<p>邀请您观看屏幕：接受了 <a id=\"scrclose\" href=\"app:qqscr[scrclose:1]\">谢绝</a></p>"},
      {"link removed", "scrclose", "",
       "<p>邀请您观看屏幕：<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a> </p>"},
      {"link becomes markup", "ScrClose", "<font color=red>已取消</font>",
       "<p>邀请您观看屏幕：<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a> "
       "<font color=\"red\">已取消</font></p>"},
  };
  for (const auto& c : cases) {
    HtmlDocument page;
    page.SetBodyHtml(kScreenInvitation);
    EXPECT_TRUE(page.ReplaceElement(c.id, c.html)) << c.name;
    EXPECT_EQ(page.BodyHtml(), c.result) << c.name;
    // A second replacement under the same id would find nothing, so code that needs to reach the
    // place again must put an id into its new markup.
    EXPECT_FALSE(page.FindElement(c.id)) << c.name << ": no element keeps the id";
  }
}

TEST(HtmlDocumentTest, ReplacingAMissingElementChangesNothing) {
  HtmlDocument page;
  page.SetBodyHtml(kScreenInvitation);
  const std::string before = page.BodyHtml();
  // The false result is how a caller learns that the id is gone, for example after an earlier
  // replacement.
  EXPECT_FALSE(page.ReplaceElement("DOcxHrefCancel3", "x"));
  EXPECT_EQ(page.BodyHtml(), before);

  // The html and body elements cannot be replaced, whatever ids the page gives them; the body has
  // to stay because later calls fill and read it.
  page.LoadPage("<html id=top><body id=all><p id=p>x</p></body></html>");
  EXPECT_FALSE(page.ReplaceElement("all", "y"));
  EXPECT_FALSE(page.ReplaceElement("top", "y"));
  EXPECT_EQ(page.BodyHtml(), "<p id=\"p\">x</p>");
}

TEST(HtmlDocumentTest, KeepsObjectPropertiesForTheDrawing) {
  HtmlDocument page;
  page.SetBodyHtml(kFileCopyMarkup);
  // A property that was never set tests false, which tells it apart from a stored number.
  EXPECT_FALSE(page.ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress));
  EXPECT_TRUE(page.SetObjectProperty("docxfilecopy0", ticklon::kFileCopyProgress, 42));
  EXPECT_EQ(page.ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress), 42);
  // The same value can be read from the node alone, without the page or the id.
  EXPECT_EQ(HtmlDocument::ObjectPropertyOf(page.ElementNode("DOcxFileCopy0"), ticklon::kFileCopyProgress), 42);
  // Setting a property again overwrites it, so 42 gives way to 100.
  EXPECT_TRUE(page.SetObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress, 100));
  EXPECT_EQ(page.ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress), 100);

  // Properties belong to object elements: a link is refused although its id exists, in the same
  // way as an id that is not on the page.
  EXPECT_FALSE(page.SetObjectProperty("DOcxHrefCancel0", ticklon::kFileCopyProgress, 1)) << "not an object";
  EXPECT_FALSE(page.SetObjectProperty("DOcxFileCopy9", ticklon::kFileCopyProgress, 1)) << "no such element";
}

TEST(HtmlDocumentTest, ChecksBoxesAndPostsTheCheckedOnes) {
  HtmlDocument page;
  page.SetBodyHtml(kHistoryPage);
  // The form is found without regard to case. Its action is empty but present, unlike the unknown
  // form further down, for which FormAction tests false. FormPostData makes no such difference and
  // gives an empty string for both.
  EXPECT_EQ(page.FormAction("hisdelete"), "");
  EXPECT_EQ(page.FormPostData("HisDelete"), "");

  // The steps share one page and depend on their order: unchecking proves something only because
  // the step before it checked the boxes. The fields are posted in document order, joined by "&".
  const struct {
    const char* name;
    CheckBoxChange change;
    const char* posted;
  } steps[] = {
      {"check all", CheckBoxChange::Check, "HisDel_12=on&HisDel_13=on&HisDel_14=on"},
      {"uncheck all", CheckBoxChange::Uncheck, ""},
  };
  for (const auto& step : steps) {
    page.SetAllCheckBoxes(step.change);
    EXPECT_EQ(page.FormPostData("HisDelete"), step.posted) << step.name;
  }

  EXPECT_FALSE(page.FormAction("Other"));
  EXPECT_EQ(page.FormPostData("Other"), "");
}

TEST(HtmlDocumentTest, InvertsAndTogglesSingleBoxes) {
  HtmlDocument page;
  page.SetBodyHtml(
      "<form name=HisDelete><input type=checkbox name=HisDel_1><input id=two type=checkbox name=HisDel_2 checked>"
      "<a id=link href=\"app:x\">x</a></form>");
  // Each box changes by itself: HisDel_1 was clear and becomes checked, HisDel_2 was checked and
  // becomes clear, so only the first is posted.
  page.SetAllCheckBoxes(CheckBoxChange::Invert);
  EXPECT_EQ(page.FormPostData("HisDelete"), "HisDel_1=on");
  EXPECT_TRUE(HtmlDocument::ToggleCheckBox(page.ElementNode("two")));
  EXPECT_EQ(page.FormPostData("HisDelete"), "HisDel_1=on&HisDel_2=on");
  // Nodes that are not check boxes, and a null node, give false, so a caller may pass whatever was
  // clicked.
  EXPECT_FALSE(HtmlDocument::ToggleCheckBox(page.ElementNode("link")));
  EXPECT_FALSE(HtmlDocument::ToggleCheckBox(nullptr));
}

TEST(HtmlDocumentTest, PostsFieldValuesFormEncoded) {
  HtmlDocument page;
  page.SetBodyHtml(
      "<form name=f action=\"app:find\"><input name=q value=\"a b&c=中\"><input type=hidden name=h value=1>"
      "<input type=checkbox name=k value=v checked><input type=submit name=go value=Go>"
      "<input type=radio name=r value=x></form>");
  EXPECT_EQ(page.FormAction("f"), "app:find");
  // A blank becomes "+", while "&" and "=" inside a value must be escaped or they would read as
  // separators. 中 is sent as its two GBK bytes, D6 D0. The submit button and the unchecked radio
  // button are left out; the hidden field is posted like any other.
  EXPECT_EQ(page.FormPostData("f"), "q=a+b%26c%3D%D6%D0&h=1&k=v");
}

TEST(HtmlDocumentTest, MakesAPageOfAnyMarkup) {
  // A page has one html and one body, so further start and end tags for them are ignored and their
  // content joins the body: 一, 二 and 三 from two pages come out as one text. Open elements are
  // closed at the end, even a link whose tag was cut off inside its href.
  const struct {
    const char* name;
    // The view carries its length because the row with a NUL byte would end at that byte as a
    // plain C string. The NUL comes back as a blank.
    std::string_view written;
    const char* readBack;
  } cases[] = {
      {"unclosed elements", "<div class=other><p>一<b>二", "<div class=\"other\"><p>一<b>二</b></p></div>"},
      {"stray end tags", "</div></p>一</b>", "一"},
      {"end of body inside", "一</body></html><p>二</p>", "一<p>二</p>"},
      {"a second page inside", "一<html><body>二</body></html>三", "一二三"},
      {"unterminated tag", "一<a href=\"app:x", "一<a href=\"app:x\"></a>"},
      {"lone lead byte", "a\xD6", "a?"},
      {"NUL bytes", std::string_view("a\0b", 3), "a b"},
      {"head elements in a fragment", "<title>t</title><p>x</p>", "<title>t</title><p>x</p>"},
  };
  for (const auto& c : cases) {
    HtmlDocument page;
    page.SetBodyHtml(c.written);
    EXPECT_EQ(page.BodyHtml(), c.readBack) << c.name;
  }
}

TEST(HtmlDocumentTest, WritesOnlyElementNamesThatReadBack) {
  // A prefix is dropped from an element's name, and what is left must be a name that reads back
  // unchanged. From <o:p> that is p. From <x:1> it would be "1", which cannot start a tag, and
  // from <a:b:c> it would be b:c, which would lose another prefix next time; both elements go and
  // leave their text.
  const struct {
    const char* name;
    const char* written;
    const char* readBack;
  } cases[] = {
      {"prefix before a number", "<x:1>y", "y"},
      {"two prefixes", "<a:b:c>z</a:b:c>", "z"},
      {"one prefix", "<o:p>x</o:p>", "<p>x</p>"},
      {"dots and dashes", "<a.b-c>x</a.b-c>", "<a.b-c>x</a.b-c>"},
  };
  for (const auto& c : cases) {
    HtmlDocument page;
    page.SetBodyHtml(c.written);
    EXPECT_EQ(page.BodyHtml(), c.readBack) << c.name;
    // The page's own output is fed back in, since a name that changed on a second reading would
    // make saved markup drift.
    page.SetBodyHtml(page.BodyHtml());
    EXPECT_EQ(page.BodyHtml(), c.readBack) << c.name << ", read again";
  }
}

TEST(HtmlDocumentTest, TheFrameHasNoIdToFind) {
  HtmlDocument page;
  // Both html and body come before the paragraph and carry the same id, so a search that looked at
  // them would not arrive at P.
  page.LoadPage("<html id=x><body id=x><p id=x>a</p></body></html>");
  const auto found = page.FindElement("x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, "P");
  EXPECT_TRUE(page.ReplaceElement("x", ""));
  // With the paragraph gone, the id must not fall back to the html or body element.
  EXPECT_FALSE(page.FindElement("x"));
}

// count attributes of the given form (" a%d", " a%d=1", ...), numbered from first.
std::string Attributes(std::size_t count, const char* form, int first = 0) {
  std::string attributes;
  char attribute[32];
  for (std::size_t i = 0; i < count; ++i) {
    // The form has to hold exactly one %d, and the cast gives it the int it expects. The number
    // starts at first, so a second run on the same tag can go on with new names instead of
    // repeating old ones.
    std::snprintf(attribute, sizeof(attribute), form, first + static_cast<int>(i));
    attributes += attribute;
  }
  return attributes;
}

// The paragraph is left open and holds one letter: two attributes of the form " a%d=1" give <p
// a0=1 a1=1>x. Parsed, the page's text is "x"; shown as text, it is the whole string.
std::string TagWithAttributes(std::size_t count, const char* form) { return "<p" + Attributes(count, form) + ">x"; }

// count pieces of markup of the given form, each with its own number ("<p a%d>", "&e%d;", ...).
std::string Numbered(std::size_t count, const char* form) {
  std::string markup;
  char piece[64];
  for (std::size_t i = 0; i < count; ++i) {
    // The number is passed twice for forms with two places, such as <e%d></e%d>; a form with one
    // place ignores the second.
    std::snprintf(piece, sizeof(piece), form, static_cast<int>(i), static_cast<int>(i));
    markup += piece;
  }
  return markup;
}

TEST(HtmlDocumentTest, MarkupWithTooManyAttributesOnAnElementIsShownAsText) {
  constexpr std::size_t kLimit = ticklon::kMaxHtmlAttributesPerElement;
  // Most rows put something before or inside the tag that could make a count lose its place. In
  // "after a comment" the comment holds an open quote and the markup ends with another: a count
  // that took the first one seriously would see one long value and miss every attribute between.
  // The rows on names use one distinct name too many, spread over elements that are each small.
  const struct {
    const char* name;
    std::string markup;
  } cases[] = {
      {"bare", TagWithAttributes(kLimit + 1, " a%d")},
      {"unquoted", TagWithAttributes(kLimit + 1, " a%d=1")},
      {"quoted without blanks", TagWithAttributes(kLimit + 1, " a%d=\"1\"")},
      {"behind a quoted '>'", "<p z=\">\"" + Attributes(kLimit, " a%d") + ">x"},
      {"around a '<'", "<p" + Attributes(40, " a%d") + " <1" + Attributes(kLimit - 39, " a%d", 40) + ">x"},
      {"after a comment", "<!-- <p q=\" -->" + TagWithAttributes(kLimit + 1, " a%d") + "\""},
      {"after a comment ended by --!>", "<!-- <p q=\" --!>" + TagWithAttributes(kLimit + 1, " a%d") + "\""},
      {"after an instruction", "<?x <p q=\" ?>" + TagWithAttributes(kLimit + 1, " a%d") + "\""},
      {"after a document type", "<!DOCTYPE x SYSTEM \"<p q=\">" + TagWithAttributes(kLimit + 1, " a%d") + "\""},
      {"after a script closed at once", "<script/>" + TagWithAttributes(kLimit + 1, " a%d") + "</script>"},
      {"behind a '<?' that is text", "<?1" + TagWithAttributes(kLimit + 1, " a%d") + ">"},
      {"40,000 attributes", TagWithAttributes(40000, " a%d")},
      {"attribute names", Numbered(ticklon::kMaxHtmlNames + 1, "<p a%d>")},
      {"element names", Numbered(ticklon::kMaxHtmlNames + 1, "<e%d></e%d>")},
      {"entity names", Numbered(ticklon::kMaxHtmlNames + 1, "&e%d;")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(HtmlDocument::IsWithinShapeLimits(c.markup)) << c.name;
    HtmlDocument page;
    page.SetBodyHtml(c.markup);
    // Markup over a limit is not parsed at all: the text of the page equals the markup, tags
    // included, so nothing of it is lost or acted on.
    EXPECT_EQ(page.BodyText(), c.markup) << c.name;
    page.LoadPage(c.markup);
    EXPECT_EQ(page.BodyText(), c.markup) << c.name << ", as a page";
  }
  const std::string_view nulInTag("<p \0 a=\"", 8);  // a NUL byte ends the tag: no value swallows what follows
  // If the quote after a= did open a value, the one added at the end would close it, and the
  // attributes over the limit would vanish inside.
  EXPECT_FALSE(HtmlDocument::IsWithinShapeLimits(std::string(nulInTag) + TagWithAttributes(kLimit + 1, " a%d") + "\""));
}

TEST(HtmlDocumentTest, MarkupWithinTheAttributeLimitIsParsed) {
  constexpr std::size_t kLimit = ticklon::kMaxHtmlAttributesPerElement;
  // These rows are the other side of the limits: names inside values, comments, scripts,
  // instructions, document types and end tags are not an element's attributes and must not be
  // counted. The attribute limit holds for each element by itself, so two full ones may follow
  // each other. Names count once however often they occur, and kMaxHtmlNames - 1 attribute names
  // leave room for the p.
  const struct {
    const char* name;
    std::string markup;
  } cases[] = {
      {"at the limit", TagWithAttributes(kLimit, " a%d=1")},
      {"many elements", TagWithAttributes(kLimit, " a%d") + TagWithAttributes(kLimit, " a%d")},
      {"names in a quoted value", "<p title=\"" + Attributes(kLimit + 1, " a%d") + "\">x"},
      {"names in a comment", "<!--" + TagWithAttributes(kLimit + 1, " a%d") + "-->"},
      {"names in a script", "<script>" + TagWithAttributes(kLimit + 1, " a%d") + "</SCRIPT>"},
      {"names in an instruction", "<?x" + Attributes(kLimit + 1, " a%d") + "?>"},
      {"names in a document type", "<!DOCTYPE html PUBLIC \"a>" + Attributes(kLimit + 1, " <p a%d") + "\">"},
      {"names in an end tag", "</p" + Attributes(kLimit + 1, " a%d") + ">"},
      {"all the names there may be", Numbered(ticklon::kMaxHtmlNames - 1, "<p a%d>")},
      {"few names many times", Numbered(ticklon::kMaxHtmlNames + 1, "<p a>%d&amp;")},
  };
  for (const auto& c : cases) EXPECT_TRUE(HtmlDocument::IsWithinShapeLimits(c.markup)) << c.name;
  HtmlDocument page;
  page.SetBodyHtml(cases[0].markup);
  // The text "x" shows that the tag was really parsed; refused markup would give back the whole
  // string.
  EXPECT_EQ(page.BodyText(), "x");
}

TEST(HtmlDocumentTest, AWholePageWithoutBodyGetsOne) {
  HtmlDocument page;
  // Loading supplies the missing body, so the append that follows has a place to write to.
  page.LoadPage("<html><head><title>t</title></head></html>");
  page.AppendBodyHtml("<p>x</p>");
  EXPECT_EQ(page.BodyHtml(), "<p>x</p>");
  page.LoadPage("");
  EXPECT_EQ(page.BodyHtml(), "");
  // Even an empty page has a document behind it, so Raw is not null after loading one.
  EXPECT_NE(page.Raw(), nullptr);
}

}  // namespace
