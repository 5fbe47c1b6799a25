// The studio view's header: a picture strip with the date line and the help link, a panel with the user's
// name, a greeting and the user-details button, and a hint line at the bottom.  The painting also decides the
// studio box's place and the two links' hit rectangles (the view's mouse handling reads them).
#include "studio/StartHeader.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "studio/ZylQorStudioView.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDraw.h"
#include "zylfclng/ZylFCLng.h"

namespace dawnpad {
namespace {

constexpr int kWeekdayGroup = 6;  // language group of the weekday text
constexpr int kHeaderGroup = 7;   // language group of the header's texts

constexpr int kStripHeight = 40;    // the picture strip; the panel starts below it
constexpr int kPictureWidth = 660;  // the part of a band drawn at the left
constexpr int kTileLeft = 480;      // the part of a band repeated to the right of it
constexpr int kTileWidth = 80;
constexpr int kButtonWidth = 86, kButtonHeight = 19;
constexpr int kTextMargin = 8;
constexpr int kHintMinimumX = 24;
constexpr int kDateLineMinimumX = 400;
constexpr int kDateLineY = 20;
constexpr int kNameY = 48;
constexpr int kGreetingGap = 20;
constexpr int kButtonTop = 43, kButtonTextY = 47, kButtonRightRoom = 92;
constexpr int kHintLineRoom = 20;                  // the hint line's strip at the bottom
constexpr int kHintTextRise = 14, kArrowRise = 9;  // above the bottom edge
constexpr int kArrowGap = 16;                      // from the arrow's tail to the hint text
constexpr int kStudioBoxTop = 24, kStudioBoxMargin = 4;  // below the panel, within the client area
constexpr int kArrowSize = 12;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kButtonText = RGB(32, 32, 32);
constexpr COLORREF kButtonHoverText = RGB(255, 0, 0);

constexpr std::array<LPCSTR, 8> kWeekdayNames = {"", "日", "一", "二", "三", "四", "五", "六"};

CString HeaderText(LPCSTR text) { return GetLngText(kHeaderGroup, 0, text); }

int TextWidth(CDC* dc, const CString& text) { return dc->GetTextExtent(text.GetString(), text.GetLength()).cx; }

void DrawText(CDC* dc, int x, int y, const CString& text) { dc->TextOut(x, y, text.GetString(), text.GetLength()); }

// The header as one painting: the scheme's look, the fonts and the view's link state.
class HeaderPainter {
 public:
  HeaderPainter(CZylQorStudioView& view, CDC* dc, HBITMAP picture, HBITMAP button, int hoverLink)
      : m_view(view),
        m_dc(dc),
        m_picture(picture),
        m_button(button),
        m_hoverLink(hoverLink),
        m_scheme(HeaderSchemeOf(
            std::atoi(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoColourScheme)))) {
    m_normal.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
    m_bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
    m_whitePen.CreatePen(PS_SOLID, 1, kWhite);
    m_previousFont = m_dc->SelectObject(&m_normal);
    m_previousPen = m_dc->SelectObject(&m_whitePen);
  }
  ~HeaderPainter() {
    m_dc->SelectObject(m_previousFont);
    m_dc->SelectObject(m_previousPen);
  }
  HeaderPainter(const HeaderPainter&) = delete;
  HeaderPainter& operator=(const HeaderPainter&) = delete;

  // Paints the strip and the panel into rect, whose bottom ends up above the hint line.
  void PaintBackground(RECT& rect) {
    DrawPictureStrip(rect.right);
    rect.top = kStripHeight;
    m_dc->FillSolidRect(&rect, m_scheme.panel);
    m_dc->SetBkMode(TRANSPARENT);
    m_dc->SetTextColor(m_scheme.text);
    PaintHintLine(rect);
    rect.bottom -= kHintLineRoom;
  }

  // The date line and the help link at the right of the strip; the help link's hit rectangle.
  CRect PaintDateLine(const RECT& rect) {
    const CString helpText = HeaderText("工作台帮助");
    const CString line(HeaderDateLine(helpText.GetString()));
    const int x = std::max(static_cast<int>(rect.right) - TextWidth(m_dc, line) - kTextMargin, kDateLineMinimumX);
    m_dc->SetTextColor(kBlack);
    DrawText(m_dc, x + 1, kDateLineY + 1, line);
    m_dc->SetTextColor(kWhite);
    DrawText(m_dc, x, kDateLineY, line);

    const SIZE help = m_dc->GetTextExtent(helpText.GetString(), helpText.GetLength());
    // Two pixels below the text, so that the hover underline (the rectangle's last row) clears it.
    const CRect link(rect.right - help.cx - kTextMargin, kDateLineY, rect.right - kTextMargin,
                     kDateLineY + help.cy + 2);
    if (m_hoverLink == CZylQorStudioView::kHelpLink) {
      m_dc->MoveTo(link.left, link.bottom - 1);
      m_dc->LineTo(link.right, link.bottom - 1);
    }
    return link;
  }

  // The name, the greeting and the user-details button; the button's hit rectangle.
  CRect PaintUserLine(const RECT& rect) {
    m_dc->SetTextColor(m_scheme.text);
    m_dc->SelectObject(&m_bold);
    const CString name(HeaderUserName(CZylDataChannelCtrl::GetUserDisplayName().GetString(),
                                      CZylDataChannelCtrl::GetUserLoginName().GetString()));
    DrawText(m_dc, kTextMargin, kNameY, name);
    const int greetingX = TextWidth(m_dc, name) + kGreetingGap;

    m_dc->SelectObject(&m_normal);
    std::string greeting = HeaderText(HeaderGreeting(CZylDataChannelCtrl::GetUserType())).GetString();
    if (name.IsEmpty() && !greeting.empty()) greeting.erase(0, win::GbkCharLength(greeting, 0));
    const CString greetingText(greeting);
    DrawText(m_dc, greetingX, kNameY, greetingText);

    const int left =
        std::max(static_cast<int>(rect.right) - kButtonRightRoom, greetingX + TextWidth(m_dc, greetingText));
    const CRect button(left, kButtonTop, left + kButtonWidth, kButtonTop + kButtonHeight);
    CZylDraw::draw_Bitmap(&m_view, m_dc, button, m_button,
                          CRect(0, m_scheme.buttonBandTop, kButtonWidth, m_scheme.buttonBandTop + kButtonHeight),
                          CZylDraw::kDrawCopy);
    m_dc->SetTextColor(m_hoverLink == CZylQorStudioView::kUserLink ? kButtonHoverText : kButtonText);
    DrawText(m_dc, left + kTextMargin, kButtonTextY, HeaderText("用户详细资料"));
    return button;
  }

 private:
  // The band's left part, then its repeating part tiled while a tile starts within the width.
  void DrawPictureStrip(int right) {
    const int top = m_scheme.pictureBandTop;
    CZylDraw::draw_Bitmap(&m_view, m_dc, CRect(0, 0, kPictureWidth, kStripHeight), m_picture,
                          CRect(0, top, kPictureWidth, top + kStripHeight), CZylDraw::kDrawCopy);
    for (int x = kPictureWidth; x <= right; x += kTileWidth)
      CZylDraw::draw_Bitmap(&m_view, m_dc, CRect(x, 0, x + kTileWidth, kStripHeight), m_picture,
                            CRect(kTileLeft, top, kPictureWidth, top + kStripHeight), CZylDraw::kDrawCopy);
  }

  // "按Ｆ１返回本工作台" with an arrow before it, right-aligned on the bottom line.
  void PaintHintLine(const RECT& rect) {
    const CString hint = HeaderText("按Ｆ１返回本工作台");
    const int x = std::max(static_cast<int>(rect.right) - TextWidth(m_dc, hint) - kTextMargin, kHintMinimumX);
    CZylDraw::draw_ArrowEast(m_dc, x - kArrowGap, rect.bottom - kArrowRise, kArrowSize, m_scheme.text);
    DrawText(m_dc, x, rect.bottom - kHintTextRise, hint);
  }

  CZylQorStudioView& m_view;
  CDC* m_dc;
  HBITMAP m_picture;
  HBITMAP m_button;
  int m_hoverLink;
  HeaderScheme m_scheme;
  CFont m_normal;
  CFont m_bold;
  CPen m_whitePen;
  CFont* m_previousFont = nullptr;
  CPen* m_previousPen = nullptr;
};

}  // namespace

HeaderScheme HeaderSchemeOf(int scheme) {
  constexpr COLORREF kSchemeFourText = RGB(144, 139, 2), kSchemeFourPanel = RGB(225, 234, 195);
  constexpr COLORREF kLateSchemeText = RGB(118, 109, 149), kLateSchemePanel = RGB(224, 224, 235);
  switch (scheme) {
    case 4:
      return {40, kSchemeFourText, kSchemeFourPanel, 19};
    case 5:
      return {80, kLateSchemeText, kLateSchemePanel, 38};
    case 6:
      return {120, kLateSchemeText, kLateSchemePanel, 38};
    default:
      return {0, RGB(245, 245, 245), RGB(121, 164, 233), 0};
  }
}

std::string HeaderUserName(std::string_view displayName, std::string_view loginName) {
  const std::string_view name = displayName.empty() ? loginName : displayName;
  const std::size_t at = win::FindGbkChar(name, '@');
  return std::string(at != std::string_view::npos && at > 0 ? name.substr(0, at) : name);
}

std::string HeaderDateLine(std::string_view helpText) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int weekday = now.wDayOfWeek < 7 ? now.wDayOfWeek + 1 : 0;
  CString weekdayText;
  weekdayText.Format("星期%s", kWeekdayNames[weekday]);
  weekdayText = GetLngText(kWeekdayGroup, 0, weekdayText);
  CString line;
  line.Format(HeaderText("今天是： %d年%02d月%02d日 %s | %s"), now.wYear, now.wMonth, now.wDay, weekdayText.GetString(),
              std::string(helpText).c_str());
  return line.GetString();
}

LPCSTR HeaderGreeting(int userType) {
  if (userType > 0) return ", 您好!";
  if (userType == -1) return ", 您好，本机用户。";
  return ", 您好，你在脱机使用中。";
}

}  // namespace dawnpad

void CZylQorStudioView::PaintStartHeader(CDC* dc, LPRECT rect) {
  const auto supplied = reinterpret_cast<HBITMAP>(GetApplicationInformation(kApplicationInfoHeaderPicture));
  dawnpad::HeaderPainter painter(*this, dc, supplied ? supplied : static_cast<HBITMAP>(m_bmpHeader), m_bmpUserButton,
                                 m_nHoverLink);
  painter.PaintBackground(*rect);
  m_rcHelpLink = painter.PaintDateLine(*rect);
  m_rcUserLink = painter.PaintUserLine(*rect);
  rect->top += dawnpad::kStudioBoxTop;
  rect->left += dawnpad::kStudioBoxMargin;
  rect->right -= dawnpad::kStudioBoxMargin;
  m_rcStudioBox = *rect;
  // The box goes there at once: a view that is shown and not resized afterwards would keep it out of sight.
  PlaceStudioBox();
}
