/*
 * Tests CQorNode as a tree that is built, searched, written as XML and read back. QorNodeTree
 * looks up slash-separated names in one fixed tree. QorNodeBuild adds names, texts and numbers,
 * and checks that what XML can't carry is refused, either when added or, if it came in through the
 * constructor or SetValue, when the tree is written. QorNodeXml loads texts, good and bad. A
 * refusal shows as a null node, an empty text, or false with an optional reason, and must leave
 * the tree as it was.
 */
#include "zylfc/QorNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace {

std::vector<CString> Values(CNodeList& list) {
  std::vector<CString> values;
  // GetNext answers the node at the position and moves the position on; it becomes null after the
  // tail, which ends the loop.
  for (POSITION position = list.GetHeadPosition(); position != nullptr;) values.push_back(list.GetNext(position)->GetValue());
  return values;
}

// Business: Users/User with UserID u1 and UserID u2, Users/User/UserID u3, Count 3
class QorNodeTree : public testing::Test {
 protected:
  QorNodeTree() {
    // AddNode makes a new node even when the name exists, so the root gets two Users nodes, while
    // the two paths below share one User. That is why "Users/User" matches two nodes but
    // "Users/User/UserID" three.
    CQorNode* first = root.AddNode("Users");
    first->AddMultiLevelNode("User/UserID", "u1");
    first->AddMultiLevelNode("User/UserID", "u2");
    root.AddNode("Users")->AddMultiLevelNode("User/UserID", "u3");
    root.AddNode("Count", 3);
  }

  CQorNode root{"Business"};
};

TEST_F(QorNodeTree, SelectNodesAnswersEveryMatchInDocumentOrder) {
  // A path starts below the node it is asked of, so the root's own name is not part of it: "Count"
  // matches, "Business/Count" does not.
  const struct {
    const char* path;
    std::vector<CString> values;
  } cases[] = {
      {"Users/User/UserID", {"u1", "u2", "u3"}},
      {"Users", {"", ""}},
      {"Users/User", {"", ""}},
      {"Count", {"3"}},
      {"Missing", {}},
      {"Users/Missing", {}},
      // no syntax but names: each of these matches nothing
      {"", {}},
      {"/Business/Count", {}},
      {"Business/Count", {}},
      {"Users//User", {}},
      {"Users/User/", {}},
      {"*", {}},
      {"Users/User[1]", {}},
      {"../Count", {}},
      {nullptr, {}},
  };
  CNodeList list;
  list.AddTail(&root);  // whatever the list held goes
  for (const auto& c : cases) {
    const char* path = c.path != nullptr ? c.path : "(null)";
    EXPECT_EQ(root.SelectNodes(c.path, &list), static_cast<int>(c.values.size())) << path;
    EXPECT_EQ(Values(list), c.values) << path;
    // Without a list the matches are just counted.
    EXPECT_EQ(root.SelectNodes(c.path, nullptr), static_cast<int>(c.values.size())) << path;
  }
}

TEST_F(QorNodeTree, SingleNodeAndValueLookupsTellFoundFromMissing) {
  // Starts at a real node, so the null after the failed search must have been written by the call.
  CQorNode* node = &root;
  EXPECT_TRUE(root.SelectSingleNode("Users/User/UserID", &node));
  EXPECT_EQ(node->GetValue(), "u1");
  // Three steps up, through User and Users, lead back to the root.
  EXPECT_EQ(node->GetParent()->GetParent()->GetParent(), &root);
  EXPECT_FALSE(root.SelectSingleNode("Users/Nobody", &node));
  EXPECT_EQ(node, nullptr);

  // A failed lookup has to empty the text, or a caller that ignores the result would go on with
  // the value of an earlier one.
  CString value = "stale";
  EXPECT_TRUE(root.GetValue("Count", value));
  EXPECT_EQ(value, "3");
  EXPECT_FALSE(root.GetValue("Users/Nobody", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(root.GetValue("Users/User/UserID"), "u1");
  EXPECT_EQ(root.GetValue("Nobody"), "");
}

TEST_F(QorNodeTree, ListPositionsEndAfterTheTail) {
  CNodeList list;
  ASSERT_EQ(root.SelectNodes("Users/User/UserID", &list), 3);
  POSITION position = list.GetHeadPosition();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetNext(position), list.GetAt(i));
  EXPECT_EQ(position, nullptr);
  // Reading on from the end is allowed and answers null again, as does an index equal to the
  // count.
  EXPECT_EQ(list.GetNext(position), nullptr);
  EXPECT_EQ(list.GetAt(3), nullptr);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(QorNodeBuild, AddMultiLevelNodeReusesLevelsAndAddsTheLast) {
  CQorNode body("Business");
  // The first path creates User and the second finds it, so both nodes have the same parent. The
  // last name of a path is added anew each time, so the two Item nodes stand side by side under
  // one Items.
  CQorNode* userId = body.AddMultiLevelNode("User/UserID", "10001");
  CQorNode* name = body.AddMultiLevelNode("User/Name", "张三");
  body.AddMultiLevelNode("Items/Item", "1");
  body.AddMultiLevelNode("Items/Item", "2");

  ASSERT_NE(userId, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(userId->GetValue(), "10001");
  EXPECT_EQ(userId->GetParent(), name->GetParent());
  ASSERT_EQ(body.GetChildCount(), 2);
  EXPECT_EQ(body.GetChild(0)->GetName(), "User");
  EXPECT_EQ(body.GetChild(1)->GetChildCount(), 2);
  EXPECT_EQ(body.GetChild(2), nullptr);
  EXPECT_EQ(body.ConvertToXML(),
            "<Business><User><UserID>10001</UserID><Name>张三</Name></User>"
            "<Items><Item>1</Item><Item>2</Item></Items></Business>");
}

TEST(QorNodeBuild, NumbersBecomeTheirShortestTextWithoutExponent) {
  // The values cover the integer overloads, with 4000000000 beyond a signed 32-bit number, and
  // doubles that printf's %g would write with an exponent, such as 1e20.
  CQorNode node("Numbers");
  const struct {
    CQorNode* added;
    const char* text;
  } cases[] = {
      {node.AddNode("Int", 42), "42"},
      {node.AddNode("Long", -7L), "-7"},
      {node.AddNode("Dword", 4000000000u), "4000000000"},
      {node.AddNode("Half", 12.5), "12.5"},
      {node.AddNode("Tenth", 0.1), "0.1"},
      {node.AddNode("Amount", 1.2e7), "12000000"},
      {node.AddNode("Large", 1e20), "100000000000000000000"},
      {node.AddNode("Small", -2.5e-7), "-0.00000025"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.added, nullptr) << c.text;
    EXPECT_EQ(c.added->GetValue(), c.text);
  }
  // These have no number text, so no node is added.
  EXPECT_EQ(node.AddNode("NaN", std::nan("")), nullptr);
  EXPECT_EQ(node.AddNode("Inf", std::numeric_limits<double>::infinity()), nullptr);
}

TEST(QorNodeBuild, NamesAndTextsXmlCannotCarryAreRefusedWithNothingAdded) {
  CQorNode node("Business");
  const char* badNames[] = {"", nullptr, "a b", "1a", "a<b", "a\x01"};
  for (const char* name : badNames) EXPECT_EQ(node.AddNode(name, "x"), nullptr) << (name ? name : "(null)");
  EXPECT_EQ(node.AddNode("Text", "a\x01z"), nullptr);
  EXPECT_EQ(node.AddNode("Text", "\x80 is no GBK character"), nullptr);
  EXPECT_EQ(node.AddNode("Text", "U+FFFF in GB18030: \x84\x31\xA4\x39"), nullptr);
  // In the last path the first level is a good name and the second is not; the whole path has to
  // be checked before a level is created, or "a" would stay behind.
  const char* badPaths[] = {"", "a//b", "/a", "a/", "a/b c/d"};
  for (const char* path : badPaths) EXPECT_EQ(node.AddMultiLevelNode(path, "x"), nullptr) << path;
  // Here the names are good and the text is not, and again neither level may remain.
  EXPECT_EQ(node.AddMultiLevelNode("a/b", "\x02"), nullptr);
  EXPECT_EQ(node.GetChildCount(), 0);

  EXPECT_NE(node.AddNode("用户", "文本\t\r\n"), nullptr);
  EXPECT_NE(node.AddNode("Empty", nullptr), nullptr);
}

TEST(QorNodeBuild, ConvertToXmlRefusesTreesWithUnwritableNamesOrValues) {
  EXPECT_EQ(CQorNode().ConvertToXML(), "");
  EXPECT_EQ(CQorNode("two words").ConvertToXML(), "");
  CQorNode node("Business");
  // SetValue takes the text unchecked, so writing has to check it. One bad value below the root
  // empties the whole result instead of leaving a gap in it.
  node.AddNode("Child")->SetValue("bell\x07");
  EXPECT_EQ(node.ConvertToXML(), "");
}

TEST(QorNodeBuild, TreesStopAtTheDepthLimit) {
  CQorNode root("Level");
  CQorNode* deepest = &root;
  // The root counts as level 1, so starting at 2 puts the last node exactly at kMaxDepth.
  for (int depth = 2; depth <= CQorNode::kMaxDepth; ++depth) deepest = deepest->AddNode("Level", depth);

  CQorNode copy;
  CString reason;
  ASSERT_TRUE(copy.LoadXML(root.ConvertToXML(), &reason)) << reason.GetString();
  EXPECT_EQ(copy.ConvertToXML(), root.ConvertToXML());

  EXPECT_EQ(deepest->AddNode("TooDeep"), nullptr);
  CQorNode* parent = deepest->GetParent();
  // The parent is one level above the limit: A alone would fit, but the level below it would not,
  // so neither is added and the one child remains.
  EXPECT_EQ(parent->AddMultiLevelNode("A/TooDeep"), nullptr);
  EXPECT_EQ(parent->GetChildCount(), 1);
  // The loaded root takes the place of the node itself, so b lands one level below it: past the
  // limit under the deepest node, exactly at the limit under its parent.
  EXPECT_FALSE(deepest->LoadXML("<a><b/></a>"));
  EXPECT_TRUE(parent->LoadXML("<a><b/></a>"));
}

TEST(QorNodeXml, GbkTreeSurvivesTheRoundTrip) {
  CQorNode original("业务");
  original.AddMultiLevelNode("用户/姓名", "张三");
  // The carriage return is the hard part: an XML parser turns a plain CR LF into LF, so it
  // survives only if it is written as a character reference.
  original.AddMultiLevelNode("用户/备注", "淺乗 <&> \"'\r\n end");
  original.AddNode("Blank", "   ");
  original.AddNode("Empty");
  original.AddNode("Mixed", "text")->AddNode("Inner", "x");

  const CString xml = original.ConvertToXML();
  EXPECT_NE(xml.Find("<姓名>张三</姓名>"), -1) << "GBK text is written as GBK";

  CQorNode copy;
  CString reason;
  ASSERT_TRUE(copy.LoadXML(xml, &reason)) << reason.GetString();
  EXPECT_EQ(copy.GetName(), "业务");
  const char* paths[] = {"用户/姓名", "用户/备注", "Blank", "Empty", "Mixed", "Mixed/Inner"};
  for (const char* path : paths) EXPECT_EQ(copy.GetValue(path), original.GetValue(path)) << path;
  // Writing the copy must give the same bytes, which also covers the order of the nodes.
  EXPECT_EQ(copy.ConvertToXML(), xml);
}

TEST(QorNodeXml, ReadsAnswersAsServersWriteThem) {
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
                             "<Answer kind=\"ignored\">\n"
                             "  <Name>中文</Name>\n"
                             "  <Html><![CDATA[<b>粗</b>]]></Html>\n"
                             "  <!-- a comment -->\n"
                             "  <Text>a &amp; b &#x4E2D;</Text>\n"
                             "  <soap:Body xmlns:soap=\"urn:x\">1</soap:Body>\n"
                             "</Answer>\n"));
  EXPECT_EQ(answer.GetName(), "Answer");
  // The line breaks and indentation between the children don't count as the node's value.
  EXPECT_EQ(answer.GetValue(), "");
  EXPECT_EQ(answer.GetFlags(), CQorNode::kElement);
  // Name, Html, Text and soap:Body; the comment and the attribute add no child.
  EXPECT_EQ(answer.GetChildCount(), 4);
  EXPECT_EQ(answer.GetValue("Name"), "中文");
  EXPECT_EQ(answer.GetValue("Html"), "<b>粗</b>");
  EXPECT_EQ(answer.GetValue("Text"), "a & b 中");
  EXPECT_EQ(answer.GetValue("soap:Body"), "1");
}

TEST(QorNodeXml, MalformedXmlFailsWithTheParsersReasonAndChangesNothing) {
  const struct {
    const char* xml;
    const char* where;
  } cases[] = {
      {"<a><b></a>", "line 1, column "},
      {"<a>\n<b>\n</a>", "line 3, column "},
      {"<a>", "line 1, column "},
      {"", "line 1, column 1: "},
      {"plain text", "line 1, column 1: "},
      {"<a>1</a><b/>", "line 1, column "},
      {"<a>\x01</a>", "line 1, column "},
  };
  for (const auto& c : cases) {
    // The node has content before the load, so the checks below can tell an unchanged node from an
    // emptied one.
    CQorNode node("Kept", "value");
    node.AddNode("Child");
    CString reason;
    EXPECT_FALSE(node.LoadXML(c.xml, &reason)) << c.xml;
    // The reason has to begin with the position.
    EXPECT_EQ(reason.Find(c.where), 0) << reason.GetString();
    // More than five further characters must follow the position's start, so a bare line and
    // column without a message would fail.
    EXPECT_GT(reason.GetLength(), static_cast<int>(std::string(c.where).size()) + 5) << reason.GetString();
    EXPECT_EQ(node.GetName(), "Kept");
    EXPECT_EQ(node.GetValue(), "value");
    EXPECT_EQ(node.GetChildCount(), 1);
  }
  EXPECT_FALSE(CQorNode().LoadXML("<a>"));  // the reason is optional
  EXPECT_FALSE(CQorNode().ConvertFromXMLNode(nullptr));
}

TEST(QorNodeXml, DocumentTypesAreRefusedSoNoEntityIsExpandedOrFetched) {
  // In the first text each level repeats the one before ten times, so lol9 would stand for a
  // billion copies of "lol", three billion bytes. The other two point to a file and to a network
  // address.
  const char* cases[] = {
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE lolz [\n"
      " <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
      " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
      " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
      " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
      " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
      " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
      " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
      " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
      "]>\n"
      "<lolz>&lol9;</lolz>",
      "<!DOCTYPE a [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><a>&secret;</a>",
      "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/a.dtd\"><a/>",
  };
  for (const char* xml : cases) {
    CQorNode node;
    CString reason;
    EXPECT_FALSE(node.LoadXML(xml, &reason));
    // The reason must name the declaration, so a load that failed later, after reading the
    // entities, would not pass.
    EXPECT_NE(reason.Find("document type declarations are not accepted"), -1) << reason.GetString();
    EXPECT_EQ(node.GetChildCount(), 0);
  }
}

TEST(QorNodeXml, ShapesThatParseSuperlinearlyAreRefusedUnreadAndThoseAtTheLimitsRead) {
  CQorNode node;
  CString reason;
  EXPECT_FALSE(node.LoadXML(zylxml::testing::FortyThousandAttributes("Answer").c_str(), &reason));
  EXPECT_NE(reason.Find("attributes"), -1) << reason.GetString();
  EXPECT_EQ(node.GetChildCount(), 0);

  // Exactly at both limits, with the namespace declarations on the root and the attributes on its
  // child, the text is still read: the limits themselves are allowed.
  const std::string atTheLimits = "<Answer" +
                                  zylxml::testing::NamespaceDeclarations(zylxml::kMaxNamespaceDeclarations) + "><Code" +
                                  zylxml::testing::Attributes(zylxml::kMaxAttributesPerElement) + ">1</Code></Answer>";
  ASSERT_TRUE(node.LoadXML(atTheLimits.c_str(), &reason)) << reason.GetString();
  EXPECT_EQ(node.GetValue("Code"), "1");
}

TEST(QorNodeXml, TextOverTheSizeLimitIsRefusedUnread) {
  CString xml = "<a>";
  // The content alone fills the limit and the two tags add 7 bytes. The text is otherwise well
  // formed, so its size is the one ground for refusing it.
  xml += CString('x', static_cast<int>(CQorNode::kMaxXmlBytes));
  xml += "</a>";
  CQorNode node;
  CString reason;
  EXPECT_FALSE(node.LoadXML(xml, &reason));
  EXPECT_NE(reason.Find("limit"), -1) << reason.GetString();
}

}  // namespace
