/*
 * Holds one small rights model and delivers it in two forms: row sets that Serve registers with a
 * FakeDatabase, and INSERT statements for a real server. Both are built from the same vectors,
 * filled by Standard, so tests on either side work with the same groups, categories and records.
 * The row sets spread rights over flag columns, while the INSERT statements store them as one
 * integer. Whoever changes a row's columns must also change the width passed to CDbRowSet.
 */
#include "RightsFixture.h"

#include <algorithm>

namespace keelbrin::testing {
namespace {

// The right bit of each flag column, in the procedures' column order.
constexpr std::uint32_t kInfoFlagBits[] = {0x20,  0x8,   0x10,  0x4,    0x2,    0x1,    0x10000, 0x400,
                                           0x40,  0x80,  0x100, 0x800,  0x1000, 0x2000, 0x4000,  0x8000};
// The nine operation flags that stand next to each other in a row. kCanManage is not among them
// because its column comes after the principal type.
constexpr std::uint32_t kOpFlagBits[] = {0x8, 0x10, 0x1, 0x4, 0x2, 0x200, 0x800, 0x1000, 0x80};
constexpr std::uint32_t kCanManage = 0x20000;

// Flags travel as text: with bits 0x18, the bit 0x8 gives "1" and the bit 0x20 gives "0".
DbValue Flag(std::uint32_t bits, std::uint32_t bit) { return std::string((bits & bit) ? "1" : "0"); }
DbValue Number(long long value) { return std::to_string(value); }
DbValue TextOrNull(const std::string& text) { return text.empty() ? DbValue() : DbValue(text); }

// Doubles each single quote so that the text stays one SQL literal: a'b becomes 'a''b'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}
std::string QuotedOrNull(const char* text) { return text != nullptr ? Quoted(text) : "NULL"; }

}  // namespace

RightsFixture RightsFixture::Standard() {
  RightsFixture f;
  // Each row gives id, parent, has-children flag, level and version. G3 is marked as having no
  // children although G31 names it as parent; the PostgreSQL test relies on this and expects G31
  // not to be found.
  f.groups = {{"G0", "", 1, 0, ""},    {"G1", "G0", 1, 1, "V1"}, {"G11", "G1", 1, 2, ""}, {"G111", "G11", 0, 3, ""},
              {"G12", "G0", 0, 1, ""}, {"G2", "G0", 1, 1, ""},   {"G21", "G2", 0, 2, ""}, {"G3", "G0", 0, 1, ""},
              {"G31", "G3", 0, 2, ""}};
  // C0 is the root and has a null parent. The category U9 has the same code as a user ID, and the
  // PostgreSQL test expects user U9 to hold all rights on C91 below it.
  f.infoSorts = {{"C0", nullptr, 1}, {"C1", "C0", 1}, {"C11", "C1", 1}, {"C111", "C11", 0}, {"C2", "C0", 0},
                 {"U9", "C0", 1},    {"C91", "U9", 0}, {"100001000123", "C0", 0}};
  // The first field is 1 for a user's personal record and 0 for a group's. The values combine
  // single bits, so 0x18 is 0x10 and 0x8 together.
  f.infoRights = {
      {1, "U1", "C11", 0x10},  // a personal record decides on its category
      {0, "G11", "C11", 0x8},
      {1, "U2", "C1", 0x18},   // a personal record on the parent, a group record on the category itself
      {0, "G2", "C11", 0x8},
      {0, "G1", "C1", 0x10},   // a group on the parent, its child group on the category
      {0, "G12", "C2", 0x10},  // unrelated groups on one category add up
      {0, "G21", "C2", 0x8},
      {0, "G2", "C111", 0x10},  // the child group's record that grants nothing decides
      {0, "G21", "C111", 0x0},
      {0, "G2", "100001000123", 0x10},
  };
  // The records with type G target a group and those with type F have no target. U17 has records
  // at two heights, on G1 and on its child G11, so a lookup for G11 or below meets the nearer one
  // first when it climbs.
  f.opRights = {
      {0, "G2", 'G', "G1", kCanManage},  // a group target's ancestor
      {1, "U7", 'G', "G1", 0x10},        // personal records on ancestors of the target
      {1, "U17", 'G', "G1", 0x10},
      {1, "U17", 'G', "G11", 0x8},
      {0, "G1", 'F', "", 0x1},  // operations without a target add up across groups
      {0, "G2", 'F', "", 0x4},
  };
  // Here the # marker is part of the function ID, whereas the version rows below keep the marker
  // in a field of its own.
  f.funcAssign = {{"G1", "F1"}, {"G1", "F2"}, {"G11", "#F4"}, {"G12", "F12"}};
  f.versionFuncs = {{"V1", "F1", "!"}, {"V1", "F5", "#"}, {"V2", "F6", ""}};
  // U3 and U5 each belong to a group and also to its child, while the two groups of U4 are
  // unrelated. Both cases are needed to tell overriding from adding up.
  f.userBelong = {{"U2", "G2"}, {"U3", "G1"}, {"U3", "G11"}, {"U4", "G12"}, {"U4", "G21"}, {"U5", "G2"}, {"U5", "G21"}, {"U10", "G12"},
                  {"U11", "G11"}};
  return f;
}

// The rows are built at this moment, so later changes to the fixture reach the database only
// through another call.
void RightsFixture::Serve(FakeDatabase& database) const {
  database.SetRows("dbo.spQryAllGroup", GroupRows());
  database.SetRows("dbo.spQryAllInfoSort", InfoSortRows());
  database.SetRows("dbo.spQryAllInfoRight", InfoRightRows());
  database.SetRows("dbo.spQryAllOpRight", OpRightRows());
  database.SetRows("dbo.spQryAllFuncAssign", FuncAssignRows());
  database.SetRows("dbo.spQryVerFuncs", VersionRows());
}

// Serve leaves these rows out: they differ from user to user, while a fake procedure returns the
// same rows whatever its parameters. An unknown user gets a set with one column and no rows.
CDbRowSet RightsFixture::UserBelongRows(const std::string& userID) const {
  std::vector<std::vector<DbValue>> rows;
  for (const PairRow& row : userBelong) {
    if (row.first == userID) rows.push_back({row.second});
  }
  return CDbRowSet(1, std::move(rows));
}

CDbRowSet RightsFixture::GroupRows() const {
  std::vector<std::vector<DbValue>> rows;
  for (const GroupRow& g : groups) {
    // Eight columns. The ID appears twice because it also serves as the name, as in
    // InsertStatements, and two columns are fixed at 0.
    rows.push_back({g.id, g.id, g.parent, Number(g.hasChildren), Number(0), Number(g.level), Number(0), g.version});
  }
  return CDbRowSet(8, std::move(rows));
}

CDbRowSet RightsFixture::InfoSortRows() const {
  std::vector<std::vector<DbValue>> rows;
  for (const InfoSortRow& s : infoSorts) {
    // Just columns 0, 10 and 15 carry data; the other 13 keep the default DbValue, so the
    // positions and the width of 16 still hold.
    std::vector<DbValue> row(16);
    row[0] = s.code;
    row[10] = s.parent != nullptr ? DbValue(s.parent) : DbValue();
    row[15] = Number(s.hasChildren);
    rows.push_back(std::move(row));
  }
  return CDbRowSet(16, std::move(rows));
}

CDbRowSet RightsFixture::InfoRightRows() const {
  std::vector<std::vector<DbValue>> rows;
  for (std::size_t n = 0; n < infoRights.size(); ++n) {
    const InfoRightRow& r = infoRights[n];
    // Four leading columns, 16 flags and the principal type make 21. For 0x18 the flags in columns
    // 5 and 6, counted from 0, are "1", since 0x8 and 0x10 come second and third in kInfoFlagBits.
    std::vector<DbValue> row = {Number(static_cast<long long>(n)), r.sortCode, DbValue(), r.id};
    for (const std::uint32_t bit : kInfoFlagBits) row.push_back(Flag(r.bits, bit));
    row.push_back(Number(r.type));
    rows.push_back(std::move(row));
  }
  return CDbRowSet(21, std::move(rows));
}

CDbRowSet RightsFixture::OpRightRows() const {
  std::vector<std::vector<DbValue>> rows;
  for (std::size_t n = 0; n < opRights.size(); ++n) {
    const OpRightRow& r = opRights[n];
    // Four leading columns, nine flags, the principal type and the manage flag make 15. An empty
    // target becomes a null value.
    std::vector<DbValue> row = {Number(static_cast<long long>(n)), std::string(1, r.opType), r.id, TextOrNull(r.target)};
    for (const std::uint32_t bit : kOpFlagBits) row.push_back(Flag(r.bits, bit));
    row.push_back(Number(r.type));
    row.push_back(Flag(r.bits, kCanManage));
    rows.push_back(std::move(row));
  }
  return CDbRowSet(15, std::move(rows));
}

CDbRowSet RightsFixture::FuncAssignRows() const {
  std::vector<PairRow> sorted = funcAssign;
  // Brings the rows of one group together. The sort is stable, so the functions of a group keep
  // the order in which they were listed; it works on a copy because the method is const.
  std::stable_sort(sorted.begin(), sorted.end(), [](const PairRow& a, const PairRow& b) { return a.first < b.first; });
  std::vector<std::vector<DbValue>> rows;
  for (const PairRow& row : sorted) rows.push_back({row.first, row.second});
  return CDbRowSet(2, std::move(rows));
}

CDbRowSet RightsFixture::VersionRows() const {
  std::vector<std::vector<DbValue>> rows;
  // The second column is left null, so the function and its marker stand in columns 2 and 3,
  // counted from 0.
  for (const VersionRow& v : versionFuncs) rows.push_back({v.version, DbValue(), v.function, v.marker});
  return CDbRowSet(4, std::move(rows));
}

// Writes one statement per line, to be run after the schema. Groups and categories go out in the
// order of their vectors, where Standard lists parents before their children.
std::string RightsFixture::InsertStatements() const {
  std::string sql;
  for (const GroupRow& g : groups) {
    sql += "INSERT INTO dbo.UserGroup (id, name, parent_id, has_children, level, version_code) VALUES (" +
           Quoted(g.id) + ", " + Quoted(g.id) + ", " + Quoted(g.parent) + ", " + std::to_string(g.hasChildren) + ", " +
           std::to_string(g.level) + ", " + Quoted(g.version) + ");\n";
  }
  for (const InfoSortRow& s : infoSorts) {
    sql += "INSERT INTO dbo.InfoSort (code, parent_code, has_children) VALUES (" + Quoted(s.code) + ", " +
           QuotedOrNull(s.parent) + ", " + std::to_string(s.hasChildren) + ");\n";
  }
  for (const InfoRightRow& r : infoRights) {
    sql += "INSERT INTO dbo.InfoRight (sort_code, principal_id, principal_type, rights) VALUES (" + Quoted(r.sortCode) +
           ", " + Quoted(r.id) + ", " + std::to_string(r.type) + ", " + std::to_string(r.bits) + ");\n";
  }
  // An empty target is written as NULL, matching the null value that OpRightRows gives for it.
  for (const OpRightRow& r : opRights) {
    sql += "INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES (" +
           Quoted(std::string(1, r.opType)) + ", " + Quoted(r.id) + ", " +
           (r.target.empty() ? std::string("NULL") : Quoted(r.target)) + ", " + std::to_string(r.type) + ", " +
           std::to_string(r.bits) + ");\n";
  }
  for (const PairRow& row : funcAssign)
    sql += "INSERT INTO dbo.FuncAssign (group_id, function_id) VALUES (" + Quoted(row.first) + ", " + Quoted(row.second) + ");\n";
  for (const VersionRow& v : versionFuncs) {
    sql += "INSERT INTO dbo.VerFunc (version_code, function_id, marker) VALUES (" + Quoted(v.version) + ", " +
           Quoted(v.function) + ", " + Quoted(v.marker) + ");\n";
  }
  for (const PairRow& row : userBelong)
    sql += "INSERT INTO dbo.UserBelong (user_id, group_id) VALUES (" + Quoted(row.first) + ", " + Quoted(row.second) + ");\n";
  return sql;
}

}  // namespace keelbrin::testing
