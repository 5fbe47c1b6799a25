// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its pictures, icons, tool bar and dialog templates under its own instance handle; detaching withdraws them.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/ResourceIds.h"
#include "core/StartModule.h"
#include "dialogs/Dialog_About.h"
#include "dialogs/Dialog_Agreement.h"
#include "notice/NoticePictures.h"
#include "studio/StudioPictures.h"
#include "win/bitmap.h"
#include "win/module_instance.h"
#include "zylfc/ZylToolBar.h"

HINSTANCE g_hDawnpadInstance = nullptr;

namespace dawnpad {
namespace {

constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

// The common tool bar's strip: one 16 x 16 image per button (separators take none), each a placeholder
// inside a one-pixel border of the transparent colour.
win::Picture CommonToolBarStrip() {
  int buttons = 0;
  for (UINT id : kCommonToolBarButtons) buttons += id != 0 ? 1 : 0;
  win::Picture strip(kToolButtonImageSize * buttons, kToolButtonImageSize, kTransparentColour);
  int image = 0;
  for (UINT id : kCommonToolBarButtons) {
    if (id == 0) continue;
    const win::Picture inner = win::PlaceholderPicture(id, kToolButtonImageSize - 2, kToolButtonImageSize - 2);
    for (int y = 0; y < inner.Height(); ++y)
      for (int x = 0; x < inner.Width(); ++x)
        strip.SetPixel(image * kToolButtonImageSize + 1 + x, 1 + y, inner.Pixel(x, y));
    ++image;
  }
  return strip;
}

// A colour between from and to, step of steps.
COLORREF Blend(COLORREF from, COLORREF to, int step, int steps) {
  const auto channel = [&](int shift) {
    const int a = static_cast<int>(from >> shift & 0xFF);
    const int b = static_cast<int>(to >> shift & 0xFF);
    return static_cast<COLORREF>(a + (b - a) * step / std::max(steps - 1, 1)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// The built-in branding pictures: a vertical gradient with a light band along the bottom, where the host
// writes its text on the start picture, and a one-pixel frame.
win::Picture BrandingPicture(int width, int height, COLORREF top, COLORREF bottom) {
  constexpr COLORREF kBand = RGB(232, 240, 250);
  constexpr COLORREF kFrame = RGB(40, 60, 100);
  const int bandTop = height - height / 8;
  win::Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    const COLORREF colour = y >= bandTop ? kBand : Blend(top, bottom, y, bandTop);
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, colour);
  }
  for (int x = 0; x < width; ++x) {
    picture.SetPixel(x, 0, kFrame);
    picture.SetPixel(x, height - 1, kFrame);
  }
  for (int y = 0; y < height; ++y) {
    picture.SetPixel(0, y, kFrame);
    picture.SetPixel(width - 1, y, kFrame);
  }
  return picture;
}

void RegisterPictures(HINSTANCE instance) {
  win::RegisterBitmapResource(
      instance, kBitmapStartPicture,
      BrandingPicture(kStartPictureWidth, kStartPictureHeight, RGB(16, 52, 120), RGB(90, 150, 220)));
  win::RegisterBitmapResource(
      instance, kBitmapLogin,
      BrandingPicture(kLoginPictureWidth, kLoginPictureHeight, RGB(20, 70, 140), RGB(120, 170, 230)));
  win::RegisterBitmapResource(
      instance, kBitmapMessage,
      BrandingPicture(kMessagePictureWidth, kMessagePictureHeight, RGB(30, 90, 160), RGB(150, 190, 235)));
  win::RegisterBitmapResource(instance, kBitmapCommonToolBar, CommonToolBarStrip());
  zylfc::RegisterToolBarResource(instance, kBitmapCommonToolBar,
                                 std::vector<UINT>(kCommonToolBarButtons.begin(), kCommonToolBarButtons.end()));
  for (UINT id : {kIconStudioFile, kIconLogo, kIconVendorLogo, kIconWorkbench, kIconStudioView, kIconTray})
    win::RegisterIconResource(instance, id, win::PlaceholderPicture(id, kIconSize, kIconSize));
  RegisterStudioPictures(instance);
  RegisterNoticePictures(instance);
}

class Attachment {
 public:
  Attachment() {
    g_hDawnpadInstance = win::ModuleInstanceOf(this);
    RegisterPictures(g_hDawnpadInstance);
    CDialog_About::RegisterTemplate(g_hDawnpadInstance);
    CDialog_Agreement::RegisterTemplate(g_hDawnpadInstance);
  }
  ~Attachment() { win::UnregisterResources(g_hDawnpadInstance); }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace
}  // namespace dawnpad
