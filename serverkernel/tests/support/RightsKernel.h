// The kernel wired for rights checks as the server program wires it: the pool opened on a connection, the
// online users and the rights model handed to the request road, the version functions and the model loaded.
#pragma once

#include <gtest/gtest.h>

#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"

namespace keelbrin::testing {

// Call inside ASSERT_NO_FATAL_FAILURE; undo with CDealBase::SetUserRightMgr(nullptr).
inline void WireRightsKernel(CDataConnectionPool& pool, const char* connection, COnlineUserMgr& users,
                             CVersionMgr& versions, CUserRightMgr& rights) {
  ASSERT_EQ(pool.Open(connection, 1, 2), 1);
  CDealBase::Init(&pool, &users, nullptr);
  CDealBase::SetUserRightMgr(&rights);
  ASSERT_EQ(versions.QryAllVersionFuncs(), 1);
  rights.SetVersionMgr(&versions);
  rights.Init();
}

}  // namespace keelbrin::testing
