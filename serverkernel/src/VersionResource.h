// The version resource of a Windows program file: the VS_VERSIONINFO block in the resource section of a PE
// image, read with every offset and length checked against the image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace keelbrin {

struct FileVersionInfo {
  std::uint32_t productVersionMS = 0;  // major << 16 | minor
  std::uint32_t productVersionLS = 0;  // build << 16 | revision
  std::string productName;             // GBK; empty when the string table has none
  std::string comments;                // GBK
};

// The version information of the image; nullopt when it is not a PE image, has no version resource, or the
// resource is damaged.  Strings come from the string table of the first language of the translation table.
std::optional<FileVersionInfo> ReadVersionResource(std::span<const std::uint8_t> image);
// The same for the image in the file at linuxPath, reading only its headers and the parts of its resource
// section that lead to the version resource; nullopt also when the file can't be opened or read.
std::optional<FileVersionInfo> ReadFileVersionResource(const std::string& linuxPath);

}  // namespace keelbrin
