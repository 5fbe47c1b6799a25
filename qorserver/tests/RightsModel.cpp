/*
 * Answers who may do what from in-memory collections of groups, users, memberships, workrooms,
 * categories and rights records, without changing them. The base is the walk from a group or
 * category up to its topmost ancestor: being within, administering and inheriting a right are all
 * read off that chain. Single rights are settled by HoldsRight and HoldsInfoRight, which look for
 * the nearest record that decides. The May functions combine these with administration and with
 * what a move or removal would hand to other people. Digest turns the whole state into text, so
 * that two states can be compared.
 */
#include "RightsModel.h"

#include <algorithm>
#include <optional>

namespace qorserver::model {

// The group itself comes first and its topmost ancestor last, so callers can take the first match
// as the nearest. The walk stops at a parent that is no key of parents, which makes the chain of
// an unknown group empty. The parents must form no cycle, or the loop would not end.
std::vector<std::string> World::Chain(const std::string& group) const {
  std::vector<std::string> chain;
  for (auto found = parents.find(group); found != parents.end(); found = parents.find(found->second))
    chain.push_back(found->first);
  return chain;
}

std::vector<std::string> World::SortChain(const std::string& sort) const {
  std::vector<std::string> chain;
  for (auto found = sorts.find(sort); found != sorts.end(); found = sorts.find(found->second))
    chain.push_back(found->first);
  return chain;
}

// The category itself is part of its subtree, since its own chain starts with it. An unknown
// category gives an empty result.
std::vector<std::string> World::SortSubtree(const std::string& sort) const {
  std::vector<std::string> subtree;
  for (const auto& [each, parent] : sorts) {
    const std::vector<std::string> chain = SortChain(each);
    if (std::find(chain.begin(), chain.end(), sort) != chain.end()) subtree.push_back(each);
  }
  return subtree;
}

// A group counts as within itself. The answer is false when either group is unknown, because a
// chain holds existing groups only.
bool World::IsWithin(const std::string& group, const std::string& ancestor) const {
  const std::vector<std::string> chain = Chain(group);
  return std::find(chain.begin(), chain.end(), ancestor) != chain.end();
}

bool World::HasChildren(const std::string& group) const {
  return std::any_of(parents.begin(), parents.end(), [&](const auto& each) { return each.second == group; });
}

// Nested workrooms all count, including one whose group is the given group itself.
std::set<std::string> World::WorkroomsOver(const std::string& group) const {
  std::set<std::string> over;
  for (const Workroom& workroom : workrooms) {
    if (IsWithin(group, workroom.group)) over.insert(workroom.id);
  }
  return over;
}

// One workroom anywhere up the chain is enough, so the administrator of an outer workroom also
// administers the groups of the inner ones. A workroom that still names a user who no longer
// exists gives him nothing.
bool World::Administers(const std::string& user, const std::string& group) const {
  return HasUser(user) && std::any_of(workrooms.begin(), workrooms.end(), [&](const Workroom& workroom) {
    return workroom.administrator == user && IsWithin(group, workroom.group);
  });
}

// The user's sortGroup decides here, not his memberships: belonging to a group of a workroom does
// not put him under its administrator.
bool World::AdministersUser(const std::string& requester, const std::string& user) const {
  const auto found = users.find(user);
  return found != users.end() && Administers(requester, found->second.sortGroup);
}

bool World::IsWorkroomAdministrator(const std::string& user) const {
  return std::any_of(workrooms.begin(), workrooms.end(),
                     [&](const Workroom& workroom) { return workroom.administrator == user; });
}

bool World::SeesPrivate(const std::string& requester, const std::string& user) const {
  return (requester == user && HasUser(user)) || AdministersUser(requester, user);
}

// Either side suffices: the administrator of the workroom asked for, or whoever administers the
// user of the request.
bool World::AdministersRequest(const std::string& requester, const JoinRequest& request) const {
  const Workroom* workroom = WorkroomOf(request.workroom);
  return (workroom != nullptr && workroom->administrator == requester) || AdministersUser(requester, request.user);
}

// The pointer leads into workrooms itself, so it must not be kept past a change of that
// collection.
const Workroom* World::WorkroomOf(const std::string& id) const {
  const auto found = std::find_if(workrooms.begin(), workrooms.end(), [&](const Workroom& each) { return each.id == id; });
  return found != workrooms.end() ? &*found : nullptr;
}

// The target decides when there is one. A record without a target concerns its holder: the group
// itself, or the user's sortGroup, which comes out empty when that user is unknown.
std::string World::ConcernedGroup(const OpRightRecord& right) const {
  if (!right.target.empty()) return right.target;
  if (!right.userHolder) return right.holder;
  const auto holder = users.find(right.holder);
  return holder != users.end() ? holder->second.sortGroup : "";
}

const OpRightRecord* World::FindOpRight(int id) const {
  const auto found = std::find_if(opRights.begin(), opRights.end(), [&](const OpRightRecord& each) { return each.id == id; });
  return found != opRights.end() ? &*found : nullptr;
}

// The match is exact, with no inheritance; callers walk the chains of holder and target
// themselves. userHolder is compared too, as a user and a group could bear the same id.
const OpRightRecord* World::FindOpRight(bool userHolder, const std::string& holder, const std::string& target) const {
  const auto found = std::find_if(opRights.begin(), opRights.end(), [&](const OpRightRecord& each) {
    return each.userHolder == userHolder && each.holder == holder && each.target == target;
  });
  return found != opRights.end() ? &*found : nullptr;
}

const InfoRightRecord* World::FindInfoRight(int id) const {
  const auto found =
      std::find_if(infoRights.begin(), infoRights.end(), [&](const InfoRightRecord& each) { return each.id == id; });
  return found != infoRights.end() ? &*found : nullptr;
}

const InfoRightRecord* World::FindInfoRight(bool userHolder, const std::string& holder, const std::string& sort) const {
  const auto found = std::find_if(infoRights.begin(), infoRights.end(), [&](const InfoRightRecord& each) {
    return each.userHolder == userHolder && each.holder == holder && each.sort == sort;
  });
  return found != infoRights.end() ? &*found : nullptr;
}

// Only the deepest groups are kept. With memberships in P and in its child C the result is C
// alone; P's records are still reached through C's chain, but only where C has none of its own.
std::vector<std::string> World::GroupsOf(const std::string& user) const {
  std::vector<std::string> groups;
  for (const auto& [member, group] : memberships) {
    if (member == user && HasGroup(group)) groups.push_back(group);
  }
  std::vector<std::string> deepest;
  for (const std::string& group : groups) {
    const bool ancestorOfAnother = std::any_of(groups.begin(), groups.end(), [&](const std::string& other) {
      return other != group && IsWithin(other, group);
    });
    if (!ancestorOfAnother) deepest.push_back(group);
  }
  return deepest;
}

namespace {

// The records of the user's groups on one target or category (find: a group's record there, or null), each
// group's nearest holder's; nullopt when none has one, else whether they grant the right: a deeper holder's
// record overrides its ancestors', unrelated holders' add up.
template <typename Record, typename Find>
std::optional<bool> GroupsGrant(const World& world, const std::vector<std::string>& groups, unsigned right, Find find) {
  // The same record can be found twice, when two groups inherit from one ancestor; this does no
  // harm, as a holder never overrides itself.
  std::vector<const Record*> found;
  for (const std::string& member : groups) {
    for (const std::string& holder : world.Chain(member)) {
      if (const Record* record = find(holder)) {
        found.push_back(record);
        // The nearest holder's record hides those further up, even when its bits grant nothing.
        break;
      }
    }
  }
  if (found.empty()) return std::nullopt;
  return std::any_of(found.begin(), found.end(), [&](const Record* record) {
    // Stopping at the nearest holder is not enough across several groups. Say A and B are both
    // children of P, and only B and P have records: A finds P's record and B its own. B is within
    // P, so P's record is dropped and B's alone decides.
    const bool overridden = std::any_of(found.begin(), found.end(), [&](const Record* other) {
      return other->holder != record->holder && world.IsWithin(other->holder, record->holder);
    });
    return !overridden && (record->bits & right) != 0;
  });
}

}  // namespace

// The user's own records are tried on the whole target chain before any group's. With his own
// record of bits 0 on the parent and his group's granting record on the child, he is refused on
// the child.
bool World::HoldsRight(const std::string& user, unsigned right, const std::string& group) const {
  if (!HasGroup(group) || !HasUser(user)) return false;
  const std::vector<std::string> targets = Chain(group);
  for (const std::string& target : targets) {
    if (const OpRightRecord* own = FindOpRight(true, user, target)) return (own->bits & right) != 0;
  }
  const std::vector<std::string> groups = GroupsOf(user);
  for (const std::string& target : targets) {
    const std::optional<bool> granted = GroupsGrant<OpRightRecord>(
        *this, groups, right, [&](const std::string& holder) { return FindOpRight(false, holder, target); });
    // A result of false also ends the search: a record on a nearer target that lacks the bit is a
    // refusal, and only the absence of records leads on to the next target.
    if (granted) return *granted;
  }
  return false;
}

// Unlike HoldsRight, this settles one category at a time, the user's own record before his
// groups'. A group's record on the child category therefore beats the user's own record on its
// parent.
bool World::HoldsInfoRight(const std::string& user, unsigned right, const std::string& sort) const {
  if (!HasSort(sort) || !HasUser(user)) return false;
  const std::vector<std::string> groups = GroupsOf(user);
  for (const std::string& category : SortChain(sort)) {
    if (const InfoRightRecord* own = FindInfoRight(true, user, category)) return (own->bits & right) != 0;
    const std::optional<bool> granted = GroupsGrant<InfoRightRecord>(
        *this, groups, right, [&](const std::string& holder) { return FindInfoRight(false, holder, category); });
    if (granted) return *granted;
  }
  return false;
}

bool World::MayOnGroup(const std::string& user, unsigned right, const std::string& group) const {
  return HasGroup(group) && (Administers(user, group) || HoldsRight(user, right, group));
}

// The account of a workroom administrator is out of reach of a mere right over his group; only
// someone who administers him may change it.
bool World::MayChangeUser(const std::string& requester, unsigned right, const std::string& user) const {
  const auto found = users.find(user);
  if (found == users.end()) return false;
  if (AdministersUser(requester, user)) return true;
  return !IsWorkroomAdministrator(user) && HoldsRight(requester, right, found->second.sortGroup);
}

// The right to manage both ends is needed but not sufficient, since a move can change who
// administers the users inside, which rights they inherit and which records cover the group.
bool World::MayMoveGroup(const std::string& user, const std::string& group, const std::string& parent) const {
  if (!MayOnGroup(user, kManage, group) || !MayOnGroup(user, kManage, parent)) return false;
  // The lookup cannot fail, as MayOnGroup has already refused a group that does not exist.
  const std::string& oldParent = parents.at(group);
  const std::set<std::string> before = oldParent.empty() ? std::set<std::string>() : WorkroomsOver(oldParent);
  const std::set<std::string> after = WorkroomsOver(parent);
  std::set<std::string> administratorsBefore;
  for (const std::string& id : before) administratorsBefore.insert(WorkroomOf(id)->administrator);
  std::set<std::string> movedAdministrators;
  // These are the workroom administrators whose own accounts would move along with the group,
  // whichever workroom they run.
  for (const Workroom& workroom : workrooms) {
    const auto administrator = users.find(workroom.administrator);
    if (administrator != users.end() && IsWithin(administrator->second.sortGroup, group))
      movedAdministrators.insert(workroom.administrator);
  }
  // A newly gained administrator must not get power over another workroom's administrator. If X
  // ran the old place, Y runs the new one and Z's account moves along, the move is refused, even
  // to an administrator of both ends. If only Y's own account moves, this check passes.
  for (const std::string& id : after) {
    const std::string& gained = WorkroomOf(id)->administrator;
    const bool handsOver = std::any_of(movedAdministrators.begin(), movedAdministrators.end(),
                                       [&](const std::string& moved) { return moved != gained; });
    if (!administratorsBefore.contains(gained) && handsOver) return false;
  }
  if (!MayGiveRightsOf(user, parent) || !MayChangeCover(user, group, parent)) return false;
  // With the same workrooms above and no administrator moving, nobody's administration changes, so
  // the rights checked so far are enough. Otherwise the requester must administer both ends.
  if (before == after && movedAdministrators.empty()) return true;
  return Administers(user, group) && Administers(user, parent);
}

// A record on an ancestor covers the groups below it, so a move can bring the group under some
// records and out of others. Someone without the assign right on the group may move it only if no
// record is gained or lost. From under A to under B, both children of R, a record on R changes
// nothing, while one on A or B stops the move.
bool World::MayChangeCover(const std::string& requester, const std::string& group, const std::string& parent) const {
  if (MayOnGroup(requester, kAssign, group)) return true;
  const std::vector<std::string> before = Chain(parents.at(group));
  const std::vector<std::string> after = Chain(parent);
  const auto isIn = [](const std::vector<std::string>& chain, const std::string& target) {
    return std::find(chain.begin(), chain.end(), target) != chain.end();
  };
  return std::none_of(opRights.begin(), opRights.end(), [&](const OpRightRecord& right) {
    return isIn(before, right.target) != isIn(after, right.target);
  });
}

// Entering a group brings the records held by it and its ancestors, so the requester must be
// entitled to assign each of them. Records held by users do not pass on, and those on a target or
// category that no longer exists are ignored.
bool World::MayGiveRightsOf(const std::string& requester, const std::string& group) const {
  if (Administers(requester, group)) return true;
  const bool operationRights = std::all_of(opRights.begin(), opRights.end(), [&](const OpRightRecord& right) {
    if (right.userHolder || !HasGroup(group) || !IsWithin(group, right.holder)) return true;
    // A record without a target has no group on which to ask for the assign right, so only an
    // administrator of the holder may pass it on.
    if (right.target.empty()) return Administers(requester, right.holder);
    return !HasGroup(right.target) || MayOnGroup(requester, kAssign, right.target);
  });
  return operationRights && std::all_of(infoRights.begin(), infoRights.end(), [&](const InfoRightRecord& right) {
    if (right.userHolder || !HasGroup(group) || !IsWithin(group, right.holder)) return true;
    return !HasSort(right.sort) || HoldsInfoRight(requester, kAssign, right.sort);
  });
}

// Leaving a group can also give rights: a record of child C that refuses may be hiding a granting
// one of P, which applies again once the user is out of C. The requester must therefore be able to
// give the rights of the groups that remain.
bool World::MayTakeOut(const std::string& requester, const std::string& user, const std::string& group) const {
  if (Administers(requester, group)) return true;
  return std::all_of(memberships.begin(), memberships.end(), [&](const auto& membership) {
    return membership.first != user || membership.second == group || MayGiveRightsOf(requester, membership.second);
  });
}

// The same reasoning as MayTakeOut, for everyone in the group's subtree at once. Memberships
// inside the subtree are skipped, and only those outside it are checked.
bool World::MayTakeMembersOut(const std::string& requester, const std::string& group) const {
  if (Administers(requester, group)) return true;
  std::set<std::string> members;
  for (const auto& [user, each] : memberships) {
    if (IsWithin(each, group)) members.insert(user);
  }
  return std::all_of(memberships.begin(), memberships.end(), [&](const auto& membership) {
    return !members.contains(membership.first) || IsWithin(membership.second, group) ||
           MayGiveRightsOf(requester, membership.second);
  });
}

// Each line starts with a letter for its kind, so equal ids of different kinds stay apart.
std::string World::Digest() const {
  std::vector<std::string> lines;
  for (const auto& [group, parent] : parents) lines.push_back("G " + group + " " + parent);
  for (const auto& [id, user] : users)
    lines.push_back("U " + id + " " + user.account + " " + user.sortGroup + " " + user.password);
  for (const auto& [user, group] : memberships) lines.push_back("B " + user + " " + group);
  for (const OpRightRecord& right : opRights) {
    lines.push_back("R " + std::to_string(right.id) + " " + (right.userHolder ? "1 " : "0 ") + right.holder + " " +
                    right.target + " " + std::to_string(right.bits));
  }
  for (const auto& [sort, parent] : sorts) lines.push_back("C " + sort + " " + parent);
  for (const InfoRightRecord& right : infoRights) {
    lines.push_back("I " + std::to_string(right.id) + " " + (right.userHolder ? "1 " : "0 ") + right.holder + " " +
                    right.sort + " " + std::to_string(right.bits));
  }
  for (const JoinRequest& request : joinRequests) {
    lines.push_back("J " + std::to_string(request.id) + " " + request.workroom + " " + request.user + " " +
                    (request.pending ? "t" : "f"));
  }
  for (const Service& service : services) lines.push_back("S " + service.id + " " + service.workroom);
  for (const Workroom& workroom : workrooms) {
    lines.push_back("W " + workroom.id + " " + workroom.group + " " + workroom.memberGroup + " " + workroom.administrator);
  }
  // Sorting makes the text independent of the order in which the records are stored.
  std::sort(lines.begin(), lines.end());
  std::string digest;
  for (const std::string& line : lines) digest += line + "\n";
  return digest;
}

}  // namespace qorserver::model
