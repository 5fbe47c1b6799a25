// The workroom's server held to the model of who may do what (RightsModel.h): generated workrooms with nested
// workrooms, users holding random rights, and sequences of requests of every kind by random users, each answer
// compared with what the model says, and after each step requests the model refuses tried and refused, and the
// database compared with the model's data.  Seeded: a failing sequence names its seed, which
// QORSERVER_RIGHTS_SEED=<seed> runs alone.  A second test sends rounds of requests at once from several
// connections, holds their answers to some serial order of them, and at each quiet point the server's online
// users, group lists, group tree and rights decisions of both kinds to a fresh load of the database and to the
// model, and what every user is answered for every category's rights list and for the join requests to the
// model (QORSERVER_ROUNDS_SEED=<seed>).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RightsModel.h"
#include "WorkroomServerTest.h"
#include "keelbrin/OnlineUser.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/XmlDocument.h"
#include "qorserver/QorServer.h"

namespace qorserver {
namespace {

using keelbrin::testing::LoadAnswer;
using keelbrin::testing::Utf8;
using namespace qorserver::model;

constexpr unsigned kSequences = 200;
constexpr int kSteps = 12;
constexpr int kProbesPerStep = 2;
// The sequences of rounds of requests sent at once, and their rounds.
constexpr unsigned kRoundSequences = 16;
constexpr int kRounds = 8;

constexpr char kUnknownGroup[] = "001001G09999";
constexpr char kUnknownUser[] = "001001009999";
constexpr char kApplication[] = "申请加入";
constexpr char kInvitation[] = "邀请加入";
constexpr unsigned kRights[] = {kCommit, kDelete, kModify, kBrowse, kRead, kAssign, kStat, kManage};
constexpr char kRootSort[] = "001001C00001";
constexpr char kUnknownSort[] = "001001C09999";
// The information rights the category requests name, and others a record may hold.
constexpr unsigned kInfoRights[] = {kSee, kRead, kCommit, kDelete, kModify, kAssign, kCreateChildSort};

// What the server must answer: the model's refusal (-100), any failure (the request's data is wrong, whoever
// asks: a refusal is as good), or success.
enum class Outcome { kRefused, kFails, kSucceeds };
constexpr const char* kOutcomeNames[] = {"refused", "fails", "succeeds"};

Outcome Expect(bool allowed, bool valid) {
  if (!valid) return Outcome::kFails;
  return allowed ? Outcome::kSucceeds : Outcome::kRefused;
}

std::string Text(const CXmlDocument& answer, const std::string& path) {
  return answer.SelectSingleNode("Response/" + path).GetText();
}

std::vector<std::string> Column(const CXmlDocument& answer, const std::string& path) {
  std::vector<std::string> column;
  for (const CXmlNode& node : answer.SelectNodes("Response/Business/" + path)) column.push_back(node.GetText());
  std::sort(column.begin(), column.end());
  return column;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + " ";
  return joined;
}

// A difference of a listed column from the model's, or empty.
std::string ColumnIs(const CXmlDocument& answer, const std::string& path, std::vector<std::string> expected) {
  std::sort(expected.begin(), expected.end());
  const std::vector<std::string> listed = Column(answer, path);
  return listed == expected ? "" : path + " lists [" + Joined(listed) + "], the model [" + Joined(expected) + "]";
}

std::string Element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

std::string GroupID(int number) {
  std::string digits = std::to_string(number);
  return "001001G" + std::string(5 - digits.size(), '0') + digits;
}
std::string UserID(int number) {
  std::string digits = std::to_string(number);
  return "001001" + std::string(6 - digits.size(), '0') + digits;
}

class Rng {
 public:
  explicit Rng(unsigned seed) : m_engine(seed) {}
  unsigned Below(unsigned n) { return static_cast<unsigned>(m_engine() % n); }
  bool Chance(unsigned percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<unsigned>(items.size()))];
  }
  // A key of a map.
  template <typename Map>
  const std::string& PickKey(const Map& map) {
    return std::next(map.begin(), Below(static_cast<unsigned>(map.size())))->first;
  }
  std::string Digest() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digest;
    for (int n = 0; n < 32; ++n) digest += kHex[Below(16)];
    return digest;
  }

 private:
  std::mt19937 m_engine;
};

template <typename Map>
std::vector<std::string> Keys(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& each : map) keys.push_back(each.first);
  return keys;
}

unsigned SomeBits(Rng& rng) {
  unsigned bits = 0;
  for (const unsigned right : kRights) {
    if (rng.Chance(40)) bits |= right;
  }
  return bits;
}
unsigned SomeInfoBits(Rng& rng) {
  unsigned bits = 0;
  for (const unsigned right : kInfoRights) {
    if (rng.Chance(45)) bits |= right;
  }
  return bits;
}

std::string SortID(int number) {
  std::string digits = std::to_string(number);
  return "001001C" + std::string(5 - digits.size(), '0') + digits;
}

// The world a sequence starts from: a root workroom, one or two nested in it, users in random sort groups and
// memberships, random rights held by users and groups, join requests and a service per workroom, a tree of
// categories and random information rights held by users and groups on them.
struct Generated {
  World world;
  int nextRightID = 1;
  int nextInfoRightID = 1;
  std::vector<std::string> groupRows;  // the order the database gets the groups in; empty: by id
  std::set<std::string> loggedOut;  // users a request took offline, whose connections log in again
};

Generated Generate(Rng& rng) {
  Generated generated;
  World& world = generated.world;
  const int groups = 6 + static_cast<int>(rng.Below(5));
  world.parents[GroupID(1)] = "";
  for (int n = 2; n <= groups; ++n) world.parents[GroupID(n)] = GroupID(1 + static_cast<int>(rng.Below(n - 1)));
  const std::vector<std::string> groupIDs = Keys(world.parents);
  generated.groupRows = groupIDs;
  for (std::size_t n = groupIDs.size() - 1; n > 0; --n)
    std::swap(generated.groupRows[n], generated.groupRows[rng.Below(static_cast<unsigned>(n) + 1)]);

  const int users = 6 + static_cast<int>(rng.Below(4));
  for (int n = 1; n <= users; ++n) {
    const std::string id = UserID(n);
    world.users[id] = {"u" + id.substr(9), rng.Pick(groupIDs), rng.Digest(), "44" + id, "name" + id.substr(9)};
    world.memberships.insert({id, world.users[id].sortGroup});
    for (unsigned more = rng.Below(3); more > 0; --more) world.memberships.insert({id, rng.Pick(groupIDs)});
  }

  world.workrooms.push_back({"001001W00001", GroupID(1), rng.Pick(groupIDs), UserID(1)});
  const int nested = 1 + static_cast<int>(rng.Below(2));
  for (int n = 2; n <= nested + 1; ++n) {
    const std::string group = GroupID(2 + static_cast<int>(rng.Below(groups - 1)));
    std::vector<std::string> tree;
    for (const std::string& each : groupIDs) {
      if (world.IsWithin(each, group)) tree.push_back(each);
    }
    world.workrooms.push_back({"00" + std::to_string(n) + "001W00001", group, rng.Pick(tree), UserID(n)});
  }
  for (const Workroom& workroom : world.workrooms) world.services.push_back({"S" + workroom.id.substr(2, 1), workroom.id});

  for (int n = 4 + static_cast<int>(rng.Below(6)); n > 0; --n) {
    const bool userHolder = rng.Chance(70);
    const std::string holder = userHolder ? rng.PickKey(world.users) : rng.Pick(groupIDs);
    const std::string target = rng.Pick(groupIDs);
    if (world.FindOpRight(userHolder, holder, target) != nullptr) continue;
    world.opRights.push_back({generated.nextRightID++, userHolder, holder, target, SomeBits(rng)});
  }
  for (int n = 1; n <= 3; ++n) {
    world.joinRequests.push_back({n, rng.Pick(world.workrooms).id, rng.PickKey(world.users), rng.Chance(80)});
  }

  const int sorts = 4 + static_cast<int>(rng.Below(3));
  world.sorts[SortID(1)] = "";
  for (int n = 2; n <= sorts; ++n) world.sorts[SortID(n)] = SortID(1 + static_cast<int>(rng.Below(n - 1)));
  const std::vector<std::string> sortIDs = Keys(world.sorts);
  for (int n = 4 + static_cast<int>(rng.Below(6)); n > 0; --n) {
    const bool userHolder = rng.Chance(50);
    const std::string holder = userHolder ? rng.PickKey(world.users) : rng.Pick(groupIDs);
    const std::string sort = rng.Pick(sortIDs);
    if (world.FindInfoRight(userHolder, holder, sort) != nullptr) continue;
    world.infoRights.push_back({generated.nextInfoRightID++, userHolder, holder, sort, SomeInfoBits(rng)});
  }
  return generated;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The SQL that puts the world into the workroom's database in place of what it held.
std::string LoadSql(const Generated& generated) {
  const World& world = generated.world;
  std::ostringstream sql;
  // Deleted rather than truncated, which would have the server's connections plan their procedures anew.
  for (const char* table : {"UserGroup", "UserBelong", "Users", "Workroom", "OpRight", "InfoRight", "InfoSort",
                            "JoinRequest", "Service", "AutoNotify"})
    sql << "DELETE FROM dbo." << table << ";";
  for (const auto& [table, column] :
       {std::pair{"UserGroup", "ord"}, {"OpRight", "ord"}, {"InfoRight", "ord"}, {"JoinRequest", "id"}})
    sql << "SELECT setval(pg_get_serial_sequence('dbo." << table << "', '" << column << "'), 1, false);";
  sql << "UPDATE dbo.IdNumber SET last = CASE kind WHEN 'user' THEN 999 ELSE 99 END;";
  for (const auto& [sort, parent] : world.sorts) {
    const bool hasChildren = std::any_of(world.sorts.begin(), world.sorts.end(),
                                         [&](const auto& each) { return each.second == sort; });
    sql << "INSERT INTO dbo.InfoSort (code, name, parent_code, has_children, sort_no, stored_by) VALUES ("
        << Quoted(sort) << ", 'c', " << (parent.empty() ? "NULL" : Quoted(parent)) << ", " << (hasChildren ? 1 : 0)
        << ", 1, 'T');";
  }
  for (const InfoRightRecord& right : world.infoRights) {
    sql << "INSERT INTO dbo.InfoRight (sort_code, principal_id, principal_type, rights) VALUES (" << Quoted(right.sort)
        << ", " << Quoted(right.holder) << ", " << (right.userHolder ? 1 : 0) << ", " << right.bits << ");";
  }
  for (const std::string& group : generated.groupRows.empty() ? Keys(world.parents) : generated.groupRows) {
    const std::string& parent = world.parents.at(group);
    sql << "INSERT INTO dbo.UserGroup (id, name, parent_id, has_children, level) VALUES (" << Quoted(group) << ", "
        << Quoted(group.substr(7)) << ", " << (parent.empty() ? "NULL" : Quoted(parent)) << ", "
        << (world.HasChildren(group) ? 1 : 0) << ", " << world.Chain(group).size() - 1 << ");";
  }
  for (const auto& [id, user] : world.users) {
    sql << "INSERT INTO dbo.Users (user_id, account, name, belong_group_id, password, card_id, tel, mobile, email) "
           "VALUES ("
        << Quoted(id) << ", " << Quoted(user.account) << ", " << Quoted(user.name) << ", " << Quoted(user.sortGroup)
        << ", " << Quoted(user.password) << ", " << Quoted(user.card) << ", '0755', '138', 'e@example.com');";
  }
  for (const auto& [user, group] : world.memberships)
    sql << "INSERT INTO dbo.UserBelong (user_id, group_id) VALUES (" << Quoted(user) << ", " << Quoted(group) << ");";
  for (const Workroom& workroom : world.workrooms) {
    sql << "INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, serv_group_id, admin_user_id, "
           "info_sort_id, table_name, allow_join, allow_apply, has_info_sort) VALUES ("
        << Quoted(workroom.id) << ", 'w', " << Quoted(workroom.group) << ", " << Quoted(workroom.group) << ", "
        << Quoted(workroom.memberGroup) << ", " << Quoted(workroom.group) << ", " << Quoted(workroom.administrator)
        << ", '001001C00001', 'WR', 1, 1, 0);";
  }
  for (const OpRightRecord& right : world.opRights) {
    sql << "INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES ('G', "
        << Quoted(right.holder) << ", " << Quoted(right.target) << ", " << (right.userHolder ? 1 : 0) << ", "
        << right.bits << ");";
  }
  for (const JoinRequest& request : world.joinRequests) {
    sql << "INSERT INTO dbo.JoinRequest (workroom_id, user_id, op, request_time, reply_time, accept) VALUES ("
        << Quoted(request.workroom) << ", " << Quoted(request.user) << ", '" << kApplication << "', localtimestamp, "
        << (request.pending ? "NULL, NULL" : "localtimestamp, 0") << ");";
  }
  for (const Service& service : world.services) {
    sql << "INSERT INTO dbo.Service (id, workroom_id, name, type, password) VALUES (" << Quoted(service.id) << ", "
        << Quoted(service.workroom) << ", 's', 't', 'secret');";
  }
  return sql.str();
}

// What the database holds, as World::Digest writes it.
constexpr char kDigestSql[] =
    "SELECT coalesce(string_agg(line, E'\\n' ORDER BY line COLLATE \"C\") || E'\\n', '') FROM ("
    "SELECT 'G ' || id || ' ' || coalesce(parent_id, '') FROM dbo.UserGroup "
    "UNION ALL SELECT 'U ' || user_id || ' ' || account || ' ' || belong_group_id || ' ' || password FROM dbo.Users "
    "UNION ALL SELECT 'B ' || user_id || ' ' || group_id FROM dbo.UserBelong "
    "UNION ALL SELECT 'R ' || ord || ' ' || principal_type || ' ' || principal_id || ' ' || coalesce(target_code, '') "
    "|| ' ' || rights FROM dbo.OpRight "
    "UNION ALL SELECT 'J ' || id || ' ' || workroom_id || ' ' || user_id || ' ' || "
    "CASE WHEN accept IS NULL THEN 't' ELSE 'f' END FROM dbo.JoinRequest "
    "UNION ALL SELECT 'C ' || code || ' ' || coalesce(parent_code, '') FROM dbo.InfoSort "
    "UNION ALL SELECT 'I ' || ord || ' ' || principal_type || ' ' || principal_id || ' ' || sort_code || ' ' || rights "
    "FROM dbo.InfoRight "
    "UNION ALL SELECT 'S ' || id || ' ' || workroom_id FROM dbo.Service "
    "UNION ALL SELECT 'W ' || id || ' ' || group_id || ' ' || member_group_id || ' ' || admin_user_id FROM dbo.Workroom) "
    "lines(line)";

// One request by one user, with what the model says of it.
struct Request {
  std::string operation;
  std::string body;
  Outcome expected = Outcome::kRefused;
  // On success: what the model changes, given the answer.
  std::function<void(Generated&, const CXmlDocument&)> apply = {};
  // On success: how the answer differs from what the model says it must read, or empty.
  std::function<std::string(const CXmlDocument&)> check = {};
};

// The state a request is made in: the world, who asks, and the objects a written step names, which the
// request takes, in order, before it picks any.
struct Asking {
  Rng& rng;
  Generated& generated;
  const std::string& user;
  std::vector<std::string> picks = {};
  // When set, the objects not given as picks are chosen with this generator and written down in chosen, so the
  // request can be made again on another state of the world, naming the same objects (chosen as the picks)
  // with the same other values (a copy of rng).
  Rng* objects = nullptr;
  std::vector<std::string> chosen = {};
  const World& world() const { return generated.world; }
  Rng& ObjectRng() { return objects != nullptr ? *objects : rng; }
  bool Picked(std::string& object) {
    if (picks.empty()) return false;
    object = picks.front();
    picks.erase(picks.begin());
    return true;
  }
  std::string Chosen(std::string object) {
    if (objects != nullptr) chosen.push_back(object);
    return object;
  }
};

// Yes in percent of the cases, or as the written step says ("Tr" or "Fa").
bool Decide(Asking& a, unsigned percent) {
  std::string decision;
  if (a.Picked(decision)) return decision == "Tr";
  return a.Chosen(a.ObjectRng().Chance(percent) ? "Tr" : "Fa") == "Tr";
}

// A group or user of the world, now and then one that does not exist.
std::string SomeGroup(Asking& a) {
  std::string group;
  if (a.Picked(group)) return group;
  Rng& rng = a.ObjectRng();
  return a.Chosen(rng.Chance(8) ? kUnknownGroup : rng.PickKey(a.world().parents));
}
std::string SomeUser(Asking& a) {
  std::string user;
  if (a.Picked(user)) return user;
  Rng& rng = a.ObjectRng();
  return a.Chosen(rng.Chance(8) || a.world().users.empty() ? kUnknownUser : rng.PickKey(a.world().users));
}

std::string GroupBody(const std::string& idElement, const std::string& group) {
  return "<Group><Name>n</Name><Desc/>" + Element(idElement, group) +
         "<Alias/><IsSortGroup>Fa</IsSortGroup><IsWorkroom>Fa</IsWorkroom></Group>";
}

Request AddGroup(Asking& a) {
  const std::string parent = SomeGroup(a);
  Request request{"AddGroup", GroupBody("SupGroupID", parent), Expect(a.world().MayOnGroup(a.user, kCommit, parent), true)};
  request.apply = [parent](Generated& g, const CXmlDocument& answer) {
    g.world.parents[Text(answer, "Business/Group/GroupID")] = parent;
  };
  return request;
}

Request ModGroup(Asking& a) {
  const std::string group = SomeGroup(a);
  return {"ModGroup", GroupBody("GroupID", group), Expect(a.world().MayOnGroup(a.user, kModify, group), true)};
}

Request DelGroup(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  const bool sortGroup = std::any_of(world.users.begin(), world.users.end(),
                                     [&](const auto& user) { return user.second.sortGroup == group; });
  const bool valid = !world.HasGroup(group) ||
                     (!world.parents.at(group).empty() && !world.HasChildren(group) && !sortGroup);
  Request request{"DelGroup", "<Group>" + Element("GroupID", group) + "</Group>",
                  Expect(world.MayOnGroup(a.user, kDelete, group) && world.MayTakeMembersOut(a.user, group), valid)};
  request.apply = [group](Generated& g, const CXmlDocument&) {
    g.world.parents.erase(group);
    std::erase_if(g.world.memberships, [&](const auto& membership) { return membership.second == group; });
  };
  return request;
}

Request MoveGroup(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  const std::string parent = SomeGroup(a);
  const bool known = world.HasGroup(group) && world.HasGroup(parent);
  const bool valid = !known || (!world.parents.at(group).empty() && !world.IsWithin(parent, group));
  Request request{"MoveGroup",
                  "<Group>" + Element("GroupID", group) + "</Group><SupGroup>" + Element("GroupID", parent) + "</SupGroup>",
                  Expect(known && world.MayMoveGroup(a.user, group, parent) && world.MayTakeMembersOut(a.user, group),
                         valid)};
  request.apply = [group, parent](Generated& g, const CXmlDocument&) { g.world.parents[group] = parent; };
  return request;
}

// The fields a search may compare, by who may read them: whoever may list the group, whoever may read the
// user's record, or his administrator and he himself.
enum class Field { kAccount, kName, kCard };
constexpr const char* kFieldNames[] = {"UserAccount", "Name", "CardID"};

std::string FieldOf(const User& user, Field field) {
  return field == Field::kAccount ? user.account : field == Field::kName ? user.name : user.card;
}

// The users of a group (only those whose sort group it is, when inSortGroup) the asker finds by the field.
std::vector<std::string> Found(const World& world, const std::string& asker, const std::string& group, bool inSortGroup,
                               Field field, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& [user, member] : world.memberships) {
    const auto record = world.users.find(user);
    if (member != group || record == world.users.end()) continue;
    if (inSortGroup && record->second.sortGroup != group) continue;
    const bool readable = field == Field::kAccount ||
                          (field == Field::kName ? user == asker || world.MayOnGroup(asker, kRead, record->second.sortGroup)
                                                 : world.SeesPrivate(asker, user));
    if (readable && FieldOf(record->second, field).starts_with(prefix)) found.push_back(user);
  }
  return found;
}

Request ListGroupUsers(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  Request request{"QryGroupUser", "<Group>" + Element("GroupID", group) + "</Group>",
                  Expect(world.MayOnGroup(a.user, kBrowse, group), true)};
  const std::vector<std::string> members = Found(world, a.user, group, false, Field::kAccount, "");
  request.check = [members](const CXmlDocument& answer) { return ColumnIs(answer, "Users/User/UserID", members); };
  return request;
}

Request SearchUsers(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  const Field field = static_cast<Field>(a.rng.Below(3));
  const bool inSortGroup = a.rng.Chance(50);
  const std::string user = SomeUser(a);
  const std::string value = world.HasUser(user) ? FieldOf(world.users.at(user), field) : "n";
  const std::string prefix = value.substr(0, a.rng.Below(static_cast<unsigned>(value.size()) + 1));
  const std::string condition = std::string(kFieldNames[static_cast<int>(field)]) + " LIKE '" + prefix + "%'";
  Request request;
  if (inSortGroup) {
    request.operation = "QryUser!ByCondition";
    request.body = "<User><Condition>" + condition + " AND U.BelongGroupID = '" + group + "'</Condition></User>";
  } else {
    request.operation = "QryGroupUser";
    request.body = "<Group>" + Element("GroupID", group) + Element("Condition", condition) + "</Group>";
  }
  const bool allowed = field == Field::kCard ? world.HasGroup(group) && world.Administers(a.user, group)
                                             : world.MayOnGroup(a.user, kBrowse, group);
  request.expected = Expect(allowed, true);
  const std::vector<std::string> found = Found(world, a.user, group, inSortGroup, field, prefix);
  request.check = [found](const CXmlDocument& answer) { return ColumnIs(answer, "Users/User/UserID", found); };
  return request;
}

Request QueryUser(Asking& a) {
  const World& world = a.world();
  const std::string user = SomeUser(a);
  const bool allowed = world.HasUser(user) && (user == a.user || world.AdministersUser(a.user, user) ||
                                               world.HoldsRight(a.user, kRead, world.users.at(user).sortGroup));
  Request request{"QryUser", "<User>" + Element("UserID", user) + "</User>", Expect(allowed, true)};
  const std::string card = world.SeesPrivate(a.user, user) ? world.users.at(user).card : "";
  request.check = [card](const CXmlDocument& answer) {
    const std::string shown = Text(answer, "Business/User/CardID");
    return shown == card ? "" : "the card number reads '" + shown + "', the model '" + card + "'";
  };
  return request;
}

Request CountUsers(Asking& a) {
  const std::string group = SomeGroup(a);
  return {"StatUser!ByBelongGroup", "<StatUser>" + Element("GroupID", group) + "</StatUser>",
          Expect(a.world().MayOnGroup(a.user, kStat, group), true)};
}

// A user's record as the user dialog sends it: his card number and phones as stored, which only those who may
// read them may change.
std::string UserBody(const std::string& user, const std::string& account, const std::string& card,
                     const std::string& password, const std::string& group) {
  std::string body = "<User>" + Element("UserAccount", account) + Element("UserID", user) + "<Name>n</Name>" +
                     Element("CardID", card) + "<Tel>0755</Tel><MobileTel>138</MobileTel>";
  if (!password.empty()) body += Element("Password", password) + "<IsMD5>Tr</IsMD5>";
  if (!group.empty()) body += "<Group>" + Element("GroupID", group) + "</Group>";
  return body + "</User>";
}

Request AddUser(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  // Now and then the account of another user (or of none, who has gone).
  std::string account = "n" + std::to_string(a.rng.Below(1000000));
  if (a.rng.Chance(15)) {
    const auto holder = world.users.find(SomeUser(a));
    if (holder != world.users.end()) account = holder->second.account;
  }
  const std::string password = a.rng.Digest();
  const bool unique = std::none_of(world.users.begin(), world.users.end(),
                                   [&](const auto& user) { return user.second.account == account; });
  const std::string card = "45" + std::to_string(a.rng.Below(1000000));
  const bool allowed = world.MayOnGroup(a.user, kCommit, group) && world.MayGiveRightsOf(a.user, group);
  Request request{"AddUser", UserBody("", account, card, password, group),
                  world.HasGroup(group) ? Expect(allowed, unique) : Outcome::kRefused};
  request.apply = [group, account, password, card](Generated& g, const CXmlDocument& answer) {
    const std::string id = Text(answer, "Business/User/UserID");
    g.world.users[id] = {account, group, password, card, "n"};
    g.world.memberships.insert({id, group});
  };
  return request;
}

// A new password for the user (who exists), which takes him offline: his connections log in again with it.
Request NewPassword(Asking& a, const std::string& user, bool allowed) {
  const User& record = a.world().users.at(user);
  const std::string password = a.rng.Digest();
  Request request{"ModUser", UserBody(user, record.account, record.card, password, ""), Expect(allowed, true)};
  request.apply = [user, password](Generated& g, const CXmlDocument&) {
    g.world.users[user].name = "n";
    g.world.users[user].password = password;
    g.loggedOut.insert(user);
  };
  return request;
}

Request NewPasswordOfSomeUser(Asking& a) {
  const World& world = a.world();
  const std::string user = SomeUser(a);
  if (!world.HasUser(user)) return {"ModUser", UserBody(user, "x", "", "", ""), Outcome::kRefused};
  return NewPassword(a, user, user == a.user || world.SeesPrivate(a.user, user));
}

// A change of a user's name, of his account, or of his password.
Request ModUser(Asking& a) {
  const World& world = a.world();
  const std::string user = SomeUser(a);
  if (!world.HasUser(user)) return {"ModUser", UserBody(user, "x", "", "", ""), Outcome::kRefused};
  const User& record = world.users.at(user);
  const bool himself = user == a.user;
  const bool mayChange = himself || world.MayChangeUser(a.user, kModify, user);
  const bool login = himself || world.SeesPrivate(a.user, user);
  Request request;
  request.operation = "ModUser";
  request.apply = [user](Generated& g, const CXmlDocument&) { g.world.users[user].name = "n"; };
  switch (a.rng.Below(3)) {
    case 0:
      request.body = UserBody(user, record.account, record.card, "", "");
      request.expected = Expect(mayChange, true);
      break;
    case 1:
      return NewPassword(a, user, login);
    default: {
      const std::string account = "m" + std::to_string(a.rng.Below(1000000));
      request.body = UserBody(user, account, record.card, "", "");
      // The handler lets the right's holder through; the procedure tells the changed account.
      request.expected = mayChange && !login ? Outcome::kFails : Expect(mayChange, true);
      request.apply = [user, account](Generated& g, const CXmlDocument&) {
        g.world.users[user].name = "n";
        g.world.users[user].account = account;
      };
    }
  }
  return request;
}

Request DelUser(Asking& a) {
  const std::string user = SomeUser(a);
  Request request{"DelUser", "<User>" + Element("UserID", user) + "</User>",
                  Expect(a.world().MayChangeUser(a.user, kDelete, user), true)};
  request.apply = [user](Generated& g, const CXmlDocument&) {
    g.world.users.erase(user);
    std::erase_if(g.world.memberships, [&](const auto& membership) { return membership.first == user; });
  };
  return request;
}

std::string MembershipBody(const std::string& group, const std::string& user) {
  return "<GroupUser>" + Element("GroupID", group) + Element("UserID", user) + "<Job/><Level>1</Level><Remark/></GroupUser>";
}

Request DelGroupUser(Asking& a) {
  const std::string group = SomeGroup(a);
  const std::string user = SomeUser(a);
  Request request{"DelGroupUser", MembershipBody(group, user),
                  Expect(a.world().MayOnGroup(a.user, kManage, group) && a.world().MayTakeOut(a.user, user, group),
                         a.world().memberships.contains({user, group}))};
  request.apply = [group, user](Generated& g, const CXmlDocument&) { g.world.memberships.erase({user, group}); };
  return request;
}

Request ModGroupUser(Asking& a) {
  const std::string group = SomeGroup(a);
  const std::string user = SomeUser(a);
  return {"ModGroupUser", MembershipBody(group, user),
          Expect(a.world().MayOnGroup(a.user, kModify, group), a.world().memberships.contains({user, group}))};
}

Request MoveGroupUser(Asking& a) {
  const World& world = a.world();
  const std::string from = SomeGroup(a);
  const std::string to = SomeGroup(a);
  const std::string user = SomeUser(a);
  const bool removeOld = a.rng.Chance(50);
  const bool allowed = world.MayOnGroup(a.user, kManage, from) && world.MayOnGroup(a.user, kManage, to) &&
                       world.MayGiveRightsOf(a.user, to) && (!removeOld || world.MayTakeOut(a.user, user, from));
  Request request{"MoveGroupUser",
                  MembershipBody(from, user) + "<Group>" + Element("GroupID", to) + "</Group><RemoveFromOld>" +
                      (removeOld ? "Tr" : "Fa") + "</RemoveFromOld>",
                  world.HasGroup(from) && world.HasGroup(to) ? Expect(allowed, world.memberships.contains({user, from}))
                                                             : Outcome::kRefused};
  request.apply = [from, to, user, removeOld](Generated& g, const CXmlDocument&) {
    g.world.memberships.insert({user, to});
    if (removeOld) g.world.memberships.erase({user, from});
  };
  return request;
}

std::string SomeWorkroom(Asking& a) {
  std::string workroom;
  if (a.Picked(workroom)) return workroom;
  Rng& rng = a.ObjectRng();
  return a.Chosen(rng.Chance(10) ? "009001W00001" : rng.Pick(a.world().workrooms).id);
}
bool AdministersWorkroom(const World& world, const std::string& user, const std::string& id) {
  const Workroom* workroom = world.WorkroomOf(id);
  return workroom != nullptr && workroom->administrator == user && world.HasUser(user);
}

const JoinRequest* SomeJoinRequest(Asking& a) {
  const std::vector<JoinRequest>& requests = a.world().joinRequests;
  std::string id;
  if (a.Picked(id)) {
    const auto named = std::find_if(requests.begin(), requests.end(),
                                    [&](const JoinRequest& each) { return std::to_string(each.id) == id; });
    return named != requests.end() ? &*named : nullptr;
  }
  Rng& rng = a.ObjectRng();
  const JoinRequest* chosen = requests.empty() || rng.Chance(10) ? nullptr : &rng.Pick(requests);
  a.Chosen(chosen != nullptr ? std::to_string(chosen->id) : "0");
  return chosen;
}

Request AddJoinRequest(Asking& a) {
  const World& world = a.world();
  const std::string user = SomeUser(a);
  const bool invitation = a.rng.Chance(50);
  const std::string workroom = SomeWorkroom(a);
  const Workroom* inviting = world.WorkroomOf(workroom);
  // An application is the user's own or his administrator's; an invitation the inviting workroom's
  // administrator's alone, while he may give its member group's rights, the user then being the request's data.
  const bool allowed = invitation ? AdministersWorkroom(world, a.user, workroom) &&
                                        world.MayGiveRightsOf(a.user, inviting->memberGroup)
                                  : world.HasUser(user) && (user == a.user || world.AdministersUser(a.user, user));
  Request request{"JoinWorkroom",
                  "<JoinWorkroom>" + Element("WorkroomID", workroom) + Element("UserID", user) +
                      Element("Op", invitation ? kInvitation : kApplication) + "<Remark/></JoinWorkroom>",
                  Expect(allowed, inviting != nullptr && world.HasUser(user))};
  request.apply = [workroom, user, invitation](Generated& g, const CXmlDocument& answer) {
    g.world.joinRequests.push_back(
        {std::stoi(Text(answer, "Business/JoinWorkroom/ID")), workroom, user, true, invitation});
  };
  return request;
}

std::string JoinRequestBody(const JoinRequest* request, const std::string& more = "") {
  return "<JoinWorkroom>" + Element("ID", request != nullptr ? std::to_string(request->id) : "999") + more +
         "</JoinWorkroom>";
}

Request CancelJoinRequest(Asking& a) {
  const JoinRequest* joinRequest = SomeJoinRequest(a);
  Request request{"JoinWorkroom!Cancel", JoinRequestBody(joinRequest), Outcome::kRefused};
  if (joinRequest == nullptr) return request;
  request.expected = Expect(joinRequest->user == a.user || a.world().AdministersRequest(a.user, *joinRequest),
                            joinRequest->pending);
  const int id = joinRequest->id;
  request.apply = [id](Generated& g, const CXmlDocument&) {
    std::erase_if(g.world.joinRequests, [&](const JoinRequest& each) { return each.id == id; });
  };
  return request;
}

Request DealJoinRequest(Asking& a) {
  const World& world = a.world();
  const JoinRequest* joinRequest = SomeJoinRequest(a);
  const bool accept = Decide(a, 60);
  Request request{"JoinWorkroom!Deal",
                  JoinRequestBody(joinRequest, Element("Accept", accept ? "Tr" : "Fa") + "<Answer/>"), Outcome::kRefused};
  if (joinRequest == nullptr) return request;
  const Workroom* workroom = world.WorkroomOf(joinRequest->workroom);
  // An application: the request's workroom's administrator alone, and accepting puts the user into the member
  // group.  An invitation: the invited user or his administrator, never the inviting workroom's administrator.
  const bool inviter = workroom != nullptr && AdministersWorkroom(world, a.user, workroom->id);
  const bool allowed =
      joinRequest->invitation
          ? workroom != nullptr && !inviter && world.HasUser(joinRequest->user) &&
                (joinRequest->user == a.user || world.AdministersUser(a.user, joinRequest->user))
          : inviter && (!accept || world.MayGiveRightsOf(a.user, workroom->memberGroup));
  // An acceptance makes a membership: of a user and a member group that exist.
  const bool valid = joinRequest->pending &&
                     (!accept || (workroom != nullptr && world.HasUser(joinRequest->user) &&
                                   world.HasGroup(workroom->memberGroup)));
  request.expected = Expect(allowed, valid);
  const int id = joinRequest->id;
  request.apply = [id, accept](Generated& g, const CXmlDocument&) {
    for (JoinRequest& each : g.world.joinRequests) {
      if (each.id != id) continue;
      each.pending = false;
      if (accept) g.world.memberships.insert({each.user, g.world.WorkroomOf(each.workroom)->memberGroup});
    }
  };
  return request;
}

Request ListJoinRequests(Asking& a) {
  const World& world = a.world();
  std::vector<std::string> listed;
  for (const JoinRequest& request : world.joinRequests) {
    const Workroom* workroom = world.WorkroomOf(request.workroom);
    if (!world.HasUser(request.user) || workroom == nullptr) continue;
    if (request.user == a.user || workroom->administrator == a.user || world.AdministersUser(a.user, request.user))
      listed.push_back(std::to_string(request.id));
  }
  Request request{"JoinWorkroom!QueryList", "<JoinWorkroom/>", Outcome::kSucceeds};
  request.check = [listed](const CXmlDocument& answer) { return ColumnIs(answer, "JoinWorkrooms/JoinWorkroom/ID", listed); };
  return request;
}

Request ModWorkroomSettings(Asking& a) {
  const std::string workroom = SomeWorkroom(a);
  return {"Workroom!ModSettings", "<Workroom>" + Element("WorkroomID", workroom) + "<Name>w</Name></Workroom>",
          Expect(AdministersWorkroom(a.world(), a.user, workroom), true)};
}

std::string ServiceBody(const std::string& service, const std::string& workroom) {
  return "<Service>" + Element("ServiceID", service) + "<Name>s</Name><Type>t</Type><Port>7000</Port>" +
         "<Password>secret</Password>" + Element("WorkroomID", workroom) + "</Service>";
}

// A stored service, now and then one that is not; a service named by a pick that is no longer stored is not.
Service SomeService(Asking& a) {
  const std::vector<Service>& services = a.world().services;
  std::string id;
  if (!a.Picked(id)) {
    Rng& rng = a.ObjectRng();
    id = a.Chosen(services.empty() || rng.Chance(10) ? "S9" : rng.Pick(services).id);
  }
  const auto found = std::find_if(services.begin(), services.end(), [&](const Service& each) { return each.id == id; });
  return found != services.end() ? *found : Service{id, ""};
}

Request QueryService(Asking& a) {
  const World& world = a.world();
  const Service service = SomeService(a);
  const bool known = !service.workroom.empty();
  Request request{"Service!Query", "<Service>" + Element("ServiceID", service.id) + "</Service>",
                  known ? Outcome::kSucceeds : Outcome::kFails};
  const std::string password = AdministersWorkroom(world, a.user, service.workroom) ? "secret" : "";
  request.check = [password](const CXmlDocument& answer) {
    const std::string shown = Text(answer, "Business/Service/Password");
    return shown == password ? "" : "the service's password reads '" + shown + "', the model '" + password + "'";
  };
  return request;
}

Request InsertService(Asking& a) {
  const World& world = a.world();
  const std::string workroom = SomeWorkroom(a);
  const std::string service = a.rng.Chance(20) ? SomeService(a).id : "N" + std::to_string(a.rng.Below(1000000));
  const bool unique = std::none_of(world.services.begin(), world.services.end(),
                                   [&](const Service& each) { return each.id == service; });
  Request request{"Service!Insert", ServiceBody(service, workroom),
                  world.WorkroomOf(workroom) != nullptr ? Expect(AdministersWorkroom(world, a.user, workroom), unique)
                                                        : Outcome::kRefused};
  request.apply = [service, workroom](Generated& g, const CXmlDocument&) { g.world.services.push_back({service, workroom}); };
  return request;
}

Request ModService(Asking& a) {
  const World& world = a.world();
  const Service service = SomeService(a);
  const std::string workroom = a.rng.Chance(70) ? service.workroom : SomeWorkroom(a);
  return {"Service!Modify", ServiceBody(service.id, workroom),
          world.WorkroomOf(workroom) != nullptr
              ? Expect(AdministersWorkroom(world, a.user, workroom), workroom == service.workroom)
              : Outcome::kRefused};
}

Request DelService(Asking& a) {
  const World& world = a.world();
  const Service service = SomeService(a);
  const bool known = !service.workroom.empty();
  Request request{"Service!Delete", "<Service>" + Element("ServiceID", service.id) + "</Service>",
                  known ? Expect(AdministersWorkroom(world, a.user, service.workroom), true) : Outcome::kRefused};
  request.apply = [id = service.id](Generated& g, const CXmlDocument&) {
    std::erase_if(g.world.services, [&](const Service& each) { return each.id == id; });
  };
  return request;
}

// An operation right's body: its holder, its flags and more (its target, or its id).
std::string OpRightBody(bool userHolder, const std::string& holder, unsigned bits, const std::string& more) {
  static constexpr std::pair<const char*, unsigned> kFlags[] = {
      {"CanRead", kRead},     {"CanCommit", kCommit}, {"CanDelete", kDelete},   {"CanModify", kModify},
      {"CanBrowse", kBrowse}, {"CanStat", kStat},     {"CanManage", kManage},   {"CanAssignRight", kAssign}};
  std::string body = Element("IsUserRight", userHolder ? "Tr" : "Fa") + "<OpRight><CodeDefineID>G</CodeDefineID>" +
                     Element(userHolder ? "UserID" : "GroupID", holder);
  for (const auto& [flag, bit] : kFlags) body += Element(flag, (bits & bit) ? "Tr" : "Fa");
  return body + more + "</OpRight>";
}

// Now and then the id of a stored right, empty otherwise.
std::string StrayRightID(Asking& a) {
  std::string id;
  if (a.Picked(id)) return id;
  Rng& rng = a.ObjectRng();
  const bool stray = rng.Chance(30) && !a.world().opRights.empty();
  return a.Chosen(stray ? std::to_string(rng.Pick(a.world().opRights).id) : "");
}

// A new right over a group, or now and then over none (which concerns its holder's group); now and then the
// body also names a right of the asker's own, whose group must not count for the new one.
Request InsertOpRight(Asking& a) {
  const World& world = a.world();
  const bool userHolder = a.rng.Chance(70);
  const std::string holder = userHolder ? (a.rng.Chance(40) ? a.user : SomeUser(a)) : SomeGroup(a);
  const std::string target = a.rng.Chance(15) ? "" : SomeGroup(a);
  const unsigned bits = SomeBits(a.rng);
  std::string more = target.empty() ? "" : Element("RightGroupID", target);
  if (const std::string stray = StrayRightID(a); !stray.empty()) more += Element("RightID", stray);
  const bool holderExists = userHolder ? world.HasUser(holder) : world.HasGroup(holder);
  const bool valid = holderExists && world.FindOpRight(userHolder, holder, target) == nullptr;
  const std::string concerned = world.ConcernedGroup({0, userHolder, holder, target, bits});
  Request request{"OpRight!Insert", OpRightBody(userHolder, holder, bits, more),
                  Expect(world.MayOnGroup(a.user, kAssign, concerned), valid || !world.HasGroup(concerned))};
  request.apply = [userHolder, holder, target, bits](Generated& g, const CXmlDocument&) {
    g.world.opRights.push_back({g.nextRightID++, userHolder, holder, target, bits});
  };
  return request;
}

// A stored record of the world's list, now and then none; a record named by a pick that is no longer stored is
// none.
template <typename Record>
const Record* SomeRecord(Asking& a, const std::vector<Record> World::*records,
                         const Record* (World::*find)(int) const) {
  const World& world = a.world();
  std::string id;
  if (a.Picked(id)) return (world.*find)(std::atoi(id.c_str()));
  Rng& rng = a.ObjectRng();
  const std::vector<Record>& stored = world.*records;
  const Record* chosen = stored.empty() || rng.Chance(10) ? nullptr : &rng.Pick(stored);
  a.Chosen(chosen != nullptr ? std::to_string(chosen->id) : "0");
  return chosen;
}

const OpRightRecord* SomeOpRight(Asking& a) { return SomeRecord(a, &World::opRights, &World::FindOpRight); }

// A stored right changed; now and then the body names another group as its target, which must not count.
Request ModOpRight(Asking& a) {
  const OpRightRecord* right = SomeOpRight(a);
  const unsigned bits = SomeBits(a.rng);
  if (right == nullptr) return {"OpRight!Modify", OpRightBody(true, a.user, bits, "<RightID>99</RightID>"), Outcome::kRefused};
  const bool sameHolder = a.rng.Chance(85);
  const std::string holder = sameHolder ? right->holder : a.user;
  std::string more = Element("RightID", std::to_string(right->id));
  if (a.rng.Chance(30)) more += Element("RightGroupID", SomeGroup(a));
  Request request{"OpRight!Modify", OpRightBody(right->userHolder, holder, bits, more),
                  Expect(a.world().MayOnGroup(a.user, kAssign, a.world().ConcernedGroup(*right)), holder == right->holder)};
  request.apply = [id = right->id, bits](Generated& g, const CXmlDocument&) {
    for (OpRightRecord& each : g.world.opRights) {
      if (each.id == id) each.bits = bits;
    }
  };
  return request;
}

Request DelOpRight(Asking& a) {
  const OpRightRecord* right = SomeOpRight(a);
  const std::string id = right != nullptr ? std::to_string(right->id) : "99";
  Request request{"OpRight!Delete", Element("IsUserRight", right == nullptr || right->userHolder ? "Tr" : "Fa") +
                                        "<OpRight>" + Element("RightID", id) + "</OpRight>",
                  right != nullptr ? Expect(a.world().MayOnGroup(a.user, kAssign, a.world().ConcernedGroup(*right)), true)
                                   : Outcome::kRefused};
  request.apply = [id = right != nullptr ? right->id : 0](Generated& g, const CXmlDocument&) {
    std::erase_if(g.world.opRights, [&](const OpRightRecord& each) { return each.id == id; });
  };
  return request;
}

// The children of a group: the tree as the model holds it, open to every user.
Request ChildGroups(Asking& a) {
  const World& world = a.world();
  const std::string group = SomeGroup(a);
  std::vector<std::string> children;
  for (const auto& [child, parent] : world.parents) {
    if (parent == group) children.push_back(child);
  }
  Request request{"QryChildGroup", "<Group>" + Element("GroupID", group) + "</Group>", Outcome::kSucceeds};
  request.check = [children](const CXmlDocument& answer) { return ColumnIs(answer, "Groups/Group/GroupID", children); };
  return request;
}

// A category of the world, now and then one that does not exist.
std::string SomeSort(Asking& a) {
  std::string sort;
  if (a.Picked(sort)) return sort;
  Rng& rng = a.ObjectRng();
  return a.Chosen(rng.Chance(8) ? kUnknownSort : rng.PickKey(a.world().sorts));
}

std::string SortBody(const std::string& sort, const std::string& parent) {
  return "<InfoSort>" + Element("InfoSortID", sort) + "<Name>c</Name>" + Element("ParentSortID", parent) +
         "<StoredBy>T</StoredBy></InfoSort>";
}

// A category added under another needs "CanCreateChildSort" there, as the categories' requests need their
// information rights whoever asks.
Request AddInfoSort(Asking& a) {
  const std::string parent = SomeSort(a);
  Request request{"AddInfoSort", SortBody("", parent),
                  Expect(a.world().HoldsInfoRight(a.user, kCreateChildSort, parent), true)};
  request.apply = [parent](Generated& g, const CXmlDocument& answer) {
    g.world.sorts[Text(answer, "Business/InfoSort/InfoSortID")] = parent;
  };
  return request;
}

Request ModInfoSort(Asking& a) {
  const std::string sort = SomeSort(a);
  return {"ModInfoSort", SortBody(sort, ""), Expect(a.world().HoldsInfoRight(a.user, kModify, sort), true)};
}

// A category goes with the categories below it and their information rights; the root stays.
Request DelInfoSort(Asking& a) {
  const World& world = a.world();
  const std::string sort = SomeSort(a);
  Request request{"DelInfoSort", "<InfoSort>" + Element("InfoSortID", sort) + "</InfoSort>",
                  Expect(world.HoldsInfoRight(a.user, kDelete, sort), !world.HasSort(sort) || !world.sorts.at(sort).empty())};
  request.apply = [sort](Generated& g, const CXmlDocument&) {
    for (const std::string& gone : g.world.SortSubtree(sort)) {
      g.world.sorts.erase(gone);
      std::erase_if(g.world.infoRights, [&](const InfoRightRecord& each) { return each.sort == gone; });
    }
  };
  return request;
}

// An information right's body: its category, its holder, its flags and more (its id).
std::string InfoRightBody(const std::string& sort, bool userHolder, const std::string& holder, unsigned bits,
                          const std::string& more) {
  static constexpr std::pair<const char*, unsigned> kFlags[] = {
      {"CanSee", kSee},         {"CanRead", kRead},           {"CanCommit", kCommit},
      {"CanDelete", kDelete},   {"CanModify", kModify},       {"CanAssignRight", kAssign},
      {"CanCreateChildSort", kCreateChildSort}};
  std::string body = "<InfoSort>" + Element("InfoSortID", sort) + "</InfoSort>" +
                     Element("IsUserRight", userHolder ? "Tr" : "Fa") + "<InfoRight>" +
                     Element(userHolder ? "UserID" : "GroupID", holder);
  for (const auto& [flag, bit] : kFlags) body += Element(flag, (bits & bit) ? "Tr" : "Fa");
  return body + more + "</InfoRight>";
}

// Changing a category's information rights needs "CanAssignRight" on the category.
Request InsertInfoRight(Asking& a) {
  const World& world = a.world();
  const std::string sort = SomeSort(a);
  const bool userHolder = a.rng.Chance(60);
  const std::string holder = userHolder ? (a.rng.Chance(30) ? a.user : SomeUser(a)) : SomeGroup(a);
  const unsigned bits = SomeInfoBits(a.rng);
  const bool holderExists = userHolder ? world.HasUser(holder) : world.HasGroup(holder);
  Request request{"InfoRight!Insert", InfoRightBody(sort, userHolder, holder, bits, ""),
                  Expect(world.HoldsInfoRight(a.user, kAssign, sort),
                         holderExists && world.FindInfoRight(userHolder, holder, sort) == nullptr)};
  request.apply = [sort, userHolder, holder, bits](Generated& g, const CXmlDocument&) {
    g.world.infoRights.push_back({g.nextInfoRightID++, userHolder, holder, sort, bits});
  };
  return request;
}

const InfoRightRecord* SomeInfoRight(Asking& a) { return SomeRecord(a, &World::infoRights, &World::FindInfoRight); }

// A stored right changed or deleted, named by its id on a category: now and then another one, on which the id
// counts for nothing.
struct InfoRightChange {
  const InfoRightRecord* right;
  std::string sort;  // the category the body names
  bool userHolder;
  std::string holder;
};
InfoRightChange SomeInfoRightChange(Asking& a) {
  const InfoRightRecord* right = SomeInfoRight(a);
  const bool otherSort = right == nullptr || a.rng.Chance(15);
  const std::string sort = otherSort ? SomeSort(a) : right->sort;
  if (right == nullptr) return {nullptr, sort, true, a.user};
  return {right, sort, right->userHolder, a.rng.Chance(85) ? right->holder : a.user};
}

Request ModInfoRight(Asking& a) {
  const InfoRightChange change = SomeInfoRightChange(a);
  const unsigned bits = SomeInfoBits(a.rng);
  const int id = change.right != nullptr ? change.right->id : 99;
  const bool valid = change.right != nullptr && change.sort == change.right->sort && change.holder == change.right->holder;
  Request request{"InfoRight!Modify",
                  InfoRightBody(change.sort, change.userHolder, change.holder, bits, Element("RightID", std::to_string(id))),
                  Expect(a.world().HoldsInfoRight(a.user, kAssign, change.sort), valid)};
  request.apply = [id, bits](Generated& g, const CXmlDocument&) {
    for (InfoRightRecord& each : g.world.infoRights) {
      if (each.id == id) each.bits = bits;
    }
  };
  return request;
}

Request DelInfoRight(Asking& a) {
  const InfoRightChange change = SomeInfoRightChange(a);
  const int id = change.right != nullptr ? change.right->id : 99;
  Request request{"InfoRight!Delete",
                  "<InfoSort>" + Element("InfoSortID", change.sort) + "</InfoSort>" +
                      Element("IsUserRight", change.userHolder ? "Tr" : "Fa") + "<InfoRight>" +
                      Element("RightID", std::to_string(id)) + "</InfoRight>",
                  Expect(a.world().HoldsInfoRight(a.user, kAssign, change.sort),
                         change.right != nullptr && change.sort == change.right->sort)};
  request.apply = [id](Generated& g, const CXmlDocument&) {
    std::erase_if(g.world.infoRights, [&](const InfoRightRecord& each) { return each.id == id; });
  };
  return request;
}

// A category's rights list: for one who may assign rights there; a holding user's name only to one who may read
// his record (himself, his administrator, "CanRead" over his sort group), as "QryUser" has it.
Request ListInfoRights(Asking& a) {
  const World& world = a.world();
  const std::string sort = SomeSort(a);
  std::vector<std::string> rows;
  for (const InfoRightRecord& right : world.infoRights) {
    if (right.sort != sort) continue;
    const auto holder = world.users.find(right.holder);
    const bool named = right.userHolder && holder != world.users.end() &&
                       (right.holder == a.user || world.MayOnGroup(a.user, kRead, holder->second.sortGroup));
    rows.push_back(std::to_string(right.id) + ":" + (right.userHolder ? named ? holder->second.name : "" : "-"));
  }
  Request request{"InfoRight!QueryList", "<InfoSort>" + Element("InfoSortID", sort) + "</InfoSort>",
                  Expect(world.HoldsInfoRight(a.user, kAssign, sort), true)};
  request.check = [rows](const CXmlDocument& answer) {
    // Every row has each column once, so the columns read in document order line up.
    const auto column = [&](const char* name) {
      std::vector<std::string> texts;
      for (const CXmlNode& node : answer.SelectNodes(std::string("Response/Business/InfoRights/InfoRight/") + name))
        texts.push_back(node.GetText());
      return texts;
    };
    const std::vector<std::string> ids = column("RightID"), users = column("IsUserRight"), names = column("Name");
    std::vector<std::string> listed;
    for (std::size_t row = 0; row < ids.size() && row < users.size() && row < names.size(); ++row)
      listed.push_back(ids[row] + ":" + (users[row] == "Tr" ? names[row] : "-"));
    std::vector<std::string> expected = rows;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    return listed == expected ? "" : "the rights list reads [" + Joined(listed) + "], the model [" + Joined(expected) + "]";
  };
  return request;
}

// Every kind of request, with its share of the steps.
const struct {
  Request (*make)(Asking&);
  unsigned weight;
} kRequestKinds[] = {
    {AddGroup, 2},       {ModGroup, 1},         {DelGroup, 2},          {MoveGroup, 6},         {ListGroupUsers, 2},
    {SearchUsers, 3},    {QueryUser, 3},        {CountUsers, 1},        {AddUser, 2},           {ModUser, 4},
    {DelUser, 2},        {DelGroupUser, 2},     {ModGroupUser, 1},      {MoveGroupUser, 4},     {AddJoinRequest, 2},
    {CancelJoinRequest, 1}, {DealJoinRequest, 3}, {ListJoinRequests, 1}, {ModWorkroomSettings, 1},
    {QueryService, 2},   {InsertService, 1},    {ModService, 1},        {DelService, 1},        {InsertOpRight, 6},
    {ModOpRight, 4},     {DelOpRight, 2},       {ChildGroups, 1},       {AddInfoSort, 2},       {ModInfoSort, 1},
    {DelInfoSort, 1},    {InsertInfoRight, 4},  {ModInfoRight, 3},      {DelInfoRight, 2},      {ListInfoRights, 3},
};

Request SomeRequest(Asking& asking) {
  unsigned total = 0;
  for (const auto& kind : kRequestKinds) total += kind.weight;
  unsigned pick = asking.rng.Below(total);
  for (const auto& kind : kRequestKinds) {
    if (pick < kind.weight) return kind.make(asking);
    pick -= kind.weight;
  }
  return kRequestKinds[0].make(asking);
}

// A step written by hand: who asks, what, and the objects the request names.
struct WrittenStep {
  const char* asker;
  Request (*make)(Asking&);
  std::vector<std::string> picks;
};

// The workroom server's suite: one server for every sequence of a test, each sequence loading its world and
// reloading the rights model.
class RightsModelTest : public testing::WorkroomServerTest {
 protected:
  // A round's requests wait for each other's turns and locks: none gives up, however slow the machine.
  RightsModelTest() { m_deadlines = testing::kHeldDeadlines; }

  // Runs the sequence of the seed; false, with the failure added, when the server differs from the model.
  bool RunSequence(unsigned seed);
  // Runs the written steps on the world, each held to the model.
  void Replay(const Generated& world, const std::vector<WrittenStep>& steps);
  // Runs the seed's rounds of requests sent at once from several connections; false, with the failure added,
  // when no serial order of a round's requests gives its answers and the data, or a quiet point's state differs.
  bool RunRounds(unsigned seed);


 private:
  struct Sequence;
  void Start(Sequence& sequence);
  std::unique_ptr<CXmlDocument> Ask(Sequence& sequence, const Request& request, const std::string& user);
  bool Step(Sequence& sequence, Request request, const std::string& user);
  bool SameData(const Sequence& sequence);
  struct Sent;
  bool Round(Sequence& sequence);
  static void AddRemovalOfAnAsker(Sequence& sequence, std::vector<Sent>& round, std::set<std::string>& askers);
  bool SameState(Sequence& sequence);
  static std::string Where(const Sequence& sequence);
  static std::string Describe(const Sequence& sequence, const Request& request, const std::string& user);
};

struct RightsModelTest::Sequence {
  Sequence(unsigned seed, CQorServer& server) : seed(seed), rng(seed), server(server) {}

  unsigned seed;
  const char* seedVariable = "QORSERVER_RIGHTS_SEED";  // what runs the seed alone
  int step = 0;
  Rng rng;
  Generated generated;
  CQorServer& server;
  std::map<std::string, std::unique_ptr<QorConnection>> connections;  // every user who has been, by id

  ~Sequence() {
    for (auto& [user, connection] : connections) server.Disconnect(std::move(connection));
  }
  // His connection is replaced by a new login; one the server refuses (his account went) leaves the old one.
  void LogInAgain(const std::string& user) {
    if (std::unique_ptr<QorConnection> fresh = server.Connect(user))
      server.Disconnect(std::exchange(connections[user], std::move(fresh)));
  }
  QorConnection& ConnectionOf(const std::string& user) {
    std::unique_ptr<QorConnection>& connection = connections[user];
    if (!connection) connection = server.Connect(user);
    return *connection;
  }
  // Any user who has been (one added by a request too), the workrooms' administrators more often than others.
  std::string SomeAsker() {
    if (rng.Chance(30)) return rng.Pick(generated.world.workrooms).administrator;
    if (rng.Chance(20) && !generated.world.users.empty()) return rng.PickKey(generated.world.users);
    return rng.PickKey(connections);
  }
};

// The seed and step, or the written step, a failure comes from.
std::string RightsModelTest::Where(const Sequence& sequence) {
  const std::string step = (sequence.seedVariable == std::string_view("QORSERVER_ROUNDS_SEED") ? "round " : "step ") +
                           std::to_string(sequence.step);
  if (sequence.seed == 0) return "written " + step;
  return "seed " + std::to_string(sequence.seed) + " (" + sequence.seedVariable + "=" + std::to_string(sequence.seed) +
         "), " + step;
}

std::string RightsModelTest::Describe(const Sequence& sequence, const Request& request, const std::string& user) {
  return Where(sequence) + ": " + user + " asks " + request.operation + " " +
         Utf8(request.body) + "\nthe model says it " + kOutcomeNames[static_cast<int>(request.expected)] +
         "\nthe model's data:\n" + sequence.generated.world.Digest();
}

void RightsModelTest::Start(Sequence& sequence) {
  s_server->Execute(LoadSql(sequence.generated));
  sequence.server.Rights().Init();
  for (const std::string& user : Keys(sequence.generated.world.users)) sequence.ConnectionOf(user);
}

// How the server's answer differs from what the model says of the request, or empty.
std::string Differs(const Request& request, const CXmlDocument& answer) {
  const std::string code = Text(answer, "Head/Code");
  const bool succeeded = !code.empty() && code[0] != '-';
  const Outcome got = succeeded ? Outcome::kSucceeds : code == "-100" ? Outcome::kRefused : Outcome::kFails;
  if (got != request.expected && (request.expected != Outcome::kFails || succeeded))
    return "the server answers " + code + " " + Utf8(Text(answer, "Head/Msg"));
  return succeeded && request.check ? request.check(answer) : "";
}

// The answer to the user's request, from his connection.
std::unique_ptr<CXmlDocument> RightsModelTest::Ask(Sequence& sequence, const Request& request, const std::string& user) {
  return LoadAnswer(sequence.server.Serve(sequence.ConnectionOf(user), request.operation,
                                          "<Request><Business>" + request.body + "</Business></Request>", 1));
}

bool RightsModelTest::Step(Sequence& sequence, Request request, const std::string& user) {
  // A deleted user's connections serve nothing more.
  if (!sequence.generated.world.HasUser(user)) request.expected = Outcome::kFails;
  const std::unique_ptr<CXmlDocument> answer = Ask(sequence, request, user);
  if (const std::string difference = Differs(request, *answer); !difference.empty()) {
    ADD_FAILURE() << Describe(sequence, request, user) << difference;
    return false;
  }
  const std::string code = Text(*answer, "Head/Code");
  if (code.empty() || code[0] == '-') return true;
  if (request.apply) request.apply(sequence.generated, *answer);
  for (const std::string& loggedOut : std::exchange(sequence.generated.loggedOut, {})) sequence.LogInAgain(loggedOut);
  return true;
}

bool RightsModelTest::SameData(const Sequence& sequence) {
  const std::string stored = s_server->Execute(kDigestSql);
  if (stored == sequence.generated.world.Digest()) return true;
  ADD_FAILURE() << Where(sequence) << ": the database holds\n"
                << stored << "the model\n"
                << sequence.generated.world.Digest();
  return false;
}

bool RightsModelTest::RunSequence(unsigned seed) {
  Sequence sequence(seed, m_server);
  sequence.generated = Generate(sequence.rng);
  Start(sequence);
  for (sequence.step = 1; sequence.step <= kSteps; ++sequence.step) {
    // Half the steps are requests the model lets through, so the sequences change what they work on.
    const bool done = sequence.rng.Chance(50);
    std::string user;
    Request request;
    for (int tries = 0; tries < 12; ++tries) {
      user = sequence.SomeAsker();
      Asking asking{sequence.rng, sequence.generated, user};
      request = SomeRequest(asking);
      if (!done || request.expected == Outcome::kSucceeds) break;
    }
    if (!Step(sequence, std::move(request), user)) return false;
    // What the model refuses, nobody may do.
    for (int probe = 0, tries = 0; probe < kProbesPerStep && tries < 30; ++tries) {
      const std::string prober = sequence.SomeAsker();
      Asking probing{sequence.rng, sequence.generated, prober};
      Request request = SomeRequest(probing);
      if (request.expected != Outcome::kRefused || !sequence.generated.world.HasUser(prober)) continue;
      ++probe;
      if (!Step(sequence, std::move(request), prober)) return false;
    }
    if (!SameData(sequence)) return false;
  }
  return true;
}

void RightsModelTest::Replay(const Generated& world, const std::vector<WrittenStep>& steps) {
  Sequence sequence(0, m_server);
  sequence.generated = world;
  Start(sequence);
  for (const WrittenStep& step : steps) {
    ++sequence.step;
    const std::string asker = step.asker;
    Asking asking{sequence.rng, sequence.generated, asker, step.picks};
    if (!Step(sequence, step.make(asking), asker) || !SameData(sequence)) return;
  }
}

// The kinds a round sends at once: each names its objects by picks alone (Asking::objects), so it can be made
// again on the world as any other order of the round would have left it.
const struct {
  Request (*make)(Asking&);
  unsigned weight;
} kRoundKinds[] = {
    {AddGroup, 1},        {DelGroup, 2},        {MoveGroup, 4},          {ListGroupUsers, 2}, {QueryUser, 1},
    {DelUser, 1},         {DelGroupUser, 2},    {MoveGroupUser, 3},      {InsertOpRight, 5},  {ModOpRight, 3},
    {DelOpRight, 3},      {ChildGroups, 1},     {DealJoinRequest, 2},    {ListJoinRequests, 1}, {ModUser, 1},
    {AddUser, 2},         {ModWorkroomSettings, 1}, {QueryService, 1},   {InsertService, 1},  {ModService, 1},
    {DelService, 1},      {AddInfoSort, 2},     {ModInfoSort, 1},        {DelInfoSort, 1},    {InsertInfoRight, 4},
    {ModInfoRight, 2},    {DelInfoRight, 2},    {ListInfoRights, 2},
};

// One request of a round: who sent it, what it was made of, and what the server answered.
struct RightsModelTest::Sent {
  std::string user;
  Request (*make)(Asking&);
  Rng values;                        // the generator of its values, as it was before it was made
  std::vector<std::string> objects;  // the objects it names
  Request request;
  std::unique_ptr<CXmlDocument> answer;

  // The request as it is on the given world.
  Request On(Generated& world) const {
    Rng copy = values;
    Asking asking{copy, world, user, objects};
    return make(asking);
  }
};

// Now and then the root workroom's administrator, when he is not among the round's askers, deletes one of them or
// gives him a new password at the same moment as his request.
void RightsModelTest::AddRemovalOfAnAsker(Sequence& sequence, std::vector<Sent>& round, std::set<std::string>& askers) {
  const std::string administrator = sequence.generated.world.workrooms.front().administrator;
  if (round.empty() || !sequence.rng.Chance(30) || !askers.insert(administrator).second) return;
  const std::string removed = round[sequence.rng.Below(static_cast<unsigned>(round.size()))].user;
  Sent sent{administrator, sequence.rng.Chance(50) ? &DelUser : &NewPasswordOfSomeUser,
            Rng(sequence.rng.Below(1u << 30)), {removed}, {}, {}};
  sent.request = sent.On(sequence.generated);
  sequence.ConnectionOf(administrator);
  round.push_back(std::move(sent));
}

// Sends a few requests of distinct users at once, each from his connection, and finds a serial order of them
// that the model says gives every answer and the data the database holds; the model goes on from that order.
bool RightsModelTest::Round(Sequence& sequence) {
  constexpr std::size_t kAtOnce = 3;
  std::vector<Sent> round;
  std::set<std::string> askers;
  for (int tries = 0; round.size() < kAtOnce && tries < 20; ++tries) {
    const std::string user = sequence.SomeAsker();
    if (!askers.insert(user).second) continue;
    unsigned total = 0;
    for (const auto& kind : kRoundKinds) total += kind.weight;
    unsigned pick = sequence.rng.Below(total);
    const auto* kind = std::begin(kRoundKinds);
    for (; pick >= kind->weight; ++kind) pick -= kind->weight;
    Sent sent{user, kind->make, Rng(sequence.rng.Below(1u << 30)), {}, {}, {}};
    Rng values = sent.values;
    Asking asking{values, sequence.generated, user, {}, &sequence.rng};
    sent.request = kind->make(asking);
    sent.objects = asking.chosen;
    sequence.ConnectionOf(user);
    round.push_back(std::move(sent));
  }
  AddRemovalOfAnAsker(sequence, round, askers);
  std::vector<std::thread> threads;
  for (Sent& sent : round) {
    threads.emplace_back([&sequence, &sent] {
      const std::string body = "<Request><Business>" + sent.request.body + "</Business></Request>";
      sent.answer = LoadAnswer(sequence.server.Serve(*sequence.connections.at(sent.user), sent.request.operation, body, 1));
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::string stored = s_server->Execute(kDigestSql);
  std::vector<std::size_t> order(round.size());
  std::iota(order.begin(), order.end(), 0);
  std::string differences;
  do {
    Generated world = sequence.generated;
    std::string difference;
    for (const std::size_t n : order) {
      Request request = round[n].On(world);
      // A deleted user's connection, or one a new password took offline, serves nothing more.
      if (!world.world.HasUser(round[n].user) || world.loggedOut.contains(round[n].user)) request.expected = Outcome::kFails;
      const std::string code = Text(*round[n].answer, "Head/Code");
      const bool succeeded = !code.empty() && code[0] != '-';
      const Outcome got = succeeded ? Outcome::kSucceeds : code == "-100" ? Outcome::kRefused : Outcome::kFails;
      // A taking out of a group (or a group's deletion or move) that met a change of its users' memberships, or
      // a move that met a change of the tree it was allowed on, is refused, to be asked again; it changes nothing.
      const std::string message = Text(*round[n].answer, "Head/Msg");
      const bool askAgain =
          code == "-1" && (message == "用户所属的组已经改变，请重试" || message == "组已经移动，请重试");
      // A request whose object another one removed between its check and its procedure fails (-1) where the
      // order that puts it after the removal refuses it: neither changes anything.
      if (got != request.expected && !askAgain && (request.expected == Outcome::kSucceeds || succeeded)) {
        difference = round[n].user + " asks " + request.operation + " " + Utf8(request.body) + ": the model says " +
                     kOutcomeNames[static_cast<int>(request.expected)] + ", the server answers " + code;
        break;
      }
      if (!succeeded) continue;
      if (request.check) difference = request.check(*round[n].answer);
      if (!difference.empty()) break;
      if (request.apply) request.apply(world, *round[n].answer);
    }
    if (difference.empty() && world.world.Digest() != stored) difference = "the data differs";
    if (difference.empty()) {
      sequence.generated = std::move(world);
      for (const std::string& user : std::exchange(sequence.generated.loggedOut, {})) sequence.LogInAgain(user);
      return true;
    }
    differences += "in the order";
    for (const std::size_t n : order) differences += " " + std::to_string(n + 1);
    differences += ": " + difference + "\n";
  } while (std::next_permutation(order.begin(), order.end()));
  ADD_FAILURE() << Where(sequence) << ": no order of the round's requests gives its answers\n"
                << differences << "the database holds\n" << stored << "the model before the round\n"
                << sequence.generated.world.Digest();
  return false;
}

// At a quiet point the server's rights model, online users and group tree are what a fresh load of the
// database gives, and the model's: every user's groups, his rights of kind "G" over every group and his
// information rights on every category; and what every user is answered for every category's rights list and
// for the join requests is the model's (the lists' checks are those a fresh load decides, held to the model
// above).
bool RightsModelTest::SameState(Sequence& sequence) {
  const World& world = sequence.generated.world;
  CUserRightMgr fresh;
  fresh.Init();
  CUserRightMgr& rights = sequence.server.Rights();
  std::string differences;
  for (const auto& [user, connection] : sequence.connections) {
    const tagOnlineUser* record = sequence.server.OnlineUsers().FindOnlineUser(user.c_str());
    const bool online = record != nullptr && record->bOnline != 0;
    if (online != world.HasUser(user)) differences += user + (online ? " is online\n" : " is offline\n");
    if (!online || !world.HasUser(user)) continue;
    std::vector<std::string> belongs;
    std::istringstream rows(s_server->Execute("SELECT string_agg(group_id, ' ' ORDER BY group_id) FROM dbo.UserBelong WHERE user_id = '" +
                                              user + "'"));
    for (std::string group; rows >> group;) belongs.push_back(group);
    const std::string freshList = fresh.GetUserBelong(belongs);
    const std::string list = record->pszGroupList != nullptr ? record->pszGroupList : "";
    if (list != freshList) differences += user + "'s groups are " + list + ", a fresh load's " + freshList + "\n";
    std::vector<std::string> groups;
    record->SplitGroupList(groups);
    rights.DeleteParentGroup(groups);
    std::vector<std::string> modelGroups = world.GroupsOf(user);
    std::vector<std::string> deepest = groups;
    std::sort(modelGroups.begin(), modelGroups.end());
    std::sort(deepest.begin(), deepest.end());
    if (deepest != modelGroups) differences += user + "'s groups are " + Joined(deepest) + ", the model's " + Joined(modelGroups) + "\n";
    for (const auto& [group, parent] : world.parents) {
      for (const unsigned right : kRights) {
        const int decision = rights.IsHasOpRight(user.c_str(), groups, 'G', right, group.c_str());
        const int freshDecision = fresh.IsHasOpRight(user.c_str(), groups, 'G', right, group.c_str());
        if (decision != freshDecision || (decision > 0) != world.HoldsRight(user, right, group))
          differences += user + "'s right " + std::to_string(right) + " over " + group + " decides " +
                         std::to_string(decision) + ", a fresh load " + std::to_string(freshDecision) + "\n";
      }
    }
    for (const auto& [sort, parent] : world.sorts) {
      for (const unsigned right : kInfoRights) {
        const int decision = rights.IsHasInfoRight(user.c_str(), groups, right, sort.c_str(), "");
        const int freshDecision = fresh.IsHasInfoRight(user.c_str(), groups, right, sort.c_str(), "");
        if (decision != freshDecision || (decision > 0) != world.HoldsInfoRight(user, right, sort))
          differences += user + "'s information right " + std::to_string(right) + " on " + sort + " decides " +
                         std::to_string(decision) + ", a fresh load " + std::to_string(freshDecision) + "\n";
      }
    }
  }
  for (const auto& [user, connection] : sequence.connections) {
    if (!world.HasUser(user)) continue;
    std::vector<std::vector<std::string>> lists = {{}};
    for (const auto& [sort, parent] : world.sorts) lists.push_back({sort});
    for (std::vector<std::string>& picks : lists) {
      Asking asking{sequence.rng, sequence.generated, user, picks};
      const Request request = picks.empty() ? ListJoinRequests(asking) : ListInfoRights(asking);
      if (const std::string difference = Differs(request, *Ask(sequence, request, user)); !difference.empty())
        differences += user + " asks " + request.operation + " " + Utf8(request.body) + ": " + difference + "\n";
    }
  }
  rights.LockGroup();
  std::size_t inTree = 0;
  const std::function<void(const CUserGroup&)> count = [&](const CUserGroup& group) {
    ++inTree;
    for (const auto& child : group.GetChildren()) count(*child);
  };
  if (rights.GetRootGroup() != nullptr) count(*rights.GetRootGroup());
  for (const auto& [group, parent] : world.parents) {
    const CUserGroup* node = rights.FindGroup(group);
    const std::string nodeParent = node != nullptr && node->GetParent() != nullptr ? std::string(node->GetParent()->Id()) : "";
    if (node == nullptr || nodeParent != parent) differences += "group " + group + " is not under " + parent + "\n";
  }
  rights.UnlockGroup();
  if (inTree != world.parents.size()) differences += "the tree holds " + std::to_string(inTree) + " groups\n";
  if (differences.empty()) return true;
  ADD_FAILURE() << Where(sequence) << ": at the quiet point\n" << differences << "the model's data:\n" << world.Digest();
  return false;
}

bool RightsModelTest::RunRounds(unsigned seed) {
  Sequence sequence(seed, m_server);
  sequence.seedVariable = "QORSERVER_ROUNDS_SEED";
  sequence.generated = Generate(sequence.rng);
  Start(sequence);
  for (sequence.step = 1; sequence.step <= kRounds; ++sequence.step) {
    if (!Round(sequence) || !SameState(sequence)) return false;
  }
  return true;
}

TEST_F(RightsModelTest, RequestsSentAtOnceAnswerAsSomeOrderOfThemAndLeaveTheServerAsAFreshLoad) {
  if (const char* one = std::getenv("QORSERVER_ROUNDS_SEED")) {
    RunRounds(static_cast<unsigned>(std::strtoul(one, nullptr, 10)));
    return;
  }
  for (unsigned seed = 1; seed <= kRoundSequences; ++seed) {
    if (!RunRounds(seed)) break;  // its failure names the seed
  }
}

TEST_F(RightsModelTest, EveryAnswerIsTheModelsAndNobodyDoesWhatItRefuses) {
  if (const char* one = std::getenv("QORSERVER_RIGHTS_SEED")) {
    RunSequence(static_cast<unsigned>(std::strtoul(one, nullptr, 10)));
    return;
  }
  for (unsigned seed = 1; seed <= kSequences; ++seed) {
    if (!RunSequence(seed)) break;  // its failure names the seed
  }
}

unsigned EveryRight() {
  unsigned every = 0;
  for (const unsigned right : kRights) every |= right;
  return every;
}

// A world written by hand: the groups (the first the root) with their parents, the users by their sort groups
// (members of them alone; user 1 administers the workroom on the root), and the rights.
Generated Written(const std::vector<std::pair<int, int>>& groups, const std::vector<int>& sortGroups,
                  const std::vector<OpRightRecord>& rights) {
  Generated written;
  World& world = written.world;
  for (const auto& [group, parent] : groups) world.parents[GroupID(group)] = parent != 0 ? GroupID(parent) : "";
  for (std::size_t n = 0; n < sortGroups.size(); ++n) {
    const std::string id = UserID(static_cast<int>(n) + 1);
    world.users[id] = {"u" + id.substr(9), GroupID(sortGroups[n]), std::string(32, 'a'), "44" + id, "n"};
    world.memberships.insert({id, GroupID(sortGroups[n])});
  }
  world.workrooms = {{"001001W00001", GroupID(groups.front().first), GroupID(groups.front().first), UserID(1)}};
  for (OpRightRecord right : rights) {
    right.id = written.nextRightID++;
    world.opRights.push_back(right);
  }
  return written;
}

TEST_F(RightsModelTest, ADeletedUsersConnectionsServeNothingMore) {
  // User 2 holds every right over his group G00002.
  Replay(Written({{1, 0}, {2, 1}}, {1, 2}, {{0, true, UserID(2), GroupID(2), EveryRight()}}),
         {{"001001000001", DelUser, {UserID(2)}}, {"001001000002", ListGroupUsers, {GroupID(2)}}});
}

TEST_F(RightsModelTest, AGroupMovedAwayFromItsParentTakesNoneOfTheParentsRightsAlong) {
  // User 2 belongs to G00004 under G00002, which may list every group's users; G00004 moves under G00003.
  Replay(Written({{1, 0}, {2, 1}, {3, 1}, {4, 2}}, {1, 4}, {{0, false, GroupID(2), GroupID(1), kBrowse}}),
         {{"001001000001", qorserver::MoveGroup, {GroupID(4), GroupID(3)}}, {"001001000002", ListGroupUsers, {GroupID(3)}}});
}

TEST_F(RightsModelTest, AUserWhoseGroupIsDeletedKeepsNoneOfItsAncestorsRights) {
  // User 2 of G00001 belongs to G00003 too, below G00002, which may list every group's users.
  Generated world = Written({{1, 0}, {2, 1}, {3, 2}}, {1, 1}, {{0, false, GroupID(2), GroupID(1), kBrowse}});
  world.world.memberships.insert({UserID(2), GroupID(3)});
  Replay(world, {{"001001000001", DelGroup, {GroupID(3)}}, {"001001000002", ListGroupUsers, {GroupID(1)}}});
}

TEST_F(RightsModelTest, AnAcceptedApplicationGivesTheMemberGroupsRightsAtOnce) {
  // User 2 of G00001 applies to the workroom, whose member group G00002 may list every group's users.
  Generated world = Written({{1, 0}, {2, 1}}, {1, 1}, {{0, false, GroupID(2), GroupID(1), kBrowse}});
  world.world.workrooms.front().memberGroup = GroupID(2);
  world.world.joinRequests = {{1, "001001W00001", UserID(2), true}};
  Replay(world, {{"001001000001", DealJoinRequest, {"1", "Tr"}}, {"001001000002", ListGroupUsers, {GroupID(1)}}});
}

TEST_F(RightsModelTest, AUserTakenOutOfHisLastGroupKeepsNoneOfItsRights) {
  // User 2 belongs to G00002 alone, which may list every group's users.
  Replay(Written({{1, 0}, {2, 1}}, {1, 2}, {{0, false, GroupID(2), GroupID(1), kBrowse}}),
         {{"001001000001", DelGroupUser, {GroupID(2), UserID(2)}}, {"001001000002", ListGroupUsers, {GroupID(1)}}});
}

TEST_F(RightsModelTest, NobodyIsPutUnderAGroupWhoseRightsAreNotHisToGive) {
  // User 2 of G00003 may manage G00002, G00003 and add users in them; G00002 may list every group's users,
  // which is not his to give: he may neither join it, nor add a user of his own in it, nor move his group
  // under it.
  const unsigned kManageAndCommit = kManage | kCommit;
  const Generated world = Written({{1, 0}, {2, 1}, {3, 1}}, {1, 3},
                                  {{0, true, UserID(2), GroupID(2), kManageAndCommit},
                                   {0, true, UserID(2), GroupID(3), kManageAndCommit},
                                   {0, false, GroupID(2), GroupID(1), kBrowse}});
  const struct {
    const char* name;
    WrittenStep step;
  } cases[] = {
      {"joining it", {"001001000002", MoveGroupUser, {GroupID(3), GroupID(2), UserID(2)}}},
      {"adding a user in it", {"001001000002", AddUser, {GroupID(2)}}},
      {"moving his group under it", {"001001000002", qorserver::MoveGroup, {GroupID(3), GroupID(2)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Replay(world, {c.step, {"001001000002", ListGroupUsers, {GroupID(1)}}});
  }
}

TEST_F(RightsModelTest, NobodyIsPutUnderAGroupWhoseInformationRightsAreNotHisToGive) {
  // User 2 of G00003 may manage G00002, G00003 and add users in them; G00002 may assign the rights on the
  // category C00002, which is not his to give: he may neither join it, nor add a user of his own in it, nor move
  // his group under it, and so never lists or changes those rights.
  const unsigned kManageAndCommit = kManage | kCommit;
  Generated world = Written({{1, 0}, {2, 1}, {3, 1}}, {1, 3},
                            {{0, true, UserID(2), GroupID(2), kManageAndCommit},
                             {0, true, UserID(2), GroupID(3), kManageAndCommit}});
  world.world.sorts = {{SortID(1), ""}, {SortID(2), SortID(1)}};
  world.world.infoRights = {{world.nextInfoRightID++, false, GroupID(2), SortID(2), kAssign}};
  const struct {
    const char* name;
    WrittenStep step;
  } cases[] = {
      {"joining it", {"001001000002", MoveGroupUser, {GroupID(3), GroupID(2), UserID(2)}}},
      {"adding a user in it", {"001001000002", AddUser, {GroupID(2)}}},
      {"moving his group under it", {"001001000002", qorserver::MoveGroup, {GroupID(3), GroupID(2)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(world.world.MayGiveRightsOf(UserID(2), GroupID(2)));
    Replay(world, {c.step, {"001001000002", ListInfoRights, {SortID(2)}}});
  }
}

TEST_F(RightsModelTest, ADeeperHoldersRecordOverridesItsAncestorsWhateverTheOrderOfHisGroups) {
  // User 2 belongs to G00005 (below G00002 by G00003 and G00004), G00008 (below G00006 by G00007) and G00010
  // (below G00009, a child of G00002): the kernel is given them deepest first, G00005 first.  G00002 may list
  // the root's users, or assign the rights on the category C00001; G00006 and G00009 hold records without it,
  // and G00009's, deeper than G00002's, overrides it.
  Generated world = Written({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 1}, {7, 6}, {8, 7}, {9, 2}, {10, 9}}, {1, 5}, {});
  world.world.memberships.insert({UserID(2), GroupID(8)});
  world.world.memberships.insert({UserID(2), GroupID(10)});
  world.world.sorts = {{SortID(1), ""}};
  const struct {
    const char* name;
    bool information;
    WrittenStep step;
  } cases[] = {
      {"operation rights over a group", false, {"001001000002", ListGroupUsers, {GroupID(1)}}},
      {"information rights on a category", true, {"001001000002", ListInfoRights, {SortID(1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Generated each = world;
    for (const auto& [holder, bits] : {std::pair{2, c.information ? kAssign : kBrowse}, {6, kStat}, {9, kStat}}) {
      if (c.information)
        each.world.infoRights.push_back({each.nextInfoRightID++, false, GroupID(holder), SortID(1), bits});
      else
        each.world.opRights.push_back({each.nextRightID++, false, GroupID(holder), GroupID(1), bits});
    }
    ASSERT_FALSE(each.world.HoldsRight(UserID(2), kBrowse, GroupID(1)));
    ASSERT_FALSE(each.world.HoldsInfoRight(UserID(2), kAssign, SortID(1)));
    Replay(each, {c.step});
  }
}

TEST_F(RightsModelTest, AMoveThatChangesTheRecordsOverAGroupIsForOneWhoMayAssignRightsOverIt) {
  // Under G00002, G00003 and its child G00004.  User 2 may browse and manage G00002's subtree, but his record
  // over G00003 withholds browsing from G00003's subtree; he moves G00004 from under G00003 to G00002.
  const struct {
    const char* name;
    unsigned overG00003;
  } cases[] = {
      {"he may not assign rights over it", kManage},
      {"he may assign rights over it", kManage | kAssign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Generated world = Written({{1, 0}, {2, 1}, {3, 2}, {4, 3}}, {1, 1},
                                    {{0, true, UserID(2), GroupID(2), kBrowse | kManage},
                                     {0, true, UserID(2), GroupID(3), c.overG00003}});
    ASSERT_EQ(world.world.MayMoveGroup(UserID(2), GroupID(4), GroupID(2)), (c.overG00003 & kAssign) != 0);
    Replay(world, {{"001001000002", qorserver::MoveGroup, {GroupID(4), GroupID(2)}},
                   {"001001000002", ListGroupUsers, {GroupID(4)}}});
  }
}

TEST_F(RightsModelTest, AWorkroomsAdministratorPutsUsersUnderItsGroupsWhateverWasGrantedAboveThem) {
  // User 2 administers a workroom nested on G00002; the root group's members may list the root, which is not
  // his to give, but the membership of his workroom's groups is his.
  Generated world = Written({{1, 0}, {2, 1}}, {1, 2}, {{0, false, GroupID(1), GroupID(1), kBrowse}});
  world.world.workrooms.push_back({"002001W00001", GroupID(2), GroupID(2), UserID(2)});
  ASSERT_TRUE(world.world.MayGiveRightsOf(UserID(2), GroupID(2)));
  Replay(world, {{"001001000002", AddUser, {GroupID(2)}}, {"001001000002", ListGroupUsers, {GroupID(2)}}});
}

TEST_F(RightsModelTest, AJoinRequestIsDealtWithByItsWorkroomsAdministratorAlone) {
  // User 2 administers a workroom nested on G00002, whose user 3 applied to the outer workroom.
  Generated world = Written({{1, 0}, {2, 1}}, {1, 2, 2}, {});
  world.world.workrooms.push_back({"002001W00001", GroupID(2), GroupID(2), UserID(2)});
  world.world.joinRequests = {{1, "001001W00001", UserID(3), true}};
  Replay(world, {{"001001000002", DealJoinRequest, {"1", "Tr"}}, {"001001000001", DealJoinRequest, {"1", "Tr"}}});
}

}  // namespace
}  // namespace qorserver
