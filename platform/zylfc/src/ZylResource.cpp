/*
 * Supplies plain default answers for a resource module: messages are ignored, data requests are
 * refused with a text, and frame colours come from a small table.
 */
#include "zylfc/ZylResource.h"

#include <string>

#include "win/gdi.h"
#include "win/textfield.h"

IMPLEMENT_DYNAMIC(CZylResource, CCmdTarget)

int CZylResource::OnProcessSystemMessage(int, LPCSTR, int, LPCSTR, HICON, WPARAM, LPARAM) { return 0; }

void CZylResource::OnReleaseSystemMessage(LPCSTR, int, LPCSTR, HICON, WPARAM, LPARAM) {}

LONG CZylResource::ResourceData(int code, WPARAM, LPARAM, char* buffer, int length, char**) {
  // The text tells the caller which request code was refused, beside the result of -1.
  zylfc::PutReplyText(buffer, length, "资源模块不支持此请求：" + std::to_string(code));
  return -1;
}

COLORREF CZylResource::GetFrameColor(int item, int part) {
  struct FrameColour {
    int item;
    int part;
    COLORREF colour;
  };
  static constexpr FrameColour kScheme[] = {
      {kZylFrameGradient, 0, RGB(240, 244, 250)}, {kZylFrameGradient, 1, RGB(206, 219, 238)},
      {kZylFrameBorder, 0, RGB(122, 150, 190)},   {kZylFrameBorder, 1, RGB(255, 255, 255)},
      {kZylFrameText, 0, RGB(0, 0, 0)},           {kZylFrameText, 1, RGB(0, 64, 160)},
  };
  for (const FrameColour& entry : kScheme)
    if (entry.item == item && entry.part == part) return entry.colour;
  // A pair of item and part that the table lacks takes the system's button face colour.
  return GetSysColor(COLOR_BTNFACE);
}

void zylfc::PutReplyText(char* buffer, int length, std::string_view text) {
  // The length is tested before the cast, because a negative one would turn into a huge size.
  if (buffer && length > 0) win::CopyToField(buffer, static_cast<std::size_t>(length), text);
}
