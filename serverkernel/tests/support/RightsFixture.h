// The rows of the rights model's procedures that the rights tests decide against, served by the fake
// database to unit tests and inserted into the tables of sql/rights_procedures.sql for integration tests.
//
// Groups:  G0 ─┬─ G1 (version V1) ── G11 ── G111      Categories:  C0 ─┬─ C1 ── C11 ── C111
//              ├─ G12                                                  ├─ C2
//              ├─ G2 ── G21                                            ├─ U9 ── C91   (the user U9's own)
//              └─ G3 (no has-children flag) ·· G31 stays out           └─ 100001000123
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakeDatabase.h"

namespace keelbrin::testing {

struct GroupRow {
  std::string id, parent;
  int hasChildren, level;
  std::string version;
};
struct InfoSortRow {
  std::string code;
  const char* parent;  // null: the root
  int hasChildren;
};
struct InfoRightRow {
  int type;  // 1 user, 0 group
  std::string id, sortCode;
  std::uint32_t bits;
};
struct OpRightRow {
  int type;
  std::string id;
  char opType;
  std::string target;  // empty: none
  std::uint32_t bits;
};
struct PairRow {
  std::string first, second;
};
struct VersionRow {
  std::string version, function, marker;
};

struct RightsFixture {
  std::vector<GroupRow> groups;
  std::vector<InfoSortRow> infoSorts;
  std::vector<InfoRightRow> infoRights;
  std::vector<OpRightRow> opRights;
  std::vector<PairRow> funcAssign;  // {group, function}
  std::vector<VersionRow> versionFuncs;
  std::vector<PairRow> userBelong;  // {user, group}

  static RightsFixture Standard();

  // Serves every procedure but spQryUserBelong, whose rows depend on the user: UserBelongRows.
  void Serve(FakeDatabase& database) const;
  CDbRowSet UserBelongRows(const std::string& userID) const;
  CDbRowSet GroupRows() const;
  CDbRowSet InfoSortRows() const;
  CDbRowSet InfoRightRows() const;
  CDbRowSet OpRightRows() const;
  CDbRowSet FuncAssignRows() const;
  CDbRowSet VersionRows() const;
  // INSERT statements filling the tables of sql/rights_procedures.sql.
  std::string InsertStatements() const;
};

}  // namespace keelbrin::testing
