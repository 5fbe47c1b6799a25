#include <uuid/uuid.h>

#include <cstring>

#include "win/rpc.h"

RPC_STATUS UuidCreate(UUID* uuid) {
  if (!uuid) return RPC_S_INVALID_ARG;
  uuid_t made;
  uuid_generate_random(made);
  // uuid_t is the identity in network order; the record keeps its first three fields in the host's order.
  uuid->Data1 = (uint32_t{made[0]} << 24) | (uint32_t{made[1]} << 16) | (uint32_t{made[2]} << 8) | made[3];
  uuid->Data2 = static_cast<uint16_t>((made[4] << 8) | made[5]);
  uuid->Data3 = static_cast<uint16_t>((made[6] << 8) | made[7]);
  std::memcpy(uuid->Data4, made + 8, sizeof uuid->Data4);
  return RPC_S_OK;
}
