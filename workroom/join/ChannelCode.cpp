#include "join/ChannelCode.h"

#include <cstring>

#include "win/textfield.h"

namespace atelion {
namespace {

constexpr std::size_t kCodeRoom = kChannelUserOffset - kChannelCodeOffset;
constexpr std::size_t kUserRoom = kChannelRequestSize - kChannelUserOffset;

void PutInt32(char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int byte = 0; byte < 4; ++byte) at[byte] = static_cast<char>((bits >> (8 * byte)) & 0xFF);
}

}  // namespace

std::array<char, kChannelRequestSize> ChannelCodeRequest(const CString& code, const CString& userName) {
  std::array<char, kChannelRequestSize> request = {};
  PutInt32(&request[kChannelReservedOffset], 0);
  PutInt32(&request[kChannelFunctionOffset], kChannelFunction);
  request[kChannelFlagOffset] = '1';
  win::CopyToField(&request[kChannelCodeOffset], kCodeRoom,
                   {code.GetString(), static_cast<std::size_t>(code.GetLength())});
  win::CopyToField(&request[kChannelUserOffset], kUserRoom,
                   {userName.GetString(), static_cast<std::size_t>(userName.GetLength())});
  return request;
}

std::optional<bool> ChannelCodeStatus(const std::array<char, kChannelAnswerSize>& answer) {
  const char status = answer[kChannelStatusOffset];
  if (status == '1') return true;
  if (status == '0') return false;
  return std::nullopt;
}

}  // namespace atelion
