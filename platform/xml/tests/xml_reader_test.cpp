/*
 * Reads short documents through the reader and checks both sides of its contract: the document's
 * text on success, the fault's place and reason on refusal. Each test makes its own reader, so no
 * fault or parser state passes from one to another.
 */
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>

#include "zylxml/XmlReader.h"
#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace {

// Narrow literals are GBK; this is "中文" in UTF-8.
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

// Needs a document with a root, so the tests assert non-null first. libxml2 returns an allocated
// copy of the content, which has to go back through xmlFree.
std::string RootText(const zylxml::XmlDocumentPtr& document) {
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(document.get()));
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

TEST(XmlReader, RefusesATextOutsideTheShapeLimitsBeforeParsingIt) {
  zylxml::XmlReader reader;
  EXPECT_EQ(reader.Read(zylxml::testing::FortyThousandAttributes()), nullptr);
  EXPECT_EQ(reader.Fault().line, 0);
  EXPECT_EQ(reader.Fault().column, 0);
  EXPECT_NE(reader.Fault().reason.find("attributes"), std::string::npos) << reader.Fault().reason;

  // Declarations count as attributes too, so the two full sets sit on separate elements; together
  // on one they would make 128 attributes, over the limit of 64.
  const std::string atTheLimits = "<r" + zylxml::testing::NamespaceDeclarations(zylxml::kMaxNamespaceDeclarations) +
                                  "><e" + zylxml::testing::Attributes(zylxml::kMaxAttributesPerElement) + ">1</e></r>";
  const zylxml::XmlDocumentPtr document = reader.Read(atTheLimits);
  ASSERT_NE(document, nullptr) << reader.Fault().reason;
  EXPECT_EQ(RootText(document), "1");
  // The refusal above left a reason in this same reader; a successful read has to clear it.
  EXPECT_EQ(reader.Fault().reason, "");
}

TEST(XmlReader, ReadsUtf8WhateverTheDeclarationNamesAndTheDocumentOutlivesTheReader) {
  zylxml::XmlDocumentPtr document;
  {
    zylxml::XmlReader reader;
    // Were the declared encoding obeyed, the six bytes would come out as six Latin-1 characters
    // instead of two Chinese ones.
    document = reader.Read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>" + kChineseUtf8 + "</r>");
  }
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(RootText(document), kChineseUtf8);
}

TEST(XmlReader, ReportsTheFirstFatalErrorWithItsPlace) {
  zylxml::XmlReader reader;
  EXPECT_EQ(reader.Read("<r>\n<q:a/>\n  <b></c></r>"), nullptr);
  EXPECT_EQ(reader.Fault().line, 3);
  EXPECT_GT(reader.Fault().column, 0);
  EXPECT_NE(reader.Fault().reason.find("mismatch"), std::string::npos) << reader.Fault().reason;
  EXPECT_FALSE(reader.Fault().reason.ends_with("\n"));
}

}  // namespace
