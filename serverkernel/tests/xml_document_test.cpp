/*
 * Checks how CXmlDocument loads text and answers queries. Malformed or refused input must make
 * LoadXml return false, fill the parse error and leave no node to select. Accepted input is read
 * back through SelectSingleNode, SelectNodes and the node getters. Each test builds its own
 * document; the last one reuses a document over several loads to show that a result depends only
 * on the text just loaded.
 */
#include "keelbrin/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace {

// Line and column count from 1; reasonPart only has to occur somewhere in the reported reason.
struct MalformedCase {
  const char* text;
  long line;
  long column;
  const char* reasonPart;
};

class MalformedDocument : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDocument, ReportsLineColumnAndReason) {
  CXmlDocument document;
  ASSERT_FALSE(document.LoadXml(GetParam().text));
  const CXmlDocument::ParseError& error = document.GetParseError();
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_EQ(error.column, GetParam().column);
  EXPECT_NE(error.reason.find(GetParam().reasonPart), std::string::npos) << error.reason;
  // A failed load must leave nothing selectable, even when the text had already opened a Request
  // element before the error.
  EXPECT_FALSE(document.SelectSingleNode("Request"));
}

// The expected column is where parsing stopped, not where the faulty item begins. The first text
// has 22 characters and reports 23, just past its last closing tag; in the second the repeated
// attribute ends at column 16 and 17 is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDocument,
    ::testing::Values(MalformedCase{"<Request><a></Request>", 1, 23, "mismatch"},
                      MalformedCase{"<Request>\n  <a x='1' x='2'/></Request>", 2, 17, "redefined"},
                      MalformedCase{"", 1, 1, "empty"},
                      MalformedCase{"<Request>&undefined;</Request>", 1, 21, "undefined"},
                      // Entities could only come from a document type, which is refused outright.
                      MalformedCase{"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaa\">]>\n<r>&a;</r>", 2, 13,
                                    "document type"},
                      MalformedCase{"<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/x.dtd\"><r/>", 1, 46, "document type"}));

TEST(XmlDocument, RefusesTextAboveItsSizeLimit) {
  CXmlDocument document(16);
  // This text has 19 characters against a limit of 16; the one loaded below has 8 and passes on
  // the same document.
  EXPECT_FALSE(document.LoadXml("<Request></Request>"));
  EXPECT_EQ(document.GetParseError().line, 0);
  EXPECT_NE(document.GetParseError().reason.find("larger than 16"), std::string::npos);
  EXPECT_TRUE(document.LoadXml("<R>1</R>"));
}

TEST(XmlDocument, RefusesShapesThatParseSuperlinearlyUnreadAndReadsThoseAtTheLimits) {
  CXmlDocument document;
  EXPECT_FALSE(document.LoadXml(zylxml::testing::FortyThousandAttributes("Request")));
  EXPECT_EQ(document.GetParseError().line, 0);
  EXPECT_NE(document.GetParseError().reason.find("attributes"), std::string::npos) << document.GetParseError().reason;

  // Sits exactly on both limits, so a check that refuses the limit itself would fail here.
  const std::string atTheLimits = "<Request" +
                                  zylxml::testing::NamespaceDeclarations(zylxml::kMaxNamespaceDeclarations) +
                                  "><Business" + zylxml::testing::Attributes(zylxml::kMaxAttributesPerElement) +
                                  ">1</Business></Request>";
  ASSERT_TRUE(document.LoadXml(atTheLimits)) << document.GetParseError().reason;
  EXPECT_EQ(document.SelectSingleNode("Request/Business").GetText(), "1");
  // The generated names count from 0, hence the limit less one. Comparing with an empty text also
  // proves the attribute is present, since an absent one gives nullopt.
  const std::string lastAttribute = "a" + std::to_string(zylxml::kMaxAttributesPerElement - 1);
  EXPECT_EQ(document.SelectSingleNode("Request/Business").GetAttribute(lastAttribute), "");
}

TEST(XmlDocument, TextsComeOutInGbkWhateverEncodingTheDeclarationNames) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request note=\"用户\">查询&amp;统计</Request>"));
  const CXmlNode request = document.SelectSingleNode("Request");
  EXPECT_EQ(request.GetText(), "查询&统计");
  EXPECT_EQ(request.GetAttribute("note"), "用户");
  EXPECT_EQ(request.GetAttribute("absent"), std::nullopt);
  EXPECT_EQ(request.GetName(), "Request");
}

TEST(XmlDocument, PlainPathsAndXPathFindTheSameNodesInDocumentOrder) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml(
      "<Request><Business><Item>1</Item></Business><Business><Item>2<Sub>x</Sub></Item><Item>3</Item></Business>"
      "</Request>"));
  EXPECT_EQ(document.SelectSingleNode("Request/Business/Item").GetText(), "1");
  EXPECT_EQ(document.SelectSingleNode("Request/Business/Item/Sub").GetText(), "x");
  EXPECT_EQ(document.SelectSingleNode("Request/Business[2]/Item[2]").GetText(), "3");
  EXPECT_EQ(document.SelectSingleNode("//Sub").GetText(), "x");
  const std::vector<CXmlNode> plain = document.SelectNodes("Request/Business/Item");
  const std::vector<CXmlNode> xpath = document.SelectNodes("/Request/Business/Item");
  // Asserted, because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(xpath.size(), 3u);
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].GetText(), xpath[i].GetText());
  EXPECT_FALSE(document.SelectSingleNode("Request/Nothing"));
  // An invalid expression gives an empty node, just as a path without a match does.
  EXPECT_FALSE(document.SelectSingleNode("Request/[bad"));
}

TEST(XmlDocument, PlainPathsMatchOnlyElementsWithoutNamespace) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml("<Request xmlns=\"urn:x\"><Business/></Request>"));
  // The default namespace covers Request itself, so the bare name matches neither as a plain path
  // nor as XPath.
  EXPECT_FALSE(document.SelectSingleNode("Request"));
  EXPECT_FALSE(document.SelectSingleNode("/Request"));
}

}  // namespace

namespace {

// The document keeps its parser from load to load; nothing of one load may leak into the next.
TEST(XmlDocument, EachLoadStandsOnItsOwn) {
  CXmlDocument document;
  EXPECT_FALSE(document.LoadXml("<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>"));
  std::string manyNames = "<r>";
  for (int n = 0; n < 5000; ++n) manyNames += "<n" + std::to_string(n) + "/>";
  ASSERT_TRUE(document.LoadXml(manyNames + "</r>"));
  EXPECT_EQ(document.SelectNodes("r/*").size(), 5000u);
  EXPECT_FALSE(document.LoadXml("<r>\n\n<a></b></r>"));
  EXPECT_EQ(document.GetParseError().line, 3);
  ASSERT_TRUE(document.LoadXml("<r><a>1</a></r>"));
  // A successful load must also clear the reason left by the failed one before it.
  EXPECT_EQ(document.GetParseError().reason, "");
  EXPECT_EQ(document.SelectSingleNode("r/a").GetText(), "1");
}

}  // namespace
