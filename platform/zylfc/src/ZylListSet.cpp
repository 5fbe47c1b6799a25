/*
 * Fills the list's font and colour settings with their defaults, deriving some header and frame
 * shades from the system's button face colour.
 */
#include "zylfc/ZylListSet.h"

#include <cstring>

#include "win/gdi.h"

namespace {

constexpr char kDefaultFace[] = "宋体";
constexpr std::int32_t kDefaultFontHeight = 12;

}  // namespace

void ZylLISTSET_FONT::SetDefault() {
  for (int role = 0; role < 4; ++role) {
    ZylLISTFONT_ITEM& item = font[role];
    item = ZylLISTFONT_ITEM{};
    item.nHeight = kDefaultFontHeight;
    item.bBold = role == kTitle ? 1 : 0;
    // The size of the array includes its closing NUL, so the copied name is terminated.
    std::memcpy(item.szFace, kDefaultFace, sizeof(kDefaultFace));
  }
}

void ZylLISTSET_COLOR::SetDefault() {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Adding 0x101010 lightens each channel by 16: 0xC0C0C0 gives 0xD0D0D0.
  const COLORREF defaults[kCount] = {0x0000FF, 0xFFFFFF,        0xFFFFFF, 0,        face,     face + 0x101010,
                                     0xA0A0A0, 0,               0xFFFFFF, 0xE6E6E6, 0,        0xD6BEB5,
                                     0xD6BEB5, face - 0x101010, face - 0x101010,    0,        0xFEFEFE,
                                     0xFF0000, 0x800000,        0,        0xC0C0C0, 0xA0A0A0};
  std::memcpy(clr, defaults, sizeof(clr));
}
