// The "app:" links and addresses of forum pages, read by their markers.
//
// A forum link is a command name, usually the receiver's id ("(UserID:<id>)") and an argument in square
// brackets: "hfile(UserID:001001000001)[17_*_pic_*_a.jpg@Dt]".  The argument runs from the first "[" after
// the name to the text's last "]".  Page text comes from the forum server: anything without these shapes is
// no link.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murmelo {

// The argument of a link whose text starts with name; nothing when it doesn't or has no "[...]".
std::optional<std::string> ForumLinkArgument(std::string_view command, std::string_view name);

// An attachment link ("hfile"): "<attachment id>_*_<middle>_*_<last>" with an "@" somewhere in it.
struct AttachmentLink {
  enum class Kind {
    PageNotReady,  // no "@" and no "Dt": the page has not filled its links in yet
    BadCode,       // no "@" but a "Dt": a broken attachment code
    Ignored,       // an "@" but not both separators
    Attachment,
  };
  Kind kind = Kind::Ignored;
  std::string id;      // before the first "_*_"
  std::string middle;  // between the separators
  std::string last;    // after the second "_*_"
};
AttachmentLink ReadAttachmentLink(std::string_view argument);

// A local file link ("lfile"): "<title>_*_<file name>", the separator after the first character.  Nothing
// when there is no separator there or the name is no plain file name.
struct LocalFileLink {
  std::string title;
  std::string name;
};
std::optional<LocalFileLink> ReadLocalFileLink(std::string_view argument);

// A navigation link ("zylbbs"): the argument without its last three characters (when longer than three),
// its first eight characters the command, the text from position 9 the value.
struct ForumNavigation {
  std::string command;
  std::string value;
};
ForumNavigation ReadForumNavigation(std::string_view argument);

// Whether address is a page of the site at base: base itself, or base followed by a path, a query or a
// fragment (so "http://forum.example/x" is one of "http://forum.example", "http://forum.example.org" is
// not); a base ending in a separator takes whatever follows it.  Scheme and host compare without regard to
// ASCII case.  An empty base has no pages.
bool IsPageOfSite(std::string_view address, std::string_view base);

}  // namespace murmelo
