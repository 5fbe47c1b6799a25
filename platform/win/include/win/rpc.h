// The RPC run time's identities: UuidCreate makes a random (version 4) 16-byte identity.
//
// Threads: any.
#pragma once

#include <cstdint>

#include "win/types.h"

struct UUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(UUID) == 16);

using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;

// A new identity in *uuid; RPC_S_INVALID_ARG for a null uuid.
RPC_STATUS UuidCreate(UUID* uuid);
