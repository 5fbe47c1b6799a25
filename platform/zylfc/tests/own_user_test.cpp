/*
 * Checks the one own-user record the host keeps: how OwnUserOfLoginAnswer builds it from a login
 * answer, how its items are read back through GetZylQorSystemInformation, and which calls empty
 * it. SetOwnUser stores a record, and OwnRecord gathers it again field by field, so one comparison
 * covers all the fields. The record outlives a single call, so the order of setting, reading and
 * clearing matters within a test.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "host_services_test_support.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using Channel = CZylDataChannelCtrl;
using OwnUserTest = HostServicesTest;

const zylfc::OwnUser kDemoUser{"演示用户", "demo@zylmar", "001001000001", "demo@zylmar", 12};

// Starts from a text no user has: an item that leaves the field alone gives "before", so an empty
// result proves the field was cleared.
CString TextOf(int item) {
  CString field = "before";
  Channel::GetZylQorSystemInformation(item, 0, reinterpret_cast<LPARAM>(&field));
  return field;
}

// The pointer travels as a plain LPARAM, so the variable must have the 64-bit type the item
// writes; -999 shows up when nothing is written.
std::int64_t FaceOf() {
  std::int64_t face = -999;
  Channel::GetZylQorSystemInformation(zylfc::kSystemInfoOwnFace, 0, reinterpret_cast<LPARAM>(&face));
  return face;
}

// The own record as the messaging panel fills it when it opens the user's document without a server login.
zylfc::OwnUser OwnRecord() {
  return {TextOf(zylfc::kSystemInfoOwnName).GetString(), TextOf(zylfc::kSystemInfoOwnNickname).GetString(),
          TextOf(zylfc::kSystemInfoOwnUserId).GetString(), TextOf(zylfc::kSystemInfoOwnAccount).GetString(),
          FaceOf()};
}

TEST_F(OwnUserTest, TheLoginAnswersUserNodeGivesTheOwnUser) {
  const struct {
    const char* name;
    const char* face;  // null: no Face node
    std::int64_t expectedFace;
  } cases[] = {
      {"a face number", "12", 12},
      {"the custom picture", "85", 85},
      {"a negative number keeps its sign", "-3", -3},
      {"digits up to the first other character", " 7x", 7},
      {"no digits", "none", 0},
      {"past int", "99999999999", std::numeric_limits<int>::max()},
      {"no Face node", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQorNode answer("Answer");
    answer.AddMultiLevelNode("User/UserAccount", "demo@zylmar");
    answer.AddMultiLevelNode("User/UserID", "001001000001");
    answer.AddMultiLevelNode("User/Name", "演示用户");
    if (c.face) answer.AddMultiLevelNode("User/Face", c.face);
    zylfc::OwnUser expected = kDemoUser;
    expected.face = c.expectedFace;
    EXPECT_EQ(zylfc::OwnUserOfLoginAnswer(answer), expected);
  }
  EXPECT_EQ(zylfc::OwnUserOfLoginAnswer(CQorNode("Answer")), zylfc::OwnUser{}) << "no User node";
}

TEST_F(OwnUserTest, TheOwnUsersItemsFillTheFieldsTheyPointTo) {
  EXPECT_EQ(OwnRecord(), zylfc::OwnUser{}) << "before the host knows the user, every field is emptied";
  zylfc::SetOwnUser(kDemoUser);
  EXPECT_EQ(OwnRecord(), kDemoUser);
  EXPECT_STREQ(Channel::GetZylQorSystemInformation(zylfc::kSystemInfoOwnName), "演示用户") << "the text is answered";
  // Without an out pointer the answer itself is the address of the 64-bit number.
  EXPECT_EQ(*reinterpret_cast<const std::int64_t*>(Channel::GetZylQorSystemInformation(zylfc::kSystemInfoOwnFace)),
            12);

  CString untouched = "untouched";
  Channel::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome, 0, reinterpret_cast<LPARAM>(&untouched));
  EXPECT_EQ(untouched, "untouched") << "other items leave the out pointer alone";
}

TEST_F(OwnUserTest, LogoutAndResetForgetTheOwnUser) {
  zylfc::SetOwnUser(kDemoUser);
  zylfc::ClearUserFolders();
  EXPECT_EQ(OwnRecord(), zylfc::OwnUser{});
  // Set again because the first clearing already emptied the record; otherwise the check after the
  // reset would pass whatever the reset does.
  zylfc::SetOwnUser(kDemoUser);
  zylfc::ResetHostInformation();
  EXPECT_EQ(OwnRecord(), zylfc::OwnUser{});
}

}  // namespace
