// Pieces of the studio view's header painting (CZylQorStudioView::PaintStartHeader) that do not draw.
#pragma once

#include <string>
#include <string_view>

#include "win/gdi.h"

namespace dawnpad {

// The header's look in a frame colour scheme (system information 9): the rows of the header picture's band,
// the text and panel colours and the rows of the user-details button's band.
struct HeaderScheme {
  int pictureBandTop;
  COLORREF text;
  COLORREF panel;
  int buttonBandTop;
};
HeaderScheme HeaderSchemeOf(int scheme);

// The name the header greets: the display name, or the login name when that is empty, cut before its first
// '@' when one follows at least one character.  GBK: a second byte that happens to be '@' is no '@'.
std::string HeaderUserName(std::string_view displayName, std::string_view loginName);

// The greeting after the name, by the host's user type (positive signed in, -1 the local user, else offline),
// as the language library's default text.  It starts with a comma that the header drops when there is no name.
LPCSTR HeaderGreeting(int userType);

// The date line from the platform clock's local time: "今天是： 2026年01月04日 星期日 | <helpText>", its parts
// through the language library.
std::string HeaderDateLine(std::string_view helpText);

}  // namespace dawnpad
