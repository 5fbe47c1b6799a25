/*
 * Splits the text of forum page links into their parts and tests whether an address belongs to a
 * site. ForumLinkArgument cuts out the bracketed argument, which the Read functions then take
 * apart according to the kind of link. Text of the wrong shape gives an empty optional or a kind
 * other than Attachment.
 */
#include "forum/ForumLinks.h"

#include "win/path.h"

namespace murmelo {
namespace {

constexpr std::string_view kSeparator = "_*_";
constexpr std::size_t kNavigationTailLength = 3;
constexpr std::size_t kNavigationCommandLength = 8;
constexpr std::size_t kNavigationValueStart = 9;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> ForumLinkArgument(std::string_view command, std::string_view name) {
  if (!command.starts_with(name)) return std::nullopt;
  const std::size_t open = command.find('[', name.size());
  // Searching from the end lets the argument hold brackets itself: "lfile[a]b]" gives "a]b".
  const std::size_t close = command.rfind(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  return std::string(command.substr(open + 1, close - open - 1));
}

AttachmentLink ReadAttachmentLink(std::string_view argument) {
  AttachmentLink link;
  if (argument.find('@') == std::string_view::npos) {
    link.kind = argument.find("Dt") == std::string_view::npos ? AttachmentLink::Kind::PageNotReady
                                                              : AttachmentLink::Kind::BadCode;
    return link;
  }
  const std::size_t first = argument.find(kSeparator);
  if (first == std::string_view::npos) return link;
  const std::size_t second = argument.find(kSeparator, first + kSeparator.size());
  if (second == std::string_view::npos) return link;
  link.kind = AttachmentLink::Kind::Attachment;
  link.id = argument.substr(0, first);
  // For "17_*_pic_*_a.jpg@Dt" first is 2 and second is 8, so the middle is the 3 characters from
  // 5, "pic", and the last part starts at 11.
  link.middle = argument.substr(first + kSeparator.size(), second - first - kSeparator.size());
  link.last = argument.substr(second + kSeparator.size());
  return link;
}

std::optional<LocalFileLink> ReadLocalFileLink(std::string_view argument) {
  // Starting at 1 keeps the title from being empty: "_*_a.txt" is refused.
  const std::size_t separator = argument.find(kSeparator, 1);
  if (argument.empty() || separator == std::string_view::npos) return std::nullopt;
  LocalFileLink link{std::string(argument.substr(0, separator)),
                     std::string(argument.substr(separator + kSeparator.size()))};
  if (!win::IsPlainFileName(link.name)) return std::nullopt;
  return link;
}

ForumNavigation ReadForumNavigation(std::string_view argument) {
  // "commandX=12abc" loses "abc", then gives the command "commandX" and the value "12"; the
  // character at position 8 is dropped. An argument of three characters or fewer keeps its whole
  // text.
  if (argument.size() > kNavigationTailLength) argument.remove_suffix(kNavigationTailLength);
  ForumNavigation navigation;
  navigation.command = argument.substr(0, kNavigationCommandLength);
  if (argument.size() > kNavigationValueStart) navigation.value = argument.substr(kNavigationValueStart);
  return navigation;
}

bool IsPageOfSite(std::string_view address, std::string_view base) {
  if (base.empty() || !StartsWithNoCase(address, base)) return false;
  if (address.size() == base.size() || base.back() == '/' || base.back() == '\\') return true;
  // The address is longer than the base here, so the index is valid. A longer host name or a port
  // after the base is refused.
  const char next = address[base.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace murmelo
