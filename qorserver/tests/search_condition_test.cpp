// The user search's condition read into its parts, and every other text refused.
#include <gtest/gtest.h>

#include "SearchCondition.h"

namespace qorserver {
namespace {

TEST(SearchConditionTest, TheFieldKeywordAndSortGroupAreReadOut) {
  const struct {
    const char* text;
    SearchCondition expected;
  } cases[] = {
      {"U.UserAccount = 'user007'", {"UserAccount", "user007", false, ""}},
      {"UserID='001001000001'", {"UserID", "001001000001", false, ""}},
      {"U.Name LIKE '张%'", {"Name", "张", true, ""}},
      {"U.Email like 'a''b%'", {"Email", "a'b", true, ""}},
      {"U.Tel LIKE '50\\%\\_\\\\%' ESCAPE '\\'", {"Tel", "50%_\\", true, ""}},
      {"U.CardID LIKE '%'", {"CardID", "", true, ""}},
      {"MobileTel = '138' AND U.BelongGroupID = '001001G00003'", {"MobileTel", "138", false, "001001G00003"}},
      {"U.UserAccount = '吴_'", {"UserAccount", "吴_", false, ""}},
      {"U.Name LIKE '吴\\%' ESCAPE '|'", {"Name", "吴\\", true, ""}},
      {"U.Email LIKE 'a!%b!_c!!%' ESCAPE '!'", {"Email", "a%b_c!", true, ""}},
  };
  for (const auto& c : cases) {
    std::string whyNot;
    const std::optional<SearchCondition> condition = ParseSearchCondition(c.text, whyNot);
    ASSERT_TRUE(condition) << c.text;
    EXPECT_EQ(condition->field, c.expected.field) << c.text;
    EXPECT_EQ(condition->keyword, c.expected.keyword) << c.text;
    EXPECT_EQ(condition->prefix, c.expected.prefix) << c.text;
    EXPECT_EQ(condition->belongGroupID, c.expected.belongGroupID) << c.text;
    EXPECT_EQ(whyNot, "");
  }
}

TEST(SearchConditionTest, AnythingElseIsRefused) {
  const char* const refused[] = {
      "",
      "U.Password = 'x'",                              // no field of the search
      "U.UserAccountX = 'x'",                          // a longer name
      "U.UserAccount = 'x' OR 1=1",                    // more than the comparison
      "U.UserAccount = 'x'; DROP TABLE dbo.Users",     // a second statement
      "U.UserAccount = 'x",                            // an open quote
      "U.UserAccount LIKE 'us_r%'",                    // a wildcard inside
      "U.UserAccount LIKE 'user'",                     // no wildcard at the end
      "U.UserAccount LIKE '%user%'",                   // a wildcard in front
      "U.UserAccount LIKE 'a\\%' ESCAPE 'ab'",         // an escape of two characters
      "U.UserAccount = 'a\tb'",                        // a control character
      "U.UserAccount = 'a' AND U.Status = 'b'",        // another condition
  };
  for (const char* text : refused) {
    std::string whyNot;
    EXPECT_FALSE(ParseSearchCondition(text, whyNot)) << text;
    EXPECT_EQ(whyNot, "无效的查询条件") << text;
  }
}

}  // namespace
}  // namespace qorserver
