// The user or group an administrator picks with the client library's chooser (CChooseUserDlg) among the
// logged-in workroom's groups and users (from g_WorkroomRecord's root group).
//
// User-interface thread only.
#pragma once

#include <optional>

#include "win/cstring.h"

namespace atelion {

struct ChosenHolder {
  CString id;       // the user's or group's id
  CString account;  // a user's account
  CString name;     // a user's or group's name
  bool isUser = false;
};

enum class ChooseKind : int { kUsersOrGroups = 0, kUsers = 1, kGroups = 2 };

// Runs the chooser modally with requests on the route; nothing when it was closed without a choice.
std::optional<ChosenHolder> ChooseHolder(const CString& route, ChooseKind kind);

}  // namespace atelion
