// A private root folder with the client home "C:\ZylQor" for one test, helpers to write BMP files and to
// read the pictures of image lists.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "win/bitmap.h"
#include "win/imagelist.h"
#include "zyltest/ClientHomeRoot.h"

class MurmeloRootTest : public zyltest::ClientHomeRootTest {
 protected:
  MurmeloRootTest() : ClientHomeRootTest("murmelo") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    faceFolder_ = root_ / "c/zylqor/zylconfig/qqconfig/face";
    std::filesystem::create_directories(faceFolder_);
  }

  std::filesystem::path faceFolder_;
};

// Writes a 24-bit bottom-up BMP file whose pixel (x, y) has colour(x, y) (a COLORREF).
inline void WriteBmp(const std::filesystem::path& file, int width, int height,
                     const std::function<COLORREF(int, int)>& colour) {
  const int rowSize = (width * 3 + 3) / 4 * 4;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowSize * height);
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes += "BM";
  put(54 + dataSize, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(dataSize, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      bytes += static_cast<char>(GetBValue(c));
      bytes += static_cast<char>(GetGValue(c));
      bytes += static_cast<char>(GetRValue(c));
    }
    bytes.append(static_cast<std::size_t>(rowSize - width * 3), '\0');
  }
  std::ofstream(file, std::ios::binary) << bytes;
}

inline void WriteSolidBmp(const std::filesystem::path& file, int size, COLORREF colour) {
  WriteBmp(file, size, size, [colour](int, int) { return colour; });
}

// The picture of image index of a list.
inline win::Picture ImageOf(CImageList& list, int index) {
  HICON icon = list.ExtractIcon(index);
  auto picture = win::PictureOfIcon(icon);
  ::DestroyIcon(icon);
  return picture ? *picture : win::Picture();
}

inline COLORREF CentreOf(const win::Picture& picture) {
  return picture.Pixel(picture.Width() / 2, picture.Height() / 2);
}

inline COLORREF CentreOfIcon(HICON icon) {
  const auto picture = win::PictureOfIcon(icon);
  return picture ? CentreOf(*picture) : CLR_INVALID;
}
