#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/gbk.h"
#include "win/path.h"

namespace {

// The uncompressed 24-bit BMP written here: a 14-byte file header and a 40-byte info header, then the rows
// bottom first, each padded to a multiple of four bytes.  Offsets are from the start of the file.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kPixelDataOffset = kFileHeaderBytes + kInfoHeaderBytes;
constexpr std::size_t kFileSizeAt = 2;
constexpr std::size_t kDataOffsetAt = 10;
constexpr std::size_t kInfoSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kPlanesAt = 26;
constexpr std::size_t kBitsPerPixelAt = 28;
constexpr std::size_t kImageSizeAt = 34;
constexpr std::size_t kPixelsPerMetreAt = 38;  // horizontal, then vertical
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch
constexpr std::uint16_t kBitsPerPixel = 24;

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::size_t RowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

std::string EncodeBmp(const win::Picture& picture) {
  const std::size_t rowBytes = RowBytes(picture.Width());
  const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(picture.Height());
  std::string bytes(kPixelDataOffset + imageBytes, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, kFileSizeAt, static_cast<std::uint32_t>(bytes.size()));
  Put32(bytes, kDataOffsetAt, kPixelDataOffset);
  Put32(bytes, kInfoSizeAt, kInfoHeaderBytes);
  Put32(bytes, kWidthAt, static_cast<std::uint32_t>(picture.Width()));
  Put32(bytes, kHeightAt, static_cast<std::uint32_t>(picture.Height()));
  Put16(bytes, kPlanesAt, 1);
  Put16(bytes, kBitsPerPixelAt, kBitsPerPixel);
  Put32(bytes, kImageSizeAt, static_cast<std::uint32_t>(imageBytes));
  Put32(bytes, kPixelsPerMetreAt, kPixelsPerMetre);
  Put32(bytes, kPixelsPerMetreAt + 4, kPixelsPerMetre);
  for (int y = 0; y < picture.Height(); ++y) {
    std::size_t at = kPixelDataOffset + rowBytes * static_cast<std::size_t>(picture.Height() - 1 - y);
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF colour = picture.Pixel(x, y);
      bytes[at++] = static_cast<char>(GetBValue(colour));
      bytes[at++] = static_cast<char>(GetGValue(colour));
      bytes[at++] = static_cast<char>(GetRValue(colour));
    }
  }
  return bytes;
}

// Writes a new file in one step; with IfExists::Fail an existing file of that name is left alone.
bool WriteFileAtomically(std::string_view windowsPath, std::string_view bytes, win::AtomicFile::IfExists ifExists) {
  if (windowsPath.empty()) return false;
  win::AtomicFile file(win::MapPathForCreate(windowsPath));
  return file.Write(bytes) && file.Commit(ifExists);
}

// The path with the extension of its last component replaced (or added when it has none).
std::string WithExtension(std::string_view path, std::string_view extension) {
  std::size_t nameStart = 0;
  std::size_t dot = std::string_view::npos;
  for (std::size_t pos = 0; pos < path.size(); pos += win::GbkCharLength(path, pos)) {
    if (path[pos] == '\\' || path[pos] == '/') {
      nameStart = pos + 1;
      dot = std::string_view::npos;
    } else if (path[pos] == '.' && pos > nameStart) {
      dot = pos;
    }
  }
  return std::string(path.substr(0, dot)) + std::string(extension);
}

}  // namespace

BOOL SaveBitmapToFile(HBITMAP bitmap, LPCSTR path) {
  const std::optional<win::Picture> picture = bitmap ? win::PictureOfBitmap(bitmap) : std::nullopt;
  if (!picture || !path) return FALSE;
  return WriteFileAtomically(path, EncodeBmp(*picture), win::AtomicFile::IfExists::Replace) ? TRUE : FALSE;
}

BOOL BmpToPic(CString& path, int mode) {
  if (mode != kBmpToPng) return FALSE;
  const std::string bmpPath = path.GetString();
  const std::optional<win::Picture> picture = win::ReadBmpFile(bmpPath);
  const std::optional<std::string> png = picture ? win::EncodePng(*picture) : std::nullopt;
  const std::string pngPath = WithExtension(bmpPath, ".png");
  if (!png || !WriteFileAtomically(pngPath, *png, win::AtomicFile::IfExists::Fail)) return FALSE;
  if (!DeleteFileA(bmpPath.c_str())) {
    DeleteFileA(pngPath.c_str());  // keep the one file the caller knows
    return FALSE;
  }
  path = pngPath.c_str();
  return TRUE;
}
