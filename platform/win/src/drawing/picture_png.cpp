// PNG reading through cairo (which decodes with libpng), and reading a picture file of any kind.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "drawing/picture_pixels.h"
#include "win/bitmap.h"
#include "win/gdi_picture.h"
#include "win/path.h"

// A PNG file starts with an 8-byte signature and then its IHDR chunk: a 4-byte length (13), the type "IHDR",
// the width and height as 32-bit big-endian numbers, then five one-byte fields.  The size is checked here,
// before cairo allocates the pixels, so that a header claiming a huge picture costs nothing.

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIhdrLengthOffset = 8;
constexpr std::size_t kIhdrTypeOffset = 12;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kHeightOffset = 20;
constexpr std::size_t kIhdrEnd = 33;  // signature, chunk length and type, 13 bytes of fields, CRC
constexpr std::uint32_t kIhdrLength = 13;

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) << 24 | static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

// The reason the header is refused, or empty when the picture may be decoded.
std::string HeaderProblem(std::span<const std::uint8_t> png) {
  if (!win::IsPngData(png)) return "not a PNG file";
  if (png.size() < kIhdrEnd || BigEndian32(png, kIhdrLengthOffset) != kIhdrLength ||
      std::memcmp(png.data() + kIhdrTypeOffset, "IHDR", 4) != 0)
    return "the PNG header is missing or malformed";
  const std::uint32_t width = BigEndian32(png, kWidthOffset);
  const std::uint32_t height = BigEndian32(png, kHeightOffset);
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(win::kMaxPictureSide) ||
      height > static_cast<std::uint32_t>(win::kMaxPictureSide) ||
      !win::IsSupportedPictureSize(static_cast<int>(width), static_cast<int>(height)))
    return "the PNG picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
  return {};
}

struct ReadCursor {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

cairo_status_t ReadFromSpan(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  if (length > cursor->bytes.size() - cursor->position) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->position, length);
  cursor->position += length;
  return CAIRO_STATUS_SUCCESS;
}

// The decoded surface's pixels as a picture; a mask only when some pixel is transparent.
win::Picture PictureOfSurface(cairo_surface_t* surface) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto count = static_cast<std::size_t>(width);
  win::Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::span<const std::uint32_t> from(row, count);
    if (!hasAlpha)
      win::gdi::CopyWithoutFillers(from, picture.Row(y));
    else if (win::gdi::CopyUnpremultiplied(from, picture.Row(y)))
      win::gdi::MarkTransparent(from, picture.MaskRow(y));
  }
  return picture;
}

}  // namespace

namespace win {

bool IsPngData(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

std::optional<Picture> DecodePng(std::span<const std::uint8_t> png, std::string* error) {
  const auto fail = [error](std::string reason) -> std::optional<Picture> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (std::string problem = HeaderProblem(png); !problem.empty()) return fail(std::move(problem));
  ReadCursor cursor{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&ReadFromSpan, &cursor);
  const cairo_status_t status = cairo_surface_status(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  std::optional<Picture> picture;
  std::string reason;
  // cairo reports every error of libpng as a lack of memory; the size was checked, so it is the data.
  if (status == CAIRO_STATUS_READ_ERROR)
    reason = "the PNG data ends early";
  else if (status != CAIRO_STATUS_SUCCESS)
    reason = "the PNG data is damaged or unsupported";
  else if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    reason = "the PNG pixel format is not supported";
  else
    picture = PictureOfSurface(surface);
  cairo_surface_destroy(surface);
  if (!picture) return fail(std::move(reason));
  return picture;
}

std::optional<Picture> ReadPictureFile(std::string_view windowsPath, std::string* error) {
  const std::string linuxPath = MapPath(windowsPath);
  const auto contents = ReadWholeFile(linuxPath);
  if (!contents) {
    if (error) *error = linuxPath + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size());
  std::string reason;
  auto picture = IsPngData(bytes)    ? DecodePng(bytes, &reason)
                 : IsJpegData(bytes) ? DecodeJpeg(bytes, &reason)
                                     : DecodeBmp(bytes, &reason);
  if (!picture && error) *error = linuxPath + ": " + reason;
  return picture;
}

}  // namespace win
