// The channel-code request that registers an accepted applicant with the trade extension "ZylTrdExt", and
// the status its answer reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "win/cstring.h"

namespace atelion {

constexpr std::size_t kChannelRequestSize = 200;
constexpr std::size_t kChannelReservedOffset = 52;  // int32 0
constexpr std::size_t kChannelFunctionOffset = 60;  // int32, the function number
constexpr std::size_t kChannelFlagOffset = 75;      // the character '1'
constexpr std::size_t kChannelCodeOffset = 76;      // the channel code, NUL-terminated
constexpr std::size_t kChannelUserOffset = 128;     // the user's name, NUL-terminated
constexpr std::int32_t kChannelFunction = 91;
constexpr std::size_t kChannelCodeLength = 7;       // bytes of the code kept from the setting

constexpr std::size_t kChannelAnswerSize = 472;
constexpr std::size_t kChannelStatusOffset = 470;

// The request for the code and the user's name (little-endian, every other byte zero); both texts are cut
// at a character boundary to leave their terminator inside their room.
std::array<char, kChannelRequestSize> ChannelCodeRequest(const CString& code, const CString& userName);

// The answer's status: true for '1' (registered), false for '0' (refused), nothing while it is pending.
std::optional<bool> ChannelCodeStatus(const std::array<char, kChannelAnswerSize>& answer);

}  // namespace atelion
