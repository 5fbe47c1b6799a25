/*
 * Turns an attachment address into a local file name by decoding it twice. SplitAttachmentUrl
 * replaces eight fixed escapes in the part after the last slash, then AttachmentFileName cuts at
 * the marker and unescapes what stands before it. "%252F" thus becomes "%2F" and then "/", so
 * IsSafeAttachmentName has to judge the final name, not the address.
 */
#include "AttachmentUrl.h"

#include <algorithm>
#include <array>
#include <utility>

#include "win/path.h"

namespace {

constexpr std::string_view kInfoMarker = "?InfoDtID=";

// The order matters: "%2526" becomes "%26" and then "&", because "%26" comes after "%25", while
// "%252B" stops at "%2B".
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFilePartEscapes{{
    {"%2B", "+"},
    {"%20", " "},
    {"%2F", "/"},
    {"%3F", "?"},
    {"%25", "%"},
    {"%23", "#"},
    {"%26", "&"},
    {"%3D", "="},
}};

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  std::size_t start = 0;
  // The search resumes behind the replaced escape, so one pass turns "%2525" into "%25" and no
  // further.
  for (auto found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
    result.append(text.substr(start, found - start)).append(to);
    start = found + from.size();
  }
  return result.append(text.substr(start));
}

bool IsAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int DigitWorth(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// "%2F" gives 2 * 16 + 15 = 47, a '/'; "%ZZ" gives 35 * 16 + 35 = 595, which wraps to 83, an 'S'.
char EscapedByte(char high, char low) {
  const int highPart = IsAlphanumeric(high) ? 16 * DigitWorth(high) : static_cast<unsigned char>(high);
  const int lowPart = IsAlphanumeric(low) ? DigitWorth(low) : static_cast<unsigned char>(low);
  return static_cast<char>((highPart + lowPart) % 256);
}

}  // namespace

AttachmentUrlParts SplitAttachmentUrl(std::string_view url) {
  const auto slash = url.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  AttachmentUrlParts parts{std::string(url.substr(0, slash + 1)), std::string(url.substr(slash + 1))};
  for (const auto& [escape, character] : kFilePartEscapes) parts.file = ReplaceAll(parts.file, escape, character);
  return parts;
}

std::string UnescapeUrlText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '%' && pos + 2 < text.size()) {
      result += EscapedByte(text[pos + 1], text[pos + 2]);
      pos += 2;
    } else {
      result += text[pos] == '+' ? ' ' : text[pos];
    }
  }
  return result;
}

std::string AttachmentFileName(std::string_view url) {
  const std::string file = SplitAttachmentUrl(url).file;
  const auto marker = file.find(kInfoMarker);
  if (marker == std::string::npos || marker == 0) return {};
  return UnescapeUrlText(std::string_view(file).substr(0, marker));
}

bool IsSafeAttachmentName(std::string_view name) {
  const bool hasControl = std::any_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  return !hasControl && win::IsPlainFileName(name);
}

