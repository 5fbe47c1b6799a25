// The recipient rule and the contact index over the copies of the messaging module's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "postwick_test_support.h"

namespace {

using namespace postwick_test;

// Checks how typed recipients become shown names, first through the whole module and then on the
// contact index alone. The fixture fills tables_, starts the module over them, logs in and calls
// InitMailFolders, after which the resource object answers from its own copies of the contacts and
// groups. Later changes to tables_ therefore show only after another fetch. The ContactIndexTest
// cases need no host: they hand made-up rows to Rebuild and ask Find, Search and m_Index directly.
class RecipientsTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    // The rows stand out of id order, and the user's own id is in none of them, so its "mailuser"
    // in the tests comes from the login and not from this table.
    tables_.contacts = {
        Contact("001001000003", "王五"),
        Contact("001001000002", "李四"),
        Contact("001001000004", ""),                 // no nickname
        Contact("002001000005", "not a user id"),    // 12 characters, not "001"
        Contact("00100100006", "eleven"),            // 11 characters
        Contact("0010010000077", "thirteen"),        // 13 characters
        Contact("001001000002", "李四"),             // the same user in a second group
    };
    tables_.groups = {Group("001G01", "同事"), Group("001G02", "朋友")};
    module_ = std::make_unique<PostwickUnderHost>(&tables_);
    ASSERT_TRUE(module_->LogIn());
    resource_ = module_->Resource();
    resource_->InitMailFolders();
  }
  void TearDown() override {
    // The host shuts down here, while tables_, the test's folders and the manual clock still
    // exist.
    module_.reset();
    PostwickRootTest::TearDown();
  }

  MessagingTables tables_;
  std::unique_ptr<PostwickUnderHost> module_;
  // Owned by the host inside module_; it dangles once module_ is reset.
  CPostwickResource* resource_ = nullptr;
};

TEST_F(RecipientsTest, NormalizeRecipientsResolvesUserIdsAndDropsEmptyItems) {
  // An item is looked up only when it has exactly 12 characters and begins with "001". The ids of
  // the wrong form do stand in the table with a nickname, so their staying as typed shows that the
  // form decides. "0010010000011" begins with all 12 characters of the own id, which catches a
  // comparison by prefix.
  const struct {
    const char* name;
    const char* list;
    const char* shown;
  } cases[] = {
      {"empty", "", ""},
      {"the own id: the account without server part", "001001000001", "mailuser"},
      {"a known id: the nickname", "001001000002", "李四"},
      {"an unknown id stays", "001001000009", "001001000009"},
      {"a known id without nickname stays", "001001000004", "001001000004"},
      {"12 characters not beginning 001 stay", "002001000005", "002001000005"},
      {"11 characters stay", "00100100006", "00100100006"},
      {"13 characters stay", "0010010000077", "0010010000077"},
      {"13 characters beginning with the own id stay", "0010010000011", "0010010000011"},
      {"a name stays", "someone@zylmar", "someone@zylmar"},
      {"a leading comma", ",001001000002", "李四"},
      {"a trailing comma", "001001000002,", "李四"},
      {"two commas in a row count as one", "001001000002,,001001000003", "李四,王五"},
      {"only commas", ",,,", ""},
      {"mixed, in order", "x,001001000003,001001000001,001001000009", "x,王五,mailuser,001001000009"},
  };
  for (const auto& c : cases) EXPECT_EQ(resource_->NormalizeRecipients(c.list), c.shown) << c.name;
}

TEST_F(RecipientsTest, ResolveRecipientChangesOnlyUserIds) {
  const struct {
    const char* item;
    const char* resolved;
  } cases[] = {{"001001000002", "李四"}, {"001001000001", "mailuser"}, {"李四", "李四"}, {"", ""}};
  for (const auto& c : cases) {
    CString item = c.item;
    // The item is changed in place, so it is a copy made afresh for each case.
    resource_->ResolveRecipient(item);
    EXPECT_EQ(item, c.resolved) << c.item;
  }
}

TEST_F(RecipientsTest, TablesAreCopiedSoTheMessagingModuleMayReplaceThem) {
  const std::vector<FRIEND_INFO> replaced = {Contact("001001000002", "新名字"), Contact("001001000008", "赵六")};
  // Two rows fit into the buffer that held seven, so this can overwrite the old rows where they
  // lie. An index still pointing there would show the new name at once.
  tables_.contacts = replaced;
  tables_.contacts.shrink_to_fit();  // the rows fetched before are freed
  tables_.groups.clear();
  tables_.groups.shrink_to_fit();

  // 001001000002 keeps its old nickname, and 001001000008, which is only in the new table, is
  // still unknown and stays an id.
  EXPECT_EQ(resource_->NormalizeRecipients("001001000002,001001000008"), "李四,001001000008")
      << "the copy of the last fetch answers until the next";
  ASSERT_EQ(resource_->Groups().size(), 2u);
  EXPECT_EQ(resource_->Groups()[1].strName, "朋友");

  // The refresh goes in by the module's name and code, as the host sends it, and fetches contacts
  // and groups anew; the emptied group table must empty the copy too.
  CZylDataChannelCtrl::GetResourceData("Postwick", CPostwickResource::kCodeRefreshFolders, 0, 0, nullptr, 0, nullptr);
  EXPECT_EQ(resource_->NormalizeRecipients("001001000002,001001000008"), "新名字,赵六");
  EXPECT_TRUE(resource_->Groups().empty());
}

TEST_F(RecipientsTest, GroupCopiesKeepNoTreeItemOfTheMessagingModule) {
  // The handle is a made-up value that is only compared. The second InitMailFolders is needed to
  // fetch the changed row, and the count staying at 2 shows that a fetch replaces the copy instead
  // of adding to it.
  tables_.groups[0].hItem = reinterpret_cast<HANDLE>(0x1234);
  resource_->InitMailFolders();
  ASSERT_EQ(resource_->Groups().size(), 2u);
  EXPECT_EQ(resource_->Groups()[0].strGroupID, "001G01");
  EXPECT_EQ(resource_->Groups()[0].hItem, nullptr);
}

TEST_F(RecipientsTest, WithoutTheMessagingModuleEveryIdStaysAsTyped) {
  // The fixture's module must go first, since there can be only one resource object per process.
  // The own id still resolves below, as it needs no contact table.
  module_.reset();
  PostwickUnderHost alone;  // no "Murmelo"
  ASSERT_TRUE(alone.LogIn());
  alone.Resource()->InitMailFolders();
  EXPECT_EQ(alone.Resource()->m_ContactIndex.Count(), 0);
  EXPECT_EQ(alone.Resource()->NormalizeRecipients("001001000002,001001000001"), "001001000002,mailuser");
}

// The index alone, over tables of 0, 1 and many rows.

// The 12-character user id "0010000" followed by value in five digits.
std::string UserIdOf(int value) {
  // value must lie between 0 and 99999, because a sixth digit would make the unsigned 5 -
  // digits.size() wrap round. For example, 20 gives "001000000020".
  const std::string digits = std::to_string(value);
  return "0010000" + std::string(5 - digits.size(), '0') + digits;
}

// Contact number n (from 0) has the id of (n + 1) * 10 and the nickname "n<n>"; the table order is shuffled.
std::vector<FRIEND_INFO> ManyContacts(int count) {
  std::vector<FRIEND_INFO> rows;
  for (int i = 0; i < count; ++i) {
    // 37 is prime, so the numbers 0 to count - 1 come up once each unless count is a multiple of
    // 37. With 20 rows they run 0, 17, 14, 11 and so on; with three rows or fewer they stay in
    // order.
    const int number = (i * 37) % count;
    rows.push_back(Contact(UserIdOf((number + 1) * 10), "n" + std::to_string(number)));
  }
  return rows;
}

TEST(ContactIndexTest, FindsEveryRowAndNothingBetween) {
  const struct {
    const char* name;
    int count;
  } cases[] = {{"no rows", 0}, {"one row", 1}, {"two rows", 2}, {"many rows", 100}};
  for (const auto& c : cases) {
    const std::vector<FRIEND_INFO> rows = ManyContacts(c.count);
    CMailContactIndex index;
    index.Rebuild(rows.data(), c.count);
    ASSERT_EQ(index.Count(), c.count) << c.name;
    for (int number = 0; number < c.count; ++number) {
      const std::string id = UserIdOf((number + 1) * 10);
      const FRIEND_INFO* found = index.Find(CString(id));
      ASSERT_NE(found, nullptr) << c.name << " " << id;
      EXPECT_EQ(found->strNickname, CString("n" + std::to_string(number))) << c.name;
      // The ids lie 10 apart, so adding 5 hits the gap after each one. With two rows, 10 and 20,
      // the probes are 15 and 25, the last one beyond the end.
      const std::string between = UserIdOf((number + 1) * 10 + 5);
      EXPECT_EQ(index.Find(CString(between)), nullptr) << c.name << " " << between;
    }
    // In turn: empty, below the first id, above the last, and the first id with one more
    // character. For "no rows" these are the only lookups, as the loop above doesn't run.
    for (const char* absent : {"", "001000000000", "001000009999", "0010000000100"})
      EXPECT_EQ(index.Find(absent), nullptr) << c.name << " " << absent;
  }
}

TEST(ContactIndexTest, NullTableOrNegativeCountIsEmpty) {
  const std::vector<FRIEND_INFO> rows = ManyContacts(3);
  CMailContactIndex index;
  index.Rebuild(nullptr, 3);
  EXPECT_EQ(index.Count(), 0);
  // Here the table is valid and only the count is wrong, the reverse of the call before.
  index.Rebuild(rows.data(), -1);
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.Find("001000000010"), nullptr);
  // The range comes from the caller, not from Count(), so Search has to cope with positions the
  // empty index doesn't have.
  EXPECT_EQ(index.Search(0, 2, "001000000010"), -1) << "positions beyond the index";
}

TEST(ContactIndexTest, IndexAscendsByUserId) {
  const std::vector<FRIEND_INFO> rows = ManyContacts(20);
  CMailContactIndex index;
  index.Rebuild(rows.data(), 20);
  // Checked first, because an empty or short index would pass as sorted too.
  ASSERT_EQ(index.m_Index.size(), 20u);
  // m_Index holds row numbers into Rows(), so the ids are compared through it while the rows keep
  // their table order. All ids have 12 digits, so text order is also number order.
  EXPECT_TRUE(std::ranges::is_sorted(index.m_Index, {}, [&](int row) {
    return std::string(index.Rows()[static_cast<std::size_t>(row)].szUserID);
  }));
}

}  // namespace
