#include "studio/StudioPictures.h"

#include <algorithm>
#include <array>

#include "core/ResourceIds.h"

namespace dawnpad {
namespace {

constexpr int kHeaderBandHeight = 40;
constexpr int kHeaderTileLeft = 480;  // the repeating part of a band starts here (the view tiles 480..659)
constexpr int kHeaderTilePeriod = 20;
constexpr int kButtonBandHeight = 19;
constexpr int kMenuBarFaceHeight = 21;

struct Rgb {
  int r, g, b;
};

COLORREF Mix(Rgb from, Rgb to, int step, int steps) {
  const auto channel = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
  return RGB(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b));
}

// Top and bottom colours of the header bands: the blue of the standard scheme, then schemes 4, 5 and 6.
constexpr std::array<std::array<Rgb, 2>, 4> kHeaderBandColours = {{
    {{{66, 118, 204}, {28, 72, 160}}},
    {{{150, 170, 60}, {96, 112, 24}}},
    {{{150, 140, 186}, {100, 90, 140}}},
    {{{120, 104, 150}, {70, 58, 104}}},
}};

// A band: a vertical gradient; left of the tiled part a fan of lighter diagonal rays, and in the tiled part
// a faint vertical rib every kHeaderTilePeriod pixels, so that tiles meet without a seam.
void DrawHeaderBand(win::Picture& picture, int band) {
  const Rgb top = kHeaderBandColours[band][0];
  const Rgb bottom = kHeaderBandColours[band][1];
  const int y0 = band * kHeaderBandHeight;
  for (int y = 0; y < kHeaderBandHeight; ++y) {
    const COLORREF base = Mix(top, bottom, y, kHeaderBandHeight - 1);
    const COLORREF light = Mix(top, {255, 255, 255}, 1, 3);
    for (int x = 0; x < picture.Width(); ++x) {
      const bool ray = x < kHeaderTileLeft && (x + 2 * y) % 48 < 3 && x > 180;
      const bool rib = x >= kHeaderTileLeft && (x - kHeaderTileLeft) % kHeaderTilePeriod == 0 && y > 4;
      picture.SetPixel(x, y0 + y, ray || rib ? light : base);
    }
  }
}

// Face colours of the button bands: standard scheme, scheme 4, schemes 5 and 6.
constexpr std::array<std::array<Rgb, 2>, 3> kButtonBandColours = {{
    {{{236, 244, 255}, {186, 208, 244}}},
    {{{246, 250, 228}, {210, 224, 160}}},
    {{{246, 244, 252}, {208, 204, 230}}},
}};

void DrawFramedFace(win::Picture& picture, int y0, int height, Rgb top, Rgb bottom, COLORREF frame) {
  for (int y = 0; y < height; ++y) {
    const COLORREF face = Mix(top, bottom, y, height - 1);
    for (int x = 0; x < picture.Width(); ++x) {
      const bool edge = x == 0 || y == 0 || x == picture.Width() - 1 || y == height - 1;
      picture.SetPixel(x, y0 + y, edge ? frame : face);
    }
  }
}

}  // namespace

win::Picture StudioHeaderPicture() {
  win::Picture picture(kHeaderPictureWidth, kHeaderPictureHeight);
  for (int band = 0; band < static_cast<int>(kHeaderBandColours.size()); ++band) DrawHeaderBand(picture, band);
  return picture;
}

win::Picture StudioUserButtonPicture() {
  win::Picture picture(kUserButtonWidth, kUserButtonHeight);
  for (int band = 0; band < static_cast<int>(kButtonBandColours.size()); ++band)
    DrawFramedFace(picture, band * kButtonBandHeight, kButtonBandHeight, kButtonBandColours[band][0],
                   kButtonBandColours[band][1], RGB(120, 128, 140));
  return picture;
}

win::Picture StudioMenuBarButtonPicture(UINT id) {
  // Each button keeps a colour of its own (the placeholder colour of its number) on both faces.
  const COLORREF own = win::PlaceholderPicture(id, 3, 3).Pixel(1, 1);
  const Rgb colour{GetRValue(own), GetGValue(own), GetBValue(own)};
  const Rgb light{(colour.r + 255) / 2, (colour.g + 255) / 2, (colour.b + 255) / 2};
  win::Picture picture(kMenuBarButtonWidth, kMenuBarButtonHeight);
  DrawFramedFace(picture, 0, kMenuBarFaceHeight, light, colour, RGB(96, 96, 96));
  DrawFramedFace(picture, kMenuBarFaceHeight, kMenuBarFaceHeight, colour, light, RGB(64, 64, 64));
  return picture;
}

void RegisterStudioPictures(HINSTANCE module) {
  win::RegisterBitmapResource(module, kBitmapHeader, StudioHeaderPicture());
  win::RegisterBitmapResource(module, kBitmapUserButton, StudioUserButtonPicture());
  for (UINT id : kBitmapMenuBarButtons) win::RegisterBitmapResource(module, id, StudioMenuBarButtonPicture(id));
}

}  // namespace dawnpad
