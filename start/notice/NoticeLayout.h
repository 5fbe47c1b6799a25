// Where the notice pop-up shows and what it loads: its place on the screen, and the address of the notice page
// (the page the login answer names, application string 80) with the user's id added.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/geometry.h"

namespace dawnpad {

// Application strings: the notice page the login answer names, and the page opened in the browser instead
// when there is none; each up to 127 characters.
constexpr int kAppStringNoticePage = 80;
constexpr int kAppStringNoticeFallback = 81;
constexpr int kNoticeAddressSize = 128;

// The notice pop-up's size.
constexpr int kNoticePopupWidth = 348;
constexpr int kNoticePopupHeight = 242;
// The top it takes when a request comes too close to the top of the screen.
constexpr int kNoticePopupTopFallback = 26;

// The pop-up's top left for a request at (x, y), the point its bottom left should be at: x kept within 0 and
// the screen's right edge, the pop-up above y when it fits there, else at kNoticePopupTopFallback.
CPoint NoticePopupOrigin(int x, int y, int screenWidth);

// The page address with "UserID=<id>" appended: after "&" when the address has a query already, after "?"
// otherwise, in front of a fragment ("#...") when there is one.  The id is percent-encoded (every byte but
// letters, digits and "-._~"), so it can add no parameter and change no part of the address.  Nothing for
// an address that is not an http or https address (scheme in any case, with a host).
std::optional<std::string> NoticePageAddress(std::string_view page, std::string_view userId);

}  // namespace dawnpad
