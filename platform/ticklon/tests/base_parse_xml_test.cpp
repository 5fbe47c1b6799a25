/*
 * Tests the XML reader through its public calls: loading a text, finding nodes by a path of
 * element names, and reporting errors. The first two tests query the same sample answer, which
 * holds two OutLineInfo elements and one element of another name. The last test feeds texts that
 * must be refused to a reader that already holds a document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/BaseParseXML.h"
#include "zylfc/QorNode.h"

namespace {

// An offline-message answer as the web service gives it (GBK, as the caller hands it over).
constexpr char kOfflineAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<NewDataSet>"
    "  <OutLineInfo><UserID>001000000002</UserID><Content>&lt;p&gt;你好&lt;/p&gt;</Content>"
    "<InputTime>2026-12-14T09:30:00</InputTime><Title>离线记录</Title></OutLineInfo>"
    "  <OutLineInfo><UserID>001000000002</UserID><Content>再见</Content>"
    "<InputTime>2026-12-14T09:31:05</InputTime></OutLineInfo>"
    "  <Other><Content>not a line</Content></Other>"
    "</NewDataSet>";

TEST(BaseParseXmlTest, HandsOutTheNodesOfAPathWithTheirChildTexts) {
  CBaseParseXML reader;
  ASSERT_TRUE(reader.LoadXml(kOfflineAnswer)) << reader.GetError().GetString();
  const std::vector<CBaseParseXML::Node> lines = reader.GetNodeList("NewDataSet/OutLineInfo");
  // An ASSERT, because the lines below index into the list. Other also has a Content child, but
  // its name keeps it out.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "OutLineInfo");
  // The escaped markup of the sample comes back as plain characters.
  EXPECT_EQ(lines[0].GetChildText("Content"), "<p>你好</p>");
  EXPECT_EQ(lines[0].GetChildText("InputTime"), "2026-12-14T09:30:00");
  // UserID, Content, InputTime and Title; the second element has no Title.
  EXPECT_EQ(lines[0].children.size(), 4u);
  EXPECT_TRUE(lines[1].HasChild("UserID"));
  EXPECT_FALSE(lines[1].HasChild("Title"));
  EXPECT_EQ(lines[1].GetChildText("Title"), "") << "a missing child has no text";
  // Asking a node for a missing child is no error, unlike a path that finds nothing.
  EXPECT_TRUE(reader.GetError().IsEmpty());

  const std::vector<CBaseParseXML::Node> root = reader.GetNodeList("NewDataSet");
  ASSERT_EQ(root.size(), 1u);
  // Two OutLineInfo and one Other.
  EXPECT_EQ(root[0].children.size(), 3u);
  ASSERT_NE(reader.GetRoot(), nullptr);
  EXPECT_EQ(reader.GetRoot()->GetName(), "NewDataSet");
}

TEST(BaseParseXmlTest, APathIsNamesOnly) {
  CBaseParseXML reader;
  ASSERT_TRUE(reader.LoadXml(kOfflineAnswer));
  // A path starts at the root element, so "OutLineInfo" alone finds nothing. Empty names,
  // wildcards, indexes and ".." get no special meaning and match nothing either.
  for (LPCSTR path : {"NewDataSet/Missing", "OutLineInfo", "Other/OutLineInfo", "", "/NewDataSet/OutLineInfo",
                      "NewDataSet//OutLineInfo", "NewDataSet/*", "NewDataSet/OutLineInfo[1]", "NewDataSet/.."}) {
    EXPECT_TRUE(reader.GetNodeList(path).empty()) << path;
    EXPECT_FALSE(reader.GetError().IsEmpty()) << path;
  }
  EXPECT_TRUE(reader.GetNodeList(nullptr).empty());
}

TEST(BaseParseXmlTest, BadTextLoadsNothing) {
  struct Case {
    const char* name;
    LPCSTR text;
  };
  // The last two cases must be refused for their DOCTYPE: the body of the very last one is a
  // plain, well-formed element.
  const Case cases[] = {
      {"null", nullptr},
      {"empty", ""},
      {"not XML", "您共收到2条离线消息"},
      {"unclosed", "<NewDataSet><OutLineInfo>"},
      {"two roots", "<a/><b/>"},
      {"an entity declared", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"},
      {"an outside entity", "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>"},
  };
  for (const Case& c : cases) {
    CBaseParseXML reader;
    // A good document is loaded first, so that the checks below show the failed load clearing it.
    // In a fresh reader they would hold even if nothing were cleared.
    ASSERT_TRUE(reader.LoadXml("<NewDataSet/>"));
    EXPECT_FALSE(reader.LoadXml(c.text)) << c.name;
    EXPECT_FALSE(reader.IsLoaded()) << c.name << ": what was loaded before is gone";
    EXPECT_FALSE(reader.GetError().IsEmpty()) << c.name;
    EXPECT_TRUE(reader.GetNodeList("NewDataSet").empty()) << c.name;
  }
}

}  // namespace
