#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "win/path.h"

namespace {

constexpr std::int64_t kKilo = 1024;

// One step of the size scale: the unit's bytes, its name and the decimals shown.
struct SizeUnit {
  std::int64_t bytes;
  const char* name;
  int decimals;
};

constexpr SizeUnit kScaledUnits[] = {
    {kKilo, "KB", 1},
    {kKilo * kKilo, "MB", 1},
    {kKilo * kKilo * kKilo, "GB", 2},
};

constexpr std::int64_t PowerOfTen(int exponent) {
  std::int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// bytes / unit in steps of 10^-decimals, rounded half up, without overflow: the remainder is below the unit
// (at most 2^30), so scaling it stays far inside int64.
std::int64_t ScaledRounded(std::int64_t bytes, const SizeUnit& unit) {
  const std::int64_t scale = PowerOfTen(unit.decimals);
  const std::int64_t whole = bytes / unit.bytes;
  const std::int64_t rest = bytes % unit.bytes;
  return whole * scale + (rest * scale + unit.bytes / 2) / unit.bytes;
}

CString ScaledText(std::int64_t scaled, const SizeUnit& unit) {
  const std::int64_t scale = PowerOfTen(unit.decimals);
  CString text;
  text.Format("%" PRId64 ".%0*" PRId64 "%s", scaled / scale, unit.decimals, scaled % scale, unit.name);
  return text;
}

bool IsSeparatorChar(char c) { return c == '\\' || c == '/'; }

// Whether the text's last character is a separator ('\' as the second byte of a double-byte character is not).
bool EndsWithSeparator(std::string_view text) {
  std::size_t last = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos)) last = pos;
  return last != std::string_view::npos && win::GbkCharLength(text, last) == 1 && IsSeparatorChar(text[last]);
}

bool IsFolder(const std::string& windowsPath) {
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& windowsPath) { return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string_view WithoutLeadingDot(std::string_view extension) {
  return extension.starts_with('.') ? extension.substr(1) : extension;
}

std::string LocalTimeStamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return stamp;
}

// Enough for any number of files made in one second; the bound only keeps a broken folder from looping on.
constexpr int kMaxNumberInSecond = 100000;

}  // namespace

CString CZylQorQQBaseFunction::FormatSize(std::int64_t bytes) {
  if (bytes < kKilo) {
    CString text;
    text.Format("%" PRId64 "B", bytes < 0 ? 0 : bytes);
    return text;
  }
  const SizeUnit& largest = std::end(kScaledUnits)[-1];
  for (const SizeUnit& unit : kScaledUnits) {
    const std::int64_t scaled = ScaledRounded(bytes, unit);
    if (scaled < kKilo * PowerOfTen(unit.decimals) || &unit == &largest) return ScaledText(scaled, unit);
  }
  return {};
}

CString CZylQorQQBaseFunction::CreateFileName(LPCSTR folder, LPCSTR prefix, LPCSTR extension) {
  const std::string_view folderText = folder ? folder : "";
  if (folderText.empty() || win::EndsWithLoneLeadByte(folderText) || !IsFolder(std::string(folderText))) return {};
  const std::string base = std::string(folderText) + (EndsWithSeparator(folderText) ? "" : "\\");
  const std::string stem = std::string(prefix ? prefix : "") + LocalTimeStamp() + "-";
  const std::string_view bareExtension = WithoutLeadingDot(extension ? extension : "");
  const std::string suffix = bareExtension.empty() ? "" : "." + std::string(bareExtension);
  if (!win::IsPlainFileName(stem + "1" + suffix)) return {};
  for (int number = 1; number <= kMaxNumberInSecond; ++number) {
    const std::string path = base + stem + std::to_string(number) + suffix;
    if (!Exists(path)) return CString(path.c_str());
  }
  return {};
}
