// Pictures of windows with their frame and caption bar.
#include "win/window_frame.h"

#include <algorithm>

#include "ui/ui_drawing.h"
#include "win/window.h"

namespace win {
namespace {

constexpr int kCaptionTextIndent = 4;
constexpr int kCloseBoxInset = 3;

// A square button at the right of the caption bar with an X in it.
RECT PaintCloseBox(HDC dc, const RECT& bar) {
  // The inset applies above and below, so a bar 18 pixels high would get a box of 12 x 12.
  const int side = kCaptionHeight - 2 * kCloseBoxInset;
  const RECT box{bar.right - kCloseBoxInset - side, bar.top + kCloseBoxInset, bar.right - kCloseBoxInset,
                 bar.top + kCloseBoxInset + side};
  detail::FillBox(dc, box, GetSysColor(COLOR_BTNFACE));
  detail::FrameBox(dc, box, GetSysColor(COLOR_BTNSHADOW));
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // right and bottom lie one past the box, so subtracting 4 there leaves the same three pixels
  // clear as adding 3 at the left and top.
  detail::DrawLine(dc, POINT{box.left + 3, box.top + 3}, POINT{box.right - 4, box.bottom - 4}, ink);
  detail::DrawLine(dc, POINT{box.left + 3, box.bottom - 4}, POINT{box.right - 4, box.top + 3}, ink);
  return box;
}

void PaintCaptionBar(HDC dc, HWND hwnd, const RECT& bar, DWORD style) {
  const bool active = GetActiveWindow() == hwnd;
  detail::FillBox(dc, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  RECT text{bar.left + kCaptionTextIndent, bar.top, bar.right - kCaptionTextIndent, bar.bottom};
  // With a close box, the text ends one indent short of it, so a long caption cannot run under the
  // button.
  if (style & WS_SYSMENU) text.right = std::min(text.right, PaintCloseBox(dc, bar).left - kCaptionTextIndent);
  // GetWindowTextA counts the terminator in the buffer size, hence one more character; the string
  // is then cut to the length really copied.
  std::string caption(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, caption.data(), static_cast<int>(caption.size()))));
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  // DT_NOPREFIX shows an ampersand in the title as it is, and a title too long for the bar ends in
  // an ellipsis.
  DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Does not clip: the target must have room for the whole source at left, top.
void CopyPicture(Picture& to, const Picture& from, int left, int top) {
  for (int y = 0; y < from.Height(); ++y) {
    const auto row = from.Row(y);
    std::copy(row.begin(), row.end(), to.Row(top + y).begin() + left);
  }
}

}  // namespace

std::optional<Picture> RenderWindowWithFrame(HWND hwnd) {
  auto client = RenderWindow(hwnd);
  if (!client) return std::nullopt;
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const int frame = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? kFrameWidth : 0;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain nonzero
  // test would give a bordered window a caption bar.
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  if (!frame && !caption) return client;
  const int width = client->Width() + 2 * frame;
  // The whole canvas starts in the frame colour. The caption bar and the client picture then cover
  // all but the border, which is how the frame gets drawn.
  detail::PictureCanvas canvas(width, client->Height() + caption + 2 * frame, GetSysColor(COLOR_WINDOWFRAME));
  if (caption) PaintCaptionBar(canvas.Dc(), hwnd, RECT{frame, frame, width - frame, frame + caption}, style);
  Picture picture = canvas.Take();
  CopyPicture(picture, *client, frame, frame + caption);
  return picture;
}

}  // namespace win
