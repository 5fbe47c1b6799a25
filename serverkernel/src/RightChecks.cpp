// The rights checks on the model, and the functions assigned to a user through the user's groups.
#include <algorithm>
#include <cstring>

#include "ItemList.h"
#include "RightsDecisionCache.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"
#include "win/textfield.h"

namespace {

using keelbrin::CReaderWriterGuard;
using keelbrin::LockMode;

constexpr char kGroupOperation = 'G';

// A result of 0 says that a record exists but grants none of the asked bits, which the searches
// below keep apart from a negative result, no record at all.
int Granted(DWORD mask, std::uint32_t bits) { return static_cast<int>(mask & bits); }

// Multiplies the addresses by odd constants and folds the well-mixed high bits down to the low ones.
std::size_t PointerPairHash(const void* a, const void* b) {
  // Addresses of aligned objects have equal low bits, and the table picks its slot by the low
  // bits, so without the mixing many pairs would collide.
  const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(a) * 0x9E3779B97F4A7C15ULL ^
                              reinterpret_cast<std::uintptr_t>(b) * 0xC2B2AE3D27D4EB4FULL;
  return static_cast<std::size_t>(mixed ^ (mixed >> 32));
}

// Of two nodes on one path to the root, whether a is the one farther from the root.
template <typename Node>
bool IsDeeper(const Node* a, const Node* b) {
  return a != nullptr && b != nullptr && a->IsChild(b);
}

// A function-list item: its id and its marker ('!', '#' or none).
struct FunctionItem {
  char marker;
  std::string id;
};

// The item must not be empty, because its first character is read unchecked.
FunctionItem ParseFunctionItem(std::string_view item) {
  if (item.front() == '!' || item.front() == '#') return {item.front(), std::string(item.substr(1))};
  return {'\0', std::string(item)};
}

std::vector<FunctionItem> ParseFunctionList(std::string_view list) {
  std::vector<FunctionItem> items;
  for (const std::string& item : keelbrin::SplitItems(list)) items.push_back(ParseFunctionItem(item));
  return items;
}

// The marker an existing item keeps when an item of the same id is added without override: unmarked outranks
// "#", which outranks "!".
char StrongerMarker(char existing, char added) {
  const auto rank = [](char marker) { return marker == '\0' ? 2 : marker == '#' ? 1 : 0; };
  return rank(added) > rank(existing) ? added : existing;
}

}  // namespace

// Linear probing that ends at the key's slot or at the first empty one, marked by step 0. The mask
// needs a slot count that is a power of two, and the loop ends only because Add keeps at least
// half of the slots empty.
std::size_t CUserRightMgr::StepMemo::SlotOf(const Key& key) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t slot = PointerPairHash(key.first, key.second) & mask;
  while (m_slots[slot].step != 0 && m_slots[slot].key != key) slot = (slot + 1) & mask;
  return slot;
}

const CUserRightMgr::Step* CUserRightMgr::StepMemo::Find(const Key& key) const {
  const Slot& slot = m_slots[SlotOf(key)];
  return slot.step != 0 ? &m_steps[slot.step - 1] : nullptr;
}

const CUserRightMgr::Step& CUserRightMgr::StepMemo::Add(const Key& key, const Finding& finding, bool emptied,
                                                        const std::vector<const CUserGroup*>& added) {
  // The table doubles before it would be more than half full: 16 slots hold 8 steps, and the ninth
  // makes it 32. Growing has to come before SlotOf, since it moves the entries.
  if (2 * (m_steps.size() + 1) > m_slots.size()) Grow();
  // The added groups are kept as a range of indices into the shared m_added, which stays right
  // when that vector reallocates.
  m_steps.push_back({finding, emptied, m_added.size(), m_added.size() + added.size()});
  m_added.insert(m_added.end(), added.begin(), added.end());
  // The size after the push is the step's index plus one, leaving 0 free to mark an empty slot;
  // Find subtracts the one again.
  m_slots[SlotOf(key)] = {key, m_steps.size()};
  return m_steps.back();
}

void CUserRightMgr::StepMemo::Grow() {
  std::vector<Slot> old(2 * m_slots.size());
  std::swap(old, m_slots);
  for (const Slot& slot : old) {
    // Each entry has to be placed anew, because the larger mask changes its slot. The step numbers
    // stay the same, as m_steps is not touched.
    if (slot.step != 0) m_slots[SlotOf(slot.key)] = slot;
  }
}

const tagInfoRight* CUserRightMgr::FindInfoRight(int type, std::string_view id, std::string_view sortCode) const {
  const auto range = m_infoRights.bySortCode.find(sortCode);
  if (range == m_infoRights.bySortCode.end()) return nullptr;
  // The records of one category lie next to each other, and the index gives their half-open range.
  // Should several match, the first one counts.
  for (std::size_t n = range->second.first; n < range->second.second; ++n) {
    const tagInfoRight& right = m_infoRights.records[n];
    if (right.nType == type && keelbrin::FieldView(right.szID) == id) return &right;
  }
  return nullptr;
}

const tagOpRight* CUserRightMgr::FindOpRight(int type, std::string_view id, char opType, const char* code) const {
  const auto range = m_opRights.byId.find(id);
  if (range == m_opRights.byId.end()) return nullptr;
  for (std::size_t n = range->second.first; n < range->second.second; ++n) {
    const tagOpRight& right = m_opRights.records[n];
    if (right.nType != type || right.cOpType != opType) continue;
    const std::string_view target = keelbrin::FieldView(right.szCode);
    // A null code matches only records whose own code is empty, that is, records without a target.
    if (code == nullptr ? target.empty() : target == code) return &right;
  }
  return nullptr;
}

// The user's own category (or one below it) gives every right; else the first personal record on the
// category or, going up, one of its ancestors decides.
CUserRightMgr::Finding CUserRightMgr::UserInfoRight(std::string_view userID, DWORD mask,
                                                    std::string_view sortCode) const {
  // This holds even for a category that is not in the tree. The finding then has no category,
  // which InfoRightDecision accepts as final.
  if (sortCode == userID) return {kAllRights};
  const CInfoSort* sort = FindInfoSort(sortCode);
  // Ownership is checked along the whole path before any record is read, so a record on a nearer
  // category cannot cut down the rights the user has through an own category higher up.
  for (const CInfoSort* node = sort; node != nullptr; node = node->GetParent()) {
    if (node->Id() == userID) return {kAllRights, node};
  }
  for (const CInfoSort* node = sort; node != nullptr; node = node->GetParent()) {
    // The first record found going up ends the search even when it grants 0 of the asked bits.
    if (const tagInfoRight* right = FindInfoRight(1, userID, node->Id())) return {Granted(mask, right->dwRight), node};
  }
  return {};
}

// A group's record on the category decides; else the group's ancestors are asked for the category, and the
// group (with its ancestors) for the category's parent, the deeper finding winning.
bool CUserRightMgr::Visited::Contains(const CUserGroup& group) const {
  return std::find(groups.begin(), groups.end(), &group) != groups.end();
}

bool CUserRightMgr::Visited::ContainsPathOf(const CUserGroup& group) const {
  for (const CUserGroup* node = &group; node != nullptr; node = node->GetParent()) {
    if (Contains(*node)) return true;
  }
  return false;
}

// A group step only asks whether its group or one of its ancestors is visited before it first empties the
// list, so a step that starts with none of them visited behaves as on an empty list.
template <typename Compute>
CUserRightMgr::Finding CUserRightMgr::RememberedStep(const CUserGroup& group, const void* other, Visited& visited,
                                                     Compute compute) {
  // With the group or an ancestor already visited, the result depends on what the list holds, so
  // it is neither looked up nor remembered.
  if (visited.ContainsPathOf(group)) return compute();
  // The key leaves out the mask and the operation type, so a Visited must serve a single check, in
  // which these do not change.
  const StepMemo::Key key(&group, other);
  const Step* step = visited.steps.Find(key);
  if (step == nullptr) {
    // The step runs on an empty list so that just its own additions are recorded. The caller's
    // list is put back afterwards, and the effect is then replayed below in the same way as for a
    // remembered step.
    std::vector<const CUserGroup*> before = std::move(visited.groups);
    visited.groups.clear();
    const int empties = visited.empties;
    const Finding finding = compute();
    // A changed count of empties means that the step cleared the list on its way, so what it
    // leaves behind replaces the caller's list instead of extending it.
    step = &visited.steps.Add(key, finding, visited.empties != empties, visited.groups);
    visited.groups = std::move(before);
  }
  if (step->emptied) {
    visited.groups.assign(visited.steps.AddedBegin(*step), visited.steps.AddedEnd(*step));
    // Counted here too, so that an enclosing step that is being recorded notices that the list was
    // emptied by a replayed one.
    ++visited.empties;
  } else {
    visited.groups.insert(visited.groups.end(), visited.steps.AddedBegin(*step), visited.steps.AddedEnd(*step));
  }
  return step->finding;
}

CUserRightMgr::Finding CUserRightMgr::GroupInfoRight(const CUserGroup& group, Visited& visited, DWORD mask,
                                                     const CInfoSort& sort) const {
  return RememberedStep(group, &sort, visited, [&] { return GroupInfoRightStep(group, visited, mask, sort); });
}

CUserRightMgr::Finding CUserRightMgr::GroupInfoRightStep(const CUserGroup& group, Visited& visited, DWORD mask,
                                                         const CInfoSort& sort) const {
  if (visited.Contains(group)) return {};
  // The group's own record on the category ends the search even when it grants nothing, so a group
  // can take away what its ancestors give.
  if (const tagInfoRight* right = FindInfoRight(0, group.Id(), sort.Id()))
    return {Granted(mask, right->dwRight), &sort, &group};
  Finding current;
  // A group without children is nobody's ancestor and cannot be reached again from below, so it
  // need not be noted.
  if (!group.GetChildren().empty()) visited.Add(group);
  if (const CUserGroup* parent = group.GetParent()) {
    const Finding inherited = GroupInfoRight(*parent, visited, mask, sort);
    if (inherited.Found()) current = inherited;
  }
  const CInfoSort* parentSort = sort.GetParent();
  // Going up a category is pointless when the ancestors' finding is on this very category, since
  // nothing higher can beat it.
  if ((!current.Found() || sort.IsChild(current.sort)) && parentSort != nullptr) {
    // The group was just noted as visited for this category; without emptying the list it would
    // return nothing for the parent category.
    visited.Empty();
    const Finding above = GroupInfoRight(group, visited, mask, *parentSort);
    // Say group G lies below P and category C below B below A, with records of P on A and of G on
    // B. For C, P yields the finding on A, then G asked for B yields its own; B is deeper than A,
    // so G's record replaces P's.
    const bool replaces = !current.Found() || IsDeeper(above.sort, current.sort) ||
                          (above.sort == current.sort && IsDeeper(above.group, current.group));
    if (above.Found() && replaces) current = above;
  }
  return current;
}

// The groups' findings compete: a deeper category wins; on it, a deeper group's finding overrides its
// ancestors' and unrelated groups' add up, whatever the order of the user's groups.
std::optional<CUserRightMgr::Finding> CUserRightMgr::BestGroupInfoRight(const std::vector<std::string>& groupIDs,
                                                                        DWORD mask, const CInfoSort* sort) {
  std::vector<Finding> deepest;
  const CReaderWriterGuard groupLock(m_rwGroup, LockMode::Read);
  // No value means that the groups cannot be consulted, which differs from an empty finding, where
  // they were asked and had no record.
  if ((FailedParts() & kGroupsPart) != 0) return std::nullopt;
  if (sort == nullptr) return Finding{};
  // The mask and the category are the same for all the user's groups, so one list and its
  // remembered steps can be shared between them.
  Visited visited;
  for (const std::string& id : groupIDs) {
    const CUserGroup* group = FindGroup(id);
    if (group == nullptr) continue;
    const Finding found = GroupInfoRight(*group, visited, mask, *sort);
    if (found.result < 0) continue;
    // A finding on a deeper category discards those collected so far, one on the same category
    // joins them, and one higher up is dropped.
    if (deepest.empty() || IsDeeper(found.sort, deepest.front().sort)) {
      deepest = {found};
    } else if (found.sort == deepest.front().sort) {
      deepest.push_back(found);
    }
  }
  return CombinedFindings(deepest);
}

// Say P grants 3, its descendant G grants 1 and the unrelated H grants 4, all on one category. G
// overrides P, so the result is 1 | 4 = 5. A descendant that grants 0 still overrides. Category
// and target are taken from the first finding, as they agree in all of them.
CUserRightMgr::Finding CUserRightMgr::CombinedFindings(const std::vector<Finding>& findings) {
  if (findings.empty()) return {};
  Finding combined = findings.front();
  combined.result = 0;
  for (const Finding& finding : findings) {
    const bool overridden = std::any_of(findings.begin(), findings.end(), [&](const Finding& other) {
      return IsDeeper(other.group, finding.group);
    });
    if (!overridden) combined.result |= finding.result;
  }
  return combined;
}

int CUserRightMgr::IsHasInfoRight(const char* userID, const std::vector<std::string>& groupIDs, DWORD mask,
                                  const char* sortCode, const char* /*infoCode*/) {
  const std::string_view user = userID != nullptr ? userID : "";
  const std::string_view code = sortCode != nullptr ? sortCode : "";
  // The key holds every argument InfoRightDecision takes. An input added to the decision must go
  // into the key too, or different questions would share an answer.
  return keelbrin::RightsDecisionCache::ForThread(keelbrin::RightKind::Information, m_modelStamps.info.load())
      .Decision({'\0', mask, user, code, groupIDs},
                [&] { return InfoRightDecision(user, groupIDs, mask, code); });
}

int CUserRightMgr::InfoRightDecision(std::string_view user, const std::vector<std::string>& groupIDs, DWORD mask,
                                     std::string_view code) {
  // The locks are taken in the order information rights, categories, groups, the last in
  // BestGroupInfoRight. OpRightDecision also takes the group lock last; keep that order, as the
  // opposite one could deadlock against a writer.
  const CReaderWriterGuard infoRightLock(m_rwInfoRight, LockMode::Read);
  const CReaderWriterGuard infoSortLock(m_rwInfoSort, LockMode::Read);
  const Finding own = UserInfoRight(user, mask, code);
  const CInfoSort* sort = FindInfoSort(code);
  // The personal finding is final when it comes from the user's own category, with or without a
  // tree node, or lies on the asked category itself. A record higher up can still lose to a
  // group's.
  const bool ownDecides = (own.result >= 0 && own.sort == nullptr) || (own.sort != nullptr && own.sort == sort) ||
                          (own.sort != nullptr && own.sort->Id() == user);
  if (ownDecides) return own.result;
  const std::optional<Finding> groups = BestGroupInfoRight(groupIDs, mask, sort);
  // A deeper group record cannot be ruled out here, so the personal finding from higher up is not
  // used either.
  if (!groups) return kNoRecord;
  if (own.result < 0) return groups->result;
  // On the same category the personal record wins. With it on B and a group's finding on C below
  // B, the group's result counts, even if it is 0.
  return groups->Found() && IsDeeper(groups->sort, own.sort) ? groups->result : own.result;
}

// A personal record decides; for group targets a record on one of the target's ancestors too.
CUserRightMgr::Finding CUserRightMgr::UserOpRight(std::string_view userID, char opType, DWORD mask,
                                                  const char* code) const {
  if (const tagOpRight* right = FindOpRight(1, userID, opType, code)) return {Granted(mask, right->dwRight)};
  if (opType != kGroupOperation || code == nullptr) return {};
  const CUserGroup* target = FindGroup(code);
  // The search starts above the target, which was asked first. An unknown code has no ancestors
  // and ends without a finding.
  for (target = target != nullptr ? target->GetParent() : nullptr; target != nullptr; target = target->GetParent()) {
    const std::string targetID(target->Id());
    if (const tagOpRight* right = FindOpRight(1, userID, opType, targetID.c_str()))
      return {Granted(mask, right->dwRight), nullptr, nullptr, target};
  }
  return {};
}

// Within one check a code names the same target throughout, so the target identifies the step's code.
CUserRightMgr::Finding CUserRightMgr::GroupOpRight(const CUserGroup& group, Visited& visited, char opType,
                                                   DWORD mask, const char* code) const {
  // Other operations and unknown codes share a null target. That is enough for the key, because
  // the code changes during a check only along the ancestors of a known target.
  const CUserGroup* target = opType == kGroupOperation && code != nullptr ? FindGroup(code) : nullptr;
  return RememberedStep(group, target, visited,
                        [&] { return GroupOpRightStep(group, visited, opType, mask, code); });
}

CUserRightMgr::Finding CUserRightMgr::GroupOpRightStep(const CUserGroup& group, Visited& visited, char opType,
                                                       DWORD mask, const char* code) const {
  if (visited.Contains(group)) return {};
  Finding found;
  bool fromAncestor = false;
  const bool groupTarget = opType == kGroupOperation && code != nullptr;
  if (const tagOpRight* right = FindOpRight(0, group.Id(), opType, code)) {
    found = {Granted(mask, right->dwRight), nullptr, &group};
    if (groupTarget) found.target = FindGroup(win::FieldText(right->szCode));
  }
  if (found.result <= 0) {
    if (!group.GetChildren().empty()) visited.Add(group);
    // A record granting nothing also blocks the group's ancestors: marking them visited keeps the
    // user's later groups from collecting a grant through them while the list lasts.
    if (found.result == 0) {
      for (const CUserGroup* up = group.GetParent(); up != nullptr; up = up->GetParent()) visited.Add(*up);
    } else if (const CUserGroup* parent = group.GetParent()) {
      found = GroupOpRight(*parent, visited, opType, mask, code);
      fromAncestor = found.Found();
    }
  }
  const CUserGroup* target = groupTarget ? FindGroup(code) : nullptr;
  const CUserGroup* targetParent = target != nullptr ? target->GetParent() : nullptr;
  // The parent target is asked when nothing was found, or when an ancestor group's finding is for
  // a target higher up, because the group may have a record on a target in between.
  const bool tryTargetParent =
      targetParent != nullptr &&
      (found.result == kNoRecord || (fromAncestor && found.target != nullptr && target->IsChild(found.target)));
  if (tryTargetParent) {
    visited.Empty();
    const std::string parentID(targetParent->Id());
    // The result needs no comparison with the finding given up here. If P above the group has a
    // record on T0, the climb from T2 to T1 to T0 meets it again at the latest, unless the group
    // has a record nearer to the target.
    return GroupOpRight(group, visited, opType, mask, parentID.c_str());
  }
  return found;
}

// Without a target: the groups' grants add up, except below a group whose record grants nothing.
int CUserRightMgr::GroupsOpRightWithoutTarget(const std::vector<std::string>& groupIDs, char opType,
                                              DWORD mask) const {
  int result = kNoRecord;
  const CUserGroup* zeroGroup = nullptr;
  Visited visited;
  for (const std::string& id : groupIDs) {
    const CUserGroup* group = FindGroup(id);
    if (group == nullptr) continue;
    const Finding found = GroupOpRight(*group, visited, opType, mask, nullptr);
    if (found.result == 0) {
      if (zeroGroup == nullptr || IsDeeper(group, zeroGroup)) zeroGroup = group;
      // A zero finding turns "no record" into a plain refusal but leaves grants already collected
      // from other groups in place.
      result = std::max(result, 0);
    } else if (found.result > 0 && !(zeroGroup != nullptr && group->IsChild(zeroGroup))) {
      // The maximum lifts the negative "no record" value to 0 first; its set bits would otherwise
      // end up in the result.
      result = std::max(result, 0) | found.result;
    }
  }
  return result;
}

// On a target: the groups' findings compete as for information rights, with the target in the place of the
// category; without a target to compare, the later finding wins.
int CUserRightMgr::GroupsOpRightOnTarget(const std::vector<std::string>& groupIDs, char opType, DWORD mask,
                                         const char* code) const {
  std::vector<Finding> deepest;
  Visited visited;
  for (const std::string& id : groupIDs) {
    const CUserGroup* group = FindGroup(id);
    if (group == nullptr) continue;
    const Finding found = GroupOpRight(*group, visited, opType, mask, code);
    if (found.result < 0) continue;
    // For operation types other than 'G' the finding's target stays null, so each finding replaces
    // the one before: groups granting 1 and then 2 give 2, not 3.
    const bool noTargets = found.target == nullptr || deepest.empty() || deepest.front().target == nullptr;
    if (noTargets || IsDeeper(found.target, deepest.front().target)) {
      deepest = {found};
    } else if (found.target == deepest.front().target) {
      deepest.push_back(found);
    }
  }
  return deepest.empty() ? kNoRecord : CombinedFindings(deepest).result;
}

int CUserRightMgr::IsHasOpRight(const char* userID, const std::vector<std::string>& groupIDs, char opType,
                                DWORD mask, const char* opCode) {
  const std::string_view user = userID != nullptr ? userID : "";
  // An empty code is treated as no code, so both select the check without a target.
  const char* code = opCode != nullptr && *opCode != '\0' ? opCode : nullptr;
  return keelbrin::RightsDecisionCache::ForThread(keelbrin::RightKind::Operation, m_modelStamps.op.load())
      .Decision({opType, mask, user, code != nullptr ? code : "", groupIDs},
                [&] { return OpRightDecision(user, groupIDs, opType, mask, code); });
}

int CUserRightMgr::OpRightDecision(std::string_view user, const std::vector<std::string>& groupIDs, char opType,
                                   DWORD mask, const char* code) {
  const CReaderWriterGuard opRightLock(m_rwOpRight, LockMode::Read);
  const CReaderWriterGuard groupLock(m_rwGroup, LockMode::Read);
  const Finding own = UserOpRight(user, opType, mask, code);
  // A personal record decides even when it grants 0; the groups are asked only when there is none.
  if (own.Found()) return own.result;
  return code == nullptr ? GroupsOpRightWithoutTarget(groupIDs, opType, mask)
                         : GroupsOpRightOnTarget(groupIDs, opType, mask, code);
}

// Drops each group that has a descendant in the same list: for P, G and H with G below P, G and H
// remain in their order. IDs of unknown groups are kept.
void CUserRightMgr::DeleteParentGroup(std::vector<std::string>& groupIDs) {
  const CReaderWriterGuard groupLock(m_rwGroup, LockMode::Read);
  std::vector<const CUserGroup*> groups;
  for (const std::string& id : groupIDs) groups.push_back(FindGroup(id));
  const auto isAncestorOfAnother = [&groups](const CUserGroup* group) {
    return group != nullptr &&
           std::any_of(groups.begin(), groups.end(), [group](const CUserGroup* other) {
             return other != nullptr && other->IsChild(group);
           });
  };
  std::vector<std::string> kept;
  for (std::size_t n = 0; n < groupIDs.size(); ++n) {
    // Moving the texts out is harmless to the later comparisons, which work on the model's groups
    // and not on the IDs.
    if (!isAncestorOfAnother(groups[n])) kept.push_back(std::move(groupIDs[n]));
  }
  groupIDs = std::move(kept);
}

std::string CUserRightMgr::GetFuncAssign(const char* userID) {
  COnlineUserMgr* users = CDealBase::GetOnlineUserMgr();
  tagOnlineUser user;
  if (users == nullptr || userID == nullptr || !users->FindOnlineUser(userID, &user) || user.pszGroupList == nullptr)
    return {};
  const std::vector<std::string> userGroups = keelbrin::SplitItems(user.pszGroupList);
  std::string functions;
  {
    // The user's group list is split beforehand, so the lock covers just the walk through the
    // tree.
    const CReaderWriterGuard groupLock(m_rwGroup, LockMode::Read);
    if (m_groups.root) functions = GetFuncAssignImpl(*m_groups.root, userGroups);
  }
  // A group's assignment can come back as stored, without passing through MergeFuncAssign, and may
  // then lack the final semicolon.
  if (!functions.empty() && functions.back() != ';') functions += ';';
  return functions;
}

// The functions of the group (when the user is a member: its own and those of its version) override the ones
// its subtree gives; siblings' functions join without override.
std::string CUserRightMgr::GetFuncAssignImpl(const CUserGroup& group, const std::vector<std::string>& userGroups) const {
  std::string children;
  // The whole tree is walked, because the user may belong to a group below ones the user is no
  // member of.
  for (const auto& child : group.GetChildren()) children = MergeFuncAssign(children, GetFuncAssignImpl(*child, userGroups), 0);
  std::string own;
  if (std::find(userGroups.begin(), userGroups.end(), group.Id()) != userGroups.end()) {
    own = group.m_sFuncAssign;
    // The version's functions form the base, and the group's own entries are laid over them, so
    // the group's marker wins for an id in both.
    if (!group.m_sVersionCode.empty() && m_pVersionMgr != nullptr)
      own = MergeFuncAssign(m_pVersionMgr->GetVerFuncIDs(group.m_sVersionCode.c_str()), own, 1);
  }
  if (own.empty()) return children;
  return children.empty() ? own : MergeFuncAssign(own, children, 1);
}

// Merging "#a;!c;" into "a;b;" gives "#a;b;!c;" with override, and "a;b;!c;" without, as the
// unmarked item is the stronger. The base keeps its order, new ids follow at the end, and each
// item is closed with a semicolon.
std::string CUserRightMgr::MergeFuncAssign(std::string_view base, std::string_view add, int override) {
  std::vector<FunctionItem> result = ParseFunctionList(base);
  for (const FunctionItem& item : ParseFunctionList(add)) {
    const auto existing = std::find_if(result.begin(), result.end(),
                                       [&item](const FunctionItem& each) { return each.id == item.id; });
    if (existing == result.end())
      result.push_back(item);
    else
      existing->marker = override ? item.marker : StrongerMarker(existing->marker, item.marker);
  }
  std::string text;
  for (const FunctionItem& item : result) {
    if (item.marker != '\0') text += item.marker;
    text += item.id + ";";
  }
  return text;
}
