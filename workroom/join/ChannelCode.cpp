/*
 * Registers a user name with the trade extension by way of numbered commands: connect, send a
 * fixed-layout request, then poll for an answer. RegisterChannelCode runs these in order and shows
 * the failures. The connected flag is shared by later calls, so a successful connection is made
 * once and a failed one is tried again next time.
 */
#include "join/ChannelCode.h"

#include <cstring>

#include "core/WorkroomRequest.h"
#include "win/clock.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace atelion {
namespace {

constexpr char kTradeExtension[] = "ZylTrdExt";
constexpr int kConnectToAddress = 1;
constexpr int kSendRequest = 2;
constexpr int kPollAnswer = 3;
constexpr int kConnectDefault = 4;
constexpr WPARAM kAddressConnection = 900;
constexpr std::size_t kAddressLength = 29;
constexpr char kCodeFailed[] = "设置渠道代码失败!";

bool g_connected = false;

void ShowError(LPCSTR text) { ShowMessage("%s", text, kErrorCaption, MB_OK | MB_ICONERROR); }

// The size passed on includes the terminator, so keep may be at most 63 for this buffer.
CString UserDefText(LPCSTR key, std::size_t keep) {
  char buffer[64] = {};
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(key, "", buffer, static_cast<DWORD>(keep + 1));
  return CString(buffer);
}

bool Connect() {
  const CString address = UserDefText(kChannelAddressKey, kAddressLength);
  char machine[] = "处理机名";
  const LONG result =
      address.IsEmpty()
          ? CZylDataChannelCtrl::GetResourceData(kTradeExtension, kConnectDefault, 0, 0, nullptr, 0, nullptr)
          : CZylDataChannelCtrl::GetResourceData(kTradeExtension, kConnectToAddress, kAddressConnection,
                                                 reinterpret_cast<LPARAM>(address.GetString()), machine, 0, nullptr);
  // Only a positive result counts as connected.
  g_connected = result > 0;
  return g_connected;
}

// Polls until the answer's status; false for a refusal, a failed poll or the limit, nothing at WM_QUIT.
std::optional<bool> WaitForStatus(DWORD limitMs) {
  const DWORD start = GetTickCount();
  // The timer belongs to the thread, not to a window. Its messages wake the loop when nothing else
  // arrives, though any other message handled also leads to another poll.
  const UINT_PTR timer = SetTimer(nullptr, 0, kChannelPollMilliseconds, nullptr);
  std::optional<bool> outcome;
  for (;;) {
    // The buffer is zeroed for each poll, so no status is left over from the one before.
    std::array<char, kChannelAnswerSize> answer = {};
    char* out = nullptr;
    if (CZylDataChannelCtrl::GetResourceData(kTradeExtension, kPollAnswer, reinterpret_cast<WPARAM>(answer.data()),
                                             0, nullptr, 0, &out) < 0) {
      outcome = false;
      break;
    }
    // This tests whether there is a status, not its value: a refusal ends the loop just as a
    // success does.
    if ((outcome = ChannelCodeStatus(answer))) break;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms. The check follows the poll, so even a limit of 0 polls once.
    if (GetTickCount() - start >= limitMs) {
      outcome = false;
      break;
    }
    // Stopping here leaves the outcome empty, which the caller tells apart from a refusal.
    if (!win::HandleNextMessage()) break;
  }
  KillTimer(nullptr, timer);
  return outcome;
}

// Both rooms include the terminator: 128 - 76 = 52 bytes for the code and 200 - 128 = 72 for the
// name.
constexpr std::size_t kCodeRoom = kChannelUserOffset - kChannelCodeOffset;
constexpr std::size_t kUserRoom = kChannelRequestSize - kChannelUserOffset;

void PutInt32(char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Lowest byte first, whatever the machine's own order: 91 becomes 5B 00 00 00.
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

void RegisterChannelCode(const CString& userName) {
  if (CZylDataChannelCtrl::GetPrivateProfileInt_UserDef(kChannelCheckKey, 0) == 0) return;
  const CString code = UserDefText(kChannelCodeKey, kChannelCodeLength);
  if (!g_connected) {
    if (code.IsEmpty()) return ShowError("渠道代码不能为空!");
    if (!Connect()) return ShowError("连接委托处理机失败!\n\n设置渠道代码失败!");
  }
  std::array<char, kChannelRequestSize> request = ChannelCodeRequest(code, userName);
  CZylDataChannelCtrl::GetResourceData(kTradeExtension, kSendRequest, reinterpret_cast<WPARAM>(request.data()), 0,
                                       nullptr, 0, nullptr);
  const int seconds = CZylDataChannelCtrl::GetPrivateProfileInt_UserDef(kChannelWaitKey, kChannelWaitDefaultSeconds);
  // A negative setting counts as 0; the default of 30 seconds gives 30000 ms.
  const std::optional<bool> registered = WaitForStatus(static_cast<DWORD>(seconds > 0 ? seconds : 0) * 1000);
  // An empty result, left by WM_QUIT, does not equal false, so no message box holds up the exit.
  if (registered == false) ShowError(kCodeFailed);
}

void ForgetChannelConnection() { g_connected = false; }

std::optional<bool> ChannelCodeStatus(const std::array<char, kChannelAnswerSize>& answer) {
  // Anything but '1' or '0', including the zero of an untouched buffer, means still pending.
  const char status = answer[kChannelStatusOffset];
  if (status == '1') return true;
  if (status == '0') return false;
  return std::nullopt;
}

}  // namespace atelion
