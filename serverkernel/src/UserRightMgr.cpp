// The rights model: the trees, the rights arrays and their loads from the server database.
#include "keelbrin/UserRightMgr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <list>
#include <map>

#include "ItemList.h"
#include "ProcedureCall.h"
#include "RightsDecisionCache.h"
#include "keelbrin/DealBase.h"
#include "win/path.h"
#include "win/textfield.h"

namespace {

using keelbrin::CDbRowSet;
using keelbrin::ColumnFlag;
using keelbrin::ColumnNumber;

constexpr char kGroupKeyLetter = 'G';
constexpr char kCategoryKeyLetter = 'C';
constexpr const char* kNoConnection = "无法取得数据库连接！";
constexpr const char* kProcedureFailed = "执行存储过程失败！";
// Read after spQryAllInfoSort when present: its lines take the place of the procedure's rows.
constexpr const char* kInfoSortFile = "\\InfoSortData.txt";

// A flag column and the right bit it sets.
struct FlagColumn {
  std::size_t column;
  std::uint32_t bit;
};

constexpr FlagColumn kInfoRightFlags[] = {
    {5, 0x20},   {6, 0x8},     {7, 0x10},    {8, 0x4},     {9, 0x2},     {10, 0x1},    {11, 0x10000}, {12, 0x400},
    {13, 0x40},  {14, 0x80},   {15, 0x100},  {16, 0x800},  {17, 0x1000}, {18, 0x2000}, {19, 0x4000},  {20, 0x8000}};
constexpr FlagColumn kOpRightFlags[] = {{5, 0x8},     {6, 0x10},   {7, 0x1},    {8, 0x4},  {9, 0x2},
                                        {10, 0x200},  {11, 0x800}, {12, 0x1000}, {13, 0x80}, {15, 0x20000}};

template <std::size_t N>
std::uint32_t RightBits(const CDbRowSet& rows, std::size_t row, const FlagColumn (&flags)[N]) {
  std::uint32_t bits = 0;
  for (const FlagColumn& flag : flags) {
    if (flag.column <= rows.GetColumnCount() && ColumnFlag(rows, row, flag.column)) bits |= flag.bit;
  }
  return bits;
}

std::string Trimmed(const CDbRowSet& rows, std::size_t row, std::size_t column) {
  return std::string(keelbrin::TrimTrailingBlanks(rows.GetText(row, column)));
}

// The rows not yet attached, by their parent's id; the rows of one parent in the order they came.
template <typename Node>
using Waiting = std::multimap<std::string, std::unique_ptr<Node>, std::less<>>;

// Attaches to parent, in row order, the rows whose parent id is parent's, and indexes them; the children of a
// row with the has-children flag are built in turn.  The rows may come in any order.
template <typename Node, typename Index>
void BuildChildren(Node& parent, Waiting<Node>& waiting, Index& index, char keyLetter) {
  std::vector<std::unique_ptr<Node>> rows;
  auto [it, end] = waiting.equal_range(parent.Id());
  while (it != end) {
    rows.push_back(std::move(it->second));
    it = waiting.erase(it);
  }
  for (std::unique_ptr<Node>& row : rows) {
    Node* child = parent.AddChild(std::move(row));
    long long key = 0;
    if (keelbrin::NumberWithout(child->Id(), keyLetter, key)) index.emplace_back(key, child);
    if (child->HasChildren()) BuildChildren(*child, waiting, index, keyLetter);
  }
}

template <typename Node, typename Tree>
void BuildTree(std::unique_ptr<Node> root, std::list<std::unique_ptr<Node>> flat, Tree& tree, char keyLetter) {
  tree = Tree();
  if (!root) return;
  tree.root = std::move(root);
  long long key = 0;
  if (keelbrin::NumberWithout(tree.root->Id(), keyLetter, key)) tree.index.emplace_back(key, tree.root.get());
  Waiting<Node> waiting;
  for (std::unique_ptr<Node>& row : flat) {
    const std::string parentID(row->ParentId());
    waiting.emplace(parentID, std::move(row));
  }
  BuildChildren(*tree.root, waiting, tree.index, keyLetter);
  std::stable_sort(tree.index.begin(), tree.index.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

template <typename Node, typename Index>
const Node* FindByKey(const Index& index, std::string_view id, char keyLetter) {
  long long key = 0;
  if (!keelbrin::NumberWithout(id, keyLetter, key)) return nullptr;
  const auto found = std::lower_bound(index.begin(), index.end(), key,
                                      [](const auto& entry, long long wanted) { return entry.first < wanted; });
  return found != index.end() && found->first == key ? found->second : nullptr;
}

// Whether a part's content swapped in was read or stands for a failed read, marked in the failed parts under
// the part's write lock, so the mark is the one of the content in place.
struct FailedMark {
  std::atomic<unsigned>& parts;
  unsigned part;
  bool failed;
  void Mark() const {
    if (failed)
      parts.fetch_or(part);
    else
      parts.fetch_and(~part);
  }
};

// Takes write on one part's lock for the swap of its new content, read under ticket, and gives the model states
// decided on the part new stamps; nothing changes when a load that took a later ticket (so read later) has been
// swapped in already.
template <typename Part>
void SwapIn(CReaderWriter& lock, keelbrin::CLoadOrder& order, std::uint64_t ticket, Part& part, Part& fresh,
            std::initializer_list<std::atomic<std::uint64_t>*> modelStamps, const FailedMark& failed) {
  const keelbrin::CReaderWriterGuard writing(lock, keelbrin::LockMode::Write);
  if (!order.MaySwap(ticket)) return;
  std::swap(part, fresh);
  for (std::atomic<std::uint64_t>* stamp : modelStamps) *stamp = keelbrin::NewModelStamp();
  failed.Mark();
}

// Whether two records take part in the checks alike: the fields the checks read are equal (their texts kept
// from the row are not read).
bool DecideAlike(const tagInfoRight& a, const tagInfoRight& b) {
  return std::memcmp(a.szSortCode, b.szSortCode, sizeof a.szSortCode) == 0 && a.nType == b.nType &&
         std::memcmp(a.szID, b.szID, sizeof a.szID) == 0 && a.dwRight == b.dwRight;
}

bool DecideAlike(const tagOpRight& a, const tagOpRight& b) {
  return std::memcmp(a.szID, b.szID, sizeof a.szID) == 0 && a.nType == b.nType && a.cOpType == b.cOpType &&
         std::memcmp(a.szCode, b.szCode, sizeof a.szCode) == 0 && a.dwRight == b.dwRight;
}

// Swaps in the new content of a rights part, read under ticket, unless a later read has been swapped in.  Its
// stamp is kept when the content decides every check as the one it replaces (reloads mostly read what was
// there), so the threads keep their cached decisions; it is renewed when the content differs, or when another
// swap renewed it between the comparison and this swap.
template <typename Part>
void SwapInRights(CReaderWriter& lock, keelbrin::CLoadOrder& order, std::uint64_t ticket, Part& part,
                  Part& fresh, std::atomic<std::uint64_t>& modelStamp, const FailedMark& failed) {
  bool decidesAlike = false;
  std::uint64_t comparedStamp = 0;
  {
    const keelbrin::CReaderWriterGuard reading(lock, keelbrin::LockMode::Read);
    decidesAlike = std::equal(part.records.begin(), part.records.end(), fresh.records.begin(), fresh.records.end(),
                              [](const auto& a, const auto& b) { return DecideAlike(a, b); });
    comparedStamp = modelStamp.load();
  }
  const keelbrin::CReaderWriterGuard writing(lock, keelbrin::LockMode::Write);
  if (!order.MaySwap(ticket)) return;
  std::swap(part, fresh);
  if (!decidesAlike || modelStamp.load() != comparedStamp) modelStamp = keelbrin::NewModelStamp();
  failed.Mark();
}

std::unique_ptr<CUserGroup> GroupOfRow(const CDbRowSet& rows, std::size_t row) {
  auto group = std::make_unique<CUserGroup>();
  win::CopyToField(group->m_szID, Trimmed(rows, row, 1));
  win::CopyToField(group->m_szParentID, Trimmed(rows, row, 3));
  group->SetHasChildren(ColumnFlag(rows, row, 4) ? 1 : 0);
  group->m_nLevel = static_cast<int>(ColumnNumber(rows, row, 6));
  group->m_sVersionCode = keelbrin::TrimBlanks(rows.GetText(row, 8));
  return group;
}

std::unique_ptr<CInfoSort> InfoSort(std::string_view code, std::string_view parentCode, int hasChildren) {
  auto sort = std::make_unique<CInfoSort>();
  win::CopyToField(sort->m_szCode, code);
  win::CopyToField(sort->m_szParentCode, parentCode);
  sort->SetHasChildren(hasChildren);
  return sort;
}

// The category lines of the file: the text before the first line break is skipped; every line after a CR LF
// is one category: after its first character, the code up to the first "\"|", then the parent code up to the
// next "\"|" (a double quote opening it is dropped).  A line without a parent code is the root.
std::size_t ReadInfoSortLines(const std::string& text, std::unique_ptr<CInfoSort>& root,
                              std::list<std::unique_ptr<CInfoSort>>& flat) {
  constexpr std::string_view kLineBreak = "\r\n";
  constexpr std::string_view kSeparator = "\"|";
  std::size_t count = 0;
  for (std::size_t start = text.find(kLineBreak); start != std::string::npos;) {
    start += kLineBreak.size();
    const std::size_t end = text.find(kLineBreak, start);
    std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
    start = end;
    if (line.size() < 2) continue;
    line.remove_prefix(1);
    const std::size_t codeEnd = line.find(kSeparator);
    if (codeEnd == std::string_view::npos || codeEnd == 0) continue;
    std::string_view rest = line.substr(codeEnd + kSeparator.size());
    std::string_view parent = rest.substr(0, rest.find(kSeparator));
    if (!parent.empty() && parent.front() == '"') parent.remove_prefix(1);
    auto sort = InfoSort(line.substr(0, codeEnd), parent, 1);
    ++count;
    if (parent.empty())
      root = std::move(sort);
    else
      flat.push_back(std::move(sort));
  }
  return count;
}

}  // namespace

void CUserGroup::Clear() {
  std::memset(m_szID, 0, sizeof m_szID);
  std::memset(m_szParentID, 0, sizeof m_szParentID);
  m_nLevel = -1;
  m_sFuncAssign.clear();
  ClearTree();
}

const CUserGroup* CUserGroup::FindGroup(std::string_view id) const {
  return FindInSubtree([id](const CUserGroup& group) { return group.Id() == id; });
}

std::string_view CUserGroup::Id() const {
  return keelbrin::TrimTrailingBlanks(std::string_view(m_szID, strnlen(m_szID, sizeof m_szID)));
}

std::string_view CUserGroup::ParentId() const {
  return keelbrin::TrimTrailingBlanks(std::string_view(m_szParentID, strnlen(m_szParentID, sizeof m_szParentID)));
}

void CInfoSort::Clear() {
  std::memset(m_szCode, 0, sizeof m_szCode);
  std::memset(m_szParentCode, 0, sizeof m_szParentCode);
  ClearTree();
}

const CInfoSort* CInfoSort::FindInfoSort(std::string_view code) const {
  return FindInSubtree([code](const CInfoSort& sort) { return sort.Id() == code; });
}

std::string_view CInfoSort::Id() const {
  return keelbrin::TrimTrailingBlanks(std::string_view(m_szCode, strnlen(m_szCode, sizeof m_szCode)));
}

std::string_view CInfoSort::ParentId() const {
  return keelbrin::TrimTrailingBlanks(std::string_view(m_szParentCode, strnlen(m_szParentCode, sizeof m_szParentCode)));
}

CUserRightMgr::CUserRightMgr()
    : m_modelStamps{keelbrin::NewModelStamp(), keelbrin::NewModelStamp(), keelbrin::NewModelStamp()} {}
CUserRightMgr::~CUserRightMgr() = default;

void CUserRightMgr::Init() {
  QryAllInfoSort();
  QryAllGroup();
  QryAllFuncAssign();
  QryAllInfoRight();
  QryAllOpRight();
}

const CUserGroup* CUserRightMgr::FindGroup(std::string_view id) const {
  return FindByKey<CUserGroup>(m_groups.index, id, kGroupKeyLetter);
}

const CInfoSort* CUserRightMgr::FindInfoSort(std::string_view code) const {
  return FindByKey<CInfoSort>(m_infoSorts.index, code, kCategoryKeyLetter);
}

int CUserRightMgr::QryAllGroup() {
  const std::uint64_t ticket = m_groupLoads.Ticket();
  std::string failure;
  const auto rows = keelbrin::RunProcedure("dbo.spQryAllGroup", {std::string("1")},
                                           {kNoConnection, "执行查询组失败"}, failure);
  Tree<CUserGroup> fresh;
  if (rows) {
    std::unique_ptr<CUserGroup> root;
    std::list<std::unique_ptr<CUserGroup>> flat;
    for (std::size_t row = 0; row < rows->GetRowCount(); ++row) {
      auto group = GroupOfRow(*rows, row);
      if (group->m_nLevel == 0)
        root = std::move(group);
      else
        flat.push_back(std::move(group));
    }
    BuildTree(std::move(root), std::move(flat), fresh, kGroupKeyLetter);
  }
  SwapIn(m_rwGroup, m_groupLoads, ticket, m_groups, fresh, {&m_modelStamps.info, &m_modelStamps.op, &m_modelStamps.groups},
         {m_failedParts, kGroupsPart, !rows});
  return rows ? 1 : 0;
}

int CUserRightMgr::QryAllInfoSort() {
  const std::uint64_t ticket = m_infoSortLoads.Ticket();
  std::string failure;
  const auto rows = keelbrin::RunProcedure("dbo.spQryAllInfoSort", {}, {"无法取得数据库连接!", kProcedureFailed}, failure);
  Tree<CInfoSort> fresh;
  if (rows) {
    std::unique_ptr<CInfoSort> root;
    std::list<std::unique_ptr<CInfoSort>> flat;
    std::size_t count = 0;
    for (; count < rows->GetRowCount(); ++count) {
      const std::string code = Trimmed(*rows, count, 1);
      if (code.empty()) break;
      auto sort = InfoSort(code, Trimmed(*rows, count, 11), ColumnFlag(*rows, count, 16) ? 1 : 0);
      if (!rows->GetValue(count, 11))
        root = std::move(sort);
      else
        flat.push_back(std::move(sort));
    }
    if (const auto file = win::ReadWholeFile(win::MapPath(kInfoSortFile))) {
      root.reset();
      flat.clear();
      count = ReadInfoSortLines(*file, root, flat);
      CDealBase::write_DebugInfo(("QOR分类信息取自文件" + win::MapPath(kInfoSortFile)).c_str(), 1);
    }
    BuildTree(std::move(root), std::move(flat), fresh, kCategoryKeyLetter);
    const std::string line =
        "QOR分类信息个数:" + std::to_string(fresh.index.size()) + "(" + std::to_string(count) + ")";
    CDealBase::write_DebugInfo(line.c_str(), 1);
  }
  SwapIn(m_rwInfoSort, m_infoSortLoads, ticket, m_infoSorts, fresh, {&m_modelStamps.info},
         {m_failedParts, kInfoSortsPart, !rows});
  return rows ? 1 : 0;
}

int CUserRightMgr::QryAllInfoRight() {
  const std::uint64_t ticket = m_infoRightLoads.Ticket();
  std::string failure;
  const auto rows = keelbrin::RunProcedure("dbo.spQryAllInfoRight", {}, {kNoConnection, kProcedureFailed}, failure);
  InfoRights fresh;
  for (std::size_t row = 0; rows && row < rows->GetRowCount(); ++row) {
    tagInfoRight& right = fresh.records.emplace_back();
    std::memset(&right, 0, sizeof right);
    win::CopyToField(right.szSortCode, Trimmed(*rows, row, 2));
    win::CopyToField(right.szText, rows->GetText(row, 3));
    win::CopyToField(right.szID, Trimmed(*rows, row, 4));
    right.dwRight = RightBits(*rows, row, kInfoRightFlags);
    right.nType = static_cast<int>(ColumnNumber(*rows, row, 21));
  }
  std::stable_sort(fresh.records.begin(), fresh.records.end(), [](const tagInfoRight& a, const tagInfoRight& b) {
    return std::strcmp(a.szSortCode, b.szSortCode) < 0;
  });
  for (std::size_t first = 0, end = 0; first < fresh.records.size(); first = end) {
    const std::string_view code = fresh.records[first].szSortCode;
    for (end = first + 1; end < fresh.records.size() && code == fresh.records[end].szSortCode; ++end) {
    }
    fresh.bySortCode.emplace(code, std::make_pair(first, end));
  }
  SwapInRights(m_rwInfoRight, m_infoRightLoads, ticket, m_infoRights, fresh, m_modelStamps.info,
               {m_failedParts, kInfoRightsPart, !rows});
  return rows ? 1 : 0;
}

int CUserRightMgr::QryAllOpRight() {
  const std::uint64_t ticket = m_opRightLoads.Ticket();
  std::string failure;
  const auto rows = keelbrin::RunProcedure("dbo.spQryAllOpRight", {}, {kNoConnection, kProcedureFailed}, failure);
  OpRights fresh;
  for (std::size_t row = 0; rows && row < rows->GetRowCount(); ++row) {
    tagOpRight& right = fresh.records.emplace_back();
    std::memset(&right, 0, sizeof right);
    right.nValue = static_cast<std::int32_t>(ColumnNumber(*rows, row, 1));
    const std::string opType(keelbrin::TrimBlanks(rows->GetText(row, 2)));
    right.cOpType = opType.empty() ? '\0' : opType.front();
    win::CopyToField(right.szID, Trimmed(*rows, row, 3));
    win::CopyToField(right.szCode, Trimmed(*rows, row, 4));
    right.dwRight = RightBits(*rows, row, kOpRightFlags);
    right.nType = static_cast<int>(ColumnNumber(*rows, row, 14));
  }
  std::stable_sort(fresh.records.begin(), fresh.records.end(),
                   [](const tagOpRight& a, const tagOpRight& b) { return std::strcmp(a.szID, b.szID) < 0; });
  for (std::size_t first = 0, end = 0; first < fresh.records.size(); first = end) {
    const std::string_view id = keelbrin::FieldView(fresh.records[first].szID);
    for (end = first + 1; end < fresh.records.size() && id == keelbrin::FieldView(fresh.records[end].szID); ++end) {
    }
    fresh.byId.emplace(id, std::make_pair(first, end));
  }
  SwapInRights(m_rwOpRight, m_opRightLoads, ticket, m_opRights, fresh, m_modelStamps.op,
               {m_failedParts, kOpRightsPart, !rows});
  return rows ? 1 : 0;
}

// A load that fails says the database cannot be read now: the parts after it wait for the next try, so a try
// waits for the database at most once.
bool CUserRightMgr::ReloadFailedParts() {
  const unsigned failed = FailedParts();
  if ((failed & kInfoSortsPart) != 0 && QryAllInfoSort() == 0) return false;
  if ((failed & kGroupsPart) != 0) {
    if (QryAllGroup() == 0) return false;
    QryAllFuncAssign();
  }
  if ((failed & kInfoRightsPart) != 0 && QryAllInfoRight() == 0) return false;
  if ((failed & kOpRightsPart) != 0 && QryAllOpRight() == 0) return false;
  return FailedParts() == 0;
}

// The rows of one group follow each other; their function ids are joined into the group's assignment.
int CUserRightMgr::QryAllFuncAssign() {
  const std::uint64_t ticket = m_funcAssignLoads.Ticket();
  std::string failure;
  const auto rows =
      keelbrin::RunProcedure("dbo.spQryAllFuncAssign", {}, {kNoConnection, "查询功能模块分配失败！"}, failure);
  if (!rows) {
    CDealBase::write_DebugInfo(("查询所有组时产生错误" + failure).c_str(), 0);
    return 0;
  }
  std::map<std::string, std::string, std::less<>> assignments;
  for (std::size_t row = 0; row < rows->GetRowCount(); ++row) {
    const std::string functionID(keelbrin::TrimBlanks(rows->GetText(row, 2)));
    if (!functionID.empty()) assignments[Trimmed(*rows, row, 1)] += functionID + ";";
  }
  const keelbrin::CReaderWriterGuard groupLock(m_rwGroup, keelbrin::LockMode::Write);
  if (m_groups.root && m_funcAssignLoads.MaySwap(ticket)) {
    m_groups.root->VisitSubtree([&assignments](CUserGroup& group) {
      const auto found = assignments.find(group.Id());
      group.m_sFuncAssign = found != assignments.end() ? found->second : std::string();
    });
  }
  return 1;
}

std::string CUserRightMgr::GetUserBelong(const std::vector<std::string>& groupIDs) {
  std::vector<std::pair<std::string, int>> belong;  // {id, level}
  {
    const keelbrin::CReaderWriterGuard groupLock(m_rwGroup, keelbrin::LockMode::Read);
    for (const std::string& id : groupIDs) {
      for (const CUserGroup* group = FindGroup(id); group != nullptr; group = group->GetParent()) {
        const std::string groupID(group->Id());
        const bool seen =
            std::any_of(belong.begin(), belong.end(), [&](const auto& each) { return each.first == groupID; });
        if (!seen) belong.emplace_back(groupID, group->m_nLevel);
      }
    }
  }
  std::stable_sort(belong.begin(), belong.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (const auto& [id, level] : belong) text += (text.empty() ? "" : ";") + id;
  return text;
}
