// The logged-in workroom: one module-wide record of 168 bytes, cleared when the module is initialised and
// filled only by a successful log-in (frame/QorWMFrame.h).  Texts are GBK, NUL-terminated within their field
// and cut at a character boundary when the server's text is longer.
//
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/cstring.h"
#include "win/textfield.h"
#include "win/types.h"

struct tagWorkroomRecord {
  char WorkroomID[13];     // empty: no workroom logged in; its first 6 characters route the workroom's requests
  char Name[33];
  char GroupID[13];        // the root of the group tree
  char UserGroupID[13];
  char MemberGroupID[13];  // a user whose sort group is this one is a member of the workroom
  char ServGroupID[13];
  char AdminUserID[13];
  char InfoSortID[13];
  char TableName[32];
  int32_t AllowJoin;
  int32_t AllowApply;
  int32_t HasInfoSort;
};

namespace atelion {

constexpr std::size_t kWorkroomRecordSize = 168;
constexpr std::size_t kAllowJoinOffset = 156;
constexpr std::size_t kAllowApplyOffset = 160;
constexpr std::size_t kHasInfoSortOffset = 164;

// The route of requests about the whole workroom, or about a group or user: the first 6 characters of an id.
constexpr int kRouteLength = 6;

// A text field of the record as a CString.
template <std::size_t N>
CString FieldString(const char (&field)[N]) {
  return win::FieldText(field).c_str();
}

}  // namespace atelion

static_assert(sizeof(tagWorkroomRecord) == atelion::kWorkroomRecordSize);
static_assert(offsetof(tagWorkroomRecord, AllowJoin) == atelion::kAllowJoinOffset);
static_assert(offsetof(tagWorkroomRecord, AllowApply) == atelion::kAllowApplyOffset);
static_assert(offsetof(tagWorkroomRecord, HasInfoSort) == atelion::kHasInfoSortOffset);

extern tagWorkroomRecord g_WorkroomRecord;
