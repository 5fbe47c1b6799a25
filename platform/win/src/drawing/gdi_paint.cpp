#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"
#include "win/path.h"
#include "win/window.h"
#include "windows/window_registry.h"

using namespace win::gdi;
using win::Picture;

namespace {

struct PaintedWindow {
  RECT rect;  // in the parent's client area
  DWORD style;
  DWORD exStyle;
  std::optional<win::detail::LayeredAttributes> layered;  // only while the window has WS_EX_LAYERED
};

// Windows of other processes have no picture here.
std::optional<PaintedWindow> PaintedWindowOf(HWND hwnd) {
  std::optional<PaintedWindow> placement;
  win::detail::WindowRegistry::Instance().Inspect(hwnd, [&](const win::detail::WindowRecord& record) {
    if (!record.owner) return;
    placement = PaintedWindow{record.rect, record.style, record.exStyle, std::nullopt};
    if (record.exStyle & WS_EX_LAYERED) placement->layered = record.layered;
  });
  return placement;
}

// The client area of a headless window is its whole rectangle; nullopt when no picture can have its size.
std::optional<SIZE> ClientAreaSize(HWND hwnd) {
  const auto placement = PaintedWindowOf(hwnd);
  if (!placement) return std::nullopt;
  const RECT& rect = placement->rect;
  const auto side = [](LONG from, LONG to) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, win::kMaxPictureSide + 1));
  };
  const SIZE size{side(rect.left, rect.right), side(rect.top, rect.bottom)};
  if (!win::IsSupportedPictureSize(size.cx, size.cy)) return std::nullopt;
  return size;
}

std::optional<Picture> BlankClientArea(HWND hwnd, COLORREF fill) {
  const auto size = ClientAreaSize(hwnd);
  if (!size) return std::nullopt;
  return Picture(size->cx, size->cy, fill);
}

// The pictures being rendered, by window, for BeginPaint on whichever thread the window paints.
class RenderTargets {
 public:
  static RenderTargets& Instance() {
    static RenderTargets* targets = new RenderTargets;
    return *targets;
  }
  void Set(HWND hwnd, std::shared_ptr<Bitmap> surface) {
    std::lock_guard lock(mutex_);
    targets_[hwnd] = std::move(surface);
  }
  void Clear(HWND hwnd) {
    std::lock_guard lock(mutex_);
    targets_.erase(hwnd);
  }
  std::shared_ptr<Bitmap> Find(HWND hwnd) const {
    std::lock_guard lock(mutex_);
    auto it = targets_.find(hwnd);
    return it == targets_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<HWND, std::shared_ptr<Bitmap>> targets_;
};

class RenderTargetScope {
 public:
  RenderTargetScope(HWND hwnd, std::shared_ptr<Bitmap> surface) : hwnd_(hwnd) {
    RenderTargets::Instance().Set(hwnd, std::move(surface));
  }
  ~RenderTargetScope() { RenderTargets::Instance().Clear(hwnd_); }
  RenderTargetScope(const RenderTargetScope&) = delete;
  RenderTargetScope& operator=(const RenderTargetScope&) = delete;

 private:
  HWND hwnd_;
};

HDC WindowDcOver(std::shared_ptr<Bitmap> surface) {
  return AddHandle<HDC>(std::make_shared<DeviceContext>(std::move(surface)));
}

// A DC over a blank picture of the window's client area that nothing shows; the picture is only made once
// the DC is drawn on or read, so a DC taken to measure with costs no picture.
HDC ThrowAwayWindowDc(HWND hwnd) {
  const auto size = ClientAreaSize(hwnd);
  if (!size) return nullptr;
  const COLORREF fill = GetSysColor(COLOR_WINDOW);
  return AddHandle<HDC>(std::make_shared<DeviceContext>(
      NewBitmap(Picture()), [size = *size, fill] { return Picture(size.cx, size.cy, fill); }));
}

void PaintWindow(HWND hwnd, const std::shared_ptr<Bitmap>& surface) {
  RenderTargetScope scope(hwnd, surface);
  HDC hdc = WindowDcOver(surface);
  SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  SendMessageA(hwnd, WM_PAINT, 0, 0);
  DeleteDC(hdc);
}

Picture RenderWindowOn(HWND hwnd, Picture start);

// What lies under area of picture: the start of a see-through (WS_EX_TRANSPARENT) window.
Picture PartUnder(const Picture& picture, const Area& area) {
  Picture part(area.width, area.height, GetSysColor(COLOR_WINDOW));
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      if (picture.Contains(area.x + x, area.y + y)) part.SetPixel(x, y, picture.Pixel(area.x + x, area.y + y));
  return part;
}

std::uint32_t BlendedWord(std::uint32_t under, std::uint32_t over, unsigned alpha) {
  std::uint32_t word = 0;
  for (const int shift : {0, 8, 16}) {
    const unsigned from = (under >> shift) & 0xFF;
    const unsigned to = (over >> shift) & 0xFF;
    word |= ((to * alpha + from * (255 - alpha) + 127) / 255) << shift;
  }
  return word;
}

// A layered window's picture as it shows over under (the same size): its key colour left out, the rest
// blended with its opacity.
Picture LayeredOver(Picture under, const Picture& window, const win::detail::LayeredAttributes& attributes) {
  const unsigned alpha = (attributes.flags & LWA_ALPHA) ? attributes.alpha : 255;
  const std::uint32_t keyWord = win::WordOfColour(attributes.key);
  for (int y = 0; y < window.Height(); ++y) {
    const auto from = window.Row(y);
    const auto to = under.Row(y);
    for (std::size_t x = 0; x < from.size(); ++x) {
      if ((attributes.flags & LWA_COLORKEY) && (from[x] & 0xFFFFFF) == keyWord) continue;
      to[x] = BlendedWord(to[x], from[x], alpha);
    }
  }
  return under;
}

// Renders the shown windows among the children of parent (null: the top-level windows) into picture at their
// places, bottom of the z-order first, so the topmost one shows where they overlap.
void PaintShownWindows(HWND parent, Picture& picture) {
  const DWORD childStyle = parent ? WS_CHILD : 0;
  const std::vector<HWND> topFirst = win::detail::WindowRegistry::Instance().ChildrenOf(parent);
  for (auto window = topFirst.rbegin(); window != topFirst.rend(); ++window) {
    const auto placement = PaintedWindowOf(*window);
    if (!placement || (placement->style & (WS_CHILD | WS_VISIBLE)) != (childStyle | WS_VISIBLE)) continue;
    auto blank = BlankClientArea(*window, GetSysColor(COLOR_WINDOW));
    if (!blank) continue;
    const Area area{placement->rect.left, placement->rect.top, blank->Width(), blank->Height()};
    const bool seeThrough = (placement->exStyle & WS_EX_TRANSPARENT) != 0;
    Picture windowPicture = RenderWindowOn(*window, seeThrough ? PartUnder(picture, area) : std::move(*blank));
    if (placement->layered) windowPicture = LayeredOver(PartUnder(picture, area), windowPicture, *placement->layered);
    DrawPicture(picture, Limited(area), windowPicture);
  }
}

// The window painted on start, then its shown children on it.
Picture RenderWindowOn(HWND hwnd, Picture start) {
  const auto surface = NewBitmap(std::move(start));
  PaintWindow(hwnd, surface);
  PaintShownWindows(hwnd, surface->picture);
  return std::move(surface->picture);
}

// Whether this thread is painting the screen: a window that reads a screen DC while it paints for the screen
// gets the bare desktop, not a second painting of every window.
thread_local bool paintingScreen = false;

// The desktop's colour with the visible top-level windows of this process on it.
Picture PaintedScreen() {
  Picture screen(win::kScreenWidth, win::kScreenHeight, GetSysColor(COLOR_BACKGROUND));
  if (paintingScreen) return screen;
  struct Painting {
    Painting() { paintingScreen = true; }
    ~Painting() { paintingScreen = false; }
  } painting;
  PaintShownWindows(nullptr, screen);
  return screen;
}

// The screen's DC: its picture shows the screen as it is when the DC is first drawn on or read.
HDC ScreenDc() { return AddHandle<HDC>(std::make_shared<DeviceContext>(NewBitmap(Picture()), &PaintedScreen)); }

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

HDC GetDC(HWND hWnd) { return hWnd ? ThrowAwayWindowDc(hWnd) : ScreenDc(); }

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND, HDC hDC) {
  const auto dc = Find<DeviceContext>(hDC);
  if (!dc || dc->IsMemory()) return 0;
  return DeleteDC(hDC);
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint || !hWnd) return nullptr;
  ValidateRect(hWnd, nullptr);
  const auto surface = RenderTargets::Instance().Find(hWnd);
  HDC hdc = surface ? WindowDcOver(surface) : ThrowAwayWindowDc(hWnd);
  if (!hdc) return nullptr;
  const Picture& picture = Find<DeviceContext>(hdc)->Target().picture;
  *lpPaint = PAINTSTRUCT{hdc, FALSE, {0, 0, picture.Width(), picture.Height()}, FALSE, FALSE, {}};
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (lpPaint) ReleaseDC(nullptr, lpPaint->hdc);
  return TRUE;
}

namespace win {

std::optional<std::string> EncodePng(const Picture& picture) {
  if (picture.Width() == 0 || picture.Height() == 0) return std::nullopt;  // PNG has no empty pictures
  // cairo only reads the pixels here.
  auto* pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.Words().data()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, picture.Width(),
                                                                 picture.Height(), picture.Width() * 4);
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &AppendToString, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return png;
}

std::optional<Picture> RenderWindow(HWND hwnd) {
  auto blank = BlankClientArea(hwnd, GetSysColor(COLOR_WINDOW));
  if (!hwnd || !blank) return std::nullopt;
  return RenderWindowOn(hwnd, std::move(*blank));
}

bool SavePictureAsPng(const Picture& picture, const std::string& linuxPath) {
  const auto png = EncodePng(picture);
  if (!png) return false;
  AtomicFile file(linuxPath);
  return file.Write(*png) && file.Commit(AtomicFile::IfExists::Replace);
}

bool SaveBitmapAsPng(HBITMAP bitmap, const std::string& linuxPath) {
  const auto picture = PictureOfBitmap(bitmap);
  return picture && SavePictureAsPng(*picture, linuxPath);
}

bool RenderWindowToPng(HWND hwnd, const std::string& linuxPath) {
  const auto picture = RenderWindow(hwnd);
  return picture && SavePictureAsPng(*picture, linuxPath);
}

}  // namespace win
