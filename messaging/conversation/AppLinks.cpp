/*
 * Takes apart the in-text links and form data of the conversation view and gives back only values
 * that pass its checks. ParseAppLink splits a command into name, optional user id and argument;
 * FindStockCodeLinks finds such commands in a longer text and hands each one to it. The remaining
 * functions check a user id, a file name and a list of history ids. Malformed input gives an empty
 * result or is skipped. Text is GBK, so searches for bytes that may be the second half of a
 * character go by whole characters.
 */
#include "conversation/AppLinks.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "files/TransferRows.h"
#include "win/gbk.h"

namespace murmelo {

namespace {

constexpr std::size_t kNameLength = 5;
constexpr std::string_view kIdFormOpening = "(UserID:";
constexpr std::string_view kIdFormClosing = ")[";
constexpr std::string_view kUserInfoPrefix = "userinfo:";
constexpr std::string_view kStockCodeLink = "app:hcode";
constexpr std::string_view kHistoryField = "HisDel_";
constexpr std::string_view kCheckedValue = "=on";
// A user id field holds 15 characters and its NUL; a file name 255 bytes.
constexpr std::size_t kMaxUserIdLength = 15;
constexpr std::size_t kMaxFileNameLength = 255;

// Position of the first whole-character occurrence of needle at or after from; npos when none.
std::size_t FindGbkText(std::string_view text, std::string_view needle, std::size_t from = 0) {
  // Near the end substr returns fewer bytes than the needle has, which simply compares unequal.
  for (std::size_t pos = from; pos < text.size(); pos += win::GbkCharLength(text, pos))
    if (text.substr(pos, needle.size()) == needle) return pos;
  return std::string_view::npos;
}

// Position of the last single-byte character c; npos when none.
std::size_t FindLastGbkChar(std::string_view text, char c) {
  // Searches forward and keeps the last hit, because going backwards through GBK a "]" can't be
  // told from the second byte of a character.
  std::size_t last = std::string_view::npos;
  for (std::size_t pos = win::FindGbkChar(text, c); pos != std::string_view::npos;
       pos = win::FindGbkChar(text, c, pos + 1))
    last = pos;
  return last;
}

bool IsUserId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxUserIdLength &&
         std::ranges::all_of(id, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool HasControlCharacter(std::string_view text) {
  // Without the cast the bytes of GBK characters would be negative where char is signed, and would
  // count as control characters.
  return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

std::optional<AppLink> ParseAppLink(std::string_view command) {
  // The name is exactly five bytes and may not cut a double-byte character in half; something must
  // follow it.
  if (command.size() <= kNameLength || win::FirstGbkChars(command, kNameLength).size() != kNameLength)
    return std::nullopt;
  AppLink link;
  link.name = command.substr(0, kNameLength);
  std::string_view rest = command.substr(kNameLength);
  // Two forms are accepted: "hcode[abc]" gives the argument "abc", and "hcode(UserID:42)[abc]"
  // gives the user id "42" as well.
  if (rest.starts_with(kIdFormOpening)) {
    const std::size_t closing = rest.find(kIdFormClosing);
    if (closing == std::string_view::npos) return std::nullopt;
    link.userId = rest.substr(kIdFormOpening.size(), closing - kIdFormOpening.size());
    if (!IsUserId(link.userId)) return std::nullopt;
    link.idForm = true;
    rest = rest.substr(closing + kIdFormClosing.size());
  } else if (rest.starts_with('[')) {
    rest = rest.substr(1);
  } else {
    return std::nullopt;
  }
  const std::size_t end = FindLastGbkChar(rest, ']');
  // The last "]" must be the final byte, so an argument may itself contain one: "[a]b]" gives
  // "a]b".
  if (end == std::string_view::npos || end + 1 != rest.size()) return std::nullopt;
  link.argument = rest.substr(0, end);
  return link;
}

std::string UserInfoLinkId(std::string_view argument) {
  if (!argument.starts_with(kUserInfoPrefix)) return {};
  std::string_view id = argument.substr(kUserInfoPrefix.size());
  // Without a "]" the search gives npos and the whole rest is taken as the id.
  id = id.substr(0, win::FindGbkChar(id, ']'));
  return IsUserId(id) ? std::string(id) : std::string();
}

std::string LinkedFileName(std::string_view peerPath) {
  std::string_view name = FileNamePart(peerPath);
  // '/' never is the second byte of a double-byte character.
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxFileNameLength ||
      HasControlCharacter(name) || name.find(':') != std::string_view::npos)
    return {};
  return std::string(name);
}

std::vector<StockCodeLink> FindStockCodeLinks(std::string_view text) {
  std::vector<StockCodeLink> links;
  for (std::size_t at = FindGbkText(text, kStockCodeLink); at != std::string_view::npos;) {
    const std::size_t end = win::FindGbkChar(text, ']', at);
    if (end == std::string_view::npos) break;
    // Here the first "]" ends the link. The scheme is cut off and the bracket kept, as
    // ParseAppLink expects.
    const auto link = ParseAppLink(text.substr(at + kAppScheme.size(), end + 1 - at - kAppScheme.size()));
    if (link) {
      const std::string_view argument = link->argument;
      const std::size_t colon = argument.find(':');
      // The argument is split at its first colon, "600000:Name" into "600000" and "Name"; one
      // without a colon or with nothing before it is dropped.
      if (colon != std::string_view::npos && colon > 0)
        links.push_back({std::string(argument.substr(0, colon)), std::string(argument.substr(colon + 1))});
    }
    at = FindGbkText(text, kStockCodeLink, end + 1);
  }
  return links;
}

std::vector<int> CheckedHistoryIds(std::string_view postData) {
  std::vector<int> ids;
  while (!postData.empty()) {
    const std::size_t fieldEnd = postData.find('&');
    std::string_view field = postData.substr(0, fieldEnd);
    postData = fieldEnd == std::string_view::npos ? std::string_view() : postData.substr(fieldEnd + 1);
    if (!field.starts_with(kHistoryField) || !field.ends_with(kCheckedValue)) continue;
    // Prefix and suffix can't overlap, as one ends in "_" and the other starts with "=", so the
    // length never goes below zero.
    field = field.substr(kHistoryField.size(), field.size() - kHistoryField.size() - kCheckedValue.size());
    int id = 0;
    const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), id);
    // The whole field must be a positive number that fits an int: "HisDel_12=on" gives 12, while
    // "12x", "0" and an empty number are skipped. Duplicates are kept.
    if (error == std::errc() && last == field.data() + field.size() && id > 0) ids.push_back(id);
  }
  return ids;
}

}  // namespace murmelo
