/*
 * Checks how a CZuZavuNode stores what it is given: texts in fixed-size fields, path entries split
 * at slashes, and a raw body with its length. The text setters cut at whole GBK characters and
 * answer FALSE when something was lost. AddMultiLevelNode cuts too but still succeeds, and refuses
 * only malformed paths. The last test covers the helper that takes the server part off an account.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

TEST(ZuZavuNodeTest, FlagsStartSetAndTextsEmpty) {
  const CZuZavuNode node;
  EXPECT_TRUE(node.m_bNotice);
  EXPECT_TRUE(node.m_bNotify);
  EXPECT_EQ(node.m_nMode, 0);
  EXPECT_EQ(node.m_nLayout, 0);
  EXPECT_STREQ(node.m_szName, "");
  EXPECT_EQ(node.GetPathCount(), 0);
}

TEST(ZuZavuNodeTest, TextsAreCutToTheirFieldsAtCharacterBoundaries) {
  // size counts the terminating NUL, so a field holds size - 1 bytes of text. The std::function
  // members let one loop drive setters and fields of different sizes.
  struct Field {
    const char* what;
    std::size_t size;
    std::function<BOOL(CZuZavuNode&, LPCSTR)> set;
    std::function<const char*(const CZuZavuNode&)> read;
  };
  const Field fields[] = {
      {"name", 33, &CZuZavuNode::SetName, [](const CZuZavuNode& n) { return n.m_szName; }},
      {"route", 7, &CZuZavuNode::SetRoute, [](const CZuZavuNode& n) { return n.m_szRoute; }},
      {"error prefix", 128, &CZuZavuNode::SetErrorPrefix, [](const CZuZavuNode& n) { return n.m_szErrorPrefix; }},
      {"box title", 32, &CZuZavuNode::SetBoxTitle, [](const CZuZavuNode& n) { return n.m_szBoxTitle; }},
      {"failure text", 256, &CZuZavuNode::SetFailureText, [](const CZuZavuNode& n) { return n.m_szFailureText; }},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.what);
    CZuZavuNode node;
    const std::string fits(field.size - 1, 'a');
    EXPECT_TRUE(field.set(node, fits.c_str()));
    EXPECT_EQ(field.read(node), fits);

    // "组" is two GBK bytes; ending one byte past the room, it would be split, so it goes whole.
    const std::string prefix(field.size - 2, 'b');
    // For the route, of size 7, this is 5 + 2 = 7 bytes where 6 fit: only half the character has
    // room, so the 5 letters stay and the answer is FALSE.
    EXPECT_FALSE(field.set(node, (prefix + "组").c_str()));
    EXPECT_EQ(field.read(node), prefix);

    // Only double-byte characters: the field keeps as many whole ones as fit.
    std::string chinese;
    while (chinese.size() < field.size) chinese += "组";
    EXPECT_FALSE(field.set(node, chinese.c_str()));
    // Rounds the room down to an even number of bytes: 32 of 32 for the name, but 30 of 31 for the
    // box title.
    EXPECT_EQ(std::strlen(field.read(node)), (field.size - 1) / 2 * 2);

    // Null clears the text left by the previous step and counts as success.
    EXPECT_TRUE(field.set(node, nullptr));
    EXPECT_STREQ(field.read(node), "");
  }
}

TEST(ZuZavuNodeTest, PathEntriesSplitIntoPartsAndValue) {
  CZuZavuNode node;
  ASSERT_TRUE(node.AddMultiLevelNode("Group/GroupID", "001G00000208"));
  ASSERT_TRUE(node.AddMultiLevelNode("InfoSort", "全部"));
  // Ten parts are the most a path may have, and an empty value is accepted.
  ASSERT_TRUE(node.AddMultiLevelNode("a/b/c/d/e/f/g/h/i/j", ""));
  ASSERT_EQ(node.GetPathCount(), 3);

  const ZUZAVU_PATH_ENTRY& group = node.GetPath(0);
  EXPECT_EQ(group.GetPartCount(), 2);
  EXPECT_STREQ(group.szParts[0], "Group");
  EXPECT_STREQ(group.szParts[1], "GroupID");
  EXPECT_STREQ(group.szValue, "001G00000208");
  EXPECT_EQ(node.GetPath(1).GetPartCount(), 1);
  EXPECT_STREQ(node.GetPath(1).szValue, "全部");
  EXPECT_EQ(node.GetPath(2).GetPartCount(), 10);
  EXPECT_STREQ(node.GetPath(2).szParts[9], "j");
}

TEST(ZuZavuNodeTest, LongPartsAndValuesAreCutAndBadPathsRefused) {
  CZuZavuNode node;
  std::string longPart;
  while (longPart.size() < 40) longPart += "名";
  std::string longValue;
  while (longValue.size() < 300) longValue += "值";
  // The call succeeds although both texts are longer than their fields: 40 bytes for the part and
  // 300 for the value.
  ASSERT_TRUE(node.AddMultiLevelNode(("Users/" + longPart).c_str(), longValue.c_str()));
  EXPECT_EQ(std::strlen(node.GetPath(0).szParts[1]), 34u);  // 17 characters of 2 bytes in 35
  EXPECT_EQ(std::strlen(node.GetPath(0).szValue), 254u);    // 127 characters in 255

  // Besides null and the empty path, these have an empty part at the start, the end or the middle,
  // or eleven parts.
  const char* refused[] = {nullptr, "", "/Group", "Group/", "Group//ID", "a/b/c/d/e/f/g/h/i/j/k"};
  for (const char* path : refused) {
    EXPECT_FALSE(node.AddMultiLevelNode(path, "v")) << (path ? path : "null");
  }
  // Only the entry added above remains, so a refused path leaves nothing behind.
  EXPECT_EQ(node.GetPathCount(), 1);
}

TEST(ZuZavuNodeTest, RawBodyKeepsTheGivenLength) {
  CZuZavuNode node;
  // The length cuts the text after "<Business>", which is 10 bytes. A length beyond the text, such
  // as 100 for "short", falls back to the text's own 5, and null or a negative length gives 0.
  node.SetRawBody("<Business><A>1</A></Business>", 10);
  EXPECT_EQ(node.m_strRawBody, "<Business>");
  EXPECT_EQ(node.m_nRawLength, 10);
  node.SetRawBody("short", 100);
  EXPECT_EQ(node.m_nRawLength, 5);
  node.SetRawBody(nullptr, 4);
  EXPECT_EQ(node.m_nRawLength, 0);
  node.SetRawBody("text", -1);
  EXPECT_EQ(node.m_nRawLength, 0);
}

// The cut is at the first @, so "a@b@c" gives "a" and "@server" gives an empty text; null is read
// as empty.
TEST(RemoveStrServerTest, KeepsTheAccountBeforeTheServerPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"alice@branch.example", "alice"}, {"张三@营业部", "张三"}, {"bob", "bob"},
      {"@server", ""}, {"", ""}, {nullptr, ""}, {"a@b@c", "a"}};
  for (const auto& [account, expected] : cases) {
    EXPECT_STREQ(CZylQorQQBaseFunction::Remove_StrServer(account), expected) << (account ? account : "null");
  }
}

}  // namespace
