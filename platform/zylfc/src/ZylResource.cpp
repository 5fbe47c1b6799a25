#include "zylfc/ZylResource.h"

#include <string>

#include "win/textfield.h"

IMPLEMENT_DYNAMIC(CZylResource, CCmdTarget)

int CZylResource::OnProcessSystemMessage(int, LPCSTR, int, LPCSTR, HICON, WPARAM, LPARAM) { return 0; }

void CZylResource::OnReleaseSystemMessage(LPCSTR, int, LPCSTR, HICON, WPARAM, LPARAM) {}

LONG CZylResource::ResourceData(int code, WPARAM, LPARAM, char* buffer, int length, char**) {
  zylfc::PutReplyText(buffer, length, "资源模块不支持此请求：" + std::to_string(code));
  return -1;
}

void zylfc::PutReplyText(char* buffer, int length, std::string_view text) {
  if (buffer && length > 0) win::CopyToField(buffer, static_cast<std::size_t>(length), text);
}
