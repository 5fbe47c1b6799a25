// Who may do what on the workroom's server, written down once as a small model of the workroom's data: the
// reference the randomized rights test holds the real server to.  It says nothing of how the server decides,
// only what it must decide (docs/qorserver.md, "Who may do what"):
//
// - A workroom administers the tree of its root group: its administrator administers every group of that tree
//   and every user whose sort group lies in it, nested workrooms' trees included.
// - An operation right of kind "G" is held by a user or a group over a target group and reaches the target's
//   subtree: a user's own record on the group or, failing that, on its nearest ancestor that has one decides
//   alone; else the records held by his groups (and their ancestors) on the nearest target that has any,
//   where a deeper holder's record overrides its ancestors' and unrelated holders' records add up.
// - A request on a group needs its administrator or the right the request names over the group; a request on
//   a user, the same over his sort group, except that no right reaches a workroom administrator's record nor
//   anyone's login (account, password), card number or phones; a move that changes which workrooms a group
//   lies in, or moves a workroom administrator's sort group, is for administrators of both places only, and
//   no move gives a workroom administrator's record an administrator who did not administer it before.
// - Changing operation rights needs the administrator of the group the right is over, or the right to assign
//   rights over it.  Whatever puts users under a group (a user put into it or added in it, an application
//   accepted into it, a group moved under it) hands them the rights its members hold, so, but for the group's
//   administrator, it needs the same over each of them; whatever takes them out of one needs that over each
//   group they keep.  A move that changes which records over its ancestors reach a group needs its
//   administrator or the right to assign rights over it.
// - An information right is held by a user or a group on a category and reaches the category's subtree: on the
//   nearest category (the category, or going up, its first ancestor) that has a record of the user or of his
//   groups and their ancestors, his own record decides alone, else his groups' records decide, a deeper holder's
//   overriding its ancestors' and unrelated holders' adding up.  A request on a category needs the information
//   right it names there, whoever asks: no administrator stands over categories.
// - The rights a group's members hold by it are its records and its ancestors' of both kinds: whatever hands them
//   to users, or takes users from under records that withheld them, needs, but for the group's administrator,
//   one who may give each (a record on a category: "CanAssignRight" there).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qorserver::model {

// The rights of kind "G", as the rights word keeps them.
enum Right : unsigned {
  kCommit = 0x1,
  kDelete = 0x2,
  kModify = 0x4,
  kBrowse = 0x8,
  kRead = 0x10,
  kAssign = 0x80,
  kStat = 0x200,
  kManage = 0x20000,
};
// The information rights beyond those of the same bits above.
enum InfoRight : unsigned {
  kSee = 0x20,
  kCreateChildSort = 0x100,
};

struct OpRightRecord {
  int id = 0;
  bool userHolder = true;
  std::string holder;
  std::string target;
  unsigned bits = 0;
};

struct InfoRightRecord {
  int id = 0;
  bool userHolder = true;
  std::string holder;
  std::string sort;
  unsigned bits = 0;
};

struct User {
  std::string account;
  std::string sortGroup;
  std::string password;  // the MD5 text
  std::string card;      // his card number: a private field
  std::string name;      // read with his record
};

struct Workroom {
  std::string id;
  std::string group;
  std::string memberGroup;
  std::string administrator;
};

struct Service {
  std::string id;
  std::string workroom;
};

struct JoinRequest {
  int id = 0;
  std::string workroom;
  std::string user;
  bool pending = true;
  bool invitation = false;
};

class World {
 public:
  std::map<std::string, std::string> parents;  // every group and its parent, "" for the root
  std::map<std::string, User> users;
  std::set<std::pair<std::string, std::string>> memberships;  // (user, group)
  std::vector<Workroom> workrooms;
  std::vector<OpRightRecord> opRights;
  std::vector<Service> services;
  std::vector<JoinRequest> joinRequests;
  std::map<std::string, std::string> sorts;  // every category and its parent, "" for the root
  std::vector<InfoRightRecord> infoRights;

  bool HasGroup(const std::string& group) const { return parents.contains(group); }
  bool HasUser(const std::string& user) const { return users.contains(user); }
  bool HasSort(const std::string& sort) const { return sorts.contains(sort); }
  // The category and its ancestors, the category first.
  std::vector<std::string> SortChain(const std::string& sort) const;
  // The category and every category below it.
  std::vector<std::string> SortSubtree(const std::string& sort) const;
  // The group and its ancestors, the group first.
  std::vector<std::string> Chain(const std::string& group) const;
  bool IsWithin(const std::string& group, const std::string& ancestor) const;
  bool HasChildren(const std::string& group) const;

  // The workrooms whose tree holds the group.
  std::set<std::string> WorkroomsOver(const std::string& group) const;
  bool Administers(const std::string& user, const std::string& group) const;
  bool AdministersUser(const std::string& requester, const std::string& user) const;
  bool IsWorkroomAdministrator(const std::string& user) const;
  // His card number, phones and login are the requester's to read and change.
  bool SeesPrivate(const std::string& requester, const std::string& user) const;
  bool AdministersRequest(const std::string& requester, const JoinRequest& request) const;
  const Workroom* WorkroomOf(const std::string& id) const;

  // Whether the user holds the right over the group, by the records of kind "G".
  bool HoldsRight(const std::string& user, unsigned right, const std::string& group) const;
  // Whether the user holds the information right on the category.
  bool HoldsInfoRight(const std::string& user, unsigned right, const std::string& sort) const;
  // The group's administrator, or the holder of the right over it.
  bool MayOnGroup(const std::string& user, unsigned right, const std::string& group) const;
  // A change of a user's record, or his deletion, by someone to whom he is not his own: his administrator, or
  // the right over his sort group when he administers no workroom.
  bool MayChangeUser(const std::string& requester, unsigned right, const std::string& user) const;
  // The right to manage the group and its new parent, MayGiveRightsOf the new parent and MayChangeCover; a move
  // that changes which workrooms the group lies in, or moves a workroom administrator's sort group, needs the
  // administrator of both places (MayTakeMembersOut is asked beside it).
  bool MayMoveGroup(const std::string& user, const std::string& group, const std::string& parent) const;
  // Whether the requester may move the group under the parent as far as the rights over the group go: the records
  // over its ancestors reach its subtree, so a move that takes it from under a record over a group that will no
  // longer be its ancestor, or puts it under one over a new ancestor, may give anyone what those withheld or
  // never gave.  Such a move is for the group's administrator, or one who may assign rights over the group.
  bool MayChangeCover(const std::string& requester, const std::string& group, const std::string& parent) const;
  // Whether the requester may give the rights the group's members hold by it: its administrator may; anyone
  // else only when each record held by the group and its ancestors is over a group he administers or may
  // assign rights over (one without a target: its holder's administrator only), and each information record on a
  // category he may assign rights on.  A right over a group, or on a category, that no longer exists gives
  // nothing.
  bool MayGiveRightsOf(const std::string& requester, const std::string& group) const;
  // Whether the requester may take the user out of the group, which can uncover rights its records withheld:
  // the group's administrator may; anyone else must be one who may give the rights of each group the user keeps.
  bool MayTakeOut(const std::string& requester, const std::string& user, const std::string& group) const;
  // The same for every user of the group's subtree, whom its deletion or move takes out of it or from under its
  // ancestors: the group's administrator, or one who may give the rights of each group outside the subtree
  // that they belong to.
  bool MayTakeMembersOut(const std::string& requester, const std::string& group) const;

  // The group a change of the right concerns: its target, or without one its holder's group (a user's: his
  // sort group); empty when there is none.
  std::string ConcernedGroup(const OpRightRecord& right) const;
  const OpRightRecord* FindOpRight(int id) const;
  const OpRightRecord* FindOpRight(bool userHolder, const std::string& holder, const std::string& target) const;
  const InfoRightRecord* FindInfoRight(int id) const;
  const InfoRightRecord* FindInfoRight(bool userHolder, const std::string& holder, const std::string& sort) const;

  // The groups a user belongs to, none an ancestor of another.
  std::vector<std::string> GroupsOf(const std::string& user) const;
  // What the database must hold, one line per row, in order.
  std::string Digest() const;
};

}  // namespace qorserver::model
