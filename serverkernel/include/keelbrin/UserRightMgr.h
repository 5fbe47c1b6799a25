// The rights model: the tree of user groups, the tree of information categories, the information and
// operation rights granted to users and groups, and the functions assigned to groups, loaded from the server
// database and checked by the request road.
//
// Rights words are sets of right bits (CanCommit 0x1 ... CanManage 0x20000).  A check's result is -1 when no
// record applies, else the asked bits the deciding record grants; 0x7FFFFFFF means every right (the user's
// own category).  A check grants when its result is above 0.
//
// Each part of the model has its own reader/writer lock.  Checks take read locks in this order: information
// rights, categories, groups for information rights; operation rights, groups for operation rights.  A load
// builds its part without a lock and swaps it in under the part's write lock, unless a load of the same part
// that began after it has been swapped in first; it must not be called on a thread that holds a read lock of
// the same manager.
//
// Each thread remembers the decisions of its checks on the current model and answers a repeated check
// without a lock; a swap of a part drops the decisions made on it: information decisions with the groups,
// the categories and the information rights, operation decisions with the groups and the operation rights.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "keelbrin/LoadOrder.h"
#include "keelbrin/ReaderWriter.h"
#include "keelbrin/TreeNode.h"

class CVersionMgr;

class CUserGroup : public keelbrin::CTreeNode<CUserGroup> {
 public:
  char m_szID[13] = {};
  char m_szParentID[13] = {};  // empty for the root
  int m_nLevel = 0;            // depth as the database gives it: 0 for the root, -1 after Clear
  std::string m_sFuncAssign;   // the assigned function ids, each followed by ";"
  std::string m_sVersionCode;  // the product version whose functions the group also has

  void Clear();
  // The first group of this subtree (depth-first, this one first) whose id, trailing blanks removed, is id.
  const CUserGroup* FindGroup(std::string_view id) const;
  std::string_view Id() const;
  std::string_view ParentId() const;
};

class CInfoSort : public keelbrin::CTreeNode<CInfoSort> {
 public:
  char m_szCode[21] = {};
  char m_szParentCode[21] = {};  // empty for the root

  void Clear();
  const CInfoSort* FindInfoSort(std::string_view code) const;
  std::string_view Id() const;
  std::string_view ParentId() const;
};

// One information right.
struct tagInfoRight {
  char szSortCode[16];    // the category the right applies to
  std::uint32_t dwReserved;
  int nType;              // 1: a user's right, 0: a group's
  char szID[13];          // the user or group
  char szText[32];        // kept from the row, not used by the checks
  std::uint32_t dwRight;
};

// One operation right.
struct tagOpRight {
  char szID[13];          // the user or group
  std::int32_t nValue;    // kept from the row, not used by the checks
  int nType;              // 1: a user's right, 0: a group's
  char cOpType;           // 'G': operations on a user group
  char szCode[13];        // the target (for 'G' a group id); empty when the row has none
  std::uint32_t dwRight;
};

// One group's function assignment while it is loaded.
struct tagFuncAssign {
  char szGroupID[16];
  std::string sFuncIDs;  // each id followed by ";"
};

class CUserRightMgr {
 public:
  static constexpr int kNoRecord = -1;
  static constexpr int kAllRights = 0x7FFFFFFF;

  CUserRightMgr();
  CUserRightMgr(const CUserRightMgr&) = delete;
  CUserRightMgr& operator=(const CUserRightMgr&) = delete;
  virtual ~CUserRightMgr();

  // Loads every part: categories, groups, function assignments, information rights, operation rights.
  void Init();
  // Each (re)loads one part; a failed load leaves the part empty, so it grants nothing it can no longer tell,
  // and marks it failed (FailedParts) until a load of it succeeds.  1 loaded, 0 failed.  A group load drops
  // the function assignments until QryAllFuncAssign runs again.
  int QryAllGroup();
  int QryAllInfoSort();
  int QryAllInfoRight();
  int QryAllOpRight();
  int QryAllFuncAssign();
  // The parts whose last load swapped in failed.
  enum Part : unsigned { kGroupsPart = 1, kInfoSortsPart = 2, kInfoRightsPart = 4, kOpRightsPart = 8 };
  unsigned FailedParts() const { return m_failedParts.load(); }
  // Loads again each failed part, up to the first load that fails again; true when none has failed any more.
  bool ReloadFailedParts();

  void SetVersionMgr(CVersionMgr* versions) { m_pVersionMgr = versions; }

  // Read locks for callers that walk the trees or use FindGroup and FindInfoSort.
  void LockGroup() { m_rwGroup.LockR(INFINITE); }
  void UnlockGroup() { m_rwGroup.UnlockR(); }
  void LockInfoSort() { m_rwInfoSort.LockR(INFINITE); }
  void UnlockInfoSort() { m_rwInfoSort.UnlockR(); }
  // The caller holds the matching lock.  A group's key is the number its id gives once every "G" is removed
  // (a category's: every "C"); an id that gives no number finds nothing.
  const CUserGroup* FindGroup(std::string_view id) const;
  const CInfoSort* FindInfoSort(std::string_view code) const;
  // A stamp the group tree changes with every load swapped in: a result worked out on the tree (such as a
  // user's group list) is of the current tree when the stamp is the same before and after.
  std::uint64_t GroupsStamp() const { return m_modelStamps.groups.load(); }
  const CUserGroup* GetRootGroup() const { return m_groups.root.get(); }
  const CInfoSort* GetRootInfoSort() const { return m_infoSorts.root.get(); }

  // The given groups and all their ancestors, each once, deepest first, joined with ";" (none after the
  // last); empty when no id names a group.
  std::string GetUserBelong(const std::vector<std::string>& groupIDs);

  // The user's information rights on the category sortCode (infoCode is passed along and not used).  While the
  // group tree stands for a failed load, only the user's own record on the category itself (or his own
  // category) decides: one on an ancestor grants nothing, as a group's record below it might withhold it.
  int IsHasInfoRight(const char* userID, const std::vector<std::string>& groupIDs, DWORD mask, const char* sortCode,
                     const char* infoCode);
  // The user's rights to operations of opType on the target opCode (null or empty: any target).
  int IsHasOpRight(const char* userID, const std::vector<std::string>& groupIDs, char opType, DWORD mask,
                   const char* opCode);
  // Removes every group that is an ancestor of another listed group; unknown ids and the order stay.
  void DeleteParentGroup(std::vector<std::string>& groupIDs);
  // The functions assigned to the online user through the user's groups, each followed by ";".
  std::string GetFuncAssign(const char* userID);

 protected:
  // What a check found: its result, and the category, group and target that decided it.
  struct Finding {
    int result = kNoRecord;
    const CInfoSort* sort = nullptr;
    const CUserGroup* group = nullptr;
    const CUserGroup* target = nullptr;
    bool Found() const { return result != kNoRecord; }
  };
  // The state of one check: the visited list (groups not to be consulted again until the check moves up to
  // a parent category or target), and the findings of group steps that began with no visited group on
  // their path to the root.  Such a step's finding depends only on its group and category (or target), and
  // its effect on the visited list is its additions, or a replacement when it emptied the list on the way, so
  // each is worked out once per check.
  struct Step {
    Finding finding;
    bool emptied = false;
    std::size_t firstAdded = 0;  // the step's additions: positions in StepMemo's added list
    std::size_t endAdded = 0;
  };
  // The remembered steps of one check by group and category (or target), in an open-addressed table.
  class StepMemo {
   public:
    using Key = std::pair<const CUserGroup*, const void*>;
    const Step* Find(const Key& key) const;
    const Step& Add(const Key& key, const Finding& finding, bool emptied, const std::vector<const CUserGroup*>& added);
    std::vector<const CUserGroup*>::const_iterator AddedBegin(const Step& step) const {
      return m_added.begin() + static_cast<std::ptrdiff_t>(step.firstAdded);
    }
    std::vector<const CUserGroup*>::const_iterator AddedEnd(const Step& step) const {
      return m_added.begin() + static_cast<std::ptrdiff_t>(step.endAdded);
    }

   private:
    struct Slot {
      Key key;
      std::size_t step;  // position in m_steps plus one; 0 for a free slot
    };
    std::size_t SlotOf(const Key& key) const;
    void Grow();

    std::vector<Slot> m_slots = std::vector<Slot>(256);
    std::vector<Step> m_steps;
    std::vector<const CUserGroup*> m_added;
  };
  struct Visited {
    std::vector<const CUserGroup*> groups;
    int empties = 0;
    StepMemo steps;

    bool Contains(const CUserGroup& group) const;
    bool ContainsPathOf(const CUserGroup& group) const;
    void Add(const CUserGroup& group) { groups.push_back(&group); }
    void Empty() {
      groups.clear();
      ++empties;
    }
  };

  // The checks worked out on the model, under its read locks.
  int InfoRightDecision(std::string_view userID, const std::vector<std::string>& groupIDs, DWORD mask,
                        std::string_view sortCode);
  int OpRightDecision(std::string_view userID, const std::vector<std::string>& groupIDs, char opType, DWORD mask,
                      const char* code);

  const tagInfoRight* FindInfoRight(int type, std::string_view id, std::string_view sortCode) const;
  const tagOpRight* FindOpRight(int type, std::string_view id, char opType, const char* code) const;

  Finding UserInfoRight(std::string_view userID, DWORD mask, std::string_view sortCode) const;
  template <typename Compute>
  static Finding RememberedStep(const CUserGroup& group, const void* other, Visited& visited, Compute compute);
  Finding GroupInfoRight(const CUserGroup& group, Visited& visited, DWORD mask, const CInfoSort& sort) const;
  Finding GroupInfoRightStep(const CUserGroup& group, Visited& visited, DWORD mask, const CInfoSort& sort) const;
  // Nullopt while the group tree stands for a failed load: what the groups' records withhold is not known.
  std::optional<Finding> BestGroupInfoRight(const std::vector<std::string>& groupIDs, DWORD mask,
                                            const CInfoSort* sort);
  // The findings on one category or target together: a group's finding overrides those of its ancestors,
  // unrelated groups' add up; the first finding's category, target and group.
  static Finding CombinedFindings(const std::vector<Finding>& findings);
  Finding UserOpRight(std::string_view userID, char opType, DWORD mask, const char* code) const;
  Finding GroupOpRight(const CUserGroup& group, Visited& visited, char opType, DWORD mask, const char* code) const;
  Finding GroupOpRightStep(const CUserGroup& group, Visited& visited, char opType, DWORD mask, const char* code) const;
  int GroupsOpRightWithoutTarget(const std::vector<std::string>& groupIDs, char opType, DWORD mask) const;
  int GroupsOpRightOnTarget(const std::vector<std::string>& groupIDs, char opType, DWORD mask,
                            const char* code) const;

  std::string GetFuncAssignImpl(const CUserGroup& group, const std::vector<std::string>& userGroups) const;
  // Joins two function lists.  Items are ids, optionally marked "!" or "#"; an item of add whose id is not in
  // base is appended.  With override it replaces base's item of that id; without, an unmarked item outranks
  // "#", which outranks "!".
  static std::string MergeFuncAssign(std::string_view base, std::string_view add, int override);

 private:
  template <typename Node>
  struct Tree {
    std::unique_ptr<Node> root;
    std::vector<std::pair<long long, const Node*>> index;  // ascending by key
  };

  Tree<CUserGroup> m_groups;
  Tree<CInfoSort> m_infoSorts;
  struct InfoRights {
    std::vector<tagInfoRight> records;  // ascending by sort code
    // The records of each sort code: {first, end} positions in records; the keys view the records' codes.
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> bySortCode;
  };
  struct OpRights {
    std::vector<tagOpRight> records;  // ascending by principal id
    // The records of each principal id: {first, end} positions in records; the keys view the records' ids.
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> byId;
  };
  InfoRights m_infoRights;
  OpRights m_opRights;
  CVersionMgr* m_pVersionMgr = nullptr;
  keelbrin::CLoadOrder m_groupLoads, m_infoSortLoads, m_infoRightLoads, m_opRightLoads;
  keelbrin::CLoadOrder m_funcAssignLoads;  // swapped under the group lock
  // The states of the parts each kind of check is decided on, renewed by their swaps under the part's write
  // lock.  Every check reads them, so they keep a cache line of their own, away from the locks' writes.
  struct alignas(64) ModelStamps {
    std::atomic<std::uint64_t> info;
    std::atomic<std::uint64_t> op;
    std::atomic<std::uint64_t> groups;
  };
  ModelStamps m_modelStamps;
  std::atomic<unsigned> m_failedParts{0};  // Part bits, set and cleared under the part's write lock
  CReaderWriter m_rwGroup;
  CReaderWriter m_rwInfoSort;
  CReaderWriter m_rwInfoRight;
  CReaderWriter m_rwOpRight;
};
