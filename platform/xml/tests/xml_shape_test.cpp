/*
 * Runs the shape check over a table of texts, each either accepted or refused with a reason
 * containing a given word. Rows at a limit are paired with rows just over it, so a limit off by
 * one in either direction fails. The remaining rows pin down where a tag ends and what counts as
 * an element, attribute or declaration.
 */
#include <gtest/gtest.h>

#include <string>

#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace {

using zylxml::kMaxAttributesPerElement;
using zylxml::kMaxElements;
using zylxml::kMaxNamespaceDeclarations;
using zylxml::testing::Attributes;
using zylxml::testing::NamespaceDeclarations;

std::string Repeated(const std::string& piece, std::size_t count) {
  std::string text;
  // The largest use repeats four bytes 2,097,152 times, 8 MiB, so the space is reserved once.
  text.reserve(piece.size() * count);
  for (std::size_t n = 0; n < count; ++n) text += piece;
  return text;
}

TEST(XmlShape, RefusesWhatWouldMakeLibxml2Superlinear) {
  // Repeated 20 times below, this makes 1,280 attributes in one text, which passes only because
  // the count starts anew at each element.
  const std::string fullElement = "<e" + Attributes(kMaxAttributesPerElement) + "/>";
  const std::string elementsAtTheLimit = Repeated("<a/>", kMaxElements);
  // Holds 32 declarations and leaves the element open. Two of these reach 64 in all, and the
  // xmlns='' of a third element is the 65th: an empty value counts, and the count runs on across
  // elements.
  const std::string halfOfTheNamespaces = "<e" + NamespaceDeclarations(kMaxNamespaceDeclarations / 2) + ">";
  // Several rows depend on exact sums. In the '>' row, v and 64 more make 65 attributes, reached
  // only if the scan goes on past the quoted '>'. In the rows with <b after an open quote, the tag
  // of a ends at that '<' and b is scanned as an element of its own. The xmlnsx and xmlns-y row
  // has 128 names that would break the limit of 64 if a bare "xmlns" prefix were enough.
  const struct {
    const char* name;
    std::string text;
    const char* fault;  // a part of the reason, or null when the text is accepted
  } cases[] = {
      {"a plain document", "<?xml version=\"1.0\"?><a x='1'><!-- c --><b/>t<![CDATA[d]]><?p q?></a>", nullptr},
      {"attributes at the limit on every element", "<r>" + Repeated(fullElement, 20) + "</r>", nullptr},
      {"one attribute too many", "<e" + Attributes(kMaxAttributesPerElement + 1) + "/>", "attributes"},
      {"forty thousand attributes", zylxml::testing::FortyThousandAttributes(), "attributes"},
      {"'=' inside values", "<e v=\"" + Repeated("=", 1000) + "\" w='" + Repeated("a=", 1000) + "'/>", nullptr},
      {"'>' inside a value does not end the tag", "<e v='>'" + Attributes(kMaxAttributesPerElement) + "/>",
       "attributes"},
      {"a start tag begun inside an unfinished value", "<a v=\"<b" + Attributes(kMaxAttributesPerElement + 1) + ">",
       "attributes"},
      {"a start tag after a quote where a name belongs", "<a \"<b" + Attributes(kMaxAttributesPerElement + 1) + ">",
       "attributes"},
      {"markup quoted in a CDATA section counts too",
       "<a><![CDATA[<b" + Attributes(kMaxAttributesPerElement + 1) + ">]]></a>", "attributes"},
      {"namespace declarations at the limit",
       "<e xmlns='urn:d'" + NamespaceDeclarations(kMaxNamespaceDeclarations - 1) + "/>", nullptr},
      {"namespace declarations over the limit across elements",
       halfOfTheNamespaces + halfOfTheNamespaces + "<e xmlns=''/></e></e>", "namespace declarations"},
      {"attributes named like xmlns are no declarations",
       "<r>" + Repeated("<e xmlnsx='1' xmlns-y='2'/>", kMaxNamespaceDeclarations) + "</r>", nullptr},
      {"elements at the limit", elementsAtTheLimit, nullptr},
      {"one element too many", elementsAtTheLimit + "<a/>", "elements"},
      {"end tags, declarations, comments and instructions are no elements",
       elementsAtTheLimit + "</a><!DOCTYPE a><!--x--><![CDATA[y]]><?p?>< a>", nullptr},
      {"unfinished tags", "<a b='1' c", nullptr},
      {"an unfinished value", "<a b='1", nullptr},
      {"a lone '<'", "<", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> fault = zylxml::XmlShapeFault(c.text);
    if (c.fault == nullptr) {
      EXPECT_EQ(fault, std::nullopt) << c.name;
    } else {
      // The next line dereferences the fault, so a missing one has to end the test here rather
      // than only be recorded.
      ASSERT_TRUE(fault.has_value()) << c.name;
      EXPECT_NE(fault->find(c.fault), std::string::npos) << c.name << ": " << *fault;
    }
  }
}

}  // namespace
