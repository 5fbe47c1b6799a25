/*
 * Translates workroom settings between the server's nodes and the values the program works with.
 * SettingsOf and AddSettingsElements are the two directions; icon bytes travel apart from
 * WorkroomSettings, decoded by IconBytesOf and handed to AddSettingsElements separately. The
 * functions share no state and can be called in any order.
 */
#include "settings/SettingsText.h"

#include <algorithm>

#include "core/WorkroomRequest.h"
#include "zylfc/Base64.h"
#include "zylfc/QorNode.h"

namespace atelion {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> IconBytesOf(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t pos = 0; pos < hex.size(); pos += 2) {
    const int high = HexDigitValue(hex[pos]);
    const int low = HexDigitValue(hex[pos + 1]);
    // One bad digit rejects the whole text, so a caller never gets a partly decoded icon.
    if (high < 0 || low < 0) return std::nullopt;
    // "4a" gives 4 * 16 + 10 = 74, one byte for each pair.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

CString WithCrLf(const CString& text) {
  std::string out;
  char previous = '\0';
  for (const char c : std::string_view(text.GetString(), text.GetLength())) {
    // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is, so converting a text twice changes
    // nothing more.
    if (c == '\n' && previous != '\r') out += '\r';
    out += c;
    previous = c;
  }
  return CString(out);
}

WorkroomSettings SettingsOf(const CQorNode& workroom) {
  WorkroomSettings settings;
  settings.name = workroom.GetValue("Name");
  settings.remark = WithCrLf(workroom.GetValue("Remark"));
  settings.mainPath = workroom.GetValue("MainPath");
  settings.allowBrowse = IsFlagTrue(workroom.GetValue("AllowBrowse"));
  settings.servUserId = workroom.GetValue("ServUserID");
  return settings;
}

void AddSettingsElements(CQorNode& workroom, const CString& workroomId, const WorkroomSettings& settings,
                         const std::optional<std::string>& icon) {
  // Trim changes the string it is called on, so it works on copies and the caller's settings keep
  // their spaces.
  CString name = settings.name;
  CString remark = settings.remark;
  workroom.AddNode("WorkroomID", workroomId);
  workroom.AddNode("Name", name.Trim());
  workroom.AddNode("Remark", remark.Trim());
  workroom.AddNode("AllowBrowse", FlagText(settings.allowBrowse));
  workroom.AddNode("ServUserID", settings.servUserId);
  workroom.AddNode("MainPath", settings.mainPath);
  // Without icon bytes the element is left out altogether, not sent empty.
  if (icon) {
    workroom.AddNode("Icon", zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>(icon->data()), icon->size()));
  }
}

bool IsPlainWorkroomId(std::string_view id) {
  // Only these ASCII characters pass, whatever the locale, so dots and path separators are
  // refused.
  const auto plain = [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; };
  return !id.empty() && std::all_of(id.begin(), id.end(), plain);
}

}  // namespace atelion
