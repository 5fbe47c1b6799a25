/*
 * Chooses how large a requested file may be and words the refusals and the local notice, putting
 * looked-up phrases around the path or the limit. The functions keep no state and send nothing
 * themselves; they return a number or a finished string.
 */
#include "files/FileRequests.h"

#include "core/TextGroups.h"
#include "core/Texts.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo {

namespace {

constexpr std::int64_t kBytesPerMB = 1024 * 1024;
constexpr std::int64_t kLimitWithoutLink = 10 * kBytesPerMB;
constexpr std::int64_t kLimitWithLink = 512 * kBytesPerMB;


// The division is exact for both limits above, for example 10485760 / 1048576 = 10. The int result
// matches the %d in both oversize texts.
int InMB(std::int64_t limit) { return static_cast<int>(limit / kBytesPerMB); }

}  // namespace

std::int64_t RequestSizeLimit(bool directLink) { return directLink ? kLimitWithLink : kLimitWithoutLink; }

CString NotListedReply(const CString& path) {
  CString reply;
  reply.Format("%s%s！", path.GetString(), Word("不能传送给你或此文件已经发送完毕").GetString());
  return reply;
}

CString VanishedReply(const CString& path) {
  CString reply;
  reply.Format("%s%s", path.GetString(), Word("已删除或改名，无法传送").GetString());
  return reply;
}

CString OversizeReply(const CString& path, std::int64_t limit) {
  CString reply;
  reply.Format("%s%s%dMB，%s", path.GetString(), Word("的大小超过了").GetString(), InMB(limit),
               Word("无法传送").GetString());
  return reply;
}

CString OversizeNotice(std::int64_t limit) {
  CString notice;
  notice.Format("%s%dMB，%s！", Word("Kiv提示：\n你要发送的文件大小已超过").GetString(), InMB(limit),
                Word("发送被取消").GetString());
  return notice;
}

}  // namespace murmelo
