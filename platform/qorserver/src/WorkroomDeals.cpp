/*
 * Turns a workroom operation into one stored procedure call and its rows into XML.
 * MakeWorkroomDeal picks the handler by operation name; DealReq then checks that the user is
 * online, takes the answer's elements from Business and sends them. Plain operations are data: a
 * Definition names the procedure, the body paths of its parameters and the AnswerShape of its
 * rows, and CProcedureDeal runs it. Subclasses add a rights check before a group moves or a
 * refresh after a membership change, and paging and searching have their own handler. Failures
 * found here are thrown as CDealError.
 */
#include "WorkroomDeals.h"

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

namespace qorserver {
namespace {

using keelbrin::CDbRowSet;
using keelbrin::DbValue;

// How rows become the answer's elements: with a list name, "<list><row>...</row>...</list>"; without one,
// the first row as "<row>...</row>" (a missing row fails with missing); without a row name, nothing.
struct AnswerShape {
  const char* list = "";
  const char* row = "";
  // Matched by position: the name at index i takes result column i + 1, so the order must be that
  // of the procedure's columns.
  std::vector<const char*> columns;
  // Used only in the single-row form; a list without rows is an answer, not a failure.
  const char* missing = "";
};

// For a page of users the procedure gives one more column after these 11, the total, read as
// column 12.
const std::vector<const char*> kUserRowColumns = {"UserID", "UserAccount", "Sex",           "Job",   "State", "City",
                                                  "Belong", "Status",      "BelongGroupID", "Level", "Remark"};

// Works byte by byte, which suits GBK too: a second byte there is 0x40 or higher and can't be
// mistaken for one of the three characters. Quotes stay as they are because the text goes between
// tags, not into an attribute.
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

// The name is not escaped, so it has to be a valid XML name; the callers here pass constants.
std::string Element(std::string_view name, std::string_view text) {
  return "<" + std::string(name) + ">" + XmlText(text) + "</" + std::string(name) + ">";
}

std::string RowElement(const CDbRowSet& rows, std::size_t row, const char* name,
                       const std::vector<const char*>& columns) {
  std::string element = "<" + std::string(name) + ">";
  for (std::size_t column = 0; column < columns.size(); ++column)
    element += Element(columns[column], rows.GetText(row, column + 1));
  return element + "</" + name + ">";
}

std::string AnswerOf(const CDbRowSet& rows, const AnswerShape& shape) {
  // A shape written as {} has an empty row name, so operations such as "ModGroup" answer without
  // elements.
  if (!*shape.row) return {};
  if (!*shape.list) {
    // Only the first row counts in this form, and having none is an error the user gets to read.
    if (rows.GetRowCount() == 0) throw CDealError(shape.missing);
    return RowElement(rows, 0, shape.row, shape.columns);
  }
  std::string list = "<" + std::string(shape.list) + ">";
  // Without rows the list element is still written, empty, so the reader can tell "nothing found"
  // from a failure.
  for (std::size_t row = 0; row < rows.GetRowCount(); ++row) list += RowElement(rows, row, shape.row, shape.columns);
  return list + "</" + shape.list + ">";
}

// A handler of the workroom: the request's user must be online; the answer is what Business gives.
class CWorkroomDeal : public CDealBase {
 protected:
  int DealReq(int*) override {
    // A user can have a record and still be offline, as after a closed connection, so both the
    // pointer and the flag are tested.
    if (m_pOnlineUser == nullptr || !m_pOnlineUser->bOnline) throw CDealError("您没有登录！");
    // The whole answer is built before any of it is sent, so an error thrown in Business leaves no
    // half answer.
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
      // An element that is present but empty still wins: with "User/Group/GroupID|Group/GroupID"
      // the second path is tried only when the body lacks the first.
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
      // Given back before the rows are turned into XML, so a handler holds no connection while it
      // builds its answer.
      CloseDataConnection(connection);
      return rows;
    } catch (...) {
      // A failing procedure has to give its connection back too, or each error would cost the pool
      // one.
      CloseDataConnection(connection);
      throw;
    }
  }
  CDbRowSet Call(std::string_view procedure, std::initializer_list<DbValue> parameters) {
    // The span points into the braced list's array, which lives until the end of the calling
    // expression and so through the procedure call.
    return Call(procedure, std::span<const DbValue>(parameters.begin(), parameters.size()));
  }
  // The rights model reads the groups again after a change of the tree.
  void ReloadGroups() {
    if (m_pUserRightMgr) m_pUserRightMgr->QryAllGroup();
  }
};

// A handler that calls one procedure with body fields as its parameters and answers its rows.
class CProcedureDeal : public CWorkroomDeal {
 public:
  struct Definition {
    const char* procedure;
    std::vector<const char*> parameters;  // body paths, in the procedure's order; "a|b": a, or b when a is missing
    AnswerShape answer;
    bool changesGroups = false;
  };
  explicit CProcedureDeal(const Definition& definition) : m_definition(definition) {}

 protected:
  std::string Business() override {
    std::vector<DbValue> values;
    // A missing element becomes empty text rather than being left out, which keeps the later
    // values in their places.
    for (const char* path : m_definition.parameters) values.emplace_back(FirstField(path));
    const CDbRowSet rows = Call(m_definition.procedure, values);
    // Reached only when the procedure succeeded; a thrown error skips the reload.
    if (m_definition.changesGroups) ReloadGroups();
    return AnswerOf(rows, m_definition.answer);
  }

 private:
  // A reference, so the definition must outlive the handler; the constants below last as long as
  // the program.
  const Definition& m_definition;
};

// "MoveGroup": the requesting user must have the right to manage the target group.
class CMoveGroupDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  // The base loads the request first, since Field reads the document. The fields set here then ask
  // for the check of a group right (type 'G') on the group in "SupGroup/GroupID", the new parent,
  // and not on the group that moves.
  int LoadUserReq() override {
    if (!CDealBase::LoadUserReq()) return 0;
    m_bNeedCheckRight = 1;
    m_bCheckInfoRight = 0;
    m_cOpType = 'G';
    m_dwRight = kCanManage;
    m_sOpCode = Field("SupGroup/GroupID");
    return 1;
  }
};

// "MoveGroupUser" and "DelGroupUser": the user's group list changes for the rights checks too.
class CMembershipDeal : public CProcedureDeal {
 public:
  using CProcedureDeal::CProcedureDeal;

 protected:
  // The membership has to change in the database before QryUserBelong reads it again; if the
  // procedure throws, the refresh is skipped.
  std::string Business() override {
    std::string answer = CProcedureDeal::Business();
    m_pOnlineUserMgr->QryUserBelong(Field("GroupUser/UserID").c_str());
    return answer;
  }
};

// "QryGroupUser" and "QryUser!ByCondition": a page of a group's users, or the users a search condition finds.
class CGroupUserDeal : public CWorkroomDeal {
 public:
  // True for "QryUser!ByCondition", whose condition stands under "User" and names the group
  // itself; false for "QryGroupUser", whose condition stands under "Group" beside the group's id.
  explicit CGroupUserDeal(bool inSortGroup) : m_bInSortGroup(inSortGroup) {}

 protected:
  std::string Business() override {
    const std::string conditionPath = m_bInSortGroup ? "User/Condition" : "Group/Condition";
    if (m_pXMLDoc->SelectSingleNode("Request/Business/" + conditionPath)) return Search(Field(conditionPath));
    // A missing or non-positive size means 100 rows, and a page number below 1 means page 1.
    const int pageSize = m_nPageSize > 0 ? m_nPageSize : 100;
    const CDbRowSet rows = Call("dbo.spQryGroupUser", {Field("Group/GroupID"), std::to_string(std::max(m_nPageNo, 1)),
                                                       std::to_string(pageSize)});
    // The total comes with the rows, so a page past the end, having none, reports "0" even when
    // the group has members.
    const std::string total = rows.GetRowCount() > 0 ? rows.GetText(0, kUserRowColumns.size() + 1) : "0";
    return AnswerOf(rows, {"Users", "User", kUserRowColumns}) + "<Page>" + Element("Total", total) + "</Page>";
  }

 private:
  std::string Search(const std::string& text) {
    std::string whyNot;
    const std::optional<SearchCondition> condition = ParseSearchCondition(text, whyNot);
    if (!condition) throw CDealError(whyNot);
    const bool inSortGroup = m_bInSortGroup || !condition->belongGroupID.empty();
    // The group is taken from the condition for "QryUser!ByCondition" and from the body otherwise;
    // a BelongGroupID in a "QryGroupUser" condition only switches the sort group flag on. The
    // search answer has no "Page" element.
    const std::string group = m_bInSortGroup ? condition->belongGroupID : Field("Group/GroupID");
    const CDbRowSet rows = Call("dbo.spSearchGroupUser", {group, condition->field, condition->keyword,
                                                          condition->prefix ? "Tr" : "Fa", inSortGroup ? "Tr" : "Fa"});
    return AnswerOf(rows, {"Users", "User", kUserRowColumns});
  }

  bool m_bInSortGroup;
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
// The closing true makes the handler reload the groups; adding, deleting and moving a group set
// it, while kModGroup leaves it false.
const CProcedureDeal::Definition kAddGroup{
    "dbo.spAddGroup",
    {"Group/Name", "Group/Desc", "Group/SupGroupID", "Group/Alias", "Group/IsSortGroup", "Group/IsWorkroom"},
    {"", "Group", {"GroupID"}, "组不存在"},
    true};
const CProcedureDeal::Definition kModGroup{
    "dbo.spModGroup",
    {"Group/Name", "Group/Desc", "Group/GroupID", "Group/Alias", "Group/IsSortGroup", "Group/IsWorkroom"},
    {}};
const CProcedureDeal::Definition kDelGroup{"dbo.spDelGroup", {"Group/GroupID"}, {}, true};
const CProcedureDeal::Definition kMoveGroup{"dbo.spMoveGroup", {"Group/GroupID", "SupGroup/GroupID"}, {}, true};
const CProcedureDeal::Definition kQryUser{
    "dbo.spQryUser",
    {"User/UserID"},
    {"", "User",
     {"UserID", "UserAccount", "Name", "Nickname", "Job", "Sex", "Birthday", "CardType", "CardID", "Tel", "Fax",
      "Email", "MobileTel", "Country", "State", "City", "Address", "PostCode", "TrustCapital", "ContributeIncome",
      "HasUserDoc"},
     "用户不存在"}};
// The user's fields in the order "AddUser" and "ModUser" send them.
const std::vector<const char*> kUserFields = {
    "User/UserAccount", "User/UserID",    "User/Name",      "User/Nickname",     "User/Job",
    "User/Sex",         "User/Birthday",  "User/CardType",  "User/CardID",       "User/Tel",
    "User/Fax",         "User/Email",     "User/MobileTel", "User/Country",      "User/State",
    "User/City",        "User/Address",   "User/PostCode",  "User/TrustCapital", "User/ContributeIncome",
    "User/Password",    "User/IsMD5",     "User/HasUserDoc"};

// Takes the list by value, so kUserFields itself stays unchanged for kModUser.
std::vector<const char*> With(std::vector<const char*> paths, const char* more) {
  paths.push_back(more);
  return paths;
}

// The group becomes the 24th parameter, after the 23 user fields. kUserFields has to be defined
// above this line, because constants of one source file are initialised in the order they are
// written.
const CProcedureDeal::Definition kAddUser{"dbo.spAddUser",
                                          With(kUserFields, "User/Group/GroupID|Group/GroupID"),
                                          {"", "User", {"UserID"}, "无法添加用户"}};
const CProcedureDeal::Definition kModUser{"dbo.spModUser", kUserFields, {}};
const CProcedureDeal::Definition kDelUser{"dbo.spDelUser", {"User/UserID"}, {}};
const CProcedureDeal::Definition kDelGroupUser{"dbo.spDelGroupUser", {"GroupUser/GroupID", "GroupUser/UserID"}, {}};
const CProcedureDeal::Definition kModGroupUser{
    "dbo.spModGroupUser",
    {"GroupUser/GroupID", "GroupUser/UserID", "GroupUser/Job", "GroupUser/Level", "GroupUser/Remark"},
    {}};
// "GroupUser/GroupID" is the group the user comes from and "Group/GroupID" the one he joins;
// "RemoveFromOld" stands directly under "Business".
const CProcedureDeal::Definition kMoveGroupUser{
    "dbo.spMoveGroupUser", {"GroupUser/UserID", "GroupUser/GroupID", "Group/GroupID", "RemoveFromOld"}, {}};

}  // namespace

std::unique_ptr<CDealBase> MakeWorkroomDeal(std::string_view operation) {
  // Holds factories rather than handlers, so each request gets an object of its own. std::less<>
  // lets find take the string_view without making a string of it.
  static const std::map<std::string, std::function<std::unique_ptr<CDealBase>()>, std::less<>> kDeals = {
      {"Workroom!Login", [] { return std::make_unique<CProcedureDeal>(kLogin); }},
      {"QryChildGroup", [] { return std::make_unique<CProcedureDeal>(kQryChildGroup); }},
      {"QryGroup", [] { return std::make_unique<CProcedureDeal>(kQryGroup); }},
      {"AddGroup", [] { return std::make_unique<CProcedureDeal>(kAddGroup); }},
      {"ModGroup", [] { return std::make_unique<CProcedureDeal>(kModGroup); }},
      {"DelGroup", [] { return std::make_unique<CProcedureDeal>(kDelGroup); }},
      {"MoveGroup", [] { return std::make_unique<CMoveGroupDeal>(kMoveGroup); }},
      {"QryGroupUser", [] { return std::make_unique<CGroupUserDeal>(false); }},
      {"QryUser!ByCondition", [] { return std::make_unique<CGroupUserDeal>(true); }},
      {"QryUser", [] { return std::make_unique<CProcedureDeal>(kQryUser); }},
      {"MoveGroupUser", [] { return std::make_unique<CMembershipDeal>(kMoveGroupUser); }},
      {"AddUser", [] { return std::make_unique<CProcedureDeal>(kAddUser); }},
      {"ModUser", [] { return std::make_unique<CProcedureDeal>(kModUser); }},
      {"DelUser", [] { return std::make_unique<CProcedureDeal>(kDelUser); }},
      {"DelGroupUser", [] { return std::make_unique<CMembershipDeal>(kDelGroupUser); }},
      {"ModGroupUser", [] { return std::make_unique<CProcedureDeal>(kModGroupUser); }},
  };
  const auto found = kDeals.find(operation);
  return found == kDeals.end() ? nullptr : found->second();
}

}  // namespace qorserver
