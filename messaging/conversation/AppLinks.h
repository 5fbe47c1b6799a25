// The "app:" links of conversation pages, read by their markers.
//
// A link's text (after "app:") is a five-letter command name and an argument in square brackets, with the
// user id of the link's receiver between them in the id form:
//   hpage[-1]
//   hfile(UserID:001001000002)[C:\docs\report.doc]
// The argument runs to the text's last "]", so it may hold brackets itself.  The texts come from peers and
// from stored messages: anything that does not have one of these shapes is no link.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmelo {

// What an in-page command link starts with.
inline constexpr std::string_view kAppScheme = "app:";

struct AppLink {
  std::string name;      // the command name: the first five characters
  std::string userId;    // the id form's user id; empty in the plain form
  std::string argument;  // between "[" and the last "]"
  bool idForm = false;
};

// The link of a text after "app:"; nothing when the text has neither shape.
std::optional<AppLink> ParseAppLink(std::string_view command);

// The user id of a "userinfo:<id>" argument (the id is what follows the colon, up to a "]" or the end);
// empty when the argument is no user link or the id is empty or longer than a user id field takes.
std::string UserInfoLinkId(std::string_view argument);

// The local file name of a path on a peer's disk: its last component over "\" and "/".  Empty (the link is
// refused) when that is empty, "." or "..", holds a control character or a drive colon, or is longer than a
// file name can be.
std::string LinkedFileName(std::string_view peerPath);

// One security of an "app:hcode...[code:name]" link: the code before the argument's first colon, the name
// after it.
struct StockCodeLink {
  std::string code;
  std::string name;
};
// Every well-formed "app:hcode" link in the text, in order.  A link whose argument has no colon or an empty
// code is left out.
std::vector<StockCodeLink> FindStockCodeLinks(std::string_view text);

// The ids of a history delete form's post data: every "HisDel_<id>=on" field, in order.  Fields with
// another value or an id that is no positive decimal number are left out.
std::vector<int> CheckedHistoryIds(std::string_view postData);

}  // namespace murmelo
