// The channel-code step after an accepted application: when the user definition "Ostrel_Manager_Check" asks
// for it, the applicant is registered with the trade extension "ZylTrdExt" under the installation's channel
// code, and the answer is polled while the thread's messages go on.
//
// User-interface thread only.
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

// User-definition keys of the step; the wait's limit is in seconds.
inline constexpr char kChannelCheckKey[] = "Ostrel_Manager_Check";
inline constexpr char kChannelCodeKey[] = "Ostrel_Manager_CheckCode";
inline constexpr char kChannelAddressKey[] = "Ostrel_Manager_CheckIP";
inline constexpr char kChannelWaitKey[] = "Ostrel_Manager_CheckWait";
constexpr int kChannelWaitDefaultSeconds = 30;
constexpr unsigned kChannelPollMilliseconds = 200;

// Runs the step for the user's name: nothing unless the check is set; otherwise connects once for the
// module's lifetime, hands over the request and polls on a timer of the platform clock, handling the thread's
// messages between polls, until '1', '0' ("设置渠道代码失败!"), a failed poll or the time limit (the same text).
// A WM_QUIT met while waiting ends the step and is posted again.  Failures show their message box.
void RegisterChannelCode(const CString& userName);

// Forgets the connection, as a new module load would (tests).
void ForgetChannelConnection();

}  // namespace atelion
