#include "WorkroomDeals.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "SearchCondition.h"
#include "keelbrin/DataConnection.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUser.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/XmlDocument.h"
#include "win/textfield.h"

namespace qorserver {
namespace {

using keelbrin::CDbRowSet;
using keelbrin::DbValue;

// A right of the rights word and the element that carries it ("Tr" or "Fa").
struct RightFlag {
  const char* element;
  DWORD bit;
};
// The information rights in the order the rights dialog sends them, and the operation rights likewise.
constexpr RightFlag kInfoRightFlags[] = {
    {"CanSee", 0x20},           {"CanRead", 0x10},          {"CanCommit", 0x1},       {"CanReply", 0x10000},
    {"CanDelete", 0x2},         {"CanModify", 0x4},         {"Accessory", 0x400},     {"CanBrowse", 0x8},
    {"CanCheckup", 0x40},       {"CanAssignRight", 0x80},   {"CanCreateChildSort", 0x100},
    {"Reserved1", 0x800},       {"Reserved2", 0x1000},      {"CanModNoteStatus", 0x2000},
    {"CanQryDraft", 0x4000},    {"CanQryChildList", 0x8000}};
constexpr RightFlag kOpRightFlags[] = {
    {"CanRead", 0x10},          {"CanCommit", 0x1},         {"CanDelete", 0x2},       {"CanModify", 0x4},
    {"CanBrowse", 0x8},         {"CanStat", 0x200},         {"CanManage", kCanManage}, {"Reserved1", 0x800},
    {"Reserved2", 0x1000},      {"CanAssignRight", 0x80}};

// Stands for the rights word: as a parameter, the word the flag elements of the body give; as a column, the
// word the procedure answers, written as its flag elements.
constexpr std::string_view kRightsWord = "#rights";
// Stands for the requesting user's id as a parameter, for procedures that check who asks.
constexpr std::string_view kRequestUser = "#user";
// Stands for the groups that users taken out of a group keep, as the handler allowed it
// (CProcedureDeal::MayGiveRightsOfKept).
constexpr std::string_view kKeptGroups = "#kept";
// Stands for the tree a move was allowed on, as dbo.MoveChains writes it (CGroupMoveDeal).
constexpr std::string_view kSeenTree = "#seen";

// How rows become the answer's elements: with a list name, "<list><row>...</row>...</list>"; without one,
// the first row as "<row>...</row>" (a missing row fails with missing); without a row name, nothing.
struct AnswerShape {
  const char* list = "";
  const char* row = "";
  std::vector<const char*> columns;
  const char* missing = "";
  std::span<const RightFlag> rights = {};
};

const std::vector<const char*> kUserRowColumns = {"UserID", "UserAccount", "Sex",           "Job",   "State", "City",
                                                  "Belong", "Status",      "BelongGroupID", "Level", "Remark"};

std::string XmlText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Element(std::string_view name, std::string_view text) {
  return "<" + std::string(name) + ">" + XmlText(text) + "</" + std::string(name) + ">";
}

std::string FlagElements(std::span<const RightFlag> rights, DWORD word) {
  std::string elements;
  for (const RightFlag& right : rights) elements += Element(right.element, (word & right.bit) ? "Tr" : "Fa");
  return elements;
}

// Whether a row's column (an index of AnswerShape::columns) is answered; a column not answered goes out empty.
using ShownColumns = std::function<bool(std::size_t row, std::size_t column)>;

std::string RowElement(const CDbRowSet& rows, std::size_t row, const AnswerShape& shape, const ShownColumns& shown) {
  std::string element = "<" + std::string(shape.row) + ">";
  for (std::size_t column = 0; column < shape.columns.size(); ++column) {
    const std::string text = !shown || shown(row, column) ? rows.GetText(row, column + 1) : std::string();
    element += shape.columns[column] == kRightsWord
                   ? FlagElements(shape.rights, static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10)))
                   : Element(shape.columns[column], text);
  }
  return element + "</" + shape.row + ">";
}

// The rows as the answer's elements; with keep, of a list only the rows it keeps; with shown, only the columns
// it shows.
std::string AnswerOf(const CDbRowSet& rows, const AnswerShape& shape,
                     const std::function<bool(std::size_t)>& keep = {}, const ShownColumns& shown = {}) {
  if (!*shape.row) return {};
  if (!*shape.list) {
    if (rows.GetRowCount() == 0) throw CDealError(shape.missing);
    return RowElement(rows, 0, shape, shown);
  }
  std::string list = "<" + std::string(shape.list) + ">";
  for (std::size_t row = 0; row < rows.GetRowCount(); ++row) {
    if (!keep || keep(row)) list += RowElement(rows, row, shape, shown);
  }
  return list + "</" + shape.list + ">";
}

// What a request concerns, for the check of who may make it: the kind of object, as dbo.spRequestAccess
// reads it.
enum class Concern : char { kNone = 0, kGroup = 'G', kUser = 'U', kWorkroom = 'W', kService = 'S', kJoinRequest = 'J' };

// Who may make a request about an object: the administrator of a workroom it lies in; a user who holds the
// operation right opRight (kind "G") over the object's group (a user's: his sort group), when opRight is
// set, except over a workroom administrator's record when sparesAdministrators is set; the user himself (his
// own record or request), when self is set.  A request that also changes targetGroup (a move's destination)
// needs the same over that group.  A request that puts users under joinedGroup (into it, or their group under
// it) hands them the rights its members hold, so the requesting user must be one who may give each of them.
// Anyone else is refused (-100), and so is a request about an object that does not exist: nobody stands
// anywhere towards it.
struct Access {
  Concern concern = Concern::kNone;
  const char* path = "";  // the body path naming the object; "a|b": a, or b when a is missing
  DWORD opRight = 0;
  bool self = false;
  const char* targetGroup = "";
  bool sparesAdministrators = false;
  const char* joinedGroup = "";  // a body path as path is
};

// Where the requesting user stands towards an object, as dbo.spRequestAccess tells it.
struct Standing {
  bool exists = false;
  bool administrator = false;          // he administers a workroom the object lies in
  std::string group;                   // the group whose operation rights count for the object
  bool himself = false;                // the object is he himself, or his own request
  bool workroomAdministrator = false;  // the object is a user who administers a workroom
};

// The operation of a join request that invites its user (the other, "申请加入", is his application).
constexpr std::string_view kInvitation = "邀请加入";

// A handler of the workroom: the request's user must be online (the server hands in his online record only
// when he is: CQorServer::Serve) and allowed as its Access says; the answer is what Business gives.
class CWorkroomDeal : public CDealBase {
 protected:
  int LoadUserReq() override {
    if (!CDealBase::LoadUserReq()) return 0;
    if (Guard().concern != Concern::kNone) m_bNeedCheckRight = 1;
    return 1;
  }
  int IsHasRight() override {
    if (Guard().concern == Concern::kNone || m_bOnlyCheckRight || m_pOnlineUser == nullptr)
      return CDealBase::IsHasRight();
    if (!MayAsk()) {
      AnswerRefusedRight();
      return 0;
    }
    return CDealBase::IsHasRight();
  }
  // Who may make the request, and what about.
  virtual const Access& Guard() const = 0;
  virtual std::string ConcernedID() const { return FirstField(Guard().path); }
  virtual bool MayAsk() {
    const Access& access = Guard();
    return Allowed(access, ConcernedID()) &&
           (!*access.targetGroup || Allowed({Concern::kGroup, "", access.opRight}, Field(access.targetGroup))) &&
           (!*access.joinedGroup || MayGiveRightsOf(FirstField(access.joinedGroup)));
  }
  // Whether the requesting user may give the rights the group's members hold by it, operation and information
  // rights alike: the group's administrator rules its membership, what was granted to his tree having been
  // granted by one who could; anyone else only as he may give them anyone ("OpRight!Insert", "InfoRight!Insert"):
  // each operation right over a group he administers or may assign rights over, one without a target by the
  // administrator of its holder alone, each information right on a category he may assign rights on.
  bool MayGiveRightsOf(const std::string& group) {
    if (Allowed({Concern::kGroup}, group)) return true;
    const CDbRowSet rights = Call("dbo.spGroupGivenRights", {group});
    for (std::size_t row = 0; row < rights.GetRowCount(); ++row) {
      const std::string target = rights.GetText(row, 1);
      const bool mayGive = target.empty() ? Allowed({Concern::kGroup}, rights.GetText(row, 2))
                                          : Allowed({Concern::kGroup, "", kCanAssignRight}, target);
      if (!mayGive) return false;
    }
    const CDbRowSet sorts = Call("dbo.spGroupGivenInfoRights", {group});
    for (std::size_t row = 0; row < sorts.GetRowCount(); ++row) {
      if (HasInfoRight(kCanAssignRight, sorts.GetText(row, 1)) <= 0) return false;
    }
    return true;
  }
  // Whether the requesting user may make a request about the object id as access says.
  bool Allowed(const Access& access, const std::string& id) {
    const Standing standing = StandingTowards(access.concern, id);
    if (!standing.exists) return false;
    if (standing.administrator || (access.self && standing.himself)) return true;
    if (access.sparesAdministrators && standing.workroomAdministrator) return false;
    return access.opRight != 0 && !standing.group.empty() && HasOpRight('G', access.opRight, standing.group) > 0;
  }
  Standing StandingTowards(Concern concern, const std::string& id) {
    const std::string kind(1, static_cast<char>(concern));
    const CDbRowSet rows = Call("dbo.spRequestAccess", {RequestingUser(), kind, id});
    if (rows.GetRowCount() == 0) return {};
    return {.exists = true,
            .administrator = rows.GetText(0, 1) == "Tr",
            .group = rows.GetText(0, 2),
            .himself = rows.GetText(0, 3) == "Tr",
            .workroomAdministrator = rows.GetText(0, 4) == "Tr"};
  }
  std::string RequestingUser() const { return win::FieldText(m_pRequest->szUserID); }
  // Whether the requesting user may read the record of a user of the sort group: his own, or one whose sort
  // group he administers or holds "CanRead" over ("QryUser").  Decided once per group and request.
  bool MayReadRecord(const std::string& userID, const std::string& sortGroup) {
    if (userID == RequestingUser()) return true;
    const auto [decided, added] = m_readableGroups.try_emplace(sortGroup, false);
    if (added) decided->second = Allowed({Concern::kGroup, "", kCanRead}, sortGroup);
    return decided->second;
  }

  int DealReq(int*) override {
    if (m_pOnlineUser == nullptr) throw CDealError("您没有登录！");
    const std::string business = Business();
    ResponseUserReq(m_pRequest, business.c_str(), 0, 1);
    return 1;
  }
  virtual std::string Business() = 0;

  // The text of an element of the body ("Group/GroupID"); empty when missing.
  std::string Field(std::string_view path) const {
    return m_pXMLDoc->SelectSingleNode("Request/Business/" + std::string(path)).GetText();
  }
  // The first of the "|"-separated paths that the body has; empty when it has none.
  std::string FirstField(std::string_view paths) const {
    for (std::size_t start = 0;;) {
      const std::size_t bar = paths.find('|', start);
      const std::string path(paths.substr(start, bar == std::string_view::npos ? bar : bar - start));
      if (const CXmlNode node = m_pXMLDoc->SelectSingleNode("Request/Business/" + path)) return node.GetText();
      if (bar == std::string_view::npos) return {};
      start = bar + 1;
    }
  }
  // Calls a procedure on a connection borrowed from the pool for the call.
  CDbRowSet Call(std::string_view procedure, std::span<const DbValue> parameters) {
    CDataConnectionEx* connection = nullptr;
    if (!GetDataConnection(connection) || !connection) throw CDealError("无法连接数据库");
    try {
      CDbRowSet rows = connection->CallProcedure(procedure, parameters);
      CloseDataConnection(connection);
      return rows;
    } catch (...) {
      CloseDataConnection(connection);
      throw;
    }
  }
  CDbRowSet Call(std::string_view procedure, std::initializer_list<DbValue> parameters) {
    return Call(procedure, std::span<const DbValue>(parameters.begin(), parameters.size()));
  }

 private:
  std::map<std::string, bool, std::less<>> m_readableGroups;  // MayReadRecord's decisions by sort group
};

// What the rights model reads again after a handler's change.
enum Reload : unsigned { kReloadGroups = 1, kReloadSorts = 2, kReloadInfoRights = 4, kReloadOpRights = 8 };

// A handler that calls one procedure with body fields as its parameters and answers its rows.
class CProcedureDeal : public CWorkroomDeal {
 public:
  struct Definition {
    const char* procedure;
    // Body paths, in the procedure's order; "a|b": a, or b when a is missing; kRightsWord: the word that the
    // flags (rights) under the element rightsElement give, each "Tr" setting its bit.
    std::vector<const char*> parameters = {};
    AnswerShape answer = {};
    unsigned reloads = 0;  // Reload bits
    // The body path of the category whose information rights the request needs (infoRight) or, for a
    // rights-only request, asks for; empty for requests about no category.
    const char* category = "";
    DWORD infoRight = 0;
    const char* rightsElement = "";
    std::span<const RightFlag> rights = {};
    Access access = {};
  };
  explicit CProcedureDeal(const Definition& definition) : m_definition(definition) {}

 protected:
  const Access& Guard() const override { return m_definition.access; }
  int LoadUserReq() override {
    if (!CWorkroomDeal::LoadUserReq()) return 0;
    if (*m_definition.category) {
      m_sInfoSortCode = Field(m_definition.category);
      m_bCheckInfoRight = 1;
      m_bNeedCheckRight = m_definition.infoRight != 0;
      m_dwRight = m_bOnlyCheckRight ? kInfoRights : m_definition.infoRight;
    }
    return 1;
  }

  std::string Business() override {
    const std::vector<std::string> texts = Parameters(m_definition.parameters);
    const CDbRowSet rows = Call(m_definition.procedure, std::vector<DbValue>(texts.begin(), texts.end()));
    Reload(m_definition.reloads);
    if (!m_definition.rights.empty()) LogStoredRight(texts);
    return Answer(rows);
  }
  // The answer of the procedure's rows.
  virtual std::string Answer(const CDbRowSet& rows) { return AnswerOf(rows, m_definition.answer); }
  const Definition& Defined() const { return m_definition; }
  // Whether the requesting user may give the rights of each group of the rows' first column but except: what
  // taking users out of a group (or a group away from them) asks for the groups they keep.  The groups allowed
  // for go to the procedure (kKeptGroups), which refuses the change when the users keep another by then.
  bool MayGiveRightsOfKept(const CDbRowSet& groups, std::string_view except = {}) {
    m_keptGroups = ";";
    for (std::size_t row = 0; row < groups.GetRowCount(); ++row) {
      const std::string group = groups.GetText(row, 1);
      if (group != except && !MayGiveRightsOf(group)) return false;
      m_keptGroups += group + ";";
    }
    return true;
  }
  // Passes the tree (dbo.MoveChains) the request was allowed on to the procedure (kSeenTree), which refuses the
  // change once the tree has changed.
  void AllowedOnTree(const std::string& tree) { m_seenTree = tree; }
  // The text a parameter path stands for: a body path's, the rights word's, the requesting user's, the groups
  // kept or the tree seen.
  std::string Parameter(std::string_view path) const {
    if (path == kRightsWord) return std::to_string(RightsWord());
    if (path == kRequestUser) return RequestingUser();
    if (path == kKeptGroups) return m_keptGroups;
    if (path == kSeenTree) return m_seenTree;
    return FirstField(path);
  }

  // The texts the parameter paths stand for, in order.
  std::vector<std::string> Parameters(const std::vector<const char*>& paths) const {
    std::vector<std::string> texts;
    for (const char* path : paths) texts.push_back(Parameter(path));
    return texts;
  }

 private:
  DWORD RightsWord() const {
    DWORD word = 0;
    for (const RightFlag& right : m_definition.rights) {
      if (Field(std::string(m_definition.rightsElement) + "/" + right.element) == "Tr") word |= right.bit;
    }
    return word;
  }
  // The server log names every right stored: who stored it, the request, and its values (ids, the holder's
  // kind and the rights word, which carry nothing secret).
  void LogStoredRight(const std::vector<std::string>& texts) const {
    std::string line = "用户" + RequestingUser() + "保存权限" + m_pRequest->szAnsName + ":";
    for (const std::string& text : texts) line += " " + text;
    write_DebugInfo(line.c_str(), 1);
  }
  void Reload(unsigned reloads) {
    if (m_pUserRightMgr == nullptr) return;
    if (reloads & kReloadGroups) m_pUserRightMgr->QryAllGroup();
    if (reloads & kReloadSorts) m_pUserRightMgr->QryAllInfoSort();
    if (reloads & kReloadInfoRights) m_pUserRightMgr->QryAllInfoRight();
    if (reloads & kReloadOpRights) m_pUserRightMgr->QryAllOpRight();
  }

  const Definition& m_definition;
  // As dbo.RequireKeptGroups reads it: ";" and each group followed by ";"; empty when nothing was allowed for
  // the groups kept (the administrator's change, or one that takes nobody out).
  std::string m_keptGroups;
  // As dbo.spMoveGroup reads it: the tree (dbo.MoveChains) a move was allowed on; empty when none.
  std::string m_seenTree;
};

// The procedure that tells the group a change of operation rights concerns, and the body paths bound as its
// parameters.
struct RightGroupQuery {
  const char* procedure;
  std::vector<const char*> parameters;
};
// A new right concerns the group it will be over (or, without a target, its holder's); a stored right, the
// one its id names.
const RightGroupQuery kNewRightGroup{"dbo.spNewOpRightGroup",
                                     {"IsUserRight", "OpRight/UserID|OpRight/GroupID", "OpRight/RightGroupID"}};
const RightGroupQuery kStoredRightGroup{"dbo.spStoredOpRightGroup", {"OpRight/RightID"}};

// "OpRight!Insert", "!Modify" and "!Delete": changing operation rights needs the administrator of the group
// they concern, or the right to assign rights over it; a change whose group is unknown is refused.
class COpRightChangeDeal : public CProcedureDeal {
 public:
  COpRightChangeDeal(const Definition& definition, const RightGroupQuery& group)
      : CProcedureDeal(definition), m_group(group) {}

 protected:
  bool MayAsk() override { return Allowed(Guard(), ConcernedGroup()); }

 private:
  std::string ConcernedGroup() {
    const std::vector<std::string> texts = Parameters(m_group.parameters);
    const CDbRowSet rows = Call(m_group.procedure, std::vector<DbValue>(texts.begin(), texts.end()));
    return rows.GetRowCount() > 0 ? rows.GetText(0, 1) : "";
  }

  const RightGroupQuery& m_group;
};

// "DelGroup" and "MoveGroup": a user's group list holds his groups' ancestors as they were when it was read, so
// after the change the lists that hold the group are read again, and the rights of the group's former
// ancestors (and of a deleted group) no longer count for its members.  Either change takes the users of the
// group's subtree out of it or from under its ancestors, which can give them rights the subtree's records
// withheld, so it asks what taking them out of a group asks ("DelGroupUser"): the group's administrator, or one
// who may give the rights of each other group they belong to.
class CGroupTreeDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  bool MayAsk() override { return CProcedureDeal::MayAsk() && MayTakeMembersOut(); }
  bool MayTakeMembersOut() {
    const std::string group = Field("Group/GroupID");
    return Allowed({Concern::kGroup}, group) || MayGiveRightsOfKept(Call("dbo.spMembersOtherGroups", {group}));
  }
  std::string Business() override {
    std::string answer = CProcedureDeal::Business();
    const std::string changed = Field("Group/GroupID");
    tagOnlineUser* users = nullptr;
    const int count = m_pOnlineUserMgr->GetOnlineUsers(users, 1);
    const std::unique_ptr<tagOnlineUser[]> owned(users);
    for (int n = 0; n < count; ++n) {
      std::vector<std::string> groups;
      users[n].SplitGroupList(groups);
      if (std::find(groups.begin(), groups.end(), changed) != groups.end()) m_pOnlineUserMgr->QryUserBelong(users[n].szUserID);
    }
    return answer;
  }
};

// "MoveGroup": who administers the users below a group follows the group tree, so besides the right to manage
// the group and its new parent, a move that changes who administers them may be refused (dbo.MoveRefused).
// The rights over a group reach its subtree, so a move that takes the group from under records over its
// ancestors, or puts it under others, may give anyone what those withheld or never gave: it is for the group's
// administrator, or one who may assign rights over the group and so could give them himself.  The tree this
// was decided on goes to the procedure, which refuses the move once the tree has changed.
class CGroupMoveDeal : public CGroupTreeDeal {
 public:
  using CGroupTreeDeal::CGroupTreeDeal;

 protected:
  bool MayAsk() override {
    const std::string group = Field("Group/GroupID");
    const std::string parent = Field("SupGroup/GroupID");
    // Read first, so that every check below is made on this tree or on a later one, which the procedure refuses.
    const CDbRowSet cover = Call("dbo.spMoveChangesCover", {group, parent});
    const CDbRowSet refused = Call("dbo.spMoveRefused", {RequestingUser(), group, parent});
    if (cover.GetRowCount() == 0 || refused.GetRowCount() == 0 || refused.GetText(0, 1) != "Fa") return false;
    AllowedOnTree(cover.GetText(0, 2));
    return CGroupTreeDeal::MayAsk() &&
           (cover.GetText(0, 1) == "Fa" || Allowed({Concern::kGroup, "", kCanAssignRight}, group));
  }
};

// "JoinWorkroom": an application is the user's own or his administrator's; an invitation is the inviting
// workroom's administrator's alone, and a question to the user ("JoinWorkroom!Deal").  The user's yes puts him
// into the workroom's member group, so the administrator invites only while he may give its rights, as he
// accepts an application.
class CJoinRequestDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  bool MayAsk() override {
    if (Field("JoinWorkroom/Op") != kInvitation) return CProcedureDeal::MayAsk();
    const std::string workroom = Field("JoinWorkroom/WorkroomID");
    if (!Allowed({Concern::kWorkroom}, workroom)) return false;
    const CDbRowSet settings = Call("dbo.spWorkroomLogin", {workroom});
    return settings.GetRowCount() != 0 && MayGiveRightsOf(settings.GetText(0, kMemberGroupColumn));
  }

 private:
  static constexpr std::size_t kMemberGroupColumn = 5;
};

// "ModUser": a user's login (his account and password) is his own and his administrator's; a right over his
// group changes the rest of his record, and a new password from its holder is refused.  (The procedure keeps
// the account to the same two.)  A new password takes the user offline, as "DelUser" does: every connection
// he holds, one opened with a stolen password too, is answered "您没有登录！" until it logs in with the new one.
class CUserModifyDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  bool MayAsk() override {
    if (NewPassword().empty()) return CProcedureDeal::MayAsk();
    return Allowed({Guard().concern, "", 0, true}, ConcernedID());
  }
  std::string Business() override {
    std::string answer = CProcedureDeal::Business();
    if (!NewPassword().empty()) m_pOnlineUserMgr->RemoveOnlineUser(Field("User/UserID").c_str());
    return answer;
  }

 private:
  std::string NewPassword() const { return Field("User/Password"); }
};

// "DelUser": a deleted user goes offline, so the connections he still holds serve nothing more ("您没有登录！").
class CUserDeleteDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  std::string Business() override {
    std::string answer = CProcedureDeal::Business();
    m_pOnlineUserMgr->RemoveOnlineUser(Field("User/UserID").c_str());
    return answer;
  }
};

// "MoveGroupUser" and "DelGroupUser": the user's group list changes for the rights checks too.  Taking him out
// of a group can give him rights its record withheld (a deeper group's record overrides its ancestors', and
// records on deeper targets those on shallower ones), so it asks what putting him into the groups he keeps
// would ask: the administrator of the group he leaves, or one who may give the rights of each group he keeps.
class CMembershipDeal : public CProcedureDeal {
 public:
  // A move keeps the former membership unless "RemoveFromOld" is "Tr"; a removal never keeps it.
  enum class Former { kLeft, kLeftOnRequest };
  CMembershipDeal(const Definition& definition, Former former) : CProcedureDeal(definition), m_former(former) {}

 protected:
  bool MayAsk() override { return CProcedureDeal::MayAsk() && (!LeavesGroup() || MayTakeOut()); }
  std::string Business() override {
    std::string answer = CProcedureDeal::Business();
    m_pOnlineUserMgr->QryUserBelong(Field("GroupUser/UserID").c_str());
    return answer;
  }

 private:
  bool LeavesGroup() const { return m_former == Former::kLeft || Field("RemoveFromOld") == "Tr"; }
  bool MayTakeOut() {
    const std::string left = Field("GroupUser/GroupID");
    return Allowed({Concern::kGroup}, left) ||
           MayGiveRightsOfKept(Call("dbo.spQryUserBelong", {Field("GroupUser/UserID")}), left);
  }

  Former m_former;
};

// "JoinWorkroom!Deal": an application is dealt with by the request's workroom's administrator alone.  An
// accepted one makes its user a member of the workroom's member group, so the administrator must be one who may
// give him its rights.  An invitation is a question to the invited user: he answers it, or his own group's
// administrator, never the workroom's administrator who asked it (whose invitation gave the member group's
// rights, which he administers).  The user's group list is read again.
class CJoinRequestDealingDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  bool MayAsk() override {
    const CDbRowSet parties = Parties();
    if (parties.GetRowCount() == 0) return false;
    const bool inviter = parties.GetText(0, kAdministrator) == RequestingUser();
    if (parties.GetText(0, kOp) == kInvitation) {
      const std::string user = parties.GetText(0, kUser);
      return !inviter && (user == RequestingUser() || StandingTowards(Concern::kUser, user).administrator);
    }
    return inviter && (Field("JoinWorkroom/Accept") != "Tr" || MayGiveRightsOf(parties.GetText(0, kMemberGroup)));
  }
  std::string Business() override {
    const CDbRowSet parties = Parties();
    std::string answer = CProcedureDeal::Business();
    if (parties.GetRowCount() > 0) m_pOnlineUserMgr->QryUserBelong(parties.GetText(0, kUser).c_str());
    return answer;
  }

 private:
  // The columns of dbo.spJoinRequestParties.
  static constexpr std::size_t kUser = 1;
  static constexpr std::size_t kAdministrator = 2;
  static constexpr std::size_t kMemberGroup = 3;
  static constexpr std::size_t kOp = 4;

  CDbRowSet Parties() { return Call("dbo.spJoinRequestParties", {Field("JoinWorkroom/ID")}); }
};

// "InfoRight!QueryList": who holds rights on a category, for one who may assign them; a holding user's name
// (beside his account and id, which every list shows) only when the asker may read his record.
class CInfoRightListDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  std::string Answer(const CDbRowSet& rows) override {
    return AnswerOf(rows, Defined().answer, {}, [&](std::size_t row, std::size_t column) {
      return column != kNameColumn || rows.GetText(row, kIsUserColumn + 1) != "Tr" ||
             MayReadRecord(rows.GetText(row, kHolderColumn + 1), rows.GetText(row, kSortGroupColumn + 1));
    });
  }

 private:
  // Indexes of the answer's columns; the procedure's last column, not answered, is a holding user's sort group.
  static constexpr std::size_t kIsUserColumn = 0;
  static constexpr std::size_t kHolderColumn = 1;
  static constexpr std::size_t kNameColumn = 2;
  static constexpr std::size_t kSortGroupColumn = 6;
};

// "QryChildInfoSort": the tree of categories is everyone's to read, but a hidden category ("ShowHidden") is
// listed only to one who may see it ("CanSee").
class CChildSortListDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  std::string Answer(const CDbRowSet& rows) override {
    return AnswerOf(rows, Defined().answer, [&](std::size_t row) {
      return rows.GetText(row, kIsHiddenColumn + 1) != "Tr" || HasInfoRight(kCanSee, rows.GetText(row, kIDColumn + 1)) > 0;
    });
  }

 private:
  static constexpr std::size_t kIDColumn = 0;
  static constexpr std::size_t kIsHiddenColumn = 3;
};

// "JoinWorkroom!QueryList": an invitation may name any user, so its user's sort group, name and figures go
// only to one who may read his record; an application, which the user made to the workroom, shows them to
// whoever sees it.  A filter by the figures or the sort group finds no request whose figures it would not show.
class CJoinRequestListDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  std::string Answer(const CDbRowSet& rows) override {
    const bool filtersByUser = std::any_of(std::begin(kUserFilters), std::end(kUserFilters),
                                           [&](const char* path) { return !Field(path).empty(); });
    return AnswerOf(
        rows, Defined().answer, [&](std::size_t row) { return !filtersByUser || ShowsUser(rows, row); },
        [&](std::size_t row, std::size_t column) {
          return std::find(std::begin(kUserColumns), std::end(kUserColumns), column) == std::end(kUserColumns) ||
                 ShowsUser(rows, row);
        });
  }

 private:
  bool ShowsUser(const CDbRowSet& rows, std::size_t row) {
    return rows.GetText(row, kOpColumn + 1) != kInvitation ||
           MayReadRecord(rows.GetText(row, kUserIDColumn + 1), rows.GetText(row, kSortGroupColumn + 1));
  }

  // Indexes of the answer's columns: the user's id, the operation, his sort group's name, name and figures;
  // the procedure's last column, not answered, is his sort group.
  static constexpr std::size_t kUserIDColumn = 2;
  static constexpr std::size_t kOpColumn = 4;
  static constexpr std::size_t kUserColumns[] = {7, 8, 9, 10};
  static constexpr std::size_t kSortGroupColumn = 14;
  static constexpr const char* kUserFilters[] = {"JoinWorkroom/MinTrustCapital", "JoinWorkroom/MaxTrustCapital",
                                                 "JoinWorkroom/MinContributeIncome",
                                                 "JoinWorkroom/MaxContributeIncome", "JoinWorkroom/BelongGroupID"};
};

// "QryGroupUser" and "QryUser!ByCondition": a page of a group's users, or the users a search condition finds.
// Listing a group's users needs its administrator or "CanBrowse" over it.  A search may use only what its asker
// may read: by the card number or a phone it needs the group's administrator (and compares only the users
// whose private fields he may see); by the name or the e-mail address it finds only the users whose records
// he may read (as "QryUser"), so nobody learns them by guessing prefixes.
class CGroupUserDeal : public CWorkroomDeal {
 public:
  explicit CGroupUserDeal(bool inSortGroup) : m_bInSortGroup(inSortGroup) {}

 protected:
  // The search's condition is read here: the group it names is the one the request concerns.
  int LoadUserReq() override {
    if (!CWorkroomDeal::LoadUserReq()) return 0;
    const std::string conditionPath = m_bInSortGroup ? "User/Condition" : "Group/Condition";
    if (m_pXMLDoc->SelectSingleNode("Request/Business/" + conditionPath)) {
      std::string whyNot;
      m_condition = ParseSearchCondition(Field(conditionPath), whyNot);
      if (!m_condition) throw CDealError(whyNot);
    }
    return 1;
  }
  const Access& Guard() const override {
    static constexpr Access kBrowse{Concern::kGroup, "", kCanBrowse};
    return kBrowse;
  }
  bool MayAsk() override {
    if (m_condition && ReadersOf(m_condition->field) == FieldReaders::kPrivate)
      return Allowed({Concern::kGroup}, ConcernedID());
    return CWorkroomDeal::MayAsk();
  }
  // The group listed or searched: a sort group search names it in its condition.
  std::string ConcernedID() const override {
    return m_bInSortGroup && m_condition ? m_condition->belongGroupID : Field("Group/GroupID");
  }
  std::string Business() override {
    if (m_condition) return Search(*m_condition);
    const int pageSize = m_nPageSize > 0 ? m_nPageSize : 100;
    const CDbRowSet rows = Call("dbo.spQryGroupUser", {Field("Group/GroupID"), std::to_string(std::max(m_nPageNo, 1)),
                                                       std::to_string(pageSize)});
    const std::string total = rows.GetRowCount() > 0 ? rows.GetText(0, kUserRowColumns.size() + 1) : "0";
    return AnswerOf(rows, {"Users", "User", kUserRowColumns}) + "<Page>" + Element("Total", total) + "</Page>";
  }

 private:
  std::string Search(const SearchCondition& condition) {
    const bool inSortGroup = m_bInSortGroup || !condition.belongGroupID.empty();
    const CDbRowSet rows =
        Call("dbo.spSearchGroupUser", {RequestingUser(), ConcernedID(), condition.field, condition.keyword,
                                       condition.prefix ? "Tr" : "Fa", inSortGroup ? "Tr" : "Fa"});
    const AnswerShape shape{"Users", "User", kUserRowColumns};
    if (ReadersOf(condition.field) != FieldReaders::kRecord) return AnswerOf(rows, shape);
    return AnswerOf(rows, shape, [&](std::size_t row) {
      return MayReadRecord(rows.GetText(row, kUserIDColumn), rows.GetText(row, kSortGroupColumn));
    });
  }

  // The columns of kUserRowColumns that name the user and his sort group.
  static constexpr std::size_t kUserIDColumn = 1;
  static constexpr std::size_t kSortGroupColumn = 9;

  bool m_bInSortGroup;
  std::optional<SearchCondition> m_condition;
};

const CProcedureDeal::Definition kLogin{
    "dbo.spWorkroomLogin",
    {"Workroom/WorkroomID"},
    {"", "Workroom",
     {"AdminUserID", "Name", "GroupID", "UserGroupID", "MemberGroupID", "ServGroupID", "InfoSortID", "TableName",
      "AllowJoin", "AllowApply", "HasInfoSort"},
     "证券营业部或工作室不存在"}};
const CProcedureDeal::Definition kQryChildGroup{
    "dbo.spQryChildGroup", {"Group/GroupID"}, {"Groups", "Group", {"GroupID", "Name", "ChildNum", "IsSortGroup"}}};
const CProcedureDeal::Definition kQryGroup{"dbo.spQryGroup",
                                           {"Group/GroupID"},
                                           {"", "Group", {"Name", "Desc", "Alias", "IsSortGroup", "IsWorkroom"}, "组不存在"}};
// Changing a group needs its administrator or the operation right over it: "CanCommit" over the parent to
// add, "CanModify" to edit, "CanDelete" to delete, "CanManage" over the group and its new parent to move.
const CProcedureDeal::Definition kAddGroup{
    .procedure = "dbo.spAddGroup",
    .parameters = {"Group/Name", "Group/Desc", "Group/SupGroupID", "Group/Alias", "Group/IsSortGroup",
                   "Group/IsWorkroom"},
    .answer = {"", "Group", {"GroupID"}, "组不存在"},
    .reloads = kReloadGroups,
    .access = {Concern::kGroup, "Group/SupGroupID", kCanCommit}};
const CProcedureDeal::Definition kModGroup{
    .procedure = "dbo.spModGroup",
    .parameters = {"Group/Name", "Group/Desc", "Group/GroupID", "Group/Alias", "Group/IsSortGroup", "Group/IsWorkroom"},
    .access = {Concern::kGroup, "Group/GroupID", kCanModify}};
const CProcedureDeal::Definition kDelGroup{.procedure = "dbo.spDelGroup",
                                           .parameters = {"Group/GroupID", kKeptGroups.data()},
                                           .reloads = kReloadGroups,
                                           .access = {Concern::kGroup, "Group/GroupID", kCanDelete}};
const CProcedureDeal::Definition kMoveGroup{
    .procedure = "dbo.spMoveGroup",
    .parameters = {kRequestUser.data(), "Group/GroupID", "SupGroup/GroupID", kKeptGroups.data(), kSeenTree.data()},
    .reloads = kReloadGroups,
    .access = {.concern = Concern::kGroup,
               .path = "Group/GroupID",
               .opRight = kCanManage,
               .targetGroup = "SupGroup/GroupID",
               .joinedGroup = "SupGroup/GroupID"}};
// A user's record: the card number and phones only for his administrator and himself (the procedure leaves
// them empty for others, and keeps them when others change the record).
const CProcedureDeal::Definition kQryUser{
    .procedure = "dbo.spQryUser",
    .parameters = {kRequestUser.data(), "User/UserID"},
    .answer = {"", "User",
               {"UserID", "UserAccount", "Name", "Nickname", "Job", "Sex", "Birthday", "CardType", "CardID", "Tel",
                "Fax", "Email", "MobileTel", "Country", "State", "City", "Address", "PostCode", "TrustCapital",
                "ContributeIncome", "HasUserDoc"},
               "用户不存在"},
    .access = {Concern::kUser, "User/UserID", kCanRead, true}};
// The user's fields in the order "AddUser" and "ModUser" send them.
const std::vector<const char*> kUserFields = {
    "User/UserAccount", "User/UserID",    "User/Name",      "User/Nickname",     "User/Job",
    "User/Sex",         "User/Birthday",  "User/CardType",  "User/CardID",       "User/Tel",
    "User/Fax",         "User/Email",     "User/MobileTel", "User/Country",      "User/State",
    "User/City",        "User/Address",   "User/PostCode",  "User/TrustCapital", "User/ContributeIncome",
    "User/Password",    "User/IsMD5",     "User/HasUserDoc"};

std::vector<const char*> With(std::vector<const char*> paths, const char* more) {
  paths.push_back(more);
  return paths;
}
std::vector<const char*> Before(const char* first, std::vector<const char*> paths) {
  paths.insert(paths.begin(), first);
  return paths;
}

// Users and memberships: the administrator, the operation right over the group concerned (a user's sort
// group), and for his own record the user himself.
const CProcedureDeal::Definition kAddUser{
    .procedure = "dbo.spAddUser",
    .parameters = With(kUserFields, "User/Group/GroupID|Group/GroupID"),
    .answer = {"", "User", {"UserID"}, "无法添加用户"},
    .access = {.concern = Concern::kGroup,
               .path = "User/Group/GroupID|Group/GroupID",
               .opRight = kCanCommit,
               .joinedGroup = "User/Group/GroupID|Group/GroupID"}};
// A right over a user's group does not reach a workroom administrator's record.
const CProcedureDeal::Definition kModUser{
    .procedure = "dbo.spModUser",
    .parameters = Before(kRequestUser.data(), kUserFields),
    .access = {Concern::kUser, "User/UserID", kCanModify, true, "", true}};
// A deleted user's rights rows no longer count (the rights model's loads leave them out), so they are read again.
const CProcedureDeal::Definition kDelUser{.procedure = "dbo.spDelUser",
                                          .parameters = {kRequestUser.data(), "User/UserID"},
                                          .reloads = kReloadInfoRights | kReloadOpRights,
                                          .access = {Concern::kUser, "User/UserID", kCanDelete, false, "", true}};
const CProcedureDeal::Definition kDelGroupUser{.procedure = "dbo.spDelGroupUser",
                                               .parameters = {"GroupUser/GroupID", "GroupUser/UserID",
                                                              kKeptGroups.data()},
                                               .access = {Concern::kGroup, "GroupUser/GroupID", kCanManage}};
const CProcedureDeal::Definition kModGroupUser{
    .procedure = "dbo.spModGroupUser",
    .parameters = {"GroupUser/GroupID", "GroupUser/UserID", "GroupUser/Job", "GroupUser/Level", "GroupUser/Remark"},
    .access = {Concern::kGroup, "GroupUser/GroupID", kCanModify}};
// Moving a user between groups changes both groups, and hands him the rights of the group he joins.
const CProcedureDeal::Definition kMoveGroupUser{
    .procedure = "dbo.spMoveGroupUser",
    .parameters = {"GroupUser/UserID", "GroupUser/GroupID", "Group/GroupID", "RemoveFromOld", kKeptGroups.data()},
    .access = {.concern = Concern::kGroup,
               .path = "GroupUser/GroupID",
               .opRight = kCanManage,
               .targetGroup = "Group/GroupID",
               .joinedGroup = "Group/GroupID"}};

// The information categories: the tree, a category's fields, and its changes.
const std::vector<const char*> kInfoSortFields = {
    "InfoSort/InfoSortID",   "InfoSort/Name",           "InfoSort/ParentSortID",   "InfoSort/IsPublic",
    "InfoSort/MustCheckup",  "InfoSort/CanRevert",      "InfoSort/CanSaveFile",    "InfoSort/SaveToFS",
    "InfoSort/CanHasChild",  "InfoSort/IsHidden",       "InfoSort/IsFaq",          "InfoSort/IsAutoNotify",
    "InfoSort/Brief",        "InfoSort/TableName",      "InfoSort/StoredBy",       "InfoSort/Manager1UserID",
    "InfoSort/Manager2UserID", "InfoSort/Manager3UserID", "InfoSort/HomePage"};
const CProcedureDeal::Definition kQryChildInfoSort{
    .procedure = "dbo.spQryChildInfoSort",
    .parameters = {"InfoSort/InfoSortID", "ShowHidden"},
    .answer = {"InfoSorts", "InfoSort", {"InfoSortID", "Name", "ChildNum", "IsHidden"}},
    .category = "InfoSort/InfoSortID"};
// A category's fields name its managers and where its information is kept: for one who may see it.
const CProcedureDeal::Definition kQryInfoSort{
    .procedure = "dbo.spQryInfoSort",
    .parameters = {"InfoSort/InfoSortID"},
    .answer = {"", "InfoSort",
               {"Name", "IsPublic", "MustCheckup", "CanRevert", "CanSaveFile", "SaveToFS", "CanHasChild", "IsHidden",
                "IsFaq", "IsAutoNotify", "Brief", "TableName", "StoredBy", "Manager1UserID", "Manager2UserID",
                "Manager3UserID", "Manager1Account", "Manager2Account", "Manager3Account", "HomePage"},
               "信息分类不存在"},
    .category = "InfoSort/InfoSortID",
    .infoRight = kCanSee};
const CProcedureDeal::Definition kAddInfoSort{.procedure = "dbo.spAddInfoSort",
                                              .parameters = kInfoSortFields,
                                              .answer = {"", "InfoSort", {"InfoSortID"}, "无法添加信息分类"},
                                              .reloads = kReloadSorts,
                                              .category = "InfoSort/ParentSortID",
                                              .infoRight = kCanCreateChildSort};
const CProcedureDeal::Definition kModInfoSort{.procedure = "dbo.spModInfoSort",
                                              .parameters = kInfoSortFields,
                                              .category = "InfoSort/InfoSortID",
                                              .infoRight = kCanModify};
const CProcedureDeal::Definition kDelInfoSort{.procedure = "dbo.spDelInfoSort",
                                              .parameters = {"InfoSort/InfoSortID"},
                                              .reloads = kReloadSorts | kReloadInfoRights,
                                              .category = "InfoSort/InfoSortID",
                                              .infoRight = kCanDelete};
const CProcedureDeal::Definition kModInfoSortOrder{.procedure = "dbo.spModInfoSortOrder",
                                                   .parameters = {"InfoSort/InfoSortID", "InfoSort/NextInfoSortID"},
                                                   .category = "InfoSort/InfoSortID",
                                                   .infoRight = kCanModify};

// A category's information rights; assigning them needs "CanAssignRight" on the category.
const CProcedureDeal::Definition kInfoRightList{
    .procedure = "dbo.spQryInfoRightList",
    .parameters = {"InfoSort/InfoSortID"},
    .answer = {"InfoRights", "InfoRight", {"IsUserRight", "UserOrGroupID", "Name", "UserAccount", "RightID",
                                           kRightsWord.data()}, "", kInfoRightFlags},
    .category = "InfoSort/InfoSortID",
    .infoRight = kCanAssignRight};
const std::vector<const char*> kInfoRightFields = {"InfoSort/InfoSortID", "IsUserRight",
                                                   "InfoRight/UserID|InfoRight/GroupID", kRightsWord.data()};
const CProcedureDeal::Definition kInfoRightInsert{.procedure = "dbo.spInsertInfoRight",
                                                  .parameters = kInfoRightFields,
                                                  .reloads = kReloadInfoRights,
                                                  .category = "InfoSort/InfoSortID",
                                                  .infoRight = kCanAssignRight,
                                                  .rightsElement = "InfoRight",
                                                  .rights = kInfoRightFlags};
const CProcedureDeal::Definition kInfoRightModify{.procedure = "dbo.spModInfoRight",
                                                  .parameters = With(kInfoRightFields, "InfoRight/RightID"),
                                                  .reloads = kReloadInfoRights,
                                                  .category = "InfoSort/InfoSortID",
                                                  .infoRight = kCanAssignRight,
                                                  .rightsElement = "InfoRight",
                                                  .rights = kInfoRightFlags};
const CProcedureDeal::Definition kInfoRightDelete{.procedure = "dbo.spDelInfoRight",
                                                  .parameters = {"InfoSort/InfoSortID", "IsUserRight",
                                                                 "InfoRight/RightID"},
                                                  .reloads = kReloadInfoRights,
                                                  .category = "InfoSort/InfoSortID",
                                                  .infoRight = kCanAssignRight};

// Operation rights: a holder's, and those over one group; the kinds of operation object.
const CProcedureDeal::Definition kOpRightList{
    .procedure = "dbo.spQryOpRightList",
    .parameters = {"IsUserRight", "User/UserID|Group/GroupID"},
    .answer = {"OpRights", "OpRight", {"RightID", "CodeDefineID", kRightsWord.data(), "Name"}, "", kOpRightFlags}};
const CProcedureDeal::Definition kGroupOpRights{
    .procedure = "dbo.spQryGroupOpRights",
    .parameters = {"RightGroup/GroupID"},
    .answer = {"OpRights", "OpRight",
               {"RightID", "CodeDefineID", kRightsWord.data(), "UserOrGroupID", "UserOrGroupName", "IsUserRight"},
               "", kOpRightFlags}};
const CProcedureDeal::Definition kCodeDefineList{
    .procedure = "dbo.spQryCodeDefineList", .answer = {"CodeDefines", "CodeDefine", {"CodeDefineID", "Name"}}};
constexpr Access kAssignRights{Concern::kGroup, "", kCanAssignRight};
const std::vector<const char*> kOpRightFields = {"IsUserRight", "OpRight/CodeDefineID",
                                                 "OpRight/UserID|OpRight/GroupID", kRightsWord.data()};
const CProcedureDeal::Definition kOpRightInsert{.procedure = "dbo.spInsertOpRight",
                                                .parameters = With(kOpRightFields, "OpRight/RightGroupID"),
                                                .reloads = kReloadOpRights,
                                                .rightsElement = "OpRight",
                                                .rights = kOpRightFlags,
                                                .access = kAssignRights};
const CProcedureDeal::Definition kOpRightModify{.procedure = "dbo.spModOpRight",
                                                .parameters = With(kOpRightFields, "OpRight/RightID"),
                                                .reloads = kReloadOpRights,
                                                .rightsElement = "OpRight",
                                                .rights = kOpRightFlags,
                                                .access = kAssignRights};
const CProcedureDeal::Definition kOpRightDelete{.procedure = "dbo.spDelOpRight",
                                                .parameters = {"IsUserRight", "OpRight/RightID"},
                                                .reloads = kReloadOpRights,
                                                .access = kAssignRights};

// A category's notification list, which names users and groups: reading or changing it needs "CanModify" on
// the category.
const CProcedureDeal::Definition kAutoNotifyList{
    .procedure = "dbo.spQryAutoNotifyList",
    .parameters = {"AutoNotify/InfoSortID"},
    .answer = {"AutoNotifies", "AutoNotify",
               {"ID", "UserID", "UserAccount", "GroupID", "GroupName", "ToUser", "IsReplyNotify"}},
    .category = "AutoNotify/InfoSortID",
    .infoRight = kCanModify};
const CProcedureDeal::Definition kAutoNotifyInsert{
    .procedure = "dbo.spInsertAutoNotify",
    .parameters = {"AutoNotify/InfoSortID", "AutoNotify/ToUser", "AutoNotify/UserID|AutoNotify/GroupID",
                   "AutoNotify/IsReplyNotify"},
    .answer = {"", "AutoNotify", {"ID"}, "无法添加自动通知"},
    .category = "AutoNotify/InfoSortID",
    .infoRight = kCanModify};
const CProcedureDeal::Definition kAutoNotifyDelete{.procedure = "dbo.spDelAutoNotify",
                                                   .parameters = {"AutoNotify/InfoSortID", "AutoNotify/ID"},
                                                   .category = "AutoNotify/InfoSortID",
                                                   .infoRight = kCanModify};

// Join applications and invitations; dealing with them is the workroom administrator's.
// Join requests: a user sees only those he may deal with (of his workrooms, or of their users) and his own.
const CProcedureDeal::Definition kJoinRequestList{
    .procedure = "dbo.spQryJoinRequestList",
    .parameters = {kRequestUser.data(), "JoinWorkroom/StartTime", "JoinWorkroom/EndTime", "JoinWorkroom/WorkroomID",
                   "JoinWorkroom/Op", "JoinWorkroom/Dealed", "JoinWorkroom/Accept", "JoinWorkroom/MinTrustCapital",
                   "JoinWorkroom/MaxTrustCapital", "JoinWorkroom/MinContributeIncome",
                   "JoinWorkroom/MaxContributeIncome", "JoinWorkroom/BelongGroupID"},
    .answer = {"JoinWorkrooms", "JoinWorkroom",
               {"ID", "Name", "UserID", "UserAccount", "Op", "Remark", "Answer", "UserBelong", "UserName",
                "TrustCapital", "ContributeIncome", "Time", "ReplyTime", "Accept"}}};
const CProcedureDeal::Definition kJoinRequestDeal{
    .procedure = "dbo.spDealJoinRequest",
    .parameters = {kRequestUser.data(), "JoinWorkroom/ID", "JoinWorkroom/Accept", "JoinWorkroom/Answer"},
    .reloads = kReloadGroups,
    .access = {Concern::kJoinRequest, "JoinWorkroom/ID"}};
const CProcedureDeal::Definition kJoinRequestCancel{.procedure = "dbo.spCancelJoinRequest",
                                                    .parameters = {kRequestUser.data(), "JoinWorkroom/ID"},
                                                    .access = {Concern::kJoinRequest, "JoinWorkroom/ID", 0, true}};
const CProcedureDeal::Definition kJoinRequestAdd{
    .procedure = "dbo.spAddJoinRequest",
    .parameters = {"JoinWorkroom/WorkroomID", "JoinWorkroom/UserID", "JoinWorkroom/Op", "JoinWorkroom/Remark"},
    .answer = {"", "JoinWorkroom", {"ID"}, "无法添加请求"},
    .access = {Concern::kUser, "JoinWorkroom/UserID", 0, true}};
const CProcedureDeal::Definition kWorkroomList{
    .procedure = "dbo.spQryWorkroomList", .answer = {"Workrooms", "Workroom", {"WorkroomID", "Name", "AllowJoin"}}};
const CProcedureDeal::Definition kAllGroups{.procedure = "dbo.spQryGroupList",
                                            .parameters = {"IsSortGroup"},
                                            .answer = {"Groups", "Group", {"GroupID", "Name"}}};

// A workroom's settings; changing them is its administrator's.
const CProcedureDeal::Definition kWorkroomSettings{
    .procedure = "dbo.spQryWorkroomSettings",
    .parameters = {"Workroom/WorkroomID"},
    .answer = {"", "Workroom", {"Name", "Remark", "MainPath", "AllowBrowse", "ServUserID", "Icon"},
               "证券营业部或工作室不存在"}};
const CProcedureDeal::Definition kWorkroomModSettings{
    .procedure = "dbo.spModWorkroomSettings",
    .parameters = {kRequestUser.data(), "Workroom/WorkroomID", "Workroom/Name", "Workroom/Remark",
                   "Workroom/AllowBrowse", "Workroom/ServUserID", "Workroom/MainPath", "Workroom/Icon"},
    .access = {Concern::kWorkroom, "Workroom/WorkroomID"}};

// Services of a workroom.
const CProcedureDeal::Definition kServiceList{
    .procedure = "dbo.spQryServiceList",
    .parameters = {"Service/WorkroomID", "Service/Type"},
    .answer = {"Services", "Service", {"ServiceID", "Name", "Type", "Level", "SetInfoSortID", "Reserved"}}};
// A service's password goes only to its workroom's administrator; changes are his alone.
const CProcedureDeal::Definition kServiceQuery{
    .procedure = "dbo.spQryService",
    .parameters = {kRequestUser.data(), "Service/ServiceID"},
    .answer = {"", "Service",
               {"Name", "Type", "Level", "IP", "Port", "SetInfoSortID", "LimitGroupID", "Password", "Reserved",
                "ReplyToClient", "IsStaticIP"},
               "服务不存在"}};
const std::vector<const char*> kServiceFields = {
    "Service/ServiceID",    "Service/Name",     "Service/Type",  "Service/IP",       "Service/Port",
    "Service/ReplyToClient", "Service/NeedSaveSet", "Service/LimitGroupID", "Service/Password", "Service/Level",
    "Service/Reserved",     "Service/WorkroomID", "Service/IsStaticIP"};
const CProcedureDeal::Definition kServiceInsert{.procedure = "dbo.spInsertService",
                                                .parameters = Before(kRequestUser.data(), kServiceFields),
                                                .access = {Concern::kWorkroom, "Service/WorkroomID"}};
const CProcedureDeal::Definition kServiceModify{.procedure = "dbo.spModService",
                                                .parameters = Before(kRequestUser.data(), kServiceFields),
                                                .access = {Concern::kWorkroom, "Service/WorkroomID"}};
const CProcedureDeal::Definition kServiceDelete{.procedure = "dbo.spDelService",
                                                .parameters = {kRequestUser.data(), "Service/ServiceID"},
                                                .access = {Concern::kService, "Service/ServiceID"}};

// The files kept under a category (for one who may list what it holds: "CanBrowse"), and the users of a group
// counted by their category.
const CProcedureDeal::Definition kFileList{
    .procedure = "dbo.spQryFileList",
    .parameters = {"InfoSort/InfoSortID"},
    .answer = {"Files", "File", {"FileName", "Size", "ModifyTime", "FileID"}},
    .category = "InfoSort/InfoSortID",
    .infoRight = kCanBrowse};
const CProcedureDeal::Definition kDelFile{.procedure = "dbo.spDelFile",
                                          .parameters = {"File/FileName", "InfoSort/InfoSortID"},
                                          .category = "InfoSort/InfoSortID",
                                          .infoRight = kCanDelete};
const CProcedureDeal::Definition kStatUser{
    .procedure = "dbo.spStatUserByBelongGroup",
    .parameters = {"StatUser/GroupID"},
    .answer = {"StatUsers", "StatUser", {"BelongGroupID", "UserBelong", "Total"}},
    .access = {Concern::kGroup, "StatUser/GroupID", kCanStat}};

}  // namespace

std::unique_ptr<CDealBase> MakeWorkroomDeal(std::string_view operation) {
  static const std::map<std::string, std::function<std::unique_ptr<CDealBase>()>, std::less<>> kDeals = {
      {"Workroom!Login", [] { return std::make_unique<CProcedureDeal>(kLogin); }},
      {"QryChildGroup", [] { return std::make_unique<CProcedureDeal>(kQryChildGroup); }},
      {"QryGroup", [] { return std::make_unique<CProcedureDeal>(kQryGroup); }},
      {"AddGroup", [] { return std::make_unique<CProcedureDeal>(kAddGroup); }},
      {"ModGroup", [] { return std::make_unique<CProcedureDeal>(kModGroup); }},
      {"DelGroup", [] { return std::make_unique<CGroupTreeDeal>(kDelGroup); }},
      {"MoveGroup", [] { return std::make_unique<CGroupMoveDeal>(kMoveGroup); }},
      {"QryGroupUser", [] { return std::make_unique<CGroupUserDeal>(false); }},
      {"QryUser!ByCondition", [] { return std::make_unique<CGroupUserDeal>(true); }},
      {"QryUser", [] { return std::make_unique<CProcedureDeal>(kQryUser); }},
      {"MoveGroupUser", [] { return std::make_unique<CMembershipDeal>(kMoveGroupUser, CMembershipDeal::Former::kLeftOnRequest); }},
      {"AddUser", [] { return std::make_unique<CProcedureDeal>(kAddUser); }},
      {"ModUser", [] { return std::make_unique<CUserModifyDeal>(kModUser); }},
      {"DelUser", [] { return std::make_unique<CUserDeleteDeal>(kDelUser); }},
      {"DelGroupUser", [] { return std::make_unique<CMembershipDeal>(kDelGroupUser, CMembershipDeal::Former::kLeft); }},
      {"ModGroupUser", [] { return std::make_unique<CProcedureDeal>(kModGroupUser); }},
      {"QryChildInfoSort", [] { return std::make_unique<CChildSortListDeal>(kQryChildInfoSort); }},
      {"QryInfoSort", [] { return std::make_unique<CProcedureDeal>(kQryInfoSort); }},
      {"AddInfoSort", [] { return std::make_unique<CProcedureDeal>(kAddInfoSort); }},
      {"ModInfoSort", [] { return std::make_unique<CProcedureDeal>(kModInfoSort); }},
      {"DelInfoSort", [] { return std::make_unique<CProcedureDeal>(kDelInfoSort); }},
      {"ModInfoSortOrder", [] { return std::make_unique<CProcedureDeal>(kModInfoSortOrder); }},
      {"InfoRight!QueryList", [] { return std::make_unique<CInfoRightListDeal>(kInfoRightList); }},
      {"InfoRight!Insert", [] { return std::make_unique<CProcedureDeal>(kInfoRightInsert); }},
      {"InfoRight!Modify", [] { return std::make_unique<CProcedureDeal>(kInfoRightModify); }},
      {"InfoRight!Delete", [] { return std::make_unique<CProcedureDeal>(kInfoRightDelete); }},
      {"OpRight!QueryList", [] { return std::make_unique<CProcedureDeal>(kOpRightList); }},
      {"OpRight!QryGroupRights", [] { return std::make_unique<CProcedureDeal>(kGroupOpRights); }},
      {"OpRight!Insert", [] { return std::make_unique<COpRightChangeDeal>(kOpRightInsert, kNewRightGroup); }},
      {"OpRight!Modify", [] { return std::make_unique<COpRightChangeDeal>(kOpRightModify, kStoredRightGroup); }},
      {"OpRight!Delete", [] { return std::make_unique<COpRightChangeDeal>(kOpRightDelete, kStoredRightGroup); }},
      {"QryCodeDefineList", [] { return std::make_unique<CProcedureDeal>(kCodeDefineList); }},
      {"AutoNotify!QueryList", [] { return std::make_unique<CProcedureDeal>(kAutoNotifyList); }},
      {"AutoNotify!Insert", [] { return std::make_unique<CProcedureDeal>(kAutoNotifyInsert); }},
      {"AutoNotify!Delete", [] { return std::make_unique<CProcedureDeal>(kAutoNotifyDelete); }},
      {"JoinWorkroom!QueryList", [] { return std::make_unique<CJoinRequestListDeal>(kJoinRequestList); }},
      {"JoinWorkroom!Deal", [] { return std::make_unique<CJoinRequestDealingDeal>(kJoinRequestDeal); }},
      {"JoinWorkroom!Cancel", [] { return std::make_unique<CProcedureDeal>(kJoinRequestCancel); }},
      {"JoinWorkroom", [] { return std::make_unique<CJoinRequestDeal>(kJoinRequestAdd); }},
      {"Workroom!QueryList", [] { return std::make_unique<CProcedureDeal>(kWorkroomList); }},
      {"QryAllGroup", [] { return std::make_unique<CProcedureDeal>(kAllGroups); }},
      {"Workroom!Query", [] { return std::make_unique<CProcedureDeal>(kWorkroomSettings); }},
      {"Workroom!ModSettings", [] { return std::make_unique<CProcedureDeal>(kWorkroomModSettings); }},
      {"Service!QueryList", [] { return std::make_unique<CProcedureDeal>(kServiceList); }},
      {"Service!Query", [] { return std::make_unique<CProcedureDeal>(kServiceQuery); }},
      {"Service!Insert", [] { return std::make_unique<CProcedureDeal>(kServiceInsert); }},
      {"Service!Modify", [] { return std::make_unique<CProcedureDeal>(kServiceModify); }},
      {"Service!Delete", [] { return std::make_unique<CProcedureDeal>(kServiceDelete); }},
      {"QryFileList", [] { return std::make_unique<CProcedureDeal>(kFileList); }},
      {"DelFile", [] { return std::make_unique<CProcedureDeal>(kDelFile); }},
      {"StatUser!ByBelongGroup", [] { return std::make_unique<CProcedureDeal>(kStatUser); }},
  };
  const auto found = kDeals.find(operation);
  return found == kDeals.end() ? nullptr : found->second();
}

std::span<const std::string_view> OperationsRunningAlone() {
  static constexpr std::string_view kAlone[] = {
      "OpRight!Insert", "OpRight!Modify", "OpRight!Delete", "InfoRight!Insert", "InfoRight!Modify", "InfoRight!Delete",
      "DelGroupUser",   "MoveGroupUser",  "JoinWorkroom!Deal", "DelGroup",       "MoveGroup",        "DelUser",
      "ModUser"};
  return kAlone;
}

bool RunsAlone(std::string_view operation) {
  const std::span<const std::string_view> alone = OperationsRunningAlone();
  return std::find(alone.begin(), alone.end(), operation) != alone.end();
}

}  // namespace qorserver
